#include "world/scene/first_spawn_fill.h"

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/vehicle_load_warnings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

float clamped_fraction(float fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

float& stock_fluid(first_spawn_stock& stock, std::int32_t kind)
{
    return kind == fill_fluid_diesel ? stock.diesel : stock.jet;
}

bool& fluid_shortage(first_spawn_shortages& shortages, std::int32_t kind)
{
    return kind == fill_fluid_diesel ? shortages.diesel : shortages.jet;
}

// The amount of fluid a component takes: all it needs without accounting, else what the stock
// holds of it.
float draw_fluid(float needed, std::int32_t kind, bool accounting, first_spawn_stock* stock,
                 first_spawn_shortages& shortages)
{
    if (!(needed > 0.0f))
        return 0.0f;
    if (!accounting)
        return needed;
    float& held = stock_fluid(*stock, kind);
    if (held < needed)
        fluid_shortage(shortages, kind) = true;
    const float taken = std::max(0.0f, std::min(needed, held));
    held -= taken;
    return taken;
}

} // namespace

first_spawn_stock& first_spawn_stock_list::find_or_add(std::int32_t tile_x, std::int32_t tile_z)
{
    for (const vx_owned_ptr<first_spawn_stock>& record : records)
    {
        if (record->tile_x == tile_x && record->tile_z == tile_z)
            return *record;
    }
    auto record = vx_make_owned<first_spawn_stock>();
    record->tile_x = tile_x;
    record->tile_z = tile_z;
    return *records.push_back(std::move(record));
}

vx_vec2i first_spawn_stock_tile(const vx_vec3d& position)
{
    const double x = std::floor(position.x / 1000.0 + 0.5);
    const double z = std::floor(position.z / 1000.0 + 0.5);
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > limit || std::fabs(z) > limit)
        return {};
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)};
}

first_spawn_shortages first_spawn_fill(std::span<first_spawn_fill_target* const> targets,
                                       const first_spawn_fill_terms& terms,
                                       first_spawn_stock_list& stock_list)
{
    first_spawn_shortages shortages;
    const bool accounting = terms.accounting();
    first_spawn_stock* stock = nullptr;
    const auto tile_stock = [&]() -> first_spawn_stock&
    {
        if (stock == nullptr)
        {
            const vx_vec2i tile = first_spawn_stock_tile(terms.edit_grid_position);
            stock = &stock_list.find_or_add(tile.x, tile.y);
        }
        return *stock;
    };
    for (first_spawn_fill_target* target : targets)
    {
        const float fraction = clamped_fraction(target->spawn_fill_fraction);
        if (target->steam_component_type == 5 || target->steam_component_type == 7)
        {
            // In 64 bits before it meets the u32 hopper.
            const std::int64_t needed =
                target->capacity > 0
                    ? static_cast<std::int64_t>(static_cast<double>(target->capacity) * fraction)
                    : 0;
            std::int64_t taken = needed;
            if (accounting)
            {
                first_spawn_stock& tile = tile_stock();
                if (tile.coal < needed)
                    shortages.coal = true;
                taken = std::min<std::int64_t>(needed, tile.coal);
                tile.coal -= static_cast<std::uint32_t>(std::max<std::int64_t>(taken, 0));
            }
            if (taken > 0)
                target->coal_count = static_cast<std::uint32_t>(
                    std::min<std::int64_t>(std::int64_t{target->coal_count} + taken, UINT32_MAX));
        }
        else if (target->nuclear_component_type == 1)
        {
            if (target->capacity <= 0)
                continue;
            const std::int32_t needed = target->capacity;
            std::int32_t taken = needed;
            if (accounting)
            {
                first_spawn_stock& tile = tile_stock();
                if (tile.uranium < needed)
                    shortages.uranium = true;
                taken = std::max(0, std::min(needed, tile.uranium));
                tile.uranium -= taken;
            }
            if (taken > 0)
                target->fuel_rod_fill = static_cast<float>(taken) / static_cast<float>(target->capacity);
        }
        else if (target->water_component_type == 7 && target->has_tank &&
                 (target->fluid_kind == fill_fluid_diesel || target->fluid_kind == fill_fluid_jet))
        {
            const float needed = (target->tank_capacity - target->tank_total) * fraction;
            const float taken = draw_fluid(needed, target->fluid_kind, accounting,
                                           accounting ? &tile_stock() : nullptr, shortages);
            if (taken > 0.0f)
            {
                target->amounts[static_cast<std::size_t>(target->fluid_kind)] += taken;
                target->tank_total += taken;
                target->total = target->tank_total;
                target->tank_fill_ratio =
                    target->tank_capacity > 0.0f ? target->tank_total / target->tank_capacity : 0.0f;
            }
        }
        else if (target->water_component_type == 8 &&
                 (target->fluid_kind == fill_fluid_diesel || target->fluid_kind == fill_fluid_jet))
        {
            const float needed = target->capacity > 0
                                     ? static_cast<float>(target->capacity) * 0.015625f * 100.0f * fraction
                                     : 0.0f;
            const float taken = draw_fluid(needed, target->fluid_kind, accounting,
                                           accounting ? &tile_stock() : nullptr, shortages);
            if (taken > 0.0f)
            {
                target->amounts[static_cast<std::size_t>(target->fluid_kind)] += taken;
                target->total += taken;
            }
        }
    }
    return shortages;
}

