#pragma once
// ocean_surface_memo: each thread's last sea query, answered again without the walk over the
// cell's triangles when the same position is asked of the same sea (a water port reads the level
// and then its temperature, which reads the level at that point once more). The same sea is the
// same grid at the same generation, wave map, scale, time, event and profile; the wave map is
// taken not to change under a running sea.

#include "world/environment/ocean_event.h"
#include "world/environment/ocean_surface.h"

#include <cstdint>

class ocean_lookup_grid;

// What a query's answer depends on besides the position.
struct ocean_sea_key
{
    const ocean_lookup_grid* grid = nullptr;
    std::uint64_t generation = 0;
    const vx_array<std::uint8_t>* wave_map = nullptr;
    const ocean_profile_table* profile = nullptr;
    float wave_map_scale = 0.0f;
    std::uint32_t ocean_time = 0;
    bool has_event = false;
    ocean_event event;
};

// The very same position, to the bit (a zero's sign too).
[[nodiscard]] bool same_query_position(const vx_vec3d& a, const vx_vec3d& b);

[[nodiscard]] ocean_sea_key ocean_sea_key_of(const ocean_surface_view& view);
// Bit for bit: seas of equal keys answer every position alike.
[[nodiscard]] bool same_sea(const ocean_sea_key& a, const ocean_sea_key& b);

[[nodiscard]] ocean_surface_sample ocean_surface_at_memo(const ocean_surface_view& view,
                                                         const vx_vec3d& position);
