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
    const bool relaid = c.mLines.size() > 1;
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
    m_linesReverseShot = reverseShotX(myModelWindow->model, 1);
    // The readout showed a line as it was: the lines laid now say something else, and no later change
    // of units or digits may bring that report back. The line under the pointer is forgotten too, so
    // the next move reads the new line there.
    c.LineOver.reset();
    c.forgetLastReport();
    if (relaid)
        m_infoText->setText(QString());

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
    // The inversion reads the lines' times at the reverse shot: lines laid for another spread (a
    // count, offset or spacing typed without Update) would be read at the wrong place.
    if (!(reverseShotX(m.model, 1) == m_linesReverseShot)) {
        fw::dialogs().messageBox(QStringLiteral(
            "The line fits were laid for another spread of geophones.  Click \"Update Times and Plots\" to "
            "lay them for this spread, then fit them again."));
        return false;
    }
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
    if (m.DeleteLayerButton())
        m.DeleteLayerButton()->setEnabled(m.model.layerCount() > 1);
    if (m.FromPlotButton())
        m.FromPlotButton()->setEnabled(false);
    return true;
}

} // namespace quorvel
