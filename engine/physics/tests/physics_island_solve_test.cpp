// The world's island solve (each island's joints found by a search in the sorted joints, the
// batches solved side by side) against Bullet's own (a scan of all joints per island, the batches
// in order): a crowd of capsules on two ball-jointed sphere legs walking into each other on a
// floor around a sliding kinematic block, and a long chain of joined spheres, stepped side by
// side, must stay equal to the bit. The collision pass with its pairs, and the bodies' motion,
// shared out on threads against both in order: the same manifolds in the same order, every body
// equal to the bit.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_dispatcher.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_world_batch_solve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int island_rig_columns = 8;
constexpr int island_chain_links = 70;
// Boxes falling apart from the crowd, in rows that land one after the other.
constexpr int island_free_columns = 15;
constexpr int island_free_rows = 10;

struct island_solve_world
{
    explicit island_solve_world(bool bullet_solve, std::uint32_t least_parallel_pairs = 0,
                                bool extras = false, bool fallers = false)
    {
        scene.init_world();
        scene.simulation().world().set_bullet_island_solve(bullet_solve);
        scene.simulation().world().set_parallel_pairs(least_parallel_pairs != 0, least_parallel_pairs);
        scene.simulation().world().set_parallel_bodies(least_parallel_pairs != 0, least_parallel_pairs);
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
        if (extras)
            add_extras();
        if (fallers)
            add_fallers();
        scene.execute_events();
        block->body->setActivationState(DISABLE_DEACTIVATION);
    }

    // Compound bodies of boxes and spheres that are thrown up off the floor now and then (their
    // child algorithms and manifolds are dropped and made again within the pass), and a rope
    // lying across the crowd (a soft body's pairs).
    void add_extras()
    {
        for (int i = 0; i < 12; ++i)
        {
            auto* body =
                scene.create_compound_shape({-6.0 + 1.1 * i, 1.0 + 0.3 * i, 6.0}, 8.0f, 0, 0, false, true);
            for (int child = 0; child < 3; ++child)
            {
                vx_mat4d local;
                local.set_translation({0.3 * child - 0.3, 0.0, 0.0});
                if (child == 1)
                    body->add_sphere(local, 0.2f);
                else
                    body->add_box(local, {0.15f, 0.15f, 0.3f});
            }
            compounds.push_back(body);
            bodies.push_back(body);
        }
        vx_ring_array<vx_physics_rope_anchor> anchors;
        scene.create_rope({-6.0, 1.0, -6.0}, {}, {6.0, 1.0, -6.0}, {}, 24, 2.0f, anchors, 12.0f);
    }

    // Boxes and spheres in the air, too far apart to touch: islands of one body each, with no
    // contact until a row lands.
    void add_fallers()
    {
        for (int row = 0; row < island_free_rows; ++row)
        {
            for (int column = 0; column < island_free_columns; ++column)
            {
                const vx_vec3d at(24.0 + 1.2 * column, 2.0 + 3.0 * row + 0.1 * column, -20.0 + 1.5 * row);
                vx_physics_scene_object* body = (row + column) % 2 == 0
                                                    ? static_cast<vx_physics_scene_object*>(scene.create_box(
                                                          at, {0.3f, 0.2f, 0.4f}, 3.0f, 0, 0, false, true))
                                                    : scene.create_sphere(at, 0.35f, 2.0f, 0, 0, true);
                scene.set_damping(body, 0.05f * static_cast<float>(row % 3), 0.1f);
                fallers.push_back(body);
                bodies.push_back(body);
            }
        }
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
        chain_end = previous;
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
        scene.set_linear_velocity(chain_end, {0.0f, 2.0f, 1.0f});
        // The fallers turn under torques of their own.
        for (std::size_t i = 0; i < fallers.size(); ++i)
        {
            const auto f = static_cast<float>(i % 7) - 3.0f;
            scene.apply_torque(fallers[i], {0.4f * f, 0.1f * static_cast<float>(index % 5), -0.3f});
        }
        for (std::size_t i = 0; i < compounds.size(); ++i)
        {
            if ((index + static_cast<int>(i) * 7) % 90 == 0)
                scene.set_linear_velocity(compounds[i], {0.5f, 6.0f, 0.0f});
        }
        // Now and then the last one is flung through the crowd, farther in a substep than the
        // bodies around it move.
        if (index % 40 == 20 && compounds.size() > 1)
            scene.set_linear_velocity(compounds.back(), {index % 80 == 20 ? -30.0f : 30.0f, 4.0f, 0.0f});
        // From here a body sweeps for fast motion: integration keeps its order.
        if (index == 200 && !compounds.empty())
            scene.set_ccd(compounds.front(), 0.4f);
        vx_mat4d at;
        at.set_translation({2.0 * std::sin(index * 0.05), 0.5, 0.0});
        scene.set_transform_kinematic(block, at);
        scene.tick_synchronous(nullptr, 60, true);
    }

