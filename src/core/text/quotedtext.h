#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A text as a message quotes it: in double quotes, cut short with "..." when it is long (a number of
// three hundred digits), never inside a UTF-8 character.
std::string quotedText(std::string_view text);

} // namespace quorvel
