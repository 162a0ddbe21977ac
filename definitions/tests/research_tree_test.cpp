/*
 * Pins the built-in research tree and the rules that turn it into items with a cost and a
 * duration. The first tests build the bare tree, without any definitions, and compare it with a
 * table of techs, a hash over the component names and the expected child order. The middle ones
 * cover the comparison of two items, the defaults of a new item and the project's own definition
 * folder. The last group writes small sets of definitions, loads and links them, and checks which
 * items hide and what ticks and costs they get. Values such as cost therefore differ between the
 * groups: a bare tree still holds the marker -1 where linking later puts a number.
 */
#include "definitions/definition_folder.h"
#include "engine/core/vx_log_output.h"
#include "research_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{

// Stands for the tree root in the parent column, since the root is no row of its own.
constexpr std::int32_t root = -1;
// Marks a tech whose cost is not fixed by the tree. It stays -1 after building and gets its real
// value when the tree is linked.
constexpr std::int32_t computed = -1;

// One row for each tech. The two counts cover direct children only. Together with the count, the
// first and last component name fix the ends of a tech's component block, and the names in between
// are covered by the hash over all components.
struct expected_tech
{
    std::int32_t id;
    std::int32_t parent;
    std::int32_t depth;
    text_id text;
    const char* english;
    const char* icon;
    std::int32_t cost;
    std::uint32_t components;
    std::uint32_t techs;
    const char* first_component;
    const char* last_component;
};

