/*
 * Builds, moves and tears down the physics of one creature: a capsule body, two sphere legs on
 * ball joints and a ghost sensor beneath them. create_body sizes the parts from the kind's values
 * and ends in set_physics_mode, which settles flags and masses. After a physics step
 * sync_from_body copies the body's transform into the creature's own, from which the sensor is
 * placed; teleport and set_rotation push the other way. The last finite transform is kept so that
 * a broken step can be undone. destroy_body has to run while the physics scene is at hand, because
 * the destructor just clears the seat's link.
 */
#include "world/characters/creatures/c_scene_object_creature.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/object/c_scene_object_character.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Shapes never shrink below this (a zero size or radius would give Bullet a degenerate shape).
constexpr float minimum_radius = 0.01f;
constexpr float passive_body_mass_factor = 0.05f;
constexpr float passive_leg_mass = 1e-8f;
constexpr float leg_friction = 2.5f;

bool finite(const vx_vec3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// NaN, infinity, zero and negative values all give the fallback, so sizes and masses passed
// through here stay usable as factors.
float positive_or(float value, float fallback)
{
    return std::isfinite(value) && value > 0.0f ? value : fallback;
}

// Moves down the world's y axis however the frame is turned, unlike moved_in_own_axes.
vx_mat4d lowered(const vx_mat4d& frame, double by)
{
    vx_mat4d out = frame;
    vx_vec3d at = frame.translation();
    at.y -= by;
    out.set_translation(at);
    return out;
}

// The offset is turned by the frame first, so a pivot keeps its place on the body whatever way the
// creature faces.
vx_mat4d moved_in_own_axes(const vx_mat4d& frame, const vx_vec3d& local)
{
    vx_mat4d out = frame;
    out.set_translation(frame.transform_point(local));
    return out;
}

// Axis 1 lies along x and 3 along z; other values give the upright y capsule. Bullet measures
// length between the centres of the round ends, so the whole capsule is length plus two radii
// long.
vx_owned_ptr<btConvexShape> sensor_shape(std::int32_t axis, float radius, float length)
{
    if (axis == 1)
        return vx_make_owned<btCapsuleShapeX>(radius, length);
    if (axis == 3)
        return vx_make_owned<btCapsuleShapeZ>(radius, length);
    return vx_make_owned<btCapsuleShape>(radius, length);
}

rate_limited_log& creature_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

} // namespace