    vx_physics_scene scene;
    vx_physics_scene_object* block = nullptr;
    vx_physics_scene_object* chain_end = nullptr;
    std::vector<vx_physics_scene_object*> bodies;
    std::vector<vx_physics_scene_object*> compounds;
    std::vector<vx_physics_scene_object*> legs;
    std::vector<vx_physics_scene_object*> fallers;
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

// The dispatcher's manifolds in order, each as its two bodies (by their index in `bodies`, the
// floor and the block as -1 and -2, the rope's nodes never make one) and its points' bytes.
// The broadphase's pairs in the cache's order, by their proxies' ids, and its count of pairs made.
std::vector<int> island_pairs(island_solve_world& world)
{
    btBroadphaseInterface& broadphase = *world.scene.simulation().world().getBroadphase();
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    std::vector<int> pairs;
    for (int i = 0; i < cache.getNumOverlappingPairs(); ++i)
    {
        const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
        pairs.push_back(pair.m_pProxy0->getUid());
        pairs.push_back(pair.m_pProxy1->getUid());
    }
    pairs.push_back(static_cast<btDbvtBroadphase&>(broadphase).m_newpairs);
    return pairs;
}

std::vector<std::string> island_manifolds(island_solve_world& world)
{
    std::map<const btCollisionObject*, int> index;
    for (std::size_t i = 0; i < world.bodies.size(); ++i)
        index[world.bodies[i]->body.get()] = static_cast<int>(i);
    index[world.block->body.get()] = -2;
    auto body_index = [&](const btCollisionObject* object)
    {
        const auto found = index.find(object);
        return found != index.end() ? found->second : -1;
    };
    btCollisionDispatcher& dispatcher = world.scene.simulation().dispatcher();
    std::vector<std::string> manifolds;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        std::string text = std::to_string(body_index(manifold.getBody0())) + "/" +
                           std::to_string(body_index(manifold.getBody1())) + ":";
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            text.append(reinterpret_cast<const char*>(&point.m_positionWorldOnB), sizeof(btVector3));
            text.append(reinterpret_cast<const char*>(&point.m_appliedImpulse), sizeof(btScalar));
        }
        manifolds.push_back(std::move(text));
    }
    return manifolds;
}

} // namespace

