// The character's bodies in the physics world: a tall capsule, a lower capsule and a wheel held by
// two joints, a ghost that senses overlaps, a ghost that senses the ground and one hit ghost per
// shaped bone (for rays only: hit ghosts form no pairs, so a crowd in one place stays cheap); the
// body modes and their collision flags; moves and teleports; the limp ragdoll.

#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/sensor_contacts.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace
{

// Command blocks kept in the physics pool for each character with bodies: a tick queues about
// this many more of each kind at its busiest than in a quiet one.
constexpr std::uint32_t tick_command_blocks = 2;

constexpr std::int32_t axis_y = 2;

// The three bodies.
constexpr float capsule_radius = 0.22f;
constexpr float capsule_height = 1.16f;
constexpr float lower_capsule_height = 0.26f;
constexpr double lower_capsule_drop = 0.45;
constexpr float wheel_radius = 0.19f;
constexpr double wheel_drop = 0.64;
// Resting contacts sink as deep as the solver's linear slop. The wheel hangs that much further
// below its pivot, so that on flat ground the capsule's centre stands 0.83 above it.
constexpr double contact_sink = 0.05;
constexpr float walking_capsule_mass = 12.5f;
constexpr float walking_lower_mass = 12.5f;
constexpr float walking_wheel_mass = 25.0f;
constexpr float passive_capsule_mass = 2.5f;
// Tiny but above zero, because Bullet treats a body of zero mass as static and the joints could
// then no longer carry it along.
constexpr float passive_small_mass = 1e-8f;
constexpr std::int32_t body_group = 0x120;
// The group 0x120 and this mask share no bit, so by Bullet's group and mask test the bodies of two
// characters form no pair with each other.
constexpr std::int32_t body_mask = 0x9f;
constexpr float wheel_friction = 10.0f;

// The two ghosts and the hit ghosts.
constexpr float overlap_radius = 0.22f;
constexpr float overlap_height = 0.94f;
constexpr double overlap_lift = 0.22;
constexpr float ground_radius = 0.126f;
constexpr float ground_height = 0.19f;
constexpr std::int32_t ghost_group = 0x220;
constexpr std::int32_t ghost_mask = 0x9f;
// A lower bound for hit ghosts and ragdoll bodies alike: a bone radius of 0.05 becomes 0.125, one
// of 0.2 stays as it is.
constexpr float hit_min_radius = 0.125f;
constexpr std::int32_t hit_group = 0x820;
constexpr std::int32_t hit_mask = 0x20;

// Ragdoll bone bodies.
constexpr float ragdoll_mass = 12.5f;
constexpr std::int32_t ragdoll_group = 0x420;
// The exact complement of ragdoll_group (0x420), so limp bone bodies do not collide with one
// another, whether of one character or two. The two values must be changed together.
constexpr std::int32_t ragdoll_mask = static_cast<std::int32_t>(0xfffffbdfu);
constexpr float ragdoll_linear_damping = 0.05f;
constexpr float ragdoll_angular_damping = 0.85f;
constexpr float ragdoll_deactivation_seconds = 0.8f;
constexpr float ragdoll_sleep_linear = 1.6f;
constexpr float ragdoll_sleep_angular = 2.5f;
constexpr float ragdoll_joint_softness = 0.6f;
constexpr float ragdoll_joint_bias = 0.2f;
constexpr float ragdoll_joint_damping = 1.0f;
// A held ragdoll follows its holder only past this much height difference.
constexpr double held_vertical_slack = 0.8;
// The square of 0.01, so a held ragdoll is left alone until it is more than a centimetre off.
constexpr double held_min_move_squared = 0.0001;

// Collision flags.
constexpr std::int32_t flags_none = 0;
constexpr std::int32_t flags_no_response = 4;
// Bullet's kinematic bit (2) and its no-contact-response bit (4) combined.
constexpr std::int32_t flags_kinematic_no_response = 6;

constexpr double ticks_per_second = 60.0;
constexpr std::int32_t drop_ticks = 6;
constexpr std::int32_t drop_cooldown_extra = 10;

// Bounds the pose arrays, the hit ghost slots and the ragdoll's visited mask. That mask has 32
// bits, so this value must not grow beyond 32 without widening it.
constexpr std::uint32_t max_bones = c_scene_object_character::bone_matrix_count;
using bone_pose = std::array<vx_mat4, max_bones>;

bool finite_position(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One bad component discards the whole vector, since keeping the other two would give a direction
// nobody asked for.
vx_vec3 finite_velocity(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : vx_vec3();
}

vx_mat4d translation_matrix(const vx_vec3d& t)
{
    vx_mat4d out;
    out.set_translation(t);
    return out;
}

// The transform moved along its own Y axis.
vx_mat4d dropped(const vx_mat4d& m, double distance)
{
    // Column 1 is the transform's Y axis, so the drop follows a tilt. An upright transform at
    // height 10 dropped by 0.45 ends at 9.55.
    vx_mat4d out = m;
    out.set_translation(m.translation() - m.column3(1) * distance);
    return out;
}

// An unchecked cast: it may be given only pointers that came from create_ghost.
vx_physics_ghost_object* as_ghost(vx_physics_scene_object* object)
{
    return static_cast<vx_physics_ghost_object*>(object);
}

// The ground ghost: no rotation, at the wheel's cached place `ticks` ahead.
vx_mat4d ground_ghost_transform(const vx_physics_scene_object& wheel, double ticks)
{
    // The lead is the velocity times ticks / 60: at speed 3 and two ticks the ghost is placed 0.1
    // ahead of the wheel. A velocity that is not finite gives no lead.
    const vx_vec3 v = finite_velocity(wheel.linear_velocity);
    return translation_matrix(wheel.transform.translation() +
                              vx_vec3d(v.x, v.y, v.z) * (ticks / ticks_per_second));
}

// The body mesh's bones in model space, posed from the animation state. The bones past the count
// stay identity. False when the body has no bones or more than fit.
bool pose_body(const c_scene_object_character& character, bone_pose& posed, std::uint32_t& count)
{
    // Fills posed and count for the hit ghosts and the ragdoll. On every failure count is set back
    // to zero, so a caller that loops over it touches nothing.
    const c_skinned_mesh_instance& body = character.part_meshes[c_scene_object_character::part_body].instance;
    count = body.bones().size();
    posed.fill(vx_mat4());
    // The count must be checked before the spans are cut, as a longer one would reach past the
    // fixed arrays.
    if (count == 0 || count > max_bones)
    {
        count = 0;
        return false;
    }
    bone_pose local;
    // The animation controller gives no clip yet: the bones stand in their bind pose.
    if (!body.blend_pose(nullptr, nullptr, 0.0f, 0, 0, std::span(local).first(count)) ||
        !body.compute_world_pose(0, std::span<const vx_mat4>(local).first(count),
                                 std::span(posed).first(count), vx_mat4()))
    {
        count = 0;
        return false;
    }
    return true;
}

// World x posed bone x the bone's capsule frame.
vx_mat4d bone_capsule_transform(const vx_mat4d& world, const vx_mat4& posed,
                                const c_skinned_mesh_instance::bone& bone)
{
    const vx_mat4d out =
        vx_mat4d::product(world, vx_mat4d::product(vx_mat4d_from_mat4(posed), bone.shape_transform));
    // A bone with broken numbers falls back to the character's own transform, so no value that is
    // not finite is handed to the physics world from here.
    return transform_is_finite(out) ? out : world;
}

// Within 10 micrometres in every element.
bool same_place(const vx_mat4d& a, const vx_mat4d& b)
{
    constexpr double still = 1e-5;
    for (int i = 0; i < 16; ++i)
    {
        // Negated so that a value that is not a number counts as moved instead of passing as
        // equal.
        if (!(std::abs(a.m[i] - b.m[i]) <= still))
            return false;
    }
    return true;
}

// A ghost already there queues nothing: a character at rest costs no commands.
void place_ghost(vx_physics_scene& physics, vx_physics_scene_object* ghost, const vx_mat4d& transform)
{
    if (!same_place(transform, ghost->transform))
        physics.set_transform_ghost(as_ghost(ghost), transform);
}

vx_mat3 transposed(const vx_mat3& m)
{
    vx_mat3 out;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = m.at(c, r);
    }
    return out;
}

} // namespace

