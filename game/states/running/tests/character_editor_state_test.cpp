// The wardrobe over a world holding one character look and a panel whose choices each case sets.

#include "definitions/input/input_actions.h"
#include "game/states/running/c_game_state_character_editor.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

// What the fake world is told and what it answers. It lives in the fixture because the state owns
// the fake itself, and a case resets it between rounds with = {}. An empty look means that there
// is no local character.
struct wardrobe_world_record
{
    std::optional<c_character_visual_data> look;
    c_character_visual_data stored;
    std::vector<std::uint32_t> reloads;
    std::vector<float> turns;
    bool pose = false;
    int simulations = 0;
    int slot_restores = 0;
    int audio_holds = 0;
    character_editor_pivot pivot;
};

// Holds a reference to the record, so the record must outlive the state that owns this object.
class recording_wardrobe_world final : public c_character_editor_world
{
public:
    explicit recording_wardrobe_world(wardrobe_world_record& record) : m_record(record) {}
    c_character_visual_data* local_character_look() override
    {
        // The pointer leads into the optional, so the state edits the record's look in place and a
        // case sees the change at once. Resetting the optional takes the character away and leaves
        // any pointer kept from before invalid.
        return m_record.look ? &*m_record.look : nullptr;
    }
    void reload_meshes(std::uint32_t meshes) override { m_record.reloads.push_back(meshes); }
    void set_editor_pose(bool on) override { m_record.pose = on; }
    character_editor_pivot place_on_turntable(float yaw) override
    {
        // One entry is added per call, so the size of turns tells how many times the character was
        // placed, which the cases without a character rely on.
        m_record.turns.push_back(yaw);
        return m_record.pivot;
    }
    void simulate_character() override { ++m_record.simulations; }
    void store_local_look(const c_character_visual_data& look) override { m_record.stored = look; }
    void restore_large_item_slot() override { ++m_record.slot_restores; }
    void hold_environment_audio() override { ++m_record.audio_holds; }

private:
    wardrobe_world_record& m_record;
};

// The panel's side of the conversation: cases write chosen, over_panel and picker_colour as a user
// would set them, and read the rest to see what the state asked for.
struct panel_record
{
    std::map<std::uint32_t, std::int32_t> chosen;
    bool over_panel = false;
    std::uint32_t picker_mode = 0;
    vx_color picker_colour{};
    std::uint32_t picker_options = 0;
    int shown = 0;
    std::vector<std::pair<float, float>> sticks;
    // (flags, button, action) of each pad key.
    std::vector<std::array<std::int32_t, 3>> pad_keys;
};

class choosing_panel final : public c_character_editor_presentation
{
public:
    explicit choosing_panel(panel_record& record) : m_record(record) {}
    bool pointer_over_panel() const override { return m_record.over_panel; }
    std::int32_t chosen_value(std::uint32_t action, std::int32_t current) const override
    {
        // An action without an entry answers with the current value, so acting on it changes
        // nothing until a case puts a choice in the map.
        const auto found = m_record.chosen.find(action);
        return found != m_record.chosen.end() ? found->second : current;
    }
    void show_look(const c_character_visual_data&) override { ++m_record.shown; }
    void open_picker(std::uint32_t mode, vx_color colour, std::uint32_t options) override
    {
        m_record.picker_mode = mode;
        m_record.picker_colour = colour;
        m_record.picker_options = options;
    }
    // Mode 0 stands for a closed picker; the picker case reads it to see that cancelling and
    // accepting both close it.
    void close_picker() override { m_record.picker_mode = 0; }
    std::uint32_t picker_mode() const override { return m_record.picker_mode; }
    vx_color picker_colour() const override { return m_record.picker_colour; }
    bool on_pad_stick(float x, float y) override
    {
        m_record.sticks.emplace_back(x, y);
        return true;
    }
    bool on_pad_key(std::uint32_t flags, std::int32_t button, std::int32_t action) override
    {
        m_record.pad_keys.push_back({static_cast<std::int32_t>(flags), button, action});
        return true;
    }

private:
    panel_record& m_record;
};