c_scene_object_creature::c_scene_object_creature(c_object_record* record_, const vx_mat4d& transform_,
                                                 e_creature_type kind_, float spawn_size,
                                                 std::uint32_t object_id_)
    : c_scene_object(transform_.translation(), vx_string()), kind(kind_),
      definition(&creature_definitions_get(static_cast<std::int32_t>(kind_))), record(record_)
{
    // Body, legs and offsets are all multiplied by size later, so a product that is zero, negative
    // or not finite becomes 1 here.
    size = positive_or(spawn_size * values().size_scale, 1.0f);
    transform = transform_;
    transform_previous = transform_;
    track_transform = transform_;
    // sync_from_body falls back to this transform, so it has to be finite from the start, even
    // when the spawn transform is not.
    last_finite_transform = transform_is_finite(transform_) ? transform_ : vx_mat4d();
    move_target = transform_.translation();
    object_id = object_id_;
    random_seed = object_id_;
    // Both timers start between 0 and 300, and the same object id gives the same pair. For id 0
    // the draws are 38 and 7719, which give 38 and 194 ticks. The order of the two draws matters
    // for that.
    attack_ticks = static_cast<std::int32_t>(next_random() % 301);
    state_ticks = next_random() % 301;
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

std::uint32_t c_scene_object_creature::next_random()
{
    // The unsigned product is meant to wrap at 32 bits. The result is bits 16 to 30 of the new
    // seed, so it lies between 0 and 32767.
    random_seed = random_seed * 214013u + 2531011u;
    return (random_seed >> 16) & 0x7fffu;
}

float c_scene_object_creature::body_mass() const
{
    return definition->mass * size;
}

bool c_scene_object_creature::has_flag(std::uint32_t mask) const
{
    return (definition->flags & mask) != 0;
}

void c_scene_object_creature::append_trail_point(const creature_trail_point& point)
{
    // Room is made before the push, so the trail never grows past the limit, and the loop also
    // cuts back one that is already too long.
    while (trail.size() >= trail_limit)
        (void)trail.pop_front();
    trail.push_back(point);
}

void c_scene_object_creature::reset_state(std::uint32_t new_state)
{
    // Has to come before state is overwritten. Resetting into the current state makes both fields
    // equal.
    previous_state = state;
    state = new_state;
    state_ticks = 0;
    attack_ticks = 0;
    trail.clear_keeping_storage();
    ticks_at_node = 0;
}

void c_scene_object_creature::clear_target()
{
    target_id = -1;
    target_character = nullptr;
    target_creature = nullptr;
    agitation = 0;
}

void c_scene_object_creature::set_target_id(std::int32_t id)
{
    target_id = id;
    // The pointers belonged to the old id, so they are dropped with it; agitation stays, unlike in
    // clear_target.
    target_character = nullptr;
    target_creature = nullptr;
}

// ---- bodies

void c_scene_object_creature::create_body(vx_physics_scene& physics, bool authority)
{
    // Old parts go first, so a repeated call replaces them instead of leaking them. This also ends
    // a ragdoll and takes the creature off its seat.
    destroy_body(physics);
    m_authority = authority;
    const creature_definition_values v = values();
    const std::int32_t mask = authority ? authority_mask : 0;
    // Body, legs and sensor all point to this one member, so the creature must stay at the same
    // address while they exist.
    physics_user.kind = creature_physics_user::kind_creature;
    physics_user.id_a = static_cast<std::int32_t>(object_id);
    physics_user.id_b = v.behaviour_flags;
    physics_user.owner = record;
    const float radius = std::max(minimum_radius, size * v.body_radius);
    const float length = std::max(0.0f, size * v.body_length);
    const float mass = positive_or(body_mass(), 1.0f);
    const vx_vec3d position = transform.translation();

    body = physics.create_capsule(position, radius, length, mass, body_group, mask, !authority, true,
                                  v.body_axis);
    body->user_data.store(&physics_user);
    if (!authority)
        physics.set_transform_kinematic(body, transform);
    physics.set_angular_factor_axes(body, {0.0f, 1.0f, 0.0f});
    physics.set_transform(body, transform);
    physics.set_damping(body, 0.1f, 0.95f);

    // With size 1, leg_drop 0.5 and body_radius 0.4 the legs hang 0.5 + 0.06 + 0.02 = 0.58 below
    // the body's centre. The front leg takes the negative end of the capsule's axis and the back
    // leg the positive end.
    const double drop = size * v.leg_drop + 0.06 + 0.05 * size * v.body_radius;
    const double half = 0.5 * length;
    vx_vec3d front{0.0, -drop, 0.0};
    vx_vec3d back = front;
    if (v.body_axis == 1)
    {
        front.x = -half;
        back.x = half;
    }
    else if (v.body_axis == 3)
    {
        front.z = -half;
        back.z = half;
    }
    vx_physics_scene_object** legs[2] = {&front_leg, &back_leg};
    vx_physics_constraint** joints[2] = {&front_joint, &back_joint};
    const vx_vec3d pivots[2] = {front, back};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        // Each leg starts right at its pivot, so its joint has no gap to close in the first step.
        const vx_mat4d at = moved_in_own_axes(transform, pivots[i]);
        vx_physics_scene_object* leg =
            physics.create_sphere(at.translation(), 0.95f * radius, 0.1f * mass, body_group, mask, true);
        leg->user_data.store(&physics_user);
        physics.set_friction(leg, leg_friction);
        physics.set_transform(leg, at);
        *legs[i] = leg;
        *joints[i] = physics.create_constraint_ball_socket(body, leg, pivots[i], vx_vec3d(), 1);
    }
    // The sensor is slightly thinner and shorter than the body, with floors that keep the reduced
    // sizes from going negative on tiny kinds.
    ground_sensor = physics.create_ghost(
        sensor_shape(v.body_axis, std::max(minimum_radius, radius - 0.03f), std::max(0.0f, length - 0.05f)),
        sensor_group, mask);
    ground_sensor->user_data.store(&physics_user);
    // Without these pairs the sensor would find the creature's own parts beneath it.
    for (vx_physics_scene_object* part : {body, front_leg, back_leg})
        physics.set_ghost_ignore_collisions(ground_sensor, part, true);
    // With an upright capsule both pivots are the same point, so the legs overlap and would push
    // each other apart.
    physics.set_ignore_collision_check(front_leg, back_leg, true);
    physics.set_transform_ghost(ground_sensor,
                                lowered(transform, size * v.leg_drop + 0.1 + 0.05 * size * v.body_radius));
    // Comes last because it needs all three parts; it replaces the masses given at creation.
    set_physics_mode(physics, 0, authority);
}

