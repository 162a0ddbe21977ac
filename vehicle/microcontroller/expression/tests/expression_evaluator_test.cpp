// The numeric formula language: values and exact messages of the language's edge cases, the
// token kinds the editor's colouring reads, and the messages of each thread kept apart.

#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Tells which step stopped a formula, since the two steps report different kinds of failure:
// conversion finds bad symbols and parentheses, evaluation finds wrong argument counts and
// leftover values.
enum class numeric_stage
{
    ok,
    convert_fails,
    evaluate_fails,
};

// A table row. Only x varies, the other inputs being 0, and `expected` is read only for rows whose
// stage is `ok`.
struct numeric_case
{
    const char* text;
    bool filter;
    float x;
    numeric_stage stage;
    float expected;
    const char* message;
};

// The defaults describe a success with no message, so a run fills in only what differs. After a
// failed conversion `value` is still 0.
struct numeric_outcome
{
    numeric_stage stage = numeric_stage::ok;
    float value = 0.0f;
    std::string message;
};

// Takes a formula through tokenising, conversion and evaluation on the thread's shared state and
// copies the message out, so a later run cannot change an outcome already returned.
numeric_outcome numeric_run(const std::string& text, bool filter, float x, float y = 0.0f)
{
    expression_evaluator_state& state = expression_evaluator_shared();
    // With the old message gone, a step that failed without setting one would show up as an empty
    // message.
    state.error = "";
    expression_token_list tokens;
    expression_token_list compiled;
    numeric_expression_tokenise(vx_string(std::string_view(text)), tokens, filter);
    numeric_outcome outcome;
    if (!numeric_expression_to_postfix(tokens, compiled))
    {
        outcome.stage = numeric_stage::convert_fails;
        outcome.message = std::string(state.error.view());
        return outcome;
    }
    // A value no failure may leave behind: evaluation has to overwrite it with 0 when it fails.
    outcome.value = 99.0f;
    if (!numeric_expression_evaluate_shared(compiled, outcome.value, x, y, 0, 0, 0, 0, 0, 0))
    {
        outcome.stage = numeric_stage::evaluate_fails;
        outcome.message = std::string(state.error.view());
    }
    return outcome;
}

constexpr numeric_stage ok = numeric_stage::ok;
constexpr numeric_stage no_convert = numeric_stage::convert_fails;
constexpr numeric_stage no_evaluate = numeric_stage::evaluate_fails;
// Given as bits to fix the exact float. The value expected for "pi2" has the same fraction and an
// exponent one higher, so it is exactly twice this.
const float pi_f = std::bit_cast<float>(0x40490FDBu);

