#pragma once
// c_scene_object_creature: the live object of a creature record, as far as seats, carrying and
// spawning need it: its kind and size, its bodies (a body capsule along the kind's axis, two
// foot spheres and a ground-sensing ghost), its collision mode, its attachment links and the
// animation set its tick updates. It has no behaviour of its own yet.
//
// Bodies and joints change only through the physics scene's queued commands, on the update
// thread.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/creature_animation_set.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>

class c_object_record;
class c_scene_object_character;
class c_scene_vehicle_component_seat;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
struct c_creature_definition;

// What the creature goes after: the current and previous target kinds, the target's index and
// the things it points at, with their counters and path.
struct creature_behaviour_target
{
    std::int32_t target = 0;
    std::int32_t previous_target = 0;
    std::int32_t target_index = -1;
    c_scene_object* target_object = nullptr;
    c_object_record* target_record = nullptr;
    std::int32_t target_ticks = 0;
    std::int32_t lost_ticks = 0;
    vx_ring_array<vx_vec3d> path;

    // The current target becomes the previous one; everything else is cleared.
    void reset();
};

class c_scene_object_creature final : public c_scene_object
{
public:
    // A creature kind, 0 to 104 (creature_kind.h).
    enum e_creature_type : std::int32_t
    {
    };

    // Collision-mode bit for the passive masses (seated, carried).
    static constexpr std::int32_t collision_mode_passive = 4;
    static constexpr std::int32_t collision_flag_kinematic = 2;
    static constexpr std::int32_t collision_flag_remote = 2048;

    // construct: the kind's definition (the empty one outside 0 to 104) and the size, the spawn
    // size times the kind's scale, at the transform.
    c_scene_object_creature(c_object_record* owner, const vx_mat4d& transform, e_creature_type kind,
                            float scale, std::uint32_t object_id);
    ~c_scene_object_creature() override;

    c_scene_object_creature* as_creature() override { return this; }
    // The transform and the bodies; a position that is not finite changes nothing.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // The body capsule, the two feet (held to it by fixed joints) and the ground ghost. Nothing
    // when it has bodies already.
    void create_physics(vx_physics_scene& physics);
    // Harmless when there is nothing.
    void destroy_physics(vx_physics_scene& physics);
    // The transform from the main body, when finite.
    void sync_after_physics();
    // Stores the mode; zero angular factor and velocity for the three bodies; the main body's
    // flags are the mode plus (when neither carried nor seated) 2 when kinematic and 2048 away
    // from the authority, the others' the mode; masses by bit 2 of the mode.
    void collision_mode(vx_physics_scene& physics, std::int32_t mode);
    // Zero velocities on the main body and in the stored motion values.
    void stop_motion(vx_physics_scene& physics);
    // Only the animation set, from the creature's state.
    void tick();

    [[nodiscard]] e_creature_type kind() const { return m_kind; }
    [[nodiscard]] const c_creature_definition& definition() const { return *m_definition; }
    [[nodiscard]] float size() const { return m_size; }
    // The kind's mass times the size.
    [[nodiscard]] float body_mass() const;

    c_object_record* owner_record = nullptr;
    std::uint32_t object_id = 0;
    c_scene_vehicle_component_seat* seat = nullptr;
    c_scene_object_character* carrier = nullptr;
    c_scene_object* held_object = nullptr;
    vx_physics_constraint* hold_constraint = nullptr;
    // The seat's fixed joint is the seat's (seat_constraint).
    vx_physics_scene_object* main_body = nullptr;
    vx_physics_scene_object* second_body = nullptr;
    vx_physics_scene_object* third_body = nullptr;
    vx_physics_scene_object* ghost = nullptr;
    std::array<vx_physics_constraint*, 2> foot_joints{};
    std::int32_t damage_cooldown = 0;
    // The jaw bone's matrix in the creature's frame: the identity until creatures are posed.
    vx_mat4d mouth_bone;
    std::uint8_t is_kinematic = 0;
    std::uint8_t is_alive = 1;
    std::uint8_t is_on_ground = 0;
    std::int32_t collision_mode_value = 0;
    // Stored motion: velocity and speed of the last tick.
    vx_vec3 velocity;
    vx_vec3 angular_velocity;
    float speed = 0.0f;
    float submersion = 0.0f;
    // Behaviour state (8: happy) and target.
    std::int32_t behaviour_state = 0;
    creature_behaviour_target behaviour;
    c_creature_animation_set animation;

private:
    // Feet and ghost at their places below the body for the creature's transform.
    void place_bodies(vx_physics_scene& physics);

    e_creature_type m_kind;
    const c_creature_definition* m_definition = nullptr;
    float m_size = 1.0f;
};
