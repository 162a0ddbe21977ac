/*
 * Converts between UTF-8 and UTF-16 and builds transformed copies of strings, working on bytes
 * rather than on locale-dependent characters. One validator decides what counts as well-formed
 * UTF-8 for both decoding and checking, and one encoder writes UTF-8 for both UTF-16 input and
 * single code points. The transforms read the source through a view, collect their result in a
 * std::string and turn it into a vx_string at the end, leaving the source unchanged. Hexadecimal
 * decoding into a growing array sizes the array first, then hands it to the fixed-size overload.
 */
#include "engine/core/text_util.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

constexpr char32_t replacement_char = 0xFFFD;

// Does no range check: a surrogate would be written as three bytes, so callers filter first where
// that matters. Each continuation byte carries six bits: U+20AC gives 0xE2 0x82 0xAC.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when it is malformed.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t left)
{
    // Read before `left` is looked at, so callers must pass at least one byte.
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    std::size_t n;
    // Range allowed for the second byte. Only that byte needs a narrower range after certain
    // leads; later ones accept any continuation byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0; // below is an overlong form
        else if (lead == 0xED)
            high = 0x9F; // above are the surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        n = 4;
        if (lead == 0xF0)
            low = 0x90; // below is an overlong form
        else if (lead == 0xF4)
            high = 0x8F; // above is beyond U+10FFFF
    }
    else
        return 0; // a continuation byte, an overlong two-byte lead (0xC0, 0xC1) or 0xF5..0xFF
    // Must come before the reads below, which would otherwise run past the end on a truncated
    // sequence.
    if (left < n)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

vx_string text_string_of(std::string_view bytes)
{
    vx_string s;
    string_assign_bytes(s, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return s;
}

} // namespace

void string_assign_bytes(vx_string& s, const void* bytes, std::uint32_t n)
{
    s.assign_bytes(static_cast<const char*>(bytes), n);
}

std::u16string to_wide(const vx_string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.c_str());
    const std::size_t size = std::strlen(s.c_str());
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes, as four
    // bytes give two units.
    out.reserve(size);
    std::size_t i = 0;
    while (i < size)
    {
        const std::size_t n = utf8_sequence_length(p + i, size - i);
        if (n == 0)
        {
            out += static_cast<char16_t>(replacement_char);
            // Skips one byte only, so decoding resumes at the next possible lead. The bytes E2 82
            // 41 give U+FFFD twice, then 'A'.
            ++i;
            continue;
        }
        char32_t c;
        if (n == 1)
            c = p[i];
        else if (n == 2)
            c = (p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu);
        else if (n == 3)
            c = (p[i] & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu);
        else
            c = (p[i] & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 |
                (p[i + 3] & 0x3Fu);
        if (c >= 0x10000)
        {
            // Beyond 16 bits a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper ten
            // bits give 0xD83D and lower ten 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return out;
}

void assign_wide(vx_string& s, std::u16string wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF)
        {
            // Reverses the split in to_wide: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of `i` keeps the low half from being read again as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = replacement_char;
        }
        append_utf8(out, c);
    }
    string_assign_bytes(s, out.data(), static_cast<std::uint32_t>(out.size()));
}

void append_codepoint(vx_string& s, std::uint32_t codepoint)
{
    // The four-byte form holds 21 bits, so 0x1FFFFF is the last value that fits.
    if (codepoint >= 0x200000)
        return;
    std::string bytes;
    append_utf8(bytes, codepoint);
    for (const char byte : bytes)
    {
        const std::uint32_t n = s.length();
        // Comes before data() is fetched, because growing may move the text. The request leaves
        // one byte beyond the new length.
        s.fit_capacity(n + 2);
        s.data()[n] = byte;
        s.set_length(n + 1);
    }
}

