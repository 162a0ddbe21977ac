/*
 * Builds small component definitions by hand, passes them to the drawing functions and checks the
 * render items, or the builder contents, that come out. The helpers give each mesh a sub-mesh
 * range without real geometry, so an item is recognised by the address of its geometry handle and
 * no GPU object is ever created. A mirrored variant has empty meshes of its own and points at the
 * definition it mirrors, which is where its drawn handles must come from. Many checks index into
 * the list, so they depend on the order in which the parts are added as well as on their number.
 */
#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "render/definitions/component_definition_drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// One opaque sub-mesh range, so each drawn copy of the mesh gives one item.
void one_range(c_component_mesh& mesh)
{
    component_sub_mesh range;
    // Three indices make one triangle. The mesh's index array stays empty here: the part meshes
    // are drawn from their ranges, so a range is enough to get an item.
    range.index_count = 3;
    range.bounds = vx_aabbd({-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1});
    mesh.layers[0].push_back(range);
}

// A definition of the given kind with one range in each part mesh and none in its data or editor
// mesh. A plain kind therefore renders as exactly three items, mesh_0 first, and the tests add
// whatever else they need on top of that.
std::unique_ptr<c_component_definition> fixture_definition(std::int32_t type)
{
    auto definition = std::make_unique<c_component_definition>();
    definition->type = type;
    one_range(definition->mesh_0);
    one_range(definition->mesh_1);
    one_range(definition->mesh_2);
    return definition;
}

// A variant of `first` mirrored on the axes of the flags, as the build makes it.
std::unique_ptr<c_component_definition> mirrored_variant(c_component_definition& first, std::uint8_t flags)
{
    // The variant's own meshes are left empty, so an item can appear only if the drawing code goes
    // through mirror_variants[0] to the first definition.
    auto variant = std::make_unique<c_component_definition>();
    variant->type = first.type;
    variant->mirror_flags = flags;
    const vx_vec3i s = mirror_flags_to_scale(flags);
    // The mirroring is a diagonal of ones and minus ones. Flags 3, for example, give -1, -1, 1.
    variant->part_matrix.at(0, 0) = static_cast<float>(s.x);
    variant->part_matrix.at(1, 1) = static_cast<float>(s.y);
    variant->part_matrix.at(2, 2) = static_cast<float>(s.z);
    // Parity of the three axis bits: 1 when an odd number of axes is mirrored. Flags 3 give (1 + 1
    // + 0) & 1 = 0 and flags 7 give (1 + 1 + 1) & 1 = 1. Two mirrorings amount to a rotation, so
    // only an odd number reverses the triangle winding.
    variant->mirror_parity =
        static_cast<std::uint8_t>(((flags & 1) + ((flags >> 1) & 1) + ((flags >> 2) & 1)) & 1);
    // This stores the address of the first definition, so the first definition has to outlive the
    // variant. The tests declare it earlier for that reason, as locals are destroyed in reverse
    // order.
    variant->mirror_variants[0] = &first;
    return variant;
}

// Appends a surface whose main mesh has the given shape id and sits 0.25 above the component's
// origin. An alternative shape of 0 means that meshes[1] is left untouched. The list takes
// ownership of the surface.
void add_surface(vx_ring_array<vx_owned_ptr<c_definition_surface>>& list, std::uint32_t shape,
                 std::uint32_t alternative_shape = 0)
{
    auto surface = vx_make_owned<c_definition_surface>();
    surface->meshes[0].shape = shape;
    surface->meshes[0].transform.set_translation({0.0f, 0.25f, 0.0f});
    if (alternative_shape != 0)
    {
        surface->meshes[1].shape = alternative_shape;
        // One default vertex is enough for the alternative buffer to count as present. Setting the
        // shape id alone would not select the alternative table.
        surface->meshes[1].vertices.emplace_back();
    }
    list.push_back(std::move(surface));
}

// The three slots differ, so a slot that is swapped or copied from its neighbour fails the
// comparison.
const render_override_colors colours{0x10u, 0x20u, 0x30u};

struct drawn_part
{
    // 0, 1 or 2 for mesh_0, mesh_1, mesh_2.
    int mesh;
    // The translation of the item's final transform, with world and part matrix included. Rotation
    // is not kept.
    vx_vec3d at;
};

