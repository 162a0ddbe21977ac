#include "vehicle/components/c_scene_vehicle_component_steam.h"

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"

e_vehicle_component_type c_scene_vehicle_component_steam::get_type() const
{
    return e_vehicle_component_type::steam;
}

c_scene_vehicle_component_steam* c_scene_vehicle_component_steam::as_steam()
{
    return this;
}

c_scene_vehicle_component_steam::c_scene_vehicle_component_steam() = default;

// Members go in reverse order: texts, sounds, ports, then the extended base.
c_scene_vehicle_component_steam::~c_scene_vehicle_component_steam() = default;

std::int32_t c_scene_vehicle_component_steam::steam_kind() const
{
    return definition != nullptr ? definition->steam_component_type : 0;
}

bool c_scene_vehicle_component_steam::can_interact_at() const
{
    const std::int32_t kind = steam_kind();
    return kind == 4 || kind == 5 || kind == 7;
}

std::int32_t c_scene_vehicle_component_steam::pick_ore_type(std::uint32_t mask) const
{
    if (ore_island == nullptr)
        return -1;
    std::int32_t picked = -1;
    for (std::int32_t type = 0; type < ore_type_count; ++type)
    {
        const std::int32_t amount = ore_island->amounts[static_cast<std::size_t>(type)];
        if ((mask & (1u << type)) == 0 || amount <= 0 || amount >= 99999)
            continue;
        if (picked < 0 || amount < ore_island->amounts[static_cast<std::size_t>(picked)])
            picked = type;
    }
    return picked;
}

c_scene_vehicle_component_steam::fill_state c_scene_vehicle_component_steam::get_fill_state() const
{
    fill_state state;
    if (!can_interact_at() || ore_island == nullptr)
        return state;
    std::int64_t sum = 0;
    for (const std::int32_t amount : ore_island->amounts)
        sum += amount;
    state.has_room = sum < static_cast<std::int64_t>(ore_island->capacity);
    state.has_content = sum > 0;
    return state;
}
