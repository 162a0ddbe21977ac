// Oil rigs: the record, the links each kind makes with drill-rod strings on a real physics scene,
// and the tick's requests, spin, bore, oil and anchor.

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;
using angular_power = vx_physics_scene::event_set_constraint_slider_power_angular;
// Equals 5, the same value the seed writer passes to serialise and stores as each seed's second
// byte; write_rig and read_rig share it, so both directions use the same flags.
constexpr std::uint32_t rig_record_flags = 1u | 4u;
constexpr double degree = std::numbers::pi / 180.0;

// The world's strings as a plain list; one deposit at will.
class listed_strings final : public vehicle_drill_rod_strings
{
public:
    // Tests a sphere around the string's middle, not the distance to its axis, so the result is a
    // list of candidates: a one-segment string reaches 5 m plus slack in each direction. The rig
    // still has to check ends, angle and holders itself.
    void gather(const vx_vec3d& point, double slack, vx_ring_array<vehicle_drill_rod_string*>& out) override
    {
        // The caller may pass the same array again, so results of an earlier search must go first.
        out.clear_keeping_storage();
        for (const auto& string : list)
        {
            if (string->middle().distance(point) <= string->half_length() + slack)
                out.push_back(string.get());
        }
    }
    [[nodiscard]] std::uint32_t string_count() const override
    {
        return static_cast<std::uint32_t>(list.size());
    }
    [[nodiscard]] vehicle_drill_rod_string* string_at(std::uint32_t i) override { return list.at(i).get(); }
    // Ignores the position. The deposit carries a pointer to amount, so oil the rig takes lowers
    // the field the test reads; capacity goes in as a plain number. Without has_deposit the result
    // is an empty deposit.
    [[nodiscard]] vehicle_oil_deposit find_oil_deposit(const vx_vec3d&) override
    {
        return has_deposit ? vehicle_oil_deposit{&amount, capacity} : vehicle_oil_deposit{};
    }

    // Rigs keep raw pointers to strings, and each string sits in its own allocation, so its
    // address holds while the vector grows. Clearing the list destroys the strings.
    std::vector<std::unique_ptr<vehicle_drill_rod_string>> list;
    bool has_deposit = false;
    float amount = 0.0f;
    float capacity = 0.0f;
};

// The node list is the same for every kind; only the kind, the attach point and the axis vary. The
// attach point is in quarter metres: (0, 1, 2) ends up at (0, 0.25, 0.5) from the body in the
// grabber tests.
c_component_definition rig_definition(e_oil_component_type kind, const vx_vec3& attach, const vx_vec3& axis)
{
    component_definition_builder builder(59, 0);
    builder.file_name("oil_rig_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Connect")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Weld")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Linked")
        .logic_node({0, 0, 0}, m::output, t::on_off, 0, "Lined up")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Move")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Speed")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Depth");
    // The three fields below are written straight to the finished definition, after the builder
    // has handed it over.
    c_component_definition definition = builder.take();
    definition.oil_component_type = static_cast<std::int32_t>(kind);
    definition.constraint_pos_parent = attach;
    definition.connector_axis = axis;
    return definition;
}

// A rig body (a box at the origin) on a real scene, the rigs placed on it and the strings around.
struct oil_rig_fixture
{
    // Leaves one dynamic body at the origin, already created in the world, and lets the services
    // hand out this fixture's string list. Nothing is placed yet: each test adds its own rigs and
    // strings.
    oil_rig_fixture()
    {
        scene.init_world();
        body = scene.create_box({0.0, 0.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 0, 0, false, false);
        scene.execute_events();
        services.strings = &strings;
    }
    // The rigs let go first, while the bodies their joints connect still exist; then the strings
    // go, and the last execute_events carries out what was queued. A test may already have
    // released its rigs, so release_physics has to bear a second call.
    ~oil_rig_fixture()
    {
        for (c_scene_vehicle_component_oil_rig& rig : rigs)
            rig.release_physics(scene);
        strings.list.clear();
        scene.execute_events();
    }

    // The returned reference stays valid when more rigs are placed, because a deque does not move
    // its elements on emplace_back. The default axis is +z, the way a string with direction (0, 0,
    // 1) runs.
    c_scene_vehicle_component_oil_rig& place(e_oil_component_type kind, const vx_vec3& attach = {},
                                             const vx_vec3& axis = {0.0f, 0.0f, 1.0f})
    {
        c_component_definition& definition = definitions.emplace_back(rig_definition(kind, attach, axis));
        c_scene_vehicle_component_oil_rig& rig = rigs.emplace_back();
        // The definition is set before the ports are bound, since the ports answer to its logic
        // nodes. The rig gets a pointer, so the definition has to live as long as the rig.
        rig.set_definition(&definition);
        rig.bind_ports();
        rig.register_ports();
        return rig;
    }
    // A string of the segments whose axis (local z) is `direction`, its middle at `middle`.
    vehicle_drill_rod_string& add_string(const vx_vec3d& middle, vx_vec3d direction,
                                         std::int32_t segments = 1)
    {
        auto string = std::make_unique<vehicle_drill_rod_string>();
        // Scales to length 1, so callers may pass any vector but zero. The ends below are half
        // lengths along this direction and would be misplaced with any other length.
        direction = direction * (1.0 / direction.length());
        // Has to precede half_length() below, which depends on it: 5 m for one segment, 10 m for
        // two, 15 m for three.
        string->segments = segments;
        // Strings get 100, 101, 102 and so on in the order added, so the tests can tell from a
        // request or link which string it names.
        string->pseudo_id = 100 + static_cast<std::uint32_t>(strings.list.size());
        const double half = string->half_length();
        string->lower_end = middle - direction * half;
        string->upper_end = middle + direction * half;
        // The box is created unrotated with its long side on z; the transform below turns it. The
        // mass argument is 600 whatever the number of segments.
        string->body =
            scene.create_box(middle, {0.1f, 0.1f, static_cast<float>(half)}, 600.0f, 0, 0, false, false);
        vx_mat4d transform;
        // Turns local z onto the direction, so the body agrees with lower_end and upper_end; a
        // reversed direction therefore gives a reversed string, not merely swapped ends.
        transform.set_rotation(vx_mat3_rotation_z_to(vx_vec3_from_vec3d(direction)));
        transform.set_translation(middle);
        scene.set_transform(string->body, transform);
        strings.list.push_back(std::move(string));
        return *strings.list.back();
    }
    // Runs only the rig's logic. The physics world does not step here, so bodies stay where the
    // test put them. Vehicle 3 and body 1 are the ids the link test expects back.
    void tick(c_scene_vehicle_component_oil_rig& rig)
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        context.vehicle_id = 3;
        context.body_index = 1;
        rig.simulate_tick(context);
    }
    // Counts commands of one type queued on the scene, so a test has to read it before the next
    // execute_events. It tells what the rig asked for, not what the world did with it.
    template <typename Command>
    [[nodiscard]] std::uint32_t count() const
    {
        return queued_command_count<Command>(scene);
    }
    // The newest queued command of the type, or null when there is none, so tests check the
    // pointer before reading through it. With three queued it returns index 2.
    template <typename Command>
    [[nodiscard]] const Command* last() const
    {
        const std::uint32_t n = count<Command>();
        return n == 0 ? nullptr : queued_command<Command>(scene, n - 1);
    }

