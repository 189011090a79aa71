/*
 * Records the texts that painting produces instead of pixels, and builds tick-label checks on
 * them. TextRecorder reports the size and dpi it was given through metric, so text is laid out as
 * on that screen or page, and hands QPainter its Engine, which ignores every shape and image and
 * appends each text item's device box to the recorder. numbers keeps the unturned numeric texts,
 * labelRows and labelColumns group them, and smallestGap measures neighbours in a group.
 * eachDrawing draws a SectionCanvas four ways and runs one check on each recorder.
 */
#include "support/textrecorder.h"

#include "app/plotcanvas/sectioncanvas.h"
#include "framework/graphics.h"
#include "framework/picture.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quorvel::test {

class TextRecorder::Engine final : public QPaintEngine {
  public:
    explicit Engine(TextRecorder& owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the changed parts of the state arrive, so the last transform is kept for drawTextItem.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyFont)
            m_font = state.font();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Metrics are taken on the recorder so its dpi sets the font's pixel size; the box runs
        // from the baseline point p up by the ascent and down by the descent, as wide as the
        // advance, then is mapped to device pixels, where a turned box becomes its bounding
        // rectangle.
        const QFontMetricsF fm(item.font(), &m_owner);
        const QRectF local(p.x(), p.y() - fm.ascent(), fm.horizontalAdvance(item.text()),
                           fm.ascent() + fm.descent());
        // Any transform with rotation or shear terms counts as turned, such as the y title drawn
        // upright.
        const bool turned = m_transform.isRotating();
        m_owner.m_texts.push_back({item.text(), m_transform.mapRect(local), turned});
    }
    Type type() const override { return QPaintEngine::User; }

  private:
    TextRecorder& m_owner;
    QTransform m_transform;
    QFont m_font;
};

TextRecorder::TextRecorder(int width, int height, int dpi)
    : m_width(width), m_height(height), m_dpi(dpi), m_engine(std::make_unique<Engine>(*this))
{
}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const
{
    return m_engine.get();
}

// The millimetre sizes follow from the dpi; e.g. 2400 pixels at 300 dpi give 2400 * 25.4 / 300 =
// 203.2, rounded to 203. Metrics not listed report 0.
int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        return static_cast<int>(std::lround(m_width * 25.4 / m_dpi));
    case PdmHeightMM:
        return static_cast<int>(std::lround(m_height * 25.4 / m_dpi));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0;
    }
}

// Keeps texts that parse fully as numbers, such as "2.5" or "-10"; turned texts are left out even
// when numeric.
std::vector<DrawnText> TextRecorder::numbers() const
{
    std::vector<DrawnText> out;
    for (const DrawnText& t : m_texts) {
        bool ok = false;
        t.text.toDouble(&ok);
        if (ok && !t.turned)
            out.push_back(t);
    }
    return out;
}

namespace {

// Labels whose key lies within `tolerance` pixels of the first of a group join it.
std::vector<std::vector<DrawnText>> groupsBy(std::vector<DrawnText> labels, double (*key)(const DrawnText&),
                                             double tolerance)
{
    // After sorting by key, a label opens a new group when its key exceeds the group's first key
    // by more than tolerance, so a group spans at most tolerance; e.g. right edges 100, 101.5 and
    // 103 with tolerance 2 give {100, 101.5} and {103}, and the lone {103} is then dropped.
    std::sort(labels.begin(), labels.end(),
              [key](const DrawnText& a, const DrawnText& b) { return key(a) < key(b); });
    std::vector<std::vector<DrawnText>> groups;
    for (const DrawnText& t : labels) {
        if (groups.empty() || key(t) - key(groups.back().front()) > tolerance)
            groups.emplace_back();
        groups.back().push_back(t);
    }
    std::erase_if(groups, [](const std::vector<DrawnText>& g) { return g.size() < 2; });
    return groups;
}

} // namespace

std::vector<std::vector<DrawnText>> labelRows(const std::vector<DrawnText>& labels)
{
    // The labels of a row share their baseline exactly.
    return groupsBy(
        labels, [](const DrawnText& t) { return t.rect.bottom(); }, 0.5);
}

std::vector<std::vector<DrawnText>> labelColumns(const std::vector<DrawnText>& labels)
{
    // Right-aligned by centring, which may round a pixel either way.
    return groupsBy(
        labels, [](const DrawnText& t) { return t.rect.right(); }, 2);
}