TEST(PhysicsIslandSolve, SearchedJointsStepLikeBulletsScanToTheBit)
{
    auto searched = std::make_unique<island_solve_world>(false, 0, false, true);
    auto scanned = std::make_unique<island_solve_world>(true, 0, false, true);
    ASSERT_EQ(searched->bodies.size(), scanned->bodies.size());
    const int joints = searched->scene.simulation().world().getNumConstraints();
    EXPECT_EQ(joints, 2 * island_rig_columns * island_rig_columns + island_chain_links - 1);
    int most_manifolds = 0;
    std::uint32_t most_side_by_side = 0;
    std::uint32_t most_kinematic = 0;
    std::uint32_t most_free_runs = 0;
    std::uint32_t first_free_bodies = 0;
    std::uint32_t last_free_bodies = 0;
    for (int tick = 0; tick < 300; ++tick)
    {
        searched->tick(tick);
        scanned->tick(tick);
        most_manifolds =
            std::max(most_manifolds, searched->scene.simulation().world().getDispatcher()->getNumManifolds());
        const vx_world_batch_solve& batches = searched->scene.simulation().world().batch_solve();
        most_side_by_side = std::max(most_side_by_side, batches.last_parallel_batches());
        most_kinematic = std::max(most_kinematic, batches.last_kinematic_batches());
        most_free_runs = std::max(most_free_runs, batches.last_free_runs());
        first_free_bodies = tick == 0 ? batches.last_free_bodies() : first_free_bodies;
        last_free_bodies = batches.last_free_bodies();
        EXPECT_EQ(scanned->scene.simulation().world().batch_solve().last_parallel_batches(), 0u);
        for (std::size_t i = 0; i < searched->bodies.size(); ++i)
        {
            ASSERT_EQ(island_body_bytes(*searched->bodies[i]), island_body_bytes(*scanned->bodies[i]))
                << "body " << i << " at tick " << tick;
        }
    }
    // The fallers were solved apart from the batches while in the air, in several runs side by
    // side, and joined the batches as they landed.
    EXPECT_EQ(first_free_bodies, static_cast<std::uint32_t>(island_free_columns * island_free_rows));
    EXPECT_LT(last_free_bodies, first_free_bodies / 2);
    if (searched->scene.simulation().world().threads().pool() != nullptr)
    {
        EXPECT_GE(most_free_runs, 2u);
    }
    // The walkers met: contacts between them as well as with the floor.
    EXPECT_GT(most_manifolds, 3 * island_rig_columns * island_rig_columns + island_chain_links);
    // The batches were solved side by side, several of them against the kinematic block (on a
    // machine with threads for it: with two hardware threads or fewer all runs in order).
    if (searched->scene.simulation().world().threads().pool() != nullptr)
    {
        EXPECT_GE(most_side_by_side, vx_physics_world::parallel_solve_least);
        EXPECT_GE(most_kinematic, 2u);
    }
    // And they moved: the crowd is not where it started.
    EXPECT_NE(searched->bodies.front()->transform[12], -4.0);
}

