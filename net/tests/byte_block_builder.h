#pragma once
// Test support: little-endian byte blocks written by hand, to hold against what a writer makes.

#include <concepts>
#include <cstdint>
#include <string_view>
#include <vector>

using byte_block = std::vector<std::uint8_t>;

// The value's bytes, low byte first.
template <std::integral T>
void add_le(byte_block& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::make_unsigned_t<T>>(value) >> (8 * i)));
    }
}

inline void add_u32(byte_block& out, std::uint32_t value)
{
    add_le(out, value);
}

// A string as the binary stream writes it: u16 length, then the bytes.
inline void add_text(byte_block& out, std::string_view text)
{
    add_le(out, static_cast<std::uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
