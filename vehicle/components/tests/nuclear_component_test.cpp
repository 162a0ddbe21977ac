// The reactor parts: the fuel rod's own reaction, heat and harm, the assembly's drive of a joined
// rod from its neighbours and its cooling, the control rod's stroke, the record's guards, the join
// and its release on the real physics scene.

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using nuclear = c_scene_vehicle_component_nuclear;
using m = e_logic_node_mode;
using t = e_logic_node_type;

// Builds a one-by-four part stacked along y, the same direction as its connector axis. The join
// tests rely on these axes: a half turn about the up direction x sends y to -y, and a quarter turn
// about y sets two up directions at right angles. Mirror 0 leaves the part unmirrored.
c_component_definition reactor_definition(e_nuclear_kind kind, std::uint8_t mirror = 0)
{
    component_definition_builder builder(54);
    builder.file_name("reactor_test")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Temperature")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Spare")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Release")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Insert");
    c_component_definition definition = builder.take();
    definition.nuclear_component_type = static_cast<std::int32_t>(kind);
    definition.mirror_flags = mirror;
    definition.connector_axis = {0.0f, 1.0f, 0.0f};
    definition.connector_up = {1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        definition.voxels.push_back(c_definition_voxel{}).position = {0, i, 0};
    return definition;
}

// The three kinds' definitions and parts made from them.
struct reactor_parts
{
    // Fills the array in enum order, so a kind's numeric value is its index; make() relies on
    // that.
    reactor_parts()
    {
        for (std::uint32_t i = 0; i < 3; ++i)
            definitions[i] = reactor_definition(static_cast<e_nuclear_kind>(i));
    }
    // Makes a part that is ready to tick: definition first, then the ports are bound and
    // registered. The returned reference stays good when later calls grow the vector, because the
    // vector moves the owning pointers and not the parts.
    nuclear& make(e_nuclear_kind kind)
    {
        auto& part = *parts.emplace_back(std::make_unique<nuclear>());
        // The part gets a pointer into this object's own array, so a reactor_parts must stay where
        // it is while its parts live.
        part.set_definition(&definitions[static_cast<std::uint32_t>(kind)]);
        part.bind_ports();
        part.register_ports();
        return part;
    }
    // An assembly holding a rod with the given reaction and fuel.
    nuclear& seated(float react, float fuel = 1.0f)
    {
        nuclear& assembly = make(e_nuclear_kind::assembly);
        nuclear& rod = make(e_nuclear_kind::fuel_rod);
        assembly.partner = &rod;
        rod.partner = &assembly;
        rod.react = react;
        // Both levels start equal, so a neighbour reading react and the rod's own next step begin
        // from the same value.
        rod.react_next = react;
        rod.fuel_factor = fuel;
        return assembly;
    }
    // Runs one tick on a single part. The context is built anew on each call, so a setting changed
    // in services between two calls takes effect at the next one. Compartments are not set here;
    // the cooling test builds its own context for that.
    void tick(nuclear& part)
    {
        c_vehicle_tick_context context = services.context();
        context.settings = services.settings;
        context.game_tick = tick_count;
        part.simulate_tick(context);
    }
    // Runs the second half of a tick, where a joined rod's react takes over react_next. Tests with
    // several linked parts call it after all of them have ticked.
    void post(nuclear& part)
    {
        c_vehicle_tick_context context = services.context();
        context.settings = services.settings;
        part.post_tick(context);
    }

    // Must outlive the parts, which point into it. Being declared first, it is destroyed after
    // them.
    std::array<c_component_definition, 3> definitions;
    std::vector<std::unique_ptr<nuclear>> parts;
    recording_vehicle_services services;
    // Handed to the parts as the game tick. tick() does not advance it, so it stays 0 unless a
    // test counts it up itself.
    std::uint32_t tick_count = 0;
};

