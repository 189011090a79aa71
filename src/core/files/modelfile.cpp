#include "core/files/modelfile.h"

#include "core/files/spreadlines.h"
#include "core/files/textlines.h"
#include "core/model/constants.h"
#include "core/model/spreadedits.h"
#include "core/text/numbertext.h"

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

ModelFileRead readModelFile(std::istream& in)
{
    ModelFileRead result;
    ModelFile& file = result.file;
    // Each layer number's latest line, to name it when a gap is found.
    std::vector<int> layerLine(maxLayerCount + 1, 0);
    std::vector<layer> layers(maxLayerCount + 1);
    int highest = 0;

    const auto refuse = [&](int lineNumber, const std::string& what) {
        return refusedRead(result, lineMessage(lineNumber, what));
    };

    std::string line;
    int lineNumber = 0;
    int lastSpreadLine = 0; // the spread line read last, named when the spread as a whole is refused
    while (readTextLine(in, line)) {
        if (++lineNumber == 1)
            stripByteOrderMark(line);
        const auto fields = splitFields(line);
        const std::string_view key = field(fields, 1);
        std::string refusal;
        const SpreadLine spread = readSpreadLine(fields, {file.numGeophone, file.shotOffset, file.spacing},
                                                 result.notices, refusal);
        if (spread == SpreadLine::Refused)
            return refuse(lineNumber, refusal);
        if (spread == SpreadLine::Read) {
            lastSpreadLine = lineNumber;
            continue;
        }
        if (keyEquals(key, "Layer")) {
            if (fields.size() < 5) {
                result.notices.push_back(shortLayerLineMessage);
                continue;
            }
            const int k = toInteger(textToNumber(fields[1]));
            if (k < 1)
                continue;
            if (k > maxLayerCount)
                return refuse(lineNumber, "layer number " + std::to_string(k) +
                                              " is out of range; a model has at most " +
                                              std::to_string(maxLayerCount) + " layers.");
            layer l;
            l.thickness = std::fabs(textToNumber(fields[2]));
            l.velocity = std::fabs(textToNumber(fields[3]));
            l.dip = textToNumber(fields[4]);
            const std::string which = "layer " + std::to_string(k);
            if (!std::isfinite(l.thickness))
                return refuse(lineNumber, which + " has a thickness out of range.");
            if (!std::isfinite(l.velocity) || !(l.velocity > 0))
                return refuse(lineNumber, which + " has a velocity of " + numberToText(l.velocity) +
                                              "; a velocity must be above 0.");
            if (!(std::fabs(l.dip) < 90))
                return refuse(lineNumber, which + " has a dip of " + numberToText(l.dip) +
                                              " degrees; a dip must lie between -90 and 90.");
            layers[k] = l;
            layerLine[k] = lineNumber;
            highest = std::max(highest, k);
        }
    }
    if (in.bad())
        return refuse(lineNumber + 1, "the file could not be read.");
    if (const std::string tooLong = spreadLengthRefusal(file.numGeophone, file.shotOffset, file.spacing);
        !tooLong.empty())
        return refuse(lastSpreadLine, tooLong);
    if (highest == 0)
        return refusedRead(result, "The file holds no layer.");
    for (int k = 1; k < highest; ++k)
        if (layerLine[k] == 0) {
            int next = k + 1;
            while (layerLine[next] == 0)
                ++next;
            return refuse(layerLine[next], "layer " + std::to_string(next) + " follows a gap: layer " +
                                               std::to_string(k) + " is missing.");
        }

    file.layers.assign(layers.begin(), layers.begin() + highest + 1);
    file.layers[0] = ModelDocument::placeholderLayer();
    result.ok = true;
    return result;
}

SpreadQuestions spreadQuestions(const ModelDocument& current, const ModelFile& file, double distanceUnit)
{
    SpreadQuestions q;
    if (file.countUsable() && file.numGeophone != current.numGeophone)
        q.count = "Currently have " + std::to_string(current.numGeophone) + " geophones but file has " +
                  std::to_string(file.numGeophone) + ".  Make model consistent with file?";
    if (file.shotOffset != current.shotOffset)
        q.offset = "Currently have shots offset by " + spreadLengthText(current.shotOffset, distanceUnit) +
                   " but file has " + spreadLengthText(file.shotOffset, distanceUnit) +
                   ".  Make model consistent with file";
    if (file.spacing != current.spacing)
        q.spacing = "Currently have geophones spaced at " + spreadLengthText(current.spacing, distanceUnit) +
                    " but file has " + spreadLengthText(file.spacing, distanceUnit) +
                    ".  Make model consistent with file";
    return q;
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
