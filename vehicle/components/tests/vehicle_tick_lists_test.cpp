/*
 * Checks which of a vehicle's nine tick lists a component enters through the shared registration
 * calls, and that clear() empties them. The two helpers turn the lists into a row of flags, so
 * that a case compares all nine at once and notices an entry in a wrong list too.
 */
#include "vehicle/components/c_scene_vehicle_component_buoyancy.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_tick_lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// This order fixes the meaning of the positions in the expected vectors: 0 is pre_tick, 1
// simulate, 2 post_tick. Moving an entry changes what the cases test.
std::vector<c_vehicle_tick_lists::list_type*> all_lists(c_vehicle_tick_lists& lists)
{
    return {&lists.pre_tick,     &lists.simulate, &lists.post_tick, &lists.late, &lists.physics_effect,
            &lists.blade_strike, &lists.rocket,   &lists.jet,       &lists.ninth};
}

// Which of the nine lists hold the component, in list order.
std::vector<bool> membership(c_vehicle_tick_lists& lists, c_scene_vehicle_component_dynamic_base* component)
{
    std::vector<bool> result;
    for (c_vehicle_tick_lists::list_type* list : all_lists(lists))
    {
        result.push_back(list->contains(component));
    }
    return result;
}

} // namespace

TEST(VehicleTickLists, SharedRegistrationBodies)
{
    c_scene_vehicle_component_handle a;
    c_scene_vehicle_component_handle b;
    c_scene_vehicle_component_handle c;
    c_vehicle_tick_lists lists;
    lists.add_simulate(&a);
    lists.add_pre_tick_simulate_post_tick(&b);
    lists.add_simulate_post_tick(&c);

    EXPECT_EQ(membership(lists, &a),
              (std::vector<bool>{false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(membership(lists, &b),
              (std::vector<bool>{true, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(membership(lists, &c),
              (std::vector<bool>{false, true, true, false, false, false, false, false, false}));
    // Registration order is the order of the calls.
    ASSERT_EQ(lists.simulate.size(), 3u);
    EXPECT_EQ(lists.simulate.at(0), &a);
    EXPECT_EQ(lists.simulate.at(2), &c);
}

TEST(VehicleTickLists, ClearEmptiesAllNineAndBaseRegistrationAddsNothing)
{
    c_scene_vehicle_component_buoyancy buoyancy;
    c_vehicle_tick_lists lists;
    for (c_vehicle_tick_lists::list_type* list : all_lists(lists))
    {
        // Filled directly, since no single registration call reaches the nine lists; one that
        // clear() forgot would stay non-empty.
        list->push_back(&buoyancy);
    }
    lists.clear();
    for (c_vehicle_tick_lists::list_type* list : all_lists(lists))
    {
        EXPECT_TRUE(list->empty());
    }
    buoyancy.register_in_vehicle(lists);
    EXPECT_EQ(membership(lists, &buoyancy), std::vector<bool>(9, false));
}
