// The simulation state's handling of logic events on a recording presentation: what each event
// stores, raises and asks of the presentation; the map labels and popups with their bounds; the
// interactable label's rows; the placement of world labels.

#include "definitions/text_table.h"
#include "engine/core/vx_log_output.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/tests/recording_presentation.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Keeps the lines that the state logs, so that a test can count them and look into their text.
// Nothing in the fixture clears the list, so it covers a whole test, however often SetUp runs.
class line_sink final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Drives handle_logic_event() on a real state and reads the outcome from the recorder, the two
// queues, the log and the state's fields. SetUp doubles as a reset inside a test, so it has to
// work on a fixture that already holds a state.
class SimulationEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        text_table_fill_builtin();
        // A table row that turns on infinite_money expects no currency call at all. Without the
        // reset here, that setting would still be on for the rows after it.
        game_settings_reset_for_tests();
        network_roles_reset_for_tests();
        (void)set_network_roles(false, false);
        // When the table test calls SetUp again, the old state has to go before the logic world it
        // points to, and the logic world before the scene it refers to. The assignment to scene
        // below destroys the old scene, so nothing may still refer to it by then.
        state.reset();
        logic_world.reset();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        auto recorder = std::make_unique<recording_presentation>();
        // Points ui at the new recorder. After a second SetUp the former one has gone with its
        // state, so a copy of the old pointer must not be kept across the call.
        ui = recorder.get();
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.role = logic_role{true, true};
        parts.saves = &saves;
        parts.requests = &requests;
        parts.log = &log;
        parts.presentation = std::move(recorder);
        state = std::make_unique<c_game_state_simulation>(&resources, nullptr, std::move(parts));
        state->component_debug_flags.set_count(c_game_state_simulation::component_type_count);
        for (std::uint8_t& flag : state->component_debug_flags)
            flag = 0;
    }
    // Puts back what is shared by the whole process, so that tests of other fixtures do not start
    // with settings or roles changed here.
    void TearDown() override
    {
        game_settings_reset_for_tests();
        network_roles_reset_for_tests();
    }

    // The event is passed as a plain reference and not as const, because a handler may take its
    // payload away; the map test checks that it does.
    void handle(c_event_logic_to_game& event)
    {
        state->handle_logic_event(nullptr, &application, nullptr, game_events, event);
    }
    // Builds an event with its defaults, lets the caller set the fields that matter and handles
    // it. The event lives just for the call, so a test that wants to look at it afterwards has to
    // use the overload above.
    template <typename Event, typename Fill>
    void handle(Fill&& fill)
    {
        Event event;
        fill(event);
        // Event cannot be deduced from an argument, so this call goes to the overload above and
        // does not recurse.
        handle(event);
    }
    // Empties the queue as it reads. The table test depends on that, since SetUp builds a new
    // state but leaves the queues as they are.
    std::vector<std::uint32_t> game_event_types()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_event_game_to_logic> event;
        while (game_events.pop(event))
            types.push_back(event->get_type());
        return types;
    }
    std::vector<std::uint32_t> request_types()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
            types.push_back(request->type);
        return types;
    }

    // The members above the scene are not rebuilt by SetUp, so they carry over from row to row.
    // They also outlive the state, which was given pointers to several of them.
    line_sink log;
    c_application_data application;
    c_resource_manager_deferred resources;
    c_save_supervisor saves;
    c_client_to_server_request_queue requests;
    game_to_logic_queue game_events;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    recording_presentation* ui = nullptr;
};

using calls = std::vector<std::string>;
using ids = std::vector<std::uint32_t>;

// One row of the table. The calls, events and requests are compared whole and in order, while
// check looks at what leaves no trace in them, such as a field of the state.
struct event_case
{
    const char* name;
    // A factory and not a finished event, so the event is made when its row runs, after the state
    // has been rebuilt and prepared.
    std::function<vx_owned_ptr<c_event_logic_to_game>()> make;
    std::function<void(c_game_state_simulation&, recording_presentation&)> before;
    calls expected_calls;
    ids expected_events;
    ids expected_requests;
    std::function<void(c_game_state_simulation&, c_application_data&)> check;
};

// Wraps a fill function into a factory. The fill is copied into the closure, so it can outlive the
// expression that made it, and a new event is made on each call and returned through its base
// type.
template <typename Event, typename Fill>
std::function<vx_owned_ptr<c_event_logic_to_game>()> make(Fill fill)
{
    return [fill]
    {
        auto event = vx_make_owned<Event>();
        fill(*event);
        return vx_owned_ptr<c_event_logic_to_game>(std::move(event));
    };
}
template <typename Event>
std::function<vx_owned_ptr<c_event_logic_to_game>()> make()
{
    return make<Event>([](Event&) {});
}

// Fillers for rows that need no preparation or no extra check. A std::function left empty would
// throw when the test calls it, so each row has to give one.
const auto nothing_before = [](c_game_state_simulation&, recording_presentation&) {};
const auto no_check = [](c_game_state_simulation&, c_application_data&) {};
// Sets the flag directly and not through the event, so the preparation leaves no calls in the
// recorder that the row would have to list.
const auto in_bed = [](c_game_state_simulation& s, recording_presentation&) { s.is_in_bed = true; };

