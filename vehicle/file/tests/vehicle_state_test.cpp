// The vehicle state in XML and binary, and the refusal of a state written for another vehicle.

#include "fixture_vehicle.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/xml_library.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/file/vehicle_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Keeps written text in one string so that a test can search it after a read. Pieces are joined
// without a separator, so `lines` holds everything logged since the object was made, and stays
// empty if nothing was.
class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "captured"; }
    std::string lines;
};

// The enumerators are bit positions, so each is shifted into a mask. Writing and reading share
// this one mask; a state written under other flags would not hold the same sections the reader
// goes through.
constexpr std::uint32_t state_flags =
    (1u << serialise_flag_physics_state) | (1u << serialise_flag_runtime_state);

// Two bodies of a block and an engine part each, and one network or island of every kind.
struct state_vehicle
{
    // `change` and `values` use fluid network 0, so a vehicle passed to them needs
    // `fluid_networks` of at least 1. The other islands have fixed counts.
    explicit state_vehicle(std::uint32_t fluid_networks = 1)
    {
        block = &f.define(e_vehicle_component_type::block);
        engine = &f.define(e_vehicle_component_type::modular_engine);
        for (std::uint32_t b = 0; b < 2; ++b)
        {
            // The order counts: the block becomes component 0 and the engine component 1 of each
            // body. The tests rely on it through `components.at(1)` and the element names c_0 and
            // c_1.
            f.place(b, *block, {0, 0, 0});
            f.place(b, *engine, {1, 0, 0});
        }
        // The refusal and warning tests look for this number as "vehicle 77" in the log.
        f.vehicle.vehicle_id = 77;
        for (std::uint32_t i = 0; i < fluid_networks; ++i)
        {
            f.vehicle.networks.fluid_networks.push_back(vx_make_owned<c_vehicle_fluid_network>());
        }
        // Two networks, of which `change` touches the second. A value stored under the wrong index
        // would then show up as a difference.
        for (int i = 0; i < 2; ++i)
        {
            f.vehicle.networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>());
        }
        f.vehicle.engine_islands.push_back(vx_make_owned<c_vehicle_engine_island>());
        f.vehicle.coolant_islands.push_back(vx_make_owned<c_vehicle_coolant_island>());
        f.vehicle.ore_islands.push_back(vx_make_owned<c_vehicle_ore_island>());
        // The capacity its parts would give; reading keeps the amounts within it.
        f.vehicle.ore_islands.back()->capacity = 100;
        f.vehicle.piston_islands.push_back(vx_make_owned<c_vehicle_piston_island>());
        f.vehicle.rocket_fuel_islands.push_back(vx_make_owned<c_vehicle_rocket_fuel_island>());
    }
    // Tests point bodies at physics objects of their own, some declared after the vehicle and so
    // destroyed before it. The destructor body runs before member `f` is destroyed, so the
    // pointers are cleared while the bodies still exist.
    ~state_vehicle()
    {
        for (vx_owned_ptr<c_scene_vehicle_body>& body : f.vehicle.bodies)
        {
            body->physics_object = nullptr;
        }
    }

    // Every stored value changed from its rest value, each by `seed`.
    void change(float seed)
    {
        // Different offsets make swapped fields visible. With seed 20, rps becomes 22, fire 23,
        // the ore amount 27 (below the capacity of 100), fuel burned 29 of 30, and damage 31.
        // Casts to integers drop a fraction, so whole seeds keep the numbers exact.
        c_vehicle_record& v = f.vehicle;
        v.transform.set_translation({seed, 2.0 * seed, -seed});
        // One volume and the total get the same number, so the total agrees with what is set here.
        v.networks.fluid_networks.at(0)->contents.volumes[3] = seed;
        v.networks.fluid_networks.at(0)->contents.vol_total = seed;
        v.networks.torque_networks.at(1)->speed = seed + 1.0f;
        v.engine_islands.at(0)->rps = seed + 2.0f;
        v.engine_islands.at(0)->fire = static_cast<std::int32_t>(seed) + 3;
        v.engine_islands.at(0)->temp = seed + 4.0f;
        v.coolant_islands.at(0)->temp = seed + 5.0f;
        v.coolant_islands.at(0)->coolant.volumes[0] = seed + 6.0f;
        v.ore_islands.at(0)->amounts[11] = static_cast<std::int32_t>(seed) + 7;
        v.piston_islands.at(0)->force = seed + 8.0f;
        // Burned never above the capacity, which reading enforces.
        v.rocket_fuel_islands.at(0)->fuel_capacity = static_cast<std::uint32_t>(seed) + 10;
        v.rocket_fuel_islands.at(0)->fuel_burned = static_cast<std::uint32_t>(seed) + 9;
        v.bodies.at(1)->local_transform.set_translation({0.0f, seed, 0.0f});
        v.bodies.at(1)->components.at(1)->damage = static_cast<std::uint32_t>(seed) + 11;
    }
    // The values `change` sets, in one list.
    [[nodiscard]] std::vector<double> values() const
    {
        // Floats and 32-bit integers fit a double exactly, so two of these lists can be compared
        // with plain equality. A field newly added to `change` is compared only once it is listed
        // here too.
        const c_vehicle_record& v = f.vehicle;
        return {v.transform.translation().x,
                v.networks.fluid_networks.at(0)->contents.volumes[3],
                v.networks.torque_networks.at(1)->speed,
                v.engine_islands.at(0)->rps,
                static_cast<double>(v.engine_islands.at(0)->fire),
                v.engine_islands.at(0)->temp,
                v.coolant_islands.at(0)->temp,
                v.coolant_islands.at(0)->coolant.volumes[0],
                static_cast<double>(v.ore_islands.at(0)->amounts[11]),
                v.piston_islands.at(0)->force,
                static_cast<double>(v.rocket_fuel_islands.at(0)->fuel_capacity),
                static_cast<double>(v.rocket_fuel_islands.at(0)->fuel_burned),
                v.bodies.at(1)->local_transform.translation().y,
                static_cast<double>(v.bodies.at(1)->components.at(1)->damage)};
    }

    fixture_vehicle f;
    // Plain pointers, never deleted here, to the definitions returned by `f.define`. Tests use
    // them to alter a definition in place or to give a replacement part the same one.
    c_component_definition* block;
    c_component_definition* engine;
};

