// The simulation state's UI actions on a recording presentation: what each id raises or changes,
// the payloads read from the overlay's controls, and the reading of edit boxes as numbers.

#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "game/states/running/tests/recording_presentation.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Runs a real simulation state over a scene without workers, with a recording presentation in
// place of the screen. A test sets the recorder's controls, calls act() with an id, then looks at
// three places: the state's own fields, the two queues, and the recorder's list of calls.
class SimulationActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are reached through game_settings_get() and outlive a fixture, so what an
        // earlier test wrote has to be cleared before the state is built.
        game_settings_reset_for_tests();
        // The state holds a pointer to the logic world, and the logic world a reference to the
        // scene, so they are let go in that order before new ones are made. On a fresh fixture
        // both are null and this does nothing.
        state.reset();
        logic_world.reset();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        auto recorder = std::make_unique<recording_presentation>();
        // The raw pointer is taken before the recorder is moved into the parts. The state owns the
        // recorder from then on, so ui is good just as long as the state lives.
        ui = recorder.get();
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.saves = &saves;
        parts.requests = &requests;
        parts.presentation = std::move(recorder);
        state = std::make_unique<c_game_state_simulation>(&resources, nullptr, std::move(parts));
        state->component_debug_flags.set_count(c_game_state_simulation::component_type_count);
        // All flags start at 0, which the component switch test relies on when it adds them up.
        for (std::uint8_t& flag : state->component_debug_flags)
            flag = 0;
        // Drops whatever building the state may have queued, so that a test sees just what its own
        // actions raise.
        drain();
    }
    void TearDown() override { game_settings_reset_for_tests(); }

    // Presses one id with null for the first two arguments. The state switch is a local that is
    // thrown away, so a change of state asked for by an action is not seen by these tests.
    void act(std::uint32_t id)
    {
        game_state_switch state_switch;
        state->handle_ui_action(nullptr, nullptr, state_switch, game_events, id);
    }
    // Empties the queue and hands its events to the caller in the order popped. A second call
    // returns just what was raised since the first.
    std::vector<vx_owned_ptr<c_event_game_to_logic>> events()
    {
        std::vector<vx_owned_ptr<c_event_game_to_logic>> popped;
        vx_owned_ptr<c_event_game_to_logic> event;
        while (game_events.pop(event))
            popped.push_back(std::move(event));
        return popped;
    }
    // Reads the types by way of events(), so the payloads are gone afterwards. A test that needs
    // both must call events() and read the types from that list.
    std::vector<std::uint32_t> event_types()
    {
        std::vector<std::uint32_t> types;
        for (const auto& event : events())
            types.push_back(event->get_type());
        return types;
    }
    std::vector<vx_owned_ptr<c_client_to_server_request>> sent()
    {
        std::vector<vx_owned_ptr<c_client_to_server_request>> popped;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
            popped.push_back(std::move(request));
        return popped;
    }
    std::vector<std::uint32_t> request_types()
    {
        std::vector<std::uint32_t> types;
        for (const auto& request : sent())
            types.push_back(request->type);
        return types;
    }
    void drain()
    {
        (void)events();
        (void)sent();
    }
    // The type id is compared first because the static_cast itself checks nothing. The result
    // refers into the list, so the caller has to keep the list in a named variable for as long as
    // it reads the event.
    template <typename Event>
    static Event& single(std::vector<vx_owned_ptr<c_event_game_to_logic>>& list)
    {
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front()->get_type(), Event::type_id);
        return static_cast<Event&>(*list.front());
    }

    // Members are destroyed in reverse order: the state goes first, then the logic world and the
    // scene, and last the queues, the supervisor and the resources that the state was given
    // pointers to. Moving the state further up would break that.
    c_resource_manager_deferred resources;
    c_save_supervisor saves;
    c_client_to_server_request_queue requests;
    game_to_logic_queue game_events;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    recording_presentation* ui = nullptr;
};

using ids = std::vector<std::uint32_t>;
using calls = std::vector<std::string>;