// ---- bodies

void c_scene_object_character::create_physics(vx_physics_scene& physics, bool remote)
{
    // Old bodies go first, so calling this again replaces them and leaks none. If the position is
    // not finite, the character is then left without bodies, and the other methods must cope with
    // null ones.
    destroy_physics(physics);
    const vx_vec3d position = transform.translation();
    if (!finite_position(position))
        return;
    // Every body and ghost made for this character stores the address of owner_tag, which
    // character_owns_physics_object later compares. The character must therefore stay at its
    // address and outlive its bodies.
    owner_tag.seat = &seat;
    void* const tag = &owner_tag;

    auto* capsule = physics.create_capsule(position, capsule_radius, capsule_height, walking_capsule_mass,
                                           body_group, body_mask, false, true, axis_y);
    capsule->user_data.store(tag);
    capsule->radar_signature = sensor_radar_signature(physics_owner_tag::kind_character, 0);
    // A zero angular factor keeps contacts from tipping the capsule over. The wheel gets no such
    // call, so it remains free to roll.
    physics.set_angular_factor(capsule, 0.0f);
    physics.set_friction(capsule, 0.0f);
    capsule_body = capsule;

    auto* lower = physics.create_capsule(position - vx_vec3d(0.0, lower_capsule_drop, 0.0), capsule_radius,
                                         lower_capsule_height, walking_lower_mass, body_group, body_mask,
                                         false, true, axis_y);
    lower->user_data.store(tag);
    physics.set_angular_factor(lower, 0.0f);
    // Neither capsule has friction, so the grip on the ground comes from the wheel alone.
    physics.set_friction(lower, 0.0f);
    second_body = lower;

    auto* wheel =
        physics.create_sphere(position, wheel_radius, walking_wheel_mass, body_group, body_mask, true);
    wheel->user_data.store(tag);
    physics.set_friction(wheel, wheel_friction);
    // The wheel's place overlaps the lower capsule, and without this pair being ignored the two
    // would push each other apart against the joints.
    physics.set_ignore_collision_check(wheel, lower, true);
    third_body = wheel;
    vx_physics_scene::reserve_tick_commands(tick_command_blocks);
    // Remembers that the reservation was made, so destroy_physics gives it back exactly once, even
    // if it runs twice.
    tick_commands_reserved = true;

    // The pivot lies 0.64 below the capsule's centre and 0.05 above the wheel's, which makes the
    // wheel hang 0.69 down.
    ball_joint = physics.create_constraint_ball_socket(capsule, wheel, vx_vec3d(0.0, -wheel_drop, 0.0),
                                                       vx_vec3d(0.0, contact_sink, 0.0), 1);
    // The point 0.45 above the lower capsule's centre is held to the tall capsule's centre, so the
    // two move as one piece.
    fixed_joint = physics.create_constraint_fixed(
        lower, capsule, translation_matrix(vx_vec3d(0.0, lower_capsule_drop, 0.0)), vx_mat4d(), 1);

    vx_physics_ghost_object* overlap = physics.create_ghost(
        vx_make_owned<btCapsuleShape>(overlap_radius, overlap_height), ghost_group, ghost_mask);
    // Without these exceptions the ghost would constantly report the character's own bodies as
    // overlaps.
    for (vx_physics_scene_object* body : {second_body, capsule_body, third_body})
        physics.set_ghost_ignore_collisions(overlap, body, true);
    overlap->user_data.store(tag);
    physics.set_transform_ghost(
        overlap, vx_mat4d::product(capsule->transform, translation_matrix(vx_vec3d(0.0, overlap_lift, 0.0))));
    ghost_overlap = overlap;

    vx_physics_ghost_object* ground = physics.create_ghost(
        vx_make_owned<btCapsuleShape>(ground_radius, ground_height), ghost_group, ghost_mask);
    for (vx_physics_scene_object* body : {capsule_body, second_body, third_body})
        physics.set_ghost_ignore_collisions(ground, body, true);
    ground->user_data.store(tag);
    physics.set_transform_ghost(ground, translation_matrix(wheel->transform.translation()));
    // Each ghost keeps its own exceptions, so the pair is entered from both sides.
    physics.set_ghost_ignore_collisions_ghost(overlap, ground, true);
    physics.set_ghost_ignore_collisions_ghost(ground, overlap, true);
    ghost_ground = ground;

    // This must come after the bodies and the two sensing ghosts exist, because each hit ghost is
    // told to ignore them.
    create_hit_ghosts(physics);

    if (remote)
    {
        // The modes are set before apply_collision_flags, which works out the flags from them. A
        // remote character becomes kinematic, so the simulation does not push it.
        body_mode_kinematic = 1;
        body_mode_walking = 0;
        for (vx_physics_scene_object* body : {capsule_body, second_body})
        {
            physics.set_angular_factor(body, 0.0f);
            physics.set_angular_velocity(body, vx_vec3());
        }
        apply_collision_flags(physics);
    }
    else
    {
        // New bodies walk, whatever mode the bodies they replace were in.
        body_mode_kinematic = 0;
        body_mode_walking = 1;
    }
}

