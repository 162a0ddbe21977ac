#include "world/objects/tile/c_scene_object_logic_rotation.h"

#include "engine/core/math/vx_mat.h"

#include <cmath>

void c_scene_object_logic_rotation::update(vx_physics_scene& physics)
{
    if (target_object == nullptr)
    {
        return;
    }
    c_scene_object::update(physics);
    if (!is_on)
    {
        return;
    }
    const float scale = is_use_wind_speed ? wind_factor : 1.0f;
    const vx_vec3 step{delta_rotation.x * scale, delta_rotation.y * scale, delta_rotation.z * scale};
    // A step that is not a finite number (from a file, a state or the wind) turns nothing.
    if (!std::isfinite(step.x) || !std::isfinite(step.y) || !std::isfinite(step.z))
    {
        return;
    }
    angles.x += step.x;
    angles.y += step.y;
    angles.z += step.z;
    vx_mat4d turned = target_object->transform;
    turned.set_rotation(vx_mat3_from_euler(angles.x, angles.y, angles.z) * base_rotation);
    target_object->set_transform(physics, turned);
    constexpr float two_pi = 6.2831855f;
    for (float* angle : {&angles.x, &angles.y, &angles.z})
    {
        if (*angle > two_pi)
        {
            *angle -= two_pi;
        }
        else if (*angle < -two_pi)
        {
            *angle += two_pi;
        }
        // Angles from a state record that are not finite would never come back into range.
        if (!std::isfinite(*angle))
        {
            *angle = 0.0f;
        }
    }
}
