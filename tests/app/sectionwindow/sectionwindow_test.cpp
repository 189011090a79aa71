#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "app/shell/menu.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "framework/clipboard.h"
#include "framework/folders.h"
#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/picture.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"
#include "support/closeprogram.h"
#include "support/printedpage.h"
#include "support/programtest.h"
#include "support/screenshot.h"
#include "support/textrecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace quorvel;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

bool checked(const char* name)
{
    return Menu::instance().item(QLatin1String(name))->checked();
}

// One application and model window per test, with scripted dialogs.
class SectionWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::useOwnConfigFolder();
        QFile::remove(preferencesFilePath());
        fw::setResourceFolder(QStringLiteral(QUORVEL_RESOURCE_DIR));
        app = std::make_unique<App>();
        app->setTerminateFunction([this] { ++quits; });
        ModelTable::savePrefs = [] {};
        app->start();
        m = ModelTable::existingDefaultWindow();
        ASSERT_NE(m, nullptr);
    }

    void TearDown() override { test::closeProgram(app); }

    // Layers {thickness, velocity, dip} over a half-space of 3000 m/s, computed.
    void setModel(std::vector<layer> finite, int geophones = 10, double offset = 10, double spacing = 10)
    {
        ModelDocument& doc = m->model;
        doc.layers = {ModelDocument::placeholderLayer()};
        for (const layer& l : finite)
            doc.layers.push_back(l);
        doc.layers.push_back(layer{halfSpaceThickness, 3000, 0});
        doc.shotOffset = offset;
        doc.spacing = spacing;
        doc.resizePhones(geophones);
        doc.updatePhones();
        while (m->ListBox1()->rowCount() < static_cast<int>(finite.size()) + 1)
            m->ListBox1()->addRow(QString::number(m->ListBox1()->rowCount() + 1));
        while (m->ListBox1()->rowCount() > static_cast<int>(finite.size()) + 1)
            m->ListBox1()->removeRow(m->ListBox1()->rowCount() - 1);
        m->updateLayers();
        m->calculateTimes();
    }

    // The three-layer dipping model of the screenshots.
    void setDippingModel() { setModel({{10, 500, 2}, {20, 1500, -1}}); }

    SectionWindow* open()
    {
        SectionWindow* s = m->OpenSectionWindow();
        if (s)
            s->resize(600, 400);
        return s;
    }

    // The section window printed at `dpi` on a letter page with quarter-inch margins; null when the
    // print did not run.
    QImage printedAt(SectionWindow* s, int dpi)
    {
        script.setPrintToImage(true);
        app->PageSettings =
            QStringLiteral("QuorvelPageSetup;size=612x792;orientation=portrait;margins=18,18,18,18");
        script.answerPrint(dpi);
        if (!s->runMenuHandler("FilePrint"))
            return {};
        return script.printedPage().convertToFormat(QImage::Format_RGB32);
    }

    static void moveTo(SectionCanvas& c, int x, int y)
    {
        const QPointF p(x, y);
        QMouseEvent e(QEvent::MouseMove, p, c.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&c, &e);
    }

    std::unique_ptr<App> app;
    fw::ScriptedDialogs script;
    ModelTable* m = nullptr;
    int quits = 0;
};

QRect rectOf(QWidget* w)
{
    return w->geometry();
}

} // namespace

TEST_F(SectionWindowTest, OpensAsDesignedAndOnlyOnce)
{
    SectionWindow* s = m->OpenSectionWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(m->mySectionWindow, s);
    EXPECT_EQ(s->myModelWindow, m);
    EXPECT_EQ(s->title(), "Cross section");
    EXPECT_EQ(s->width(), 300);
    EXPECT_EQ(s->height(), 300);
    const QWidget* content = s->centralWidget();
    EXPECT_EQ(rectOf(s->mySectionCanvas()), QRect(0, 0, content->width() - 19, content->height() - 20));
    EXPECT_EQ(rectOf(s->MsgText()), QRect(4, content->height() - 18, content->width() - 25, 18));
    EXPECT_EQ(s->MsgText()->text(), " ");
    EXPECT_EQ(s->MsgText()->toolTip(), "Shows the closest interface above or below cursor");
    EXPECT_TRUE(s->mySectionCanvas()->trackEdges);
    EXPECT_TRUE(s->mySectionCanvas()->ShowAxisLabels);
    // At the minimum size the controls keep their strips.
    s->resize(64, 64);
    EXPECT_EQ(s->size(), QSize(64, 64));
    EXPECT_EQ(s->mySectionCanvas()->width(), 45);
    EXPECT_EQ(s->mySectionCanvas()->height(), std::max(0, content->height() - 20));
    EXPECT_EQ(rectOf(s->MsgText()), QRect(4, content->height() - 18, 39, 18));
    ASSERT_NE(s->polygonThing1(0), nullptr);
    EXPECT_EQ(s->polygonThing1(0)->vertexCount(), 0);

    // Asking again brings the same window forward without rebuilding it.
    const auto firstPolygon = s->mySectionCanvas()->myPolygons.at(1);
    EXPECT_EQ(m->OpenSectionWindow(), s);
    EXPECT_EQ(s->mySectionCanvas()->myPolygons.at(1), firstPolygon);
    int sections = 0;
    for (fw::Window* w : app->windows())
        sections += qobject_cast<SectionWindow*>(w) != nullptr;
    EXPECT_EQ(sections, 1);

    // Window > Section of the model window goes the same way; its item is available there.
    m->bringToFront();
    app->updateMenus();
    EXPECT_TRUE(Menu::instance().item("WindowSection")->enabled());
    EXPECT_TRUE(m->runMenuHandler("WindowSection"));
    EXPECT_EQ(m->mySectionWindow, s);
}

