/*
 * Tests when the application state runs a server tick and what it does when the game state
 * changes. The tick tests put a variable in place of the clock, call step_session and read how far
 * server_tick_count moved; a second group runs the same driver under the server's main loop, where
 * ticks cost time on a shared fake clock. The switch tests plug in a provider whose states write
 * their calls to a log, then request an index, call switch_state and compare the log and the event
 * queue. Network roles live outside the objects, so tests that set them do so before building a
 * state and reset them afterwards.
 */
#include "engine/core/tests/case_name.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"
#include "server/app/c_server_loop.h"
#include "settings/c_application_data.h"
#include "settings/tests/app_test_support.h"
#include "world/events/c_event_game_to_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// ---- tick driver on a fake clock ---------------------------------------------------------------

struct driver_case
{
    std::uint32_t rate;
    // The milliseconds that must be exceeded, not merely reached, before a tick runs. 60 ticks a
    // second give 1000 / 60 = 16 whole milliseconds; rate 0 is expected to behave as one tick a
    // second.
    std::uint32_t period;
    // After a long stall: the ticks run one per call at the same time (the backlog, cut to two
    // periods or 100 ms, worked off), and how many milliseconds later the next one is due.
    std::uint32_t ticks_after_stall;
    // At rate 60 the backlog is cut to 100 ms and six ticks take 6 * 16 = 96 of it. The 4 ms left
    // need 13 more to pass 16.
    std::uint32_t next_due_ms;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// driver_case.
void PrintTo(const driver_case& c, std::ostream* out)
{
    *out << "rate " << c.rate;
}

class ApplicationStateGameDriver : public ::testing::TestWithParam<driver_case>
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        // Without authority no server tick runs, so the roles are set before the state is built
        // and stepped.
        set_network_roles(true, true);
        c_application_state_game_parts parts;
        parts.clock = [this] { return m_time; };
        m_state = std::make_unique<c_application_state_game>(std::move(parts));
        m_state->set_tick_rate(GetParam().rate);
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    // Ticks run by one call at this time.
    std::uint64_t ticks_at(std::uint32_t time)
    {
        m_time = time;
        const std::uint64_t before = m_state->server_tick_count();
        m_state->step_session();
        return m_state->server_tick_count() - before;
    }

    // Near the wrap of the 32-bit clock, so the unsigned differences are exercised.
    static constexpr std::uint32_t start = 0xFFFFFF00u;
    // This is 256 ms before the wrap: start + 5000 comes out as 4744, and only an unsigned 32-bit
    // subtraction still gives 5000 ms elapsed.
    std::uint32_t m_time = start;
    std::unique_ptr<c_application_state_game> m_state;
};

// The comparison is strict: at rate 60 an elapsed 16 ms runs nothing and 17 ms runs one tick.
TEST_P(ApplicationStateGameDriver, OnePeriodRunsNoTickOneMoreMillisecondRunsOne)
{
    const std::uint32_t period = GetParam().period;
    m_state->last_tick_time = start;
    EXPECT_EQ(ticks_at(start + period), 0u);
    EXPECT_EQ(ticks_at(start + period + 1), 1u);
    // last_tick_time moves on by one period, not up to the clock, so the extra millisecond counts
    // towards the next tick and the rate does not drift.
    EXPECT_EQ(m_state->last_tick_time, start + period);
}

TEST_P(ApplicationStateGameDriver, AStallGivesOneTickPerCallAndNoBurst)
{
    const std::uint32_t period = GetParam().period;
    m_state->last_tick_time = start;
    const std::uint32_t after_stall = start + 5000;
    std::uint32_t ran = 0;
    // The clock stands still while the calls repeat, so each tick takes one period off the
    // backlog: at rate 60 it goes 100, 84, 68, 52, 36, 20 and then 4, which is too little. At rate
    // 0 the cut is at 2000 ms, and one tick leaves exactly 1000, which is not more than the
    // period. The bound of 1000 ends the loop should the backlog never shrink.
    for (std::uint64_t ticks = ticks_at(after_stall); ticks != 0 && ran < 1000; ticks = ticks_at(after_stall))
    {
        ASSERT_EQ(ticks, 1u) << "never more than one tick per call";
        ++ran;
    }
    EXPECT_EQ(ran, GetParam().ticks_after_stall);
    // The next one is owed once the rest of a period has passed.
    const std::uint32_t due = after_stall + GetParam().next_due_ms;
    EXPECT_EQ(ticks_at(due - 1), 0u);
    EXPECT_EQ(ticks_at(due), 1u);
    // The tick before left 1 ms over, so nothing is owed now; one period later 1 + period has
    // passed, which is enough again.
    EXPECT_EQ(ticks_at(due), 0u);
    // Then the regular cadence.
    EXPECT_EQ(ticks_at(due + period), 1u);
}

