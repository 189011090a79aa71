#include "core/files/filetype.h"

#include "core/files/textlines.h"
#include "core/text/numbertext.h"

#include <cmath>
#include <string>

namespace quorvel {

int fileType(std::istream& in)
{
    if (!in.good())
        return fileTypeUnreadable;
    bool count = false, offset = false, spacing = false, time = false, layers = false;
    std::string line;
    bool first = true;
    while (readTextLine(in, line)) {
        if (first)
            stripByteOrderMark(line);
        first = false;
        const auto fields = splitFields(line);
        const auto key = field(fields, 1);
        if (keyEquals(key, "NumberGeophones"))
            count = count || toInteger(textToNumber(field(fields, 2))) >= 1;
        else if (keyEquals(key, "ShotOffset"))
            offset = true;
        else if (keyEquals(key, "GeophoneSpacing"))
            spacing = spacing || std::fabs(textToNumber(field(fields, 2))) > 0;
        else if (keyEquals(key, "Time"))
            time = time || fields.size() > 3;
        else if (keyEquals(key, "Layer"))
            layers = layers || fields.size() > 4;
    }
    if (in.bad())
        return fileTypeUnreadable;
    const bool spread = count && offset && spacing;
    return 2 * (spread && time ? 1 : 0) + (spread && layers ? 1 : 0);
}

} // namespace quorvel
