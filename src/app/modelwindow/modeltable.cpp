// The model window: building it, opening (defaults, preferences, start model), closing and
// quitting, the default model window and the closing rules of the secondary windows.
#include "app/modelwindow/modeltable.h"

#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/preferences/prefswindow.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/menu.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/files/preferencesfile.h"
#include "core/model/constants.h"
#include "core/text/numbertext.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/imagewell.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/regularfile.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace quorvel {

namespace {

QPointer<ModelTable> s_defaultWindow;

// Whether another model window is open (shown or hidden).
bool otherModelWindowOpen(const ModelTable* self)
{
    if (const fw::Application* app = fw::Application::instance())
        for (fw::Window* w : app->windows())
            if (w != self && qobject_cast<ModelTable*>(w))
                return true;
    return false;
}

constexpr int kDesignWidth = 522;
constexpr int kDesignHeight = 449;
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 360;

// Edges a control keeps its distance to when the window is resized.
enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// The controls' text: the system's font at 12 pixels, the size the window's layout was drawn for.
QFont controlFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

struct Placement {
    QWidget* widget;
    QRect design;
    int anchors;
};

} // namespace

ModelTable::ModelTable() : fw::Window(fw::Window::Kind::Document)
{
    if (!s_defaultWindow)
        s_defaultWindow = this;
    useMenuBar(&Menu::instance());
    setTitle(QStringLiteral("Model Table"));
    // The captions of the plot's and the section's pictures name the model's file: they follow
    // every new title (Save Model, Open), not only the next recomputation.
    connect(this, &QWidget::windowTitleChanged, this, [this] {
        if (!myPlotWindow.isNull())
            myPlotWindow->updateCaption(title());
        if (!mySectionWindow.isNull())
            mySectionWindow->updateCaption(title());
    });
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(32000, 32000);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(kDesignWidth, kDesignHeight);
    createControls();
    AddMenuHandlers();
    ListBox1_Open();
    TimesListBox_Open();
}

ModelTable::~ModelTable() = default;

ModelTable* ModelTable::defaultWindow()
{
    if (!s_defaultWindow) {
        auto* window = new ModelTable();
        s_defaultWindow = window;
        window->open();
        window->show();
    }
    return s_defaultWindow;
}

ModelTable* ModelTable::existingDefaultWindow()
{
    return s_defaultWindow;
}