// The gap is the next box's start minus the previous box's end, so touching boxes give 0 and
// overlapping ones a negative value; a group of fewer than two gives infinity.
double smallestGap(std::vector<DrawnText> group, bool alongX)
{
    std::sort(group.begin(), group.end(), [alongX](const DrawnText& a, const DrawnText& b) {
        return alongX ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
    });
    double gap = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < group.size(); ++i) {
        const QRectF& a = group[i - 1].rect;
        const QRectF& b = group[i].rect;
        gap = std::min(gap, alongX ? b.left() - a.right() : b.top() - a.bottom());
    }
    return gap;
}

namespace {

// Fewer than four numbers fails, then every neighbour in each row and column must stand at least
// one pixel apart.
void expectApart(const TextRecorder& r, const std::string& where)
{
    const std::vector<DrawnText> labels = r.numbers();
    EXPECT_GE(labels.size(), 4u) << where;
    for (const auto& row : labelRows(labels))
        EXPECT_GE(smallestGap(row, true), 1) << where << ": x labels from " << row.front().text.toStdString();
    for (const auto& column : labelColumns(labels))
        EXPECT_GE(smallestGap(column, false), 1)
            << where << ": y labels from " << column.front().text.toStdString();
}

void eachDrawing(SectionCanvas& canvas,
                 const std::function<void(const TextRecorder&, const std::string&)>& check)
{
    {
        // The screen drawing uses the canvas's own size at 72 dpi.
        TextRecorder screen(canvas.width(), canvas.height(), 72);
        {
            // The inner scope destroys g before the recorded texts are checked.
            fw::Graphics g(&screen);
            canvas.DrawPlot(g);
        }
        check(screen, "on screen");
    }
    {
        const auto picture = canvas.MakePicture();
        TextRecorder played(picture->width(), picture->height(), 72);
        QPainter p(&played);
        // Played one picture pixel to one pixel, as the picture files are written.
        const QPicture& recorded = picture->picture();
        // The scale is the picture's logical dpi over the recorder's 72; a picture recorded at 96
        // dpi plays scaled by 96 / 72 = 1.33.
        p.scale(static_cast<double>(recorded.logicalDpiX()) / played.logicalDpiX(),
                static_cast<double>(recorded.logicalDpiY()) / played.logicalDpiY());
        p.drawPicture(0, 0, recorded);
        // Painting is ended before the check reads the recorder.
        p.end();
        check(played, "on its picture");
    }
    // Eight by ten and a half inches gives 2400 x 3150 pixels at 300 dpi and 9600 x 12600 at 1200
    // dpi.
    for (const int dpi : {300, 1200}) {
        // The printable area of a letter page with quarter-inch margins.
        TextRecorder page(8 * dpi, 21 * dpi / 2, dpi);
        {
            fw::Graphics g(&page);
            canvas.PrintPicture(g, 0, g.width(), dpi);
        }
        check(page, "printed at " + std::to_string(dpi) + " dpi");
    }
}

} // namespace

void expectTickLabelsApart(SectionCanvas& canvas, const std::string& where)
{
    // Failure messages join where and how, e.g. "zoomed, printed at 300 dpi".
    eachDrawing(canvas,
                [&](const TextRecorder& r, const std::string& how) { expectApart(r, where + ", " + how); });
}

void expectYTitleClearOfLabels(SectionCanvas& canvas, const std::string& where, double minGap)
{
    eachDrawing(canvas, [&](const TextRecorder& r, const std::string& how) {
        std::vector<DrawnText> titles;
        for (const DrawnText& t : r.texts())
            if (t.turned)
                titles.push_back(t);
        // An ASSERT inside the lambda returns only from the lambda, so the remaining drawings are
        // still checked.
        ASSERT_EQ(titles.size(), 1u) << where << ", " << how;
        const DrawnText& title = titles.front();
        // The boxes are measured in fractions of a pixel, the layout counts whole ones.
        EXPECT_GE(title.rect.left(), -0.5) << where << ", " << how << ": the title lies on the drawing";
        for (const DrawnText& label : r.numbers())
            EXPECT_FALSE(title.rect.adjusted(-minGap, -minGap, minGap, minGap).intersects(label.rect))
                << where << ", " << how << ": " << title.text.toStdString() << " right edge "
                << title.rect.right() << " on the label " << label.text.toStdString() << " from "
                << label.rect.left();
    });
}

} // namespace quorvel::test