// The order matters. The ragdoll ends first, since that step makes new hit ghosts and still works
// on the capsules. Joints go before the bodies they link, and the hit ghosts come last, which also
// removes the ones just made. Every pointer is nulled, so a second call does nothing.
void c_scene_object_character::destroy_physics(vx_physics_scene& physics)
{
    if (ragdoll_started != 0 || !ragdoll_bones.empty())
        end_ragdoll(physics);
    // The seat is emptied only when it holds this character.
    if (seat != nullptr && seat->occupant == this)
    {
        // The seat's constraint holds one of these bodies, so it has to go while the body still
        // exists.
        if (seat->seat_constraint != nullptr)
            physics.destroy_constraint_fixed(seat->seat_constraint);
        seat->occupant = nullptr;
        seat->seated_peer_id = c_scene_vehicle_component_seat::no_peer;
        seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        seat->seat_constraint = nullptr;
        seat = nullptr;
    }
    for (vx_physics_constraint** joint : {&carry_constraint, &fixed_joint})
    {
        if (*joint != nullptr)
            physics.destroy_constraint_fixed(*joint);
        *joint = nullptr;
    }
    if (ball_joint != nullptr)
        physics.destroy_constraint_ball_socket(ball_joint);
    ball_joint = nullptr;
    for (vx_physics_scene_object** capsule : {&capsule_body, &second_body})
    {
        if (*capsule != nullptr)
            physics.destroy_capsule(static_cast<vx_physics_scene_object_capsule*>(*capsule));
        *capsule = nullptr;
    }
    if (third_body != nullptr)
        physics.destroy_sphere(static_cast<vx_physics_scene_object_sphere*>(third_body));
    third_body = nullptr;
    // Balances the reservation in create_physics; the flag keeps a character that never got bodies
    // from releasing blocks it does not hold.
    if (tick_commands_reserved)
        vx_physics_scene::release_tick_commands(tick_command_blocks);
    tick_commands_reserved = false;
    for (vx_physics_scene_object** ghost : {&ghost_overlap, &ghost_ground})
    {
        if (*ghost != nullptr)
            physics.destroy_ghost(as_ghost(*ghost));
        *ghost = nullptr;
    }
    for (vx_physics_scene_object*& ghost : bone_hit_bodies)
    {
        if (ghost != nullptr)
            physics.destroy_ghost(as_ghost(ghost));
        ghost = nullptr;
    }
    hit_ghosts_placed = 0;
}