// Links one way: the assembly sees the neighbour, but the neighbour gets no link back. A
// neighbour's own reaction is therefore not driven by the assembly under test.
void link(nuclear& assembly, std::uint32_t slot, nuclear& neighbour)
{
    assembly.links[slot].linked_component = &neighbour;
}

} // namespace

TEST(NuclearReactor, UnjoinedRodSettlesAtItsOwnLevelAboveTheAmbient)
{
    reactor_parts f;
    nuclear& rod = f.make(e_nuclear_kind::fuel_rod);
    rod.fuel_factor = 1.0f;
    f.services.temperature = 20.0f;
    // No post() runs here, so the check on react below also shows that an unjoined rod carries its
    // level forward within simulate_tick.
    for (f.tick_count = 0; f.tick_count < 15000; ++f.tick_count)
        f.tick(rod);
    // By now the level has stopped changing from tick to tick, which is why react, one tick
    // behind, can be compared with react_next.
    EXPECT_NEAR(rod.react_next, 0.05f, 0.001f);
    EXPECT_NEAR(rod.temp, 25.0f, 0.2f);
    EXPECT_FLOAT_EQ(rod.react, rod.react_next / 0.999f * 0.999f)
        << "react holds the level of the tick before";
    EXPECT_FLOAT_EQ(rod.output_measure_2.value, 0.0f);
}

// Checks one assembly tick against hand-worked values. The excess shrinks first, then the level
// moves 0.2 % of the way to the neighbours' sum, then control rods cut what lies above 0.1, 1 %
// for each full rod.
TEST(NuclearReactor, AssemblyDrivesItsRodFromNeighboursAndControlRods)
{
    struct drive_case
    {
        const char* name;
        std::array<float, 4> neighbours; // reaction of a neighbour's rod; below 0: a control rod
        float start;
        // The rod's react_next after one tick. First case: the excess is 0 and the sum 10, so 0.1
        // becomes 10 - 9.9 * 0.998 = 0.1198. Second case: 5.1 becomes 5.0848 without the rods, and
        // 4.9848 * 0.96 + 0.1 = 4.8854 with them. Third case: the sum is 160, so 49.9501 would be
        // pulled to 50.17 and ends at 50; pulling toward a sum already cut to 50 would give 49.95
        // and fail.
        float expected;
    };
    // Excess over the fuel's own level 0.1 is e; one tick without neighbours: (e 0.999 + 0.1) 0.998.
    const std::vector<drive_case> cases{
        {"four reacting neighbours pull toward their sum",
         {2.0f, 2.0f, 3.0f, 3.0f},
         0.1f,
         (0.1f - 10.0f) * 0.998f + 10.0f},
        {"four full control rods cut the excess by 4 %",
         {-1.0f, -1.0f, -1.0f, -1.0f},
         5.1f,
         (1.0f - 0.04f) * (((5.0f * 0.999f + 0.1f) * 0.998f) - 0.1f) + 0.1f},
        {"the sum is held to 50", {40.0f, 40.0f, 40.0f, 40.0f}, 50.0f, 50.0f},
    };
    for (const drive_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        reactor_parts f;
        nuclear& assembly = f.seated(c.start);
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            if (c.neighbours[i] < 0.0f)
            {
                nuclear& control = f.make(e_nuclear_kind::control_rod);
                // Set directly, because the control rod is not ticked here and so would not move
                // toward its input.
                control.insert = 1.0f;
                link(assembly, i, control);
            }
            else
                link(assembly, i, f.seated(c.neighbours[i]));
        }
        // Just the assembly ticks. The change in its rod's react_next therefore comes from the
        // assembly's drive and not from the rod's own step.
        f.tick(assembly);
        EXPECT_NEAR(assembly.partner->react_next, c.expected, 1e-4f);
        EXPECT_FLOAT_EQ(assembly.partner->react, c.start) << "react moves only in post_tick";
        f.post(assembly);
        EXPECT_FLOAT_EQ(assembly.partner->react, assembly.partner->react_next);
    }
}

