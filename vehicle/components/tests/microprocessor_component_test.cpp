/*
 * Checks a microprocessor component from the outside: which ports its design gives it, how damage
 * and scripts affect its ticks, and how its hover text, records and geometry follow the design. A
 * fixture fills the design with nodes and blocks and then places the chip, which makes the bridges
 * that join nodes to ports. Links are stored as block ids, so tests that link after placing
 * refresh the design before they tick. Values then run from ports or blocks through the bridges,
 * where the tests read them.
 */
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using mode = e_logic_node_mode;
using kind = e_logic_node_type;

// A chip on a type-37 definition whose design is built node by node, then placed.
struct chip_fixture
{
    explicit chip_fixture(std::uint8_t mirror_flags = 0)
        : definition(component_definition_builder(37).file_name("microprocessor").mirror(mirror_flags).take())
    {
    }

    // Add nodes before place(), which makes their bridges and ports. The design holds a node
    // through an owning pointer, so a returned reference stays good when more nodes are added, as
    // tests that keep two of them need.
    c_microprocessor_node& node(const vx_vec3i& position, mode m, kind k, const char* label = "n")
    {
        vx_owned_ptr<c_microprocessor_node> added = vx_make_owned<c_microprocessor_node>();
        added->id = ++chip.design.node_id_counter;
        added->position = position;
        added->mode = m;
        added->type = k;
        added->label = vx_string(label);
        return *chip.design.nodes.push_back(std::move(added));
    }

    // `type` and Block must agree: the cast is on a reference, so a block of another class throws
    // std::bad_cast at once. The id set here is what other blocks put in link_component_id.
    template <typename Block = c_microprocessor_component_base>
    Block& block(std::uint32_t type)
    {
        vx_owned_ptr<c_microprocessor_component_base> made = microprocessor_component_create(type);
        made->id = ++chip.design.id_counter;
        return dynamic_cast<Block&>(*chip.design.root.components.push_back(std::move(made)));
    }

    // The definition set (the design refreshed, bridges made), then placement and ports.
    void place(const vx_vec3i& at = {})
    {
        chip.voxel_position = at;
        chip.set_definition(&definition);
        chip.bind_ports();
        chip.register_ports();
    }

    // Links made after placement are resolved again.
    void relink()
    {
        chip.refresh_from_design();
        chip.register_ports();
    }

    void tick()
    {
        microprocessor_tick_args args;
        chip.run_tick(args);
    }

    // Declared before the chip and so destroyed after it, since the chip is given this object's
    // address in place().
    c_component_definition definition;
    c_scene_vehicle_component_microprocessor chip;
};

// Flag 1 selects the design and flag 4 the running state, such as port values and the damage
// counter; 1 | 4 takes both.
std::string write_record(c_scene_vehicle_component_microprocessor& chip, std::uint32_t flags)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { chip.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return component_test::text_of(bytes);
}

void read_record(c_scene_vehicle_component_microprocessor& chip, std::uint32_t flags, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(component_test::bytes_of(text)));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { chip.serialise(flags, archive, element); });
}