// One row: the id pressed and the exact lists expected from it, in order. An empty list is a check
// too, as it says that nothing of that sort was raised.
struct action_case
{
    std::uint32_t id;
    ids events;
    ids requests;
    calls ui_calls;
};

// The rows run in table order on one state, so they are not independent. The pause row, 83,
// expects the label ">" because it is the first press of that button in this test; a second such
// row would see the label of the opposite state.
TEST_F(SimulationActions, EachIdRaisesItsEventOrRequest)
{
    const action_case cases[] = {
        {1, {}, {49}, {"sleep_buttons:0|1"}},
        {2, {}, {49}, {"sleep_buttons:1|0"}},
        {3, {}, {52}, {}},
        {4, {23}, {}, {"keypad_close:0"}},
        {6, {}, {}, {"keypad_box:0|0.00", "keypad_box:1|0.00"}},
        {7, {15}, {}, {}},
        {74, {15}, {}, {}},
        {8, {16}, {}, {}},
        {9, {}, {57}, {}},
        {10, {17}, {}, {}},
        {11, {}, {60}, {}},
        {12, {18}, {}, {}},
        {13, {19}, {}, {}},
        {14, {20}, {}, {}},
        {15, {21}, {}, {}},
        {16, {}, {31}, {}},
        {17, {36}, {}, {"currency_shown:180"}},
        {18, {}, {70}, {}},
        {19, {36}, {}, {}},
        {20, {37}, {}, {}},
        {32, {}, {28}, {}},
        {59, {14}, {}, {}},
        {66, {44}, {}, {}},
        {67, {44}, {}, {}},
        {68, {45}, {}, {}},
        {69, {46}, {}, {}},
        {75, {43}, {}, {}},
        {76, {54}, {}, {}},
        {77, {}, {65}, {}},
        {82, {57}, {}, {}},
        {83, {41}, {}, {"pause_label:>"}},
        {84, {42}, {}, {}},
        {85, {7}, {}, {}},
        {86, {}, {}, {"photo_action:86"}},
        {87, {12}, {}, {}},
        {88, {13}, {}, {}},
        {89, {}, {}, {"photo_action:89"}},
        {94, {}, {}, {"photo_action:94"}},
        {30, {53}, {}, {}},
        {95, {60}, {}, {}},
        {103, {62}, {}, {}},
        {106, {63}, {}, {}},
        // Ids that do nothing.
        {0, {}, {}, {}},
        {31, {}, {}, {}},
        {58, {}, {}, {}},
        {61, {}, {}, {}},
        {72, {}, {}, {}},
        {92, {}, {}, {}},
        {107, {}, {}, {}},
        {4294967295u, {}, {}, {}},
    };
    for (const action_case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The recorder keeps adding to its list, so it is cleared for each row. The queues need no
        // clearing, since event_types() and request_types() empty them below.
        ui->calls.clear();
        act(c.id);
        EXPECT_EQ(event_types(), c.events);
        EXPECT_EQ(request_types(), c.requests);
        EXPECT_EQ(ui->calls, c.ui_calls);
    }
}

