// The world's work shared out on its threads body by body: each body's result is what Bullet's
// loop in order gives it, and what must stay in order (the broadphase, sweeps for fast motion)
// does.

#include "engine/physics/vx_broadphase_updates.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_physics_world.h"

#include <BulletSoftBody/btDefaultSoftBodySolver.h>

namespace
{

// Bodies taken at a time by a thread when their motion is shared out.
constexpr std::uint32_t body_chunk = 64;

// Whether the broadphase takes the object's bounds as they are; a body out of bounds takes
// Bullet's own handling.
bool fits_broadphase(const btCollisionObject& object, const btVector3& min, const btVector3& max)
{
    return object.isStaticObject() || (max - min).length2() < btScalar(1e12);
}

} // namespace

bool vx_physics_world::shares_bodies(bool swept)
{
    return shares_objects(static_cast<std::uint32_t>(m_nonStaticRigidBodies.size())) &&
           (!swept || !any_swept_body());
}

bool vx_physics_world::shares_objects(std::uint32_t count)
{
    return m_bodies_least != 0 && count >= m_bodies_least && m_threads->pool() != nullptr;
}

bool vx_physics_world::any_swept_body() const
{
    if (!getDispatchInfo().m_useContinuous)
        return false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0))
            return true;
    }
    return false;
}

void vx_physics_world::predictUnconstraintMotion(btScalar time_step)
{
    if (!shares_bodies(false))
    {
        btSoftRigidDynamicsWorld::predictUnconstraintMotion(time_step);
        return;
    }
    // Bullet's loop, body by body; the soft bodies after, as Bullet's soft world does.
    auto predict = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[static_cast<int>(i)];
            if (body->isStaticOrKinematicObject())
                continue;
            body->applyDamping(time_step);
            body->predictIntegratedTransform(time_step, body->getInterpolationWorldTransform());
        }
    };
    m_body_split.run(m_threads->pool(), static_cast<std::uint32_t>(m_nonStaticRigidBodies.size()), body_chunk,
                     predict);
    m_soft_solver->predictMotion(static_cast<float>(time_step));
}

void vx_physics_world::integrateTransforms(btScalar time_step)
{
    m_last_parallel_bodies = 0;
    if (m_applySpeculativeContactRestitution || !shares_bodies(true))
    {
        btSoftRigidDynamicsWorld::integrateTransforms(time_step);
        return;
    }
    auto integrate = [&](std::uint32_t begin, std::uint32_t end)
    {
        integrateTransformsInternal(&m_nonStaticRigidBodies[static_cast<int>(begin)],
                                    static_cast<int>(end - begin), time_step);
    };
    const auto count = static_cast<std::uint32_t>(m_nonStaticRigidBodies.size());
    m_body_split.run(m_threads->pool(), count, body_chunk, integrate);
    m_last_parallel_bodies = count;
}

void vx_physics_world::createPredictiveContacts(btScalar time_step)
{
    // With no body sweeping, Bullet's pass only predicts transforms it drops and marks every
    // body's hit fraction 1, which its threads can do side by side.
    if (!shares_bodies(true))
    {
        btSoftRigidDynamicsWorld::createPredictiveContacts(time_step);
        return;
    }
    releasePredictiveContacts();
    auto predict = [&](std::uint32_t begin, std::uint32_t end)
    {
        createPredictiveContactsInternal(&m_nonStaticRigidBodies[static_cast<int>(begin)],
                                         static_cast<int>(end - begin), time_step);
    };
    m_body_split.run(m_threads->pool(), static_cast<std::uint32_t>(m_nonStaticRigidBodies.size()), body_chunk,
                     predict);
}

void vx_physics_world::updateAabbs()
{
    const auto count = static_cast<std::uint32_t>(m_collisionObjects.size());
    if (!shares_objects(count))
    {
        btSoftRigidDynamicsWorld::updateAabbs();
        return;
    }
    // The bounds side by side, as Bullet's updateSingleAabb makes them; the broadphase takes them
    // in order.
    m_bounds.resize(count);
    auto bound = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            const btCollisionObject* object = m_collisionObjects[static_cast<int>(i)];
            m_bounds[i].wanted = m_forceUpdateAllAabbs || object->isActive();
            if (m_bounds[i].wanted)
                object_bounds(*object, m_bounds[i].min, m_bounds[i].max);
        }
    };
    m_body_split.run(m_threads->pool(), count, body_chunk, bound);
    if (update_broadphase_side_by_side(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!m_bounds[i].wanted)
            continue;
        btCollisionObject* object = m_collisionObjects[static_cast<int>(i)];
        const object_bounds_entry& each = m_bounds[i];
        if (fits_broadphase(*object, each.min, each.max))
            getBroadphase()->setAabb(object->getBroadphaseHandle(), each.min, each.max, m_dispatcher1);
        else
            updateSingleAabb(object);
    }
}

bool vx_physics_world::update_broadphase_side_by_side(std::uint32_t count)
{
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
    if (broadphase == nullptr)
        return false;
    m_movers.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!m_bounds[i].wanted)
            continue;
        btCollisionObject* object = m_collisionObjects[static_cast<int>(i)];
        const object_bounds_entry& each = m_bounds[i];
        // Bullet's handling of a body out of bounds has its place in the loop.
        if (!fits_broadphase(*object, each.min, each.max))
            return false;
        m_movers.push_back({object, each.min, each.max});
    }
    return m_broadphase_updates.apply(*broadphase, m_movers, m_dispatcher1, m_threads->pool());
}

void vx_physics_world::object_bounds(const btCollisionObject& object, btVector3& min, btVector3& max) const
{
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    min -= threshold;
    max += threshold;
    if (getDispatchInfo().m_useContinuous && object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object.isStaticOrKinematicObject())
    {
        btVector3 min_next;
        btVector3 max_next;
        object.getCollisionShape()->getAabb(object.getInterpolationWorldTransform(), min_next, max_next);
        min_next -= threshold;
        max_next += threshold;
        min.setMin(min_next);
        max.setMax(max_next);
    }
}
