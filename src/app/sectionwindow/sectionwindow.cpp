/*
 * Runs the cross-section window: a SectionCanvas that fills the window except for a right strip
 * and a bottom strip, with a one-line status label in the bottom strip. loadModelData reads a
 * ModelTable's shown model and sets fixed canvas limits and axis labels. It fills the point slots
 * and makes one coloured PolygonThing1 for each layer outline, and each polygon asks the canvas to
 * convert between data and pixels. Canvas messages and the pointer leaving the canvas set the
 * label's text. The menu handlers send commands to the canvas or to the model window kept in
 * myModelWindow. Closing, or quitting, unlinks the window from that model window and stores its
 * place.
 */
#include "app/sectionwindow/sectionwindow.h"

#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/shell/menu.h"
#include "app/shell/printjob.h"
#include "app/shell/utilities.h"
#include "core/section/crosssection.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/menubar.h"
#include "framework/picture.h"

#include <QEvent>
#include <QLabel>

namespace quorvel {

namespace {

// The size the window opens at; the fixed geometry that _CreateControls0 gives the canvas and
// label is laid out for it.
constexpr int kDesignWidth = 300;
constexpr int kDesignHeight = 300;
// The canvas leaves a strip on the right and one along the bottom, where the status line sits.
constexpr int kRightStrip = 19;
// Example: in the 300 by 300 design the canvas is 300 - 19 = 281 wide and 300 - 20 = 280 high, the
// size _CreateControls0 gives it.
constexpr int kBottomStrip = 20;
constexpr int kLabelLeft = 4;
constexpr int kLabelRightMargin = 21; // the label is 25 pixels narrower than the window
// At the design height the label's top is 300 - 18 = 282, as _CreateControls0 places it.
constexpr int kLabelHeight = 18;

} // namespace

// ---------------------------------------------------------------- the polygons

SectionWindow::PolygonThing1::PolygonThing1(SectionWindow* owner)
{
    // The owner is stored before attachHandlers, which copies ownerWindow into each conversion's
    // guard.
    _SetWindow(owner);
    applyDefaults();
    attachHandlers();
    Index = 0;
}

// This constructor sets only the owner and index; _CreateControls0 fills in the defaults and
// conversions for the one member it makes this way.
SectionWindow::PolygonThing1::PolygonThing1(SectionWindow* owner, int index)
{
    _SetWindow(owner);
    Index = index;
}

void SectionWindow::PolygonThing1::applyDefaults()
{
    myColor = Rgb{0, 0, 0};
    editing = false;
    label.clear();
    labelX = 0;
    labelY = 0;
}

void SectionWindow::PolygonThing1::attachHandlers()
{
    // The window may go before a polygon that someone still holds: then every conversion gives 0.
    QPointer<SectionWindow> w = ownerWindow;
    // Each conversion also captures this, so the polygon must outlive every call of the function
    // it holds.
    ys = [this, w](double v) { return w ? w->PolygonThing1_ys(*this, v) : 0; };
    xs = [this, w](double v) { return w ? w->PolygonThing1_xs(*this, v) : 0; };
    ydata = [this, w](int p) { return w ? w->PolygonThing1_ydata(*this, p) : 0.0; };
    xdata = [this, w](int p) { return w ? w->PolygonThing1_xdata(*this, p) : 0.0; };
}

// ---------------------------------------------------------------- building the window

SectionWindow::SectionWindow()
{
    // Layout sets the size and menu bar first; the controls are then placed at their design
    // geometry, and the menu handlers are added last.
    Layout();
    CreateControls();
    AddMenuHandlers();
}

SectionWindow::~SectionWindow() = default;

void SectionWindow::Layout()
{
    useMenuBar(&Menu::instance());
    setTitle(QStringLiteral("Cross section"));
    setMinimumSize(Utilities::secondaryWindowMinimum, Utilities::secondaryWindowMinimum);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);
}

void SectionWindow::CreateControls()
{
    _CreateControls0();
}