void ModelTable::createControls()
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);

    const QFont font = controlFont();
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, m_content);
        l->setFont(font);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        return l;
    };
    auto field = [&] {
        auto* f = new EditNumberField(m_content);
        f->setFont(font);
        f->installEventFilter(this);
        return f;
    };
    auto button = [&](const QString& text, bool enabled) {
        auto* b = new UnixButton(text, m_content);
        b->setFont(font);
        b->setEnabled(enabled);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };

    // Created in the order of the keyboard focus.
    m_staticText1 = label(QStringLiteral("Number of geophones:"));
    m_editNumGeophones = field();
    m_staticText2 = label(QStringLiteral("Shot offset (m):"));
    m_editShotOffset = field();
    m_staticText3 = label(QStringLiteral("Geophone spacing (m):"));
    m_editGeophoneSpace = field();

    m_listBox1 = new fw::ListBox(m_content);
    // Table headings in the small variant of the font, as list-box headings usually are.
    QFont headingFont = font;
    headingFont.setPixelSize(11);
    m_listBox1->setFont(font);
    m_listBox1->horizontalHeader()->setFont(headingFont);
    m_listBox1->setColumnCount(4);
    m_listBox1->setInitialHeadings(QStringLiteral("Layer\tThickness (m)\tVelocity (m/s)\tAngle (°)"));
    m_listBox1->setColumnsResizable(false);
    m_listBox1->setToolTip(QStringLiteral("Thickness under the left (forward) shot point.  "
                                          "Dip is positive toward the left (forward) shot."));

    m_addLayerButton = button(QStringLiteral("Add Layer"), true);
    m_deleteLayerButton = button(QStringLiteral("Delete Layer"), false);

    m_timesListBox = new fw::ListBox(m_content);
    m_timesListBox->setFont(font);
    m_timesListBox->horizontalHeader()->setFont(headingFont);
    m_timesListBox->setColumnCount(5);
    m_timesListBox->setInitialHeadings(
        QStringLiteral("Geophone\tDistance(m)\tForward time (ms)\tRev Distance (m)\tReverse time (ms)"));
    m_timesListBox->setColumnsResizable(true);

    m_calcButton = button(QStringLiteral("Update Times and Plots"), true);
    m_cautionBox = new fw::ImageWell(m_content);
    m_cautionBox->setVisible(false);
    // The status message beside it takes the room the caution picture leaves (see layOutControls).
    m_cautionBox->installEventFilter(this);
    m_content->installEventFilter(this);
    m_fromPlotButton = button(QStringLiteral("Model from Plot"), false);

    m_statusText = label(QStringLiteral("Status"));
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QWidget* order[] = {m_editNumGeophones, m_editShotOffset,    m_editGeophoneSpace, m_listBox1,
                        m_addLayerButton,   m_deleteLayerButton, m_timesListBox,      m_calcButton,
                        m_cautionBox,       m_fromPlotButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QLabel* l : {m_staticText1, m_staticText2, m_staticText3, m_statusText})
        l->setFocusPolicy(Qt::NoFocus);
    m_cautionBox->setFocusPolicy(Qt::TabFocus);

    // Events of the controls reach the window's handlers.
    // (A field's loss of focus arrives through eventFilter.)
    connect(m_editNumGeophones, &QLineEdit::textEdited, this, [this] { EditNumGeophones_TextChange(); });
    connect(m_editShotOffset, &QLineEdit::textEdited, this, [this] { EditShotOffset_TextChange(); });
    connect(m_editGeophoneSpace, &QLineEdit::textEdited, this, [this] { EditGeophoneSpace_TextChange(); });
    // A value being typed will make the times stale once it is entered, which Update Times and Plots does
    // first: the button is ready for it, so that its first click is not lost on a disabled button.
    for (QLineEdit* spreadField :
         {static_cast<QLineEdit*>(m_editNumGeophones), static_cast<QLineEdit*>(m_editShotOffset),
          static_cast<QLineEdit*>(m_editGeophoneSpace)})
        connect(spreadField, &QLineEdit::textEdited, this, [this] { showModelState(); });
    // The same for a layer cell's editor, a new field each time a cell is edited.
    m_listBox1->viewport()->installEventFilter(this);
    // Where the user works, for the focus to come back to after a command (returnToWorkPlace).
    m_listBox1->installEventFilter(this);
    m_timesListBox->installEventFilter(this);
    m_listBox1->cellAction = [this](int row, int column) { ListBox1_CellAction(row, column); };
    m_listBox1->cellKeyDown = [this](int row, int column, const QString& key, Qt::KeyboardModifiers mods) {
        return ListBox1_CellKeyDown(row, column, key, mods);
    };
    m_timesListBox->compareRows = [this](int row1, int row2, int column, int& result) {
        return TimesListBox_CompareRows(row1, row2, column, result);
    };
    connect(m_addLayerButton, &QPushButton::clicked, this, [this] { AddLayerButton_Action(); });
    connect(m_deleteLayerButton, &QPushButton::clicked, this, [this] { DeleteLayerButton_Action(); });
    connect(m_calcButton, &QPushButton::clicked, this, [this] { CalcButton_Action(); });
    connect(m_fromPlotButton, &QPushButton::clicked, this, [this] { FromPlotButton_Action(); });
    connect(m_cautionBox, &fw::ImageWell::mouseDown, this, [this] { CautionBox_MouseDown(); });

    layOutControls();
}

