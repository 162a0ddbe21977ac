// The logic tick's order by role and pause state, single steps, the first tick and the wait list.

#include "game/logic/handle_forces.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "world/events/c_event_logic_to_game.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using call_list = std::vector<std::string>;

// Pops until the queue reports nothing left, so it both returns the type ids in queue order and
// empties the queue. Tests also call it just to throw away the events of earlier ticks.
std::vector<std::uint32_t> drain_types(logic_to_game_queue& queue)
{
    std::vector<std::uint32_t> types;
    vx_owned_ptr<c_event_logic_to_game> event;
    while (queue.pop(event))
    {
        types.push_back(event->get_type());
    }
    return types;
}

constexpr std::uint32_t currency = c_event_logic_to_game_set_currency_display::type_id;
constexpr std::uint32_t face_mask = c_event_logic_to_game_set_is_face_mask_visible::type_id;
constexpr std::uint32_t weather = c_event_logic_to_game_set_weather_ui::type_id;
constexpr std::uint32_t waves = c_event_logic_to_game_update_wave_data_ui::type_id;
constexpr std::uint32_t time_date = c_event_logic_to_game_set_time_and_date::type_id;
constexpr std::uint32_t handle = c_event_logic_to_game_set_handle_visible::type_id;
constexpr std::uint32_t trim = c_event_logic_to_game_set_trim_ui::type_id;

// The comparison with this list is exact, so an extra, missing or swapped call fails the test.
// "execute_physics_commands" stands twice on purpose: once between waiting for the old step and
// reading it back, and once between preparing the new step and the post-step call.
const call_list stepping_authority = {"run_scripts",
                                      "wait_physics_step",
                                      "execute_physics_commands",
                                      "read_back_physics",
                                      "apply_physics_results",
                                      "update_tooltips",
                                      "update_object_records authority",
                                      "world_tick",
                                      "prepare_physics_step",
                                      "execute_physics_commands",
                                      "post_physics_step",
                                      "tile_activity_step",
                                      "tree_update",
                                      "tile_and_tree_view_update",
                                      "after_step_updates",
                                      "set_listener",
                                      "test_listener_interior"};

// Same order as the authority list, but without "tile_activity_step" and "tree_update", and with
// "update_object_records" lacking its authority suffix. A change to the shared order has to be
// made in both lists.
const call_list stepping_client = {"run_scripts",
                                   "wait_physics_step",
                                   "execute_physics_commands",
                                   "read_back_physics",
                                   "apply_physics_results",
                                   "update_tooltips",
                                   "update_object_records",
                                   "world_tick",
                                   "prepare_physics_step",
                                   "execute_physics_commands",
                                   "post_physics_step",
                                   "tile_and_tree_view_update",
                                   "after_step_updates",
                                   "set_listener",
                                   "test_listener_interior"};

// A pause drops the scripts, the physics step and the world tick, while the tile, tree, view and
// listener calls go on. "place_sky_layer" is expected as a call of its own only here.
const call_list paused_authority = {"place_sky_layer", "tile_activity_step",
                                    "tree_update",     "tile_and_tree_view_update",
                                    "set_listener",    "test_listener_interior"};

// The saving indicator is the save supervisor's, not the logic's.
const std::vector<std::uint32_t> stepping_events = {currency,  face_mask, weather, waves,
                                                    time_date, handle,    handle,  trim};
// The stepping events without the currency display. The handle event comes twice because each tick
// reports on both hands.
const std::vector<std::uint32_t> paused_events = {face_mask, weather, waves, time_date, handle, handle, trim};

