/*
 * Drives one steam component at a time through its heat, power, ore, record and physics behaviour
 * and compares the outcome with worked numbers. A rig owns the part together with the store,
 * networks and recording services around it, so a test sets inputs, steps the part, then reads its
 * fields, the networks' contents or what the services recorded. No network step runs here, so port
 * flows and electric supply are written by hand before a step. tick() rewrites the flows of three
 * ports and runs both tick phases, while steam_step() runs simulate_tick alone and keeps the flows
 * the test chose. Tables of cases build a fresh rig for each row, so no state passes between rows.
 */
#include "definitions/text_table.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace
{

// The two bits make 5, the same flags the wire tests pass as 5u and store as the second byte of a
// seed. Reader and writer are given equal flags throughout.
constexpr std::uint32_t steam_record_flags = 1u | 4u;
using sk = e_steam_component_type;

// A steam part of the kind with `voxels` voxels, five fluid nodes, three number outputs, an on/off
// input, an electric node (unless left out) and two power nodes.
c_component_definition steam_test_definition(sk kind, std::uint32_t voxels = 8, bool electric = true)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(53);
    builder.file_name("steam_test");
    // Five nodes cover the highest port the rig links, fluid_inputs[4]. The ports count from 0
    // while the names fluid_1 to fluid_5 count from 1.
    for (int i = 0; i < 5; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::fluid);
    for (int i = 0; i < 3; ++i)
        builder.logic_node({0, 0, 0}, m::output, t::number);
    builder.logic_node({0, 0, 0}, m::input, t::on_off);
    // The error texts tell an electric node that is absent from one that is present but unlinked,
    // so a test needs both definitions.
    if (electric)
        builder.logic_node({0, 0, 0}, m::input, t::electric);
    builder.logic_node({0, 0, 0}, m::input, t::power).logic_node({0, 0, 0}, m::input, t::power);
    c_component_definition definition = builder.take();
    // The definition holds the kind as a plain integer, which lets a test pass a value such as 13
    // that has no named kind in these tests.
    definition.steam_component_type = static_cast<std::int32_t>(kind);
    // The index is spread over a 2 by 2 cross-section, with z growing by one after each four
    // voxels. Index 5 lands at (1, 0, 1), and 8 voxels fill a 2 x 2 x 2 cube. No bounds are
    // computed after these pushes, so a test that needs them calls compute_voxel_bounds itself.
    for (std::uint32_t i = 0; i < voxels; ++i)
    {
        c_definition_voxel& voxel = definition.voxels.push_back(c_definition_voxel{});
        voxel.position = {static_cast<std::int32_t>(i % 2), static_cast<std::int32_t>(i / 2 % 2),
                          static_cast<std::int32_t>(i / 4)};
    }
    return definition;
}

// A steam part with its own store and networks; `tick` stands in for the vehicle's network step by
// granting air in and exhaust out in full, diesel and feed water in.
struct steam_rig
{
    explicit steam_rig(sk kind, std::uint32_t voxels = 8) : definition(steam_test_definition(kind, voxels))
    {
        // The definition comes first, then the ports are bound and registered. The part goes on
        // reading the definition through this pointer: tests change force_emitter_max_force after
        // construction and see the new value in the next step.
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        // The part only borrows the store. Tests set this pointer to null to get a part without
        // one.
        part.ore_island = &store;
        store.capacity = 10;
        // The charged store feeds a network that has no slots yet, so the part counts as not
        // connected to electricity until a test adds input_electric to electric_network.
        electric_store.capacity = 1000.0f;
        electric_store.charge = 1000.0f;
        electric_network.store = &electric_store;
        // On by default, so burners run without further set-up. The locomotive cylinders read the
        // same input as reverse, which is why their rig switches it off again.
        part.on_off_input.value = true;
    }

    // fluid_3 air, fluid_4 exhaust, fluid_5 diesel.
    void breathe()
    {
        // vol() hands out one fluid's volume for writing and cannot update the stored total, so
        // recompute_total follows the write.
        air.contents.vol(e_fluid_type::air) = 0.5f;
        air.contents.recompute_total();
        air.add_slot(&part.fluid_inputs[2]);
        exhaust.add_slot(&part.fluid_inputs[3]);
    }
    void fuel(float diesel)
    {
        // tick() does not top this tank up, unlike the air, so the diesel given here is all there
        // is and a test can measure how much was burnt.
        tank.contents.vol(e_fluid_type::diesel) = diesel;
        tank.contents.recompute_total();
        tank.add_slot(&part.fluid_inputs[4]);
    }

    void tick(std::uint32_t count = 1)
    {
        // Each round sets up flows and contents, then steps the part, so a count of 3600 behaves
        // like 3600 separate calls.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // A positive flow takes out of the network, and 1 stands for a request granted in
            // full. Unlinked ports get 0. Ports 0 and 1 are not touched, so a flow given to them
            // by hand stays.
            for (int p : {2, 4})
                part.fluid_inputs[p].flow = part.fluid_inputs[p].is_linked() ? 1.0f : 0.0f;
            // A negative flow pushes into the network, which is the direction exhaust goes.
            part.fluid_inputs[3].flow = part.fluid_inputs[3].is_linked() ? -1.0f : 0.0f;
            // Keep the air and the room for exhaust from running out.
            air.contents.vol(e_fluid_type::air) = 0.5f;
            air.contents.recompute_total();
            exhaust.contents.clear_volumes();
            // The context is built anew each round with the current settings, so a setting changed
            // between two calls of tick() counts from the next round on.
            c_vehicle_tick_context context = services.context();
            context.game_tick = game_tick++;
            context.settings = services.settings;
            part.simulate_tick(context);
            // post_tick runs after simulate_tick with the same context, hence with the same tick
            // number and settings.
            part.post_tick(context);
        }
    }

    // Declared before the part, so it is built first and destroyed after the part that points to
    // it. The members hold addresses of one another, so a rig has to stay where it was built and
    // must not be copied or moved.
    c_component_definition definition;
    c_scene_vehicle_component_steam part;
    c_vehicle_ore_island store;
    recording_vehicle_services services;
    c_vehicle_fluid_network air;
    c_vehicle_fluid_network exhaust;
    c_vehicle_fluid_network tank;
    c_vehicle_charge_store electric_store;
    c_vehicle_link_network electric_network;
    // Shared by tick() and steam_step(), so the tick number keeps rising when a test mixes the
    // two.
    std::uint32_t game_tick = 1;
};

// The values written differ from what an empty record yields and lie within the ranges the reader
// clamps to, such as 1200 for an ignition counter limited to 3600. A lost key therefore shows as a
// default, and no clamp can hide a wrong value.
TEST(SteamComponent, RecordKeepsEveryKeyOfAnyKindInBothForms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        // Kind 13 does nothing, yet keeps what it was given.
        steam_rig written(static_cast<sk>(13));
        written.part.fluid_fill = 0.25f;
        written.part.coal_fill = 0.5f;
        written.part.starting_rotation = -0.25f;
        written.part.ore_filter = -2;
        written.part.convert_type = 4;
        written.part.fluid_spawner_pending = false;
        written.part.contained_volume.vol(e_fluid_type::steam) = 2.0f;
        written.part.contained_volume.recompute_total();
        written.part.contained_volume_secondary.vol(e_fluid_type::diesel) = 0.5f;
        written.part.contained_volume_secondary.recompute_total();
        written.part.coal_life = 0.75f;
        written.part.ignition_counter = 1200;
        written.part.temperature = 321.0f;
        written.part.fire = true;
        written.part.output_measure_3.value = 7.0f;
        // The ticks come before the writing, so the values read back also show that stepping left
        // the other fields of this kind alone.
        written.tick(10);
        EXPECT_EQ(written.part.temperature, 321.0f) << "kind 13 steps nothing";
        const vx_array<std::uint8_t> bytes =
            component_test::write_record(mode, written.part, steam_record_flags);
        steam_rig read(static_cast<sk>(13));
        ASSERT_TRUE(component_test::read_record(mode, bytes, read.part, steam_record_flags));
        EXPECT_EQ(read.part.fluid_fill, 0.25f);
        EXPECT_EQ(read.part.coal_fill, 0.5f);
        EXPECT_EQ(read.part.starting_rotation, -0.25f);
        EXPECT_EQ(read.part.ore_filter, -2);
        EXPECT_EQ(read.part.convert_type, 4);
        EXPECT_FALSE(read.part.fluid_spawner_pending);
        EXPECT_EQ(read.part.contained_volume.vol(e_fluid_type::steam), 2.0f);
        EXPECT_EQ(read.part.contained_volume_secondary.vol_total, 0.5f);
        EXPECT_EQ(read.part.coal_life, 0.75f);
        EXPECT_EQ(read.part.ignition_counter, 1200);
        EXPECT_EQ(read.part.temperature, 321.0f);
        EXPECT_TRUE(read.part.fire);
        EXPECT_EQ(read.part.output_measure_3.value, 7.0f);
        EXPECT_EQ(read.part.get_coupling_count(), 0u);
    }
}