// Slots don't follow the order of the nodes: B is added after A yet gets slot 0, while A and C,
// alike in kind and direction, keep their own order as slots 1 and 2.
TEST(MicroprocessorComponentPorts, NumberedByKindAndDirectionAmongValidNodes)
{
    struct port_case
    {
        const char* name;
        // A new design is 2 by 2, with cells 0 and 1 in x and z at y = 0, so x = 2 is the first
        // cell off the plate. Cell (1, 0, 1) is a valid place for one node, but with two on it
        // neither is valid.
        std::vector<vx_vec3i> extra_nodes;
    };
    // Invalid nodes (off the plate, above it, two on one cell) take no port and leave the others'
    // numbering alone.
    const port_case cases[] = {
        {"only valid nodes", {}},         {"two nodes on one cell", {{1, 0, 1}, {1, 0, 1}}},
        {"above the plate", {{0, 1, 1}}}, {"x at the width", {{2, 0, 0}}},
        {"negative z", {{0, 0, -1}}},
    };
    for (const port_case& test : cases)
    {
        chip_fixture f;
        f.node({0, 0, 0}, mode::input, kind::number, "A");
        // Put in between A and B, so that counting one by mistake would change the slots checked
        // below.
        for (const vx_vec3i& at : test.extra_nodes)
        {
            f.node(at, mode::input, kind::on_off, "invalid");
        }
        f.node({1, 0, 0}, mode::output, kind::on_off, "B");
        f.node({0, 0, 1}, mode::input, kind::number, "C");
        f.place();
        ASSERT_EQ(f.chip.get_logic_slot_count(), 3u) << test.name;
        EXPECT_NE(f.chip.get_logic_slot(0)->as_output_bool(), nullptr) << test.name;
        EXPECT_EQ(f.chip.get_logic_slot(0)->node->label, "B") << test.name;
        EXPECT_EQ(f.chip.get_logic_slot(1)->node->label, "A") << test.name;
        EXPECT_EQ(f.chip.get_logic_slot(2)->node->label, "C") << test.name;
        EXPECT_EQ(f.chip.design.nodes.size(), 3u + test.extra_nodes.size())
            << "invalid nodes stay in the design";

        // The bridges are bound to the ports of their own node.
        f.chip.number_inputs.at(1)->value = 4.0f;
        f.tick();
        for (const vx_owned_ptr<c_microprocessor_node>& node : f.chip.design.nodes)
        {
            if (node->label == "C")
            {
                auto& bridge = static_cast<c_microprocessor_component_bridge_f32_input&>(*node->bridge);
                EXPECT_FLOAT_EQ(bridge.output.value, 4.0f) << test.name;
            }
            if (node->label == "invalid")
            {
                // An invalid node still has a bridge of its own, but with no port behind it.
                auto& bridge = static_cast<c_microprocessor_component_bridge_bool_input&>(*node->bridge);
                EXPECT_EQ(bridge.input.bound_port, nullptr) << test.name;
            }
        }
    }
}

TEST(MicroprocessorComponentPorts, PortEntriesComeFromTheValidNodes)
{
    chip_fixture f;
    f.node({0, 0, 0}, mode::input, kind::on_off, "first");
    f.node({1, 0, 0}, mode::input, kind::on_off, "second");
    f.node({1, 0, 1}, mode::output, kind::on_off, "out");
    f.node({0, 0, 1}, mode::input, kind::electric, "power");
    f.place();
    ASSERT_NE(f.chip.find_port_entry({1, 0, 0}), nullptr);
    EXPECT_EQ(f.chip.find_port_entry({1, 0, 0})->label, "second");
    EXPECT_EQ(f.chip.find_port_entry({5, 0, 0}), nullptr);
    ASSERT_NE(f.chip.find_port_entry_by_key(1, mode::input, kind::on_off), nullptr);
    EXPECT_EQ(f.chip.find_port_entry_by_key(1, mode::input, kind::on_off)->label, "second");
    // The two on_off inputs have indices 0 and 1, so 2 finds nothing; the on_off output isn't
    // counted among them.
    EXPECT_EQ(f.chip.find_port_entry_by_key(2, mode::input, kind::on_off), nullptr);
    // Electric nodes are found whatever the mode asked; they get no logic port.
    ASSERT_NE(f.chip.find_port_entry_by_key(0, mode::output, kind::electric), nullptr);
    EXPECT_EQ(f.chip.get_logic_slot_count(), 3u);
}

