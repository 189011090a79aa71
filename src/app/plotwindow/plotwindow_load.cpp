// Loading the plot: the model's travel times and shots, the observed times of the data window,
// and the show/hide of the model and observed markers.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/utilities.h"
#include "core/data/observationtable.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"
#include "framework/listbox.h"

#include <array>
#include <cmath>

namespace quorvel {

bool PlotWindow::reductionOn()
{
    // A velocity of zero (or a non-number from a damaged preferences file) would put every point
    // at infinity: the times are then plotted unreduced.
    return Utilities::UseReduction && std::isfinite(Utilities::ReductionVelocity) &&
           Utilities::ReductionVelocity > 0;
}

namespace {

void resizePoints(SectionCanvas& c, int upperBound)
{
    const auto size = static_cast<std::size_t>(upperBound) + 1;
    c.xd_Data.resize(size, 0.0);
    c.yd_Data.resize(size, 0.0);
    c.shape.resize(size, Utilities::noSymbol);
    c.pt_vis.resize(size, 0); // added slots stay hidden until written
    c.yd_err.resize(size, -1.0);
}

double number(const QString& text)
{
    return Utilities::cellNumber(text);
}

// The axis titles in the model window's units; the time axis names the reduction velocity.
void writeAxisTitles(SectionCanvas& c, const ModelTable& model)
{
    const double V = Utilities::ReductionVelocity;
    c.X_Label = model.distanceUnit < 10 ? QStringLiteral("Distance from forward shot (m)")
                                        : QStringLiteral("Distance from forward shot (km)");
    c.Y_Label = model.timeUnit > 0.1 ? QStringLiteral("Time (s)") : QStringLiteral("Time (ms)");
    if (PlotWindow::reductionOn()) {
        if (model.speedUnit > 1)
            c.Y_Label += QStringLiteral(" - X/") +
                         QString::fromStdString(numberToText(convertUnit(V, 1, model.speedUnit))) +
                         QStringLiteral(" km/s");
        else
            c.Y_Label +=
                QStringLiteral(" - X/") + QString::fromStdString(numberToText(V)) + QStringLiteral(" m/s");
    }
}

} // namespace

void PlotWindow::updateCaption(const QString& modelTitle)
{
    m_canvas->Graph_Title = modelTitle == QStringLiteral("Model Table")
                                ? QStringLiteral("Model travel times")
                                : modelTitle + QStringLiteral(" travel times");
}

bool PlotWindow::loadModelData(ModelTable& model)
{
    SectionCanvas& c = *m_canvas;
    // The times of the last calculation at the places they were computed for, whatever was typed since.
    const ModelDocument& doc = model.shownModel();
    const int n = doc.placedGeophoneCount();
    if (n < 1)
        return false;
    const double dU = model.distanceUnit;
    const double tU = model.timeUnit;
    const PlotUnits units{dU, tU, reductionOn(), Utilities::ReductionVelocity};
    const double xN = doc.phones[static_cast<std::size_t>(n)].x;
    const double reverseShot = xN + doc.shotOffset;

    // The model marker, in the points and in legend rows 1 and 2.
    const int m = showModelPoints ? Utilities::circleSymbol : Utilities::noSymbol;
    if (c.KeySymbol.size() > 2) {
        c.KeySymbol[1] = m;
        c.KeySymbol[2] = m;
    }

    // The arrays hold the observed slots only while a data window is on the plot.
    const int upper = myDataWindow.isNull() ? 2 * n + 2 : 4 * n + 2;
    if (static_cast<int>(c.xd_Data.size()) - 1 != upper || c.yd_Data.size() != c.xd_Data.size() ||
        c.shape.size() != c.xd_Data.size() || c.pt_vis.size() != c.xd_Data.size() ||
        c.yd_err.size() != c.xd_Data.size())
        resizePoints(c, upper);

    // A reload drops the line-fit selection.
    c.LineEditing.reset();
    c.EditHandles[1].reset();
    c.EditHandles[2].reset();

    // The model points.
    for (int i = 1; i <= n; ++i) {
        const geophone& g = doc.phones[static_cast<std::size_t>(i)];
        const auto f = static_cast<std::size_t>(modelForwardSlot(i));
        const auto r = static_cast<std::size_t>(modelReverseSlot(i));
        c.xd_Data[f] = g.x / dU;
        c.yd_Data[f] = units.plotTime(g.forwardTime, g.x);
        c.yd_err[f] = -1;
        c.shape[f] = m;
        c.pt_vis[f] = 1;
        c.xd_Data[r] = g.x / dU;
        c.yd_Data[r] = units.plotTime(g.reverseTime, reverseShot - g.x);
        c.yd_err[r] = -1;
        c.shape[r] = m;
        c.pt_vis[r] = 2;
    }

    // The shots, both in the forward colour.
    const auto fs = static_cast<std::size_t>(forwardShotSlot(n));
    const auto rs = static_cast<std::size_t>(reverseShotSlot(n));
    c.xd_Data[fs] = 0;
    c.xd_Data[rs] = reverseShot / dU;
    for (std::size_t s : {fs, rs}) {
        c.yd_Data[s] = 0;
        c.shape[s] = Utilities::starSymbol;
        c.pt_vis[s] = 1;
        c.yd_err[s] = -1;
    }

    // Markers only, with tick labels and axis titles.
    c.Lines = false;
    c.ShowAxisLabels = true;
    writeAxisTitles(c, model);

    // The slots above are laid out for n geophones until the next load, whatever the model
    // window's count does meanwhile.
    myModelWindow = &model;
    m_plottedGeophones = n;

    // The line fits keep their place in the data when the units change.
    if (dU != currDistanceUnit || tU != currTimeUnit) {
        for (std::size_t k = 1; k < c.mLines.size(); ++k) {
            LineThing* line = c.mLines[k].get();
            if (!line)
                continue;
            line->x_raw_left = line->x_raw_left * currDistanceUnit / dU;
            line->x_raw_right = line->x_raw_right * currDistanceUnit / dU;
            line->y_raw_left = line->y_raw_left * currTimeUnit / tU;
            line->y_raw_right = line->y_raw_right * currTimeUnit / tU;
            c.SetLinesLimits(*line);
        }
        currDistanceUnit = dU;
        currTimeUnit = tU;
    }

    // The caption of copied, saved and printed plots.
    updateCaption(model.title());

    // New limits, layout and scales (which re-lay the line fits).
    c.DataChanged();

    // The model window has a data window the plot has not seen yet.
    if (myDataWindow.isNull() && !model.myDataWindow.isNull())
        loadObservations(model.myDataWindow);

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
    writeAxisTitles(*m_canvas, *myModelWindow);
    m_canvas->Refresh(true);
    m_canvas->repeatLastReport();
}

bool PlotWindow::loadObservations(DataWindow* data)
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
    return loadObservations(cells);
}