    // Members are destroyed in reverse order, so the scene, declared first, outlives the strings
    // and rigs that refer to it.
    vx_physics_scene scene;
    vx_physics_scene_object* body = nullptr;
    listed_strings strings;
    recording_vehicle_services services;
    // Declared before rigs so that it is destroyed after them, as each rig points at its
    // definition. Both are deques to keep element addresses fixed while more are added.
    std::deque<c_component_definition> definitions;
    std::deque<c_scene_vehicle_component_oil_rig> rigs;
};

// Puts the record in a child named "c", the name read_rig looks up. The failure check is EXPECT
// because ASSERT cannot be used in a function that returns a value; on failure the caller gets
// whatever output holds.
vx_array<std::uint8_t> write_rig(e_archive_mode mode, c_scene_vehicle_component_oil_rig& rig)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { rig.serialise(rig_record_flags, archive, element); },
        false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Loads over the rig as it stands. A failed ASSERT leaves only this function, not the test, so the
// caller's checks would then run on a rig that was never loaded.
void read_rig(e_archive_mode mode, const vx_array<std::uint8_t>& input,
              c_scene_vehicle_component_oil_rig& rig)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { rig.serialise(rig_record_flags, archive, element); });
    // An overrun means the reader asked for more than the record held, as when reading and writing
    // disagree about the fields.
    EXPECT_FALSE(archive.overrun());
}

// With MV_WRITE_FUZZ_SEEDS set, the component records fuzz target's seeds of the rig kinds it
// makes (kind 46, the low bits picking a grabber, a rack, a swivel or a well head): the class
// byte, the flags, then the record in the wire form.
void write_rig_fuzz_seeds(oil_rig_fixture& f)
{
    // In an ordinary run nothing is written; only the presence of the variable counts, not its
    // value.
    if (std::getenv("MV_WRITE_FUZZ_SEEDS") == nullptr)
        return;
    const e_oil_component_type kinds[4] = {e_oil_component_type::grabber, e_oil_component_type::storage,
                                           e_oil_component_type::swivel, e_oil_component_type::well_head};
    // low is both the index into kinds and the low two bits of the class byte, so the order of the
    // kinds array is part of the seed format.
    for (std::uint8_t low = 0; low < 4; ++low)
    {
        auto& rig = f.place(kinds[low]);
        // The storage seed, low 1, is the only one with spawn_rod off; anchor and bore depth are
        // set only for the well head, low 3.
        rig.spawn_rod = low != 1;
        rig.slider_pos = 0.75f;
        rig.rps = 2.5f;
        rig.well_head_anchored = low == 3;
        rig.anchor_transform.set_translation({5.0, -3.0, 2.0});
        rig.bore_depth = low == 3 ? 3.5f : 0.0f;
        rig.drilling_fluid.vol(e_fluid_type::slurry) = 2.0f;
        rig.oil.vol(e_fluid_type::crude_oil) = 40.0f;
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::wire);
        // Written at the archive's root and in the wire form, unlike write_rig, which wraps the
        // record in a child and leaves the binary format at its default.
        rig.serialise(5u, archive, archive.root());
        vx_array<std::uint8_t> record;
        ASSERT_TRUE(archive.copy_output(record));
        std::ofstream seed(std::string(MV_SOURCE_DIR) +
                               "/vehicle/components/fuzz/component_records/oil_rig_" + std::to_string(low) +
                               ".bin",
                           std::ios::binary);
        // 46 shifted left by two is 184, so the four seeds start with 184, 185, 186 and 187,
        // followed by the flags byte 5 and then the bare record.
        seed.put(static_cast<char>((46u << 2) | low)).put(static_cast<char>(5u));
        seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
}