// Makes a fresh archive for one state and returns a copy of its output. EXPECT is used because
// ASSERT needs a function returning void; after a failure the function goes on and returns
// whatever bytes it has.
vx_array<std::uint8_t> write_state(c_vehicle_record& vehicle, e_archive_mode mode)
{
    // The second argument is true for writing and false for reading; `serialise_vehicle_state` is
    // the same call in both directions.
    vx_archive archive(mode, true);
    EXPECT_TRUE(serialise_vehicle_state(vehicle, {nullptr, nullptr, state_flags}, archive, archive.root()));
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return bytes;
}

// False means either that the bytes did not load or that the state was refused. The log is passed
// on only after loading, so text in `captured` shows that the state code itself was reached.
bool read_state(c_vehicle_record& vehicle, e_archive_mode mode, std::span<const std::uint8_t> bytes,
                captured_log* captured = nullptr)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(bytes))
    {
        return false;
    }
    // Takes the log text when the caller does not want it. It is declared before `log`, which
    // refers to it, and therefore outlives it.
    captured_log fallback;
    rate_limited_log log(captured != nullptr ? *captured : fallback);
    return serialise_vehicle_state(vehicle, {nullptr, nullptr, state_flags}, archive, archive.root(), &log);
}

std::span<const std::uint8_t> span_of(const vx_array<std::uint8_t>& bytes)
{
    // A view without ownership. Passing the result of `write_state` directly is fine because that
    // temporary lives until the end of the full expression, which includes the read.
    return {bytes.data(), bytes.size()};
}

std::span<const std::uint8_t> span_of(const std::string& text)
{
    // The size leaves out the string's terminating null, so the reader sees just the text. As
    // above, the string must outlive the view.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Lists element children in document order, so tests can check order as well as presence. Text and
// other node kinds are passed over. `node` must not be null, since it is dereferenced at once.
std::vector<std::string> child_names(const vx_xml_node* node)
{
    std::vector<std::string> names;
    for (const vx_xml_node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
        {
            // rapidxml names need not end in a null, so the length is passed along.
            names.emplace_back(child->name(), child->name_size());
        }
    }
    return names;
}

// The body owns the new compartment. The returned reference is to the compartment itself and not
// to its slot in the array, so it stays usable when more are added. `fill` is a share of `volume`:
// contents of 2 in a volume of 8 go with 0.25. The contents are left for the caller to set.
c_vehicle_compartment& add_compartment(c_scene_vehicle_body& body, float volume, float fill)
{
    c_vehicle_compartment& compartment =
        *body.compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
    compartment.volume = volume;
    compartment.fill = fill;
    return compartment;
}

TEST(VehicleState, AVehicleAtRestWritesOnlyItsBodiesAndTheirComponents)
{
    state_vehicle v;
    // At rest every stored value is 0: a coolant island keeps 20 degrees, so it is never at rest.
    v.f.vehicle.coolant_islands.destroy();
    // Temperature is a stored value as well, so it has to be 0 for the network to count as at
    // rest.
    v.f.vehicle.networks.fluid_networks.at(0)->contents.temp = 0.0f;
    vx_archive archive(e_archive_mode::xml, true);
    ASSERT_TRUE(
        serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, state_flags}, archive, archive.root()));
    const vx_xml_node* state = vx_xml_document::first_child(archive.root(), "vehicle_state");
    // ASSERT rather than EXPECT, because `child_names` would dereference a null node.
    ASSERT_NE(state, nullptr);
    // Comparing the whole list proves two things at once: no island element was written, and the
    // bodies come in index order.
    EXPECT_EQ(child_names(state), (std::vector<std::string>{"b_0", "b_1"}));
    for (const char* body : {"b_0", "b_1"})
    {
        EXPECT_EQ(child_names(vx_xml_document::first_child(state, body)),
                  (std::vector<std::string>{"c_0", "c_1"}));
    }
}

