// The saved records of the world layers: fallout, oil deposits and meteors.
#include "engine/serialise/vx_archive.h"
#include "world/environment/fallout_point.h"
#include "world/environment/meteor_record.h"
#include "world/environment/oil_deposit.h"

#include <cmath>

namespace
{

// Replaces only NaN and infinities; a negative value passes through.
float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Stricter than finite_or_zero: a negative amount also becomes 0, so -3 gives 0 and 3 stays 3.
float amount_or_zero(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// Each component is judged alone, so a NaN in y leaves x and z as they were.
vx_vec3d finite_or_zero(const vx_vec3d& value)
{
    return {std::isfinite(value.x) ? value.x : 0.0, std::isfinite(value.y) ? value.y : 0.0,
            std::isfinite(value.z) ? value.z : 0.0};
}

} // namespace

void fallout_point::serialise(vx_archive& archive, vx_xml_node* node)
{
    // Cleaned before the archive sees the values, so no NaN or infinity is written. This changes
    // the live record too, not just the saved copy.
    if (archive.is_writing())
    {
        position = finite_or_zero(position);
        radius = finite_or_zero(radius);
        rad = finite_or_zero(rad);
    }
    archive.serialise_vec3d(node, "pos", position, {});
    archive.serialise_float(node, "radius", radius, 0.0f);
    archive.serialise_float(node, "rad", rad, 0.0f);
    // Needed for reading, where the members now hold whatever the archive supplied; after a write
    // the values are already clean and this pass changes nothing.
    position = finite_or_zero(position);
    radius = finite_or_zero(radius);
    rad = finite_or_zero(rad);
}

void oil_deposit::serialise(vx_archive& archive, vx_xml_node* node)
{
    if (archive.is_writing())
    {
        position = finite_or_zero(position);
        radius = finite_or_zero(radius);
        // The two amounts are cleaned independently and not compared: oil 50 with oil_max 20
        // passes as it is.
        oil = amount_or_zero(oil);
        oil_max = amount_or_zero(oil_max);
    }
    archive.serialise_vec3d(node, "pos", position, {});
    archive.serialise_float(node, "radius", radius, 0.0f);
    archive.serialise_float(node, "oil", oil, 0.0f);
    archive.serialise_float(node, "oil_max", oil_max, 0.0f);
    position = finite_or_zero(position);
    radius = finite_or_zero(radius);
    // Must use the same helper as the writing side, so that a negative amount from a save loads as
    // 0 instead of as a debt of oil.
    oil = amount_or_zero(oil);
    oil_max = amount_or_zero(oil_max);
}

void meteor_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    // Same order as the other records: clean, archive, clean again. The velocity may be negative
    // on any axis, so only non-finite parts are dropped.
    if (archive.is_writing())
    {
        position = finite_or_zero(position);
        velocity = finite_or_zero(velocity);
        scale = finite_or_zero(scale);
    }
    archive.serialise_vec3d(node, "pos", position, {});
    archive.serialise_vec3d(node, "vel", velocity, {});
    archive.serialise_float(node, "scale", scale, 0.0f);
    // A bool has no non-finite value, so it is the one member left out of both cleaning passes.
    archive.serialise_bool(node, "tsunami_impact", tsunami_impact, false);
    position = finite_or_zero(position);
    velocity = finite_or_zero(velocity);
    scale = finite_or_zero(scale);
}
