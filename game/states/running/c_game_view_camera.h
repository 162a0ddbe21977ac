#pragma once
// c_game_view_camera: the game view camera's fields that the simulation state's input handlers
// write: the look angles, the held look, move and zoom flags, the free-camera speed and move
// input, and the third-person distance. Its controller (following the player, the views it
// builds) reads them.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

enum class e_view_camera_mode : std::uint8_t
{
    first_person,
    third_person,
    // The two free-moving modes.
    free_camera,
    photo_free,
};

struct c_game_view_camera
{
    static constexpr float default_free_camera_speed = 0.25f;

    float yaw = 0.0f;
    float pitch = 0.0f;
    e_view_camera_mode mode = e_view_camera_mode::first_person;
    bool seated = false;
    bool allows_free_look = true;
    bool free_look_held = false;
    bool zoom_held = false;
    // The field of view while zoomed, radians.
    float zoom_field_of_view = 0.4f;
    // Seconds of the last frame.
    float frame_time = 1.0f / 60.0f;
    float free_camera_speed = default_free_camera_speed;
    float third_person_distance = 12.0f;
    vx_vec2 free_move{};
    // Photo mode: the look angles kept on entry, the camera's offsets and its roll.
    float saved_yaw = 0.0f;
    float saved_pitch = 0.0f;
    vx_vec3 photo_offset{};
    float photo_roll = 0.0f;
    // Shake: the amplitude asked for (0..1), the shake now, its phase and its noise seed.
    float shake_amplitude = 0.0f;
    float shake_current = 0.0f;
    float shake_phase = 0.0f;
    std::uint32_t shake_seed = 0;

    // Adds a shake of s: a fresh seed and phase when the camera is at rest; the amplitude a grows
    // to a + max(0, s - 0.2a) when additive, else to max(a, s), within 0..1.
    void add_shake(float s, bool additive);
    // Back to the look of photo mode's start: offsets and roll zeroed.
    void reset_photo_camera();

    // Held look (pad look left, right, down, up) and move (up, down, left, right, crane up and
    // down, slow, fast, very fast) flags, by their order here.
    enum e_held : std::uint32_t
    {
        look_left,
        look_right,
        look_down,
        look_up,
        move_up,
        move_down,
        move_left,
        move_right,
        crane_up,
        crane_down,
        move_slow,
        move_fast,
        move_very_fast,
        held_count,
    };
    bool held[held_count]{};

    [[nodiscard]] bool free_moving() const
    {
        return mode == e_view_camera_mode::free_camera || mode == e_view_camera_mode::photo_free;
    }
};