// Guards against ordering by name as text, which would put f_island_10 before f_island_2.
TEST(VehicleState, NetworkTenIsWrittenAfterNine)
{
    state_vehicle v(11);
    for (std::uint32_t i = 0; i < 11; ++i)
    {
        // Totals run from 1 to 11. Starting at 1 keeps network 0 from being at rest, which could
        // leave its element out and shift the positions checked below.
        v.f.vehicle.networks.fluid_networks.at(i)->contents.vol_total = 1.0f + static_cast<float>(i);
    }
    vx_archive archive(e_archive_mode::xml, true);
    ASSERT_TRUE(
        serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, state_flags}, archive, archive.root()));
    const std::vector<std::string> names =
        child_names(vx_xml_document::first_child(archive.root(), "vehicle_state"));
    // A lower bound, since elements for other islands and the bodies may follow the networks. It
    // must hold before indices 9 and 10 are used.
    ASSERT_GE(names.size(), 11u);
    EXPECT_EQ(names[9], "f_island_9");
    EXPECT_EQ(names[10], "f_island_10");
}

TEST(VehicleState, APresentElementResetsMissingValuesAndAnAbsentOneKeepsThem)
{
    state_vehicle v;
    v.f.vehicle.networks.torque_networks.at(1)->speed = 5.0f;
    // There is no t_island_1 element here, so the speed of 5 has to survive the read.
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(std::string("<vehicle_state/>"))));
    EXPECT_FLOAT_EQ(v.f.vehicle.networks.torque_networks.at(1)->speed, 5.0f);
    // Now the element is there but without its value, which reads as the default 0 and replaces
    // the 5.
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml,
                           span_of(std::string("<vehicle_state><t_island_1/></vehicle_state>"))));
    EXPECT_FLOAT_EQ(v.f.vehicle.networks.torque_networks.at(1)->speed, 0.0f);
}

// The reader starts at rest, so equality with the writer means that the listed values really
// travelled through the archive. The numbers are small and whole, which lets the XML text give
// them back exactly.
TEST(VehicleState, ChangedValuesRoundTripInBothForms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        state_vehicle writer;
        writer.change(20.0f);
        vx_physics_scene_object written_object({}, 1.0f, 0, 0);
        // Velocity and transform are set on the object itself, so they test the physics part of
        // the state apart from the body's own transform.
        written_object.linear_velocity = {1.0f, 2.0f, 3.0f};
        written_object.transform.set_translation({5.0, 6.0, 7.0});
        writer.f.vehicle.bodies.at(0)->physics_object = &written_object;

        state_vehicle reader;
        vx_physics_scene_object read_object({}, 1.0f, 0, 0);
        // Both sides need an object on the same body; the case APhysicsObjectOnOneSide below shows
        // that a binary state is refused otherwise.
        reader.f.vehicle.bodies.at(0)->physics_object = &read_object;
        captured_log log;
        ASSERT_TRUE(read_state(reader.f.vehicle, mode, span_of(write_state(writer.f.vehicle, mode)), &log))
            << log.lines;

        EXPECT_EQ(reader.values(), writer.values());
        EXPECT_EQ(read_object.linear_velocity, written_object.linear_velocity);
        EXPECT_EQ(read_object.transform.translation(), written_object.transform.translation());
    }
}

