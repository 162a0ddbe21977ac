// The boolean formula language: precedence, grouping, constants and its messages.

#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One formula with its inputs and the outcome of each step. `evaluates` can be true only where
// `converts` is, and `expected` is compared only when the evaluation succeeds.
struct bool_case
{
    const char* text;
    bool x, y, z;
    bool converts;
    bool evaluates;
    bool expected;
    const char* message;
};

TEST(BoolExpression, PrecedenceGroupingAndMessages)
{
    // Conversion checks just symbols and parentheses, so a formula can convert and still fail
    // later. "x&" converts to x &, and the evaluator then finds one value where & needs two. "x y"
    // leaves two values on the stack, so the top index ends at 1 and not at the required 0.
    const bool_case cases[] = {
        // x&y|z is (x and y) or z.
        {"x&y|z", false, true, true, true, true, true, ""},
        {"x&y|z", true, false, false, true, true, false, ""},
        // x|y&z is x or (y and z).
        {"x|y&z", true, false, false, true, true, true, ""},
        {"x|y&z", false, true, false, true, true, false, ""},
        // x^y&z is (x xor y) and z.
        {"x^y&z", true, false, false, true, true, false, ""},
        {"x^y&z", true, false, true, true, true, true, ""},
        // !x&y is (not x) and y.
        {"!x&y", false, true, false, true, true, true, ""},
        {"!x&y", true, true, false, true, true, false, ""},
        // x^y^z groups to the left (the same value either way for xor: checked by parity).
        {"x^y^z", true, true, true, true, true, true, ""},
        {"!(x|y)", false, false, false, true, true, true, ""},
        {"true", false, false, false, true, true, true, ""},
        {"false|!false", false, false, false, true, true, true, ""},
        {"1", false, false, false, false, false, false, "unknown symbol '1'"},
        {"x+y", false, false, false, false, false, false, "unknown symbol '+'"},
        {"", false, false, false, false, false, false, "unknown symbol ''"},
        {"x&", true, true, false, true, false, false, "too few args for '&'"},
        {"x y", true, true, false, true, false, false, "invalid end reached"},
        {"(x", true, true, false, false, false, false, "missing ')'"},
        {"x)", true, true, false, false, false, false, "unexpected ')'"},
        {"!!", true, true, false, true, false, false, "too few args for '!'"},
    };
    expression_evaluator_state& state = bool_expression_evaluator_shared();
    for (const bool_case& row : cases)
    {
        SCOPED_TRACE(row.text);
        // A success does not touch the message, so without this reset a row expecting "" would see
        // the message of an earlier failing row.
        state.error = "";
        expression_token_list tokens;
        expression_token_list compiled;
        bool_expression_tokenise(vx_string(row.text), tokens, false);
        const bool converts = bool_expression_to_postfix(tokens, compiled);
        EXPECT_EQ(converts, row.converts);
        // Starts as true so that a failed evaluation can be seen to set it to false.
        bool out = true;
        const bool evaluates = converts && bool_expression_evaluate_shared(compiled, out, row.x, row.y, row.z,
                                                                           false, false, false, false, false);
        EXPECT_EQ(evaluates, row.evaluates);
        if (evaluates)
        {
            EXPECT_EQ(out, row.expected);
        }
        else if (converts)
        {
            // Checked only after a conversion that succeeded; otherwise the evaluator was not
            // called and `out` still holds its starting value.
            EXPECT_FALSE(out);
        }
        EXPECT_EQ(state.error.view(), row.message);
    }
}

// Xor gives the same value under either grouping, so only the postfix order can show it. The
// second ^ has equal precedence and pops the first before it is stacked, giving xy^z^; grouping to
// the right would give xyz^^.
TEST(BoolExpression, LeftGroupingOfXorInThePostfixOrder)
{
    expression_token_list tokens;
    expression_token_list compiled;
    bool_expression_tokenise(vx_string("x^y^z"), tokens, true);
    ASSERT_TRUE(bool_expression_to_postfix(tokens, compiled));
    std::string order;
    for (const expression_token& token : compiled)
    {
        order += std::string(token.text.view());
    }
    EXPECT_EQ(order, "xy^z^");
}

TEST(BoolExpression, ColouringKindsKeepEveryByte)
{
    // Mixes accepted and rejected bytes without the filter: the capital Y and the digit 2 each
    // become an unknown token (19), and b2 splits into b (5) and 2. The blank (18) and the comma
    // (17) keep tokens of their own.
    const std::string sample = "(x&!Y)|b2^true ,";
    expression_token_list tokens;
    bool_expression_tokenise(vx_string(std::string_view(sample)), tokens, false);
    std::string joined;
    std::string kinds;
    for (const expression_token& token : tokens)
    {
        joined += std::string(token.text.view());
        kinds += std::to_string(token.kind) + " ";
    }
    EXPECT_EQ(joined, sample);
    EXPECT_EQ(kinds, "11 0 13 16 19 12 14 5 19 15 8 18 17 ");
}

TEST(BoolExpression, ItsMessagesAreApartFromTheNumericOnes)
{
    expression_evaluator_state& numeric = expression_evaluator_shared();
    expression_evaluator_state& logical = bool_expression_evaluator_shared();
    // Fatal on purpose: with a single shared state the message checks below would say nothing
    // about separation.
    ASSERT_NE(&numeric, &logical);
    // Other tests on this thread may have left a numeric message behind.
    numeric.error = "";
    expression_token_list tokens;
    expression_token_list compiled;
    bool_expression_tokenise(vx_string("x)"), tokens, true);
    EXPECT_FALSE(bool_expression_to_postfix(tokens, compiled));
    EXPECT_EQ(logical.error.view(), "unexpected ')'");
    EXPECT_EQ(numeric.error.view(), "");
}

} // namespace
