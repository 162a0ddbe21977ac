// The logic's handling of the presentation's events: one row per type id, the placements, fade,
// photo mode and the death and bed notices.

#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/client_to_server_requests.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using effect_list = std::vector<std::string>;

// An id without an event class.
class unknown_event final : public c_event_game_to_logic
{
public:
    // Reports whatever id it is given, so the handler can be fed numbers for which no event class
    // is used here and be seen to ignore them.
    explicit unknown_event(std::uint32_t id) : m_id(id) {}
    [[nodiscard]] std::uint32_t get_type() const override { return m_id; }

private:
    std::uint32_t m_id;
};

// The stream's default format keeps six significant digits, so whole numbers print without
// decimals and the small rounding errors of float directions do not show in the expected strings.
std::string point(const vx_vec3d& p)
{
    std::ostringstream text;
    text << "(" << p.x << "," << p.y << "," << p.z << ")";
    return text.str();
}

// A request as its type and the fields the entries fill.
std::string request_text(c_client_to_server_request& request)
{
    // The casts are tried in turn and the first match adds its fields. A type not listed gives its
    // number alone, as in \"request 24\". An animal shows just kind and size, and a fish's kind is
    // reduced to whether it is below 43, so rows do not pin the animal's position or the fish's
    // exact kind.
    std::ostringstream text;
    text << "request " << request.type;
    if (auto* r = dynamic_cast<c_client_to_server_request_spawn_rogue_wave*>(&request))
        text << " " << point(r->position) << " " << r->magnitude;
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_whirlpool*>(&request))
        text << " " << point(r->position) << " " << r->magnitude;
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_meteor*>(&request))
        text << " " << point(r->position) << " " << r->magnitude;
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_tornado*>(&request))
        text << " " << point(r->position);
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_volcanic_eruption*>(&request))
        text << " " << point(r->position);
    else if (auto* r = dynamic_cast<c_client_to_server_request_teleport*>(&request))
        text << " " << point(r->position);
    else if (auto* r = dynamic_cast<c_client_to_server_request_debug_spawn_animal*>(&request))
        text << " kind " << r->kind << " size " << r->size;
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_creature*>(&request))
        text << " " << point(r->transform.translation()) << " kind " << r->kind << " size " << r->size;
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_fish*>(&request))
        text << " " << point(r->position) << " size " << r->size
             << (r->kind < 43 ? " species ok" : " species bad");
    else if (auto* r = dynamic_cast<c_client_to_server_request_spawn_emp*>(&request))
        text << " " << point(r->position) << " " << r->value << " " << r->radius << " " << r->value_b;
    else if (auto* r = dynamic_cast<c_client_to_server_request_debug_spawn_vehicle*>(&request))
        text << " " << point(r->transform.translation()) << " " << r->file_path.view();
    else if (auto* r = dynamic_cast<c_client_to_server_request_debug_spawn_character*>(&request))
        text << " " << point(r->transform.translation()) << " " << r->value_c << " " << r->value_a << " "
             << r->value_b << " " << r->flag << " " << r->item_type;
    else if (auto* r = dynamic_cast<c_client_to_server_request_set_sleep*>(&request))
        text << " " << r->is_asleep;
    return text.str();
}

// The logic's presentation state, printed field by field, so that a row lists what changed.
std::vector<std::pair<std::string, std::string>> state_of(const c_game_logic& l,
                                                          const c_scene_object_character& c)
{
    // Values become text so that flags, floats and integers can be compared and printed the same
    // way.
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    auto f = [](float v)
    {
        std::ostringstream text;
        text << v;
        return text.str();
    };
    // The order is the same on each call, because handle() compares two of these lists by index. A
    // field that is not listed here changes without showing up in a row. Slot 1 is watched because
    // the rig makes it the active one.
    return {{"is_simulation_paused", b(l.presentation().state().is_simulation_paused)},
            {"is_photo_mode", b(l.presentation().state().is_photo_mode)},
            {"is_photo_mode_paused", b(l.presentation().state().is_photo_mode_paused)},
            {"is_photo_mode_character", b(l.presentation().state().is_photo_mode_character)},
            {"is_roll_with_player", b(l.presentation().state().is_roll_with_player)},
            {"is_render_player", b(l.presentation().state().is_render_player)},
            {"is_cinematic_camera", b(l.presentation().view().is_cinematic_camera)},
            {"has_keypad_button", b(l.interaction().has_keypad_button())},
            {"is_map_minimised", b(l.presentation().view().is_map_minimised)},
            {"view_yaw", f(l.presentation().view().view_yaw)},
            {"vehicle_render_mode", std::to_string(l.presentation().state().vehicle_render_mode)},
            {"is_scene_paused", b(l.presentation().state().is_scene_paused)},
            {"is_scene_step", b(l.presentation().state().is_scene_step)},
            {"is_flying", b(l.presentation().state().is_flying)},
            {"character.is_photo_mode", b(c.logic_state.is_photo_mode)},
            {"character.target_look_yaw", f(c.logic_state.target_look_yaw)},
            {"character.slot_1", std::to_string(c.logic_state.inventory.slots[1].item)}};
}

