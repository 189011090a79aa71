// The model window's side of the travel-time plot: opening the plot window and "Model from Plot".
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/unixbutton.h"

#include <QLabel>

namespace quorvel {

PlotWindow* ModelTable::OpenPlotWindow()
{
    if (!myPlotWindow.isNull()) {
        myPlotWindow->bringToFront();
        m_fromPlotButton->setEnabled(true);
        return myPlotWindow;
    }
    // Construction opens the canvas, then the window.
    auto* plot = new PlotWindow();
    // Placed before it is first shown, so the window manager frames it where it belongs.
    placeWindow(*plot, plotWinLimits);
    plot->show();
    calculateTimes();
    checkDipsOK();
    if (!plot->loadModelData(*this)) {
        plot->closeWindow();
        return nullptr;
    }
    plot->resetLines();
    myPlotWindow = plot;
    m_fromPlotButton->setEnabled(true);
    // The plot has loaded the data window's observations with the times.
    if (!myDataWindow.isNull())
        myDataWindow->updateRMS();
    plot->bringToFront();
    return plot;
}

void ModelTable::reloadPlotObservations()
{
    if (!myPlotWindow.isNull() && !myDataWindow.isNull())
        myPlotWindow->loadObservations(myDataWindow);
}

bool ModelTable::_WindowPlot_Action()
{
    return OpenPlotWindow() != nullptr;
}

void ModelTable::FromPlotButton_Action()
{
    if (myPlotWindow.isNull())
        return;
    // An edit still pending would otherwise be entered over the model the inversion makes.
    if (!enterTypedValues())
        return;
    // The inversion disables this button: a button that keeps the focus as it is disabled passes it on
    // along the tab order, into the first spread field, where the next key typed would land.
    if (focusWidget() == m_fromPlotButton)
        returnToWorkPlace();
    if (!myPlotWindow->invertLines())
        return;
    // The mark follows: a model made from the plot is held by no file. The times of a large spread
    // are long to write and to load into the windows: the window system is answered in between.
    if (!calculateTimes(true))
        return;
    if (!myDataWindow.isNull())
        myDataWindow->updateRMS();
    m_timesFrom = TimesFrom::ModelFromPlot;
    showModelState();
}

} // namespace quorvel
