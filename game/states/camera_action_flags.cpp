/*
 * Applies one input event to the held flags; actions sharing a binding all change together.
 */
#include "game/states/camera_action_flags.h"

void camera_action_flags_update(camera_action_flags& camera,
                                const std::array<camera_action_binding, camera_action_count>& bindings,
                                std::int32_t code, std::int32_t source, std::int32_t state)
{
    // `pad_look_up` is 3, so `always` is 4 and covers indices 0 to 3.
    constexpr std::uint32_t always = static_cast<std::uint32_t>(e_camera_action::pad_look_up) + 1;
    const std::uint32_t count = camera.is_free_move || camera.is_photo_move ? camera_action_count : always;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (bindings[i].code == code && bindings[i].source == source)
        {
            camera.held[i] = state == 1;
        }
    }
}