std::string as_text(const vx_array<std::uint8_t>& bytes)
{
    // The length is passed because the archive output need not end in a zero and may contain zero
    // bytes.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

TEST(OilRigComponent, SpawnCheckboxOnlyOnStorage)
{
    oil_rig_fixture f;
    // Each kind gets its own rig in the one fixture; the number is printed on failure, since the
    // two booleans alone would not tell which kind went wrong.
    for (std::int32_t k = 0; k <= 6; ++k)
    {
        const auto kind = static_cast<e_oil_component_type>(k);
        EXPECT_EQ(f.place(kind).shows_spawn_rod_checkbox(), kind == e_oil_component_type::storage) << k;
    }
}

// Saves a rig whose fields hold distinct values, loads it into a fresh one and compares, in both
// formats. The values lie within the limits that loading enforces, so a difference means a lost
// field rather than a clamp.
TEST(OilRigComponent, RecordKeepsSpawnAnchorBoreAndTanks)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        oil_rig_fixture f;
        auto& fresh = f.place(e_oil_component_type::storage);
        // A rig left at its defaults writes no spawn_rod attribute. This can only be searched for
        // in the XML form, where attribute names appear as text.
        if (mode == e_archive_mode::xml)
            EXPECT_EQ(as_text(write_rig(mode, fresh)).find("spawn_rod"), std::string::npos);

        auto& saved = f.place(e_oil_component_type::well_head);
        saved.spawn_rod = false;
        saved.well_head_anchored = true;
        // A quarter turn about y, exact in any format.
        saved.anchor_transform.m[0] = 0.0;
        // Elements 0 to 2 are the x axis and 8 to 10 the z axis, so x turns to (0, 0, -1) and z to
        // (1, 0, 0). The matrix stays rigid, which matters because loading drops one that is not.
        saved.anchor_transform.m[2] = -1.0;
        saved.anchor_transform.m[8] = 1.0;
        saved.anchor_transform.m[10] = 0.0;
        saved.anchor_transform.set_translation({10.0, -2.0, 3.0});
        saved.bore_depth = 3.5f;
        saved.slider_pos = 1.25f;
        saved.rps = -2.0f;
        saved.drilling_fluid.vol(e_fluid_type::slurry) = 4.0f;
        // Sets one volume only and leaves the stored total alone; recompute_total is not called on
        // the saved rig.
        saved.oil.vol(e_fluid_type::crude_oil) = 60.0f;
        saved.fluid.demand = 0.5f;
        auto& loaded = f.place(e_oil_component_type::well_head);
        read_rig(mode, write_rig(mode, saved), loaded);
        EXPECT_FALSE(loaded.spawn_rod);
        EXPECT_TRUE(loaded.well_head_anchored);
        EXPECT_EQ(loaded.anchor_transform, saved.anchor_transform);
        EXPECT_FLOAT_EQ(loaded.bore_depth, 3.5f);
        EXPECT_FLOAT_EQ(loaded.slider_pos, 1.25f);
        EXPECT_FLOAT_EQ(loaded.rps, -2.0f);
        EXPECT_FLOAT_EQ(loaded.drilling_fluid.vol(e_fluid_type::slurry), 4.0f);
        EXPECT_FLOAT_EQ(loaded.oil.vol(e_fluid_type::crude_oil), 60.0f);
        // The test never summed the saved tank, so a total of 60 shows that the record code works
        // it out itself. A stale total would misstate how full the tank is.
        EXPECT_FLOAT_EQ(loaded.oil.vol_total, 60.0f);
        EXPECT_FLOAT_EQ(loaded.fluid.demand, 0.5f);
        // Hooked to the binary pass so that the seeds are written once rather than once per
        // format.
        if (mode == e_archive_mode::binary)
            write_rig_fuzz_seeds(f);
    }
}

// Feeds hand-written XML through the normal reader: values that are not finite become 0, finite
// ones outside their range are clamped, and a transform that is not rigid is replaced as a whole.
TEST(OilRigComponent, BadSavedValuesReadSafe)
{
    struct bad_case
    {
        const char* name;
        // Holds the rest of the opening tag, its closing bracket and perhaps a child element,
        // since the text before it is only "<c ". A case without attributes therefore starts with
        // the bracket.
        const char* attributes;
        float slider_pos;
        float rps;
        float bore;
        // True when the loaded anchor transform must be the identity, false when it must differ
        // from it.
        bool identity;
    };
    // The two digits of a transform attribute are column and row: 20 is element 8, and 30 is the x
    // translation. The scaled and mirrored cases also set 30 to 1, so a reader that repaired only
    // the rotation would still fail the identity check.
    const bad_case cases[] = {
        {"not finite",
         R"(slider_pos="nan" rps="inf" well_head_bore_depth="-inf">)"
         R"(<well_head_constraint_transform 31="nan"/>)",
         0.0f, 0.0f, 0.0f, true},
        {"rps beyond 5, bore below 0", R"(rps="-40" well_head_bore_depth="-2">)", 0.0f, -5.0f, 0.0f, true},
        {"a scaled transform", R"(><well_head_constraint_transform 00="2" 11="2" 22="2" 30="1"/>)", 0.0f,
         0.0f, 0.0f, true},
        {"a mirrored transform", R"(><well_head_constraint_transform 00="-1" 30="1"/>)", 0.0f, 0.0f, 0.0f,
         true},
        {"a rigid transform", R"(><well_head_constraint_transform 00="0" 02="-1" 20="1" 22="0" 30="1"/>)",
         0.0f, 0.0f, 0.0f, false},
    };
    for (const bad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        oil_rig_fixture f;
        auto& rig = f.place(e_oil_component_type::well_head);
        // Every case also carries one volume that is not a number and one that is negative; the
        // two volumes checked at the end must both read as 0.
        const std::string text = std::string("<c ") + c.attributes + R"(<fluid vol_8="nan" vol_5="-3"/></c>)";
        vx_array<std::uint8_t> bytes;
        bytes.set_count(static_cast<std::uint32_t>(text.size()));
        std::memcpy(bytes.data(), text.data(), text.size());
        read_rig(e_archive_mode::xml, bytes, rig);
        // Exact comparison works because each expected value is 0 or a clamp limit, and it also
        // catches a surviving NaN, which equals nothing.
        EXPECT_EQ(rig.slider_pos, c.slider_pos);
        EXPECT_EQ(rig.rps, c.rps);
        EXPECT_EQ(rig.bore_depth, c.bore);
        EXPECT_EQ(rig.anchor_transform == vx_mat4d{}, c.identity);
        EXPECT_EQ(rig.drilling_fluid.vol(e_fluid_type::slurry), 0.0f);
        EXPECT_EQ(rig.drilling_fluid.vol(e_fluid_type::crude_oil), 0.0f);
    }
}