// total_playtime counts calls of step_session, not ticks: ten calls add ten at each rate.
TEST_P(ApplicationStateGameDriver, EveryCallCountsPlaytimeTicksOrNot)
{
    const std::int32_t before = m_state->scene().game_data().total_playtime;
    for (std::uint32_t i = 0; i < 10; ++i)
    {
        (void)ticks_at(start + i);
    }
    EXPECT_EQ(m_state->scene().game_data().total_playtime, before + 10);
}

// unpaced_ticks bypasses the elapsed-time test: five calls at one unchanged time give five ticks.
TEST_P(ApplicationStateGameDriver, UnpacedEveryCallRunsOneTickWhateverTheTime)
{
    m_state->unpaced_ticks = true;
    m_state->last_tick_time = start;
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ticks_at(start), 1u) << i;
    }
    EXPECT_EQ(ticks_at(start + 5000), 1u) << "no backlog after a stall";
    EXPECT_EQ(ticks_at(start + 5000), 1u);
}

// The larger limit applies to the backlog: two periods (2000 ms) at rate 0, but 100 ms at the
// others, where two periods are only 32 and 2 ms.
const driver_case driver_cases[] = {{0, 1000, 1, 1}, {60, 16, 6, 13}, {1000, 1, 99, 1}};

// The rate becomes part of the test's name, and names must be unique in a suite, so two rows
// cannot share a rate.
INSTANTIATE_TEST_SUITE_P(Rates, ApplicationStateGameDriver, ::testing::ValuesIn(driver_cases),
                         [](const auto& info) { return "Rate" + std::to_string(info.param.rate); });

// The main loop and the tick driver together, on one fake clock: a tick that takes its time now
// and then (the loop then runs its next frames at once to make up the grid) costs no tick.
struct uneven_ticks_case
{
    // Used unchanged as the test's name, so it may hold only letters and digits.
    const char* name;
    // Milliseconds each tick takes, in turn.
    std::vector<std::uint32_t> tick_ms;
};

void PrintTo(const uneven_ticks_case& c, std::ostream* out)
{
    *out << c.name;
}

// The shared clock moves when the loop sleeps and when a tick takes its time, so thousands of
// iterations finish without real waiting.
class ApplicationStateGameMainLoop : public ::testing::TestWithParam<uneven_ticks_case>
{
protected:
    class clock final : public c_server_loop_clock
    {
    public:
        std::uint64_t now_ms() override { return time; }
        void sleep_ms(std::uint32_t ms) override { time += ms; }
        std::uint64_t time = 5000;
    };

    // Each iteration runs the driver; a tick advances the clock by its share of the plan.
    class hooks final : public c_server_loop_hooks
    {
    public:
        hooks(clock& time, c_application_state_game& state, const std::vector<std::uint32_t>& plan)
            : m_time(time), m_state(state), m_plan(plan)
        {
        }
        void iterate() override
        {
            const std::uint64_t before = m_state.server_tick_count();
            m_state.step_session();
            // An iteration without a tick moves neither the clock nor the plan, so the plan's
            // entries stay matched to ticks and not to iterations.
            if (m_state.server_tick_count() != before)
            {
                m_time.time += m_plan[m_next++ % m_plan.size()];
            }
        }
        void second_passed(std::uint32_t) override {}
        void periodic_save() override {}
        void panel_moment(std::uint64_t) override {}

