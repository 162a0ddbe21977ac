#pragma once
// c_game_view_camera: the game view's camera controller. The logic decides where the view is
// anchored and in which mode (the camera block of each frame record); the controller adds what
// belongs to the presentation: yaw and pitch from mouse, keys and pad, the smoothed third-person
// distance, the free camera's offset, the blended field of view and camera shake. Each drawn frame
// it builds four cameras (the interpolated view, the current and previous tick's views and the
// culling view) and reports its state back to the logic. Main thread only.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"
#include "world/events/event_queues.h"

#include <cstdint>
#include <limits>

struct logic_camera_block;

class c_game_view_camera
{
public:
    static constexpr float default_free_camera_speed = 0.25f;
    static constexpr float default_field_of_view = 1.22173f;
    static constexpr float pitch_limit = 1.4137167f;
    static constexpr float leash_length = 80.0f;
    static constexpr float near_plane = 0.025f;
    static constexpr float far_plane = 20100.0f;

    c_game_view_camera();

    // Every member as at construction, the clock read into frame_start.
    void construct();
    // Takes the camera block of a new frame record. Non-finite values are ignored (the previous one
    // stays).
    void sync_from_logic(const logic_camera_block& block);
    // Once per drawn frame: look keys, orbit, free camera, limits, distance, field of view, shake.
    void update(bool paused, float tick_seconds);
    void update(bool paused, float tick_seconds, std::uint64_t now_ns);
    // Once per drawn frame after update: the four cameras for the aspect ratio at the factor.
    void build_views(float aspect, float factor);
    // Pushes the controller's status onto the game-to-logic queue.
    void send_status(game_to_logic_queue& events);
    // The mode offset, the blended field of view and the matrices for the aspect ratio.
    void apply_camera(float aspect, vx_camera_perspective& camera) const;
    // a's rotation times the slerp from identity to a^-1 b by t; the translations blended by t.
    static void interpolate_transform(const vx_mat4d& a, const vx_mat4d& b, float t, vx_mat4d& result);
    // Resets the field-of-view blend.
    void destroy();
    // Adds a shake of `amount`: a fresh seed (the thread's generator) and time when the camera is
    // at rest; the level grows to level + max(0, amount - 0.2 level) when additive, else to
    // max(level, amount), within 0..1.
    void add_shake(float amount, bool additive);
    // Back to the look of photo mode's start: offset and roll zeroed.
    void reset_photo_camera();
    // The application state leaves the game: the mode flags and the held zoom key clear.
    void reset_modes();

    [[nodiscard]] bool free_moving() const { return is_free_camera || is_leashed_free_camera; }
    // The field of view the blend runs towards now.
    [[nodiscard]] float target_field_of_view() const;

    vx_mat4d base_transform;
    vx_mat4d previous_base_transform;
    vx_mat4d previous_rotation;
    float max_distance = std::numeric_limits<float>::max();
    float yaw_min = 0.0f;
    float yaw_max = 0.0f;
    float pitch_min = 0.0f;
    float pitch_max = 1.0f;
    bool is_third_person = false;
    bool is_limited = false;
    bool is_seated = false;
    bool is_leashed_free_camera = false;
    bool is_free_camera = false;
    bool is_orbit = false;
    bool is_zoomed = false;
    bool is_zoom_key_held = false;
    float zoom_progress = 0.0f;
    c_math_blend_value<float> fov_blend;
    vx_vec3d free_offset{};
    float free_speed = default_free_camera_speed;
    float leashed_speed = 0.035f;
    float zoom_fov = default_field_of_view;
    float first_person_fov = default_field_of_view;
    float seated_fov = default_field_of_view;
    float third_person_fov = default_field_of_view;
    float free_camera_fov = default_field_of_view;
    float distance = 0.0f;
    float character_distance = 3.0f;
    float vehicle_distance = 10.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float saved_yaw = 0.0f;
    float saved_pitch = 0.0f;
    float view_pitch_offset = 0.0f;
    float roll = 0.0f;
    float orbit_yaw = 0.0f;
    float shake_scale = 1.0f;
    float shake_level = 0.0f;
    float shake_amplitude = 0.0f;
    float shake_time = 0.0f;
    std::int32_t shake_seed = 0;
    vx_mat3 shake_rotation;
    vx_vec2 free_move_input{};
    std::uint64_t frame_start = 0;
    float frame_time = 1.0f / 60.0f;

    // Held look and move flags, by their order here (the move flags only while a free camera is
    // on).
    enum e_held : std::uint32_t
    {
        look_left,
        look_right,
        look_down,
        look_up,
        move_forward,
        move_backward,
        move_left,
        move_right,
        move_up,
        move_down,
        move_slow,
        move_fast,
        move_very_fast,
        held_count,
    };
    bool held[held_count]{};
    // The free-look key may be used, and is held.
    bool allows_free_look = true;
    bool free_look_held = false;

    vx_camera_perspective view;
    vx_camera_perspective current_view;
    vx_camera_perspective previous_view;
    vx_camera_perspective cull_view;

private:
    void update_free_camera();
    void update_limits();
    void update_distance();
    void update_field_of_view();
    void update_shake(bool paused, float tick_seconds);
    [[nodiscard]] vx_mat3 view_rotation() const;
};
