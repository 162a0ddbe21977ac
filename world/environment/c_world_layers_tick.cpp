// c_world_layers::tick: once per scene tick on the tick thread. Removal keeps list order: the
// later entries move down one place and the same index is visited again.

#include "engine/core/random.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"

#include <algorithm>

namespace
{

constexpr float fire_spread_threshold = 0.2f;
constexpr float fire_intensity_step = 0.0001f;
constexpr float fire_ignition_step = 0.0005f;
constexpr float fire_water_loss = 0.1f;
constexpr float particle_point_spread = 5.0f;

// Drops the entries whose handle is empty or held by the list alone.
template <typename T>
void release_orphans(vx_ring_array<vx_shared_ptr<T>>& list)
{
    for (std::uint32_t i = 0; i < list.size();)
    {
        if (list.at(i).count() < 2)
            list.erase_at(i);
        else
            ++i;
    }
}

// Water level at the point: a vehicle compartment's first, else the sea's; none: no water.
bool water_above(const world_layers_tick_context& context, const vx_vec3d& point)
{
    if (context.vehicles != nullptr)
    {
        const void* compartment = nullptr;
        float level = 0.0f;
        if (context.vehicles->water_level_at(point, compartment, level))
            return static_cast<double>(level) > point.y;
    }
    if (context.sea != nullptr)
        return context.sea->surface_height_at(point) > point.y;
    return false;
}

// Whether another spreading node above the threshold reaches `self`.
bool fire_reached(const vx_ring_array<vx_shared_ptr<world_fire_node>>& fires, const world_fire_node& self)
{
    for (const vx_shared_ptr<world_fire_node>& handle : fires)
    {
        const world_fire_node* other = handle.get();
        if (other == nullptr || other == &self || !(other->intensity > fire_spread_threshold) ||
            !other->spreads)
            continue;
        const double reach = static_cast<double>(other->radius * other->intensity + self.radius);
        const vx_vec3d d = other->position - self.position;
        if (reach * reach > d.x * d.x + d.y * d.y + d.z * d.z)
            return true;
    }
    return false;
}

float particle_offset()
{
    return static_cast<float>(random_next() & 0x7fffu) / 32767.0f * (2.0f * particle_point_spread) -
           particle_point_spread;
}

// One fire's tick: water puts it out, it spreads or dies down, shows its effects and may go off.
template <typename fire_list>
void tick_fire(const fire_list& fires, world_fire_node& node, world_layers_tick_context& context,
               bool water_tick)
{
    if (water_tick && water_above(context, node.position))
        node.intensity -= fire_water_loss;
    if (node.intensity <= fire_spread_threshold && node.spreads)
    {
        if (fire_reached(fires, node))
        {
            node.ignition = std::clamp(node.ignition + fire_ignition_step, 0.0f, 1.0f);
            if (node.ignition >= 1.0f)
            {
                node.ignited = true;
                node.intensity += fire_intensity_step;
            }
        }
        else
        {
            node.intensity -= fire_intensity_step;
        }
    }
    else
    {
        node.intensity += fire_intensity_step;
    }
    // A NaN written by an owner ends up at 0 rather than spreading.
    node.intensity = node.intensity > 0.0f ? std::min(node.intensity, 1.0f) : 0.0f;
    if (node.intensity > 0.0f && node.emits_particles && context.effects != nullptr)
        context.effects->emit_fire(node);
    const bool warns =
        node.explosive && node.ignited && !node.exploded && node.intensity >= node.explosion_threshold - 0.1f;
    if (warns && context.effects != nullptr)
        context.effects->show_flare(node);
    else if (node.flare_effect.effect != nullptr)
    {
        // Its warning smoke is no longer fed: the manager lets it go once it died out.
        node.flare_effect.effect->active = false;
    }
    if (node.explosive && node.ignited && !node.exploded)
    {
        if (node.intensity >= node.explosion_threshold)
        {
            node.exploded = true;
            if (context.explosions != nullptr)
                context.explosions->request_explosion({node.position, node.explosion_size, 1.0f, 1});
        }
    }
}

} // namespace