TEST(MicroprocessorComponentDamage, DamagedChipsFlickerByTheirPhase)
{
    struct flicker_case
    {
        vx_vec3i position;
        std::uint32_t phase;
        // 0 here and in `off` means that the length comes from the formulas in the loop below.
        std::uint32_t runs;
        std::uint32_t off;
    };
    // The phases fit (7x + 11y + 13z + 31744) % 30: the origin gives 31744 % 30 = 4, x = 8 gives
    // 31800 % 30 = 0, and (1, 2, 3) gives 31812 % 30 = 12. Chips on neighbouring cells thus
    // flicker out of step.
    const flicker_case cases[] = {
        {{0, 0, 0}, 4, 9, 26},
        {{8, 0, 0}, 0, 5, 6},
        {{1, 2, 3}, (7 + 22 + 39 + 31744) % 30, 0, 0},
    };
    for (const flicker_case& test : cases)
    {
        chip_fixture f;
        f.place(test.position);
        ASSERT_EQ(f.chip.damage_phase, test.phase);
        const std::uint32_t c = test.phase;
        // A chip of phase c runs for c + 5 ticks and then rests for 5 * (c % 5) + 6. Phase 4 gives
        // 9 and 26, phase 12 gives 17 and 5 * 2 + 6 = 16.
        const std::uint32_t runs = test.runs != 0 ? test.runs : c + 5;
        const std::uint32_t off = test.off != 0 ? test.off : 5 * (c % 5) + 6;
        f.chip.damage = 1;
        std::string expected;
        std::string seen;
        for (std::uint32_t cycle = 0; cycle < 3; ++cycle)
        {
            expected += std::string(runs, 'r') + std::string(off, '.');
        }
        for (std::size_t t = 0; t < expected.size(); ++t)
        {
            // Each call moves the cycle on by one step, so a second call in the same tick would
            // shift the pattern.
            seen += f.chip.advance_damage_cycle() ? 'r' : '.';
        }
        EXPECT_EQ(seen, expected) << "phase " << c;
    }
}

// Damage 1 makes a chip flicker; damage 2 makes it drive 0 to its outputs while the blocks stay as
// they are, so after a repair one tick brings 3.5 back.
TEST(MicroprocessorComponentDamage, ABrokenChipClearsItsOutputsAndKeepsItsBlocks)
{
    chip_fixture f;
    c_microprocessor_node& number = f.node({0, 0, 0}, mode::output, kind::number, "N");
    c_microprocessor_node& composite = f.node({1, 0, 0}, mode::output, kind::composite, "C");
    f.place();
    auto& constant = f.block<c_microprocessor_component_constant_number>(15);
    constant.value = numeric_property::from_value(3.5f);
    // The constant feeds the number output directly and the composite output by way of this block,
    // which puts the number in channel 0.
    auto& write = f.block(32);
    write.inputs.at(1)->link_component_id = constant.id;
    number.bridge->inputs.at(0)->link_component_id = constant.id;
    composite.bridge->inputs.at(0)->link_component_id = write.id;
    f.relink();

    // One tick carries a constant to a number output, as the round-trip test shows. The composite
    // has one more block in its path, so three are run before looking.
    for (int i = 0; i < 3; ++i)
    {
        f.tick();
    }
    ASSERT_FLOAT_EQ(f.chip.number_outputs.at(0)->value, 3.5f);
    ASSERT_NE(f.chip.composite_outputs.at(0)->value.channels[0], 0.0f);

    f.chip.damage = 2;
    f.tick();
    EXPECT_EQ(f.chip.number_outputs.at(0)->value, 0.0f);
    const c_vehicle_logic_data_composite& cleared = f.chip.composite_outputs.at(0)->value;
    EXPECT_EQ(cleared.bools, 0u);
    for (float channel : cleared.channels)
    {
        EXPECT_EQ(channel, 0.0f);
    }
    EXPECT_FLOAT_EQ(constant.out.value, 3.5f) << "the blocks keep their state";

    f.chip.damage = 0;
    f.tick();
    EXPECT_FLOAT_EQ(f.chip.number_outputs.at(0)->value, 3.5f);
}