// Builds one ghost for each bone that has a shape. A ghost is stored under its bone's index, which
// is how sync_after_physics finds the matching pose later; bones without a shape leave their slot
// null. If the body cannot be posed, no ghosts exist at all.
void c_scene_object_character::create_hit_ghosts(vx_physics_scene& physics)
{
    // A ghost still in a slot goes first, so none is ever lost track of.
    for (vx_physics_scene_object*& ghost : bone_hit_bodies)
    {
        if (ghost != nullptr)
            physics.destroy_ghost(as_ghost(ghost));
        ghost = nullptr;
    }
    hit_ghosts_placed = 0;
    bone_pose posed;
    std::uint32_t count = 0;
    if (!pose_body(*this, posed, count))
        return;
    const c_skinned_mesh_instance& body = part_meshes[part_body].instance;
    const vx_mat4d world = get_world_transform(false, false);
    // The place is remembered so that sync_after_physics can skip the posing while the character
    // has not moved.
    hit_ghosts_world = world;
    hit_ghosts_placed = 1;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const c_skinned_mesh_instance::bone& bone = body.bones().at(i);
        if (!bone.has_shape)
            continue;
        vx_physics_ghost_object* ghost = physics.create_ghost(
            vx_make_owned<btCapsuleShape>(std::max(hit_min_radius, positive_or_zero(bone.shape_radius)),
                                          positive_or_zero(bone.shape_height)),
            hit_group, hit_mask, false);
        bone_hit_bodies[i] = ghost;
        ghost->user_data.store(&owner_tag);
        physics.set_transform_ghost(ghost, bone_capsule_transform(world, posed[i], bone));
        for (vx_physics_scene_object* other : {capsule_body, second_body, third_body})
        {
            // The bodies may be null here, because end_ragdoll also calls this method and does not
            // require them.
            if (other != nullptr)
                physics.set_ghost_ignore_collisions(ghost, other, true);
        }
        for (vx_physics_scene_object* other : {ghost_ground, ghost_overlap})
        {
            if (other != nullptr)
                physics.set_ghost_ignore_collisions_ghost(ghost, as_ghost(other), true);
        }
    }
}

// ---- ragdoll

namespace
{

// The working state of one start_ragdoll call. It holds references to the caller's pose and mesh,
// so it must not be kept after that call.
struct ragdoll_build
{
    vx_physics_scene& physics;
    c_scene_object_character& character;
    const c_skinned_mesh_instance& body;
    const bone_pose& posed;
    std::uint32_t count = 0;
    vx_mat4d world;
    // One bit per bone that already has a body, or is about to get one. It keeps a bone listed
    // under two parents, or in a loop, from being built twice.
    std::uint32_t visited = 0;

