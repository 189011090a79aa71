// The model window's two tables, its display units, the calculation and the model check.
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"

#include "app/datawindow/datawindow.h"
#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/modelcheck.h"
#include "core/model/spreadedits.h"
#include "core/model/traveltimes.h"
#include "core/text/formattedstring.h"
#include "core/text/numbertext.h"
#include "framework/dialogs.h"
#include "framework/imagewell.h"
#include "framework/inputorder.h"
#include "framework/listbox.h"
#include "framework/menubar.h"
#include "framework/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace quorvel {

namespace {

const QString kAngleHeading = QStringLiteral("Angle (°)");
const QString kThicknessSP2 = QStringLiteral("Thickness (SP2)");

void check(fw::Window& window, const char* name, bool on)
{
    if (fw::MenuItem* item = window.menuItem(QLatin1String(name)))
        item->setChecked(on);
}

} // namespace

QString ModelTable::formattedString(double x) const
{
    // The formatter writes ASCII only.
    const std::string text = quorvel::formattedString(x, Utilities::significantDigits);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double ModelTable::layerDepth(double x, int k) const
{
    return model.layerDepth(x, k);
}

void ModelTable::updatePhones()
{
    model.updatePhones();
}

void ModelTable::setLayerTimes(int k)
{
    quorvel::setLayerTimes(model, k);
}

// ---- the calculation ----

namespace {

template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    // Records of doubles only: no padding bytes to compare.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(double) == 0);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Every input and result of the times' computation the same, bit for bit.
bool sameBits(const ModelDocument& a, const ModelDocument& b)
{
    return a.numGeophone == b.numGeophone &&
           std::bit_cast<std::uint64_t>(a.shotOffset) == std::bit_cast<std::uint64_t>(b.shotOffset) &&
           std::bit_cast<std::uint64_t>(a.spacing) == std::bit_cast<std::uint64_t>(b.spacing) &&
           sameBits(a.layers, b.layers) && sameBits(a.phones, b.phones);
}

} // namespace

bool ModelTable::timesStale() const
{
    return !m_timesComputed || !sameBits(model, m_timesComputedFor);
}

bool ModelTable::calculateTimes(bool withTurn)
{
    // A field or cell being edited applies its edit first. A focus change alone does not commit
    // in a window that is not active, so the pending edits are committed explicitly.
    m_listBox1->commitEdit();
    runLeftFieldHandlers();
    QWidget* focused = focusWidget();
    // The focused field is entered here, whether or not the focus change reaches it (a disabled button
    // takes no focus).
    m_movingFocus = true;
    m_calcButton->setFocus(Qt::OtherFocusReason);
    m_movingFocus = false;
    leaveSpreadField(focused);

    if (timesStale()) {
        quorvel::calculateTimes(model);
        m_timesComputedFor = model;
        m_timesComputed = true;
    }

    // The data table takes the rows of this spread before the plot reads its observations with the
    // new times (updateTimes loads the plot once, with both, and the misfit).
    if (!myDataWindow.isNull())
        myDataWindow->start(this);
    if (!updateTimes(withTurn))
        return false;
    if (!myPlotWindow.isNull()) {
        // The line fits (and their notice) come before the repaint.
        myPlotWindow->resetLines();
        myPlotWindow->myPlotCanvas()->Refresh(true);
    }
    // The lines laid again are the model's: the status names this calculation (the commands that calculate
    // for a reason of their own name it after). The mark follows the model, never a calculation alone.
    m_timesFrom = TimesFrom::Update;
    m_plotEdited = false;
    // The caution box describes the model now held, however it came (Model from Plot, a model
    // file, a deleted layer), not only after a typed edit.
    checkDipsOK();
    showModelState();
    return true;
}

// ---- the times table ----

void ModelTable::writeTimesRow(int row, int i)
{
    const ModelDocument& shown = shownModel();
    const int n = shown.numGeophone;
    const geophone& g = shown.phones[static_cast<std::size_t>(i)];
    fw::ListBox& box = *m_timesListBox;
    box.setCell(row, 0, QString::number(i + Utilities::FirstGeophone));
    box.setCell(row, 1, formattedString(((i - 1) * shown.spacing + shown.shotOffset) / distanceUnit));
    box.setCell(row, 3, formattedString(((n - i) * shown.spacing + shown.shotOffset) / distanceUnit));
    box.setCell(row, 2, formattedString(g.forwardTime / timeUnit));
    box.setCell(row, 4, formattedString(g.reverseTime / timeUnit));
    if (m_timesShown.size() <= static_cast<std::size_t>(row))
        m_timesShown.resize(static_cast<std::size_t>(row) + 1);
    m_timesShown[static_cast<std::size_t>(row)] = {g.forwardTime / timeUnit, g.reverseTime / timeUnit,
                                                   Utilities::significantDigits};
}

bool ModelTable::updateTimes(bool withTurn)
{
    fw::ListBox& box = *m_timesListBox;
    // The times of the last calculation, at the places they were computed for.
    const ModelDocument& shown = shownModel();
    const int n = std::max(shown.placedGeophoneCount(), 0);
    const TimesKey key{shown.numGeophone,
                       shown.spacing,
                       shown.shotOffset,
                       distanceUnit,
                       Utilities::significantDigits,
                       Utilities::FirstGeophone,
                       box.sortCount()};
    // Rows are rewritten in place; only missing rows are added and surplus rows removed. The
    // numbers and distances of rows already written from the same spread and units stand.
    const int keep =
        key == m_timesKey && box.rowCount() == m_timesRowsValid ? std::min(m_timesRowsValid, n) : 0;
    box.beginUpdate();
    box.setRowCount(n);
    m_timesShown.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= keep; ++i) {
        const geophone& g = shown.phones[static_cast<std::size_t>(i)];
        const ShownTimes times{g.forwardTime / timeUnit, g.reverseTime / timeUnit,
                               Utilities::significantDigits};
        ShownTimes& written = m_timesShown[static_cast<std::size_t>(i - 1)];
        if (times == written)
            continue;
        box.setCell(i - 1, 2, formattedString(times.forward));
        box.setCell(i - 1, 4, formattedString(times.reverse));
        written = times;
    }
    for (int i = keep + 1; i <= n; ++i)
        writeTimesRow(i - 1, i);
    box.endUpdate();
    m_timesKey = key;
    m_timesRowsValid = n;

    box.setHeading(1, distanceUnit > 1 ? QStringLiteral("Distance (km)") : QStringLiteral("Distance (m)"));
    box.setHeading(3, distanceUnit > 1 ? QStringLiteral("Rev. distance (km)")
                                       : QStringLiteral("Rev. distance (m)"));
    box.setHeading(2,
                   timeUnit > 0.1 ? QStringLiteral("Forward time (s)") : QStringLiteral("Forward time (ms)"));
    box.setHeading(4,
                   timeUnit > 0.1 ? QStringLiteral("Reverse time (s)") : QStringLiteral("Reverse time (ms)"));

    // The windows stay open through the turns (their closes wait for the end of the command).
    const QPointer<ModelTable> self(this);
    const auto turnTaken = [&] {
        if (withTurn)
            fw::answerWindowSystem();
        return !self.isNull();
    };
    if (!turnTaken())
        return false;
    reloadSectionWindow();
    if (!mySectionWindow.isNull() && !myDataWindow.isNull() && !turnTaken())
        return false;
    if (!myDataWindow.isNull())
        myDataWindow->updateRMS();
    // The plot last: its picture is drawn anew once the command lays its lines again, so that no turn
    // given after it draws a picture let go before it is shown.
    if (!myPlotWindow.isNull()) {
        if (!turnTaken())
            return false;
        myPlotWindow->loadModelData(*this);
    }
    return true;
}

