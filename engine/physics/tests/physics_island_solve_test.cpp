// The world's island solve (each island's joints found by a search in the sorted joints, the
// batches solved side by side) against Bullet's own (a scan of all joints per island, the batches
// in order): a crowd of capsules on two ball-jointed sphere legs walking into each other on a
// floor around a sliding kinematic block, and a long chain of joined spheres, stepped side by
// side, must stay equal to the bit.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_world_batch_solve.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int island_rig_columns = 8;
constexpr int island_chain_links = 70;

struct island_solve_world
{
    explicit island_solve_world(bool bullet_solve)
    {
        scene.init_world();
        scene.simulation().world().set_bullet_island_solve(bullet_solve);
        vx_physics_mesh_part floor = make_floor_part(0, 0, 80, 0);
        scene.create_triangle_meshes_prebuilt(make_mesh_group({&floor}));
        for (int row = 0; row < island_rig_columns; ++row)
        {
            for (int column = 0; column < island_rig_columns; ++column)
                add_rig({column * 1.1 - 4.0, 0.9 + 0.05 * column, row * 1.1 - 4.0});
        }
        add_chain();
        // A block pushed through the middle of the crowd: walkers of many islands touch it.
        block = scene.create_box({0.0, 0.5, 0.0}, {0.5f, 0.5f, 3.0f}, 0.0f, 0, 0, false, true);
        scene.set_collision_flags(block, btCollisionObject::CF_KINEMATIC_OBJECT);
        scene.execute_events();
        block->body->setActivationState(DISABLE_DEACTIVATION);
    }

    // A capsule along x on two legs under its ends, as the crowd's walkers are built.
    void add_rig(const vx_vec3d& at)
    {
        constexpr std::int32_t group = 2368;
        constexpr std::int32_t mask = 223;
        auto* body = scene.create_capsule(at, 0.3f, 0.4f, 20.0f, group, mask, false, true, 1);
        scene.set_angular_factor_axes(body, {0.0f, 1.0f, 0.0f});
        scene.set_damping(body, 0.1f, 0.95f);
        bodies.push_back(body);
        for (const double side : {-0.2, 0.2})
        {
            auto* leg = scene.create_sphere(at + vx_vec3d(side, -0.45, 0), 0.28f, 2.0f, group, mask, true);
            scene.set_friction(leg, 2.5f);
            scene.create_constraint_ball_socket(body, leg, {side, -0.45, 0}, {}, 1);
            legs.push_back(leg);
            bodies.push_back(leg);
        }
    }

    // One island of many joints and floor contacts, over the solver's batch size on its own.
    void add_chain()
    {
        vx_physics_scene_object* previous = nullptr;
        for (int i = 0; i < island_chain_links; ++i)
        {
            auto* link = scene.create_sphere({20.0 + 0.5 * i, 0.3, 10.0}, 0.25f, 1.0f, 0, 0, true);
            if (previous != nullptr)
                scene.create_constraint_ball_socket(previous, link, {0.25, 0, 0}, {-0.25, 0, 0}, 1);
            bodies.push_back(link);
            previous = link;
        }
    }

    // The walkers' per-tick pushes: every leg rolls toward the middle and is woken.
    void tick(int index)
    {
        for (std::size_t i = 0; i < legs.size(); ++i)
        {
            const double x = legs[i]->transform[12];
            const float spin = (x < 0.0 ? 1.0f : -1.0f) * (3.0f + 0.01f * static_cast<float>(index % 50));
            scene.set_angular_velocity(legs[i], {0.0f, 0.0f, -spin});
            scene.set_activate(legs[i]);
        }
        scene.set_linear_velocity(bodies.back(), {0.0f, 2.0f, 1.0f});
        vx_mat4d at;
        at.set_translation({2.0 * std::sin(index * 0.05), 0.5, 0.0});
        scene.set_transform_kinematic(block, at);
        scene.tick_synchronous(nullptr, 60, true);
    }

    vx_physics_scene scene;
    vx_physics_scene_object* block = nullptr;
    std::vector<vx_physics_scene_object*> bodies;
    std::vector<vx_physics_scene_object*> legs;
};

// The body's transform and velocities as raw bytes.
std::array<unsigned char, sizeof(btTransform) + 2 * sizeof(btVector3)>
island_body_bytes(const vx_physics_scene_object& object)
{
    std::array<unsigned char, sizeof(btTransform) + 2 * sizeof(btVector3)> bytes{};
    const btRigidBody& body = *object.body;
    std::memcpy(bytes.data(), &body.getWorldTransform(), sizeof(btTransform));
    std::memcpy(bytes.data() + sizeof(btTransform), &body.getLinearVelocity(), sizeof(btVector3));
    std::memcpy(bytes.data() + sizeof(btTransform) + sizeof(btVector3), &body.getAngularVelocity(),
                sizeof(btVector3));
    return bytes;
}

} // namespace

TEST(PhysicsIslandSolve, SearchedJointsStepLikeBulletsScanToTheBit)
{
    auto searched = std::make_unique<island_solve_world>(false);
    auto scanned = std::make_unique<island_solve_world>(true);
    ASSERT_EQ(searched->bodies.size(), scanned->bodies.size());
    const int joints = searched->scene.simulation().world().getNumConstraints();
    EXPECT_EQ(joints, 2 * island_rig_columns * island_rig_columns + island_chain_links - 1);
    int most_manifolds = 0;
    std::uint32_t most_side_by_side = 0;
    std::uint32_t most_kinematic = 0;
    for (int tick = 0; tick < 300; ++tick)
    {
        searched->tick(tick);
        scanned->tick(tick);
        most_manifolds =
            std::max(most_manifolds, searched->scene.simulation().world().getDispatcher()->getNumManifolds());
        const vx_world_batch_solve& batches = searched->scene.simulation().world().batch_solve();
        most_side_by_side = std::max(most_side_by_side, batches.last_parallel_batches());
        most_kinematic = std::max(most_kinematic, batches.last_kinematic_batches());
        EXPECT_EQ(scanned->scene.simulation().world().batch_solve().last_parallel_batches(), 0u);
        for (std::size_t i = 0; i < searched->bodies.size(); ++i)
        {
            ASSERT_EQ(island_body_bytes(*searched->bodies[i]), island_body_bytes(*scanned->bodies[i]))
                << "body " << i << " at tick " << tick;
        }
    }
    // The walkers met: contacts between them as well as with the floor.
    EXPECT_GT(most_manifolds, 3 * island_rig_columns * island_rig_columns + island_chain_links);
    // The batches were solved side by side, several of them against the kinematic block.
    EXPECT_GE(most_side_by_side, vx_physics_world::parallel_solve_least);
    EXPECT_GE(most_kinematic, 2u);
    // And they moved: the crowd is not where it started.
    EXPECT_NE(searched->bodies.front()->transform[12], -4.0);
}
