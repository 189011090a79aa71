#include "app/preferences/prefswindow.h"

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/preferences/prefslocation.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/files/preferencesfile.h"
#include "core/files/textlines.h"
#include "core/text/numbertext.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/menubar.h"
#include "framework/regularfile.h"
#include "framework/savefile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace quorvel {

namespace {

QPointer<PrefsWindow> g_instance;

// Geophone numbers are shown as i + FirstGeophone; keeping it well inside the int range means
// no typed number can make that sum overflow.
constexpr int firstGeophoneLimit = 1'000'000'000;

std::vector<ModelTable*> modelWindows()
{
    std::vector<ModelTable*> result;
    if (const fw::Application* app = fw::Application::instance())
        for (fw::Window* w : app->windows())
            if (auto* m = dynamic_cast<ModelTable*>(w))
                result.push_back(m);
    return result;
}

// The same, held so that a window closed while another one recomputes is passed over.
std::vector<QPointer<ModelTable>> modelWindowPointers()
{
    std::vector<QPointer<ModelTable>> result;
    for (ModelTable* m : modelWindows())
        result.emplace_back(m);
    return result;
}

std::vector<DataWindow*> dataWindows()
{
    std::vector<DataWindow*> result;
    if (const fw::Application* app = fw::Application::instance())
        for (fw::Window* w : app->windows())
            if (auto* d = dynamic_cast<DataWindow*>(w))
                result.push_back(d);
    return result;
}

bool velocityInKilometres()
{
    const fw::Application* app = fw::Application::instance();
    const fw::MenuItem* item = app != nullptr ? app->menuItem(QStringLiteral("Unitskms")) : nullptr;
    return item != nullptr && item->checked();
}

WindowGeometry geometryOf(const QWidget& w)
{
    const QRect r = w.geometry();
    return {r.top(), r.left(), r.height(), r.width()};
}

WindowGeometry remembered(const std::array<int, 5>& limits)
{
    return {limits[1], limits[2], limits[3], limits[4]};
}

} // namespace

PrefsWindow* PrefsWindow::instance()
{
    if (PrefsWindow* w = existingInstance())
        return w;
    g_instance = new PrefsWindow;
    g_instance->open();
    return g_instance;
}

PrefsWindow* PrefsWindow::existingInstance()
{
    if (g_instance != nullptr && !g_instance->isClosed())
        return g_instance;
    return nullptr;
}

PrefsWindow::PrefsWindow() : fw::Window(Kind::Document)
{
    setTitle(QStringLiteral("Preferences"));
    // A dialog: the application's menu bar would take room from its buttons.
    showNoMenuBar();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(352, 255);
    CreateControls();
}

PrefsWindow::~PrefsWindow() = default;