// The items of the three part meshes, in list order.
std::vector<drawn_part> drawn_parts(const render_list& list, const c_component_definition& first)
{
    // Handles are matched by address, so `first` must be the definition that owns the drawn
    // meshes, never a mirrored variant. Items of data meshes, wheel parts and block surfaces match
    // none of the three and are skipped. A mesh drawn several times gives several entries.
    std::vector<drawn_part> parts;
    const c_resource_handle* handles[] = {&first.mesh_0.geometry, &first.mesh_1.geometry,
                                          &first.mesh_2.geometry};
    for (const c_render_mesh_item& item : list)
    {
        for (int m = 0; m < 3; ++m)
        {
            if (item.geometry_handle == handles[m])
            {
                parts.push_back({m, item.transform.translation()});
            }
        }
    }
    return parts;
}

// The tolerance is needed because many inputs are floats while the expected values are doubles:
// 0.4f widened to double differs from 0.4 by about 6e-9. A NaN coordinate compares false and so
// counts as not near.
bool near(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.z - b.z) < 1e-6;
}
} // namespace

TEST(ComponentDefinitionDrawing, FlashPatternThinsOutAndStopsAt301)
{
    // The counter's first stretch, 0 to 100 inclusive, is on without a gap.
    for (std::uint32_t counter = 0; counter <= 100; ++counter)
    {
        EXPECT_TRUE(flash_pattern_on(counter)) << counter;
    }
    // Just past 100 the gaps begin: 101 is off and 102 is on again.
    EXPECT_FALSE(flash_pattern_on(101));
    EXPECT_TRUE(flash_pattern_on(102));
    // 300 % 16 is 12, so this is counter 288, the last multiple of 16 before the cut-off at 301.
    EXPECT_TRUE(flash_pattern_on(300 - 300 % 16));
    // From 301 on the pattern stays off. The largest 32-bit value is included to show that a very
    // high counter does not wrap back into the lit range.
    for (std::uint32_t counter : {301u, 302u, 1000u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE(flash_pattern_on(counter)) << counter;
    }
}

TEST(ComponentDefinitionDrawing, MirroredVariantsDrawVariantZerosMeshesThroughTheirOwnPartMatrix)
{
    auto first = fixture_definition(0);
    first->mirror_variants[0] = first.get();
    vx_mat4d world;
    world.set_translation({10, 0, 0});
    struct mirror_case
    {
        std::uint8_t flags;
        vx_vec3d x_axis;
        vx_vec3d y_axis;
        std::uint8_t cull_front;
    };
    // cull_front follows the parity of the mirrored axes: 1 for flags 1 and 7, 0 for flags 0 and
    // 3. Flags 7 mirror z as well, but the z column is not compared.
    for (const mirror_case c :
         {mirror_case{0, {1, 0, 0}, {0, 1, 0}, 0}, mirror_case{1, {-1, 0, 0}, {0, 1, 0}, 1},
          mirror_case{3, {-1, 0, 0}, {0, -1, 0}, 0}, mirror_case{7, {-1, 0, 0}, {0, -1, 0}, 1}})
    {
        auto variant = mirrored_variant(*first, c.flags);
        render_list list;
        component_definition_add_mesh_0(*variant, list, world, world, colours, false, false);
        // Each of the two calls must add exactly one item, mesh_0 before mesh_1, as the indices
        // below assume.
        component_definition_add_mesh_1_layer(*variant, list, world, world, 0, colours, false, 5.0f, false);
        ASSERT_EQ(list.size(), 2u) << int(c.flags);
        EXPECT_EQ(list.at(0).geometry_handle, &first->mesh_0.geometry);
        EXPECT_EQ(list.at(1).geometry_handle, &first->mesh_1.geometry);
        for (const c_render_mesh_item& item : list)
        {
            EXPECT_EQ(item.transform.column3(0), c.x_axis) << int(c.flags);
            EXPECT_EQ(item.transform.column3(1), c.y_axis) << int(c.flags);
            // The mirroring acts inside the world matrix, so it turns the axes but leaves the
            // position alone: x stays 10 and does not become -10.
            EXPECT_EQ(item.transform.translation(), (vx_vec3d{10, 0, 0}));
            EXPECT_EQ(item.cull_front, c.cull_front) << int(c.flags);
        }
    }
}

TEST(ComponentDefinitionDrawing, SurfacesDrawTheSharedGeometryOfTheirId)
{
    auto definition = fixture_definition(0);
    // Ids 0 and 67 lie just outside the drawable range of 1 to 66 and must give no item, while 1
    // and 66 are its two ends. Four surfaces therefore yield two items.
    add_surface(definition->surfaces, 0);
    add_surface(definition->surfaces, 1);
    add_surface(definition->surfaces, 66, 5);
    add_surface(definition->surfaces, 67);
    add_surface(definition->buoyancy_surfaces, 2);
    // The handles in the set are never filled with geometry. The checks compare their addresses,
    // which show both the table and the id that were chosen.
    auto blocks = std::make_unique<render_block_set>();
    vx_mat4d world;
    world.set_translation({0, 100, 0});

    render_list plain;
    component_definition_add_mesh_item(*definition, *blocks, plain, world, false, colours, false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.at(0).geometry_handle, &(*blocks)[block_set_plain][1]);
    EXPECT_EQ(plain.at(1).geometry_handle, &(*blocks)[block_set_plain][66]);
    const c_render_mesh_item& item = plain.at(0);
    EXPECT_EQ(item.transform.translation(), (vx_vec3d{0, 100.25, 0}));
    // The call takes a single world matrix, so the previous transform equals the current one and
    // the item carries no motion.
    EXPECT_EQ(item.transform_prev, item.transform);
    EXPECT_EQ(item.index_start, 0u);
    EXPECT_EQ(item.index_count, 0u);
    EXPECT_EQ(item.layer, 0);
    EXPECT_EQ(item.override_color, colours);
    EXPECT_TRUE(item.is_preview && item.is_block_shape && item.force_color);
    EXPECT_EQ(item.cull_front, 0);
    // The bounds are a box of 0.25 per side around the surface's centre in world space: 100 + 0.25
    // gives 100.25, and 0.125 either way gives 100.125 to 100.375.
    EXPECT_EQ(item.bounds, vx_aabbd({-0.125, 100.125, -0.125}, {0.125, 100.375, 0.125}));

    // The alternative buffer, where it has vertices, draws from the alternative table.
    render_list alternative;
    component_definition_add_mesh_item(*definition, *blocks, alternative, world, true, colours, false);
    ASSERT_EQ(alternative.size(), 2u);
    // Id 1 has no alternative vertices, so it falls back to its main mesh and the plain table even
    // though the alternative is asked for. Id 66 switches to alternative shape 5.
    EXPECT_EQ(alternative.at(0).geometry_handle, &(*blocks)[block_set_plain][1]);
    EXPECT_EQ(alternative.at(1).geometry_handle, &(*blocks)[block_set_alternative][5]);

    render_list buoyancy;
    // The last argument swaps the whole list: the buoyancy surface of id 2 is drawn and none of
    // the ordinary surfaces are.
    component_definition_add_mesh_item(*definition, *blocks, buoyancy, world, false, colours, true);
    ASSERT_EQ(buoyancy.size(), 1u);
    EXPECT_EQ(buoyancy.at(0).geometry_handle, &(*blocks)[block_set_buoyancy][2]);
}

TEST(ComponentDefinitionDrawing, DataMeshPartsAndSurfacesOfAWholeComponent)
{
    auto definition = fixture_definition(0);
    one_range(definition->mesh_data);
    one_range(definition->mesh_data_alternative);
    // The index count is what marks the alternative data mesh as present. Its range alone would
    // not do.
    definition->mesh_data_alternative.indices.set_count(3);
    definition->mesh_data.layers[1].push_back(definition->mesh_data.layers[0].at(0));
    add_surface(definition->surfaces, 1);
    auto blocks = std::make_unique<render_block_set>();

    render_list list;
    component_definition_render(*definition, list, *blocks, vx_mat4d(), false, colours);
    // Data mesh (two layers), three part meshes, one surface.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.at(0).geometry_handle, &definition->mesh_data.geometry);
    // The data mesh is not flagged as preview while the part meshes after it are, although a
    // single call adds both.
    EXPECT_EQ(list.at(0).is_preview, 0);
    EXPECT_EQ(list.at(1).layer, 1);
    EXPECT_EQ(list.at(2).geometry_handle, &definition->mesh_0.geometry);
    EXPECT_EQ(list.at(2).is_preview, 1);
    EXPECT_EQ(list.at(2).intensity, 5.0f);
    EXPECT_EQ(list.at(5).geometry_handle, &(*blocks)[block_set_plain][1]);

    // The alternative data mesh is drawn when it holds indices.
    render_list alternative;
    component_definition_render(*definition, alternative, *blocks, vx_mat4d(), true, colours);
    EXPECT_EQ(alternative.at(0).geometry_handle, &definition->mesh_data_alternative.geometry);

    // An empty data mesh draws nothing for itself; the rest stays.
    definition->mesh_data.layers[0].destroy();
    definition->mesh_data.layers[1].destroy();
    render_list without_data;
    component_definition_render(*definition, without_data, *blocks, vx_mat4d(), false, colours);
    // The two data mesh layers are gone from the six items, which leaves three part meshes and one
    // surface.
    EXPECT_EQ(without_data.size(), 4u);
}

TEST(ComponentDefinitionDrawing, EditorMeshOfACameraMirrorsOnlyY)
{
    auto first = fixture_definition(42);
    one_range(first->mesh_editor_only);
    // Flags 3 mirror x and y, so this variant's parity is 0. The camera's editor mesh drops the x
    // mirroring and keeps y, which leaves one mirrored axis. Its cull_front must then be 1, so it
    // cannot be taken from the variant's parity.
    auto variant = mirrored_variant(*first, 3);
    render_list list;
    component_definition_add_editor_mesh(*variant, list, vx_mat4d());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0).geometry_handle, &first->mesh_editor_only.geometry);
    EXPECT_EQ(list.at(0).transform.column3(0), (vx_vec3d{1, 0, 0}));
    EXPECT_EQ(list.at(0).transform.column3(1), (vx_vec3d{0, -1, 0}));
    EXPECT_EQ(list.at(0).cull_front, 1);
    EXPECT_EQ(list.at(0).override_color, render_no_colors);

    // An advanced wheel of another wheel type sits at its parent constraint.
    auto wheel = fixture_definition(41);
    one_range(wheel->mesh_editor_only);
    wheel->wheel_type = 1;
    wheel->constraint_pos_parent = {0.0f, -0.5f, 0.0f};
    render_list wheel_list;
    component_definition_add_editor_mesh(*wheel, wheel_list, vx_mat4d());
    ASSERT_EQ(wheel_list.size(), 1u);
    // Exact comparison works here because -0.5 has an exact float representation.
    EXPECT_EQ(wheel_list.at(0).transform.translation(), (vx_vec3d{0, -0.5, 0}));
}