TEST(NuclearReactor, JoinedReactionDoesNotDependOnTickOrder)
{
    // One assembly beside a reacting one and a half-inserted control rod; the rod's own step runs
    // before the assembly's in one run and after it in the other.
    const auto run = [](bool rod_first)
    {
        reactor_parts f;
        nuclear& assembly = f.seated(0.0f);
        nuclear& rod = *assembly.partner;
        nuclear& other = f.seated(3.0f);
        nuclear& control = f.make(e_nuclear_kind::control_rod);
        // Here the rod is moved through its input and its own ticks. At 200 ticks for a full
        // stroke it needs about 100 to reach one half, so the run covers both a moving and a
        // resting control rod.
        control.number_input.value = 0.5f;
        link(assembly, 0, other);
        link(assembly, 1, control);
        // A difference caused by the order would build up over 600 ticks and show in the final
        // comparison.
        for (f.tick_count = 0; f.tick_count < 600; ++f.tick_count)
        {
            if (rod_first)
                f.tick(rod);
            f.tick(assembly);
            f.tick(other);
            f.tick(control);
            if (!rod_first)
                f.tick(rod);
            // Kept apart from the tick pass: during that pass parts read the react of the tick
            // before, whichever ran first. Posting inside it would let later parts see newer
            // levels than earlier ones.
            for (nuclear* part : {&assembly, &rod, &other, &control})
                f.post(*part);
        }
        return rod.react_next;
    };
    const float first = run(true);
    const float last = run(false);
    // The fuel's own level is 0.1, and without a neighbour a rod started at 0 stays below it, so
    // passing it takes the pull of the other assembly.
    EXPECT_GT(first, 0.1f) << "the neighbour pulls the rod up";
    EXPECT_NEAR(first, last, 1e-6f);
}

// Damage and leaking happen under every combination of settings. The damage event needs
// vehicle_damage, while fire, explosion and noise need both settings together.
TEST(NuclearReactor, OverheatedRodMeltsDownAndBurnsOnlyWithBothSettings)
{
    struct harm_case
    {
        bool overheating;
        bool damage;
        bool burns;
    };
    for (const harm_case c : {harm_case{false, false, false}, harm_case{true, false, false},
                              harm_case{false, true, false}, harm_case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.overheating << c.damage);
        reactor_parts f;
        f.services.settings.engine_overheating = c.overheating;
        f.services.settings.vehicle_damage = c.damage;
        nuclear& rod = f.make(e_nuclear_kind::fuel_rod);
        rod.fuel_factor = 1.0f;
        // 601 rounds give i the values 0 to 600, just enough for the third damage step. The game
        // tick stays 0 throughout, so the spacing of 300 comes from the part's own counting.
        for (std::uint32_t i = 0; i < 601; ++i)
        {
            // Reset before each tick so that heat lost on the way cannot end the overheating.
            rod.temp = 2000.0f;
            f.tick(rod);
            f.post(rod);
        }
        EXPECT_EQ(rod.damage, 3u) << "ticks 0, 300 and 600";
        EXPECT_EQ(rod.fire, c.burns);
        std::uint32_t explosions = 0;
        // Other particle kinds may be recorded as well, so kind 14 is counted alone. One is
        // expected over the whole run, not one for each damage step.
        for (const recorded_particle& particle : f.services.particles)
            explosions += particle.kind == 14 ? 1 : 0;
        EXPECT_EQ(explosions, c.burns ? 1u : 0u);
        EXPECT_EQ(f.services.noise_sources.size(), c.burns ? 1u : 0u);
        EXPECT_FALSE(f.services.contamination.empty()) << "a damaged rod leaks";
        EXPECT_EQ(f.services.component_events.size(), c.damage ? 1u : 0u);
        // Repairing the rod also puts its fire out.
        rod.set_damage(0);
        EXPECT_FALSE(rod.fire);
    }
}