void PrefsWindow::CreateControls()
{
    m_content = new QWidget(this);
    setCentralWidget(m_content);

    auto place = [](QWidget* control, int left, int top, int width, int height) {
        control->setGeometry(left, top, width, height);
    };
    auto twelvePoint = [](QWidget* control) {
        // The system font at 12 pixels, the size the layout was drawn for.
        QFont f = control->font();
        f.setPixelSize(12);
        control->setFont(f);
    };

    m_staticText1 = new QLabel(QStringLiteral("Significant Digits to Display:"), m_content);
    m_staticText1->setObjectName(QStringLiteral("StaticText1"));
    place(m_staticText1, 20, 14, 180, 20);

    m_popupMenu1 = new QComboBox(m_content);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_popupMenu1->setCurrentIndex(2);
    place(m_popupMenu1, 223, 14, 80, 20);

    m_okButton = new UnixButton(QStringLiteral("OK"), m_content);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true); // drawn as the default; Return reaches it through keyPressEvent
    place(m_okButton, 247, 220, 69, 20);

    m_cancelButton = new UnixButton(QStringLiteral("Cancel"), m_content);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    place(m_cancelButton, 156, 220, 69, 20);

    m_uncertaintyCheckbox = new QCheckBox(QStringLiteral("Use Uncertainties on Data"), m_content);
    m_uncertaintyCheckbox->setObjectName(QStringLiteral("UncertaintyCheckbox"));
    place(m_uncertaintyCheckbox, 20, 44, 265, 20);

    m_staticText2 = new QLabel(QStringLiteral("First geophone number:"), m_content);
    m_staticText2->setObjectName(QStringLiteral("StaticText2"));
    place(m_staticText2, 20, 76, 150, 20);

    m_firstGeophEF = new QLineEdit(m_content);
    m_firstGeophEF->setObjectName(QStringLiteral("FirstGeophEF"));
    place(m_firstGeophEF, 187, 75, 80, 22);

    for (QWidget* w : std::initializer_list<QWidget*>{m_staticText1, m_popupMenu1, m_okButton, m_cancelButton,
                                                      m_uncertaintyCheckbox, m_staticText2, m_firstGeophEF})
        twelvePoint(w);

    m_dipAsAngleRB = new QRadioButton(QStringLiteral("Model layers with dip angles"), m_content);
    m_dipAsAngleRB->setObjectName(QStringLiteral("DipAsAngleRB"));
    place(m_dipAsAngleRB, 32, 109, 219, 20);
    m_dipAsThickRB = new QRadioButton(QStringLiteral("Model layers with thicknesses at shots"), m_content);
    m_dipAsThickRB->setObjectName(QStringLiteral("DipAsThickRB"));
    place(m_dipAsThickRB, 32, 132, 271, 20);
    m_dipAsDepthRB = new QRadioButton(QStringLiteral("Model layers with depths at shots"), m_content);
    m_dipAsDepthRB->setObjectName(QStringLiteral("DipAsDepthRB"));
    place(m_dipAsDepthRB, 32, 155, 235, 20);
    m_dipGroup = new QButtonGroup(this);
    m_dipGroup->addButton(m_dipAsAngleRB, 0);
    m_dipGroup->addButton(m_dipAsThickRB, 1);
    m_dipGroup->addButton(m_dipAsDepthRB, 2);

    m_reductionChgeckBox = new QCheckBox(QStringLiteral("Use reduction velocity of:"), m_content);
    m_reductionChgeckBox->setObjectName(QStringLiteral("ReductionChgeckBox"));
    place(m_reductionChgeckBox, 20, 187, 188, 20);

    m_reductionTextField = new EditNumberField(m_content);
    m_reductionTextField->setObjectName(QStringLiteral("ReductionTextField"));
    place(m_reductionTextField, 205, 185, 80, 22);

    m_reductionUnitsText = new QLabel(QStringLiteral("m/s"), m_content);
    m_reductionUnitsText->setObjectName(QStringLiteral("REductionUnitsText"));
    place(m_reductionUnitsText, 290, 185, 62, 20);

    // Focus follows the creation order.
    const std::vector<QWidget*> order{
        m_popupMenu1,   m_okButton,     m_cancelButton, m_uncertaintyCheckbox, m_firstGeophEF,
        m_dipAsAngleRB, m_dipAsThickRB, m_dipAsDepthRB, m_reductionChgeckBox,  m_reductionTextField};
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_okButton, &QPushButton::clicked, this, [this] { OKButton_Action(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
}

void PrefsWindow::Event_Resized()
{
    if (m_content == nullptr)
        return;
    // OK and Cancel keep their distance to the right and bottom edges of the 352 x 255 design.
    const int dx = m_content->width() - 352;
    const int dy = m_content->height() - 255;
    m_okButton->move(247 + dx, 220 + dy);
    m_cancelButton->move(156 + dx, 220 + dy);
}

void PrefsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            OKButton_Action();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            CancelButton_Action();
            return;
        }
    }
    fw::Window::keyPressEvent(event);
}