// The lists are held by pointer, so they must outlive the test cases. The ones used here are
// constants at namespace scope.
struct order_case
{
    const char* name;
    logic_role role;
    bool paused;
    const call_list* calls;
    const std::vector<std::uint32_t>* events;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages. Without it, the struct would be shown as raw bytes.
void PrintTo(const order_case& c, std::ostream* out)
{
    *out << c.name;
}

class LogicTickOrderTest : public ::testing::TestWithParam<order_case>
{
};

TEST_P(LogicTickOrderTest, CallsTheWorldAndPushesEventsInOrder)
{
    const order_case& c = GetParam();
    fake_world world;
    fake_session session;
    logic_to_game_queue events;
    c_game_logic logic(world, c.role);
    // Scripts are skipped until the session has started, so the "run_scripts" entry in the
    // stepping lists depends on this flag.
    logic.session_state().is_session_started = true;
    logic.presentation().state().is_simulation_paused = c.paused;
    // A fresh logic has posted no step yet. Marking one as pending lets the very first tick go
    // through the wait and read-back calls.
    world.step_pending = true;

    logic.tick(session, events, {});

    EXPECT_EQ(world.calls, *c.calls);
    EXPECT_EQ(drain_types(events), *c.events);
    // Stepping waits for the pending step and posts the next; paused leaves the old one pending.
    EXPECT_TRUE(world.step_pending);
}

// The last argument turns each case name into part of the test name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Roles, LogicTickOrderTest,
    ::testing::Values(order_case{"authority", {true, true}, false, &stepping_authority, &stepping_events},
                      order_case{"client", {false, false}, false, &stepping_client, &stepping_events},
                      order_case{"paused", {true, true}, true, &paused_authority, &paused_events}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so recorded calls, queued events and logic state
// never carry over from one test to the next. Within a test they pile up across ticks unless they
// are cleared or drained.
class LogicTickTest : public ::testing::Test
{
protected:
    void tick() { logic.tick(session, events, {}); }

    fake_world world;
    fake_session session;
    logic_to_game_queue events;
    // Declared after the world because its constructor takes the world, and members are built in
    // declaration order.
    c_game_logic logic{world, {true, true}};
};

// The view starts at the local character's eyes of each tick (a standing character's eyes are
// eye_height above its origin), so the camera follows the player as it moves.
TEST_F(LogicTickTest, TheViewFollowsTheLocalCharactersEyes)
{
    c_scene_object_character character;
    world.local = &character;
    // One logic visits the three places in turn, so a view that kept its first position would fail
    // at the second place.
    const vx_vec3d places[] = {{12.0, 3.0, -40.0}, {-250.5, -7.25, 1000.0}, {0.0, 0.0, 0.0}};
    for (const vx_vec3d& place : places)
    {
        character.transform.set_translation(place);
        tick();
        const vx_vec3d eye = logic.presentation().view().view_transform.translation();
        EXPECT_NEAR(eye.x, place.x, 1e-9);
        EXPECT_NEAR(eye.y, place.y + c_scene_object_character::eye_height, 1e-6);
        EXPECT_NEAR(eye.z, place.z, 1e-9);
        // Compared exactly, without a tolerance: the character must hold the very value the view
        // was given, not one worked out separately.
        EXPECT_EQ(character.logic_state.eye_position, eye);
    }
}

// Two ticks pin the order. With the session at 777, the first tick fills last_tick before the
// world tick reads it. With the session at 778, the world tick still sees 777, and the state holds
// 778 afterwards, so the update comes after the world tick.
TEST_F(LogicTickTest, FirstTickTakesLastTickFromTheNetworkTickAndTheWorldTickSeesIt)
{
    session.tick = 777;
    tick();
    EXPECT_EQ(world.last_world_tick.last_tick, 777u);
    EXPECT_EQ(logic.session_state().last_tick, 777u);
    session.tick = 778;
    tick();
    // The previous tick's value reaches the world tick; then it moves on.
    EXPECT_EQ(world.last_world_tick.last_tick, 777u);
    EXPECT_EQ(logic.session_state().last_tick, 778u);
}

TEST_F(LogicTickTest, DebugSingleStepRunsOnceAndClearsTheStepFlag)
{
    // Paused together with a requested step: one tick runs the world in spite of the pause.
    logic.presentation().state().is_scene_paused = true;
    logic.presentation().state().is_scene_step = true;
    tick();
    EXPECT_FALSE(logic.presentation().state().is_scene_step);
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "world_tick"), 1);
    // The single step is used up: the post-step work of the same tick does not run.
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "after_step_updates"), 0);
    // Cleared so that the counts below cover the second tick alone, which must neither run the
    // world nor wait for physics.
    world.calls.clear();
    tick();
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "world_tick"), 0);
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "wait_physics_step"), 0);
}