TEST_F(SectionWindowTest, RememberedGeometryFollowsTheHeightRule)
{
    struct Case {
        int height;
        bool applied;
    };
    for (const Case c : {Case{0, false}, Case{100, false}, Case{101, true}, Case{400, true}}) {
        SCOPED_TRACE(c.height);
        m->sectionWinLimits = {0, 100, 200, c.height, 500};
        SectionWindow* s = m->OpenSectionWindow();
        ASSERT_NE(s, nullptr);
        if (c.applied) {
            EXPECT_EQ(s->height(), c.height);
            EXPECT_EQ(s->width(), 500);
            EXPECT_EQ(s->top(), 100);
            EXPECT_EQ(s->left(), 200);
        } else {
            EXPECT_EQ(s->height(), 300);
            EXPECT_EQ(s->width(), 300);
        }
        const QWidget* content = s->centralWidget();
        EXPECT_EQ(s->mySectionCanvas()->size(), QSize(content->width() - 19, content->height() - 20));
        EXPECT_EQ(s->MsgText()->geometry(), QRect(4, content->height() - 18, content->width() - 25, 18));
        EXPECT_TRUE(s->closeWindow());
        EXPECT_EQ(m->mySectionWindow, nullptr);
    }
}

TEST_F(SectionWindowTest, ClosingStoresThePlaceAndReopensThere)
{
    SectionWindow* s = m->OpenSectionWindow();
    s->setTop(120);
    s->setLeft(220);
    s->resize(480, 360);
    // The preferences take an open window's own geometry.
    QTemporaryDir dir;
    const QString prefs = dir.filePath("prefs");
    ASSERT_TRUE(PrefsWindow::SavePrefs(prefs));
    QFile file(prefs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("SectionWindow,120,220,360,480"));

    EXPECT_TRUE(s->closeWindow());
    EXPECT_EQ(m->mySectionWindow, nullptr);
    EXPECT_EQ(m->sectionWinLimits, (std::array<int, 5>{0, 120, 220, 360, 480}));
    SectionWindow* again = m->OpenSectionWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, s);
    EXPECT_EQ(again->geometry(), QRect(220, 120, 480, 360));

    // A quit closes the window all the same, and it still stores its place.
    again->resize(400, 300);
    EXPECT_TRUE(app->quit());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(again->isClosed());
    EXPECT_EQ(m->sectionWinLimits[3], 300);
    EXPECT_EQ(m->mySectionWindow, nullptr);
}

TEST_F(SectionWindowTest, LastWindowClosedWhileTheModelIsHiddenEndsTheProgram)
{
    SectionWindow* s = m->OpenSectionWindow();
    m->closeWindow(); // with another window open, the model window only hides
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(s->closeWindow());
    EXPECT_EQ(quits, 1);
}

TEST_F(SectionWindowTest, DrawsTheModelAsLayersMarkersAndTitles)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    EXPECT_TRUE(c.fixXlimits && c.fixYlimits);
    EXPECT_DOUBLE_EQ(c.x_Min, 0);
    EXPECT_DOUBLE_EQ(c.x_Max, 110);
    EXPECT_DOUBLE_EQ(c.y_Max, 0);
    EXPECT_NEAR(c.y_Min, -1.1 * (30 + 110 * std::tan(degreesToRadians)), 1e-9);
    EXPECT_EQ(c.X_Label, "Distance (m)");
    EXPECT_EQ(c.Y_Label, "Depth (m)");
    EXPECT_EQ(c.Graph_Title, "Model cross section (forward shot at left)");

    ASSERT_EQ(c.points->xd_Data.size(), 13u);
    EXPECT_EQ(c.points->xd_Data[1], 10);
    EXPECT_EQ(c.points->xd_Data[10], 100);
    EXPECT_EQ(c.points->xd_Data[11], 0);
    EXPECT_EQ(c.points->xd_Data[12], 110);
    EXPECT_EQ(c.points->shape[1], 7);
    EXPECT_EQ(c.points->shape[12], 3);
    EXPECT_EQ(c.points->pt_vis[12], 1);
    EXPECT_EQ(c.points->yd_err[5], -1);

    ASSERT_EQ(c.myPolygons.size(), 4u);
    EXPECT_EQ(c.myPolygons[0], nullptr);
    const std::string labels[] = {"500 m/s", "1500 m/s", "3000 m/s"};
    for (int i = 1; i <= 3; ++i) {
        const auto* p =
            static_cast<SectionWindow::PolygonThing1*>(c.myPolygons[static_cast<std::size_t>(i)].get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->label, labels[i - 1]);
        EXPECT_EQ(p->Index, 0);
        EXPECT_EQ(p->Window(), s);
        ASSERT_EQ(p->vertexCount(), 4);
        // Pixel vertices follow the canvas's layout.
        EXPECT_EQ(p->x[1], c.XS(0));
        EXPECT_EQ(p->y[4], c.YS(p->y_raw[4]));
        const QColor hue = fw::hsv(i == 1 ? 0.2 : i == 2 ? 0.4 : 0.6, 0.9, 0.9);
        EXPECT_EQ(p->myColor,
                  (Rgb{static_cast<std::uint8_t>(hue.red()), static_cast<std::uint8_t>(hue.green()),
                       static_cast<std::uint8_t>(hue.blue())}));
    }
    // Resizing re-places the polygons from their data vertices.
    s->resize(800, 500);
    EXPECT_EQ(c.myPolygons[2]->x[2], c.XS(110));
    EXPECT_EQ(c.myPolygons[2]->y[3], c.YS(c.myPolygons[2]->y_raw[3]));

    // A fresh computation of fewer layers and geophones rebuilds everything.
    setModel({{15, 800, 0}}, 4);
    ASSERT_EQ(c.myPolygons.size(), 3u);
    EXPECT_EQ(c.points->xd_Data.size(), 7u);
    EXPECT_EQ(c.myPolygons[1]->label, "800 m/s");
    EXPECT_DOUBLE_EQ(c.y_Min, -16.5);

    // A model window showing a file names the caption.
    m->setTitle("survey.txt");
    m->calculateTimes();
    EXPECT_EQ(c.Graph_Title, "survey.txt cross section (forward shot at left)");
    EXPECT_EQ(s->title(), "Cross section");
}

