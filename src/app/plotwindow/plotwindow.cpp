#include "app/plotwindow/plotwindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/canvasscrollbar.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/shell/menu.h"
#include "app/shell/printjob.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/menubar.h"
#include "framework/picture.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kDesignWidth = 587;
constexpr int kDesignHeight = 358;
constexpr int kBarThickness = 16;
constexpr int kPlacardWidth = 234;

QColor toQColor(Rgb c)
{
    return fw::rgb(c.r, c.g, c.b);
}

} // namespace

PlotWindow::PlotWindow() : fw::Window(Kind::Document)
{
    // Layout: the shared plot bar first, then the design.
    useMenuBar(&MenuPlot::instance());
    setTitle(QStringLiteral("Plot Window"));
    setMinimumSize(Utilities::secondaryWindowMinimum, Utilities::secondaryWindowMinimum);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);
    CreateControls();
    AddMenuHandlers();
    // The canvas opens first (its defaults, then ours, then it links its bars); the window's own
    // Open replaces the canvas's default colours, so it must come second.
    m_canvas->open();
    open();
    // Shown by its opener once it has been given its place.
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::CreateControls()
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);

    m_canvas = new SectionCanvas(m_content);
    m_canvas->setObjectName(QStringLiteral("myPlotCanvas"));
    m_canvas->setFocusPolicy(Qt::NoFocus);
    m_canvas->onMessage = [this](const CanvasMessage& m) { myPlotCanvas_message(m); };
    m_canvas->onLinesChanged = [this](LineThing& line) { myPlotCanvas_linesChanged(line); };
    m_canvas->onOpen = [this] { myPlotCanvas_Open(); };
    m_canvas->points = m_picture;

    m_vertScrollBar = new CanvasScrollBar(Qt::Vertical, m_content);
    m_vertScrollBar->setObjectName(QStringLiteral("VertScrollBar"));
    m_horzScrollBar = new CanvasScrollBar(Qt::Horizontal, m_content);
    m_horzScrollBar->setObjectName(QStringLiteral("HorzScrollBar"));
    for (CanvasScrollBar* bar : {m_vertScrollBar, m_horzScrollBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(false);
    }

    // The placard: a sunken strip holding the readout.
    m_infoPlacard = new QFrame(m_content);
    m_infoPlacard->setObjectName(QStringLiteral("InfoPlacard"));
    m_infoPlacard->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_infoPlacard->setLineWidth(1);
    m_infoText = new QLabel(QStringLiteral("Info"), m_infoPlacard);
    m_infoText->setObjectName(QStringLiteral("InfoText"));
    m_infoText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_infoText->setTextInteractionFlags(Qt::NoTextInteraction);
    m_infoText->setAutoFillBackground(true);
    QFont font = m_infoText->font();
    font.setPixelSize(12);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    m_infoText->setFont(font);
    m_infoText->setStyleSheet(QStringLiteral("color: black"));

    layOutControls();
}

// The controls keep their design distances to the window's edges: the canvas grows with the
// window, the bars hug its right and bottom edges, the placard stays at the bottom left.
void PlotWindow::layOutControls()
{
    if (!m_content)
        return;
    const int w = std::max(m_content->width(), kPlacardWidth + 2 * kBarThickness);
    const int h = std::max(m_content->height(), 2 * kBarThickness);
    const int canvasW = w - kDesignWidth + 573;
    const int canvasH = h - kDesignHeight + 345;
    const int placard = placardWidth(w);
    m_canvas->setGeometry(-1, -1, canvasW, canvasH);
    m_vertScrollBar->setGeometry(w - kDesignWidth + 572, -1, kBarThickness, canvasH);
    m_horzScrollBar->setGeometry(placard, h - kDesignHeight + 343, canvasW - placard - 2, kBarThickness);
    m_infoPlacard->setGeometry(-1, h - kDesignHeight + 343, placard, kBarThickness);
    m_infoText->setGeometry(2, 1, placard - 4, kBarThickness - 2);
}

