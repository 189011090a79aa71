#include "core/model/layeredits.h"

#include "core/model/constants.h"
#include "core/model/modellimits.h"
#include "core/text/numbertext.h"

#include <cmath>
#include <vector>

namespace quorvel {

namespace {

using Outcome = CellEditResult::Outcome;

CellEditResult unchanged()
{
    return {};
}

CellEditResult applied()
{
    return {Outcome::Applied, DepthMessage::None, 0};
}

CellEditResult rejected(double putBack, DepthMessage message = DepthMessage::None)
{
    return {Outcome::Rejected, message, putBack};
}

// Re-derives the dips of layers k + 1 .. n - 1 so that each of their thicknesses under SP1 and SP2 stays,
// after layer k's base moved. d1 and d2 are the new depths of layer k's base under SP1 and SP2 (metres),
// upperOldDip the dip in radians that layer k had before the edit.
void keepThicknessesBelow(ModelDocument& model, int k, double d1, double d2, double upperOldDip,
                          double length)
{
    double p = upperOldDip;
    const int n = model.layerCount();
    for (int i = k + 1; i < n; ++i) {
        layer& l = model.layers[i];
        d1 += l.thickness;
        d2 += l.thick(length, p);
        p = l.dipr();
        l.dip = dipFromDepthDifference(d1 - d2, length);
    }
}

CellEditResult editUpperDepth(ModelDocument& model, int dipMode, double du, int k, double x)
{
    const double length = model.profileLength();
    layer& l = model.layers[k];
    const double shown = dipMode == ShowDepths ? model.layerDepth(0, k) : l.thickness;
    if (!std::isfinite(x))
        return rejected(shown / du);
    if (x == shown)
        return unchanged();
    if (x < 0)
        return rejected(shown / du);

    switch (dipMode) {
    case ShowDips:
        l.thickness = x;
        break;
    case ShowThicknesses: {
        const double d1 = x + model.layerDepth(0, k - 1);
        const double d2 = l.thick(length, model.layers[k - 1].dipr()) + model.layerDepth(length, k - 1);
        const double oldDip = l.dipr();
        l.dip = dipFromDepthDifference(d1 - d2, length);
        l.thickness = x;
        keepThicknessesBelow(model, k, d1, d2, oldDip, length);
        break;
    }
    case ShowDepths: {
        const double top = model.layerDepth(0, k - 1);
        if (x < top)
            return rejected(shown / du, DepthMessage::ShallowerThanAbove);
        const double nextBase = model.layerDepth(0, k + 1);
        if (x > nextBase)
            return rejected(shown / du, DepthMessage::ExceedsLowerDepth);
        const double d2 = model.layerDepth(length, k);
        l.thickness = x - top;
        // The next base keeps its depth; the half-space below the deepest finite layer keeps its marker
        // thickness.
        if (k + 1 < model.layerCount())
            model.layers[k + 1].thickness = nextBase - x;
        l.dip = dipFromDepthDifference(x - d2, length);
        break;
    }
    default:
        return unchanged(); // an unknown mode shows nothing editable in this column
    }
    return applied();
}

CellEditResult editVelocity(ModelDocument& model, double su, int k, double v)
{
    layer& l = model.layers[k];
    if (v == l.velocity)
        return unchanged();
    // A velocity of 0 would make every time infinite: only positive, finite velocities are taken.
    if (!std::isfinite(v) || v <= 0)
        return rejected(l.velocity / su);
    l.velocity = v;
    return applied();
}

CellEditResult editLowerColumn(ModelDocument& model, int dipMode, double du, int k, double t)
{
    const double length = model.profileLength();
    layer& l = model.layers[k];
    switch (dipMode) {
    case ShowDips:
        if (t == l.dip)
            return unchanged();
        if (!std::isfinite(t) || std::abs(t) >= 90)
            return rejected(l.dip);
        l.dip = t;
        return applied();
    case ShowThicknesses: {
        // Any sign is taken: a negative thickness under SP2 makes interfaces cross, which the model check
        // reports.
        const double s = t * du;
        if (!std::isfinite(s))
            return rejected(l.thick(length, model.layers[k - 1].dipr()) / du);
        const double d1 = model.layerDepth(0, k);
        const double d2 = model.layerDepth(length, k - 1) + s;
        const double oldDip = l.dipr();
        l.dip = dipFromDepthDifference(d1 - d2, length);
        keepThicknessesBelow(model, k, d1, d2, oldDip, length);
        return applied();
    }
    case ShowDepths: {
        const double s = t * du;
        const double shown = model.layerDepth(length, k);
        if (!std::isfinite(s))
            return rejected(shown / du);
        if (s < model.layerDepth(length, k - 1))
            return rejected(shown / du, DepthMessage::ShallowerThanAbove);
        if (s > model.layerDepth(length, k + 1))
            return rejected(shown / du, DepthMessage::DeeperThanBelow);
        l.dip = dipFromDepthDifference(model.layerDepth(0, k) - s, length);
        return applied();
    }
    default:
        return unchanged();
    }
}

// What cell (k - 1, column) of the layer table shows of layer k, in display units.
double shownCellValue(const ModelDocument& model, int dipMode, double du, double su, int k, int column)
{
    const double length = model.profileLength();
    const layer& l = model.layers[static_cast<std::size_t>(k)];
    if (column == 2)
        return l.velocity / su;
    if (column == 1)
        return (dipMode == ShowDepths ? model.layerDepth(0, k) : l.thickness) / du;
    switch (dipMode) {
    case ShowThicknesses:
        return l.thick(length, model.layers[static_cast<std::size_t>(k - 1)].dipr()) / du;
    case ShowDepths:
        return model.layerDepth(length, k) / du;
    default:
        return l.dip;
    }
}

} // namespace

const char* depthMessageText(DepthMessage message)
{
    switch (message) {
    case DepthMessage::ShallowerThanAbove:
        return "Interface is shallower than layer above. Decrease depth of layer above first.";
    case DepthMessage::ExceedsLowerDepth:
        return "Exceeds lower layer depth.  Please increase deeper layer first";
    case DepthMessage::DeeperThanBelow:
        return "Interface is deeper than layer below. Increase depth of layer below first.";
    case DepthMessage::None:
        break;
    }
    return "";
}

double dipFromDepthDifference(double drop, double profileLength)
{
    return std::atan(drop / profileLength) / degreesToRadians;
}

CellEditResult applyLayerCellEdit(ModelDocument& model, int dipMode, double distanceUnit, double speedUnit,
                                  int row, int column, std::string_view shownText, std::string_view typedText)
{
    if (shownText == typedText)
        return unchanged();
    return applyLayerCellEdit(model, dipMode, distanceUnit, speedUnit, row, column, typedText);
}

CellEditResult applyLayerCellEdit(ModelDocument& model, int dipMode, double distanceUnit, double speedUnit,
                                  int row, int column, std::string_view typedText)
{
    const int n = model.layerCount();
    const int k = row + 1;
    if (row < 0 || k > n)
        return unchanged();
    const bool halfSpace = k == n;
    // A text that is not one number ("1 234", "12abc") is refused whole, never read as its first number;
    // an empty cell reads as 0, as before.
    if (!typedText.empty() && !isNumberText(typedText) && (column == 2 || !halfSpace))
        return rejected(shownCellValue(model, dipMode, distanceUnit, speedUnit, k, column));
    const double t = textToNumber(typedText);
    // The edit is made on a copy and kept only when the model file could hold the result: a dip of 90
    // degrees (a huge thickness under SP2), or times that are no longer finite (a tiny velocity), are refused
    // like any other value out of range, and the cell shows the model again.
    ModelDocument edited = model;
    CellEditResult result;
    switch (column) {
    case 1:
        result = halfSpace ? unchanged() : editUpperDepth(edited, dipMode, distanceUnit, k, t * distanceUnit);
        break;
    case 2:
        result = editVelocity(edited, speedUnit, k, t * speedUnit);
        break;
    case 3:
        result = halfSpace ? unchanged() : editLowerColumn(edited, dipMode, distanceUnit, k, t);
        break;
    default:
        return unchanged();
    }
    if (result.outcome != Outcome::Applied)
        return result;
    if (!modelFileCanHold(edited))
        return rejected(shownCellValue(model, dipMode, distanceUnit, speedUnit, k, column));
    model = std::move(edited);
    return result;
}

void adjustModelLength(ModelDocument& model, int dipMode, double oldProfileLength)
{
    if (dipMode != ShowThicknesses && dipMode != ShowDepths)
        return;
    const int n = model.layerCount();
    // Both modes keep the bases' depths under SP2: in mode 1 the thicknesses under SP2 add up to them.
    std::vector<double> depthsAtReverseShot(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 1; i < n; ++i)
        depthsAtReverseShot[static_cast<std::size_t>(i)] = model.layerDepth(oldProfileLength, i);
    const double length = model.profileLength();
    double d1 = 0;
    for (int i = 1; i < n; ++i) {
        d1 += model.layers[i].thickness;
        model.layers[i].dip =
            dipFromDepthDifference(d1 - depthsAtReverseShot[static_cast<std::size_t>(i)], length);
    }
}

TableCell nextLayerCell(int rowCount, TableCell from, bool backwards)
{
    const int last = rowCount - 1;
    const TableCell halfSpaceVelocity{last, 2};
    if (rowCount <= 1)
        return halfSpaceVelocity;
    if (backwards) {
        if (from.row == 0 && from.column == 1)
            return halfSpaceVelocity;
        if (from.row == last || from.column < 2)
            return {from.row - 1, 3};
        return {from.row, from.column - 1};
    }
    if (from.row == last)
        return {0, 1};
    if (from.column < 3)
        return {from.row, from.column + 1};
    if (from.row < last - 1)
        return {from.row + 1, 1};
    return halfSpaceVelocity;
}

} // namespace quorvel
