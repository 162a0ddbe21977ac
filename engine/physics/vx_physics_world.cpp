#include "engine/physics/vx_physics_world.h"

vx_physics_rigid_body::vx_physics_rigid_body(const btRigidBodyConstructionInfo& info) : btRigidBody(info)
{
    target_transform = info.m_startWorldTransform;
}

vx_physics_world::vx_physics_world(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                   btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btSoftRigidDynamicsWorld(dispatcher, broadphase, solver, configuration, nullptr)
{
}

vx_physics_rigid_body* vx_physics_world::scene_body(btCollisionObject* object)
{
    return dynamic_cast<vx_physics_rigid_body*>(object);
}

bool vx_physics_world::at_rest() const
{
    if (m_nonStaticRigidBodies.size() != 0 || getSoftBodyArray().size() != 0 || m_constraints.size() != 0 ||
        m_actions.size() != 0 ||
        m_broadphasePairCache->getOverlappingPairCache()->getNumOverlappingPairs() != 0 ||
        m_dispatcher1->getNumManifolds() != 0)
    {
        return false;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        const btCollisionObject* object = m_collisionObjects[i];
        if (object->getInternalType() != btCollisionObject::CO_RIGID_BODY || !object->isStaticObject() ||
            object->isKinematicObject())
        {
            return false;
        }
    }
    return true;
}

void vx_physics_world::saveKinematicState(btScalar time_step)
{
    btSoftRigidDynamicsWorld::saveKinematicState(time_step);
    if (time_step == btScalar(0))
    {
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticObject() || body->getActivationState() == ISLAND_SLEEPING ||
            (body->getCollisionFlags() & physics_no_forces_flag) == 0)
        {
            continue;
        }
        vx_physics_rigid_body* driven = scene_body(body);
        if (driven == nullptr)
        {
            continue;
        }
        btTransformUtil::calculateVelocity(body->getWorldTransform(), driven->target_transform, time_step,
                                           driven->target_linear_velocity, driven->target_angular_velocity);
    }
}

void vx_physics_world::internalSingleStepSimulation(btScalar time_step)
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if ((body->getCollisionFlags() & physics_no_forces_flag) == 0 ||
            body->getActivationState() == ISLAND_SLEEPING)
        {
            continue;
        }
        if (vx_physics_rigid_body* driven = scene_body(body))
        {
            body->setLinearVelocity(driven->target_linear_velocity);
            body->setAngularVelocity(driven->target_angular_velocity);
        }
    }
    btSoftRigidDynamicsWorld::internalSingleStepSimulation(time_step);
}
