// Engine pieces stepped by hand on islands made in code: the cylinder's burn, its firing window
// and its overheating, the belt accessories, the coolant alarm, the record and the hover text;
// and the tool's activity.
#include "effects_audio/records/sfx_data.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_tool.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace
{

using mk = e_engine_module_type;

// Pieces, their definitions and the two islands, with a cylinder of `voxels` voxels on a crank
// train of inertia 101, one fuel intake, one air intake and one exhaust.
class engine_bench
{
public:
    // Sets the four named pieces into the islands' lists. Pieces a test adds later with piece()
    // get no island from here, so the test links them itself.
    explicit engine_bench(std::uint32_t voxels = 2)
    {
        cylinder = &piece(mk::cylinder, voxels, 100.0f);
        fuel = &piece(mk::fuel_intake);
        air = &piece(mk::air_intake);
        exhaust = &piece(mk::exhaust_straight);
        engine.inertia = 101.0f;
        coolant.parts_9.push_back(fuel);
        coolant.parts_28.push_back(air);
        coolant.parts_10_to_12.push_back(exhaust);
        coolant.heat_capacity = 81.0f;
        engine.coolant_islands.push_back(&coolant);
        // Runs after the four pieces exist, because piece() leaves both island pointers as they
        // are.
        for (auto& owned : pieces)
        {
            owned->engine_island = &engine;
            owned->coolant_island = &coolant;
        }
        // Tests read what a tick took as 1000 minus what is left in the tank.
        fuel->tank.vol(e_fluid_type::diesel) = 1000.0f;
        air->tank.vol(e_fluid_type::air) = 1000.0f;
        services.settings.engine_overheating = true;
        services.settings.vehicle_damage = true;
    }

    // Makes a definition and a component on it. The definition is filled in before set_definition,
    // and the ports are bound before they are registered. The caller gets a reference that stays
    // good while further pieces are added.
    c_scene_vehicle_component_modular_engine& piece(mk kind, std::uint32_t voxels = 1, float force = 0.0f)
    {
        // A deque does not move its elements when it grows at the end, so this reference and the
        // pointer the component is given survive later calls.
        c_component_definition& definition =
            definitions.emplace_back(component_definition_builder(52).take());
        definition.engine_module_type = static_cast<std::int32_t>(kind);
        definition.engine_max_force = force;
        definition.engine_frictionless_force = 0.0f;
        for (std::uint32_t i = 0; i < voxels; ++i)
            definition.voxels.push_back(c_definition_voxel{});
        auto& owned = pieces.emplace_back(std::make_unique<c_scene_vehicle_component_modular_engine>());
        owned->set_definition(&definition);
        owned->bind_ports();
        owned->register_ports();
        return *owned;
    }

    // One tick of the cylinder (and its post-tick) at speed r and temperature t.
    void fire_once(float r, float t)
    {
        // Speed and temperature are written anew on each call, so repeated calls start from the
        // same values. Damage, fire and tank contents carry over from one call to the next.
        engine.rps = r;
        coolant.temp = t;
        c_vehicle_tick_context context = services.context();
        cylinder->simulate_tick(context);
        cylinder->post_tick(context);
    }
    // The throttles the intakes' inputs gave, as the islands' step hands them over.
    void set_throttles(float f, float g)
    {
        // The values stay until they are set again; a test that burns fuel calls this before
        // fire_once.
        coolant.fuel_throttle = f;
        coolant.air_throttle = g;
    }

    // Declared before the pieces, so the definitions are destroyed after the components that point
    // to them.
    std::deque<c_component_definition> definitions;
    std::deque<std::unique_ptr<c_scene_vehicle_component_modular_engine>> pieces;
    c_vehicle_engine_island engine;
    c_vehicle_coolant_island coolant;
    recording_vehicle_services services;
    // These four point into pieces, which owns the components.
    c_scene_vehicle_component_modular_engine* cylinder = nullptr;
    c_scene_vehicle_component_modular_engine* fuel = nullptr;
    c_scene_vehicle_component_modular_engine* air = nullptr;
    c_scene_vehicle_component_modular_engine* exhaust = nullptr;
};

// The throttles alone would give 6.25 x 1 / 0.5 = 12.5, so a ratio of 14 can come only from the
// endless-fuel setting.
TEST(ModularCylinder, EndlessFuelGivesTheExactRatioAndAFullExhaust)
{
    engine_bench bench;
    bench.services.settings.infinite_fuel = true;
    bench.set_throttles(0.5f, 1.0f);
    bench.fire_once(10.0f, 50.0f);
    EXPECT_FLOAT_EQ(bench.cylinder->air_fuel_ratio, 14.0f);
    // The fraction is the room the exhausts have left, not how full they are: 1 here with empty
    // exhausts, 0 in the test that fills one.
    EXPECT_EQ(bench.cylinder->exhaust_fraction, 1.0f);
    EXPECT_GT(bench.engine.rps, 10.0f);
    // Nothing taken from the intakes.
    EXPECT_EQ(bench.fuel->tank.vol(e_fluid_type::diesel), 1000.0f);
}

struct window_case
{
    const char* name;
    float temperature;
    float ratio;
    bool fires;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const window_case& c, std::ostream* out)
{
    *out << c.name;
}

class ModularCylinderWindow : public testing::TestWithParam<window_case>
{
};

// With air throttle 1 and no boost the ratio is 6.25 x 1.1 / fuel throttle (the boost of 10 at a
// port of pressure 0 gives 1.1 times the air).
TEST_P(ModularCylinderWindow, FiresOnlyInsideTheWindowOfItsTemperature)
{
    const window_case& c = GetParam();
    engine_bench bench;
    bench.air->boost = 10.0f;
    // The formula solved for the fuel throttle. A ratio of 12.02 needs 6.875 / 12.02 = 0.572, and
    // the richest case, 9.9, needs 0.694, so no case asks for a throttle above 1.
    bench.set_throttles(6.25f * 1.1f / c.ratio, 1.0f);
    bench.fire_once(10.0f, c.temperature);
    // The ratio is worked out whether or not the cylinder fires. The tolerance of 0.001 is well
    // below the 0.02 by which the nearest cases stand off a window edge.
    EXPECT_NEAR(bench.cylinder->air_fuel_ratio, c.ratio, 1e-3f);
    // Firing must show in three places together: crank speed, coolant heat and exhaust gas. A
    // misfire must leave the first two exactly as fire_once set them and the exhaust empty.
    EXPECT_EQ(bench.engine.rps > 10.0f, c.fires);
    EXPECT_EQ(bench.coolant.temp > c.temperature, c.fires);
    EXPECT_EQ(bench.exhaust->tank.vol(e_fluid_type::exhaust) > 0.0f, c.fires);
}

// The cases close in on each edge. At temperature 0 the window starts between 11.9 and 12.02 and
// ends between 15.98 and 16.1; at 100 it runs from about 10 to about 20, so heat widens it both
// ways.
const window_case k_window_cases[] = {
    {"ColdLowEnd", 0.0f, 12.02f, true},  {"ColdHighEnd", 0.0f, 15.98f, true},
    {"ColdTooRich", 0.0f, 11.9f, false}, {"ColdTooLean", 0.0f, 16.1f, false},
    {"HotLowEnd", 100.0f, 10.02f, true}, {"HotHighEnd", 100.0f, 19.98f, true},
    {"HotTooRich", 100.0f, 9.9f, false}, {"HotTooLean", 100.0f, 20.1f, false},
};

// The names become part of the test names, so they must be unique and made of letters and digits,
// without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ModularCylinderWindow, testing::ValuesIn(k_window_cases),
                         [](const testing::TestParamInfo<window_case>& info)
                         { return std::string(info.param.name); });