// Each heat kind's record in the wire form reads back whole. With MV_WRITE_FUZZ_SEEDS set, they
// are the component records fuzz target's seeds: the class byte (steam kind + 3, shifted left by
// 2), the flags, then the record.
TEST(SteamComponent, WireRecordsOfTheHeatKindsReadBack)
{
    // The read-back checks run in either case; the variable only adds the writing of seed files to
    // the source tree.
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    const std::pair<const char*, sk> kinds[] = {{"steam_boiler", sk::boiler},
                                                {"steam_firebox", sk::firebox},
                                                {"steam_hopper", sk::hopper},
                                                {"steam_oil_burner", sk::oil_burner}};
    for (const auto& [name, kind] : kinds)
    {
        SCOPED_TRACE(name);
        steam_rig part(kind);
        part.part.contained_volume.vol(e_fluid_type::steam) = 1.5f;
        part.part.contained_volume.recompute_total();
        part.part.temperature = 250.0f;
        part.part.ignition_counter = 3000;
        part.part.coal_life = 0.5f;
        // The second argument chooses the direction: true for an archive that is written and then
        // copied out, false for one that is loaded and then read.
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::wire);
        part.part.serialise(5u, archive, archive.root());
        vx_array<std::uint8_t> record;
        ASSERT_TRUE(archive.copy_output(record));
        steam_rig read(kind);
        vx_archive input(e_archive_mode::binary, false, e_binary_format::wire);
        ASSERT_TRUE(input.load_input(record));
        read.part.serialise(5u, input, input.root());
        // Comparing fields would not notice a reader that asks for more than was written, if the
        // surplus came last. This check does.
        EXPECT_FALSE(input.overrun());
        EXPECT_EQ(read.part.contained_volume.vol(e_fluid_type::steam), 1.5f);
        EXPECT_EQ(read.part.temperature, 250.0f);
        EXPECT_EQ(read.part.ignition_counter, 3000);
        EXPECT_EQ(read.part.coal_life, 0.5f);
        if (!write_seeds)
            continue;
        std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name +
                               ".bin",
                           std::ios::binary);
        // One byte holds kinds up to 60: (60 + 3) << 2 is 252, whereas 61 would give 256 and lose
        // its top bit in the cast. The order of class byte, flags and record has to match what the
        // fuzz target takes apart.
        seed.put(static_cast<char>((static_cast<std::uint32_t>(kind) + 3u) << 2)).put(static_cast<char>(5u));
        seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

// The same for the power and ore kinds, each with the settings it reads: a piston's crank offset, a
// dispenser's filter, a smelter's recipe, a turbine's and a drill's shaft state.
TEST(SteamComponent, WireRecordsOfThePowerAndOreKindsReadBack)
{
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    const std::pair<const char*, sk> kinds[] = {{"steam_turbine", sk::turbine},
                                                {"steam_piston", sk::piston},
                                                {"steam_dispenser", sk::ore_dispenser},
                                                {"steam_bin", sk::storage_bin},
                                                {"steam_smelter", sk::smelter},
                                                {"steam_drill", sk::drill},
                                                {"steam_loco_cylinders", sk::locomotive_cylinders}};
    for (const auto& [name, kind] : kinds)
    {
        SCOPED_TRACE(name);
        steam_rig part(kind);
        // Every kind gets the full set, including settings it makes no use of, and all are
        // expected back. Leaving a field out of the record for some kinds would fail here.
        part.part.starting_rotation = 0.25f;
        // A mask with one bit for each ore type: 0x0F2 has bits 1, 4, 5, 6 and 7 set. The
        // dispenser and hopper tests show how the bits are used.
        part.part.ore_filter = 0x0F2;
        part.part.convert_type = 5;
        part.part.coal_fill = 0.5f;
        // The shaft's flow and the output's value belong to the ports, so these two show that port
        // state travels in the record along with the settings.
        part.part.torque_value_1.flow = 3.5f;
        part.part.output_measure.value = 12.0f;
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::wire);
        part.part.serialise(5u, archive, archive.root());
        vx_array<std::uint8_t> record;
        ASSERT_TRUE(archive.copy_output(record));
        steam_rig read(kind);
        vx_archive input(e_archive_mode::binary, false, e_binary_format::wire);
        ASSERT_TRUE(input.load_input(record));
        read.part.serialise(5u, input, input.root());
        EXPECT_FALSE(input.overrun());
        EXPECT_EQ(read.part.starting_rotation, 0.25f);
        EXPECT_EQ(read.part.ore_filter, 0x0F2);
        EXPECT_EQ(read.part.convert_type, 5);
        EXPECT_EQ(read.part.coal_fill, 0.5f);
        EXPECT_EQ(read.part.torque_value_1.flow, 3.5f);
        EXPECT_EQ(read.part.output_measure.value, 12.0f);
        if (!write_seeds)
            continue;
        std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name +
                               ".bin",
                           std::ios::binary);
        seed.put(static_cast<char>((static_cast<std::uint32_t>(kind) + 3u) << 2)).put(static_cast<char>(5u));
        seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

TEST(SteamComponent, ValuesFromFilesReadSafely)
{
    // One set of attributes and the values the part must hold after reading it. Attributes that
    // are not given are expected at their defaults.
    struct record_case
    {
        const char* attributes;
        float fluid_fill;
        float coal_fill;
        float rotation;
        float temperature;
        float coal_life;
        std::int32_t ignition;
    };
    // The first row gives the defaults. The others show the limits: fills stay within 0 to 1, the
    // rotation within -0.5 to 0.5 (3 becomes 0.5), coal_life within 0 to 1, and the counter within
    // 0 to 3600 (99999 becomes 3600, -5 becomes 0). NaN falls back to the default, and so does an
    // infinite temperature, which must not reach the heat sums.
    const record_case cases[] = {
        {"", 1.0f, 1.0f, 0.0f, 20.0f, 0.0f, 0},
        {"fluid_fill=\"1.5\" coal_fill=\"-2\"", 1.0f, 0.0f, 0.0f, 20.0f, 0.0f, 0},
        {"fluid_fill=\"nan\" coal_fill=\"inf\" starting_rotation=\"nan\"", 1.0f, 1.0f, 0.0f, 20.0f, 0.0f, 0},
        {"starting_rotation=\"3\" temperature=\"nan\"", 1.0f, 1.0f, 0.5f, 20.0f, 0.0f, 0},
        {"starting_rotation=\"-0.75\" coal_life=\"4\" ignition_counter=\"99999\"", 1.0f, 1.0f, -0.5f, 20.0f,
         1.0f, 3600},
        {"coal_life=\"nan\" ignition_counter=\"-5\" temperature=\"-inf\"", 1.0f, 1.0f, 0.0f, 20.0f, 0.0f, 0},
    };
    for (const record_case& c : cases)
    {
        // A new rig for each row, since a value kept from the row before could pass for a default.
        steam_rig read(sk::firebox);
        ASSERT_TRUE(component_test::read_record(
            e_archive_mode::xml, component_test::bytes_of(std::string("<c ") + c.attributes + "/>"),
            read.part, steam_record_flags));
        EXPECT_EQ(read.part.fluid_fill, c.fluid_fill) << c.attributes;
        EXPECT_EQ(read.part.coal_fill, c.coal_fill) << c.attributes;
        EXPECT_EQ(read.part.starting_rotation, c.rotation) << c.attributes;
        EXPECT_EQ(read.part.temperature, c.temperature) << c.attributes;
        EXPECT_EQ(read.part.coal_life, c.coal_life) << c.attributes;
        EXPECT_EQ(read.part.ignition_counter, c.ignition) << c.attributes;
    }
    steam_rig read(sk::boiler);
    // The negative and the NaN volume both become 0 and the 2 is kept. The stored total of 9 is
    // ignored and worked out again as 0 + 0 + 2, so a file cannot make the total disagree with its
    // parts.
    ASSERT_TRUE(component_test::read_record(
        e_archive_mode::xml,
        component_test::bytes_of(
            "<c><contained_volume vol_0=\"-3\" vol_7=\"nan\" vol_1=\"2\" vol_total=\"9\"/></c>"),
        read.part, steam_record_flags));
    EXPECT_EQ(read.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0f);
    EXPECT_EQ(read.part.contained_volume.vol(e_fluid_type::steam), 0.0f);
    EXPECT_EQ(read.part.contained_volume.vol_total, 2.0f) << "the total is the sum of what was kept";
    // Each volume is a valid float, but 3e38 + 3e38 passes the float maximum of about 3.4e38.
    // Checking the volumes one by one would not catch this, so the sum needs its own check, and
    // the total ends at 0 rather than infinity.
    ASSERT_TRUE(component_test::read_record(
        e_archive_mode::xml,
        component_test::bytes_of("<c><contained_volume_secondary vol_0=\"3e38\" vol_1=\"3e38\"/></c>"),
        read.part, steam_record_flags));
    EXPECT_EQ(read.part.contained_volume_secondary.vol_total, 0.0f) << "a sum past the float range";
}

TEST(SteamComponent, CouplingsPortsErrorsAndTexts)
{
    // The hopper's five coal couplings by name; a firebox's one; a boiler none.
    steam_rig hopper(sk::hopper);
    for (const char* name : {"x+", "x-", "y-", "z+", "z-"})
        component_definition_builder::add_coupling(hopper.definition, {0, 0, 0}, 0, "coal", name, 0);
    // A name the hopper does not use. The count stays at five, so an extra coupling in the
    // definition adds no entry.
    component_definition_builder::add_coupling(hopper.definition, {0, 0, 0}, 0, "coal", "y+", 0);
    // The couplings were added after the rig had set up its part, so build_parts has to run now to
    // tie the entries to them by name.
    hopper.part.build_parts();
    ASSERT_EQ(hopper.part.get_coupling_count(), 5u);
    EXPECT_NE(hopper.part.get_coupling(2)->definition, nullptr);
    EXPECT_EQ(steam_rig(sk::boiler).part.get_coupling_count(), 0u);
    steam_rig firebox(sk::firebox);
    // The number of entries follows from the kind and not from the definition, which has no
    // couplings here. Code that walks the entries must expect a null definition.
    ASSERT_EQ(firebox.part.get_coupling_count(), 1u);
    EXPECT_EQ(firebox.part.get_coupling(0)->definition, nullptr) << "missing from the definition: empty";

    // A turbine's shafts pass through each other with the large third factor.
    steam_rig turbine(sk::turbine);
    EXPECT_EQ(turbine.part.torque_value_1.partner, &turbine.part.torque_value_2);
    EXPECT_EQ(turbine.part.torque_value_1.coupling_limit, 1000000.0f);
    EXPECT_EQ(hopper.part.torque_value_1.partner, nullptr);

    // Errors: no electric node never reports the electric line.
    EXPECT_TRUE(firebox.part.has_error());
    // One line for each fault, joined by a line break with none at the end, so the text can be
    // compared as a whole.
    EXPECT_EQ(std::string(firebox.part.error_lines().view()), "Electric not connected\nInput not connected");
    c_component_definition quiet = steam_test_definition(sk::firebox, 8, false);
    // Built by hand because a rig's definition always has the electric node. The definition is
    // declared first so that it outlives the part pointing to it.
    c_scene_vehicle_component_steam unwired;
    unwired.set_definition(&quiet);
    unwired.bind_ports();
    EXPECT_EQ(std::string(unwired.error_lines().view()), "Input not connected");

    // Hover text: one line per ore type held.
    text_table_set(text_table_get_instance(), 1976, "Coal");
    text_table_set(text_table_get_instance(), 2208, "Iron Ore");
    steam_rig bin(sk::storage_bin);
    bin.store.amounts[0] = 3;
    const std::string text(bin.part.format_value(0.0f, 1, {}).view());
    EXPECT_NE(text.find("Coal"), std::string::npos) << text;
    EXPECT_NE(text.find('3'), std::string::npos) << text;
    EXPECT_EQ(text.find("Iron"), std::string::npos) << text;
    // Without a store the text must still be made, just without ore lines.
    bin.part.ore_island = nullptr;
    EXPECT_EQ(std::string(bin.part.format_value(0.0f, 1, {}).view()).find("Coal"), std::string::npos);
}

