#pragma once
// map_hover_data: what lies under the map cursor, as the logic's hover pick found it. The map
// keeps a copy and acts on it when the player selects the hovered thing. A fresh record has
// kind 0 (nothing), zero values and two empty texts; copies carry every field and both texts.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct map_hover_data
{
    // Stock record of an island tile.
    struct tile_stock
    {
        std::int32_t count = 0;
        std::int32_t second_value = 0;
        float amount_1 = 0.0f;
        float amount_2 = 0.0f;

        friend bool operator==(const tile_stock&, const tile_stock&) = default;
    };

    // 0 nothing, 1 fast-travel point, 4 the local player, 5 map vehicle, 6 the requested
    // point, 10 island point, 11 another character, 12 trade point, 13 map label, 14 map object.
    std::uint32_t kind = 0;
    vx_vec3d position;
    // Kind 10.
    std::int32_t island_id = 0;
    vx_string title;
    vx_string text;
    // Kind 5: the map vehicle's state is 2, and its flag byte.
    std::uint8_t vehicle_in_state_2 = 0;
    std::uint8_t vehicle_flag = 0;
    // Kind 5.
    std::int32_t vehicle_id = 0;
    // Kind 11.
    std::int32_t peer_id = 0;
    // Kinds 1 and 10.
    tile_stock stock;

    friend bool operator==(const map_hover_data&, const map_hover_data&) = default;
};
