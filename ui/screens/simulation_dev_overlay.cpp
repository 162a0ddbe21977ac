/*
 * Builds the developer overlay's tab bar and its four panels out of rows of buttons, toggles,
 * selectors and edit boxes. populate creates everything hidden, and show then decides what is
 * visible. A control that has to be read or changed later is remembered by pointer in the overlay,
 * with selectors and edit boxes indexed by their enum; the rest are known only by the ids they
 * carry. A button carries just an id, so whoever handles it fetches the chosen options through
 * selector_value and editbox_text. The root owns the elements, and the stored pointers are good
 * only as long as it lives.
 */
#include "ui/screens/simulation_dev_overlay.h"

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_selector.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"
#include "world/characters/creature_definitions.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace
{

// Anchors of the overlay's columns: top right and middle right.
constexpr std::int32_t anchor_top_right = 2;
// The anchor values fit a three by three grid counted row by row from 0: middle right is row 1,
// column 2, so 1 * 3 + 2 = 5. The top middle (1) and bottom right (8) used by the other screens
// follow the same count.
constexpr std::int32_t anchor_middle_right = 5;

using option_list = std::initializer_list<std::pair<std::int32_t, const char*>>;

vx_dev_ui_layout_row* row(vx_dev_ui_layout_column& column)
{
    return column.add(vx_make_owned<vx_dev_ui_layout_row>(simulation_dev_overlay::padding));
}

template <typename Parent>
void text(Parent& parent, const char* label)
{
    parent.add(vx_make_owned<vx_dev_ui_item_text>(vx_string(label)));
}

// Takes separate ids for press and release. Each caller in this file sets one of them and passes 0
// for the other, so the position of the id in the call matters: (0, 62) acts on release, (73, 0)
// on press.
template <typename Parent>
vx_dev_ui_item_button_press* button(Parent& parent, const char* label, std::int32_t press,
                                    std::int32_t release)
{
    return parent.add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string(label), press, release));
}

template <typename Parent>
vx_dev_ui_item_button_toggle* toggle(Parent& parent, const char* label, std::int32_t id)
{
    // The same id fills both id arguments, so the id alone does not tell whether the toggle went
    // on or off. The state has to be read from the element itself, as dev_record_toggle does with
    // `on`.
    return parent.add(vx_make_owned<vx_dev_ui_item_button_toggle>(vx_string(label), id, id));
}

// Options are added in the order given, and a value need not match its place in the list: the
// character equipment has 3 (scuba) before 2 (fire). Lists can therefore be reordered for display
// without changing what a choice means.
template <typename Parent>
vx_dev_ui_item_selector* selector(Parent& parent, option_list options)
{
    auto* made = parent.add(vx_make_owned<vx_dev_ui_item_selector>());
    for (const auto& [value, label] : options)
        made->add_option(value, vx_string(label));
    return made;
}

template <typename Parent>
vx_dev_ui_item_editbox* editbox(Parent& parent, const char* initial)
{
    return parent.add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string(initial), 0));
}

// A selector of creature kinds: the ranges given, each kind labelled with its name.
template <typename Parent>
vx_dev_ui_item_selector* creature_selector(Parent& parent, std::initializer_list<std::pair<int, int>> ranges)
{
    auto* made = parent.add(vx_make_owned<vx_dev_ui_item_selector>());
    // Both ends of a range are included, so {18, 35} gives 18 options and {13, 13} gives one. A
    // kind without a definition still gets its option, with an empty label, so the values stay
    // complete.
    for (const auto& [first, last] : ranges)
        for (std::int32_t kind = first; kind <= last; ++kind)
            made->add_option(kind, dev_overlay_creature_name(kind));
    return made;
}

// Every column of the overlay is made here and starts hidden, so nothing appears between populate
// and the first show. The x offset is negative because both anchors used with it are on the right
// side and the column has to move inwards from there.
vx_dev_ui_layout_column* column(vx_dev_ui& root, std::int32_t anchor, std::int32_t y, std::uint32_t width)
{
    auto* made = root.add(vx_make_owned<vx_dev_ui_layout_column>(
        anchor, -simulation_dev_overlay::edge, y, width, simulation_dev_overlay::padding,
        simulation_dev_overlay::padding, simulation_dev_overlay::black));
    made->visible = 0;
    return made;
}