    // A bone body at the posed bone, limp and moving at `velocity`.
    vx_physics_scene_object* add_body(std::uint32_t bone_index, const vx_vec3& velocity)
    {
        const c_skinned_mesh_instance::bone& bone = body.bones().at(bone_index);
        const vx_mat4d placed = bone_capsule_transform(world, posed[bone_index], bone);
        auto* capsule = physics.create_capsule(placed.translation(),
                                               std::max(hit_min_radius, positive_or_zero(bone.shape_radius)),
                                               positive_or_zero(bone.shape_height), ragdoll_mass,
                                               ragdoll_group, ragdoll_mask, false, false, axis_y);
        capsule->user_data.store(&character.owner_tag);
        // The capsule was created from a position only; this gives it the bone's rotation as well.
        // The joints are derived from this transform, so it has to be set before they are made.
        physics.set_transform(capsule, placed);
        physics.set_damping(capsule, ragdoll_linear_damping, ragdoll_angular_damping);
        physics.set_deactivation_time(capsule, ragdoll_deactivation_seconds);
        physics.set_sleeping_thresholds(capsule, ragdoll_sleep_linear, ragdoll_sleep_angular);
        physics.set_linear_velocity(capsule, finite_velocity(velocity));
        physics.set_activate(capsule);
        return capsule;
    }

    // The body's rotation carried to the bone's: the inverse of the capsule frame's rotation.
    [[nodiscard]] vx_mat3 local_frame_of(std::uint32_t bone_index) const
    {
        // The transpose of a rotation is its inverse, which is why no general inversion is needed.
        return transposed(body.bones().at(bone_index).shape_transform.to_mat3());
    }
};

// The shaped children of the entry's bone, depth first; each bone once.
void add_ragdoll_bone(ragdoll_build& build, std::uint32_t parent_entry)
{
    // Works through indices and not references, because the push_back further down may move the
    // stored entries while this call and its recursion still need them.
    const auto parent_bone = static_cast<std::uint32_t>(build.character.ragdoll_bones.at(parent_entry).bone);
    for (const std::uint32_t c : build.body.bones().at(parent_bone).children)
    {
        // A child without a shape ends its branch: bones below it get no body either, even if they
        // have shapes of their own.
        if (c >= build.count || (build.visited & (1u << c)) != 0 || !build.body.bones().at(c).has_shape)
            continue;
        build.visited |= 1u << c;
        const c_skinned_mesh_instance::bone& bone = build.body.bones().at(c);
        vx_physics_scene_object* parent_body = build.character.ragdoll_bones.at(parent_entry).body;

        character_ragdoll_bone entry;
        entry.bone = static_cast<std::int32_t>(c);
        entry.parent_body = parent_body;
        entry.body = build.add_body(c, build.character.previous_velocity);
        // Only the rotation is set, so the joint sits at the posed bone's origin.
        vx_mat4d joint_frame;
        joint_frame.set_rotation(bone.joint_frame_1);
        const vx_mat4d joint_world = vx_mat4d::product(
            build.world, vx_mat4d::product(vx_mat4d_from_mat4(build.posed[c]), joint_frame));
        // Both frames are derived from one joint transform in the world, each by the inverse of
        // its own body's transform. The two sides therefore agree at the start and the joint does
        // not jerk the bodies together.
        entry.joint = build.physics.create_constraint_cone_twist(
            parent_body, entry.body, vx_mat4d::product(parent_body->transform.inverse(), joint_world),
            vx_mat4d::product(entry.body->transform.inverse(), joint_world));
        // Both swing axes share one limit, and the twist is passed doubled: a twist_limit of 0.3
        // arrives as 0.6.
        build.physics.set_constraint_cone_twist_limits(entry.joint, bone.swing_limit, bone.swing_limit,
                                                       2.0f * bone.twist_limit, ragdoll_joint_softness,
                                                       ragdoll_joint_bias);
        build.physics.set_constraint_cone_twist_damping(entry.joint, ragdoll_joint_damping);
        entry.local_frame = build.local_frame_of(c);
        build.character.ragdoll_bones.push_back(entry);
        // The entry just added is the last one, so its index is size - 1. Its whole branch is
        // finished before the next sibling begins.
        add_ragdoll_bone(build, build.character.ragdoll_bones.size() - 1);
    }
}

} // namespace

// The ragdoll's flags and modes: limp bodies are kinematic, a standing one walks; either way the
// capsules stop turning.
void c_scene_object_character::set_limp(vx_physics_scene& physics, bool limp)
{
    // The two modes are exact opposites here and must be stored before apply_collision_flags reads
    // them at the end.
    ragdoll_started = limp ? 1 : 0;
    body_mode_kinematic = limp ? 1 : 0;
    body_mode_walking = limp ? 0 : 1;
    for (vx_physics_scene_object* body : {capsule_body, second_body})
    {
        if (body == nullptr)
            continue;
        physics.set_angular_factor(body, 0.0f);
        physics.set_angular_velocity(body, vx_vec3());
    }
    apply_collision_flags(physics);
}