// Unpacks the lowest byte first, so 0xff94bbf7 gives 0xf7 for r, then 0xbb, 0x94 and 0xff for the
// members that follow.
constexpr vx_color colour(std::uint32_t abgr)
{
    return vx_color{static_cast<std::uint8_t>(abgr), static_cast<std::uint8_t>(abgr >> 8),
                    static_cast<std::uint8_t>(abgr >> 16), static_cast<std::uint8_t>(abgr >> 24)};
}

// A look already marked as generated, so entering the wardrobe keeps it instead of putting on the
// stored one. Hair 4 is the value that cancelling has to bring back after an edit.
c_character_visual_data chosen_look()
{
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    look.is_generated = true;
    look.hair_mesh = 4;
    look.hat_mesh = 3;
    return look;
}

class CharacterEditorState : public ::testing::Test
{
protected:
    // Builds a new state over the fixture's records and may be called again within a case; the
    // assignment then destroys the previous state. The fakes go with the parts, so the records are
    // the way to reach them afterwards. Entering is left to the case, which sets up the look
    // first.
    void make(bool dedicated = false, std::uint32_t seasonal_flags = 0)
    {
        c_character_editor_state_parts parts;
        parts.dedicated_server = dedicated;
        parts.requests = &requests;
        parts.seasonal_flags = seasonal_flags;
        parts.presentation = std::make_unique<choosing_panel>(panel);
        parts.world = std::make_unique<recording_wardrobe_world>(world);
        state = std::make_unique<c_game_state_character_editor>(nullptr, nullptr, std::move(parts));
        state->build(nullptr, nullptr, &application, nullptr, logic_events);
    }
    void enter() { state->on_enter(nullptr, &application, state_switch); }
    // Hands the action straight to the state, while tick() also drains what was queued in
    // ui_actions.
    void act(std::uint32_t action)
    {
        state->handle_ui_action(nullptr, &application, state_switch, game_events, action);
    }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            state->update_tick(nullptr, &application, state_switch, game_events, logic_events);
    }
    void frame() { state->update_frame(nullptr, &application, state_switch); }
    // The requests sent, as (type, outfit or emote index).
    std::vector<vx_owned_ptr<c_client_to_server_request>> sent()
    {
        // Popping empties the queue, so a call returns just what was sent since the previous one.
        // The emote case depends on this to look at one round at a time.
        std::vector<vx_owned_ptr<c_client_to_server_request>> out;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
            out.push_back(std::move(request));
        return out;
    }
    // The look of the one leave request sent.
    c_character_visual_data sent_look()
    {
        // ASSERT macros need a function that returns void, so a wrong count or type is recorded as
        // a non-fatal failure and a default look is returned.
        auto list = sent();
        EXPECT_EQ(list.size(), 1u);
        c_character_visual_data look;
        if (list.size() == 1 && list[0]->type == c_client_to_server_request_leave_wardrobe::kind_id)
        {
            // The cast is valid because the request's type was compared with the leave request's
            // kind just before.
            auto& leave = static_cast<c_client_to_server_request_leave_wardrobe&>(*list[0]);
            EXPECT_EQ(leave.outfit_data.size(), character_visual_data_binary_size);
            character_outfit_from_bytes(look, leave.outfit_data);
        }
        else
            ADD_FAILURE() << "no leave request";
        return look;
    }

    // The state is declared last and therefore destroyed first, while the records, the application
    // data and the queues it was given still exist.
    wardrobe_world_record world;
    panel_record panel;
    c_application_data application;
    c_client_to_server_request_queue requests;
    // The requested state starts at 2, so a value still at 2 after leaving shows that the wardrobe
    // asked for no switch.
    game_state_switch state_switch{2, 2};
    game_to_logic_queue game_events;
    logic_to_game_queue logic_events;
    std::unique_ptr<c_game_state_character_editor> state;
};

