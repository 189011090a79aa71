#include "core/text/quotedtext.h"

namespace quorvel {

std::string quotedText(std::string_view text)
{
    constexpr std::size_t longest = 24;
    if (text.size() <= longest)
        return '"' + std::string(text) + '"';
    std::size_t cut = longest - 4;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // a UTF-8 continuation byte: the character it belongs to goes whole
    return '"' + std::string(text.substr(0, cut)) + "...\"";
}

} // namespace quorvel