TEST_F(SimulationActions, StateChangesOfTheDeveloperOverlay)
{
    struct flip
    {
        std::uint32_t id;
        std::uint32_t bit;
    };
    // The bits do not follow the ids in order: 43 flips 0x100 and 44 flips 0x80, and 47 and 54
    // also step out of line. A new row has to take its bit from the handler and not from its
    // neighbours.
    const flip flips[] = {{36, 0x1},     {37, 0x2},      {38, 0x4},      {39, 0x8},     {40, 0x10},
                          {41, 0x20},    {42, 0x40},     {43, 0x100},    {44, 0x80},    {45, 0x200},
                          {46, 0x400},   {47, 0x4000},   {48, 0x10000},  {49, 0x20000}, {50, 0x40000},
                          {51, 0x80000}, {52, 0x100000}, {53, 0x200000}, {54, 0x8000},  {55, 0x800},
                          {56, 0x1000},  {57, 0x2000}};
    for (const flip& f : flips)
    {
        // The first press must give the row's bit and no other, the second must bring the flags
        // back to 0. Id 36 goes 0, 0x1, 0, which leaves the next row a clean start.
        act(f.id);
        EXPECT_EQ(state->debug_view_flags, f.bit) << f.id;
        act(f.id);
        EXPECT_EQ(state->debug_view_flags, 0u) << f.id;
    }

    act(65);
    EXPECT_TRUE(state->show_network_ui);
    act(101);
    EXPECT_TRUE(state->ocean_render_enabled);
    act(60);
    EXPECT_TRUE(game_settings_get().creative_menu);

    // The component switch follows the selector; an out-of-range value flips nothing.
    ui->selectors[e_dev_selector::component_type] = 41;
    act(102);
    EXPECT_EQ(state->component_debug_flags.at(41), 1);
    ui->selectors[e_dev_selector::component_type] = 60;
    act(102);
    ui->selectors[e_dev_selector::component_type] = -1;
    act(102);
    std::uint32_t on = 0;
    for (const std::uint8_t flag : state->component_debug_flags)
        on += flag;
    // Flag 41 is the one left on. Had the press with 60 or with -1 switched a further flag on, the
    // sum would be 2; had it switched 41 off again, 0.
    EXPECT_EQ(on, 1u);

    // The recorder.
    ui->record_toggle = true;
    act(70);
    EXPECT_TRUE(state->recorder_record);
    act(71);
    EXPECT_TRUE(state->recorder_clear_requested);
    ui->calls.clear();
    // Replaying ends a running recording: the flag set by id 70 goes off, and "record_toggle:0"
    // brings the overlay's control in line with it.
    act(73);
    EXPECT_TRUE(state->recorder_replay_requested);
    EXPECT_FALSE(state->recorder_record);
    EXPECT_EQ(ui->calls, (calls{"record_toggle:0"}));

    // The pause button alternates.
    act(83);
    act(83);
    // Nothing in this test has emptied the queue before, so the count of 2 also shows that none of
    // the earlier presses raised an event.
    std::vector<vx_owned_ptr<c_event_game_to_logic>> raised = events();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_TRUE(static_cast<c_event_game_to_logic_debug_set_is_scene_paused&>(*raised[0]).is_paused);
    EXPECT_FALSE(static_cast<c_event_game_to_logic_debug_set_is_scene_paused&>(*raised[1]).is_paused);
    // The label names what the next press would do: ">" after the first press has paused the
    // scene, and "||" again after the second.
    EXPECT_EQ(state->dev_pause_label.view(), "||");
}

TEST_F(SimulationActions, TheTabsSelectTheirPanelsAndKeepTheColumnsVisibility)
{
    const std::pair<std::uint32_t, std::uint32_t> tabs[] = {{78, 0}, {79, 1}, {80, 2}, {81, 3}};
    for (const auto& [id, panel] : tabs)
    {
        ui->calls.clear();
        act(id);
        EXPECT_EQ(state->dev_panel_index, panel);
        // The first number is the column's visibility and the second the panel. Id 80 with the
        // column hidden gives "dev_panels:0|2", so picking a tab does not open the column.
        EXPECT_EQ(ui->calls, (calls{"dev_panels:0|" + std::to_string(panel)})) << "the column stays hidden";
    }
    c_game_state_simulation::show_dev_panel(*state, true);
    ui->calls.clear();
    act(79);
    EXPECT_EQ(ui->calls, (calls{"dev_panels:1|1"}));
    EXPECT_TRUE(state->dev_tabs_visible);
}

