// The project's own vehicle files: each loads with the project's definitions without a dropped
// component or a log line, keeps every component, and writes the same tree directly and through
// the binary form.

#include "definitions/c_component_definition_library.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_component_list.h"
#include "vehicle/file/vehicle_state.h"

#include "load_steps.h"

#include "vehicle/file/tests/rom_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using rom_test::read_file;
using rom_test::text_log;

std::string tree_of(const std::string& text)
{
    vx_xml_document document(false);
    EXPECT_TRUE(document.parse_text(text));
    return document.print();
}

std::string write_text(c_vehicle_record& vehicle, const vx_serialise_context& context)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_vehicle(context, archive, archive.root(), vehicle);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

// Reads the vehicle from its definition text; false when the text is not XML.
bool read_text(const std::string& text, const vx_serialise_context& context, c_vehicle_record& vehicle,
               text_log& log)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
    return true;
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    {
        n += (at + what.size() < text.size() &&
              (text[at + what.size()] == '>' || text[at + what.size()] == ' ' ||
               text[at + what.size()] == '/'))
                 ? 1
                 : 0;
    }
    return n;
}

// The files' tests read the definitions once.
class RomVehicleFiles : public rom_test::definitions_suite<RomVehicleFiles>
{
};

TEST_F(RomVehicleFiles, LoadQuietlyAndWriteBackTheSameTree)
{
    ASSERT_EQ(log.lines, "") << "the definitions load without a line";
    c_component_definition_library& definitions = *library;
    text_log log;

    const std::filesystem::path folder = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris";
    std::uint32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
        {
            continue;
        }
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_file(entry.path());
        const vx_serialise_context context(&definitions, nullptr, 1);

        c_vehicle_record vehicle;
        ASSERT_TRUE(read_text(text, context, vehicle, log));
        EXPECT_FALSE(vehicle.load_failed);
        // The cart with a tread outside the table says so; every other file reads quietly.
        EXPECT_EQ(log.lines, entry.path().filename() == "wheel_cart_bad_tread.xml"
                                 ? "vehicle 0: \"tire_type\" read as 7; 1 used\n"
                                 : "");
        log.lines.clear();
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            EXPECT_TRUE(body->overlap_tally.entries.empty());
        }

        // Through the binary form.
        vx_array<std::uint8_t> bytes;
        {
            vx_archive archive(e_archive_mode::binary, true);
            serialise_child_vehicle(context, archive, archive.root(), vehicle);
            ASSERT_TRUE(archive.copy_output(bytes));
        }
        c_vehicle_record copy;
        {
            vx_archive archive(e_archive_mode::binary, false);
            ASSERT_TRUE(archive.load_input(bytes));
            serialise_child_vehicle(context, archive, archive.root(), copy, &log);
        }
        EXPECT_FALSE(copy.load_failed);

        // Both write the same tree, and every component of the file is kept.
        const std::string written = write_text(vehicle, context);
        EXPECT_EQ(tree_of(write_text(copy, context)), tree_of(written));
        EXPECT_EQ(count_of(written, "<c"), count_of(text, "<c"));
        // Files in the form this code writes come back as they are. The others are hand-written
        // short forms (default slots and properties left out; the bad-tread cart holds bad treads
        // on purpose).
        static const std::set<std::string> short_forms{"buoy.xml",
                                                       "jet_boat.xml",
                                                       "jet_boat_dry.xml",
                                                       "wheel_cart.xml",
                                                       "wheel_cart_braked.xml",
                                                       "wheel_cart_bad_tread.xml",
                                                       "rail_cart.xml",
                                                       "rail_cart_braked.xml",
                                                       "ski_sled.xml",
                                                       "ski_sled_anchored.xml",
                                                       "parachute_crate.xml",
                                                       "parachute_crate_idle.xml",
                                                       "magnet_tender.xml",
                                                       "fuel_barge.xml",
                                                       "door_barge.xml",
                                                       "dock_boat.xml",
                                                       "coupler_raft.xml",
                                                       "coupler_pair_a.xml",
                                                       "coupler_pair_b.xml",
                                                       "steered_car.xml",
                                                       "crew_barge.xml",
                                                       "modular_launch.xml",
                                                       "modular_launch_dry.xml",
                                                       "tool_bench.xml",
                                                       "firing_raft.xml",
                                                       "steam_plant.xml",
                                                       "radar_mast.xml",
                                                       "radar_target.xml",
                                                       "sonar_buoy_ping.xml",
                                                       "sonar_buoy_listen.xml",
                                                       "reactor_barge.xml",
                                                       "water_jet_boat.xml",
                                                       "water_jet_boat_idle.xml",
                                                       "lamp_raft.xml",
                                                       "drill_rig.xml",
                                                       "steam_turbine_plant.xml",
                                                       "sensor_buoy.xml",
                                                       "locator_buoy.xml",
                                                       "oil_derrick.xml",
                                                       "thermo_box.xml"};
        if (!short_forms.contains(entry.path().filename().string()))
        {
            EXPECT_EQ(tree_of(written), tree_of(text));
        }
    }
    EXPECT_GT(files, 0u);
}

