#pragma once
// c_scene_object_creature: the live object of a creature record. It stands on a capsule body rolled
// along by two sphere legs on ball joints and watched by a ground sensor; it is dynamic on the
// authority and kinematic on clients, held, seated or limp (a ragdoll) when it must be. Its tick
// (c_scene_object_creature_tick.cpp) runs its behaviour states, steering, bites and water.
//
// Bodies and joints change only through the physics scene's queued commands, on the update
// thread; sync_from_body runs after the physics step has finished.

#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/c_ragdoll.h"
#include "world/characters/creature_animation_set.h"
#include "world/characters/creatures/creature_definition_values.h"
#include "world/characters/creatures/creature_sea_sample.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>
#include <optional>

class c_object_record;
class c_scene_object_character;
class c_scene_vehicle_component_seat;
class vx_physics_constraint;
class vx_physics_ghost_object;
class vx_physics_scene;
class vx_physics_scene_object;
struct c_creature_definition;
struct creature_tick_context;

// The behaviour states. Values outside 0 to 10 behave as idle.
enum e_creature_state : std::uint32_t
{
    creature_state_idle = 0,
    creature_state_wander = 1,
    creature_state_go_to_target = 2,
    creature_state_fetch = 3,
    creature_state_follow_target = 4,
    creature_state_greet = 5,
    creature_state_flee = 6,
    creature_state_panic = 7,
    creature_state_petted = 8,
    creature_state_alert = 9,
    creature_state_attack = 10,
};
inline constexpr std::uint32_t creature_state_count = 11;

// Trail node types: 0 and 2 ordinary points, 1 and 3 jump points. Points on a vehicle body (2, 3)
// keep their place in the body's frame and get their world position from it every tick.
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

// What every physics object of a creature points back to. The first three words read as the
// contact code's object owner (kind, object id, definition flags).
struct creature_physics_user
{
    static constexpr std::int32_t kind_creature = 12;
    std::int32_t kind = kind_creature;
    std::int32_t id_a = 0;
    std::uint32_t id_b = 0;
    c_object_record* owner = nullptr;
};

class c_scene_object_creature final : public c_scene_object
{
public:
    // A creature kind, 0 to 104 (creature_kind.h).
    enum e_creature_type : std::int32_t
    {
    };

    // Physics mode bit: no contact response (seated, limp).
    static constexpr std::uint32_t physics_mode_passive = 4;
    static constexpr std::int32_t collision_flag_kinematic = 2;
    static constexpr std::int32_t collision_flag_remote = 2048;
    static constexpr std::int32_t body_group = 2368;
    static constexpr std::int32_t sensor_group = 576;
    static constexpr std::int32_t authority_mask = 223;
    static constexpr std::int32_t ragdoll_group = 1088;
    static constexpr std::uint32_t bone_matrix_count = 32;
    // The trail keeps at most this many nodes; the oldest goes first.
    static constexpr std::uint32_t trail_limit = 256;

    // construct: the kind's definition (the empty one outside 0 to 104), the size (spawn size times
    // the kind's scale), the transform, and the timers drawn from the object id.
    c_scene_object_creature(c_object_record* record, const vx_mat4d& transform, e_creature_type kind,
                            float spawn_size, std::uint32_t object_id);
    ~c_scene_object_creature() override;

