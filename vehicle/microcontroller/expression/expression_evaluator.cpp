/*
 * Turns a numeric formula into a float, and holds the tokeniser that the boolean language also
 * uses. Tokenising filters the text, cuts it into runs of one character class and asks the
 * language's classifier for a kind, handing it the previous non-blank kind so that a minus can be
 * told apart as sign or subtraction. The tokens are then converted to postfix and evaluated
 * through numeric_traits, which forwards to the rules and arithmetic here. Conversion has to come
 * before evaluation, and the shared state they work in belongs to the calling thread.
 */
#include "vehicle/microcontroller/expression/expression_evaluator.h"
#include "vehicle/microcontroller/expression/expression_postfix.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace
{

// Magnitudes below this count as zero where they would be a divisor, a remainder's modulus or a
// rounding step.
constexpr float numeric_epsilon = 1.1920929e-07f;
// Given to the classifier before the first non-blank token, so that a leading + or - is read as a
// sign.
constexpr std::int32_t numeric_no_previous = -1;

// A range test over the enum: a kind placed between x and pi2 becomes an operand, and the same
// holds for the function and operation ranges below.
bool numeric_is_operand(std::int32_t kind)
{
    return kind >= expression_token_x && kind <= expression_token_pi2;
}

bool numeric_is_function(std::int32_t kind)
{
    return kind >= expression_token_sin && kind <= expression_token_clamp;
}

bool numeric_is_operation(std::int32_t kind)
{
    return kind >= expression_token_multiply && kind <= expression_token_clamp;
}

// The signs outrank the power, so -2^2 is (-2)^2 = 4 and not -4. Function names and brackets fall
// to the lowest rank, 1.
std::int32_t numeric_precedence(std::int32_t kind)
{
    switch (kind)
    {
    case expression_token_multiply:
    case expression_token_divide:
    case expression_token_remainder:
        return 3;
    case expression_token_power:
        return 4;
    case expression_token_add:
    case expression_token_subtract:
        return 2;
    case expression_token_negate:
    case expression_token_plus_sign:
        return 5;
    default:
        return 1;
    }
}

// The default of 2 covers the binary operators and also atan2, max, min, round, len and len2. A
// new function with another argument count needs its own case here.
std::uint32_t numeric_arity(std::int32_t kind)
{
    switch (kind)
    {
    case expression_token_negate:
    case expression_token_plus_sign:
    case expression_token_sin:
    case expression_token_cos:
    case expression_token_tan:
    case expression_token_asin:
    case expression_token_acos:
    case expression_token_atan:
    case expression_token_ceil:
    case expression_token_floor:
    case expression_token_abs:
    case expression_token_sgn:
    case expression_token_sqrt:
        return 1;
    case expression_token_lerp:
    case expression_token_clamp:
        return 3;
    default:
        return 2;
    }
}

struct numeric_word
{
    const char* text;
    std::int32_t kind;
};

// Words are compared whole, so the order of rows does not matter. A new name that ends in a digit
// also has to be listed in detail_joins_digit, or the tokeniser will cut the digit off.
constexpr std::array<numeric_word, 29> numeric_words{{
    {"x", expression_token_x},         {"y", expression_token_y},         {"z", expression_token_z},
    {"w", expression_token_w},         {"a", expression_token_a},         {"b", expression_token_b},
    {"c", expression_token_c},         {"d", expression_token_d},         {"pi", expression_token_pi},
    {"pi2", expression_token_pi2},     {"sin", expression_token_sin},     {"cos", expression_token_cos},
    {"tan", expression_token_tan},     {"asin", expression_token_asin},   {"acos", expression_token_acos},
    {"atan", expression_token_atan},   {"atan2", expression_token_atan2}, {"max", expression_token_max},
    {"min", expression_token_min},     {"ceil", expression_token_ceil},   {"floor", expression_token_floor},
    {"round", expression_token_round}, {"abs", expression_token_abs},     {"sgn", expression_token_sgn},
    {"sqrt", expression_token_sqrt},   {"len", expression_token_len},     {"len2", expression_token_len2},
    {"lerp", expression_token_lerp},   {"clamp", expression_token_clamp},
}};

// A decimal text of digits and at most one point, read as C's atof does in the "C" locale and
// rounded to single precision; beyond the float range it is an infinity, a lone point is 0.
float numeric_literal_value(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    bool has_digit = false;
    bool has_integer_digit = false;
    bool in_fraction = false;
    for (const char ch : text)
    {
        if (ch == '.')
        {
            in_fraction = true;
        }
        else
        {
            has_digit = true;
            has_integer_digit = has_integer_digit || (!in_fraction && ch != '0');
        }
    }
    if (!has_digit)
    {
        return 0.0f;
    }
    double value = 0.0;
    // The fixed format reads no exponent, and from_chars ignores the locale, so the point is the
    // decimal separator on every machine.
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::fixed);
    // A 1 followed by 400 zeros takes the infinity here; a point followed by 400 zeros and a 1 is
    // too small for a double and gives 0.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Without an exponent, a nonzero digit before the point means the text overflowed.
        return has_integer_digit ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (result.ec != std::errc{})
    {
        return 0.0f;
    }
    // Round to nearest into float without an out-of-range conversion: from halfway past the
    // largest float up it is an infinity.
    constexpr double float_max = std::numeric_limits<float>::max();
    // The halfway point itself counts as infinite because a tie rounds to the even neighbour,
    // which here is 2 to the power 128. Values between the largest float and this bound come back
    // as the largest float.
    constexpr double overflow_from = 0x1.ffffffp127;
    if (value >= overflow_from)
    {
        return std::numeric_limits<float>::infinity();
    }
    if (value > float_max)
    {
        return std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

float numeric_resolve(const expression_token& entry, const std::array<float, 8>& inputs)
{
    // The kind is the index into inputs, so x to d have to be 0 to 7 in the order in which the
    // evaluate function lists its arguments.
    if (entry.kind >= expression_token_x && entry.kind <= expression_token_d)
    {
        return inputs[static_cast<std::size_t>(entry.kind)];
    }
    switch (entry.kind)
    {
    case expression_token_pi:
        return std::bit_cast<float>(0x40490FDBu);
    case expression_token_pi2:
        // This is twice pi, about 6.2831855, not pi squared or half of pi.
        return std::bit_cast<float>(0x40C90FDBu);
    default:
        return entry.value;
    }
}

// Arguments come in written order, and those beyond the kind's arity are ignored. Several cases
// trade an infinity or NaN for 0, so that a formula keeps giving a usable number.
float numeric_apply(std::int32_t kind, float a, float b, float c)
{
    switch (kind)
    {
    case expression_token_multiply:
        return a * b;
    case expression_token_divide:
        // The test is absolute, not relative to a: 1/0 gives 0, and so does 1/0.0000001.
        return std::fabs(b) < numeric_epsilon ? 0.0f : a / b;
    case expression_token_power:
        // A zero or negative base with an exponent below 1 gives 0, so (-4)^0.5 is 0 instead of
        // NaN, and 0^0 is 0 as well. From exponent 1 up pow decides: (-2)^3 is -8.
        return (a < numeric_epsilon && b < 1.0f) ? 0.0f : std::pow(a, b);
    case expression_token_remainder:
        // fmod keeps the sign of the dividend, so -7%3 is -1, not 2.
        return std::fabs(b) < numeric_epsilon ? 0.0f : std::fmod(a, b);
    case expression_token_add:
        return a + b;
    case expression_token_subtract:
        return a - b;
    case expression_token_negate:
        return -a;
    case expression_token_plus_sign:
        return a;
    case expression_token_sin:
        return std::sin(a);
    case expression_token_cos:
        return std::cos(a);
    case expression_token_tan:
        return std::tan(a);
    case expression_token_asin:
        // NaN needs its own test because comparing it with 1 is false. Outside -1 to 1 the arc
        // functions give 0, so acos(2) is 0 too.
        return (std::fabs(a) > 1.0f || std::isnan(a)) ? 0.0f : std::asin(a);
    case expression_token_acos:
        return (std::fabs(a) > 1.0f || std::isnan(a)) ? 0.0f : std::acos(a);
    case expression_token_atan:
        return std::atan(a);
    case expression_token_atan2:
        return std::atan2(a, b);
    case expression_token_max:
        // A comparison with NaN is false, so the second argument is returned: max(NaN, 1) is 1 but
        // max(1, NaN) is NaN. min behaves alike.
        return a > b ? a : b;
    case expression_token_min:
        return a < b ? a : b;
    case expression_token_ceil:
        return std::ceil(a);
    case expression_token_floor:
        return std::floor(a);
    case expression_token_round:
    {
        if (std::fabs(b) < numeric_epsilon)
        {
            return 0.0f;
        }
        // Rounds a to the nearest multiple of the step b, halves going up for a positive step. For
        // round(7.3,2) this is 3.65 + 0.5 = 4.15, whose floor 4 times 2 gives 8; round(-2.5,1)
        // gives -2.
        const float scaled = (1.0f / b) * a + 0.5f;
        return std::floor(scaled) * b;
    }
    case expression_token_abs:
        return std::fabs(a);
    case expression_token_sgn:
        // Zero counts as positive, so sgn(0) is 1 and the result is never 0.
        return a >= 0.0f ? 1.0f : -1.0f;
    case expression_token_sqrt:
        return a > 0.0f ? std::sqrt(a) : 0.0f;
    case expression_token_len:
        return std::sqrt(a * a + b * b);
    case expression_token_len2:
        return a * a + b * b;
    case expression_token_lerp:
        // The third argument is the fraction and is not limited to 0..1: lerp(10,20,1.5) gives 25.
        return (b - a) * c + a;
    case expression_token_clamp:
    {
        // The lower bound is applied first, so with crossed bounds the upper one wins:
        // clamp(5,10,3) raises 5 to 10, then cuts it to 3.
        const float m = a > b ? a : b;
        return m < c ? m : c;
    }
    default:
        return 0.0f;
    }
}

void numeric_classify_adapter(std::int32_t previous_kind, e_expression_char_class char_class,
                              const vx_string& text, expression_token& token)
{
    numeric_expression_classify_token(previous_kind, char_class, text, token);
}

// The numeric language for the shared conversion and evaluator.
struct numeric_traits
{
    using value_type = float;
    // Positional, in the field order of expression_kinds, as in the boolean traits.
    static constexpr expression_detail::expression_kinds kinds{
        expression_token_unknown, expression_token_blank, expression_token_open,
        expression_token_close,   expression_token_comma, expression_token_number};

    static bool is_operand(std::int32_t kind) { return numeric_is_operand(kind); }
    // Kinds whose operands still lie ahead in the text: an opening bracket, a prefix sign or a
    // function name.
    static bool is_stacked(std::int32_t kind)
    {
        return kind == kinds.open || kind == expression_token_negate || kind == expression_token_plus_sign ||
               numeric_is_function(kind);
    }
    static bool is_function(std::int32_t kind) { return numeric_is_function(kind); }
    static std::int32_t precedence(std::int32_t kind) { return numeric_precedence(kind); }
    // "^" groups to the right, the other binary operators to the left.
    static bool is_right_grouping(std::int32_t kind) { return kind == expression_token_power; }
    static bool is_operation(std::int32_t kind) { return numeric_is_operation(kind); }
    static std::int32_t arity(std::int32_t kind) { return static_cast<std::int32_t>(numeric_arity(kind)); }
    static float resolve(const expression_token& entry, const std::array<float, 8>& inputs)
    {
        return numeric_resolve(entry, inputs);
    }
    static float apply(std::int32_t kind, const std::array<float, 3>& arguments)
    {
        return numeric_apply(kind, arguments[0], arguments[1], arguments[2]);
    }
};

} // namespace

namespace expression_detail
{

// head and tail have to be non-null and zero-terminated; text carries its own length and may be
// empty.
void set_error(expression_evaluator_state& state, const char* head, std::string_view text, const char* tail)
{
    std::string message(head);
    message.append(text);
    message.append(tail);
    state.error.assign_bytes(message.data(), static_cast<std::uint32_t>(message.size()));
}

namespace
{

bool detail_accepted(char ch)
{
    // strchr also finds the terminating zero of the set, so without the first test a zero byte in
    // the text would be accepted.
    return ch != '\0' && std::strchr(expression_filter_characters, ch) != nullptr;
}

e_expression_char_class detail_char_class(char ch, bool numeric)
{
    if (ch >= 'a' && ch <= 'z')
    {
        return e_expression_char_class::letter;
    }
    if ((ch >= '0' && ch <= '9') || ch == '.')
    {
        return e_expression_char_class::number;
    }
    if (ch == '(' || ch == ')')
    {
        return e_expression_char_class::parenthesis;
    }
    if (ch == ',')
    {
        return e_expression_char_class::comma;
    }
    if (ch == ' ')
    {
        return e_expression_char_class::blank;
    }
    // The ! is an operator character for numbers too, but the numeric classifier has no meaning
    // for it and marks it unknown. Capital letters match none of the classes above and end as
    // other.
    const char* operators = numeric ? "!%*+-/^" : "!&^|";
    if (ch != '\0' && std::strchr(operators, ch) != nullptr)
    {
        return e_expression_char_class::operator_symbol;
    }
    return e_expression_char_class::other;
}

// True when the word followed by `next` spells one of the names that end in a digit.
bool detail_joins_digit(std::string_view word, char next)
{
    // The word has to be the whole name short of its last digit: atan followed by 2 joins, while x
    // followed by 2 does not and becomes two tokens.
    for (const std::string_view name :
         {std::string_view("atan2"), std::string_view("pi2"), std::string_view("len2")})
    {
        if (word.size() + 1 == name.size() && name.substr(0, word.size()) == word && name.back() == next)
        {
            return true;
        }
    }
    return false;
}

} // namespace

void tokenise(const vx_string& text, expression_token_list& tokens, bool filter, bool numeric,
              std::int32_t blank_kind, classify_function classify)
{
    // The list is emptied before text is read, so text must not be a string held by one of these
    // tokens.
    tokens.destroy();
    std::string working;
    working.reserve(text.length());
    for (const char ch : text.view())
    {
        // Filtering happens before cutting, so the neighbours of a dropped character become
        // adjacent: two digits it separated merge into one number.
        if (!filter || detail_accepted(ch))
        {
            working.push_back(ch);
        }
    }
    std::int32_t previous_kind = numeric_no_previous;
    vx_string token_text;
    const auto emit = [&](std::size_t begin, std::size_t end, e_expression_char_class char_class)
    {
        token_text.assign_bytes(working.data() + begin, static_cast<std::uint32_t>(end - begin));
        expression_token& token = tokens.emplace_back();
        token.text = token_text;
        classify(previous_kind, char_class, token.text, token);
        // Blanks are emitted but do not replace the previous kind, so in "x - 1" the minus still
        // sees x and is read as a subtraction.
        if (token.kind != blank_kind)
        {
            previous_kind = token.kind;
        }
    };
    // Empty text still yields one token, with empty text and class other, which both languages
    // classify as unknown.
    if (working.empty())
    {
        emit(0, 0, e_expression_char_class::other);
        return;
    }
    std::size_t begin = 0;
    e_expression_char_class current = detail_char_class(working[0], numeric);
    for (std::size_t i = 1; i < working.size(); ++i)
    {
        const e_expression_char_class next = detail_char_class(working[i], numeric);
        // Brackets and operators are cut one character at a time, so (( and -- each make two
        // tokens. Other classes run together: 12.5 is one number, and a double comma is one token.
        const bool joinable = current != e_expression_char_class::parenthesis &&
                              current != e_expression_char_class::operator_symbol;
        if (next == current && joinable)
        {
            continue;
        }
        // The class stays letter after the digit joins, so letters that follow extend the word:
        // pi2x is one unknown word, while pi25 is cut into pi2 and 5.
        if (numeric && current == e_expression_char_class::letter &&
            next == e_expression_char_class::number &&
            detail_joins_digit(std::string_view(working).substr(begin, i - begin), working[i]))
        {
            continue;
        }
        emit(begin, i, current);
        begin = i;
        current = next;
    }
    // The loop emits a run when the next one starts, so the last run is still pending here.
    emit(begin, working.size(), current);
}

} // namespace expression_detail

expression_evaluator_state& expression_evaluator_shared()
{
    // The returned reference belongs to the calling thread and must not be used after that thread
    // ends.
    thread_local expression_evaluator_state state;
    return state;
}

void numeric_expression_tokenise(const vx_string& text, expression_token_list& tokens, bool filter)
{
    expression_detail::tokenise(text, tokens, filter, true, expression_token_blank, numeric_classify_adapter);
}

void numeric_expression_classify_token(std::int32_t previous_kind, e_expression_char_class char_class,
                                       const vx_string& text, expression_token& token)
{
    const std::string_view word = text.view();
    token.value = 0.0f;
    switch (char_class)
    {
    case e_expression_char_class::letter:
        token.kind = expression_token_unknown;
        for (const numeric_word& entry : numeric_words)
        {
            if (word == entry.text)
            {
                token.kind = entry.kind;
                break;
            }
        }
        return;
    case e_expression_char_class::number:
        // First and last point differ when there are two or more, so 1.2.3 is unknown as a whole
        // instead of being read up to its second point.
        if (word.find('.') != word.rfind('.'))
        {
            token.kind = expression_token_unknown;
            return;
        }
        token.kind = expression_token_number;
        token.value = numeric_literal_value(word);
        return;
    case e_expression_char_class::parenthesis:
        token.kind = word == "(" ? expression_token_open : expression_token_close;
        return;
    case e_expression_char_class::operator_symbol:
    {
        // A sign is binary just after an operand or a closing bracket. In -x-1 the first minus has
        // nothing before it and negates; the second follows x and subtracts. In 2*-x the minus
        // follows * and negates.
        const bool after_operand =
            previous_kind != numeric_no_previous &&
            (numeric_is_operand(previous_kind) || previous_kind == expression_token_close);
        if (word == "*")
        {
            token.kind = expression_token_multiply;
        }
        else if (word == "/")
        {
            token.kind = expression_token_divide;
        }
        else if (word == "^")
        {
            token.kind = expression_token_power;
        }
        else if (word == "%")
        {
            token.kind = expression_token_remainder;
        }
        else if (word == "+")
        {
            token.kind = after_operand ? expression_token_add : expression_token_plus_sign;
        }
        else if (word == "-")
        {
            token.kind = after_operand ? expression_token_subtract : expression_token_negate;
        }
        else
        {
            token.kind = expression_token_unknown;
        }
        return;
    }
    case e_expression_char_class::comma:
        token.kind = word == "," ? expression_token_comma : expression_token_unknown;
        return;
    case e_expression_char_class::blank:
        token.kind = expression_token_blank;
        return;
    case e_expression_char_class::other:
        token.kind = expression_token_unknown;
        return;
    }
    token.kind = expression_token_unknown;
}

bool numeric_expression_to_postfix(const expression_token_list& tokens, expression_token_list& compiled)
{
    return expression_detail::to_postfix<numeric_traits>(expression_evaluator_shared(), tokens, compiled);
}

bool numeric_expression_evaluate(expression_evaluator_state& state, const expression_token_list& compiled,
                                 float& out, float x, float y, float z, float w, float a, float b, float c,
                                 float d)
{
    // The braces fix the index of each input, x at 0 to d at 7, which numeric_resolve relies on.
    return expression_detail::evaluate<numeric_traits>(state, compiled, out, {x, y, z, w, a, b, c, d});
}

// Looks up the thread's state on each call; a caller that evaluates in a loop can fetch it once
// and use the function above.
bool numeric_expression_evaluate_shared(const expression_token_list& compiled, float& out, float x, float y,
                                        float z, float w, float a, float b, float c, float d)
{
    return numeric_expression_evaluate(expression_evaluator_shared(), compiled, out, x, y, z, w, a, b, c, d);
}