// The binary vehicle fuzz target is seeded with each rom vehicle's binary form (read from its
// file, written with every flag, as the target reads) under the vehicle's file name. With MV_WRITE_FUZZ_SEEDS
// set in the environment the seeds are written afresh from the XML files instead of compared.
TEST_F(RomVehicleFiles, FuzzSeedsAreTheBinaryFormsOfTheFiles)
{
    ASSERT_EQ(log.lines, "") << "the definitions load without a line";
    c_component_definition_library& definitions = *library;
    text_log log;
    const bool write = std::getenv("MV_WRITE_FUZZ_SEEDS") != nullptr;

    const std::filesystem::path folder = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris";
    const std::filesystem::path seeds =
        std::filesystem::path(MV_SOURCE_DIR) / "vehicle/file/fuzz/vehicle_binary";
    std::uint32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
        {
            continue;
        }
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_file(entry.path());
        const vx_serialise_context context(&definitions, nullptr, 1);
        c_vehicle_record vehicle;
        ASSERT_TRUE(read_text(text, context, vehicle, log));
        ASSERT_FALSE(vehicle.load_failed);
        vx_array<std::uint8_t> bytes;
        {
            vx_archive archive(e_archive_mode::binary, true);
            serialise_child_vehicle({&definitions, nullptr, serialise_flags_full}, archive, archive.root(),
                                    vehicle);
            ASSERT_TRUE(archive.copy_output(bytes));
        }
        const std::string form(bytes.begin(), bytes.end());
        const std::filesystem::path seed = seeds / entry.path().filename().replace_extension(".bin");
        if (write)
        {
            std::ofstream(seed, std::ios::binary) << form;
        }
        EXPECT_EQ(read_file(seed), form) << seed;
    }
    EXPECT_GT(files, 0u);
}

// The three-body rig through the load steps: three groups, its electric wire across two of them
// left out, its state round trips in both forms and is refused by another vehicle.
class RomVehicleLoadSteps : public testing::Test
{
protected:
    // The definitions are only read by the tests: one library serves the suite.
    static void SetUpTestSuite()
    {
        shared_library = std::make_unique<c_component_definition_library>();
        load_source_definitions(*shared_library, file_lock, bank, &load_log, MV_SOURCE_DIR);
    }
    static void TearDownTestSuite() { shared_library.reset(); }

    void SetUp() override { ASSERT_EQ(load_log.lines, ""); }