// Each row gives its name, factory, preparation, calls, events, requests and check, in that order.
// Several rows come in pairs that differ in one condition, so a change to a handler should be held
// against both.
std::vector<event_case> event_cases()
{
    using namespace std::string_literals;
    return {
        {"notification while awake",
         make<c_event_logic_to_game_notification>(
             [](auto& e)
             {
                 e.title = "T";
                 e.text = "x";
                 // Kind 11 would wake a sleeper. The player is awake here, so the notification is
                 // shown and no request goes out; the next row has the same kind in bed and
                 // expects request 49.
                 e.kind = 11;
             }),
         nothing_before,
         {"notification:T|x|11"},
         {},
         {},
         no_check},
        {"research notification in bed wakes",
         make<c_event_logic_to_game_notification>([](auto& e) { e.kind = 11; }),
         in_bed,
         {"notification:||11", "sleep_buttons:0|1"},
         {},
         {49},
         no_check},
        {"reward notification in bed does not wake",
         make<c_event_logic_to_game_add_reward_notification>(),
         in_bed,
         {"reward:REWARD RECEIVED|0"},
         {},
         {},
         no_check},
        {"research complete in bed wakes",
         make<c_event_logic_to_game_research_complete>(),
         in_bed,
         {"notification:RESEARCH COMPLETE||11", "sleep_buttons:0|1"},
         {},
         {49},
         no_check},
        {"peer names",
         make<c_event_logic_to_game_add_peer_name>(
             [](auto& e)
             {
                 e.name = "Ann";
                 e.peer_id = 3;
                 e.show_name_plate = 1;
             }),
         nothing_before,
         {"add_peer:Ann|3|1"},
         {},
         {},
         no_check},
        {"peer name removed",
         make<c_event_logic_to_game_remove_peer_name>([](auto& e) { e.peer_id = 3; }),
         nothing_before,
         {"remove_peer:3"},
         {},
         {},
         no_check},
        {"chat",
         make<c_event_logic_to_game_chat_message>(
             [](auto& e)
             {
                 e.sender = "Ann";
                 e.text = "hi";
             }),
         nothing_before,
         {"chat:Ann|hi"},
         {},
         {},
         no_check},
        {"currency display",
         make<c_event_logic_to_game_show_currency_display>(),
         nothing_before,
         {"currency_shown:180"},
         {},
         {},
         no_check},
        {"currency display with infinite money",
         make<c_event_logic_to_game_show_currency_display>(),
         [](c_game_state_simulation&, recording_presentation&) { game_settings_get().infinite_money = true; },
         {},
         {},
         {},
         no_check},
        {"currency of 0 is red",
         make<c_event_logic_to_game_set_currency_display>(
             [](auto& e)
             {
                 // Money of 0 gives the warning colour ff0000dc in both colour fields. The next
                 // row, with 1250, gets the two ordinary ones, and both rows expect the amount as
                 // text behind "$ ".
                 e.money = 0;
                 e.research_points = 7;
             }),
         nothing_before,
         {"currency:0|ff0000dc|ff0000dc|$ 0|7"},
         {},
         {},
         no_check},
        {"currency above 0",
         make<c_event_logic_to_game_set_currency_display>([](auto& e) { e.money = 1250; }),
         nothing_before,
         {"currency:1250|ffe6e6e6|ff82f43c|$ 1250|0"},
         {},
         {},
         no_check},
        {"wave data",
         make<c_event_logic_to_game_update_wave_data_ui>(
             [](auto& e) {
                 // The values are stored for later use and no call goes to the presentation. The
                 // check reads the last of the four, which a copy that stops short would miss.
                 e.wave_values = {1, 2, 3, 4};
             }),
         nothing_before,
         {},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_EQ(s.wave_values[3], 4.0f); }},
        {"override time",
         make<c_event_logic_to_game_set_override_time>([](auto& e) { e.value = 2; }),
         nothing_before,
         {"override:1|2"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             // One event does three things: it turns the setting on, stores the value in slot 1
             // and shows it through "override:1|2".
             EXPECT_TRUE(game_settings_get().override_time);
             EXPECT_EQ(s.creative_overrides[1], 2);
         }},
        {"resume save name",
         make<c_event_logic_to_game_set_resume_save_name>([](auto& e) { e.save_name = "w1"; }),
         nothing_before,
         {},
         {},
         {},
         [](c_game_state_simulation&, c_application_data& a) { EXPECT_EQ(a.resume_save_name.view(), "w1"); }},
        {"into bed",
         make<c_event_logic_to_game_set_is_in_bed>([](auto& e) { e.is_in_bed = true; }),
         [](c_game_state_simulation& s, recording_presentation&) { s.keypad.vehicle_id = 5; },
         {"keypad_close:0", "hide_tooltip", "crosshair:0", "sleep_menu:1", "sleep_buttons:0|1", "sleep_hints",
          "sleep_note:0"},
         {23},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             // Going to bed gives the keypad up for good: the preparation set target 5, event 23
             // is raised and the target is back to 0. Photo mode, further down, just hides the
             // keypad and keeps the target.
             EXPECT_TRUE(s.is_in_bed);
             EXPECT_EQ(s.keypad.vehicle_id, 0);
         }},
        {"out of bed",
         make<c_event_logic_to_game_set_is_in_bed>(),
         in_bed,
         {"sleep_menu:0", "crosshair:1"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_FALSE(s.is_in_bed); }},
        {"death screen",
         make<c_event_logic_to_game_set_is_death_screen>([](auto& e) { e.is_death_screen = true; }),
         nothing_before,
         {"hide_tooltip", "crosshair:0", "minimise_map", "keypad_close:0", "incapacitated:1|60"},
         {23},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_TRUE(s.death_screen); }},
        {"incapacitated timer while hidden",
         make<c_event_logic_to_game_set_incapacitated_timer>(),
         nothing_before,
         {},
         {},
         {},
         no_check},
        {"incapacitated timer",
         make<c_event_logic_to_game_set_incapacitated_timer>(
             [](auto& e)
             {
                 // The panel has to be visible for the timer to reach it, which the preparation
                 // sees to. The row above leaves it hidden and expects no calls.
                 e.is_shown = true;
                 e.seconds = 12;
             }),
         [](c_game_state_simulation&, recording_presentation& p) { p.incapacitated_visible = true; },
         {"incapacitated_colour:ff0000dc", "countdown:12"},
         {},
         {},
         no_check},
        {"health",
         make<c_event_logic_to_game_update_health_ui>(
             [](auto& e)
             {
                 // Bits 0, 3 and 10. Bits 0 and 10 show up as "debuff:0" and "debuff:10", while
                 // bit 3 gives no debuff call.
                 e.status_flags = 0x1 | 0x8 | 0x400;
                 // The bars take values from 0 to 1. A health of 2 is cut to 1, a temperature of
                 // -1 is raised to 0, an oxygen value that is not a number reads 0, and 0.5 passes
                 // unchanged.
                 e.health = 2.0f;
                 e.oxygen = std::numeric_limits<float>::quiet_NaN();
                 e.suit_air = 0.5f;
                 e.temperature = -1.0f;
                 e.is_suit_worn = 1;
             }),
         nothing_before,
         {"debuff:0", "debuff:10", "bar:0|1", "bar:1|0", "bar:2|0.5", "bar:3|0", "stats_flag:1"},
         {},
         {},
         no_check},
        {"seat labels",
         make<c_event_logic_to_game_update_pilot_seat_labels>(
             [](auto& e)
             {
                 e.is_shown = 1;
                 e.label_1 = "a";
                 e.label_2 = "b";
             }),
         nothing_before,
         {"driving:a|b"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_TRUE(s.show_driving_controls); }},
        {"tooltip",
         make<c_event_logic_to_game_update_interactable_tooltip>([](auto& e) { e.tooltip.text = "Tap"; }),
         nothing_before,
         {},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         { EXPECT_EQ(s.hud_message.tooltip.text.view(), "Tap"); }},
        {"time and date in bed",
         make<c_event_logic_to_game_set_time_and_date>(
             [](auto& e)
             {
                 // The time is a fraction of a day, and the dial turns by that fraction of a full
                 // circle: 0.5 * 2 * pi = 3.14159.
                 e.time_of_day = 0.5f;
                 // Day and month count from 0 and are shown from 1, so day 2 and month 3 appear as
                 // 3/4, while the year is shown as it is. The defaults in the next row come out as
                 // 1/1/0.
                 e.day = 2;
                 e.month = 3;
                 e.year = 1;
             }),
         in_bed,
         {"sleep_dial:0.5|3.14159|3/4/1", "time_panel:1|0.5|3/4/1"},
         {},
         {},
         no_check},
        {"time panel hidden with the map open",
         make<c_event_logic_to_game_set_time_and_date>(),
         [](c_game_state_simulation&, recording_presentation& p) { p.minimised = false; },
         {"time_panel:0|0|1/1/0"},
         {},
         {},
         no_check},
        {"photo mode on",
         make<c_event_logic_to_game_set_is_photo_mode>([](auto& e) { e.is_photo_mode = true; }),
         [](c_game_state_simulation& s, recording_presentation&)
         {
             // Both fields start with a value that the event could change, so the check can tell a
             // cleared field from an untouched one.
             s.photo_mode_controls_hidden = true;
             s.keypad.vehicle_id = 4;
         },
         {"markers:0", "sleep_menu:0", "keypad_close:1"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             EXPECT_FALSE(s.photo_mode_controls_hidden);
             // The 1 in "keypad_close:1" marks the closing that keeps the target, and no event 23
             // is raised. That is what lets the next row reopen the keypad.
             EXPECT_EQ(s.keypad.vehicle_id, 4) << "the target is kept";
         }},
        {"photo mode off in bed with a keypad target",
         make<c_event_logic_to_game_set_is_photo_mode>(),
         [](c_game_state_simulation& s, recording_presentation&)
         {
             // Leaving photo mode brings back what it covered, judged by the state at that moment:
             // the sleep menu because the player is in bed, and the keypad because its target is
             // not 0.
             s.is_in_bed = true;
             s.keypad.vehicle_id = 4;
         },
         {"markers:1", "sleep_menu:1", "keypad_reopen"},
         {},
         {},
         no_check},
        {"photo mode reset",
         make<c_event_logic_to_game_reset_photo_mode_ui>(
             [](auto& e)
             {
                 e.field_of_view = 1.0f;
                 e.time_of_day = 0.25f;
             }),
         [](c_game_state_simulation& s, recording_presentation&)
         {
             // Values that the reset has to undo. The saved yaw becomes the yaw, while the roll
             // and the free offset go to 0; the field of view and the time of day are passed on to
             // the panel.
             s.view_camera.saved_yaw = 0.5f;
             s.view_camera.roll = 2.0f;
             s.view_camera.free_offset = {1, 2, 3};
         },
         {"photo_reset:1|0.25"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             EXPECT_EQ(s.view_camera.yaw, 0.5f);
             EXPECT_EQ(s.view_camera.roll, 0.0f);
             EXPECT_EQ(s.view_camera.free_offset.z, 0.0f);
         }},
        {"camera to photo mode",
         make<c_event_logic_to_game_set_camera_to_photo_mode_ui>(),
         nothing_before,
         {},
         {8},
         {},
         no_check},
        {"camera orientation",
         make<c_event_logic_to_game_set_camera_orientation>(
             [](auto& e)
             {
                 e.yaw = 1.5f;
                 // A component that is not finite is stored as 0 and does not spoil the other one:
                 // the yaw of 1.5 is kept.
                 e.pitch = std::numeric_limits<float>::infinity();
             }),
         nothing_before,
         {},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             EXPECT_EQ(s.view_camera.yaw, 1.5f);
             EXPECT_EQ(s.view_camera.pitch, 0.0f);
         }},
        {"keypad with a target",
         make<c_event_logic_to_game_show_keypad_input>(
             [](auto& e)
             {
                 e.label_1 = "A";
                 e.label_2 = "B";
                 e.value_text = "v";
                 e.number_1 = 1;
                 // The event's first target value ends up as the keypad's vehicle_id and the
                 // second as its body_index. Both are stored in the state, as the presentation
                 // gets just the texts and numbers to show.
                 e.target_value_1 = 7;
                 e.target_value_2 = 2;
                 e.voxel_position = {1, 2, 3};
             }),
         nothing_before,
         {"keypad_show:A|B|v|1|0|1", "hide_capsule"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         {
             EXPECT_EQ(s.keypad.vehicle_id, 7);
             EXPECT_EQ(s.keypad.body_index, 2);
             EXPECT_EQ(s.keypad.voxel.z, 3);
         }},
        {"keypad hidden",
         make<c_event_logic_to_game_hide_keypad_input>(),
         [](c_game_state_simulation& s, recording_presentation&) { s.keypad.vehicle_id = 7; },
         {"keypad_close:0"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_EQ(s.keypad.vehicle_id, 0); }},
        {"island purchase",
         make<c_event_logic_to_game_show_island_purchase_screen>(
             [](auto& e)
             {
                 // The map is opened first, then the offer is filled in with price and money, and
                 // last page 3 is selected. The island's reference stays in the state. In bed, as
                 // the next row shows, the tooltip is hidden and nothing else happens.
                 e.price = 100;
                 e.money = 50;
                 e.island_reference = 9;
             }),
         nothing_before,
         {"hide_tooltip_now", "toggle_map", "island:100|50", "map_page:3|1"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_EQ(s.map_island_reference, 9u); }},
        {"island purchase in bed",
         make<c_event_logic_to_game_show_island_purchase_screen>(),
         in_bed,
         {"hide_tooltip_now"},
         {},
         {},
         no_check},
        {"toggle map from page 4",
         make<c_event_logic_to_game_toggle_map>(),
         [](c_game_state_simulation&, recording_presentation& p)
         {
             // With the map open on page 4 the event goes back to page 0 and leaves the map open.
             // The next row starts on page 0 and does expect "toggle_map".
             p.minimised = false;
             p.page = 4;
         },
         {"map_page:0|1"},
         {},
         {},
         no_check},
        {"toggle map from page 0",
         make<c_event_logic_to_game_toggle_map>(),
         [](c_game_state_simulation&, recording_presentation& p) { p.minimised = false; },
         {"toggle_map", "map_page:0|1"},
         {},
         {},
         no_check},
        {"hide map",
         make<c_event_logic_to_game_hide_map>(),
         nothing_before,
         {"minimise_map"},
         {},
         {},
         no_check},
        {"fade",
         make<c_event_logic_to_game_set_fade>(
             [](auto& e) {
                 // The fourth component is passed on as 3, so the handler does not limit it to 1.
                 e.colour = {0, 0, 0, 3};
             }),
         nothing_before,
         {"fade:3|1"},
         {},
         {},
         no_check},
        {"trim",
         make<c_event_logic_to_game_set_trim_ui>(
             [](auto& e)
             {
                 e.is_visible = true;
                 // Just one of the four trim values is set, so its place in "0,0.5,0,0" shows that
                 // left_y comes second.
                 e.left_y = 0.5f;
             }),
         nothing_before,
         {"trim:0,0.5,0,0|2"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&) { EXPECT_TRUE(s.trim_visible); }},
        {"handle prompt shown",
         make<c_event_logic_to_game_set_handle_visible>(
             [](auto& e)
             {
                 // Hand 1 addresses hint 1. Hand 2, in the next row, is outside the hints and is
                 // ignored without a call.
                 e.hand = 1;
                 e.is_visible = true;
             }),
         nothing_before,
         {"hint_visible:1|1"},
         {},
         {},
         no_check},
        {"handle prompt of another hand",
         make<c_event_logic_to_game_set_handle_visible>([](auto& e) { e.hand = 2; }),
         nothing_before,
         {},
         {},
         {},
         no_check},
        {"handle text while hidden",
         make<c_event_logic_to_game_set_handle_text>([](auto& e) { e.hand = 1; }),
         nothing_before,
         {"hint_text:1|[e]"},
         {},
         {},
         no_check},
        {"handle text while shown",
         make<c_event_logic_to_game_set_handle_text>([](auto& e) { e.hand = 0; }),
         [](c_game_state_simulation&, recording_presentation& p) { p.hints_visible[0] = true; },
         {},
         {},
         {},
         no_check},
        {"player list",
         make<c_event_logic_to_game_refresh_player_list_ui>([](auto& e) { e.server_tick_rate = 62; }),
         [](c_game_state_simulation& s, recording_presentation&) { s.player_list_refresh_pending = true; },
         {"player_list:SERVER: 62 TPS"},
         {},
         {},
         [](c_game_state_simulation& s, c_application_data&)
         { EXPECT_FALSE(s.player_list_refresh_pending); }},
        {"active research once",
         make<c_event_logic_to_game_set_active_research>([](auto& e) { e.research_entry = 0; }),
         nothing_before,
         {},
         {},
         {},
         no_check},
        {"inventory",
         make<c_event_logic_to_game_update_inventory_ui>(
             [](auto& e)
             {
                 // Slot 0 is filled but does not appear among the calls, which run from slot 1 to
                 // slot 10. The item 8 in slot 10 shows that the last slot is included.
                 e.slots[0].item = 5;
                 e.slots[10].item = 8;
                 e.active_slot = 3;
             }),
         nothing_before,
         {"slot:1|0", "slot:2|0", "slot:3|0", "slot:4|0", "slot:5|0", "slot:6|0", "slot:7|0", "slot:8|0",
          "slot:9|0", "slot:10|8", "active_slot:3"},
         {},
         {},
         no_check},
        {"ignored types",
         make<c_event_logic_to_game_save_persistent_data>(),
         nothing_before,
         {},
         {},
         {},
         no_check},
    };
}