TEST(ModularCylinder, NothingBurnsTooFastTooSlowOrWithFullExhausts)
{
    // Apart from the speed, this is the setup of the endless-fuel test, which does fire at speed
    // 10. The speed alone stops the burn at 61 and at 1.5.
    for (const float r : {61.0f, 1.5f})
    {
        engine_bench bench;
        bench.services.settings.infinite_fuel = true;
        bench.set_throttles(0.5f, 1.0f);
        bench.fire_once(r, 50.0f);
        EXPECT_EQ(bench.engine.rps, r) << r;
        EXPECT_EQ(bench.coolant.temp, 50.0f) << r;
    }
    engine_bench full;
    full.exhaust->tank.vol(e_fluid_type::exhaust) = 1.0f;
    // Writing a volume through vol() does not touch the tank's total, so the total is worked out
    // again before the tick judges how full the exhaust is.
    full.exhaust->tank.recompute_total();
    // The ratio is 6.25 x 1.1 / 0.5 = 13.75, inside the windows tested at both 0 and 100, which
    // leaves the full exhaust as the reason nothing burns.
    full.air->boost = 10.0f;
    full.set_throttles(0.5f, 1.0f);
    full.fire_once(10.0f, 50.0f);
    EXPECT_EQ(full.cylinder->exhaust_fraction, 0.0f);
    EXPECT_EQ(full.engine.rps, 10.0f);
}