TEST(ComponentDefinitionDrawing, PreviewAppendsTheDataMeshMirroredAndReversed)
{
    auto first = fixture_definition(0);
    c_component_mesh& data = first->mesh_data;
    data.vertices.set_count(3);
    // The x positions 1, 2 and 3 tell the vertices apart, so that both their order and their sign
    // can be checked.
    data.vertices.at(0).position = {1.0f, 0.0f, 0.0f};
    data.vertices.at(1).position = {2.0f, 0.0f, 0.0f};
    data.vertices.at(2).position = {3.0f, 0.0f, 0.0f};
    data.indices.set_count(3);
    for (std::uint16_t i = 0; i < 3; ++i)
    {
        data.indices.at(i) = i;
    }
    one_range(data);
    auto variant = mirrored_variant(*first, 1);
    component_mesh_builder builder;
    component_definition_draw_main_mesh_preview(*variant, builder, vx_mat4(), colours, false);
    ASSERT_EQ(builder.vertices[0].size(), 3u);
    // The data mesh has a range in layer 0 alone, so the builder's next layer must stay empty.
    EXPECT_TRUE(builder.vertices[1].empty());
    // Mirrored in x, its indices taken backwards.
    EXPECT_EQ(builder.vertices[0].at(0).position.x, -1.0f);
    // The vertices keep their order and become -1, -2, -3, while the indices 0, 1, 2 become 2, 1,
    // 0. Mirroring one axis reverses the winding, and reading the indices backwards restores it.
    EXPECT_EQ(builder.vertices[0].at(2).position.x, -3.0f);
    ASSERT_EQ(builder.indices[0].size(), 3u);
    EXPECT_EQ(builder.indices[0].at(0), 2u);
    EXPECT_EQ(builder.indices[0].at(2), 0u);

    // Unmirrored: in order.
    component_mesh_builder plain;
    component_definition_draw_main_mesh_preview(*first, plain, vx_mat4(), colours, false);
    ASSERT_EQ(plain.indices[0].size(), 3u);
    EXPECT_EQ(plain.indices[0].at(0), 0u);
    EXPECT_EQ(plain.vertices[0].at(0).position.x, 1.0f);
}

