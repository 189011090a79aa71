#pragma once
// The travel-time plot window: the model's forward and reverse first-arrival times, both shots
// and the observed times against distance, in the model window's display units (reduced times
// while reduction is on), with one forward and one reverse line fit per layer laid over them.
//
//   PlotWindow* p = model.OpenPlotWindow();   // the model window creates and loads it
//   p->loadModelData(model);                  // after every calculation and unit change
//   p->loadObservations(cells);               // the data window's table
//   p->resetLines();                          // line fits predicted from the model
//   p->invertLines();                         // "Model from Plot"
//
// The window builds its picture (buildTravelPlot) from the times, the observations, the units and
// its own View settings, and its canvas draws that picture as built.
#include "core/plot/plotunits.h"
#include "core/plot/rgb.h"
#include "core/plot/travelplot.h"
#include "framework/window.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

class QFrame;
class QLabel;

namespace quorvel {

class SectionCanvas;
class CanvasScrollBar;
class CanvasMessage;
class LineThing;
class ModelTable;
class DataWindow;
namespace fw {
class MenuItem;
}
namespace Utilities {
struct ColumnNumbers;
}

// What the plot reads of the data window's table: cell texts in the model window's display
// time unit (an empty cell is a missing observation) and the column of the reverse times.
struct ObservedCells {
    std::function<QString(int row, int column)> cell;
    int rowCount = 0;
    int revTimeColumn = 2;
    // When set, the numbers of a column's cells as the table's owner has read them already (null
    // for a column it cannot give); they stand for the cells' texts.
    std::function<const Utilities::ColumnNumbers*(int column)> numbers;
};

class PlotWindow : public fw::Window {
    Q_OBJECT
  public:
    PlotWindow();
    ~PlotWindow() override;

    // ---- properties ----
    QPointer<ModelTable> myModelWindow;
    QPointer<DataWindow> myDataWindow;
    Rgb forwardLineColor;
    Rgb reverseLineColor;
    Rgb lastForwardLineColor;
    Rgb lastReverseLineColor;

    // This window's View settings: model points, data points and line fits shown or hidden.
    const TravelPlotView& view() const { return m_view; }
    // The picture of the last build, which the canvas draws.
    const TravelPlot& picture() const { return *m_picture; }

    // ---- controls ----
    SectionCanvas* myPlotCanvas() const { return m_canvas; }
    CanvasScrollBar* VertScrollBar() const { return m_vertScrollBar; }
    CanvasScrollBar* HorzScrollBar() const { return m_horzScrollBar; }
    QFrame* InfoPlacard() const { return m_infoPlacard; }
    QLabel* InfoText() const { return m_infoText; }

    // ---- canvas events ----
    void myPlotCanvas_message(const CanvasMessage& message);
    void myPlotCanvas_linesChanged(LineThing& line);
    void myPlotCanvas_Open();

    // ---- menu items of the plot bar, by name ----
    fw::MenuItem* ViewModelPoints() const;
    fw::MenuItem* ViewHideModelLines() const;
    fw::MenuItem* ViewDataPoints() const;
    fw::MenuItem* ViewMenu() const;

    // ---- window events ----
    void Event_EnableMenuItems() override;
    bool Event_CancelClose(bool appQuitting) override;

    // ---- menu commands ----
    bool _EditCopy_Action();
    bool _WindowModel_Action();
    bool _FileSaveModel_Action();
    bool _FilePrint_Action();
    bool _WindowData_Action();
    bool _ViewModelPoints_Action();
    bool _ViewHideModelLines_Action();
    bool _WindowSection_Action();
    bool _ViewDataPoints_Action();

    // ---- loading ----
    bool loadModelData(ModelTable& model);
    // The axis titles and the readout in the model window's current units and digits, at once (after a
    // change of the speed unit or of the significant digits, which load nothing).
    void showUnitsAndDigits();
    // The caption of copied, saved and printed plots, from the model window's title.
    void updateCaption(const QString& modelTitle);
    // Binds the data window and loads the observed times from its table.
    bool loadObservations(DataWindow* data);
    // The observed slots from a table's cells (what the plot reads of the data window's table).
    bool loadObservations(const ObservedCells& cells);
    void resetLines();
    bool invertLines();

    // A slope read on the plot as a true slowness (s/m) and a plotted velocity as a true one (m/s),
    // in the model window's units with the reduction removed.
    double PlotSlopelToInternalSlow(double slope) const
    {
        return plotUnits().PlotSlopelToInternalSlow(slope);
    }
    double PlotTrueVelToInternalVel(double velocity) const
    {
        return plotUnits().PlotTrueVelToInternalVel(velocity);
    }
    // Times are plotted reduced: reduction is on and its velocity is above zero.
    static bool reductionOn();
    // The plot's units from the model window's factors and the reduction settings.
    PlotUnits plotUnits() const;

  protected:
    void Event_Open() override;
    void Event_Activate() override;
    void Event_Deactivate() override;
    void Event_Close() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Closing: the model window forgets this window, disables Model from Plot and keeps its place.
    void leaveModelWindow();
    void CreateControls();
    void AddMenuHandlers();
    void layOutControls();
    // The readout's placard: its design width, or wider when the readout's text needs it.
    int placardWidth(int windowWidth) const;
    void menuItemText(const char* name, const QString& text) const;
    // The observations read from a data window's table or from cells, without building the picture;
    // false when there is nothing to read them for.
    bool readObservations(DataWindow* data);
    bool readObservations(const ObservedCells& cells);
    // The View items' texts offer the opposite of this window's settings.
    void showViewTexts() const;

    // Builds what the plot shows from the times, the observations, the units and the View settings
    // as they are now, writes it into the canvas, lays the canvas out and repaints it.
    void rebuildPlot();

    // The units the line fits' data ends are in.
    double currTimeUnit = 0;
    double currDistanceUnit = 0;
    // What the plot is built from: the times of the last load (loadModelData), the observations of
    // the last read of the data window's table (shown while m_hasObservations) and the View settings;
    // and the picture of the last build, whose arrays are reused and which the canvas draws.
    TravelPlotTimes m_times;
    TravelPlotObservations m_observations;
    bool m_hasObservations = false;
    TravelPlotView m_view;
    std::shared_ptr<TravelPlot> m_picture = std::make_shared<TravelPlot>();
    // The reverse shot (m from the forward shot) of the spread the line fits were last laid for;
    // NaN before the first lay.
    double m_linesReverseShot = std::numeric_limits<double>::quiet_NaN();

    QWidget* m_content = nullptr;
    SectionCanvas* m_canvas = nullptr;
    CanvasScrollBar* m_vertScrollBar = nullptr;
    CanvasScrollBar* m_horzScrollBar = nullptr;
    QFrame* m_infoPlacard = nullptr;
    QLabel* m_infoText = nullptr;
};

} // namespace quorvel
