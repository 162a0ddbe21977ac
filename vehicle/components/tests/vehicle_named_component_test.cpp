// Lookup of a vehicle's named components.

#include "vehicle/components/vehicle_named_component.h"

#include <gtest/gtest.h>

namespace
{

// The lookup asks no more of a component than a name.
struct named
{
    vx_string name;
};

// Entries carry their own index, so the hit in the second place returns 9 and not 1; the later
// duplicate with 11 is passed over.
TEST(VehicleNamedComponent, FindsTheFirstExactNameAndItsIndex)
{
    named pump{"Pump"};
    named other_pump{"Pump"};
    named light{"light"};
    vx_ring_array<vehicle_named_component<named>> list;
    list.push_back({4, &light});
    list.push_back({9, &pump});
    list.push_back({11, &other_pump});

    std::int32_t index = -1;
    EXPECT_EQ(vehicle_component_find_by_name(list, vx_string("Pump"), index), &pump);
    EXPECT_EQ(index, 9);

    // Reset, because a miss must leave the index untouched.
    index = -1;
    EXPECT_EQ(vehicle_component_find_by_name(list, vx_string("pump"), index), nullptr);
    EXPECT_EQ(vehicle_component_find_by_name(list, vx_string("Light"), index), nullptr);
    EXPECT_EQ(vehicle_component_find_by_name(list, vx_string("Pum"), index), nullptr);
    EXPECT_EQ(index, -1);
}

} // namespace