TEST_F(SimulationEvents, EachEventStoresRaisesAndAsksWhatItsRowSays)
{
    for (const event_case& c : event_cases())
    {
        SCOPED_TRACE(c.name);
        // Gives the row a new state and a new recorder, so that no row sees another's calls or
        // fields. The preparation has to come after it, or its changes would be lost with the old
        // state.
        SetUp();
        c.before(*state, *ui);
        vx_owned_ptr<c_event_logic_to_game> event = c.make();
        handle(*event);
        EXPECT_EQ(ui->calls, c.expected_calls);
        // These two reads also leave the queues empty for the next row.
        EXPECT_EQ(game_event_types(), c.expected_events);
        EXPECT_EQ(request_types(), c.expected_requests);
        c.check(*state, application);
    }
}

TEST_F(SimulationEvents, CameraToPhotoModeRaisesThePanelsValues)
{
    // In order: field of view, roll, roll with player, hide player. The last is the opposite of
    // what the event carries, so 0 here leaves as 1 in is_render_player.
    ui->photo = {1.2f, std::numeric_limits<float>::quiet_NaN(), 1, 0};
    c_event_logic_to_game_set_camera_to_photo_mode_ui event;
    handle(event);
    vx_owned_ptr<c_event_game_to_logic> raised;
    ASSERT_TRUE(game_events.pop(raised));
    auto& e = static_cast<c_event_game_to_logic_set_photo_mode_camera_parameters&>(*raised);
    EXPECT_EQ(e.field_of_view, 1.2f);
    EXPECT_EQ(e.camera_roll, 0.0f) << "a roll that is not a number leaves as 0";
    EXPECT_EQ(e.is_roll_with_player, 1);
    EXPECT_EQ(e.is_render_player, 1) << "Hide Player at 0 renders the player";

    // Headless: the panel's absent values.
    c_game_state_simulation headless(
        &resources, nullptr,
        c_simulation_state_parts{logic_world.get(), {}, &saves, nullptr, nullptr, nullptr, nullptr});
    // Without a presentation the handler still raises its event, with 0 for each value it would
    // have read from the panel. A hide player value of 0 again means that the player is rendered.
    // The event goes into the same queue, which the pop above has emptied.
    headless.handle_logic_event(nullptr, nullptr, nullptr, game_events, event);
    ASSERT_TRUE(game_events.pop(raised));
    auto& h = static_cast<c_event_game_to_logic_set_photo_mode_camera_parameters&>(*raised);
    EXPECT_EQ(h.field_of_view, 0.0f);
    EXPECT_EQ(h.camera_roll, 0.0f);
    EXPECT_EQ(h.is_roll_with_player, 0);
    EXPECT_EQ(h.is_render_player, 1);
}

