#pragma once
// character_logic_state: what the game logic keeps on a live character beyond the members of
// the character object, until the character simulation takes it over. The inventory is the real
// one.

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/c_character_inventory.h"
#include "world/characters/c_trail_point.h"
#include "world/characters/character_input_record.h"

#include <array>
#include <cstdint>
#include <optional>

class vx_physics_scene_object;

inline constexpr std::int32_t character_movement_in_water = 6;

// Locomotion classes: 0 still; on land 1 slow, 2 walking, 3 running; in the water 2 when moving.
inline constexpr std::int32_t locomotion_still = 0;
inline constexpr std::int32_t locomotion_slow = 1;
inline constexpr std::int32_t locomotion_walking = 2;
inline constexpr std::int32_t locomotion_running = 3;

// Most trail points a follower keeps; a leader that gets further ahead loses it.
inline constexpr std::uint32_t character_trail_capacity = 1024;

struct character_logic_state
{
    std::uint32_t object_id = 0;
    bool is_ai_controlled = false;
    vx_vec3d eye_position;
    c_character_inventory inventory;

    // ---- attachment
    // The seat also holds another occupant.
    bool seat_has_occupant = false;
    bool seat_has_trim = false;
    std::int32_t seat_view_kind = 0;
    // Held by a physics attachment (not a seat).
    bool is_physics_attached = false;
    // The attachment must be made again in the physics scene.
    bool is_physics_attach_pending = false;
    bool is_visual_rebuild_pending = false;
    // The rotation of the transform the character is attached to.
    vx_mat3 parent_rotation;

    // ---- movement and view
    std::int32_t movement_state = 0;
    float speed_squared = 0.0f;
    bool is_third_person = false;
    bool is_first_person = false;
    // Set by the character's own simulation; keeps the raise target at 1 while walking.
    bool is_stance_raised = false;
    float look_yaw = 0.0f;
    float look_pitch = 0.0f;
    float head_turn_limit = 0.0f;

    // ---- held item
    std::array<float, 3> sway{};
    std::array<std::int32_t, 2> equipment_timers{};
    vx_mat3 aim_rotation;
    vx_mat3 previous_aim_rotation;
    // The handheld equipment's loaded amount; reload_blend is its equipment animation blend.
    std::uint32_t handheld_loaded_amount = 0;
    c_math_blend_value<float> reload_blend{0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power};
    c_math_blend_value<float> grip_blend{0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power};
    c_math_blend_value<float> raise_blend{0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power};
    c_math_blend_value<float> first_person_blend{0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power};
    std::int32_t hold_pose_kind = 0;
    std::array<vx_vec3, 3> hold_offsets{};
    std::int32_t animation_tick = 0;

    // ---- presentation notices
    bool is_photo_mode = false;
    // The look angles the view asks for.
    float target_look_yaw = 0.0f;
    float target_look_pitch = 0.0f;
    std::uint8_t third_person_view = 0;
    // The record's large-item flag: given equipment goes to slot 0.
    bool has_large_item = false;

    // ---- who simulates it, and what holds it
    // Each hand's hold byte: it keeps pulling on the handle.
    std::array<bool, 2> hold_grips{};
    // The look wears the hat of the seat it sits in.
    bool has_seat_hat = false;
    // The object it carries (0 none), and a throw of it still under way.
    std::uint32_t carried_object_id = 0;
    // The animal or creature holding it as a ragdoll (0 none).
    std::uint32_t held_by_animal_id = 0;
    std::uint32_t held_by_creature_id = 0;

    // ---- motion
    vx_vec3d last_tick_position;
    bool is_on_ground = true;
    bool is_on_dynamic_object = false;
    // The vehicle body it stands on (vehicle id 0: none).
    std::uint32_t ground_vehicle_id = 0;
    std::uint32_t ground_body_id = 0;
    // The vehicle component whose interior it is in (vehicle id 0: none).
    std::uint32_t linked_vehicle_id = 0;
    std::uint32_t linked_body_id = 0;
    std::uint32_t linked_component_index = 0;
    // The count of its player's position claims the proxy was last placed from (server only).
    std::uint32_t claims_taken = 0;
    // Bit 4 (16) is the jump input.
    std::uint32_t movement_input = 0;
    // Impulses given this tick; the character simulation takes them.
    vx_vec3 impulse;

    // ---- vital inputs, cleared by every vital step
    float impact_damage_rate = 0.0f;
    float fire_damage_rate = 0.0f;
    float hit_damage_rate = 0.0f;
    float vehicle_fire_damage_rate = 0.0f;
    float hit_damage = 0.0f;
    bool sheltered = false;
    bool has_local_water_level = false;
    double local_water_level = 0.0;
    bool near_vehicle_fire = false;
    // The flames of a burning character, bound to the particle manager's fire list when the
    // character goes live.
    c_particle_effect_fire_object burning_effect;
    // ---- vital outputs
    float wetness = 0.0f;
    float coldness = 0.0f;
    float pending_oxygen = 0.0f;
    float burn_overlay = 0.0f;
    // Blood bursts asked for; the server draws none.
    std::uint32_t blood_bursts = 0;

    // ---- jumps, contacts, parachute
    bool has_jumped = false;
    std::uint32_t jump_vehicle_id = 0;
    std::uint32_t jump_body_id = 0;
    std::int32_t jump_value = 0;
    // Set by the contact handling when a collision hurt it this tick.
    bool has_collided = false;
    float fall_drag = 0.1f;
    bool is_parachute_shown = false;

    // ---- what the server's events ask of the character model (recorded until it exists)
    // Times the input state was cleared.
    std::uint32_t input_clears = 0;
    std::int32_t fast_travel_value = 0;
    std::int32_t weapon_fire_cooldown_ticks = 0;
    // Ticks of the handheld weapon's reload still to run (the reload event sets them).
    std::int32_t weapon_reload_ticks = 0;

    // ---- ropes
    // The capsule of its live object, where a carried rope hangs; not owned, null without one.
    vx_physics_scene_object* rope_end_object = nullptr;
    // ---- input and animation as the server's events set them
    character_input_record input;
    // The two controller references: the AI controller, and a controller of the local input.
    std::optional<character_ai_controller> ai_controller;
    bool has_input_controller = false;

    // ---- following: links by object id (0 none), never by pointer
    std::uint32_t leader_id = 0;
    std::uint32_t follower_id = 0;
    // Oldest first; at most character_trail_capacity points.
    vx_ring_array<c_trail_point> trail;
    std::int32_t stuck_ticks = 0;
    bool is_far_allowed = false;
    bool is_lost = false;
};
