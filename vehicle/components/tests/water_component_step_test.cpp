/*
 * Steps the fluid parts (ports, tanks, valves, whistle, pumps) between small fluid networks and
 * checks what they move and what flow they ask for. A rig links one or both of a part's ports to
 * networks, a case fills those and sets the port's flow, and a tick lets the part move that flow
 * and write its next demand. Positive flow leaves the network through the part and negative flow
 * enters it. The networks are not stepped, so demand does not turn into flow by itself. Sea, oil
 * map, radiation and power come from recording or fixed services.
 */
#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_pump.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Carries the nodes for both the fluid parts and the electric pump, so one layout serves both
// rigs; type and sub-type choose the behaviour. Voxels lie in a row along x, and zero of them is
// allowed and used for the empty tank.
c_component_definition step_definition(std::int32_t type, std::int32_t sub_type, std::uint32_t voxels = 64)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(type);
    builder.file_name("fluid_step_test")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "A")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "B")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "On")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Setting")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    definition.water_component_type = sub_type;
    // The full pressure: the pump case at scale 0.5 expects a boost of 2 x 0.5 = 1.
    definition.pump_pressure = 2.0f;
    for (std::uint32_t i = 0; i < voxels; ++i)
        definition.voxels.push_back(c_definition_voxel{}).position = {static_cast<std::int32_t>(i), 0, 0};
    return definition;
}

// An oil map of one value everywhere that records what is added.
class step_oil_map final : public vehicle_oil_map
{
public:
    float get_at(const vx_vec3d&) override { return oil; }
    // Amounts are signed: oil drawn from the map arrives negative, spilled oil positive. Adding
    // does not change what get_at returns.
    void add_at(const vx_vec3d&, float amount, std::int32_t) override { added.push_back(amount); }

    float oil = 0.0f;
    std::vector<float> added;
};

// A fluid part of the sub-type between two networks (`a` on fluid_1, `b` on fluid_2 when linked),
// with the recording services and an oil map.
struct step_rig
{
    // The ports are set up here but not linked; the case picks link_a or link_both, because some
    // kinds behave differently with one port than with two.
    explicit step_rig(e_water_component_type kind, std::uint32_t voxels = 64)
        : definition(step_definition(24, static_cast<std::int32_t>(kind), voxels))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    void link_a() { a.add_slot(&part.fluid_1); }
    void link_both()
    {
        a.add_slot(&part.fluid_1);
        b.add_slot(&part.fluid_2);
    }
    c_vehicle_tick_context context()
    {
        c_vehicle_tick_context result = services.context();
        result.oil_map = &oil_map;
        // Copied on each call, so a setting changed by a case takes effect at its next tick.
        result.settings = services.settings;
        return result;
    }
    void tick()
    {
        c_vehicle_tick_context c = context();
        part.simulate_tick(c);
    }

    c_component_definition definition;
    c_scene_vehicle_component_water part;
    recording_vehicle_services services;
    step_oil_map oil_map;
    c_vehicle_fluid_network a;
    c_vehicle_fluid_network b;
};

// The total is stored apart from the single volumes and would keep its old value without the
// recompute. Other fluids already present are kept.
void fill(c_fluid_contents& contents, e_fluid_type type, float amount)
{
    contents.vol(type) = amount;
    contents.recompute_total();
}

// With the sea level at 0 the port counts as out of the water, so what it draws is air and not sea
// water. The negative demand means it wants to draw more.
TEST(WaterComponentStep, PortAtTheWaterLevelTakesAir)
{
    step_rig rig(e_water_component_type::port);
    rig.link_a();
    rig.services.sea_level = 0.0;
    rig.part.fluid_1.flow = -0.5f;
    rig.tick();
    EXPECT_GT(rig.a.contents.vol(e_fluid_type::air), 0.0f);
    EXPECT_EQ(rig.a.contents.vol(e_fluid_type::sea_water), 0.0f);
    EXPECT_LT(rig.part.fluid_1.demand, 0.0f) << "an empty network draws from the air";
}

