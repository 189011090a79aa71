#include "core/files/filetype.h"

#include "core/files/textlines.h"
#include "core/text/numbertext.h"

#include <cmath>
#include <fstream>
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

int fileTypeOfFile(const std::filesystem::path& path)
{
    if (!notARegularFile(path).empty())
        return fileTypeUnreadable;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > maxOpenedFileBytes)
        return fileTypeUnreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return fileTypeUnreadable;
    return fileType(in);
}

std::string notARegularFile(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
    case fs::file_type::none:
        return {};
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::fifo:
        return "a named pipe";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "a special file";
    }
}

} // namespace quorvel
