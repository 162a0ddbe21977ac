/*
 * Turns hex text into bytes in two passes: each character is checked before out is sized, so a bad
 * one leaves out empty.
 */
#include "server/session/hex_text.h"

namespace
{

// The digit's value, or -1.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool hex_text_to_bytes(std::string_view text, vx_array<std::uint8_t>& out)
{
    for (const char c : text)
    {
        if (hex_digit(c) < 0)
        {
            out.set_count(0);
            return false;
        }
    }
    const auto count = static_cast<std::uint32_t>(text.size() / 2);
    out.set_count(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The high digit comes first: "1F" gives 1 * 16 + 15 = 31.
        out.data()[i] = static_cast<std::uint8_t>(hex_digit(text[2 * i]) * 16 + hex_digit(text[2 * i + 1]));
    }
    return true;
}