TEST(SteamComponent, ScriptDataListsTheStoreOnlyWithOne)
{
    // The owner closes the Lua state on every way out, including the early return of a failed
    // ASSERT.
    std::unique_ptr<lua_State, decltype(&lua_close)> owner(luaL_newstate(), &lua_close);
    lua_State* state = owner.get();
    ASSERT_NE(state, nullptr);
    steam_rig hopper(sk::hopper);
    hopper.store.capacity = 18;
    hopper.store.amounts[0] = 5;
    // 11 is the last of the twelve ore types, so both ends of the list are covered by the two
    // amounts.
    hopper.store.amounts[11] = 2;
    lua_newtable(state);
    const int table = hopper.part.push_lua_data(state, -1);
    lua_getfield(state, table, "capacity");
    EXPECT_EQ(lua_tointeger(state, -1), 18);
    lua_pop(state, 1);
    ASSERT_EQ(lua_getfield(state, table, "values"), LUA_TTABLE);
    // The keys are the ore types themselves and start at 0, not at 1 as Lua lists usually do. A
    // script that uses ipairs or the length operator would miss type 0.
    for (lua_Integer t = 0; t < 12; ++t)
    {
        lua_rawgeti(state, -1, t);
        EXPECT_EQ(lua_tointeger(state, -1), t == 0 ? 5 : t == 11 ? 2 : 0) << t;
        lua_pop(state, 1);
    }
    // Clears whatever is left on the stack, so the second half starts with nothing but its own
    // table.
    lua_settop(state, 0);
    hopper.part.ore_island = nullptr;
    lua_newtable(state);
    const int bare = hopper.part.push_lua_data(state, -1);
    EXPECT_EQ(lua_getfield(state, bare, "values"), LUA_TNIL);
    lua_settop(state, 0);
}

// Damage alone only sets raise_event. The next tick acts on it: with both settings on it lights
// the fire, reports one component event and clears the flag, so one hit is reported once.
TEST(SteamComponent, DamageRaisesTheEventOfAHotBurnerAndARepairPutsOutTheFire)
{
    steam_rig burner(sk::oil_burner);
    burner.part.temperature = 200.0f;
    burner.part.set_damage(3);
    EXPECT_TRUE(burner.part.raise_event);
    burner.services.settings.vehicle_damage = true;
    burner.services.settings.engine_overheating = true;
    burner.tick();
    EXPECT_TRUE(burner.part.fire);
    EXPECT_FALSE(burner.part.raise_event);
    EXPECT_EQ(burner.services.component_events.size(), 1u);
    // Damage is clamped to 50. Setting it to 0 counts as a full repair, and that is what puts out
    // the fire.
    burner.part.set_damage(70);
    EXPECT_EQ(burner.part.damage, 50u);
    burner.part.set_damage(0);
    EXPECT_FALSE(burner.part.fire);
    // A new part starts at 20 degrees, far below the threshold, so the same hit raises nothing.
    steam_rig cold(sk::oil_burner);
    cold.part.set_damage(3);
    EXPECT_FALSE(cold.part.raise_event) << "a burner at or below 150 degrees";
}

// The boiler's steam volume above 3.2 (8 voxels) is pressure 10.
TEST(SteamHeat, BoilersBurstOnlyWhenBothSettingsAllowAndOnlyOnce)
{
    // Steam is the volume held in the boiler throughout the run, damage the value it starts with,
    // and explosions the number of particles and of noise sources expected by the end.
    struct burst_case
    {
        const char* name;
        bool overheating;
        bool damage_on;
        std::uint32_t damage;
        float steam;
        std::uint32_t ticks;
        std::uint32_t damage_after;
        std::uint32_t explosions;
    };
    // The limit of 3.2 is 0.4 for each of the 8 voxels, so 3.3 bursts and 3.19 holds. A burst sets
    // damage to 10 in its first tick. A boiler that is already damaged does not explode again: it
    // gains 3 damage over 601 ticks, or 2 over 301, and makes no particles or noise. With either
    // setting off, 8.0 does nothing even after 900 ticks.
    const burst_case cases[] = {
        {"bursts past 3.2", true, true, 0, 3.3f, 1, 10, 1},
        {"holds at 3.2", true, true, 0, 3.19f, 1, 0, 0},
        {"no overheating", false, true, 0, 8.0f, 900, 0, 0},
        {"no vehicle damage", true, false, 0, 8.0f, 900, 0, 0},
        {"damaged: one a beat", true, true, 1, 50.0f, 601, 4, 0},
        {"burst: one a beat", true, true, 10, 50.0f, 301, 12, 0},
    };
    for (const burst_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig boiler(sk::boiler);
        // A burst is heard whether or not the layers sample noise this tick.
        boiler.services.accepting_noise = false;
        boiler.services.settings.engine_overheating = c.overheating;
        boiler.services.settings.vehicle_damage = c.damage_on;
        // set_damage(0) is the repair path, so rows without damage leave the new part untouched.
        if (c.damage != 0)
            boiler.part.set_damage(c.damage);
        for (std::uint32_t t = 0; t < c.ticks; ++t)
        {
            // Hold the steam against the leak of a damaged boiler.
            boiler.part.contained_volume.vol(e_fluid_type::steam) = c.steam;
            boiler.part.contained_volume.recompute_total();
            boiler.tick();
        }
        EXPECT_EQ(boiler.part.damage, c.damage_after);
        EXPECT_EQ(boiler.services.particles.size(), c.explosions);
        EXPECT_EQ(boiler.services.noise_sources.size(), c.explosions);
        EXPECT_TRUE(std::isfinite(boiler.part.output_measure_3.value));
    }
    // With no voxels the capacity is 0, so this covers the division of volume by capacity.
    steam_rig empty(sk::boiler, 0);
    empty.part.contained_volume.vol(e_fluid_type::steam) = 1.0f;
    empty.tick();
    EXPECT_EQ(empty.part.output_measure_3.value, 0.0f) << "no voxels, no capacity: pressure 0";
}

TEST(SteamHeat, BurnersHeatByFuelUpTo600)
{
    // Supply is the electric fraction granted. Gains says whether the temperature must rise, and
    // burning is checked apart from it, because a burner can count as burning while it gains no
    // heat.
    struct heat_case
    {
        const char* name;
        sk kind;
        float temperature;
        bool infinite_fuel;
        float diesel;
        float supply;
        bool gains;
        bool burning;
    };
    // At 600 the burner goes on burning but adds no heat. Endless fuel keeps an oil burner alight
    // without diesel, yet the heat comes from diesel actually burnt, so it stays at 100. A heater
    // without power likewise counts as burning and gains nothing.
    const heat_case cases[] = {
        {"oil at 100", sk::oil_burner, 100.0f, false, 1.0f, 0.0f, true, true},
        {"oil at 600", sk::oil_burner, 600.0f, false, 1.0f, 0.0f, false, true},
        {"oil, endless fuel, no diesel", sk::oil_burner, 100.0f, true, 0.0f, 0.0f, false, true},
        {"heater at 600", sk::electric_heater, 600.0f, false, 0.0f, 1.0f, false, true},
        {"heater unpowered", sk::electric_heater, 100.0f, false, 0.0f, 0.0f, false, true},
    };
    for (const heat_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig burner(c.kind);
        burner.services.settings.infinite_fuel = c.infinite_fuel;
        burner.breathe();
        if (c.diesel > 0.0f)
            burner.fuel(c.diesel);
        burner.electric_network.add_slot(&burner.part.input_electric);
        // Set by hand, because nothing in the rig works out how much of the electric demand is
        // met.
        burner.part.input_electric.charge_fraction = c.supply;
        // The surroundings, the part and its smoothed temperature all start equal. Heat exchange
        // and smoothing then have nothing to even out, and any change over the three ticks comes
        // from the burner itself.
        burner.services.temperature = c.temperature;
        burner.part.temperature = c.temperature;
        burner.part.smoothed_temperature = {c.temperature, 16.0f, e_blend_mode_linear, e_blend_kind_power};
        burner.tick(3);
        // Three ticks of burning must add more than half a degree, while a burner without gain may
        // drift by no more than a thousandth. The wide gap between the two bounds keeps the check
        // independent of the exact heating rate.
        if (c.gains)
            EXPECT_GT(burner.part.temperature, c.temperature + 0.5f);
        else
            EXPECT_NEAR(burner.part.temperature, c.temperature, 1e-3f);
        EXPECT_EQ(burner.part.burning, c.burning);
    }
}