// Indexed by object value minus 2: "crate small" is value 2 and "flare", the last of the 56 names,
// is value 57. A name inserted in the middle would shift the label of every later value, and the
// loop in populate_spawn_items has to change with the length.
constexpr const char* object_names[] = {
    "crate small",  "collectable",  "basketball",    "television",     "barrel",
    "schematic",    "debris",       "chair",         "trolley food",   "trolley med",
    "clothing",     "office chair", "book",          "bottle",         "frying pan",
    "mug",          "saucepan",     "stool",         "telescope",      "log",
    "bin",          "book 2",       "loot",          "blue barrel",    "buoyancy ring",
    "container",    "gas canister", "pallet",        "storage gin",    "fire extinguisher",
    "trolley tool", "cafetiere",    "drawers tools", "glass",          "microwave",
    "plate",        "box closed",   "box open",      "desk lamp",      "eraser board",
    "folder",       "funnel",       "lamp",          "microscope",     "notebook",
    "pen marker",   "pencil",       "scales",        "science beaker", "science cylinder",
    "flask",        "tub 1",        "tub 2",         "filestack",      "barrel toxic",
    "flare"};

// Indexed directly by component type, from "block" at 0 to "ski" at 40. The order is the meaning,
// so entries cannot be sorted or removed. Types from 41 up are not in this array; populate_render
// adds them with their numbers written out.
constexpr const char* component_names[] = {"block",
                                           "seat",
                                           "force emitter",
                                           "buoyancy",
                                           "wheel",
                                           "engine",
                                           "transmission",
                                           "multibody",
                                           "button",
                                           "basic",
                                           "light",
                                           "dynamic light",
                                           "basic_dynamic",
                                           "door",
                                           "gyro",
                                           "multibody torque joint (deprecated)",
                                           "logic gate",
                                           "connector",
                                           "rudder",
                                           "ladder",
                                           "winch",
                                           "indicator",
                                           "handle",
                                           "spawner(deprecated)",
                                           "water",
                                           "pump",
                                           "fire",
                                           "magall",
                                           "sign",
                                           "door dock",
                                           "door custom",
                                           "electric",
                                           "inventory",
                                           "torque",
                                           "jet engine",
                                           "parachute",
                                           "train",
                                           "microprocessor",
                                           "composite",
                                           "heater",
                                           "ski"};

// Only the record toggle and the pause button are remembered, because the state reads or sets the
// first and relabels the second after the panel is built. The other controls here do no more than
// queue their ids.
void populate_general(simulation_dev_overlay& overlay, vx_dev_ui_layout_column& panel)
{
    auto* shakes = row(panel);
    button(*shakes, "camera shake 25%", 0, 62);
    button(*shakes, "camera shake 50%", 0, 63);
    button(*shakes, "camera shake 100%", 0, 64);
    toggle(*row(panel), "network ui", 65);
    button(*row(panel), "reload particles", 0, 75);
    text(*row(panel), "State Recorder");
    auto* recorder = row(panel);
    overlay.record_toggle = toggle(*recorder, "Record", 70);
    // The recorder and scene step buttons carry their ids in the press argument, while the camera
    // shake and particle buttons above use the release one.
    button(*recorder, "Replay", 73, 0);
    button(*recorder, "Clear", 71, 0);
    text(*row(panel), "Scene Step");
    auto* step = row(panel);
    // "||" is only the starting label; set_dev_pause_label replaces it through this pointer.
    overlay.pause_button = button(*step, "||", 83, 0);
    button(*step, ">>", 84, 0);
}