void PrefsWindow::Event_Open()
{
    m_popupMenu1->setCurrentIndex(std::clamp(Utilities::significantDigits, 1, 4) - 1);
    m_uncertaintyCheckbox->setChecked(Utilities::useErrorBars);
    m_firstGeophEF->setText(QString::fromStdString(numberToText(Utilities::FirstGeophone + 1.0)));
    // A stored mode outside 0 to 2 leaves all three off; OK then keeps it.
    m_dipGroup->setExclusive(false);
    m_dipAsAngleRB->setChecked(Utilities::UseLayerDips == 0);
    m_dipAsDepthRB->setChecked(Utilities::UseLayerDips == 2);
    m_dipAsThickRB->setChecked(Utilities::UseLayerDips == 1);
    m_dipGroup->setExclusive(true);
    showReductionVelocity();
    m_reductionChgeckBox->setChecked(Utilities::UseReduction);
}

void PrefsWindow::showReductionVelocity()
{
    const bool km = velocityInKilometres();
    m_reductionUnitsText->setText(km ? QStringLiteral("km/s") : QStringLiteral("m/s"));
    const double shown = km ? Utilities::ReductionVelocity / 1000 : Utilities::ReductionVelocity;
    m_reductionTextField->setText(QString::fromStdString(numberToText(shown)));
}

bool PrefsWindow::readReductionVelocity(double& metresPerSecond) const
{
    // The field's own conversion: the whole text must be a number (C locale, exponents allowed).
    bool ok = false;
    double v = m_reductionTextField->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (m_reductionUnitsText->text() == QLatin1String("km/s"))
        v *= 1000;
    if (!(v > 0) || !std::isfinite(v))
        return false;
    metresPerSecond = v;
    return true;
}

void PrefsWindow::OKButton_Action()
{
    // The plot divides distances by the reduction velocity: refuse one that is not above zero
    // before anything is applied, and leave the dialog open.
    double velocity = 0;
    if (!readReductionVelocity(velocity)) {
        fw::dialogs().beep();
        fw::dialogs().messageBox(
            QStringLiteral("The reduction velocity must be a number greater than zero."));
        showReductionVelocity();
        m_reductionTextField->setFocus();
        return;
    }
    // Nor is a first geophone number that is not one whole number ("1 234", "2.5") read as the number it
    // starts with or cut to its whole part; an empty field reads as 0.
    if (!notAWholeNumberRefusal("the first geophone number", m_firstGeophEF->text().toStdString()).empty()) {
        fw::dialogs().beep();
        fw::dialogs().messageBox(QStringLiteral("The first geophone number must be a whole number."));
        m_firstGeophEF->setText(QString::fromStdString(numberToText(Utilities::FirstGeophone + 1.0)));
        m_firstGeophEF->setFocus();
        return;
    }
    // The settings rewrite the model windows' fields and tables: a value still being typed there is
    // entered first (a refused one leaves the dialog open).
    if (fw::Application* app = fw::Application::instance(); app && !app->commitPendingEdits())
        return;

    // Significant digits.
    Utilities::significantDigits = m_popupMenu1->currentIndex() + 1;

    // First geophone number, compared as numbers ("05" where 5 was shown changes nothing).
    const double n = textToNumber(m_firstGeophEF->text().toStdString());
    if (n - 1 != static_cast<double>(Utilities::FirstGeophone)) {
        Utilities::FirstGeophone = std::clamp(toInteger(n - 1), -firstGeophoneLimit, firstGeophoneLimit);
        for (DataWindow* d : dataWindows())
            d->renumberGeophones();
        for (ModelTable* m : modelWindows())
            m->updateTimes();
    }

    // Dip display mode: the first button that is on and differs from the stored mode.
    bool modeChanged = false;
    if (m_dipAsAngleRB->isChecked() && Utilities::UseLayerDips != 0) {
        Utilities::UseLayerDips = 0;
        modeChanged = true;
    } else if (m_dipAsDepthRB->isChecked() && Utilities::UseLayerDips != 2) {
        Utilities::UseLayerDips = 2;
        modeChanged = true;
    } else if (m_dipAsThickRB->isChecked() && Utilities::UseLayerDips != 1) {
        Utilities::UseLayerDips = 1;
        modeChanged = true;
    }
    if (modeChanged)
        for (ModelTable* m : modelWindows())
            m->ToggleDipDisplay();

    // Uncertainties. The plot draws the error bars of the error columns: it follows the columns.
    const bool errorBarsChanged = Utilities::useErrorBars != m_uncertaintyCheckbox->isChecked();
    Utilities::useErrorBars = m_uncertaintyCheckbox->isChecked();
    for (DataWindow* d : dataWindows()) {
        d->changeErrorsView();
        if (errorBarsChanged && !d->myModelTable.isNull())
            d->myModelTable->reloadPlotObservations();
    }

    // Every model window rewrites its values in the new digits, and so do its plot and section windows.
    for (ModelTable* m : modelWindows()) {
        m->refreshAllValues();
        m->refreshOpenWindows();
    }

    // Time reduction: recompute only when it changes what the plots show. Every model window's plot
    // reduces its times by the one shared velocity, so every model window recomputes.
    const bool useReduction = m_reductionChgeckBox->isChecked();
    const bool reductionChanged = (Utilities::UseReduction && Utilities::ReductionVelocity != velocity) ||
                                  Utilities::UseReduction != useReduction;
    Utilities::ReductionVelocity = velocity;
    if (reductionChanged) {
        Utilities::UseReduction = useReduction;
        for (const QPointer<ModelTable>& model : modelWindowPointers()) {
            if (model.isNull())
                continue;
            // The plot is loaded with the observations and the misfit worked out again.
            model->calculateTimes();
            model->checkDipsOK();
        }
    }

    // The settings are written to the preferences file, and the dialog closes.
    SavePrefs();
    closeWindow();
}