// Both heaters take one tick from the same 20 degrees, so only the supply differs between them.
// The heat must follow the supply in proportion: 0.5 gives half the gain, within 1 % of the full
// gain.
TEST(SteamHeat, AHeaterAtHalfSupplyHeatsAtHalfRate)
{
    float gain[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        steam_rig heater(sk::electric_heater);
        heater.electric_network.add_slot(&heater.part.input_electric);
        heater.part.input_electric.charge_fraction = i == 0 ? 1.0f : 0.5f;
        heater.part.temperature = 20.0f;
        heater.tick();
        gain[i] = heater.part.temperature - 20.0f;
    }
    EXPECT_GT(gain[0], 0.0f);
    EXPECT_NEAR(gain[1], gain[0] * 0.5f, gain[0] * 0.01f);
}

// Lighting and stoking each take coal from the store, lighting first. A single piece therefore
// lights the firebox and leaves coal_life at 0, because no second piece is there to be stoked.
TEST(SteamHeat, AFireboxLightsFromItsOnlyCoalAndStokesOnceCoalComes)
{
    steam_rig firebox(sk::firebox, 27);
    firebox.breathe();
    firebox.store.amounts[0] = 1;
    firebox.tick();
    EXPECT_EQ(firebox.store.amounts[0], 0) << "the one coal lit it";
    EXPECT_EQ(firebox.part.ignition_counter, 3600);
    EXPECT_EQ(firebox.part.coal_life, 0.0f) << "nothing left to stoke";
    EXPECT_TRUE(firebox.part.burning);
    firebox.part.on_off_input.value = false;
    // Switched off, the ignition counter runs down from 3600, so ten ticks leave it far above 0.
    // The firebox still counts as lit, and the coal that follows is stoked and heats it.
    firebox.tick(10);
    firebox.store.amounts[0] = 1;
    const float before = firebox.part.temperature;
    firebox.tick(30);
    EXPECT_EQ(firebox.store.amounts[0], 0) << "stoked while still lit, switched off";
    EXPECT_GT(firebox.part.coal_life, 0.0f);
    EXPECT_GT(firebox.part.temperature, before);

    // Without air it takes coal and burns none of it.
    steam_rig stifled(sk::firebox, 27);
    stifled.store.amounts[0] = 5;
    stifled.tick(30);
    EXPECT_EQ(stifled.store.amounts[0], 3);
    EXPECT_EQ(stifled.part.coal_life, 1.0f);
}

// Once switched off, the burner stays lit while ignition_counter runs from 3600 to 0. After that
// only its own heat can keep it going: at 300 degrees it burns on, at 100 it goes out and leaves
// the diesel alone.
TEST(SteamHeat, ABurnerSwitchedOffGoesOutUnlessItIsStillHotWithFuel)
{
    struct off_case
    {
        float temperature;
        bool burns_after;
    };
    for (const off_case& c : {off_case{100.0f, false}, off_case{300.0f, true}})
    {
        SCOPED_TRACE(c.temperature);
        steam_rig burner(sk::oil_burner);
        burner.breathe();
        // The 5 units have to last through the whole count-down with some left over, or the hot
        // burner would go out for want of fuel.
        burner.fuel(5.0f);
        burner.tick();
        ASSERT_EQ(burner.part.ignition_counter, 3600);
        burner.part.on_off_input.value = false;
        // Hold it at its temperature while the count-down runs.
        burner.services.temperature = c.temperature;
        // The counter drops by one in each tick while the input is off, so 3600 rounds bring it to
        // exactly 0. Resetting the temperature before each tick keeps the heat of burning from
        // lifting the 100 degree case over the threshold.
        for (int t = 0; t < 3600; ++t)
        {
            burner.part.temperature = c.temperature;
            burner.tick();
        }
        EXPECT_EQ(burner.part.ignition_counter, 0);
        // The last tick may have moved the temperature, and the next five are the ones measured,
        // so it is set once more.
        burner.part.temperature = c.temperature;
        // The burner draws diesel from the tank into its own secondary volume. Only the sum of
        // both shows what was burnt, because a transfer between them leaves it unchanged.
        const auto diesel = [&]
        {
            return burner.tank.contents.vol(e_fluid_type::diesel) +
                   burner.part.contained_volume_secondary.vol(e_fluid_type::diesel);
        };
        const float before = diesel();
        burner.tick(5);
        EXPECT_EQ(burner.part.burning, c.burns_after);
        if (c.burns_after)
            EXPECT_LT(diesel(), before - 0.004f);
        else
            EXPECT_NEAR(diesel(), before, 1e-5f);
    }
}

TEST(SteamHeat, AHotBurnerHoldsAHeatSourceThatKeepsItsLastValuesOnceCool)
{
    steam_rig burner(sk::electric_heater);
    // Switched off, so the heat source has to come from the temperature alone and not from
    // burning.
    burner.part.on_off_input.value = false;
    burner.services.temperature = 300.0f;
    burner.part.smoothed_temperature = {300.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    burner.part.temperature = 300.0f;
    burner.tick();
    ASSERT_EQ(burner.services.heat_sources.size(), 1u);
    // The services hold the source weakly, so lock() gives null once the part has let go of it.
    // The checks after this reach the same object through the copy held here.
    const auto source =
        std::static_pointer_cast<recorded_heat_source>(burner.services.heat_sources[0].lock());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->radius, 5.0f);
    EXPECT_NEAR(source->intensity, 1.0f, 1e-4f) << "glow at 250 degrees and above";
    EXPECT_NEAR(source->temperature, 75.0f, 0.1f);
    // Cooling below 100 neither updates the source nor replaces it: the old values stay and the
    // count of sources remains one.
    burner.part.temperature = 80.0f;
    burner.tick();
    EXPECT_NEAR(source->temperature, 75.0f, 0.1f) << "at or below 100 it keeps its last values";
    EXPECT_EQ(burner.services.heat_sources.size(), 1u);
}

TEST(SteamHeat, ACondenserTurnsSteamIntoWaterWithItsCoolingLoop)
{
    steam_rig condenser(sk::condenser);
    // The steam side is contained_volume and the cooling loop is contained_volume_secondary. The
    // water is expected to appear on the steam side, since condensing never mixes the two.
    condenser.part.contained_volume.vol(e_fluid_type::steam) = 50.0f;
    condenser.part.contained_volume.temp = 100.0f;
    condenser.part.contained_volume.recompute_total();
    condenser.part.contained_volume_secondary.vol(e_fluid_type::fresh_water) = 8.0f;
    condenser.part.contained_volume_secondary.recompute_total();
    for (int t = 0; t < 120; ++t)
    {
        // The loop is set back to 10 degrees before each tick, so it acts as an endless cold
        // supply. Otherwise its 8 units would warm up and slow the condensing.
        condenser.part.contained_volume_secondary.temp = 10.0f;
        condenser.tick();
    }
    EXPECT_LT(condenser.part.contained_volume.temp, 100.0f);
    EXPECT_LT(condenser.part.contained_volume.vol(e_fluid_type::steam), 50.0f);
    EXPECT_GT(condenser.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0f);
    EXPECT_GT(condenser.part.output_measure.value, 0.0f) << "its water level in litres";
}

TEST(SteamHeat, ALoopHeatsTheBoilerWhichBoilsAndStaysFinite)
{
    steam_rig boiler(sk::boiler);
    // The water volume of 0.8 is well under the 3.2 at which 8 voxels would burst, and no steam is
    // given. All steam found at the end must come from boiling.
    boiler.part.contained_volume.vol(e_fluid_type::fresh_water) = 0.8f;
    boiler.part.contained_volume.recompute_total();
    boiler.part.contained_volume_secondary.vol(e_fluid_type::fresh_water) = 8.0f;
    boiler.part.contained_volume_secondary.recompute_total();
    for (int t = 0; t < 600; ++t)
    {
        // Held at 400 degrees in each tick, in place of a heater feeding the loop.
        boiler.part.contained_volume_secondary.temp = 400.0f;
        boiler.tick();
    }
    EXPECT_GT(boiler.part.contained_volume.temp, 100.0f);
    EXPECT_GT(boiler.part.contained_volume.vol(e_fluid_type::steam), 0.0f);
    EXPECT_GT(boiler.part.output_measure_3.value, 0.0f);
    EXPECT_TRUE(std::isfinite(boiler.part.output_measure.value));
}

// ---- power -------------------------------------------------------------------------------------

// One step of the part alone: the caller grants the fluid ports their flows.
void steam_step(steam_rig& rig)
{
    c_vehicle_tick_context context = rig.services.context();
    context.game_tick = rig.game_tick++;
    context.settings = rig.services.settings;
    rig.part.simulate_tick(context);
}

// A network of the one fluid, linked to the port, granting it `flow` (positive takes out of it).
void steam_link(c_vehicle_fluid_network& network, c_vehicle_fluid_slot& port, float steam, float flow)
{
    network.contents.vol(e_fluid_type::steam) = steam;
    network.contents.recompute_total();
    // From here on the part reaches the network through its port, so the network has to live as
    // long as the rig is being stepped.
    network.add_slot(&port);
    port.flow = flow;
}