// Every tech node in creation order.
const expected_tech expected_techs[] = {
    {0, root, 0, 1754, "Helicopters", "research_helicopters", 15, 10, 1, "large_rotor",
     "control_surface_small"},
    {1, 0, 1, 1755, "Planes", "research_planes", computed, 8, 2, "aircraft_engine", "wheel_coaster_large"},
    {2, 1, 2, 1756, "Heavy Aircraft", "research_heavy_aircraft", computed, 11, 0, "wing_large",
     "rotor_coaxial_prop_end"},
    {3, 1, 2, 1757, "Jets", "research_jets", computed, 8, 5, "turbine", "jet_engine_exhaust_basic"},
    {43, 3, 3, 1758, "Afterburner", "research_jet_afterburner", computed, 1, 0,
     "jet_engine_exhaust_afterburner", "jet_engine_exhaust_afterburner"},
    {44, 3, 3, 1759, "VTOL", "research_vtol_jet", computed, 1, 0, "jet_engine_exhaust_rotating",
     "jet_engine_exhaust_rotating"},
    {45, 3, 3, 1760, "Large Jets", "research_large_jets", computed, 2, 0, "jet_engine_intake_large",
     "jet_engine_turbine_medium"},
    {4, 3, 3, 1761, "Jet Ducting", "research_jet_ducting", computed, 5, 0, "jet_engine_duct_angle",
     "jet_engine_duct_t"},
    {50, 3, 3, 1762, "Solid Rockets", "research_solid_rockets", computed, 15, 0, "solid_rocket_small",
     "control_fin_large"},
    {5, root, 0, 1763, "Doors", "research_doors", computed, 6, 2, "door", "door_manual_small"},
    {6, 5, 1, 1764, "Docking Doors", "research_docking_doors", 15, 2, 0, "door_dock_large",
     "door_dock_small"},
    {7, 5, 1, 1765, "Custom Doors", "research_custom_doors", 10, 6, 0, "door_panel_straight",
     "multibody_door_hinge_a"},
    {8, root, 0, 1766, "Large Boats", "research_large_boats", computed, 8, 1, "seat_helm", "stair_top"},
    {9, 8, 1, 1767, "Shipping", "research_shipping", computed, 5, 0, "giga_prop", "connector_hinge"},
    {11, root, 0, 1768, "Navigation", "research_navigation", computed, 7, 1, "artificial_horizon",
     "temperature_probe"},
    {51, 11, 1, 1769, "Radar and Sonar", "research_navigation", computed, 16, 0, "radar", "sonar_jammer"},
    {12, root, 0, 1770, "Rescue Equipment", "research_rescue_equipment", computed, 8, 4, "seat_harness",
     "rope_hook_winch_small"},
    {41, 12, 1, 1771, "Diving Equipment", "research_diving_equipment", computed, 1, 1,
     "inventory_outfit_scuba", "inventory_outfit_scuba"},
    {42, 41, 2, 1772, "Deep Sea Diving", "research_deep_sea_diving", computed, 3, 0,
     "inventory_outfit_diving", "rope_hook_winch_huge"},
    {13, 12, 1, 1773, "Firefighting Equipment", "research_firefighting_equipment", computed, 3, 0,
     "inventory_outfit_firefighter", "water_nozzle"},
    {14, 12, 1, 1774, "Advanced Rescue Equipment", "research_advanced_rescue_equipment", computed, 6, 0,
     "winch_large_a", "vehicle_tool_welder"},
    {15, 12, 1, 1775, "Arctic Rescue", "research_arctic_rescue", computed, 2, 0, "heater",
     "inventory_outfit_arctic"},
    {16, root, 0, 1776, "Sensors", "research_sensors", computed, 6, 2, "rotation_sensor", "pressure_sensor"},
    {17, 16, 1, 1777, "Advanced Sensors", "research_advanced_sensors", computed, 7, 0, "player_sensor",
     "physics_sensor"},
    {18, 16, 1, 1778, "Weather Sensors", "research_weather_sensors", computed, 3, 0, "humidity_sensor",
     "wind_sensor"},
    {19, root, 0, 1779, "Buttons", "research_buttons", computed, 4, 1, "button_key", "button_toggle_2side"},
    {20, 19, 1, 1780, "Keypads", "research_keypads", computed, 2, 0, "button_keypad_small",
     "button_keypad_large"},
    {21, root, 0, 1781, "Displays", "research_displays", computed, 4, 1, "buzzer", "sign_na"},
    {22, 21, 1, 1782, "Advanced Displays", "research_advanced_displays", computed, 3, 1, "indicator_rgb",
     "instrument_display"},
    {23, 22, 2, 1783, "Video Equipment", "video_logic", computed, 14, 0, "monitor_1", "monitor_hud_3"},
    {24, root, 0, 1784, "Basic Mechanics", "research_basic_mechanics", computed, 11, 1, "linear_matic_a",
     "multibody_turret_medium_a"},
    {25, 24, 1, 1785, "Compact Mechanics", "research_compact_mechanics", 20, 7, 0, "linear_compact_base",
     "connector_slider_track"},
    {26, root, 0, 1786, "Land Vehicles", "research_land_vehicles", computed, 8, 2, "wheel_advanced_3",
     "wheel_small"},
    {27, 26, 1, 1787, "Heavy Land Vehicles", "research_heavy_land_vehicles", computed, 4, 2,
     "wheel_advanced_7", "wheel_advanced_9_sus"},
    {10, 27, 2, 1788, "Trains", "research_trains", computed, 20, 0, "train_wheels",
     "train_wheels_piston_mid"},
    {46, 27, 2, 1789, "Tank Tracks Small", "research_tank_tracks", computed, 2, 1, "wheel_tank_1",
     "wheel_tank_drive_1"},
    {47, 46, 3, 1790, "Tank Tracks Medium", "research_tank_tracks_medium", computed, 4, 1, "wheel_tank_5",
     "wheel_tank_drive_5_2"},
    {48, 47, 4, 1791, "Tank Tracks Large", "research_tank_tracks_large", computed, 2, 0, "wheel_tank_7",
     "wheel_tank_drive_7"},
    {28, 26, 1, 1792, "Arctic Land Vehicles", "research_arctic_land_vehicles", computed, 2, 0, "ski",
     "ski_small"},
    {29, root, 0, 1793, "Decorations", "research_decorations", computed, 2, 1, "tyre_large", "tyre_small"},
    {30, 29, 1, 1794, "Railings", "research_railings", computed, 12, 0, "railing_segment_end",
     "railing_segment_angle_end"},
    {31, root, 0, 1795, "Basic Logic", "research_basic_logic", computed, 15, 3, "gate_float_add",
     "gate_torque_add"},
    {32, 31, 1, 1796, "Functions", "research_functions", computed, 4, 0, "gate_function_large",
     "gate_float_exponent"},
    {33, 31, 1, 1797, "Behaviour", "research_behaviour", computed, 5, 0, "gate_bool_blink",
     "gate_bool_capacitor"},
    {34, 31, 1, 1798, "Advanced Logic", "research_advanced_logic", computed, 6, 0, "gate_float_register",
     "gate_sr_latch"},
    {35, root, 0, 1799, "Electrics", "research_electrics", computed, 5, 2, "generator_medium",
     "electric_diode"},
    {36, 35, 1, 1800, "High Capacity Electrics", "research_high_capacity_electrics", computed, 4, 0,
     "battery_large", "solar"},
    {49, 35, 1, 1801, "Radio RX", "research_high_capacity_electrics", computed, 15, 0, "rx_small",
     "no_sleep"},
    {52, root, 0, 1967, "Modular Engines", "research", computed, 26, 1, "modular_engine_air_manifold",
     "turbocharger_small"},
    {53, 52, 1, 1968, "Medium Modular Engines", "research", computed, 13, 1, "modular_engine_clutch_3x3",
     "intercooler_large"},
    {54, 53, 2, 1969, "Heavy Modular Engines", "research", computed, 10, 0, "modular_engine_clutch_5x5",
     "heat_exchanger_9_9"},
    {40, root, 0, 1982, "Weapons", "research", computed, 90, 0, "gun_xs", "gun_xl_muzzle_2"},
    {57, root, 0, 2219, "Industrial Equipment", "research", computed, 8, 1, "mineral_drill",
     "steam_coal_funnel"},
    {55, 57, 1, 1977, "Steam Power", "research", computed, 9, 1, "steam_coal_firebox", "steam_whistle"},
    {56, 55, 2, 1978, "Nuclear Power", "research", computed, 6, 0, "steam_nuclear_control_rod",
     "inventory_outfit_hazmat"},
    {58, root, 0, 2380, "Oil Industry", "research", computed, 12, 0, "furnace_electric", "oil_rig_pumpjack"},
    {37, root, 0, 1802, "Fluid Management", "research_fluid_management", computed, 10, 2,
     "fluid_valve_on_off", "water_outlet"},
    {38, 37, 1, 1803, "Advanced Fluid Management", "research_advanced_fluid_management", computed, 6, 0,
     "fluid_tank_large", "desalinator"},
    {39, 37, 1, 1804, "Water Jets", "research_water_jets", computed, 2, 0, "water_jet", "water_suction_duct"},
};

