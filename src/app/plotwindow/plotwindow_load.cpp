// Loading the plot: the model's travel times and shots, the observed times of the data window,
// and the show/hide of the model and observed markers.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/plot/travelplot.h"
#include "framework/listbox.h"

#include <array>
#include <cmath>
#include <tuple>

namespace quorvel {

bool PlotWindow::reductionOn()
{
    // A velocity of zero (or a non-number from a damaged preferences file) would put every point
    // at infinity: the times are then plotted unreduced.
    return Utilities::UseReduction && std::isfinite(Utilities::ReductionVelocity) &&
           Utilities::ReductionVelocity > 0;
}

namespace {

// The marker kinds the plot builds with are those the symbol drawing knows by these names.
static_assert(plotmarker::circle == Utilities::circleSymbol && plotmarker::star == Utilities::starSymbol &&
              plotmarker::none == Utilities::noSymbol && plotmarker::upTriangle == Utilities::upTriangle &&
              plotmarker::downTriangle == Utilities::downTriangle);

} // namespace

void PlotWindow::updateCaption(const QString& modelTitle)
{
    m_canvas->Graph_Title = modelTitle == QStringLiteral("Model Table")
                                ? QStringLiteral("Model travel times")
                                : modelTitle + QStringLiteral(" travel times");
}

void PlotWindow::rebuildPlot()
{
    if (!myModelWindow)
        return;
    SectionCanvas& c = *m_canvas;
    const ModelTable& model = *myModelWindow;
    TravelPlotInput in;
    in.times = &m_times;
    in.observations = m_hasObservations ? &m_observations : nullptr;
    in.units = plotUnits();
    in.speedUnit = model.speedUnit;
    in.view = m_view;
    // The canvas draws this picture: it holds no copy of it.
    buildTravelPlot(in, *m_picture);
    const TravelPlot& picture = *m_picture;
    c.showLines = picture.showLines;
    // Markers only, with tick labels and axis titles.
    c.Lines = false;
    c.ShowAxisLabels = true;
    c.X_Label = QString::fromStdString(picture.xLabel);
    c.Y_Label = QString::fromStdString(picture.yLabel);

    // The line fits keep their place in the data when the units change.
    PlotUnits laid = in.units;
    laid.distanceUnit = currDistanceUnit;
    laid.timeUnit = currTimeUnit;
    lineFitsInUnits(c.mLines, laid, in.units);
    currDistanceUnit = in.units.distanceUnit;
    currTimeUnit = in.units.timeUnit;

    // The limits of what is shown; the layout and scales follow them (and re-lay the line fits).
    c.x_Min = picture.limits.x_Min;
    c.x_Max = picture.limits.x_Max;
    c.y_Min = picture.limits.y_Min;
    c.y_Max = picture.limits.y_Max;
    c.boundsSet = true;
    c.Resize_Canvas();
    c.Refresh(true);
}

bool PlotWindow::loadModelData(ModelTable& model)
{
    SectionCanvas& c = *m_canvas;
    // The times of the last calculation at the places they were computed for, whatever was typed since.
    const ModelDocument& doc = model.shownModel();
    const int n = doc.placedGeophoneCount();
    if (n < 1)
        return false;
    m_times.phones.assign(doc.phones.begin(), doc.phones.begin() + n + 1);
    m_times.shotOffset = doc.shotOffset;
    myModelWindow = &model;
    // The observations are read with the times, so that the picture is built once: those of the model
    // window's data window as its table holds them now. The observed slots stay while a data window
    // is on the plot.
    if (!model.myDataWindow.isNull())
        readObservations(model.myDataWindow);
    else if (myDataWindow.isNull())
        m_hasObservations = false;

    // A reload drops the line-fit selection.
    c.LineEditing.reset();
    c.EditHandles[1].reset();
    c.EditHandles[2].reset();

    // The caption of copied, saved and printed plots.
    updateCaption(model.title());
    rebuildPlot();

    // Shown anew, and the plot's lines as loaded count as unchanged.
    c.Refresh(true);
    c.isChanged = false;
    // A readout shown reads in the new units.
    c.repeatLastReport();
    return true;
}

void PlotWindow::showUnitsAndDigits()
{
    if (!myModelWindow)
        return;
    rebuildPlot();
    m_canvas->repeatLastReport();
}

bool PlotWindow::loadObservations(DataWindow* data)
{
    if (readObservations(data))
        rebuildPlot();
    return false;
}

bool PlotWindow::loadObservations(const ObservedCells& cells)
{
    if (readObservations(cells))
        rebuildPlot();
    return false;
}

bool PlotWindow::readObservations(DataWindow* data)
{
    if (!data)
        return false;
    myDataWindow = data;
    const fw::ListBox* table = data->DataListBox();
    ObservedCells cells;
    cells.rowCount = table ? table->rowCount() : 0;
    cells.revTimeColumn = data->revTimeColumn;
    cells.cell = [table](int row, int column) {
        return column < table->columnCount() ? table->cell(row, column) : QString();
    };
    cells.numbers = [data, table](int column) -> const Utilities::ColumnNumbers* {
        return table && column < table->columnCount() ? &data->cellNumbers(column) : nullptr;
    };
    return readObservations(cells);
}

bool PlotWindow::readObservations(const ObservedCells& cells)
{
    if (!myModelWindow || !cells.cell)
        return false;
    // The observations of the geophones the plot shows: those of the last load, which a count typed
    // since has not changed yet.
    const int n = m_times.count();
    if (n < 1)
        return false;
    const int F = Utilities::FirstGeophone;

    // A cell outside the table reads as empty: a short table or a missing error column gives
    // missing observations, never a read past the table.
    const auto cell = [&cells](int row, int column) {
        if (row < 0 || row >= cells.rowCount || column < 0)
            return QString();
        return cells.cell(row, column);
    };

    // The row that holds each geophone, found by the number in column 0 as the misfit finds it, so a table
    // the user sorted on a time column still plots every time at its own geophone.
    // Each cell is read once: from the numbers the table's owner holds, or from its text.
    std::array<const Utilities::ColumnNumbers*, 5> given{};
    for (const int column : {0, 1, 2, cells.revTimeColumn, 4}) {
        const Utilities::ColumnNumbers* numbers = cells.numbers ? cells.numbers(column) : nullptr;
        if (column >= 0 && column < static_cast<int>(given.size()) && numbers &&
            numbers->values.size() == static_cast<std::size_t>(std::max(cells.rowCount, 0)) &&
            numbers->filled.size() == numbers->values.size())
            given[static_cast<std::size_t>(column)] = numbers;
    }
    // The number of a cell and whether it holds any text.
    const auto read = [&](int row, int column) -> std::pair<double, bool> {
        if (row < 0 || row >= cells.rowCount || column < 0)
            return {0, false};
        if (column < static_cast<int>(given.size()) && given[static_cast<std::size_t>(column)]) {
            const Utilities::ColumnNumbers& numbers = *given[static_cast<std::size_t>(column)];
            return {numbers.values[static_cast<std::size_t>(row)],
                    numbers.filled[static_cast<std::size_t>(row)] != 0};
        }
        const QString text = cell(row, column);
        return {Utilities::cellNumber(text), !text.isEmpty()};
    };

    std::vector<double> numbers(static_cast<std::size_t>(std::max(cells.rowCount, 0)));
    for (std::size_t row = 0; row < numbers.size(); ++row)
        numbers[row] = read(static_cast<int>(row), 0).first;
    const std::vector<int> rowOf = rowsOfPlaceNumbers(numbers, F, n);

    // The table's cells are in the model window's display time unit.
    m_observations.timeUnit = myModelWindow->timeUnit;
    m_observations.geophones.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const int r = rowOf[static_cast<std::size_t>(i)];
        ObservedTime& o = m_observations.geophones[static_cast<std::size_t>(i - 1)];
        std::tie(o.forward, o.hasForward) = read(r, 1);
        std::tie(o.reverse, o.hasReverse) = read(r, cells.revTimeColumn);
        o.forwardError = Utilities::useErrorBars ? read(r, 2).first : -1;
        o.reverseError = Utilities::useErrorBars ? read(r, 4).first : -1;
    }
    m_hasObservations = true;
    return true;
}

} // namespace quorvel
