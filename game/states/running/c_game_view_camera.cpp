#include "game/states/running/c_game_view_camera.h"

#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

void c_game_view_camera::add_shake(float s, bool additive)
{
    if (!std::isfinite(s))
    {
        s = 0.0f;
    }
    if (shake_current <= 0.01f)
    {
        shake_seed = random_next();
        shake_phase = 0.0f;
    }
    const float a = shake_amplitude;
    const float grown = additive ? a + std::max(0.0f, s - 0.2f * a) : std::max(a, s);
    shake_amplitude = std::clamp(grown, 0.0f, 1.0f);
}

void c_game_view_camera::reset_photo_camera()
{
    photo_offset = {};
    yaw = saved_yaw;
    pitch = saved_pitch;
    photo_roll = 0.0f;
}
