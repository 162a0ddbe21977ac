// The spawning state's phases over a world whose answers each case sets.

#include "game/states/running/c_game_state_spawning.h"
#include "net/messages/client_to_server_requests.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Answers the world gives and counters of what the state asked of it. The fixture owns the struct,
// so it outlives each state that make() creates, and assigning {} resets answers and counters
// together.
struct spawning_world_answers
{
    bool local_tile_loading = false;
    bool load_groups_pending = false;
    bool tiles_loading = false;
    bool look_chosen = false;
    int client_streaming_steps = 0;
    int placements = 0;
    int audio_holds = 0;
};

// The state owns this object, but it reads the fixture's struct through a reference, so a test can
// change an answer between two ticks and the next query sees it.
class answering_world final : public c_spawning_world
{
public:
    explicit answering_world(spawning_world_answers& answers) : m_answers(answers) {}

    void update_client_streaming() override { ++m_answers.client_streaming_steps; }
    [[nodiscard]] bool local_tile_loading() const override { return m_answers.local_tile_loading; }
    [[nodiscard]] bool load_groups_pending() const override { return m_answers.load_groups_pending; }
    [[nodiscard]] bool tiles_loading() const override { return m_answers.tiles_loading; }
    [[nodiscard]] bool local_look_chosen() const override { return m_answers.look_chosen; }
    void place_characters() override { ++m_answers.placements; }
    void hold_environment_audio() override { ++m_answers.audio_holds; }

private:
    spawning_world_answers& m_answers;
};

class SpawningState : public ::testing::Test
{
protected:
    // Creates a new state and enters it at once. Entry pushes a request and holds the environment
    // audio, so each call adds one of both; neither the request queue nor the answers are cleared
    // here.
    void make(bool authority, bool dedicated)
    {
        c_spawning_state_parts parts;
        parts.authority = authority;
        parts.dedicated_server = dedicated;
        parts.requests = &requests;
        parts.world = std::make_unique<answering_world>(answers);
        state = std::make_unique<c_game_state_spawning>(nullptr, nullptr, std::move(parts));
        state->on_enter(nullptr, nullptr, state_switch);
    }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            state->update_tick(nullptr, nullptr, state_switch, game_events, logic_events);
        }
    }
    // Ticks in phase 1 until the phase moves on, at most `limit`.
    int ticks_to_leave_phase_1(int limit)
    {
        int ticks = 0;
        // Checked before each tick, so the result is 0 if the phase is already another one, and
        // `limit` if the phase never moved. allow_spawn enters this phase without a tick, so
        // counting can start right after it.
        while (state->spawn_phase() == e_spawn_phase::waiting_for_world && ticks < limit)
        {
            tick();
            ++ticks;
        }
        return ticks;
    }
    // Empties the queue as it reads, so a later call shows only new requests.
    std::vector<std::uint32_t> request_types()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
        {
            types.push_back(request->type);
        }
        return types;
    }

    // Declared before `state` and so destroyed after it, as the world inside the state refers to
    // it.
    spawning_world_answers answers;
    c_client_to_server_request_queue requests;
    // `requested` starts at 3 and keeps that value until the state writes another, which is how
    // the tests see a handover.
    game_state_switch state_switch{3, 3};
    game_to_logic_queue game_events;
    logic_to_game_queue logic_events;
    std::unique_ptr<c_game_state_spawning> state;
};

constexpr auto waiting_to_spawn = c_client_to_server_request_notify_waiting_to_spawn::kind_id;

TEST_F(SpawningState, EntryAsksTheServerOnceAndWaitsForItsAnswer)
{
    make(true, true);
    EXPECT_EQ(request_types(), std::vector<std::uint32_t>{waiting_to_spawn});
    EXPECT_EQ(answers.audio_holds, 1);
    // Far more than the 30 ticks of the countdown, which must not run at all before the answer.
    tick(200);
    EXPECT_EQ(state->spawn_phase(), e_spawn_phase::waiting_for_server) << "no answer, no progress";
    EXPECT_EQ(state->countdown(), 30);
    EXPECT_EQ(state_switch.requested, 3);
}