// Follows the sources from creation to release. The services keep weak references, so an expired
// entry means that the rod itself has let the source go.
TEST(NuclearReactor, RodHoldsOneHeatAndOneRadiationSourceUntilItsReactionDies)
{
    reactor_parts f;
    nuclear& rod = f.make(e_nuclear_kind::fuel_rod);
    // Without fuel there is nothing to hold the reaction up, so it dies away from 0.01.
    rod.fuel_factor = 0.0f;
    rod.react_next = 0.01f;
    rod.temp = 300.0f;
    f.tick(rod);
    // The second tick must reuse the sources of the first; the counts below would otherwise be 2.
    f.tick(rod);
    ASSERT_EQ(f.services.heat_sources.size(), 1u);
    ASSERT_EQ(f.services.radiation_sources.size(), 1u);
    // The lock shares ownership, so the heat source stays alive to the end of the test. Expiry is
    // therefore checked on the radiation source alone.
    auto heat = std::static_pointer_cast<recorded_heat_source>(f.services.heat_sources[0].lock());
    ASSERT_NE(heat, nullptr);
    EXPECT_EQ(heat->kind, 0);
    // At 300 degrees this is (300 - 50) * 0.25 = 62.5; the tolerance leaves room for the rod's
    // temperature moving within a tick.
    EXPECT_NEAR(heat->temperature, (rod.temp - 50.0f) * 0.25f, 0.5f);
    int ticks = 0;
    // The limit of 10000 turns a source that is never released into a failed check instead of an
    // endless loop.
    while (!f.services.radiation_sources[0].expired() && ticks < 10000)
    {
        f.tick(rod);
        ++ticks;
    }
    EXPECT_TRUE(f.services.radiation_sources[0].expired());
    EXPECT_LE(rod.react_next, 0.001f);
    EXPECT_GT(rod.react_next, 0.0009f) << "released at the first tick at or below 0.001";
    // Unchanged counts show that no source was replaced by a new one on the way down.
    EXPECT_EQ(f.services.heat_sources.size(), 1u);
    EXPECT_EQ(f.services.radiation_sources.size(), 1u);
}

TEST(NuclearReactor, AssemblyCoolsItsRodOnlyInACompartmentHoldingWater)
{
    struct cooling_case
    {
        const char* name;
        bool in_compartment;
        float water;
        bool cools;
    };
    const std::vector<cooling_case> cases{
        {"outside any compartment", false, 50.0f, false},
        {"one unit of water", true, 1.0f, false},
        {"a flooded room", true, 50.0f, true},
    };
    for (const cooling_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        reactor_parts f;
        nuclear& assembly = f.seated(0.05f);
        nuclear& rod = *assembly.partner;
        rod.temp = 400.0f;
        c_vehicle_compartment_set set;
        // The set owns the room; the reference points at the owned object and is valid as long as
        // the set is.
        c_vehicle_compartment& room = *set.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        room.volume = 100.0f;
        room.contents.vol(e_fluid_type::fresh_water) = c.water;
        // The volume above was written straight into the contents, so the total has to be brought
        // in line with it before use.
        room.contents.recompute_total();
        room.contents.temp = 20.0f;
        room.bottom_height = -10.0f;
        room.top_height = 10.0f;
        room.fill = 0.9f;
        // Taken after the room is filled, so that the snapshot holds this case's water.
        set.take_water_snapshot();
        if (c.in_compartment)
        {
            // Index and pointer are set together and must name the same room; in the first case
            // both keep their defaults, although the set still holds a flooded room.
            assembly.compartment_index = 0;
            assembly.compartment = &room;
        }
        c_vehicle_tick_context context = f.services.context();
        context.compartments = &set;
        assembly.simulate_tick(context);
        // The rod itself is not ticked, so its temperature can fall only through the assembly's
        // cooling. Heat and radiation must arrive in the water in the same cases in which the rod
        // cools.
        EXPECT_EQ(rod.temp < 400.0f, c.cools);
        EXPECT_EQ(room.contents.temp > 20.0f, c.cools);
        EXPECT_EQ(room.contents.rad > 0.0f, c.cools);
        // The assembly reports its rod's temperature as it stands after cooling, not as it was at
        // the start of the tick.
        EXPECT_FLOAT_EQ(assembly.output_measure.value, rod.temp);
        EXPECT_FLOAT_EQ(assembly.output_measure_2.value, 0.0f);
    }
}

