/*
 * Tests how a state drains the queue of UI actions and what the base state does when nothing is
 * overridden. A recording state notes the actions it is handed and reacts to two of them, one by
 * queueing another action and one by requesting a state switch. The fixture owns the queue and the
 * switch, so a test can compare them before and after a drain.
 */
#include "game/states/c_game_state.h"

#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A state that records the actions it handles. Action 1 queues action 99 while the drain
// runs; action 2 asks for the simulation state.
class recording_state final : public c_game_state
{
public:
    recording_state() : c_game_state(nullptr, nullptr) {}

    void handle_ui_action(vx_platform*, c_application_data*, game_state_switch& state_switch,
                          game_to_logic_queue&, std::uint32_t action) override
    {
        // Recorded before the reactions, so handled shows the order in which actions arrived.
        handled.push_back(action);
        // The pointer is null unless a test sets it, so action 1 is an ordinary action in the
        // other tests.
        if (action == 1 && actions != nullptr)
        {
            actions->push_back(99);
        }
        if (action == 2)
        {
            state_switch.request(e_game_state_index::simulation);
        }
    }

    std::vector<std::uint32_t> handled;
    // Not owned. It must be the same queue that is being drained for action 99 to appear in that
    // pass.
    ui_action_queue* actions = nullptr;
};

class GameStateDrain : public ::testing::Test
{
protected:
    // The null platform and application data reach just the recording handler, which ignores them.
    void drain() { state.drain_ui_actions(nullptr, nullptr, state_switch, game_events, actions); }

    recording_state state;
    // Current and requested are equal, so no switch is pending at the start.
    game_state_switch state_switch{3, 3};
    game_to_logic_queue game_events;
    ui_action_queue actions;
};

TEST_F(GameStateDrain, EmptyQueueCallsNothingAndAllocatesNothing)
{
    drain();
    EXPECT_TRUE(state.handled.empty());
    EXPECT_EQ(actions.size(), 0u);
    EXPECT_EQ(actions.capacity(), 0u);
}

TEST_F(GameStateDrain, HandlesOldestFirstThenFreesTheBlock)
{
    for (std::uint32_t id : {5u, 7u, 2u, 6u})
    {
        actions.push_back(id);
    }
    ASSERT_GT(actions.capacity(), 0u);
    drain();
    // Action 6 still runs after action 2 has requested a switch: a request does not cut the drain
    // short.
    EXPECT_EQ(state.handled, (std::vector<std::uint32_t>{5, 7, 2, 6}));
    EXPECT_EQ(actions.size(), 0u);
    EXPECT_EQ(actions.capacity(), 0u);
    // Handlers reach the switch; the drain itself leaves it alone otherwise.
    EXPECT_EQ(state_switch.current, 3);
    EXPECT_EQ(state_switch.requested, 0);
}

TEST_F(GameStateDrain, ActionQueuedDuringTheDrainRunsInTheSamePass)
{
    state.actions = &actions;
    // A ring whose head is not at slot 0, so the appended action wraps around.
    for (std::uint32_t i = 0; i < 31; ++i)
    {
        actions.push_back(1000 + i);
    }
    // Thirty of the 31 entries leave again, so 1030 remains at the front and the head has moved
    // on.
    for (std::uint32_t i = 0; i < 30; ++i)
    {
        (void)actions.pop_front();
    }
    actions.push_back(1);
    actions.push_back(4);
    // Guards the setup: with the head at slot 0 the wrapped case would not be exercised.
    ASSERT_NE(actions.head(), 0u);
    drain();
    // Action 99 is appended behind 4, which was already waiting, so it comes last.
    EXPECT_EQ(state.handled, (std::vector<std::uint32_t>{1030, 1, 4, 99}));
    EXPECT_EQ(actions.size(), 0u);
    EXPECT_EQ(actions.capacity(), 0u);
}

// The null arguments show that the base versions use neither platform nor application data, so a
// derived state need override just what it handles.
TEST(GameState, BaseOperationsDoNothingAndAnswerFalse)
{
    c_game_state state(nullptr, nullptr);
    game_state_switch state_switch{0, 0};
    game_to_logic_queue game_events;
    logic_to_game_queue logic_events;

    state.on_enter(nullptr, nullptr, state_switch);
    state.update_frame(nullptr, nullptr, state_switch);
    state.update_tick(nullptr, nullptr, state_switch, game_events, logic_events);
    state.handle_ui_action(nullptr, nullptr, state_switch, game_events, 1);
    state.on_leave(nullptr, nullptr, state_switch);
    EXPECT_FALSE(state.on_char(state_switch, game_events, 'a'));
    EXPECT_FALSE(state.on_key(state_switch, game_events, 65, 1));
    EXPECT_FALSE(state.is_mouse_look_active());
    EXPECT_FALSE(state_switch.is_pending());
    EXPECT_EQ(game_events.size(), 0u);
    EXPECT_EQ(logic_events.size(), 0u);
}

TEST(GameState, RequestSpawningStateAsksForIndexThree)
{
    game_state_switch state_switch{0, 0};
    request_spawning_state(state_switch);
    EXPECT_EQ(state_switch.current, 0);
    EXPECT_EQ(state_switch.requested, 3);
    EXPECT_TRUE(state_switch.is_pending());

    // Asking for the current state is no switch.
    game_state_switch spawning{3, 3};
    request_spawning_state(spawning);
    EXPECT_FALSE(spawning.is_pending());
}

} // namespace