TEST(MicroprocessorComponentHover, LinesFollowTheDisplayBlocks)
{
    struct hover_case
    {
        const char* name;
        // In the rows below, mode 0 adds its line whatever the input, mode 1 adds none while the
        // input is off and mode 2 none while it is on. The input also changes the tag before the
        // number from <2> to <3>.
        std::int32_t number_mode;
        bool error_on;
        bool script_stopped;
        const char* expected;
    };
    const hover_case cases[] = {
        {"mode 0 always shows", 0, false, false, "Chip\n<0>speed: <2>1.5000"},
        {"mode 0 with the input on", 0, true, false, "Chip\n<0>speed: <3>1.5000"},
        {"mode 1 with its input off adds nothing", 1, false, false, "Chip\n"},
        {"mode 2 with its input on adds nothing", 2, true, false, "Chip\n"},
        {"a stopped script adds its last error", 1, false, true, "Chip\nline 3: boom"},
        {"lines are joined by a line end", 0, false, true, "Chip\n<0>speed: <2>1.5000\nline 3: boom"},
    };
    for (const hover_case& test : cases)
    {
        chip_fixture f;
        f.chip.design.name = vx_string("Chip");
        auto& shown = f.block<c_microprocessor_component_property_output_number>(43);
        shown.label = vx_string("speed");
        shown.mode = static_cast<c_microprocessor_component_property_output_number::e_mode>(test.number_mode);
        // Inputs are set by hand and no tick runs, so the text is made from the values the block
        // holds at that moment.
        shown.in_number.value = 1.5f;
        shown.in_error.value = test.error_on;
        auto& script = f.block<c_microprocessor_component_lua_script>(56);
        if (test.script_stopped)
        {
            script.host.status = 2;
            script.host.last_error = vx_string("line 3: boom");
        }
        f.place();
        // True even for the rows that add no line: the hint depends on the blocks being there, not
        // on what they show at the moment.
        EXPECT_TRUE(f.chip.shows_interaction_hint());
        EXPECT_EQ(f.chip.format_value(0.0f, 0, vehicle_game_settings{}), test.expected) << test.name;
    }
    chip_fixture plain;
    plain.place();
    EXPECT_FALSE(plain.chip.shows_interaction_hint());
}

// On_off input values are written under ib plus the port index, and a port at its default is left
// out, so ib0 is there and ib1 isn't. Video and audio ports leave no element.
TEST(MicroprocessorComponentRecord, TheStatePassWritesOnlyHeldPortValues)
{
    chip_fixture f;
    f.node({0, 0, 0}, mode::input, kind::on_off);
    f.node({1, 0, 0}, mode::input, kind::on_off);
    f.node({0, 0, 1}, mode::input, kind::video);
    f.node({1, 0, 1}, mode::output, kind::audio);
    f.place();
    f.chip.on_off_inputs.at(0)->value = true;
    f.chip.damage_counter = 7;
    const std::string text = write_record(f.chip, 4);
    EXPECT_NE(text.find("<ib0"), std::string::npos) << text;
    EXPECT_EQ(text.find("<ib1"), std::string::npos) << text;
    EXPECT_EQ(text.find("video"), std::string::npos) << text;
    EXPECT_EQ(text.find("audio"), std::string::npos) << text;
    EXPECT_NE(text.find("damage_counter=\"7\""), std::string::npos) << text;

    chip_fixture read;
    read.node({0, 0, 0}, mode::input, kind::on_off);
    read.node({1, 0, 0}, mode::input, kind::on_off);
    read.place();
    read.chip.damage_counter = 9;
    // ib1 finds a port and sets it; ib7 is past this chip's two inputs and is ignored.
    read_record(read.chip, 4, "<c><ib1 value=\"true\"/><ib7 value=\"true\"/></c>");
    EXPECT_FALSE(read.chip.on_off_inputs.at(0)->value);
    EXPECT_TRUE(read.chip.on_off_inputs.at(1)->value);
    EXPECT_EQ(read.chip.damage_counter, 0u) << "no \"damage_counter\" reads 0";
}