TEST_F(SectionWindowTest, NewPolygonsFollowTheWindowsCanvas)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    auto p = std::make_shared<SectionWindow::PolygonThing1>(s);
    EXPECT_EQ(p->Index, 0);
    EXPECT_EQ(p->myColor, (Rgb{0, 0, 0}));
    EXPECT_TRUE(p->label.empty());
    EXPECT_FALSE(p->editing);
    // The first vertex already has its pixels, and a pixel goes back through the same canvas.
    p->appendRawPoint(50, -10);
    EXPECT_EQ(p->x[1], c.XS(50));
    EXPECT_EQ(p->y[1], c.YS(-10));
    EXPECT_DOUBLE_EQ(p->xdata(c.XS(50)), c.XData(c.XS(50)));
    EXPECT_DOUBLE_EQ(p->ydata(c.YS(-10)), c.YData(c.YS(-10)));
    // A polygon that outlives its window converts to 0 instead of reaching a dead canvas.
    delete s;
    EXPECT_EQ(p->xs(50), 0);
    EXPECT_EQ(p->ydata(10), 0.0);
}

TEST_F(SectionWindowTest, SectionOfLengthZeroIsWidened)
{
    // One geophone at the forward shot: the section has no length; the canvas widens the range
    // as it widens its own, and the layers span the widened plot.
    setModel({{20, 500, 0}}, 1, 0, 10);
    SectionWindow* s = open();
    ASSERT_NE(s, nullptr);
    SectionCanvas& c = *s->mySectionCanvas();
    EXPECT_DOUBLE_EQ(c.x_Min, -0.1);
    EXPECT_DOUBLE_EQ(c.x_Max, 0.1);
    ASSERT_EQ(c.myPolygons.size(), 3u);
    EXPECT_DOUBLE_EQ(c.myPolygons[1]->x_raw[1], -0.1);
    EXPECT_DOUBLE_EQ(c.myPolygons[1]->x_raw[2], 0.1);
    EXPECT_GT(c.XS(0.1), c.XS(-0.1));
    test::grabToPng(s, "section-zero-length");
    // A second construction widens it again.
    m->calculateTimes();
    EXPECT_DOUBLE_EQ(c.x_Min, -0.1);
    EXPECT_DOUBLE_EQ(c.x_Max, 0.1);
}

TEST_F(SectionWindowTest, IncompleteModelIsNotKept)
{
    m->model.phones.resize(3); // fewer records than geophones, calculated so
    m->calculateTimes();
    SectionWindow* s = m->OpenSectionWindow();
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(m->mySectionWindow, nullptr);
    // The window that could not draw stays open and closes without its model window.
    SectionWindow* orphan = nullptr;
    for (fw::Window* w : app->windows())
        if (auto* sw = qobject_cast<SectionWindow*>(w))
            orphan = sw;
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->myModelWindow, nullptr);
    EXPECT_TRUE(orphan->closeWindow());
}

TEST_F(SectionWindowTest, UnitCommandsGoThroughTheModelWindow)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();

    EXPECT_TRUE(s->runMenuHandler("Unitskilometers"));
    EXPECT_EQ(m->distanceUnit, 1000);
    EXPECT_TRUE(checked("Unitskilometers"));
    EXPECT_FALSE(checked("Unitsmetersm"));
    EXPECT_EQ(m->StaticText2()->text(), "Shot offset (km)");
    EXPECT_EQ(c.X_Label, "Distance (km)");
    EXPECT_EQ(c.Y_Label, "Depth (km)");
    EXPECT_DOUBLE_EQ(c.x_Max, 0.11);
    EXPECT_DOUBLE_EQ(c.points->xd_Data[12], 0.11);

    EXPECT_TRUE(s->runMenuHandler("Unitskms"));
    EXPECT_EQ(c.myPolygons[2]->label, "1.50 km/s");
    EXPECT_TRUE(checked("Unitskms"));
    EXPECT_FALSE(s->runMenuHandler("Unitskms")); // already in force: nothing changes
    EXPECT_TRUE(s->runMenuHandler("Unitsms"));
    EXPECT_EQ(c.myPolygons[2]->label, "1500 m/s");
    EXPECT_TRUE(s->runMenuHandler("Unitsmetersm"));
    EXPECT_EQ(c.X_Label, "Distance (m)");
    // The time units are not the section's commands.
    EXPECT_FALSE(s->hasMenuHandler("Unitssecondss"));
    EXPECT_FALSE(s->hasMenuHandler("Unitsmillisecondsms"));
}

