/*
 * Answers the viewpoint steps straight from the scene: the enclosure boxes of the tile under a
 * point, the water level in a vehicle compartment and the height of the sea. Two setters carry the
 * results back to the environment sounds and the sky. It keeps no state of its own, so each call
 * sees the scene as it is then.
 */
#include "game/logic/scene_view_world.h"

#include "world/objects/tile/c_scene_object_tile_zone.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

bool scene_view_world::tile_enclosure_zones(const vx_vec3d& point, std::vector<enclosure_zone>& zones)
{
    // Cleared first, so a false return leaves no zones of an earlier point. True with an empty
    // list means a loaded tile without such zones.
    zones.clear();
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(point);
    if (tile == nullptr || !tile->data)
        return false;
    const auto& mission_zones = tile->data->definition.mission_zones;
    for (std::uint32_t i = 0; i < mission_zones.size(); ++i)
    {
        const c_scene_object_tile_zone& zone = *mission_zones.at(i);
        if (zone.zone_type != 0)
            continue;
        // The inner box is half the size about the origin, the outer box the size times
        // "outer_scale" halved, moved by "outer_offset".
        const vx_vec3d half(zone.size.x * 0.5, zone.size.y * 0.5, zone.size.z * 0.5);
        // On one axis, size 10, scale 1.5 and offset 2 give an inner box from -5 to 5 and an outer
        // box from 2 - 7.5 = -5.5 to 9.5.
        const vx_vec3d outer_half(half.x * zone.outer_scale.x, half.y * zone.outer_scale.y,
                                  half.z * zone.outer_scale.z);
        const vx_vec3d offset(zone.outer_offset.x, zone.outer_offset.y, zone.outer_offset.z);
        enclosure_zone entry;
        // The boxes lie in the zone's own frame, so a world point must go through this transform
        // before it is compared with them.
        entry.world_to_zone = zone.inverse_transform;
        entry.inner_min = vx_vec3d(-half.x, -half.y, -half.z);
        entry.inner_max = half;
        entry.outer_min = offset - outer_half;
        entry.outer_max = offset + outer_half;
        zones.push_back(entry);
    }
    return true;
}

void scene_view_world::set_enclosure(float factor)
{
    m_scene.environment_audio.wind.enclosure = factor;
    m_scene.environment_audio.rain.enclosure = factor;
    m_scene.environment_audio.ocean.enclosure = factor;
}

std::optional<float> scene_view_world::compartment_water_level(const vx_vec3d& point)
{
    for (std::uint32_t i = 0; i < m_scene.vehicles.entries.size(); ++i)
    {
        const vehicle_local_entry& entry = *m_scene.vehicles.entries.at(i);
        if (!entry.is_ready_with_bodies())
            continue;
        for (std::uint32_t body = 0; body < entry.vehicle->body_count(); ++body)
        {
            const void* compartment = nullptr;
            float level = 0.0f;
            // The first compartment that answers wins, in the order of vehicles and then bodies.
            if (entry.vehicle->query_water_level(body, point, compartment, level))
                return level;
        }
    }
    return std::nullopt;
}

double scene_view_world::sea_surface(const vx_vec3d& point)
{
    return m_scene.ocean.surface_height_at(point);
}

void scene_view_world::set_underwater(bool underwater, float depth)
{
    (void)m_scene.sky_weather.set_underwater(underwater, depth);
}
