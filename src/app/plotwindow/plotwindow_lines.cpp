// The line fits of the plot: laid from the model, and inverted into a new model.
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "core/inversion/inversion.h"
#include "core/inversion/linefits.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"

#include <QLabel>

namespace quorvel {

PlotUnits PlotWindow::plotUnits() const
{
    PlotUnits units;
    units.distanceUnit = myModelWindow->distanceUnit;
    units.timeUnit = myModelWindow->timeUnit;
    units.useReduction = reductionOn();
    units.reductionVelocity = Utilities::ReductionVelocity;
    return units;
}

void PlotWindow::resetLines()
{
    if (!myModelWindow)
        return;
    SectionCanvas& c = *m_canvas;
    const PlotLimits limits{c.x_Min, c.x_Max, c.y_Min, c.y_Max};
    const LineFitColours colours{forwardLineColor, lastForwardLineColor, reverseLineColor,
                                 lastReverseLineColor};
    const bool linesNotShown = resetLineFits(c.mLines, myModelWindow->model, plotUnits(), limits, colours);
    for (std::size_t k = 1; k < c.mLines.size(); ++k)
        if (c.mLines[k])
            c.SetLinesLimits(*c.mLines[k]);
    // A line fit that was selected may have gone with a layer.
    if (c.LineEditing && std::find(c.mLines.begin(), c.mLines.end(), c.LineEditing) == c.mLines.end()) {
        c.LineEditing.reset();
        c.EditHandles[1].reset();
        c.EditHandles[2].reset();
    }
    if (c.LineOver && std::find(c.mLines.begin(), c.mLines.end(), c.LineOver) == c.mLines.end())
        c.LineOver.reset();

    if (linesNotShown) {
        // The shared question box as a one-button notice; its cancel button is put back after.
        AlertWindow& box = AlertWindow::instance();
        box.StaticText1()->setText(QString::fromStdString(linesNotShownNotice()));
        box.cancelButton()->setText(QStringLiteral("No"));
        box.OKButton()->setText(QStringLiteral("OK"));
        box.cancelButton()->setVisible(false);
        box.ShowModal();
        box.cancelButton()->setVisible(true);
    }
}

bool PlotWindow::invertLines()
{
    if (!myModelWindow)
        return false;
    ModelTable& m = *myModelWindow;
    const LineFitInversion result = invertLineFits(m_canvas->mLines, m.model, plotUnits());
    if (!result.ok()) {
        fw::dialogs().messageBox(QString::fromStdString(result.message));
        return false;
    }
    // The layer table gets a row for every layer the lines gave the model.
    fw::ListBox& table = *m.ListBox1();
    while (table.rowCount() < m.model.layerCount())
        table.addRow(QString::number(table.rowCount() + 1));
    m.updateLayers();
    if (m.FromPlotButton())
        m.FromPlotButton()->setEnabled(false);
    return true;
}

} // namespace quorvel
