/*
 * Builds microprocessor designs by hand, lets rebuild_geometry derive voxels, surfaces, buoyancy
 * surfaces and logic nodes from plate size and node list, and compares the result with worked-out
 * counts, orders and positions. Mirroring is checked on that derived data, while the design's own
 * nodes have to stay as authored. Two further tests cover the symbol mesh, read back byte by byte,
 * and the label texts that build_visuals attaches to blocks and bridges. The label test fills the
 * global text table and puts the saved copy back at its end.
 */
#include "definitions/text_table.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Ids come from the design's own counter, raised before use, so nodes added in turn get increasing
// ids. The returned reference is to the node itself, which the list holds through an owning
// pointer, so it can still be used after more nodes are added.
c_microprocessor_node& add_geometry_node(c_microprocessor_definition& design, const vx_vec3i& position,
                                         const char* label = "n")
{
    vx_owned_ptr<c_microprocessor_node> node = vx_make_owned<c_microprocessor_node>();
    node->id = ++design.node_id_counter;
    node->position = position;
    node->label = vx_string(label);
    return *design.nodes.push_back(std::move(node));
}

// A surface reduced to plain values, so a list taken before a change can be compared with the
// design afterwards. The defaulted comparison covers all four fields, and comparing vectors of
// keys also checks order.
struct surface_key
{
    vx_vec3i position;
    std::int32_t face;
    std::int32_t rotation;
    std::int32_t shape;
    bool operator==(const surface_key&) const = default;
};

std::vector<surface_key> keys_of(const vx_ring_array<vx_owned_ptr<c_definition_surface>>& list)
{
    std::vector<surface_key> keys;
    for (const vx_owned_ptr<c_definition_surface>& s : list)
    {
        keys.push_back({s->position, s->orientation, s->rotation, s->shape});
    }
    return keys;
}

TEST(MicroprocessorDesignGeometry, PlateSizesGiveTheirVoxelsAndSurfaces)
{
    struct plate_case
    {
        std::int32_t width;
        std::int32_t length;
        std::uint32_t voxels;
        std::uint32_t surfaces;
        std::uint32_t buoyancy;
    };
    // A plate gives two surfaces per voxel plus one per unit of its outline, and one buoyancy
    // surface per voxel. 3 x 1 has 3 voxels and an outline of 8, so 2 * 3 + 8 = 14 surfaces. 100 x
    // 2 is built as 32 x 2: 64 voxels, outline 68. A zero size gives empty lists.
    const plate_case cases[] = {
        {2, 2, 4, 16, 4},
        {1, 1, 1, 6, 1},
        {0, 0, 0, 0, 0},
        {3, 1, 3, 14, 3},
        {32, 32, 1024, 2 * 1024 + 128, 1024},
        // Sizes past the editor's 32 build as 32.
        {100, 2, 64, 2 * 64 + 68, 64},
    };
    for (const plate_case& test : cases)
    {
        c_microprocessor_definition design;
        design.width = test.width;
        design.length = test.length;
        design.rebuild_geometry();
        EXPECT_EQ(design.voxels.size(), test.voxels) << test.width << " x " << test.length;
        EXPECT_EQ(design.surfaces.size(), test.surfaces) << test.width << " x " << test.length;
        EXPECT_EQ(design.buoyancy_surfaces.size(), test.buoyancy) << test.width << " x " << test.length;
    }
}