// The speed gained is the steam passed times 200, times 0.6 when damaged, and then the whole speed
// loses 1.5 %. In the first row 0.01 x 200 = 2, and 2 x 0.985 = 1.97. The loss comes after the
// gain, so it also applies to what was gained in the same tick.
TEST(SteamPower, TurbinesGainSpeedFromSteamThatPassesOneWay)
{
    struct turbine_case
    {
        const char* name;
        float flow_in;
        std::uint32_t damage;
        float speed_before;
        float speed_after;
        float steam_out;
    };
    // 1 volume of steam on the inlet side; the pass grants 0.01 of it.
    const turbine_case cases[] = {
        {"steam drives it", 0.01f, 0, 0.0f, 0.01f * 200.0f * 0.985f, 0.01f},
        {"damaged it gains 60 %", 0.01f, 5, 0.0f, 0.01f * 200.0f * 0.6f * 0.985f, 0.01f},
        {"at damage 20 steam passes but drives nothing", 0.01f, 20, 0.0f, 0.0f, 0.01f},
        {"steam never flows back", -0.01f, 0, 0.0f, 0.0f, 0.0f},
        {"a dry turbine slows 1.5 %", 0.0f, 0, 2.0f, 2.0f * 0.985f, 0.0f},
    };
    for (const turbine_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig turbine(sk::turbine);
        c_vehicle_fluid_network in;
        c_vehicle_fluid_network out;
        steam_link(in, turbine.part.fluid_inputs[0], 1.0f, c.flow_in);
        // The outlet gets the opposite sign, as one stream through the part takes from one network
        // what it gives to the other.
        steam_link(out, turbine.part.fluid_inputs[1], 0.0f, -c.flow_in);
        turbine.part.set_damage(c.damage);
        turbine.part.speed = c.speed_before;
        steam_step(turbine);
        EXPECT_NEAR(turbine.part.speed, c.speed_after, 1e-5f);
        EXPECT_NEAR(out.contents.vol(e_fluid_type::steam), c.steam_out, 1e-6f);
        EXPECT_NEAR(in.contents.vol(e_fluid_type::steam) + out.contents.vol(e_fluid_type::steam), 1.0f, 1e-6f)
            << "steam is moved, never made";
    }
}

TEST(SteamPower, ATurbineFollowsItsShaftAndFallsQuietBelowATenth)
{
    // One layer gives the sound something to play. The entry is declared before the turbine, so it
    // outlives the sound bound to it.
    sfx_data entry;
    entry.layers.emplace_back();
    steam_rig turbine(sk::turbine);
    turbine.part.steam_sound.bind(nullptr, &entry);
    // The slowing comes before the sound check: 0.1005 x 0.985 is about 0.099, just below the
    // limit although the starting speed was above it.
    turbine.part.speed = 0.1005f;
    steam_step(turbine);
    EXPECT_EQ(turbine.part.steam_sound.state, e_sound_source_state::idle) << "0.099 is below a tenth";
    turbine.part.speed = 5.0f;
    steam_step(turbine);
    EXPECT_TRUE(turbine.part.steam_sound.is_sounding());
    // The volume is a tenth of the speed left after the loss: 5 x 0.985 = 4.925 gives 0.4925.
    EXPECT_NEAR(turbine.part.steam_sound.volume, 0.4925f, 1e-5f);

    c_vehicle_torque_network shaft;
    shaft.add_slot(&turbine.part.torque_value_1);
    // The flow of a linked shaft is the speed the shaft network settled on. The turbine first
    // offers its own speed as demand, 10 x 0.985 = 9.85, and then takes over the 3.
    turbine.part.torque_value_1.flow = 3.0f;
    turbine.part.speed = 10.0f;
    steam_step(turbine);
    EXPECT_EQ(turbine.part.torque_value_1.mass, 65.0f);
    EXPECT_NEAR(turbine.part.torque_value_1.demand, 9.85f, 1e-5f);
    EXPECT_EQ(turbine.part.speed, 3.0f) << "the shaft's speed is the turbine's";
    // A NaN speed would spread through every later tick, since each speed is worked out from the
    // last one. It is turned into 0 where it enters.
    turbine.part.torque_value_1.flow = std::numeric_limits<float>::quiet_NaN();
    steam_step(turbine);
    EXPECT_EQ(turbine.part.speed, 0.0f) << "a shaft speed that is no number reads 0";
}

TEST(SteamPower, PistonsPushTheCrankByTheChamberDifferenceAndTheirPhase)
{
    // Here a and b are the steam in the two chambers, contained_volume and
    // contained_volume_secondary. Force is what the piston must add to the crank, and phase what
    // it must show on output_measure_2.
    struct piston_case
    {
        const char* name;
        float start;
        float cam;
        float a;
        float b;
        std::uint32_t damage;
        float force;
        float phase;
    };
    // The phase is the crank's rotation plus the piston's offset, wrapped into one turn: 0.75 +
    // 0.5 = 1.25 becomes 0.25, and 0.25 - 0.5 = -0.25 becomes 0.75. The push follows the
    // difference B - A and changes sign between a quarter and three quarters of a turn, so one
    // unit gives 0.4 at 0.25 and -0.4 at 0.75. Damage scales that to 0.4 x 0.6 = 0.24.
    const piston_case cases[] = {
        {"equal chambers add nothing", 0.0f, 0.25f, 2.0f, 2.0f, 0, 0.0f, 0.25f},
        {"one more in B at a quarter turn", 0.0f, 0.25f, 1.0f, 2.0f, 0, 0.4f, 0.25f},
        {"damaged it adds 60 %", 0.0f, 0.25f, 1.0f, 2.0f, 3, 0.24f, 0.25f},
        {"the phase wraps once", 0.5f, 0.75f, 1.0f, 2.0f, 0, 0.4f, 0.25f},
        {"below 0 it wraps up", -0.5f, 0.25f, 1.0f, 2.0f, 0, -0.4f, 0.75f},
        {"at damage 10 it adds nothing", 0.0f, 0.25f, 1.0f, 2.0f, 10, 0.0f, 0.25f},
    };
    for (const piston_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig piston(sk::piston);
        c_vehicle_piston_island crank;
        crank.cam_rotation = c.cam;
        // Starting at 1 shows that the piston adds to the force and does not overwrite it, which
        // matters when several pistons share a crank.
        crank.force = 1.0f;
        piston.part.piston_island = &crank;
        piston.part.starting_rotation = c.start;
        piston.part.contained_volume.vol(e_fluid_type::steam) = c.a;
        piston.part.contained_volume.recompute_total();
        piston.part.contained_volume_secondary.vol(e_fluid_type::steam) = c.b;
        piston.part.contained_volume_secondary.recompute_total();
        piston.part.set_damage(c.damage);
        steam_step(piston);
        EXPECT_NEAR(crank.force - 1.0f, c.force, 1e-5f);
        EXPECT_NEAR(piston.part.output_measure_2.value, c.phase, 1e-6f);
    }
}

TEST(SteamPower, PistonValvesFollowTheHalfTurnAndABrokenPistonBlowsThrough)
{
    struct valve_case
    {
        const char* name;
        float cam;
        // Whether fluid_1..4 ask their networks for steam (each holds 1, the chambers none).
        std::array<bool, 4> asks;
    };
    const valve_case cases[] = {
        {"first half: fluid_2 feeds A, fluid_3 feeds B", 0.1f, {false, true, true, false}},
        {"second half: fluid_1 and fluid_4", 0.6f, {true, false, false, true}},
    };
    for (const valve_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig piston(sk::piston);
        c_vehicle_piston_island crank;
        crank.cam_rotation = c.cam;
        piston.part.piston_island = &crank;
        std::array<c_vehicle_fluid_network, 4> networks;
        // The flows are 0, so no steam moves in this step and the demand alone shows which valves
        // are open.
        for (std::size_t i = 0; i < 4; ++i)
            steam_link(networks[i], piston.part.fluid_inputs[i], 1.0f, 0.0f);
        steam_step(piston);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(piston.part.fluid_inputs[i].demand > 0.0f, c.asks[i]) << "fluid_" << i + 1;
    }

    // Granted in full, a chamber takes at most 0.0015 a voxel a tick.
    steam_rig feeding(sk::piston);
    // A new crank stands in the first half turn, where fluid_2 feeds chamber A. The supply grants
    // a full unit, but 8 voxels x 0.0015 = 0.012 is all the chamber takes in one tick.
    c_vehicle_piston_island feeding_crank;
    feeding.part.piston_island = &feeding_crank;
    c_vehicle_fluid_network supply;
    steam_link(supply, feeding.part.fluid_inputs[1], 1.0f, 1.0f);
    steam_step(feeding);
    EXPECT_NEAR(feeding.part.contained_volume.vol(e_fluid_type::steam), 8.0f * 0.0015f, 1e-6f);

    steam_rig broken(sk::piston);
    c_vehicle_piston_island crank;
    broken.part.piston_island = &crank;
    // At damage 10 the chambers are bypassed: the 0.5 granted at fluid_1 arrives whole at fluid_3
    // and contained_volume stays empty.
    broken.part.set_damage(10);
    std::array<c_vehicle_fluid_network, 4> networks;
    steam_link(networks[0], broken.part.fluid_inputs[0], 1.0f, 0.5f);
    steam_link(networks[2], broken.part.fluid_inputs[2], 0.0f, -0.5f);
    steam_step(broken);
    EXPECT_NEAR(networks[2].contents.vol(e_fluid_type::steam), 0.5f, 1e-6f)
        << "fluid_1 straight into fluid_3";
    EXPECT_EQ(broken.part.contained_volume.vol_total, 0.0f);

    steam_rig alone(sk::piston);
    c_vehicle_fluid_network feed;
    steam_link(feed, alone.part.fluid_inputs[1], 1.0f, 1.0f);
    // An arbitrary value that a working piston would overwrite. Finding 7 again shows that the
    // step ended before it wrote any output.
    alone.part.output_measure.value = 7.0f;
    steam_step(alone);
    EXPECT_EQ(feed.contents.vol(e_fluid_type::steam), 1.0f) << "outside a piston island it does nothing";
    EXPECT_EQ(alone.part.output_measure.value, 7.0f);
}

// The exchange runs both ways. The piston offers the crank's 4 turns as demand with a mass of 8
// voxels x 20 = 160, then copies the shaft's 2.5 back into the crank and its output. The shaft has
// the last word on speed.
TEST(SteamPower, PistonsTurnTheShaftAtTheCranksSpeed)
{
    steam_rig piston(sk::piston);
    c_vehicle_piston_island crank;
    crank.rotations_per_second = 4.0f;
    piston.part.piston_island = &crank;
    c_vehicle_torque_network shaft;
    shaft.add_slot(&piston.part.torque_value_2);
    piston.part.torque_value_2.flow = 2.5f;
    steam_step(piston);
    EXPECT_EQ(piston.part.torque_value_2.mass, 8.0f * 20.0f);
    EXPECT_EQ(piston.part.torque_value_2.demand, 4.0f);
    EXPECT_EQ(crank.rotations_per_second, 2.5f) << "the shaft's speed goes back to the crank";
    EXPECT_EQ(piston.part.output_measure.value, 2.5f);
}

