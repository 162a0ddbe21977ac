// Fuzz target: arbitrary bytes as a formula of both languages, with and without the character
// filter, through tokenise, postfix and evaluate. Tokens keep every byte without the filter, the
// stack never passes 32 entries, and a list that evaluated once evaluates again.

#include "cmake/fuzz_require.h"
#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"
#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace
{

// Joins the token texts again and compares them with the input. Without the filter they must match
// byte for byte; with it bytes may be dropped, so only the length is bounded.
void fuzz_check_tokens(const expression_token_list& tokens, std::string_view text, bool filter)
{
    std::string joined;
    for (const expression_token& token : tokens)
    {
        joined.append(token.text.view());
    }
    if (!filter)
    {
        fuzz_require(joined == text);
    }
    fuzz_require(joined.size() <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vx_string formula(text);
    expression_token_list tokens;
    expression_token_list compiled;
    // Both passes and both languages reuse the two lists. Tokenising and conversion each empty the
    // list they fill, so nothing carries over.
    for (const bool filter : {false, true})
    {
        numeric_expression_tokenise(formula, tokens, filter);
        fuzz_check_tokens(tokens, text, filter);
        if (numeric_expression_to_postfix(tokens, compiled))
        {
            expression_evaluator_state& state = expression_evaluator_shared();
            float out = 0.0f;
            const bool first = numeric_expression_evaluate(state, compiled, out, 1, 2, 3, 4, 5, 6, 7, 8);
            // `top` is an index, so a full stack of 32 entries leaves it at 31.
            fuzz_require(state.top < 32);
            // Evaluation clears `out` before the first token and sets it again only on success, so
            // a failed run must leave 0.
            fuzz_require(first || out == 0.0f);
            // Success depends on the token kinds and argument counts, not on the input values, so
            // very different inputs on the already used state must end the same way.
            const bool again =
                numeric_expression_evaluate(state, compiled, out, -1, 0, 1e30f, -0.0f, 0.5f, 9, 1, 2);
            fuzz_require(first == again);
        }
        bool_expression_tokenise(formula, tokens, filter);
        fuzz_check_tokens(tokens, text, filter);
        if (bool_expression_to_postfix(tokens, compiled))
        {
            expression_evaluator_state& state = bool_expression_evaluator_shared();
            bool out = false;
            const bool first = bool_expression_evaluate(state, compiled, out, true, false, true, false, true,
                                                        false, true, false);
            fuzz_require(state.top < 32);
            fuzz_require(first || !out);
        }
    }
    return 0;
}
