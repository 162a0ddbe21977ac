#include "world/characters/creatures/c_scene_object_creature.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/creature_definitions.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float minimum_radius = 0.01f;
constexpr float passive_main_mass_factor = 0.05f;
constexpr float passive_small_mass = 1e-8f;
constexpr std::int32_t ghost_group = 0x220;
constexpr std::int32_t ghost_mask = 0x9f;
constexpr std::int32_t happy_state = 8;
constexpr std::int32_t lying_seat_pose = 3;

bool finite(const vx_vec3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

vx_vec3 axis_direction(std::int32_t body_axis)
{
    if (body_axis == 1)
        return {1.0f, 0.0f, 0.0f};
    if (body_axis == 3)
        return {0.0f, 0.0f, 1.0f};
    return {0.0f, 1.0f, 0.0f};
}

vx_mat4d translated(const vx_mat4d& frame, const vx_vec3& local)
{
    vx_mat4d offset;
    offset.set_translation(vx_vec3d_from_vec3(local));
    return vx_mat4d::product(frame, offset);
}

} // namespace

void creature_behaviour_target::reset()
{
    previous_target = target;
    target = 0;
    target_index = -1;
    target_object = nullptr;
    target_record = nullptr;
    target_ticks = 0;
    lost_ticks = 0;
    path.destroy();
}

void c_scene_object_creature::set_behaviour_state(std::int32_t state)
{
    previous_behaviour_state = behaviour_state;
    behaviour_state = state;
    state_timer = 0;
    state_counter = 0;
    path.destroy();
    path_head = 0;
}

void c_scene_object_creature::append_owner_trail_point(const creature_trail_point& point)
{
    while (owner_trail.size() >= owner_trail_limit)
        (void)owner_trail.pop_front();
    owner_trail.push_back(point);
}

c_scene_object_creature::c_scene_object_creature(c_object_record* owner, const vx_mat4d& transform_,
                                                 e_creature_type kind, float scale, std::uint32_t id_)
    : c_scene_object(transform_.translation(), vx_string()), owner_record(owner), object_id(id_),
      m_kind(kind), m_definition(&creature_definitions_get(static_cast<std::int32_t>(kind)))
{
    transform = transform_;
    transform_previous = transform_;
    const float size = scale * m_definition->scale;
    m_size = std::isfinite(size) && size > 0.0f ? size : 1.0f;
}

c_scene_object_creature::~c_scene_object_creature()
{
    // The seat forgets it; its joint went with the bodies.
    if (seat != nullptr && seat->occupant_creature == this)
    {
        seat->occupant_creature = nullptr;
        seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
    }
}

float c_scene_object_creature::body_mass() const
{
    return m_definition->mass * m_size;
}

// ---- bodies

void c_scene_object_creature::create_physics(vx_physics_scene& physics)
{
    if (main_body != nullptr)
        return;
    const vx_vec3& body_size = m_definition->body_size;
    const float radius = std::max(minimum_radius, m_size * body_size.x);
    const float length = std::max(0.0f, m_size * body_size.y);
    const float mass = body_mass();
    const vx_vec3d position = transform.translation();
    main_body =
        physics.create_capsule(position, radius, length, mass, 0, 0, false, true, m_definition->body_axis);
    physics.set_transform(main_body, transform);

    const float foot_radius = std::max(minimum_radius, 0.95f * radius);
    const float foot_mass = mass * 0.1f;
    const float drop = m_size * body_size.z + 0.06f + 0.05f * m_size * body_size.x;
    const bool lying = m_definition->body_axis == 1 || m_definition->body_axis == 3;
    const vx_vec3 along = axis_direction(m_definition->body_axis) * (lying ? length * 0.5f : 0.0f);
    const std::array<vx_vec3, 2> feet{along + vx_vec3(0.0f, -drop, 0.0f),
                                      along * -1.0f + vx_vec3(0.0f, -drop, 0.0f)};
    vx_physics_scene_object** foot_bodies[2] = {&second_body, &third_body};
    for (std::size_t i = 0; i < feet.size(); ++i)
    {
        const vx_mat4d at = translated(transform, feet[i]);
        *foot_bodies[i] = physics.create_sphere(at.translation(), foot_radius, foot_mass, 0, 0, true);
        physics.set_transform(*foot_bodies[i], at);
        vx_mat4d frame_a;
        frame_a.set_translation(vx_vec3d_from_vec3(feet[i]));
        foot_joints[i] = physics.create_constraint_fixed(main_body, *foot_bodies[i], frame_a, vx_mat4d(), 1);
        physics.set_ignore_collision_check(main_body, *foot_bodies[i], true);
    }
    physics.set_ignore_collision_check(second_body, third_body, true);

    const float ghost_radius = std::max(minimum_radius, radius - 0.03f);
    const float ghost_height = std::max(0.0f, length - 0.05f);
    vx_physics_ghost_object* ground = physics.create_ghost(
        vx_make_owned<btCapsuleShape>(ghost_radius, ghost_height), ghost_group, ghost_mask);
    ghost = ground;
    physics.set_ghost_ignore_collisions(ground, main_body, true);
    place_bodies(physics);
}