void populate_render(simulation_dev_overlay& overlay, vx_dev_ui_layout_column& panel)
{
    text(*row(panel), "Debug Rendering");
    using toggle_row = std::initializer_list<std::pair<const char*, std::int32_t>>;
    // Each inner list becomes one row of toggles. Together they use every id from 36 to 57 exactly
    // once, but not in order: 45 sits in the first row and 54 opens the fourth. A new toggle needs
    // an id outside that range.
    const toggle_row rows[] = {
        {{"buoy volume", 36},
         {"buoy forces", 37},
         {"buoy mesh", 38},
         {"buoy wave patch", 39},
         {"characters", 45}},
        {{"vehicles", 40}, {"terrain", 41}, {"tiles", 42}, {"normals", 43}, {"physics", 44}},
        {{"weather", 46}, {"ocean floor", 55}, {"boundings", 56}, {"rails", 47}, {"phy static", 57}},
        {{"trees", 54}, {"zones", 48}, {"map path nodes", 49}, {"map path finding", 50}, {"wildlife", 51}},
        {{"damage", 52}, {"environment", 53}},
    };
    for (const toggle_row& toggles : rows)
    {
        auto* line = row(panel);
        for (const auto& [label, id] : toggles)
            toggle(*line, label, id);
    }
    // The button and its selector share a row, but the button's id 102 says nothing about the type
    // chosen. That has to be read through e_dev_selector::component_type.
    auto* component = row(panel);
    button(*component, "debug component", 0, 102);
    auto* types = component->add(vx_make_owned<vx_dev_ui_item_selector>());
    // Types 0 to 40, then "wheel (advanced)" (41) after "wheel", and 42 to 59.
    for (std::int32_t type = 0; type <= 40; ++type)
    {
        types->add_option(type, vx_string(component_names[type]));
        if (type == 4)
            types->add_option(41, vx_string("wheel (advanced)"));
    }
    for (const auto& [type, label] : option_list{{42, "camera"},
                                                 {43, "monitor"},
                                                 {44, "weapon"},
                                                 {45, "radio rx"},
                                                 {46, "no sleep"},
                                                 {47, "solid rocket"},
                                                 {48, "rope hook"},
                                                 {49, "flare launcher"},
                                                 {50, "door manual"},
                                                 {51, "door manual sliding"},
                                                 {52, "modular engine"},
                                                 {53, "steam"},
                                                 {54, "nuclear"},
                                                 {55, "friction"},
                                                 {56, "radar"},
                                                 {57, "sonar"},
                                                 {58, "tool"},
                                                 {59, "oil rig"}})
        types->add_option(type, vx_string(label));
    // The enum value is the slot number. A selector that is built but not stored here would show
    // on screen while selector_value kept returning 0 for it.
    overlay.selectors[static_cast<std::size_t>(e_dev_selector::component_type)] = types;
    overlay.selectors[static_cast<std::size_t>(e_dev_selector::buoyancy_stage)] =
        selector(*row(panel), {{0, "off"},
                               {1, "cleared stencil"},
                               {2, "buoyancy hole"},
                               {3, "cleared holes"},
                               {4, "volume uncapped"},
                               {5, "volume capped"},
                               {6, "final"}});
    auto* stencil = row(panel);
    text(*stencil, "stencil index");
    auto* indices = stencil->add(vx_make_owned<vx_dev_ui_item_selector>());
    for (std::int32_t index = 0; index < 32; ++index)
    {
        char label[16];
        // The 16 characters are ample: the labels run from "0" to "31", and even the largest
        // 32-bit number needs only ten digits and the terminator.
        std::snprintf(label, sizeof(label), "%u", static_cast<unsigned>(index));
        indices->add_option(index, vx_string(label));
    }
    overlay.selectors[static_cast<std::size_t>(e_dev_selector::stencil_index)] = indices;
}

void populate_ocean(simulation_dev_overlay& overlay, vx_dev_ui_layout_column& panel)
{
    // Stores the box under its enum slot, where editbox_text looks it up.
    auto set_box = [&](e_dev_editbox which, vx_dev_ui_item_editbox* box)
    { overlay.editboxes[static_cast<std::size_t>(which)] = box; };
    auto* height = row(panel);
    text(*height, "Phillips height");
    // The boxes hold plain text. These starting strings are what editbox_text returns until
    // someone types, and no number is parsed or range checked in this file, so a reader has to
    // cope with whatever was entered.
    set_box(e_dev_editbox::phillips_height, editbox(*height, "0.00005"));
    auto* choppiness = row(panel);
    text(*choppiness, "Choppiness");
    set_box(e_dev_editbox::choppiness, editbox(*choppiness, "1"));
    button(*row(panel), "Spawn Gerstner Wave", 74, 0);
    auto* wind = row(panel);
    text(*wind, "Wind");
    text(*wind, "X");
    set_box(e_dev_editbox::wind_x, editbox(*wind, "0"));
    text(*wind, "Z");
    set_box(e_dev_editbox::wind_z, editbox(*wind, "5"));
    button(*row(panel), "toggle render", 0, 101);
}

