/*
 * Converts 64-bit integers and doubles to the XML format's number texts and back, independent of
 * the process locale. The writers fill a buffer the caller must size and return the length used.
 * The signed integer readers share one digit loop over a sign and an unsigned magnitude; past the
 * range one saturates and the other gives nothing. The id reader needs the whole text to be a
 * number, while the double reader ignores what follows one.
 */
#include "engine/serialise/xml_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace
{

// Lists the characters by hand because std::isspace follows the locale and is undefined for
// negative char values.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skip_space(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i]))
    {
        ++i;
    }
    return text.substr(i);
}

} // namespace

std::size_t xml_format_int(std::int64_t value, char* out)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the bound of 24 cannot make
    // to_chars fail and its error code needs no test.
    const auto result = std::to_chars(out, out + 24, value);
    return static_cast<std::size_t>(result.ptr - out);
}

std::size_t xml_format_double(double value, char* out)
{
    std::size_t length = 0;
    if (std::isnan(value))
    {
        const std::string_view text = std::signbit(value) ? "-nan" : "nan";
        text.copy(out, text.size());
        length = text.size();
    }
    else
    {
        const auto result = std::to_chars(out, out + xml_number_text_max, value, std::chars_format::fixed, 6);
        length = static_cast<std::size_t>(result.ptr - out);
    }
    // The '.' ends this loop, so zeros of the whole part survive: "10.000000" shrinks to "10."
    // here and to "10" below.
    while (length > 1 && out[length - 1] == '0')
    {
        --length;
    }
    if (length > 0 && out[length - 1] == '.')
    {
        --length;
    }
    return length;
}

namespace
{

// Sign and leading digits of the text; false when the magnitude passes `limit` (of the sign's
// side), the magnitude then being left at the last value within it.
bool parse_leading_integer(std::string_view text, bool& negative, std::uint64_t& magnitude,
                           std::uint64_t positive_limit)
{
    text = skip_space(text);
    negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate the magnitude without overflow; stop once past the range.
    constexpr std::uint64_t negative_limit = std::uint64_t{1} << 63;
    // A minus sign sets positive_limit aside: the negative side reaches 2^63 whatever the caller
    // allows on the other.
    const std::uint64_t limit = negative ? negative_limit : positive_limit;
    magnitude = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            break;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests magnitude * 10 + digit against the limit without computing it, since it could
        // wrap. With limit 9223372036854775807 and magnitude 922337203685477580, digit 7 gives the
        // bound 922337203685477580 and passes; digit 8 gives 922337203685477579 and fails.
        if (magnitude > (limit - digit) / 10)
        {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

std::int64_t signed_of(bool negative, std::uint64_t magnitude)
{
    // Two's complement on both sides: -2^63 and unsigned values from 2^63 wrap as they should.
    return static_cast<std::int64_t>(negative ? std::uint64_t{0} - magnitude : magnitude);
}

} // namespace

std::int64_t xml_parse_int(std::string_view text)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!parse_leading_integer(text, negative, magnitude, std::numeric_limits<std::int64_t>::max()))
    {
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return signed_of(negative, magnitude);
}

std::optional<std::int64_t> xml_parse_int_fitting(std::string_view text, bool unsigned_form)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    const std::uint64_t positive_limit =
        unsigned_form ? std::numeric_limits<std::uint64_t>::max() : std::numeric_limits<std::int64_t>::max();
    if (!parse_leading_integer(text, negative, magnitude, positive_limit))
    {
        return std::nullopt;
    }
    // With unsigned_form, "18446744073709551615" comes back as -1.
    return signed_of(negative, magnitude);
}

std::optional<std::uint64_t> xml_parse_id(std::string_view text)
{
    text = skip_space(text);
    while (!text.empty() && is_space(text.back()))
    {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9')
    {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Stopping early counts as failure: "12x" ends at the x and gives nothing, as does a magnitude
    // of 2^64 or more.
    if (error != std::errc{} || end != text.data() + text.size())
    {
        return std::nullopt;
    }
    if (!negative)
    {
        return magnitude;
    }
    constexpr std::uint64_t negative_limit = std::uint64_t{1} << 63;
    if (magnitude > negative_limit)
    {
        return std::nullopt;
    }
    // Two's complement: -m is the id 2^64 - m.
    return std::uint64_t{0} - magnitude;
}

double xml_parse_double(std::string_view text)
{
    text = skip_space(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A second sign is not part of a number.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        // from_chars accepts a '-' itself, so without this test "+-5" would read as -5.
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
    {
        return 0.0;
    }
    // from_chars leaves value unset here, so the text is scanned again. "123e400" has three digits
    // before the point, so E is 403 and the result infinity; "0.001e-400" has two zeros after it,
    // so E is -402 and the result 0.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Overflow or underflow: the decimal exponent E of the value 0.d1d2... x 10^E decides.
        std::int64_t digits_before_point = 0;
        std::int64_t zeros_after_point = 0;
        bool seen_digit = false;
        bool after_point = false;
        std::size_t i = 0;
        for (; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c == '.')
            {
                after_point = true;
                continue;
            }
            if (c < '0' || c > '9')
            {
                break;
            }
            if (c != '0')
            {
                seen_digit = true;
            }
            if (!after_point && seen_digit)
            {
                ++digits_before_point;
            }
            else if (after_point && !seen_digit)
            {
                ++zeros_after_point;
            }
        }
        std::int64_t exponent = 0;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            exponent = xml_parse_int(text.substr(i + 1));
            // xml_parse_int saturates at the 64-bit ends, where adding the digit count below would
            // overflow; the clamp leaves room for it.
            exponent = exponent > 1000000000 ? 1000000000 : (exponent < -1000000000 ? -1000000000 : exponent);
        }
        const std::int64_t decimal_exponent =
            digits_before_point > 0 ? digits_before_point + exponent : exponent - zeros_after_point;
        const bool overflow = decimal_exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // The sign reaches zeros too: "-1e-400" gives -0.0.
    return negative ? -value : value;
}