// One row per kind of the rest-pose table: where the part meshes are drawn.
TEST(ComponentDefinitionDrawing, RestPoseByKind)
{
    struct pose_case
    {
        const char* name;
        std::int32_t type;
        // Empty for kinds whose pose needs no fields beyond the defaults.
        std::function<void(c_component_definition&)> setup;
        // In list order. A mesh may appear several times, or not at all when the kind does not
        // draw it.
        std::vector<drawn_part> expected;
    };
    const std::vector<pose_case> cases = {
        {"plain", 0, {}, {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {2, {0, 0, 0}}}},
        {"seat, pose 4", 1, [](auto& d) { d.seat_pose = 4; }, {{0, {0, 0.375, 0}}, {1, {}}, {2, {}}}},
        {"seat, pose 2", 1, [](auto& d) { d.seat_pose = 2; }, {}},
        {"force emitter",
         2,
         [](auto& d)
         {
             // dynamic_body_position counts in quarters of a unit, so 4 puts mesh_0 at x = 1. The
             // blade height is used as it stands and applies to all four copies of mesh_1.
             d.dynamic_body_position = {4, 0, 0};
             d.force_emitter_blade_height = 0.5f;
         },
         {{0, {1, 0, 0}}, {1, {0, 0.5, 0}}, {1, {0, 0.5, 0}}, {1, {0, 0.5, 0}}, {1, {0, 0.5, 0}}, {2, {}}}},
        {"wheel",
         4,
         [](auto& d) {
             // Constraint positions, unlike dynamic_body_position, are taken without scaling.
             d.constraint_pos_parent = {0.0f, -0.5f, 0.0f};
         },
         {{0, {0, -0.5, 0}}, {1, {}}, {2, {}}}},
        {"button, type 4",
         8,
         [](auto& d) { d.button_type = 4; },
         {{0, {0.125, -0.085, 0}}, {1, {}}, {2, {}}}},
        {"button, type 1",
         8,
         [](auto& d) {
             d.dynamic_body_position = {0, 4, 0};
         },
         {{0, {0, 1, 0}}, {1, {}}, {2, {}}}},
        {"dynamic block",
         5,
         [](auto& d) {
             // 8 * 0.25 = 2 along z.
             d.dynamic_body_position = {0, 0, 8};
         },
         {{0, {0, 0, 2}}, {1, {}}, {2, {}}}},
        {"light",
         11,
         [](auto& d) {
             d.dynamic_body_position = {0, 4, 0};
         },
         {{0, {0, 1, 0}}, {1, {}}, {2, {}}}},
        {"door", 13, [](auto& d) { d.door_lower_limit = -2.0f; }, {{0, {0, 0, 0.5}}, {1, {}}, {2, {}}}},
        {"logic gate 41",
         16,
         [](auto& d) { d.logic_gate_type = 41; },
         {{0, {}}, {1, {0, 0.312, 0}}, {2, {}}}},
        {"logic gate 58", 16, [](auto& d) { d.logic_gate_type = 58; }, {{0, {0, 0.25, 0}}, {1, {}}, {2, {}}}},
        {"logic gate 23",
         16,
         [](auto& d)
         {
             d.logic_gate_type = 23;
             d.constraint_pos_parent = {1.0f, 2.0f, 3.0f};
         },
         {{0, {1, 2, 3}}, {1, {}}, {2, {}}}},
        {"fire",
         26,
         [](auto& d) {
             // Both mesh_0 and mesh_1 follow the body position: 4 * 0.25 = 1 for mesh_0, and
             // mesh_1 another 0.5 above it.
             d.dynamic_body_position = {0, 4, 0};
         },
         {{0, {0, 1, 0}}, {1, {0, 1.5, 0}}, {2, {}}}},
        {"parachute", 35, {}, {{0, {}}, {2, {}}}},
        {"train, one bogie",
         36,
         [](auto& d) { d.wheel_suspension_height = 0.4f; },
         {{0, {0, 0.4, 0}}, {2, {}}}},
        {"train, two bogies",
         36,
         [](auto& d)
         {
             d.wheel_suspension_height = 0.4f;
             // For this kind door_side_dist selects the arrangement of the mesh_0 copies: 2 gives
             // a pair at x = 1.05 and -1.05, with the positive side first.
             d.door_side_dist = 2;
         },
         {{0, {1.05, 0.4, 0}}, {0, {-1.05, 0.4, 0}}, {2, {}}}},
        {"train, three bogies",
         36,
         [](auto& d)
         {
             d.wheel_suspension_height = 0.4f;
             // Three copies stand wider apart than two, with the middle one at x = 0, and are
             // still listed from positive to negative x.
             d.door_side_dist = 3;
         },
         {{0, {2.122, 0.4, 0}}, {0, {0, 0.4, 0}}, {0, {-2.122, 0.4, 0}}, {2, {}}}},
        {"train, side distance 5", 36, [](auto& d) { d.door_side_dist = 5; }, {{2, {}}}},
        {"camera",
         42,
         [](auto& d) {
             d.constraint_pos_child = {0.0f, 0.25f, 0.0f};
         },
         {{0, {}}, {1, {0, 0.25, 0}}, {2, {}}}},
        {"weapon, type 3", 44, [](auto& d) { d.weapon_type = 3; }, {{2, {}}}},
        {"weapon, type 1",
         44,
         [](auto& d)
         {
             d.weapon_type = 1;
             d.dynamic_body_position = {0, 0, 4};
         },
         {{0, {0, 0, 1}}, {2, {}}}},
        {"antenna",
         45,
         [](auto& d)
         {
             d.constraint_pos_parent = {0.0f, 0.5f, 0.0f};
             // The length of 2 adds 1 to the parent constraint's y of 0.5, which gives 1.5.
             d.rx_length = 2.0f;
         },
         {{0, {0, 1.5, 0}}, {1, {}}, {2, {}}}},
        {"solid rocket", 47, {}, {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {2, {}}}},
        {"steam, type 3",
         53,
         [](auto& d) { d.steam_component_type = 3; },
         {{0, {}}, {1, {0, 0.075, 0}}, {2, {0, 0, 0.515}}}},
        {"steam, type 10", 53, [](auto& d) { d.steam_component_type = 10; }, {{2, {}}}},
        {"oil rig, type 5", 59, [](auto& d) { d.oil_component_type = 5; }, {{1, {}}, {2, {}}}},
        {"kind 60", 60, {}, {{0, {}}, {1, {}}, {2, {}}}},
    };
    auto blocks = std::make_unique<render_block_set>();
    for (const pose_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh definition for each row keeps one row's fields from leaking into the next.
        auto definition = fixture_definition(c.type);
        // Calling an empty std::function would throw, so rows without a setup are skipped here.
        if (c.setup)
        {
            c.setup(*definition);
        }
        render_list list;
        component_definition_render(*definition, list, *blocks, vx_mat4d(), false, colours);
        const std::vector<drawn_part> parts = drawn_parts(list, *definition);
        // The loop below indexes both vectors by the same i, so equal sizes are a precondition. A
        // mismatch ends the whole test, and later rows are not run.
        ASSERT_EQ(parts.size(), c.expected.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_EQ(parts[i].mesh, c.expected[i].mesh) << i;
            EXPECT_TRUE(near(parts[i].at, c.expected[i].at))
                << i << ": " << parts[i].at.x << " " << parts[i].at.y << " " << parts[i].at.z;
        }
    }
}