void c_scene_object_creature::destroy_body(vx_physics_scene& physics)
{
    // Joints are destroyed before the bodies they connect, so no constraint is left holding a body
    // that is gone.
    ragdoll.destroy_physics(physics);
    ragdoll_active = false;
    if (seat != nullptr)
    {
        // The seat is cleared just when it still names this creature, so another occupant keeps
        // its place; this creature's own pointer is dropped either way.
        if (seat->occupant_creature == this)
        {
            if (seat->seat_constraint != nullptr)
                physics.destroy_constraint_fixed(seat->seat_constraint);
            seat->seat_constraint = nullptr;
            seat->occupant_creature = nullptr;
            seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        }
        seat = nullptr;
    }
    for (vx_physics_constraint** joint : {&front_joint, &back_joint})
    {
        if (*joint != nullptr)
            physics.destroy_constraint_ball_socket(*joint);
        *joint = nullptr;
    }
    if (ground_sensor != nullptr)
        physics.destroy_ghost(ground_sensor);
    ground_sensor = nullptr;
    // The drag joint goes before the dragged object's body can go.
    if (drag_joint != nullptr)
        physics.destroy_constraint_fixed(drag_joint);
    drag_joint = nullptr;
    for (vx_physics_scene_object** part : {&body, &front_leg, &back_leg})
    {
        if (*part == nullptr)
            continue;
        // The body comes first in the list and is null once destroyed, so a leg, which is not null
        // here, can no longer match it and takes the sphere branch.
        if (*part == body)
            physics.destroy_capsule(static_cast<vx_physics_scene_object_capsule*>(*part));
        else
            physics.destroy_sphere(static_cast<vx_physics_scene_object_sphere*>(*part));
        *part = nullptr;
    }
}

void c_scene_object_creature::set_physics_mode(vx_physics_scene& physics, std::uint32_t mode, bool authority)
{
    // The mode is stored even without bodies, but create_body goes back to mode 0, so a caller
    // that wants another mode has to set it afterwards.
    physics_mode = mode;
    if (body == nullptr || front_leg == nullptr || back_leg == nullptr)
        return;
    for (vx_physics_scene_object* part : {body, front_leg, back_leg})
    {
        // The factor keeps contacts from turning the parts, and clearing the velocity removes the
        // spin they already had.
        physics.set_angular_factor(part, 0.0f);
        physics.set_angular_velocity(part, vx_vec3());
    }
    // The mode bits serve directly as collision flags, and the others are added, not or-ed, so
    // mode must not already hold them. A free client copy in mode 4 gets 4 + 2 + 2048 = 2054; a
    // carried or seated one gets just 4.
    std::int32_t body_flags = static_cast<std::int32_t>(mode);
    if (!carried_or_seated())
    {
        // A client's copy stays kinematic: it follows the replicated motion.
        if (ragdoll_active || !authority)
            body_flags += collision_flag_kinematic;
        if (!authority)
            body_flags += collision_flag_remote;
    }
    physics.set_collision_flags(body, body_flags);
    const bool passive = (mode & physics_mode_passive) != 0;
    const float mass = positive_or(body_mass(), 1.0f);
    physics.set_mass(body, passive ? definition->mass * passive_body_mass_factor : mass);
    for (vx_physics_scene_object* leg : {front_leg, back_leg})
    {
        physics.set_collision_flags(leg, static_cast<std::int32_t>(mode));
        physics.set_mass(leg, passive ? passive_leg_mass : 0.1f * mass);
    }
}