// FNV-1a (64 bits) of every component name of the built-in tree, each followed by "\n", in
// creation order.
constexpr std::uint64_t component_names_hash = 0x642747d52834a2afull;

// Takes the running hash as an argument, so a long input can be fed in pieces: the result of one
// call is the start of the next.
std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes)
{
    for (const char c : bytes)
    {
        // The cast keeps a byte above 127 from being sign-extended, which would flip the upper
        // bits of the hash where char is signed.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

class BuiltTree : public testing::Test
{
protected:
    // The text table is shared by the process, so filling it once for the suite is enough. The
    // path is meant not to exist, which leaves the built-in English texts that the expected names
    // are compared with.
    static void SetUpTestSuite()
    {
        vx_fair_mutex file_lock;
        text_table_fill(file_lock, vx_string("/nonexistent/"));
    }
    // Builds only and neither loads nor links, so items are still locked and have no definition.
    void SetUp() override { library.build_tech_tree(); }

    [[nodiscard]] std::uint32_t count(e_research_item_kind kind) const
    {
        // The root is a member of the library and not one of the listed items, so it is not
        // counted.
        return static_cast<std::uint32_t>(
            std::count_if(library.tech_tree_items.begin(), library.tech_tree_items.end(),
                          [&](const vx_owned_ptr<research_item>& item) { return item->kind == kind; }));
    }

    c_component_definition_library library;
};

TEST_F(BuiltTree, Holds59TechsAnd653UniqueComponents)
{
    EXPECT_EQ(count(e_research_item_kind::tech), 59u);
    EXPECT_EQ(count(e_research_item_kind::component), 653u);
    EXPECT_EQ(library.tech_tree_root.state, e_research_state::researched);
    EXPECT_EQ(library.tech_tree_root.depth, -1);
    EXPECT_EQ(library.tech_tree_root.parent, nullptr);

    std::set<std::string> names;
    std::set<std::int32_t> ids;
    // The standard starting value of 64-bit FNV-1a.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const vx_owned_ptr<research_item>& item : library.tech_tree_items)
    {
        if (item->kind == e_research_item_kind::tech)
        {
            // insert() reports false for a value that is already there, so a repeated id fails
            // here and names itself.
            EXPECT_TRUE(ids.insert(item->id).second) << item->id;
            EXPECT_TRUE(item->name.is_empty());
            continue;
        }
        EXPECT_TRUE(names.insert(item->name.c_str()).second) << item->name.c_str();
        // Each component has id 0, which is also the id of a real tech. An id therefore identifies
        // an item only together with its kind.
        EXPECT_EQ(item->id, 0);
        EXPECT_EQ(item->cost, -1);
        EXPECT_TRUE(item->display_name.is_empty());
        EXPECT_TRUE(item->icon_name.is_empty());
        EXPECT_EQ(item->state, e_research_state::locked);
        // The line break after each name keeps the borders between names in the hash: without it
        // "ab", "c" and "a", "bc" would give the same result. As the order counts too, moving a
        // component changes the hash.
        hash = fnv1a(fnv1a(hash, item->name.view()), "\n");
    }
    EXPECT_EQ(hash, component_names_hash);
}

TEST_F(BuiltTree, EveryTechNodeMatchesItsRow)
{
    // Ties the table to the 59 techs counted in the tree, so a row that was left out cannot go
    // unnoticed.
    ASSERT_EQ(std::size(expected_techs), 59u);
    // Kept across rows and only ever moved forward. If a tech lies before the one of the previous
    // row, the search runs to the end of the list and the order check fails, for this row and for
    // those after it.
    std::uint32_t index = 0;
    for (const expected_tech& e : expected_techs)
    {
        SCOPED_TRACE(e.id);
        const research_item* tech = library.find_tech_by_id(e.id);
        ASSERT_NE(tech, nullptr);
        // Creation order: each node after its parent's subtree so far.
        while (index < library.tech_tree_items.size() && library.tech_tree_items.at(index).get() != tech)
        {
            ++index;
        }
        EXPECT_LT(index, library.tech_tree_items.size()) << "out of creation order";

        // The root is reached through its own member instead of an id lookup, so the marker has to
        // be translated here.
        const research_item* parent =
            e.parent == root ? &library.tech_tree_root : library.find_tech_by_id(e.parent);
        EXPECT_EQ(tech->parent, parent);
        EXPECT_EQ(tech->get_parent(), parent);
        EXPECT_EQ(tech->depth, e.depth);
        EXPECT_EQ(tech->display_name, e.english);
        vx_string text;
        // The name is checked twice, as stored in the item and as found under the text id, so a
        // wrong id with the right English text is caught.
        EXPECT_EQ(text_table_get(text, e.text), e.english);
        EXPECT_EQ(tech->icon_name, e.icon);
        // For most rows this is the marker -1, because nothing has been linked yet.
        EXPECT_EQ(tech->cost, e.cost);
        EXPECT_EQ(tech->state, e_research_state::locked);

        std::vector<const research_item*> components;
        std::uint32_t techs = 0;
        for (const research_item* child : tech->children)
        {
            EXPECT_EQ(child->parent, tech);
            EXPECT_EQ(child->depth, e.depth + 1);
            if (child->kind == e_research_item_kind::component)
            {
                components.push_back(child);
            }
            else
            {
                // Techs come first.
                EXPECT_TRUE(components.empty());
                ++techs;
            }
        }
        EXPECT_EQ(techs, e.techs);
        // Has to stop the test on a mismatch: front() and back() below are undefined on an empty
        // vector. Each row expects at least one component, so passing this check makes them valid.
        ASSERT_EQ(components.size(), e.components);
        EXPECT_EQ(components.front()->name, e.first_component);
        EXPECT_EQ(components.back()->name, e.last_component);
    }
}

// Collects the ids of direct child techs in their stored order and skips components, whose id of 0
// would look like tech 0.
std::vector<std::int32_t> child_tech_ids(const research_item& item)
{
    std::vector<std::int32_t> ids;
    for (const research_item* child : item.children)
    {
        if (child->kind == e_research_item_kind::tech)
        {
            ids.push_back(child->id);
        }
    }
    return ids;
}

TEST_F(BuiltTree, TheRootKeepsCreationOrder)
{
    const research_item& tree_root = library.tech_tree_root;
    // 156 components come first and 18 techs follow, in the order of the table. The other nodes
    // hold their techs first, so code that walks children cannot assume one layout for the whole
    // tree.
    ASSERT_EQ(tree_root.children.size(), 156u + 18u);
    EXPECT_EQ(tree_root.children.at(0)->name, "01_block");
    EXPECT_EQ(tree_root.children.at(155)->name, "torque_crank");
    for (std::uint32_t i = 0; i < 156; ++i)
    {
        EXPECT_EQ(tree_root.children.at(i)->kind, e_research_item_kind::component) << i;
    }
    EXPECT_EQ(child_tech_ids(tree_root), (std::vector<std::int32_t>{0, 5, 8, 11, 12, 16, 19, 21, 24, 26, 29,
                                                                    31, 35, 52, 40, 57, 58, 37}));
}

TEST_F(BuiltTree, ChildTechsAreSortedByTheirNames)
{
    struct sorted_case
    {
        std::int32_t tech;
        std::vector<std::int32_t> children;
    };
    // All items are locked at this point, so only kind and name decide the order. Tech 3 shows the
    // effect: its children are created as 43, 44, 45, 4, 50 and end up as 43, 4, 45, 50, 44,
    // because "Jet Ducting" sorts before "Large Jets" and "VTOL" comes last.
    const sorted_case cases[] = {
        // Afterburner, Jet Ducting, Large Jets, Solid Rockets, VTOL.
        {3, {43, 4, 45, 50, 44}},
        // Advanced Rescue Equipment, Arctic Rescue, Diving Equipment, Firefighting Equipment.
        {12, {14, 15, 41, 13}},
        // Advanced Logic, Behaviour, Functions.
        {31, {34, 33, 32}},
        // Arctic Land Vehicles, Heavy Land Vehicles.
        {26, {28, 27}},
        // Heavy Aircraft, Jets.
        {1, {2, 3}},
    };
    for (const sorted_case& c : cases)
    {
        EXPECT_EQ(child_tech_ids(*library.find_tech_by_id(c.tech)), c.children) << c.tech;
    }
}

TEST(ResearchItemOrder, ComparesStateThenKindThenUnsignedNameBytes)
{
    struct order_case
    {
        e_research_state state_a;
        e_research_item_kind kind_a;
        const char* name_a;
        e_research_state state_b;
        e_research_item_kind kind_b;
        const char* name_b;
        std::int32_t expected;
    };
    using s = e_research_state;
    using k = e_research_item_kind;
    // The state is compared first, with available before locked before researched, so an available
    // component "z" beats a locked tech "a". Next a tech goes before a component, and the name
    // decides last. "Jets" follows "Jet Ducting" because 's' is greater than a space, and a prefix
    // such as "ab" precedes "abc". The byte 0xc3 is 195 and must sort after 'z' at 122; compared
    // as a signed char it would be negative and come first.
    const order_case cases[] = {
        {s::available, k::component, "z", s::locked, k::tech, "a", research_compare_before},
        {s::researched, k::tech, "a", s::locked, k::tech, "a", research_compare_after},
        {s::locked, k::tech, "z", s::locked, k::component, "a", research_compare_before},
        {s::locked, k::component, "a", s::locked, k::tech, "a", research_compare_after},
        {s::locked, k::tech, "Jets", s::locked, k::tech, "Jet Ducting", research_compare_after},
        {s::locked, k::tech, "ab", s::locked, k::tech, "abc", research_compare_before},
        {s::locked, k::tech, "\xc3\xa9", s::locked, k::tech, "z", research_compare_after},
        {s::locked, k::tech, "same", s::locked, k::tech, "same", research_compare_equal},
        {s::locked, k::tech, "", s::locked, k::tech, "", research_compare_equal},
    };
    for (const order_case& c : cases)
    {
        research_item a;
        research_item b;
        a.state = c.state_a;
        a.kind = c.kind_a;
        a.display_name = c.name_a;
        b.state = c.state_b;
        b.kind = c.kind_b;
        b.display_name = c.name_b;
        EXPECT_EQ(research_item_compare(a, b), c.expected) << c.name_a << " / " << c.name_b;
    }
}

TEST(ResearchItemDefaults, ANewItemIsALockedComponentOf60Ticks)
{
    const research_item item;
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.depth, -1);
    EXPECT_EQ(item.cost, -1);
    // Holds only until the tree is linked, which gives a component directly under the root 54000
    // ticks, for example.
    EXPECT_EQ(item.required_ticks, 60);
    EXPECT_EQ(item.kind, e_research_item_kind::component);
    EXPECT_EQ(item.state, e_research_state::locked);
    EXPECT_EQ(item.definition, nullptr);
    EXPECT_FALSE(item.is_hidden);
}

// Runs on the project's real definition folder, so adding or removing a definition there can
// change the item count expected below.
TEST(RomResearchTree, EveryProjectDefinitionIsNamedByTheTree)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    c_component_definition_library library;
    const vx_string rom((std::string(MV_SOURCE_DIR) + "/" + definition_folder_path).c_str());
    text_table_fill(file_lock, rom);
    // Where the table does not name a definition, load_all appends an item for it. The bare tree
    // has 59 techs and 653 components, 712 in all, so the expected 810 means 98 appended items.
    library.load_all(file_lock, nullptr, {}, bank, nullptr, rom);

    // With no definitions loaded, the loop at the end would pass without having checked anything.
    ASSERT_FALSE(library.definitions.empty());
    // The tree table's items and those load_all appends for our own parts the table does not name
    // (pipe, pipe corner, shaft tee and twelve of the mechanism parts, the air surface, the ball
    // connector, five of the door parts, the ladder, the swinging seat, the eight weapon parts, the eleven
    // engine pieces, the two tools, the three cameras, the monitor, the equipment locker, the
    // ore hopper and bin, the coal firebox, the electric boiler heater, the oil burner, the two radars,
    // the sonar, the water cannon, radiator, heat exchanger and compartment filler, the three reactor
    // parts, the swivel lamp, the colour lamp and the instrument panel, the ore dispenser, drill, large
    // hopper, smelter and locomotive cylinders, the sixteen sensor blocks, the seven oil rig parts).
    EXPECT_EQ(library.tech_tree_items.size(), 810u) << "load_all appended items";
    for (const c_component_definition* definition : library.definitions)
    {
        EXPECT_NE(library.find_tech_by_component_name(definition->file_name), nullptr)
            << definition->file_name.c_str();
    }
}