TEST(ComponentDefinitionDrawing, RestPoseTurnsAndColours)
{
    auto blocks = std::make_unique<render_block_set>();
    // The light turns mesh_0 by the middle of its rotation range.
    auto light = fixture_definition(11);
    light->dynamic_rotation_axes = {1.0f, 0.0f, 0.0f};
    light->dynamic_min_rotation = 0.0f;
    // The middle of 0 and pi is a quarter turn about x, which carries the y axis onto z.
    light->dynamic_max_rotation = static_cast<float>(std::numbers::pi);
    render_list list;
    component_definition_render(*light, list, *blocks, vx_mat4d(), false, colours);
    ASSERT_GE(list.size(), 1u);
    EXPECT_TRUE(near(list.at(0).transform.column3(1), {0, 0, 1}));

    // Force-emitter blades a quarter turn apart about y.
    auto emitter = fixture_definition(2);
    render_list blades;
    component_definition_render(*emitter, blades, *blocks, vx_mat4d(), false, colours);
    // One mesh_0, four blades and one mesh_2. The blades are items 1 to 4, so items 2 and 3 below
    // are turned by 90 and 180 degrees: x goes to -z, then to -x.
    ASSERT_EQ(blades.size(), 6u);
    EXPECT_TRUE(near(blades.at(2).transform.column3(0), {0, 0, -1}));
    EXPECT_TRUE(near(blades.at(3).transform.column3(0), {-1, 0, 0}));

    // The indicator of type 10 and the heater draw mesh_0 in a colour of their own.
    struct colour_case
    {
        std::int32_t type;
        std::int32_t indicator_type;
        render_rgba8 colour;
    };
    for (const colour_case c : {colour_case{21, 10, 0xff2020ffu}, colour_case{39, 0, 0xff2d81ffu}})
    {
        auto definition = fixture_definition(c.type);
        definition->indicator_type = c.indicator_type;
        render_list coloured;
        component_definition_render(*definition, coloured, *blocks, vx_mat4d(), false, colours);
        ASSERT_EQ(coloured.size(), 3u);
        // The part's own colour fills all three slots, while mesh_1 in the next item keeps the
        // caller's colours.
        EXPECT_EQ(coloured.at(0).override_color, (render_override_colors{c.colour, c.colour, c.colour}));
        EXPECT_EQ(coloured.at(1).override_color, colours);
    }

    // An advanced wheel: the shared base at its parent constraint, the suspension parts at the part
    // matrix unless flag bit 23 is set.
    auto wheel = fixture_definition(41);
    wheel->constraint_pos_parent = {0.0f, -0.75f, 0.0f};
    // Entries 1 and 2 are left unset and must add nothing. Each entry that is set has one part and
    // so gives one item.
    for (const std::size_t part : {0u, 3u, 4u, 5u, 6u})
    {
        wheel->wheel_meshes[part] = vx_make_shared<c_resource_mesh>(vx_string("meshes/wheel_part.mesh"));
        wheel->wheel_meshes[part]->parts.set_count(1);
    }
    render_list wheel_items;
    component_definition_render(*wheel, wheel_items, *blocks, vx_mat4d(), false, colours);
    // Three part meshes come first, then five wheel parts. Item 3 is therefore wheel mesh 0, the
    // base, and item 7 is wheel mesh 6.
    ASSERT_EQ(wheel_items.size(), 8u);
    EXPECT_EQ(wheel_items.at(3).geometry_handle, &wheel->wheel_meshes[0]->parts.at(0).geometry);
    EXPECT_EQ(wheel_items.at(3).transform.translation(), (vx_vec3d{0, -0.75, 0}));
    EXPECT_EQ(wheel_items.at(7).geometry_handle, &wheel->wheel_meshes[6]->parts.at(0).geometry);
    EXPECT_EQ(wheel_items.at(7).transform.translation(), (vx_vec3d{0, 0, 0}));
    wheel->flags |= 1u << 23;
    render_list base_only;
    component_definition_render(*wheel, base_only, *blocks, vx_mat4d(), false, colours);
    // With the bit set the four suspension parts drop out, and the three part meshes and the base
    // remain.
    EXPECT_EQ(base_only.size(), 4u);

    // A mirrored variant's signed offset lands on the mirrored side.
    auto first = fixture_definition(5);
    auto variant = mirrored_variant(*first, 1);
    // The offset is already signed for the mirrored side: -4 * 0.25 = -1. The part matrix negates
    // x once more, so a local offset of -1 would end up at +1. The pose has to cancel that for the
    // part to land at -1.
    variant->dynamic_body_position = {-4, 0, 0};
    render_list mirrored;
    component_definition_render(*variant, mirrored, *blocks, vx_mat4d(), false, colours);
    // The lookup takes the first definition, because the variant's items carry that definition's
    // handles.
    const std::vector<drawn_part> parts = drawn_parts(mirrored, *first);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(near(parts[0].at, {-1, 0, 0}));
}
