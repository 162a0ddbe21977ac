#pragma once
// c_live_character: the live state of a spawned character as the per-tick logic reads and writes
// it. A stand-in holding only those fields until the full character simulation replaces it; the
// inventory is the real one.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "world/characters/c_character_inventory.h"

#include <array>
#include <cstdint>

inline constexpr std::int32_t character_movement_in_water = 6;

// Locomotion classes: 0 still; on land 1 slow, 2 walking, 3 running; in the water 2 when moving.
inline constexpr std::int32_t locomotion_still = 0;
inline constexpr std::int32_t locomotion_slow = 1;
inline constexpr std::int32_t locomotion_walking = 2;
inline constexpr std::int32_t locomotion_running = 3;

class c_live_character
{
public:
    c_live_character();

    // The locomotion class from the movement state and the squared speed.
    [[nodiscard]] std::int32_t locomotion_class() const;

    std::uint32_t object_id = 0;
    bool is_local_player = false;
    bool is_ai_controlled = false;
    float health = 100.0f;
    vx_mat4d transform;
    vx_vec3d eye_position;
    c_character_inventory inventory;

    // ---- attachment
    bool is_seated = false;
    // The seat also holds another occupant.
    bool seat_has_occupant = false;
    bool seat_has_trim = false;
    std::int32_t seat_view_kind = 0;
    bool is_on_ladder = false;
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
    c_math_blend_value<float> reload_blend;
    c_math_blend_value<float> grip_blend;
    c_math_blend_value<float> raise_blend;
    c_math_blend_value<float> first_person_blend;
    std::int32_t hold_pose_kind = 0;
    std::array<vx_vec3, 3> hold_offsets{};
    bool is_two_handed = false;
    std::int32_t animation_tick = 0;

    // ---- presentation notices
    // 0 player, 1 non-player character.
    std::int32_t kind = 0;
    bool is_photo_mode = false;
    // The look angles the view asks for.
    float target_look_yaw = 0.0f;
    float target_look_pitch = 0.0f;
    std::uint8_t third_person_view = 0;
    float bleed_out_timer = 0.0f;
    // The record's large-item flag: given equipment goes to slot 0.
    bool has_large_item = false;
};