    c_scene_object_creature* as_creature() override { return this; }
    // teleport, then stop; a position that is not finite changes nothing.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    // The rotation of the transform, then the body's transform.
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // Body, legs on ball joints and the ground sensor; set_physics_mode(0). Replaces old bodies.
    void create_body(vx_physics_scene& physics, bool authority);
    // Ragdoll, seat joint, joints, sensor, drag joint, body, legs; harmless when nothing exists.
    void destroy_body(vx_physics_scene& physics);
    void set_physics_mode(vx_physics_scene& physics, std::uint32_t mode, bool authority);
    void teleport(vx_physics_scene& physics, const vx_vec3d& position, bool authority);
    void stop(vx_physics_scene& physics);
    // After each physics step: the transform from the body when finite, else back to the last
    // finite transform (stopped, one rate-limited line).
    void sync_from_body(vx_physics_scene& physics, bool authority);
    // Drawing only (never on a headless server). The blended pose of the animation slots into
    // bone_matrices (local matrices): looking turns the neck and then the head by half the head's
    // yaw and pitch; a dragging creature's jaw is closed. A mesh of more than 32 bones poses nothing.
    void compute_pose();
    void compute_pose(const c_skinned_mesh_instance& mesh);
    // The first slot's clip at frame 0, blended with itself, into bone_matrices.
    void compute_rest_pose();
    void compute_rest_pose(const c_skinned_mesh_instance& mesh);
    // The head's and jaw's world bone matrices of bone_matrices into head_matrix and jaw_matrix,
    // their translations scaled by size; a bone index 0 (none) keeps its matrix.
    void capture_head_jaw();
    void capture_head_jaw(const c_skinned_mesh_instance& mesh);
    // Where the creature is drawn (and carried): at the carrier's hand, on its seat or by its
    // mesh offset.
    void get_world_transform(vx_mat4d& out) const;
    [[nodiscard]] bool has_flag(std::uint32_t mask) const;

    // ---- behaviour (c_scene_object_creature_tick.cpp)
    void tick(const creature_tick_context& context);
    // Authority only: idle clears the target, alert and attack set agitation, then reset.
    void set_state_from_request(const creature_tick_context& context, std::uint32_t new_state);
    void set_target_id(std::int32_t id);
    void play_alarm_sound(const creature_tick_context& context);
    // The idle sound's roll: one in chance + 1, then a variant.
    void play_idle_sound(const creature_tick_context& context, std::uint32_t chance);
    // A new splash at `at` (its last one released), with bubbles when `u` is above `bubbles_above`.
    void splash_now(const creature_tick_context& context, const vx_vec3d& at, float u, float bubbles_above);
    // previous_state = state, state = S, timers, trail and ticks_at_node cleared.
    void reset_state(std::uint32_t new_state);
    // target_id -1, target pointers null, agitation 0.
    void clear_target();
    // The creature generator: one step, 0 to 32767.
    std::uint32_t next_random();
    [[nodiscard]] float unit_random() { return static_cast<float>(next_random()) / 32767.0f; }
    // Appends a node, dropping the oldest beyond trail_limit.
    void append_trail_point(const creature_trail_point& point);
    // The kind's values under their creature names.
    [[nodiscard]] creature_definition_values values() const
    {
        return creature_definition_values_of(*definition);
    }
    // The kind's mass times the size.
    [[nodiscard]] float body_mass() const;
    [[nodiscard]] bool carried_or_seated() const { return carrier != nullptr || seat != nullptr; }

