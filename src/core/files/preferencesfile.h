#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// The preferences file: twelve lines "Key,value[,value...]" carrying the display settings and the positions
// and sizes of the four windows from one run to the next. The window code finds the folder, opens the file
// and applies the values; this is the format.

inline constexpr const char* preferencesFileName = "QuorvelPrefs";

// Top, left, height and width of a window in pixels. Four zeros: never placed (the window keeps its design).
struct WindowGeometry {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// Every value of the file, with the program's defaults.
struct Preferences {
    int significantDigits = 3; // 1 to 4
    bool useErrorBars = false; // observed times carry errors
    int useLayerDips = 0;      // layer display: 0 dips, 1 thicknesses under both shots, 2 depths under both
    double distanceUnit = 1;   // metres per displayed unit: 1 (m) or 1000 (km)
    double timeUnit = 0.001;   // seconds per displayed unit: 0.001 (ms) or 1 (s)
    double speedUnit = 1;      // m/s per displayed unit: 1 (m/s) or 1000 (km/s)
    bool useReduction = false; // plotted times reduced by reductionVelocity
    double reductionVelocity = 5000; // m/s, above 0
    WindowGeometry modelWindow;
    WindowGeometry dataWindow;
    WindowGeometry plotWindow;
    WindowGeometry sectionWindow;
    bool operator==(const Preferences&) const = default;
};

// Writes the twelve lines in their fixed order ("SigDigits", "UseErrorBars", "LayersDefined", "DistanceUnit",
// "TimeUnit", "SpeedUnit", "UseReduction", "ReductionVelocity", "modelWindow", "dataWindow", "plotWindow",
// "SectionWindow"). Returns false when the stream failed. The caller writes to a temporary file and renames
// it over the old one, so a failed write keeps the previous file.
bool writePreferences(std::ostream& out, const Preferences& prefs);

struct PreferencesRead {
    Preferences preferences;
    bool hasModelWindow = false; // a valid "modelWindow" line was read: the model window takes it at once
    std::vector<std::string> ignored; // one "Line N: ..." note per line whose value was refused
};

// Reads a preferences file onto `start` (normally the defaults; the error-bar setting is the caller's current
// one, since the file need not carry it). Keys are compared without regard to case, in any order, a later
// line overriding an earlier one; unknown keys and empty lines are skipped. A value out of its range (digits
// 1 to 4, display mode 0 to 2, the unit pairs, a reduction velocity above 0, window numbers within
// +-1,000,000) is refused: that line is ignored, so the setting keeps its earlier value, and a note is added.
// Nothing fails: an unreadable stream just leaves `start`.
PreferencesRead readPreferences(std::istream& in, const Preferences& start = Preferences{});

} // namespace quorvel
