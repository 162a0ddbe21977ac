/*
 * These tests load the project's component definition files from the source tree and check them
 * against tables written out here. The first table holds each file's stem with its kind and block
 * type. It drives the folder listing test, the full load test and the coupling test, while a
 * second table of minimum node counts drives the logic node test. Each pass through a loading loop
 * reads one file into a fresh definition, so no field carries over from one file to the next. A
 * new or renamed definition file needs its row in the first table, at the place its name sorts to.
 */
#include "definitions/c_component_definition.h"
#include "definitions/definition_folder.h"
#include "definitions/tests/captured_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{

// File names are appended to this string with nothing in between, so definition_folder_path has to
// end with a separator. The root comes from the MV_SOURCE_DIR macro, so the build has to define it
// as a string literal, and the tests don't depend on the working directory.
const std::string rom_folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;

// One row of the table below, compared with the fields of the same name in the loaded definition.
struct expected_definition
{
    // The name without folder or extension. The listing test compares it with the listed name as
    // it stands, and the loading tests add ".xml" to it.
    const char* file;
    std::int32_t type;
    // Tells apart the files of type 0, as 03_pyramid is type 0 with block type 2. Rows of other
    // types have 0 here, and so do 01_block and the equipment items of type 0, so a 0 alone
    // doesn't mean a plain block.
    std::int32_t block_type;
};