    void load(const char* name, c_vehicle_record& vehicle)
    {
        const std::string text = read_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name);
        ASSERT_TRUE(read_text(text, {&library, nullptr, 1}, vehicle, log));
        ASSERT_FALSE(vehicle.load_failed);
        name_count_list tally;
        run_load_steps(vehicle, tally);
        EXPECT_TRUE(tally.entries.empty());
    }

    vx_array<std::uint8_t> state_of(c_vehicle_record& vehicle, e_archive_mode mode)
    {
        vx_archive archive(mode, true);
        EXPECT_TRUE(serialise_vehicle_state(vehicle, {&library, nullptr, 6}, archive, archive.root()));
        vx_array<std::uint8_t> bytes;
        EXPECT_TRUE(archive.copy_output(bytes));
        return bytes;
    }

    bool read_state(c_vehicle_record& vehicle, e_archive_mode mode, const vx_array<std::uint8_t>& bytes)
    {
        vx_archive archive(mode, false);
        EXPECT_TRUE(archive.load_input(bytes));
        rate_limited_log limited(log);
        return serialise_vehicle_state(vehicle, {&library, nullptr, 6}, archive, archive.root(), &limited);
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline text_log load_log;
    static inline std::unique_ptr<c_component_definition_library> shared_library;
    text_log log;
    c_component_definition_library& library = *shared_library;
};

TEST_F(RomVehicleLoadSteps, TheThreeBodyRigHasThreeGroupsAndKeepsItsWires)
{
    c_vehicle_record rig;
    load("three_body_rig.xml", rig);

    EXPECT_EQ(rig.body_group_count, 3u);
    ASSERT_EQ(rig.body_group_index.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rig.body_group_index.at(i), i);
        EXPECT_FLOAT_EQ(rig.bodies.at(i)->mass_ratio, 10.0f);
    }
    // Both wires end on nodes; the electric one joins bodies of two groups and makes no network.
    EXPECT_EQ(rig.logic_node_links.size(), 2u);
    EXPECT_EQ(rig.networks.electric_networks.size(), 0u);
    EXPECT_GT(rig.total_mass, 0.0f);
}

TEST_F(RomVehicleLoadSteps, TheRigsStateRoundTripsAndAnotherVehicleRefusesIt)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_vehicle_record rig;
        load("three_body_rig.xml", rig);
        rig.transform.set_translation({10.0, 20.0, 30.0});
        rig.bodies.at(2)->local_transform.set_translation({0.0f, -0.5f, 1.0f});
        rig.bodies.at(1)->components.at(1)->damage = 7;
        const vx_array<std::uint8_t> bytes = state_of(rig, mode);

        c_vehicle_record copy;
        load("three_body_rig.xml", copy);
        ASSERT_TRUE(read_state(copy, mode, bytes));
        EXPECT_EQ(copy.transform, rig.transform);
        EXPECT_EQ(copy.bodies.at(2)->local_transform, rig.bodies.at(2)->local_transform);
        EXPECT_EQ(copy.bodies.at(1)->components.at(1)->damage, 7u);
        EXPECT_EQ(state_of(copy, mode).size(), bytes.size());
    }

    c_vehicle_record rig;
    load("three_body_rig.xml", rig);
    const vx_array<std::uint8_t> bytes = state_of(rig, e_archive_mode::binary);
    c_vehicle_record buoy;
    load("buoy.xml", buoy);
    buoy.vehicle_id = 5;
    buoy.transform.set_translation({1.0, 2.0, 3.0});
    const vx_mat4d before = buoy.transform;
    EXPECT_FALSE(read_state(buoy, e_archive_mode::binary, bytes));
    EXPECT_EQ(buoy.transform, before);
    EXPECT_NE(log.lines.find("vehicle 5: state refused"), std::string::npos) << log.lines;
}