TEST(MicroprocessorDesignGeometry, SurfacesComeInTheirOrder)
{
    c_microprocessor_definition design;
    design.width = 2;
    design.length = 1;
    design.rebuild_geometry();
    // The pairs with faces 3 and 2 come first, cell by cell, then the pairs on the two long edges,
    // then the two ends in x. That is 2 * 2 + 6 = 10 entries for this 2 x 1 plate. A change that
    // only reorders the surfaces fails here, though the counts stay right.
    const std::vector<surface_key> expected = {
        {{0, 0, 0}, 3, 0, 1}, {{0, 0, 0}, 2, 0, 0}, {{1, 0, 0}, 3, 0, 1}, {{1, 0, 0}, 2, 0, 0},
        {{0, 0, 0}, 5, 0, 0}, {{0, 0, 0}, 4, 0, 0}, {{1, 0, 0}, 5, 0, 0}, {{1, 0, 0}, 4, 0, 0},
        {{0, 0, 0}, 1, 0, 0}, {{1, 0, 0}, 0, 0, 0},
    };
    EXPECT_EQ(keys_of(design.surfaces), expected);
    ASSERT_EQ(design.voxels.size(), 2u);
    EXPECT_EQ(design.voxels.at(1).position, vx_vec3i(1, 0, 0));
    EXPECT_EQ(design.voxels.at(1).flags, 1u);
}

TEST(MicroprocessorDesignGeometry, MirroringTwiceRestoresEverything)
{
    c_microprocessor_definition design;
    design.width = 3;
    design.length = 2;
    add_geometry_node(design, {2, 0, 1});
    design.rebuild_geometry();
    const std::vector<surface_key> surfaces = keys_of(design.surfaces);
    const std::vector<surface_key> buoyancy = keys_of(design.buoyancy_surfaces);
    const vx_vec3i node = design.logic_nodes.at(0).position;

    // set_mirror_flags takes the wanted state, not a toggle, so passing the flags already stored
    // must not negate anything.
    design.set_mirror_flags(design.mirror_flags);
    EXPECT_EQ(keys_of(design.surfaces), surfaces) << "the stored flags change nothing";

    // mirror_axes does toggle: the first call turns x from 2 to -2, and the second brings it back.
    // Voxel 5 is the last of the 3 x 2 plate and sits on the node's cell, so both must move
    // together.
    design.mirror_axes(true, false, false);
    EXPECT_EQ(design.logic_nodes.at(0).position, vx_vec3i(-2, 0, 1));
    EXPECT_EQ(design.voxels.at(5).position, vx_vec3i(-2, 0, 1));
    EXPECT_NE(keys_of(design.surfaces), surfaces);
    // The +x edge now faces -x.
    EXPECT_EQ(design.surfaces.at(design.surfaces.size() - 1)->orientation, 1);
    design.mirror_axes(true, false, false);
    EXPECT_EQ(keys_of(design.surfaces), surfaces);
    EXPECT_EQ(keys_of(design.buoyancy_surfaces), buoyancy);
    EXPECT_EQ(design.logic_nodes.at(0).position, node);
    EXPECT_EQ(design.voxels.at(5).position, vx_vec3i(2, 0, 1));

    // Flags set before a rebuild are applied to the fresh geometry; the nodes never move.
    design.set_mirror_flags(4);
    // The rebuild starts from the authored node at z = 1 and applies the stored flag once, giving
    // -1. Mirroring the previous, already mirrored geometry again would give 1.
    design.rebuild_geometry();
    EXPECT_EQ(design.logic_nodes.at(0).position, vx_vec3i(2, 0, -1));
    EXPECT_EQ(design.nodes.at(0)->position, vx_vec3i(2, 0, 1));
    design.set_mirror_flags(0);
    EXPECT_EQ(keys_of(design.surfaces), surfaces);
}

