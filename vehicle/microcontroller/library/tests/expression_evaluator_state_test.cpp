// The evaluator's scratch state: made on first use, one per thread.

#include "vehicle/microcontroller/library/expression_evaluator_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(ExpressionEvaluatorState, FirstUseGivesTheEmptyState)
{
    // A new thread guarantees a first use; the test's own thread may already have changed its
    // state. The ASSERT inside leaves only the lambda, and the join still follows.
    std::thread(
        []
        {
            expression_evaluator_state& state = expression_evaluator_shared();
            EXPECT_TRUE(state.text.view().empty());
            EXPECT_EQ(state.counter, 0u);
            ASSERT_EQ(state.tokens.size(), 32u);
            for (const expression_token_slot& slot : state.tokens)
            {
                EXPECT_EQ(slot.kind, 8u);
                EXPECT_TRUE(slot.text.view().empty());
                EXPECT_EQ(slot.value, 0u);
            }
        })
        .join();
}

TEST(ExpressionEvaluatorState, EachThreadHasItsOwnAndKeepsIt)
{
    expression_evaluator_state* here = &expression_evaluator_shared();
    here->counter = 5;
    expression_evaluator_state* there = nullptr;
    // 99 is neither the fresh 0 nor the 5 written above, so a lambda that failed to store its
    // reading would show.
    std::uint32_t seen_counter = 99;
    std::thread(
        [&]
        {
            there = &expression_evaluator_shared();
            seen_counter = there->counter;
        })
        .join();
    // Only the address is compared: the other state ended with its thread and must not be read
    // here.
    EXPECT_NE(here, there);
    EXPECT_EQ(seen_counter, 0u);
    EXPECT_EQ(&expression_evaluator_shared(), here);
    EXPECT_EQ(expression_evaluator_shared().counter, 5u);
}

} // namespace
