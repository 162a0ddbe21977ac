/*
 * Changes the state of bodies in two stages. A push operation runs at the caller's time: it may
 * store the value in the object's record, then queues a command. The execute functions later apply
 * it to the Bullet body and do nothing when there is none. Some commands carry their value, while
 * those for damping and mass read the record when they run and so apply its latest content. Forces
 * and watched values also decide whether a sleeping body wakes, by comparison with a shared record
 * that is updated only while the body is awake.
 */
#include "engine/physics/vx_physics_commands_state.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_simulation.h"
#include "engine/physics/vx_physics_world.h"

#include <algorithm>
#include <cmath>

namespace
{
// Non-forced activation: static and kinematic bodies and bodies that may not sleep keep their
// state; the deactivation time restarts.
void wake(btRigidBody& body)
{
    // Bullet also keeps a body in DISABLE_SIMULATION as it is, so this call doesn't bring such a
    // body back.
    body.activate(false);
}

// A body that merely wants to sleep (WANTS_DEACTIVATION) still counts as awake.
bool is_sleeping(const btRigidBody& body)
{
    const int state = body.getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

// True when a contact of the body pushed on it in the last solved substep: the body rests on
// (or against) something. A sleeping body's manifolds keep the impulses of that substep.
bool bears_on_contacts(btDispatcher& dispatcher, const btCollisionObject& body)
{
    // Walks the manifolds of the whole world, not just those of this body, so the cost grows with
    // all contacts in the scene.
    const int count = dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        // The body can be on either side of a manifold, so both are compared.
        if (manifold == nullptr || (manifold->getBody0() != &body && manifold->getBody1() != &body))
        {
            continue;
        }
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btScalar impulse = manifold->getContactPoint(p).getAppliedImpulse();
            // NaN already fails the comparison; the second test keeps out an infinite impulse.
            if (impulse > btScalar(0) && std::isfinite(impulse))
            {
                return true;
            }
        }
    }
    return false;
}

// Replaces NaN only; an infinite value passes through.
float zero_nan(float v)
{
    return std::isnan(v) ? 0.0f : v;
}

vx_vec3 zero_nan(const vx_vec3& v)
{
    return {zero_nan(v.x), zero_nan(v.y), zero_nan(v.z)};
}

// A damping of the body: within [0, 1], NaN as 0.
btScalar damping_of(float v)
{
    // NaN has to go first, because std::clamp would return it unchanged. 1.7 becomes 1 and -0.2
    // becomes 0.
    return std::clamp(zero_nan(v), 0.0f, 1.0f);
}
} // namespace

// Makes the record that apply_impulse_threshold takes as last_force. Forces that share one record
// are compared with each other's values.
vx_shared_ptr<vx_vec3> shared_vec3_create()
{
    return vx_make_shared<vx_vec3>();
}

// The counterpart for set_activate_threshold. It starts at 0, so a body already asleep has its
// first value compared with 0.
vx_shared_ptr<float> shared_float_create()
{
    return vx_make_shared<float>(0.0f);
}

// Limits the force after division by the scale, so for a positive scale the result is at most
// maximum * scale long. Force (30, 40, 0) with maximum 10 and scale 2 becomes (15, 20, 0) of
// length 25, is cut to (6, 8, 0) and returns as (12, 16, 0). A scale of 0 turns the components
// into NaN, which the last line makes 0.
vx_vec3 physics_clamp_force(const vx_vec3& force, float maximum, float scale)
{
    vx_vec3 q(force.x / scale, force.y / scale, force.z / scale);
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z;
    // Compares squares, so the root is taken only for a force that is too long.
    if (length2 > maximum * maximum)
    {
        // Unit direction first, then the maximum: the rounding of q / |q| * maximum.
        const float length = std::sqrt(length2);
        q = {q.x / length * maximum, q.y / length * maximum, q.z / length * maximum};
    }
    return zero_nan(vx_vec3(q.x * scale, q.y * scale, q.z * scale));
}

void vx_physics_body_event::prefetch_bodies() const
{
    // The object was fetched a little earlier; its body may not be built yet.
    if (vx_physics_rigid_body* body = target())
    {
        // Prefetches are hints: they change no state, only how soon the data is at hand when the
        // command runs.
        __builtin_prefetch(body);
        // Bullet returns this member by reference, so only its address is formed here. The 1 asks
        // for the line for writing, as applying a force adds to it.
        __builtin_prefetch(&body->getTotalForce(), 1);
    }
}