void c_scene_object_creature::destroy_physics(vx_physics_scene& physics)
{
    for (vx_physics_constraint*& joint : foot_joints)
    {
        if (joint != nullptr)
            physics.destroy_constraint_fixed(joint);
        joint = nullptr;
    }
    if (hold_constraint != nullptr)
    {
        physics.destroy_constraint_fixed(hold_constraint);
        hold_constraint = nullptr;
    }
    // A seat holding this creature loses its joint with the bodies.
    if (seat != nullptr && seat->occupant_creature == this && seat->seat_constraint != nullptr)
    {
        physics.destroy_constraint_fixed(seat->seat_constraint);
        seat->seat_constraint = nullptr;
    }
    for (vx_physics_scene_object** foot : {&second_body, &third_body})
    {
        if (*foot != nullptr)
            physics.destroy_sphere(static_cast<vx_physics_scene_object_sphere*>(*foot));
        *foot = nullptr;
    }
    if (main_body != nullptr)
        physics.destroy_capsule(static_cast<vx_physics_scene_object_capsule*>(main_body));
    main_body = nullptr;
    if (ghost != nullptr)
        physics.destroy_ghost(static_cast<vx_physics_ghost_object*>(ghost));
    ghost = nullptr;
}

void c_scene_object_creature::place_bodies(vx_physics_scene& physics)
{
    if (ghost != nullptr)
    {
        const float below = m_size * m_definition->body_size.z + 0.15f;
        physics.set_transform_ghost(static_cast<vx_physics_ghost_object*>(ghost),
                                    translated(transform, vx_vec3(0.0f, -below, 0.0f)));
    }
}

void c_scene_object_creature::sync_after_physics()
{
    if (main_body == nullptr)
        return;
    const vx_mat4d& body = main_body->get_transform();
    if (transform_is_finite(body))
        transform = body;
}

void c_scene_object_creature::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    if (!finite(position))
        return;
    const vx_vec3d moved = position - transform.translation();
    transform.set_translation(position);
    if (main_body != nullptr)
        physics.set_transform(main_body, transform);
    for (vx_physics_scene_object* foot : {second_body, third_body})
    {
        if (foot == nullptr)
            continue;
        vx_mat4d at = foot->get_transform();
        at.set_translation(at.translation() + moved);
        physics.set_transform(foot, at);
    }
    place_bodies(physics);
}

void c_scene_object_creature::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    for (const float v : rotation.m)
    {
        if (!std::isfinite(v))
            return;
    }
    transform.set_rotation(rotation);
    if (main_body != nullptr)
        physics.set_transform(main_body, transform);
    place_bodies(physics);
}

void c_scene_object_creature::collision_mode(vx_physics_scene& physics, std::int32_t mode)
{
    collision_mode_value = mode;
    for (vx_physics_scene_object* body : {main_body, second_body, third_body})
    {
        if (body == nullptr)
            continue;
        physics.set_angular_factor(body, 0.0f);
        physics.set_angular_velocity(body, vx_vec3());
    }
    std::int32_t main_flags = mode;
    if (carrier == nullptr && seat == nullptr)
    {
        if (is_kinematic != 0)
            main_flags += collision_flag_kinematic;
        if (!network_is_authority())
            main_flags += collision_flag_remote;
    }
    const bool passive = (mode & collision_mode_passive) != 0;
    const float main_mass = passive ? m_definition->mass * passive_main_mass_factor : body_mass();
    const float other_mass = passive ? passive_small_mass : main_mass * 0.1f;
    if (main_body != nullptr)
    {
        physics.set_collision_flags(main_body, main_flags);
        physics.set_mass(main_body, main_mass);
    }
    for (vx_physics_scene_object* body : {second_body, third_body})
    {
        if (body == nullptr)
            continue;
        physics.set_collision_flags(body, mode);
        physics.set_mass(body, other_mass);
    }
}

void c_scene_object_creature::stop_motion(vx_physics_scene& physics)
{
    if (main_body != nullptr)
    {
        physics.set_linear_velocity(main_body, vx_vec3());
        physics.set_angular_velocity(main_body, vx_vec3());
    }
    velocity = vx_vec3();
    angular_velocity = vx_vec3();
    speed = 0.0f;
}

void c_scene_object_creature::tick()
{
    const bool seated = seat != nullptr;
    const bool lying =
        seated && seat->definition != nullptr && seat->definition->seat_pose == lying_seat_pose;
    const bool carried = carrier != nullptr;
    if (is_alive != 0)
    {
        creature_animation_set_update(animation, speed, submersion, m_definition->walk_rate,
                                      m_definition->run_rate, carried, behaviour_state == happy_state, lying,
                                      seated, is_on_ground != 0);
        return;
    }
    if (seated)
        creature_animation_set_update(animation, speed, submersion, m_definition->walk_rate,
                                      m_definition->run_rate, false, false, lying, true, false);
    else if (carried)
        creature_animation_set_update(animation, speed, submersion, m_definition->walk_rate,
                                      m_definition->run_rate, true, false, false, false, false);
}