// A reader vehicle that differs from the writer's, or bytes that were changed.
struct refusal_case
{
    const char* name;
    // Applied to the reader before its values are recorded. A case without such a change passes
    // nullptr, which makes the function empty and skips the step.
    std::function<void(state_vehicle&)> change_reader;
    // Applied to the written bytes before they are read; empty when the case alters the reader
    // instead.
    std::function<void(vx_array<std::uint8_t>&)> change_bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the namespace of `refusal_case` to be found.
void PrintTo(const refusal_case& c, std::ostream* out)
{
    *out << c.name;
}

// Empty on purpose: it only ties the parameter type to the TEST_P below.
class VehicleStateRefusal : public testing::TestWithParam<refusal_case>
{
};

// Writer and reader hold different values, from seeds 20 and 3, so even a partly applied state
// would differ from the recorded list. For instance, rps is 22 in the bytes and 5 in the reader.
TEST_P(VehicleStateRefusal, AStateForAnotherVehicleChangesNothing)
{
    const refusal_case& c = GetParam();
    state_vehicle writer;
    writer.change(20.0f);
    vx_array<std::uint8_t> bytes = write_state(writer.f.vehicle, e_archive_mode::binary);
    if (c.change_bytes)
    {
        c.change_bytes(bytes);
    }
    state_vehicle reader;
    if (c.change_reader)
    {
        c.change_reader(reader);
    }
    // Done after the case has altered the reader, so that the recorded values belong to the
    // vehicle as it is when read.
    reader.change(3.0f);
    const std::vector<double> before = reader.values();
    captured_log log;

    EXPECT_FALSE(read_state(reader.f.vehicle, e_archive_mode::binary, span_of(bytes), &log));

    EXPECT_EQ(reader.values(), before);
    // The log check makes sure that the refusal is reported and names the vehicle.
    EXPECT_NE(log.lines.find("vehicle 77"), std::string::npos) << log.lines;
}

// Each case makes a single difference. A component is removed from body 0 and not from body 1,
// because `change` and `values` need component 1 of body 1.
const refusal_case k_refusal_cases[] = {
    {"OneFluidNetworkMore",
     [](state_vehicle& v)
     { v.f.vehicle.networks.fluid_networks.push_back(vx_make_owned<c_vehicle_fluid_network>()); },
     nullptr},
    {"OneCompartmentMore", [](state_vehicle& v) { add_compartment(v.f.body(1), 8.0f, 0.0f); }, nullptr},
    {"OneComponentFewer",
     [](state_vehicle& v) { v.f.body(0).remove_component(v.f.body(0).components.at(0).get()); }, nullptr},
    {"ASwappedDefinition", [](state_vehicle& v) { v.block->file_name = vx_string("another_block"); },
     nullptr},
    {"APhysicsObjectOnOneSide",
     [](state_vehicle& v)
     {
         // Static because the body keeps the pointer after the lambda returns; a local object
         // would be gone by the time the state is read. The destructor of `state_vehicle` clears
         // the pointer again.
         static vx_physics_scene_object object({}, 1.0f, 0, 0);
         v.f.body(1).physics_object = &object;
     },
     nullptr},
    {"ACutStream", nullptr, [](vx_array<std::uint8_t>& bytes) { bytes.set_count(bytes.size() - 1); }},
    {"ATrailingByte", nullptr,
     [](vx_array<std::uint8_t>& bytes)
     {
         // Adds one byte past the complete state. Everything before it is still valid, so only a
         // check of the end position can notice it.
         bytes.set_count(bytes.size() + 1);
         // Set explicitly, so the test does not depend on what growing the array leaves in the new
         // slot.
         bytes.at(bytes.size() - 1) = 0;
     }},
    {"AnotherTag", nullptr, [](vx_array<std::uint8_t>& bytes) { bytes.at(0) ^= 0xFF; }},
};

// GoogleTest uses these names in the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VehicleStateRefusal, testing::ValuesIn(k_refusal_cases),
                         [](const testing::TestParamInfo<refusal_case>& info)
                         { return std::string(info.param.name); });

// An engine part whose record holds one value more than its class's.
class wider_engine final : public c_scene_vehicle_component_modular_engine
{
public:
    // The class's own record goes first and unchanged; the added value then moves a binary read
    // further than a plain engine's record reaches. This gives a wrong length without a change to
    // the part's definition or place.
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override
    {
        c_scene_vehicle_component_modular_engine::serialise(flags, archive, element);
        archive.serialise_u32(element, "extra", extra, 0);
    }
    std::uint32_t extra = 0;
};

TEST(VehicleState, AReadThatEndsOffTheLastByteIsUndone)
{
    // Same layout digest, a part that reads another length than was written.
    state_vehicle writer;
    writer.change(20.0f);
    const vx_array<std::uint8_t> bytes = write_state(writer.f.vehicle, e_archive_mode::binary);
    state_vehicle reader;
    c_scene_vehicle_body& body = reader.f.body(1);
    // The engine of body 1 is exchanged for the wider one with the same voxel position and
    // definition, so the layout still matches and the refusal has to come from the length.
    body.remove_component(body.components.at(1).get());
    std::unique_ptr<c_scene_vehicle_component_base> wider = std::make_unique<wider_engine>();
    wider->voxel_position = {1, 0, 0};
    wider->set_definition(reader.engine);
    ASSERT_TRUE(body.add_component(wider));
    // Called after the exchange so that the damage, 3 + 11 = 14, lands on the new engine.
    reader.change(3.0f);
    const std::vector<double> before = reader.values();
    captured_log log;

    EXPECT_FALSE(read_state(reader.f.vehicle, e_archive_mode::binary, span_of(bytes), &log));

    // The length mismatch cannot be seen from the layout beforehand, so equality here means that
    // values already read were put back.
    EXPECT_EQ(reader.values(), before);
    EXPECT_NE(log.lines.find("vehicle 77"), std::string::npos) << log.lines;
}