// Every file of the project's own set, with its component kind and block type.
const expected_definition expected[] = {
    {"01_block", 0, 0},
    {"02_wedge", 0, 1},
    {"03_pyramid", 0, 2},
    {"04_invpyramid", 0, 3},
    {"05_wedge_2", 0, 4},
    {"06_pyramid_2", 0, 5},
    {"07_invpyramid_2", 0, 6},
    {"08_wedge_4", 0, 7},
    {"09_pyramid_4", 0, 8},
    {"10_invpyramid_4", 0, 9},
    {"air_surface", 18, 0},
    {"battery_large", 31, 0},
    {"battery_small", 31, 0},
    {"button_keypad_large", 8, 0},
    {"button_keypad_small", 8, 0},
    {"button_push", 8, 0},
    {"button_throttle_lever", 8, 0},
    {"button_toggle", 8, 0},
    {"buzzer", 21, 0},
    {"camera_fixed", 42, 0},
    {"camera_laser", 42, 0},
    {"camera_pivot", 42, 0},
    {"compartment_filler", 24, 0},
    {"connector_ball", 17, 0},
    {"connector_block", 17, 0},
    {"connector_carriage", 17, 0},
    {"connector_rail", 17, 0},
    {"dial", 21, 0},
    {"digital_display", 21, 0},
    {"door_dock", 29, 0},
    {"door_frame_corner", 30, 0},
    {"door_frame_lock", 30, 0},
    {"door_frame_straight", 30, 0},
    {"door_hinged", 50, 0},
    {"door_hinged_sliding", 51, 0},
    {"door_panel_corner", 30, 0},
    {"door_panel_straight", 30, 0},
    {"door_sliding", 13, 0},
    {"engine", 5, 0},
    {"flare_launcher", 49, 0},
    {"fluid_tank_small", 24, 0},
    {"fluid_valve_flow", 24, 0},
    {"foghorn", 21, 0},
    {"friction_block", 55, 0},
    {"gate_bool_and", 16, 0},
    {"gate_bool_blink", 16, 0},
    {"gate_bool_constant", 16, 0},
    {"gate_bool_delay", 16, 0},
    {"gate_bool_not", 16, 0},
    {"gate_bool_or", 16, 0},
    {"gate_float_constant", 16, 0},
    {"gate_float_register", 16, 0},
    {"gate_function_small", 16, 0},
    {"gate_up_down", 16, 0},
    {"generator_small", 31, 0},
    {"gyro", 14, 0},
    {"handle", 22, 0},
    {"heat_exchanger", 24, 0},
    {"heater", 39, 0},
    {"hinge_arm", 7, 0},
    {"hinge_arm_top", 7, 0},
    {"hinge_turntable", 7, 0},
    {"hinge_turntable_top", 7, 0},
    {"indicator", 21, 0},
    {"instrument_panel", 38, 0},
    {"inventory_equipment_fire_extinguisher", 0, 0},
    {"inventory_equipment_underwater_welding_torch", 0, 0},
    {"inventory_equipment_welding_torch", 0, 0},
    {"inventory_locker", 32, 0},
    {"jet_engine_combustion_chamber", 34, 0},
    {"jet_engine_compressor", 34, 0},
    {"jet_engine_duct_straight", 34, 0},
    {"jet_engine_exhaust_basic", 34, 0},
    {"jet_engine_exhaust_rotating", 34, 0},
    {"jet_engine_intake_small", 34, 0},
    {"jet_engine_turbine_small", 34, 0},
    {"ladder", 19, 0},
    {"laser_beacon", 21, 0},
    {"light_dynamic_small", 11, 0},
    {"light_rgb", 38, 0},
    {"magnet", 27, 0},
    {"microprocessor", 37, 0},
    {"modular_air_intake", 52, 0},
    {"modular_alternator", 52, 0},
    {"modular_clutch", 52, 0},
    {"modular_coolant_manifold", 52, 0},
    {"modular_crankshaft", 52, 0},
    {"modular_cylinder", 52, 0},
    {"modular_drive_belt", 52, 0},
    {"modular_exhaust_straight", 52, 0},
    {"modular_fuel_intake", 52, 0},
    {"modular_starter", 52, 0},
    {"modular_temperature_sensor", 52, 0},
    {"monitor_3x2", 43, 0},
    {"motor_small", 31, 0},
    {"no_sleep", 46, 0},
    {"nuclear_assembly", 54, 0},
    {"nuclear_control_rod", 54, 0},
    {"nuclear_fuel_rod", 54, 0},
    {"oil_connector", 59, 0},
    {"oil_driver", 59, 0},
    {"oil_grabber", 59, 0},
    {"oil_slider", 59, 0},
    {"oil_storage", 59, 0},
    {"oil_swivel", 59, 0},
    {"oil_well_head", 59, 0},
    {"parachute", 35, 0},
    {"pipe_corner", 6, 0},
    {"pipe_straight", 6, 0},
    {"piston", 7, 0},
    {"piston_top", 7, 0},
    {"propeller", 2, 0},
    {"propeller_air", 2, 0},
    {"radar_laser_detector", 56, 0},
    {"radar_small", 56, 0},
    {"radiator", 24, 0},
    {"rope_hook", 48, 0},
    {"rope_hook_winch", 48, 0},
    {"rotor_small", 2, 0},
    {"rudder", 18, 0},
    {"rx_small", 45, 0},
    {"seat", 1, 0},
    {"seat_bed", 1, 0},
    {"seat_swing", 1, 0},
    {"sensor_altimeter", 16, 0},
    {"sensor_clock", 16, 0},
    {"sensor_compass", 16, 0},
    {"sensor_gps", 16, 0},
    {"sensor_laser_distance", 16, 0},
    {"sensor_physics", 16, 0},
    {"sensor_player", 16, 0},
    {"sensor_pressure_plate", 16, 0},
    {"sensor_radar", 16, 0},
    {"sensor_radar_detector", 16, 0},
    {"sensor_speed", 16, 0},
    {"sensor_temperature", 16, 0},
    {"sensor_tilt", 16, 0},
    {"sensor_transponder", 16, 0},
    {"sensor_transponder_locator", 16, 0},
    {"sensor_wind", 16, 0},
    {"shaft_tee", 6, 0},
    {"sign", 28, 0},
    {"siren", 21, 0},
    {"ski", 40, 0},
    {"small_light", 10, 0},
    {"solar", 31, 0},
    {"solid_rocket_nozzle_small", 47, 0},
    {"solid_rocket_small", 47, 0},
    {"solid_rocket_small_fins", 47, 0},
    {"sonar_small", 57, 0},
    {"steam_bin", 53, 0},
    {"steam_boiler", 53, 0},
    {"steam_condenser", 53, 0},
    {"steam_dispenser", 53, 0},
    {"steam_drill", 53, 0},
    {"steam_firebox", 53, 0},
    {"steam_heater", 53, 0},
    {"steam_hopper", 53, 0},
    {"steam_hopper_large", 53, 0},
    {"steam_loco_cylinders", 53, 0},
    {"steam_oil_burner", 53, 0},
    {"steam_piston", 53, 0},
    {"steam_smelter", 53, 0},
    {"steam_turbine", 53, 0},
    {"tool_interact", 58, 0},
    {"tool_repair", 58, 0},
    {"torque_clutch", 33, 0},
    {"torque_gearbox", 33, 0},
    {"torque_meter", 33, 0},
    {"train_wheels", 36, 0},
    {"water_cannon", 24, 0},
    {"water_inlet", 24, 0},
    {"water_jet", 24, 0},
    {"water_pump", 25, 0},
    {"weapon_ac_box", 44, 0},
    {"weapon_charge", 44, 0},
    {"weapon_launcher", 44, 0},
    {"weapon_mg", 44, 0},
    {"weapon_mg_belt", 44, 0},
    {"weapon_mg_box", 44, 0},
    {"weapon_mg_feeder", 44, 0},
    {"weapon_mg_splitter", 44, 0},
    {"wheel_advanced_5_sus", 41, 0},
    {"wheel_small", 4, 0},
    {"wheel_tank_5", 41, 0},
    {"winch", 20, 0},
    {"winch_hook", 7, 0},
};