TEST(NuclearReactor, ControlRodStrokesOverTwoHundredTicksAndFreezesWhenDamaged)
{
    reactor_parts f;
    nuclear& control = f.make(e_nuclear_kind::control_rod);
    // A demand beyond the range counts as 1, as the end position below shows.
    control.number_input.value = 7.0f;
    // At 1/200 a tick, 199 ticks reach about 0.995, and the next one completes the stroke.
    for (int i = 0; i < 199; ++i)
        f.tick(control);
    EXPECT_LT(control.insert, 1.0f);
    f.tick(control);
    // Adding up 200 small steps leaves a rounding error, hence the tolerance. One further tick
    // must land on exactly 1, which the plain equality after it checks.
    EXPECT_NEAR(control.insert, 1.0f, 1e-5f);
    f.tick(control);
    EXPECT_EQ(control.insert, 1.0f);
    EXPECT_EQ(control.output_measure.value, 1.0f);
    control.set_damage(1);
    control.number_input.value = 0.0f;
    // An undamaged rod would have moved to about 0.995 in this tick.
    f.tick(control);
    EXPECT_FLOAT_EQ(control.insert, 1.0f);

    // A released assembly stops accepting a rod.
    nuclear& assembly = f.make(e_nuclear_kind::assembly);
    // This input is the node labelled "Release" in the test definition.
    assembly.on_off_input.value = true;
    f.tick(assembly);
    EXPECT_FALSE(assembly.accepts_rod);
    EXPECT_EQ(assembly.get_coupling_count(), 4u);
    EXPECT_EQ(f.make(e_nuclear_kind::fuel_rod).get_coupling_count(), 0u);
}

TEST(NuclearReactor, HoverTextAndErrorsByKind)
{
    reactor_parts f;
    nuclear& rod = f.make(e_nuclear_kind::fuel_rod);
    rod.fuel_factor = 0.5f;
    nuclear& assembly = f.make(e_nuclear_kind::assembly);
    const vehicle_game_settings settings;
    // The fuel line needs both a fuel rod and a second argument of 2; the two checks further down
    // each change one of these and expect no fuel text.
    const std::string rod_text(rod.format_value(0.0f, 2, settings).view());
    EXPECT_NE(rod_text.find("Fuel"), std::string::npos) << rod_text;
    EXPECT_NE(rod_text.find("0.500000"), std::string::npos) << rod_text;
    EXPECT_EQ(std::string(rod.format_value(0.0f, 1, settings).view()).find("Fuel"), std::string::npos);
    EXPECT_EQ(std::string(assembly.format_value(0.0f, 2, settings).view()).find("Fuel"), std::string::npos);
    // Both inputs of the test definition are unwired.
    EXPECT_TRUE(assembly.has_error());
    // One line for each unwired input; the two outputs are unwired too but add nothing.
    EXPECT_EQ(std::string(assembly.error_lines().view()), "Input not connected\nInput not connected");
    assembly.on_off_input.editor_connected = 1;
    assembly.number_input.editor_connected = 1;
    EXPECT_FALSE(assembly.has_error());
    EXPECT_TRUE(std::string(assembly.error_lines().view()).empty());
}