// Under water the same draw brings in sea water and, where the map has oil, a share of crude oil.
TEST(WaterComponentStep, PortInTheSeaTradesOilWithTheMap)
{
    step_rig rig(e_water_component_type::port);
    rig.link_a();
    rig.services.sea_level = 10.0;
    rig.oil_map.oil = 4.0f;
    rig.part.fluid_1.flow = -1.0f;
    rig.tick();
    EXPECT_GT(rig.a.contents.vol(e_fluid_type::sea_water), 0.0f);
    EXPECT_GT(rig.a.contents.vol(e_fluid_type::crude_oil), 0.0f);
    ASSERT_EQ(rig.oil_map.added.size(), 1u);
    // Oil is moved, not made: the map loses exactly what the network gained.
    EXPECT_FLOAT_EQ(rig.oil_map.added[0], -rig.a.contents.vol(e_fluid_type::crude_oil));

    // Expelled diesel goes onto the map.
    step_rig out(e_water_component_type::port);
    out.link_a();
    out.services.sea_level = 10.0;
    fill(out.a.contents, e_fluid_type::diesel, 0.5f);
    // Outward this time: of the 0.5 diesel 0.2 leaves, so the map gains 0.2 and the network keeps
    // 0.3.
    out.part.fluid_1.flow = 0.2f;
    out.tick();
    ASSERT_EQ(out.oil_map.added.size(), 1u);
    EXPECT_FLOAT_EQ(out.oil_map.added[0], 0.2f);
    EXPECT_FLOAT_EQ(out.a.contents.vol(e_fluid_type::diesel), 0.3f);
}

// While the compartments are in flight the port may take from its network but has to leave the
// room untouched; its change waits until the flight ends. The queued change also removes the gases
// from the room.
TEST(WaterComponentStep, PortInACompartmentQueuesItsFlowAndClearsGases)
{
    step_rig rig(e_water_component_type::port);
    rig.link_a();
    fill(rig.a.contents, e_fluid_type::fresh_water, 0.5f);
    rig.a.contents.vol(e_fluid_type::air) = 0.25f;
    // Air was set after fill() had made the total, so the total is made again.
    rig.a.contents.recompute_total();

    c_vehicle_compartment_set set;
    c_vehicle_compartment& room = *set.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
    room.volume = 10.0f;
    room.contents.vol(e_fluid_type::sea_water) = 2.0f;
    room.contents.vol(e_fluid_type::air) = 3.0f;
    room.contents.vol(e_fluid_type::exhaust) = 1.0f;
    room.contents.recompute_total();
    room.bottom_height = -5.0f;
    room.top_height = 5.0f;
    // Taken after the contents and heights are set, so that it describes the room as filled.
    set.take_water_snapshot();
    rig.part.compartment_index = 0;
    rig.part.compartment = &room;

    set.mark_in_flight(true);
    rig.part.fluid_1.flow = 0.3f;
    c_vehicle_tick_context context = rig.context();
    context.compartments = &set;
    rig.part.simulate_tick(context);
    // The body's task owns the compartment until the wait: nothing changed yet.
    EXPECT_EQ(room.contents.vol(e_fluid_type::air), 3.0f);
    EXPECT_EQ(room.contents.vol(e_fluid_type::fresh_water), 0.0f);
    // What left the network in this tick; the room must later gain this same amount.
    const float given = rig.part.moved.vol(e_fluid_type::fresh_water);
    EXPECT_GT(given, 0.0f);
    EXPECT_EQ(rig.part.moved.vol(e_fluid_type::air), 0.0f) << "only liquids leave into a compartment";
    EXPECT_FLOAT_EQ(rig.a.contents.vol(e_fluid_type::air), 0.25f);

    // Ending the flight applies the queue. The 3 of air and 1 of exhaust vanish, so the total is
    // the 2 of sea water plus what was given, and the fill is that total over the volume of 10.
    set.mark_in_flight(false);
    EXPECT_EQ(room.contents.vol(e_fluid_type::air), 0.0f);
    EXPECT_EQ(room.contents.vol(e_fluid_type::exhaust), 0.0f);
    EXPECT_FLOAT_EQ(room.contents.vol(e_fluid_type::fresh_water), given);
    EXPECT_FLOAT_EQ(room.contents.vol_total, 2.0f + given);
    EXPECT_FLOAT_EQ(room.fill, room.contents.vol_total / 10.0f);
}

