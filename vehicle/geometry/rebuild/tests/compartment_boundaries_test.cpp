// Boundary collection: the face entries a surface stands for, surfaces of turned components, and
// the seal and opening rectangles of bodies of plain blocks made in code.

#include "definitions/geometry/block_orientation.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/rebuild/surface_face_entries.h"
#include "vehicle/geometry/rebuild/tests/block_body.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

struct entry_case
{
    const char* name;
    std::int32_t shape;
    vx_vec3i normal;
    std::int32_t count;
    std::int32_t first;
    std::int32_t second;
};

TEST(SurfaceFaceEntries, ByShape)
{
    const entry_case cases[] = {
        {"whole face", 1, {0, 0, -1}, 1, 5, -1},
        {"windowed faces count whole", 4, {1, 0, 0}, 1, 0, -1},
        {"whole face off an axis", 1, {1, 1, 0}, 0, -1, -1},
        {"half face: two quarters of the side", 2, {0, 1, 0}, 2, 8, 14},
        {"slope (1, 1, 0)", 6, {1, 1, 0}, 1, 33, -1},
        {"slope on an axis matches none", 6, {1, 0, 0}, 0, -1, -1},
        {"transfer marker", 3, {0, 1, 0}, 0, -1, -1},
        {"partial face", 9, {0, 1, 0}, 0, -1, -1},
        {"negative code", -4, {0, 1, 0}, 0, -1, -1},
    };
    for (const entry_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::int32_t first = -1;
        std::int32_t second = -1;
        EXPECT_EQ(surface_face_entries(vx_mat3i(), row.shape, row.normal, first, second), row.count);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(second, row.second);
        for (const std::int32_t e : {first, second})
        {
            if (e >= 0)
            {
                EXPECT_EQ(voxel_entry_direction(e), row.normal);
            }
        }
    }
    // Corner triangles: each normal of the two families.
    for (std::int32_t e = 42; e < 58; ++e)
    {
        std::int32_t first = -1;
        std::int32_t second = -1;
        EXPECT_EQ(surface_face_entries(vx_mat3i(), e < 50 ? 7 : 8, voxel_entry_direction(e), first, second),
                  1);
        EXPECT_EQ(first, e);
    }
}

// A slope surface turned so that its normal is (0.7071, 0.7071, 0): the slope (1, 1, 0) and its
// opposite, both in the surface's cell.
TEST(SurfaceFaceEntries, TurnedSlopeGivesBothSidesInOneCell)
{
    c_component_definition& definition = block_body_detail::block_definition();
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component(definition, {{3, 4, 5}, nullptr}, 1);
    c_definition_surface surface;
    surface.construct();
    surface.shape = 6;
    // Face code 2 (up) turned a quarter about z: the slope's (0, 1, 1) becomes (1, 1, 0) or a
    // turn of it; find the orientation whose normal is (1, 1, 0).
    bool found = false;
    for (std::int32_t face = 0; face < 6 && !found; ++face)
    {
        for (std::int32_t rotation = 0; rotation < 4 && !found; ++rotation)
        {
            surface.orientation = face;
            surface.rotation = rotation;
            voxel_orientation_to_matrix(face, rotation, surface.matrix);
            const vx_vec3 n = surface.unit_normal();
            if (n.x > 0.7f && n.y > 0.7f && std::abs(n.z) < 0.01f)
            {
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    c_vehicle_compartment_set set;
    set.add_surface(*component, surface);
    const c_vehicle_face_piece_node* node = set.face_map.find({3, 4, 5});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->present, piece_mask_bit(33) | piece_mask_bit(voxel_entry_opposite(33)));
    EXPECT_EQ(set.face_nodes.size(), 1u);
}

// Seals are tested one by one: closed when every cell of the panel holds the full side of its
// normal; a negative width counts as sealed. Openings with a diagonal normal add nothing, and a
// rectangle one cell wide is never blocked.
TEST(CompartmentBoundaries, SealsAndRectangles)
{
    block_body body;
    for (std::int32_t x = 0; x < 3; ++x)
    {
        body.add({x, 0, 0});
    }
    struct seal_case
    {
        vx_vec3i min_cell;
        std::int32_t side_extent;
        bool sealed;
    };
    const seal_case seals[] = {
        {{0, 0, 0}, 2, true},  // three block tops
        {{1, 0, 0}, 1, true},  // shares two cells with the first
        {{1, 0, 0}, 2, false}, // runs past the blocks
        {{7, 7, 7}, -1, true}, // no width
    };
    for (const seal_case& row : seals)
    {
        auto seal = vx_make_owned<c_vehicle_opening_seal>();
        seal->normal = {0, 0, 1};
        seal->side = {1, 0, 0};
        seal->up = {0, 1, 0};
        seal->side_extent = row.side_extent;
        seal->min_cell = row.min_cell;
        body.seals.push_back(std::move(seal));
    }
    const auto add_rect = [&](const vx_vec3i& normal, std::int32_t side_extent, bool check)
    {
        auto rect = vx_make_owned<c_vehicle_opening_rect>();
        rect->base = {0, 0, 1};
        rect->normal = normal;
        rect->side = {1, 0, 0};
        rect->up = {0, 1, 0};
        rect->side_extent = side_extent;
        rect->check_blocking = check;
        body.openings.push_back(std::move(rect));
    };
    add_rect({1, 1, 0}, 2, false);
    // Along the block tops, one cell high: its box has no inside along y.
    add_rect({0, 0, -1}, 2, true);
    c_vehicle_compartment_set set;
    set.collect_boundaries(body.components, body.openings, body.seals);
    for (std::uint32_t i = 0; i < body.seals.size(); ++i)
    {
        EXPECT_EQ(body.seals.at(i)->sealed, seals[i].sealed) << i;
    }
    ASSERT_EQ(set.opening_faces.size(), 6u);
    for (const vehicle_opening_face& face : set.opening_faces)
    {
        EXPECT_EQ(face.rect, body.openings.at(1).get());
    }
    EXPECT_NE(set.opening_face_map.find({1, 0, 1}), nullptr);
    // Three blocks in a row: 0.9 x 6 x (0.25)^2 with m = 1.
    EXPECT_FLOAT_EQ(set.reference_area, 0.3375f);
    // The outer walk's seed: the lowest downward piece of the first downward piece's column.
    ASSERT_EQ(set.loops.size(), 1u);
    EXPECT_EQ(set.loops.at(0)->cell, vx_vec3i(0, 0, 0));
    EXPECT_FLOAT_EQ(set.outer_area, 0.0625f);
}

} // namespace