TEST(PhysicsPairPass, PairsAndMotionSharedOutMakeTheSameManifoldsInTheSameOrderAsInOrder)
{
    auto shared = std::make_unique<island_solve_world>(false, 2, true);
    auto in_order = std::make_unique<island_solve_world>(false, 0, true);
    auto& dispatcher = static_cast<vx_physics_dispatcher&>(shared->scene.simulation().dispatcher());
    // With two hardware threads or fewer there are no physics threads and all runs in order.
    const bool threads = shared->scene.simulation().world().threads().pool() != nullptr;
    std::uint32_t most_pairs = 0;
    int ticks_bodies_shared = 0;
    int compound_manifolds_changed = 0;
    int last_compound_manifolds = -1;
    // The moved proxies' overlap searches served by the candidates found side by side, and made.
    std::uint64_t searches_served = 0;
    std::uint64_t searches_made = 0;
    std::uint64_t far_movers = 0;
    std::uint64_t unforeseen_leaves = 0;
    std::uint64_t grouped = 0;
    int ticks_islands_beside = 0;
    for (int tick = 0; tick < 300; ++tick)
    {
        shared->tick(tick);
        in_order->tick(tick);
        most_pairs = std::max(most_pairs, dispatcher.last_parallel_pairs());
        // The islands were found beside every pair pass shared out, and only then.
        const bool beside = shared->scene.simulation().world().last_islands_beside();
        EXPECT_EQ(beside, dispatcher.last_parallel_pairs() != 0) << "at tick " << tick;
        EXPECT_FALSE(in_order->scene.simulation().world().last_islands_beside());
        ticks_islands_beside += beside ? 1 : 0;
        const std::uint32_t bodies_shared = shared->scene.simulation().world().last_parallel_bodies();
        EXPECT_EQ(bodies_shared != 0, threads && tick < 200) << "at tick " << tick;
        ticks_bodies_shared += bodies_shared != 0 ? 1 : 0;
        EXPECT_EQ(static_cast<vx_physics_dispatcher&>(in_order->scene.simulation().dispatcher())
                      .last_parallel_pairs(),
                  0u);
        const std::vector<std::string> manifolds = island_manifolds(*shared);
        ASSERT_EQ(manifolds, island_manifolds(*in_order)) << "at tick " << tick;
        ASSERT_EQ(island_pairs(*shared), island_pairs(*in_order)) << "at tick " << tick;
        const vx_broadphase_updates& updates = shared->scene.simulation().world().broadphase_updates();
        searches_served += updates.last_served();
        searches_made += updates.last_searched();
        far_movers += updates.last_far_movers();
        unforeseen_leaves += updates.last_unforeseen();
        grouped += updates.last_grouped();
        for (std::size_t i = 0; i < shared->bodies.size(); ++i)
        {
            ASSERT_EQ(island_body_bytes(*shared->bodies[i]), island_body_bytes(*in_order->bodies[i]))
                << "body " << i << " at tick " << tick;
            ASSERT_EQ(shared->bodies[i]->body->getIslandTag(), in_order->bodies[i]->body->getIslandTag())
                << "body " << i << " at tick " << tick;
        }
        // The compounds' manifolds with the floor come and go as they are thrown up and land.
        const auto first_compound = std::to_string(shared->bodies.size() - shared->compounds.size());
        const int compound_manifolds = static_cast<int>(std::count_if(
            manifolds.begin(), manifolds.end(),
            [&](const std::string& text)
            { return std::stoi(text.substr(0, text.find('/'))) >= std::stoi(first_compound); }));
        compound_manifolds_changed += compound_manifolds != last_compound_manifolds ? 1 : 0;
        last_compound_manifolds = compound_manifolds;
    }
    if (threads)
    {
        EXPECT_GT(most_pairs, 200u);
        EXPECT_GT(ticks_islands_beside, 200);
        EXPECT_EQ(ticks_bodies_shared, 200);
        EXPECT_GT(searches_served, 1000u);
        EXPECT_GT(searches_made, 10u);
        EXPECT_GT(far_movers, 0u) << "no mover reached past the near reach";
        // The crowd's movers were searched in groups.
        EXPECT_GT(grouped, 1000u);
        // Every moved leaf was foreseen, so the loop read only the candidates that move.
        EXPECT_EQ(unforeseen_leaves, 0u);
    }
    EXPECT_GT(compound_manifolds_changed, 10);
    EXPECT_EQ(shared->scene.simulation().world().getSoftBodyArray().size(), 1);
}

TEST(PhysicsPairPass, AfterACostlyPassInOrderFewerPairsAreSharedOutAndMakeTheSameManifolds)
{
    auto shared = std::make_unique<island_solve_world>(false, 2, true);
    auto in_order = std::make_unique<island_solve_world>(false, 0, true);
    // Never shared out by their count; every pass in order counts as costly.
    shared->scene.simulation().world().set_parallel_pairs(true, 1'000'000, 1);
    auto& dispatcher = static_cast<vx_physics_dispatcher&>(shared->scene.simulation().dispatcher());
    const bool threads = shared->scene.simulation().world().threads().pool() != nullptr;
    int ticks_shared = 0;
    for (int tick = 0; tick < 80; ++tick)
    {
        shared->tick(tick);
        in_order->tick(tick);
        ticks_shared += dispatcher.last_parallel_pairs() != 0 ? 1 : 0;
        ASSERT_EQ(island_manifolds(*shared), island_manifolds(*in_order)) << "at tick " << tick;
        ASSERT_EQ(island_pairs(*shared), island_pairs(*in_order)) << "at tick " << tick;
        for (std::size_t i = 0; i < shared->bodies.size(); ++i)
        {
            ASSERT_EQ(island_body_bytes(*shared->bodies[i]), island_body_bytes(*in_order->bodies[i]))
                << "body " << i << " at tick " << tick;
        }
    }
    // With threads, the passes after each costly one were shared out; every 61st ran in order.
    if (threads)
    {
        EXPECT_GT(ticks_shared, 40);
    }
    else
    {
        EXPECT_EQ(ticks_shared, 0);
    }
}
