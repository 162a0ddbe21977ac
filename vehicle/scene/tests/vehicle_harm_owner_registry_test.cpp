// The harm owners found from struck physics objects: a removed or moved owner is never reached
// through an object it no longer names, and a reused slot does not answer an old handle.
#include "vehicle/scene/vehicle_harm_owner_registry.h"

#include <gtest/gtest.h>

namespace
{

// Stand-ins for physics objects: only their addresses are used.
int harm_object_a = 0;
int harm_object_b = 0;
int harm_object_c = 0;

vehicle_harm_owner harm_character(std::uint32_t id, const void* first, const void* second = nullptr)
{
    vehicle_harm_owner owner;
    owner.kind = 2;
    owner.object_id = id;
    owner.first_object = first;
    owner.second_object = second;
    return owner;
}

TEST(VehicleHarmOwnerRegistry, ObjectsFindTheirLiveOwnerOnly)
{
    vehicle_harm_owner_registry owners;
    const vehicle_harm_owner_handle one = owners.add(harm_character(1, &harm_object_a, &harm_object_b));
    EXPECT_EQ(owners.size(), 1u);
    ASSERT_NE(owners.owner_of(&harm_object_a), nullptr);
    EXPECT_EQ(owners.owner_of(&harm_object_a)->object_id, 1u);
    EXPECT_EQ(owners.owner_of(&harm_object_b), owners.find(one));
    EXPECT_EQ(owners.owner_of(&harm_object_c), nullptr);
    EXPECT_EQ(owners.owner_of(nullptr), nullptr);

    // Getting up from a ragdoll: the old second object no longer leads to the owner.
    EXPECT_TRUE(owners.set_objects(one, &harm_object_c, nullptr));
    EXPECT_EQ(owners.owner_of(&harm_object_b), nullptr);
    EXPECT_EQ(owners.owner_of(&harm_object_a), nullptr);
    EXPECT_EQ(owners.owner_of(&harm_object_c), owners.find(one));

    // Removed, and its slot taken by another: the old handle and object find nothing.
    EXPECT_TRUE(owners.remove(one));
    EXPECT_FALSE(owners.remove(one));
    EXPECT_EQ(owners.owner_of(&harm_object_c), nullptr);
    const vehicle_harm_owner_handle two = owners.add(harm_character(2, &harm_object_a));
    EXPECT_EQ(two.index, one.index);
    EXPECT_EQ(owners.find(one), nullptr);
    EXPECT_FALSE(owners.set_objects(one, &harm_object_c, nullptr));
    ASSERT_NE(owners.find(two), nullptr);
    EXPECT_EQ(owners.find(two)->object_id, 2u);
    EXPECT_EQ(owners.owner_of(&harm_object_c), nullptr);
    EXPECT_EQ(owners.find({99, 0}), nullptr);
    EXPECT_EQ(owners.size(), 1u);
}

TEST(VehicleHarmOwnerRegistry, RecordsKeepTheirAddressWhileOthersComeAndGo)
{
    vehicle_harm_owner_registry owners;
    const vehicle_harm_owner_handle first = owners.add(harm_character(1, &harm_object_a));
    vehicle_harm_owner* held = owners.find(first);
    int objects[64] = {};
    for (int& object : objects)
        owners.add(harm_character(7, &object));
    EXPECT_EQ(owners.find(first), held);
    held->first_harm = -5.0f;
    EXPECT_EQ(owners.owner_of(&harm_object_a)->first_harm, -5.0f);
    EXPECT_EQ(owners.size(), 65u);
}

} // namespace
