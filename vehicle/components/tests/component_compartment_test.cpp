/*
 * Checks how a door finds the compartment next to it: a local offset is mirrored and turned, added
 * to the door's voxel position, looked up in a voxel map, and the index found there selects from
 * the compartment list. The fixture sets up the map, list and door that the tests then vary.
 */
#include "engine/core/math/vx_mat.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// Compartments are only compared by address here.
struct compartment_stand_in
{
    int id = 0;
};

c_vehicle_compartment* as_compartment(compartment_stand_in& stand_in)
{
    // The result is a mere address to compare with. Nothing may read through it, as no real
    // compartment lies behind it.
    return reinterpret_cast<c_vehicle_compartment*>(&stand_in);
}

class ComponentCompartment : public testing::Test
{
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < stand_ins.size(); ++i)
        {
            list.push_back(as_compartment(stand_ins[i]));
        }
        // With the door at (10, 5, -4), offset (2, 0, 0) reaches the first cell and its mirror
        // image (-2, 0, 0) the second.
        map.insert(vx_make_owned<std::int32_t>(0), vx_vec3i{12, 5, -4}); // +x side
        map.insert(vx_make_owned<std::int32_t>(1), vx_vec3i{8, 5, -4});  // -x side
        map.insert(vx_make_owned<std::int32_t>(7), vx_vec3i{10, 8, -4}); // index past the list
        door.voxel_position = {10, 5, -4};
    }

    std::array<compartment_stand_in, 2> stand_ins{};
    vehicle_compartment_list list;
    vehicle_compartment_voxel_map map;
    c_scene_vehicle_component_door door;
};

TEST_F(ComponentCompartment, MirrorBitZeroLooksOnTheOtherSideInX)
{
    component_definition_builder plain(13);
    door.set_definition(&plain.get());
    EXPECT_EQ(door.find_compartment(map, list, {2, 0, 0}), as_compartment(stand_ins[0]));

    component_definition_builder mirrored(13);
    mirrored.mirror(1);
    door.set_definition(&mirrored.get());
    std::uint32_t index = 99;
    EXPECT_EQ(door.find_compartment_entry(map, list, {2, 0, 0}, index), as_compartment(stand_ins[1]));
    EXPECT_EQ(index, 1u);
}

TEST_F(ComponentCompartment, OffsetIsTurnedByTheOrientation)
{
    component_definition_builder plain(13);
    door.set_definition(&plain.get());
    // Local +x pointing along vehicle -x.
    door.orientation = vx_mat3i_rotation_y(2);
    // The turned offset is (-2, 0, 0), so cell (8, 5, -4) with index 1 is found without any
    // mirroring.
    EXPECT_EQ(door.find_compartment(map, list, {2, 0, 0}), as_compartment(stand_ins[1]));
}

TEST_F(ComponentCompartment, MissingEntryOrIndexPastTheListGivesNull)
{
    component_definition_builder plain(13);
    door.set_definition(&plain.get());
    EXPECT_EQ(door.find_compartment(map, list, {0, 0, 0}), nullptr);
    std::uint32_t index = 99;
    EXPECT_EQ(door.find_compartment_entry(map, list, {0, 3, 0}, index), nullptr);
    // The index is written even though the result is null, so it alone does not prove that a
    // compartment exists.
    EXPECT_EQ(index, 7u);
    // An interior cell that belongs to no compartment.
    map.insert(vx_make_owned<std::int32_t>(-1), vx_vec3i{10, 5, -2});
    EXPECT_EQ(door.find_compartment(map, list, {0, 0, 2}), nullptr);
    // Offsets beyond the tree (and beyond 32 bits after turning) find nothing.
    door.voxel_position = {INT32_MAX, 0, 0};
    EXPECT_EQ(door.find_compartment(map, list, {INT32_MAX, INT32_MIN, 0}), nullptr);
    // An empty list answers null for every index.
    vehicle_compartment_list empty;
    // Puts the door back, so that the lookup reaches index 0 again and the null comes from the
    // empty list.
    door.voxel_position = {10, 5, -4};
    EXPECT_EQ(door.find_compartment(map, empty, {2, 0, 0}), nullptr);
}

} // namespace