// Compares the listing with the table index by index, so an extra file, a missing file and a
// different order all fail. Byte order matters where a name has an underscore: heat_exchanger
// comes before heater because '_' (0x5F) is below 'e' (0x65), while a sort that skips punctuation
// would swap the two.
TEST(RomDefinitions, TheFolderHoldsExactlyTheProjectSetInByteOrder)
{
    // The definition functions take the mutex from their caller. A local one is enough here, since
    // the test shares it with no other thread.
    vx_fair_mutex lock;
    const vx_ring_array<vx_string> names = definition_file_names(lock, vx_string(rom_folder.c_str()));
    // This has to stop the test when the counts differ, because the loop below indexes both lists
    // by the same i and would run past the end of the table if the folder held more names.
    ASSERT_EQ(names.size(), std::size(expected));
    for (std::uint32_t i = 0; i < names.size(); ++i)
    {
        // A mismatch doesn't end the loop. One file added and another removed keep the count
        // equal, and then each name between their two places is reported as shifted.
        EXPECT_EQ(names.at(i), expected[i].file);
    }
}

// Loads each file of the table once and checks what all kinds share, then picks a rule for logic
// nodes by kind. The ASSERT checks leave the whole test, so a file that fails to load or has no
// voxels hides the results of the files after it, while a failed EXPECT lets the loop go on.
TEST(RomDefinitions, EveryFileLoadsQuietlyWithItsKind)
{
    vx_fair_mutex lock;
    for (const expected_definition& e : expected)
    {
        // Adds the file name to every failure in this pass, as the checks below are the same lines
        // for all files.
        SCOPED_TRACE(e.file);
        // A new log for each file, so a message belongs to the file named in the trace.
        captured_log log;
        c_component_definition d;
        const std::string path = rom_folder + e.file + ".xml";
        ASSERT_TRUE(component_definition_load_file(lock, vx_string(path.c_str()), d, &log, 2));
        // A load can return true and still have written messages, so success alone isn't enough.
        // The collected text is printed on failure to show what the loader objected to.
        EXPECT_TRUE(log.lines.empty()) << log.lines;
        EXPECT_EQ(d.type, e.type);
        EXPECT_EQ(d.block_type, e.block_type);
        EXPECT_FALSE(d.name.is_empty());
        EXPECT_FALSE(d.description.is_empty());
        EXPECT_FALSE(d.short_description.is_empty());
        // Mass and value have to be above zero, so a file that leaves either at 0 fails here even
        // though it loaded.
        EXPECT_GT(d.mass, 0.0f);
        EXPECT_GT(d.value, 0u);
        // The voxel loop below would pass without checking anything on an empty list, so emptiness
        // is ruled out first.
        ASSERT_FALSE(d.voxels.empty());
        for (const c_definition_voxel& voxel : d.voxels)
        {
            // Only the lowest bit is tested and other bits may be set: flags of 5 give 5 & 1 = 1
            // and pass, flags of 4 give 0 and fail.
            EXPECT_EQ(voxel.flags & 1u, 1u); // every voxel takes part in physics
        }
        EXPECT_FALSE(d.surfaces.empty());
        // Three cases follow: type 0 must have no nodes, the listed exceptions must have none
        // either, and the rest must have at least one, except type 37, for which nothing is
        // checked. Some exceptions depend on fields just loaded. A type 30 file with
        // custom_door_type 4 falls through to the last case and needs nodes, while one with any
        // other value must have none. A new part without ports has to join the exceptions.
        if (e.type == 0)
        {
            // Blocks run along -z from their own voxel.
            for (std::uint32_t i = 0; i < d.voxels.size(); ++i)
            {
                // The order of the voxels counts as well as their places: index 0 must be at (0,
                // 0, 0) and index 2 at (0, 0, -2). The index is cast to signed before it is
                // negated, since negating an unsigned 1 would give 4294967295. The parentheses
                // around the braced value keep the macro from splitting it at its commas.
                EXPECT_EQ(d.voxels.at(i).position, (vx_vec3i{0, 0, -static_cast<std::int32_t>(i)}));
            }
            EXPECT_TRUE(d.logic_nodes.empty());
        }
        else if ((e.type == 30 && d.custom_door_type != 4) || e.type == 6 || e.type == 46 ||
                 (e.type == 34 && d.jet_engine_component_type == 5) ||
                 std::string_view(e.file) == "solid_rocket_small" ||
                 std::string_view(e.file) == "modular_drive_belt" ||
                 std::string_view(e.file) == "nuclear_fuel_rod" ||
                 std::string_view(e.file) == "steam_hopper" || std::string_view(e.file) == "steam_bin" ||
                 std::string_view(e.file) == "steam_hopper_large" ||
                 std::string_view(e.file) == "steam_smelter" || e.type == 55 || e.type == 19 ||
                 e.type == 22 ||
                 (e.type == 44 && (d.weapon_type == 5 || (d.weapon_type == 3 && d.weapon_belt_type == 0))))
        {
            // Door frame pieces only shape openings (the lock piece has its ports); pipes and shafts only
            // join the ports they face, jet ducts the jet parts at their ends; the no-sleep part, a plain
            // booster segment, an engine's drive belt, a fuel rod, an ore hopper, bin or smelter, a friction
            // pad, a ladder, a handle, an ammunition box and a belt link have no ports.
            EXPECT_TRUE(d.logic_nodes.empty());
        }
        else if (e.type != 37)
        {
            // A microcontroller's nodes come from the design it holds.
            EXPECT_FALSE(d.logic_nodes.empty());
        }
    }
}