// Switched off, the whistle ignores a flow that is already set and asks for none, so the steam
// stays at 0.5. The flow is set again before the second tick, which leaves the switch as the
// difference between the two.
TEST(WaterComponentStep, WhistleVentsOnlyWhileOn)
{
    step_rig rig(e_water_component_type::whistle);
    rig.link_a();
    fill(rig.a.contents, e_fluid_type::steam, 0.5f);
    rig.part.fluid_1.flow = 0.1f;
    rig.tick();
    EXPECT_FLOAT_EQ(rig.a.contents.vol(e_fluid_type::steam), 0.5f);
    EXPECT_EQ(rig.part.fluid_1.demand, 0.0f);
    EXPECT_FALSE(rig.part.input_activate);

    rig.part.input_on_off.value = true;
    rig.part.fluid_1.flow = 0.1f;
    rig.tick();
    EXPECT_TRUE(rig.part.input_activate);
    EXPECT_LT(rig.a.contents.vol(e_fluid_type::steam), 0.5f);
    EXPECT_GE(rig.part.fluid_1.demand, 0.0f) << "a whistle never takes in";
}

TEST(WaterComponentStep, TanksByPortsAndKind)
{
    // Equal pressures: fluid_2 is served first at the full valve, fluid_1 at half.
    step_rig equal(e_water_component_type::tank);
    equal.link_both();
    fill(equal.a.contents, e_fluid_type::fresh_water, 0.8f);
    fill(equal.b.contents, e_fluid_type::fresh_water, 0.8f);
    equal.tick();
    // Guards the comparison below, which two demands of 0 would also satisfy.
    ASSERT_NE(equal.part.fluid_2.demand, 0.0f);
    EXPECT_FLOAT_EQ(equal.part.fluid_1.demand, equal.part.fluid_2.demand * 0.5f);

    // A gas tank with one port takes only the gases.
    step_rig gas(e_water_component_type::gas_tank);
    gas.link_a();
    // Equal parts of water and air, so that only the tank's choice of fluids can explain an uneven
    // result.
    gas.a.contents.vol(e_fluid_type::fresh_water) = 0.4f;
    gas.a.contents.vol(e_fluid_type::air) = 0.4f;
    gas.a.contents.recompute_total();
    gas.part.fluid_1.flow = 0.5f;
    gas.tick();
    EXPECT_GT(gas.part.contained_volume.vol(e_fluid_type::air), 0.0f);
    EXPECT_EQ(gas.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0f);
    EXPECT_FLOAT_EQ(gas.a.contents.vol(e_fluid_type::fresh_water), 0.4f);

    // With two ports it passes every fluid.
    step_rig through(e_water_component_type::gas_tank);
    through.link_both();
    through.a.contents.vol(e_fluid_type::fresh_water) = 0.4f;
    through.a.contents.vol(e_fluid_type::air) = 0.4f;
    through.a.contents.recompute_total();
    through.part.fluid_1.flow = 0.5f;
    through.tick();
    EXPECT_GT(through.part.contained_volume.vol(e_fluid_type::fresh_water), 0.0f);

    // A part without voxels holds nothing and weighs nothing.
    step_rig empty(e_water_component_type::tank, 0);
    empty.link_a();
    fill(empty.a.contents, e_fluid_type::fresh_water, 0.8f);
    empty.part.fluid_1.flow = 0.5f;
    empty.tick();
    EXPECT_EQ(empty.part.contained_volume.vol_total, 0.0f);
    EXPECT_FALSE(std::isnan(empty.part.output_measure.value));
}

