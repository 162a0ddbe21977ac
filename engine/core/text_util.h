#pragma once
// Text conversion and small string transforms on vx_string.

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Replaces the text with n bytes (zero bytes included); the capacity follows the new length.
void string_assign_bytes(vx_string& s, const void* bytes, std::uint32_t n);

// UTF-8 up to the first NUL as UTF-16 (no byte-order mark). Malformed sequences become U+FFFD.
[[nodiscard]] std::u16string to_wide(const vx_string& s);
// Replaces the text with the UTF-8 form of a UTF-16 text. Unpaired surrogates become U+FFFD.
void assign_wide(vx_string& s, std::u16string wide);

// Appends the UTF-8 form (1 to 4 bytes) of a value below 0x200000; larger values append nothing.
void append_codepoint(vx_string& s, std::uint32_t codepoint);

// Strict UTF-8 check of text from outside: rejects stray continuation bytes, truncated sequences,
// overlong forms, encoded surrogates, values above U+10FFFF and the bytes 0xF5 to 0xFF.
[[nodiscard]] bool is_valid_utf8(const vx_string& s);

// Text from outside as a console line quotes it: in double quotes, as far as 64 bytes (then "..."),
// with control characters shown as '?'.
[[nodiscard]] std::string quoted_for_console(std::string_view text);

// True when every byte is one of "1234567890+-." (so the empty text too).
[[nodiscard]] bool is_number(const vx_string& s);

// Every occurrence of `from` replaced by `to` (null counts as empty); replacements are not searched
// again. An empty `from` gives a copy.
[[nodiscard]] vx_string replace_all(const vx_string& s, const char* from, const char* to);

// Appends to `pieces` every piece between separators, empty pieces included ("a,,b," by "," gives
// "a", "", "b", ""). The list is not cleared first. An empty separator gives the whole text.
void split(const vx_string& s, const char* separator, vx_ring_array<vx_string>& pieces);

// Keeps, in order, only the bytes that occur in `allowed`.
[[nodiscard]] vx_string filter_chars(const vx_string& s, const char* allowed);

// Copies with only the ASCII letters changed.
[[nodiscard]] vx_string to_lower(const vx_string& s);
[[nodiscard]] vx_string to_upper(const vx_string& s);
// Equal when only ASCII letter case differs; no copy is made.
[[nodiscard]] bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Copy without trailing spaces (0x20 only; tabs and line ends stay).
[[nodiscard]] vx_string trim_right(const vx_string& s);

// Value of one hexadecimal digit of either case ("0"-"9", "A"-"F", "a"-"f"); -1 for any other byte.
[[nodiscard]] constexpr int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

// The bytes of a text of hexadecimal digit pairs, high digit first, digits of either case. A text
// of odd length or with any other character gives false and no bytes; "" gives true and no bytes.
[[nodiscard]] bool hex_text_to_bytes(std::string_view text, vx_array<std::uint8_t>& out);
// The same into a block of fixed size: true only for exactly two digits per byte of `out`. On false
// `out` is zeroed.
[[nodiscard]] bool hex_text_to_bytes(std::string_view text, std::span<std::uint8_t> out);

// Two upper-case hexadecimal digits per byte, high digit first.
[[nodiscard]] vx_string bytes_to_hex_text(std::span<const std::uint8_t> bytes);