    private:
        clock& m_time;
        c_application_state_game& m_state;
        const std::vector<std::uint32_t>& m_plan;
        std::size_t m_next = 0;
    };

    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    static constexpr std::uint64_t iterations = 3000;
    struct loop_run
    {
        std::uint64_t elapsed_ms = 0;
        std::uint64_t ticks = 0;
    };
    // `iterations` steps of the loop over a game at 60 ticks a second whose ticks take the plan's
    // times in turn; `period_ms` is the ticks' period and the loop's grid (0: the usual).
    static loop_run run_loop(const std::vector<std::uint32_t>& plan, std::uint32_t period_ms = 0)
    {
        // Declared first and so destroyed last: the state's clock function, the hooks and the loop
        // all refer to it.
        clock time;
        c_application_state_game_parts parts;
        // The driver's clock has 32 bits and the loop's 64. From 5000 on, a run of about 48000 ms
        // stays far below the wrap, so both show the same number.
        parts.clock = [&time] { return static_cast<std::uint32_t>(time.time); };
        c_application_state_game state(std::move(parts));
        state.set_tick_rate(60);
        // The ticks' period here and the loop's grid below have to agree; otherwise one iteration
        // would no longer stand for one tick.
        state.tick_period_ms = period_ms;
        hooks loop_hooks(time, state, plan);
        c_server_loop loop(time, loop_hooks, 0, true, period_ms != 0 ? period_ms : c_server_loop::frame_ms);
        const std::uint64_t start_ms = time.time;
        for (std::uint64_t i = 0; i < iterations; ++i)
        {
            loop.step();
        }
        return {time.time - start_ms, state.server_tick_count()};
    }
};

// The plans average 11.2, 13.5 and 6.9 ms a tick, all below 16, so the short ticks make up for the
// long ones. The 3000 iterations may take at most 3004 * 16 = 48064 ms and may lose at most two
// ticks.
TEST_P(ApplicationStateGameMainLoop, EveryIterationRunsATickWhenTheTicksFitOnAverage)
{
    const loop_run run = run_loop(GetParam().tick_ms);
    // The loop keeps its 16 ms grid; the ticks keep pace with it (62.5 a second).
    EXPECT_LE(run.elapsed_ms, (iterations + 4) * c_server_loop::frame_ms);
    // After a 40 ms tick the next iterations follow closer than 16 ms apart. They still find a
    // tick due, because the driver owes the time that passed meanwhile.
    EXPECT_GE(run.ticks + 2, iterations);
}

// The test aid's shorter period, for the loop and the ticks alike: one tick per iteration of its
// grid, so game time runs 16/6 times as fast as usual and no faster.
TEST_F(ApplicationStateGameMainLoop, AShorterTickPeriodRunsOneTickPerIterationOfItsGrid)
{
    // Four ticks take 23 ms against a grid of 4 * 6 = 24, so they just fit on average.
    const loop_run run = run_loop({1, 1, 1, 20}, 6);
    EXPECT_LE(run.elapsed_ms, (iterations + 4) * 6);
    // The lower bound, 2996 * 6 = 17976 ms, catches a loop that runs ahead of its grid.
    EXPECT_GE(run.elapsed_ms, (iterations - 4) * 6);
    EXPECT_GE(run.ticks + 2, iterations);
    EXPECT_LE(run.ticks, iterations);
}

// Each long tick overruns the grid but stays below the 100 ms backlog limit; a plan with ticks
// beyond that limit could lose some for good.
const uneven_ticks_case uneven_ticks_cases[] = {
    {"EveryFifthTakes40Ms", {4, 4, 4, 4, 40}},
    {"EveryFourthTakes45Ms", {3, 3, 3, 45}},
    {"EveryTenthTakes60Ms", {1, 1, 1, 1, 1, 1, 1, 1, 1, 60}},
};

