#pragma once
// The numeric formula language of function blocks and the logic block's expression sub-type.
//
// A text is tokenised (optionally through the character filter), converted to a postfix list
// once, and the list is evaluated against eight inputs bound to x, y, z, w, a, b, c, d. Failures
// return false and leave one message in the evaluator state of the calling thread; a success
// leaves the last message as it was. Evaluation uses the state's fixed 32-entry stack and
// allocates nothing. Numeric domain problems (division by almost zero and the like) give 0.
//
// The token kind numbers are an interface: the editor's colouring reads them, and tokenising
// without the filter keeps every input byte in some token's text, in order.

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <string_view>

// Numeric token kinds.
enum e_expression_token : std::int32_t
{
    expression_token_x = 0,
    expression_token_y = 1,
    expression_token_z = 2,
    expression_token_w = 3,
    expression_token_a = 4,
    expression_token_b = 5,
    expression_token_c = 6,
    expression_token_d = 7,
    expression_token_number = 8,
    expression_token_pi = 9,
    expression_token_pi2 = 10,
    expression_token_open = 11,
    expression_token_close = 12,
    expression_token_multiply = 13,
    expression_token_divide = 14,
    expression_token_power = 15,
    expression_token_remainder = 16,
    expression_token_add = 17,
    expression_token_subtract = 18,
    expression_token_negate = 19,
    expression_token_plus_sign = 20,
    expression_token_sin = 21,
    expression_token_cos = 22,
    expression_token_tan = 23,
    expression_token_asin = 24,
    expression_token_acos = 25,
    expression_token_atan = 26,
    expression_token_atan2 = 27,
    expression_token_max = 28,
    expression_token_min = 29,
    expression_token_ceil = 30,
    expression_token_floor = 31,
    expression_token_round = 32,
    expression_token_abs = 33,
    expression_token_sgn = 34,
    expression_token_sqrt = 35,
    expression_token_len = 36,
    expression_token_len2 = 37,
    expression_token_lerp = 38,
    expression_token_clamp = 39,
    expression_token_comma = 40,
    expression_token_blank = 41,
    expression_token_unknown = 42,
};

// Class of one input byte.
enum class e_expression_char_class : std::int32_t
{
    letter = 0,
    number = 1,
    parenthesis = 2,
    operator_symbol = 3,
    comma = 4,
    blank = 5,
    other = 6,
};

// One token, one postfix entry or one stack entry. The boolean language keeps its on/off values
// in `value` as 0 or 1.
struct expression_token
{
    std::int32_t kind = expression_token_number;
    // The token's bytes as they stood in the (filtered) text; stack entries carry none.
    vx_string text;
    float value = 0.0f;
};

using expression_token_list = vx_ring_array<expression_token>;

// The working state of one language on one thread.
struct expression_evaluator_state
{
    static constexpr std::uint32_t stack_size = 32;

    expression_evaluator_state() : stack(stack_size) {}

    // The message of the most recent failure.
    vx_string error;
    vx_array<expression_token> stack;
    // Index of the top entry; -1 is empty (each evaluation starts there).
    std::int32_t top = 0;
};

// The calling thread's numeric state, made on its first use (empty message, 32 stack entries of
// kind 8 with value 0, top 0). Each thread has its own, so threads never share a message or stack.
[[nodiscard]] expression_evaluator_state& expression_evaluator_shared();

// The 49 bytes the filter keeps (both languages).
inline constexpr const char* expression_filter_characters =
    "0123456789+-*/^%,.abcdefghijklmnopqrstuvwxyz()&|!";

// Empties `tokens` and fills it from `text`; with `filter` only the accepted bytes are kept.
void numeric_expression_tokenise(const vx_string& text, expression_token_list& tokens, bool filter);
// Sets the kind (and a number's value) of a token just appended. `previous_kind` is the kind of the
// last non-blank token before it, or -1 when there is none.
void numeric_expression_classify_token(std::int32_t previous_kind, e_expression_char_class char_class,
                                       const vx_string& text, expression_token& token);
// Empties `compiled` and fills it in postfix order; false with the message in this thread's state.
[[nodiscard]] bool numeric_expression_to_postfix(const expression_token_list& tokens,
                                                 expression_token_list& compiled);
// Evaluates a compiled list; `out` is 0 on failure.
[[nodiscard]] bool numeric_expression_evaluate(expression_evaluator_state& state,
                                               const expression_token_list& compiled, float& out, float x,
                                               float y, float z, float w, float a, float b, float c, float d);
[[nodiscard]] bool numeric_expression_evaluate_shared(const expression_token_list& compiled, float& out,
                                                      float x, float y, float z, float w, float a, float b,
                                                      float c, float d);

// Shared with the boolean language.
namespace expression_detail
{

using classify_function = void (*)(std::int32_t previous_kind, e_expression_char_class char_class,
                                   const vx_string& text, expression_token& token);

// The tokeniser of both languages. `numeric` picks the numeric operator bytes and the joining of
// "atan2", "pi2" and "len2"; `blank_kind` is the kind that does not count as a previous kind.
void tokenise(const vx_string& text, expression_token_list& tokens, bool filter, bool numeric,
              std::int32_t blank_kind, classify_function classify);
// Replaces the state's message with `head` + `text` + `tail`.
void set_error(expression_evaluator_state& state, const char* head, std::string_view text, const char* tail);

} // namespace expression_detail