namespace
{

// The hopper's or bin's share goes into its store's coal, within the store's capacity.
void add_spawn_coal(c_vehicle_ore_island& store, std::uint32_t coal)
{
    std::int64_t held = 0;
    for (const std::int32_t amount : store.amounts)
        held += amount;
    const std::int64_t room =
        std::max<std::int64_t>(std::min<std::int64_t>(std::int64_t{store.capacity} - held,
                                                      INT32_MAX - std::int64_t{store.amounts[0]}),
                               0);
    store.amounts[0] += static_cast<std::int32_t>(std::min<std::int64_t>(coal, room));
}

} // namespace

first_spawn_shortages first_spawn_fill_vehicle(c_scene_vehicle& vehicle, const first_spawn_fill_terms& terms,
                                               first_spawn_stock_list& stock)
{
    struct fuel_part
    {
        c_scene_vehicle_body* body = nullptr;
        c_scene_vehicle_component_water* water = nullptr;
        first_spawn_fill_target target;
        c_scene_vehicle_component_steam* steam = nullptr;
        c_scene_vehicle_component_nuclear* rod = nullptr;
    };
    std::vector<fuel_part> parts;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
        {
            if (c_scene_vehicle_component_steam* steam = component->as_steam())
            {
                const std::int32_t kind = steam->steam_kind();
                if ((kind == 5 || kind == 7) && steam->ore_island != nullptr)
                {
                    fuel_part part{body.get(), nullptr, {}, steam};
                    part.target.steam_component_type = kind;
                    part.target.spawn_fill_fraction = steam->coal_fill;
                    part.target.capacity = static_cast<std::int32_t>(
                        std::min<std::uint32_t>(steam->definition->voxels.size(), INT32_MAX));
                    parts.push_back(part);
                }
                continue;
            }
            if (c_scene_vehicle_component_nuclear* rod = component->as_nuclear())
            {
                if (rod->is_kind(e_nuclear_kind::fuel_rod))
                {
                    fuel_part part{body.get(), nullptr, {}, nullptr, rod};
                    part.target.nuclear_component_type = static_cast<std::int32_t>(e_nuclear_kind::fuel_rod);
                    part.target.capacity = static_cast<std::int32_t>(
                        std::min<std::uint32_t>(rod->definition->voxels.size(), INT32_MAX));
                    parts.push_back(part);
                }
                continue;
            }
            c_scene_vehicle_component_water* water = component->as_water();
            if (water == nullptr || water->definition == nullptr ||
                (water->fluid_type != fill_fluid_diesel && water->fluid_type != fill_fluid_jet))
                continue;
            const std::int32_t kind = water->definition->water_component_type;
            if (kind != 7 && kind != 8)
                continue;
            fuel_part part{body.get(), water, {}};
            part.target.water_component_type = kind;
            part.target.fluid_kind = static_cast<std::int32_t>(water->fluid_type);
            part.target.spawn_fill_fraction = water->fluid_fill;
            if (kind == 8)
            {
                // The voxel count: the fill takes count / 64 x 100 x the fraction.
                part.target.capacity = static_cast<std::int32_t>(
                    std::min<std::uint32_t>(water->definition->voxels.size(), INT32_MAX));
            }
            else if (water->compartment != nullptr && water->compartment_index >= 0)
            {
                part.target.has_tank = true;
                part.target.tank_capacity = water->compartment->volume;
                part.target.tank_total = water->compartment->contents.vol_total;
            }
            parts.push_back(part);
        }
    }
    if (parts.empty())
        return first_spawn_fill({}, terms, stock);
    std::vector<first_spawn_fill_target*> targets;
    targets.reserve(parts.size());
    for (fuel_part& part : parts)
        targets.push_back(&part.target);
    const first_spawn_shortages shortages = first_spawn_fill(targets, terms, stock);
    for (fuel_part& part : parts)
    {
        if (part.steam != nullptr)
        {
            add_spawn_coal(*part.steam->ore_island, part.target.coal_count);
            continue;
        }
        if (part.rod != nullptr)
        {
            part.rod->fuel_factor = std::clamp(part.target.fuel_rod_fill, 0.0f, 1.0f);
            continue;
        }
        const auto kind = static_cast<std::size_t>(part.target.fluid_kind);
        const float taken = part.target.amounts[kind];
        part.water->spawner_pending = false;
        if (!(taken > 0.0f) || !std::isfinite(taken))
            continue;
        if (part.target.water_component_type == 8)
        {
            part.water->contained_volume.volumes[kind] += taken;
            part.water->contained_volume.vol_total += taken;
        }
        else
        {
            part.body->compartments.change_contents(
                {static_cast<std::uint32_t>(part.water->compartment_index), e_compartment_change::add_fluid,
                 static_cast<e_fluid_type>(kind), taken});
        }
    }
    return shortages;
}

void warn_first_spawn_shortages(c_scene_peer_session& session, const first_spawn_shortages& shortages)
{
    // Texts 2386, 2387, 2385 and 2388 of the text table, titled with text 2384.
    const vx_string title("WARNING");
    const std::pair<bool, const char*> lines[] = {
        {shortages.diesel, "Missing required diesel to fill tanks to requested level"},
        {shortages.jet, "Missing required jet fuel to fill tanks to requested level"},
        {shortages.coal, "Missing required coal to fill ducts/hopper to requested level"},
        {shortages.uranium, "Missing required uranium ingots to fill fuel rods to requested level"},
    };
    for (const auto& [missing, text] : lines)
    {
        if (missing)
            broadcast_hud_notification(session, title, vx_string(text), hud_notification_warning);
    }
}
