#pragma once
// c_scene_object_creature: the live object of a creature record, as far as seats, carrying and
// spawning need it: its kind and size, its bodies (a body capsule along the kind's axis, two
// foot spheres and a ground-sensing ghost), its collision mode, its attachment links and the
// animation set its tick updates. It has no behaviour of its own yet.
//
// Bodies and joints change only through the physics scene's queued commands, on the update
// thread.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/creature_animation_set.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>
#include <optional>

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

// The creature's behaviour states that the logic sets or reads (the AI sets 1, 2 and 8 too).
enum e_creature_behaviour : std::int32_t
{
    creature_behaviour_idle = 0,
    creature_behaviour_fetching = 3,
    creature_behaviour_following = 4,
    creature_behaviour_adopting = 5,
    creature_behaviour_fleeing = 6,
    creature_behaviour_hurt = 7,
    creature_behaviour_after_kill = 9,
    creature_behaviour_attacking = 10,
};

// One point of the trail a creature keeps of the owner it follows. Points on a vehicle body keep
// their place in the body's frame and get their world position from it every tick.
enum e_creature_trail_kind : std::int32_t
{
    creature_trail_ground = 0,
    creature_trail_jump = 1,
    creature_trail_body = 2,
    creature_trail_jump_on_body = 3,
};

struct creature_trail_point
{
    std::int32_t kind = creature_trail_ground;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    vx_vec3d local_position;
    vx_vec3d world_position;
};

// The vehicle component a creature is linked to (its seat's), for the radiation query.
struct creature_linked_component
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    std::int32_t component_index = -1;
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
    // The neck, head and jaw bones of the kind's own mesh, found when it goes live (0 when the mesh
    // has no bone of that name).
    std::uint32_t neck_bone = 0;
    std::uint32_t head_bone = 0;
    std::uint32_t jaw_bone = 0;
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

    // The owner trail keeps at most this many points; the oldest goes first.
    static constexpr std::uint32_t owner_trail_limit = 256;

    // A new state: the old one becomes the previous state; the timer, the path and its counters
    // are cleared.
    void set_behaviour_state(std::int32_t state);
    // Appends a point, dropping the oldest beyond owner_trail_limit.
    void append_owner_trail_point(const creature_trail_point& point);

    std::int32_t previous_behaviour_state = 0;
    std::int32_t state_timer = 0;
    std::int32_t state_counter = 0;
    // The path's points and the index of the one it heads for.
    vx_ring_array<vx_vec3d> path;
    std::int32_t path_head = 0;
    std::int32_t hunt_counter = 0;
    vx_vec3d target_point;
    // Ids (-1 none) and the objects they resolve to each tick (null when absent).
    std::int32_t owner_id = -1;
    c_scene_object_character* owner_character = nullptr;
    c_scene_object_creature* owner_creature = nullptr;
    std::int32_t fetch_target_id = -1;
    c_scene_object* fetch_object = nullptr;
    std::int32_t look_target_id = -1;
    c_object_record* look_record = nullptr;
    vx_vec3d look_point;
    // The vital step's per-tick inputs, cleared after each step.
    float health_rate = 0.0f;
    float damage_rate = 0.0f;
    float damage_amount = 0.0f;
    std::int32_t impact_cooldown = 0;
    // Flips at every hunting ray: the eyes and the record position take turns.
    bool ray_toggle = false;
    // The mouth in the creature's frame.
    vx_mat4 mouth_transform;
    // A water surface height that replaces the ocean's (pools, tanks).
    std::optional<double> water_surface_override;
    creature_linked_component linked_component;
    vx_vec3 previous_velocity;
    std::int32_t hurt_sound_cooldown = 0;
    vx_ring_array<creature_trail_point> owner_trail;

private:
    // Feet and ghost at their places below the body for the creature's transform.
    void place_bodies(vx_physics_scene& physics);

    e_creature_type m_kind;
    const c_creature_definition* m_definition = nullptr;
    float m_size = 1.0f;
};