void c_scene_object_creature::place_sensor(vx_physics_scene& physics)
{
    if (ground_sensor != nullptr)
        physics.set_transform_ghost(ground_sensor, lowered(transform, size * values().leg_drop + 0.15));
}

void c_scene_object_creature::teleport(vx_physics_scene& physics, const vx_vec3d& position, bool authority)
{
    if (!finite(position))
        return;
    const creature_definition_values v = values();
    // Replaces the position and keeps the rotation.
    transform.set_translation(position);
    if (body != nullptr)
    {
        physics.set_transform(body, transform);
        if (!authority)
            physics.set_transform_kinematic(body, transform);
    }
    // The legs are moved along with the body, since joints stretched over the whole jump would
    // yank the parts back together.
    const double drop = size * v.leg_drop + 0.06;
    const double along = 0.5 * size * v.body_length;
    if (front_leg != nullptr)
    {
        vx_mat4d at = lowered(transform, drop);
        at.m[14] -= along;
        physics.set_transform(front_leg, at);
    }
    if (back_leg != nullptr)
    {
        vx_mat4d at = lowered(transform, drop);
        at.m[14] += along;
        physics.set_transform(back_leg, at);
    }
    // A limp creature's bones are separate bodies, so they have to be carried along too, measured
    // from the first bone.
    if (ragdoll_active && !ragdoll.bones.empty() && ragdoll.bones.at(0).body != nullptr)
    {
        const vx_vec3d b = ragdoll.bones.at(0).body->get_transform().translation();
        const double dx = position.x - b.x;
        const double dz = position.z - b.z;
        const double raw = position.y - b.y;
        const double low = -size * v.body_radius;
        const double high = size * v.body_radius + size * v.leg_drop;
        // Height is corrected just by the part outside the band. With size 1, body_radius 0.3 and
        // leg_drop 0.5 the band runs from -0.3 to 0.8: a difference of 1.0 lifts the bones by 0.2,
        // and one of 0.5 leaves their height alone.
        const double dy = raw < low ? raw - low : (raw > high ? raw - high : 0.0);
        // Compares squared distance, so moves of 0.01 or less leave the ragdoll undisturbed.
        if (dx * dx + dy * dy + dz * dz > 0.0001)
        {
            for (const c_ragdoll::bone_entry& bone : ragdoll.bones)
            {
                if (bone.body == nullptr)
                    continue;
                vx_mat4d at = bone.body->get_transform();
                // Every bone gets the same shift and keeps its rotation, which preserves the
                // ragdoll's pose.
                at.set_translation(at.translation() + vx_vec3d{dx, dy, dz});
                physics.set_transform(bone.body, at);
            }
        }
    }
    place_sensor(physics);
}

void c_scene_object_creature::stop(vx_physics_scene& physics)
{
    if (body != nullptr)
    {
        physics.set_linear_velocity(body, vx_vec3());
        physics.set_angular_velocity(body, vx_vec3());
    }
    // Both stored velocities are cleared together, so comparing them shows no sudden change from
    // the stop.
    velocity = vx_vec3();
    previous_velocity = vx_vec3();
}

void c_scene_object_creature::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    if (!finite(position))
        return;
    // The override has no authority argument, so it uses the role the bodies were made for.
    teleport(physics, position, m_authority);
    stop(physics);
}

