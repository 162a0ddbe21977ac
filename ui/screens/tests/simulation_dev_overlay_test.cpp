// The developer overlay's elements without a window: every entry with its action ids, the
// selectors' options, the edit boxes' first texts, the tabs' panels, and the presentation's answers
// to the state's UI actions.

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_selector.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "ui/screens/c_simulation_presentation.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// One control flattened to a line of a panel. What the two numbers hold depends on `kind`, so read
// them together: for "toggle" and "button" they are press_value and release_value, for "selector"
// the number of options and the value of the first one, and for "edit" and "text" both stay 0
// because only the words matter.
struct entry
{
    std::string kind;
    std::string label;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Every button, toggle and text of an element, depth first; selectors and edit boxes by their
// first option or text.
void collect(const vx_dev_ui_element& element, std::vector<entry>& out)
{
    // Each branch returns once its type matches, so a control gives exactly one entry and the walk
    // never descends into it, even if the control is itself a composite.
    if (const auto* toggle = dynamic_cast<const vx_dev_ui_item_button_toggle*>(&element))
    {
        out.push_back(
            {"toggle", std::string(toggle->label.view()), toggle->press_value, toggle->release_value});
        return;
    }
    if (const auto* selector = dynamic_cast<const vx_dev_ui_item_selector*>(&element))
    {
        // Option 0 is read without looking at the size first, so a selector reached by this walk
        // must already have its options. The label is that option's text, which is how a test
        // names a selector that has no label of its own.
        out.push_back({"selector", std::string(selector->options.at(0).text.view()),
                       static_cast<std::int32_t>(selector->options.size()), selector->options.at(0).value});
        return;
    }
    if (const auto* button = dynamic_cast<const vx_dev_ui_item_button_press*>(&element))
    {
        out.push_back(
            {"button", std::string(button->label.view()), button->press_value, button->release_value});
        return;
    }
    if (const auto* box = dynamic_cast<const vx_dev_ui_item_editbox*>(&element))
    {
        out.push_back({"edit", std::string(box->text.view()), 0, 0});
        return;
    }
    if (const auto* text = dynamic_cast<const vx_dev_ui_item_text*>(&element))
    {
        out.push_back({"text", std::string(text->text.view()), 0, 0});
        return;
    }
    // Anything that is neither a known control nor a composite is passed over silently, so spacers
    // or images would not change the expected lists. Children are visited by index, which makes
    // the output order the order in which populate added them, rows unfolded in place.
    if (const auto* composite = dynamic_cast<const vx_dev_ui_composite*>(&element))
        for (std::uint32_t i = 0; i < composite->child_count(); ++i)
            collect(*composite->child(i), out);
}

std::vector<entry> entries_of(const vx_dev_ui_element& column)
{
    std::vector<entry> out;
    collect(column, out);
    return out;
}

// Turns the list into text, one line per entry, because `entry` has no comparison of its own. A
// mismatch then prints as readable lines: the render tab becomes "button render 0 79".
std::string describe(const std::vector<entry>& entries)
{
    std::string text;
    for (const entry& e : entries)
        text +=
            e.kind + " " + e.label + " " + std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
    return text;
}

// GoogleTest builds a new fixture for each test, so every test starts with a freshly populated
// root and cannot see what another test showed, typed or chosen.
class DevOverlay : public ::testing::Test
{
protected:
    // populate alone is enough for these tests: it creates the elements without GPU work, and
    // neither load nor layout is called on the root.
    void SetUp() override { overlay.populate(root); }
    vx_dev_ui root;
    simulation_dev_overlay overlay;
};

TEST_F(DevOverlay, ColumnsArePlacedAndStartHidden)
{
    // One tab column plus four panels. This is an assertion that stops the test, since the column
    // checks below mean little if the root has another shape.
    ASSERT_EQ(root.child_count(), 5u);
    const struct
    {
        // The expected numbers are written out instead of taken from the constants of
        // simulation_dev_overlay, so changing a constant there fails here. Anchor 2 is the top
        // right used by the tabs and 5 the middle right used by the panels; only ocean, panel 2,
        // is 250 wide.
        const vx_dev_ui_layout_column* column;
        std::int32_t anchor;
        std::int32_t y;
        std::uint32_t width;
    } columns[] = {{overlay.tab_column, 2, -5, 400},
                   {overlay.panels[0], 5, 0, 400},
                   {overlay.panels[1], 5, 0, 400},
                   {overlay.panels[2], 5, 0, 250},
                   {overlay.panels[3], 5, 0, 400}};
    for (const auto& c : columns)
    {
        ASSERT_NE(c.column, nullptr);
        EXPECT_EQ(c.column->alignment, c.anchor);
        EXPECT_EQ(c.column->x, -5);
        EXPECT_EQ(c.column->y, c.y);
        EXPECT_EQ(c.column->width, c.width);
        EXPECT_EQ(c.column->background, 0xff000000u);
        EXPECT_EQ(c.column->margin, 10);
        EXPECT_EQ(c.column->spacing, 10);
        EXPECT_EQ(c.column->visible, 0);
    }
}

TEST_F(DevOverlay, EveryEntryQueuesItsIds)
{
    // The tabs carry their id as release value and 0 as press value. Spawn (81) stands before
    // ocean (80) in the column although ocean is panel 2 and spawn panel 3, so the order on screen
    // must not be used as a panel index.
    const std::vector<entry> tabs{{"button", "general", 0, 78},
                                  {"button", "render", 0, 79},
                                  {"button", "spawn", 0, 81},
                                  {"button", "ocean", 0, 80}};
    EXPECT_EQ(describe(entries_of(*overlay.tab_column)), describe(tabs));

    // Ids sit on either side: "reload particles" has 75 as its release value, "Replay" has 73 as
    // its press value. A toggle has the same id in both, so the id alone does not tell which way
    // it was flipped.
    const std::vector<entry> general{{"button", "camera shake 25%", 0, 62},
                                     {"button", "camera shake 50%", 0, 63},
                                     {"button", "camera shake 100%", 0, 64},
                                     {"toggle", "network ui", 65, 65},
                                     {"button", "reload particles", 0, 75},
                                     {"text", "State Recorder", 0, 0},
                                     {"toggle", "Record", 70, 70},
                                     {"button", "Replay", 73, 0},
                                     {"button", "Clear", 71, 0},
                                     {"text", "Scene Step", 0, 0},
                                     {"button", "||", 83, 0},
                                     {"button", ">>", 84, 0}};
    EXPECT_EQ(describe(entries_of(*overlay.panels[0])), describe(general));

    // The wind row shows how nesting disappears in the list: its labels and boxes come out as X,
    // "0", Z, "5", in the order they stand in the row.
    const std::vector<entry> ocean{{"text", "Phillips height", 0, 0},
                                   {"edit", "0.00005", 0, 0},
                                   {"text", "Choppiness", 0, 0},
                                   {"edit", "1", 0, 0},
                                   {"button", "Spawn Gerstner Wave", 74, 0},
                                   {"text", "Wind", 0, 0},
                                   {"text", "X", 0, 0},
                                   {"edit", "0", 0, 0},
                                   {"text", "Z", 0, 0},
                                   {"edit", "5", 0, 0},
                                   {"button", "toggle render", 0, 101}};
    EXPECT_EQ(describe(entries_of(*overlay.panels[2])), describe(ocean));

    // Render: the 22 toggles with their ids, then the component, buoyancy and stencil rows.
    const std::vector<entry> render = entries_of(*overlay.panels[1]);
    // Keyed by label, so two toggles with the same label would collapse into one and the count of
    // 22 below would fail.
    std::map<std::string, std::int32_t> toggles;
    for (const entry& e : render)
        if (e.kind == "toggle")
        {
            EXPECT_EQ(e.first, e.second) << e.label;
            toggles[e.label] = e.first;
        }
    // The count has to be checked before the lookups, because operator[] on the map inserts a
    // missing label with the value 0. Such a label still fails its own comparison, as 0 is none of
    // the expected ids.
    EXPECT_EQ(toggles.size(), 22u);
    EXPECT_EQ(toggles["buoy volume"], 36);
    EXPECT_EQ(toggles["physics"], 44);
    EXPECT_EQ(toggles["normals"], 43);
    EXPECT_EQ(toggles["trees"], 54);
    EXPECT_EQ(toggles["environment"], 53);
    // These are positions in the flattened panel, so an entry added or removed earlier shifts them
    // all, and the list must hold at least 28 entries. "selector block 60 0" reads as 60 options,
    // the first being "block" with value 0.
    EXPECT_EQ(describe({render[23], render[24], render[25], render[26], render[27]}),
              describe({{"button", "debug component", 0, 102},
                        {"selector", "block", 60, 0},
                        {"selector", "off", 7, 0},
                        {"text", "stencil index", 0, 0},
                        {"selector", "0", 32, 0}}));

    // Spawn: the buttons' ids in order and each row's first controls.
    std::vector<std::int32_t> spawn_ids;
    // A prefix test that respects case: rfind starting at position 0 can only match at the start
    // of the label. The id is taken from the release value, and the expected order is that of the
    // rows, not numeric: 23 comes after 30.
    for (const entry& e : entries_of(*overlay.panels[3]))
        if (e.kind == "button" && e.label.rfind("spawn", 0) == 0)
            spawn_ids.push_back(e.second);
    EXPECT_EQ(spawn_ids,
              (std::vector<std::int32_t>{21, 22, 24, 26, 29, 25, 27, 28, 30, 23, 96, 97, 98, 99, 100}));
}

TEST_F(DevOverlay, SelectorsCarryTheirOptionsAndEditBoxesTheirTexts)
{
    // A value is not an index. Dogs run without a gap, 18 options from 18 to 35, but the three
    // animals end at 4 and the 58 objects go from 2 to 73. Code that needs the chosen thing must
    // use the option's value.
    const struct
    {
        e_dev_selector which;
        std::uint32_t options;
        std::int32_t first_value;
        const char* first_text;
        std::int32_t last_value;
    } selectors[] = {
        {e_dev_selector::vehicle_folder, 2, 0, "debris", 1},
        {e_dev_selector::character_outfit, 11, 1, "worker", 11},
        {e_dev_selector::character_equipment, 12, 0, "none", 74},
        {e_dev_selector::character_gender, 3, 0, "random", 2},
        {e_dev_selector::object, 58, 2, "crate small", 73},
        {e_dev_selector::animal, 3, 0, "shark", 4},
        {e_dev_selector::dog, 18, 18, "dog_beagle", 35},
        {e_dev_selector::creature, 40, 4, "chicken_barnevelder", 104},
        {e_dev_selector::predator, 14, 0, "badger", 102},
        {e_dev_selector::zombie, 33, 64, nullptr, 96},
        {e_dev_selector::misc, 1, 0, "none", 0},
        {e_dev_selector::mineral, 12, 0, "coal", 11},
        {e_dev_selector::weapon, 11, 31, "c4", 41},
        {e_dev_selector::equipment, 25, 22, "rope", 73},
        {e_dev_selector::outfit, 11, 1, "fit diving", 78},
        {e_dev_selector::component_type, 60, 0, "block", 59},
        {e_dev_selector::buoyancy_stage, 7, 0, "off", 6},
        {e_dev_selector::stencil_index, 32, 0, "0", 31},
    };
    for (const auto& s : selectors)
    {
        const vx_dev_ui_item_selector* made = overlay.selectors[static_cast<std::size_t>(s.which)];
        ASSERT_NE(made, nullptr) << static_cast<int>(s.which);
        // Stops the test on a wrong size, so the reads of the first and last option below stay in
        // range.
        ASSERT_EQ(made->options.size(), s.options) << static_cast<int>(s.which);
        EXPECT_EQ(made->options.at(0).value, s.first_value);
        // A null text leaves the name of the first option open, as for zombies; its value is still
        // checked.
        if (s.first_text != nullptr)
            EXPECT_EQ(made->options.at(0).text.view(), s.first_text);
        EXPECT_FALSE(made->options.at(made->options.size() - 1).text.is_empty());
        EXPECT_EQ(made->options.at(made->options.size() - 1).value, s.last_value);
        // Nothing chosen: the first option's value.
        EXPECT_EQ(overlay.selector_value(s.which), s.first_value);
    }
    const vx_dev_ui_item_selector& objects =
        *overlay.selectors[static_cast<std::size_t>(e_dev_selector::object)];
    // Index 55 with value 57 fits a plain count upward from 2, while the last option, index 57,
    // has 73 instead of 59.
    EXPECT_EQ(objects.options.at(55).text.view(), "flare");
    EXPECT_EQ(objects.options.at(55).value, 57);
    const vx_dev_ui_item_selector& types =
        *overlay.selectors[static_cast<std::size_t>(e_dev_selector::component_type)];
    // Index 5 has value 41, so the component types are not listed in the order of their values,
    // even though the last one, index 59, happens to have 59.
    EXPECT_EQ(types.options.at(5).value, 41) << "\"wheel (advanced)\" follows \"wheel\"";

    // Compared as text, not as numbers: "0.0" and "0" are different first contents here.
    const std::pair<e_dev_editbox, const char*> boxes[] = {
        {e_dev_editbox::vehicle_name, ""},  {e_dev_editbox::phillips_height, "0.00005"},
        {e_dev_editbox::choppiness, "1"},   {e_dev_editbox::wind_x, "0"},
        {e_dev_editbox::wind_z, "5"},       {e_dev_editbox::animal_count, "1"},
        {e_dev_editbox::object_value, "0"}, {e_dev_editbox::misc_value, "0.0"},
        {e_dev_editbox::misc_count, "0"}};
    for (const auto& [which, text] : boxes)
        EXPECT_EQ(overlay.editbox_text(which).view(), text) << static_cast<int>(which);
}

TEST_F(DevOverlay, TheTabsShowTheirPanelsThroughTheStatesActions)
{
    // The state and its parts receive plain pointers to these locals. They are declared before
    // `state`, so they are destroyed after it and the pointers hold for its whole life.
    c_scene scene(c_scene::without_workers);
    c_logic_scene_world world(scene, nullptr);
    c_save_supervisor saves;
    c_resource_manager_deferred resources;
    c_simulation_ui_hooks hooks;
    auto presentation = std::make_unique<c_simulation_presentation>(nullptr, nullptr, &hooks);
    // Taken before the unique_ptr is moved into the parts. Moving the pointer leaves the object
    // where it is, so the reference stays valid as long as the state that now owns the
    // presentation.
    c_simulation_presentation& shown = *presentation;
    c_simulation_state_parts parts;
    parts.logic_world = &world;
    parts.saves = &saves;
    parts.presentation = std::move(presentation);
    c_game_state_simulation state(&resources, nullptr, std::move(parts));
    shown.build(nullptr, nullptr, nullptr, nullptr);
    simulation_dev_overlay& o = shown.overlay();
    EXPECT_TRUE(hooks.overlay_panels_hidden());

    game_state_switch state_switch;
    game_to_logic_queue events;
    c_game_state_simulation::show_dev_panel(state, true);
    EXPECT_FALSE(hooks.overlay_panels_hidden());
    // 78 to 81 select 0, 1, 3, 2 by the tabs' order: general, render, spawn, ocean.
    const std::pair<std::uint32_t, std::size_t> tabs[] = {{78, 0}, {79, 1}, {81, 3}, {80, 2}};
    for (const auto& [id, panel] : tabs)
    {
        state.handle_ui_action(nullptr, nullptr, state_switch, events, id);
        // All four panels are checked after each action, so the one shown before must have been
        // hidden again: after 81 only panel 3 is visible and render, shown by 79, is not.
        for (std::size_t i = 0; i < o.panels.size(); ++i)
            EXPECT_EQ(o.panels[i]->visible, i == panel ? 1 : 0) << id;
        EXPECT_EQ(o.tab_column->visible, 1);
    }
    c_game_state_simulation::show_dev_panel(state, false);
    for (const auto* panel : o.panels)
        EXPECT_EQ(panel->visible, 0);

    // The actions read the controls: a chosen option, a typed text, the record toggle.
    o.selectors[static_cast<std::size_t>(e_dev_selector::vehicle_folder)]->next();
    // The folder selector has two options with values 0 and 1, so one step from the untouched
    // first option gives 1.
    EXPECT_EQ(shown.dev_selector(e_dev_selector::vehicle_folder), 1);
    o.editboxes[static_cast<std::size_t>(e_dev_editbox::vehicle_name)]->text = "boat";
    EXPECT_EQ(shown.dev_editbox(e_dev_editbox::vehicle_name).view(), "boat");
    shown.set_dev_record_toggle(true);
    EXPECT_TRUE(shown.dev_record_toggle());
    state.handle_ui_action(nullptr, nullptr, state_switch, events, 73);
    EXPECT_FALSE(shown.dev_record_toggle()) << "Replay switches Record off";
    state.handle_ui_action(nullptr, nullptr, state_switch, events, 83);
    // Id 83 belongs to the button labelled "||"; handling it once changes the label to ">".
    EXPECT_EQ(o.pause_button->label.view(), ">");

    // Queued ids reach the state's list in order.
    o.tab_column->visible = 1;
    // The ids are pushed onto the root's queue by hand in place of clicks, since there is no
    // window to deliver input.
    ui_action_queue actions;
    shown.overlay_root().action_queue.push_back(79);
    shown.overlay_root().action_queue.push_back(65);
    shown.take_actions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.at(0), 79u);
    EXPECT_EQ(actions.at(1), 65u);
    // Taking the actions also empties the source, otherwise the same ids would be handed to the
    // state again on the next call.
    EXPECT_TRUE(shown.overlay_root().action_queue.empty());
}

} // namespace
