/*
 * Tests how a component's orientation matrix turns a direction in vehicle axes into a local face
 * code, and how surface lookups use that code. The matrix columns hold the vehicle directions of
 * the local axes, so the lookup runs the matrix backwards. Codes 0 to 5 stand for +x, -x, +y, -y,
 * +z and -z. A bad matrix or a code out of range ends at local code 1 instead of failing.
 */
#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/math/vx_mat.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// Fills the matrix in storage order, which is column by column: the first three values become
// column 0, as the record default test below confirms.
vx_mat3i matrix_of(std::array<std::int32_t, 9> values)
{
    vx_mat3i m;
    for (int i = 0; i < 9; ++i)
    {
        m.m[i] = values[static_cast<std::size_t>(i)];
    }
    return m;
}

// The direction code of a unit axis vector.
std::int32_t code_of(const vx_vec3i& v)
{
    // Expects one non-zero entry and takes the first it meets in the order x, y, z. A zero vector
    // would come out as 5.
    if (v.x != 0)
    {
        return v.x > 0 ? 0 : 1;
    }
    if (v.y != 0)
    {
        return v.y > 0 ? 2 : 3;
    }
    return v.z > 0 ? 4 : 5;
}

} // namespace

TEST(ComponentOrientation, ValidOnlyForSignedPermutations)
{
    struct orientation_case
    {
        const char* name;
        std::array<std::int32_t, 9> values;
        bool valid;
    };
    // Valid means a single 1 or -1 in each row and column; a mirror, with determinant -1, is
    // accepted. The row and column cases each look right along one axis of the matrix, so both
    // directions need checking. INT32_MIN has no positive counterpart in 32 bits, so a plain
    // absolute value would overflow.
    const orientation_case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"record default", {0, 0, 1, -1, 0, 0, 0, -1, 0}, true},
        {"mirrored permutation", {0, 1, 0, 1, 0, 0, 0, 0, -1}, true},
        {"mirror in x", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"two entries in one row", {1, 1, 0, 0, 0, 0, 0, 0, 1}, false},
        {"two entries in one column", {1, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        {"entry of 2", {2, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"entries cancel", {1, -1, 0, 0, 0, 0, 0, 0, 1}, false},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"extreme values", {INT32_MIN, 0, 0, 0, 1, 0, 0, 0, INT32_MAX}, false},
    };
    c_scene_vehicle_component_block block;
    for (const orientation_case& c : cases)
    {
        block.orientation = matrix_of(c.values);
        EXPECT_EQ(block.has_valid_orientation(), c.valid) << c.name;
    }
}

TEST(ComponentOrientation, RecordDefaultSendsLocalXToVehicleZ)
{
    c_scene_vehicle_component_block block;
    block.orientation = matrix_of({0, 0, 1, -1, 0, 0, 0, -1, 0});
    EXPECT_EQ(block.orientation.column(0), (vx_vec3i{0, 0, 1}));
    // Vehicle +z is local +x (code 0); vehicle -x is local +y (code 2); vehicle -y is local +z.
    EXPECT_EQ(block.local_direction_code(4), 0);
    // Opposite vehicle directions give opposite local ones, and the six checks together use each
    // local code once.
    EXPECT_EQ(block.local_direction_code(5), 1);
    EXPECT_EQ(block.local_direction_code(1), 2);
    EXPECT_EQ(block.local_direction_code(0), 3);
    EXPECT_EQ(block.local_direction_code(3), 4);
    EXPECT_EQ(block.local_direction_code(2), 5);
}

TEST(ComponentOrientation, FindSurfaceUsesTheLocalFaceFirstMatchWinning)
{
    component_definition_builder builder(13);
    builder
        .surface({1, 0, 0}, 0, 0) // present with shape 0: still a valid surface
        .surface({0, 0, 0}, 0, 1)
        .surface({0, 0, 0}, 0, 2) // the same place and face again: never found
        .surface({0, 0, 0}, 2, 1)
        .buoyancy_surface({0, 0, 0}, 4);
    c_scene_vehicle_component_door door;
    door.set_definition(&builder.get());
    door.orientation = vx_mat3i_rotation_y(1);

    // Local +x seen from the vehicle: the direction of column 0.
    const std::int32_t vehicle_code_of_local_x = code_of(door.orientation.column(0));
    // If the turn left local +x at code 0, the turned and unturned lookups below would be the same
    // call and prove nothing.
    ASSERT_NE(vehicle_code_of_local_x, 0);
    c_definition_surface* found = door.find_surface({0, 0, 0}, vehicle_code_of_local_x);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, builder.get().surfaces.at(1).get());
    std::uint32_t index = 99;
    EXPECT_TRUE(door.find_surface_index({0, 0, 0}, vehicle_code_of_local_x, index));
    EXPECT_EQ(index, 1u);
    // The unturned code no longer reaches the +x face.
    EXPECT_EQ(door.find_surface({0, 0, 0}, 0), nullptr);
    // The voxel is given in local coordinates and is not turned; only the direction is in vehicle
    // axes.
    EXPECT_EQ(door.find_surface({1, 0, 0}, vehicle_code_of_local_x), builder.get().surfaces.at(0).get());
    // +y is unchanged by a turn about y.
    EXPECT_EQ(door.find_surface({0, 0, 0}, 2), builder.get().surfaces.at(3).get());
    // Buoyancy surfaces have their own list.
    EXPECT_TRUE(door.has_buoyancy_surface({0, 0, 0}, code_of(door.orientation.column(2))));
    EXPECT_FALSE(door.has_buoyancy_surface({0, 0, 0}, vehicle_code_of_local_x));
    // Direction codes outside 0..5 fall to local code 1 (-x).
    index = 99;
    // The definition has no surface with face 1, so the lookup misses, and a miss leaves the index
    // as it was.
    EXPECT_FALSE(door.find_surface_index({0, 0, 0}, 6, index));
    EXPECT_EQ(index, 99u);
}

TEST(ComponentOrientation, InvalidOrientationFallsToLocalCodeOne)
{
    component_definition_builder builder(0);
    // The -x face comes first and the +x face second, so falling to code 0 instead of 1 would
    // return the other surface.
    builder.surface({0, 0, 0}, 1).surface({0, 0, 0}, 0);
    c_scene_vehicle_component_block block;
    block.set_definition(&builder.get());
    block.orientation = matrix_of({0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (std::int32_t code = 0; code < 6; ++code)
    {
        EXPECT_EQ(block.local_direction_code(code), 1) << code;
        EXPECT_EQ(block.find_surface({0, 0, 0}, code), builder.get().surfaces.at(0).get()) << code;
    }
    EXPECT_EQ(block.local_direction_code(-1), 1);
    EXPECT_EQ(block.local_direction_code(INT32_MAX), 1);
}