// The loss is not a straight line from 0 to 20: that would leave three quarters of the gain at
// damage 5, where half is expected.
TEST(ModularCylinder, DamageHalvesTheGainAndFromTwentyStopsIt)
{
    float gains[3] = {};
    const std::uint32_t levels[3] = {0, 5, 20};
    for (int i = 0; i < 3; ++i)
    {
        // A new bench for each level, so no speed, exhaust gas or damage passes from one run to
        // the next.
        engine_bench bench;
        bench.services.settings.infinite_fuel = true;
        bench.services.settings.engine_overheating = false;
        bench.cylinder->damage = levels[i];
        bench.set_throttles(0.5f, 1.0f);
        bench.fire_once(10.0f, 50.0f);
        gains[i] = bench.engine.rps - 10.0f;
    }
    EXPECT_GT(gains[0], 0.0f);
    // The gains are differences of two floats near 10 and carry rounding, so they are compared to
    // within a thousandth of the gain.
    EXPECT_NEAR(gains[1], gains[0] / 2.0f, gains[0] * 1e-3f);
    EXPECT_EQ(gains[2], 0.0f);
}

// Counts ticks at 120 degrees. The first tick damages, the next 299 do not, and the 301st brings
// damage 2 and the fire. The component event is sent with the first damage and not repeated with
// the second.
TEST(ModularCylinder, OverheatingDamagesOnceAtOnceThenEvery300TicksAndCatchesFireOnce)
{
    engine_bench bench;
    // The crank stands still, below the speed at which the cylinder fires, so the damage comes
    // from the coolant's heat and not from a burn.
    bench.fire_once(0.0f, 120.0f);
    EXPECT_EQ(bench.cylinder->damage, 1u);
    EXPECT_EQ(bench.services.component_events.size(), 1u);
    EXPECT_FALSE(bench.cylinder->fire);
    for (int t = 1; t < 300; ++t)
        bench.fire_once(0.0f, 120.0f);
    EXPECT_EQ(bench.cylinder->damage, 1u);
    bench.fire_once(0.0f, 120.0f);
    EXPECT_EQ(bench.cylinder->damage, 2u);
    EXPECT_TRUE(bench.cylinder->fire);
    EXPECT_EQ(bench.services.particles.size(), 1u);
    for (int t = 0; t < 10; ++t)
        bench.fire_once(0.0f, 120.0f);
    EXPECT_EQ(bench.services.particles.size(), 1u) << "fire is set once";
    EXPECT_EQ(bench.services.component_events.size(), 1u);

    // Without either setting the heat harms nothing.
    engine_bench safe;
    // Overheating stays switched on here; turning vehicle damage off is enough by itself. The 400
    // ticks go past the 300-tick wait, so a delayed first hit would show too.
    safe.services.settings.vehicle_damage = false;
    for (int t = 0; t < 400; ++t)
        safe.fire_once(0.0f, 120.0f);
    EXPECT_EQ(safe.cylinder->damage, 0u);
    EXPECT_FALSE(safe.cylinder->fire);
    EXPECT_EQ(safe.services.component_events.size(), 0u);
}