TEST_F(CharacterEditorState, LeavingSendsTheEntryOrTheEditedLookAndKeepsItAsChosen)
{
    struct leave_case
    {
        std::uint32_t action;
        std::int32_t sent_hair;
        bool body_reloaded;
    };
    // Action 1 cancels: hair 4 from the entry is worn and sent again, and the body is reloaded.
    // Action 2 accepts: the edited hair 9 is sent and the single reload leaves the body out.
    for (const leave_case& c : {leave_case{1, 4, true}, leave_case{2, 9, false}})
    {
        SCOPED_TRACE(c.action);
        world = {};
        world.look = chosen_look();
        application.preferences = {};
        make();
        enter();
        // The key 9 is the action that takes the hair choice, the value 9 the hair mesh picked by
        // it.
        panel.chosen[9] = 9;
        act(9);
        ASSERT_EQ(world.look->hair_mesh, 9);
        // Forgets the reload caused by the hair change, so that the one counted below comes from
        // leaving.
        world.reloads.clear();
        act(c.action);
        const c_character_visual_data look = sent_look();
        EXPECT_EQ(look.hair_mesh, c.sent_hair);
        EXPECT_TRUE(look.is_generated);
        EXPECT_EQ(world.look->hair_mesh, c.sent_hair) << "the character wears what was sent";
        EXPECT_EQ(application.preferences.character_look.hair_mesh, c.sent_hair);
        EXPECT_TRUE(application.preferences.character_look.is_generated);
        EXPECT_EQ(world.stored.hair_mesh, c.sent_hair);
        EXPECT_EQ(world.slot_restores, 1);
        ASSERT_EQ(world.reloads.size(), 1u);
        EXPECT_EQ((world.reloads[0] & character_editor_mesh_body) != 0, c.body_reloaded);
        EXPECT_EQ(state_switch.requested, 2) << "the server's answer switches, not the state";
    }
}

TEST_F(CharacterEditorState, AFreshCharacterWearsTheStoredLookAndSeasonalItemsGoOutOfSeason)
{
    struct season_case
    {
        std::uint32_t flags;
        std::int32_t hat;
        std::int32_t clothing;
        std::int32_t kept_hat;
        std::int32_t kept_clothing;
    };
    // Hat 27 and clothing 17 stay with flag 1 and hat 34 and clothing 22 with flag 2; without the
    // matching flag the item becomes 0, as hat 31 and clothing 22 do under flag 1. Hat 26 and
    // clothing 23 lie just outside these numbers and stay with no flag set.
    for (const season_case& c :
         {season_case{0, 27, 17, 0, 0}, season_case{1, 27, 17, 27, 17}, season_case{0, 31, 21, 0, 0},
          season_case{2, 34, 22, 34, 22}, season_case{1, 31, 22, 0, 0}, season_case{0, 26, 23, 26, 23}})
    {
        SCOPED_TRACE(std::to_string(c.flags) + " hat " + std::to_string(c.hat));
        world = {};
        world.look = c_character_visual_data::construct_player_default(); // never chosen
        // An outfit that the stored look does not have; it must be gone after entering, which
        // shows that more than the hat is replaced.
        world.look->special_outfit_mesh = 5;
        application.preferences = {};
        application.preferences.character_look.hat_mesh = c.hat;
        application.preferences.character_look.clothing_mesh = c.clothing;
        make(false, c.flags);
        enter();
        // The stored preferences are corrected as well as the worn look, so an out-of-season item
        // does not come back from them at the next entry.
        EXPECT_EQ(application.preferences.character_look.hat_mesh, c.kept_hat);
        EXPECT_EQ(application.preferences.character_look.clothing_mesh, c.kept_clothing);
        EXPECT_EQ(world.look->hat_mesh, c.kept_hat) << "the character wears the stored look";
        EXPECT_EQ(world.look->special_outfit_mesh, 0);
        // The entry look has to be taken after the stored look is put on; taken earlier,
        // cancelling would return to the look the character arrived with.
        EXPECT_EQ(state->entry_look(), *world.look);
        EXPECT_TRUE(world.pose);
        EXPECT_EQ(world.audio_holds, 1);
        EXPECT_FLOAT_EQ(state->turntable_yaw(), -std::numbers::pi_v<float>);
    }
}