// Replaces the hit ghosts with a tree of jointed bodies that starts at bone 0. A ragdoll already
// running is ended first, which brings hit ghosts back; the loop after it removes them again.
void c_scene_object_character::start_ragdoll(vx_physics_scene& physics)
{
    end_ragdoll(physics);
    for (vx_physics_scene_object*& ghost : bone_hit_bodies)
    {
        if (ghost != nullptr)
            physics.destroy_ghost(as_ghost(ghost));
        ghost = nullptr;
    }
    hit_ghosts_placed = 0;
    // This happens before the pose is tried, so a character whose body cannot be posed still goes
    // limp, only without bone bodies. That is why end_ragdoll tests the flag as well as the list.
    set_limp(physics, true);

    bone_pose posed;
    std::uint32_t count = 0;
    if (!pose_body(*this, posed, count))
        return;
    const c_skinned_mesh_instance& body = part_meshes[part_body].instance;
    // Everything hangs from bone 0, so without a shape there no tree can be built.
    if (!body.bones().at(0).has_shape)
        return;
    // The final 1 sets bit 0 of the visited mask: the root's body is made below and must not be
    // made again as somebody's child.
    ragdoll_build build{physics, *this, body, posed, count, get_world_transform(false, false), 1};
    character_ragdoll_bone root;
    root.bone = 0;
    root.body = build.add_body(0, velocity);
    root.local_frame = build.local_frame_of(0);
    ragdoll_bones.push_back(root);
    add_ragdoll_bone(build, 0);
}

void c_scene_object_character::end_ragdoll(vx_physics_scene& physics)
{
    // Nothing to end without a start: no ghosts are made twice.
    if (ragdoll_started == 0 && ragdoll_bones.empty())
        return;
    create_hit_ghosts(physics);
    // All joints go in a first pass, because each one links the bodies of two entries and neither
    // may be gone before it.
    for (character_ragdoll_bone& entry : ragdoll_bones)
    {
        if (entry.joint != nullptr)
            physics.destroy_constraint_cone_twist(entry.joint);
        entry.joint = nullptr;
    }
    for (character_ragdoll_bone& entry : ragdoll_bones)
    {
        if (entry.body != nullptr)
            physics.destroy_capsule(static_cast<vx_physics_scene_object_capsule*>(entry.body));
        entry.body = nullptr;
    }
    ragdoll_bones.destroy();
    // Comes last, as it puts the character back to walking; a caller that wants another mode has
    // to set it afterwards.
    set_limp(physics, false);
}

// ---- modes

void c_scene_object_character::apply_collision_flags(vx_physics_scene& physics)
{
    // The starting values are those of a standing walker: the tall capsule and the wheel respond
    // to contacts, the lower capsule does not. The kinematic mode takes precedence over
    // everything, then the passive mode, then crouching.
    std::int32_t capsule = flags_none;
    std::int32_t lower = flags_no_response;
    std::int32_t wheel = flags_none;
    if (body_mode_kinematic != 0)
    {
        capsule = lower = wheel = flags_kinematic_no_response;
    }
    else if (body_mode_walking == 0)
    {
        capsule = lower = wheel = flags_no_response;
    }
    else if (is_crouched != 0 || submersion > 0.0f)
    {
        // Crouched, or in any water, the two capsules swap roles: the low one responds and the
        // tall one lets things through, so the character fits under lower obstacles. The wheel
        // keeps responding.
        capsule = flags_no_response;
        lower = flags_none;
    }
    if (capsule_body != nullptr)
        physics.set_collision_flags(capsule_body, capsule);
    if (second_body != nullptr)
        physics.set_collision_flags(second_body, lower);
    if (third_body != nullptr)
        physics.set_collision_flags(third_body, wheel);
}

// Switches between walking and passive. Either way the kinematic mode is left, so a caller cannot
// use this to keep a remote character kinematic. Passive bodies become light, 2.5 for the capsule
// and next to nothing for the others, against 50 in total when walking.
void c_scene_object_character::set_body_mode(vx_physics_scene& physics, bool walking)
{
    body_mode_kinematic = 0;
    body_mode_walking = walking ? 1 : 0;
    const float capsule_mass = walking ? walking_capsule_mass : passive_capsule_mass;
    const float lower_mass = walking ? walking_lower_mass : passive_small_mass;
    const float wheel_mass = walking ? walking_wheel_mass : passive_small_mass;
    if (capsule_body != nullptr)
        physics.set_mass(capsule_body, capsule_mass);
    if (second_body != nullptr)
        physics.set_mass(second_body, lower_mass);
    if (third_body != nullptr)
        physics.set_mass(third_body, wheel_mass);
    if (walking)
    {
        for (vx_physics_scene_object* body : {capsule_body, second_body})
        {
            if (body == nullptr)
                continue;
            physics.set_angular_factor(body, 0.0f);
            physics.set_angular_velocity(body, vx_vec3());
        }
    }
    apply_collision_flags(physics);
}