TEST_F(SimulationEvents, CameraShakeAddsAndClamps)
{
    struct shake_case
    {
        float start;
        float amount;
        bool additive;
        float expected;
    };
    // The additive rows fit the larger of the old level and 0.8 * level + amount, held to at most
    // 1: 0.8 * 0.5 + 0.1 = 0.5 and 0.8 * 0.25 + 0.25 = 0.45. The others take the larger of level
    // and amount, also at most 1. A negative amount or one that is not a number leaves the level
    // alone.
    const shake_case cases[] = {
        {1.0f, 1.0f, true, 1.0f},
        {0.5f, 0.1f, true, 0.5f},
        {0.0f, 0.25f, true, 0.25f},
        {0.25f, 0.25f, true, 0.45f},
        {0.5f, 0.3f, false, 0.5f},
        {0.2f, 0.6f, false, 0.6f},
        {0.0f, 5.0f, false, 1.0f},
        {0.3f, -2.0f, true, 0.3f},
        {0.3f, std::numeric_limits<float>::quiet_NaN(), true, 0.3f},
    };
    for (const shake_case& c : cases)
    {
        // Level and amplitude are both set for each row, since the event changes the camera and
        // the next row must not build on the last result.
        state->view_camera.shake_level = c.start;
        state->view_camera.shake_amplitude = c.start;
        handle<c_event_logic_to_game_add_camera_shake>(
            [&](auto& e)
            {
                e.amount = c.amount;
                e.is_additive = c.additive;
            });
        EXPECT_FLOAT_EQ(state->view_camera.shake_level, c.expected) << c.start << " + " << c.amount;
    }
    // A new seed and phase only from rest.
    state->view_camera.shake_amplitude = 0.5f;
    // Marker values that a restart would overwrite. With an amplitude of 0.5 the shake is still
    // running, so the new one joins it and both are kept.
    state->view_camera.shake_time = 3.0f;
    state->view_camera.shake_seed = 77;
    handle<c_event_logic_to_game_add_camera_shake>([](auto& e) { e.amount = 0.1f; });
    EXPECT_EQ(state->view_camera.shake_time, 3.0f);
    EXPECT_EQ(state->view_camera.shake_seed, 77);
    // An amplitude of 0.01 already counts as rest, so the phase starts again at 0. The seed is not
    // compared here, as just the phase has a known new value.
    state->view_camera.shake_amplitude = 0.01f;
    handle<c_event_logic_to_game_add_camera_shake>([](auto& e) { e.amount = 0.1f; });
    EXPECT_EQ(state->view_camera.shake_time, 0.0f);
}