int PlotWindow::placardWidth(int windowWidth) const
{
    // A readout is read whole: the placard takes the room its text needs, leaving the horizontal
    // scroll bar at least the room of its two arrows and a thumb.
    const int needed = m_infoText->fontMetrics().horizontalAdvance(m_infoText->text()) + 8;
    const int most = std::max(kPlacardWidth, windowWidth - 4 * kBarThickness);
    return std::clamp(needed, kPlacardWidth, most);
}

void PlotWindow::resizeEvent(QResizeEvent* event)
{
    fw::Window::resizeEvent(event);
    layOutControls();
}

// ---- opening ----

void PlotWindow::myPlotCanvas_Open()
{
    m_canvas->hScrollBar = m_horzScrollBar;
    m_canvas->vScrollBar = m_vertScrollBar;
    m_canvas->scHeight = m_canvas->height();
    m_canvas->scWidth = m_canvas->width();
    // A zoom stretches the plot to the canvas in both directions independently.
    m_canvas->AspectFixed = false;
    // The shots and the latest times lie on the limits: their markers are drawn whole inside the frame.
    m_canvas->roomForMarkers = true;
}

void PlotWindow::Event_Open()
{
    forwardLineColor = Rgb::hex(0xFF2020);
    lastForwardLineColor = Rgb::hex(0xD0A070);
    reverseLineColor = Rgb::hex(0x2020FF);
    lastReverseLineColor = Rgb::hex(0x7000A0);
    currDistanceUnit = 1.0;
    currTimeUnit = 1.0;
    SectionCanvas& c = *m_canvas;
    c.ColorVis = toQColor(Rgb::hex(0xFF2020)); // forward points
    c.ColorSel = toQColor(Rgb::hex(0x2020FF)); // reverse points
    c.showLines = m_view.lineFits;
    // The legend's rows (what each marker stands for) come with the picture.
}

// ---- activation and closing ----

void PlotWindow::Event_Activate()
{
    // The View menu is usable again whenever a plot window is in front (deactivation disabled it).
    if (fw::MenuItem* item = ViewMenu()) {
        item->setVisible(true);
        item->setEnabled(true);
    }
    if (fw::MenuItem* item = ViewModelPoints())
        item->setVisible(true);
    if (fw::MenuItem* item = ViewHideModelLines())
        item->setVisible(true);
    // The bar is shared: its View texts now speak of this window.
    showViewTexts();
}

void PlotWindow::Event_Deactivate()
{
    // The user has released the mouse on a line fit since the last load: offer the inversion.
    // A window on its way out (closing disabled the button) offers nothing.
    if (m_canvas->isChanged && myModelWindow && myModelWindow->myPlotWindow == this && !isClosed() &&
        myModelWindow->FromPlotButton())
        myModelWindow->FromPlotButton()->setEnabled(true);
    if (fw::MenuItem* item = ViewMenu())
        item->setEnabled(false);
    if (fw::MenuItem* item = ViewModelPoints())
        item->setVisible(false);
    if (fw::MenuItem* item = ViewHideModelLines())
        item->setVisible(false);
}

bool PlotWindow::Event_CancelClose(bool appQuitting)
{
    // A quit may still be cancelled by a window asked later: the window leaves its model window
    // only when it really closes.
    if (!appQuitting)
        leaveModelWindow();
    return false; // the plot window always closes
}

void PlotWindow::Event_Close()
{
    const fw::Application* app = fw::Application::instance();
    if (app && app->isQuitting())
        leaveModelWindow();
    if (myModelWindow)
        myModelWindow->checkClosedWindows();
}

void PlotWindow::leaveModelWindow()
{
    if (!myModelWindow)
        return;
    if (myModelWindow->myPlotWindow == this)
        myModelWindow->myPlotWindow = nullptr;
    if (myModelWindow->FromPlotButton())
        myModelWindow->FromPlotButton()->setEnabled(false);
    ModelTable::rememberPlace(*this, myModelWindow->plotWinLimits);
}

// ---- the readout ----

