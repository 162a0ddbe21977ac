/*
 * Builds a key from the view, compares it and the position with the calling thread's stored query,
 * and returns the stored sample when both match. On a miss ocean_surface_at runs, and its result,
 * key and position replace the single entry. Two positions asked in turn therefore miss each time.
 * The entry is thread_local, so no lock guards it.
 */
#include "world/environment/ocean_surface_memo.h"

#include "engine/core/math/scalar.h"
#include "world/environment/ocean_wave_field.h"

namespace
{

struct ocean_last_query
{
    bool valid = false;
    ocean_sea_key sea;
    vx_vec3d position;
    ocean_surface_sample sample;
};

thread_local ocean_last_query last_query;

} // namespace

ocean_sea_key ocean_sea_key_of(const ocean_surface_view& view)
{
    ocean_sea_key key;
    key.grid = view.grid;
    key.generation = view.grid != nullptr ? view.grid->generation() : 0;
    key.wave_map = view.wave_map;
    key.profile = view.profile;
    key.wave_map_scale = view.wave_map_scale;
    key.ocean_time = view.ocean_time;
    // The event is copied by value, so a later change to the event behind the pointer makes the
    // keys differ.
    key.has_event = view.event != nullptr;
    if (view.event != nullptr)
        key.event = *view.event;
    return key;
}

bool same_query_position(const vx_vec3d& a, const vx_vec3d& b)
{
    return same_bit_pattern(a, b);
}

// A zero's sign or a NaN's payload is another event, another scale.
bool same_sea(const ocean_sea_key& a, const ocean_sea_key& b)
{
    return a.grid == b.grid && a.generation == b.generation && a.wave_map == b.wave_map &&
           a.profile == b.profile && a.ocean_time == b.ocean_time && a.has_event == b.has_event &&
           same_bit_pattern(a.wave_map_scale, b.wave_map_scale) &&
           (!a.has_event || same_bit_pattern(a.event, b.event));
}

ocean_surface_sample ocean_surface_at_memo(const ocean_surface_view& view, const vx_vec3d& position)
{
    const ocean_sea_key sea = ocean_sea_key_of(view);
    if (last_query.valid && same_query_position(last_query.position, position) &&
        same_sea(last_query.sea, sea))
        return last_query.sample;
    // Nothing is stored until ocean_surface_at returns, so a throw there leaves the earlier entry
    // whole.
    last_query.sample = ocean_surface_at(view, position);
    last_query.sea = sea;
    last_query.position = position;
    last_query.valid = true;
    return last_query.sample;
}
