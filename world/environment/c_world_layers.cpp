#include "world/environment/c_world_layers.h"

#include <algorithm>
#include <cmath>

void c_world_layers::remove_vehicle_transponders(std::uint32_t vehicle_id)
{
    // One pass: each kept record moves down over the removed ones, so adjacent records of the
    // vehicle are all examined.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        const vx_shared_ptr<transponder_record>& record = transponders.at(i);
        if (record && record->vehicle_global_id == vehicle_id)
        {
            continue;
        }
        if (kept != i)
        {
            transponders.at(kept) = std::move(transponders.at(i));
        }
        ++kept;
    }
    while (transponders.size() > kept)
    {
        transponders.pop_back();
    }
}

std::shared_ptr<world_layer_source> c_world_layers::add_radiation_source()
{
    auto source = std::make_shared<world_layer_source>();
    held_radiation_sources.push_back(source);
    return source;
}

void c_world_layers::drop_released_radiation()
{
    std::erase_if(held_radiation_sources,
                  [](const std::shared_ptr<world_layer_source>& source) { return source.use_count() <= 1; });
}

std::shared_ptr<world_heat_source> c_world_layers::add_heat_source()
{
    auto source = std::make_shared<world_heat_source>();
    held_heat_sources.push_back(source);
    return source;
}

void c_world_layers::drop_released_heat_sources()
{
    std::erase_if(held_heat_sources,
                  [](const std::shared_ptr<world_heat_source>& source) { return source.use_count() <= 1; });
}

float c_world_layers::strongest_heat_term(const vx_vec3d& position) const
{
    float strongest = 0.0f;
    for (const std::shared_ptr<world_heat_source>& source : held_heat_sources)
        strongest = std::max(strongest, world_heat_source_term(*source, position));
    return strongest;
}

void c_world_layers::add_contamination(const vx_vec3d& position, float amount)
{
    if (!std::isfinite(amount) || !(amount > 0.0f) || !std::isfinite(position.x) ||
        !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    world_layer_source* nearest = nullptr;
    double nearest_distance = contamination_merge_distance;
    for (world_layer_source& point : contamination)
    {
        const double distance = (point.position - position).length();
        if (distance <= nearest_distance)
        {
            nearest = &point;
            nearest_distance = distance;
        }
    }
    if (nearest != nullptr)
        nearest->strength += amount;
    else
        contamination.push_back({position, amount});
}

void c_world_layers::reset_presence_counts()
{
    for (presence_zone& zone : presence_zones)
        zone.count = 0;
}
