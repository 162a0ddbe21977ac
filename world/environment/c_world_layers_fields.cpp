// The temperature and radiation fields: computed on demand from the sea, the weather and the
// world layers' heat sources, fires, radiation sources, fallout and point sources. Inputs that are
// not finite add nothing, and every result is finite.
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "world/environment/c_tree_manager_base.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_climate.h"

#include <algorithm>
#include <cmath>

namespace
{

// Both bounds apply once, as the final clamp in temperature_at; the ambient, heat and fire steps
// before it may pass them.
constexpr float temperature_floor = -100.0f;
constexpr float temperature_ceiling = 500.0f;
// Below the sea surface the water's temperature takes over within this depth.
constexpr double water_blend_depth = 24.0;
// Added degrees next to a flare of intensity 1 are flare_heat, fading linearly to none at this
// distance.
constexpr double flare_heat_reach = 5.0;
constexpr float flare_heat = 40.0f;
constexpr double fire_heat_reach = 5.0;

float field_finite_or(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// 1 at distance 0, 0 from `reach` on.
float field_falloff(double distance, double reach)
{
    // The clamp lets callers pass a negative distance, which gives 1, as field_strongest_fire does
    // inside a fire's radius. Reach must not be 0: at distance 0 the division would give NaN, and
    // the clamp lets NaN through.
    return static_cast<float>(1.0 - std::clamp(distance / reach, 0.0, 1.0));
}

// The strongest heat of the sources and burning flares (0 when none).
float field_strongest_heat(const c_world_layers& layers, const c_particle_manager* particles,
                           const vx_vec3d& position)
{
    // Heat sources and flares compete for one maximum and do not add up, so two flares side by
    // side warm a point no more than the stronger one.
    float heat = layers.strongest_heat_term(position);
    if (particles == nullptr)
        return heat;
    for (const c_particle_effect_flare* flare : particles->flare_effects)
    {
        // A flare in smoke mode gives no heat. The finite checks keep one broken flare from
        // spoiling the maximum for the others.
        if (flare == nullptr || !flare->active || flare->smoke_mode || !vx_vec3_is_finite(flare->position) ||
            !std::isfinite(flare->intensity))
            continue;
        const double distance = (flare->position - position).length();
        // A flare of intensity 1 at distance 2.5 has falloff 0.5 and so gives 0.5 * 1 * 40 = 20
        // degrees.
        heat = std::max(heat, field_falloff(distance, flare_heat_reach) * flare->intensity * flare_heat);
    }
    return heat;
}

// The strongest fire exposure of the fire nodes and the forest fires, 0..1.
float field_strongest_fire(const c_world_layers& layers, const c_tree_manager_base* trees,
                           const vx_vec3d& position)
{
    float fire = 0.0f;
    for (const vx_shared_ptr<world_fire_node>& handle : layers.fires)
    {
        const world_fire_node* node = handle.get();
        if (node == nullptr || !vx_vec3_is_finite(node->position) || !std::isfinite(node->radius) ||
            !std::isfinite(node->intensity))
            continue;
        // Distance is measured from the fire's edge, so every point within the radius gets the
        // full intensity. With radius 3, a point 5.5 away is 2.5 beyond the edge; falloff 0.5
        // times intensity 0.8 gives an exposure of 0.4.
        const double beyond = (node->position - position).length() - static_cast<double>(node->radius);
        fire = std::max(fire, field_falloff(beyond, fire_heat_reach) * node->intensity);
    }
    if (trees != nullptr)
        fire = std::max(fire, field_finite_or(trees->fire_exposure_at(position), 0.0f));
    // temperature_at uses this as a blend weight, so a value outside 0..1 would overshoot its
    // target.
    return std::clamp(fire, 0.0f, 1.0f);
}

} // namespace

// Blends from air to water temperature with depth, leaving out sources and fires, which
// temperature_at adds on top.
float ambient_temperature_at(const vx_vec3d& position, const world_climate& climate, bool fixed_wind)
{
    const float h = climate.ocean_height_at({position.x, position.y + 0.25, position.z});
    // With the surface at 100 and the point at 88.25, depth is (100 + 0.25 - 88.25) / 24 = 0.5,
    // half air and half water. Without a finite sea height the result is pure air.
    const double depth =
        std::isfinite(h) ? (static_cast<double>(h) + 0.25 - position.y) / water_blend_depth : 0.0;
    const float d = static_cast<float>(std::clamp(depth, 0.0, 1.0));
    const float air = field_finite_or(climate.air_temperature_at(position, fixed_wind), 0.0f);
    // Falling back to the air value makes the difference below 0, so unusable water data leaves
    // the air temperature unchanged at any depth.
    const float water = field_finite_or(climate.water_temperature_at(position), air);
    return air + (water - air) * d;
}

float c_world_layers::temperature_at(const vx_vec3d& position, const world_climate& climate,
                                     const c_particle_manager* particles, const c_tree_manager_base* trees,
                                     bool fixed_wind) const
{
    // Tested before any query, so the climate, tree and source lookups never see a broken
    // position.
    if (!vx_vec3_is_finite(position))
        return 0.0f;
    float t = ambient_temperature_at(position, climate, fixed_wind);
    t += field_finite_or(field_strongest_heat(*this, particles, position), 0.0f);
    const float f = field_strongest_fire(*this, trees, position);
    // Fire comes last because it pulls the sum of ambient and source heat towards a target: 500,
    // or t + 500 when t is below 0. At t = 20 and f = 0.5 the result is 20 + 480 * 0.5 = 260; at t
    // = -50 and f = 1 it is 450.
    t += (std::min(temperature_ceiling, t + temperature_ceiling) - t) * f;
    return std::isfinite(t) ? std::clamp(t, temperature_floor, temperature_ceiling) : 0.0f;
}

// Sums the site, the radiation sources and one contamination term. With an asker that term is the
// amount passed in; without one it is the fallout around the point. The fallout search fills a
// member list shared with add_contamination, so the two must not overlap.
float c_world_layers::radiation_at(const vx_vec3d& position, const void* asker, float asker_contamination)
{
    if (!vx_vec3_is_finite(position))
        return 0.0f;
    float level = 0.0f;
    const double site = (position - radiation_site_centre).length();
    if (site < radiation_site_reach)
        level = field_falloff(site, radiation_site_reach) * radiation_site_level;
    for (const vx_shared_ptr<world_radiation_source>& handle : radiation_sources)
    {
        if (!handle)
            continue;
        const world_radiation_source& source = *handle;
        const bool own = asker != nullptr && source.compartment == asker;
        // A source reaches its full distance only for an asker in its own compartment; for
        // everyone else the reach is shortened by a fixed amount. The compartment pointer is
        // refreshed in tick, so it is as old as the last tick.
        const float reach = radiation_source_reach_factor * source.strength -
                            (own ? 0.0f : radiation_source_foreign_shortfall);
        // A weak source can be left with no reach at all for outsiders. Skipping it here also
        // keeps field_falloff from dividing by 0.
        if (!std::isfinite(reach) || !(reach > 0.0f) || !vx_vec3_is_finite(source.position))
            continue;
        const double distance = (source.position - position).length();
        if (distance < reach)
            level += source.strength * field_falloff(distance, reach);
    }
    if (asker != nullptr)
        level += std::isfinite(asker_contamination) ? asker_contamination : 0.0f;
    else
    {
        m_contamination_found.clear();
        // The box has no size, so the index is asked just for the points whose own bounds take in
        // this position.
        contamination_tree.query(m_contamination_found, vx_aabbd(position, position));
        for (contamination_index::item* item : m_contamination_found)
        {
            const fallout_point& point = *item->data;
            if (!std::isfinite(point.rad) || !vx_vec3_is_finite(point.position))
                continue;
            const double distance = (point.position - position).length();
            // Unlike the heat terms, fallout adds up over overlapping points. One with rad 8 at
            // half the contamination radius adds 4; past the radius the max keeps the share at 0
            // instead of negative.
            level += point.rad * static_cast<float>(std::max(0.0, 1.0 - distance / contamination_radius));
        }
        // Emptied right away so that no item pointers stay behind; tick removes decayed points
        // from the index.
        m_contamination_found.clear();
    }
    return std::isfinite(level) ? std::max(level, 0.0f) : 0.0f;
}

// Strengthens the nearest fallout point within the merge distance, or inserts a new one when there
// is none. Repeated spills in one place therefore grow one point instead of the list.
void c_world_layers::add_contamination(const vx_vec3d& position, float amount)
{
    if (!std::isfinite(amount) || !(amount > 0.0f) || !vx_vec3_is_finite(position))
        return;
    const vx_vec3d reach{contamination_merge_distance, contamination_merge_distance,
                         contamination_merge_distance};
    m_contamination_found.clear();
    contamination_tree.query(m_contamination_found, vx_aabbd(position - reach, position + reach));
    fallout_point* nearest = nullptr;
    // Starting at the squared merge distance makes the loop both find the nearest and reject what
    // lies in the corners of the query box. A point exactly at that distance does not merge.
    double nearest_squared = contamination_merge_distance * contamination_merge_distance;
    for (contamination_index::item* item : m_contamination_found)
    {
        fallout_point& point = *item->data;
        const vx_vec3d d = point.position - position;
        const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (squared < nearest_squared)
        {
            nearest = &point;
            nearest_squared = squared;
        }
    }
    m_contamination_found.clear();
    if (nearest != nullptr)
    {
        // The existing point keeps its position, so merged amounts do not make it drift.
        nearest->rad += amount;
        return;
    }
    // Checked after the merge, so a full list still takes contamination near existing points.
    if (contamination.size() >= fallout_limit)
    {
        world_layers_log().write("layer_caps",
                                 "world layers: the fallout list is full (16384); fallout is not added");
        return;
    }
    insert_fallout({position, static_cast<float>(contamination_radius), amount});
}

float c_world_layers::source_strength_at(const vx_vec3d& position) const
{
    if (!vx_vec3_is_finite(position))
        return 0.0f;
    float strongest = 0.0f;
    for (const vx_shared_ptr<world_point_source>& handle : point_sources)
    {
        const world_point_source* source = handle.get();
        if (source == nullptr || !vx_vec3_is_finite(source->position) || !std::isfinite(source->strength) ||
            !std::isfinite(source->radius))
            continue;
        const double distance = (source->position - position).length();
        float value = 0.0f;
        // Strength falls with the inverse of distance: strength 0.5 and radius 10 give 0.25 at
        // distance 20 and 1 at distance 5. Nearer values exceed 1 and are capped at the end.
        // Distance 0 is handled apart to avoid the division.
        if (distance > 0.0)
            value = static_cast<float>(source->strength * source->radius / distance);
        else if (source->strength > 0.0f)
            value = 1.0f;
        // Positive infinity counts as full strength, while NaN fails both tests and leaves the
        // maximum as it was.
        if (std::isfinite(value))
            strongest = std::max(strongest, value);
        else if (value > 0.0f)
            strongest = 1.0f;
    }
    return strongest > 0.0f ? std::min(strongest, 1.0f) : 0.0f;
}