// Checks what reading does with bad numbers, then writes the guarded result in both formats and
// reads it back into new parts.
TEST(NuclearReactor, RecordReadsGuardedValuesAndRoundTrips)
{
    struct record_case
    {
        const char* attributes;
        float temp;
        float react_next;
        float insert;
        float fuel;
    };
    // Values that are not finite fall back to a default, not to the nearest limit: an infinite
    // react_next gives 0 and not 50. Finite ones are held to 0 to 50 for react_next and 0 to 1 for
    // insert and fuel_factor, so 80 becomes 50 and -1 becomes 0.
    const std::vector<record_case> cases{
        {R"(temp="nan" react_next="inf" insert="-inf" fuel_factor="nan")", 20.0f, 0.0f, 0.0f, 0.0f},
        {R"(temp="700" react_next="80" insert="3" fuel_factor="2" fire="1")", 700.0f, 50.0f, 1.0f, 1.0f},
        {R"(temp="30" react_next="-1" insert="0.5" fuel_factor="0.25")", 30.0f, 0.0f, 0.5f, 0.25f},
    };
    // Reads one part from the child element "c", the same name that the writing side uses. The
    // result is false when the reader ran past the end of its input.
    const auto read = [](e_archive_mode mode, const vx_array<std::uint8_t>& input, nuclear& part)
    {
        vx_archive archive(mode, false);
        EXPECT_TRUE(archive.load_input(input));
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element) { part.serialise(5u, archive, element); });
        return !archive.overrun();
    };
    for (const record_case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        reactor_parts f;
        nuclear& rod = f.make(e_nuclear_kind::fuel_rod);
        ASSERT_TRUE(read(e_archive_mode::xml,
                         component_test::bytes_of(std::string("<c ") + c.attributes + "/>"), rod));
        EXPECT_FLOAT_EQ(rod.temp, c.temp);
        EXPECT_FLOAT_EQ(rod.react_next, c.react_next);
        EXPECT_FLOAT_EQ(rod.insert, c.insert);
        EXPECT_FLOAT_EQ(rod.fuel_factor, c.fuel);
        for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
        {
            vx_archive archive(mode, true);
            archive.serialise_child(
                archive.root(), "c", [&](vx_xml_node* element) { rod.serialise(5u, archive, element); },
                false);
            vx_array<std::uint8_t> output;
            ASSERT_TRUE(archive.copy_output(output));
            // A new part for each format, so no value can be left over from an earlier read. Its
            // fields must equal the source's exactly, without the tolerance used above.
            nuclear& copy = f.make(e_nuclear_kind::fuel_rod);
            ASSERT_TRUE(read(mode, output, copy));
            EXPECT_EQ(copy.temp, rod.temp);
            EXPECT_EQ(copy.react_next, rod.react_next);
            EXPECT_EQ(copy.insert, rod.insert);
            EXPECT_EQ(copy.fuel_factor, rod.fuel_factor);
            EXPECT_EQ(copy.fire, rod.fire);
        }
    }
}

// The records fuzz target reads the three kinds as kinds 16 to 18; with MV_WRITE_FUZZ_SEEDS set
// their seeds are written afresh.
TEST(NuclearReactor, FuzzSeedsReadBackWhole)
{
    // The presence of the variable decides, not its value. Without it the test still does the full
    // round trip and leaves the files alone.
    const bool write_seeds = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;
    // In the enum's order, since the same index picks the kind and the file name.
    const char* names[] = {"nuclear_assembly", "nuclear_fuel_rod", "nuclear_control_rod"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        reactor_parts f;
        nuclear& part = f.make(static_cast<e_nuclear_kind>(i));
        part.temp = 340.0f;
        part.react = 0.2f;
        part.react_next = 0.25f;
        part.insert = 0.5f;
        part.fuel_factor = 0.75f;
        // Index 1 is the fuel rod, so its record alone carries a fire.
        part.fire = i == 1;
        part.output_measure.value = 12.0f;
        vx_archive archive(e_archive_mode::binary, true);
        // Written at the root with no child element around it, and read back the same way, so the
        // record holds the part's fields alone.
        part.serialise(5u, archive, archive.root());
        vx_array<std::uint8_t> record;
        ASSERT_TRUE(archive.copy_output(record));
        nuclear& copy = f.make(static_cast<e_nuclear_kind>(i));
        vx_archive reader(e_archive_mode::binary, false);
        ASSERT_TRUE(reader.load_input(record));
        copy.serialise(5u, reader, reader.root());
        EXPECT_FALSE(reader.overrun());
        EXPECT_EQ(copy.react_next, part.react_next);
        EXPECT_EQ(copy.fire, part.fire);
        if (write_seeds)
        {
            std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" +
                                   names[i] + ".bin",
                               std::ios::binary);
            // Two bytes go before the record. The kind sits above the low two bits: (16 << 2) | 3
            // = 67 for the assembly, 71 for the fuel rod and 75 for the control rod. The second
            // byte repeats the 5 passed to serialise.
            seed.put(static_cast<char>(((16 + i) << 2) | 3)).put(static_cast<char>(5));
            seed.write(reinterpret_cast<const char*>(record.data()),
                       static_cast<std::streamsize>(record.size()));
        }
    }
}

