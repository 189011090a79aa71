// Editing the model in the model window: the spread fields, the layer table, adding and deleting
// layers, the buttons and the menu commands with their enabling.
#include "app/modelwindow/modeltable.h"

#include "app/shell/editnumberfield.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/model/layerops.h"
#include "core/text/numbertext.h"
#include "framework/listbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    if (!quorvel::addLayer(model, distanceUnit))
        return false;
    const QString label =
        rows == 0
            ? QStringLiteral("1")
            : QString::fromStdString(numberToText(textToNumber(box.cell(rows - 1, 0).toStdString()) + 1));
    box.addRow(label);
    updateLayers();
    DeleteLayerButton()->setEnabled(true);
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
