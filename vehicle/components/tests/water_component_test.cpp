/*
 * Checks the fluid component by itself, with no physics scene or network behind it: its saved
 * record, presses, script table, hover text, filling, error lines, names and mirror signs. A
 * water_part builds a definition of the wanted sub-type and takes the component through
 * definition, binding and registration; a test then sets public fields and calls the method it
 * checks. The record tests pass the component through an archive and read the result into a fresh
 * part, so nothing can survive from the writer. Volumes are held in units of ten litres, so a
 * stored 2.0 is reported as 20.
 */
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

// The write and read helpers must pass the same flags, so that both directions of serialise walk
// the same fields.
constexpr std::uint32_t water_record_flags = 1u | 4u;

// A fluid part of the sub-type with `voxels` voxels, two fluid nodes, an on/off, a number input
// and an electric node.
c_component_definition water_test_definition(e_water_component_type kind, std::uint32_t voxels = 64)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(24);
    builder.file_name("fluid_test")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "A")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "B")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "On")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Setting")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
    c_component_definition definition = builder.take();
    definition.water_component_type = static_cast<std::int32_t>(kind);
    // Fills a 4 x 4 x 4 cube, x first, then y, then z: voxel 21 lands at (1, 1, 1). The default 64
    // voxels give a tank a capacity of 100, a number several tests below rely on.
    for (std::uint32_t i = 0; i < voxels; ++i)
    {
        c_definition_voxel& voxel = definition.voxels.push_back(c_definition_voxel{});
        voxel.position = {static_cast<std::int32_t>(i % 4), static_cast<std::int32_t>(i / 4 % 4),
                          static_cast<std::int32_t>(i / 16)};
    }
    return definition;
}