TEST(MicroprocessorDesignGeometry, OnlyValidNodesBecomeLogicNodes)
{
    struct node_case
    {
        const char* name;
        std::int32_t width;
        std::vector<vx_vec3i> positions;
        // Indexes into positions of the nodes expected to survive. Each node is labelled with its
        // index, so a label tells which one became a logic node. Nodes that share a cell are all
        // dropped, not just the later ones: in "two on one cell" only node 2 remains.
        std::vector<std::uint32_t> valid;
    };
    const node_case cases[] = {
        {"off a 1 x 1 chip", 1, {{1, 0, 1}, {0, 0, 0}}, {1}},
        {"two on one cell", 2, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {2}},
        {"three on one cell", 2, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {}},
        {"above the plate", 2, {{0, 1, 0}, {0, 0, 0}}, {1}},
        {"x at the width", 2, {{2, 0, 0}}, {}},
        {"far away and negative", 2, {{-2147483647 - 1, 0, 0}, {2147483647, 0, 2147483647}, {0, 0, 1}}, {2}},
        {"a shared cell off the plate is not counted", 1, {{5, 0, 5}, {5, 0, 5}, {0, 0, 0}}, {2}},
    };
    // The extreme coordinates must be rejected by range before they take part in a cell index, as
    // arithmetic on them would overflow. The smallest value is written as -2147483647 - 1 because
    // 2147483648 does not fit a 32-bit int before the minus applies.
    for (const node_case& test : cases)
    {
        c_microprocessor_definition design;
        design.width = test.width;
        design.length = test.width;
        for (std::size_t i = 0; i < test.positions.size(); ++i)
        {
            add_geometry_node(design, test.positions[i], std::to_string(i).c_str());
        }
        design.rebuild_geometry();
        // Stops the test on a wrong count, so the loop below cannot index past the logic nodes.
        ASSERT_EQ(design.logic_nodes.size(), test.valid.size()) << test.name;
        for (std::size_t i = 0; i < test.valid.size(); ++i)
        {
            EXPECT_EQ(design.logic_nodes.at(static_cast<std::uint32_t>(i)).label,
                      std::to_string(test.valid[i]).c_str())
                << test.name;
        }
        // Invalid nodes are only left out of logic_nodes; the design keeps them.
        EXPECT_EQ(design.nodes.size(), test.positions.size()) << test.name;
    }
}

TEST(MicroprocessorDesignGeometry, ManyNodesOnOneCellStayInvalid)
{
    c_microprocessor_definition design;
    // 32768 is one more than a signed 16-bit counter can hold. A count per cell that wrapped to a
    // negative or zero value could make the crowded cell look free, so the crowd has to stay
    // invalid at any size.
    for (int i = 0; i < 32768; ++i)
    {
        add_geometry_node(design, {1, 0, 1});
    }
    add_geometry_node(design, {0, 0, 0}, "alone");
    design.rebuild_geometry();
    ASSERT_EQ(design.logic_nodes.size(), 1u);
    EXPECT_EQ(design.logic_nodes.at(0).label, "alone");
}

