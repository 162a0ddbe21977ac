#include "engine/physics/vx_physics_simulation.h"

#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_compound_mesh_algorithm.h"
#include "engine/physics/vx_physics_dispatcher.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_pair_filter.h"
#include "engine/physics/vx_physics_step_task.h"
#include "engine/physics/vx_physics_world.h"

#include <LinearMath/btPoolAllocator.h>

#include <cassert>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

static_assert(std::is_same_v<vx_physics_substep_handler, btInternalTickCallback>,
              "the substep handler must be Bullet's tick callback");

namespace
{

bool is_moving_body(const btBroadphaseProxy* proxy)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != nullptr && object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
           !object->isStaticOrKinematicObject();
}

// Counts the pairs of two moving bodies by proxy: the cache calls its internal ghost pair callback
// for every pair it adds and every pair it removes. A pair counted when it was added is uncounted
// when it goes, whatever its bodies have become since. Ghosts still learn of their pairs here.
class counting_ghost_pair_callback final : public btGhostPairCallback
{
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override
    {
        if (is_moving_body(proxy0) && is_moving_body(proxy1) && m_counted.insert(key(proxy0, proxy1)).second)
        {
            ++m_pairs[proxy0->m_uniqueId];
            ++m_pairs[proxy1->m_uniqueId];
        }
        return btGhostPairCallback::addOverlappingPair(proxy0, proxy1);
    }
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override
    {
        if (m_counted.erase(key(proxy0, proxy1)) != 0)
        {
            drop(proxy0->m_uniqueId);
            drop(proxy1->m_uniqueId);
        }
        return btGhostPairCallback::removeOverlappingPair(proxy0, proxy1, dispatcher);
    }
    [[nodiscard]] std::uint32_t pairs_of(const btBroadphaseProxy* proxy) const
    {
        const auto found = m_pairs.find(proxy->m_uniqueId);
        return found != m_pairs.end() ? found->second : 0;
    }

private:
    static std::uint64_t key(const btBroadphaseProxy* proxy0, const btBroadphaseProxy* proxy1)
    {
        const auto a = static_cast<std::uint32_t>(proxy0->m_uniqueId);
        const auto b = static_cast<std::uint32_t>(proxy1->m_uniqueId);
        return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    }
    void drop(int id)
    {
        const auto found = m_pairs.find(id);
        if (found != m_pairs.end() && --found->second == 0)
        {
            m_pairs.erase(found);
        }
    }

    std::unordered_set<std::uint64_t> m_counted;
    std::unordered_map<int, std::uint32_t> m_pairs;
};

// Bullet's group and mask test, no pair with a query-only object, and no new pair of two moving
// bodies when either already has its share of pairs: bodies crowded on one spot keep the pair
// cache, and the contact manifolds behind it, in proportion to their count.
class pair_filter final : public vx_physics_pair_filter
{
public:
    pair_filter(const counting_ghost_pair_callback& counts, btOverlappingPairCache& cache)
        : m_counts(counts), m_cache(cache)
    {
    }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        return !refused_outright(proxy0, proxy1) && !over_share(proxy0, proxy1);
    }

    // New pairs refused since the last call.
    std::uint64_t take_refused() { return m_refused.exchange(0, std::memory_order_relaxed); }

private:
    bool over_share(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
    {
        constexpr std::uint32_t share = vx_physics_simulation::moving_pairs_per_body;
        // The cheap tests first: a pair with a static body never counts against a share.
        if (!is_moving_body(proxy0) || !is_moving_body(proxy1) ||
            (m_counts.pairs_of(proxy0) < share && m_counts.pairs_of(proxy1) < share))
        {
            return false;
        }
        // A pair the cache already holds stays.
        if (m_cache.findPair(proxy0, proxy1) != nullptr)
        {
            return false;
        }
        m_refused.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    const counting_ghost_pair_callback& m_counts;
    btOverlappingPairCache& m_cache;
    mutable std::atomic<std::uint64_t> m_refused{0};
};

// Physics lines through the rate-limited log.
class physics_log_sink final : public vx_log_output
{
public:
    void write(const char* text) override { physics_log("%s", text); }
    [[nodiscard]] const char* name() const override { return "physics"; }
};

// Bullet's two pools take megabytes, every element written when they are made. A world torn down
// with both pools free leaves them here for the next world of the process (tests and tools make
// many); one pair is kept.
class spare_collision_pools
{
public:
    ~spare_collision_pools()
    {
        release(m_manifolds);
        release(m_algorithms);
    }

    static spare_collision_pools& get()
    {
        static spare_collision_pools spares;
        return spares;
    }

    // The kept pools, or nulls; the caller owns what it gets.
    std::pair<btPoolAllocator*, btPoolAllocator*> take()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return {std::exchange(m_manifolds, nullptr), std::exchange(m_algorithms, nullptr)};
    }

    // Keeps the pool when its slot is empty and none of its elements is in use; false leaves it
    // to the caller.
    bool keep(btPoolAllocator* pool, bool manifolds)
    {
        if (pool == nullptr || pool->getFreeCount() != pool->getMaxCount())
            return false;
        const std::lock_guard<std::mutex> hold(m_lock);
        btPoolAllocator*& slot = manifolds ? m_manifolds : m_algorithms;
        if (slot != nullptr)
            return false;
        slot = pool;
        return true;
    }

    // Frees a pool made as Bullet makes its own.
    static void release(btPoolAllocator* pool)
    {
        if (pool != nullptr)
        {
            pool->~btPoolAllocator();
            btAlignedFree(pool);
        }
    }

private:
    std::mutex m_lock;
    btPoolAllocator* m_manifolds = nullptr;
    btPoolAllocator* m_algorithms = nullptr;
};