bool PlotWindow::loadObservations(const ObservedCells& cells)
{
    if (!myModelWindow || !cells.cell)
        return false;
    SectionCanvas& c = *m_canvas;
    const ModelTable& model = *myModelWindow;
    // The observed points go beside the model points the plot shows: the plot's own layout and
    // geophone places, which a count or spread typed since the last load has not changed yet.
    const int n = m_plottedGeophones;
    if (n < 1 || static_cast<int>(c.xd_Data.size()) < 2 * n + 3)
        return false;
    const double dU = model.distanceUnit;
    const PlotUnits units = plotUnits();
    const int F = Utilities::FirstGeophone;
    const auto metres = [&](int slot) {
        return c.xd_Data[static_cast<std::size_t>(slot)] * currDistanceUnit;
    };
    const double reverseShot = metres(reverseShotSlot(n));
    const bool hidden = dataPointsHidden();
    const int forwardKind = hidden ? Utilities::noSymbol : Utilities::upTriangle;
    const int reverseKind = hidden ? Utilities::noSymbol : Utilities::downTriangle;

    // Room for the observed slots; the model and shot slots keep their values.
    if (static_cast<int>(c.xd_Data.size()) - 1 != 4 * n + 2 || c.yd_err.size() != c.xd_Data.size() ||
        c.shape.size() != c.xd_Data.size() || c.pt_vis.size() != c.xd_Data.size() ||
        c.yd_Data.size() != c.xd_Data.size())
        resizePoints(c, 4 * n + 2);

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
        return {number(text), !text.isEmpty()};
    };

    std::vector<double> numbers(static_cast<std::size_t>(std::max(cells.rowCount, 0)));
    for (std::size_t row = 0; row < numbers.size(); ++row)
        numbers[row] = read(static_cast<int>(row), 0).first;
    const std::vector<int> rowOf = rowsOfPlaceNumbers(numbers, F, n);

    for (int i = 1; i <= n; ++i) {
        const double x = metres(modelForwardSlot(i));
        const int r = rowOf[static_cast<std::size_t>(i)];
        const auto [forward, hasForward] = read(r, 1);
        const auto [reverse, hasReverse] = read(r, cells.revTimeColumn);

        const auto f = static_cast<std::size_t>(observedForwardSlot(i, n));
        c.xd_Data[f] = x / dU;
        c.yd_Data[f] = units.reducedDisplayTime(forward, x);
        c.shape[f] = forwardKind;
        c.pt_vis[f] = hasForward ? 1 : 0;
        c.yd_err[f] = Utilities::useErrorBars ? read(r, 2).first : -1;

        const auto b = static_cast<std::size_t>(observedReverseSlot(i, n));
        c.xd_Data[b] = x / dU;
        c.yd_Data[b] = units.reducedDisplayTime(reverse, reverseShot - x);
        c.shape[b] = reverseKind;
        c.pt_vis[b] = hasReverse ? 2 : 0;
        c.yd_err[b] = Utilities::useErrorBars ? read(r, 4).first : -1;
    }
    if (c.KeySymbol.size() > 4) {
        c.KeySymbol[3] = forwardKind;
        c.KeySymbol[4] = reverseKind;
    }
    c.DataChanged();
    return false;
}