// Each case changes one condition around a string centred on the rig, then checks the outcome in
// four places: the rig's held pointer, the queued joints, the link messages and the entry on the
// string.
TEST(OilRigLinks, WhoTakesAString)
{
    using fixed = vx_physics_scene::event_create_constraint_fixed;
    using slider = vx_physics_scene::event_create_constraint_slider;
    struct take_case
    {
        const char* name;
        e_oil_component_type kind;
        std::int32_t segments;
        double tilt_degrees;
        bool carried;
        bool already_held;
        bool takes;
    };
    const take_case cases[] = {
        {"storage takes a one-segment rod between its points", e_oil_component_type::storage, 1, 0.0, false,
         false, true},
        {"storage refuses two segments", e_oil_component_type::storage, 2, 0.0, false, false, false},
        {"storage refuses a carried rod", e_oil_component_type::storage, 1, 0.0, true, false, false},
        {"storage refuses a rod another holds", e_oil_component_type::storage, 1, 0.0, false, true, false},
        {"grabber 1 degree off takes", e_oil_component_type::grabber, 1, 1.0, false, false, true},
        {"grabber 2 degrees off refuses", e_oil_component_type::grabber, 1, 2.0, false, false, false},
        {"slider takes a rod the other way round", e_oil_component_type::slider, 1, 180.0, false, false,
         true},
        {"unanchored well head never takes", e_oil_component_type::well_head, 1, 0.0, false, false, false},
    };
    for (const take_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        oil_rig_fixture f;
        auto& rig = f.place(c.kind);
        rig.input_on_off.value = true;
        // Tilts in the y-z plane away from the rig's z axis: 0 is parallel, 180 is the same line
        // reversed. The grabber's limit is only pinned to lie between 1 and 2 degrees.
        const vx_vec3d direction{0.0, std::sin(c.tilt_degrees * degree), std::cos(c.tilt_degrees * degree)};
        auto& string = f.add_string({0.0, 0.0, 0.0}, direction, c.segments);
        string.is_carried = c.carried;
        // A stand-alone entry with a null pointer and no rig behind it is enough to mark the rod
        // as taken.
        if (c.already_held)
            string.vehicle_constraints.push_back({{9, 9, 9}, 8, 0, false, false, nullptr});
        // The second tick has to change nothing: a rig that already holds its string must not
        // queue another joint or send another link.
        f.tick(rig);
        f.tick(rig);
        EXPECT_EQ(rig.held == &string, c.takes);
        EXPECT_EQ(rig.output_on_off.value, c.takes);
        // A storage rig holds its rod with a fixed joint, while the grabber and slider use a
        // slider joint. The refused well head has to show no slider either.
        const std::uint32_t joints =
            c.kind == e_oil_component_type::storage ? f.count<fixed>() : f.count<slider>();
        EXPECT_EQ(joints, c.takes ? 1u : 0u);
        // Must stop the test on a mismatch, because front() below is undefined on an empty list.
        ASSERT_EQ(f.services.drill_rod_links.size(), c.takes ? 1u : 0u);
        if (!c.takes)
            continue;
        const recorded_drill_rod_link& link = f.services.drill_rod_links.front();
        // Mode 1 announces a take; the slider test below sees mode 2 when the string is let go.
        EXPECT_EQ(link.mode, 1u);
        EXPECT_EQ(link.pseudo_id, string.pseudo_id);
        EXPECT_EQ(link.vehicle_id, 3u);
        EXPECT_EQ(link.body_id, 1u);
        // Only the rod at 180 degrees counts as inverted. A tilt of 1 degree is still the normal
        // way round.
        EXPECT_EQ(link.invert, c.tilt_degrees > 90.0);
        ASSERT_EQ(string.vehicle_constraints.size(), 1u);
        EXPECT_EQ(string.vehicle_constraints.at(0).component, &rig);
        EXPECT_EQ(string.vehicle_constraints.at(0).storage_constraint,
                  c.kind == e_oil_component_type::storage);
    }
}

// Letting go has to undo every trace of the take: the rig's pointers, the string's entry, the
// joint itself through one destroy command, and the link through a message of mode 2.
TEST(OilRigLinks, SliderLetsGoWhenItsInputGoesOff)
{
    oil_rig_fixture f;
    auto& rig = f.place(e_oil_component_type::slider);
    // The string runs from z = -3 to z = 7, so the slider at the origin grips it off its middle.
    auto& string = f.add_string({0.0, 0.0, 2.0}, {0.0, 0.0, 1.0});
    rig.input_on_off.value = true;
    f.tick(rig);
    ASSERT_EQ(rig.held, &string);
    rig.input_on_off.value = false;
    f.tick(rig);
    EXPECT_EQ(rig.held, nullptr);
    EXPECT_EQ(rig.slider_constraint, nullptr);
    EXPECT_TRUE(string.vehicle_constraints.empty());
    EXPECT_EQ(f.count<vx_physics_scene::event_destroy_constraint_slider>(), 1u);
    ASSERT_EQ(f.services.drill_rod_links.size(), 2u);
    EXPECT_EQ(f.services.drill_rod_links.back().mode, 2u);
}