// The default configuration, made with the spare pools when there are some and leaving its pools
// as spares when it goes.
class recycling_collision_configuration final : public btDefaultCollisionConfiguration
{
public:
    explicit recycling_collision_configuration(const btDefaultCollisionConstructionInfo& info)
        : btDefaultCollisionConfiguration(info)
    {
    }

    ~recycling_collision_configuration() override
    {
        spare_collision_pools& spares = spare_collision_pools::get();
        hand_back(spares, m_persistentManifoldPool, m_ownsPersistentManifoldPool, true);
        hand_back(spares, m_collisionAlgorithmPool, m_ownsCollisionAlgorithmPool, false);
    }

private:
    // A pool kept as a spare is no longer the base's to free; one given by the spares and not
    // kept again is freed here, since the base frees only its own.
    static void hand_back(spare_collision_pools& spares, btPoolAllocator*& pool, bool& owned, bool manifolds)
    {
        if (spares.keep(pool, manifolds))
        {
            owned = false;
            pool = nullptr;
        }
        else if (!owned)
        {
            spare_collision_pools::release(std::exchange(pool, nullptr));
        }
    }
};

} // namespace

vx_physics_simulation::vx_physics_simulation() : m_step_task(vx_make_owned<vx_physics_step_task>(*this)) {}

vx_physics_simulation::~vx_physics_simulation()
{
    wait_for_step();
    // The task first: it may be held by a worker until its run is over.
    m_step_task.destroy();
    if (m_broadphase)
    {
        m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
        m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
    }
    m_soft_body_world_info.destroy();
    m_world.destroy();
    m_solver.destroy();
    m_broadphase.destroy();
    m_dispatcher.destroy();
    m_compound_mesh_dispatch.destroy();
    m_collision_configuration.destroy();
    m_ghost_pair_callback.destroy();
    m_pair_filter.destroy();
}

void vx_physics_simulation::init_world(void* owner, vx_physics_substep_handler substep_handler)
{
    assert(!m_world && "init_world runs once");
    gContactAddedCallback = &vx_physics_simulation::on_contact_added;

    btDefaultCollisionConstructionInfo info;
    // The spares are pools an earlier world made from this same information.
    std::tie(info.m_persistentManifoldPool, info.m_collisionAlgorithmPool) =
        spare_collision_pools::get().take();
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = vx_physics_compound_mesh_dispatch::algorithm_size();
    info.m_useEpaPenetrationAlgorithm = 1;
    m_collision_configuration = vx_make_owned<recycling_collision_configuration>(info);

    m_dispatcher = vx_make_owned<vx_physics_dispatcher>(m_collision_configuration.get());
    m_dispatcher->setNearCallback(&vx_physics_simulation::near_callback);
    m_compound_mesh_dispatch = vx_make_owned<vx_physics_compound_mesh_dispatch>();
    m_compound_mesh_dispatch->install(*m_dispatcher);
    m_solver = vx_make_owned<btSequentialImpulseConstraintSolver>();
    m_broadphase = vx_make_owned<btDbvtBroadphase>(nullptr);
    m_world = vx_make_owned<vx_physics_world>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                              m_collision_configuration.get());

    const btVector3 gravity(0, -10, 0);
    m_world->setGravity(gravity);
    // Only active objects get their bounds refreshed by a step.
    m_world->setForceUpdateAllAabbs(false);
    m_world->getSolverInfo().m_linearSlop = btScalar(0.05f);
    m_world->setInternalTickCallback(substep_handler, owner, false);
    // Ghosts learn of their pairs through this callback; it must be in place before a ghost is
    // added, or the pairs found when it enters the broadphase would never reach it.
    auto counts = vx_make_owned<counting_ghost_pair_callback>();
    auto filter = vx_make_owned<pair_filter>(*counts, *m_broadphase->getOverlappingPairCache());
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(counts.get());
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    m_ghost_pair_callback = std::move(counts);
    m_pair_filter = std::move(filter);

    m_soft_body_world_info = vx_make_owned<btSoftBodyWorldInfo>();
    m_soft_body_world_info->air_density = 1.2;
    m_soft_body_world_info->water_density = 0;
    m_soft_body_world_info->water_offset = 0;
    m_soft_body_world_info->m_maxDisplacement = 1000;
    m_soft_body_world_info->water_normal = btVector3(0, 0, 0);
    m_soft_body_world_info->m_broadphase = m_broadphase.get();
    m_soft_body_world_info->m_dispatcher = m_dispatcher.get();
    m_soft_body_world_info->m_gravity = gravity;
    m_soft_body_world_info->m_sparsesdf.Initialize(2383, 256 * 1024);
}