namespace
{

// Two boxes without gravity: an assembly on A and a rod on B.
struct join_rig
{
    explicit join_rig(std::uint8_t mirror_a = 0, std::uint8_t mirror_b = 0)
        : definition_a(reactor_definition(e_nuclear_kind::assembly, mirror_a)),
          definition_b(reactor_definition(e_nuclear_kind::fuel_rod, mirror_b))
    {
        scene.init_world();
        body_a = scene.create_box({0.0, 10.0, 0.0}, {0.1f, 0.1f, 0.1f}, 50.0f, 0, 0, false, true);
        body_b = scene.create_box({0.0, 10.5, 0.0}, {0.1f, 0.1f, 0.1f}, 50.0f, 0, 0, false, true);
        for (auto [part, definition] : {std::pair{&a, &definition_a}, std::pair{&b, &definition_b}})
        {
            part->set_definition(definition);
            part->bind_ports();
            part->register_ports();
        }
        // The scene works through a queue, so the new bodies are processed here, before a test
        // joins them.
        scene.execute_events();
    }
    ~join_rig()
    {
        // Releasing the assembly also clears the rod's side of the pair, so b needs no release of
        // its own. A test that has already released the pair can still pass through here.
        a.release(&scene);
        scene.execute_events();
    }
    void join(bool authority = true)
    {
        // The assembly is the one that attaches, and the rod is passed in. The queue is run at
        // once so that callers can look at the finished constraint.
        a.attach(&scene, body_a, {}, b, body_b, {}, authority);
        scene.execute_events();
    }

    c_component_definition definition_a;
    c_component_definition definition_b;
    nuclear a;
    nuclear b;
    vx_physics_scene scene;
    vx_physics_scene_object* body_a = nullptr;
    vx_physics_scene_object* body_b = nullptr;
};

} // namespace

// Both sides learn of each other with or without authority, but the joint exists only with it.
// Without authority the two constraint pointers are equal because both are null.
TEST(NuclearJoin, LinksBothAndJoinsOnlyOnTheAuthority)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority);
        join_rig rig;
        rig.join(authority);
        EXPECT_EQ(rig.a.partner, &rig.b);
        EXPECT_EQ(rig.b.partner, &rig.a);
        EXPECT_EQ(rig.a.pair_constraint != nullptr, authority);
        EXPECT_EQ(rig.b.pair_constraint, rig.a.pair_constraint);
        // The queue is not run after this, so the destroy command is still there to be counted.
        rig.a.release(&rig.scene);
        EXPECT_EQ(rig.a.partner, nullptr);
        EXPECT_EQ(rig.b.partner, nullptr);
        EXPECT_EQ(rig.b.pair_constraint, nullptr);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_fixed>(rig.scene),
                  authority ? 1u : 0u);
        // Releasing from the other side finds the link already gone and must not queue a second
        // destroy command.
        rig.b.release(&rig.scene);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_fixed>(rig.scene),
                  authority ? 1u : 0u)
            << "the joint goes once";
    }
}