// Gives the force commands one null to test, for a missing body as well as for one flagged to take
// no forces.
vx_physics_rigid_body* vx_physics_body_event::target_with_forces() const
{
    vx_physics_rigid_body* body = target();
    if (body == nullptr || (body->getCollisionFlags() & physics_no_forces_flag) != 0)
    {
        return nullptr;
    }
    return body;
}

// ---- Push operations ----

void vx_physics_scene::set_transform(vx_physics_scene_object* object, const vx_mat4d& transform)
{
    if (object != nullptr)
    {
        // Code that reads the record sees the new pose at once, before the command has moved the
        // body.
        object->transform = transform;
    }
    push<event_set_transform>(object, transform);
}

// Leaves the record's transform as it is, unlike set_transform; the pose travels only in the
// command.
void vx_physics_scene::set_transform_kinematic(vx_physics_scene_object* object, const vx_mat4d& transform)
{
    push<event_set_transform_kinematic>(object, transform);
}

void vx_physics_scene::set_friction(vx_physics_scene_object* object, float friction)
{
    push<event_set_friction>(object, friction);
}

void vx_physics_scene::set_collision_flags(vx_physics_scene_object* object, std::int32_t flags)
{
    if (object != nullptr)
    {
        object->collision_flags = flags;
    }
    push<event_set_collision_flags>(object, flags);
}

// The record's group and mask change when the command runs, together with the world, and not here.
void vx_physics_scene::set_collision_masks(vx_physics_scene_object* object, std::int32_t group,
                                           std::int32_t mask)
{
    push<event_set_collision_masks>(object, group, mask);
}

void vx_physics_scene::set_ignore_collision_check(vx_physics_scene_object* object,
                                                  vx_physics_scene_object* other, bool on)
{
    push<event_set_ignore_collision_check>(object, other, on);
}

void vx_physics_scene::clear_ignore_collision_checks(vx_physics_scene_object* object)
{
    push<event_set_clear_ignore_collision_checks>(object);
}

void vx_physics_scene::set_ccd(vx_physics_scene_object* object, float swept_sphere_radius)
{
    push<event_set_ccd>(object, swept_sphere_radius);
}

void vx_physics_scene::set_linear_velocity(vx_physics_scene_object* object, const vx_vec3& velocity)
{
    if (object != nullptr)
    {
        object->linear_velocity = velocity;
    }
    push<event_set_linear_velocity>(object, velocity);
}

void vx_physics_scene::set_angular_velocity(vx_physics_scene_object* object, const vx_vec3& velocity)
{
    if (object != nullptr)
    {
        object->angular_velocity = velocity;
    }
    push<event_set_angular_velocity>(object, velocity);
}

void vx_physics_scene::apply_impulse(vx_physics_scene_object* object, const vx_vec3& force,
                                     const vx_vec3& point, bool activate)
{
    // A zero force queues nothing, so it doesn't wake the body even with activate set. NaN is not
    // equal to 0, so it passes here and is turned into 0 on execution.
    if (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f)
    {
        return;
    }
    push<event_set_impulse>(object, force, point, activate);
}

// A force of zero is still queued here, so with activate set it can wake the body.
void vx_physics_scene::apply_impulse_clamped(vx_physics_scene_object* object, const vx_vec3& force,
                                             const vx_vec3& point, bool activate, float maximum, float scale)
{
    push<event_set_impulse>(object, physics_clamp_force(force, maximum, scale), point, activate);
}

void vx_physics_scene::apply_impulse_threshold(vx_physics_scene_object* object, const vx_vec3& force,
                                               const vx_shared_ptr<vx_vec3>& last_force, const vx_vec3& point,
                                               float maximum, float scale)
{
    // Zero forces are queued too: dropping from a recorded force to none is a change that may have
    // to wake the body. The caller and the command share last_force.
    push<event_set_impulse_threshold>(object, physics_clamp_force(force, maximum, scale), last_force, point);
}

void vx_physics_scene::apply_torque(vx_physics_scene_object* object, const vx_vec3& torque)
{
    push<event_set_torque>(object, torque);
}

void vx_physics_scene::set_damping(vx_physics_scene_object* object, float linear, float angular)
{
    // Nothing is queued when both values equal the record's. NaN equals nothing, so it is queued
    // each time.
    if (object == nullptr || (linear == object->linear_damping && angular == object->angular_damping))
    {
        return;
    }
    object->linear_damping = linear;
    object->angular_damping = angular;
    // Carries no values: if 0.1 and then 0.5 are set before the commands run, both commands apply
    // 0.5.
    push<event_set_damping>(object);
}

