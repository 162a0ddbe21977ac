/*
 * Checks how component meshes and mesh batches are turned into render list items. Small meshes
 * with known index ranges and boxes are built on the CPU, passed through the add functions, and
 * the resulting items compared field by field. Current and previous transforms mostly differ, so a
 * mix-up of the two shows. The add functions append to the list they are given, and some tests
 * rely on that by adding inputs that must leave the count unchanged.
 */
#include "definitions/c_component_mesh.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "render/queue/c_render_mesh_item.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
// A layered mesh with the given number of sub-mesh ranges per layer, each a unit box at x = i.
c_component_mesh layered_mesh(std::uint32_t opaque, std::uint32_t glass, std::uint32_t additive)
{
    c_component_mesh mesh;
    const std::uint32_t counts[3] = {opaque, glass, additive};
    for (std::size_t layer = 0; layer < 3; ++layer)
    {
        for (std::uint32_t i = 0; i < counts[layer]; ++i)
        {
            component_sub_mesh range;
            // Ranges lie back to back, one triangle each: range 0 starts at index 0, range 1 at
            // index 3.
            range.first_index = static_cast<std::uint16_t>(3 * i);
            range.index_count = 3;
            range.bounds = vx_aabbd({double(i), 0, 0}, {double(i) + 1, 1, 1});
            mesh.layers[layer].push_back(range);
        }
    }
    return mesh;
}

vx_mat4d shifted(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Three different values, none equal to render_no_color, so swapped or dropped colours fail the
// comparison.
const render_override_colors colours{1u, 2u, 3u};
} // namespace

TEST(RenderMeshItems, AllLayersInOrderWithIntensityFive)
{
    const c_component_mesh mesh = layered_mesh(2, 1, 1);
    render_list list;
    mesh_add_render_items(mesh, list, shifted(10, 0, 0), shifted(9, 0, 0), true, colours, true, true);
    ASSERT_EQ(list.size(), 4u);
    // Two opaque ranges, then one glass and one additive, in layer order.
    const std::int32_t layers[] = {0, 0, 1, 2};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const c_render_mesh_item& item = list.at(i);
        EXPECT_EQ(item.layer, layers[i]) << i;
        // Items hold the address of the mesh's own geometry, so the mesh must outlive any use of
        // that handle.
        EXPECT_EQ(item.geometry_handle, &mesh.geometry);
        EXPECT_EQ(item.intensity, 5.0f);
        EXPECT_EQ(item.override_color, colours);
        EXPECT_EQ(item.allow_force_color, 1);
        EXPECT_EQ(item.is_preview, 1);
        EXPECT_EQ(item.cull_front, 1);
        EXPECT_EQ(item.is_block_shape, 0);
        EXPECT_EQ(item.force_color, 1);
        // Only opaque items take the damage flag.
        EXPECT_EQ(item.damaged, layers[i] == 0 ? 1 : 0) << i;
        EXPECT_EQ(item.transform_prev.translation(), (vx_vec3d{9, 0, 0}));
    }
    EXPECT_EQ(list.at(1).index_start, 3u);
    // The box follows the current transform, not the previous one: range 1 spans x 1..2, and
    // shifted by 10 gives 11..12.
    EXPECT_EQ(list.at(1).bounds, vx_aabbd({11, 0, 0}, {12, 1, 1}));

    // Without glass and additive ranges only the opaque items come.
    render_list opaque_only;
    // The mesh is a temporary that ends with this statement, so afterwards only values stored in
    // the items are read, never geometry_handle.
    mesh_add_render_items(layered_mesh(3, 0, 0), opaque_only, vx_mat4d(), vx_mat4d(), false, colours, false,
                          false);
    ASSERT_EQ(opaque_only.size(), 3u);
    EXPECT_EQ(opaque_only.at(2).intensity, 5.0f);
    // An empty mesh or a layer past the three adds nothing.
    mesh_add_render_items(c_component_mesh(), opaque_only, vx_mat4d(), vx_mat4d(), false, colours, false,
                          false);
    // This mesh does have ranges, so an unchanged count shows that layer index 3 itself is
    // refused.
    mesh_add_render_layer(mesh, opaque_only, vx_mat4d(), vx_mat4d(), false, 3, colours, false, 1.0f, false);
    EXPECT_EQ(opaque_only.size(), 3u);
}

