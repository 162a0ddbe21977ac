/*
 * Shows the scene to the sea animal rules as small value snapshots of prey and vehicles, with
 * terrain heights, island and open ocean tiles and a ray cast that names the vehicle body it met.
 * update_all drives the pass: it lists the peers, runs the rules of the live animals against this
 * object and clears the list again, so the indexed peer calls hold good only during the pass. The
 * rules call back by index or by id, and what cannot be found comes back as none. Bites return to
 * the scene as contact records.
 */
#include "game/logic/scene_sea_animal_world.h"

#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/tile_cell.h"

#include <cmath>

namespace
{

constexpr std::int32_t sea_bite_ray_group = 127;
constexpr std::int32_t sea_bite_ray_mask = 255;
constexpr double sea_tile_size = 1000.0;
// The map's cells run from -128 to 127.
constexpr std::int32_t sea_map_cell_limit = 128;

std::optional<sea_animal_prey> scene_prey_of(const c_object_record& record)
{
    // Characters and creatures are the only prey. Other records give none, so a caller walking the
    // registry by index must skip the gaps.
    if (!record.live_object ||
        (record.type != dynamic_object_type_character && record.type != dynamic_object_type_creature))
        return std::nullopt;
    sea_animal_prey prey;
    prey.object_id = record.id;
    prey.position = record.live_object->transform.translation();
    prey.health = record.pseudo_health;
    prey.record_health = record.pseudo_health;
    prey.is_character = record.type == dynamic_object_type_character;
    if (prey.is_character)
    {
        const c_scene_object_character* character = record.live_object->as_character();
        if (character == nullptr)
            return std::nullopt;
        // Set for characters only; a creature keeps the default.
        prey.is_carried_or_limp = character->attach_mode == e_character_attach_mode::attach_carried ||
                                  character->ragdoll_started != 0;
    }
    return prey;
}

sea_animal_vehicle scene_vehicle_of(const vehicle_local_entry& entry)
{
    sea_animal_vehicle v;
    v.vehicle_id = entry.vehicle_id;
    // The remaining fields are filled only when the entry has a vehicle, so readers test is_live
    // before they use the position or the mass.
    v.is_live = entry.is_ready_with_bodies();
    if (entry.vehicle)
    {
        v.is_static = entry.vehicle->is_static;
        v.total_mass = entry.vehicle->total_mass;
        v.position = entry.vehicle->transform.translation();
    }
    return v;
}

} // namespace

void scene_sea_animal_world::update_all(std::uint32_t& random)
{
    // The peers must be listed before the first animal runs, because the rules broadcast while
    // they work.
    m_peers.list(m_session);
    for (c_object_record* record : m_scene.objects.live_records())
    {
        if (record->type != dynamic_object_type_animal || !record->live_object)
            continue;
        if (c_scene_object_animal* animal = record->live_object->as_animal())
            sea_animal_update(*this, random, *animal);
    }
    // Drops the peer pointers so that none outlives the pass.
    m_peers.clear();
}

sea_animal_settings scene_sea_animal_world::settings()
{
    const c_difficulty_settings& difficulty = game_settings_get().difficulty;
    return {difficulty.sharks, difficulty.megalodon, difficulty.vehicle_damage};
}

std::uint32_t scene_sea_animal_world::object_count()
{
    // Counts the live records of any type, not just prey, to match the indexes object_at takes.
    return m_scene.objects.live_records().size();
}

std::optional<sea_animal_prey> scene_sea_animal_world::object_at(std::uint32_t index)
{
    const c_object_record* record = m_scene.objects.live_records().at(index);
    return record != nullptr ? scene_prey_of(*record) : std::nullopt;
}

std::optional<sea_animal_prey> scene_sea_animal_world::find_object(std::uint32_t object_id)
{
    // Id 0 stands for no object and is not looked up.
    const c_object_record* record = object_id != 0 ? m_scene.objects.find_record(object_id) : nullptr;
    return record != nullptr ? scene_prey_of(*record) : std::nullopt;
}

std::uint32_t scene_sea_animal_world::vehicle_count()
{
    return m_scene.vehicles.entries.size();
}

sea_animal_vehicle scene_sea_animal_world::vehicle_at(std::uint32_t index)
{
    // The entry is used without a null test, so the index must lie below vehicle_count.
    return scene_vehicle_of(*m_scene.vehicles.entries.at(index));
}

std::optional<sea_animal_vehicle> scene_sea_animal_world::find_vehicle(std::uint32_t vehicle_id)
{
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    if (entry == nullptr)
        return std::nullopt;
    return scene_vehicle_of(*entry);
}

bool scene_sea_animal_world::is_invulnerable(std::uint32_t vehicle_id)
{
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    // An unknown vehicle counts as invulnerable, which makes bite_vehicle drop the bite.
    return entry == nullptr || entry->is_invulnerable != 0;
}