// Keeps a definition and the component built on it together. The component goes on reading the
// definition by address, as the mirror test shows by changing the flags and binding again, so the
// definition is declared first: it is built before the component and destroyed after it.
struct water_part
{
    explicit water_part(e_water_component_type kind, std::uint32_t voxels = 64)
        : definition(water_test_definition(kind, voxels))
    {
        // The definition has to be set before the ports are bound, since binding reads from it.
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    c_component_definition definition;
    c_scene_vehicle_component_water part;
};

// Serialises the component under a child element named "c" and returns the archive's bytes. The
// reader looks for the same name, so the two must change together.
vx_array<std::uint8_t> water_record_write(e_archive_mode mode, c_scene_vehicle_component_water& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(water_record_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

bool water_record_read(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                       c_scene_vehicle_component_water& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(water_record_flags, archive, element); });
    // False when the reader ran past the end of its input, which is how a binary record shorter
    // than the fields being read shows up.
    return !archive.overrun();
}

TEST(WaterComponent, RecordRoundTripsInBothForms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        water_part written(e_water_component_type::filter);
        EXPECT_EQ(written.part.fluid_filter, fluid_type_mask_all) << "a new filter passes every fluid";
        // Zero is a real filter value here and must be written out. If it were left out as empty,
        // the reader would fall back to fluid_type_mask_all, as the next test shows for a record
        // with no attributes.
        written.part.fluid_filter = 0;
        written.part.fluid_type = 6;
        // 0.25, like the 0.5, -0.25 and 3.0 below, is exact in binary floating point, so the reads
        // can be compared with EXPECT_EQ even after a trip through text.
        written.part.fluid_fill = 0.25f;
        written.part.interactive_default_state = true;
        written.part.input_rotation = {0.5f, -0.25f};
        written.part.spawner_pending = false;
        written.part.contained_volume.vol(e_fluid_type::sea_water) = 3.0f;
        // Writing through vol() leaves vol_total as it was, so a test that sets a volume by hand
        // has to recompute the total.
        written.part.contained_volume.recompute_total();
        const vx_array<std::uint8_t> bytes = water_record_write(mode, written.part);
        if (mode == e_archive_mode::xml)
        {
            const std::string text = component_test::text_of(bytes);
            EXPECT_NE(text.find("fluid_filter=\"0\""), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        }
        water_part read(e_water_component_type::filter);
        ASSERT_TRUE(water_record_read(mode, bytes, read.part));
        EXPECT_EQ(read.part.fluid_filter, 0u);
        EXPECT_EQ(read.part.fluid_type, 6u);
        EXPECT_EQ(read.part.fluid_fill, 0.25f);
        EXPECT_TRUE(read.part.interactive_default_state);
        EXPECT_EQ(read.part.input_rotation.x, 0.5f);
        EXPECT_EQ(read.part.input_rotation.y, -0.25f);
        EXPECT_FALSE(read.part.spawner_pending);
        EXPECT_EQ(read.part.contained_volume.vol(e_fluid_type::sea_water), 3.0f);
        EXPECT_EQ(read.part.contained_volume.vol_total, 3.0f);
    }
}

// Reads hand-written XML and checks the four fields after each row. The first row has no
// attributes and so fixes the defaults that the other rows fall back to.
TEST(WaterComponent, RecordValuesFromFilesReadSafely)
{
    struct record_case
    {
        const char* attributes;
        std::uint32_t filter;
        std::uint32_t fluid_type;
        float fill;
        float pitch;
    };
    // Fill is clamped to 0..1, so 1.7 becomes 1 and -0.2 becomes 0, while nan cannot be clamped
    // and takes the default 1. An infinite pitch also becomes 1. Fluid type 12 is out of range and
    // reads as the default 1, but 9 is kept. Filter 66 has bits 1 and 6 set and comes through
    // unchanged.
    const record_case cases[] = {
        {"", fluid_type_mask_all, 1, 1.0f, 1.0f},
        {"fluid_filter=\"4294967295\"", fluid_type_mask_all, 1, 1.0f, 1.0f},
        {"fluid_filter=\"66\"", 66, 1, 1.0f, 1.0f},
        {"fluid_fill=\"1.7\"", fluid_type_mask_all, 1, 1.0f, 1.0f},
        {"fluid_fill=\"-0.2\"", fluid_type_mask_all, 1, 0.0f, 1.0f},
        {"fluid_fill=\"nan\" audio_base_pitch=\"inf\"", fluid_type_mask_all, 1, 1.0f, 1.0f},
        {"fluid_type=\"12\"", fluid_type_mask_all, 1, 1.0f, 1.0f},
        {"fluid_type=\"9\" audio_base_pitch=\"0.5\"", fluid_type_mask_all, 9, 1.0f, 0.5f},
    };
    for (const record_case& c : cases)
    {
        water_part read(e_water_component_type::tank);
        ASSERT_TRUE(water_record_read(e_archive_mode::xml,
                                      component_test::bytes_of(std::string("<c ") + c.attributes + "/>"),
                                      read.part));
        EXPECT_EQ(read.part.fluid_filter, c.filter) << c.attributes;
        EXPECT_EQ(read.part.fluid_type, c.fluid_type) << c.attributes;
        EXPECT_EQ(read.part.fluid_fill, c.fill) << c.attributes;
        EXPECT_EQ(read.part.audio_base_pitch, c.pitch) << c.attributes;
    }
}

// Covers the three ways a sub-type can treat a press: the manual valve toggles on each press, the
// hand pump is on only while held, and the tank takes no presses.
TEST(WaterComponent, PressesByKind)
{
    water_part valve(e_water_component_type::valve_manual);
    EXPECT_TRUE(valve.part.accepts_press());
    valve.part.press(true, {});
    EXPECT_TRUE(valve.part.get_press_state());
    EXPECT_TRUE(valve.part.toggle_sound_pending);
    valve.part.press(false, {});
    EXPECT_TRUE(valve.part.get_press_state()) << "a release does not toggle";
    valve.part.press(true, {});
    EXPECT_FALSE(valve.part.get_press_state());
    // The press state is off at this point, so it can only turn on if apply_loaded_state copies
    // the default state into it.
    valve.part.interactive_default_state = true;
    valve.part.apply_loaded_state();
    EXPECT_TRUE(valve.part.get_press_state());

    water_part pump(e_water_component_type::pump_hand);
    pump.part.press(true, {});
    EXPECT_TRUE(pump.part.get_press_state());
    pump.part.release_press();
    EXPECT_FALSE(pump.part.get_press_state());
    pump.part.damage = 1;
    pump.part.press(true, {});
    EXPECT_FALSE(pump.part.get_press_state()) << "a damaged hand pump ignores presses";

    water_part tank(e_water_component_type::tank);
    EXPECT_FALSE(tank.part.accepts_press());
    // Pressed although accepts_press is false: press itself must also leave the state alone.
    tank.part.press(true, {});
    EXPECT_FALSE(tank.part.get_press_state());
}

TEST(WaterComponent, ScriptDataReportsLitresAndCapacity)
{
    // The state is owned here so that lua_close also runs when an ASSERT leaves the test early.
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_State* state = owner.get();
    ASSERT_NE(state, nullptr);
    for (const e_water_component_type kind : {e_water_component_type::tank, e_water_component_type::gas_tank})
    {
        water_part tank(kind);
        tank.part.fluid_type = 3;
        // A volume of 2.0 must come out as 20 litres. In the same way the tank's capacity of 100
        // is reported as 1000, and the gas tank, with the same voxels, reports a hundred times
        // that.
        tank.part.contained_volume.vol(e_fluid_type::air) = 2.0f;
        tank.part.contained_volume.recompute_total();
        lua_newtable(state);
        const int table = tank.part.push_lua_data(state, -1);
        lua_getfield(state, table, "capacity");
        EXPECT_EQ(lua_tonumber(state, -1), kind == e_water_component_type::gas_tank ? 100000.0 : 1000.0);
        lua_pop(state, 1);
        lua_getfield(state, table, "value");
        EXPECT_EQ(lua_tonumber(state, -1), 20.0);
        lua_pop(state, 1);
        lua_getfield(state, table, "fluid_type");
        EXPECT_EQ(lua_tointeger(state, -1), 3);
        lua_pop(state, 1);
        ASSERT_EQ(lua_getfield(state, table, "values"), LUA_TTABLE);
        // The "values" table is indexed by fluid id from 0, not from Lua's usual 1, so air, id 3,
        // sits at index 3.
        for (lua_Integer t = 0; t < 10; ++t)
        {
            lua_rawgeti(state, -1, t);
            EXPECT_EQ(lua_tonumber(state, -1), t == 3 ? 20.0 : 0.0) << t;
            lua_pop(state, 1);
        }
        lua_rawgeti(state, -1, 10);
        EXPECT_TRUE(lua_isnil(state, -1)) << "only ten volumes";
        // Empties the stack, which still holds the tables, before the next kind.
        lua_settop(state, 0);
    }
}

TEST(WaterComponent, HoverTextListsVolumesOnlyWithDetail)
{
    water_part tank(e_water_component_type::tank);
    tank.part.contained_volume.vol(e_fluid_type::diesel) = 1.25f;
    tank.part.contained_volume.recompute_total();
    // Copied into a std::string at once, because the returned text is a temporary that ends with
    // this statement.
    const std::string brief = tank.part.format_value(0.0f, 1, vehicle_game_settings{}).c_str();
    const std::string full = tank.part.format_value(0.0f, 2, vehicle_game_settings{}).c_str();
    EXPECT_EQ(brief.find("Diesel"), std::string::npos) << brief;
    EXPECT_NE(full.find("Diesel"), std::string::npos) << full;
    EXPECT_NE(full.find("12.5L"), std::string::npos) << full;
    EXPECT_EQ(full.find("Fresh Water"), std::string::npos) << "only fluids it holds: " << full;

    water_part valve(e_water_component_type::valve_manual);
    EXPECT_NE(std::string(valve.part.format_value(0.0f, 0, vehicle_game_settings{}).c_str()).find("\nClosed"),
              std::string::npos);
}

// fill_spawner fills a water tank to fluid_fill of its capacity, here 0.5 x 100 = 50. A diesel
// tank stays empty, yet its spawner_pending is cleared all the same.
TEST(WaterComponent, SpawnerFillLeavesFuelToTheFirstSpawn)
{
    water_part water(e_water_component_type::tank);
    water.part.fluid_type = 0;
    water.part.fluid_fill = 0.5f;
    water.part.fill_spawner();
    EXPECT_FLOAT_EQ(water.part.contained_volume.vol(e_fluid_type::fresh_water), 50.0f);
    EXPECT_FLOAT_EQ(water.part.contained_volume.vol_total, 50.0f);
    EXPECT_FALSE(water.part.spawner_pending);

    water_part diesel(e_water_component_type::tank);
    diesel.part.fluid_type = 1;
    diesel.part.fill_spawner();
    EXPECT_EQ(diesel.part.contained_volume.vol_total, 0.0f);
    EXPECT_FALSE(diesel.part.spawner_pending);
}

// A refused call returns false and leaves the contents as they were. An amount that is merely too
// large or too small is accepted and clamped: 900 becomes 100 in the tank and -4 becomes 0, while
// the gas tank has room for all 900. Fluid id 10, a nan amount and a sub-type that is not a tank
// are refused.
TEST(WaterComponent, TankLevelIsRefusedOutsideItsRange)
{
    struct level_case
    {
        e_water_component_type kind;
        float amount;
        std::uint32_t fluid;
        bool accepted;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const level_case cases[] = {
        {e_water_component_type::tank, 30.0f, 6, true, 30.0f},
        {e_water_component_type::tank, 900.0f, 6, true, 100.0f},
        {e_water_component_type::tank, -4.0f, 6, true, 0.0f},
        {e_water_component_type::gas_tank, 900.0f, 3, true, 900.0f},
        {e_water_component_type::tank, 30.0f, 10, false, 7.0f},
        {e_water_component_type::tank, nan, 1, false, 7.0f},
        {e_water_component_type::radiator, 30.0f, 0, false, 7.0f},
    };
    for (const level_case& c : cases)
    {
        water_part part(c.kind);
        // Seven units of diesel beforehand make both outcomes visible: they remain after a refusal
        // and are replaced after an accepted level.
        part.part.contained_volume.vol(e_fluid_type::diesel) = 7.0f;
        part.part.contained_volume.recompute_total();
        EXPECT_EQ(part.part.set_tank_level(c.amount, c.fluid), c.accepted) << c.amount << " " << c.fluid;
        EXPECT_FLOAT_EQ(part.part.contained_volume.vol_total, c.expected) << c.amount << " " << c.fluid;
        if (c.accepted)
        {
            EXPECT_FLOAT_EQ(part.part.contained_volume.volumes[c.fluid], c.expected);
            // Setting a level empties the other fluids. Diesel, id 1, is left out of this check
            // when it is the fluid being set.
            if (c.fluid != 1)
            {
                EXPECT_EQ(part.part.contained_volume.vol(e_fluid_type::diesel), 0.0f);
            }
        }
    }
    // With no voxels the capacity is 0, and a level of 5 is still accepted but clamped to nothing.
    water_part empty(e_water_component_type::tank, 0);
    EXPECT_EQ(empty.part.capacity(), 0.0f);
    EXPECT_TRUE(empty.part.set_tank_level(5.0f, 0));
    EXPECT_EQ(empty.part.contained_volume.vol_total, 0.0f);
}

TEST(WaterComponent, ErrorsFollowConnections)
{
    water_part valve(e_water_component_type::valve_electric);
    EXPECT_TRUE(valve.part.has_error());
    // The on/off and the pivot input each add their own line with the same wording, hence the
    // repeat.
    EXPECT_EQ(std::string(valve.part.error_lines().c_str()),
              "Electric not connected\nInput not connected\nInput not connected");
    valve.part.input_electric.editor_connected = 1;
    valve.part.input_on_off.editor_connected = 1;
    valve.part.input_pivot.editor_connected = 1;
    EXPECT_FALSE(valve.part.has_error());

    // Only powered valves count a missing electric link as an error.
    water_part tank(e_water_component_type::tank);
    tank.part.input_on_off.editor_connected = 1;
    tank.part.input_pivot.editor_connected = 1;
    EXPECT_FALSE(tank.part.has_error());
    // error_lines still names the electric link although has_error is false, so the text cannot be
    // used to tell whether there is an error.
    EXPECT_EQ(std::string(tank.part.error_lines().c_str()), "Electric not connected");
}

TEST(WaterComponent, NamesAndMirrorSigns)
{
    EXPECT_EQ(std::string(fluid_type_name(5).c_str()), "Oil");
    // Id 10 has a name although it has no volume of its own: the volumes stop at 9.
    EXPECT_EQ(std::string(fluid_type_name(10).c_str()), "Coal");
    struct mirror_case
    {
        std::uint8_t flags;
        bool yaw;
        bool pitch;
    };
    // Bit 1 flips yaw, bit 2 flips pitch and bit 4 flips both, and flips cancel out. With 5 = 1 +
    // 4 yaw is flipped twice and ends false while pitch is flipped once; with 7 both are flipped
    // twice.
    for (const mirror_case& c :
         {mirror_case{0, false, false}, mirror_case{1, true, false}, mirror_case{2, false, true},
          mirror_case{4, true, true}, mirror_case{5, false, true}, mirror_case{7, false, false}})
    {
        water_part part(e_water_component_type::water_cannon, 1);
        part.definition.mirror_flags = c.flags;
        // The constructor has already bound the ports with the old flags, so the signs change only
        // after binding again.
        part.part.bind_ports();
        EXPECT_EQ(part.part.yaw_sign, c.yaw) << int(c.flags);
        EXPECT_EQ(part.part.pitch_sign, c.pitch) << int(c.flags);
    }
}

} // namespace