// A differing layout makes a binary state fail, but an XML state still succeeds with a reduced
// read: vehicle and body transforms are taken, the rest keeps its values.
TEST(VehicleState, XmlOfAnotherLayoutReadsOnlyTransforms)
{
    state_vehicle writer;
    writer.change(20.0f);
    const vx_array<std::uint8_t> text = write_state(writer.f.vehicle, e_archive_mode::xml);
    state_vehicle reader;
    c_component_definition& other = reader.f.define(e_vehicle_component_type::block);
    other.file_name = vx_string("another_block");
    // The old block leaves first because the new part takes the same voxel. The number and types
    // of parts stay the same; the definition's file name is what differs.
    reader.f.body(0).remove_component(reader.f.body(0).components.at(0).get());
    reader.f.place(0, other, {0, 0, 0});
    captured_log log;

    ASSERT_TRUE(read_state(reader.f.vehicle, e_archive_mode::xml, span_of(text), &log));

    EXPECT_DOUBLE_EQ(reader.f.vehicle.transform.translation().x, 20.0);
    EXPECT_FLOAT_EQ(reader.f.vehicle.bodies.at(1)->local_transform.translation().y, 20.0f);
    // The text holds rps 22 and damage 31 for these two fields, so the zeros show that they were
    // skipped and not just missing.
    EXPECT_FLOAT_EQ(reader.f.vehicle.engine_islands.at(0)->rps, 0.0f);
    EXPECT_EQ(reader.f.vehicle.bodies.at(1)->components.at(1)->damage, 0u);
    EXPECT_NE(log.lines.find("another layout"), std::string::npos) << log.lines;
}

// An unknown part does not fail an XML read. Four elements here have no match, yet the log names
// the vehicle once and not once per element.
TEST(VehicleState, XmlElementsForPartsTheVehicleLacksAreSkippedWithOneWarning)
{
    state_vehicle v;
    // The vehicle has two torque networks, two bodies and two components per body, so indices 7, 9
    // and 5 do not exist. f_island_01 has a leading zero and is not the name of its single
    // network, f_island_0. The valid t_island_1 follows unknown elements to show that reading goes
    // on after them.
    const std::string text = "<vehicle_state><t_island_7 rps=\"3\"/><b_9/><b_0><c_5 damage=\"4\"/></b_0>"
                             "<t_island_1 rps=\"2\"/><f_island_01/></vehicle_state>";
    captured_log log;
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text), &log));
    EXPECT_FLOAT_EQ(v.f.vehicle.networks.torque_networks.at(1)->speed, 2.0f);
    std::size_t warnings = 0;
    // Counts the messages by the vehicle number in them. Searching from `at + 1` moves past the
    // last match; from `at` it would find the same one forever.
    for (std::size_t at = log.lines.find("vehicle 77"); at != std::string::npos;
         at = log.lines.find("vehicle 77", at + 1))
    {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << log.lines;
}

// The root has no layout attribute. That is not treated as a different layout: island and
// component values are read, not just transforms.
TEST(VehicleState, XmlWithoutALayoutReadsAsBefore)
{
    state_vehicle v;
    const std::string text =
        "<vehicle_state><e_island_0 rps=\"4.5\" fire=\"2\"/><b_1><c_1 damage=\"3\"/></b_1>"
        "</vehicle_state>";
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text)));
    EXPECT_FLOAT_EQ(v.f.vehicle.engine_islands.at(0)->rps, 4.5f);
    EXPECT_EQ(v.f.vehicle.engine_islands.at(0)->fire, 2);
    EXPECT_EQ(v.f.vehicle.bodies.at(1)->components.at(1)->damage, 3u);
}

// Text that parses to a number which is not finite must not get into the simulation values.
// Infinity becomes 0 as well and is not cut to some largest value.
TEST(VehicleState, NotANumberIslandValuesReadAsZero)
{
    state_vehicle v;
    const std::string text =
        "<vehicle_state><p_island_0 force=\"nan\" cam_rotation=\"inf\"/></vehicle_state>";
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text)));
    EXPECT_FLOAT_EQ(v.f.vehicle.piston_islands.at(0)->force, 0.0f);
    EXPECT_FLOAT_EQ(v.f.vehicle.piston_islands.at(0)->cam_rotation, 0.0f);
}

// More fuel burned than held would wrap to an endless charge: reading clamps it to the capacity.
TEST(VehicleState, RocketFuelBurnedPastTheCapacityReadsAsSpent)
{
    state_vehicle v;
    const std::string text =
        "<vehicle_state><r_island_0 fuel_factor=\"1\" fuel_capacity=\"500\" fuel_burned=\"4000000000\"/>"
        "</vehicle_state>";
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text)));
    EXPECT_EQ(v.f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity, 500u);
    // 4000000000 fits in 32 unsigned bits, so it arrives intact and the clamp has to act on it.
    // Without the clamp, 500 - 4000000000 would wrap to 294967796 units of fuel left.
    EXPECT_EQ(v.f.vehicle.rocket_fuel_islands.at(0)->fuel_burned, 500u);
}