void drain(logic_to_game_queue& events)
{
    // Each pop hands over one event and the next pop replaces it, so the loop ends with the queue
    // empty.
    vx_owned_ptr<c_event_logic_to_game> pushed;
    while (events.pop(pushed))
    {
    }
}

// Camera at (100, 50, 200) looking along +z; eye at (10, 20, 30); slot 1 active.
struct event_rig
{
    // Everything the rows' numbers are worked out from is set here; changing the camera, the eye
    // or the active slot changes expected strings throughout the table.
    event_rig()
    {
        character.logic_state.eye_position = {10.0, 20.0, 30.0};
        character.logic_state.inventory.active_index = 1;
        character.logic_state.object_id = 7;
        character.is_local_player = true;
        // The world keeps the addresses of this rig's character and record, which is why the rig
        // cannot be copied.
        world.local = &character;
        world.records.push_back(&record);
        logic.presentation().view().view_position = {100.0, 50.0, 200.0};
        // Starts set so that clearing it counts as a change; from false, the row for id 23 would
        // list nothing.
        logic.interaction().has_keypad_button() = true;
    }
    event_rig(const event_rig&) = delete;
    event_rig& operator=(const event_rig&) = delete;

    // What handling the event did: world calls, then requests, then logic-to-game events, then
    // changed state.
    effect_list handle(const c_event_game_to_logic& event)
    {
        // Taken before the event is handled, since effects on state are found by comparing with
        // this copy.
        const auto before = state_of(logic, character);
        // Leaves out calls and requests from earlier events. The event queue is not cleared here:
        // what a direct handle_game_event call left in it would be listed too.
        world.calls.clear();
        world.requests.clear();
        logic.presentation().handle_game_event(events, event);
        effect_list effects = world.calls;
        for (auto& request : world.requests)
            effects.push_back(request_text(*request));
        vx_owned_ptr<c_event_logic_to_game> pushed;
        // Popping to the end also empties the queue for the next call.
        while (events.pop(pushed))
            effects.push_back("event " + std::to_string(pushed->get_type()));
        const auto after = state_of(logic, character);
        for (std::size_t i = 0; i < after.size(); ++i)
        {
            // A value set to what it already was is not listed, so an effect on state needs a
            // starting value that differs.
            if (after[i].second != before[i].second)
                effects.push_back(after[i].first + "=" + after[i].second);
        }
        return effects;
    }

    fake_world world;
    // Built from the world, which therefore has to be declared before it. The second flag of the
    // role is the dedicated server one, off here.
    c_game_logic logic{world, logic_role{true, false}};
    logic_to_game_queue events;
    c_scene_object_character character;
    c_object_record record{7, vx_mat4d{}, dynamic_object_type_character};
};

// Inherits the rig, so tests use its members directly. Each test gets a new fixture and with it a
// new world, logic and queue.
class GameEventDispatch : public testing::Test, public event_rig
{
};

// Builds one event of the class with its fields set.
template <typename Event>
std::function<std::unique_ptr<c_event_game_to_logic>()> make(std::function<void(Event&)> fill = {})
{
    // Returns a builder rather than an event, so the same row can produce a fresh event each time
    // it is called. The fill function is copied into it; without one the event keeps its default
    // fields.
    return [fill]
    {
        auto event = std::make_unique<Event>();
        if (fill)
            fill(*event);
        return event;
    };
}

std::function<std::unique_ptr<c_event_game_to_logic>()> none(std::uint32_t id)
{
    // The same shape as make(), so that rows for ids without an effect sit in the one table.
    return [id] { return std::make_unique<unknown_event>(id); };
}

// One line of the table: the id, a builder for its event, and the effects in the order handle()
// lists them.
struct dispatch_row
{
    std::uint32_t id;
    std::function<std::unique_ptr<c_event_game_to_logic>()> event;
    effect_list effects;
};

// Written exactly as handle() writes an event, with the number taken from the class so the rows
// need no literal ids.
const std::string photo_event = "event " + std::to_string(c_event_logic_to_game_set_is_photo_mode::type_id);
const std::string analytics_event =
    "event " + std::to_string(c_event_logic_to_game_analytics_progress::type_id);
const std::string camera_ui_event =
    "event " + std::to_string(c_event_logic_to_game_set_camera_to_photo_mode_ui::type_id);
const std::string reset_ui_event =
    "event " + std::to_string(c_event_logic_to_game_reset_photo_mode_ui::type_id);
const std::string inventory_event =
    "event " + std::to_string(c_event_logic_to_game_update_inventory_ui::type_id);