TEST_F(SimulationActions, CameraShakesFromRest)
{
    // The level stays at 1 however often the strongest shake is pressed.
    for (std::uint32_t press = 0; press < 3; ++press)
    {
        act(64);
        EXPECT_FLOAT_EQ(state->view_camera.shake_level, 1.0f);
    }
    // The level is set back by hand, as no frame runs here that could let the shake die down.
    state->view_camera.shake_level = 0.0f;
    act(62);
    EXPECT_FLOAT_EQ(state->view_camera.shake_level, 0.25f);
    // The figures fit 0.8 * level + amount: 0.8 * 0.25 + 0.25 = 0.45, then 0.8 * 0.45 + 0.5 =
    // 0.86. Repeated presses thus add less than their full amount.
    act(62);
    EXPECT_FLOAT_EQ(state->view_camera.shake_level, 0.45f);
    act(63);
    EXPECT_FLOAT_EQ(state->view_camera.shake_level, 0.86f);
}

TEST_F(SimulationActions, SpawnCommandsCarryTheControlsValues)
{
    struct vehicle_case
    {
        std::int32_t folder;
        const char* name;
        const char* path;
    };
    // The folder option picks the directory, 0 for data/debris and 1 for data/vehicles. A name
    // becomes name.xml in it, and an empty name stands for tmp/autosave.xml under the same
    // directory.
    const vehicle_case vehicles[] = {{0, "", "data/debris/tmp/autosave.xml"},
                                     {1, "boat", "data/vehicles/boat.xml"},
                                     {1, "", "data/vehicles/tmp/autosave.xml"},
                                     {0, "wreck", "data/debris/wreck.xml"}};
    for (const vehicle_case& v : vehicles)
    {
        ui->selectors[e_dev_selector::vehicle_folder] = v.folder;
        ui->editboxes[e_dev_editbox::vehicle_name] = v.name;
        act(21);
        auto list = events();
        auto& e = single<c_event_game_to_logic_debug_spawn_vehicle>(list);
        EXPECT_EQ(e.file_name.view(), v.path);
        EXPECT_EQ(e.folder, v.folder);
    }

    ui->selectors[e_dev_selector::character_outfit] = 7;
    ui->selectors[e_dev_selector::character_equipment] = 29;
    // Option 1 asks for a male and option 2 for a female character; the outfit and the equipment
    // pass through unchanged in both.
    for (const auto& [gender, male] : {std::pair{1, 1}, std::pair{2, 0}})
    {
        ui->selectors[e_dev_selector::character_gender] = gender;
        act(22);
        auto list = events();
        auto& e = single<c_event_game_to_logic_debug_spawn_character>(list);
        EXPECT_EQ(e.is_male, male);
        EXPECT_EQ(e.outfit, 7);
        EXPECT_EQ(e.equipment, 29);
    }
    // "random" or no option: both values turn up.
    ui->selectors[e_dev_selector::character_gender] = 0;
    std::set<int> seen;
    // If both values are equally likely, 64 presses miss one of them with a chance of 2 * 0.5^64,
    // so the test does not fail by luck.
    for (int i = 0; i < 64; ++i)
    {
        act(22);
        auto list = events();
        seen.insert(single<c_event_game_to_logic_debug_spawn_character>(list).is_male);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    ui->selectors[e_dev_selector::object] = 57;
    ui->editboxes[e_dev_editbox::object_value] = "2.5";
    act(23);
    {
        auto list = events();
        auto& e = single<c_event_game_to_logic_debug_spawn_dynamic_object>(list);
        EXPECT_EQ(e.kind, 57);
        EXPECT_EQ(e.value, 2.5f);
    }
    ui->selectors[e_dev_selector::dog] = 20;
    ui->editboxes[e_dev_editbox::animal_count] = "3";
    act(26);
    {
        auto list = events();
        auto& e = single<c_event_game_to_logic_debug_spawn_creature>(list);
        EXPECT_EQ(e.kind, 20);
        EXPECT_EQ(e.count, 3.0f);
        // A single spawn carries no offset, unlike id 29, which spreads its creatures over a grid.
        EXPECT_EQ(e.x, 0.0f);
    }
    ui->selectors[e_dev_selector::weapon] = 35;
    ui->editboxes[e_dev_editbox::misc_value] = "0.5";
    ui->editboxes[e_dev_editbox::misc_count] = "12";
    act(98);
    {
        auto list = events();
        auto& e = single<c_event_game_to_logic_give_equipment>(list);
        EXPECT_EQ(e.item_type, 35);
        EXPECT_EQ(e.amount, 0.5f);
        EXPECT_EQ(e.uses, 12);
    }
    ui->selectors[e_dev_selector::mineral] = 5;
    // Minerals go through the same event as weapons, with a fixed item type of 28 and the selected
    // mineral in uses. The edit boxes still hold 0.5 and 12 from the press before, so 0.0 and 5
    // show that they are not read here.
    act(97);
    {
        auto list = events();
        auto& e = single<c_event_game_to_logic_give_equipment>(list);
        EXPECT_EQ(e.item_type, 28);
        EXPECT_EQ(e.amount, 0.0f);
        EXPECT_EQ(e.uses, 5);
    }
}

TEST_F(SimulationActions, AllCreaturesStandInAGridOfElevenToARow)
{
    act(29);
    auto list = events();
    ASSERT_EQ(list.size(), 105u);
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        auto& e = static_cast<c_event_game_to_logic_debug_spawn_creature&>(*list[i]);
        EXPECT_EQ(e.kind, static_cast<std::int32_t>(i));
        // Creature 13 is in column 13 % 11 = 2 and row 13 / 11 = 1, so it stands at x = -8.25 + 6
        // = -2.25 and z = -8.25 + 3 = -5.25. The 105 creatures fill nine rows and put six in a
        // tenth.
        EXPECT_FLOAT_EQ(e.x, -8.25f + 3.0f * static_cast<float>(i % 11));
        EXPECT_FLOAT_EQ(e.z, -8.25f + 3.0f * static_cast<float>(i / 11));
        EXPECT_EQ(e.count, 1.0f);
    }
}

