#pragma once

#include <cstdint>

namespace quorvel {

// A 24-bit RGB colour of the plot (figures, points, legend rows).
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // From six hexadecimal digits RRGGBB: Rgb::hex(0xFF2020).
    static constexpr Rgb hex(std::uint32_t rrggbb)
    {
        return {static_cast<std::uint8_t>((rrggbb >> 16) & 0xFF),
                static_cast<std::uint8_t>((rrggbb >> 8) & 0xFF), static_cast<std::uint8_t>(rrggbb & 0xFF)};
    }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace quorvel