bool is_valid_utf8(const vx_string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.c_str());
    // Uses the stored length, so bytes after an embedded NUL are checked too, whereas to_wide
    // stops there.
    const std::size_t size = s.length();
    for (std::size_t i = 0; i < size;)
    {
        const std::size_t n = utf8_sequence_length(p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool is_number(const vx_string& s)
{
    // Only the character set is tested, not the arrangement: "1-2" and "." pass.
    static constexpr std::string_view allowed = "1234567890+-.";
    for (const char c : s.view())
        if (allowed.find(c) == std::string_view::npos)
            return false;
    return true;
}

vx_string replace_all(const vx_string& s, const char* from, const char* to)
{
    const std::string_view source = s.view();
    // A string_view must not be built from a null pointer, hence the replacement by "".
    const std::string_view f = from != nullptr ? from : "";
    const std::string_view t = to != nullptr ? to : "";
    // An empty pattern matches at every position without moving `p`, so the loop below would never
    // end.
    if (f.empty())
        return s;
    std::string out;
    std::size_t p = 0;
    for (std::size_t hit = source.find(f, p); hit != std::string_view::npos; hit = source.find(f, p))
    {
        out.append(source.substr(p, hit - p));
        out.append(t);
        // Continues after the match, so matches don't overlap: "aaa" with "aa" replaced by "b"
        // gives "ba".
        p = hit + f.size();
    }
    out.append(source.substr(p));
    return text_string_of(out);
}

void split(const vx_string& s, const char* separator, vx_ring_array<vx_string>& pieces)
{
    const std::string_view source = s.view();
    const std::string_view sep = separator != nullptr ? separator : "";
    std::size_t p = 0;
    if (!sep.empty())
    {
        for (std::size_t hit = source.find(sep, p); hit != std::string_view::npos; hit = source.find(sep, p))
        {
            pieces.push_back(text_string_of(source.substr(p, hit - p)));
            p = hit + sep.size();
        }
    }
    // Runs unconditionally, so even an empty text adds one empty piece.
    pieces.push_back(text_string_of(source.substr(p)));
}

vx_string filter_chars(const vx_string& s, const char* allowed)
{
    // Null keeps nothing, so the result is empty.
    const std::string_view keep = allowed != nullptr ? allowed : "";
    std::string out;
    for (const char c : s.view())
        if (keep.find(c) != std::string_view::npos)
            out += c;
    return text_string_of(out);
}

vx_string to_lower(const vx_string& s)
{
    std::string out(s.view());
    // Bytes of multi-byte UTF-8 sequences are 0x80 or above, so they never fall in the letter
    // range.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    return text_string_of(out);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; };
    // Also keeps b[i] within bounds in the loop.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

vx_string to_upper(const vx_string& s)
{
    std::string out(s.view());
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    return text_string_of(out);
}

vx_string trim_right(const vx_string& s)
{
    std::string_view text = s.view();
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text_string_of(text);
}

bool hex_text_to_bytes(std::string_view text, vx_array<std::uint8_t>& out)
{
    // The halved size is checked before the cast below, which would otherwise cut it to 32 bits.
    if (text.size() % 2 != 0 || text.size() / 2 > UINT32_MAX)
    {
        out.set_count(0);
        return false;
    }
    out.set_count(static_cast<std::uint32_t>(text.size() / 2));
    // The sizes agree by now, so only a character that isn't a hexadecimal digit can fail here.
    if (!hex_text_to_bytes(text, std::span<std::uint8_t>(out.data(), out.size())))
    {
        // The overload has zeroed the bytes but can't shrink the array, so the count is dropped
        // here.
        out.set_count(0);
        return false;
    }
    return true;
}

bool hex_text_to_bytes(std::string_view text, std::span<std::uint8_t> out)
{
    // Odd lengths fail here as well, since twice the size is even.
    if (text.size() != 2 * out.size())
    {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const int high = hex_digit_value(text[2 * i]);
        const int low = hex_digit_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
        {
            // Clears the bytes decoded before the bad digit too, so no partial result remains.
            std::fill(out.begin(), out.end(), std::uint8_t{0});
            return false;
        }
        // "7F" gives 7 * 16 + 15 = 127.
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

vx_string bytes_to_hex_text(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return vx_string(std::string_view(text));
}

std::string quoted_for_console(std::string_view text)
{
    constexpr std::size_t shown_max = 64;
    std::string quoted = "\"";
    // The cast matters where char is signed: bytes from 0x80 up would be negative and turn into
    // '?'.
    for (const char c : text.substr(0, shown_max))
        quoted += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    // A text of exactly 64 bytes is shown whole, without the dots.
    if (text.size() > shown_max)
        quoted += "...";
    return quoted + "\"";
}