TEST(MicroprocessorComponentRecord, DesignAndStateRoundTripThroughBothForms)
{
    for (e_archive_mode form : {e_archive_mode::xml, e_archive_mode::binary})
    {
        chip_fixture f;
        f.node({0, 0, 0}, mode::output, kind::number, "Count");
        f.place();
        auto& constant = f.block<c_microprocessor_component_constant_number>(15);
        constant.value = numeric_property::from_value(2.25f);
        f.chip.design.nodes.at(0)->bridge->inputs.at(0)->link_component_id = constant.id;
        f.relink();
        f.tick();
        f.chip.damage_counter = 3;

        vx_archive writer(form, true);
        writer.serialise_child(
            writer.root(), "c", [&](vx_xml_node* element) { f.chip.serialise(1 | 4, writer, element); },
            false);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));

        // The copy gets a definition but no nodes and no place() call, so the port found later was
        // made from the design in the record. The design has to be read before the state, or the
        // saved port values would have no ports to go to.
        chip_fixture copy;
        copy.chip.set_definition(&copy.definition);
        vx_archive reader(form, false);
        ASSERT_TRUE(reader.load_input(bytes));
        reader.serialise_child(reader.root(), "c",
                               [&](vx_xml_node* element) { copy.chip.serialise(1 | 4, reader, element); });
        ASSERT_FALSE(reader.overrun());
        ASSERT_EQ(copy.chip.number_outputs.size(), 1u);
        // Checked before the copy's first tick, so the 2.25 comes from the saved state and not
        // from the constant.
        EXPECT_FLOAT_EQ(copy.chip.number_outputs.at(0)->value, 2.25f);
        EXPECT_EQ(copy.chip.damage_counter, 3u);
        copy.tick();
        EXPECT_FLOAT_EQ(copy.chip.number_outputs.at(0)->value, 2.25f) << "the read design runs";
    }
}

TEST(MicroprocessorComponentRecord, SidesAboveThirtyTwoReadAsThirtyTwo)
{
    struct size_case
    {
        const char* width;
        const char* length;
        std::int32_t w;
        std::int32_t l;
        bool clamped;
    };
    // Each side is cut to 32 before the area is taken: 65536 * 65536 would wrap to 0 in 32 bits.
    // 4294967295 would be -1 as a signed number, yet it must end at 32. One side over the limit is
    // enough to set size_clamped, and 0 stays 0.
    const size_case cases[] = {
        {"2", "3", 2, 3, false},          {"100", "1", 32, 1, true},
        {"65536", "65536", 32, 32, true}, {"4294967295", "32", 32, 32, true},
        {"0", "0", 0, 0, false},
    };
    for (const size_case& test : cases)
    {
        chip_fixture f;
        f.chip.set_definition(&f.definition);
        read_record(f.chip, 1,
                    std::string("<c><microprocessor_definition width=\"") + test.width + "\" length=\"" +
                        test.length + "\"/></c>");
        EXPECT_EQ(f.chip.design.width, test.w) << test.width;
        EXPECT_EQ(f.chip.design.length, test.l) << test.width;
        EXPECT_EQ(f.chip.size_clamped, test.clamped) << test.width;
        // One voxel and one unit of mass for each cell: 2 by 3 gives 6 of both, two clamped sides
        // give 1024, an empty chip 0.
        EXPECT_EQ(f.chip.get_voxels().size(), static_cast<std::uint32_t>(test.w * test.l));
        EXPECT_FLOAT_EQ(f.chip.get_mass(), static_cast<float>(test.w * test.l));
        const std::string again = write_record(f.chip, 1);
        if (test.clamped)
        {
            EXPECT_NE(again.find("width=\"" + std::to_string(test.w) + "\""), std::string::npos) << again;
        }
    }
}