// The skiff: one body, its hull of blocks and its controls wired to one battery. The load steps
// keep every wire, give it one group at its component mass plus the moving parts' own masses, and
// one electric network; its state round trips in both forms.
TEST_F(RomVehicleLoadSteps, TheSkiffIsOneGroupAtItsComponentMassWithOneElectricNetwork)
{
    c_vehicle_record skiff;
    load("skiff.xml", skiff);

    ASSERT_EQ(skiff.bodies.size(), 1u);
    EXPECT_EQ(skiff.body_group_count, 1u);
    ASSERT_EQ(skiff.body_group_index.size(), 1u);
    EXPECT_EQ(skiff.body_group_index.at(0), 0u);
    float component_mass = 0.0f;
    float part_mass = 0.0f;
    for (const auto& component : skiff.bodies.at(0)->components)
    {
        component_mass += component->get_mass();
    }
    for (c_scene_vehicle_component_dynamic_base* component : skiff.bodies.at(0)->dynamic_components)
    {
        if (component->has_sub_body() && component->get_sub_body_mass() != nullptr)
        {
            part_mass += *component->get_sub_body_mass();
        }
    }
    EXPECT_GT(component_mass, 0.0f);
    EXPECT_FLOAT_EQ(skiff.bodies.at(0)->mass, component_mass);
    EXPECT_FLOAT_EQ(skiff.bodies.at(0)->mass_ratio, 10.0f);
    EXPECT_FLOAT_EQ(skiff.total_mass, component_mass + part_mass);
    EXPECT_EQ(skiff.heaviest_body_index, 0u);

    // Every wire ends on a node of its type; the battery's six wires make one network.
    EXPECT_EQ(skiff.logic_node_links.size(), 13u);
    EXPECT_EQ(skiff.networks.electric_networks.size(), 1u);
    EXPECT_EQ(skiff.networks.rope_networks.size(), 0u);
    EXPECT_EQ(skiff.networks.fluid_networks.size(), 0u);
    EXPECT_EQ(skiff.engine_islands.size() + skiff.coolant_islands.size() + skiff.ore_islands.size() +
                  skiff.piston_islands.size() + skiff.rocket_fuel_islands.size(),
              0u);
}

// The vehicle as the wiring sees it: the first body with a component at a voxel, joins only within
// one body group.
class record_link_lookup final : public vehicle_logic_link_lookup
{
public:
    explicit record_link_lookup(c_vehicle_record& vehicle) : m_vehicle(vehicle) {}

    c_scene_vehicle_component_base* component_at(const vx_vec3i& voxel) override
    {
        for (vx_owned_ptr<c_scene_vehicle_body>& body : m_vehicle.bodies)
        {
            if (c_scene_vehicle_component_base* component = body->get_component_at_voxel(voxel))
            {
                return component;
            }
        }
        return nullptr;
    }
    bool may_join(const vx_vec3i& voxel_0, const vx_vec3i& voxel_1) override
    {
        return group_at(voxel_0) == group_at(voxel_1);
    }

private:
    std::uint32_t group_at(const vx_vec3i& voxel) const
    {
        for (std::uint32_t i = 0; i < m_vehicle.bodies.size(); ++i)
        {
            if (m_vehicle.bodies.at(i)->get_component_at_voxel(voxel) != nullptr)
            {
                return i < m_vehicle.body_group_index.size() ? m_vehicle.body_group_index.at(i) : 0;
            }
        }
        return 0;
    }

    c_vehicle_record& m_vehicle;
};