void PlotWindow::changeModelPoints(int kind)
{
    SectionCanvas& c = *m_canvas;
    // The model slots of the plot's own layout, not of a count typed since the last load.
    const int n = m_plottedGeophones;
    const int last = std::min(2 * n, static_cast<int>(c.shape.size()) - 1);
    for (int k = 1; k <= last; ++k)
        c.shape[static_cast<std::size_t>(k)] = kind;
    if (c.KeySymbol.size() > 2) {
        c.KeySymbol[1] = kind;
        c.KeySymbol[2] = kind;
    }
}

void PlotWindow::changeDataPoints()
{
    SectionCanvas& c = *m_canvas;
    const bool hidden = dataPointsHidden();
    const int f = hidden ? Utilities::noSymbol : Utilities::upTriangle;
    const int b = hidden ? Utilities::noSymbol : Utilities::downTriangle;
    c.showErrorBars = !hidden;
    // Only arrays that hold observed slots (a data window is on the plot) have markers to change,
    // laid out for the geophones of the last load.
    const int n = m_plottedGeophones;
    if (n >= 1 && static_cast<int>(c.shape.size()) - 1 == 4 * n + 2) {
        const int last = static_cast<int>(c.shape.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            const int k = observedForwardSlot(i, n);
            if (k + 1 > last)
                break;
            c.shape[static_cast<std::size_t>(k)] = f;
            c.shape[static_cast<std::size_t>(k + 1)] = b;
        }
    }
    if (c.KeySymbol.size() > 4) {
        c.KeySymbol[3] = f;
        c.KeySymbol[4] = b;
    }
}

} // namespace quorvel