// ---- the layer table ----

bool ModelTable::modeCells(int i, double& column1, double& column3) const
{
    const double d = distanceUnit;
    const double length = model.profileLength();
    const layer& l = model.layers[static_cast<std::size_t>(i)];
    switch (Utilities::UseLayerDips) {
    case 0:
        column1 = l.thickness / d;
        column3 = l.dip;
        return true;
    case 1:
        column1 = l.thickness / d;
        column3 = l.thick(length, model.layers[static_cast<std::size_t>(i - 1)].dipr()) / d;
        return true;
    case 2:
        column1 = model.layerDepth(0, i) / d;
        column3 = model.layerDepth(length, i) / d;
        return true;
    default:
        return false;
    }
}

void ModelTable::updateLayers()
{
    fw::ListBox& box = *m_listBox1;
    const int n = model.layerCount();
    box.beginUpdate();
    for (int i = 1; i <= n - 1 && i - 1 < box.rowCount(); ++i) {
        const int row = i - 1;
        box.setCell(row, 2, formattedString(model.layers[static_cast<std::size_t>(i)].velocity / speedUnit));
        double c1 = 0, c3 = 0;
        if (modeCells(i, c1, c3)) {
            box.setCell(row, 1, formattedString(c1));
            box.setCell(row, 3, formattedString(c3));
        }
        for (int column : {1, 2, 3})
            box.setCellType(row, column, fw::ListBox::TypeEditable);
    }
    while (box.rowCount() > n)
        box.removeRow(box.rowCount() - 1);
    if (n >= 1 && box.rowCount() == n) {
        const int row = n - 1;
        box.setCell(row, 1, QStringLiteral("infinite"));
        box.setCell(row, 2, formattedString(model.layers[static_cast<std::size_t>(n)].velocity / speedUnit));
        box.setCell(row, 3, QStringLiteral("---"));
        box.setCellType(row, 3, fw::ListBox::TypeNormal);
        box.setCellType(row, 1, fw::ListBox::TypeNormal);
        box.setCellType(row, 2, fw::ListBox::TypeEditable);
    }
    box.endUpdate();
}