TEST_F(SimulationActions, RequestsCarryTheirPayloads)
{
    const std::uint32_t hours[] = {6, 12, 18, 0};
    for (std::uint32_t id = 32; id <= 35; ++id)
    {
        act(id);
        auto list = sent();
        ASSERT_EQ(list.size(), 1u);
        auto& r = static_cast<c_client_to_server_request_set_time_of_day&>(*list.front());
        EXPECT_EQ(r.hour, hours[id - 32]);
        EXPECT_EQ(r.minute, 0u);
    }

    // The keypad sends both boxes to its target, then hides.
    state->keypad = {7, 2, {1, -2, 3}};
    ui->keypad_texts[0] = "12.5";
    ui->keypad_texts[1] = "nan";
    act(5);
    auto list = sent();
    ASSERT_EQ(list.size(), 2u);
    // One request goes out per box. Both carry the same target and differ in index and value; the
    // text "nan" is sent as 0.
    for (std::uint32_t box = 0; box < 2; ++box)
    {
        auto& r = static_cast<c_client_to_server_request_set_vehicle_button_float_input&>(*list[box]);
        EXPECT_EQ(r.vehicle_id, 7u);
        EXPECT_EQ(r.body_index, 2u);
        EXPECT_EQ(r.voxel.y, -2);
        EXPECT_EQ(r.index, box);
        EXPECT_EQ(r.value, box == 0 ? 12.5f : 0.0f);
    }
    // A vehicle id of 0 means that the keypad has no target.
    EXPECT_EQ(state->keypad.vehicle_id, 0);
    EXPECT_EQ(event_types(), (ids{23}));

    // Reveal the map: the switch, then the 33 bytes in their order.
    game_settings_get().host_lock = true;
    game_settings_get().difficulty.vehicle_damage = false;
    game_settings_get().creative_menu = true;
    act(18);
    EXPECT_TRUE(game_settings_get().clear_fow);
    list = sent();
    ASSERT_EQ(list.size(), 1u);
    auto& sync = static_cast<c_client_to_server_request_sync_creative_menu_settings&>(*list.front());
    EXPECT_TRUE(sync.settings[0]);
    EXPECT_FALSE(sync.settings[1]);
    EXPECT_TRUE(sync.settings[25]) << "clear_fow is set before the bytes are read";
    EXPECT_TRUE(sync.settings[32]);

    // Drill speeds.
    const float speeds[] = {1.0f, 5.0f, 10.0f};
    for (std::uint32_t id = 103; id <= 105; ++id)
    {
        act(id);
        auto raised = events();
        // Ids 103, 104 and 105 stand for 1, 5 and 10, so the id less 103 indexes the table.
        EXPECT_EQ(single<c_event_game_to_logic_set_drill_speed>(raised).speed, speeds[id - 103]);
    }
}