// Compares boost 100 with boost 0 at the same throttles. The doubled air makes the ratio 6.25 x 2
// / 0.5 = 25, leaner than the windows tested, so the intake is drained without regard to whether
// the mixture burns.
TEST(ModularCylinder, AnAirIntakeAtPressure90TakesTwiceTheAir)
{
    float air[2] = {};
    const float boosts[2] = {0.0f, 100.0f};
    for (int i = 0; i < 2; ++i)
    {
        engine_bench bench;
        bench.air->boost = boosts[i];
        bench.set_throttles(0.5f, 1.0f);
        bench.fire_once(10.0f, 50.0f);
        air[i] = 1000.0f - bench.air->tank.vol(e_fluid_type::air);
    }
    EXPECT_GT(air[0], 0.0f);
    EXPECT_NEAR(air[1], 2.0f * air[0], air[0] * 1e-3f);
}

// An alternator and a starter on a belt of the bench's crank, the alternator on a store.
class ModularBelt : public testing::Test
{
protected:
    // The alternator is added after the bench has linked its own pieces, so it gets its engine
    // island here. Its power goes through the electric node to the network and on to the network's
    // store.
    void SetUp() override
    {
        alternator = &bench.piece(mk::alternator, 1, 10.0f);
        alternator->definition->electric_magnitude = 1.0f;
        alternator->definition->force_emitter_max_force = 20.0f;
        alternator->engine_island = &bench.engine;
        alternator->input_f32.value = 1.0f;
        network.store = &store;
        alternator->electric.network = &network;
        bench.engine.rps = 40.0f;
    }
    // Unlike fire_once this leaves the crank's speed alone, so what the belt takes adds up over
    // repeated ticks.
    void tick_alternator()
    {
        c_vehicle_tick_context context = bench.services.context();
        alternator->simulate_tick(context);
    }

    engine_bench bench;
    c_scene_vehicle_component_modular_engine* alternator = nullptr;
    c_vehicle_charge_store store;
    c_vehicle_link_network network;
};

TEST_F(ModularBelt, AFullStoreStaysFullAndADamagedAlternatorStillCouples)
{
    store.capacity = 10.0f;
    // Only 0.01 of room is left, so a hundred charging ticks would overshoot if the charge were
    // not held at the capacity.
    store.charge = 9.99f;
    for (int t = 0; t < 100; ++t)
        tick_alternator();
    EXPECT_EQ(store.charge, 10.0f) << "charged to its capacity, never past it";
    EXPECT_LT(bench.engine.rps, 40.0f) << "the belt takes speed from the crank";

    // Half empty again, so an unchanged charge means no power was made and not that the store was
    // full.
    store.charge = 5.0f;
    alternator->damage = 1;
    const float before = bench.engine.rps;
    // Puts the alternator back to rest while the crank still turns, so a single tick has a clear
    // speed difference to pull on.
    alternator->own_speed = 0.0f;
    tick_alternator();
    EXPECT_EQ(store.charge, 5.0f) << "no power when damaged";
    EXPECT_LT(bench.engine.rps, before) << "but it still couples";
}

struct alarm_case
{
    const char* name;
    float diesel;
    float water;
    float air;
    bool alarm;
};

