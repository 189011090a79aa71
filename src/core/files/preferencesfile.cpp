/*
 * Writes the display settings and window geometries as one "Key,value" line each, and reads such
 * lines back onto a starting set of preferences. The reader checks each line on its own. A value
 * that is not one number, or lies outside its allowed set, leaves that setting as it was and adds
 * a note naming the line. Any other line either sets its value or is skipped without a word. No
 * line can make the whole read fail.
 */
#include "core/files/preferencesfile.h"

#include "core/files/textlines.h"
#include "core/text/numbertext.h"

#include <cmath>
#include <string_view>

namespace quorvel {
namespace {

const char* boolText(bool value)
{
    // The reader takes "true" in any case as true and any other text as false, without a note.
    return value ? "true" : "false";
}

void writeGeometry(std::ostream& out, const char* key, const WindowGeometry& g)
{
    out << key << ',' << g.top << ',' << g.left << ',' << g.height << ',' << g.width << '\n';
}

// Bound on each of a window line's four numbers; one beyond it refuses the whole line.
constexpr double maxWindowCoordinate = 1e6;

} // namespace

bool writePreferences(std::ostream& out, const Preferences& p)
{
    out << "SigDigits," << p.significantDigits << '\n';
    out << "UseErrorBars," << boolText(p.useErrorBars) << '\n';
    // The display mode is written as its number, 0, 1 or 2.
    out << "LayersDefined," << p.useLayerDips << '\n';
    out << "DistanceUnit," << numberToText(p.distanceUnit) << '\n';
    out << "TimeUnit," << numberToText(p.timeUnit) << '\n';
    out << "SpeedUnit," << numberToText(p.speedUnit) << '\n';
    out << "UseReduction," << boolText(p.useReduction) << '\n';
    out << "ReductionVelocity," << numberToText(p.reductionVelocity) << '\n';
    writeGeometry(out, "modelWindow", p.modelWindow);
    writeGeometry(out, "dataWindow", p.dataWindow);
    writeGeometry(out, "plotWindow", p.plotWindow);
    writeGeometry(out, "SectionWindow", p.sectionWindow);
    out.flush();
    return static_cast<bool>(out);
}

PreferencesRead readPreferences(std::istream& in, const Preferences& start)
{
    PreferencesRead result;
    // A key the file never gives keeps its value from `start`.
    result.preferences = start;
    Preferences& p = result.preferences;
    std::string line;
    int lineNumber = 0;
    while (readTextLine(in, line)) {
        if (++lineNumber == 1)
            stripByteOrderMark(line);
        const auto fields = splitFields(line);
        const std::string_view key = field(fields, 1);
        const std::string_view text = field(fields, 2);
        // Parsed for every line, but used only by the branches of numeric keys.
        const double value = textToNumber(text);
        // The note uses the key as the file spells it, e.g. "sigdigits must be 1 to 4; the setting
        // was kept."
        const auto refuse = [&](std::string_view what) {
            result.ignored.push_back(lineMessage(lineNumber, std::string(key) + " " + std::string(what) +
                                                                 "; the setting was kept."));
        };
        // A value that is not one number ("5 000", "3x") is never read as the number it starts with, nor a
        // count with a fraction ("2.5") cut to its whole part.
        std::string notOneNumber;
        // No break is needed: a key equals at most one of these names, so at most one refusal is
        // set.
        for (const char* count : {"SigDigits", "LayersDefined"})
            if (keyEquals(key, count))
                notOneNumber = notAWholeNumberRefusal(std::string(key), text);
        for (const char* number : {"DistanceUnit", "TimeUnit", "SpeedUnit", "ReductionVelocity"})
            if (keyEquals(key, number))
                notOneNumber = notANumberRefusal(std::string(key), text);
        if (!notOneNumber.empty()) {
            notOneNumber.pop_back(); // its full stop
            result.ignored.push_back(lineMessage(lineNumber, notOneNumber + "; the setting was kept."));
            continue;
        }

        if (keyEquals(key, "SigDigits")) {
            const int digits = toInteger(value);
            if (digits >= 1 && digits <= 4)
                p.significantDigits = digits;
            else
                refuse("must be 1 to 4");
        } else if (keyEquals(key, "useErrorBars")) {
            // Never refused: "yes" or "1" reads as false.
            p.useErrorBars = keyEquals(text, "true");
        } else if (keyEquals(key, "LayersDefined")) {
            const int mode = toInteger(value);
            if (mode >= 0 && mode <= 2)
                p.useLayerDips = mode;
            else
                refuse("must be 0, 1 or 2");
        } else if (keyEquals(key, "DistanceUnit")) {
            // Compared exactly, so 1 and 1000 are the only values kept, and the other display
            // units work the same way.
            if (value == 1 || value == 1000)
                p.distanceUnit = value;
            else
                refuse("must be 1 or 1000");
        } else if (keyEquals(key, "TimeUnit")) {
            if (value == 0.001 || value == 1)
                p.timeUnit = value;
            else
                refuse("must be 0.001 or 1");
        } else if (keyEquals(key, "SpeedUnit")) {
            if (value == 1 || value == 1000)
                p.speedUnit = value;
            else
                refuse("must be 1 or 1000");
        } else if (keyEquals(key, "UseReduction")) {
            p.useReduction = keyEquals(text, "true");
        } else if (keyEquals(key, "ReductionVelocity")) {
            // isfinite turns away infinity, and NaN fails the test against 0.
            if (std::isfinite(value) && value > 0)
                p.reductionVelocity = value;
            else
                refuse("must be above 0");
        } else {
            WindowGeometry* target = nullptr;
            if (keyEquals(key, "modelWindow"))
                target = &p.modelWindow;
            else if (keyEquals(key, "dataWindow"))
                target = &p.dataWindow;
            else if (keyEquals(key, "plotWindow"))
                target = &p.plotWindow;
            else if (keyEquals(key, "SectionWindow"))
                target = &p.sectionWindow;
            // Unknown keys and empty lines end here, with no note.
            if (!target)
                continue;
            double v[4];
            bool inRange = true;
            for (int i = 0; i < 4; ++i) {
                v[i] = textToNumber(field(fields, static_cast<std::size_t>(i) + 2));
                // One number out of bounds sets inRange false for the rest of the loop, so the
                // line is refused only after all four numbers are read.
                inRange = inRange && std::fabs(v[i]) <= maxWindowCoordinate; // false for NaN
            }
            if (!inRange) {
                refuse("holds a number out of range");
                continue;
            }
            *target = {toInteger(v[0]), toInteger(v[1]), toInteger(v[2]), toInteger(v[3])};
            // Set only when a modelWindow line is taken; a refused one leaves the flag as it was.
            if (target == &p.modelWindow)
                result.hasModelWindow = true;
        }
    }
    return result;
}

} // namespace quorvel
