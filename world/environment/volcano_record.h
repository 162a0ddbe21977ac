#pragma once
// volcano_record: one volcano of the world ("volcano_manager" keeps the list).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/tiles/tile_cell.h"

#include <array>
#include <cstdint>
#include <optional>

struct volcano_record
{
    vx_vec3d position;
    float radius = 0.0f;
    bool erupting = false;
    // The eruption strength is 1 - activity, clamped to 0..1.
    float activity = 1.0f;
    // Ticks until the next bomb.
    std::uint16_t bomb_countdown = 0;
    // The tile it stands on, looked up once; not owned.
    const void* tile = nullptr;
    // Its height and heat maps.
    std::array<c_resource_handle, 2> maps;
    // The tile cell it belongs to (make_tile_key), once keyed; a loaded record takes it from the
    // cell of its position.
    std::uint64_t tile_key = 0;
    bool keyed = false;
    // An eruption the authority announced, waiting for the volcano's tick; its animation values.
    bool is_eruption_triggered = false;
    float eruption_anim_prev = 0.0f;
    float eruption_anim = 0.0f;
    bool needs_update = false;
};

using volcano_list = vx_ring_array<vx_owned_ptr<volcano_record>>;

// The volcano of the tile key, or null: by its key, or by the cell of its position.
[[nodiscard]] inline volcano_record* volcano_find_tile(volcano_list& list, std::uint64_t key)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        volcano_record& volcano = *list.at(i);
        if (!volcano.keyed)
        {
            const std::optional<vx_vec2i> cell = tile_cell_at(volcano.position);
            volcano.keyed = cell.has_value();
            volcano.tile_key = cell ? make_tile_key(cell->x, cell->y) : 0;
        }
        if (volcano.keyed && volcano.tile_key == key)
        {
            return &volcano;
        }
    }
    return nullptr;
}

// One volcano per tile key: the tile's volcano, made at the position with the radius when it has
// none; one it has is kept unchanged.
inline volcano_record& volcano_add_for_tile(volcano_list& list, std::uint64_t key, const vx_vec3d& position,
                                            float radius)
{
    if (volcano_record* found = volcano_find_tile(list, key))
    {
        return *found;
    }
    auto record = vx_make_owned<volcano_record>();
    record->position = position;
    record->radius = radius;
    record->tile_key = key;
    record->keyed = true;
    return *list.push_back(std::move(record));
}
