// Editing the model in the model window: the spread fields, the layer table, adding and deleting
// layers, the buttons and the menu commands with their enabling.
#include "app/modelwindow/modeltable.h"

#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/constants.h"
#include "core/text/numbertext.h"
#include "framework/listbox.h"

#include <QLabel>

#include <algorithm>

namespace quorvel {

// ---- spread fields ----

void ModelTable::EditNumGeophones_LostFocus() {}
void ModelTable::EditNumGeophones_TextChange() {}
void ModelTable::EditShotOffset_LostFocus() {}
void ModelTable::EditShotOffset_TextChange() {}
void ModelTable::EditGeophoneSpace_LostFocus() {}
void ModelTable::EditGeophoneSpace_TextChange() {}

// ---- layer table ----

void ModelTable::ListBox1_CellAction(int, int) {}

bool ModelTable::ListBox1_CellKeyDown(int, int, const QString&, Qt::KeyboardModifiers)
{
    return false;
}

void ModelTable::AdjustModelLength() {}

void ModelTable::refreshAllValues()
{
    updateLayers();
}

// ---- adding and deleting layers ----

bool ModelTable::addLayer()
{
    fw::ListBox& box = *ListBox1();
    const int rows = box.rowCount();
    const int bottom = model.layerCount();
    double t = 0;
    if (rows == 0) {
        box.addRow(QStringLiteral("1"));
        box.setCell(0, 2, formattedString(8000 / speedUnit));
    } else {
        const int former = rows - 1;
        box.addRow(QString::fromStdString(numberToText(textToNumber(box.cell(former, 0).toStdString()) + 1)));
        box.setCellType(former, 1, fw::ListBox::TypeEditable);
        box.setCellType(former, 3, fw::ListBox::TypeEditable);
        const double length = model.profileLength();
        const double d0 = model.layerDepth(0, former);
        const double dl = model.layerDepth(length, former);
        const double margin = distanceUnit == 1 ? 10 : 1000;
        t = std::max(d0, dl) - d0 + margin;
        switch (Utilities::UseLayerDips) {
        case 0:
            box.setCell(former, 1, formattedString(t / distanceUnit));
            box.setCell(former, 3, formattedString(0));
            break;
        case 1:
            box.setCell(former, 1, formattedString(t / distanceUnit));
            box.setCell(former, 3, formattedString((t - dl + d0) / distanceUnit));
            break;
        case 2:
            box.setCell(former, 1, formattedString((d0 + t) / distanceUnit));
            box.setCell(former, 3, formattedString((d0 + t) / distanceUnit));
            break;
        default:
            break;
        }
        box.setCell(rows, 2, box.cell(former, 2));
        const double v1 = model.layers[static_cast<std::size_t>(bottom)].velocity;
        const double v0 = model.layers[static_cast<std::size_t>(bottom - 1)].velocity;
        box.setCell(former, 2, formattedString(((v1 + v0) / 2) / speedUnit));
    }
    const int row = box.rowCount() - 1;
    box.setCellType(row, 1, fw::ListBox::TypeNormal);
    box.setCellType(row, 3, fw::ListBox::TypeNormal);
    box.setCell(row, 1, QStringLiteral("infinite"));
    box.setCell(row, 3, QStringLiteral("---"));
    DeleteLayerButton()->setEnabled(true);

    layer added;
    if (bottom >= 1) {
        layer& b = model.layers[static_cast<std::size_t>(bottom)];
        b.thickness = t;
        added.velocity = b.velocity;
        b.velocity = (added.velocity + model.layers[static_cast<std::size_t>(bottom - 1)].velocity) / 2;
        setLayerTimes(bottom);
    } else {
        added.velocity = 8000;
    }
    added.thickness = halfSpaceThickness;
    added.dip = 0;
    model.layers.push_back(added);
    setLayerTimes(model.layerCount());
    checkDipsOK();
    setChanged(true);
    return false;
}

void ModelTable::AddLayerButton_Action()
{
    addLayer();
    CalcButton()->setEnabled(true);
    StatusText()->setText(QStringLiteral("Model not yet calculated"));
}

void ModelTable::DeleteLayerButton_Action() {}

// ---- buttons ----

void ModelTable::CalcButton_Action()
{
    calculateTimes();
    checkDipsOK();
    CalcButton()->setEnabled(false);
}

void ModelTable::FromPlotButton_Action() {}

// ---- menu commands ----

bool ModelTable::_Unitsmillisecondsms_Action()
{
    return ChangeToMillisecond();
}

bool ModelTable::_Unitssecondss_Action()
{
    return ChangeToSecond();
}

bool ModelTable::_Unitsmetersm_Action()
{
    return changeToMeters();
}

bool ModelTable::_Unitskilometers_Action()
{
    return changeTokm();
}

bool ModelTable::_Unitskms_Action()
{
    return Changetokps();
}

bool ModelTable::_Unitsms_Action()
{
    return ChangeTomps();
}

void ModelTable::Event_EnableMenuItems() {}

} // namespace quorvel