    e_creature_type kind;
    float size = 1.0f;
    const c_creature_definition* definition = nullptr;
    c_object_record* record = nullptr;
    std::uint32_t object_id = 0;
    vx_physics_scene_object* body = nullptr;
    vx_physics_scene_object* front_leg = nullptr;
    vx_physics_scene_object* back_leg = nullptr;
    vx_physics_constraint* front_joint = nullptr;
    vx_physics_constraint* back_joint = nullptr;
    vx_physics_ghost_object* ground_sensor = nullptr;
    creature_physics_user physics_user;
    // The motion-state track's transform and ground contact (the authority's broadcast reads them).
    vx_mat4d track_transform;
    vx_mat4d last_finite_transform;
    vx_physics_constraint* drag_joint = nullptr;
    c_scene_object* dragged_object = nullptr;
    c_ragdoll ragdoll;
    bool ragdoll_active = false;
    std::uint32_t physics_mode = 0;
    vx_vec3 previous_velocity;
    vx_vec3 velocity;
    bool in_vehicle_water = false;
    std::uint32_t water_vehicle_id = 0;
    std::uint32_t water_body_id = 0;
    std::uint32_t water_compartment = 0;
    float vehicle_water_height = 0.0f;
    std::uint32_t state = creature_state_idle;
    std::uint32_t previous_state = creature_state_idle;
    std::uint32_t random_seed = 0;
    std::int32_t attack_ticks = 0;
    vx_vec3d move_target;
    std::int32_t agitation = 0;
    bool alive = true;
    bool on_ground = false;
    std::uint32_t ground_id_a = 0;
    std::uint32_t ground_id_b = 0;
    const void* ground_owner = nullptr;
    vx_vec3 ground_local_position;
    float speed = 0.0f;
    std::uint32_t state_ticks = 0;
    vx_ring_array<creature_trail_point> trail;
    std::uint32_t ticks_at_node = 0;
    c_scene_vehicle_component_seat* seat = nullptr;
    c_scene_object_character* carrier = nullptr;
    std::int32_t target_id = -1;
    c_scene_object_character* target_character = nullptr;
    c_scene_object_creature* target_creature = nullptr;
    std::int32_t fetch_id = -1;
    c_scene_object* fetch_object = nullptr;
    std::int32_t look_id = -1;
    c_object_record* look_object = nullptr;
    // The animation slots (their current and previous clip and blend).
    c_creature_animation_set animations;
    std::array<vx_mat4, bone_matrix_count> bone_matrices{};
    // Identity until a pose is computed (never on a headless server).
    vx_mat4 head_matrix;
    vx_mat4 jaw_matrix;
    bool looking = false;
    std::uint32_t look_ticks = 0;
    vx_vec3d look_anchor;
    vx_vec3d look_point;
    vx_vec3 look_direction;
    float head_yaw = 0.0f;
    float head_pitch = 0.0f;
    // Bone indices of the kind's mesh (0: none, ignored).
    std::uint32_t neck_bone = 0;
    std::uint32_t head_bone = 0;
    std::uint32_t jaw_bone = 0;
    std::int32_t sound_cooldown = 0;
    float submersion = 0.0f;
    float surface_height = 0.0f;
    // The sea under it, taken ahead of a pass over many creatures (creature_sea_samples).
    creature_sea_sample sea_sample;
    std::uint32_t ticks_dry = 0;
    std::uint32_t ticks_wet = 0;
    // The current splash of the scene's water effects (not owned); released by the tick.
    water_effect_handle water_effect;

    // ---- the perception's and the carrying code's own
    std::int32_t damage_cooldown = 0;
    // The vital step's per-tick inputs, cleared after each step.
    float health_rate = 0.0f;
    float damage_rate = 0.0f;
    float damage_amount = 0.0f;
    std::int32_t impact_cooldown = 0;
    // Flips at every hunting ray: the eyes and the record position take turns.
    bool ray_toggle = false;
    // A water surface height that replaces the ocean's (pools, tanks).
    std::optional<double> water_surface_override;
    creature_linked_component linked_component;
    std::int32_t hurt_sound_cooldown = 0;

    // Set when the perception or a whistle sent this tick's 166: the behaviour step sends none and
    // keeps its own reason for the next tick (one 166 a tick at most).
    bool state_sent = false;
    bool sync_requested = false;
    // The pass and slot of the record of a tick made ahead of the upkeep loop (creature_apart_ticks).
    std::uint64_t apart_pass = 0;
    std::uint32_t apart_slot = 0;

private:
    // Tick step 1: revived (ragdoll gone, mode 0) or died (ragdoll from the current pose, mode 4).
    void switch_alive(vx_physics_scene& physics);
    // Tick step 2: the body follows the first ragdoll bone within its band.
    void follow_ragdoll(vx_physics_scene& physics);
    [[nodiscard]] float positive_mass() const { return body_mass() > 0.0f ? body_mass() : 1.0f; }
    // The ground sensor below the body for the creature's transform.
    void place_sensor(vx_physics_scene& physics);

    // The role the bodies were made for.
    bool m_authority = true;
};

// The drag joint's frame in the creature: the jaw moved by the mesh offset and back and down from
// the jaw tip (the identity jaw on a headless server).
[[nodiscard]] vx_mat4d creature_jaw_frame(const c_scene_object_creature& creature);