TEST_F(SpawningState, TheAnswerMovesOnlyTheWaitingPhase)
{
    // The countdown starts at 30: one tick leaves 29, the 30th reaches 0 and moves on to placing,
    // and the 31st places and ends in done. A repeated answer must change neither phase nor
    // countdown, or a duplicate message would start the wait again.
    struct phase_case
    {
        int ticks_after_answer;
        e_spawn_phase phase;
        std::int32_t countdown;
    };
    // The answer comes again in each phase the first one led to.
    for (const phase_case& c :
         {phase_case{1, e_spawn_phase::waiting_for_world, 29},
          phase_case{30, e_spawn_phase::placing_characters, 0}, phase_case{31, e_spawn_phase::done, 0}})
    {
        SCOPED_TRACE(c.ticks_after_answer);
        state_switch = {3, 3};
        make(true, true);
        state->allow_spawn();
        tick(c.ticks_after_answer);
        ASSERT_EQ(state->spawn_phase(), c.phase);
        state->allow_spawn();
        EXPECT_EQ(state->spawn_phase(), c.phase);
        EXPECT_EQ(state->countdown(), c.countdown);
    }
}

TEST_F(SpawningState, PhaseOneLastsThirtyTicksAndHoldsWhileTheWorldLoads)
{
    // `hold` switches one answer on or off, so the same steps can first block the phase and then
    // free it.
    struct hold_case
    {
        const char* name;
        bool authority;
        void (*hold)(spawning_world_answers&, bool on);
        // Whether the hold keeps the phase at all on this process.
        bool holds;
    };
    // The last two blocking answers mirror each other: the local tile counts on a client, while
    // the last row shows that the authority ignores it and leaves after the usual 30 ticks.
    const hold_case cases[] = {
        {"nothing loading", true, [](spawning_world_answers&, bool) {}, false},
        {"a load group pending", true, [](spawning_world_answers& a, bool on) { a.load_groups_pending = on; },
         true},
        {"a streaming tile not simulating", true,
         [](spawning_world_answers& a, bool on) { a.tiles_loading = on; }, true},
        {"a client's tile not simulating", false,
         [](spawning_world_answers& a, bool on) { a.local_tile_loading = on; }, true},
        {"the local tile on the authority", true,
         [](spawning_world_answers& a, bool on) { a.local_tile_loading = on; }, false},
    };
    for (const hold_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the counters as well, which the streaming check at the end of the pass needs.
        answers = {};
        make(c.authority, c.authority);
        state->allow_spawn();
        c.hold(answers, true);
        // The limit of 100 lies well above 30, so reaching it means the phase was held and not
        // merely counting down.
        const int held_ticks = ticks_to_leave_phase_1(100);
        if (c.holds)
        {
            EXPECT_EQ(held_ticks, 100);
            EXPECT_EQ(state->countdown(), 0) << "the counter runs down while held";
            c.hold(answers, false);
            // The countdown ran out during the hold, so no new 30 ticks follow the release.
            EXPECT_EQ(ticks_to_leave_phase_1(100), 1) << "ready and counted down: the next tick goes on";
        }
        else
        {
            EXPECT_EQ(held_ticks, 30);
        }
        EXPECT_EQ(state->spawn_phase(), e_spawn_phase::placing_characters);
        // A client takes one streaming step per tick of this phase: 100 held ticks and the one
        // that leaves make 101. The authority takes none.
        EXPECT_EQ(answers.client_streaming_steps, c.authority ? 0 : held_ticks + 1);
    }
}