TEST(MicroprocessorComponentGeometry, SurfaceLookupsTurnWithTheChip)
{
    chip_fixture f;
    f.place();
    // A quarter turn about y: local +x points along vehicle -z, local +z along vehicle +x.
    const std::int32_t turned[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    // Each row of the matrix is where one local axis points: row 0, (0, 0, -1), sends +x to
    // vehicle -z. It is set after placement with no refresh, so the lookups must use the
    // orientation as it is at the call.
    for (int i = 0; i < 9; ++i)
    {
        f.chip.orientation[i] = turned[i];
    }
    struct lookup_case
    {
        vx_vec3i position;
        // 0 is +x, 2 is +y, 3 is -y, 4 is +z and 5 is -z, in vehicle axes. The position is a local
        // cell, so a lookup turns just the direction.
        std::int32_t vehicle_direction;
        bool surface;
        bool buoyancy;
    };
    const lookup_case cases[] = {
        {{1, 0, 0}, 5, true, false},  // vehicle -z is local +x: the +x edge of cell (1, 0)
        {{0, 0, 0}, 5, false, false}, // no +x edge at x = 0
        {{0, 0, 0}, 4, true, false},  // vehicle +z is local -x
        {{1, 0, 1}, 3, true, true},   // -y is the bottom, also a buoyancy face
        {{1, 0, 1}, 2, true, false},  // the open top
        {{1, 0, 1}, 0, true, false},  // vehicle +x is local +z: the +z edge at z = 1
        {{1, 0, 0}, 0, false, false},
    };
    for (const lookup_case& test : cases)
    {
        const c_definition_surface* surface = f.chip.find_surface(test.position, test.vehicle_direction);
        EXPECT_EQ(surface != nullptr, test.surface) << test.vehicle_direction;
        EXPECT_EQ(f.chip.has_buoyancy_surface(test.position, test.vehicle_direction), test.buoyancy);
        std::uint32_t index = 999;
        EXPECT_EQ(f.chip.find_surface_index(test.position, test.vehicle_direction, index), test.surface);
        if (surface != nullptr)
        {
            EXPECT_EQ(f.chip.design.surfaces.at(index).get(), surface);
        }
    }
    // 2 by 2 cells have 4 bottoms, 4 tops and 8 edge faces.
    EXPECT_EQ(f.chip.get_surface_count(), 16u);
}

TEST(MicroprocessorComponentGeometry, VoxelBoundsFollowTheDefinitionsMirror)
{
    struct bounds_case
    {
        std::uint8_t mirror;
        vx_vec3i min;
        vx_vec3i max;
    };
    // Value 1 turns the x span 0 to 2 into -2 to 0, value 4 does the same to the z span 0 to 1,
    // and value 2 leaves the bounds of this flat plate alone.
    const bounds_case cases[] = {
        {0, {0, 0, 0}, {2, 0, 1}},
        {1, {-2, 0, 0}, {0, 0, 1}},
        {4, {0, 0, -1}, {2, 0, 0}},
        {2, {0, 0, 0}, {2, 0, 1}},
    };
    for (const bounds_case& test : cases)
    {
        chip_fixture f(test.mirror);
        // Set before place(), since the geometry is made from the size when the design is
        // refreshed there.
        f.chip.design.width = 3;
        f.chip.design.length = 2;
        f.place();
        EXPECT_EQ(f.chip.get_voxel_min(), test.min) << int(test.mirror);
        EXPECT_EQ(f.chip.get_voxel_max(), test.max) << int(test.mirror);
        // The geometry is held mirrored like the definition.
        for (const c_definition_voxel& voxel : f.chip.get_voxels())
        {
            EXPECT_TRUE(voxel.position.x >= test.min.x && voxel.position.x <= test.max.x);
            EXPECT_TRUE(voxel.position.z >= test.min.z && voxel.position.z <= test.max.z);
        }
    }
}

TEST(MicroprocessorComponentGeometry, SizeValueAddsThePieces)
{
    struct piece_case
    {
        std::int32_t width;
        std::int32_t length;
        // Four corners with a top corner each, 2 * (w - 1) + 2 * (l - 1) edges with a top edge
        // each, and (w - 1) * (l - 1) top pieces. 3 by 2 gives 4 + 2 = 6 edges and 2 tops, so 4004
        // + 660 + 20000 = 24664. Width 40 counts as 32, hence 2 * 31 = 62 edges, and a side of 0
        // counts as 1.
        std::uint32_t expected;
    };
    // Piece index counts of our own: corner 1, edge 10, top edge 100, top corner 1000, top 10000.
    const piece_case cases[] = {
        {2, 2, 4 * 1001 + 4 * 110 + 1 * 10000},
        {1, 1, 4 * 1001},
        {0, 0, 4 * 1001},
        {3, 2, 4 * 1001 + 6 * 110 + 2 * 10000},
        {40, 1, 4 * 1001 + 62 * 110},
    };
    for (const piece_case& test : cases)
    {
        chip_fixture f;
        // Powers of ten keep the pieces apart, so a wrong total hints at which piece was
        // miscounted.
        const std::uint32_t sizes[] = {1, 10, 100, 1000, 10000};
        for (std::size_t i = 0; i < 5; ++i)
        {
            f.definition.microprocessor_meshes[i].loaded = true;
            f.definition.microprocessor_meshes[i].indices.set_count(sizes[i]);
        }
        f.chip.design.width = test.width;
        f.chip.design.length = test.length;
        f.place();
        EXPECT_EQ(f.chip.get_definition_value(false), test.expected) << test.width << " x " << test.length;
    }
    chip_fixture unloaded;
    unloaded.place();
    EXPECT_EQ(unloaded.chip.get_definition_value(false), 0u) << "pieces the server did not load count 0";
}

TEST(MicroprocessorComponentScripts, ScriptsLiveBetweenBindAndUnbind)
{
    chip_fixture f;
    auto& script = f.block<c_microprocessor_component_lua_script>(56);
    script.script = vx_string("function onTick() output.setNumber(1, 5) end");
    auto& memory = f.block<c_microprocessor_component_memory>(13);
    memory.reset_value = numeric_property::from_value(6.5f);
    memory.stored = 1.0f;
    f.place();
    f.chip.component_build_hook(3);

    c_named_part_context context;
    f.chip.bind_named_parts(context);
    EXPECT_EQ(script.script_key, 3);
    EXPECT_TRUE(script.load_pending());
    // After binding, the script is still waiting to load; this tick leaves it with a Lua state.
    // Lua counts channels from 1, so setNumber(1, 5) ends up in channels[0].
    f.tick();
    EXPECT_NE(script.host.state(), nullptr);
    EXPECT_FLOAT_EQ(script.data_output.value.channels[0], 5.0f);

    f.chip.unbind_named_parts();
    EXPECT_EQ(script.host.state(), nullptr);
    EXPECT_FALSE(script.load_pending());

    // The memory block goes back to its reset_value and loses the 1 stored above.
    f.chip.reset_runtime();
    EXPECT_FLOAT_EQ(memory.stored, 6.5f);
}

// Lua states start and close on the tick thread: a chip that never had them, or whose scripts
// were closed, may be destroyed on a worker; one still holding them may not (a debug check).
TEST(MicroprocessorComponentScriptsDeathTest, OnlyAChipWithoutScriptsIsDestroyedOnAWorker)
{
    for (const bool bound_once : {false, true})
    {
        auto chip = std::make_unique<chip_fixture>();
        chip->block<c_microprocessor_component_lua_script>(56).script = vx_string("function onTick() end");
        chip->place();
        if (bound_once)
        {
            c_named_part_context context;
            chip->chip.bind_named_parts(context);
            chip->chip.unbind_named_parts();
        }
        // join() comes before the check, so the worker is done with `chip` when this thread looks
        // at it.
        std::thread([&] { chip.reset(); }).join();
        EXPECT_EQ(chip, nullptr);
    }
    // Without NDEBUG, gtest runs the block in a child process and expects it to die with
    // scripts_bound in its error output; with NDEBUG it just runs the block. The missing unbind is
    // what sets this apart from the loop's second round.
    EXPECT_DEBUG_DEATH(
        {
            auto chip = std::make_unique<chip_fixture>();
            chip->block<c_microprocessor_component_lua_script>(56).script =
                vx_string("function onTick() end");
            chip->place();
            c_named_part_context context;
            chip->chip.bind_named_parts(context);
            std::thread([&] { chip.reset(); }).join();
        },
        "scripts_bound");
}

} // namespace