// With the rig's camera and eye; waves high everywhere; an ocean tile at (2, 3).
std::vector<dispatch_row> dispatch_rows()
{
    // Places follow from the rig. From the eye at (10, 20, 30), the wave goes to 10 - 4000 = -3990
    // and a vehicle 5 m up and 10 m ahead to (10, 25, 40). From the camera at z = 200, the
    // whirlpool lies 250 m ahead at 450 and a ray without a hit ends 1000 m ahead at 1200; the
    // eruption takes the camera's own position.
    return {
        {0, none(0), {}},
        {1,
         make<c_event_game_to_logic_set_is_simulation_paused>([](auto& x) { x.is_paused = true; }),
         {"is_simulation_paused=1"}},
        {2, make<c_event_game_to_logic_save_scene>(), {"start_save ''"}},
        {3, none(3), {}},
        {4, make<c_event_game_to_logic_map_hover_request>(), {}},
        {5, none(5), {}},
        {6, none(6), {}},
        {7,
         make<c_event_game_to_logic_set_is_photo_mode>([](auto& x) { x.is_photo_mode = true; }),
         {photo_event, analytics_event, camera_ui_event, "is_photo_mode=1", "is_photo_mode_paused=1",
          "is_photo_mode_character=1", "character.is_photo_mode=1"}},
        {8,
         make<c_event_game_to_logic_set_photo_mode_camera_parameters>(
             [](auto& x)
             {
                 // Not among the fields state_of() prints, so the row lists the two flags alone.
                 x.field_of_view = 9.0f;
                 x.is_roll_with_player = 1;
                 x.is_render_player = 1;
             }),
         {"is_roll_with_player=1", "is_render_player=1"}},
        {9, none(9), {}},
        {10, make<c_event_game_to_logic_reset_photo_mode>(), {reset_ui_event, camera_ui_event}},
        {11, make<c_event_game_to_logic_toggle_photo_mode_paused>(), {"is_photo_mode_paused=1"}},
        {12,
         make<c_event_game_to_logic_set_is_roll_with_player>([](auto& x) { x.is_roll_with_player = true; }),
         {"is_roll_with_player=1"}},
        {13,
         make<c_event_game_to_logic_set_is_render_player>([](auto& x) { x.is_render_player = true; }),
         {"is_render_player=1"}},
        {14, make<c_event_game_to_logic_toggle_cinematic_camera>(), {"is_cinematic_camera=1"}},
        {15, make<c_event_game_to_logic_spawn_rogue_wave>(), {"request 56 (-3990,20,30) 1"}},
        {16, make<c_event_game_to_logic_spawn_whirlpool>(), {"request 58 (100,50,450) 1"}},
        {17, make<c_event_game_to_logic_spawn_tornado>(), {"ray_cast_closest", "request 59 (100,50,1200)"}},
        {18, make<c_event_game_to_logic_spawn_meteor>(), {"ray_cast_closest", "request 61 (100,50,1200) 1"}},
        {19, make<c_event_game_to_logic_spawn_volcanic_eruption>(), {"request 62 (100,50,200)"}},
        {20, make<c_event_game_to_logic_spawn_megalodon>(), {"request 35 kind 0 size 11"}},
        {21, make<c_event_game_to_logic_spawn_kraken>(), {"request 35 kind 4 size 1"}},
        {22,
         make<c_event_game_to_logic_key_action>(
             [](auto& x)
             {
                 // The map action pressed gives one event for the presentation and leaves the
                 // printed state as it was.
                 x.action = local_interaction::action_map;
                 x.state = 1;
             }),
         {"event " + std::to_string(c_event_logic_to_game_toggle_map::type_id)}},
        {23, make<c_event_game_to_logic_clear_keypad_button>(), {"has_keypad_button=0"}},
        {24, none(24), {}},
        {25,
         make<c_event_game_to_logic_set_map_minimised>([](auto& x) { x.is_minimised = true; }),
         {"is_map_minimised=1"}},
        {26, none(26), {}},
        {27, make<c_event_game_to_logic_set_audio_volumes>(), {"set_audio_volumes"}},
        {28, none(28), {}},
        {29,
         make<c_event_game_to_logic_set_camera_controller_status>(
             [](auto& x)
             {
                 x.camera_position = {100.0, 50.0, 200.0};
                 // One yaw drives both the view and the character's look, so 1.5 shows up twice.
                 // The pitch is not printed.
                 x.yaw = 1.5f;
                 x.pitch = 0.25f;
             }),
         {"view_yaw=1.5", "character.target_look_yaw=1.5"}},
        {30, none(30), {}},
        {31, none(31), {}},
        {32, none(32), {}},
        {33, none(33), {}},
        {34, none(34), {}},
        {35, make<c_event_game_to_logic_refresh_dev_network_ui>(), {}},
        {36, make<c_event_game_to_logic_unlock_islands>(), {"unlock_all_islands", "request 24"}},
        {37, make<c_event_game_to_logic_unlock_components>(), {"unlock_all_components"}},
        {38, none(38), {}},
        {39, none(39), {}},
        {40,
         make<c_event_game_to_logic_debug_set_vehicle_render_mode>([](auto& x) { x.mode = 3; }),
         {"vehicle_render_mode=3"}},
        {41,
         make<c_event_game_to_logic_debug_set_is_scene_paused>([](auto& x) { x.is_paused = true; }),
         {"is_scene_paused=1"}},
        {42, make<c_event_game_to_logic_debug_scene_step>(), {"is_scene_step=1"}},
        {43, make<c_event_game_to_logic_debug_reload_particles>(), {"reload_particles"}},
        {44, make<c_event_game_to_logic_debug_add_damage_raycast>(), {"add_debug_damage_rays"}},
        {45, make<c_event_game_to_logic_debug_ignite_tree>(), {"ignite_nearest_tree 100"}},
        {46, make<c_event_game_to_logic_debug_extinguish_all_trees>(), {"extinguish_all_trees"}},
        {47, none(47), {}},
        {48,
         make<c_event_game_to_logic_debug_spawn_vehicle>([](auto& x) { x.file_name = "vehicles/a.xml"; }),
         {"request 33 (10,25,40) vehicles/a.xml"}},
        {49,
         make<c_event_game_to_logic_debug_spawn_character>(
             [](auto& x)
             {
                 // The request prints value_c, value_a, value_b, flag and item_type in that order,
                 // so the outfit 7 comes second, this flag fourth and the equipment 9 last.
                 x.is_male = 1;
                 x.outfit = 7;
                 x.equipment = 9;
             }),
         {"request 34 (10,20,35) 0 7 4242 1 9"}},
        {50,
         make<c_event_game_to_logic_debug_spawn_dynamic_object>([](auto& x) { x.kind = 2; }),
         {"create_object_record 2"}},
        {51,
         make<c_event_game_to_logic_debug_spawn_animal>(
             [](auto& x)
             {
                 x.kind = 1;
                 // The event's count arrives as the request's size.
                 x.count = 2.0f;
             }),
         {"request 35 kind 1 size 2"}},
        {52,
         make<c_event_game_to_logic_debug_spawn_creature>(
             [](auto& x)
             {
                 // The offsets add to a base 5 m up and 5 m ahead of the eye: 10 + 1, 20 + 5 + 2
                 // and 30 + 5 + 3 give (11, 27, 38).
                 x.kind = 2;
                 x.x = 1.0f;
                 x.y = 2.0f;
                 x.z = 3.0f;
                 x.count = 4.0f;
             }),
         {"request 36 (11,27,38) kind 2 size 4"}},
        {53, make<c_event_game_to_logic_debug_spawn_fish>(), {"request 37 (10,30,35) size 1 species ok"}},
        {54, make<c_event_game_to_logic_spawn_emp>(), {"request 63 (10,20,30) 1200 100 200"}},
        {55,
         make<c_event_game_to_logic_debug_toggle_flying>([](auto& x) { x.is_flying = false; }),
         {"request 22 (100,50,200)"}},
        {56, none(56), {}},
        {57, make<c_event_game_to_logic_debug_physics_snapshot>(), {"request_physics_snapshot"}},
        {58, none(58), {}},
        {59, make<c_event_game_to_logic_spawn_addon_location>(), {"spawn_addon_location"}},
        {60, make<c_event_game_to_logic_clear_radiation>(), {"clear_radiation", "request 94"}},
        {61,
         make<c_event_game_to_logic_give_equipment>(
             [](auto& x)
             {
                 // Lands in slot 1 because the rig makes that slot active, and the inventory
                 // display is told by an event.
                 x.item_type = 5;
                 x.amount = 1.0f;
             }),
         {inventory_event, "character.slot_1=5"}},
        {62,
         make<c_event_game_to_logic_set_drill_speed>([](auto& x) { x.speed = 2.0f; }),
         {"set_drill_speed"}},
        {63, make<c_event_game_to_logic_oil_spill>(), {"add_oil 200"}},
        {64, none(64), {}},
        {1000, none(1000), {}},
    };
}