void vx_physics_scene::set_gravity(vx_physics_scene_object* object, float gravity)
{
    if (object != nullptr)
    {
        object->gravity = gravity;
    }
    push<event_set_gravity>(object, gravity);
}

void vx_physics_scene::set_active(vx_physics_scene_object* object)
{
    push<event_set_active>(object);
}

void vx_physics_scene::set_activate(vx_physics_scene_object* object)
{
    push<event_set_activate>(object);
}

void vx_physics_scene::sleep_island(vx_physics_scene_object* object)
{
    push<event_sleep_island>(object);
}

void vx_physics_scene::set_activate_threshold(vx_physics_scene_object* object, float value,
                                              const vx_shared_ptr<float>& last_value)
{
    push<event_set_activate_threshold>(object, value, last_value);
}

void vx_physics_scene::set_deactivation_time(vx_physics_scene_object* object, float seconds)
{
    push<event_set_deactivation_time>(object, seconds);
}

void vx_physics_scene::set_sleeping_thresholds(vx_physics_scene_object* object, float linear, float angular)
{
    push<event_set_sleeping_thresholds>(object, linear, angular);
}

void vx_physics_scene::set_angular_factor(vx_physics_scene_object* object, float factor)
{
    push<event_set_angular_factor>(object, factor);
}

void vx_physics_scene::set_angular_factor_axes(vx_physics_scene_object* object, const vx_vec3& factors)
{
    push<event_set_angular_factor_axes>(object, factors);
}

void vx_physics_scene::set_linear_factor(vx_physics_scene_object* object, const vx_vec3& factors)
{
    push<event_set_linear_factor>(object, factors);
}

void vx_physics_scene::set_mass(vx_physics_scene_object* object, float mass)
{
    if (object == nullptr)
    {
        return;
    }
    object->mass = mass;
    // A mass of 4 gives 0.25; zero, negative and NaN masses give 0. The wake test of
    // event_set_impulse_threshold uses this value.
    object->inverse_mass = mass > 0.0f ? 1.0f / mass : 0.0f;
    push<event_set_mass>(object);
}

void vx_physics_scene::set_contact_read_back(vx_physics_scene_object* object, std::uint32_t capacity)
{
    // Null is dropped here, while most of the other operations queue their command anyway.
    if (object != nullptr)
    {
        push<event_set_contact_read_back>(object, capacity);
    }
}

// ---- Executes ----

void vx_physics_scene::event_set_transform::execute(vx_physics_scene& scene)
{
    if (vx_physics_rigid_body* body = target())
    {
        body->setWorldTransform(mat4d_to_bt_transform(value));
        // Static bounds are not refreshed by the step.
        if (object->mass == 0.0f)
        {
            // Lets the broadphase find the object at its new place instead of its old one.
            scene.simulation().world().updateSingleAabb(body);
        }
    }
}

void vx_physics_scene::event_set_transform_kinematic::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Sets the body's target pose, not its world transform.
        body->set_target_transform(mat4d_to_bt_transform(value));
        wake(*body);
    }
}

void vx_physics_scene::event_set_friction::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        body->setFriction(value);
    }
}

void vx_physics_scene::event_set_collision_flags::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Replaces the whole set, so the value must contain each bit that is to stay. That
        // includes physics_no_forces_flag, which target_with_forces reads from these same flags.
        body->setCollisionFlags(value);
    }
}

void vx_physics_scene::event_set_collision_masks::execute(vx_physics_scene& scene)
{
    vx_physics_rigid_body* body = target();
    if (body == nullptr)
    {
        return;
    }
    // Entering the world again gives a dynamic body the world's gravity; it keeps its own.
    const btVector3 own_gravity = body->getGravity();
    // Bullet takes the group and mask when a body enters the world, so the body is taken out and
    // added again with the new ones.
    scene.simulation().world().removeRigidBody(body);
    object->collision_group = first;
    object->collision_mask = second;
    scene.simulation().world().addRigidBody(body, first, second);
    body->setGravity(own_gravity);
}

void vx_physics_scene::event_set_ignore_collision_check::execute(vx_physics_scene& scene)
{
    // Both objects need a body before the pair is given to the registry.
    if (target() != nullptr && other != nullptr && other->body)
    {
        scene.registry().set_ignore_collision_check(*object, *other, on);
    }
}