void ModelTable::ToggleDipDisplay()
{
    fw::ListBox& box = *m_listBox1;
    const int mode = Utilities::UseLayerDips;
    const QString heading3 = box.heading(3);
    const bool metres = distanceUnit == 1;
    if (mode == 0 && heading3 != kAngleHeading) {
        box.setHeading(3, kAngleHeading);
        box.setHeading(1, metres ? QStringLiteral("Thickness (m)") : QStringLiteral("Thickness (km)"));
    } else if (mode == 1 && heading3 != kThicknessSP2) {
        box.setHeading(3, kThicknessSP2);
        box.setHeading(1, QStringLiteral("Thickness (SP1)"));
    } else if (mode == 2 && !heading3.startsWith(QStringLiteral("Depth"))) {
        box.setHeading(3, metres ? QStringLiteral("Depth (SP2) (m)") : QStringLiteral("Depth (SP2) (km)"));
        box.setHeading(1, metres ? QStringLiteral("Depth (SP1) (m)") : QStringLiteral("Depth (SP1) (km)"));
    } else {
        return;
    }
    box.beginUpdate();
    for (int i = 1; i <= model.layerCount() - 1 && i - 1 < box.rowCount(); ++i) {
        double c1 = 0, c3 = 0;
        modeCells(i, c1, c3);
        box.setCell(i - 1, 3, formattedString(c3));
        box.setCell(i - 1, 1, formattedString(c1));
    }
    box.endUpdate();
}

// ---- display units ----

namespace {

void distanceHeadings(fw::ListBox& box, bool km)
{
    switch (Utilities::UseLayerDips) {
    case 0:
        box.setHeading(1, km ? QStringLiteral("Thickness (km)") : QStringLiteral("Thickness (m)"));
        break;
    case 1:
        box.setHeading(1, QStringLiteral("Thickness (SP1)"));
        break;
    case 2:
        box.setHeading(3, km ? QStringLiteral("Depth (SP2) (km)") : QStringLiteral("Depth (SP2) (m)"));
        box.setHeading(1, km ? QStringLiteral("Depth (SP1) (km)") : QStringLiteral("Depth (SP1) (m)"));
        break;
    default:
        break;
    }
}

} // namespace

bool ModelTable::changeTokm()
{
    if (distanceUnit == 1000)
        return true;
    distanceUnit = 1000;
    distanceHeadings(*m_listBox1, true);
    check(*this, "Unitsmetersm", false);
    check(*this, "Unitskilometers", true);
    updateLayers();
    m_staticText2->setText(QStringLiteral("Shot offset (km)"));
    m_editShotOffset->setText(QString::fromStdString(spreadFieldText(model.shotOffset, distanceUnit)));
    m_staticText3->setText(QStringLiteral("Geophone spacing (km)"));
    m_editGeophoneSpace->setText(QString::fromStdString(spreadFieldText(model.spacing, distanceUnit)));
    updateTimes();
    return true;
}