TEST_F(GameEventDispatch, EveryTypeIdDoesWhatItsRowSays)
{
    const std::vector<dispatch_row> rows = dispatch_rows();
    // Every class of the family has its row.
    for (e_game_to_logic_event id : game_to_logic_event_types)
    {
        // A row counts only if the event it builds reports the row's own id, so an id paired with
        // another event's class is not accepted.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const dispatch_row& row) {
                                    return row.id == static_cast<std::uint32_t>(id) &&
                                           row.event()->get_type() == row.id;
                                }))
            << static_cast<std::uint32_t>(id);
    }
    for (const dispatch_row& row : rows)
    {
        // Each row from the same starting state.
        event_rig rig;
        // The megalodon and kraken rows need an ocean tile to be placed in; without one they send
        // nothing.
        rig.world.ocean_tile = vx_vec2i{2, 3};
        // Waves this high let the whirlpool's first candidate pass, which fixes its row at 250 m
        // ahead.
        rig.world.wave_scale = [](const vx_vec3d&) { return 1.0f; };
        EXPECT_EQ(rig.handle(*row.event()), row.effects) << "type id " << row.id;
    }
}

TEST_F(GameEventDispatch, TwoPhotoModePauseTogglesCancel)
{
    // Both starting values are tried because a handler that merely set the flag would pass for one
    // of them.
    for (const bool start : {false, true})
    {
        logic.presentation().state().is_photo_mode_paused = start;
        c_event_game_to_logic_toggle_photo_mode_paused toggle;
        logic.presentation().handle_game_event(events, toggle);
        logic.presentation().handle_game_event(events, toggle);
        EXPECT_EQ(logic.presentation().state().is_photo_mode_paused, start);
    }
}