TEST(ModularCoolant, TheAlarmJudgesTheLiquidByItsVolumes)
{
    // The last two rows hold no liquid at all, so there is no share of diesel to judge, and the
    // answer must be false.
    const alarm_case cases[] = {
        {"DieselInWater", 10.0f, 10.0f, 0.0f, true},
        {"WaterOnly", 0.0f, 20.0f, 0.0f, false},
        {"GasOnly", 0.0f, 0.0f, 5.0f, false},
        {"Empty", 0.0f, 0.0f, 0.0f, false},
    };
    for (const alarm_case& c : cases)
    {
        c_fluid_contents coolant;
        coolant.vol(e_fluid_type::diesel) = c.diesel;
        coolant.vol(e_fluid_type::fresh_water) = c.water;
        coolant.vol(e_fluid_type::air) = c.air;
        coolant.recompute_total();
        EXPECT_EQ(engine_coolant_alarm(coolant), c.alarm) << c.name;
    }
}

// Writes the piece as a child element of an XML archive and returns the text, or an empty string
// when the archive cannot hand its output over.
std::string written(c_scene_vehicle_component_modular_engine& piece, std::uint32_t flags)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { piece.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    if (!archive.copy_output(output))
        return {};
    return std::string(output.begin(), output.end());
}

// Flags 5 is 1 + 4, so the bit worth 4 is what lets the run-time keys out. input_state still has
// its default and stays out even with that bit set.
TEST(ModularRecord, RunTimeKeysOnlyWithTheFlagAndDefaultsLeftOut)
{
    engine_bench bench;
    c_scene_vehicle_component_modular_engine& clutch = bench.piece(mk::clutch);
    clutch.fire = true;
    EXPECT_EQ(written(clutch, 1).find("fire"), std::string::npos);
    const std::string text = written(clutch, 5);
    EXPECT_NE(text.find("fire=\"true\""), std::string::npos) << text;
    EXPECT_EQ(text.find("input_state"), std::string::npos) << text;
}

TEST(ModularRecord, HoverTextsByKind)
{
    engine_bench bench;
    // 12.4 must be shown as the whole number 12.
    bench.engine.rps = 12.4f;
    c_scene_vehicle_component_modular_engine& crank = bench.piece(mk::crankshaft);
    crank.engine_island = &bench.engine;
    // It sits on the same turning island as the crankshaft, so the missing RPS line comes from its
    // kind and not from a speed of zero.
    c_scene_vehicle_component_modular_engine& converter = bench.piece(mk::crankshaft_converter_medium);
    converter.engine_island = &bench.engine;
    c_scene_vehicle_component_modular_engine& jacket = bench.piece(mk::coolant_manifold);
    jacket.coolant_island = &bench.coolant;
    // The text shows ten times the stored volume: 0.42 x 10 = 4.2L.
    bench.coolant.coolant.vol(e_fluid_type::fresh_water) = 0.42f;
    bench.coolant.coolant.recompute_total();
    const vehicle_game_settings settings;
    EXPECT_NE(std::string(crank.format_value(0.0f, 0, settings).view()).find("\n12 RPS"), std::string::npos);
    EXPECT_EQ(std::string(converter.format_value(0.0f, 0, settings).view()).find("RPS"), std::string::npos);
    EXPECT_NE(std::string(jacket.format_value(0.0f, 0, settings).view()).find("\n4.2L\n"), std::string::npos);
    const std::string cylinder = std::string(bench.cylinder->format_value(0.0f, 0, settings).view());
    EXPECT_NE(cylinder.find("Air:Fuel Ratio"), std::string::npos) << cylinder;
    EXPECT_NE(cylinder.find("Manifold 20C"), std::string::npos) << cylinder;
}

TEST(ModularRecord, ACrankTrainWithoutCylindersBindsOnlyTheStarterSound)
{
    engine_bench bench;
    c_scene_vehicle_component_modular_engine& crank = bench.piece(mk::crankshaft);
    // Both sounds are put in the definition, so the engine sound stays unbound for want of
    // cylinders and not for want of an entry.
    for (const char* name : {"engine", "starter"})
    {
        sfx_data entry;
        entry.name = vx_string(name);
        crank.definition->sfx_datas.push_back(std::move(entry));
    }
    // A separate island with no cylinder listed. The sounds are bound on the island and not on the
    // crank, which is why the checks read them from here, also after the unbind.
    c_vehicle_engine_island lone;
    crank.engine_island = &lone;
    c_named_part_context audio;
    crank.bind_named_parts(audio);
    EXPECT_FALSE(lone.engine_sound.is_bound());
    EXPECT_TRUE(lone.starter_sound.is_bound());
    crank.unbind_named_parts();
    EXPECT_FALSE(lone.starter_sound.is_bound());
}