void vx_physics_scene::event_set_clear_ignore_collision_checks::execute(vx_physics_scene& scene)
{
    if (target() != nullptr)
    {
        scene.registry().clear_ignore_collision_checks(*object);
    }
}

void vx_physics_scene::event_set_ccd::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Bullet sweeps the body only when it moves farther than this in a substep: 0.05 is not
        // swept, 0.2 is, using a sphere of the given radius.
        body->setCcdMotionThreshold(btScalar(0.08f));
        body->setCcdSweptSphereRadius(value);
    }
}

void vx_physics_scene::event_set_linear_velocity::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Doesn't touch the activation state, so a sleeping body stays asleep; the angular version
        // wakes it.
        body->setLinearVelocity(to_bt(value));
    }
}

void vx_physics_scene::event_set_angular_velocity::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        body->setAngularVelocity(to_bt(value));
        wake(*body);
    }
}

void vx_physics_scene::event_set_impulse::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target_with_forces())
    {
        // A NaN component would spread into the body's state; it acts as 0.
        body->applyForce(to_bt(zero_nan(force)), to_bt(zero_nan(point)));
        if (activate)
        {
            wake(*body);
        }
    }
}

// Applies the force, then wakes a sleeping body if the force has changed enough since it was last
// awake, or if the force no longer balances its weight. The record stands still during sleep, so
// small changes add up against the force the body fell asleep with instead of slipping by one at a
// time.
void vx_physics_scene::event_set_impulse_threshold::execute(vx_physics_scene& scene)
{
    vx_physics_rigid_body* body = target_with_forces();
    if (body == nullptr)
    {
        return;
    }
    // NaN is replaced in the point only; apply_impulse_threshold has already taken it out of the
    // force through physics_clamp_force.
    body->applyForce(to_bt(force), to_bt(zero_nan(point)));
    vx_vec3* last = m_last;
    if (is_sleeping(*body))
    {
        // Without a record the force is compared with none.
        const vx_vec3 base = last != nullptr ? *last : vx_vec3();
        // Turns the change of force into a change of acceleration, so heavy bodies need a larger
        // one. With an inverse mass of 0.25, going from 40 to 44 on one axis gives 1, and its
        // square is compared with the threshold.
        const float k = object->inverse_mass;
        const float dx = (force.x - base.x) * k;
        const float dy = (force.y - base.y) * k;
        const float dz = (force.z - base.z) * k;
        bool woken = dx * dx + dy * dy + dz * dz > physics_wake_force_threshold;
        // The balance test is off for a weight_share of 0 and for a zero force, so a body that
        // simply lies still isn't woken by its own weight.
        if (!woken && weight_share > 0.0f && (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f))
        {
            const btVector3 weight = body->getGravity() * btScalar(object->mass);
            // With mass 10 and gravity (0, -10, 0) the weight is (0, -100, 0). A force of (0, 95,
            // 0) leaves 5 over; for a share of 0.1 the limit is 10, so the body sleeps on. A force
            // of 80 leaves 20 and wakes it, unless contacts carry it. The contact scan comes last
            // because it is the costly part.
            const btVector3 unbalanced = to_bt(force) + weight;
            const btScalar share = weight_share;
            // A body that rests on something is carried by it as well as by the force: then the
            // balance of force and weight says nothing about its rest, only a change of force does.
            woken = unbalanced.length2() > share * share * weight.length2() &&
                    !bears_on_contacts(*scene.simulation().world().getDispatcher(), *body);
        }
        if (woken)
        {
            wake(*body);
        }
    }
    else if (last != nullptr)
    {
        *last = force;
    }
}

// Multiplies by the linear factor axis by axis, so an axis whose linear factor is 0 gets no torque
// either. The body isn't woken.
void vx_physics_scene::event_set_torque::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target_with_forces())
    {
        // Bullet applies the angular factor.
        body->applyTorque(to_bt(zero_nan(value)) * body->getLinearFactor());
    }
}

void vx_physics_scene::event_set_damping::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // The record keeps the numbers as they were set; only the copy given to Bullet is limited.
        body->setDamping(damping_of(object->linear_damping), damping_of(object->angular_damping));
    }
}

void vx_physics_scene::event_set_gravity::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // The value is a strength pointing down: 9.8 becomes (0, -9.8, 0), and a negative one
        // pulls up.
        body->setGravity(btVector3(0, -btScalar(value), 0));
    }
}

