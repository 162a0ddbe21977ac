/*
 * Converts sign colours to and from a comma-separated list of hexadecimal items, one per cell in
 * order. The writer shortens opaque colours by dropping the alpha digits and leading zeros, and
 * the reader restores them by appending FF. The two item functions must therefore change together,
 * or saved lists read back differently.
 */
#include "vehicle/components/sign_colour_list.h"

#include <cstdint>
#include <cstdio>

std::string sign_colour_item(const vx_color& colour)
{
    const std::uint32_t number = (static_cast<std::uint32_t>(colour.r) << 24) |
                                 (static_cast<std::uint32_t>(colour.g) << 16) |
                                 (static_cast<std::uint32_t>(colour.b) << 8) | colour.a;
    char text[16] = {};
    // The short form drops the alpha byte: only opaque colours and (0, 0, 0, 0), which reads back
    // from "0", may use it.
    const bool transparent_black = number == 0;
    if (colour.a != 255 && !transparent_black)
    {
        std::snprintf(text, sizeof(text), "%08X", number);
        return text;
    }
    // Without padding, (0, 18, 52, 255) prints as "1234FF" and is cut to "1234". Opaque black
    // prints as "FF" and becomes an empty item, white ends as "x".
    std::snprintf(text, sizeof(text), "%X", number);
    std::string item = text;
    if (item == "FFFFFFFF")
        item = "xFF";
    if (item.size() > 1)
        item.resize(item.size() - 2);
    return item;
}

vx_color sign_colour_item_read(std::string_view item)
{
    // Must come before the general path, where "0" would become "0FF" and read as opaque black.
    if (item == "0")
        return {0, 0, 0, 0};
    char text[9] = {};
    std::size_t length = 0;
    const auto append = [&](std::string_view part)
    {
        for (char c : part)
            if (length < 8)
                text[length++] = c;
    };
    append(item == "x" ? std::string_view("FFFFFF") : item);
    // An item of eight digits has already filled the buffer, so this adds nothing and its own
    // alpha stays.
    append("FF");
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            break;
        number = (number << 4) | digit;
    }
    return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>((number >> 16) & 255u),
            static_cast<std::uint8_t>((number >> 8) & 255u), static_cast<std::uint8_t>(number & 255u)};
}

std::string sign_colour_list_write(const sign_colours& colours)
{
    std::string text;
    for (std::size_t c = 0; c < colours.size(); ++c)
    {
        if (c != 0)
            text.push_back(',');
        text.append(sign_colour_item(colours[c]));
    }
    return text;
}

void sign_colour_list_read(std::string_view text, sign_colours& colours)
{
    // Cells beyond the last item keep their former colours, and items beyond the last cell are
    // ignored.
    std::size_t cell = 0;
    while (cell < colours.size())
    {
        const std::size_t comma = text.find(',');
        colours[cell++] = sign_colour_item_read(text.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
}