bool ModelTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cautionBox &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        layOutControls();
    if (m_listBox1 && watched == m_listBox1->viewport() && event->type() == QEvent::ChildPolished)
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            connect(editor, &QLineEdit::textEdited, this, [this] { showModelState(); });
    // A cell's edit ended, entered or not: the button follows whether anything is left to calculate.
    if (m_listBox1 && watched == m_listBox1->viewport() && event->type() == QEvent::ChildRemoved &&
        !m_listBox1->isEditing())
        showModelState();
    // The user moves to a table (a click, Tab, a shortcut); the program's own focus moves do not count.
    // A spread field is no place to come back to: the command enters its value, and a key typed next
    // would go on writing into the spread.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if ((why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
             why == Qt::ShortcutFocusReason) &&
            (watched == m_listBox1 || watched == m_timesListBox))
            m_workPlace = static_cast<QWidget*>(watched);
    }
    // A new status message may need the other place for it (see layOutControls).
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        layOutControls();
    // A field loses the focus to another control of the window. Its window going to the back, or a
    // popup (a menu, the field's own context menu), leave its edit pending, as on the desktop the
    // program was made for; the calculation and every menu command enter a pending edit themselves
    // (commitPendingEdit), a menu before it opens. The field's handler may beep or ask a question:
    // it runs once the focus change, and the click that made it, are over (a clicked button enters
    // it first and then acts, or not, as it decides).
    const auto reason =
        event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason && !m_movingFocus &&
        (watched == m_editNumGeophones || watched == m_editShotOffset || watched == m_editGeophoneSpace)) {
        auto* field = static_cast<QLineEdit*>(watched);
        if (std::find(m_leftFields.begin(), m_leftFields.end(), field) == m_leftFields.end())
            m_leftFields.emplace_back(field);
        fw::runAfterClick(this, [this] { runLeftFieldHandlers(); });
    }
    return fw::Window::eventFilter(watched, event);
}

void ModelTable::layOutControls()
{
    if (!m_content)
        return;
    const Placement placements[] = {
        {m_staticText1, {20, 14, 159, 20}, Left | Top},
        {m_editNumGeophones, {191, 13, 80, 22}, Left | Top},
        {m_staticText2, {20, 38, 100, 20}, Left | Top},
        {m_editShotOffset, {191, 37, 80, 22}, Left | Top},
        {m_staticText3, {20, 63, 159, 20}, Left | Top},
        {m_editGeophoneSpace, {191, 62, 80, 22}, Left | Top},
        {m_listBox1, {9, 95, 498, 100}, Left | Top | Right},
        {m_addLayerButton, {20, 207, 107, 20}, Left | Top},
        {m_deleteLayerButton, {177, 207, 137, 20}, Left | Top},
        {m_timesListBox, {9, 271, 498, 158}, Left | Top | Right | Bottom},
        {m_calcButton, {20, 239, 164, 20}, Left | Top},
        {m_cautionBox, {427, 13, 75, 75}, Top | Right},
        {m_fromPlotButton, {202, 239, 118, 20}, Left | Top},
        {m_statusText, {278, 13, 137, 70}, Left | Top | Right},
    };
    const int dx = m_content->width() - kDesignWidth;
    const int dy = m_content->height() - (kDesignHeight - (height() - m_content->height()));
    for (const Placement& p : placements) {
        QRect r = p.design;
        if ((p.anchors & Right) && (p.anchors & Left))
            r.setWidth(r.width() + dx);
        else if (p.anchors & Right)
            r.moveLeft(r.left() + dx);
        if ((p.anchors & Bottom) && (p.anchors & Top))
            r.setHeight(r.height() + dy);
        p.widget->setGeometry(r);
    }
    // The status message reaches to the caution picture while it shows, else to the right margin, so
    // that it can be read whole in a narrow window.
    const QRect status = m_statusText->geometry();
    const int statusRight =
        m_cautionBox->isHidden() ? m_content->width() - 20 : m_cautionBox->geometry().left() - 12;
    m_statusText->setGeometry(status.left(), status.top(), std::max(statusRight - status.left(), 1),
                              status.height());
    // In a window too narrow for the message beside the caution picture, the message takes a strip
    // across the window under the buttons, and the times table starts below it.
    const auto textSize = [this](int width) {
        return m_statusText->fontMetrics()
            .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_statusText->text())
            .size();
    };
    const QSize besideSize = textSize(m_statusText->width());
    if (!m_cautionBox->isHidden() &&
        (besideSize.width() > m_statusText->width() || besideSize.height() > m_statusText->height())) {
        const int top = m_calcButton->geometry().bottom() + 5;
        const int width = std::max(m_content->width() - 40, 1);
        const int height = textSize(width).height();
        m_statusText->setGeometry(20, top, width, height);
        QRect times = m_timesListBox->geometry();
        times.setTop(std::max(times.top(), top + height + 4));
        m_timesListBox->setGeometry(times);
    }
}

