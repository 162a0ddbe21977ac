/*
 * Turns a heat source and a point into heat: the distance outside the sphere or box becomes a
 * linear falloff, which is then scaled by the source's temperature. Bad numbers travel inward as
 * NaN and leave as 0, so one broken source cannot spoil a sum over many.
 */
#include "world/environment/world_heat_source.h"

#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

namespace
{

bool heat_matrix_is_finite(const vx_mat4d& m)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m.m[i]))
            return false;
    }
    return true;
}

// How far outside the shape the point lies; 0 on or inside; NaN when it cannot be told.
float heat_distance_outside(const world_heat_source& source, const vx_vec3d& point)
{
    if (source.kind != e_world_heat_source_kind::point)
    {
        // Checked first because std::max below would drop a NaN coordinate and keep its leading 0,
        // making a broken box read as "inside".
        if (!heat_matrix_is_finite(source.inverse_transform) || !vx_vec3_is_finite(source.extents))
            return NAN;
        const vx_vec3d local = source.inverse_transform.transform_point(point);
        const float x = std::fabs(static_cast<float>(local.x)) - source.extents.x / 2.0f;
        const float y = std::fabs(static_cast<float>(local.y)) - source.extents.y / 2.0f;
        const float z = std::fabs(static_cast<float>(local.z)) - source.extents.z / 2.0f;
        // The largest excess along one axis, not the straight-line distance: 3 m out on x and 4 m
        // out on z gives 4, not 5.
        return std::max({0.0f, x, y, z});
    }
    if (!vx_vec3_is_finite(source.position) || !std::isfinite(source.radius))
        return NAN;
    // Negative inside the sphere; the caller's d <= 0 test and its clamp both treat that as
    // inside.
    return static_cast<float>((point - source.position).length() - static_cast<double>(source.radius));
}

} // namespace

void world_heat_source_set_box(world_heat_source& source, const vx_mat4d& transform, const vx_vec3& extents)
{
    source.kind = e_world_heat_source_kind::box;
    source.transform = transform;
    source.inverse_transform = transform.inverse();
    source.position = transform.translation();
    source.extents = extents;
}

float heat_source_distance_falloff(const world_heat_source& source, const vx_vec3d& point)
{
    const float strength = source.intensity;
    if (!std::isfinite(strength) || !vx_vec3_is_finite(point))
        return 0.0f;
    const float d = heat_distance_outside(source, point);
    if (std::isnan(d))
        return 0.0f;
    const float falloff = source.temperature;
    // Written as a negated comparison so that NaN lands here too; a zero falloff would otherwise
    // divide by zero below.
    if (!(falloff > 0.0f) || !std::isfinite(falloff))
        return d <= 0.0f ? strength : 0.0f;
    // With the default falloff of 40 the reach is 5 m, so 2.5 m outside gives a = 0.5 and half the
    // strength.
    const float a = std::clamp(d / (falloff * 0.125f), 0.0f, 1.0f);
    return (1.0f - a) * strength;
}

float world_heat_source_term(const world_heat_source& source, const vx_vec3d& position)
{
    const float heat = heat_source_distance_falloff(source, position);
    // Temperature counts twice, as reach and as multiplier: at 40 and strength 1, a point 2.5 m
    // outside gets 0.5 * 40 = 20. The product can overflow, hence the check after it.
    const float term = heat * source.temperature;
    return std::isfinite(term) ? term : 0.0f;
}