// Expresses a valve's opening as a share of what an open filter asks for at the same levels, which
// keeps the table free of the pressure formula. The variable valve is cubic at 0.5 (0.5 x 0.5 x
// 0.5 = 0.125) and is held at 1 for a setting of 2.
TEST(WaterComponentStep, ValvesOpenByKind)
{
    // Power is given by infinite_batteries, as no electric network is linked. The damaged electric
    // valve opens although its switch is off.
    struct valve_case
    {
        const char* name;
        e_water_component_type kind;
        bool on;
        float setting;
        std::uint32_t damage;
        bool infinite_batteries;
        // The demand's share of a fully open valve's.
        float share;
    };
    const valve_case cases[] = {
        {"check valve", e_water_component_type::check_valve, false, 0.0f, 0, false, 1.0f},
        {"electric on", e_water_component_type::valve_electric, true, 0.0f, 0, true, 1.0f},
        {"electric off", e_water_component_type::valve_electric, false, 0.0f, 0, true, 0.0f},
        {"electric unpowered keeps closed", e_water_component_type::valve_electric, true, 0.0f, 0, false,
         0.0f},
        {"electric damaged and powered", e_water_component_type::valve_electric, false, 0.0f, 1, true, 1.0f},
        {"variable at 0.5", e_water_component_type::valve_variable, false, 0.5f, 0, true, 0.125f},
        {"variable at 2", e_water_component_type::valve_variable, false, 2.0f, 0, true, 1.0f},
        {"manual closed", e_water_component_type::valve_manual, false, 0.0f, 0, false, 0.0f},
        {"filter", e_water_component_type::filter, false, 0.0f, 0, false, 1.0f},
    };
    step_rig reference(e_water_component_type::filter);
    // Levels of 0.9 against 0.1 push fluid from fluid_1 to fluid_2, which shows as a positive
    // demand on fluid_1. The loop has to use the same levels for the shares to be comparable.
    reference.link_both();
    fill(reference.a.contents, e_fluid_type::fresh_water, 0.9f);
    fill(reference.b.contents, e_fluid_type::fresh_water, 0.1f);
    reference.tick();
    const float open = reference.part.fluid_1.demand;
    // With a reference of 0 every share would expect 0 and the table would prove nothing.
    ASSERT_GT(open, 0.0f);
    for (const valve_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        step_rig rig(c.kind);
        rig.link_both();
        fill(rig.a.contents, e_fluid_type::fresh_water, 0.9f);
        fill(rig.b.contents, e_fluid_type::fresh_water, 0.1f);
        rig.part.input_on_off.value = c.on;
        rig.part.input_pivot.value = c.setting;
        rig.part.damage = c.damage;
        rig.services.settings.infinite_batteries = c.infinite_batteries;
        rig.tick();
        EXPECT_NEAR(rig.part.fluid_1.demand, open * c.share, 1e-6f);
    }

    // A check valve never lets fluid back from fluid_2.
    step_rig check(e_water_component_type::check_valve);
    check.link_both();
    fill(check.a.contents, e_fluid_type::fresh_water, 0.1f);
    fill(check.b.contents, e_fluid_type::fresh_water, 0.9f);
    check.tick();
    EXPECT_EQ(check.part.fluid_1.demand, 0.0f);
    EXPECT_EQ(check.part.fluid_2.demand, 0.0f);
}

// Levels are equal on both sides, so any demand comes from the pump and not from a pressure
// difference.
TEST(WaterComponentStep, HandPumpRunsDownAfterRelease)
{
    step_rig rig(e_water_component_type::pump_hand);
    rig.link_both();
    fill(rig.a.contents, e_fluid_type::fresh_water, 0.5f);
    fill(rig.b.contents, e_fluid_type::fresh_water, 0.5f);
    rig.part.press(true, {});
    // One second's worth of short steps is not what counts here, but that the blend has time to
    // build up before the release.
    for (int i = 0; i < 60; ++i)
        rig.tick();
    EXPECT_GT(rig.part.fluid_1.demand, 0.0f);
    rig.part.release_press();
    std::vector<float> demands;
    // Long enough for the blend to run out. Demand may only fall on the way, apart from rounding,
    // and must end at exactly 0 even though the blend itself may keep a small rest of up to 0.01.
    for (int i = 0; i < 80; ++i)
    {
        rig.tick();
        demands.push_back(rig.part.fluid_1.demand);
    }
    EXPECT_GT(demands.front(), 0.0f) << "it keeps pumping right after the release";
    for (std::size_t i = 1; i < demands.size(); ++i)
        EXPECT_LE(demands[i], demands[i - 1] + 1e-6f) << i;
    EXPECT_EQ(demands.back(), 0.0f);
    EXPECT_LE(rig.part.interactive_blend.get(), 0.01f);
}