void c_world_layers::tick(world_layers_tick_context& context)
{
    // 1. Counters.
    fire_water_counter = fire_water_counter + 1 >= fire_water_period ? 0 : fire_water_counter + 1;
    noise_counter = noise_counter + 1 >= noise_period ? 0 : noise_counter + 1;

    // 2. Logic-block records, heat sources, radios and ore trackers nobody else holds; the radios'
    // receivers take the voices of their channels.
    release_orphans(logic_records);
    release_orphans(heat_sources);
    release_orphans(radio_transmitters);
    release_orphans(radio_receivers);
    release_orphans(items);
    release_orphans(point_sources);
    release_orphans(shaped_emitters);
    release_orphans(steam_records);
    release_orphans(hopper_zones);
    radio_records_update(radio_receivers, radio_transmitters);
    release_orphans(player_sensors);
    release_orphans(logic_audio_heard);
    release_orphans(logic_audio_sent);
    release_orphans(point_reflectors);
    reflectors.clear_keeping_storage();
    for (const vx_shared_ptr<vehicle_radar_point>& reflector : point_reflectors)
        reflectors.push_back(*reflector);
    count_player_sensors(context.characters);
    pass_logic_audio();

    // 3. Fires.
    const bool water_tick = fire_water_counter == 0;
    for (std::uint32_t i = 0; i < fires.size();)
    {
        if (fires.at(i).count() < 2)
        {
            fires.erase_at(i);
            continue;
        }
        world_fire_node& node = *fires.at(i);
        ++i;
        tick_fire(fires, node, context, water_tick);
    }

    // 4. Particle points.
    for (std::uint32_t i = 0; i < particle_points.size();)
    {
        world_particle_point& point = particle_points.at(i);
        const float dx = particle_offset();
        const float dy = particle_offset();
        const float dz = particle_offset();
        point.position += vx_vec3d{dx, dy, dz};
        if (context.effects != nullptr)
            context.effects->emit_point(point.position);
        point.ticks_left -= 1.0f;
        if (!(point.ticks_left > 0.0f))
            particle_points.erase_at(i);
        else
            ++i;
    }

    // 5. Contamination decays; a point below the minimum leaves the index and the list together.
    for (std::uint32_t i = 0; i < contamination.size();)
    {
        contamination_index::item* item = contamination.at(i);
        fallout_point& point = *item->data;
        point.rad *= contamination_decay;
        if (!(point.rad >= contamination_minimum))
        {
            contamination.erase_at(i);
            contamination_tree.remove(item);
        }
        else
        {
            ++i;
        }
    }

    // 6. Radiation sources: orphans go, the rest learn their compartment.
    release_orphans(radiation_sources);
    for (vx_shared_ptr<world_radiation_source>& handle : radiation_sources)
    {
        world_radiation_source& source = *handle;
        const void* compartment = nullptr;
        float level = 0.0f;
        if (context.vehicles != nullptr &&
            context.vehicles->water_level_at(source.position, compartment, level))
            source.compartment = compartment;
        else
            source.compartment = nullptr;
    }

    // 7. Noise points age out; the rest keep their order, moved up over the gaps in one pass.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < noise_points.size(); ++i)
    {
        world_noise_point& point = noise_points.at(i);
        if (point.age > noise_max_age)
            continue;
        ++point.age;
        if (kept != i)
            noise_points.at(kept) = point;
        ++kept;
    }
    while (noise_points.size() > kept)
        noise_points.pop_back();

    // 8. Drill-rod data marked for destruction; the authority tells every peer.
    for (std::uint32_t i = 0; i < drill_rods.size();)
    {
        const vx_shared_ptr<drill_rod_data>& record = drill_rods.at(i);
        if (record && !record->destroy)
        {
            ++i;
            continue;
        }
        if (record && context.authority && context.peers != nullptr)
            context.peers->announce_remove_drill_rod_data(record->pseudo_id);
        drill_rods.erase_at(i);
    }
}
