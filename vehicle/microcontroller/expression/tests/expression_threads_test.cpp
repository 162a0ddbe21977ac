// One evaluator state per thread: two threads compile and evaluate formulas at once, with
// deliberate failures, and each sees only its own messages.

#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"
#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

// Counts the formulas whose value or message differs from the thread's own expectation.
int threads_run_formulas(int thread_index)
{
    // This counts failed checks, so one round can add more than one: up to two in a failing round,
    // up to three in a succeeding one.
    int wrong = 0;
    // Both lists serve every formula of the run, so anything left over from one formula can show
    // up as a wrong result in the next.
    expression_token_list tokens;
    expression_token_list compiled;
    const std::string own_symbol = thread_index == 0 ? "q" : "k";
    for (int i = 0; i < 10000; ++i)
    {
        const std::string number = std::to_string(i);
        if (i % 3 == 0)
        {
            // A failure naming a symbol only this thread uses.
            const std::string text = "x+" + own_symbol + number;
            // The digits vary the text but not the message: for i = 6 the first thread compiles
            // "x+q6" and expects 'q' alone to be named. Every failure in a thread therefore leaves
            // the same message, which the later check relies on.
            numeric_expression_tokenise(vx_string(std::string_view(text)), tokens, true);
            if (numeric_expression_to_postfix(tokens, compiled) ||
                expression_evaluator_shared().error.view() != "unknown symbol '" + own_symbol + "'")
            {
                ++wrong;
            }
            bool_expression_tokenise(vx_string(std::string_view(own_symbol)), tokens, true);
            if (bool_expression_to_postfix(tokens, compiled) ||
                bool_expression_evaluator_shared().error.view() != "unknown symbol '" + own_symbol + "'")
            {
                ++wrong;
            }
            continue;
        }
        const std::string text = "x*" + number + "+" + std::to_string(thread_index);
        numeric_expression_tokenise(vx_string(std::string_view(text)), tokens, true);
        float out = 0.0f;
        // The comparison can be exact: the largest result is 2 * 9998 + 1 = 19997, and floats hold
        // whole numbers exactly up to 2^24. With i = 4 the second thread gets 2 * 4 + 1 = 9.
        if (!numeric_expression_to_postfix(tokens, compiled) ||
            !numeric_expression_evaluate_shared(compiled, out, 2.0f, 0, 0, 0, 0, 0, 0, 0) ||
            out != static_cast<float>(2 * i + thread_index))
        {
            ++wrong;
        }
        // The last failure's message stays after the successes.
        if (i > 3 && expression_evaluator_shared().error.view() != "unknown symbol '" + own_symbol + "'")
        {
            ++wrong;
        }
        // With y false both formulas reduce to x, so the first thread must always get false and
        // the second true.
        bool_expression_tokenise(vx_string(i % 2 == 0 ? "x&!y" : "x|y"), tokens, true);
        bool result = false;
        if (!bool_expression_to_postfix(tokens, compiled) ||
            !bool_expression_evaluate_shared(compiled, result, thread_index == 1, false, false, false, false,
                                             false, false, false) ||
            result != (thread_index == 1))
        {
            ++wrong;
        }
    }
    return wrong;
}

TEST(ExpressionThreads, EachThreadKeepsItsOwnState)
{
    // A count is never negative, so -1 still standing after the joins means that the thread stored
    // no result.
    int wrong_first = -1;
    int wrong_second = -1;
    std::thread first([&] { wrong_first = threads_run_formulas(0); });
    std::thread second([&] { wrong_second = threads_run_formulas(1); });
    // Both joins must come before the counts are read, since the threads write them without a
    // lock.
    first.join();
    second.join();
    EXPECT_EQ(wrong_first, 0);
    EXPECT_EQ(wrong_second, 0);
}

TEST(ExpressionThreads, FirstUseGivesTheEmptyState)
{
    // A new thread is needed here because the test runner's own thread may already have used its
    // evaluator in an earlier test.
    std::thread(
        []
        {
            const expression_evaluator_state& state = expression_evaluator_shared();
            EXPECT_TRUE(state.error.view().empty());
            EXPECT_EQ(state.top, 0);
            // A wrong size ends the lambda here, before the loop looks at the entries.
            ASSERT_EQ(state.stack.size(), 32u);
            for (const expression_token& entry : state.stack)
            {
                EXPECT_EQ(entry.kind, expression_token_number);
                EXPECT_TRUE(entry.text.view().empty());
                EXPECT_EQ(entry.value, 0.0f);
            }
        })
        .join();
}

} // namespace