// Each row puts a spawn button beside the controls that describe what to spawn. The fish button
// and "spawn all creatures" have no selector of their own, so their ids say everything.
void populate_spawn_people(simulation_dev_overlay& overlay, vx_dev_ui_layout_column& panel)
{
    auto set = [&](e_dev_selector which, vx_dev_ui_item_selector* made)
    { overlay.selectors[static_cast<std::size_t>(which)] = made; };
    text(panel, "Spawn Menu");
    auto* vehicle = row(panel);
    button(*vehicle, "spawn vehicle", 0, 21);
    overlay.editboxes[static_cast<std::size_t>(e_dev_editbox::vehicle_name)] = editbox(*vehicle, "");
    set(e_dev_selector::vehicle_folder, selector(*vehicle, {{0, "debris"}, {1, "appdata"}}));
    auto* character = row(panel);
    button(*character, "spawn character", 0, 22);
    set(e_dev_selector::character_outfit, selector(*character, {{1, "worker"},
                                                                {2, "fishing"},
                                                                {3, "waiter"},
                                                                {4, "swimsuit"},
                                                                {5, "military"},
                                                                {6, "office"},
                                                                {7, "police"},
                                                                {8, "science"},
                                                                {9, "medical"},
                                                                {10, "wetsuit"},
                                                                {11, "civilian"}}));
    set(e_dev_selector::character_equipment, selector(*character, {{0, "none"},
                                                                   {1, "diving"},
                                                                   {3, "scuba"},
                                                                   {2, "fire"},
                                                                   {4, "parachute"},
                                                                   {5, "arctic"},
                                                                   {29, "hazmat"},
                                                                   {78, "armor vest"},
                                                                   {76, "tactical"},
                                                                   {77, "plate vest"},
                                                                   {75, "chest rig"},
                                                                   {74, "bomb disp"}}));
    set(e_dev_selector::character_gender, selector(*character, {{0, "random"}, {1, "male"}, {2, "female"}}));
    auto* animal = row(panel);
    button(*animal, "spawn animal", 0, 24);
    set(e_dev_selector::animal, selector(*animal, {{0, "shark"}, {1, "whale"}, {4, "kraken"}}));
    overlay.editboxes[static_cast<std::size_t>(e_dev_editbox::animal_count)] = editbox(*animal, "1");
    // The dog, creature, predator and zombie selectors divide the creature kinds between them:
    // their ranges cover 0 to 104 with each kind in exactly one list. Dogs take 18 to 35, zombies
    // 64 to 96, and the other two share the rest. When a kind is moved, one range has to shrink as
    // another grows, or it will appear twice or nowhere.
    auto* dog = row(panel);
    button(*dog, "spawn dog", 0, 26);
    set(e_dev_selector::dog, creature_selector(*dog, {{18, 35}}));
    button(*dog, "spawn all creatures", 0, 29);
    auto* creature = row(panel);
    button(*creature, "spawn creature", 0, 25);
    set(e_dev_selector::creature,
        creature_selector(*creature, {{4, 11}, {14, 17}, {36, 55}, {57, 59}, {97, 99}, {103, 104}}));
    // Kinds 13 and 12 are given as two ranges of one because that puts 13 first; a single {12, 13}
    // would list them the other way round.
    auto* predator = row(panel);
    button(*predator, "spawn predator", 0, 27);
    set(e_dev_selector::predator,
        creature_selector(*predator, {{0, 3}, {13, 13}, {12, 12}, {56, 56}, {60, 63}, {100, 102}}));
    auto* zombie = row(panel);
    button(*zombie, "spawn zombie", 0, 28);
    set(e_dev_selector::zombie, creature_selector(*zombie, {{64, 96}}));
    button(*row(panel), "spawn fish", 0, 30);
}