TEST_F(SectionWindowTest, DepthReadoutUnderThePointer)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    // Inside layer 2 at 50 m, 15 m deep: its top (the base of layer 1) is nearer than its base.
    moveTo(c, c.XS(50), c.YS(-15));
    const QString top = m->formattedString(10 - 50 * std::tan(2 * degreesToRadians));
    const double x = c.XData(c.XS(50));
    EXPECT_EQ(s->MsgText()->text(), top + " m at " + m->formattedString(x) + " m on Top of 1500 m/s");
    moveTo(c, c.XS(50), c.YS(-27));
    EXPECT_TRUE(s->MsgText()->text().endsWith(" m on Base of 1500 m/s"))
        << s->MsgText()->text().toStdString();
    // A margin outside every polygon leaves the text; leaving the canvas clears it.
    const QString before = s->MsgText()->text();
    moveTo(c, 2, 2);
    EXPECT_EQ(s->MsgText()->text(), before);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&c, &leave);
    EXPECT_EQ(s->MsgText()->text(), " ");

    // Kilometres: the same place in km, unit words in km.
    m->changeTokm();
    moveTo(c, c.XS(0.05), c.YS(-0.015));
    EXPECT_TRUE(s->MsgText()->text().contains(" km at ")) << s->MsgText()->text().toStdString();
    EXPECT_TRUE(s->MsgText()->text().endsWith(" km on Top of 1500 m/s"));
    test::grabToPng(s, "section-readout-km");
}

TEST_F(SectionWindowTest, MenusWithTheSectionInFront)
{
    SectionWindow* s = open();
    ASSERT_EQ(app->frontWindow(), s);
    app->updateMenus();
    EXPECT_EQ(s->FileSaveModel()->text(), "&Save As...");
    for (fw::MenuItem* i :
         {s->EditCopy(), s->FilePrint(), s->WindowModel(), s->WindowData(), s->WindowPlot(),
          s->FileSaveModel(), s->Unitskms(), s->Unitskilometers(), s->Unitsmetersm(), s->Unitsms()})
        EXPECT_TRUE(i->enabled()) << i->name().toStdString();
    // Nobody enables the section window's unanswered items while it is in front.
    for (fw::MenuItem* i : {s->WindowSection(), s->Unitsmillisecondsms(), s->Unitssecondss(),
                            s->EditCopyModel(), s->EditUndo(), s->EditCut(), s->EditPaste(), s->EditClear()})
        EXPECT_FALSE(i->enabled()) << i->name().toStdString();
    // The model window's enabling puts its own text back on the shared bar.
    m->Event_EnableMenuItems();
    EXPECT_EQ(Menu::instance().item("FileSaveModel")->text(), "&Save Model...");
    EXPECT_NE(s->WindowSection(), nullptr);
    EXPECT_FALSE(s->hasMenuHandler("WindowSection"));
    EXPECT_FALSE(s->hasMenuHandler("EditCopyModel"));
}

TEST_F(SectionWindowTest, AxisTickLabelsNeverTouch)
{
    const struct {
        int geophones;
        double spacing, offset; // m
        int windowWidth;
    } cases[] = {
        {10, 10, 10, 690}, {24, 2.5, 1.25, 690}, {48, 5, 2.5, 690},    {12, 1, 0.5, 690},
        {48, 25, 10, 690}, {101, 100, 50, 1600}, {24, 2.5, 1.25, 300},
    };
    SectionWindow* s = open();
    for (const auto& k : cases) {
        setModel({{10, 500, 2}, {20, 1500, -1}}, k.geophones, k.offset, k.spacing);
        s->resize(k.windowWidth, 400);
        s->mySectionCanvas()->grab(); // painted as on the screen, which lays it out anew
        test::expectTickLabelsApart(*s->mySectionCanvas(), std::to_string(k.geophones) + " geophones " +
                                                               std::to_string(k.spacing) + " m apart, " +
                                                               std::to_string(k.windowWidth) + " wide");
    }
}