// ---- linking ----------------------------------------------------------------------------------

class LinkedTree : public research_folder
{
protected:
    // Call it after the last write_definition, since linking only sees definitions that load() has
    // read.
    void link()
    {
        load();
        library.link_tech_tree();
    }
};

TEST_F(LinkedTree, ARootComponentTakes54000TicksAndCosts1)
{
    write_definition("01_block", "value=\"900\"");
    link();
    const research_item& item = component("01_block");
    // A component gets (depth + 3) * 18000 ticks and costs depth + 1, which makes 54000 and 1 at
    // depth 0. Its value of 900 plays no part here; values count towards the cost of the tech
    // above.
    EXPECT_EQ(item.required_ticks, 54000);
    EXPECT_EQ(item.cost, 1);
    EXPECT_FALSE(item.is_hidden);
    EXPECT_EQ(item.definition, library.find_by_name(vx_string("01_block")));
    EXPECT_EQ(item.display_name, "Name of 01_block");
}

struct formula_case
{
    const char* what;
    // Pairs of file name and attribute text, written to the folder before linking.
    std::vector<std::pair<const char*, const char*>> files;
    // Id of the tech whose ticks and cost are checked.
    std::int32_t tech;
    std::int32_t ticks;
    std::int32_t cost;
};

class TechFormula : public LinkedTree, public testing::WithParamInterface<formula_case>
{
};