void PlotWindow::myPlotCanvas_message(const CanvasMessage& message)
{
    if (message.count() == 1 && message.has("text")) {
        m_infoText->setText(QString::fromStdString(message.text("text")));
        layOutControls();
        return;
    }
    if (message.count() != 2)
        return;
    m_infoText->setText(QString());
    if (!myModelWindow)
        return;
    const ModelTable& m = *myModelWindow;
    QString text;
    // A level line has an infinite apparent velocity; a vertical line (or one whose ends meet)
    // has no time at the shot and no slope. These read as words, never as "inf" or "nan".
    if (message.has("App Vel")) {
        const double v = PlotTrueVelToInternalVel(message.number("App Vel"));
        text = QStringLiteral("App. Vel.=");
        if (std::isinf(v))
            text += QStringLiteral("infinite");
        else if (std::isnan(v))
            text += QStringLiteral("undefined");
        else
            text += m.formattedString(v / m.speedUnit) +
                    (m.speedUnit > 500 ? QStringLiteral(" km/s") : QStringLiteral(" m/s"));
    }
    if (message.has("Intercept")) {
        const double t = message.number("Intercept");
        text += QStringLiteral(" Interc.=") +
                (std::isfinite(t) ? m.formattedString(t) +
                                        (m.timeUnit > 0.1 ? QStringLiteral(" s") : QStringLiteral(" ms"))
                                  : QStringLiteral("undefined"));
    }
    m_infoText->setText(text);
    layOutControls();
}

void PlotWindow::myPlotCanvas_linesChanged(LineThing& /*line*/)
{
    if (!myModelWindow || myModelWindow->myPlotWindow != this)
        return;
    myModelWindow->plotLinesEdited();
    // Offered now, not only when the plot window goes to the back: without a window manager the model
    // window becomes active only after the click on its button, which a disabled button would lose.
    if (myModelWindow->FromPlotButton())
        myModelWindow->FromPlotButton()->setEnabled(true);
}

// ---- menus ----

fw::MenuItem* PlotWindow::ViewModelPoints() const
{
    return menuItem(QStringLiteral("ViewModelPoints"));
}

fw::MenuItem* PlotWindow::ViewHideModelLines() const
{
    return menuItem(QStringLiteral("ViewHideModelLines"));
}

fw::MenuItem* PlotWindow::ViewDataPoints() const
{
    return menuItem(QStringLiteral("ViewDataPoints"));
}

fw::MenuItem* PlotWindow::ViewMenu() const
{
    return menuItem(QStringLiteral("ViewMenu"));
}

void PlotWindow::menuItemText(const char* name, const QString& text) const
{
    if (fw::MenuItem* item = menuItem(QString::fromLatin1(name)))
        item->setText(text);
}

void PlotWindow::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    addMenuHandler(QStringLiteral("WindowModel"), [this] { return _WindowModel_Action(); });
    addMenuHandler(QStringLiteral("FileSaveModel"), [this] { return _FileSaveModel_Action(); });
    ModelTable::addUnitsHandlers(
        *this, myModelWindow,
        {"Unitsmillisecondsms", "Unitssecondss", "Unitsmetersm", "Unitskilometers", "Unitskms", "Unitsms"});
    addMenuHandler(QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    addMenuHandler(QStringLiteral("WindowData"), [this] { return _WindowData_Action(); });
    addMenuHandler(QStringLiteral("ViewModelPoints"), [this] { return _ViewModelPoints_Action(); });
    addMenuHandler(QStringLiteral("ViewHideModelLines"), [this] { return _ViewHideModelLines_Action(); });
    addMenuHandler(QStringLiteral("WindowSection"), [this] { return _WindowSection_Action(); });
    addMenuHandler(QStringLiteral("ViewDataPoints"), [this] { return _ViewDataPoints_Action(); });
}