// The depth title, turned beside the depth labels, stands clear of them and whole on the drawing: on the
// screen, on the picture the PDF and SVG files are written from, and on paper at the printer's resolution;
// in metres and kilometres. Labels as wide as the screen's margin is laid out for ("-1200") leave the title
// no room for a gap there, but it still overlaps none.
TEST_F(SectionWindowTest, TheDepthTitleStandsClearOfTheDepthLabels)
{
    SectionWindow* s = open();
    const struct {
        const char* what;
        std::vector<layer> layers;
        bool km;
        double gap; // pixels at least
    } cases[] = {
        {"the dipping model", {{10, 500, 2}, {20, 1500, -1}}, false, 1},
        {"a deep model in km", {{300, 500, 0}, {900, 1500, 0}}, true, 1},
        {"a deep model", {{300, 500, 0}, {900, 1500, 0}}, false, -0.5},
    };
    for (const auto& k : cases) {
        setModel(k.layers);
        if (k.km)
            m->_Unitskilometers_Action();
        else
            m->changeToMeters();
        s->mySectionCanvas()->grab(); // painted as on the screen, which lays it out anew
        ASSERT_EQ(s->mySectionCanvas()->Y_Label, k.km ? "Depth (km)" : "Depth (m)");
        test::expectYTitleClearOfLabels(*s->mySectionCanvas(), k.what, k.gap);
    }
}

namespace {

// The rightmost and leftmost columns of text ink (dark grey or black) in rows [top, bottom) and
// columns [left, right) of a picture; -1 when there is none.
struct InkColumns {
    int leftmost = -1, rightmost = -1;
};
InkColumns textInk(const QImage& image, int top, int bottom, int left = 0, int right = 1 << 30)
{
    InkColumns ink;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                if (ink.leftmost < 0 || x < ink.leftmost)
                    ink.leftmost = x;
                ink.rightmost = std::max(ink.rightmost, x);
            }
    return ink;
}

} // namespace

// The start spread ends at 110 m, on a tick: the right edge carries its tick and its label "110",
// whole and on the canvas, on the screen and on a printed page, as the left edge carries "0".
TEST_F(SectionWindowTest, TheSpreadsEndOnATickIsLabelled)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    ASSERT_DOUBLE_EQ(c.x_Max, 110);
    ASSERT_EQ(c.XS(110), c.x_top);
    ASSERT_EQ(c.PowerX, 1); // ticks every 10 m
    const QImage screen = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int L = 6;
    // The labels hang under the ticks: past the right edge there is ink of the last one, ending
    // before the canvas does.
    const InkColumns band = textInk(screen, c.y_bottom + L, c.y_bottom + L + 14);
    EXPECT_GT(band.rightmost, c.x_top) << "the label of 110 m";
    EXPECT_LT(band.rightmost, screen.width() - 1) << "whole";
    EXPECT_EQ(QColor(screen.pixel(c.x_top, c.y_bottom + L / 2)), c.ColorTicks) << "its tick";
    // The label under the right edge reads as the others: as wide as "100", under its tick.
    const int mid = (c.XS(100) + c.x_top) / 2;
    const InkColumns last = textInk(screen, c.y_bottom + L, c.y_bottom + L + 14, mid);
    const InkColumns before =
        textInk(screen, c.y_bottom + L, c.y_bottom + L + 14, (c.XS(90) + c.XS(100)) / 2, mid);
    ASSERT_GE(last.leftmost, 0);
    ASSERT_GE(before.leftmost, 0);
    EXPECT_NEAR(last.rightmost - last.leftmost, before.rightmost - before.leftmost, 2);
    EXPECT_LE(last.leftmost, c.x_top);

    // On paper at the printer's resolution: ink right of the layers' right edge, under them.
    for (const int dpi : {72, 300}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const QImage page = printedAt(s, dpi);
        ASSERT_FALSE(page.isNull());
        QRect frame;
        for (std::size_t i = 1; i < c.myPolygons.size(); ++i) {
            const Rgb f = c.myPolygons[i]->myFigure->fill;
            frame |= test::colourArea(page, fw::rgb(f.r, f.g, f.b)).bounds;
        }
        const int l = L * dpi / 72;
        const InkColumns printed = textInk(page, frame.bottom() + l, frame.bottom() + l + 14 * dpi / 72);
        EXPECT_GT(printed.rightmost, frame.right() + dpi / 72) << "the label of 110 m";
        EXPECT_LT(printed.rightmost, page.width() - 1) << "whole";
    }
}