TEST_F(GameEventDispatch, KindsPlacedAtTheEyeDoNothingWithoutALocalCharacter)
{
    world.local = nullptr;
    // With a tile present, the missing character is the one reason left for the sea monsters not
    // to appear.
    world.ocean_tile = vx_vec2i{2, 3};
    for (const dispatch_row& row : dispatch_rows())
    {
        // The ids whose events are placed at the eye or act on the local character. Camera-based
        // ones such as the tornado are left out, since they can work without a character.
        const bool needs_character =
            row.id == 15 || row.id == 20 || row.id == 21 || (row.id >= 48 && row.id <= 54) || row.id == 61;
        if (needs_character)
        {
            EXPECT_EQ(handle(*row.event()), effect_list{}) << "type id " << row.id;
        }
    }
}

TEST_F(GameEventDispatch, FlyingOnSendsNothing)
{
    // Switching on changes the state and sends no request, while the table's row for switching off
    // sends a teleport to the camera's position.
    c_event_game_to_logic_debug_toggle_flying event;
    event.is_flying = true;
    EXPECT_EQ(handle(event), effect_list{"is_flying=1"});
}

TEST_F(GameEventDispatch, RogueWaveGoesFourKilometresUpwind)
{
    struct wind_case
    {
        vx_vec3 wind;
        vx_vec3d expected;
    };
    // Only the wind's horizontal direction counts, not its strength: 0.3 along z gives 30 - 4000 =
    // -3970, and -0.6 along x gives 10 + 4000 = 4010. Calm, purely vertical or NaN wind falls back
    // to a wind along +x, hence 10 - 4000 = -3990.
    for (const wind_case& c :
         {wind_case{{0.0f, 0.0f, 0.0f}, {-3990.0, 20.0, 30.0}},
          wind_case{{0.0f, 5.0f, 0.0f}, {-3990.0, 20.0, 30.0}},
          wind_case{{0.0f, 0.0f, 0.3f}, {10.0, 20.0, -3970.0}},
          wind_case{{-0.6f, 0.0f, 0.0f}, {4010.0, 20.0, 30.0}},
          wind_case{{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f}, {-3990.0, 20.0, 30.0}}})
    {
        world.wind = c.wind;
        // The event is handled directly here and not through handle(), so the last case's request
        // has to be removed by hand.
        world.requests.clear();
        c_event_game_to_logic_spawn_rogue_wave event;
        logic.presentation().handle_game_event(events, event);
        ASSERT_EQ(world.requests.size(), 1u);
        // A cast to a reference throws on another request type, which fails the test instead of
        // reading the wrong fields.
        auto& request = dynamic_cast<c_client_to_server_request_spawn_rogue_wave&>(*world.requests[0]);
        EXPECT_NEAR(request.position.x, c.expected.x, 1e-3);
        EXPECT_NEAR(request.position.y, c.expected.y, 1e-3);
        EXPECT_NEAR(request.position.z, c.expected.z, 1e-3);
    }
}

TEST_F(GameEventDispatch, TornadoAndMeteorTakeTheHitOrTheRaysEnd)
{
    c_event_game_to_logic_spawn_tornado tornado;
    c_event_game_to_logic_spawn_meteor meteor;
    // No hit is set up yet, so the position is the end of the ray: 200 + 1000 = 1200.
    EXPECT_EQ(handle(tornado), (effect_list{"ray_cast_closest", "request 59 (100,50,1200)"}));
    // The check sits inside the fake's callback because the ray's two ends are seen nowhere else
    // in the test.
    world.ray_hit = [](const vx_vec3d& from, const vx_vec3d& to) -> std::optional<vx_vec3d>
    {
        // The segment runs 1000 m along the camera's forward axis.
        EXPECT_DOUBLE_EQ(from.distance(to), 1000.0);
        return vx_vec3d(100.0, 50.0, 700.0);
    };
    EXPECT_EQ(handle(tornado), (effect_list{"ray_cast_closest", "request 59 (100,50,700)"}));
    EXPECT_EQ(handle(meteor), (effect_list{"ray_cast_closest", "request 61 (100,50,700) 1"}));
}