void ModelTable::resizeEvent(QResizeEvent* event)
{
    fw::Window::resizeEvent(event);
    layOutControls();
}

void ModelTable::ListBox1_Open()
{
    for (int column : {0, 1, 3, 2})
        m_listBox1->setColumnSortDirection(column, fw::ListBox::SortNone);
    m_listBox1->setColumnType(0, fw::ListBox::TypeNormal);
    for (int column : {1, 2, 3})
        m_listBox1->setColumnType(column, fw::ListBox::TypeEditable);
}

void ModelTable::TimesListBox_Open()
{
    m_timesListBox->setColumnSortDirection(-1, fw::ListBox::SortAscending);
    for (int column : {1, 2, 3, 4})
        m_timesListBox->setColumnAlignment(column, fw::ListBox::AlignDecimal);
    m_timesListBox->setColumnAlignmentOffset(1, -30);
    m_timesListBox->setColumnAlignmentOffset(3, -30);
    m_timesListBox->setColumnAlignmentOffset(2, -50);
    m_timesListBox->setColumnAlignmentOffset(4, -50);
}

bool ModelTable::TimesListBox_CompareRows(int row1, int row2, int column, int& result)
{
    result =
        Utilities::compareAsNumbers(m_timesListBox->cell(row1, column), m_timesListBox->cell(row2, column));
    return true;
}

void ModelTable::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("Unitsmillisecondsms"), [this] { return _Unitsmillisecondsms_Action(); });
    addMenuHandler(QStringLiteral("Unitssecondss"), [this] { return _Unitssecondss_Action(); });
    addMenuHandler(QStringLiteral("Unitsmetersm"), [this] { return _Unitsmetersm_Action(); });
    addMenuHandler(QStringLiteral("Unitskilometers"), [this] { return _Unitskilometers_Action(); });
    addMenuHandler(QStringLiteral("Unitskms"), [this] { return _Unitskms_Action(); });
    addMenuHandler(QStringLiteral("Unitsms"), [this] { return _Unitsms_Action(); });
    addMenuHandler(QStringLiteral("FileSaveModel"), [this] { return _FileSaveModel_Action(); });
    addMenuHandler(QStringLiteral("FileOpenModel"), [this] { return _FileOpenModel_Action(); });
    addMenuHandler(QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    addMenuHandler(QStringLiteral("EditCopyModel"), [this] { return _EditCopyModel_Action(); });
    addMenuHandler(QStringLiteral("WindowPlot"), [this] { return _WindowPlot_Action(); });
    addMenuHandler(QStringLiteral("WindowData"), [this] { return _WindowData_Action(); });
    addMenuHandler(QStringLiteral("WindowSection"), [this] { return _WindowSection_Action(); });
}

void ModelTable::setChanged(bool on)
{
    if (on)
        m_savedModel.reset();
    else
        m_savedModel = model;
    showModelState();
}

// ---- opening ----

