/*
 * Reads a text stream to its end, noting which of the three spread lines and the long "Time" or
 * "Layer" lines it holds, and turns those notes into either a kind number (fileType) or a sentence
 * naming what is lacking (missingPartsText). Each call uses up the stream: one already read to its
 * end is no longer good, so a second call on it reports it unreadable.
 */
#include "core/files/filetype.h"

#include "core/files/textlines.h"
#include "core/text/numbertext.h"

#include <cmath>
#include <string>
#include <vector>

namespace quorvel {

namespace {

// Which of the parts that make a model or a data file a file holds.
struct FileParts {
    bool count = false, offset = false, spacing = false, time = false, layers = false;
};

// Reads every line; false when reading the stream fails.
bool readFileParts(std::istream& in, FileParts& parts)
{
    if (!in.good())
        return false;
    std::string line;
    bool first = true;
    while (readTextLine(in, line)) {
        if (first)
            stripByteOrderMark(line);
        first = false;
        const auto fields = splitFields(line);
        const auto key = field(fields, 1);
        // Field 1 is the key and field 2 its value; each flag is or-ed, so a later
        // "NumberGeophones,0" never clears what an earlier line of 1 or more set.
        if (keyEquals(key, "NumberGeophones"))
            parts.count = parts.count || toInteger(textToNumber(field(fields, 2))) >= 1;
        else if (keyEquals(key, "ShotOffset"))
            parts.offset = true;
        else if (keyEquals(key, "GeophoneSpacing"))
            parts.spacing = parts.spacing || std::fabs(textToNumber(field(fields, 2))) > 0;
        else if (keyEquals(key, "Time"))
            parts.time = parts.time || fields.size() > 3;
        else if (keyEquals(key, "Layer"))
            parts.layers = parts.layers || fields.size() > 4;
    }
    // Stopping at the end of the stream is success; only a bad stream is a failure.
    return !in.bad();
}

} // namespace

int fileType(std::istream& in)
{
    FileParts parts;
    if (!readFileParts(in, parts))
        return fileTypeUnreadable;
    const bool spread = parts.count && parts.offset && parts.spacing;
    // A file with all three spread lines and a 4-field "Time" line but no long "Layer" line gives
    // 2 * 1 + 0 = 2, a data file; lacking any spread line gives 0 whatever else it holds.
    return 2 * (spread && parts.time ? 1 : 0) + (spread && parts.layers ? 1 : 0);
}

std::string missingPartsText(std::istream& in, bool model)
{
    FileParts parts;
    if (!readFileParts(in, parts))
        return {};
    std::vector<const char*> missing;
    if (!parts.count)
        missing.push_back("\"NumberGeophones\" line of 1 or more");
    if (!parts.offset)
        missing.push_back("\"ShotOffset\" line");
    if (!parts.spacing)
        missing.push_back("\"GeophoneSpacing\" line other than 0");
    if (model ? !parts.layers : !parts.time)
        missing.push_back(model ? "\"Layer\" line of 5 fields" : "\"Time\" line of 4 fields");
    if (missing.empty())
        return {};
    std::string text = "The file has no ";
    // Three parts give "no A, no B and no C"; one part gives just "no A".
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == missing.size() ? " and no " : ", no ") + missing[i];
    return text + ".";
}

} // namespace quorvel