TEST_F(SimulationEvents, PopupsAreUpdatedByIdCreatedOnceAndBounded)
{
    // Creating does not look for the id first: the two events with id 4 make two popups, and with
    // id 5 the list holds three.
    handle<c_event_logic_to_game_create_popup>([](auto& e) { e.ui_id = 4; });
    handle<c_event_logic_to_game_create_popup>([](auto& e) { e.ui_id = 4; });
    handle<c_event_logic_to_game_create_popup>([](auto& e) { e.ui_id = 5; });
    ui->calls.clear();
    // A shared id updates both and creates none.
    handle<c_event_logic_to_game_set_popup>(
        [](auto& e)
        {
            e.ui_id = 4;
            e.text = "t";
            e.is_shown = 1;
            e.x = 2.5f;
        });
    EXPECT_EQ(ui->calls, (calls{"popup_update:4|t", "popup_update:4|t"}));
    // An ASSERT, because the lines below index into the list and could not go on with fewer
    // entries.
    ASSERT_EQ(state->world_labels.size(), 3u);
    EXPECT_TRUE(state->world_labels.at(1)->shown);
    EXPECT_EQ(state->world_labels.at(1)->position.x, 2.5);
    EXPECT_FALSE(state->world_labels.at(2)->shown);
    // An unknown id creates one.
    ui->calls.clear();
    // Setting is the forgiving way in: an unknown id is first created and then updated, in that
    // order, so no separate create event is needed.
    handle<c_event_logic_to_game_set_popup>([](auto& e) { e.ui_id = 9; });
    EXPECT_EQ(ui->calls, (calls{"popup_create:9", "popup_update:9|"}));
    // Removal releases every popup of the id and keeps the order of the others.
    ui->calls.clear();
    handle<c_event_logic_to_game_remove_popup>([](auto& e) { e.ui_id = 4; });
    EXPECT_EQ(ui->calls, (calls{"popup_release:4", "popup_release:4"}));
    ASSERT_EQ(state->world_labels.size(), 2u);
    EXPECT_EQ(state->world_labels.at(0)->ui_id, 5);
    EXPECT_EQ(state->world_labels.at(1)->ui_id, 9);
    // Removing an id that nobody holds leaves the list as it is.
    handle<c_event_logic_to_game_remove_popup>([](auto& e) { e.ui_id = 77; });
    EXPECT_EQ(state->world_labels.size(), 2u);

    // At most 1024; the rest are refused with a line each, rate-limited.
    for (std::int32_t i = 0; i < 1100; ++i)
        handle<c_event_logic_to_game_create_popup>([&](auto& e) { e.ui_id = 100 + i; });
    // Two popups are held already, so 1022 of the 1100 are accepted and 78 refused.
    EXPECT_EQ(state->world_labels.size(), c_game_state_simulation::max_world_popups);
    ASSERT_FALSE(log.lines.empty());
    // The 78 refusals leave no more than 6 lines, so a flood of events cannot flood the log as
    // well.
    EXPECT_LE(log.lines.size(), 6u);
    EXPECT_NE(log.lines.front().find("1024"), std::string::npos);
}

