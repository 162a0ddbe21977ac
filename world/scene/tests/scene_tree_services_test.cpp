// The simulating vehicles' body boxes the tree manager wakes trees around: every ready vehicle's
// bodies with a physics object, in container and body order, each its local bounds through its
// transform.

#include "engine/physics/vx_physics_scene_object.h"
#include "world/scene/scene_tree_services.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Checks that the boxes handed to a visitor match those of a plain walk over the container. The
// recorder appends boxes as they arrive, so its vector keeps visit order; the walk builds the
// expected list from the same live entries, and a helper compares the two index by index. One
// services object outlives changes of vehicle state, body objects, transforms and container
// content, so each comparison needs a fresh recorder and a fresh walk.
class recorded_boxes final : public tree_body_visitor
{
public:
    void body_box(const vx_aabbd& world_box) override { boxes.push_back(world_box); }
    std::vector<vx_aabbd> boxes;
};

// The boxes as a walk over every vehicle and body finds them.
std::vector<vx_aabbd> walked_boxes(const c_vehicle_local_container& vehicles)
{
    std::vector<vx_aabbd> boxes;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        // The state is tested as well as the pointer: an entry that still owns its vehicle is left
        // out while its state differs from ready.
        if (entry->state != vehicle_state_ready || !entry->vehicle)
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (const vx_physics_scene_object* object = body->physics_object)
                boxes.push_back(vx_aabbd_transform(object->get_transform(),
                                                   vx_aabbd{object->local_aabb_min, object->local_aabb_max}));
        }
    }
    return boxes;
}

void expect_same_boxes(const std::vector<vx_aabbd>& visited, const std::vector<vx_aabbd>& walked,
                       const char* what)
{
    // A size mismatch returns from this helper here, which keeps visited[i] in range below.
    ASSERT_EQ(visited.size(), walked.size()) << what;
    // Bytes are compared, not values within a tolerance, so both sides must reach the same bits;
    // even 0.0 against -0.0 would fail.
    for (std::size_t i = 0; i < walked.size(); ++i)
        EXPECT_EQ(std::memcmp(&visited[i], &walked[i], sizeof(vx_aabbd)), 0) << what << ", box " << i;
}

class SceneTreeServices : public scene_vehicle_pipeline_fixture
{
};

TEST_F(SceneTreeServices, TheBodyBoxesAreTheWalksInItsOrderVisitAfterVisit)
{
    const std::string one(vehicle_one_block);
    const std::string two(vehicle_two_bodies);
    (void)add(3, one, {0.0, 40.0, 0.0}, true);
    c_scene_vehicle& pair = add(8, two, {30.0, 40.0, 0.0}, true);
    (void)add(5, one, {60.0, 40.0, 0.0}, true);
    (void)add(9, two, {-30.0, 40.0, 10.0}, true);
    ASSERT_EQ(pair.body_count(), 2u);
    // Built once, before any case changes the vehicles, so later visits must pick up the changes
    // through this same object.
    const scene_tree_services services(scene.vehicles);
    vehicle_local_entry& waiting = *scene.vehicles.get_entry(5);
    const auto ready = waiting.state;
    c_scene_vehicle_body& bare = *pair.bodies.at(0);
    vx_physics_scene_object* const bare_object = bare.physics_object;
    struct visit_case
    {
        const char* what;
        bool five_waits;
        bool pair_first_bare;
        double lift;
    };
    // One value visits again and again: what the last visit held must not stay.
    for (const visit_case c : {visit_case{"every vehicle ready", false, false, 0.0},
                               visit_case{"a vehicle waiting", true, false, 0.0},
                               visit_case{"a body without its object", false, true, 0.0},
                               visit_case{"both, the bodies moved", true, true, 7.5},
                               visit_case{"all ready again, moved back", false, false, -7.5}})
    {
        // Vehicle 5 has one body and the pair two, so of six boxes the cases expect 6, 5, 5, 4 and
        // 6.
        waiting.state = c.five_waits ? vehicle_state_ready + 1 : ready;
        bare.physics_object = c.pair_first_bare ? nullptr : bare_object;
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            {
                // The detached body has no transform to move; a waiting vehicle's bodies are moved
                // all the same.
                if (body->physics_object != nullptr)
                {
                    vx_mat4d moved = body->physics_object->transform;
                    // A lift of 7.5 shifts a box by (7.5, 3.75, -7.5), so a stale transform shows
                    // on every axis.
                    moved.set_translation(moved.translation() + vx_vec3d{c.lift, c.lift * 0.5, -c.lift});
                    body->physics_object->transform = moved;
                }
            }
        }
        recorded_boxes visited;
        services.visit_simulating_bodies(visited);
        expect_same_boxes(visited.boxes, walked_boxes(scene.vehicles), c.what);
    }
    // Restored explicitly so that the count after the removal does not depend on which case ran
    // last.
    waiting.state = ready;
    bare.physics_object = bare_object;

    // A vehicle removed between visits is not visited.
    scene.vehicles.remove_vehicle(8, scene.physics);
    recorded_boxes after;
    services.visit_simulating_bodies(after);
    expect_same_boxes(after.boxes, walked_boxes(scene.vehicles), "vehicle 8 removed");
    // Vehicles 3 and 5 give one box each and vehicle 9 gives two; the fixed count also rules out
    // two empty lists agreeing.
    EXPECT_EQ(after.boxes.size(), 4u);
}

} // namespace
