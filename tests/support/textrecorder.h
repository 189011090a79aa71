#pragma once

// A drawing surface that keeps the texts drawn on it (where, how large, turned or not) and
// nothing else, with the size and resolution of a screen, a picture or a printer's page.
//
//   test::TextRecorder page(2400, 3150, 300);
//   { fw::Graphics g(&page); canvas.PrintPicture(g, 0, g.width(), 300); }
//   for (const test::DrawnText& t : page.texts()) ... t.rect ...

#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
class SectionCanvas;
}

namespace quorvel::test {

struct DrawnText {
    QString text;
    QRectF rect; // advance width by ascent + descent, in device pixels
    bool turned; // drawn rotated
};

class TextRecorder : public QPaintDevice {
  public:
    TextRecorder(int width, int height, int dpi);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<DrawnText>& texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

    // The unturned texts that read as numbers (tick labels).
    std::vector<DrawnText> numbers() const;

  protected:
    int metric(PaintDeviceMetric metric) const override;

  private:
    class Engine;
    friend class Engine;
    int m_width;
    int m_height;
    int m_dpi;
    std::unique_ptr<Engine> m_engine;
    std::vector<DrawnText> m_texts;
};

// Tick labels in rows along the x axis (same baseline) and columns along the y axis (same right
// edge); each group holds at least two labels.
std::vector<std::vector<DrawnText>> labelRows(const std::vector<DrawnText>& labels);
std::vector<std::vector<DrawnText>> labelColumns(const std::vector<DrawnText>& labels);

// The smallest distance between neighbours of a row (horizontally) or a column (vertically);
// negative when two overlap.
double smallestGap(std::vector<DrawnText> group, bool alongX);

// No two tick labels on one axis of the canvas touch: on the screen (its drawing at the screen
// layout), on its picture, and on letter pages at 300 and 1200 dpi. Failures name `where`.
void expectTickLabelsApart(SectionCanvas& canvas, const std::string& where);

// The canvas's y title, turned, lies on each of those drawings and stands at least `minGap` pixels from
// every tick label (a negative gap: overlaps it by less than that).
void expectYTitleClearOfLabels(SectionCanvas& canvas, const std::string& where, double minGap);

} // namespace quorvel::test