// The role decides whether the photo mode pause holds. The fixture's {true, true} logic still
// ticks the world once, while the {true, false} logic does not tick it but still updates the
// weather for the time of day.
TEST_F(LogicTickTest, PhotoModePauseStopsTheWorldExceptOnADedicatedServer)
{
    logic.presentation().state().is_photo_mode = true;
    logic.presentation().state().is_photo_mode_paused = true;
    tick();
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "world_tick"), 1);

    // A world of its own keeps the second logic's calls apart from those already recorded by the
    // fixture's world.
    fake_world host_world;
    c_game_logic host(host_world, {true, false});
    host.presentation().state().is_photo_mode = true;
    host.presentation().state().is_photo_mode_paused = true;
    host.tick(session, events, {});
    EXPECT_EQ(std::count(host_world.calls.begin(), host_world.calls.end(), "world_tick"), 0);
    EXPECT_EQ(std::count(host_world.calls.begin(), host_world.calls.end(), "update_weather_for_time_of_day"),
              1);
}

TEST_F(LogicTickTest, ScriptsRunOnlyOnceTheSessionStarted)
{
    tick();
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "run_scripts"), 0);
    logic.session_state().is_session_started = true;
    tick();
    // The calls are not cleared in between, so this count spans both ticks: none from the first,
    // one from the second.
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "run_scripts"), 1);
}

TEST_F(LogicTickTest, WaitTimeListKeepsTheNewest120)
{
    for (std::uint64_t i = 1; i <= 130; ++i)
    {
        // The wait time equals the tick number, so each stored sample tells which tick it came
        // from.
        world.wait_ns = i;
        tick();
        ASSERT_LE(logic.physics_rate_chooser().samples().size(), 120u);
    }
    // The first tick had no step to wait for; ticks 2 to 130 waited, the oldest 9 are gone.
    const vx_ring_array<std::uint64_t>& samples = logic.physics_rate_chooser().samples();
    // Ticks 2 to 130 give 129 samples. Dropping the 9 oldest, 2 to 10, leaves 11 at the front and
    // 130 at the back.
    EXPECT_EQ(samples.size(), 120u);
    EXPECT_EQ(samples.at(0), 11u);
    EXPECT_EQ(samples.back(), 130u);
}

// Fading from 1 to 0 over 2 ticks passes 0.5 on the first tick: 0.5 * 255 = 127.5, cut down to 127
// rather than rounded to 128. The second tick gives 0 and ends the fade.
TEST_F(LogicTickTest, FadeRunsToItsEndAndStops)
{
    logic.presentation().state().is_fading = true;
    logic.presentation().state().fade_from = 1.0f;
    logic.presentation().state().fade_to = 0.0f;
    logic.presentation().state().fade_ticks = 2;
    std::vector<std::uint8_t> alphas;
    // One tick more than the fade lasts, to prove that no further fade event follows the final
    // one.
    for (int i = 0; i < 3; ++i)
    {
        tick();
        vx_owned_ptr<c_event_logic_to_game> event;
        while (events.pop(event))
        {
            if (event->get_type() == c_event_logic_to_game_set_fade::type_id)
            {
                alphas.push_back(static_cast<c_event_logic_to_game_set_fade&>(*event).colour.a);
            }
        }
    }
    EXPECT_EQ(alphas, (std::vector<std::uint8_t>{127, 0}));
    EXPECT_FALSE(logic.presentation().state().is_fading);
}

// The step is 0.0025: 0.004 falls to 0.0015, and the next tick would give -0.001 but stops at
// exactly 0.
TEST_F(LogicTickTest, VolcanoShakeDecaysByAFixedStepEachTick)
{
    logic.presentation().state().camera_shake_volcano = 0.004f;
    tick();
    EXPECT_FLOAT_EQ(logic.presentation().state().camera_shake_volcano, 0.0015f);
    tick();
    EXPECT_EQ(logic.presentation().state().camera_shake_volcano, 0.0f);
    // Throws away the events of the first two ticks, so the count below sees only the tick that
    // started with no shake left.
    drain_types(events);
    tick();
    const auto types = drain_types(events);
    EXPECT_EQ(std::count(types.begin(), types.end(), c_event_logic_to_game_add_camera_shake::type_id), 0);
}

