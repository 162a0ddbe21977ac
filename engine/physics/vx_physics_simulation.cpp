#include "engine/physics/vx_physics_simulation.h"

#include "engine/physics/vx_physics_compound_mesh_algorithm.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_step_task.h"
#include "engine/physics/vx_physics_world.h"

#include <LinearMath/btPoolAllocator.h>

#include <cassert>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

static_assert(std::is_same_v<vx_physics_substep_handler, btInternalTickCallback>,
              "the substep handler must be Bullet's tick callback");

namespace
{

// Bullet's group and mask test, and no pair with a query-only object.
class pair_filter final : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
        {
            return false;
        }
        for (const btBroadphaseProxy* proxy : {proxy0, proxy1})
        {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object != nullptr && object->getUserIndex2() == vx_physics_no_pairs_mark)
            {
                return false;
            }
        }
        return true;
    }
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

    m_dispatcher = vx_make_owned<btCollisionDispatcher>(m_collision_configuration.get());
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
    m_ghost_pair_callback = vx_make_owned<btGhostPairCallback>();
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_ghost_pair_callback.get());
    m_pair_filter = vx_make_owned<pair_filter>();
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_pair_filter.get());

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
    return m_last_step_substeps;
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