// ---- moves

void c_scene_object_character::move_to(vx_physics_scene& physics, const vx_vec3d& position)
{
    if (!finite_position(position))
        return;
    // Only the translation changes and the rotation is kept. This is stored even when there are no
    // bodies, so create_physics can later build them at the right place.
    transform.set_translation(position);
    if (capsule_body != nullptr)
    {
        physics.set_transform(capsule_body, transform);
        if (second_body != nullptr)
            physics.set_transform(second_body, dropped(transform, lower_capsule_drop));
        // The same 0.69 at which the ball joint holds the wheel, so the move does not strain the
        // joint.
        if (third_body != nullptr)
            physics.set_transform(third_body, dropped(transform, wheel_drop + contact_sink));
        if (ghost_overlap != nullptr)
            physics.set_transform_ghost(as_ghost(ghost_overlap), transform);
        if (ghost_ground != nullptr && third_body != nullptr)
            physics.set_transform_ghost(as_ghost(ghost_ground), ground_ghost_transform(*third_body, 2.0));
    }
    // The rest applies only to a limp character that is held by one of its bones and is not the
    // local player.
    if (ragdoll_bones.empty() || is_local_player != 0 || held_bone_index < 0 ||
        static_cast<std::uint32_t>(held_bone_index) >= ragdoll_bones.size())
        return;
    const vx_physics_scene_object* held = ragdoll_bones.at(static_cast<std::uint32_t>(held_bone_index)).body;
    if (held == nullptr)
        return;
    vx_vec3d d = position - held->transform.translation();
    // The slack of 0.8 is taken off the height difference towards zero: 1.0 becomes 0.2, -1.0
    // becomes -0.2 and 0.5 becomes 0, so small differences in height do not lift or lower the
    // ragdoll.
    d.y = d.y > 0.0 ? std::max(0.0, d.y - held_vertical_slack) : std::min(0.0, d.y + held_vertical_slack);
    if (!finite_position(d) || !(d.x * d.x + d.y * d.y + d.z * d.z > held_min_move_squared))
        return;
    // Every bone body is shifted by the same amount, so their relative places, and with them the
    // joints, stay as they were.
    for (character_ragdoll_bone& entry : ragdoll_bones)
    {
        if (entry.body == nullptr)
            continue;
        vx_mat4d moved = entry.body->transform;
        moved.set_translation(moved.translation() + d);
        physics.set_transform(entry.body, moved);
    }
}

void c_scene_object_character::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    // Checked here as well as in move_to, since a refused position must not stop the character's
    // motion either.
    if (!finite_position(position))
        return;
    move_to(physics, position);
    stop_motion(physics);
}

void c_scene_object_character::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    for (const float v : rotation.m)
    {
        if (!std::isfinite(v))
            return;
    }
    transform.set_rotation(rotation);
    if (capsule_body != nullptr)
        physics.set_transform(capsule_body, transform);
    // The lower capsule hangs along the character's own Y axis, so a rotation also changes where
    // it has to be.
    if (second_body != nullptr)
        physics.set_transform(second_body, dropped(transform, lower_capsule_drop));
}

void c_scene_object_character::set_transform(vx_physics_scene& physics, const vx_mat4d& m)
{
    // An unchanged transform queues no commands. Unlike set_position, this keeps the character's
    // velocity.
    if (!transform_is_finite(m) || !m.differs(transform))
        return;
    move_to(physics, m.translation());
    set_rotation(physics, m.to_mat3());
}

void c_scene_object_character::stop_motion(vx_physics_scene& physics)
{
    for (vx_physics_scene_object* body : {capsule_body, third_body, second_body})
    {
        if (body == nullptr)
            continue;
        physics.set_linear_velocity(body, vx_vec3());
        physics.set_angular_velocity(body, vx_vec3());
    }
    // The stored velocities are cleared with those of the bodies because start_ragdoll takes its
    // starting speed from them; a ragdoll begun right after a teleport thus starts at rest.
    previous_velocity = vx_vec3();
    velocity = vx_vec3();
}

