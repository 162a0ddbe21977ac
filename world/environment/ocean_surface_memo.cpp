#include "world/environment/ocean_surface_memo.h"

#include "world/environment/ocean_event.h"
#include "world/environment/ocean_wave_field.h"

#include <cstring>

namespace
{

struct ocean_query_key
{
    const ocean_lookup_grid* grid = nullptr;
    std::uint64_t generation = 0;
    const vx_array<std::uint8_t>* wave_map = nullptr;
    const ocean_profile_table* profile = nullptr;
    float wave_map_scale = 0.0f;
    std::uint32_t ocean_time = 0;
    bool has_event = false;
    ocean_event event;
    vx_vec3d position;
};

ocean_query_key key_of(const ocean_surface_view& view, const vx_vec3d& position)
{
    ocean_query_key key;
    key.grid = view.grid;
    key.generation = view.grid != nullptr ? view.grid->generation() : 0;
    key.wave_map = view.wave_map;
    key.profile = view.profile;
    key.wave_map_scale = view.wave_map_scale;
    key.ocean_time = view.ocean_time;
    key.has_event = view.event != nullptr;
    if (view.event != nullptr)
        key.event = *view.event;
    key.position = position;
    return key;
}

// Bit for bit: a zero's sign or a NaN's payload is another position, another event.
bool same_key(const ocean_query_key& a, const ocean_query_key& b)
{
    return a.grid == b.grid && a.generation == b.generation && a.wave_map == b.wave_map &&
           a.profile == b.profile && a.ocean_time == b.ocean_time && a.has_event == b.has_event &&
           std::memcmp(&a.wave_map_scale, &b.wave_map_scale, sizeof(float)) == 0 &&
           std::memcmp(&a.position, &b.position, sizeof(vx_vec3d)) == 0 &&
           (!a.has_event || std::memcmp(&a.event, &b.event, sizeof(ocean_event)) == 0);
}

struct ocean_last_query
{
    bool valid = false;
    ocean_query_key key;
    ocean_surface_sample sample;
};

thread_local ocean_last_query last_query;

} // namespace

ocean_surface_sample ocean_surface_at_memo(const ocean_surface_view& view, const vx_vec3d& position)
{
    const ocean_query_key key = key_of(view, position);
    if (last_query.valid && same_key(last_query.key, key))
        return last_query.sample;
    last_query.sample = ocean_surface_at(view, position);
    last_query.key = key;
    last_query.valid = true;
    return last_query.sample;
}