// Holds a handle in the second hand only (hand 1) and records nothing else.
class prompt_held_world final : public held_things_world
{
public:
    std::optional<held_movable> held_object(c_scene_object_character&) override { return std::nullopt; }
    void drop_held_object(c_scene_object_character&) override {}
    std::optional<held_handle> held_handle_of(c_scene_object_character&, std::uint32_t hand) override
    {
        if (hand != 1)
            return std::nullopt;
        held_handle handle;
        // Must stay equal to prompt_place, which the expected events are built from.
        handle.point = {12.5, 1.25, -3.0};
        return handle;
    }
    void release_hand(c_scene_object_character&, std::uint32_t) override {}
    void impulse_character(c_scene_object_character&, const vx_vec3&, const vx_vec3&, float) override {}
    void impulse_object(const held_movable&, const vx_vec3&, const vx_vec3&, float,
                        std::optional<float>) override
    {
    }
    void set_object_spin(const held_movable&, const vx_vec3&) override {}
    void impulse_vehicle_body(std::uint32_t, std::uint32_t, const vx_vec3&, const vx_vec3&, float) override {}
    std::uint32_t peer_count() override { return 0; }
    std::uint16_t peer_id(std::uint32_t) override { return 0; }
    void send(std::uint32_t, vx_owned_ptr<c_server_to_client_event>) override {}
};

// What the prompts say: hand, shown, and the place when a text event came first.
struct prompt_event
{
    std::int32_t hand;
    bool is_text;
    bool is_visible;
    vx_vec3d place;

    // Compares each member exactly, so fields that an event kind does not use need the same fixed
    // values in the found and the expected events.
    bool operator==(const prompt_event&) const = default;
};

void PrintTo(const prompt_event& e, std::ostream* out)
{
    *out << (e.is_text ? "text " : "visible ") << e.hand << (e.is_visible ? " shown" : "") << " ("
         << e.place.x << ", " << e.place.y << ", " << e.place.z << ")";
}

// Collects both prompt event kinds into one list, which keeps their order relative to each other.
// Other events are popped and dropped.
std::vector<prompt_event> drain_prompts(logic_to_game_queue& queue)
{
    std::vector<prompt_event> found;
    vx_owned_ptr<c_event_logic_to_game> event;
    while (queue.pop(event))
    {
        if (event->get_type() == c_event_logic_to_game_set_handle_text::type_id)
        {
            const auto& text = static_cast<const c_event_logic_to_game_set_handle_text&>(*event);
            // A text event has no visible flag, so false is stored. The visible event below
            // likewise gets a zero place.
            found.push_back({text.hand, true, false, text.world_position});
        }
        else if (event->get_type() == c_event_logic_to_game_set_handle_visible::type_id)
        {
            const auto& shown = static_cast<const c_event_logic_to_game_set_handle_visible&>(*event);
            found.push_back({shown.hand, false, shown.is_visible, {}});
        }
    }
    return found;
}

struct prompt_case
{
    const char* name;
    bool has_local;
    bool photo_mode;
    std::vector<prompt_event> expected;
};

void PrintTo(const prompt_case& c, std::ostream* out)
{
    *out << c.name;
}

// These values are exact in binary floating point, so they compare equal even after a conversion
// between float and double.
const vx_vec3d prompt_place{12.5, 1.25, -3.0};

class LogicHandPromptTest : public ::testing::TestWithParam<prompt_case>
{
};

// Hand 1 first: its handle's place, then shown; hand 0 holds nothing and is only hidden. Photo
// mode and a world without a local character (a dedicated server) hide both.
TEST_P(LogicHandPromptTest, TheGrabbedHandlesPlaceIsShownHandOneFirst)
{
    const prompt_case& c = GetParam();
    fake_world world;
    fake_session session;
    logic_to_game_queue events;
    prompt_held_world held;
    c_scene_object_character character;
    // The handle is held in every case, so when both prompts are hidden, the cause is photo mode
    // or the absent character and not an empty hand.
    world.held = &held;
    world.local = c.has_local ? &character : nullptr;
    c_game_logic logic(world, {false, false});
    logic.presentation().state().is_photo_mode = c.photo_mode;
    logic.tick(session, events, {});
    EXPECT_EQ(drain_prompts(events), c.expected);
}

// Holding yields three events: text and shown for hand 1, then hidden for hand 0. The hidden cases
// yield two, since a hidden prompt sends no text, and hand 1 still comes first.
INSTANTIATE_TEST_SUITE_P(
    Prompts, LogicHandPromptTest,
    ::testing::Values(
        prompt_case{"holding",
                    true,
                    false,
                    {{1, true, false, prompt_place}, {1, false, true, {}}, {0, false, false, {}}}},
        prompt_case{"photo_mode", true, true, {{1, false, false, {}}, {0, false, false, {}}}},
        prompt_case{"no_local_character", false, false, {{1, false, false, {}}, {0, false, false, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