// Every signal wire of the skiff runs from an output to an input, even where a one-voxel part
// keeps its input and output of the wire's type on the same voxel (buttons, gates); a pressed
// button lights the indicator through its wire. The power wires join the battery and its six
// users in one network.
TEST_F(RomVehicleLoadSteps, TheSkiffsWiresRunFromOutputsToInputs)
{
    c_vehicle_record skiff;
    load("skiff.xml", skiff);
    struct wire_case
    {
        vx_vec3i from;
        vx_vec3i to;
        e_logic_node_type type;
        const char* output;
        const char* input;
    };
    const vx_vec3i seat{0, 3, -1};
    const vx_vec3i push{-1, 3, 0};
    const vx_vec3i toggle{1, 3, 0};
    const vx_vec3i and_gate{1, 3, 1};
    const vx_vec3i not_gate{-1, 3, -1};
    const wire_case wires[] = {
        {{1, 3, -1}, {0, -1, -4}, e_logic_node_type::number, "Output", "Throttle"},
        {seat, {0, -1, -6}, e_logic_node_type::number, "Look X", "Steering"},
        {push, {-1, 3, 1}, e_logic_node_type::on_off, "Output", "Switch"},
        {toggle, and_gate, e_logic_node_type::on_off, "Output", "Input A"},
        {seat, and_gate, e_logic_node_type::on_off, "Seated", "Input A"},
        {and_gate, {0, 3, 1}, e_logic_node_type::on_off, "Output", "Switch"},
        {seat, not_gate, e_logic_node_type::on_off, "Seated", "Input"},
    };
    record_link_lookup lookup(skiff);
    std::uint32_t signal_links = 0;
    for (c_vehicle_logic_node_link& link : skiff.logic_node_links)
    {
        const bool wired = wire_logic_node_link(link, lookup);
        if (link.type == e_logic_node_type::electric)
        {
            EXPECT_FALSE(wired);
            continue;
        }
        ++signal_links;
        const auto row = std::find_if(std::begin(wires), std::end(wires),
                                      [&](const wire_case& w) {
                                          return w.from == link.voxel_pos_0 && w.to == link.voxel_pos_1 &&
                                                 w.type == link.type;
                                      });
        ASSERT_NE(row, std::end(wires)) << link.voxel_pos_0.x << link.voxel_pos_0.y << link.voxel_pos_0.z;
        SCOPED_TRACE(std::string(row->output) + " -> " + row->input);
        EXPECT_TRUE(wired);
        ASSERT_NE(link.port_0, nullptr);
        ASSERT_NE(link.port_1, nullptr);
        EXPECT_FALSE(link.port_0->node->is_input());
        EXPECT_TRUE(link.port_1->node->is_input());
        EXPECT_EQ(std::string(link.port_0->node->label.c_str()), row->output);
        EXPECT_EQ(std::string(link.port_1->node->label.c_str()), row->input);
    }
    EXPECT_EQ(signal_links, std::size(wires));

    // The horn button pressed: its output reaches the indicator's switch.
    c_vehicle_logic_node_link& horn = skiff.logic_node_links.at(8);
    ASSERT_EQ(horn.voxel_pos_0, push);
    ASSERT_NE(horn.port_0, nullptr);
    ASSERT_NE(horn.port_0->as_output_bool(), nullptr);
    ASSERT_NE(horn.port_1->as_input_bool(), nullptr);
    horn.port_0->as_output_bool()->value = true;
    horn.port_0->propagate();
    EXPECT_TRUE(horn.port_1->as_input_bool()->value);

    ASSERT_EQ(skiff.networks.electric_networks.size(), 1u);
    const c_vehicle_link_network& power = *skiff.networks.electric_networks.at(0);
    EXPECT_EQ(power.slots.size(), 7u);
    for (const c_vehicle_logic_node_link& link : skiff.logic_node_links)
    {
        if (link.type == e_logic_node_type::electric)
        {
            ASSERT_NE(link.network_port_0, nullptr);
            ASSERT_NE(link.network_port_1, nullptr);
            for (c_vehicle_slot_base* port : {link.network_port_0, link.network_port_1})
            {
                EXPECT_NE(std::find(power.slots.begin(), power.slots.end(), port), power.slots.end());
            }
        }
    }
}