// Adds to the panel that populate_spawn_people has already started, so it makes no heading of its
// own and has to run second to keep its rows below.
void populate_spawn_items(simulation_dev_overlay& overlay, vx_dev_ui_layout_column& panel)
{
    auto set = [&](e_dev_selector which, vx_dev_ui_item_selector* made)
    { overlay.selectors[static_cast<std::size_t>(which)] = made; };
    auto* object = row(panel);
    button(*object, "spawn object", 0, 23);
    auto* objects = object->add(vx_make_owned<vx_dev_ui_item_selector>());
    // Value 2 takes object_names[0] and value 57 takes object_names[55], the last entry; a higher
    // limit would read past the array.
    for (std::int32_t value = 2; value <= 57; ++value)
        objects->add_option(value, vx_string(object_names[value - 2]));
    // These two values lie outside the run covered by the array, so they are added by hand. The
    // glowstick is 71 here but 72 in the equipment selector, so a value means something only
    // together with the selector it came from.
    objects->add_option(71, vx_string("glowstick"));
    objects->add_option(73, vx_string("drill rod"));
    set(e_dev_selector::object, objects);
    overlay.editboxes[static_cast<std::size_t>(e_dev_editbox::object_value)] = editbox(*object, "0");
    auto* misc = row(panel);
    button(*misc, "spawn misc", 0, 96);
    set(e_dev_selector::misc, selector(*misc, {{0, "none"}}));
    overlay.editboxes[static_cast<std::size_t>(e_dev_editbox::misc_value)] = editbox(*misc, "0.0");
    overlay.editboxes[static_cast<std::size_t>(e_dev_editbox::misc_count)] = editbox(*misc, "0");
    auto* mineral = row(panel);
    button(*mineral, "spawn mineral", 0, 97);
    set(e_dev_selector::mineral, selector(*mineral, {{0, "coal"},
                                                     {1, "iron"},
                                                     {2, "alu"},
                                                     {3, "gold"},
                                                     {4, "gold_dirt"},
                                                     {5, "uranium"},
                                                     {6, "ingot_iron"},
                                                     {7, "ingot_steel"},
                                                     {8, "ingot_aluminium"},
                                                     {9, "ingot_gold_impure"},
                                                     {10, "ingot_gold"},
                                                     {11, "ingot_uranium"}}));
    auto* weapon = row(panel);
    button(*weapon, "spawn weapon", 0, 98);
    set(e_dev_selector::weapon, selector(*weapon, {{31, "c4"},
                                                   {32, "c4 detonator"},
                                                   {33, "speargun"},
                                                   {34, "speargun ammo"},
                                                   {35, "pistol"},
                                                   {36, "pistol ammo"},
                                                   {37, "smg"},
                                                   {38, "smg ammo"},
                                                   {39, "rifle"},
                                                   {40, "rifle ammo"},
                                                   {41, "grenade"}}));
    auto* equipment = row(panel);
    button(*equipment, "spawn equipment", 0, 99);
    set(e_dev_selector::equipment,
        selector(*equipment, {{22, "rope"},        {27, "welder"},        {26, "water welder"},
                              {7, "cable"},        {16, "hose"},          {9, "defib"},
                              {10, "fire ext"},    {11, "first aid"},     {12, "flare"},
                              {13, "flaregun"},    {14, "flaregun ammo"}, {6, "binoc"},
                              {8, "compass"},      {15, "flashlight"},    {17, "nvg"},
                              {18, "o2 mask"},     {19, "radio"},         {20, "signal locator"},
                              {21, "RC"},          {23, "strobe"},        {24, "strobe IR"},
                              {25, "transponder"}, {30, "geiger"},        {72, "glowstick"},
                              {73, "dog whistle"}}));
    // The numbers agree with those of the character equipment selector in the panel's first half:
    // 3 is scuba, 29 hazmat and 74 bomb disp in both. That list also has 0 for none. The two are
    // written out separately, so a changed number has to be changed in both to keep them in step.
    auto* outfit = row(panel);
    button(*outfit, "spawn outfit", 0, 100);
    set(e_dev_selector::outfit, selector(*outfit, {{1, "fit diving"},
                                                   {2, "fit firefighter"},
                                                   {3, "fit scuba"},
                                                   {4, "fit parachute"},
                                                   {5, "fit arctic"},
                                                   {29, "fit hazmat"},
                                                   {74, "fit bomb disp"},
                                                   {75, "fit chest rig"},
                                                   {76, "fit tactical"},
                                                   {77, "fit plate"},
                                                   {78, "fit armor"}}));
}

} // namespace

