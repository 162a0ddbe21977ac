#pragma once
// Number texts of the XML format: the same rules whatever the process locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Largest text a number turns into: the fixed six-decimal form of the largest double.
inline constexpr std::size_t xml_number_text_max = 384;

// Decimal text of a 64-bit value ("%lld"). Writes at most 20 characters, no terminator; gives
// the length.
std::size_t xml_format_int(std::int64_t value, char* out);

// "%f" text of the value (six decimals, '.' as separator), then trailing zeros removed and a
// trailing '.' after them: 1.5, 2, 10, 0, -0.25, 0.123457. Not-a-number and infinities are
// spelled as "%f" spells them ("nan", "-inf"). `out` holds xml_number_text_max characters; no
// terminator; gives the length.
std::size_t xml_format_double(double value, char* out);

// Leading white space, an optional sign, then decimal digits up to the first other character.
// No digits give 0; values beyond the 64-bit range give the largest or smallest value.
std::int64_t xml_parse_int(std::string_view text);

// The same, but a value beyond the 64-bit range gives nothing. With `unsigned_form` the unsigned
// values up to 2^64 - 1 fit too, given as their two's complement.
std::optional<std::int64_t> xml_parse_int_fitting(std::string_view text, bool unsigned_form);

// A 64-bit id as either decimal form gives it: signed (negative from id 2^63 up, as the id
// binders write it) or unsigned (as a player copies it), so any optionally signed value from
// -9223372036854775808 to 18446744073709551615; a negative value m stands for 2^64 + m. White
// space may surround it; any other text, an empty one or a value outside that range gives nothing.
std::optional<std::uint64_t> xml_parse_id(std::string_view text);

// Leading white space, then a decimal floating-point number (sign, digits, '.', exponent;
// "inf" and "nan" too). Text that does not start with a number gives 0; a magnitude beyond
// the double range gives an infinity, one below it 0.
double xml_parse_double(std::string_view text);