// The second interface rises through the surface inside the section: no layer is drawn above the
// surface, on the screen or on paper at the printer's resolution, and the layer still shows below it.
TEST_F(SectionWindowTest, NoLayerIsDrawnAboveTheSurface)
{
    setModel({{1, 500, 5}, {2, 1500, -3}});
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    ASSERT_EQ(c.myPolygons.size(), 4u);
    std::vector<QColor> colours;
    for (std::size_t i = 1; i < c.myPolygons.size(); ++i) {
        ASSERT_TRUE(c.myPolygons[i]->myFigure.has_value());
        const Rgb& rgb = c.myPolygons[i]->myFigure->fill;
        colours.emplace_back(rgb.r, rgb.g, rgb.b);
    }
    const QColor secondLayer = colours[1];
    // Layer pixels in the plot's columns from the top of the picture down to `surface`, less a
    // margin for the surface line's own pixels.
    const auto layerPixelsAbove = [&](const QImage& image, const QRect& frame, int surface, int margin) {
        const QRect above(QPoint(frame.left(), 0), QPoint(frame.right(), surface - margin));
        int n = 0;
        for (const QColor& colour : colours)
            n += test::pixelsNear(image, colour, 2, above);
        return n;
    };
    const auto layerPixelsBelow = [&](const QImage& image, const QRect& frame, int surface) {
        return test::pixelsNear(image, secondLayer, 2,
                                QRect(QPoint(frame.left(), surface), QPoint(frame.right(), frame.bottom())));
    };

    const QImage screen =
        test::grabToPng(&c, "section-layer-above-surface").convertToFormat(QImage::Format_RGB32);
    const QRect frame(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom));
    const int surface = c.YS(0);
    ASSERT_GT(surface, 10) << "room above the surface to look at";
    EXPECT_EQ(layerPixelsAbove(screen, frame, surface, 1), 0);
    EXPECT_GT(layerPixelsBelow(screen, frame, surface), 30);

    // On paper the plot keeps its screen proportions: the half-space, level along the bottom, gives
    // the frame's left, right and bottom edges and with them the scale of the page, and the surface
    // lies as far above the bottom as on the screen.
    const double aboveBottom = static_cast<double>(c.y_bottom - surface) / (c.x_top - c.x_bottom);
    for (const int dpi : {72, 300}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const QImage page = printedAt(s, dpi);
        ASSERT_FALSE(page.isNull());
        const QRect halfSpace = test::colourArea(page, colours[2]).bounds;
        ASSERT_GT(halfSpace.width(), 100);
        const int printedSurface = halfSpace.bottom() - toPixel(aboveBottom * halfSpace.width());
        EXPECT_EQ(layerPixelsAbove(page, halfSpace, printedSurface, 2 * dpi / 72 + 1), 0);
        EXPECT_GT(layerPixelsBelow(page, halfSpace, printedSurface), 30);
    }
}

// A section of a hundred layers shown to its full depth: the layers near the surface are thinner
// than a pixel and have no room for their labels. Those are left out, not stacked over the depth
// labels at the top left; the thick layer and the half-space keep theirs.
TEST_F(SectionWindowTest, LabelsOfLayersWithoutRoomAreLeftOut)
{
    std::vector<layer> layers;
    for (int i = 0; i < 98; ++i)
        layers.push_back({0.5, 400.0 + 20 * i, 0});
    layers.push_back({500, 2500, 0});
    setModel(layers);
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    ASSERT_EQ(c.myPolygons.size(), 101u);
    ASSERT_LT(0.5 * c.scale_y, 1.0) << "the upper layers are thinner than a pixel";
    const QImage screen = c.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Left of the plot, beside the thin layers and below the depth label "0" at the surface, the
    // canvas is bare: no velocity label stands there on the layers' left corners.
    const int below = c.YS(-49); // the base of the thin layers
    const int ascent = 9;
    const InkColumns beside =
        textInk(screen, c.y_top + ascent, below + ascent, c.x_bottom - 40, c.x_bottom - 4);
    EXPECT_EQ(beside.rightmost, -1) << "no label stacked at the left edge";

    // The labels with room are drawn at their spots.
    for (const std::size_t i : {std::size_t{99}, std::size_t{100}}) {
        const PolygonThing& p = *c.myPolygons[i];
        const InkColumns label = textInk(screen, p.labelY - 6, p.labelY + 6, p.labelX - 30, p.labelX + 30);
        EXPECT_GE(label.rightmost, 0) << "the label of layer " << i << ", " << p.label;
    }
}

TEST_F(SectionWindowTest, PrintedSectionKeepsItsProportionsAndStandsUpright)
{
    setDippingModel();
    SectionWindow* s = open();
    SectionCanvas& c = *s->mySectionCanvas();
    const QRect screen(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom));
    const double aspect = static_cast<double>(screen.width()) / screen.height();
    ASSERT_EQ(c.myPolygons.size(), 4u);
    std::vector<QColor> fills;
    for (std::size_t i = 1; i < c.myPolygons.size(); ++i) {
        const Rgb f = c.myPolygons[i]->myFigure->fill;
        fills.push_back(fw::rgb(f.r, f.g, f.b));
    }
    script.setPrintToImage(true);
    const struct {
        int dpi;
        int paperWidth, paperHeight; // points
    } cases[] = {{72, 612, 792}, {300, 612, 792}, {600, 612, 792}, {1200, 612, 396}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dpi << " dpi, " << k.paperWidth << " x " << k.paperHeight);
        app->PageSettings =
            QStringLiteral("QuorvelPageSetup;size=%1x%2;orientation=portrait;margins=18,18,18,18")
                .arg(k.paperWidth)
                .arg(k.paperHeight);
        script.answerPrint(k.dpi);
        ASSERT_TRUE(s->runMenuHandler("FilePrint"));
        const QImage page = script.printedPage();
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(page.width(), (k.paperWidth - 36) * k.dpi / 72.0, 2);

        // The layers fill the plot's frame: together they keep the screen's proportions, and
        // the page holds them and the caption under them.
        std::vector<test::ColourArea> layers;
        QRect frame;
        for (const QColor& fill : fills) {
            layers.push_back(test::colourArea(page, fill));
            ASSERT_GT(layers.back().count, 0);
            frame |= layers.back().bounds;
        }
        EXPECT_NEAR(static_cast<double>(frame.width()) / frame.height(), aspect, 0.02 * aspect);
        EXPECT_TRUE(frame.width() > 0.75 * page.width() || frame.height() > 0.5 * page.height());
        const QRect ink = test::inkBounds(page);
        EXPECT_GT(ink.left(), 0);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.right(), page.width() - 1);
        EXPECT_LT(ink.bottom(), page.height() - 1);
        EXPECT_GT(ink.bottom(), frame.bottom() + 35 * k.dpi / 72);

        // Upright: from the top layer at the surface down to the half-space at the bottom.
        EXPECT_EQ(layers.front().bounds.top(), frame.top());
        EXPECT_EQ(layers.back().bounds.bottom(), frame.bottom());
        for (std::size_t i = 1; i < layers.size(); ++i)
            EXPECT_LT(layers[i - 1].meanRow, layers[i].meanRow) << "layer " << i;
    }
    EXPECT_EQ(c.dpi, 72);
    EXPECT_EQ(QRect(QPoint(c.x_bottom, c.y_top), QPoint(c.x_top, c.y_bottom)), screen);
}