// Derives a label from the file name of the creature's mesh. The directories go first, then a
// leading "animal_", then the extension, so a path of the form "dir/animal_name.ext" becomes
// "name". A kind with no definition gives an empty string.
vx_string dev_overlay_creature_name(std::int32_t kind)
{
    const c_creature_definition* definition = creature_definition_find(kind);
    if (definition == nullptr)
        return {};
    std::string_view name = definition->mesh_path.view();
    // The directories have to go before the prefix test, which looks only at the start of the
    // name. It also means that a dot in a directory name cannot be mistaken for the extension
    // below. A path without a slash is used whole.
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    constexpr std::string_view prefix = "animal_";
    // substr stops at the end of a name shorter than the prefix, so such a name simply compares
    // unequal and is left alone.
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    // Only the last dot counts: "a.b.c" becomes "a.b", and a name without a dot stays as it is.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return vx_string(name);
}

// Needs a root without an earlier set of these columns: a second call on the same root would add
// them again and move the pointers to the new ones, leaving the old ones out of show's reach.
void simulation_dev_overlay::populate(vx_dev_ui& root)
{
    tab_column = column(root, anchor_top_right, -edge, panel_width);
    auto* tabs = row(*tab_column);
    // The tab ids follow the panel indices, not the order on screen: id minus 78 is the index, so
    // "spawn" (81) is panel 3 and "ocean" (80) is panel 2. Swapping buttons is harmless, but
    // swapping ids or panels breaks that relation.
    button(*tabs, "general", 0, 78);
    button(*tabs, "render", 0, 79);
    button(*tabs, "spawn", 0, 81);
    button(*tabs, "ocean", 0, 80);

    panels[0] = column(root, anchor_middle_right, 0, panel_width);
    populate_general(*this, *panels[0]);
    panels[1] = column(root, anchor_middle_right, 0, panel_width);
    populate_render(*this, *panels[1]);
    panels[2] = column(root, anchor_middle_right, 0, ocean_width);
    populate_ocean(*this, *panels[2]);
    panels[3] = column(root, anchor_middle_right, 0, panel_width);
    populate_spawn_people(*this, *panels[3]);
    // The spawn panel is filled by two functions in turn, so the item rows come after the people
    // and creature rows in one column.
    populate_spawn_items(*this, *panels[3]);
}

// At most one panel is visible afterwards. show(true, 2) leaves the tabs and the ocean panel,
// show(false, 2) hides everything, and an index past the last panel, such as show(true, 4), leaves
// the tabs alone. Before populate the pointers are null and nothing happens.
void simulation_dev_overlay::show(bool tabs, std::uint32_t panel)
{
    if (tab_column != nullptr)
        tab_column->visible = tabs ? 1 : 0;
    for (std::uint32_t i = 0; i < panels.size(); ++i)
    {
        if (panels[i] != nullptr)
            panels[i]->visible = tabs && i == panel ? 1 : 0;
    }
}

// Before populate, or after the overlay is reset, the slot is null and the answer is 0. Since 0 is
// also a real option in several lists, such as "debris" or "shark", a caller cannot tell the two
// cases apart by the value.
std::int32_t simulation_dev_overlay::selector_value(e_dev_selector which) const
{
    const vx_dev_ui_item_selector* made = selectors[static_cast<std::size_t>(which)];
    return made != nullptr ? made->value() : 0;
}

// Returns a reference to the box's own text, so it follows later typing and ends with the element.
// A caller that keeps the text beyond the root's life needs its own copy.
const vx_string& simulation_dev_overlay::editbox_text(e_dev_editbox which) const
{
    // Static because a reference is returned: a local string would be gone by the time the caller
    // read it.
    static const vx_string empty;
    const vx_dev_ui_item_editbox* made = editboxes[static_cast<std::size_t>(which)];
    return made != nullptr ? made->text : empty;
}