// Runs after the simulation step: the capsule's result becomes the character's transform, and then
// the ghosts are brought along. The capsule leads, so the ghosts must not be placed before it has
// been read.
void c_scene_object_character::sync_after_physics(vx_physics_scene& physics)
{
    if (capsule_body == nullptr)
        return;
    // If the simulation yields numbers that are not finite, the character keeps its last good
    // transform.
    if (transform_is_finite(capsule_body->transform))
        transform = capsule_body->transform;
    if (ghost_overlap != nullptr)
        place_ghost(physics, ghost_overlap, transform);
    if (ghost_ground != nullptr && third_body != nullptr)
        place_ghost(physics, ghost_ground, ground_ghost_transform(*third_body, 1.0));
    // The hit ghosts follow only when the character moved since they were placed: a crowd at rest
    // costs no pose.
    const vx_mat4d world = get_world_transform(false, false);
    if (hit_ghosts_placed != 0 && same_place(world, hit_ghosts_world))
        return;
    // Without any hit ghost, as while limp, the costly posing below would serve nothing.
    if (std::ranges::all_of(bone_hit_bodies,
                            [](const vx_physics_scene_object* ghost) { return ghost == nullptr; }))
        return;
    bone_pose posed;
    std::uint32_t count = 0;
    if (!pose_body(*this, posed, count))
        return;
    const c_skinned_mesh_instance& body = part_meshes[part_body].instance;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (bone_hit_bodies[i] != nullptr)
            place_ghost(physics, bone_hit_bodies[i],
                        bone_capsule_transform(world, posed[i], body.bones().at(i)));
    }
    // Recorded only after the pose succeeded, so a failed one is tried again on the next call.
    hit_ghosts_world = world;
    hit_ghosts_placed = 1;
}

void c_scene_object_character::begin_drop_carried(vx_physics_scene& physics, const vx_vec3& offset)
{
    c_scene_object_character* carried = carried_object != nullptr ? carried_object->as_character() : nullptr;
    if (carried == nullptr)
        return;
    drop_countdown = drop_ticks;
    drop_pending = 1;
    // Half of the requested offset is used: one of (0, 0, 1) is stored as (0, 0, 0.5). The carry
    // constraint below then gets the same value.
    drop_offset = finite_velocity(offset) * 0.5f;
    // The carried character's capsule responds to contacts again from the start of the drop, not
    // from its end.
    if (carried->capsule_body != nullptr)
        physics.set_collision_flags(carried->capsule_body, flags_none);
    // The countdown must be set before this line reads it: 6 + 10 = 16, so the cooldown outlasts
    // the drop by ten.
    carried->impact_damage_cooldown = drop_countdown + drop_cooldown_extra;
    if (carry_constraint != nullptr)
        physics.set_constraint_fixed_frames(
            carry_constraint, translation_matrix(vx_vec3d(drop_offset.x, drop_offset.y, drop_offset.z)),
            vx_mat4d());
}

// ---- binding to players

void character_physics_rebind(vx_physics_scene& physics, c_object_record& record, bool remote)
{
    if (!record.live_object)
        return;
    c_scene_object_character* character = record.live_object->as_character();
    if (character == nullptr)
        return;
    // A character left behind starts from where its record last was.
    if (!remote)
        character->move_to(physics, record.transform.translation());
    // Comes after the move, because create_physics places the new bodies at the character's
    // current transform.
    character->create_physics(physics, remote);
}

void character_physics_release(vx_physics_scene& physics, c_object_record& record)
{
    if (!record.live_object)
        return;
    if (c_scene_object_character* character = record.live_object->as_character())
        character->destroy_physics(physics);
}

// A character owns many objects, so it is recognised by the tag they all carry, ragdoll bodies and
// hit ghosts included. Any other object has a single body, which is compared directly.
bool character_owns_physics_object(const c_object_record& record, const vx_physics_scene_object& object)
{
    if (!record.live_object)
        return false;
    const void* owner = object.user_data.load();
    if (const c_scene_object_character* character = record.live_object->as_character())
        return owner != nullptr && owner == &character->owner_tag;
    return static_cast<const vx_physics_scene_object*>(record.live_object->physics_object) == &object;
}

void character_set_limp(vx_physics_scene& physics, c_scene_object_character& character, bool limp)
{
    // Asking for the present state does nothing, so a running ragdoll is not rebuilt and a
    // standing character keeps its mode.
    if (limp == (character.ragdoll_started != 0))
        return;
    if (limp)
    {
        character.start_ragdoll(physics);
        return;
    }
    character.end_ragdoll(physics);
    if (character.char_type == 0 && character.is_local_player == 0 &&
        character.char_network_peer_id != c_scene_object_character::no_peer)
    {
        // end_ragdoll has just set the character walking, so the kinematic mode has to be restored
        // after it for one that has a peer but is not the local player. The flags are then applied
        // once more from the new modes.
        character.body_mode_kinematic = 1;
        character.body_mode_walking = 0;
        character.apply_collision_flags(physics);
    }
}