// The string's lower end is at 5.1 - 5 = 0.1 m from the attach point, close enough to connect.
// Repeated ticks with the input on must keep the one joint rather than stack new ones.
TEST(OilRigLinks, ConnectorMakesOneBallJoint)
{
    oil_rig_fixture f;
    auto& rig = f.place(e_oil_component_type::connector);
    auto& string = f.add_string({0.0, 0.0, 5.1}, {0.0, 0.0, 1.0});
    rig.input_on_off.value = true;
    for (int i = 0; i < 3; ++i)
        f.tick(rig);
    EXPECT_EQ(rig.held, &string);
    EXPECT_EQ(f.count<vx_physics_scene::event_create_constraint_ball_socket>(), 1u);
    EXPECT_TRUE(rig.output_on_off.value);
}

// Two rigs may share a string: the first to take it goes in holders[0] and becomes the primary,
// the second goes in holders[1]. Ticking the well head first would swap the roles.
TEST(OilRigLinks, SwivelAndAnchoredWellHeadHoldTheFirstPrimary)
{
    oil_rig_fixture f;
    auto& swivel = f.place(e_oil_component_type::swivel, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The attach point of -8 is 2 m below the origin. The string spans y = -10 to 0, so the well
    // head grips its length while the swivel sits at its upper end.
    auto& well = f.place(e_oil_component_type::well_head, {0.0f, -8.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    auto& string = f.add_string({0.0, -5.0, 0.0}, {0.0, 1.0, 0.0});
    swivel.input_on_off.value = true;
    well.well_head_anchored = true;
    f.tick(swivel);
    f.tick(well);
    ASSERT_EQ(swivel.held, &string);
    ASSERT_EQ(well.held, &string);
    EXPECT_EQ(string.holders[0], &swivel);
    EXPECT_EQ(string.holders[1], &well);
    EXPECT_TRUE(swivel.primary_holder);
    EXPECT_FALSE(well.primary_holder);
    EXPECT_EQ(f.count<vx_physics_scene::event_create_constraint_hinge>(), 1u);
    // The well head's world anchor and its slider.
    EXPECT_EQ(f.count<vx_physics_scene::event_create_constraint_fixed>(), 1u);
    EXPECT_EQ(f.count<vx_physics_scene::event_create_constraint_slider>(), 1u);
    // A string that goes lets go of both.
    f.strings.list.clear();
    // Destroying a string clears the held pointer of its holders at once, so no rig is left with a
    // dangling one. The swivel's hinge pointer is only checked as gone after its next tick.
    EXPECT_EQ(swivel.held, nullptr);
    EXPECT_EQ(well.held, nullptr);
    f.tick(swivel);
    EXPECT_EQ(swivel.hinge_constraint, nullptr);
}

// Steps the second input through a fixed pattern and counts requests: each change from off to on
// may send one, while holding the input on sends no more. A damaged grabber sends none and makes
// no sound.
TEST(OilRigTick, GrabberAsksOnceARisingEdgeAndNeverDamaged)
{
    for (const std::uint32_t damage : {0u, 1u})
    {
        SCOPED_TRACE(damage);
        oil_rig_fixture f;
        // The joint check point (0, 0.25, 0.5) lies on the joint of a two-segment string.
        auto& grabber = f.place(e_oil_component_type::grabber, {0.0f, 1.0f, 2.0f});
        // Two segments reach 10 m each way from the middle, so the middle is the joint between
        // them and a cut leaves one segment on each side, hence value_a and value_b of 1.
        auto& string = f.add_string({0.0, 0.25, 0.5}, {0.0, 0.0, 1.0}, 2);
        grabber.input_on_off.value = true;
        f.tick(grabber);
        ASSERT_EQ(grabber.held, &string);
        // Set only after the take, so that both passes start from a grabber that holds the string.
        grabber.damage = damage;
        grabber.input_on_off.value = damage == 0;
        // Off to on happens twice here, at the second and the sixth step, which gives the two
        // requests and two sounds expected below.
        for (const bool on : {false, true, true, true, false, true})
        {
            grabber.input_on_off_2.value = on;
            f.tick(grabber);
        }
        if (damage > 0)
        {
            EXPECT_TRUE(f.services.requests.empty());
            EXPECT_TRUE(f.services.sfx_events.empty());
            continue;
        }
        EXPECT_TRUE(grabber.output_on_off_2.value);
        ASSERT_EQ(f.services.requests.size(), 2u);
        for (const auto& request : f.services.requests)
        {
            // The type has to match before the static_cast, which does no check of its own.
            ASSERT_EQ(request->type, 103u);
            const auto& cut = static_cast<const c_client_to_server_request_unweld_drill_rods&>(*request);
            EXPECT_EQ(cut.object_id, string.pseudo_id);
            EXPECT_EQ(cut.value_a, 1u);
            EXPECT_EQ(cut.value_b, 1u);
        }
        ASSERT_EQ(f.services.sfx_events.size(), 2u);
        EXPECT_EQ(f.services.sfx_events.front().sound_id, 149);
    }
}

// With a second string end to end at the check point, the same input that cuts at a joint asks for
// a weld instead. The request names the held string first, with the segment count of each.
TEST(OilRigTick, GrabberWeldsTheStringEndToEnd)
{
    oil_rig_fixture f;
    // The check point (0, 0.25, 0.5) at the held string's upper end, the other string beyond.
    auto& grabber = f.place(e_oil_component_type::grabber, {0.0f, 1.0f, 2.0f});
    auto& held = f.add_string({0.0, 0.25, -4.5}, {0.0, 0.0, 1.0});
    // Its lower end is at 15.55 - 15 = 0.55, only 0.05 m past the held string's upper end at -4.5
    // + 5 = 0.5. The third string starts at z = 35 and must not be chosen.
    auto& other = f.add_string({0.0, 0.25, 15.55}, {0.0, 0.0, 1.0}, 3);
    (void)f.add_string({0.0, 0.25, 40.0}, {0.0, 0.0, 1.0});
    grabber.input_on_off.value = true;
    f.tick(grabber);
    ASSERT_EQ(grabber.held, &held);
    grabber.input_on_off_2.value = true;
    f.tick(grabber);
    EXPECT_TRUE(grabber.output_on_off_2.value);
    ASSERT_EQ(f.services.requests.size(), 1u);
    ASSERT_EQ(f.services.requests.front()->type, 102u);
    const auto& weld =
        static_cast<const c_client_to_server_request_weld_drill_rods&>(*f.services.requests.front());
    EXPECT_EQ(weld.object_id_a, held.pseudo_id);
    EXPECT_EQ(weld.object_id_b, other.pseudo_id);
    EXPECT_EQ(weld.value_a, 1u);
    EXPECT_EQ(weld.value_b, 3u);
}

// No string and no speed input, so only friction and the limit act. Slowing comes before the
// clamp: 9 becomes 8.91 and then 5, whereas clamping first would give 4.95.
TEST(OilRigTick, DriverSlowsAndStaysWithinFive)
{
    struct spin_case
    {
        const char* name;
        float rps;
        std::uint32_t damage;
        float expected;
    };
    const spin_case cases[] = {
        {"slows 1 %", 2.0f, 0, 1.98f},
        {"slows 10 % damaged", 2.0f, 1, 1.8f},
        {"clamped from above", 9.0f, 0, 5.0f},
        {"clamped from below", -9.0f, 0, -5.0f},
    };
    for (const spin_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        oil_rig_fixture f;
        auto& driver = f.place(e_oil_component_type::driver);
        driver.rps = c.rps;
        driver.damage = c.damage;
        f.tick(driver);
        EXPECT_FLOAT_EQ(driver.rps, c.expected);
        EXPECT_FLOAT_EQ(driver.output_float.value, c.expected);
    }
}

// The driver and its string share one speed: a string that lags pulls the driver down to it, and
// one that runs ahead is set back to the driver's speed.
TEST(OilRigTick, DriverSpinsItsString)
{
    oil_rig_fixture f;
    auto& driver = f.place(e_oil_component_type::driver);
    auto& string = f.add_string({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    driver.input_on_off.value = true;
    f.tick(driver);
    ASSERT_EQ(driver.held, &string);
    // A string that does not turn is left alone (no division by zero) and the speed follows it.
    driver.rps = 3.0f;
    f.tick(driver);
    // Scaling a zero velocity up to a target speed would divide by its length, so no command may
    // be queued for a string at rest.
    EXPECT_EQ(f.count<vx_physics_scene::event_set_angular_velocity>(), 0u);
    EXPECT_FLOAT_EQ(driver.rps, 0.0f);
    // A string turning faster than the driver is held to the driver's speed.
    string.body->angular_velocity = {0.0f, 0.0f, 4.0f};
    // Needed again since the tick before brought the speed down to 0.
    driver.rps = 3.0f;
    f.tick(driver);
    const auto* spin = f.last<vx_physics_scene::event_set_angular_velocity>();
    ASSERT_NE(spin, nullptr);
    // The string gets the full 3 while the driver ends the tick at 2.97, so the string is set
    // before the driver's own 1 % loss is taken.
    EXPECT_FLOAT_EQ(spin->value.z, 3.0f);
    const angular_power* power = f.last<angular_power>();
    ASSERT_NE(power, nullptr);
    EXPECT_FLOAT_EQ(power->maximum, 10000.0f);
    EXPECT_FLOAT_EQ(driver.rps, 3.0f * 0.99f);
}

// A well head at the origin holding a vertical string whose lower end is `low` m below it, the
// string spinning at `spin`.
struct well_head_case
{
    oil_rig_fixture f;
    c_scene_vehicle_component_oil_rig* well = nullptr;
    vehicle_drill_rod_string* string = nullptr;

    // Puts the string's middle at 5 - low, so its lower end is at -low: with low = 3 it spans y =
    // -3 to 7. The one tick makes the well head take the string, which the tests assert before
    // going on.
    well_head_case(double low, float spin)
    {
        well = &f.place(e_oil_component_type::well_head, {}, {0.0f, 1.0f, 0.0f});
        string = &f.add_string({0.0, 5.0 - low, 0.0}, {0.0, 1.0, 0.0});
        string->body->angular_velocity = {0.0f, spin, 0.0f};
        // Set by hand because this scene has no ground to anchor to, and an unanchored well head
        // takes no string.
        well->well_head_anchored = true;
        well->input_on_off.value = true;
        f.tick(*well);
    }
};

// One tick of boring uses 0.05 of slurry and adds 0.001 to the depth. With 0.04 in the tank the
// well head neither bores nor spends the remainder, and it brakes the string with 6 instead of 2.
TEST(OilRigTick, WellHeadBoresOnlyWithSlurry)
{
    struct bore_case
    {
        const char* name;
        float slurry;
        bool bores;
        float brake;
    };
    const bore_case cases[] = {
        {"enough slurry bores", 1.0f, true, 2.0f},
        {"too little slurry brakes with 6", 0.04f, false, 6.0f},
    };
    for (const bore_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        well_head_case w(3.0, 5.0f);
        ASSERT_EQ(w.well->held, w.string);
        // Filled after the constructor's tick, which ran without slurry, so exactly one tick of
        // boring shows in the numbers below.
        w.well->drilling_fluid.vol(e_fluid_type::slurry) = c.slurry;
        w.f.tick(*w.well);
        EXPECT_FLOAT_EQ(w.well->bore_depth, c.bores ? 0.001f : 0.0f);
        EXPECT_FLOAT_EQ(w.well->drilling_fluid.vol(e_fluid_type::slurry),
                        c.bores ? c.slurry - 0.05f : c.slurry);
        const angular_power* power = w.f.last<angular_power>();
        ASSERT_NE(power, nullptr);
        EXPECT_FLOAT_EQ(power->maximum, c.brake);
        EXPECT_FLOAT_EQ(w.well->output_float.value, 1.0f);
    }
}

// Turning the input off does not free a well head whose string reaches more than 2 m below it.
// With 1.5 m the string and the anchor go together in the same tick.
TEST(OilRigTick, WellHeadStaysAnchoredWhileItsStringIsDown)
{
    struct hold_case
    {
        const char* name;
        double low;
        bool anchored;
    };
    const hold_case cases[] = {
        {"more than 2 m down stays", 3.0, true},
        {"less than 2 m down lets go", 1.5, false},
    };
    for (const hold_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        well_head_case w(c.low, 0.0f);
        ASSERT_EQ(w.well->held, w.string);
        w.well->input_on_off.value = false;
        w.f.tick(*w.well);
        EXPECT_EQ(w.well->well_head_anchored, c.anchored);
        EXPECT_EQ(w.well->held == w.string, c.anchored);
        if (!c.anchored)
        {
            // The stored transform returns to the identity along with the joint, so no old anchor
            // place is left in the rig or its record.
            EXPECT_EQ(w.well->anchor_transform, vx_mat4d{});
            EXPECT_EQ(w.well->fixed_constraint, nullptr);
            EXPECT_EQ(w.f.services.drill_rod_links.back().mode, 2u);
        }
    }
}

// Each refused case breaks one condition only: the slope or the ground's being static. A refusal
// must leave no anchor joint and keep the output off.
TEST(OilRigTick, WellHeadAnchorsOnlyUprightOverStaticGround)
{
    struct anchor_case
    {
        const char* name;
        float slope_degrees;
        bool ground_static;
        bool anchors;
    };
    const anchor_case cases[] = {
        {"flat over static ground", 0.0f, true, true},
        {"31 degrees of slope", 31.0f, true, false},
        {"over a moving body", 0.0f, false, false},
    };
    for (const anchor_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        oil_rig_fixture f;
        auto& well = f.place(e_oil_component_type::well_head, {}, {0.0f, 1.0f, 0.0f});
        (void)f.scene.create_box({0.0, -3.5, 0.0}, {5.0f, 0.25f, 5.0f}, c.ground_static ? 0.0f : 50.0f, 0, 0,
                                 false, false);
        // Turning about x leans the rig's y axis by the slope, while the ground below stays level.
        vx_mat4d tilted;
        tilted.set_rotation(vx_mat3_rotation_x(c.slope_degrees * static_cast<float>(degree)));
        f.scene.set_transform(f.body, tilted);
        // The ground and the new transform have to be in the world before the tick looks for
        // something to anchor to.
        f.scene.execute_events();
        well.input_on_off.value = true;
        f.tick(well);
        EXPECT_EQ(well.well_head_anchored, c.anchors);
        EXPECT_EQ(well.fixed_constraint != nullptr, c.anchors);
        EXPECT_EQ(well.output_on_off.value, c.anchors);
        if (c.anchors)
        {
            // The anchor keeps the body's transform at the moment it takes hold.
            EXPECT_EQ(well.anchor_transform, f.body->get_transform());
            ASSERT_EQ(f.services.sfx_events.size(), 1u);
            EXPECT_EQ(f.services.noise_sources.back().loudness, 30.0f);
        }
    }
}

// Runs a well head with no string for 2000 ticks, once limited by the tank and once by the
// deposit.
TEST(OilRigTick, OilFlowNeverOverfillsNorOverdrains)
{
    struct flow_case
    {
        const char* name;
        float deposit;
        float tank;
        // A negative value means the remaining deposit is not compared, as in the rich case.
        float deposit_after;
    };
    const flow_case cases[] = {
        {"a rich deposit fills to 100 at most", 1.0e6f, 100.0f, -1.0f},
        {"a poor deposit gives what it has", 0.3f, 0.3f, 0.0f},
    };
    for (const flow_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        oil_rig_fixture f;
        auto& well = f.place(e_oil_component_type::well_head, {}, {0.0f, 1.0f, 0.0f});
        f.strings.has_deposit = true;
        f.strings.amount = c.deposit;
        f.strings.capacity = c.deposit;
        for (int i = 0; i < 2000; ++i)
        {
            f.tick(well);
            // Checked on every tick, so an overshoot that a later tick would correct is still
            // caught.
            ASSERT_LE(well.oil.vol_total, 100.0f);
            ASSERT_GE(f.strings.amount, 0.0f);
        }
        EXPECT_NEAR(well.oil.vol(e_fluid_type::crude_oil), c.tank, 1e-3f);
        // Compared exactly: the last draw has to take the whole remainder and leave 0, not a
        // rounding scrap.
        if (c.deposit_after >= 0.0f)
            EXPECT_EQ(f.strings.amount, c.deposit_after);
    }
}

// The swivel finds the well head through the string's holders and moves oil from its tank into the
// coupled pump. The amount follows the pump's position, and what the pump gains the well loses.
TEST(OilRigTick, SwivelFillsACoupledPumpjack)
{
    oil_rig_fixture f;
    auto& swivel = f.place(e_oil_component_type::swivel);
    auto& well = f.place(e_oil_component_type::well_head);
    vehicle_drill_rod_string string;
    // Wired by hand on both sides, string to rigs and rigs to string, so that no bodies or joints
    // are needed.
    string.holders = {&swivel, &well};
    swivel.held = &string;
    well.held = &string;
    well.oil.vol(e_fluid_type::crude_oil) = 50.0f;
    // Writing one volume does not update the total, so it has to be summed before the tick.
    well.oil.recompute_total();
    c_component_definition pump_definition = component_definition_builder(50, 0).take();
    // A range of 2 gives the limits -1 and 1 used in the sum below.
    pump_definition.constraint_range_of_motion = 2.0f;
    c_scene_vehicle_component_multibody pump;
    pump.set_definition(&pump_definition);
    pump.pump_position = 0.5f;
    swivel.swivel_coupling.linked_component = &pump;
    f.tick(swivel);
    // inverse_lerp(0.5, -1, 1) x 10 = 7.5.
    EXPECT_FLOAT_EQ(pump.contained_volume.vol(e_fluid_type::crude_oil), 7.5f);
    EXPECT_FLOAT_EQ(pump.contained_volume.vol_total, 7.5f);
    EXPECT_FLOAT_EQ(well.oil.vol(e_fluid_type::crude_oil), 42.5f);
    // At an unchanged pump position the second tick adds nothing: 7.5 is the level to fill to, not
    // an amount per tick.
    f.tick(swivel);
    EXPECT_FLOAT_EQ(pump.contained_volume.vol_total, 7.5f);
    // The string is a local and is destroyed before the fixture, so both directions are unhooked
    // here; otherwise string and rigs would act on each other while being torn down.
    swivel.held = nullptr;
    well.held = nullptr;
    string.holders = {};
}

// Letting go happens in two stages that both know about the joints, so the count of destroy
// commands must equal the joints that existed: 4, neither more nor fewer.
TEST(OilRigLinks, ReleasingBeforeTheVehicleGoesDestroysEachJointOnce)
{
    oil_rig_fixture f;
    auto& slider = f.place(e_oil_component_type::slider);
    auto& swivel = f.place(e_oil_component_type::swivel, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    auto& well = f.place(e_oil_component_type::well_head, {0.0f, -8.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    (void)f.add_string({0.0, 0.0, 2.0}, {0.0, 0.0, 1.0});
    (void)f.add_string({0.0, -5.0, 0.0}, {0.0, 1.0, 0.0});
    slider.input_on_off.value = true;
    swivel.input_on_off.value = true;
    well.well_head_anchored = true;
    // The swivel ticks before the well head and so becomes the primary holder of their shared
    // string.
    for (auto* rig : {&slider, &swivel, &well})
        f.tick(*rig);
    // The bodies list their joints only once the queued creates have run.
    f.scene.execute_events();
    ASSERT_FALSE(f.body->constraints.empty());
    const std::uint32_t joints = f.body->constraints.size();
    EXPECT_EQ(joints, 4u) << "a slider, a hinge, the well head's slider and anchor";
    // The vehicle goes: first the links, then the physics release.
    for (auto* rig : {&slider, &swivel, &well})
        rig->release_drill_rod_links(&f.scene, f.body);
    for (auto* rig : {&slider, &swivel, &well})
        rig->release_physics(f.scene);
    // Counted while the destroy commands are still queued; the execute_events below carries them
    // out.
    const std::uint32_t destroyed = f.count<vx_physics_scene::event_destroy_constraint_slider>() +
                                    f.count<vx_physics_scene::event_destroy_constraint_hinge>() +
                                    f.count<vx_physics_scene::event_destroy_constraint_fixed>();
    EXPECT_EQ(destroyed, joints);
    f.scene.execute_events();
    EXPECT_TRUE(f.body->constraints.empty());
    for (const auto& string : f.strings.list)
    {
        EXPECT_TRUE(string->body->constraints.empty());
        EXPECT_EQ(string->holders[0], nullptr);
        for (const drill_rod_vehicle_constraint& entry : string->vehicle_constraints)
            EXPECT_EQ(entry.component, nullptr);
    }
    // The body goes only after its joints are gone. The last tick then runs with a null body,
    // which a released slider has to withstand.
    f.scene.destroy_box(static_cast<vx_physics_scene_object_box*>(f.body));
    f.body = nullptr;
    f.scene.execute_events();
    f.tick(slider);
}

// Steps the real world along with the rig, so the feed is measured from the string's motion and
// not from a queued command.
TEST(OilRigLinks, ASliderFeedsItsStringAlongItsAxis)
{
    oil_rig_fixture f;
    f.scene.destroy_box(static_cast<vx_physics_scene_object_box*>(f.body));
    // The mass of 0 makes the rig's body static, so the feed moves the string and cannot push the
    // rig back.
    f.body = f.scene.create_box({0.0, 0.0, 0.0}, {1.0f, 1.0f, 1.0f}, 0.0f, 0, 0, false, false);
    auto& slider = f.place(e_oil_component_type::slider);
    auto& string = f.add_string({0.0, 0.0, 2.0}, {0.0, 0.0, 1.0});
    f.scene.execute_events();
    slider.input_on_off.value = true;
    slider.input_float.value = 0.25f;
    double settled = 0.0;
    for (int tick = 0; tick < 120; ++tick)
    {
        // The first 60 ticks cover taking the string and settling; the distance is measured over
        // the 60 that follow.
        if (tick == 60)
            settled = string.body->get_transform().translation().z;
        f.tick(slider);
        f.scene.tick_synchronous(nullptr, 60, true);
        // This name hides the file's alias t inside the loop.
        const vx_mat4d& t = string.body->get_transform();
        const vx_vec3d z{t[8], t[9], t[10]};
        // The world moves only the body, so the stored ends are rebuilt each tick from its z axis,
        // elements 8 to 10, at 5 m either way for one segment. Left alone, they would stay at the
        // starting place.
        string.lower_end = t.translation() - z * 5.0;
        string.upper_end = t.translation() + z * 5.0;
    }
    ASSERT_EQ(slider.held, &string);
    // Once taken, 0.02 m a tick at full input: 0.3 m in the second second at a quarter.
    EXPECT_NEAR(string.body->get_transform().translation().z - settled, 0.3, 0.05)
        << string.body->get_transform().translation().z << " from " << settled;
}