TEST_F(SectionWindowTest, PrintCopyAndSaveAPicture)
{
    setDippingModel();
    SectionWindow* s = open();
    fw::setDialogs(&script);

    // The first Print asks for a page setup; cancelling it prints nothing and keeps nothing.
    script.answerCancel();
    EXPECT_FALSE(s->runMenuHandler("FilePrint"));
    EXPECT_TRUE(app->PageSettings.isEmpty());
    // A confirmed setup, then a cancelled print dialog: the setup stays.
    script.answerOk();
    script.answerCancel();
    EXPECT_FALSE(s->runMenuHandler("FilePrint"));
    EXPECT_FALSE(app->PageSettings.isEmpty());
    QTemporaryDir dir;
    script.setPrintOutput(dir.filePath("section.pdf"));
    script.answerPrint(300);
    EXPECT_TRUE(s->runMenuHandler("FilePrint"));
    EXPECT_GT(QFileInfo(dir.filePath("section.pdf")).size(), 0);
    EXPECT_EQ(s->mySectionCanvas()->dpi, 72); // the screen layout is back

    fw::Clipboard::setText("old");
    EXPECT_TRUE(s->runMenuHandler("EditCopy"));
    EXPECT_TRUE(fw::Clipboard::hasPicture());
    EXPECT_EQ(fw::Clipboard::picture().width(), s->mySectionCanvas()->width());

    const QString png = dir.filePath("section.png");
    script.answerFile(png);
    EXPECT_TRUE(s->runMenuHandler("FileSaveModel"));
    QImage saved(png);
    EXPECT_FALSE(saved.isNull());
    script.answerCancel();
    EXPECT_FALSE(s->runMenuHandler("FileSaveModel"));
    // A folder that does not exist: the failure is reported.
    script.answerFile(dir.filePath("missing/section.png"));
    script.answerOk();
    EXPECT_FALSE(s->runMenuHandler("FileSaveModel"));
    ASSERT_FALSE(script.asked().empty());
    EXPECT_EQ(script.asked().back().kind, fw::ScriptedDialogs::Kind::MessageBox);
    EXPECT_TRUE(script.unanswered().empty());
    fw::setDialogs(nullptr);
}

TEST_F(SectionWindowTest, WindowCommandsReachTheOtherWindows)
{
    SectionWindow* s = open();
    m->hide();
    EXPECT_TRUE(s->runMenuHandler("WindowModel"));
    EXPECT_TRUE(m->isVisible());

    EXPECT_EQ(m->myDataWindow, nullptr);
    EXPECT_TRUE(s->runMenuHandler("WindowData"));
    ASSERT_NE(m->myDataWindow, nullptr);
    EXPECT_TRUE(s->runMenuHandler("WindowPlot"));
    ASSERT_NE(m->myPlotWindow, nullptr);

    // Window > Section in the plot and data windows brings the open section forward.
    EXPECT_TRUE(m->myPlotWindow->runMenuHandler("WindowSection"));
    EXPECT_TRUE(m->myDataWindow->runMenuHandler("WindowSection"));
    EXPECT_EQ(m->mySectionWindow, s);
    // ... and makes a new one once it was closed.
    EXPECT_TRUE(s->closeWindow());
    EXPECT_TRUE(m->myPlotWindow->runMenuHandler("WindowSection"));
    ASSERT_NE(m->mySectionWindow, nullptr);
    EXPECT_NE(m->mySectionWindow, s);
}