// Locomotive cylinders coupled to a one-truck train: size factor 1 and 8 voxels make admit 0.24
// and expand 0.96.
struct cylinder_rig
{
    cylinder_rig() : cylinders(sk::locomotive_cylinders)
    {
        // This definition value is the size factor. It is set after construction, which works
        // because the part reads its definition when it steps.
        cylinders.definition.force_emitter_max_force = 1.0f;
        // The part finds the train in steps: from its island to the first member and from there to
        // the consist. All three links have to be set before a step, or the cylinders do nothing.
        island.first_member = &truck;
        truck.consist = &group;
        cylinders.part.fed_train_island = &island;
        cylinders.part.on_off_input.value = false;
        // Both cylinders in their first half already: no stroke change this tick.
        cylinders.part.cylinder_phases = {true, true};
        cylinders.part.contained_volume.vol(e_fluid_type::steam) = 0.5f;
        cylinders.part.contained_volume.recompute_total();
    }

    steam_rig cylinders;
    c_scene_vehicle_component_train truck;
    c_vehicle_train_island island;
    // Holds the speed and wheel angle the cylinders read, and the gathered_input to which they add
    // their drive.
    vehicle_train_group_state group;
};

TEST(SteamPower, LocomotiveCylindersPushTheirTrainLessAtSpeed)
{
    struct drive_case
    {
        const char* name;
        float speed;
        bool reverse;
        std::uint32_t damage;
        float drive;
    };
    // At wheel turn 0 cylinder 1 is at a dead centre and cylinder 2 pushes with all 0.5: drive
    // 2 x 0.5 x 0.8.
    const drive_case cases[] = {
        {"standing", 0.0f, false, 0, 0.8f},
        {"at speed 4 in full", 4.0f, false, 0, 0.8f},
        {"at speed 8 a quarter", 8.0f, false, 0, 0.2f},
        {"backwards at speed -8 a quarter", -8.0f, false, 0, 0.2f},
        {"above 17.9 at 5 %", 30.0f, false, 0, 0.04f},
        {"the enable input reverses", 0.0f, true, 0, -0.8f},
        {"damaged 60 %", 0.0f, false, 2, 0.48f},
        {"at damage 10 nothing", 0.0f, false, 10, 0.0f},
        {"a speed that is no number pushes in full", std::numeric_limits<float>::quiet_NaN(), false, 0, 0.8f},
        {"an endless speed at 5 %", std::numeric_limits<float>::infinity(), false, 0, 0.04f},
    };
    for (const drive_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cylinder_rig rig;
        rig.group.speed = c.speed;
        // A starting value of 1 shows that the drive is added to what other parts of the train
        // have gathered, not put in its place.
        rig.group.gathered_input = 1.0f;
        rig.cylinders.part.on_off_input.value = c.reverse;
        rig.cylinders.part.set_damage(c.damage);
        steam_step(rig.cylinders);
        EXPECT_NEAR(rig.group.gathered_input - 1.0f, c.drive, 1e-5f);
    }
}

TEST(SteamPower, LocomotiveCylindersMoveSteamAtEachStrokeAndBlowThroughWhenBroken)
{
    // A half turn on, cylinder 1 starts its second stroke: the admitted steam moves to the
    // expanding side, up to expand less what is there.
    cylinder_rig stroke;
    // Both phases were set to the first half by the rig. At 0.6 cylinder 1 is past the half turn,
    // and cylinder 2 runs a quarter turn ahead at 0.85, so both flags must flip.
    stroke.group.angle = 0.6f;
    stroke.cylinders.part.contained_volume_secondary.vol(e_fluid_type::steam) = 0.7f;
    stroke.cylinders.part.contained_volume_secondary.recompute_total();
    steam_step(stroke.cylinders);
    EXPECT_FALSE(stroke.cylinders.part.cylinder_phases[0]);
    EXPECT_FALSE(stroke.cylinders.part.cylinder_phases[1]) << "cylinder 2 at 0.85";
    // The expanding side holds at most 0.96 and already has 0.7, so there is room for 0.26 of the
    // 0.5. The rest stays on the admission side, and no steam is lost in the move.
    EXPECT_NEAR(stroke.cylinders.part.contained_volume.vol_total, 0.5f - 0.26f, 1e-5f);
    EXPECT_NEAR(stroke.cylinders.part.contained_volume_secondary.vol_total, 0.96f, 1e-5f);

    cylinder_rig broken;
    broken.cylinders.part.set_damage(10);
    c_vehicle_fluid_network inlet;
    c_vehicle_fluid_network exhaust;
    // Port 1 is the inlet and port 3 the exhaust of the same cylinder. The 0.25 granted passes
    // straight through, while the 0.5 already admitted stays where it is.
    steam_link(inlet, broken.cylinders.part.fluid_inputs[1], 1.0f, 0.25f);
    steam_link(exhaust, broken.cylinders.part.fluid_inputs[3], 0.0f, -0.25f);
    steam_step(broken.cylinders);
    EXPECT_NEAR(exhaust.contents.vol(e_fluid_type::steam), 0.25f, 1e-6f)
        << "cylinder 2's inlet to its exhaust";
    EXPECT_EQ(broken.cylinders.part.contained_volume.vol_total, 0.5f) << "nothing is admitted";

    // A plain steam_rig has no train island. The steam and the phase flags must come out of the
    // step unchanged.
    steam_rig loose(sk::locomotive_cylinders);
    loose.part.contained_volume.vol(e_fluid_type::steam) = 0.5f;
    loose.part.contained_volume.recompute_total();
    steam_step(loose);
    EXPECT_EQ(loose.part.contained_volume.vol_total, 0.5f) << "without a train it does nothing";
    EXPECT_FALSE(loose.part.cylinder_phases[0]);
}

} // namespace

namespace
{

// ---- ore ---------------------------------------------------------------------------------------

TEST(SteamOre, SmeltersMakeABatchOnceTheCounterAndTheInputsAreThere)
{
    // The type and amount go into the store before the first step, and counter is the smelting
    // counter at that point. Left is what remains of the input type, made what has appeared of
    // made_type.
    struct smelt_case
    {
        const char* name;
        std::int32_t convert_type;
        std::int32_t type;
        std::int32_t amount;
        std::uint32_t counter;
        std::uint32_t ticks;
        std::int32_t left;
        std::int32_t made_type;
        std::int32_t made;
    };
    // The counter gains one each tick and must pass the recipe's wait: from 0 iron needs 301
    // ticks, uranium 1801 and impure ingots 601. It is kept apart from the inputs, so a smelter
    // that has waited long enough makes a batch in the tick its ore is there. A batch takes a
    // fixed amount and leaves the rest: 12 gold dirt less 10 leaves 2.
    const smelt_case cases[] = {
        {"24 uranium never smelts", 5, 5, 24, 0, 4000, 24, 11, 0},
        {"25 uranium waits 1801 ticks", 5, 5, 25, 0, 1800, 25, 11, 0},
        {"and smelts on the 1801st", 5, 5, 25, 0, 1801, 0, 11, 1},
        {"iron after 301", 0, 1, 10, 0, 301, 0, 6, 1},
        {"gold dirt into gold ore", 2, 4, 12, 0, 301, 2, 3, 1},
        {"impure ingots wait 601", 4, 9, 10, 0, 600, 10, 10, 0},
        {"a full counter smelts at once", 1, 2, 10, 32000, 1, 0, 8, 1},
        {"an unknown recipe makes nothing", 9, 1, 10, 32000, 5, 10, 6, 0},
    };
    for (const smelt_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig smelter(sk::smelter);
        smelter.store.capacity = 40;
        smelter.part.convert_type = c.convert_type;
        smelter.part.smelting_counter = c.counter;
        smelter.store.amounts[static_cast<std::size_t>(c.type)] = c.amount;
        for (std::uint32_t t = 0; t < c.ticks; ++t)
            steam_step(smelter);
        EXPECT_EQ(smelter.store.amounts[static_cast<std::size_t>(c.type)], c.left);
        EXPECT_EQ(smelter.store.amounts[static_cast<std::size_t>(c.made_type)], c.made);
        // The counter keeps running while there is nothing to smelt, so it needs a ceiling. The
        // rows starting at 32000 check that it holds.
        EXPECT_LE(smelter.part.smelting_counter, c_scene_vehicle_component_steam::smelting_counter_limit);
    }

    // The one recipe tested with two inputs: 10 coal and 1 iron ingot go in together. With the
    // counter at 300, a single step reaches 301.
    steam_rig steel(sk::smelter);
    steel.store.capacity = 40;
    steel.part.convert_type = 6;
    steel.part.smelting_counter = 300;
    steel.store.amounts[0] = 10;
    steel.store.amounts[6] = 1;
    steam_step(steel);
    EXPECT_EQ(steel.store.amounts[0], 0);
    EXPECT_EQ(steel.store.amounts[6], 0);
    EXPECT_EQ(steel.store.amounts[7], 1) << "coal and an iron ingot make steel";
}

// A drill's ghost: a box of half a metre, half a metre along the drill's +y axis, carrying the
// body's record marked kind 5; contacts only while the drill spins faster than 1, at most 64 kept;
// released by one queued destruction. Other kinds make no ghost.
TEST(SteamOre, ADrillsGhostListsWhatItTouchesOnlyWhileSpinning)
{
    steam_rig other(sk::hopper);
    vx_physics_scene scene;
    vx_physics_scene_object_box* body =
        scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
    other.part.create_physics(scene, body, {});
    EXPECT_EQ(other.part.drill_ghost, nullptr);

    steam_rig drill(sk::drill);
    // Four voxels of a quarter metre put the drill 1 metre along x. With the body at height 5 and
    // the ghost half a metre further along +y, its centre is at (1, 5.5).
    drill.part.voxel_position = {4, 0, 0};
    drill.part.create_physics(scene, body, {});
    ASSERT_NE(drill.part.drill_ghost, nullptr);
    const auto* box = static_cast<const btBoxShape*>(drill.part.drill_ghost->shape.get());
    // Half extents of 0.5 describe a box one metre across. Bullet keeps a collision margin inside
    // the shape, and this getter returns the outer size with that margin included.
    EXPECT_NEAR(box->getHalfExtentsWithMargin().x(), 0.5, 1e-6);
    const vx_vec3d centre = drill.part.drill_ghost->get_transform().translation();
    EXPECT_NEAR(centre.x, 1.0, 1e-6);
    EXPECT_NEAR(centre.y, 5.5, 1e-6);
    // A contact finds its way back to the drill through this record, which lies inside the part.
    // The part must therefore not move while its ghost exists.
    EXPECT_EQ(drill.part.drill_ghost->user_data.load(), &drill.part.drill_ghost_record);
    EXPECT_EQ(drill.part.drill_ghost_record.kind, 5);
    EXPECT_EQ(drill.part.drill_ghost_record.owner, &drill.part);

    // Three more contacts than fit. The first 64 are kept, and the other 3 are only counted in
    // dropped_drill_contacts.
    for (std::uint32_t i = 0; i < c_scene_vehicle_component_steam::drill_contact_limit + 3; ++i)
        drill.part.drill_ghost->contacts.push_back({{1.0, 6.0, 0.0}, {}, body});
    // The limit itself does not count as spinning: the speed has to be above 1.
    drill.part.speed = 1.0f;
    drill.part.step_physics_effects(scene, body->get_transform(), {});
    EXPECT_TRUE(drill.part.drill_contacts.empty()) << "at speed 1 nothing is collected";
    drill.part.speed = 4.0f;
    drill.part.step_physics_effects(scene, body->get_transform(), {});
    ASSERT_EQ(drill.part.drill_contacts.size(), c_scene_vehicle_component_steam::drill_contact_limit);
    EXPECT_EQ(drill.part.dropped_drill_contacts, 3u);
    EXPECT_EQ(drill.part.drill_contacts.at(0).lifetime, 120);
    EXPECT_EQ(drill.part.drill_contacts.at(0).other, body);
    // The contact at height 6 is 0.5 away from the ghost's centre at 5.5.
    EXPECT_NEAR(drill.part.drill_contacts.at(0).distance, 0.5f, 1e-5f);
    drill.part.speed = 0.5f;
    drill.part.step_physics_effects(scene, body->get_transform(), {});
    EXPECT_TRUE(drill.part.drill_contacts.empty()) << "emptied when it slows";

    drill.part.release_physics(scene);
    EXPECT_EQ(drill.part.drill_ghost, nullptr);
    // A second release finds no ghost and queues nothing, so the destruction is queued exactly
    // once.
    drill.part.release_physics(scene);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_ghost>(scene), 1u);
}

