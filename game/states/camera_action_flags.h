#pragma once
// The held flags of the game view camera's movement actions, kept from the input events: one
// flag per bound action, set while its input is down.

#include <array>
#include <cstdint>

enum class e_camera_action : std::uint32_t
{
    pad_look_left,
    pad_look_right,
    pad_look_down,
    pad_look_up,
    left,
    right,
    up,
    down,
    photo_crane_up,
    photo_crane_down,
    photo_slow,
    photo_fast,
    photo_very_fast,
};

inline constexpr std::uint32_t camera_action_count = 13;

// The current binding of an input action: its input code and input source.
struct camera_action_binding
{
    std::int32_t code = -1;
    std::int32_t source = -1;
};

struct camera_action_flags
{
    std::array<bool, camera_action_count> held{};
    // The camera's two movement-mode flags.
    bool is_free_move = false;
    bool is_photo_move = false;

    [[nodiscard]] bool is_held(e_camera_action action) const
    {
        return held[static_cast<std::uint32_t>(action)];
    }
};

// Every action whose binding matches the event's code and source takes state == 1 as its flag;
// the four pad-look actions always, the others only while a movement-mode flag is set.
void camera_action_flags_update(camera_action_flags& camera,
                                const std::array<camera_action_binding, camera_action_count>& bindings,
                                std::int32_t code, std::int32_t source, std::int32_t state);