// The id goes into value, which is the field that a removal compares with its label_id.
map_label_item label(const char* text, std::int32_t id)
{
    map_label_item item;
    item.text = text;
    item.value = id;
    return item;
}
// The sprite serves the test as a name, by which it tells the icons apart after a removal.
map_icon_item icon(std::int32_t sprite)
{
    map_icon_item item;
    item.sprite = sprite;
    return item;
}

TEST_F(SimulationEvents, MapLabelsJoinTheHeldRenderDataAndLeaveById)
{
    // Labels before the map: ignored with a line, nothing read.
    {
        c_event_logic_to_game_set_map_label_render_data early;
        early.render_data = vx_make_owned<map_render_data>();
        map_render_data_add_label(*early.render_data, label("early", 1));
        handle(early);
        c_event_logic_to_game_remove_map_label_render_data removal;
        removal.label_id = 1;
        handle(removal);
        // Labels that come before a map do not create one. Both events are dropped, with a line in
        // the log for each.
        EXPECT_FALSE(state->map_render);
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines.front().find("ignored"), std::string::npos);
    }

    c_event_logic_to_game_set_map_render_data first;
    first.render_data = vx_make_owned<map_render_data>();
    map_render_data_add_label(*first.render_data, label("isle", 0));
    map_render_data_add_item(first.render_data->icons, icon(1));
    // The bare address is kept so that the test can tell a takeover from a copy: the state must
    // end up with this very object and the event with none.
    map_render_data* given = first.render_data.get();
    handle(first);
    EXPECT_EQ(state->map_render.get(), given) << "taken over";
    EXPECT_FALSE(first.render_data);
    const map_label_text_mesh& mesh = state->map_render->labels.items.at(0).item.text_mesh;
    // The label was added with its default settings, where the font size is 0, so these values
    // come from the handler. They have to be in place before the text is built.
    EXPECT_EQ(mesh.font_size, 0.01f);
    EXPECT_EQ(mesh.alignment, 3u);
    EXPECT_EQ(mesh.max_width, 100.0f);
    EXPECT_EQ(mesh.colour, 0xff000000u);

    c_event_logic_to_game_set_map_label_render_data more;
    more.render_data = vx_make_owned<map_render_data>();
    map_render_data_add_label(*more.render_data, label("a", 7));
    map_render_data_add_label(*more.render_data, label("b", 8));
    // Two labels may share an id; this one repeats 7 on purpose, and one removal has to take both.
    map_render_data_add_label(*more.render_data, label("c", 7));
    map_render_data_add_item(more.render_data->icons, icon(2));
    map_render_data_add_item(more.render_data->icons, icon(3));
    handle(more);
    // The calls cover the whole test so far. Each label is built once, when it arrives, and "isle"
    // is not built again when further labels join it.
    EXPECT_EQ(ui->calls, (calls{"build_label:isle", "build_label:a", "build_label:b", "build_label:c"}));
    ASSERT_EQ(state->map_render->labels.size(), 4u);
    ASSERT_EQ(state->map_render->icons.size(), 3u);

    // Label 7 sits at positions 1 and 3; icons exist at 1 only (three icons, four labels).
    c_event_logic_to_game_remove_map_label_render_data removal;
    // Icons are matched to labels by position and not by id. The labels are isle, a, b, c and the
    // icons 1, 2, 3. Positions 1 and 3 go, which takes a and c and the icon 2; there is no icon at
    // 3 to take. Left are isle with icon 1 and b with icon 3.
    removal.label_id = 7;
    handle(removal);
    ASSERT_EQ(state->map_render->labels.size(), 2u);
    EXPECT_EQ(state->map_render->labels.items.at(0).item.text.view(), "isle");
    EXPECT_EQ(state->map_render->labels.items.at(1).item.text.view(), "b");
    ASSERT_EQ(state->map_render->icons.size(), 2u);
    EXPECT_EQ(state->map_render->icons.items.at(0).item.sprite, 1);
    EXPECT_EQ(state->map_render->icons.items.at(1).item.sprite, 3);

    // A new map replaces the held one.
    c_event_logic_to_game_set_map_render_data second;
    second.render_data = vx_make_owned<map_render_data>();
    // The new data is empty, so a count of 0 shows that nothing of the old map was merged in.
    handle(second);
    EXPECT_EQ(state->map_render->labels.size(), 0u);
}