// The filter changes where a formula fails. "x y" loses its blank and becomes the unknown word
// 'xy'. "x>1" loses the '>' and leaves two operands, which convert but end with two values;
// unfiltered, the '>' itself is the unknown symbol. '!' and '&' pass the filter, as it serves both
// languages, and are then unknown here.
TEST(NumericExpression, EdgeCasesGiveTheirValueOrMessage)
{
    // Grouping shows in the values. A sign binds tighter than ^, so "-x^2" at 3 is (-3)^2 = 9,
    // while "2^3^2" groups to the right as 2^9 = 512. A function without parentheses stays stacked
    // to the end: "sin-x+1" at 1 becomes x, negate, 1, +, sin, which is sin(0) = 0. Rounding to a
    // step sends halves up: 7.5 by 5 is 1.5 steps, so 10, and -2.5 by 1 is -2. No multiplication
    // is implied, so "2x" leaves two values.
    const numeric_case cases[] = {
        {"", false, 0, no_convert, 0, "unknown symbol ''"},
        {"", true, 0, no_convert, 0, "unknown symbol ''"},
        {"X+1", true, 0, ok, 1, ""},
        {"x y", true, 0, no_convert, 0, "unknown symbol 'xy'"},
        {"sin x", true, 0, no_convert, 0, "unknown symbol 'sinx'"},
        {"2x", true, 3, no_evaluate, 0, "invalid end reached"},
        {"x2", true, 3, no_evaluate, 0, "invalid end reached"},
        {"x>1", true, 3, no_evaluate, 0, "invalid end reached"},
        {"x>1", false, 3, no_convert, 0, "unknown symbol '>'"},
        {"pi2", true, 0, ok, std::bit_cast<float>(0x40C90FDBu), ""},
        {"pi", true, 0, ok, pi_f, ""},
        {"pi22", true, 0, no_evaluate, 0, "invalid end reached"},
        {"len2(3,4)", true, 0, ok, 25, ""},
        {"len(3,4)", true, 0, ok, 5, ""},
        {"-x^2", true, 3, ok, 9, ""},
        {"-2^2", true, 0, ok, 4, ""},
        {"2^3^2", true, 0, ok, 512, ""},
        {"2^-x", true, 1, ok, 0.5f, ""},
        {"x--1", true, 1, ok, 2, ""},
        {"sin-x+1", true, 1, ok, 0, ""},
        {"2*3+4*5-6/2", true, 0, ok, 23, ""},
        {"10-4-3", true, 0, ok, 3, ""},
        {"(-8)^(1/3)", true, 0, ok, 0, ""},
        {"0^0", true, 0, ok, 0, ""},
        {"(-2)^0", true, 0, ok, 0, ""},
        {"(-2)^3", true, 0, ok, -8, ""},
        {"2^0.5", true, 0, ok, std::sqrt(2.0f), ""},
        {"1/0", true, 0, ok, 0, ""},
        {"5%0", true, 0, ok, 0, ""},
        {"round(5,0)", true, 0, ok, 0, ""},
        {"-7%3", true, 0, ok, -1, ""},
        {"round(7,5)", true, 0, ok, 5, ""},
        {"round(7.5,5)", true, 0, ok, 10, ""},
        {"round(x,1)", true, 2.5f, ok, 3, ""},
        {"round(x,1)", true, -2.5f, ok, -2, ""},
        {"asin(2)", true, 0, ok, 0, ""},
        {"sqrt(-1)", true, 0, ok, 0, ""},
        {"sgn(0)", true, 0, ok, 1, ""},
        {"sgn(-0.5)", true, 0, ok, -1, ""},
        {"atan2(1,0)", true, 0, ok, pi_f / 2.0f, ""},
        {"lerp(2,4,0.5)", true, 0, ok, 3, ""},
        {"clamp(5,0,10)", true, 0, ok, 5, ""},
        {"clamp(5,10,0)", true, 0, ok, 0, ""},
        {"max(1,2)+min(1,2)", true, 0, ok, 3, ""},
        {"floor(2.7)+ceil(0.2)+abs(-3)", true, 0, ok, 6, ""},
        {"max(x)", true, 0, no_evaluate, 0, "too few args for 'max'"},
        {"x-", true, 0, no_evaluate, 0, "too few args for '-'"},
        {"x)", true, 0, no_convert, 0, "unexpected ')'"},
        {"(x", true, 0, no_convert, 0, "missing ')'"},
        {"(x+1", true, 0, no_convert, 0, "missing ')'"},
        {"sin(x", true, 0, no_convert, 0, "missing ')'"},
        {"1..2", true, 0, no_convert, 0, "unknown symbol '1..2'"},
        {".", true, 0, ok, 0, ""},
        {"5.+.5", true, 0, ok, 5.5f, ""},
        {"x!", true, 0, no_convert, 0, "unknown symbol '!'"},
        {"x&y", false, 0, no_convert, 0, "unknown symbol '&'"},
        {"sinx", true, 0, no_convert, 0, "unknown symbol 'sinx'"},
        {"1,,2", true, 0, no_convert, 0, "unknown symbol ',,'"},
        {"x\t+1", false, 0, no_convert, 0, "unknown symbol '\t'"},
        {"  x  +  1  ", false, 4, ok, 5, ""},
        {"4e2", true, 0, no_convert, 0, "unknown symbol 'e'"},
        {"1,2", true, 0, no_evaluate, 0, "invalid end reached"},
    };
    for (const numeric_case& row : cases)
    {
        const numeric_outcome got = numeric_run(row.text, row.filter, row.x);
        SCOPED_TRACE(std::string("\"") + row.text + "\" filter " + (row.filter ? "on" : "off"));
        EXPECT_EQ(got.stage, row.stage);
        EXPECT_EQ(got.message, row.message);
        if (row.stage == ok)
        {
            // Allows a few units in the last place, since roots, powers and angles may differ
            // there between maths libraries.
            EXPECT_FLOAT_EQ(got.value, row.expected);
        }
        else
        {
            // Exact zero covers both failures: a failed conversion leaves the default, a failed
            // evaluation has to replace the 99.
            EXPECT_EQ(got.value, 0.0f);
        }
    }
}