TEST_F(CharacterEditorState, SwitchingGenderTwiceGivesTheFirstLookBack)
{
    world.look = chosen_look();
    world.look->is_male = false;
    world.look->hair_mesh = 11;
    // A copy, because the state edits the look inside the record and a reference would change
    // along with it.
    const c_character_visual_data first = *world.look;
    make();
    enter();
    // Action 8 swaps the gender. The male look then gets hair 2, the second swap has to restore
    // the whole female look with hair 11, and the third has to bring hair 2 back, so a look is
    // kept for each gender.
    act(8);
    EXPECT_TRUE(world.look->is_male);
    panel.chosen[9] = 2;
    act(9);
    act(8);
    EXPECT_EQ(*world.look, first);
    act(8);
    EXPECT_TRUE(world.look->is_male);
    EXPECT_EQ(world.look->hair_mesh, 2) << "the other gender's choices stay with it";
}

TEST_F(CharacterEditorState, ChoicesOutsideTheListsKeepTheOldValue)
{
    struct choice_case
    {
        std::uint32_t action;
        std::int32_t chosen;
        bool taken;
    };
    world.look = chosen_look();
    make();
    enter();
    // The pairs sit on both sides of a limit: hair takes 13 and refuses 14 and -1, action 16 takes
    // 96 and refuses 97, action 17 takes 150 and refuses 151. The cases share one state, so an
    // accepted value must differ from the one already worn to count as a change.
    for (const choice_case& c :
         {choice_case{9, 13, true}, choice_case{9, 14, false}, choice_case{9, -1, false},
          choice_case{10, 4, true}, choice_case{10, 5, false}, choice_case{13, 4, true},
          choice_case{13, 5, false}, choice_case{16, 96, true}, choice_case{16, 97, false},
          choice_case{17, 150, true}, choice_case{17, 151, false}, choice_case{19, 5, false},
          choice_case{15, -3, false}})
    {
        SCOPED_TRACE(std::to_string(c.action) + " " + std::to_string(c.chosen));
        const c_character_visual_data before = *world.look;
        world.reloads.clear();
        panel.chosen[c.action] = c.chosen;
        act(c.action);
        EXPECT_EQ(*world.look != before, c.taken);
        // A refused choice must not reload meshes either, while an accepted one reloads them once.
        EXPECT_EQ(world.reloads.size(), c.taken ? 1u : 0u);
    }
}

TEST_F(CharacterEditorState, WithoutTheCharacterNothingActs)
{
    make();
    enter();
    EXPECT_FALSE(state->editing());
    // Sweeps the action numbers from 0 to 40, among them leaving, the emote, the random look and
    // the colour pickers, to show that none sends a request or reloads a mesh while there is no
    // look to work on.
    for (std::uint32_t action = 0; action <= 40; ++action)
        act(action);
    EXPECT_FALSE(state->load_preset(20));
    frame();
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(world.reloads.empty());
    EXPECT_TRUE(world.turns.empty());

    // The character appears later and is bound at the next frame; then it goes while open.
    world.look = chosen_look();
    frame();
    EXPECT_TRUE(state->editing());
    EXPECT_EQ(world.turns.size(), 1u);
    // The state has already found the character here. Since the reset destroys the look, the state
    // has to ask the world again instead of using an earlier pointer; the tick, the frame, leaving
    // and the emote must then do nothing, and turns stays at 1.
    world.look.reset();
    tick();
    frame();
    act(2);
    act(7);
    EXPECT_FALSE(state->load_preset(12));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(world.simulations, 0);
    EXPECT_EQ(world.turns.size(), 1u);
}

TEST_F(CharacterEditorState, TheCharactersOwnSimulationRunsOnlyOffADedicatedServer)
{
    for (const bool dedicated : {false, true})
    {
        world = {};
        world.look = chosen_look();
        make(dedicated);
        enter();
        // Queued instead of acted on directly, so that a tick has to pick it up. Three ticks
        // follow but one request is expected, so the queue must be emptied when it is handled.
        state->ui_actions.push_back(2);
        tick(3);
        EXPECT_EQ(world.simulations, dedicated ? 0 : 3);
        EXPECT_EQ(sent().size(), 1u) << "the queued action runs on every process";
        EXPECT_TRUE(state->ui_actions.empty());
    }
}

