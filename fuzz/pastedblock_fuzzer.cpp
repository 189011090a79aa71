// Any bytes pasted on the observation table: no crash, no hang, and nothing built beyond the room given. A
// block that fits has its counted rows and width, every row as wide as the block; one that does not fit has
// no cells at all; a refusal is given only for a block without tabs.
#include "core/data/celltext.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The room: up to 8 columns and 64 rows, from the first two bytes.
    const int maxWidth = data[0] % 8 + 1;
    const int maxHeight = data[1] % 64 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const quorvel::PastedBlock block = quorvel::splitPastedBlock(text, maxWidth, maxHeight);
    if (block.fits != (block.width <= maxWidth && block.height() <= maxHeight))
        std::abort();
    if (!block.fits) {
        if (!block.rows.empty())
            std::abort();
        return 0;
    }
    if (static_cast<int>(block.rows.size()) != block.height())
        std::abort();
    for (const auto& row : block.rows)
        if (static_cast<int>(row.size()) != block.width)
            std::abort();
    if (!block.refusal.empty() && text.find('\t') != std::string_view::npos)
        std::abort();
    for (const auto& row : block.rows)
        for (const std::string& cell : row)
            (void)quorvel::classifyCellText(cell, 0.001);
    return 0;
}