TEST_F(SectionWindowTest, PicturesShowEveryLayerInItsColour)
{
    // How many of the section's layers show in their own colour in a picture of the window.
    const auto layersShown = [](SectionWindow* s, const QImage& window) {
        SectionCanvas& c = *s->mySectionCanvas();
        const QImage canvas = window.copy(QRect(c.mapTo(s, QPoint(0, 0)), c.size()));
        int shown = 0;
        for (std::size_t i = 1; i < c.myPolygons.size(); ++i) {
            const Rgb& rgb = c.myPolygons[i]->myColor;
            shown += test::pixelsNear(canvas, QColor(rgb.r, rgb.g, rgb.b), 2) > 30;
        }
        return shown;
    };
    const auto layers = [this] { return static_cast<int>(m->model.layers.size()) - 1; };

    SectionWindow* s = m->OpenSectionWindow();
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-program-start")), 1);
    setDippingModel();
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-design-size")), 3);
    setModel({}, 10, 10, 10);
    s->resize(600, 400);
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-start-model")), 1);
    setDippingModel();
    const QImage dipping = test::grabToPng(s, "section-dipping-m");
    EXPECT_EQ(layersShown(s, dipping), 3);
    s->resize(320, 260);
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-dipping-shrunk")), 3);
    s->resize(600, 400);

    // The copied and saved picture, with its caption: the same layers, and the caption under them.
    m->setTitle("survey.txt");
    m->calculateTimes();
    const auto picture = s->mySectionCanvas()->MakePicture();
    const QImage made = picture->toImage().convertToFormat(QImage::Format_RGB32);
    test::keepPicture(made, QStringLiteral("section-picture"));
    SectionCanvas& c = *s->mySectionCanvas();
    for (std::size_t i = 1; i < c.myPolygons.size(); ++i) {
        const Rgb& rgb = c.myPolygons[i]->myColor;
        EXPECT_GT(test::pixelsNear(made, QColor(rgb.r, rgb.g, rgb.b), 2), 30) << "layer " << i;
    }
    EXPECT_FALSE(
        test::inkBox(made, QRect(0, c.height(), made.width(), made.height() - c.height()), 200).isEmpty())
        << "the caption is written under the section";
    QTemporaryDir saved;
    QString error;
    ASSERT_TRUE(SectionCanvas::savePicture(*picture, saved.filePath("section-picture.pdf"), error));
    test::keepFile(saved.filePath("section-picture.pdf"), QStringLiteral("section-picture.pdf"));

    m->changeTokm();
    m->Changetokps();
    const QImage km = test::grabToPng(s, "section-dipping-km");
    EXPECT_EQ(layersShown(s, km), 3);
    m->changeToMeters();
    m->ChangeTomps();
    // A pinched-out layer and interfaces that cross inside the spread: the pinched-out layer's
    // base lies above its top, so it has no area of its own; every other layer shows.
    setModel({{10, 600, 0}, {0, 1200, 4}, {15, 2000, -6}});
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-pinched-crossing")), layers() - 1);
    setModel({{20, 500, 0}}, 12, -5, 10);
    EXPECT_EQ(layersShown(s, test::grabToPng(s, "section-negative-offset")), layers());
    // An interface that rises above the surface inside the section.
    setModel({{5, 500, 10}, {10, 1500, 0}});
    EXPECT_GE(layersShown(s, test::grabToPng(s, "section-above-surface")), layers() - 1);
    // A printed page, to look at through a PDF.
    setDippingModel();
    QTemporaryDir printed;
    fw::setDialogs(&script);
    script.answerOk();
    script.setPrintOutput(printed.filePath("section-print.pdf"));
    script.answerPrint(300);
    EXPECT_TRUE(s->runMenuHandler("FilePrint"));
    fw::setDialogs(nullptr);
    EXPECT_GT(QFileInfo(printed.filePath("section-print.pdf")).size(), 1000);
    test::keepFile(printed.filePath("section-print.pdf"), QStringLiteral("section-print.pdf"));
}

// A section of many layers composed ahead answers the window system before its layers. The picture is
// the one drawn in a stretch, its layers drawn once; a window resized, or a section drawn again, in
// that turn has its picture composed again, and the picture begun before is never shown.
TEST_F(SectionWindowTest, ATurnBeforeTheLayersLeavesThePictureAsDrawnWhole)
{
    setDippingModel();
    SectionWindow* s = open();
    ASSERT_NE(s, nullptr);
    SectionCanvas& c = *s->mySectionCanvas();
    const auto screen = [&] {
        for (int k = 0; k < 6; ++k)
            QCoreApplication::processEvents();
        return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto repainted = [&] {
        c.Refresh(true);
        return screen();
    };
    const QImage whole = repainted();
    int turns = 0;
    std::function<void()> inTurn;
    struct Watch {
        Watch(int& turns, std::function<void()>& inTurn)
        {
            SectionCanvas::composeAheadAlways = true;
            SectionCanvas::turnBeforePolygonsFrom = 1;
            fw::setCommandTurnObserver([&turns, &inTurn] {
                // Each turn is seen as it begins and as it ends: the second is the one before the layers.
                if (++turns == 3 && inTurn)
                    inTurn();
            });
        }
        ~Watch()
        {
            SectionCanvas::composeAheadAlways = false;
            SectionCanvas::turnBeforePolygonsFrom = 32;
            fw::setCommandTurnObserver({});
        }
    };
    auto watch = std::make_unique<Watch>(turns, inTurn);
    EXPECT_EQ(repainted(), whole);
    // Before the drawing, before the layers, and before the picture goes up.
    EXPECT_EQ(turns, 6);

    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resized" : "drawn again");
        turns = 0;
        const QSize before = c.size();
        inTurn = [&] {
            if (resize)
                s->resize(s->size() + QSize(12, 8));
            else
                c.Refresh(true);
        };
        const QImage shown = repainted();
        EXPECT_GT(turns, 6); // composed again
        EXPECT_EQ(c.size() != before, resize);
        EXPECT_EQ(c.offscreenPicture.size(), c.size());
        inTurn = nullptr;
        EXPECT_EQ(shown, repainted());
    }
    watch.reset();
    EXPECT_EQ(screen(), repainted());
}
