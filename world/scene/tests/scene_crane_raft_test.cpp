// The crane raft of our own data through the real load, the vehicle container's workers and the
// scene's vehicle steps: its turntable keeps turning, its arm holds a quarter of its range and its
// winch pays the hook block out to the cable's full length over the side, where it hangs in the sea.
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string crane_raft_text()
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/crane_raft.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

c_scene_vehicle_component_multibody* crane_part(c_scene_vehicle& vehicle, const char* definition_name)
{
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        auto* part = owned->as_multibody();
        if (part != nullptr && part->definition != nullptr &&
            part->definition->file_name.view() == definition_name)
            return part;
    }
    return nullptr;
}

double body_height(const c_scene_vehicle_component_base& part)
{
    return part.body != nullptr && part.body->physics_object != nullptr
               ? part.body->physics_object->get_transform().translation().y
               : 0.0;
}

using SceneCraneRaft = scene_vehicle_pipeline_fixture;

TEST_F(SceneCraneRaft, TurntableTurnsArmHoldsAndWinchPaysOut)
{
    c_scene_vehicle& raft = add(1, crane_raft_text(), {20.0, 0.0, 0.0}, false, 1);
    c_scene_vehicle_component_multibody* turntable = crane_part(raft, "hinge_turntable");
    c_scene_vehicle_component_multibody* arm = crane_part(raft, "hinge_arm");
    c_scene_vehicle_component_multibody* found_winch = crane_part(raft, "winch");
    ASSERT_NE(turntable, nullptr);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(found_winch, nullptr);
    c_scene_vehicle_component_winch* winch = found_winch->as_winch();
    ASSERT_NE(winch, nullptr);
    ASSERT_NE(turntable->joint, nullptr);
    ASSERT_NE(arm->joint, nullptr);
    ASSERT_NE(winch->rope, nullptr);
    ASSERT_NE(winch->secondary_part, nullptr);

    for (int t = 0; t < 180; ++t)
        tick();
    const float first_turns = turntable->output_float_0.value;
    EXPECT_NEAR(arm->output_float_0.value, 0.125f, 0.01f);
    EXPECT_NEAR(std::abs(arm->prev_rotation), 0.785f, 0.03f);
    EXPECT_GE(winch->cable_position, 1.5f);

    for (int t = 0; t < 600; ++t)
        tick();
    EXPECT_GE(turntable->output_float_0.value - first_turns, 1.5f);
    EXPECT_NEAR(arm->output_float_0.value, 0.125f, 0.01f);
    EXPECT_NEAR(std::abs(arm->prev_rotation), 0.785f, 0.03f);
    EXPECT_EQ(winch->cable_position, 8.0f);
    // The submerged cable floats (166.7 N a node), so the 60 kg block settles about 3.6 m down.
    EXPECT_LE(body_height(*winch->secondary_part), body_height(*winch) - 3.0)
        << "hook " << body_height(*winch->secondary_part) << " winch " << body_height(*winch);
}

} // namespace