TEST_F(GameEventDispatch, WhirlpoolSearchesFifteenCandidates)
{
    // Looking up and along +z: the first candidate keeps the height, then 500 m steps flat.
    logic.presentation().view().view_rotation.set_column(2, {0.0f, 0.6f, 0.8f});
    // 250 m along (0, 0.6, 0.8) is 150 m up and 200 m ahead, so the first candidate is (100, 200,
    // 400).
    const vx_vec3d first(100.0, 50.0 + 150.0, 200.0 + 200.0);
    c_event_game_to_logic_spawn_whirlpool event;

    // Candidates lie at z = 400, 900 and 1400. Just the third passes 1399 and gets 0.3, which is
    // enough, while 0.2 at the first two is not.
    world.wave_scale = [&](const vx_vec3d& at) { return at.z > first.z + 999.0 ? 0.3f : 0.2f; };
    EXPECT_EQ(handle(event), effect_list{"request 58 " + point({100.0, first.y, first.z + 1000.0}) + " 1"});
    // The tolerance absorbs the float rounding of the 0.6 in the view direction.
    EXPECT_NEAR(world.wave_samples.front().y, first.y, 1e-3);

    // Deep terrain under the second candidate accepts it without waves.
    world.wave_scale = [](const vx_vec3d&) { return 0.0f; };
    // The first candidate at z = 400 has ground at -10, too shallow; the second at 900 has -60 and
    // is taken.
    world.terrain = [&](const vx_vec3d& at) -> std::optional<float>
    { return at.z > first.z + 1.0 ? std::optional<float>(-60.0f) : std::optional<float>(-10.0f); };
    EXPECT_EQ(handle(event), effect_list{"request 58 " + point({100.0, first.y, first.z + 500.0}) + " 1"});

    // An empty function means no terrain height, and the waves are still zero, so neither test can
    // accept a candidate.
    world.terrain = {};
    // handle() clears calls and requests but not the samples, which have piled up from the two
    // searches above.
    world.wave_samples.clear();
    // After the last candidate fails the search gives up without a request.
    EXPECT_EQ(handle(event), effect_list{});
    EXPECT_EQ(world.wave_samples.size(), 15u);

    // Looking straight down: the step falls back to +x.
    logic.presentation().view().view_rotation.set_column(2, {0.0f, -1.0f, 0.0f});
    world.wave_samples.clear();
    (void)handle(event);
    // Stops the test here if the search was cut short, since the next line indexes the second
    // sample.
    ASSERT_EQ(world.wave_samples.size(), 15u);
    // A vertical view has no horizontal part to take a direction from, so without the fallback the
    // candidates would not move apart in a defined direction.
    EXPECT_NEAR(world.wave_samples[1].x - world.wave_samples[0].x, 500.0, 1e-6);
}

TEST_F(GameEventDispatch, SeaMonstersLandWithinTheirOceanTile)
{
    // A negative coordinate shows that the tile index is scaled with its sign: tile (2, -3) is
    // centred on x = 2000, z = -3000.
    world.ocean_tile = vx_vec2i{2, -3};
    // The place within the tile may vary from one event to the next, so the bounds are checked
    // over many spawns.
    for (int i = 0; i < 50; ++i)
    {
        c_event_game_to_logic_spawn_megalodon megalodon;
        c_event_game_to_logic_spawn_kraken kraken;
        world.requests.clear();
        logic.presentation().handle_game_event(events, megalodon);
        logic.presentation().handle_game_event(events, kraken);
        ASSERT_EQ(world.requests.size(), 2u);
        for (auto& request : world.requests)
        {
            // The position is read from the request itself, because request_text() leaves it out
            // for animals.
            auto& animal = dynamic_cast<c_client_to_server_request_debug_spawn_animal&>(*request);
            const vx_vec3d at = animal.transform.translation();
            EXPECT_EQ(at.y, -20.0);
            // Within 400 m of the centre, that is x from 1600 to 2400 and z from -3400 to -2600,
            // well inside a tile 1000 m wide.
            EXPECT_LE(std::abs(at.x - 2000.0), 400.0);
            EXPECT_LE(std::abs(at.z + 3000.0), 400.0);
        }
    }
    // Without an ocean tile there is nowhere to put the animal, and no request goes out.
    world.ocean_tile.reset();
    world.requests.clear();
    c_event_game_to_logic_spawn_kraken kraken;
    logic.presentation().handle_game_event(events, kraken);
    EXPECT_TRUE(world.requests.empty());
}