TEST_F(SimulationActions, ANotificationWakesASleeperOnlyForItsKinds)
{
    struct wake_case
    {
        bool in_bed;
        std::int32_t kind;
        bool wakes;
    };
    // Kinds 0 and 11 wake a sleeper and kind 9 does not. A player who is awake sends nothing,
    // whatever the kind.
    const wake_case cases[] = {
        {true, 0, true}, {true, 11, true}, {true, 9, false}, {false, 0, false}, {false, 11, false}};
    for (const wake_case& c : cases)
    {
        state->is_in_bed = c.in_bed;
        ui->calls.clear();
        c_game_state_simulation::on_notification(c.kind, *state);
        auto list = sent();
        ASSERT_EQ(list.size(), c.wakes ? 1u : 0u) << c.kind;
        if (c.wakes)
        {
            EXPECT_FALSE(static_cast<c_client_to_server_request_set_sleep&>(*list.front()).is_asleep);
            EXPECT_EQ(ui->calls, (calls{"sleep_buttons:0|1"}));
        }
    }
}

TEST(UiEditBox, NumbersThatAreNotFiniteOrInRangeReadZero)
{
    // The two columns come from separate readings of the same text. "1e39" overflows a float and
    // reads 0 as a number, while the integer reading stops at the "e" and gives 1. "2147483647" is
    // exact as an integer, but the nearest float is 2147483648.
    const struct
    {
        const char* text;
        float number;
        std::int32_t integer;
    } cases[] = {
        {"", 0.0f, 0},
        {"12", 12.0f, 12},
        {"-3.5", -3.5f, -3},
        {"0.00005", 0.00005f, 0},
        {"2.5abc", 2.5f, 2},
        {"abc", 0.0f, 0},
        {"nan", 0.0f, 0},
        {"inf", 0.0f, 0},
        {"-infinity", 0.0f, 0},
        {"1e39", 0.0f, 1},
        {"1e500", 0.0f, 1},
        {"2147483647", 2147483648.0f, 2147483647},
        {"2147483648", 2147483648.0f, 0},
        {"-2147483649", -2147483649.0f, 0},
        {"99999999999999999999999", 1e23f, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ui_edit_number(c.text), c.number) << c.text;
        EXPECT_TRUE(std::isfinite(ui_edit_number(c.text)));
        EXPECT_EQ(ui_edit_integer(c.text), c.integer) << c.text;
    }
}

TEST_F(SimulationActions, FOneFlipsTheTabColumn)
{
    game_state_switch state_switch;
    // Key 48 with a last argument of 1 is a press and with 0 a release. The two recorded calls at
    // the end show that the release did not reach the presentation either.
    state->on_key(state_switch, game_events, 48, 1);
    EXPECT_TRUE(state->dev_tabs_visible);
    state->on_key(state_switch, game_events, 48, 0);
    EXPECT_TRUE(state->dev_tabs_visible) << "a release changes nothing";
    state->on_key(state_switch, game_events, 48, 1);
    EXPECT_FALSE(state->dev_tabs_visible);
    EXPECT_EQ(ui->calls, (calls{"dev_panels:1|0", "dev_panels:0|0"}));
}

} // namespace