TEST(NumericExpression, NumbersReadAsDecimalsWhateverTheirSize)
{
    // Beyond the float range a literal is an infinity; tiny ones round to 0.
    EXPECT_EQ(numeric_run(std::string(60, '9'), true, 0).value, std::numeric_limits<float>::infinity());
    // Exactly halfway between the largest float and 2^128. The tie rounds to the even neighbour,
    // which overflows to infinity; the number in the next check is the largest float itself.
    EXPECT_EQ(numeric_run("340282356779733661637539395458142568448", true, 0).value,
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(numeric_run("340282346638528859811704183484516925440", true, 0).value,
              std::numeric_limits<float>::max());
    // 1e-401 lies far below half the smallest float above zero, so it rounds to 0.
    EXPECT_EQ(numeric_run("0." + std::string(400, '0') + "1", true, 0).value, 0.0f);
    // Both literals are infinities and their difference is NaN, which equals nothing, so the check
    // is that no message was given.
    EXPECT_EQ(numeric_run(std::string(400, '9') + "-" + std::string(400, '9'), true, 0).message, "");
    EXPECT_EQ(numeric_run("0.1", true, 0).value, 0.1f);
    // A power that overflows is an infinity too, and NaN passes through the operations.
    EXPECT_EQ(numeric_run("10^100", true, 0).value, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(numeric_run("x*2", true, std::numeric_limits<float>::quiet_NaN()).value));
    // Unlike the multiplication above, sgn and sqrt do not hand a NaN on: they turn it into -1 and
    // 0.
    EXPECT_EQ(numeric_run("sgn(x)", true, std::numeric_limits<float>::quiet_NaN()).value, -1.0f);
    EXPECT_EQ(numeric_run("sqrt(x)", true, std::numeric_limits<float>::quiet_NaN()).value, 0.0f);
}

TEST(NumericExpression, StackHoldsThirtyTwoEntries)
{
    // Builds "1^1^1" for 3 operands. As ^ groups to the right, the postfix list holds all operands
    // before the first operation, so the chain needs one stack entry per operand.
    const auto power_chain = [](int operands)
    {
        std::string text = "1";
        for (int i = 1; i < operands; ++i)
        {
            text += "^1";
        }
        return text;
    };
    // The 32nd operand takes index 31, the last one; a 33rd would need index 32 and is refused
    // before it is written.
    EXPECT_EQ(numeric_run(power_chain(32), true, 0).stage, ok);
    const numeric_outcome too_deep = numeric_run(power_chain(33), true, 0);
    EXPECT_EQ(too_deep.stage, no_evaluate);
    EXPECT_EQ(too_deep.message, "stack size exceeded (32)");
    // Length alone does not fill the stack. + groups to the left, so each sum is folded before the
    // next operand arrives and two entries are enough for 2000 additions. Every partial sum is a
    // multiple of 0.5 and exact in float, hence the exact comparison.
    std::string sum = "x";
    for (int i = 0; i < 2000; ++i)
    {
        sum += "+1";
    }
    EXPECT_EQ(numeric_run(sum, true, 0.5f).value, 2000.5f);
}

// The order of steps matters: a conversion failure sets a message, a full success must leave it
// standing, and an evaluation failure must then replace it.
TEST(NumericExpression, FailureKeepsItsMessageUntilTheNextFailure)
{
    expression_evaluator_state& state = expression_evaluator_shared();
    expression_token_list tokens;
    expression_token_list compiled;
    numeric_expression_tokenise(vx_string("x)"), tokens, true);
    EXPECT_FALSE(numeric_expression_to_postfix(tokens, compiled));
    EXPECT_EQ(state.error.view(), "unexpected ')'");
    numeric_expression_tokenise(vx_string("x+1"), tokens, true);
    ASSERT_TRUE(numeric_expression_to_postfix(tokens, compiled));
    float out = 0.0f;
    EXPECT_TRUE(numeric_expression_evaluate_shared(compiled, out, 1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(out, 2.0f);
    EXPECT_EQ(state.error.view(), "unexpected ')'");
    // Tokenised without the filter, because dropping the blank would join the letters into one
    // unknown word and fail in the conversion instead of the evaluation.
    numeric_expression_tokenise(vx_string("x y"), tokens, false);
    ASSERT_TRUE(numeric_expression_to_postfix(tokens, compiled));
    EXPECT_FALSE(numeric_expression_evaluate_shared(compiled, out, 1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(state.error.view(), "invalid end reached");
}

// Conversion uses commas to empty the operator stack and never writes them out, so the list is
// built by hand to reach the evaluator's check for kinds that are no operation.
TEST(NumericExpression, HandMadeListsNamingNoOperationFail)
{
    expression_token_list compiled;
    compiled.push_back(expression_token{expression_token_x, vx_string("x"), 0.0f});
    compiled.push_back(expression_token{expression_token_comma, vx_string(","), 0.0f});
    // A state of its own: the message goes to the state passed in, not to the thread's shared one.
    expression_evaluator_state state;
    float out = 5.0f;
    EXPECT_FALSE(numeric_expression_evaluate(state, compiled, out, 1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(state.error.view(), "unhandled operation ','");
    EXPECT_EQ(out, 0.0f);
}

// Each input supplies one decimal digit, so two swapped inputs would swap digits in the result.
// The sum up to c is exactly 7654321; adding 80000000 passes the range where float holds every
// integer, and that sum rounds to the same float as the literal.
TEST(NumericExpression, VariablesBindInOrder)
{
    expression_token_list tokens;
    expression_token_list compiled;
    numeric_expression_tokenise(vx_string("x+10*y+100*z+1000*w+10000*a+100000*b+1000000*c+10000000*d"),
                                tokens, true);
    ASSERT_TRUE(numeric_expression_to_postfix(tokens, compiled));
    float out = 0.0f;
    ASSERT_TRUE(numeric_expression_evaluate_shared(compiled, out, 1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(out, 87654321.0f);
}

TEST(NumericExpression, ColouringKindsKeepEveryByte)
{
    // Covers the splits that colouring depends on. Unfiltered, the capital S stands apart from
    // "in", and both are unknown. "len22" is joined only as far as len2, leaving a number 2. The
    // minus after ^ is a sign (19), and the two bytes of \xc3\xa9 stay in one unknown token with
    // the semicolon.
    const std::string sample = "Sin(x)+len2 pi2,(2.5%y)^-3 atan2&!\xc3\xa9;len22";
    expression_token_list tokens;
    numeric_expression_tokenise(vx_string(std::string_view(sample)), tokens, false);
    std::string joined;
    std::vector<std::pair<std::string, std::int32_t>> seen;
    for (const expression_token& token : tokens)
    {
        joined += std::string(token.text.view());
        seen.emplace_back(std::string(token.text.view()), token.kind);
    }
    // The kinds alone could match even if bytes were lost, so the text is compared as a whole too.
    EXPECT_EQ(joined, sample);
    const std::vector<std::pair<std::string, std::int32_t>> expected{
        {"S", 42}, {"in", 42},        {"(", 11},    {"x", 0},  {")", 12},  {"+", 17},     {"len2", 37},
        {" ", 41}, {"pi2", 10},       {",", 40},    {"(", 11}, {"2.5", 8}, {"%", 16},     {"y", 1},
        {")", 12}, {"^", 15},         {"-", 19},    {"3", 8},  {" ", 41},  {"atan2", 27}, {"&", 42},
        {"!", 42}, {"\xc3\xa9;", 42}, {"len2", 37}, {"2", 8},
    };
    EXPECT_EQ(seen, expected);
}

TEST(NumericExpression, SignFollowsTheLastTokenThatIsNotBlank)
{
    // "x -1": the blank does not hide the operand, so the minus is binary.
    EXPECT_EQ(numeric_run("x -1", false, 3).value, 2.0f);
    // Here the last token before the blank is "(", so the minus is a sign; taken as binary it
    // would find one argument and fail.
    EXPECT_EQ(numeric_run("( -1)", false, 0).value, -1.0f);
}

} // namespace