TEST(NuclearJoin, LinkedComponentAttachesNothing)
{
    join_rig rig;
    reactor_parts f;
    nuclear& other_rod = f.make(e_nuclear_kind::fuel_rod);
    // Makes the assembly taken before the join is tried, so attach has to leave the free rod b
    // untouched.
    rig.a.partner = &other_rod;
    other_rod.partner = &rig.a;
    rig.join();
    EXPECT_EQ(rig.b.partner, nullptr);
    EXPECT_EQ(rig.a.pair_constraint, nullptr);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_constraint_fixed>(rig.scene), 0u);
    // Needed before the scope ends: f is destroyed before rig, and the rig's destructor releases
    // a, which would otherwise still point at the destroyed other_rod.
    rig.a.partner = nullptr;
}

TEST(NuclearJoin, MirroredDefinitionsSeatWithOrWithoutTheHalfTurn)
{
    struct mirror_case
    {
        const char* name;
        std::uint8_t a;
        std::uint8_t b;
        // True when both flags agree. A single mirror in y already reverses the connector's
        // direction, so the half turn is left out; two mirrors cancel and bring it back.
        bool half_turn;
    };
    const std::vector<mirror_case> cases{
        {"neither mirrored", 0, 0, true},
        {"both mirrored in y", 2, 2, true},
        {"one mirrored in y", 2, 0, false},
        {"the other mirrored in y", 0, 2, false},
    };
    for (const mirror_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        join_rig rig(c.a, c.b);
        rig.join();
        ASSERT_NE(rig.a.pair_constraint, nullptr);
        // The seating is read from the constraint's frame on the rod, so no simulation step is
        // needed. With the half turn y comes out near -1, without it near 1.
        const vx_mat3 frame = rig.a.pair_constraint->frame_b.to_mat3();
        // The base turn is half about "connector_up" (x): y goes to -y.
        const vx_vec3 y = frame * vx_vec3{0.0f, 1.0f, 0.0f};
        EXPECT_NEAR(y.y, c.half_turn ? -1.0f : 1.0f, 1e-4f);
    }
}

TEST(NuclearJoin, QuarterTurnLinesUpTheUpDirections)
{
    // Rod body turned a quarter about y: the extra turn brings its up back onto the assembly's.
    join_rig rig;
    vx_mat4d turned;
    turned.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float> * 0.5f));
    turned.set_translation({0.0, 10.5, 0.0});
    rig.scene.set_transform(rig.body_b, turned);
    // The turn is queued like other scene changes and must be carried out before the join, which
    // works from where the bodies stand.
    rig.scene.execute_events();
    rig.join();
    ASSERT_NE(rig.a.pair_constraint, nullptr);
    const vx_mat3 body_a = rig.body_a->get_transform().to_mat3();
    const vx_mat3 body_b = rig.body_b->get_transform().to_mat3();
    // Frames meet: the rod's seated x axis in the world is the assembly's x turned by the base
    // half turn (about x, so x stays).
    const vx_vec3 own = body_a * (rig.a.pair_constraint->frame_a.to_mat3() * vx_vec3{1.0f, 0.0f, 0.0f});
    const vx_mat3 frame_b = rig.a.pair_constraint->frame_b.to_mat3();
    const vx_vec3 seated = body_b * (frame_b * vx_vec3{1.0f, 0.0f, 0.0f});
    // Shows that the bodies are still a quarter turn apart, so the agreement checked next comes
    // from the joint frame and not from a moved body.
    EXPECT_NEAR(std::fabs(own.dot(body_b * vx_vec3{1.0f, 0.0f, 0.0f})), 0.0f, 1e-4f)
        << "a quarter apart at first";
    // The absolute value accepts the two axes pointing the same way or opposite ways; what is
    // checked is that they lie on one line.
    EXPECT_NEAR(std::fabs(seated.dot(own)), 1.0f, 1e-4f);
}
