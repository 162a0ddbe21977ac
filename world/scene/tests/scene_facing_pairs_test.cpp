// Two dock boats and two coupler rafts from their own files, each pair facing across a 0.6 m gap on
// the water: the doors and the connectors pull, join, and hold the partner in the facing pose
// (turned half a turn about up, the two anchors together) while the pair rides the swell. Unlike a
// pair of plain boxes, the real bodies' centres of mass lie off their origins and the coupling axes
// come from the definition files.

#include "engine/core/math/vx_mat.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "world/scene/tests/debris_text.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct facing_pair_case
{
    const char* file;
    // The joining part's anchor from the vehicle's origin, and its outward axis.
    vx_vec3d anchor;
    vx_vec3d out;
    vx_vec3d first_at;
    // Whether the pair's joining parts have joined.
    std::function<bool(c_scene_vehicle&)> joined;
};

// Where the twin turned half a turn about y stands with its anchor `gap` metres out from the
// first one's: the turned anchor lies at (-x, y, -z) from its origin.
vx_vec3d facing_twin(const facing_pair_case& c, double gap)
{
    const vx_vec3d target = c.first_at + c.anchor + c.out * gap;
    return {target.x + c.anchor.x, target.y - c.anchor.y, target.z + c.anchor.z};
}

template <typename T>
bool has_partner(c_scene_vehicle& vehicle)
{
    T* part = pipeline_find_component<T>(vehicle);
    return part != nullptr && part->partner != nullptr;
}

class SceneFacingPairs : public scene_vehicle_pipeline_fixture
{
};

TEST_F(SceneFacingPairs, DockedBoatsAndCoupledRaftsHoldTheFacingPose)
{
    const facing_pair_case cases[] = {
        {"dock_boat.xml",
         {0.25, 0.25, 1.125},
         {0.0, 0.0, 1.0},
         {40.0, 0.5, 40.0},
         has_partner<c_scene_vehicle_component_door_dock>},
        {"coupler_raft.xml",
         {0.875, 0.25, 0.25},
         {1.0, 0.0, 0.0},
         {80.0, 0.5, 40.0},
         has_partner<c_scene_vehicle_component_connector>},
    };
    constexpr double gap = 0.6;
    std::vector<std::pair<c_scene_vehicle*, c_scene_vehicle*>> pairs;
    std::uint32_t id = 61;
    for (const facing_pair_case& c : cases)
    {
        const std::string text = debris_text(c.file);
        c_scene_vehicle& first = add(id++, text, c.first_at, false, 1);
        c_scene_vehicle& twin =
            add(id++, text, facing_twin(c, gap), false, 1, vx_mat3_rotation_y(std::numbers::pi_v<float>));
        pairs.emplace_back(&first, &twin);
    }
    // 15 s of play to join, then two more seconds held.
    const auto all_joined = [&]
    {
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            if (!cases[i].joined(*pairs[i].first))
                return false;
        }
        return true;
    };
    for (int i = 0; i < 900 && !all_joined(); ++i)
        tick();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_TRUE(cases[i].joined(*pairs[i].first)) << cases[i].file;
    for (int i = 0; i < 120; ++i)
        tick();

    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        const facing_pair_case& c = cases[i];
        SCOPED_TRACE(c.file);
        const vx_mat4d a = pairs[i].first->vehicle_transform_of_body(0);
        const vx_mat4d b = pairs[i].second->vehicle_transform_of_body(0);
        const vx_mat4d held = a.inverse() * b;
        // The anchors together: the twin's origin at twice the anchor's x and z from the first's.
        const vx_vec3d want{2.0 * c.anchor.x, 0.0, 2.0 * c.anchor.z};
        const vx_vec3d at = held.translation();
        EXPECT_LT((at - want).length(), 0.05) << at.x << " " << at.y << " " << at.z;
        // Turned half a turn about up: x and z reversed, y kept.
        const vx_mat3 turn = held.to_mat3();
        const vx_vec3 x = turn * vx_vec3{1.0f, 0.0f, 0.0f};
        const vx_vec3 y = turn * vx_vec3{0.0f, 1.0f, 0.0f};
        EXPECT_LT(x.x, -0.995f) << x.x << " " << x.y << " " << x.z;
        EXPECT_GT(y.y, 0.995f) << y.x << " " << y.y << " " << y.z;
    }
}

} // namespace