TEST_P(TechFormula, TicksAndCostFollowDepthAndVisibleChildren)
{
    for (const auto& [name, attributes] : GetParam().files)
    {
        write_definition(name, attributes);
    }
    link();
    const research_item& item = tech(GetParam().tech);
    EXPECT_EQ(item.required_ticks, GetParam().ticks);
    EXPECT_EQ(item.cost, GetParam().cost);
}

// Three of these parts belong to tech 0. aircraft_engine belongs to tech 1, Planes, and makes that
// tech visible, so tech 0 counts four visible children.
const std::vector<std::pair<const char*, const char*>> helicopter_parts = {
    {"large_rotor", "value=\"100\""},
    {"tail_rotor", "value=\"100\""},
    {"gyro", "value=\"100\""},
    {"aircraft_engine", "value=\"250\""},
};

// Ticks are (n * (depth + 1) + 2) * 18000, where n is the number of visible children and at least
// 1. A computed cost is the sum of the visible components' values, capped at 1000 and divided by
// 100 as integers, times depth + 1, and never less than depth + 1. For value 250 at depth 1 that
// is 2 * 2 = 4, and for value 500 at depth 2 it is 5 * 3 = 15. The value 4000000000 does not fit a
// signed 32-bit number, so that row also needs the sum to be unsigned or wider.
INSTANTIATE_TEST_SUITE_P(
    Research, TechFormula,
    testing::Values(
        // Depth 0, three components and Planes visible: (4*1+2)*18000; the row's cost stays.
        formula_case{"table_cost_stays", helicopter_parts, 0, 108000, 15},
        // Depth 1, one visible component of value 250: (1*2+2)*18000, 250/100*2.
        formula_case{"computed_cost", helicopter_parts, 1, 72000, 4},
        // Depth 2, nothing visible: (1*3+2)*18000, at least 1*3.
        formula_case{"hidden_tech", helicopter_parts, 3, 90000, 3},
        // The value sum counts at most 1000: 10*(1+1).
        formula_case{"value_cap",
                     {{"aircraft_engine", "value=\"900\""}, {"wing_small", "value=\"4000000000\""}},
                     1,
                     (2 * 2 + 2) * 18000,
                     20},
        // Depth 2 with a hidden component left out of the sum and the count.
        formula_case{"hidden_child_ignored",
                     {{"wing_large", "value=\"500\""}, {"wing_xl", "value=\"800\" flags=\"2048\""}},
                     2,
                     (1 * 3 + 2) * 18000,
                     15}),
    [](const testing::TestParamInfo<formula_case>& info) { return info.param.what; });