void vx_physics_scene::event_set_active::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        wake(*body);
    }
}

void vx_physics_scene::event_sleep_island::execute(vx_physics_scene& scene)
{
    vx_physics_rigid_body* body = target();
    // The world is used further down, so its existence is checked first.
    if (body == nullptr || !scene.simulation().has_world())
        return;
    const auto put_to_sleep = [](btCollisionObject& object)
    {
        btRigidBody* rigid = btRigidBody::upcast(&object);
        // Soft bodies and ghosts fail the upcast; static and kinematic bodies have no sleep to
        // enter.
        if (rigid == nullptr || rigid->isStaticOrKinematicObject())
            return;
        // Velocities and gathered forces are cleared, so the body doesn't carry on with its old
        // motion once something wakes it.
        rigid->setLinearVelocity(btVector3(0, 0, 0));
        rigid->setAngularVelocity(btVector3(0, 0, 0));
        rigid->clearForces();
        // The forced form also overrides a body set never to deactivate, which setActivationState
        // would leave alone.
        rigid->forceActivationState(ISLAND_SLEEPING);
    };
    // The tag comes from Bullet's island building in an earlier step; it is negative for a body
    // without an island, such as one not stepped yet.
    const int island = body->getIslandTag();
    // Many unrelated objects can share the negative tag, so matching by it would put all of them
    // to sleep. Only this body is handled.
    if (island < 0)
    {
        put_to_sleep(*body);
        return;
    }
    // The body itself is in this array too, so the loop covers it.
    btCollisionObjectArray& objects = scene.simulation().world().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        if (objects[i] != nullptr && objects[i]->getIslandTag() == island)
            put_to_sleep(*objects[i]);
    }
}

void vx_physics_scene::event_set_activate::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Has the same effect as event_set_active.
        wake(*body);
    }
}

// The single-number form of the wake test: the value is compared with the one recorded while the
// body was last awake, and no force is applied.
void vx_physics_scene::event_set_activate_threshold::execute(vx_physics_scene&)
{
    vx_physics_rigid_body* body = target();
    if (body == nullptr)
    {
        return;
    }
    float* last = last_value.get();
    if (is_sleeping(*body))
    {
        const float base = last != nullptr ? *last : 0.0f;
        // Works on the size of the change in either direction. A NaN value fails the comparison
        // and leaves the body asleep.
        if (std::fabs(value - base) > physics_wake_value_threshold)
        {
            wake(*body);
        }
    }
    else if (last != nullptr)
    {
        *last = value;
    }
}

void vx_physics_scene::event_set_deactivation_time::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Bullet counts here how long the body has been slow enough to sleep, so a larger value
        // brings sleep nearer and 0 starts the wait again.
        body->setDeactivationTime(value);
    }
}

void vx_physics_scene::event_set_sleeping_thresholds::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // The first is the linear threshold and the second the angular one, in the order
        // set_sleeping_thresholds takes them.
        body->setSleepingThresholds(first, second);
    }
}

void vx_physics_scene::event_set_angular_factor::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // One factor for all three axes; 0 keeps torques from turning the body.
        body->setAngularFactor(btScalar(value));
    }
}

void vx_physics_scene::event_set_angular_factor_axes::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // One factor for each world axis: (0, 1, 0) lets torques turn the body about the vertical
        // only.
        body->setAngularFactor(to_bt(value));
    }
}

void vx_physics_scene::event_set_linear_factor::execute(vx_physics_scene&)
{
    if (vx_physics_rigid_body* body = target())
    {
        // Scales the effect of forces by axis: (1, 0, 1) keeps them from moving the body up or
        // down.
        body->setLinearFactor(to_bt(value));
    }
}

void vx_physics_scene::event_set_mass::execute(vx_physics_scene&)
{
    vx_physics_rigid_body* body = target();
    // The inertia is computed from the shape, so a body without one is left unchanged.
    if (body == nullptr || body->getCollisionShape() == nullptr)
    {
        return;
    }
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(object->mass, inertia);
    // Mass and inertia are set together, so that turning stays in keeping with the new mass.
    // Bullet makes the body static for a mass of 0.
    body->setMassProps(object->mass, inertia);
}

void vx_physics_scene::event_set_contact_read_back::execute(vx_physics_scene& scene)
{
    // A record taken down before this command ran has no body and is left alone.
    if (object != nullptr && object->body)
    {
        // The value is the capacity given to set_contact_read_back.
        scene.registry().set_contact_read_back(*object, value);
    }
}