TEST_F(GameEventDispatch, AudioVolumesClampTheMainSource)
{
    struct volume_case
    {
        std::array<float, 5> in;
        std::array<float, 3> out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Inputs two and three become the first two outputs; the third is input one times input four,
    // held to 0 to 1. So 0.5 * 0.8 gives 0.4, 3 * 2 gives 1 and -1 * 2 gives 0. The fifth input
    // has no effect on these three, and NaN turns into 0.
    for (const volume_case& c : {volume_case{{0.5f, 0.2f, 0.3f, 0.8f, 9.0f}, {0.2f, 0.3f, 0.4f}},
                                 volume_case{{3.0f, 0.2f, 0.3f, 2.0f, 0.0f}, {0.2f, 0.3f, 1.0f}},
                                 volume_case{{-1.0f, 0.2f, 0.3f, 2.0f, 0.0f}, {0.2f, 0.3f, 0.0f}},
                                 volume_case{{nan, nan, 0.3f, 2.0f, 0.0f}, {0.0f, 0.3f, 0.0f}}})
    {
        c_event_game_to_logic_set_audio_volumes event;
        event.volumes = c.in;
        logic.presentation().handle_game_event(events, event);
        // NaN equals nothing, so one that got through to the world would fail these comparisons.
        EXPECT_FLOAT_EQ(world.volumes[0], c.out[0]);
        EXPECT_FLOAT_EQ(world.volumes[1], c.out[1]);
        EXPECT_FLOAT_EQ(world.volumes[2], c.out[2]);
    }
}

TEST_F(GameEventDispatch, GivenEquipmentTakesTheActiveOrTheFirstSlot)
{
    c_event_game_to_logic_give_equipment event;
    event.item_type = 7;
    event.amount = 0.5f;
    event.uses = 3;
    // Away from the rig's slot 1, to show that the active index is followed.
    character.logic_state.inventory.active_index = 4;
    logic.presentation().handle_game_event(events, event);
    EXPECT_EQ(character.logic_state.inventory.slots[4].item, 7);
    EXPECT_EQ(character.logic_state.inventory.slots[4].uses, 3);
    // With a large item held, the same event goes to slot 0 although slot 4 is still the active
    // one.
    character.logic_state.has_large_item = true;
    logic.presentation().handle_game_event(events, event);
    EXPECT_EQ(character.logic_state.inventory.slots[0].item, 7);

    // An item type outside the item table changes nothing and announces nothing.
    for (const std::int32_t bad : {-1, 79, 100000})
    {
        // The gifts before this left their inventory events in the queue, and the pop at the end
        // of the loop must find it empty.
        drain(events);
        event.item_type = bad;
        // A full copy, so that a change to any slot or to the active index would show in the
        // comparison.
        const c_character_inventory before = character.logic_state.inventory;
        logic.presentation().handle_game_event(events, event);
        EXPECT_EQ(character.logic_state.inventory, before);
        vx_owned_ptr<c_event_logic_to_game> pushed;
        EXPECT_FALSE(events.pop(pushed));
    }
}

TEST_F(GameEventDispatch, ASpawnVehicleFromThisMachineChecksItsPath)
{
    c_event_game_to_logic_debug_spawn_vehicle event;
    // Selects a file from this machine's own folder, in contrast to the table's row, where the
    // path goes into the request as it is.
    event.folder = 1;
    // A path that climbs out of its folder is refused before the file is read: not even the read
    // call is recorded.
    event.file_name = "../../etc/passwd";
    EXPECT_EQ(handle(event), effect_list{});
    event.file_name = "vehicles/mine.xml";
    // The read is the whole effect in this rig; no spawn request comes with it.
    EXPECT_EQ(handle(event), effect_list{"read_user_file vehicles/mine.xml"});
}

struct fade_case
{
    float from;
    float to;
    std::uint32_t ticks;
    std::uint8_t alpha;
};

TEST_F(GameEventDispatch, AFadeAnnouncesItsFirstValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fade of 0 ticks starts at its target, so 1 to 0 gives alpha 0 at once, while 1 tick or
    // more starts at the from value. That value is held to 0 to 1 and scaled by 255 with the
    // fraction dropped: 0.5 gives 127, 7 gives 255, and NaN gives 0.
    for (const fade_case& c :
         {fade_case{1.0f, 0.0f, 0, 0}, fade_case{1.0f, 0.0f, 1, 255}, fade_case{1.0f, 0.0f, 120, 255},
          fade_case{0.0f, 1.0f, 60, 0}, fade_case{0.5f, 1.0f, 60, 127}, fade_case{7.0f, 0.0f, 60, 255},
          fade_case{nan, 1.0f, 60, 0}})
    {
        logic.presentation().start_fade(events, c.from, c.to, c.ticks);
        vx_owned_ptr<c_event_logic_to_game> pushed;
        // One event is taken per fade, so the queue is empty again before the next case.
        ASSERT_TRUE(events.pop(pushed));
        auto& fade = dynamic_cast<c_event_logic_to_game_set_fade&>(*pushed);
        EXPECT_EQ(fade.colour.a, c.alpha) << c.from << " " << c.ticks;
        // Holds for the fade of 0 ticks as well, which is still marked as running after it has
        // been started.
        EXPECT_TRUE(logic.presentation().state().is_fading);
        EXPECT_EQ(logic.presentation().state().fade_ticks, c.ticks);
    }
}

TEST_F(GameEventDispatch, LeavingPhotoModeWithoutACharacterAnnouncesOnlyTheMode)
{
    // Compared with the table's row for entering, the camera event and both character flags drop
    // out.
    world.local = nullptr;
    c_event_game_to_logic_set_is_photo_mode on;
    on.is_photo_mode = true;
    EXPECT_EQ(handle(on),
              (effect_list{photo_event, analytics_event, "is_photo_mode=1", "is_photo_mode_paused=1"}));
    c_event_game_to_logic_set_is_photo_mode off;
    // The event's flag is false by default. Leaving is announced, but no analytics event goes with
    // it.
    EXPECT_EQ(handle(off), (effect_list{photo_event, "is_photo_mode=0"}));
    // Paused stays as entering set it.
    EXPECT_TRUE(logic.presentation().state().is_photo_mode_paused);
}

TEST_F(GameEventDispatch, CameraStatusLeavesTheLookAloneInPhotoMode)
{
    // Outside photo mode the same event also turns the character's look, as the table's row for id
    // 29 shows.
    logic.presentation().state().is_photo_mode = true;
    c_event_game_to_logic_set_camera_controller_status event;
    event.yaw = 2.0f;
    EXPECT_EQ(handle(event), effect_list{"view_yaw=2"});
}

const std::string death_event = "event " + std::to_string(c_event_logic_to_game_set_is_death_screen::type_id);
const std::string bed_event = "event " + std::to_string(c_event_logic_to_game_set_is_in_bed::type_id);
const std::string resume_event =
    "event " + std::to_string(c_event_logic_to_game_set_resume_save_name::type_id);

// The server role and the rogue save's settings, with the effects expected when the death screen
// opens.
struct death_case
{
    const char* name;
    bool dedicated;
    bool rogue;
    const char* rogue_name;
    effect_list effects;
};

class DeathScreen : public GameEventDispatch, public testing::WithParamInterface<death_case>
{
};

TEST_P(DeathScreen, DeletesOnlyAPlainRogueSaveOffADedicatedServer)
{
    const death_case& c = GetParam();
    // A logic of its own, since the rig's has a fixed role. It works on the same world and fills
    // the same queue.
    c_game_logic local_logic(world, logic_role{true, c.dedicated});
    world.rogue_mode = c.rogue;
    world.rogue_name = c.rogue_name;
    world.calls.clear();
    local_logic.presentation().set_death_screen(&character, true, events);
    // World calls come first and events after them, whatever their order in time.
    effect_list effects = world.calls;
    vx_owned_ptr<c_event_logic_to_game> pushed;
    while (events.pop(pushed))
        effects.push_back("event " + std::to_string(pushed->get_type()));
    EXPECT_EQ(effects, c.effects);
    // Opening the death screen moves the character to the third-person view, and closing it below
    // moves it back.
    EXPECT_EQ(character.logic_state.third_person_view, 1);
    // A second call with the same value does nothing.
    local_logic.presentation().set_death_screen(&character, true, events);
    EXPECT_FALSE(events.pop(pushed));
    local_logic.presentation().set_death_screen(&character, false, events);
    // The first event after closing is the death event itself, so no resume name is announced
    // ahead of it.
    ASSERT_TRUE(events.pop(pushed));
    EXPECT_EQ(pushed->get_type(), c_event_logic_to_game_set_is_death_screen::type_id);
    EXPECT_EQ(character.logic_state.third_person_view, 0);
}

// A save is deleted only in rogue mode, off a dedicated server and under a plain name. With
// \"../x\" or an empty name the deletion is skipped while the resume name event still goes out.
// The case names end up in the test names, so they keep to letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeathScreen,
    testing::Values(death_case{"NotRogue", false, false, "run", {death_event}},
                    death_case{
                        "RogueDeletes", false, true, "run", {"delete_save run", resume_event, death_event}},
                    death_case{"RogueOnADedicatedServer", true, true, "run", {death_event}},
                    death_case{"RogueNameClimbsOut", false, true, "../x", {resume_event, death_event}},
                    death_case{"RogueNameEmpty", false, true, "", {resume_event, death_event}}),
    [](const testing::TestParamInfo<death_case>& info) { return std::string(info.param.name); });