TEST_F(RomVehicleLoadSteps, TheSkiffsStateRoundTripsAndTheRigRefusesIt)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        c_vehicle_record skiff;
        load("skiff.xml", skiff);
        skiff.transform.set_translation({-4.0, 8.0, 0.5});
        skiff.bodies.at(0)->local_transform.set_translation({0.25f, 0.0f, -1.0f});
        skiff.bodies.at(0)->components.at(3)->damage = 12;
        const vx_array<std::uint8_t> bytes = state_of(skiff, mode);

        c_vehicle_record copy;
        load("skiff.xml", copy);
        ASSERT_TRUE(read_state(copy, mode, bytes)) << log.lines;
        EXPECT_EQ(copy.transform, skiff.transform);
        EXPECT_EQ(copy.bodies.at(0)->local_transform, skiff.bodies.at(0)->local_transform);
        EXPECT_EQ(copy.bodies.at(0)->components.at(3)->damage, 12u);
        const vx_array<std::uint8_t> again = state_of(copy, mode);
        EXPECT_EQ(std::string(again.begin(), again.end()), std::string(bytes.begin(), bytes.end()));
    }

    c_vehicle_record skiff;
    load("skiff.xml", skiff);
    const vx_array<std::uint8_t> bytes = state_of(skiff, e_archive_mode::binary);
    c_vehicle_record rig;
    load("three_body_rig.xml", rig);
    rig.vehicle_id = 6;
    rig.bodies.at(1)->components.at(1)->damage = 4;
    EXPECT_FALSE(read_state(rig, e_archive_mode::binary, bytes));
    EXPECT_EQ(rig.bodies.at(1)->components.at(1)->damage, 4u);
    EXPECT_NE(log.lines.find("vehicle 6: state refused"), std::string::npos) << log.lines;
}

// What the skiff and the logic bench are for: the skiff carries the controls, wires of three
// kinds, painted and unpainted faces, cut blocks mirrored and turned, a named part and two authors;
// the bench is a static vehicle holding a microcontroller design.
TEST_F(RomVehicleLoadSteps, TheSkiffAndTheBenchCarryWhatTheyAreFor)
{
    c_vehicle_record skiff;
    load("skiff.xml", skiff);
    ASSERT_EQ(skiff.authors.size(), 2u);
    EXPECT_NE(skiff.authors.at(0).steam_id, skiff.authors.at(1).steam_id);

    std::set<std::string> names;
    bool mirrored = false;
    bool turned = false;
    bool unpainted_face = false;
    bool named = false;
    std::uint32_t connected_ports = 0;
    for (const auto& component : skiff.bodies.at(0)->components)
    {
        names.insert(component->definition->file_name.c_str());
        mirrored = mirrored || component->definition->mirror_flags != 0;
        turned = turned || (component->definition->type == 0 && !(component->orientation == vx_mat3i()));
        for (std::uint32_t colour : component->surface_colors)
        {
            unpainted_face = unpainted_face || (colour == 0xFFFFFFFFu && component->color_base != colour);
        }
        if (c_scene_vehicle_component_dynamic_base* dynamic = component->as_dynamic_base())
        {
            named = named || !dynamic->custom_name.is_empty();
            for (std::uint32_t i = 0; i < dynamic->get_logic_slot_count(); ++i)
            {
                connected_ports += dynamic->get_logic_slot(i)->editor_connected != 0 ? 1 : 0;
            }
        }
    }
    for (const char* part :
         {"seat", "battery_small", "motor_small", "propeller", "rudder", "small_light", "indicator",
          "button_push", "button_toggle", "gate_bool_and", "gate_bool_not", "gate_float_constant"})
    {
        EXPECT_EQ(names.count(part), 1u) << part;
    }
    EXPECT_GE(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.size() > 3 && name[2] == '_'; }),
              5);
    EXPECT_TRUE(mirrored);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(unpainted_face);
    EXPECT_TRUE(named);
    EXPECT_GT(connected_ports, 0u);
    std::set<e_logic_node_type> kinds;
    for (const c_vehicle_logic_node_link& link : skiff.logic_node_links)
    {
        kinds.insert(link.type);
    }
    EXPECT_EQ(kinds, (std::set<e_logic_node_type>{e_logic_node_type::on_off, e_logic_node_type::number,
                                                  e_logic_node_type::electric}));

    c_vehicle_record bench;
    load("logic_bench.xml", bench);
    EXPECT_TRUE(bench.is_static);
    const auto chip =
        std::find_if(bench.bodies.at(0)->components.begin(), bench.bodies.at(0)->components.end(),
                     [](const auto& component) { return component->definition->type == 37; });
    ASSERT_NE(chip, bench.bodies.at(0)->components.end());
}