TEST_F(LinkedTree, WithoutDefinitionsEveryItemIsHidden)
{
    link();
    // 59 techs and 653 components, with nothing appended because no definition was loaded.
    ASSERT_EQ(library.tech_tree_items.size(), 712u);
    for (const vx_owned_ptr<research_item>& item : library.tech_tree_items)
    {
        // Both traces are needed to identify an item: components share id 0, and techs have no
        // name.
        SCOPED_TRACE(item->id);
        SCOPED_TRACE(item->name.c_str());
        EXPECT_TRUE(item->is_hidden);
        EXPECT_EQ(item->definition, nullptr);
        // The tech formula with its child count at the minimum of 1 comes to the same value as the
        // component formula, so one expression covers both kinds. At depth 4 it gives 7 * 18000 =
        // 126000.
        EXPECT_EQ(item->required_ticks, (item->depth + 3) * 18000);
        if (item->kind == e_research_item_kind::component)
        {
            EXPECT_EQ(item->cost, item->depth + 1);
            EXPECT_TRUE(item->display_name.is_empty());
        }
    }
    // These three costs are fixed in the tree and survive linking. The two after them are computed
    // with no visible value, so they fall back to depth + 1: 3 for tech 54 at depth 2 and 5 for
    // tech 48 at depth 4.
    EXPECT_EQ(tech(6).cost, 15);
    EXPECT_EQ(tech(7).cost, 10);
    EXPECT_EQ(tech(25).cost, 20);
    EXPECT_EQ(tech(54).cost, 3);
    EXPECT_EQ(tech(48).cost, 5);
}

