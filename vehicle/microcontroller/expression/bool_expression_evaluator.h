#pragma once
// The boolean formula language of the on/off function blocks: and "&", or "|", exclusive or "^"
// (all grouping to the left) and the prefix not "!", over x to d and the words "true" and "false".
// It shares the numeric language's token record, tokeniser, stack and messages; its states are
// its own, one per thread.

#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <cstdint>

// Boolean token kinds.
enum e_bool_expression_token : std::int32_t
{
    bool_expression_token_x = 0,
    bool_expression_token_y = 1,
    bool_expression_token_z = 2,
    bool_expression_token_w = 3,
    bool_expression_token_a = 4,
    bool_expression_token_b = 5,
    bool_expression_token_c = 6,
    bool_expression_token_d = 7,
    bool_expression_token_true = 8,
    bool_expression_token_false = 9,
    bool_expression_token_value = 10,
    bool_expression_token_open = 11,
    bool_expression_token_close = 12,
    bool_expression_token_and = 13,
    bool_expression_token_or = 14,
    bool_expression_token_xor = 15,
    bool_expression_token_not = 16,
    bool_expression_token_comma = 17,
    bool_expression_token_blank = 18,
    bool_expression_token_unknown = 19,
};

// The calling thread's boolean state, made on its first use.
[[nodiscard]] expression_evaluator_state& bool_expression_evaluator_shared();

void bool_expression_tokenise(const vx_string& text, expression_token_list& tokens, bool filter);
void bool_expression_classify_token(e_expression_char_class char_class, const vx_string& text,
                                    expression_token& token);
// False with the message in this thread's boolean state.
[[nodiscard]] bool bool_expression_to_postfix(const expression_token_list& tokens,
                                              expression_token_list& compiled);
// `out` is false on failure.
[[nodiscard]] bool bool_expression_evaluate(expression_evaluator_state& state,
                                            const expression_token_list& compiled, bool& out, bool x, bool y,
                                            bool z, bool w, bool a, bool b, bool c, bool d);
[[nodiscard]] bool bool_expression_evaluate_shared(const expression_token_list& compiled, bool& out, bool x,
                                                   bool y, bool z, bool w, bool a, bool b, bool c, bool d);
