// Any bytes given to file kind recognition: no crash or hang, and a result of 0 to 3.
#include "core/files/filetype.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const int kind = quorvel::fileType(in);
    if (kind < 0 || kind > 3)
        std::abort();
    return 0;
}