void vx_physics_simulation::assert_no_step()
{
    assert(!step_pending() &&
           "the physics scene was touched while a step may run; call wait_for_step() first");
    wait_for_step();
}

int vx_physics_simulation::step(std::uint32_t rate, std::uint32_t tick_count, bool authority)
{
    const std::uint32_t substep_rate = rate != 0 ? rate : ticks_per_second;
    const float time_step = static_cast<float>(tick_count) / static_cast<float>(ticks_per_second);
    const float substep =
        authority ? 1.0f / static_cast<float>(substep_rate) : 1.0f / static_cast<float>(ticks_per_second);
    m_last_step_substeps = m_world->stepSimulation(time_step, max_substeps, substep);
    report_refused_pairs();
    return m_last_step_substeps;
}

bool vx_physics_simulation::at_rest() const
{
    return m_world && !step_pending() && m_world->at_rest();
}

bool vx_physics_simulation::post_step(vx_worker_thread& worker, std::uint32_t rate, bool authority)
{
    if (!m_world)
    {
        physics_log("physics: a step was posted before the world was made; not posted\n");
        return false;
    }
    // Two posts of one task would free it while the worker still holds it, and two steps of one
    // world must never overlap.
    if (step_pending() || m_step_task->in_flight())
    {
        physics_log("physics: a step was posted while the last one was not waited for; not posted\n");
        return false;
    }
    m_step_task->rate = rate;
    m_step_task->tick_count = 1;
    m_step_task->authority = authority;
    m_stepping.store(true, std::memory_order_release);
    if (!worker.post(m_step_task.get()))
    {
        m_stepping.store(false, std::memory_order_release);
        physics_log("physics: the worker refused the step\n");
        return false;
    }
    return true;
}

void vx_physics_simulation::wait_for_step_run()
{
    if (step_pending())
    {
        m_step_task->wait();
    }
}

bool vx_physics_simulation::step_running() const
{
    return step_pending() && m_step_task->in_flight();
}

bool vx_physics_simulation::wait_for_step()
{
    if (!step_pending())
    {
        return false;
    }
    m_step_task->wait();
    m_stepping.store(false, std::memory_order_release);
    return true;
}

void vx_physics_simulation::report_refused_pairs()
{
    const std::uint64_t refused = static_cast<pair_filter&>(*m_pair_filter).take_refused();
    m_refused_pairs += refused;
    if (refused == 0)
    {
        return;
    }
    static physics_log_sink sink;
    static rate_limited_log log(sink);
    (void)log.write("physics_pair_share",
                    "Physics: " + std::to_string(refused) +
                        " new contact pair(s) of moving bodies refused in a step: a body already had " +
                        std::to_string(moving_pairs_per_body) + " pairs");
}

void vx_physics_simulation::clear_contact_pairs(btCollisionObject* object_a, btCollisionObject* object_b)
{
    if (object_a == nullptr || object_b == nullptr)
    {
        return;
    }
    btOverlappingPairCache* pairs = m_broadphase->getOverlappingPairCache();
    for (btCollisionObject* object : {object_a, object_b})
    {
        if (btBroadphaseProxy* proxy = object->getBroadphaseHandle())
        {
            pairs->cleanProxyFromPairs(proxy, m_dispatcher.get());
        }
    }
}

bool vx_physics_simulation::on_contact_added(btManifoldPoint& point, const btCollisionObjectWrapper*, int,
                                             int, const btCollisionObjectWrapper* object1, int, int)
{
    const btCollisionShape* shape = object1->getCollisionShape();
    if (shape->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
    {
        return false;
    }
    const btTriangleShape& triangle = *static_cast<const btTriangleShape*>(shape);
    const btVector3& a = triangle.m_vertices1[0];
    const btVector3& b = triangle.m_vertices1[1];
    const btVector3& c = triangle.m_vertices1[2];
    btVector3 face = (b - a).cross(c - a);
    if (face.length2() == btScalar(0))
    {
        return false;
    }
    face.normalize();
    face = object1->getWorldTransform().getBasis() * face;

    btVector3& normal = point.m_normalWorldOnB;
    const btScalar d = face.dot(normal);
    if (d <= btScalar(0))
    {
        normal -= btScalar(2) * d * face;
    }
    return false;
}

void vx_physics_simulation::near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                          const btDispatcherInfo& info)
{
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