// The capacity comes from the parts the islands were built from; a saved store never holds more,
// nor a negative amount. A state without the first store's element leaves it at 0.
TEST(VehicleState, OreStoreAmountsReadWithinTheBuiltCapacity)
{
    struct store_case
    {
        const char* what;
        const char* text;
        // Expected amounts by type index; content, iron and alu are the first three.
        std::array<std::int32_t, 4> expected;
    };
    // Capacity is handed out in index order. In the second case content takes 7 of 10, iron asks
    // for 5 and gets the remaining 3, and gold gets none. A negative amount counts as 0 and uses
    // up no room.
    const store_case cases[] = {
        {"within", "<c_island_0 content=\"3\" iron=\"2\"/>", {3, 2, 0, 0}},
        {"past the capacity", "<c_island_0 content=\"7\" iron=\"5\" gold=\"9\"/>", {7, 3, 0, 0}},
        {"negative", "<c_island_0 content=\"-4\" alu=\"2\"/>", {0, 0, 2, 0}},
        {"no element", "<p_island_0 force=\"1\"/>", {0, 0, 0, 0}},
    };
    for (const store_case& c : cases)
    {
        state_vehicle v;
        // Replaces the 100 from the constructor, which none of the amounts in the cases would
        // reach.
        v.f.vehicle.ore_islands.at(0)->capacity = 10;
        const std::string text = std::string("<vehicle_state>") + c.text + "</vehicle_state>";
        ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text))) << c.what;
        const c_vehicle_ore_island& store = *v.f.vehicle.ore_islands.at(0);
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(store.amounts[k], c.expected[k]) << c.what << ", type " << k;
    }
}

TEST(VehicleStateCompartments, AnEmptyCompartmentWritesNoFill)
{
    state_vehicle v;
    c_vehicle_compartment& empty = add_compartment(v.f.body(1), 8.0f, 0.0f);
    // Without this the compartment could still have a stored value and write a contents element.
    empty.contents.temp = 0.0f;
    c_vehicle_compartment& half = add_compartment(v.f.body(1), 8.0f, 0.5f);
    // 4 of a volume of 8 agrees with the fill of 0.5.
    half.contents.volumes[1] = 4.0f;
    half.contents.vol_total = 4.0f;
    vx_archive archive(e_archive_mode::xml, true);
    ASSERT_TRUE(
        serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, state_flags}, archive, archive.root()));
    const vx_xml_node* body =
        vx_xml_document::first_child(vx_xml_document::first_child(archive.root(), "vehicle_state"), "b_1");
    ASSERT_NE(body, nullptr);
    // The empty compartment writes no attribute, but the next one is still numbered 1: indices
    // count compartments, not written entries, so a reader can match them.
    EXPECT_EQ(body->first_attribute("compartment_0"), nullptr);
    ASSERT_NE(body->first_attribute("compartment_1"), nullptr);
    // The same holds for the contents: there is a volume_1 and no volume_0, and it stands before
    // the components.
    EXPECT_EQ(child_names(body), (std::vector<std::string>{"volume_1", "c_0", "c_1"}));
}

TEST(VehicleStateCompartments, FillAndContentsRoundTripInBothForms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        state_vehicle writer;
        add_compartment(writer.f.body(0), 8.0f, 0.0f);
        c_vehicle_compartment& written = add_compartment(writer.f.body(0), 8.0f, 0.25f);
        written.contents.volumes[0] = 2.0f;
        written.contents.vol_total = 2.0f;
        written.contents.temp = 35.0f;

        state_vehicle reader;
        // The reader starts with other fills than the writer: 0.75 has to drop to 0, and 0 has to
        // rise to 0.25. A first compartment that was merely left alone would fail the test.
        c_vehicle_compartment& first = add_compartment(reader.f.body(0), 8.0f, 0.75f);
        c_vehicle_compartment& read = add_compartment(reader.f.body(0), 8.0f, 0.0f);
        captured_log log;
        ASSERT_TRUE(read_state(reader.f.vehicle, mode, span_of(write_state(writer.f.vehicle, mode)), &log))
            << log.lines;

        // The first compartment's fill 0 was written by leaving its attribute out (XML) or as 0.
        EXPECT_FLOAT_EQ(first.fill, 0.0f);
        EXPECT_FLOAT_EQ(read.fill, 0.25f);
        EXPECT_FLOAT_EQ(read.contents.volumes[0], 2.0f);
        EXPECT_FLOAT_EQ(read.contents.vol_total, 2.0f);
        EXPECT_FLOAT_EQ(read.contents.temp, 35.0f);
    }
}

// A fill is read into the range 0 to 1: "nan" gives 0, 3 gives 1 and -1 gives 0. With no volume,
// even the valid 0.5 becomes 0.
TEST(VehicleStateCompartments, ReadFillsAreKeptWithinTheirVolume)
{
    state_vehicle v;
    c_vehicle_compartment& no_number = add_compartment(v.f.body(0), 8.0f, 0.5f);
    c_vehicle_compartment& too_full = add_compartment(v.f.body(0), 8.0f, 0.5f);
    c_vehicle_compartment& negative = add_compartment(v.f.body(0), 8.0f, 0.5f);
    c_vehicle_compartment& no_volume = add_compartment(v.f.body(0), 0.0f, 0.5f);
    c_vehicle_compartment& kept = add_compartment(v.f.body(1), 8.0f, 0.5f);
    const std::string text = "<vehicle_state><b_0 compartment_0=\"nan\" compartment_1=\"3\" "
                             "compartment_2=\"-1\" compartment_3=\"0.5\"/></vehicle_state>";
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text)));
    EXPECT_FLOAT_EQ(no_number.fill, 0.0f);
    EXPECT_FLOAT_EQ(too_full.fill, 1.0f);
    EXPECT_FLOAT_EQ(negative.fill, 0.0f);
    EXPECT_FLOAT_EQ(no_volume.fill, 0.0f);
    // A body without its element keeps its values.
    EXPECT_FLOAT_EQ(kept.fill, 0.5f);
}

