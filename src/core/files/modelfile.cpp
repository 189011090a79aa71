#include "core/files/modelfile.h"

#include "core/files/datafile.h"
#include "core/files/spreadlines.h"
#include "core/files/textlines.h"
#include "core/model/constants.h"
#include "core/text/numbertext.h"
#include "core/text/quotedtext.h"

#include <cmath>
#include <string_view>

namespace quorvel {

bool writeModelFile(std::ostream& out, const ModelDocument& model)
{
    writeSpreadLines(out, model);
    for (int k = 1; k <= model.layerCount(); ++k) {
        const layer& l = model.layers[k];
        out << "Layer," << k << ',' << numberToText(l.thickness) << ',' << numberToText(l.velocity) << ','
            << numberToText(l.dip) << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

ModelFileRead readModelFile(std::istream& in, OtherKindLines dataLines)
{
    ModelFileRead result;
    ModelFile& file = result.file;
    // Each layer number's latest line, to name it when a gap is found or when a later line replaces it.
    std::vector<int> layerLine(maxLayerCount + 1, 0);
    std::vector<layer> layers(maxLayerCount + 1);
    int highest = 0;
    BoundedNotices<LineNotice> notices;
    const auto notice = [&](int lineNumber, const std::string& what) {
        notices.add(lineNumber, [&] { return lineNotice(lineNumber, what); });
    };

    const auto readLayerLine = [&](int lineNumber,
                                   const std::vector<std::string_view>& fields) -> std::string {
        // A data file's lines are named when no data is read from the file: those the data reader would
        // name (a short time line), and the first geophone number, which goes with the times.
        if (dataLines == OtherKindLines::NotRead) {
            if (keyEquals(field(fields, 1), "Time") && fields.size() < 4)
                notice(lineNumber, shortTimeLineMessage);
            else if (keyEquals(field(fields, 1), "FirstGeophone"))
                notice(lineNumber, "no observed times were read from this file, so its first geophone "
                                   "number was ignored.");
        }
        if (!keyEquals(field(fields, 1), "Layer"))
            return {};
        if (fields.size() < 5) {
            notice(lineNumber, shortLayerLineMessage);
            return {};
        }
        // A layer number with a fraction ("1.7") is never cut to the layer it starts with.
        if (std::string refusal = notAWholeNumberRefusal("the layer number", fields[1]); !refusal.empty())
            return refusal;
        // Named as the file has it: "1e400" is no integer to show.
        const int k = toInteger(textToNumber(fields[1]));
        if (k < 1) {
            notice(lineNumber, quotedText(fields[1]) +
                                   " is no layer's number (layers start at 1); the line was ignored.");
            return {};
        }
        if (k > maxLayerCount)
            return "the layer number " + quotedText(fields[1]) + " is out of range; a model has at most " +
                   std::to_string(maxLayerCount) + " layers.";
        // A value that is not one number is never read as the number it starts with, nor as 0.
        static const char* const names[] = {"thickness", "velocity", "dip"};
        for (std::size_t i = 0; i < 3; ++i)
            if (std::string refusal =
                    notANumberRefusal("layer " + std::to_string(k) + "'s " + names[i], fields[2 + i]);
                !refusal.empty())
                return refusal;
        layer l;
        l.thickness = std::fabs(textToNumber(fields[2]));
        l.velocity = std::fabs(textToNumber(fields[3]));
        l.dip = textToNumber(fields[4]);
        const std::string which = "layer " + std::to_string(k);
        if (!std::isfinite(l.thickness))
            return which + " has a thickness out of range.";
        if (!std::isfinite(l.velocity) || !(l.velocity > 0))
            return which + " has a velocity of " + numberToText(l.velocity) + "; a velocity must be above 0.";
        if (!(std::fabs(l.dip) < 90))
            return which + " has a dip of " + numberToText(l.dip) +
                   " degrees; a dip must lie between -90 and 90.";
        // The later line wins; the notice names the line it replaces, the one not used, as no layer is lost
        // unsaid. The later one is used in its place only when the file is used.
        if (const int replaced = layerLine[k]; replaced != 0)
            notices.add(replaced, [&] {
                return LineNotice{replaced,
                                  lineMessage(replaced, "layer " + std::to_string(k) +
                                                            " is given again on line " +
                                                            std::to_string(lineNumber)),
                                  ", which is used in its place.", "."};
            });
        layers[k] = l;
        layerLine[k] = lineNumber;
        highest = std::max(highest, k);
        return {};
    };
    std::string refusal =
        readSpreadFileLines(in, {file.numGeophone, file.shotOffset, file.spacing}, notices, readLayerLine);
    if (refusal.empty() && highest == 0)
        refusal = "The file holds no layer.";
    for (int k = 1; refusal.empty() && k < highest; ++k)
        if (layerLine[k] == 0) {
            int next = k + 1;
            while (layerLine[next] == 0)
                ++next;
            refusal =
                lineMessage(layerLine[next], "layer " + std::to_string(next) + " follows a gap: layer " +
                                                 std::to_string(k) + " is missing.");
        }
    // Told with a refusal too: it does not hide why the lines read before it were not used.
    result.noticeParts = std::move(notices).inLineOrder(result.unlistedNotices);
    result.notices = noticeTexts(result.noticeParts, result.unlistedNotices, refusal.empty());
    if (!refusal.empty())
        return refusedRead(result, refusal);

    file.layers.assign(layers.begin(), layers.begin() + highest + 1);
    file.layers[0] = ModelDocument::placeholderLayer();
    result.ok = true;
    return result;
}

SpreadQuestions spreadQuestions(const ModelDocument& current, const ModelFile& file, double distanceUnit)
{
    return fileSpreadQuestions(current, file.countUsable() ? std::optional(file.numGeophone) : std::nullopt,
                               file.shotOffset, file.spacing, distanceUnit, {"file", "file?", "file"});
}

ModelDocument modelFromFile(const ModelDocument& current, const ModelFile& file, bool takeCount,
                            bool takeOffset, bool takeSpacing)
{
    ModelDocument model;
    model.layers = file.layers;
    model.shotOffset = takeOffset ? file.shotOffset : current.shotOffset;
    model.spacing = takeSpacing ? file.spacing : current.spacing;
    model.resizePhones(takeCount && file.countUsable() ? file.numGeophone : current.numGeophone);
    model.updatePhones();
    return model;
}

} // namespace quorvel