void ModelTable::Event_Open()
{
    // Defaults. The program-wide settings are set once, by the first model window, so that a
    // second window does not reset them under the windows that use them.
    const bool firstWindow = !otherModelWindowOpen(this);
    if (firstWindow) {
        Utilities::significantDigits = 3;
        Utilities::FirstGeophone = 0;
        Utilities::UseReduction = false;
        Utilities::ReductionVelocity = 5000;
        Utilities::UseLayerDips = 0;
    }
    distanceUnit = 1;
    timeUnit = 0.001;
    speedUnit = 1;
    if (fw::MenuItem* item = menuItem(QStringLiteral("Unitsmetersm")))
        item->setChecked(true);
    if (fw::MenuItem* item = menuItem(QStringLiteral("Unitsmillisecondsms")))
        item->setChecked(true);
    if (fw::MenuItem* item = menuItem(QStringLiteral("Unitsms")))
        item->setChecked(true);
    model.layers.assign(1, ModelDocument::placeholderLayer());
    model.shotOffset = 10;
    model.spacing = 10;
    model.numGeophone = 10;
    loading = true;
    dataWinLimits.fill(0);
    plotWinLimits.fill(0);
    sectionWinLimits.fill(0);

    // The preferences file.
    readPreferences(preferencesFilePath(), firstWindow);

    // The spread in metres and the start model.
    model.resizePhones(model.numGeophone);
    model.spacing *= distanceUnit;
    model.shotOffset *= distanceUnit;
    addLayer();
    model.updatePhones();

    // The spread fields, in metres at this point.
    m_editGeophoneSpace->setText(QString::fromStdString(numberToText(model.spacing)));
    m_editNumGeophones->setText(QString::number(model.numGeophone));
    m_editShotOffset->setText(QString::fromStdString(numberToText(model.shotOffset)));
    loading = false;

    // The display mode and the units the preferences chose.
    if (Utilities::UseLayerDips != 0)
        ToggleDipDisplay();
    if (speedUnit != 1) {
        speedUnit = 1;
        Changetokps();
    }
    if (distanceUnit != 1) {
        distanceUnit = 1;
        changeTokm();
    }
    if (timeUnit > 0.0011) {
        timeUnit = 0.001;
        ChangeToSecond();
    }

    // The first calculation; a freshly opened window holds nothing unsaved.
    alerted = false;
    calculateTimes();
    setChanged(false);
}

void ModelTable::readPreferences(const QString& path, bool programSettings)
{
    if (path.isEmpty())
        return;
    // Twelve short lines; a file far longer than that is not ours and is read no further. Only a regular
    // file is read: a named pipe or a device in its place would hold up the start for good. Nobody asked
    // for this file, so whatever is not read is passed over in silence.
    constexpr qint64 maxBytes = 1 << 16;
    const fw::RegularFileRead file = fw::readRegularFile(path, maxBytes, fw::OverLimit::ReadFirstPart);
    if (file.status != fw::RegularFileRead::Status::Read)
        return;
    std::istringstream in(file.bytes.toStdString());

    Preferences start;
    start.useErrorBars = Utilities::useErrorBars;
    // Values outside the sets the program writes are refused line by line: the defaults stand.
    const PreferencesRead read = quorvel::readPreferences(in, start);
    const Preferences& p = read.preferences;
    if (programSettings) {
        Utilities::significantDigits = p.significantDigits;
        Utilities::useErrorBars = p.useErrorBars;
        Utilities::UseLayerDips = p.useLayerDips;
        Utilities::UseReduction = p.useReduction;
        Utilities::ReductionVelocity = p.reductionVelocity;
    }
    distanceUnit = p.distanceUnit;
    timeUnit = p.timeUnit;
    speedUnit = p.speedUnit;

    // Each rectangle is fitted with its own window's least size, so every size that window can take is
    // kept as it was closed.
    const auto fitted = [](const WindowGeometry& g, int minHeight, int minWidth) {
        return Utilities::checkWindowLimits(g.top, g.left, g.height, g.width, minHeight, minWidth);
    };
    if (read.hasModelWindow) {
        const auto r = fitted(p.modelWindow, kMinimumHeight, kMinimumWidth);
        setTop(r[1]);
        setLeft(r[2]);
        setHeight(r[3]);
        setWidth(r[4]);
        keepFrameOnScreen();
    }
    const auto remember = [&](const WindowGeometry& g, std::array<int, 5>& limits) {
        if (g == WindowGeometry{} || g.height <= 100)
            return; // no line, or a height too small to place by (placeWindow's rule): nothing remembered
        const auto r = fitted(g, Utilities::secondaryWindowMinimum, Utilities::secondaryWindowMinimum);
        for (int i = 1; i <= 4; ++i)
            limits[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i)];
    };
    remember(p.dataWindow, dataWinLimits);
    remember(p.plotWindow, plotWinLimits);
    remember(p.sectionWindow, sectionWinLimits);
}