void c_scene_object_creature::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    // All entries are checked before anything is written, so a refused rotation leaves the
    // transform, body and sensor as they were.
    for (const float v : rotation.m)
    {
        if (!std::isfinite(v))
            return;
    }
    transform.set_rotation(rotation);
    if (body != nullptr)
        physics.set_transform(body, transform);
    place_sensor(physics);
}

void c_scene_object_creature::sync_from_body(vx_physics_scene& physics, bool authority)
{
    if (body == nullptr)
        return;
    const vx_mat4d& from_body = body->get_transform();
    if (!transform_is_finite(from_body))
    {
        creature_log().write("creature body", "[WARNING] Creature " + std::to_string(object_id) +
                                                  " left the physics step with a transform that is not "
                                                  "finite; it goes back to its last place");
        // Restored before the teleport, which replaces the position alone and would otherwise keep
        // the broken rotation.
        transform = last_finite_transform;
        teleport(physics, transform.translation(), authority);
        physics.set_transform(body, transform);
        // A velocity that is not finite would spoil the restored transform again in the next step.
        stop(physics);
        return;
    }
    transform = from_body;
    // Reached just with a finite transform, which keeps the fallback usable.
    last_finite_transform = from_body;
    if (authority)
        track_transform = from_body;
    place_sensor(physics);
    // The dragged object hangs in the jaw as posed (the identity jaw on a headless server).
    if (drag_joint != nullptr)
        physics.set_constraint_fixed_frames(drag_joint, creature_jaw_frame(*this), vx_mat4d());
}

vx_mat4d creature_jaw_frame(const c_scene_object_creature& creature)
{
    const vx_mat4& jaw = creature.jaw_matrix;
    const double s = creature.size;
    const vx_vec3d offset = vx_vec3d_from_vec3(creature.values().mesh_offset);
    vx_mat4d frame;
    for (int i = 0; i < 16; ++i)
        frame.m[i] = jaw.m[i];
    // The jaw's translation already carries the size, so just the mesh offset and the two steps
    // are scaled here. With an identity jaw, size 1 and no mesh offset the frame sits at (0,
    // -0.025, -0.1).
    frame.set_translation(vx_vec3d_from_vec3(jaw.translation()) + offset * s -
                          vx_vec3d_from_vec3(jaw.column3(1)) * (0.025 * s) -
                          vx_vec3d_from_vec3(jaw.column3(2)) * (0.1 * s));
    return frame;
}

void c_scene_object_creature::get_world_transform(vx_mat4d& out) const
{
    const vx_vec3d offset = vx_vec3d_from_vec3(values().mesh_offset) * static_cast<double>(size);
    // A carrier wins over a seat, and the creature's own transform is used when neither branch
    // applies.
    if (carrier != nullptr)
    {
        // The carrier's hand matrix, moved out of the palm, placed by the carrier's drawn frame; a
        // local player seen from its own eyes is drawn at its eye offset.
        const double s = std::max(static_cast<double>(size), 1.0);
        vx_mat4d hand;
        for (int i = 0; i < 16; ++i)
            hand.m[i] = carrier->attach_matrices[0].m[i];
        hand = moved_in_own_axes(hand, {0.0, 0.12 * s, 0.1 * s});
        out = vx_mat4d::product(carrier->get_world_transform(true, true), hand);
        if (carrier->is_local_player != 0 && carrier->eye_from_head != 0 && carrier->seat == nullptr)
            out.set_translation(out.translation() + vx_vec3d_from_vec3(carrier->eye_offset));
        return;
    }
    // A seated creature is drawn from the body's current transform, given a half turn about y. The
    // mesh offset is applied after that turn, so it follows the turned axes.
    if (seat != nullptr && body != nullptr)
    {
        vx_mat4d turn;
        turn.set_rotation_y(3.14159265358979323846);
        out = moved_in_own_axes(vx_mat4d::product(body->get_transform(), turn), offset);
        return;
    }
    out = moved_in_own_axes(transform, offset);
}