// The batch takes the 10 iron ore and makes one ingot, and the catch that follows adds one ore.
// The store must show both changes and not only the later one.
TEST(SteamOre, ACatchAndABatchInOneTickBothCount)
{
    steam_rig smelter(sk::smelter);
    smelter.store.capacity = 27;
    smelter.part.smelting_counter = 300;
    smelter.store.amounts[1] = 10;
    steam_step(smelter);
    // A lump caught in the same tick reads the store as the batch left it.
    c_vehicle_tick_context context = smelter.services.context();
    // The last argument is the new amount, not a difference. It has to be worked out from the
    // store after the batch: using the 10 from before would put 11 back and undo the smelting.
    smelter.part.apply_store_change(context, 1, smelter.store.amounts[1] + 1);
    EXPECT_EQ(smelter.store.amounts[1], 1);
    EXPECT_EQ(smelter.store.amounts[6], 1);
    smelter.part.apply_store_change(context, 6, 99);
    EXPECT_EQ(smelter.store.amounts[6], 27) << "clamped to the capacity";
    // Valid types run from 0 to 11, so these two lie just outside at either end. The calls only
    // have to return without touching memory outside the amounts.
    smelter.part.apply_store_change(context, 12, 1);
    smelter.part.apply_store_change(context, -1, 1);
}

TEST(SteamOre, HoppersAndBinsShowTheirFillAndAnEmptyStoreIsSafe)
{
    steam_rig hopper(sk::hopper);
    hopper.store.capacity = 27;
    hopper.store.amounts[1] = 9;
    steam_step(hopper);
    // The level is the fill as a fraction, 9 / 27, while the output gives the plain count of 9.
    EXPECT_NEAR(hopper.part.coal_render_level, 9.0f / 27.0f, 1e-6f);
    EXPECT_EQ(hopper.part.output_measure.value, 9.0f);
    hopper.store.capacity = 0;
    steam_step(hopper);
    EXPECT_EQ(hopper.part.coal_render_level, 0.0f) << "no capacity divides nothing";
    steam_rig bin(sk::storage_bin);
    bin.store.amounts[3] = 4;
    steam_step(bin);
    EXPECT_EQ(bin.part.output_measure.value, 4.0f);
}

} // namespace

namespace
{

// A piece leaves only when the rate is above 0, the timer has run out, a request queue is there,
// this side has authority and the budget allows it. The store is reduced only once a request is
// really made, so a refusal costs no ore.
TEST(SteamOre, DispensersThrowTheChosenOreOnlyWhileTheStoreHoldsIt)
{
    struct dispense_case
    {
        const char* name;
        // ore_filter; the store holds 5 iron ore (type 1).
        std::int32_t filter;
        bool endless;
        bool authority;
        bool queue;
        // Machine ore pieces the queue grants this tick.
        std::int32_t budget;
        std::uint32_t damage;
        float rate_before;
        float rate_after;
        std::size_t requests;
        std::int32_t iron_left;
        bool emits;
    };
    // A filter of -1 has every bit set and takes any ore, and 1 << 3 takes type 3 alone. The rate
    // rises by 0.01 a tick when there is ore to throw and falls to 0 at once when there is none.
    // Damage makes it sink by 0.01 instead: 0.5 still throws at 0.49, while 0.005 is stopped at 0
    // and throws nothing.
    const dispense_case cases[] = {
        {"a piece of iron", -1, false, true, true, 9, 0, 0.0f, 0.01f, 1, 4, true},
        {"nothing of its filter: it stops", 1 << 3, false, true, true, 9, 0, 0.5f, 0.0f, 0, 5, false},
        {"endless fuel throws without taking", 1 << 1, true, true, true, 9, 0, 0.0f, 0.01f, 1, 5, true},
        {"a client shows dust, throws nothing", -1, false, false, true, 9, 0, 0.0f, 0.01f, 0, 5, true},
        {"no queue: nothing taken", -1, false, true, false, 9, 0, 0.0f, 0.01f, 0, 5, true},
        {"the ore budget spent: nothing taken", -1, false, true, true, 0, 0, 0.0f, 0.01f, 0, 5, true},
        {"damaged it winds down", -1, false, true, true, 9, 1, 0.5f, 0.49f, 1, 4, true},
        {"wound down it throws nothing", -1, false, true, true, 9, 1, 0.005f, 0.0f, 0, 5, false},
    };
    for (const dispense_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig dispenser(sk::ore_dispenser);
        steam_rig hopper(sk::hopper);
        ASSERT_FALSE(dispenser.part.coupling_entries.empty());
        // A dispenser works only with a part coupled to it, so a hopper is tied in by hand. The
        // ore still comes from the dispenser's own store.
        dispenser.part.coupling_entries[0].linked_component = &hopper.part;
        dispenser.store.amounts[1] = 5;
        dispenser.part.ore_filter = c.filter;
        dispenser.part.dispense_rate = c.rate_before;
        dispenser.part.set_damage(c.damage);
        dispenser.services.settings.infinite_fuel = c.endless;
        dispenser.services.authority = c.authority;
        dispenser.services.ore_budget = c.budget;
        // The context is built here and not by tick(), because one row has to take the request
        // queue away. The second step further down uses this same context again.
        c_vehicle_tick_context context = dispenser.services.context();
        context.settings = dispenser.services.settings;
        if (!c.queue)
            context.requests = nullptr;
        dispenser.part.simulate_tick(context);
        EXPECT_NEAR(dispenser.part.dispense_rate, c.rate_after, 1e-6f);
        ASSERT_EQ(dispenser.services.requests.size(), c.requests);
        EXPECT_EQ(dispenser.store.amounts[1], c.iron_left);
        // The dust emitter may not exist at all, so a null pointer counts as emitting nothing.
        EXPECT_EQ(dispenser.part.leak_emitter != nullptr && dispenser.part.leak_emitter->emitted > 0,
                  c.emits);
        if (c.requests == 0)
        {
            // Of the rows without a request only the spent budget gets in here: the others lack
            // authority or a queue, or have a rate of 0.
            if (c.queue && c.authority && c.rate_after > 0.0f)
            {
                EXPECT_LE(dispenser.part.dispense_timer, 0.0f) << "a refused piece is tried again next tick";
                // The budget is read during the step, so raising it in the services is enough for
                // the same context to succeed. The timer was not drawn again after the refusal,
                // and the piece goes out at once.
                dispenser.services.ore_budget = 1;
                dispenser.part.simulate_tick(context);
                EXPECT_EQ(dispenser.services.requests.size(), 1u);
                EXPECT_EQ(dispenser.store.amounts[1], 4);
            }
            continue;
        }
        const auto* piece =
            dynamic_cast<const c_client_to_server_request_spawn_coal*>(dispenser.services.requests[0].get());
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->amount, 1u) << "the piece is of the type chosen";
        EXPECT_GE(dispenser.part.dispense_timer, 10.0f) << "the timer is drawn anew";
        EXPECT_LE(dispenser.part.dispense_timer, 30.0f);
    }