// The microcontroller's design comes back through the binary form as the file holds it.
TEST_F(RomVehicleLoadSteps, TheBenchsDesignSurvivesTheBinaryForm)
{
    const std::string text =
        read_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/logic_bench.xml");
    const auto design_of = [](const std::string& xml)
    {
        const std::size_t from = xml.find("<microprocessor_definition");
        const std::size_t to = xml.find("</microprocessor_definition>");
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : xml.substr(from, to - from);
    };
    ASSERT_NE(design_of(text), "");
    ASSERT_NE(design_of(text).find("<nodes>"), std::string::npos);

    c_vehicle_record bench;
    load("logic_bench.xml", bench);
    vx_array<std::uint8_t> bytes;
    {
        vx_archive archive(e_archive_mode::binary, true);
        serialise_child_vehicle({&library, nullptr, serialise_flags_full}, archive, archive.root(), bench);
        ASSERT_TRUE(archive.copy_output(bytes));
    }
    c_vehicle_record copy;
    {
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(bytes));
        serialise_child_vehicle({&library, nullptr, serialise_flags_full}, archive, archive.root(), copy,
                                &log);
    }
    ASSERT_FALSE(copy.load_failed);
    EXPECT_EQ(design_of(write_text(copy, {&library, nullptr, 1})), design_of(text));
}

// The prefix lengths the cut test reads: every one through the header and the first component
// record, every one from the last record's start through the end (the last record, the authors and
// the links), a few bytes on each side of every record's start and of its name's end (the name's
// length, the name, the mirror byte, the record's first value), and one in four of the rest, drawn
// with a fixed seed. `starts` are the records' first bytes, ascending.
std::vector<std::size_t> cut_lengths(std::size_t size, const std::vector<std::size_t>& starts,
                                     const std::vector<std::size_t>& name_ends)
{
    std::vector<bool> chosen(size + 1, false);
    const auto choose = [&](std::size_t from, std::size_t to)
    {
        for (std::size_t length = from; length <= std::min(to, size); ++length)
            chosen[length] = true;
    };
    choose(0, starts.size() > 1 ? starts[1] : size);
    choose(starts.empty() ? 0 : starts.back(), size);
    for (std::size_t i = 0; i < starts.size(); ++i)
    {
        choose(starts[i] - std::min<std::size_t>(starts[i], 2), starts[i] + 3);
        choose(name_ends[i] - 1, name_ends[i] + 2);
    }
    std::mt19937 draw(20261216u);
    for (std::size_t length = 0; length <= size; ++length)
        chosen[length] = chosen[length] || draw() % 4 == 0;
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= size; ++length)
        if (chosen[length])
            lengths.push_back(length);
    return lengths;
}

// The cut test below reads the skiff hundreds of times: its own suite, so that ctest runs it beside
// the others.
class RomVehicleBinaryCuts : public RomVehicleLoadSteps
{
};