// Levels are equal again, so the shaft is the only drive. A flow of -3 must still give a positive
// demand: the boost follows the size of the speed, not its sign.
TEST(WaterComponentStep, TorquePumpTurnsWithItsShaft)
{
    step_rig rig(e_water_component_type::pump_torque);
    rig.link_both();
    fill(rig.a.contents, e_fluid_type::fresh_water, 0.5f);
    fill(rig.b.contents, e_fluid_type::fresh_water, 0.5f);
    rig.tick();
    EXPECT_EQ(rig.part.fluid_1.demand, 0.0f) << "no shaft, no boost";

    c_vehicle_torque_network shaft;
    shaft.add_slot(&rig.part.torque_value);
    rig.part.torque_value.flow = -3.0f;
    rig.tick();
    // The load the pump puts on its shaft's network.
    EXPECT_FLOAT_EQ(rig.part.torque_value.mass, 0.2f);
    EXPECT_GT(rig.part.fluid_1.demand, 0.0f) << "either turning direction pumps forward";
}

// Outflow over three ticks marks contamination three times but keeps using the one radiation
// source it made first.
TEST(WaterComponentStep, RadioactiveOutflowHoldsOneSource)
{
    step_rig rig(e_water_component_type::port);
    rig.link_a();
    rig.services.sea_level = 10.0;
    fill(rig.a.contents, e_fluid_type::sea_water, 0.5f);
    rig.a.contents.rad = 2.0f;
    for (int i = 0; i < 3; ++i)
    {
        rig.part.fluid_1.flow = 0.1f;
        rig.tick();
    }
    EXPECT_EQ(rig.services.radiation_sources.size(), 1u);
    EXPECT_NE(rig.part.radiation_source, nullptr);
    EXPECT_EQ(rig.services.contamination.size(), 3u);
    // The flow goes on below, so it is the lack of radiation, not of outflow, that releases the
    // source.
    rig.a.contents.rad = 0.0f;
    rig.part.fluid_1.flow = 0.1f;
    rig.tick();
    EXPECT_EQ(rig.part.radiation_source, nullptr);
    // The services keep only a weak reference, so expired() shows that the part held the last
    // owning one.
    EXPECT_TRUE(rig.services.radiation_sources[0].expired());
}

// ---- the electric pump ------------------------------------------------------------------------

struct pump_rig
{
    // Both networks are linked at once, the input side to input_water and the output side to
    // output_water, because the pump cases need a level on each.
    pump_rig() : definition(step_definition(25, 0, 1))
    {
        pump.set_definition(&definition);
        pump.bind_ports();
        pump.register_ports();
        in.add_slot(&pump.input_water);
        out.add_slot(&pump.output_water);
    }
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        context.settings = services.settings;
        pump.simulate_tick(context);
    }
    c_component_definition definition;
    c_scene_vehicle_component_pump pump;
    recording_vehicle_services services;
    c_vehicle_fluid_network in;
    c_vehicle_fluid_network out;
};