// A tool of the kind, on a store of the charge, switched on.
struct tool_fixture
{
    // The nodes must be in the definition before the ports are bound from it. Without the electric
    // node the tool is left off the network altogether.
    explicit tool_fixture(std::int32_t kind, bool electric_node = true)
    {
        component_definition_builder builder(58);
        builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off);
        if (electric_node)
            builder.logic_node({}, e_logic_node_mode::input, e_logic_node_type::electric);
        definition = builder.take();
        definition.tool_type = kind;
        tool.set_definition(&definition);
        tool.bind_ports();
        tool.register_ports();
        tool.input_on_off.value = true;
        store.capacity = 100.0f;
        store.charge = 50.0f;
        network.store = &store;
        if (electric_node)
        {
            tool.electric.network = &network;
            // No network step runs in these tests, so the fraction is written by hand to match the
            // store, 50 / 100.
            tool.electric.charge_fraction = 0.5f;
        }
    }
    // Whether each of `ticks` ticks left the record active.
    std::string run(int ticks)
    {
        std::string active;
        for (int t = 0; t < ticks; ++t)
        {
            c_vehicle_tick_context context = services.context();
            tool.simulate_tick(context);
            // The record is read after the tick, which has made it by then even for a tool that
            // may not run.
            active += tool.record->wanted ? '1' : '0';
        }
        return active;
    }

    c_component_definition definition;
    c_scene_vehicle_component_tool tool;
    c_vehicle_charge_store store;
    c_vehicle_link_network network;
    recording_vehicle_services services;
};

TEST(Tool, ActiveOnlyWhenOnPoweredAndWhole)
{
    tool_fixture interact(1);
    EXPECT_EQ(interact.run(5), "11111") << "an interact tool stays active while on";
    ASSERT_EQ(interact.services.tool_records.size(), 1u) << "one record for its life";
    EXPECT_EQ(interact.services.tool_records[0].get(), interact.tool.record.get());

    tool_fixture repair(0);
    // The repair tool works in pulses: active on tick 1, idle for 60, active again on tick 62 and
    // idle on tick 63, so a pulse comes every 61 ticks.
    EXPECT_EQ(repair.run(63).substr(0, 63), "1" + std::string(60, '0') + "10");

    tool_fixture unpowered(1);
    // The store still holds 50; the tool goes by the fraction at its own node.
    unpowered.tool.electric.charge_fraction = 0.0f;
    EXPECT_EQ(unpowered.run(3), "000");

    tool_fixture damaged(1);
    damaged.tool.damage = 1;
    EXPECT_EQ(damaged.run(3), "000");

    tool_fixture wireless(1, false);
    EXPECT_EQ(wireless.run(2), "00");
    // Switched on while the same tool is already running, so the setting has to be read on each
    // tick and not once at the start.
    wireless.services.settings.infinite_batteries = true;
    EXPECT_EQ(wireless.run(2), "11") << "unless batteries are endless";
}

TEST(Tool, TheSegmentLiesAlongTheLocalYAxis)
{
    tool_fixture interact(1);
    // Set before the tick because the tick works out the segment: at y = 4 it runs from 1.25 to
    // 2.0, which is 0.75 long.
    interact.tool.voxel_position = {0, 4, 0};
    interact.run(1);
    EXPECT_DOUBLE_EQ(interact.tool.segment_start.y, 1.25);
    EXPECT_DOUBLE_EQ(interact.tool.segment_end.y, 2.0);
    EXPECT_DOUBLE_EQ(interact.tool.record->start.y, 1.25);
    EXPECT_EQ(interact.tool.record->action, 1);
}

} // namespace
