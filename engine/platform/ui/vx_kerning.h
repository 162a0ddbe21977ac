#pragma once
// A kerning pair of a bitmap font: key = first << 16 | second (both taken as 16-bit), the pen shift
// in font pixels applied before the second character.

#include <cstdint>

struct vx_kerning
{
    std::uint32_t key = 0;
    std::int32_t amount = 0;

    [[nodiscard]] static constexpr std::uint32_t make_key(std::uint32_t first, std::uint32_t second)
    {
        return (first & 0xFFFFu) << 16 | (second & 0xFFFFu);
    }
};