bool ModelTable::changeToMeters()
{
    if (distanceUnit == 1)
        return true;
    distanceUnit = 1;
    distanceHeadings(*m_listBox1, false);
    check(*this, "Unitsmetersm", true);
    check(*this, "Unitskilometers", false);
    updateLayers();
    m_staticText2->setText(QStringLiteral("Shot offset (m)"));
    m_editShotOffset->setText(QString::fromStdString(spreadFieldText(model.shotOffset, distanceUnit)));
    m_staticText3->setText(QStringLiteral("Geophone spacing (m)"));
    m_editGeophoneSpace->setText(QString::fromStdString(spreadFieldText(model.spacing, distanceUnit)));
    updateTimes();
    return true;
}

bool ModelTable::Changetokps()
{
    if (speedUnit == 1000)
        return false;
    check(*this, "Unitskms", true);
    check(*this, "Unitsms", false);
    m_listBox1->setHeading(2, QStringLiteral("Velocity (km/s)"));
    speedUnit = 1000;
    updateLayers();
    reloadSectionWindow();
    // The reduced plot's time axis names its velocity, and the readout its apparent velocity.
    if (!myPlotWindow.isNull())
        myPlotWindow->showUnitsAndDigits();
    return true;
}

bool ModelTable::ChangeTomps()
{
    if (speedUnit == 1)
        return false;
    check(*this, "Unitsms", true);
    check(*this, "Unitskms", false);
    m_listBox1->setHeading(2, QStringLiteral("Velocity (m/s)"));
    speedUnit = 1;
    updateLayers();
    reloadSectionWindow();
    // The reduced plot's time axis names its velocity, and the readout its apparent velocity.
    if (!myPlotWindow.isNull())
        myPlotWindow->showUnitsAndDigits();
    return true;
}

bool ModelTable::ChangeToMillisecond()
{
    if (timeUnit == 0.001)
        return true;
    // The typed observations are rescaled while timeUnit still holds the old factor.
    if (!myDataWindow.isNull())
        myDataWindow->timeUnitsChange(timeUnit, 0.001);
    timeUnit = 0.001;
    check(*this, "Unitssecondss", false);
    check(*this, "Unitsmillisecondsms", true);
    updateTimes();
    return true;
}

bool ModelTable::ChangeToSecond()
{
    if (timeUnit == 1)
        return true;
    if (!myDataWindow.isNull())
        myDataWindow->timeUnitsChange(timeUnit, 1);
    timeUnit = 1;
    check(*this, "Unitssecondss", true);
    check(*this, "Unitsmillisecondsms", false);
    updateTimes();
    return true;
}

void ModelTable::addUnitsHandlers(fw::Window& window, const QPointer<ModelTable>& owner,
                                  std::initializer_list<const char*> items)
{
    static constexpr std::pair<const char*, bool (ModelTable::*)()> changes[] = {
        {"Unitsmillisecondsms", &ModelTable::ChangeToMillisecond},
        {"Unitssecondss", &ModelTable::ChangeToSecond},
        {"Unitsmetersm", &ModelTable::changeToMeters},
        {"Unitskilometers", &ModelTable::changeTokm},
        {"Unitskms", &ModelTable::Changetokps},
        {"Unitsms", &ModelTable::ChangeTomps},
    };
    for (const char* item : items) {
        const auto* found = std::find_if(std::begin(changes), std::end(changes),
                                         [item](const auto& c) { return std::strcmp(c.first, item) == 0; });
        Q_ASSERT(found != std::end(changes));
        if (found == std::end(changes))
            continue;
        window.addMenuHandler(QLatin1String(item), [&owner, change = found->second] {
            return !owner.isNull() && (owner.data()->*change)();
        });
    }
}

// ---- the model check ----

bool ModelTable::checkDipsOK()
{
    const ModelCheck result = checkModel(model);
    if (!result.ok()) {
        m_cautionBox->setPicture(Utilities::caution());
        m_cautionBox->setVisible(true);
        cautionBoxStr = QString::fromStdString(result.message);
        alerted = true;
        return false;
    }
    if (alerted) {
        m_cautionBox->setVisible(false);
        if (model.layerCount() > 1)
            cautionBoxStr = QString::fromLatin1(modelCleanMessage);
        alerted = false;
    }
    return true;
}

bool ModelTable::CautionBox_MouseDown()
{
    fw::dialogs().messageBox(cautionBoxStr);
    return false;
}

} // namespace quorvel