void SectionWindow::_CreateControls0()
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);
    // The controls are placed by hand rather than by a layout manager, so the content widget's
    // resize events are filtered here and handed to layOutControls.
    m_content->installEventFilter(this);

    m_canvas = new SectionCanvas(m_content);
    m_canvas->setObjectName(QStringLiteral("mySectionCanvas"));
    m_canvas->setGeometry(0, 0, 281, 280);
    // The lock flags record the edges the canvas follows; layOutControls carries them out on each
    // resize.
    m_canvas->LockLeft = m_canvas->LockTop = m_canvas->LockRight = m_canvas->LockBottom = true;
    m_canvas->setFocusPolicy(Qt::NoFocus);
    // onOpen fires when Event_Open calls m_canvas->open().
    m_canvas->onOpen = [this] { mySectionCanvas_Open(*m_canvas); };
    m_canvas->onMessage = [this](const CanvasMessage& info) { mySectionCanvas_message(*m_canvas, info); };
    m_canvas->installEventFilter(this); // the pointer leaving the canvas

    // The polygon member with index 0; unlike the polygons made in loadModelData, its conversions
    // call the window directly through this.
    m_polygonThing1 = std::make_shared<PolygonThing1>(this, 0);
    PolygonThing1& member = *m_polygonThing1;
    member.myColor = Rgb{0, 0, 0};
    member.editing = false;
    member.label.clear();
    member.labelX = 0;
    member.labelY = 0;
    member.ys = [this, &member](double v) { return PolygonThing1_ys(member, v); };
    member.xs = [this, &member](double v) { return PolygonThing1_xs(member, v); };
    member.ydata = [this, &member](int p) { return PolygonThing1_ydata(member, p); };
    member.xdata = [this, &member](int p) { return PolygonThing1_xdata(member, p); };

    // A single space, the same text that mySectionCanvas_MouseExit restores.
    m_msgText = new QLabel(QStringLiteral(" "), m_content);
    m_msgText->setObjectName(QStringLiteral("MsgText"));
    m_msgText->setGeometry(kLabelLeft, 282, 275, kLabelHeight);
    m_msgText->setToolTip(QStringLiteral("Shows the closest interface above or below cursor"));
    m_msgText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_msgText->setWordWrap(false);
    m_msgText->setTextInteractionFlags(Qt::NoTextInteraction);
}

void SectionWindow::layOutControls()
{
    // A resize that arrives before _CreateControls0 has set m_content does nothing.
    if (!m_content)
        return;
    // Edge locks: the canvas follows all four edges, the status line the left, right and bottom.
    const int w = m_content->width();
    const int h = m_content->height();
    // Example: content of 500 by 400 gives a 481 by 380 canvas and a label at (4, 382) that is 475
    // wide; max(0, ...) keeps the sizes from going below zero in a tiny window.
    m_canvas->setGeometry(0, 0, std::max(0, w - kRightStrip), std::max(0, h - kBottomStrip));
    m_msgText->setGeometry(kLabelLeft, h - kLabelHeight, std::max(0, w - kLabelLeft - kLabelRightMargin),
                           kLabelHeight);
}

bool SectionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        layOutControls();
    else if (watched == m_canvas && event->type() == QEvent::Leave)
        mySectionCanvas_MouseExit(*m_canvas);
    // The filter never consumes an event; every event also goes on to the base class.
    return fw::Window::eventFilter(watched, event);
}

// ---------------------------------------------------------------- canvas events

void SectionWindow::mySectionCanvas_Open(SectionCanvas& canvas)
{
    canvas.ShowAxisLabels = true;
}

void SectionWindow::mySectionCanvas_message(SectionCanvas&, const CanvasMessage& info)
{
    // Without a model window the distance unit is 1 and every number is formatted as an empty
    // string.
    const double du = myModelWindow ? myModelWindow->distanceUnit : 1;
    const std::optional<std::string> text = depthReadout(info, du, [this](double v) {
        return myModelWindow ? myModelWindow->formattedString(v).toStdString() : std::string();
    });
    // When depthReadout gives no text, the label keeps what it last showed.
    if (text)
        m_msgText->setText(QString::fromStdString(*text));
}

void SectionWindow::mySectionCanvas_MouseExit(SectionCanvas& canvas)
{
    // The canvas's remembered report is cleared together with the label, so nothing left over from
    // the pointer's last position stays on show.
    canvas.forgetLastReport();
    m_msgText->setText(QStringLiteral(" "));
}

int SectionWindow::PolygonThing1_ys(PolygonThing&, double y)
{
    // The polygon argument is not used: every polygon converts through the same canvas, so its
    // vertices follow that canvas's current limits and size.
    return m_canvas->YS(y);
}

int SectionWindow::PolygonThing1_xs(PolygonThing&, double x)
{
    return m_canvas->XS(x);
}

