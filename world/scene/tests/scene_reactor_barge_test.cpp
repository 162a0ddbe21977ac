// The reactor barge of our own data through the real load, the vehicle container's workers and
// the scene's vehicle steps: its fuel rod, carried on a piston's top body, seats in the assembly
// on the first ticks, the control rod beside the assembly drives in over its 200-tick stroke, and
// the flooded room cools the rod and takes its radiation.
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string reactor_barge_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/reactor_barge.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

c_scene_vehicle_component_nuclear* reactor_part(c_scene_vehicle& vehicle, e_nuclear_kind kind)
{
    for (const auto& body : vehicle.bodies)
    {
        for (const auto& owned : body->components)
        {
            auto* part = owned->as_nuclear();
            if (part != nullptr && part->is_kind(kind))
                return part;
        }
    }
    return nullptr;
}

using SceneReactorBarge = scene_vehicle_pipeline_fixture;

TEST_F(SceneReactorBarge, RodSeatsAndTheControlRodDrivesIn)
{
    c_scene_vehicle& barge = add(1, reactor_barge_text(), {40.0, 0.0, 0.0}, false, 1);
    c_scene_vehicle_component_nuclear* assembly = reactor_part(barge, e_nuclear_kind::assembly);
    c_scene_vehicle_component_nuclear* rod = reactor_part(barge, e_nuclear_kind::fuel_rod);
    c_scene_vehicle_component_nuclear* control = reactor_part(barge, e_nuclear_kind::control_rod);
    ASSERT_NE(assembly, nullptr);
    ASSERT_NE(rod, nullptr);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(rod->body, assembly->body) << "the rod rides the piston's top body";
    ASSERT_NE(assembly->compartment, nullptr) << "the assembly stands in the room";
    EXPECT_EQ(assembly->links[0].linked_component, control) << "the control rod sits at x+";

    for (int t = 0; t < 5 && assembly->partner == nullptr; ++t)
        tick();
    EXPECT_EQ(assembly->partner, rod);
    EXPECT_EQ(rod->partner, assembly);
    EXPECT_NE(assembly->pair_constraint, nullptr);

    rod->fuel_factor = 1.0f;
    for (int t = 0; t < 205; ++t)
        tick();
    EXPECT_EQ(control->insert, 1.0f);
    EXPECT_EQ(control->output_measure.value, 1.0f);
    EXPECT_EQ(assembly->partner, rod) << "still seated";
    EXPECT_GT(rod->react, 0.01f);
    EXPECT_LT(rod->react, 0.1f);
    EXPECT_GT(assembly->compartment->contents.vol(e_fluid_type::fresh_water), 1.0f);
    EXPECT_GT(assembly->compartment->contents.rad, 0.0f);
    EXPECT_GT(rod->temp, 10.0f) << "a state without \"temp\" starts the rod at 20";
    // Read before the rod's own step of the tick heats it.
    EXPECT_NEAR(assembly->output_measure.value, rod->temp, 0.05f);
}

} // namespace