// ---- body fires in the state text ----------------------------------------------------------------

// Body 0 of a state vehicle with `rooms` compartments and one map each.
void give_fire_rooms(state_vehicle& v, std::uint32_t rooms)
{
    // The compartments are added first and the maps then sized to the same count. This fits a body
    // that has no compartments yet, as the constructor leaves it.
    for (std::uint32_t i = 0; i < rooms; ++i)
    {
        add_compartment(v.f.body(0), 8.0f, 0.0f);
    }
    v.f.body(0).fires.resize_compartments(rooms);
}

// (map, x, y, z, kind, timer, active) of every node of a body; map 0 is the outer map.
using fire_row =
    std::tuple<std::uint32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t, bool>;

std::vector<fire_row> fire_rows(const c_vehicle_body_fires& fires)
{
    std::vector<fire_row> rows;
    const auto add = [&](std::uint32_t index, const c_vehicle_fire_map& map)
    {
        // Holds pointers to cells that still belong to the map; the rows copy out what they need.
        vx_ring_array<c_vehicle_fire_cell*> cells;
        map.all_cells(cells);
        for (const c_vehicle_fire_cell* cell : cells)
        {
            for (const auto& node : cell->nodes)
            {
                rows.emplace_back(index, cell->pos.x, cell->pos.y, cell->pos.z, node->type, node->timer,
                                  node->active);
            }
        }
    };
    add(0, fires.outer_map);
    for (std::uint32_t i = 0; i < fires.compartment_maps.size(); ++i)
    {
        // Shifted by one because 0 stands for the outer map: compartment map 1 appears as 2.
        add(i + 1, *fires.compartment_maps.at(i));
    }
    // Sorted so that two bodies compare equal whenever they hold the same nodes, in whatever order
    // their cells and nodes are listed.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A body burning in its outer map and in its second compartment, one node burnt in (timer 300,
// no longer active).
void set_fires(c_vehicle_body_fires& fires)
{
    // The first two calls light two nodes in one cell. The other two use one position with a
    // negative coordinate, in the outer map and in a compartment map, so mixed-up maps would show.
    // At least two compartment maps are needed. A failed ASSERT leaves this function only; the
    // calling test goes on.
    ASSERT_TRUE(fires.outer_map.ignite({3, -2, 1}, 7, fires.active_nodes));
    ASSERT_TRUE(fires.outer_map.ignite({3, -2, 1}, 12, fires.active_nodes));
    ASSERT_TRUE(fires.outer_map.ignite({-40, 5, 9}, 0, fires.active_nodes));
    ASSERT_TRUE(fires.compartment_maps.at(1)->ignite({-40, 5, 9}, 0, fires.active_nodes));
    c_vehicle_fire_node* spent = fires.outer_map.find({3, -2, 1})->find_node(12);
    spent->timer = 300;
    spent->active = false;
    // Clearing `active` does not touch the list of active nodes, so the node is taken out by hand
    // to keep both in step. That leaves 3 of the 4 nodes listed.
    for (std::uint32_t i = 0; i < fires.active_nodes.size(); ++i)
    {
        if (fires.active_nodes.at(i) == spent)
        {
            (void)fires.active_nodes.erase_at(i);
            break;
        }
    }
    // A node that still burns also gets a timer, so a timer is checked for both active and spent
    // nodes.
    fires.outer_map.find({-40, 5, 9})->find_node(0)->timer = 120;
}

TEST(VehicleStateFires, ABurningBodyKeepsItsFiresThroughTheStateText)
{
    state_vehicle writer;
    give_fire_rooms(writer, 3);
    set_fires(writer.f.body(0).fires);
    const vx_array<std::uint8_t> text = write_state(writer.f.vehicle, e_archive_mode::xml);
    const std::string written(reinterpret_cast<const char*>(text.data()), text.size());
    // The body without fires writes none.
    const std::size_t second = written.find("<b_1");
    ASSERT_NE(second, std::string::npos);
    // Searching from the second body's tag onward avoids the fire elements of body 0, which come
    // earlier in the text.
    EXPECT_EQ(written.find("compartment_fires", second), std::string::npos) << written;

    state_vehicle reader;
    give_fire_rooms(reader, 3);
    captured_log log;
    ASSERT_TRUE(read_state(reader.f.vehicle, e_archive_mode::xml, span_of(text), &log));
    const c_vehicle_body_fires& read = reader.f.body(0).fires;
    EXPECT_EQ(fire_rows(read), fire_rows(writer.f.body(0).fires));
    // The active list is rebuilt: the spent node stays out of it.
    EXPECT_EQ(read.active_nodes.size(), 3u);
    EXPECT_EQ(read.compartment_maps.size(), 3u);
    EXPECT_EQ(read.compartment_effects.size(), 3u);
    EXPECT_TRUE(reader.f.body(1).fires.empty());
    EXPECT_TRUE(log.lines.empty()) << log.lines;
    // Written again, the text is the same.
    const vx_array<std::uint8_t> again = write_state(reader.f.vehicle, e_archive_mode::xml);
    // Writing the read state again must give identical text, which also catches a change that
    // `fire_rows` does not list.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.data()), again.size()), written);
}

// What a state text's fire elements leave on a body of three compartments that burns at (1, 1, 1)
// before the read.
struct state_fire_case
{
    const char* name;
    const char* body;
    // Nodes after the read (outer and compartment maps together).
    std::size_t nodes;
    // Whether some log line contains "fire".
    bool logged;
    // True puts a layout attribute on the root that does not match the vehicle. The default lets
    // the other cases leave it out.
    bool another_layout = false;
};

class VehicleStateFireRead : public ::testing::TestWithParam<state_fire_case>
{
};

TEST_P(VehicleStateFireRead, TheBodyKeepsOneMapPerCompartment)
{
    const state_fire_case& c = GetParam();
    state_vehicle v;
    give_fire_rooms(v, 3);
    // This one node is the baseline: an expected count of 1 means that nothing was added and
    // nothing lost, and 2 means that one node was read beside it.
    ASSERT_TRUE(v.f.body(0).fires.outer_map.ignite({1, 1, 1}, 2, v.f.body(0).fires.active_nodes));
    const std::string layout = c.another_layout ? " layout=\"1\"" : "";
    const std::string text = "<vehicle_state" + layout + "><b_0>" + c.body + "</b_0></vehicle_state>";
    captured_log log;

    // The read succeeds in all cases; unusable fire elements are dropped without refusing the rest
    // of the state.
    ASSERT_TRUE(read_state(v.f.vehicle, e_archive_mode::xml, span_of(text), &log));

    const c_vehicle_body_fires& fires = v.f.body(0).fires;
    EXPECT_EQ(fire_rows(fires).size(), c.nodes);
    // The sizes in the text, such as 1, 5 or 4294967295, must not resize these lists. They follow
    // the body's three compartments.
    EXPECT_EQ(fires.compartment_maps.size(), 3u);
    EXPECT_EQ(fires.compartment_effects.size(), 3u);
    // Looks for fire messages only, so a warning about something else, such as the layout, does
    // not count.
    const bool fire_line = log.lines.find("fire") != std::string::npos;
    EXPECT_EQ(fire_line, c.logged) << log.lines;
}

// A map count above the three compartments, or a negative one, drops the fires with a log line,
// while a smaller one is accepted. A cell count far above the cells present is no error: the one
// cell there is read. A cell position outside the grid is dropped and logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleStateFireRead,
    ::testing::Values(
        // A state written before fires were saved leaves the body as it is.
        state_fire_case{"OlderStateWithoutFires", "<c_0 damage=\"2\"/>", 1, false},
        state_fire_case{"FewerMapsThanCompartments",
                        "<compartment_fires size=\"1\"><f><f count=\"1\"><active_fire0><nodes><f type=\"4\"/>"
                        "</nodes><pos x=\"2\"/></active_fire0></f></f></compartment_fires>",
                        2, false},
        state_fire_case{"MoreMapsThanCompartments",
                        "<compartment_fires size=\"5\"><f/><f/><f/><f/><f><f count=\"1\"><active_fire0>"
                        "<nodes><f/></nodes></active_fire0></f></f></compartment_fires>",
                        1, true},
        state_fire_case{"SizeOfAllOnes",
                        "<compartment_fires size=\"4294967295\"><f><f count=\"1\"><active_fire0><nodes><f/>"
                        "</nodes></active_fire0></f></f></compartment_fires>",
                        1, true},
        state_fire_case{"NegativeSize", "<compartment_fires size=\"-1\"><f/></compartment_fires>", 1, true},
        state_fire_case{"CellCountOfAllOnes",
                        "<outer_compartment_fires count=\"4294967295\"><active_fire0><nodes><f type=\"9\"/>"
                        "</nodes><pos x=\"5\"/></active_fire0></outer_compartment_fires>",
                        2, false},
        state_fire_case{"CellOutsideTheGrid",
                        "<outer_compartment_fires count=\"1\"><active_fire0><nodes><f/></nodes>"
                        "<pos x=\"100000\"/></active_fire0></outer_compartment_fires>",
                        1, true},
        // Fires of another layout may name voxels this vehicle does not have: none is read.
        state_fire_case{"AnotherLayout",
                        "<outer_compartment_fires count=\"1\"><active_fire0><nodes><f/></nodes>"
                        "</active_fire0></outer_compartment_fires>",
                        1, false, true}),
    [](const ::testing::TestParamInfo<state_fire_case>& info) { return info.param.name; });

} // namespace