bool scene_sea_animal_world::body_local_point(std::uint32_t vehicle_id, std::uint32_t body_index,
                                              const vx_vec3d& world, vx_vec3d& local)
{
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    // Readiness is tested before the body count is read, and the index before the body is fetched.
    if (entry == nullptr || !entry->is_ready_with_bodies() || body_index >= entry->vehicle->body_count())
        return false;
    const c_scene_vehicle_body* body = entry->vehicle->bodies.at(body_index).get();
    if (body == nullptr || body->physics_object == nullptr)
        return false;
    // The output is written before it is tested, so it may be used only when the method returns
    // true.
    local = body->physics_object->get_transform().inverse().transform_point(world);
    return std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z);
}

void scene_sea_animal_world::add_vehicle_contact(const vehicle_contact_record& record)
{
    m_scene.push_vehicle_contact(record);
}

std::optional<float> scene_sea_animal_world::terrain_height(const vx_vec3d& position)
{
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    // Without tile data the answer is none and not 0, so run_frame can tell an unknown floor from
    // a floor at height 0.
    if (tile == nullptr || !tile->data)
        return std::nullopt;
    return tile_terrain_height_at(*tile->data, position.x, position.z);
}

std::optional<vx_vec2i> scene_sea_animal_world::island_tile_at(const vx_vec3d& position)
{
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    if (tile == nullptr || !tile->is_island)
        return std::nullopt;
    // The tile's z travels in the vector's y, here and in nearest_open_ocean_tile.
    return vx_vec2i{tile->x, tile->z};
}

std::optional<vx_vec2i> scene_sea_animal_world::nearest_open_ocean_tile(const vx_vec3d& position,
                                                                        double radius)
{
    const std::optional<vx_vec2i> cell = tile_cell_at(position);
    if (!cell || !(radius >= 0.0) || !std::isfinite(radius))
        return std::nullopt;
    // Whole cells to search each way: a radius of 10000 gives 10. The cap of 256 keeps the cast in
    // range and still spans the whole map.
    const std::int32_t reach = static_cast<std::int32_t>(std::min(radius / sea_tile_size, 256.0));
    std::optional<vx_vec2i> best;
    double best_distance = radius * radius;
    // Both loops are clipped to the map. From cell 120 with a reach of 10 they run from 110 to
    // 127.
    for (std::int32_t z = std::max(cell->y - reach, -sea_map_cell_limit);
         z <= std::min(cell->y + reach, sea_map_cell_limit - 1); ++z)
    {
        for (std::int32_t x = std::max(cell->x - reach, -sea_map_cell_limit);
             x <= std::min(cell->x + reach, sea_map_cell_limit - 1); ++x)
        {
            const double dx = x * sea_tile_size - position.x;
            const double dz = z * sea_tile_size - position.z;
            const double distance = dx * dx + dz * dz;
            // The cheap distance test comes before the tile lookup. A cell exactly at the radius
            // still passes and can become the first find.
            if (distance > best_distance)
                continue;
            const c_pseudo_data_tile* tile = m_scene.tiles.find_tile(make_tile_key(x, z));
            // A cell counts as open ocean when it has no tile, or a tile without a file name.
            if (tile != nullptr && !tile->file_name.is_empty())
                continue;
            // On equal distances the earlier cell stays, which is the one with the lower z and
            // then the lower x.
            if (!best || distance < best_distance)
            {
                best = vx_vec2i{x, z};
                best_distance = distance;
            }
        }
    }
    return best;
}

std::optional<sea_animal_ray_hit> scene_sea_animal_world::ray_cast(const vx_vec3d& from, const vx_vec3d& to)
{
    if (!m_scene.physics.simulation().has_world())
        return std::nullopt;
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    if (!m_scene.physics.ray_cast_closest({from, to}, point, object, sea_bite_ray_group, sea_bite_ray_mask))
        return std::nullopt;
    sea_animal_ray_hit hit;
    const void* owner = object != nullptr ? object->user_data.load() : nullptr;
    // The owner pointer is untyped. Its leading 32-bit value tells the kind, and it is cast to the
    // full record only when that kind is a vehicle body.
    if (owner != nullptr &&
        *static_cast<const std::int32_t*>(owner) == physics_owner_record::kind_vehicle_body)
    {
        const auto* record = static_cast<const physics_owner_record*>(owner);
        hit.vehicle_id = record->vehicle_id;
        hit.body_index = record->body_index;
    }
    // Hitting anything else still returns a hit, with the ids at their defaults. bite_ray treats
    // vehicle id 0 as a miss, so an obstacle in the way blocks a bite.
    return hit;
}