// How many logic nodes of a kind and direction a definition has.
std::uint32_t count_nodes(const c_component_definition& d, e_logic_node_type type, bool input)
{
    // Stays 0 for a definition without nodes, so any need of one or more then fails.
    std::uint32_t n = 0;
    for (const c_definition_logic_node& node : d.logic_nodes)
    {
        // The conditional applies to the whole test, so a node adds 1 only if both kind and
        // direction match. With input false, the second comparison is true for nodes that aren't
        // inputs.
        n += node.type == type && node.is_input() == input ? 1 : 0;
    }
    return n;
}

// Checks that the parts have enough ports of the right kind and direction. The counts are lower
// bounds, so adding a port to a file doesn't break a row, but removing one or changing its kind or
// direction can.
TEST(RomDefinitions, ComponentsCarryTheNodesTheirKindsBind)
{
    // One requirement: the named file has at least this many nodes of one kind in one direction.
    struct node_need
    {
        const char* file;
        e_logic_node_type type;
        // True counts input nodes, false counts the others. A part that needs both has a row for
        // each, as instrument_panel does for composite.
        bool input;
        // With 2 here, as for the number outputs of torque_meter, a file with one such node fails
        // and a file with three passes.
        std::uint32_t at_least;
    };
    // Rows are independent and their order has no effect. A file with several rows is loaded again
    // for each of them.
    const node_need needs[] = {
        {"train_wheels", e_logic_node_type::power, true, 1},
        {"light_dynamic_small", e_logic_node_type::number, true, 1},
        {"light_rgb", e_logic_node_type::composite, true, 1},
        {"instrument_panel", e_logic_node_type::composite, true, 1},
        {"instrument_panel", e_logic_node_type::composite, false, 1},
        {"train_wheels", e_logic_node_type::number, true, 1},
        {"train_wheels", e_logic_node_type::on_off, false, 1},
        {"ski", e_logic_node_type::number, true, 1},
        {"seat", e_logic_node_type::number, false, 2},
        {"seat", e_logic_node_type::on_off, false, 2},
        {"button_push", e_logic_node_type::on_off, false, 1},
        {"button_toggle", e_logic_node_type::electric, true, 1},
        {"button_throttle_lever", e_logic_node_type::on_off, true, 2},
        {"button_throttle_lever", e_logic_node_type::number, false, 1},
        {"button_keypad_small", e_logic_node_type::number, false, 1},
        {"button_keypad_large", e_logic_node_type::number, false, 2},
        {"button_keypad_large", e_logic_node_type::electric, true, 1},
        {"battery_small", e_logic_node_type::electric, true, 1},
        {"flare_launcher", e_logic_node_type::on_off, true, 1},
        {"flare_launcher", e_logic_node_type::on_off, false, 1},
        {"inventory_locker", e_logic_node_type::electric, true, 1},
        {"weapon_charge", e_logic_node_type::on_off, true, 1},
        {"weapon_launcher", e_logic_node_type::on_off, true, 1},
        {"weapon_launcher", e_logic_node_type::on_off, false, 2},
        {"battery_small", e_logic_node_type::number, false, 1},
        {"motor_small", e_logic_node_type::number, true, 1},
        {"motor_small", e_logic_node_type::power, true, 1},
        {"motor_small", e_logic_node_type::electric, true, 1},
        {"propeller", e_logic_node_type::power, true, 1},
        {"propeller_air", e_logic_node_type::power, true, 1},
        {"propeller_air", e_logic_node_type::number, true, 1},
        {"rotor_small", e_logic_node_type::power, true, 1},
        {"rotor_small", e_logic_node_type::number, true, 3},
        {"rudder", e_logic_node_type::number, true, 1},
        {"rudder", e_logic_node_type::electric, true, 1},
        {"small_light", e_logic_node_type::on_off, true, 1},
        {"small_light", e_logic_node_type::electric, true, 1},
        {"indicator", e_logic_node_type::on_off, true, 1},
        {"gate_bool_and", e_logic_node_type::on_off, true, 2},
        {"gate_bool_or", e_logic_node_type::on_off, true, 2},
        {"gate_bool_not", e_logic_node_type::on_off, true, 1},
        {"gate_bool_constant", e_logic_node_type::on_off, false, 1},
        {"gate_float_constant", e_logic_node_type::number, false, 1},
        {"gate_bool_blink", e_logic_node_type::on_off, true, 1},
        {"gate_bool_delay", e_logic_node_type::on_off, false, 1},
        {"gate_up_down", e_logic_node_type::number, true, 1},
        {"gate_float_register", e_logic_node_type::on_off, true, 2},
        {"gate_function_small", e_logic_node_type::number, true, 3},
        {"engine", e_logic_node_type::fluid, true, 6},
        {"engine", e_logic_node_type::power, true, 1},
        {"engine", e_logic_node_type::number, false, 2},
        {"torque_gearbox", e_logic_node_type::power, true, 2},
        {"torque_clutch", e_logic_node_type::number, true, 1},
        {"torque_meter", e_logic_node_type::number, false, 2},
        {"water_inlet", e_logic_node_type::fluid, true, 1},
        {"fluid_valve_flow", e_logic_node_type::fluid, true, 2},
        {"fluid_tank_small", e_logic_node_type::fluid, true, 2},
        {"water_pump", e_logic_node_type::fluid, true, 2},
        {"water_pump", e_logic_node_type::on_off, true, 1},
        {"generator_small", e_logic_node_type::power, true, 1},
        {"generator_small", e_logic_node_type::electric, true, 1},
        {"heater", e_logic_node_type::on_off, true, 1},
        {"heater", e_logic_node_type::electric, true, 1},
        {"solar", e_logic_node_type::electric, true, 1},
        {"steam_boiler", e_logic_node_type::fluid, true, 4},
        {"steam_boiler", e_logic_node_type::number, false, 3},
        {"steam_firebox", e_logic_node_type::fluid, true, 4},
        {"steam_firebox", e_logic_node_type::on_off, true, 1},
        {"steam_oil_burner", e_logic_node_type::fluid, true, 5},
        {"steam_heater", e_logic_node_type::electric, true, 1},
        {"steam_turbine", e_logic_node_type::fluid, true, 2},
        {"steam_turbine", e_logic_node_type::power, true, 2},
        {"steam_piston", e_logic_node_type::fluid, true, 4},
        {"steam_piston", e_logic_node_type::power, true, 2},
        {"steam_loco_cylinders", e_logic_node_type::fluid, true, 4},
        {"steam_loco_cylinders", e_logic_node_type::on_off, true, 1},
        {"steam_dispenser", e_logic_node_type::on_off, true, 1},
        {"steam_drill", e_logic_node_type::power, true, 1},
        {"radar_small", e_logic_node_type::electric, true, 1},
        {"radar_small", e_logic_node_type::on_off, true, 1},
        {"radar_small", e_logic_node_type::number, true, 1},
        {"radar_small", e_logic_node_type::number, false, 1},
        {"radar_small", e_logic_node_type::composite, false, 2},
        {"radar_laser_detector", e_logic_node_type::number, true, 1},
        {"radar_laser_detector", e_logic_node_type::composite, false, 2},
        {"sensor_radar", e_logic_node_type::electric, true, 1},
        {"sensor_radar", e_logic_node_type::number, true, 3},
        {"sensor_radar", e_logic_node_type::number, false, 3},
        {"sensor_transponder_locator", e_logic_node_type::on_off, true, 1},
        {"sensor_transponder_locator", e_logic_node_type::on_off, false, 1},
        {"sensor_physics", e_logic_node_type::composite, false, 1},
        {"sonar_small", e_logic_node_type::electric, true, 1},
        {"sonar_small", e_logic_node_type::on_off, true, 2},
        {"sonar_small", e_logic_node_type::composite, false, 2},
    };
    vx_fair_mutex lock;
    for (const node_need& need : needs)
    {
        // The file name alone wouldn't tell which row failed, as many files have several, so the
        // node kind is added as its enum number.
        SCOPED_TRACE(testing::Message() << need.file << " type " << static_cast<int>(need.type));
        c_component_definition d;
        const std::string path = rom_folder + need.file + ".xml";
        // No log is passed, as messages are checked for all files in
        // EveryFileLoadsQuietlyWithItsKind.
        ASSERT_TRUE(component_definition_load_file(lock, vx_string(path.c_str()), d, nullptr, 2));
        EXPECT_GE(count_nodes(d, need.type, need.input), need.at_least);
    }
}