TEST_F(LinkedTree, AFileDifferingInCaseGetsItsOwnItemButLinksTheTreeItem)
{
    // Loading and linking compare names differently. load_all finds no item spelled exactly like
    // this and appends one, while linking ignores case and connects the tree's own 01_block to the
    // same definition.
    write_definition("01_Block");
    link();
    ASSERT_EQ(library.tech_tree_items.size(), 713u);
    // Index 712 is the first one after the items of the built-in tree.
    const research_item& added = *library.tech_tree_items.at(712);
    EXPECT_EQ(added.name, "01_Block");
    EXPECT_EQ(added.parent, &library.tech_tree_root);
    EXPECT_EQ(library.tech_tree_root.children.at(library.tech_tree_root.children.size() - 1), &added);

    const c_component_definition* definition = library.find_by_name(vx_string("01_Block"));
    ASSERT_NE(definition, nullptr);
    // Two items now share one definition, so a definition does not lead back to a single item.
    EXPECT_EQ(component("01_block").definition, definition);
    EXPECT_EQ(added.definition, definition);
    EXPECT_FALSE(component("01_block").is_hidden);
    EXPECT_EQ(component("01_block").display_name, "Name of 01_Block");
}

TEST_F(LinkedTree, FlagsAndTheMicroprocessorHide)
{
    // Either flag value is enough to hide a component: 2048 here and 536870912 for dial.
    write_definition("seat", "flags=\"2048\"");
    write_definition("dial", "flags=\"536870912\"");
    write_definition("microprocessor");
    write_definition("button_push");
    write_definition("button_key", "flags=\"2048\"");
    write_definition("buzzer");
    link();

    EXPECT_TRUE(component("seat").is_hidden);
    EXPECT_TRUE(component("dial").is_hidden);
    // Hidden without any flag in its file. It is still linked to its definition, so a hidden item
    // and one without a definition are different cases.
    EXPECT_TRUE(component("microprocessor").is_hidden);
    EXPECT_FALSE(component("button_push").is_hidden);
    EXPECT_NE(component("microprocessor").definition, nullptr);
    // A tech whose only loaded component hides is hidden; one with a visible one is not.
    EXPECT_TRUE(tech(19).is_hidden);
    EXPECT_FALSE(tech(21).is_hidden);
    // Hidden flags stay through a second link.
    library.link_tech_tree();
    // Linking again must give the same result, since it works on items that already carry the
    // values of the first pass.
    EXPECT_TRUE(component("seat").is_hidden);
    EXPECT_FALSE(component("button_push").is_hidden);
}

} // namespace