double SectionWindow::PolygonThing1_ydata(PolygonThing&, int y)
{
    return m_canvas->YData(y);
}

double SectionWindow::PolygonThing1_xdata(PolygonThing&, int x)
{
    return m_canvas->XData(x);
}

// ---------------------------------------------------------------- menus

void SectionWindow::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    addMenuHandler(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    addMenuHandler(QStringLiteral("WindowData"), [this] { return _WindowData_Action(); });
    addMenuHandler(QStringLiteral("WindowModel"), [this] { return _WindowModel_Action(); });
    addMenuHandler(QStringLiteral("WindowPlot"), [this] { return _WindowPlot_Action(); });
    addMenuHandler(QStringLiteral("FileSaveModel"), [this] { return _FileSaveModel_Action(); });
    // The four unit commands are handled by ModelTable on this window's behalf, through
    // myModelWindow.
    ModelTable::addUnitsHandlers(*this, myModelWindow,
                                 {"Unitsmetersm", "Unitskilometers", "Unitskms", "Unitsms"});
}

void SectionWindow::Event_EnableMenuItems()
{
    // An item missing from the bar comes back null and is skipped.
    for (fw::MenuItem* i :
         {EditCopy(), FilePrint(), WindowModel(), WindowData(), WindowPlot(), FileSaveModel()})
        if (i)
            i->setEnabled(true);
    if (fw::MenuItem* save = FileSaveModel())
        save->setText(QStringLiteral("&Save As..."));
    for (fw::MenuItem* i : {Unitskms(), Unitskilometers(), Unitsmetersm(), Unitsms()})
        if (i)
            i->setEnabled(true);
}

// ---------------------------------------------------------------- window events

void SectionWindow::Event_Open()
{
    // The canvas sets its own defaults when it opens (edge tracking off among them), so it opens
    // first and edge tracking is switched on after it.
    m_canvas->open();
    m_canvas->trackEdges = true;
}

bool SectionWindow::Event_CancelClose(bool quitting)
{
    // A quit may still be cancelled by a window asked later: the window leaves its model window
    // only when it really closes.
    if (!quitting)
        leaveModelWindow();
    // Returning false never vetoes the close.
    return false;
}

void SectionWindow::Event_Close()
{
    // During a quit Event_CancelClose skipped leaveModelWindow, so the unlinking happens here once
    // the close is real.
    const fw::Application* app = fw::Application::instance();
    if (app && app->isQuitting())
        leaveModelWindow();
    if (myModelWindow)
        myModelWindow->checkClosedWindows();
}

void SectionWindow::leaveModelWindow()
{
    if (!myModelWindow)
        return;
    // Only a link that points at this window is cleared; a link to another window is left alone.
    if (myModelWindow->mySectionWindow == this)
        myModelWindow->mySectionWindow = nullptr;
    ModelTable::rememberPlace(*this, myModelWindow->sectionWinLimits);
}

// ---------------------------------------------------------------- menu commands

bool SectionWindow::_FilePrint_Action()
{
    return runPrintCommand([this](fw::Graphics& surface, int resolution) {
        // The canvas is drawn from x 0 across the surface's full width at the surface's
        // resolution.
        return m_canvas->PrintPicture(surface, 0, surface.width(), resolution);
    });
}

bool SectionWindow::_EditCopy_Action()
{
    // When no picture is made the clipboard is left as it was, yet the command still counts as
    // handled.
    if (std::unique_ptr<fw::Picture> pic = m_canvas->MakePicture())
        fw::Clipboard::setPicture(pic->toImage());
    return true;
}

bool SectionWindow::_WindowData_Action()
{
    if (myModelWindow)
        myModelWindow->OpenDataWindow();
    return true;
}

bool SectionWindow::_WindowModel_Action()
{
    if (myModelWindow)
        myModelWindow->bringToFront();
    return true;
}

bool SectionWindow::_WindowPlot_Action()
{
    // False when there is no model window or when no plot window opens.
    return myModelWindow && myModelWindow->OpenPlotWindow() != nullptr;
}

bool SectionWindow::_FileSaveModel_Action()
{
    std::unique_ptr<fw::Picture> pic = m_canvas->MakePicture();
    if (!pic) {
        fw::dialogs().messageBox(
            QStringLiteral("Problem making a picture of the plot.  Please report this error"));
        // The command counts as handled even though nothing was saved.
        return true;
    }
    return SectionCanvas::exportPicture(*pic, QStringLiteral("Cross section.png"),
                                        QStringLiteral("The picture could not be saved to "));
}