TEST_F(SpawningState, TheLastPhaseSendsAPlayerWithoutALookToTheWardrobeAndOthersToTheSimulation)
{
    // The look matters only where there is a local player: a dedicated server goes on to the
    // simulation either way, while the others go to the character editor without a look.
    struct handover_case
    {
        bool authority;
        bool dedicated;
        bool look_chosen;
        e_game_state_index requested;
    };
    for (const handover_case& c : {handover_case{true, true, false, e_game_state_index::simulation},
                                   handover_case{true, true, true, e_game_state_index::simulation},
                                   handover_case{true, false, true, e_game_state_index::simulation},
                                   handover_case{true, false, false, e_game_state_index::character_editor},
                                   handover_case{false, false, true, e_game_state_index::simulation},
                                   handover_case{false, false, false, e_game_state_index::character_editor}})
    {
        SCOPED_TRACE(std::to_string(c.authority) + std::to_string(c.dedicated) +
                     std::to_string(c.look_chosen));
        answers = {};
        answers.look_chosen = c.look_chosen;
        state_switch = {3, 3};
        make(c.authority, c.dedicated);
        state->allow_spawn();
        // 30 ticks of countdown and one for placing. The request to switch comes with the 32nd
        // tick.
        tick(31);
        ASSERT_EQ(state->spawn_phase(), e_spawn_phase::done);
        EXPECT_EQ(answers.placements, 1);
        EXPECT_EQ(state_switch.requested, 3) << "placing takes its own tick";
        tick();
        EXPECT_EQ(state_switch.requested, static_cast<std::int32_t>(c.requested));
        // Overwritten so that the next tick has to write it again; a state that asked only once
        // would leave 3 here.
        state_switch.requested = 3;
        tick();
        EXPECT_EQ(state_switch.requested, static_cast<std::int32_t>(c.requested)) << "written every tick";
        // Still 1 after two ticks in done, so the characters are not placed again while the switch
        // is pending.
        EXPECT_EQ(answers.placements, 1);
    }
}

TEST_F(SpawningState, ReenteringStartsOverWithANewRequest)
{
    make(true, true);
    state->allow_spawn();
    // More than the 31 ticks needed, so the state has been idling in done.
    tick(40);
    ASSERT_EQ(state->spawn_phase(), e_spawn_phase::done);
    (void)request_types();

    // The same object is entered again, so phase and countdown have to be reset by on_enter and
    // not by the constructor.
    state->on_enter(nullptr, nullptr, state_switch);
    EXPECT_EQ(state->spawn_phase(), e_spawn_phase::waiting_for_server);
    EXPECT_EQ(state->countdown(), 30);
    EXPECT_EQ(request_types(), std::vector<std::uint32_t>{waiting_to_spawn});
    // One from make() and one from the second entry.
    EXPECT_EQ(answers.audio_holds, 2);
}

// A client's tiles on their way in hold the spawn: added and not yet simulating, unless removed
// again. Without this a returning player was placed before its island loaded and fell through.
TEST(SpawningSceneWorld, TilesTheServerAddedHoldTheSpawnUntilTheySimulate)
{
    // With request 4, the states 0, 4 and 5 hold the spawn and state 1 does not. Request 0 or a
    // queued unload lifts the hold.
    struct tile_case
    {
        const char* what;
        std::int32_t request;
        std::uint32_t state;
        bool removed;
        bool loading;
    };
    const tile_case cases[] = {
        {"added, load not started", 4, 0, false, true},
        {"added, loading", 4, 4, false, true},
        {"added, state awaited", 4, 5, false, true},
        {"added and simulating", 4, 1, false, false},
        {"added, state awaited, removed again", 4, 5, true, false},
        {"told of, never added", 0, 0, false, false},
    };
    for (const tile_case& c : cases)
    {
        // A new scene for every row, so no tile is left over from the one before.
        c_scene scene(c_scene::without_workers);
        c_spawning_scene_world world(scene);
        // A scene without tiles has nothing to wait for.
        EXPECT_FALSE(world.tiles_loading()) << c.what;
        c_pseudo_data_tile* record = scene.tiles.create_tile(3, -2);
        ASSERT_NE(record, nullptr);
        record->request = c.request;
        record->state = c.state;
        // Queued after the record is filled in, so this row differs from the state 5 row above it
        // by the unload alone.
        if (c.removed)
            scene.tiles.queue_tile_unload(3, -2);
        EXPECT_EQ(world.tiles_loading(), c.loading) << c.what;
        // The made-up values are taken back before the scene is destroyed at the end of the pass.
        record->state = 0;
        record->request = 0;
    }
}

} // namespace
