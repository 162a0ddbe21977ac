#pragma once
// bubble_list: the bubbles a vehicle body's propellers and water outlets release, at most 1024.
// The body ticks it; a client's collector builds it.

#include "effects_audio/effects/effect_quad_geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_resource_manager_deferred;

struct water_bubble
{
    vx_vec3d position;
    // Metres per tick.
    vx_vec3 velocity;
    // Ticks left; 0 is dead.
    std::int32_t life = 0;
};

struct bubble_list
{
    static constexpr std::uint32_t bubble_limit = 1024;

    vx_ring_array<water_bubble> bubbles;
    effect_quad_geometry geometry;
};

// Dead bubbles leave the front; the rest move and age. With `keep_storage` the list keeps its
// block when it empties.
void water_bubbles_age(vx_ring_array<water_bubble>& bubbles, bool keep_storage = false);
// The body's geometry: 1024 quads of position vertices.
void bubble_list_create_geometry(bubble_list& list, c_resource_manager_deferred* manager);
// min(5 x amount, the room left) bubbles in the box of `box_size` around the position; nothing
// when a value is not finite.
void bubble_list_add_box(bubble_list& list, const vx_vec3d& position, const vx_vec3& velocity, float amount,
                         const vx_vec3& box_size);
void bubble_list_tick(bubble_list& list);
void bubble_list_build_vertices(bubble_list& list, c_resource_manager_deferred* manager, const vx_vec3& up,
                                const vx_vec3& right);