TEST_F(GameEventDispatch, DeathScreenCapsTheBleedOutOfAPlayerAndGetsOutOfBed)
{
    c_game_logic client(world, logic_role{false, false});
    // The record is the only store of the bleed-out timer.
    c_object_record record;
    // Above the cap, so that the cut to 301 can be seen.
    record.pseudo_incapacitated_ticks = 900;
    character.owner_record = &record;
    // Puts the player to bed first; the events and requests this causes are dropped so that the
    // checks see the death screen's effects alone.
    client.presentation().set_in_bed(true, &character, events);
    drain(events);
    world.requests.clear();
    client.presentation().set_death_screen(&character, true, events);
    EXPECT_EQ(record.pseudo_incapacitated_ticks, 301);
    EXPECT_FALSE(client.presentation().state().is_in_bed);
    ASSERT_EQ(world.requests.size(), 1u);
    // The one request is the sleep request with its flag off: opening the death screen gets the
    // player up.
    EXPECT_EQ(request_text(*world.requests[0]), "request 49 0");
}

TEST_F(GameEventDispatch, InBedSendsTheSleepRequestOnlyOnAChange)
{
    struct bed_step
    {
        bool in_bed;
        bool with_character;
        effect_list effects;
    };
    logic.presentation().view().is_cinematic_camera = true;
    // The steps run in order on one logic, each from the state the last one left. Going to bed
    // without a character does nothing, so the third step is still a change. Lying down sends
    // events but no request; getting up adds the sleep request with 0. Repeating either is silent.
    for (const bed_step& step :
         {bed_step{false, true, {}}, bed_step{true, false, {}},
          bed_step{true, true, {bed_event, analytics_event}}, bed_step{true, true, {}},
          bed_step{false, true, {"request 49 0", bed_event, analytics_event}}, bed_step{false, true, {}}})
    {
        world.requests.clear();
        logic.presentation().set_in_bed(step.in_bed, step.with_character ? &character : nullptr, events);
        effect_list effects;
        for (auto& request : world.requests)
            effects.push_back(request_text(*request));
        vx_owned_ptr<c_event_logic_to_game> pushed;
        while (events.pop(pushed))
            effects.push_back("event " + std::to_string(pushed->get_type()));
        EXPECT_EQ(effects, step.effects);
    }
    // Set before the first step, so the bed steps have switched it off along the way.
    EXPECT_FALSE(logic.presentation().view().is_cinematic_camera);
}

} // namespace