TEST_F(CharacterEditorState, TheEmoteIsNeverIndexThree)
{
    world.look = chosen_look();
    make();
    enter();
    // A fixed seed makes the draws repeat from run to run with the same C library. If the seven
    // allowed indices are drawn about evenly, 300 rounds leave practically no chance of missing
    // one.
    std::srand(7);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 300; ++i)
    {
        act(7);
        for (auto& request : sent())
        {
            ASSERT_EQ(request->type, c_client_to_server_request_play_emote_index::kind_id);
            seen.insert(static_cast<c_client_to_server_request_play_emote_index&>(*request).emote_index);
        }
    }
    // Comparing the whole set checks both sides: 3 never turns up, and each of the other indices
    // from 0 to 7 does.
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 1, 2, 4, 5, 6, 7}));
}

TEST_F(CharacterEditorState, PresetKeysLoadTheirLooks)
{
    world.look = chosen_look();
    make();
    enter();
    // Key 13 has no preset and must be reported as not handled.
    EXPECT_FALSE(state->on_key(state_switch, game_events, 13, 1));

    ASSERT_TRUE(state->on_key(state_switch, game_events, 20, 1));
    // A reference into the record, so the checks after the next preset key read the new look
    // through the same name.
    const c_character_visual_data& look = *world.look;
    EXPECT_TRUE(look.is_male);
    EXPECT_EQ(std::vector<std::int32_t>({look.hair_mesh, look.upper_mesh, look.mid_mesh, look.lower_mesh,
                                         look.glasses_mesh, look.clothing_mesh, look.hat_mesh}),
              std::vector<std::int32_t>({2, 3, 2, 5, 2, 6, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>({look.chest_style, look.leg_style, look.feet_style}),
              std::vector<std::uint32_t>({3, 1, 1}));
    EXPECT_EQ(look.color_skin, colour(0xff94bbf7u));
    EXPECT_EQ(look.color_skin.r, 0xf7);
    EXPECT_EQ(look.color_mesh_hair, colour(0xff3c6e96u));
    EXPECT_EQ(look.color_trousers, colour(0xff1f2121u));
    // The part colours were derived before the trouser colour was set.
    c_character_visual_data derived = look;
    // Deriving again on a copy shows whether the part colours match the current base colours: a
    // difference means that a base colour was set after the derivation.
    derived.update_part_colours();
    EXPECT_NE(derived.color_legs_upper, look.color_legs_upper);

    ASSERT_TRUE(state->on_key(state_switch, game_events, 12, 1));
    EXPECT_FALSE(look.is_male);
    EXPECT_EQ(std::vector<std::int32_t>({look.hair_mesh, look.clothing_mesh, look.upper_mesh}),
              std::vector<std::int32_t>({13, 76, 0}));
    EXPECT_EQ(look.chest_style, 4u);
    derived = look;
    derived.update_part_colours();
    EXPECT_EQ(derived, look) << "derived after every colour";

    ASSERT_TRUE(state->on_key(state_switch, game_events, 21, 1));
    // Built from the look just loaded, so a field that set_defaults() leaves alone is compared
    // with itself. What the check pins down is the gender, the default values and clothing 19.
    c_character_visual_data expected = *world.look;
    expected.is_male = true;
    expected.set_defaults();
    expected.clothing_mesh = 19;
    EXPECT_EQ(*world.look, expected);
}

TEST_F(CharacterEditorState, TheCameraRisesAboveTheTurntableAndBlendsToTheHead)
{
    world.look = chosen_look();
    world.pivot.position = {10.0, 2.0, -4.0};
    world.pivot.capsule_height = 1.0f;
    world.pivot.capsule_radius = 0.3f;
    make();
    enter();
    frame();
    // With a capsule 1.0 high and 0.3 in radius this is (1.2 + 0.3) * 0.5 = 0.75, so the camera's
    // offset counts from a height of 2.75 above the world's origin.
    const double h = (1.0 * 1.2 + 0.3) * 0.5;
    const auto expect_camera = [&](const vx_vec3& offset)
    {
        EXPECT_NEAR(state->camera_position().x, 10.0 + offset.x, 1e-5);
        EXPECT_NEAR(state->camera_position().y, 2.0 + h + offset.y, 1e-5);
        EXPECT_NEAR(state->camera_position().z, -4.0 + offset.z, 1e-5);
    };
    expect_camera(c_game_state_character_editor::body_offset);

    // The "Hair" tab zooms to the head over 20 ticks.
    panel.chosen[6] = 1;
    act(6);
    // Half of the 20 ticks. The bounds are wide on purpose, as the test fixes that the blend is
    // under way and not the shape of its curve.
    tick(10);
    EXPECT_GT(state->zoom().get(), 0.2f);
    EXPECT_LT(state->zoom().get(), 0.8f);
    // Makes 22 ticks in all, past the end of the blend. The frame after them is needed because the
    // camera's position is read as a frame leaves it.
    tick(12);
    frame();
    EXPECT_FLOAT_EQ(state->zoom().get(), 1.0f);
    expect_camera(c_game_state_character_editor::head_offset);

    // Dragging with button 1 turns the turntable against the pointer.
    state->on_mouse_button(state_switch, game_events, 1, 1);
    state->on_mouse_move(state_switch, game_events, 2.0f, 0.0f, 0.0f);
    state->on_mouse_button(state_switch, game_events, 1, 0);
    // Button 1 is up again, so this move of 5 must not turn anything; just the earlier 2.0 counts.
    state->on_mouse_move(state_switch, game_events, 5.0f, 0.0f, 0.0f);
    const float turn_speed = (application.preferences.mouse_sensitivity + 0.2f) * 8.0f;
    // The expected yaw is not wrapped. With a sensitivity of 0.5 the speed would be 0.7 * 8 = 5.6,
    // and the yaw would end 11.2 below -pi.
    EXPECT_FLOAT_EQ(state->turntable_yaw(), -std::numbers::pi_v<float> - 2.0f * turn_speed);
}

TEST_F(CharacterEditorState, TheWheelZoomsOnlyAwayFromThePanel)
{
    struct wheel_case
    {
        bool over_panel;
        float wheel;
        float target;
    };
    // One step of the wheel aims at 0.6. Three steps stop at 1 and a step back stops at 0, the two
    // ends of the zoom. Over the panel the same step leaves the target at 0.
    for (const wheel_case& c : {wheel_case{false, 1.0f, 0.6f}, wheel_case{true, 1.0f, 0.0f},
                                wheel_case{false, 3.0f, 1.0f}, wheel_case{false, -1.0f, 0.0f}})
    {
        SCOPED_TRACE(std::to_string(c.over_panel) + " " + std::to_string(c.wheel));
        world = {};
        world.look = chosen_look();
        panel = {};
        panel.over_panel = c.over_panel;
        make();
        enter();
        state->on_mouse_move(state_switch, game_events, 0.0f, 0.0f, c.wheel);
        // The target is read and not the blended value, because no tick has run that could move
        // the blend.
        EXPECT_FLOAT_EQ(state->zoom().target, c.target);
    }
}

TEST_F(CharacterEditorState, ThePickerPreviewsAndCancelPutsTheColourBack)
{
    world.look = chosen_look();
    make();
    enter();
    const vx_color start = world.look->color_trousers;
    act(32); // "Trouser Color"
    EXPECT_EQ(panel.picker_mode, 23u);
    EXPECT_EQ(panel.picker_colour, start);
    // The trouser picker gets all option bits but the lowest, the skin picker below just the
    // lowest, so the two sets share no bit.
    EXPECT_EQ(panel.picker_options, ~1u);
    // Stands for the user moving the picker; nothing tells the state, which finds the new colour
    // when the next frame asks for it.
    panel.picker_colour = colour(0xff102030u);
    world.reloads.clear();
    frame();
    EXPECT_EQ(world.look->color_trousers, colour(0xff102030u));
    EXPECT_EQ(world.reloads.size(), 1u);
    // The frame asks the picker again while it is open, so without a comparison the meshes would
    // be reloaded on each frame.
    frame();
    EXPECT_EQ(world.reloads.size(), 1u) << "an unchanged colour is not applied again";
    // Action 5 cancels: the preview has already changed the worn look, so the colour from before
    // the picker opened must be put back.
    act(5);
    EXPECT_EQ(panel.picker_mode, 0u);
    EXPECT_EQ(world.look->color_trousers, start);

    act(29); // "Skin Color"
    EXPECT_EQ(panel.picker_options, 1u);
    panel.picker_colour = colour(0xff0000ffu);
    // Action 20 accepts. No frame has run since the picker's colour changed, so the action itself
    // has to take the last colour over.
    act(20);
    EXPECT_EQ(panel.picker_mode, 0u);
    EXPECT_EQ(world.look->color_skin, colour(0xff0000ffu));
}

TEST_F(CharacterEditorState, RandomLooksStayWithinTheLists)
{
    world.look = chosen_look();
    make();
    enter();
    std::srand(3);
    std::set<std::int32_t> clothing;
    for (int i = 0; i < 50; ++i)
    {
        act(4);
        // Clearing on a copy leaves it equal to the worn look just when no value lies outside its
        // list.
        c_character_visual_data kept = *world.look;
        kept.clear_values_outside_tables();
        EXPECT_EQ(kept, *world.look);
        clothing.insert(world.look->clothing_mesh);
    }
    // Guards against a generator that keeps returning the same valid look, which the check in the
    // loop would accept.
    EXPECT_GT(clothing.size(), 10u);
}

TEST_F(CharacterEditorState, PadNavigationReachesTheUiAsItsStickAndKeyFlags)
{
    // No look is set: pad input has to reach the panel even while there is no character to edit.
    make();
    enter();
    // Buttons and axes are taken from the input table instead of being written out, so the case
    // follows whatever the bindings are.
    const input_action_table& table = input_action_table_get();
    const input_action& select = table[action_ui_select];
    vx_gamepad_state pad;
    pad.connected = true;
    pad.index = select.pad_index;
    // Each navigation action's own button gives its flag; an unbound button gives none.
    struct key_case
    {
        std::int32_t action;
        std::int32_t flag;
    };
    for (const key_case& c :
         {key_case{action_ui_select, 1}, key_case{action_ui_back, 2}, key_case{action_ui_context, 4},
          key_case{action_ui_tab_left, 8}, key_case{action_ui_tab_right, 16}})
    {
        const input_action& bound = table[static_cast<std::size_t>(c.action)];
        ASSERT_EQ(bound.pad_index, pad.index) << c.action;
        panel.pad_keys.clear();
        state->on_action(state_switch, game_events, pad, bound.pad_button, 1);
        ASSERT_EQ(panel.pad_keys.size(), 1u);
        // Masked, because a button that is bound to a second navigation action also brings that
        // action's flag.
        EXPECT_EQ(panel.pad_keys[0][0] & c.flag, c.flag) << c.action;
        EXPECT_EQ(panel.pad_keys[0][1], bound.pad_button);
        EXPECT_EQ(panel.pad_keys[0][2], 1);
    }
    panel.pad_keys.clear();
    vx_gamepad_state other = pad;
    // The remainder keeps the other index between 0 and 7, so pad 7 gives pad 0. The key still
    // reaches the panel, but with no flag.
    other.index = (pad.index + 1) % 8;
    state->on_action(state_switch, game_events, other, select.pad_button, 1);
    ASSERT_EQ(panel.pad_keys.size(), 1u);
    EXPECT_EQ(panel.pad_keys[0][0], 0) << "another pad's button is no navigation";

    // The two navigation axes, inverted where bound so; other axes and non-finite values read 0.
    const input_action& nav_x = table[action_axis_ui_navigate_x];
    const input_action& nav_y = table[action_axis_ui_navigate_y];
    ASSERT_TRUE(nav_x.is_axis && nav_y.is_axis);
    pad.index = nav_x.pad_index;
    pad.axes[static_cast<std::size_t>(nav_x.pad_axis)] = 0.5f;
    // NaN compares unequal to everything, so the check for 0 below fails if the value gets
    // through.
    pad.axes[static_cast<std::size_t>(nav_y.pad_axis)] = std::numeric_limits<float>::quiet_NaN();
    state->on_gamepad_axes(state_switch, game_events, pad);
    ASSERT_EQ(panel.sticks.size(), 1u);
    EXPECT_EQ(panel.sticks[0].first, nav_x.invert ? -0.5f : 0.5f);
    EXPECT_EQ(panel.sticks[0].second, 0.0f);
    EXPECT_TRUE(sent().empty());
}

} // namespace