TEST(MicroprocessorDesignGeometry, SymbolMeshLightsTheSetBits)
{
    struct symbol_case
    {
        std::uint32_t row;
        std::uint32_t bits;
        // Lit quads as (i, j), where i is the bit number plus 1 and j the row plus 1, because a
        // border one quad wide surrounds the 16 x 16 symbol. Row 3 with 0x5 has bits 0 and 2 set,
        // which gives (1, 4) and (3, 4).
        std::vector<std::pair<std::uint32_t, std::uint32_t>> lit;
    };
    const symbol_case cases[] = {
        {0, 1, {{1, 1}}},
        {15, 0x8000, {{16, 16}}},
        {3, 0x5, {{1, 4}, {3, 4}}},
        // Bits past the 16 columns light nothing.
        {0, 0xffff0000u, {}},
    };
    for (const symbol_case& test : cases)
    {
        std::array<std::uint32_t, microprocessor_symbol_rows> symbol{};
        symbol[test.row] = test.bits;
        vx_geometry_data<28> mesh = microprocessor_symbol_mesh_data(symbol);
        // 18 x 18 quads are 324, with 4 vertices and 6 indices each: 1296 and 1944.
        ASSERT_EQ(mesh.vertex_count, 1296u);
        ASSERT_EQ(mesh.index_count, 1944u);
        for (std::uint32_t i = 0; i < 18; ++i)
        {
            for (std::uint32_t j = 0; j < 18; ++j)
            {
                const std::uint32_t quad = i * 18 + j;
                bool expected_lit = false;
                for (const auto& [li, lj] : test.lit)
                {
                    expected_lit = expected_lit || (li == i && lj == j);
                }
                for (std::uint32_t c = 0; c < 4; ++c)
                {
                    std::uint32_t colour = 0;
                    // A vertex takes 28 bytes: position at 0, colour at 12, normal at 16. Quad (1,
                    // 1) is number 19, so its first colour lies at 76 * 28 + 12 = 2140. Copying
                    // the bytes avoids reading them through a pointer of another type.
                    std::memcpy(&colour, mesh.vertex_bytes.data() + (quad * 4 + c) * 28 + 12, 4);
                    EXPECT_EQ(colour, expected_lit ? 0xffdcdcdcu : 0xff808080u) << i << ", " << j;
                }
            }
        }
        // Quad (1, 1) spans x and y from -0.5 + 1/18 to -0.5 + 2/18, z = 0, normal +y.
        const vx_vec3 first = mesh.position(19 * 4);
        EXPECT_FLOAT_EQ(first.x, 1.0f / 18.0f - 0.5f);
        EXPECT_FLOAT_EQ(first.y, 1.0f / 18.0f - 0.5f);
        const vx_vec3 third = mesh.position(19 * 4 + 2);
        EXPECT_FLOAT_EQ(third.x, 2.0f / 18.0f - 0.5f);
        EXPECT_FLOAT_EQ(third.z, 0.0f);
        float normal_y = 0.0f;
        std::memcpy(&normal_y, mesh.vertex_bytes.data() + 16 + 4, 4);
        EXPECT_EQ(normal_y, 1.0f);
    }
}

TEST(MicroprocessorDesignGeometry, LabelsOfBlocksAndBridges)
{
    // A copy, not a reference, since the loop below overwrites the global table that other tests
    // in the process share.
    const text_table saved = text_table_get_instance();
    for (const text_catalogue_entry& entry : text_catalogue())
    {
        text_table_set(text_table_get_instance(), entry.id, entry.text);
    }
    c_microprocessor_definition design;
    c_microprocessor_node& speed = add_geometry_node(design, {0, 0, 0}, "Speed");
    speed.mode = e_logic_node_mode::input;
    speed.type = e_logic_node_type::number;
    speed.description = vx_string("Knots");
    c_microprocessor_node& lamp = add_geometry_node(design, {1, 0, 0}, "Lamp");
    lamp.mode = e_logic_node_mode::output;
    lamp.type = e_logic_node_type::on_off;
    design.link_nodes_to_bridges();
    c_microprocessor_component_base& block = design_test::add_block(design.root, 1, 50);
    // Added after the linking, so no node refers to this bridge.
    c_microprocessor_component_base& orphan = design_test::add_bridge(design.root, 0, 51);

    design.build_visuals(nullptr, nullptr);
    ASSERT_TRUE(block.label);
    EXPECT_EQ(block.label->title, microprocessor_block_definitions_get().at(1).name);
    ASSERT_TRUE(speed.bridge->label);
    EXPECT_EQ(speed.bridge->label->title, "Speed");
    std::string kind = logic_node_type_name(e_logic_node_type::number).c_str();
    for (char& c : kind)
    {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The expected detail is built from this name, so an empty one would let a label without a
    // type name pass.
    ASSERT_FALSE(kind.empty());
    EXPECT_EQ(speed.bridge->label->detail, ("<0>type: <1>" + kind + " input\n<0>desc: <1>knots").c_str());
    ASSERT_TRUE(lamp.bridge->label);
    // Lamp has no description, yet the line break after its type line is still expected.
    EXPECT_NE(std::string(lamp.bridge->label->detail.c_str()).find(" output\n"), std::string::npos);
    EXPECT_FALSE(orphan.label) << "a bridge without a node gets no label";

    design.release_visuals(nullptr);
    EXPECT_FALSE(block.label);
    EXPECT_FALSE(speed.bridge->label);
    text_table_get_instance() = saved;
}

} // namespace