// A coupling's axis and up are read from vector elements whose absent attributes take the
// default's components ((0, 1, 0) and (1, 0, 0)), so a file naming one component alone reads a
// slanted axis and the joint holds its partner askew. Every connector and docking door has a unit
// axis and up at right angles, and its anchor lies out along its axis.
TEST(RomDefinitions, CouplingAxesAreUnitAndAtRightAngles)
{
    vx_fair_mutex lock;
    // Counts the files that pass the filter, so that the test can't succeed by checking nothing.
    std::uint32_t checked = 0;
    for (const expected_definition& e : expected)
    {
        // Selects by the table's type and not the loaded one, so files of other kinds aren't even
        // read. The connectors are type 17 and the docking door is type 29.
        if (e.type != 17 && e.type != 29)
            continue;
        SCOPED_TRACE(e.file);
        ++checked;
        c_component_definition d;
        const std::string path = rom_folder + e.file + ".xml";
        ASSERT_TRUE(component_definition_load_file(lock, vx_string(path.c_str()), d, nullptr, 2));
        const vx_vec3& axis = d.connector_axis;
        const vx_vec3& up = d.connector_up;
        // Catches the slanted case: a file that names only x = 1 for the axis gets y = 1 from the
        // default and reads (1, 1, 0), whose length is about 1.414. The components are printed to
        // show which one was left out.
        EXPECT_FLOAT_EQ(axis.length(), 1.0f) << axis.x << " " << axis.y << " " << axis.z;
        EXPECT_FLOAT_EQ(up.length(), 1.0f) << up.x << " " << up.y << " " << up.z;
        // The comparison is exact, without the rounding allowance of the length checks. Vectors
        // along the coordinate axes meet it, since each product in the sum is zero.
        EXPECT_EQ(axis.dot(up), 0.0f);
        const vx_vec3& offset = d.magnet_offset;
        // For a unit axis the dot product equals the offset's length only when the offset points
        // the same way. With axis (0, 1, 0), an offset of (0, 0.5, 0) gives 0.5 and 0.5 and
        // passes, (0.5, 0, 0) gives 0 against 0.5 and fails, and (0, -0.5, 0) gives -0.5 and
        // fails. A zero offset passes, as both sides are 0.
        EXPECT_FLOAT_EQ(offset.dot(axis), offset.length()) << "the anchor lies out along the axis";
    }
    // Fails if the table no longer has a row of type 17 or 29, for instance after the kinds are
    // renumbered.
    EXPECT_GT(checked, 0u);
}

} // namespace