TEST(RenderMeshItems, UncolouredItemsKeepOneTransformAndNoBox)
{
    const c_component_mesh mesh = layered_mesh(2, 1, 0);
    render_list list;
    mesh_add_render_items_uncolored(mesh, list, shifted(1, 2, 3), true);
    // The mesh also has a glass range; a count of 2 shows that this path takes the opaque layer
    // alone.
    ASSERT_EQ(list.size(), 2u);
    for (const c_render_mesh_item& item : list)
    {
        EXPECT_EQ(item.transform_prev, item.transform);
        EXPECT_EQ(item.transform.translation(), (vx_vec3d{1, 2, 3}));
        EXPECT_EQ(item.override_color, render_no_colors);
        EXPECT_EQ(item.layer, 0);
        EXPECT_EQ(item.allow_force_color, 0);
        EXPECT_EQ(item.is_preview, 0);
        EXPECT_EQ(item.cull_front, 1);
        EXPECT_EQ(item.force_color, 1);
        // The source ranges have real boxes, so a default box here means none was carried over.
        EXPECT_EQ(item.bounds, vx_aabbd());
    }
}

TEST(RenderMeshItems, MeshBatchPartsBecomeItemsOfTheirKind)
{
    c_resource_mesh batch("meshes/three.mesh");
    batch.parts.set_count(3);
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        // One part per layer, so each part's layer number must reach its item.
        batch.parts.at(i).layer = i;
        batch.parts.at(i).bounds = vx_aabbd({0, 0, 0}, {1, 1, 1});
    }
    render_list list;
    render_list_add_item(list, shifted(5, 0, 0), shifted(4, 0, 0), &batch, colours, true, true, true);
    ASSERT_EQ(list.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const c_render_mesh_item& item = list.at(i);
        EXPECT_EQ(item.layer, static_cast<std::int32_t>(i));
        EXPECT_EQ(item.intensity, 1.0f);
        EXPECT_EQ(item.geometry_handle, &batch.parts.at(i).geometry);
        // No GPU geometry yet: the whole of it.
        EXPECT_EQ(item.index_start, 0u);
        EXPECT_EQ(item.index_count, 0u);
        EXPECT_EQ(item.bounds, vx_aabbd({5, 0, 0}, {6, 1, 1}));
        // Here glass and additive items are marked damaged too, unlike those made from a component
        // mesh.
        EXPECT_TRUE(item.cull_front && item.is_preview && item.damaged);
    }
    // No batch, or one without parts: nothing.
    render_list_add_item(list, vx_mat4d(), vx_mat4d(), nullptr, colours, false, false, false);
    c_resource_mesh empty("meshes/empty.mesh");
    render_list_add_item(list, vx_mat4d(), vx_mat4d(), &empty, colours, false, false, false);
    // Still the three items from the first add.
    EXPECT_EQ(list.size(), 3u);
}

TEST(RenderMeshItems, BoxTurnedAQuarterAboutYSwapsXAndZ)
{
    c_component_mesh mesh;
    component_sub_mesh range;
    range.index_count = 3;
    range.bounds = vx_aabbd({0, 0, 0}, {2, 1, 1});
    mesh.layers[0].push_back(range);
    vx_mat4d turn;
    // The turn maps (x, y, z) to (z, y, -x), so corner (2, 1, 1) lands at (1, 1, -2). Turning just
    // the min and max corners would leave min z at 0 above max z at -2; the extremes have to be
    // taken anew.
    turn.set_rotation_y(std::numbers::pi / 2);
    render_list list;
    mesh_add_render_layer(mesh, list, turn, turn, false, 0, colours, false, 1.0f, false);
    ASSERT_EQ(list.size(), 1u);
    const vx_aabbd& b = list.at(0).bounds;
    // x from 0..2 becomes z from -2..0; z from 0..1 becomes x from 0..1.
    EXPECT_NEAR(b.min.x, 0.0, 1e-12);
    // A tolerance is needed because pi / 2 is rounded as a double, which leaves its cosine
    // slightly off zero.
    EXPECT_NEAR(b.max.x, 1.0, 1e-12);
    EXPECT_NEAR(b.min.z, -2.0, 1e-12);
    EXPECT_NEAR(b.max.z, 0.0, 1e-12);
    EXPECT_NEAR(b.max.y, 1.0, 1e-12);
}
