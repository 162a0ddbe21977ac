/*
 * Turns a spot light entry's holders into GL objects and decides whether the light can be drawn. A
 * holder can be absent, empty or hold an object of another type, so each lookup tests holder,
 * object and resource in turn and falls back to the white profile or to null. The drawable check
 * uses the shadow lookup first and tests the numbers only after it.
 */
#include "render/materials/spot_material_common.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "render/materials/light_material_common.h"

#include <array>
#include <cmath>
#include <string>

vx_resource_texture* spot_make_white_profile(vx_resource_manager& manager)
{
    static constexpr std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    vx_resource_texture* texture = manager.get_texture(3, vx_string(""), 0, 0, 0);
    texture->set_pixels(2, 1, 1, white);
    return texture;
}

gl_uint spot_profile_texture(const c_render_queue::spot_light_entry& light, const vx_resource_texture* white)
{
    // Without a white profile the fallback is 0, which GL takes as no texture.
    const gl_uint fallback = white != nullptr ? white->name() : 0;
    if (light.ies_texture == nullptr || light.ies_texture->empty())
    {
        return fallback;
    }
    // The cast gives null for an object that is not a texture, so a wrong type takes the fallback
    // too.
    const auto* object = dynamic_cast<const c_resource_object_texture*>(light.ies_texture->object);
    if (object == nullptr || object->resource == nullptr || object->resource->name() == 0)
    {
        return fallback;
    }
    return object->resource->name();
}

const vx_resource_target* spot_shadow_target(const c_render_queue::spot_light_entry& light)
{
    if (light.shadow_target == nullptr || light.shadow_target->empty())
    {
        return nullptr;
    }
    const auto* object = dynamic_cast<const c_resource_object_target*>(light.shadow_target->object);
    return object != nullptr ? object->resource : nullptr;
}

bool spot_light_drawable(const char* kind, const c_render_queue::spot_light_entry& light,
                         const vx_mat4& world)
{
    if (spot_shadow_target(light) == nullptr)
    {
        rate_limited_log& log = console_rate_limited_log();
        log.write("lights", std::string(kind) + " light not drawn: its shadow target is gone");
        return false;
    }
    // The angle is tested here because the shared value check below is not given it.
    if (!std::isfinite(light.angle))
    {
        rate_limited_log& log = console_rate_limited_log();
        log.write("lights", std::string(kind) + " light not drawn: its angle is not finite");
        return false;
    }
    return light_values_drawable(kind, world.translation(), light.range, light.color);
}