TEST(MapRenderLabel, ACopyKeepsTextSettingsAndIdButNeverTheBuiltGeometry)
{
    // An empty type, there just to give the pointer something to hold.
    struct geometry final : map_label_geometry
    {
    };
    map_render_label original = label("north", 12);
    original.text_mesh.font_size = 0.01f;
    original.geometry.built = std::make_unique<geometry>();
    map_render_label copy = original;
    EXPECT_EQ(copy.text.view(), "north");
    EXPECT_EQ(copy.value, 12);
    EXPECT_EQ(copy.text_mesh.font_size, 0.01f);
    EXPECT_EQ(copy.geometry.built, nullptr);
    copy.geometry.built = std::make_unique<geometry>();
    // The copy has geometry of its own by now, which belongs to what it showed before. Assignment
    // has to drop it, or the label would carry the new text with the old shape.
    copy = original;
    EXPECT_EQ(copy.geometry.built, nullptr) << "assignment lets the copy's own geometry go";
    EXPECT_NE(original.geometry.built, nullptr);

    const map_render_label fresh;
    EXPECT_EQ(fresh.text_mesh.font_size, 0.0f);
    EXPECT_TRUE(fresh.text.is_empty());
}

TEST(InteractableLabel, RowsNamesAndTypesFromTheMarkedUpText)
{
    c_interactable_label_table table;
    const interactable_label_palette palette;
    // Each line ends in "###" and a digit, with the next line right behind it. A 1 means that the
    // row goes on, a 0 that it ends. So "exactly16bytes!!", "on" and "3" form one data row of
    // name, value and type, and "Title" alone forms a plain one. What follows the last mark, here
    // nothing, is a row too, which makes five.
    table.fill("Title###0exactly16bytes!!###1on###13###0###0toolongname_17byt###11.5###1x9###0", palette);
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_FALSE(table.rows.at(0).is_data);
    EXPECT_EQ(table.rows.at(0).name.view(), "Title");
    EXPECT_TRUE(table.rows.at(1).is_data);
    EXPECT_EQ(table.rows.at(1).name.view(), "exactly16bytes!!") << "16 bytes stay whole";
    EXPECT_EQ(table.rows.at(1).value.view(), "on");
    // The type line picks the colour: the "3" that closes this row is the index into the palette's
    // node colours.
    EXPECT_EQ(table.rows.at(1).colour, palette.node_colours[3]);
    EXPECT_EQ(table.rows.at(2).name.view(), "") << "empty lines are kept";
    EXPECT_EQ(table.rows.at(3).name.view(), "toolongname_1..") << "17 bytes become 13 and ..";
    EXPECT_EQ(table.rows.at(3).colour, palette.node_colours[0]) << "a type that is not a number reads 0";
    EXPECT_FALSE(table.rows.at(4).is_data);

    // The cut never splits a UTF-8 sequence: byte 13 is inside the two-byte "é" at 12..13.
    EXPECT_EQ(interactable_label_name("abcdefghijkl\xc3\xa9mnopq").view(), "abcdefghijkl..");
    // The three-byte sign covers bytes 11 to 13, so a cut at 13 has to step back two bytes, to 11,
    // before the dots are added.
    EXPECT_EQ(interactable_label_name("abcdefghijk\xe2\x82\xacmnopq").view(), "abcdefghijk..");

    // Just plain digits count, and at most nine of them. A sign, a space or an exponent makes the
    // whole text read 0, and so does a tenth digit, even where the number would still fit in 32
    // bits.
    const struct
    {
        const char* text;
        std::int32_t type;
    } types[] = {{"", 0},           {"7", 7}, {"-1", 0}, {"1e3", 0}, {"123456789", 123456789},
                 {"1234567890", 0}, {" 3", 0}};
    for (const auto& t : types)
        EXPECT_EQ(interactable_label_type(t.text), t.type) << t.text;

    // Luma above 87 takes the dark text colour.
    EXPECT_EQ(interactable_label_text_colour(0xffffffffu, palette), palette.dark_text);
    EXPECT_EQ(interactable_label_text_colour(0xff000000u, palette), palette.light_text);
    // Red is the lowest byte of a colour, so 4b is red 75. It weighs 0.299 * 75 = 22.4, far below
    // the limit.
    EXPECT_EQ(interactable_label_text_colour(0xff00004bu, palette), palette.light_text) << "red 75: luma 22";
    // These two rows enclose the limit: 0.587 * 148 = 86.9 stays light and 0.587 * 149 = 87.5
    // turns dark. Rounding the luma before the comparison would move the first to 87, still not
    // above it.
    EXPECT_EQ(interactable_label_text_colour(0xff009400u, palette), palette.light_text)
        << "green 148: luma 86.9";
    EXPECT_EQ(interactable_label_text_colour(0xff009500u, palette), palette.dark_text)
        << "green 149: luma 87.5";
}