// ---------------------------------------------------------------- the drawing

void SectionWindow::updateCaption(const QString& modelTitle)
{
    m_canvas->Graph_Title = modelTitle != QLatin1String("Model Table")
                                ? modelTitle + QStringLiteral(" cross section (forward shot at left)")
                                : QStringLiteral("Model cross section (forward shot at left)");
}

bool SectionWindow::loadModelData(ModelTable* model)
{
    if (!model)
        return false;
    const double du = model->distanceUnit;
    const double su = model->speedUnit;
    // The model as last calculated: an edit is drawn once Update Times and Plots has taken it.
    const ModelDocument& doc = model->shownModel();
    const std::optional<SectionFrame> frame = sectionFrame(doc, du);
    // Returning here leaves the canvas and myModelWindow as they were.
    if (!frame)
        return false;

    SectionCanvas& c = *m_canvas;
    c.fixXlimits = true;
    c.fixYlimits = true;
    c.y_Min = frame->y_Min;
    c.y_Max = frame->y_Max;
    c.x_Min = frame->x_Min;
    c.x_Max = frame->x_Max;
    c.ShowAxisLabels = true;
    // Example: a distance unit of 1 labels the axes in metres and one of 1000 labels them in
    // kilometres; the switch happens at 10.
    if (du < 10) {
        c.X_Label = QStringLiteral("Distance (m)");
        c.Y_Label = QStringLiteral("Depth (m)");
    } else {
        c.X_Label = QStringLiteral("Distance (km)");
        c.Y_Label = QStringLiteral("Depth (km)");
    }

    // Slot 0 stays empty and hidden (pt_vis 0), and frame point i - 1 goes into slot i; 24 frame
    // points give 25 slots.
    const std::size_t slotCount = frame->points.size() + 1;
    auto points = std::make_shared<PlotPoints>();
    points->xd_Data.assign(slotCount, 0);
    points->yd_Data.assign(slotCount, 0);
    points->shape.assign(slotCount, 0);
    points->pt_vis.assign(slotCount, 0);
    points->yd_err.assign(slotCount, -1); // no error bar
    for (std::size_t i = 1; i < slotCount; ++i) {
        const SectionPoint& p = frame->points[i - 1];
        points->xd_Data[i] = p.x;
        points->yd_Data[i] = p.y;
        points->shape[i] = p.shape;
        points->pt_vis[i] = 1;
    }
    c.points = std::move(points);

    // The old layers go before the layout, which would otherwise lay them out once more.
    c.myPolygons.assign(1, nullptr);
    // The canvas keeps these limits; it only widens an empty range (a section of length zero).
    c.plot_bounds();
    // Resize_Canvas follows plot_bounds, so the layout uses the final limits.
    c.Resize_Canvas();

    // The limits are read after plot_bounds, so a section of zero length uses its widened range
    // for the outlines.
    const double xL = c.x_Min;
    const double xR = c.x_Max;
    const auto format = [model](double v) { return model->formattedString(v).toStdString(); };
    const std::vector<LayerOutline> outlines = layerOutlines(doc, du, xL, xR, frame->zR);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const LayerOutline& o = outlines[i];
        auto polygon = std::make_shared<PolygonThing1>(this);
        // The hue comes from the outline; saturation and value are both 0.9.
        const QColor colour = fw::hsv(o.hue, 0.9, 0.9);
        polygon->myColor =
            Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                static_cast<std::uint8_t>(colour.blue())};
        // The figure and its label spot are laid out once, for all its corners. Nothing of a layer is
        // drawn above the surface: an interface that rises through it cuts the layer there.
        polygon->appendRawPoints(outlineBelowSurface(o));
        // Outline i takes its velocity from layer i + 1, so no polygon here shows layer 0's
        // velocity.
        polygon->label = velocityLabel(doc.layers[i + 1].velocity, su, format);
        c.myPolygons.push_back(polygon);
    }

    updateCaption(model->title());
    // The model window is stored only once the drawing is built, so a failed load keeps the
    // previous link.
    myModelWindow = model;
    c.Refresh(true);
    update();
    // A depth shown under the pointer reads the model, units and digits drawn now.
    c.repeatLastReport();
    return true;
}

} // namespace quorvel