    steam_rig alone(sk::ore_dispenser);
    alone.store.amounts[1] = 5;
    alone.part.dispense_rate = 0.5f;
    steam_step(alone);
    EXPECT_EQ(alone.part.dispense_rate, 0.5f) << "without a partner it does nothing";
}

} // namespace

namespace
{

// The speed first loses 1 %, then a drag of speed / 560 worked out from the speed before that
// loss, with 0.01 more in rock. At 10 in rock the drag is 0.0179 + 0.01 = 0.0279, so 9.9 becomes
// about 9.624. At 40 the quotient alone is 0.071, and the caps of 0.035 in rock and 0.025 outside
// take over.
TEST(SteamOre, DrillsSlowByTheirDragAndMoreSoInRock)
{
    struct drill_case
    {
        const char* name;
        float speed;
        bool in_rock;
        float after;
    };
    const drill_case cases[] = {
        {"turning freely", 1.0f, false, 0.99f * (1.0f - 1.0f / 560.0f)},
        {"grinding adds 1 %", 10.0f, true, 9.9f * (1.0f - (10.0f / 560.0f + 0.01f))},
        {"drag stops at 3.5 %", 40.0f, true, 39.6f * (1.0f - 0.035f)},
        {"free drag stops at 2.5 %", 40.0f, false, 39.6f * (1.0f - 0.025f)},
        {"a speed that is no number reads 0", std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
    };
    for (const drill_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig drill(sk::drill);
        drill.store.capacity = 27;
        drill.store.amounts[1] = 3;
        drill.part.speed = c.speed;
        // The first step is there to make the drill register its record. It also slows the drill,
        // so the speed is set again before the step that is measured.
        steam_step(drill);
        ASSERT_EQ(drill.services.drill_records.size(), 1u);
        drill_registration& record = *drill.services.drill_records[0];
        // The flag is set from outside the drill and used up by one step. Whoever finds rock has
        // to set it again for each tick.
        record.in_rock = c.in_rock;
        drill.part.speed = c.speed;
        steam_step(drill);
        EXPECT_NEAR(drill.part.speed, c.after, 1e-5f);
        EXPECT_FALSE(record.in_rock) << "the drill clears the flag";
        EXPECT_EQ(record.drill_speed, drill.part.speed);
        EXPECT_EQ(record.hopper_capacity, 27);
        EXPECT_EQ(record.hopper_counts[1], 3);
        EXPECT_EQ(drill.services.drill_records.size(), 1u) << "one record for the drill's life";
    }
}

TEST(SteamOre, ADrillsSegmentRunsAMetreAlongItsAxisFromAQuarterOut)
{
    steam_rig drill(sk::drill);
    drill.part.voxel_position = {4, 0, 0};
    steam_step(drill);
    // Voxel 4 lies 1 metre along x. The segment starts 0.25 out and ends at 1.25, and the record
    // must carry the same two points as the part's own fields.
    EXPECT_NEAR(drill.part.drill_start.x, 1.0, 1e-9);
    EXPECT_NEAR(drill.part.drill_start.y, 0.25, 1e-9);
    EXPECT_NEAR(drill.part.drill_end.y, 1.25, 1e-9);
    ASSERT_EQ(drill.services.drill_records.size(), 1u);
    EXPECT_EQ(drill.services.drill_records[0]->tip.y, drill.part.drill_end.y);
    EXPECT_EQ(drill.services.drill_records[0]->base.x, drill.part.drill_start.x);

    c_vehicle_torque_network shaft;
    shaft.add_slot(&drill.part.torque_value_1);
    drill.part.torque_value_1.flow = 5.0f;
    drill.definition.force_emitter_max_force = 30.0f;
    // A starting speed unlike the shaft's shows which one counts. The drill takes the shaft's 5
    // first and slows it afterwards, to about 4.906, whereas a turbine ends its step on the
    // shaft's speed itself.
    drill.part.speed = 1.0f;
    steam_step(drill);
    EXPECT_EQ(drill.part.torque_value_1.mass, 30.0f);
    EXPECT_NEAR(drill.part.speed, 5.0f * 0.99f * (1.0f - 5.0f / 560.0f), 1e-5f) << "the shaft drives it";
}

} // namespace

namespace
{

TEST(SteamOre, TheStoreWeighsOnTheBodyOnlyOnTheAuthorityAndWithCapacity)
{
    using impulse = vx_physics_scene::event_set_impulse;
    struct weight_case
    {
        const char* name;
        sk kind;
        std::uint32_t capacity;
        std::int32_t iron;
        bool authority;
        // Expected downward impulse (0: none queued).
        float weight;
    };
    // 8 voxels: 10 x total x 8 / capacity.
    const weight_case cases[] = {
        {"a hopper a third full", sk::hopper, 27, 9, true, 10.0f * 9.0f * 8.0f / 27.0f},
        {"a bin", sk::storage_bin, 16, 4, true, 20.0f},
        {"a smelter", sk::smelter, 16, 4, true, 20.0f},
        {"a drill", sk::drill, 16, 4, true, 20.0f},
        {"clamped to 100", sk::hopper, 1, 2, true, 100.0f},
        {"an empty store", sk::hopper, 27, 0, true, 0.0f},
        {"no capacity", sk::hopper, 0, 5, true, 0.0f},
        {"a client", sk::hopper, 27, 9, false, 0.0f},
        {"a dispenser weighs nothing", sk::ore_dispenser, 16, 4, true, 0.0f},
    };
    for (const weight_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        steam_rig part(c.kind);
        part.store.capacity = c.capacity;
        part.store.amounts[1] = c.iron;
        part.services.authority = c.authority;
        vx_physics_scene scene;
        vx_physics_scene_object_box* body =
            scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        // Counted after the body is made, so that only commands from the step itself enter the
        // difference. The same count then serves as the index of the step's first impulse.
        const std::uint32_t before = queued_command_count<impulse>(scene);
        c_vehicle_tick_context context = part.services.context(&scene, body);
        part.part.simulate_tick(context);
        const std::uint32_t queued = queued_command_count<impulse>(scene) - before;
        // Exactly one impulse or none: an empty store must not queue an impulse of zero.
        ASSERT_EQ(queued, c.weight > 0.0f ? 1u : 0u);
        if (queued == 0)
            continue;
        const vx_vec3 force = queued_command<impulse>(scene, before)->force;
        EXPECT_NEAR(force.y, -c.weight, 1e-3f);
        EXPECT_EQ(force.x, 0.0f);
    }
}

} // namespace

namespace
{

TEST(SteamOre, AHoppersZoneIsTheLayerAboveItsTopAndTakesItsFilter)
{
    // With voxels of a quarter metre, x and z run from -0.125 to 0.375 and y from 0.375 to 0.625,
    // measured from the body at (10, 5, 0). The bounds come from the definition and must be
    // computed before the first step, which is when the zone is made.
    steam_rig hopper(sk::hopper);
    // 2 x 2 x 2 voxels from the origin: the box spans x and z -0.5..1.5 and y 1.5..2.5 voxels.
    hopper.definition.compute_voxel_bounds();
    // All bits but the lowest, so the hopper takes every ore type except 0, which is coal.
    hopper.part.ore_filter = ~1;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body =
        scene.create_box({10.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
    c_vehicle_tick_context context = hopper.services.context(&scene, body);
    hopper.part.simulate_tick(context);
    // The second step must use the zone it already has and not register another.
    hopper.part.simulate_tick(context);
    ASSERT_EQ(hopper.services.hopper_zones.size(), 1u) << "one zone for the hopper's life";
    const hopper_zone& zone = *hopper.services.hopper_zones[0];
    EXPECT_EQ(zone.component, &hopper.part);
    struct point_case
    {
        const char* name;
        vx_vec3d at;
        bool inside;
    };
    // The points lie a thousandth of a metre inside or outside the faces: 0.624 and 0.626 stand on
    // either side of the top at 0.625, and 0.376 is just above the bottom at 0.375. A box half a
    // voxel off would fail at least one of them.
    const point_case points[] = {
        {"just inside the top layer", {10.1, 5.0 + 0.624, 0.1}, true},
        {"just above it", {10.1, 5.0 + 0.626, 0.1}, false},
        {"just above the hopper's top", {10.1, 5.0 + 0.376, 0.1}, true},
        {"inside the hopper itself", {10.1, 5.0 + 0.2, 0.1}, false},
        {"beside it", {10.0 + 0.38, 5.5, 0.1}, false},
        {"a corner within", {10.0 - 0.124, 5.5, 0.374}, true},
    };
    for (const point_case& p : points)
        EXPECT_EQ(zone.contains(p.at), p.inside) << p.name;
    EXPECT_FALSE(zone.takes(0)) << "coal lets it lie";
    EXPECT_TRUE(zone.takes(1));
    // A negative type has no bit in the filter, so it is refused before it can be used as a shift.
    EXPECT_FALSE(zone.takes(-1));
    // A second hopper that borrows the first one's definition, store and context. It is held by
    // pointer so that it can be destroyed while the services and the scene live on.
    auto gone = std::make_unique<c_scene_vehicle_component_steam>();
    gone->set_definition(&hopper.definition);
    gone->ore_island = &hopper.store;
    gone->simulate_tick(context);
    ASSERT_EQ(hopper.services.hopper_zones.size(), 2u);
    // This reference keeps the zone alive past its hopper. The hopper's destructor must clear the
    // component pointer, or code still holding the zone would follow it to freed memory.
    const vx_shared_ptr<hopper_zone> kept = hopper.services.hopper_zones[1];
    gone.reset();
    EXPECT_EQ(kept->component, nullptr) << "a zone outliving its hopper names no part";
}

} // namespace