void PrefsWindow::CancelButton_Action()
{
    closeWindow();
}

void PrefsWindow::Event_Close()
{
    if (ModelTable* m = Utilities::findModelWindow())
        m->checkClosedWindows();
    else if (fw::Application* app = fw::Application::instance())
        app->quit();
}

bool PrefsWindow::SavePrefs()
{
    const QString path = preferencesFilePath();
    if (path.isEmpty())
        return false; // no preferences folder on this system
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SavePrefs(path);
}

bool PrefsWindow::SavePrefs(const QString& path)
{
    Preferences prefs;
    prefs.significantDigits = Utilities::significantDigits;
    prefs.useErrorBars = Utilities::useErrorBars;
    prefs.useLayerDips = Utilities::UseLayerDips;
    prefs.useReduction = Utilities::UseReduction;
    prefs.reductionVelocity = Utilities::ReductionVelocity;
    if (const ModelTable* m = ModelTable::existingDefaultWindow()) {
        prefs.distanceUnit = m->distanceUnit;
        prefs.timeUnit = m->timeUnit;
        prefs.speedUnit = m->speedUnit;
        prefs.modelWindow = geometryOf(*m);
        prefs.dataWindow =
            m->myDataWindow.isNull() ? remembered(m->dataWinLimits) : geometryOf(*m->myDataWindow);
        // An open plot or section window's own place and size, else where it was last left.
        prefs.plotWindow = m->myPlotWindow ? geometryOf(*m->myPlotWindow) : remembered(m->plotWinLimits);
        prefs.sectionWindow =
            m->mySectionWindow ? geometryOf(*m->mySectionWindow) : remembered(m->sectionWinLimits);
    }

    // A named pipe or a device where the file belongs, or where its link points, is left as it is: a save
    // would put a file in its place. Nothing is said, as nothing was when it was passed over at start.
    if (fw::isSpecialFile(path))
        return false;

    std::ostringstream text;
    writePreferences(text, prefs);
    const std::string bytes = text.str();

    QString error;
    const bool written = fw::saveFileAtomically(path, bytes, error);
    if (!written)
        fw::dialogs().messageBox(QStringLiteral("The preferences could not be saved to \"") +
                                 QDir::toNativeSeparators(path) + QStringLiteral("\": ") + error);
    return written;
}

} // namespace quorvel