TEST_F(SimulationEvents, AnInteractableLabelEventRebuildsTheTable)
{
    // Gives two rows: "a" on its own, and "b" with the value "c" and type 2. The last line needs
    // no closing mark.
    handle<c_event_logic_to_game_set_interactable_label>([](auto& e) { e.text = "a###0b###1c###12"; });
    handle<c_event_logic_to_game_set_interactable_label>([](auto& e) { e.text = "only"; });
    EXPECT_EQ(ui->calls, (calls{"label_rows:2", "label_rows:1"}));
    // The second event replaces the rows of the first and does not add to them.
    ASSERT_EQ(state->tooltip_text.rows.size(), 1u);
    EXPECT_EQ(state->tooltip_text.rows.at(0).name.view(), "only");
}

TEST(WorldLabel, PlacementProjectsClampsAndFlipsBehindTheCamera)
{
    world_label_camera camera;
    // An orthographic-like projection: clip x = world x / 10, y = world y / 10, w = 1.
    camera.view_projection.m[0] = 0.1;
    camera.view_projection.m[5] = 0.1;
    camera.forward = {0.0f, 0.0f, -1.0f};
    // The element's x runs from -aspect to aspect and its y from -1 to 1, so with an aspect of 2 a
    // projected x of 0.5 lands at 1.
    camera.aspect = 2.0f;
    struct placement
    {
        vx_vec3d position;
        float x;
        float y;
        bool clamped;
    };
    // A point outside is drawn in towards the centre until its larger coordinate is 0.9, which
    // keeps its direction. (20, 40) projects to (2, 4); scaled by 0.9 / 4 it is (0.45, 0.9), and x
    // is then doubled by the aspect. The point at (0, 0, 0) is level with the camera, does not
    // count as behind and stays in the middle.
    const placement cases[] = {
        {{5, 2, -10}, 1.0f, 0.2f, false},
        {{20, 0, -10}, 1.8f, 0.0f, true},
        {{20, 40, -10}, 0.45f * 2.0f, 0.9f, true},
        // Behind: towards the opposite edge.
        {{5, 0, 10}, -1.8f, 0.0f, true},
        {{0, 0, 0}, 0.0f, 0.0f, false},
    };
    for (const placement& p : cases)
    {
        vx_vec2 element{};
        // The return value says whether the label was moved to the edge, and the position comes
        // back through element.
        EXPECT_EQ(c_game_state_simulation::place_world_label(camera, p.position, element), p.clamped);
        EXPECT_NEAR(element.x, p.x, 1e-5f) << p.position.x;
        EXPECT_NEAR(element.y, p.y, 1e-5f) << p.position.y;
    }
}

} // namespace