INSTANTIATE_TEST_SUITE_P(Plans, ApplicationStateGameMainLoop, ::testing::ValuesIn(uneven_ticks_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// After the reset the process has no authority, so even four elapsed seconds owe no tick.
TEST(ApplicationStateGameDriverRoles, ANonAuthorityRunsNoServerTick)
{
    network_roles_reset_for_tests();
    std::uint32_t time = 1000;
    c_application_state_game_parts parts;
    parts.clock = [&time] { return time; };
    c_application_state_game state(std::move(parts));
    // Moved on after construction, so that a count of zero comes from the role and not from a
    // clock that stood still.
    time = 5000;
    state.step_session();
    EXPECT_EQ(state.server_tick_count(), 0u);
}

// ---- switch_state -------------------------------------------------------------------------------

using call_log = std::vector<std::string>;

// Logs its enter and leave calls, and whether the update thread still ran at the leave.
class recording_state final : public c_game_state
{
public:
    // The provider that passes the owner on is made before the application state exists. The
    // fixture's pointer is therefore held by reference and read at the leave, not copied here.
    recording_state(std::string name, call_log& log, const c_application_state_game* const& owner)
        : c_game_state(nullptr, nullptr), m_name(std::move(name)), m_log(log), m_owner(owner)
    {
    }

    void on_enter(vx_platform*, c_application_data*, game_state_switch&) override
    {
        m_log.push_back("enter " + m_name);
    }
    void on_leave(vx_platform*, c_application_data*, game_state_switch&) override
    {
        // Asked inside on_leave, since the log must show the thread at that very moment. A null
        // owner, as in the test that builds its own state, counts as no thread.
        const bool thread = m_owner != nullptr && m_owner->update_thread_running();
        m_log.push_back("leave " + m_name + (thread ? " (thread running)" : ""));
    }
    bool on_char(game_state_switch&, game_to_logic_queue&, std::uint32_t character) override
    {
        m_log.push_back("char " + m_name + " " + std::to_string(character));
        return true;
    }

private:
    std::string m_name;
    call_log& m_log;
    const c_application_state_game* const& m_owner;
};

class recording_provider final : public c_game_state_provider
{
public:
    recording_provider(call_log& log, bool with_mission_editor, const c_application_state_game* const& owner)
        : m_log(log), m_with_mission_editor(with_mission_editor), m_owner(owner)
    {
    }

    std::unique_ptr<c_game_state> make_state(e_game_state_index index, c_resource_manager_deferred&,
                                             c_resource_manager_deferred&) override
    {
        // Looked up by the enum's numeric value, so the order must follow e_game_state_index; a
        // state added there needs a name here, or the lookup runs past the end.
        static const char* const names[] = {"simulation", "vehicle editor", "character editor", "spawning",
                                            "mission editor"};
        // Null is a legal answer for this state, and the switch then has to go on without a
        // current one.
        if (index == e_game_state_index::mission_editor && !m_with_mission_editor)
        {
            return nullptr;
        }
        return std::make_unique<recording_state>(names[static_cast<int>(index)], m_log, m_owner);
    }
    bool simulation_running() const override { return false; }
    bool player_list_refresh_requested() const override { return false; }
    void handle_game_event(c_event_game_to_logic&) override {}
    void handle_logic_event(c_event_logic_to_game&) override {}
    std::int32_t spawn_phase() const override { return phase; }

    // With 3 an authority's key input is accepted; the input test also tries 0 and 2, where it is
    // refused.
    std::int32_t phase = 3;

private:
    call_log& m_log;
    bool m_with_mission_editor;
    const c_application_state_game* const& m_owner;
};

class ApplicationStateGameSwitch : public ::testing::Test
{
protected:
    // Ends in spawning with the queue and the log empty, so a test sees only what its own steps
    // cause.
    void build(bool with_mission_editor = true)
    {
        c_application_state_game_parts parts;
        parts.states = std::make_unique<recording_provider>(m_log, with_mission_editor, m_owner);
        // Taken before parts is moved away. The application state owns the provider, so this
        // pointer is of use only while m_state lives.
        m_provider = parts.states.get();
        parts.log = &m_console;
        m_state = std::make_unique<c_application_state_game>(std::move(parts));
        // Filled in before the first switch, so the recording states can ask their owner from the
        // first leave on.
        m_owner = m_state.get();
        // Five different values, so that a wrong slot muted or two slots swapped would show.
        m_application.preferences.volumes = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
        m_state->build(nullptr, m_application);
        // The build's own volumes event, and the first switch (to spawning).
        m_state->switch_state(nullptr, m_application);
        drop_events();
        m_log.clear();
    }

    void drop_events()
    {
        vx_owned_ptr<c_event_game_to_logic> event;
        while (m_state->game_to_logic_events.pop(event))
        {
        }
    }

    // The volumes of the one event the switch queued.
    std::array<float, audio_volume_count> switch_to(e_game_state_index index)
    {
        m_state->state_switch().request(index);
        m_state->switch_state(nullptr, m_application);
        vx_owned_ptr<c_event_game_to_logic> event;
        EXPECT_TRUE(m_state->game_to_logic_events.pop(event));
        EXPECT_EQ(m_state->game_to_logic_events.size(), 0u);
        // EXPECT_TRUE does not stop the function, so an absent or foreign event is caught here,
        // before the downcast. The ASSERT macros cannot be used, as they return without a value.
        if (!event || event->get_type() != c_event_game_to_logic_set_audio_volumes::type_id)
        {
            ADD_FAILURE() << "no volumes event";
            return {};
        }
        return static_cast<c_event_game_to_logic_set_audio_volumes&>(*event).volumes;
    }

    // The log, the console and the owner pointer come before m_state and so are destroyed after
    // it, since the application state and its recording states refer to them.
    call_log m_log;
    captured_log m_console;
    c_game_state_provider* m_provider = nullptr;
    c_application_data m_application;
    const c_application_state_game* m_owner = nullptr;
    std::unique_ptr<c_application_state_game> m_state;
};

TEST_F(ApplicationStateGameSwitch, BuildLeavesNoStateAndTheFirstSwitchEntersSpawning)
{
    // A state of its own, because the fixture's build() would already have made the first switch
    // and cleared the log.
    c_application_state_game_parts parts;
    parts.states = std::make_unique<recording_provider>(m_log, true, m_owner);
    c_application_state_game state(std::move(parts));
    state.build(nullptr, m_application);
    EXPECT_EQ(state.current_state(), nullptr);
    // No request was made, so the build itself must have left spawning as the state to enter.
    state.switch_state(nullptr, m_application);
    EXPECT_EQ(m_log, (call_log{"enter spawning"}));
    EXPECT_EQ(state.current_state(), state.game_state(e_game_state_index::spawning));
}

TEST_F(ApplicationStateGameSwitch, LeavesThenEntersThenQueuesVolumesMutedOutsideTheSimulation)
{
    build();
    // Otherwise entering the simulation would start the thread, and the last check here expects
    // none.
    m_state->use_update_thread = false;
    const std::array<float, audio_volume_count> editor = switch_to(e_game_state_index::vehicle_editor);
    EXPECT_EQ(m_log, (call_log{"leave spawning", "enter vehicle editor"}));
    // Slots 1 and 2 (0.8 and 0.7) are silenced, the others pass unchanged. The preferences
    // themselves must stay as they are, since the switch to the simulation brings both values
    // back.
    EXPECT_EQ(editor, (std::array<float, audio_volume_count>{0.9f, 0.0f, 0.0f, 0.6f, 0.5f}));
    EXPECT_EQ(m_application.view_flags[2], 1u);

    const std::array<float, audio_volume_count> simulation = switch_to(e_game_state_index::simulation);
    EXPECT_EQ(simulation, (std::array<float, audio_volume_count>{0.9f, 0.8f, 0.7f, 0.6f, 0.5f}));
    EXPECT_EQ(m_application.view_flags[2], 0u);
    EXPECT_FALSE(m_state->update_thread_running());
}

// Requesting the state that is already current must also queue no second volumes event.
TEST_F(ApplicationStateGameSwitch, TheSameIndexMakesNoCall)
{
    build();
    m_state->state_switch().request(e_game_state_index::spawning);
    m_state->switch_state(nullptr, m_application);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_state->game_to_logic_events.size(), 0u);
}

TEST_F(ApplicationStateGameSwitch, AMissingMissionEditorLeavesNoCurrentState)
{
    build(false);
    (void)switch_to(e_game_state_index::mission_editor);
    EXPECT_EQ(m_log, (call_log{"leave spawning"}));
    EXPECT_EQ(m_state->current_state(), nullptr);
    // The index follows the request although no state was made, so a valid index does not mean
    // that current_state() is non-null. The volumes event is queued even then, as switch_to
    // checks.
    EXPECT_EQ(m_state->current_state_index(), static_cast<std::int32_t>(e_game_state_index::mission_editor));
}

TEST_F(ApplicationStateGameSwitch, TheSimulationRunsTheUpdateThreadAndStopsItBeforeLeaving)
{
    build();
    m_state->state_switch().request(e_game_state_index::simulation);
    m_state->switch_state(nullptr, m_application);
    EXPECT_TRUE(m_state->update_thread_running());
    m_state->state_switch().request(e_game_state_index::spawning);
    m_state->switch_state(nullptr, m_application);
    EXPECT_FALSE(m_state->update_thread_running());
    // The plain "leave simulation" proves the order: with the thread still running at on_leave,
    // the entry would end in "(thread running)".
    EXPECT_EQ(m_log, (call_log{"leave spawning", "enter simulation", "leave simulation", "enter spawning"}));
}

// On an authority the phase decides whether a key reaches the current state; without authority
// even phase 0 lets it through.
TEST_F(ApplicationStateGameSwitch, TheAuthorityTakesNoKeyInputBeforeItsOwnPlayerSpawned)
{
    struct input_case
    {
        bool authority;
        std::int32_t phase;
        bool taken;
    };
    for (const input_case& c : {input_case{true, 0, false}, input_case{true, 2, false},
                                input_case{true, 3, true}, input_case{false, 0, true}})
    {
        SCOPED_TRACE(std::to_string(c.authority) + " phase " + std::to_string(c.phase));
        // The roles of the previous case are cleared first, and build() then works under the new
        // ones.
        network_roles_reset_for_tests();
        set_network_roles(c.authority, false);
        build();
        static_cast<recording_provider&>(*m_provider).phase = c.phase;
        m_state->on_char('e');
        // The character is logged as its number, so 'e' appears as 101; a refused key leaves the
        // log empty.
        EXPECT_EQ(m_log, c.taken ? call_log{"char spawning 101"} : call_log{});
        m_state.reset();
    }
    network_roles_reset_for_tests();
}

TEST_F(ApplicationStateGameSwitch, ADedicatedServerRefusesTheEditorStatesWithOneLine)
{
    set_network_roles(true, true);
    for (const e_game_state_index editor :
         {e_game_state_index::vehicle_editor, e_game_state_index::character_editor,
          e_game_state_index::mission_editor})
    {
        SCOPED_TRACE(static_cast<int>(editor));
        build();
        // The console keeps its text from one round to the next, so only what is added from here
        // on is compared, and that must be the single warning.
        const std::size_t before = m_console.text().size();
        EXPECT_FALSE(m_state->use_update_thread) << "the ticks stay on the main thread";
        m_state->state_switch().request(editor);
        m_state->switch_state(nullptr, m_application);
        EXPECT_TRUE(m_log.empty()) << "no leave, no enter";
        EXPECT_EQ(m_state->current_state_index(), static_cast<std::int32_t>(e_game_state_index::spawning));
        // The refused request is dropped, so the next switch does not try it and warn again.
        EXPECT_FALSE(m_state->state_switch().is_pending());
        EXPECT_EQ(m_console.text().substr(before), "[WARNING] Game state " +
                                                       std::to_string(static_cast<int>(editor)) +
                                                       " is not available on a dedicated server\n");
        m_state.reset();
    }
    network_roles_reset_for_tests();
}

TEST_F(ApplicationStateGameSwitch, BuildAsksTheSoundBankForBothDoorSounds)
{
    build();
    EXPECT_STREQ(m_state->door_sound_a.c_str(), c_application_state_game::door_sound_a_file);
    EXPECT_STREQ(m_state->door_sound_b.c_str(), c_application_state_game::door_sound_b_file);
    // Two entries and no more, so a further sound requested during the build has to be counted
    // here.
    EXPECT_EQ(m_state->scene().sound_bank().file_names.size(), 2u);
}

// build() emptied the queue, so the first event popped comes from queue_save_scene, and the
// failing second pop shows there was just one.
TEST_F(ApplicationStateGameSwitch, SaveSceneQueuesOneSaveEvent)
{
    build();
    m_state->queue_save_scene();
    vx_owned_ptr<c_event_game_to_logic> event;
    ASSERT_TRUE(m_state->game_to_logic_events.pop(event));
    EXPECT_EQ(event->get_type(), c_event_game_to_logic_save_scene::type_id);
    EXPECT_FALSE(m_state->game_to_logic_events.pop(event));
}

} // namespace