// ---- closing ----

bool ModelTable::Event_CancelClose(bool appQuitting)
{
    fw::Application* app = fw::Application::instance();
    // Do other windows keep the program alive? A help viewer alone does not.
    bool othersOpen = true;
    if (app) {
        const int count = app->windowCount();
        if (count <= 1)
            othersOpen = false;
        else if (count == 2) {
            for (fw::Window* w : app->windows())
                if (w != this && w->kind() == fw::Window::Kind::HelpViewer)
                    othersOpen = false;
        }
    } else {
        othersOpen = false;
    }

    // Closed while others are open: only hide.
    if (!appQuitting && othersOpen) {
        hide();
        return true;
    }

    // The save question.
    if (changed) {
        fw::MessageDialog question;
        question.icon = fw::MessageDialog::Icon::Caution;
        question.message = QStringLiteral("Do you want to save changes to the model before closing?");
        question.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
        question.actionButton = QStringLiteral("Save");
        question.cancelButton = QStringLiteral("Cancel Quit");
        question.alternateButton = QStringLiteral("Don't Save");
        const fw::SaveAnswer answer = fw::askToSave(question, QStringLiteral("myQuorvelModel.txt"),
                                                    [this](const QString& file) { return SaveModel(file); });
        if (answer == fw::SaveAnswer::Cancelled || answer == fw::SaveAnswer::SaveFailed)
            return stayOpen();
    }

    // Quitting writes the preferences file.
    if (appQuitting)
        writePreferences();
    // The last window closed: the program quits.
    if (!othersOpen && !appQuitting)
        quitProgram();
    return false;
}

bool ModelTable::stayOpen()
{
    // Hidden while other windows were open, it would keep the program running out of sight, with
    // the unsaved model reachable no more once those windows close: it comes back.
    if (!isVisible())
        bringToFront();
    return true;
}

void ModelTable::Event_Close()
{
    // A closed window is no longer the default one, even before it is deleted.
    if (s_defaultWindow == this)
        s_defaultWindow = nullptr;
}

void ModelTable::quitProgram()
{
    // Cleared first, so the quit does not ask the save question a second time.
    setChanged(false);
    if (fw::Application* app = fw::Application::instance())
        app->quit();
}

void ModelTable::writePreferences()
{
    if (savePrefs)
        savePrefs();
    else
        PrefsWindow::SavePrefs();
}

void ModelTable::placeWindow(fw::Window& window, const std::array<int, 5>& limits)
{
    if (limits[3] <= 100)
        return;
    window.setTop(limits[1]);
    window.setLeft(limits[2]);
    window.setHeight(limits[3]);
    window.setWidth(limits[4]);
    window.keepFrameOnScreen();
}

void ModelTable::rememberPlace(const fw::Window& window, std::array<int, 5>& limits)
{
    limits[1] = window.top();
    limits[2] = window.left();
    limits[3] = window.height();
    limits[4] = window.width();
}

void ModelTable::checkClosedWindows()
{
    if (isVisible())
        return;
    fw::Application* app = fw::Application::instance();
    // While the program quits, the quit closes every window and asks nothing more.
    if (!app || app->isQuitting())
        return;
    const int count = app->windowCount();
    if (count < 2) {
        app->quit();
        return;
    }
    if (count == 2) {
        for (int i = 0; i < app->windowCount(); ++i) {
            fw::Window* w = app->window(i);
            if (w && w != this && w->kind() == fw::Window::Kind::HelpViewer) {
                closeWindow();
                return;
            }
        }
    }
}

} // namespace quorvel