// Prefixes of the skiff's binary form read without a crash, complete only at full length, and make
// no entry from bytes that are not there. Each component record starts with its definition's name
// (u16 length and bytes): the cuts take every byte of the header, the first and the last record
// and the tail, the bytes around every record's start, and a fixed sample of the rest.
TEST_F(RomVehicleBinaryCuts, EveryPrefixOfTheSkiffsBinaryFormReadsCompleteOrFailed)
{
    c_vehicle_record skiff;
    load("skiff.xml", skiff);
    const vx_serialise_context context(&library, nullptr, serialise_flags_full);
    vx_array<std::uint8_t> bytes;
    {
        vx_archive archive(e_archive_mode::binary, true);
        serialise_child_vehicle(context, archive, archive.root(), skiff);
        ASSERT_TRUE(archive.copy_output(bytes));
    }
    const std::uint32_t components = skiff.bodies.at(0)->components.size();
    // The records' starts, found in order by their definition's name.
    std::vector<std::size_t> starts;
    std::vector<std::size_t> name_ends;
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : skiff.bodies.at(0)->components)
    {
        const std::string_view name = component->definition->file_name.view();
        std::string key{static_cast<char>(name.size() & 0xFF), static_cast<char>(name.size() >> 8)};
        key += name;
        const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::size_t at = all.find(key, starts.empty() ? 0 : starts.back() + 1);
        ASSERT_NE(at, std::string_view::npos) << "record " << starts.size() << " (" << name << ")";
        starts.push_back(at);
        name_ends.push_back(at + key.size());
    }
    ASSERT_EQ(starts.size(), components);
    const std::vector<std::size_t> lengths = cut_lengths(bytes.size(), starts, name_ends);
    ASSERT_EQ(lengths.back(), bytes.size());
    for (const std::size_t length : lengths)
    {
        c_vehicle_record vehicle;
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), length)));
        serialise_child_vehicle(context, archive, archive.root(), vehicle);
        EXPECT_EQ(vehicle.load_failed, length < bytes.size()) << "prefix " << length;
        EXPECT_LE(vehicle.authors.size(), skiff.authors.size()) << "prefix " << length;
        EXPECT_LE(vehicle.logic_node_links.size(), skiff.logic_node_links.size()) << "prefix " << length;
        ASSERT_LE(vehicle.bodies.size(), 1u) << "prefix " << length;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            EXPECT_LE(body->components.size(), components) << "prefix " << length;
            EXPECT_EQ(body->occupied_voxel_count() > 0, !body->components.empty()) << "prefix " << length;
            // Only the records whole before the cut are kept (the last one's end is not known).
            const auto begun = static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.end(), length) - starts.begin());
            const std::size_t whole = begun == starts.size() ? begun : std::max<std::size_t>(begun, 1) - 1;
            EXPECT_LE(body->components.size(), whole) << "prefix " << length;
        }
        if (length == bytes.size())
        {
            ASSERT_EQ(vehicle.bodies.size(), 1u);
            EXPECT_EQ(vehicle.bodies.at(0)->components.size(), components);
            EXPECT_EQ(vehicle.authors.size(), skiff.authors.size());
            EXPECT_EQ(vehicle.logic_node_links.size(), skiff.logic_node_links.size());
        }
    }
}

// The definition index gives the walk's answer for every definition of the game and for names
// that find nothing.
TEST_F(RomVehicleLoadSteps, TheDefinitionIndexAnswersAsTheWalk)
{
    ASSERT_GT(library.all_definitions.size(), 8u);
    for (const vx_owned_ptr<c_component_definition>& definition : library.all_definitions)
    {
        component_class_key key;
        key.definition = definition->file_name;
        key.mirror_flags = definition->mirror_flags;
        c_component_definition* found = find_component_definition(&library, key);
        EXPECT_EQ(found, find_component_definition_by_walk(&library, key)) << definition->file_name.c_str();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->file_name.view(), definition->file_name.view());
        EXPECT_EQ(found->mirror_flags, definition->mirror_flags);
    }
    const struct
    {
        const char* name;
        std::uint8_t mirror_flags;
    } misses[] = {{"01_BLOCK", 0}, {"01_block ", 0}, {"01_bloc", 0},
                  {"01_block", 8}, {"", 0},          {"nothing", 3}};
    for (const auto& miss : misses)
    {
        component_class_key key;
        key.definition = vx_string(miss.name);
        key.mirror_flags = miss.mirror_flags;
        EXPECT_EQ(find_component_definition(&library, key), nullptr) << miss.name;
        EXPECT_EQ(find_component_definition_by_walk(&library, key), nullptr) << miss.name;
    }
}

} // namespace