void PlotWindow::Event_EnableMenuItems()
{
    const auto item = [this](const char* name) { return menuItem(QString::fromLatin1(name)); };
    const auto enable = [&](const char* name, bool on = true) {
        if (fw::MenuItem* i = item(name))
            i->setEnabled(on);
    };
    const auto enableChecked = [&](const char* name, bool on) {
        if (fw::MenuItem* i = item(name)) {
            i->setEnabled(true);
            i->setChecked(on);
        }
    };
    enable("EditCopy");
    enable("WindowModel");
    enable("WindowData");
    // The menus are this window's now (it is in front, or its own bar is being used although it is
    // not active): its View menu is usable, as while it is active.
    enable("ViewMenu");
    for (const char* name : {"ViewModelPoints", "ViewHideModelLines"})
        if (fw::MenuItem* i = item(name))
            i->setVisible(true);
    menuItemText("FileSaveModel", QStringLiteral("&Save Plot As..."));
    enable("FileSaveModel");
    if (myModelWindow) {
        const bool km = myModelWindow->distanceUnit > 10;
        const bool kms = myModelWindow->speedUnit > 10;
        const bool ms = myModelWindow->timeUnit < 0.1;
        enableChecked("Unitskilometers", km);
        enableChecked("Unitskms", kms);
        enableChecked("Unitsmetersm", !km);
        enableChecked("Unitsmillisecondsms", ms);
        enableChecked("Unitsms", !kms);
        enableChecked("Unitssecondss", !ms);
    }
    enable("FilePrint");
    showViewTexts();
    enable("ViewModelPoints");
    enable("ViewHideModelLines");
    enable("ViewDataPoints");
    enable("WindowSection");
}

bool PlotWindow::_WindowModel_Action()
{
    if (myModelWindow)
        myModelWindow->bringToFront();
    return true;
}

bool PlotWindow::_WindowData_Action()
{
    if (myModelWindow)
        myModelWindow->OpenDataWindow();
    return true;
}

bool PlotWindow::_WindowSection_Action()
{
    return myModelWindow && myModelWindow->OpenSectionWindow() != nullptr;
}

void PlotWindow::showViewTexts() const
{
    menuItemText("ViewModelPoints", m_view.modelPoints ? QStringLiteral("Hide &Model Points")
                                                       : QStringLiteral("Show &Model Points"));
    menuItemText("ViewHideModelLines",
                 m_view.lineFits ? QStringLiteral("Hide &Line Fits") : QStringLiteral("Show &Line Fits"));
    menuItemText("ViewDataPoints", m_view.dataPoints ? QStringLiteral("Hide &Data Points")
                                                     : QStringLiteral("Show &Data Points"));
}

bool PlotWindow::_ViewModelPoints_Action()
{
    m_view.modelPoints = !m_view.modelPoints;
    showViewTexts();
    rebuildPlot();
    return true;
}

bool PlotWindow::_ViewHideModelLines_Action()
{
    m_view.lineFits = !m_view.lineFits;
    m_canvas->showLines = m_view.lineFits;
    showViewTexts();
    rebuildPlot();
    return false;
}

bool PlotWindow::_ViewDataPoints_Action()
{
    m_view.dataPoints = !m_view.dataPoints;
    showViewTexts();
    rebuildPlot();
    return false;
}

// ---- copying, saving, printing ----

bool PlotWindow::_EditCopy_Action()
{
    fw::Clipboard::setText(QString());
    if (std::unique_ptr<fw::Picture> picture = m_canvas->MakePicture())
        fw::Clipboard::setPicture(picture->toImage());
    return true;
}

bool PlotWindow::_FileSaveModel_Action()
{
    const std::unique_ptr<fw::Picture> picture = m_canvas->MakePicture();
    if (!picture) {
        fw::dialogs().messageBox(
            QStringLiteral("Problem making a picture of the plot.  Please report this error"));
        return true;
    }
    return SectionCanvas::exportPicture(*picture, QString(),
                                        QStringLiteral("The picture of the plot could not be saved to "));
}

bool PlotWindow::_FilePrint_Action()
{
    return runPrintCommand([this](fw::Graphics& surface, int resolution) {
        return m_canvas->PrintPicture(surface, 0, surface.width(), resolution);
    });
}

} // namespace quorvel