TEST(PumpComponent, PushesOneWayByScaleAndPower)
{
    struct pump_case
    {
        const char* name;
        bool on;
        std::uint32_t damage;
        float scale;
        bool infinite_batteries;
        float in_level;
        float out_level;
        bool is_on;
        // Sign of the demand on the input side: 1 pushes forward, 0 none.
        int direction;
    };
    const pump_case cases[] = {
        {"off", false, 0, 1.0f, true, 0.5f, 0.5f, false, 0},
        {"damaged is off", true, 1, 1.0f, true, 0.5f, 0.5f, false, 0},
        {"boosted at equal levels", true, 0, 1.0f, true, 0.5f, 0.5f, true, 1},
        {"scale 0 gives no boost", true, 0, 0.0f, true, 0.5f, 0.5f, true, 0},
        {"scale 0 still passes forward", true, 0, 0.0f, true, 0.9f, 0.1f, true, 1},
        {"never backwards", true, 0, 0.0f, true, 0.1f, 0.9f, true, 0},
        {"no power, no boost", true, 0, 1.0f, false, 0.5f, 0.5f, true, 0},
    };
    for (const pump_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pump_rig rig;
        fill(rig.in.contents, e_fluid_type::fresh_water, c.in_level);
        fill(rig.out.contents, e_fluid_type::fresh_water, c.out_level);
        rig.pump.input_on_off.value = c.on;
        rig.pump.damage = c.damage;
        rig.pump.max_force_scale = c.scale;
        rig.services.settings.infinite_batteries = c.infinite_batteries;
        rig.tick();
        EXPECT_EQ(rig.pump.is_on, c.is_on);
        if (c.direction > 0)
        {
            EXPECT_GT(rig.pump.input_water.demand, 1e-4f);
        }
        else
        {
            EXPECT_NEAR(rig.pump.input_water.demand, 0.0f, 1e-6f);
        }
        // Holds for the idle cases too: what one side asks to give, the other asks to take.
        EXPECT_FLOAT_EQ(rig.pump.output_water.demand, -rig.pump.input_water.demand);
    }

    // With infinite batteries the boost is the full pressure times the scale.
    pump_rig full;
    full.pump.max_force_scale = 0.5f;
    full.services.settings.infinite_batteries = true;
    // Full pressure 2 x scale 0.5 = 1. Without infinite batteries, and with no electric network
    // linked, the same call must give 0.
    EXPECT_FLOAT_EQ(full.pump.boost(full.services.context()), 1.0f);
    full.services.settings.infinite_batteries = false;
    c_vehicle_tick_context unpowered = full.services.context();
    unpowered.settings = full.services.settings;
    EXPECT_EQ(full.pump.boost(unpowered), 0.0f);
}

// A scale of 0 is a valid setting, so it must not be left out of the record as if it were a
// default: an absent value reads as 1 and would turn a stopped boost into a full one.
TEST(PumpComponent, ScaleIsAlwaysWrittenAndAbsentReadsOne)
{
    const auto write = [](c_scene_vehicle_component_pump& pump)
    {
        vx_archive archive(e_archive_mode::xml, true);
        archive.serialise_child(
            archive.root(), "c", [&](vx_xml_node* element) { pump.serialise(5u, archive, element); }, false);
        vx_array<std::uint8_t> output;
        EXPECT_TRUE(archive.copy_output(output));
        return component_test::text_of(output);
    };
    const auto read = [](const std::string& text, c_scene_vehicle_component_pump& pump)
    {
        vx_archive archive(e_archive_mode::xml, false);
        EXPECT_TRUE(archive.load_input(component_test::bytes_of(text)));
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element) { pump.serialise(5u, archive, element); });
    };
    pump_rig zero;
    zero.pump.max_force_scale = 0.0f;
    const std::string text = write(zero.pump);
    // Matches only the start of the number, so the count of decimals doesn't matter; reading it
    // back checks the exact value.
    EXPECT_NE(text.find("max_force_scale=\"0"), std::string::npos) << text;
    pump_rig back;
    read(text, back.pump);
    EXPECT_EQ(back.pump.max_force_scale, 0.0f);

    for (const char* record : {"<c/>", "<c max_force_scale=\"nan\"/>"})
    {
        pump_rig absent;
        // Differs from both 0 and 1, so a result of 1 shows that reading set the value and did not
        // leave the old one.
        absent.pump.max_force_scale = 0.3f;
        read(record, absent.pump);
        EXPECT_EQ(absent.pump.max_force_scale, 1.0f) << record;
    }
}

} // namespace
