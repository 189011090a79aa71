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
    m_calcButton->setEnabled(false);
    if (!plot->loadModelData(*this)) {
        plot->closeWindow();
        return nullptr;
    }
    plot->resetLines();
    myPlotWindow = plot;
    m_fromPlotButton->setEnabled(true);
    if (!myDataWindow.isNull()) {
        myDataWindow->updateRMS();
        plot->loadObservations(myDataWindow);
    }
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
    if (!myPlotWindow->invertLines())
        return;
    setChanged(true);
    calculateTimes();
    if (!myDataWindow.isNull())
        myDataWindow->updateRMS();
    m_calcButton->setEnabled(false);
    m_statusText->setText(QStringLiteral("Model derived from plot lines produced times and curves "));
}

} // namespace quorvel
