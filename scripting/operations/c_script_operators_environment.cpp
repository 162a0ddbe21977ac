// Script operations on explosions, disasters, volcanoes, forest fires, oil, weather and the clock.
//
// A disaster changes the world where it keeps it (the ocean's wave, the explosion queue), tells
// every add-on through its callback and sends its event to every joined peer, the server's own
// peer 0 included, which starts it on the server as on any client. Each one takes one spawn of
// the calling add-on's spawn budget first; refused, it starts nothing and returns false.

#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/api/lua_api_server_world.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"

#include "engine/core/random.h"
#include "world/environment/ocean_event.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/tiles/c_simulating_tile.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr float wave_magnitude_min = 0.03f;
constexpr float wave_magnitude_max = 1.0f;
// The whirlpool's search: points this far apart along the direction, at most this many.
constexpr double whirlpool_step = 500.0;
// Fifteen points 500 apart, the first at offset 0, so the search reaches at most 7000 from the
// asked position.
constexpr std::int32_t whirlpool_points = 15;
// Terrain lower than this counts as deep water where a tile's data gives a height; exactly -50
// does not.
constexpr float whirlpool_depth = -50.0f;
constexpr float whirlpool_wave_scale = 0.275f;
// This value, 18 degrees in radians, serves as both the least elevation and the width of the
// random range above it.
constexpr float meteor_elevation_base = 0.31415927f;
constexpr float meteor_heading_span = 6.2831855f;
constexpr float meteor_heading_base = 3.1415927f;
constexpr double meteor_start_distance = 30000.0;
constexpr float meteor_speed = 20.0f;
constexpr float meteor_size_scale = 20.0f;
constexpr std::int32_t shower_meteors_max = 10;
constexpr float shower_spread = 500.0f;
constexpr float shower_depth = 15000.0f;
constexpr float shower_distance_base = 20000.0f;

// r01: a fraction 0..1 from the world's generator, drawn anew at each use.
float random_unit()
{
    // Keeps the low 15 bits of the draw and divides by their largest value, so both 0 and 1 can
    // come out.
    return static_cast<float>(random_next() & 0x7fffu) / 32767.0f;
}

// A wave's magnitude: 0.03 up to 1; not a number is 0.03.
float wave_magnitude(float magnitude)
{
    // The negated test is what catches not a number, since every comparison with it is false.
    // Written as magnitude <= wave_magnitude_min, it would fall through, and std::min would return
    // it unchanged.
    if (!(magnitude > wave_magnitude_min))
        return wave_magnitude_min;
    return std::min(magnitude, wave_magnitude_max);
}

// A meteor's magnitude: 0 to 1; not a number is 0.
float meteor_magnitude(float magnitude)
{
    if (!(magnitude > 0.0f))
        return 0.0f;
    return std::min(magnitude, 1.0f);
}

bool finite_position(const vx_vec3d& position)
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

// Keeps the rest of the caller's transform and replaces only its translation, so an add-on hears
// of a wave where it really started, which for a whirlpool can be far from the asked position.
vx_mat4d translation_of(const vx_mat4d& transform, const vx_vec3d& position)
{
    vx_mat4d moved = transform;
    moved.set_translation(position);
    return moved;
}

// The meteor's flight direction: 18 to 36 degrees down, from any heading.
vx_vec3 meteor_direction()
{
    // Elevation and heading are drawn in separate statements, which fixes the order of the two
    // draws. With both draws 0 the elevation is 0.314 and the heading -pi, giving about (0,
    // -0.309, -0.951). The y part is negated so that the direction points down.
    const float elevation = random_unit() * meteor_elevation_base + meteor_elevation_base;
    const float heading = random_unit() * meteor_heading_span - meteor_heading_base;
    vx_vec3 direction(std::cos(elevation) * std::sin(heading), -std::sin(elevation),
                      std::cos(elevation) * std::cos(heading));
    direction.normalise();
    return direction;
}

void append_event(c_scene_peer& peer, const std::function<void(c_server_to_client_event_list&)>& make)
{
    // Each call builds its own list, because the events are moved out of it into one peer's
    // updates. Sending to several peers therefore means running make again for each of them.
    c_server_to_client_event_list made;
    make(made);
    for (vx_owned_ptr<c_server_to_client_event>& event : made)
        peer.append_update_event(std::move(event));
}

// The script's weather override to every peer but the server's own, as event 87.
class script_weather_peers final : public weather_peer_events
{
public:
    explicit script_weather_peers(c_scene_peer_session& session) : m_session(session) {}

    // The order here is rain before fog, while set_override takes fog before rain; all are floats,
    // so the compiler would not notice a swap.
    void send_weather_parameters(float rain, float fog, float wind, float direction) override
    {
        const std::uint16_t own = m_session.local_peer_id();
        for_each_peer(m_session,
                      [&](c_scene_peer& peer)
                      {
                          if (peer.is_host() || peer.peer_id() == own)
                              return;
                          append_event(
                              peer, [&](c_server_to_client_event_list& events)
                              { queue_event_set_weather_parameters(events, rain, fog, wind, direction); });
                      });
    }

private:
    c_scene_peer_session& m_session;
};

} // namespace

void c_script_operators::end_script_tick()
{
    lua_api_flush_settings_requests(api);
}

void c_script_operators::spawn_explosion(const vx_mat4d& transform, float magnitude)
{
    // An explosion of the magnitude and no pulse; off the authority the queue takes nothing.
    if (world != nullptr)
        world->particles.explosion_queue_add(transform.translation(), magnitude, 0.0f, 0);
}

// Shared last step of spawn_tsunami and spawn_whirlpool. The caller must already have checked that
// world is set, that the centre is finite and that the ocean accepts the event, and must have
// taken the spawn, since nothing is tested again here.
bool c_script_operators::start_script_wave(const vx_vec3d& centre, const vx_mat4d& transform, float magnitude,
                                           bool whirlpool)
{
    // A reference to the ocean's own event, so start_event changes the world directly and the copy
    // taken below sees the result.
    ocean_event& wave = world->ocean.event;
    const float clamped = wave_magnitude(magnitude);
    start_event(wave, {static_cast<float>(centre.x), static_cast<float>(centre.z)},
                whirlpool ? e_ocean_event_type::whirlpool : e_ocean_event_type::rogue_wave, clamped, 0.0f,
                world->ocean.ocean_time);
    if (scene_addon_holder* running = scene_addon_holder_of(world))
    {
        // Add-ons receive the clamped magnitude, the one the wave runs with, and not the one the
        // script asked for.
        const vx_mat4d at = translation_of(transform, centre);
        if (whirlpool)
            running->scripts.playlists_on_whirlpool(at, clamped);
        else
            running->scripts.playlists_on_tsunami(at, clamped);
    }
    if (session != nullptr)
    {
        // Copied once after the start and the callbacks, so that every peer's message is filled
        // from the same state.
        const ocean_event started = wave;
        announce_to_every_peer<c_server_to_client_event_spawn_rogue_wave>(
            *session, [&](c_server_to_client_event_spawn_rogue_wave& event)
            { ocean_event_to_message(started, event); });
    }
    return true;
}

bool c_script_operators::spawn_tsunami(vx_network_api* /*peers*/, const vx_mat4d& transform, float magnitude)
{
    const vx_vec3d position = transform.translation();
    if (world == nullptr || !finite_position(position))
        return false;
    // The magnitude as asked is compared; not a number counts as the least wave.
    const float asked = std::isnan(magnitude) ? wave_magnitude_min : magnitude;
    // The order matters: the ocean is asked first, so a wave it refuses costs no spawn. The
    // comparison uses the unclamped magnitude: a request of 5 is compared as 5 but starts as 1,
    // and one of 0.01 is compared as 0.01 but starts as 0.03.
    if (!can_start_event(world->ocean.event, asked) || !take_object_spawn())
        return false;
    return start_script_wave(position, transform, magnitude, false);
}

// Decides by terrain height where the point has a tile with data, and by the ocean's wave scale
// elsewhere. The tile wins when both could answer, so a high wave scale over shallow terrain does
// not count as deep.
bool c_script_operators::is_deep_water(const vx_vec3d& point) const
{
    const c_pseudo_data_tile* tile = world->tiles.find_tile_at_position(point);
    if (tile != nullptr && tile->data != nullptr)
        return tile_terrain_height_at(*tile->data, point.x, point.z) < whirlpool_depth;
    return ocean_get_wave_scale(world->ocean, point) > whirlpool_wave_scale;
}

// Looks for the first deep point on a straight line from the asked position and starts the
// whirlpool there, not necessarily where the script asked.
bool c_script_operators::spawn_whirlpool(vx_network_api* /*peers*/, const vx_mat4d& transform,
                                         float magnitude)
{
    const vx_vec3d position = transform.translation();
    if (world == nullptr || !finite_position(position))
        return false;
    const float asked = std::isnan(magnitude) ? wave_magnitude_min : magnitude;
    if (!can_start_event(world->ocean.event, asked))
        return false;
    // The line leads away from z = 0, along the sign of the position's z, and along positive x
    // only when z is exactly 0. From z = -1200 the points are at -1200, -1700 and so on to -8200.
    vx_vec3d direction(1.0, 0.0, 0.0);
    if (position.z != 0.0)
        direction = vx_vec3d(0.0, 0.0, position.z > 0.0 ? 1.0 : -1.0);
    for (std::int32_t i = 0; i < whirlpool_points; ++i)
    {
        const double along = static_cast<double>(i) * whirlpool_step;
        const vx_vec3d point(position.x + direction.x * along, position.y, position.z + direction.z * along);
        if (!is_deep_water(point))
            continue;
        // The spawn is taken only once deep water is found, so a search that finds none costs
        // nothing. A refusal ends the search, as a further point would need the same spawn.
        if (!take_object_spawn())
            return false;
        return start_script_wave(point, transform, magnitude, true);
    }
    return false;
}

// Only queues events; no meteor is created here. Start and velocity are worked out once by the
// caller, so all peers get the same flight. Without a session nothing is sent, though the spawning
// operations still return true.
void c_script_operators::send_meteor(const vx_vec3d& start, const vx_vec3& velocity, float size,
                                     bool large_impact)
{
    if (session == nullptr)
        return;
    for_each_peer(*session,
                  [&](c_scene_peer& peer)
                  {
                      append_event(peer,
                                   [&](c_server_to_client_event_list& events) {
                                       queue_event_spawn_meteor(events, start, velocity, size, large_impact);
                                   });
                  });
}

bool c_script_operators::spawn_meteor(vx_network_api* /*peers*/, const vx_mat4d& transform, float magnitude,
                                      bool large_impact)
{
    const vx_vec3d target = transform.translation();
    // The spawn comes last in the condition, so a missing world or a target that is not finite
    // does not use it up.
    if (world == nullptr || !finite_position(target) || !take_object_spawn())
        return false;
    const vx_vec3 d = meteor_direction();
    const float s = meteor_magnitude(magnitude);
    // Add-ons get the magnitude as asked when it is finite, even outside 0 to 1; otherwise the
    // clamped one, so not a number arrives as 0 and positive infinity as 1.
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_meteor(transform, std::isfinite(magnitude) ? magnitude : s);
    // Backing off from the target against the flight direction makes the straight path lead
    // through the target. The start lies between about 9270 and 17630 above it, depending on the
    // elevation drawn.
    const vx_vec3d start = target - vx_vec3d(d.x, d.y, d.z) * meteor_start_distance;
    // Size grows with the clamped magnitude but never falls below 1: 0.5 gives 10, while 0.02
    // would give 0.4 and is raised to 1.
    send_meteor(start, d * meteor_speed, std::max(1.0f, meteor_size_scale * s), large_impact);
    return true;
}

// One spawn pays for the whole shower: a main meteor aimed at the target, then up to ten smaller
// ones on parallel paths around it. Only the main one carries large_impact.
bool c_script_operators::spawn_meteor_shower(vx_network_api* /*peers*/, const vx_mat4d& transform,
                                             float magnitude, bool large_impact)
{
    const vx_vec3d target = transform.translation();
    if (world == nullptr || !finite_position(target) || !take_object_spawn())
        return false;
    const vx_vec3 d = meteor_direction();
    const float s = meteor_magnitude(magnitude);
    const vx_vec3d dd(d.x, d.y, d.z);
    send_meteor(target - dd * meteor_start_distance, d * meteor_speed, std::max(1.0f, meteor_size_scale * s),
                large_impact);
    if (scene_addon_holder* running = scene_addon_holder_of(world))
    {
        // Takes only the target's position from the caller's transform, unlike spawn_meteor, which
        // passes the transform on whole.
        vx_mat4d at;
        at.set_translation(target);
        running->scripts.playlists_on_meteor(at, std::isfinite(magnitude) ? magnitude : s);
    }
    // The fraction is cut off: 0.55 gives 5 followers, and below 0.1 there are none. The clamp of
    // s to 0..1 also keeps the conversion to an integer in range.
    const std::int32_t count = std::min(shower_meteors_max, static_cast<std::int32_t>(10.0f * s));
    const float spread = shower_spread * s;
    const float depth = shower_depth * s;
    for (std::int32_t i = 0; i < count && session != nullptr; ++i)
    {
        // Shifts the path sideways by up to 500 times s on each axis, so weaker showers fall
        // closer together.
        const float dz = (2.0f * random_unit() - 1.0f) * spread;
        const float dx = (2.0f * random_unit() - 1.0f) * spread;
        // From 20000 up to 35000 at full magnitude; the differing distances spread the arrivals
        // over time.
        const double distance = random_unit() * depth + shower_distance_base;
        const vx_vec3d start(target.x + dx - dd.x * distance, target.y - dd.y * distance,
                             target.z + dz - dd.z * distance);
        // Each peer draws its own size and speed for the same meteor.
        for_each_peer(*session,
                      [&](c_scene_peer& peer)
                      {
                          // A factor of 0.1 to 0.4 of the main meteor's scale: 2 to 8 at full
                          // magnitude, with the same floor of 1. These draws happen once per peer,
                          // so the number of peers changes what the generator gives the next
                          // meteor.
                          const float size =
                              std::max(1.0f, (random_unit() * 0.3f + 0.1f) * meteor_size_scale * s);
                          const float speed = random_unit() + 19.0f;
                          append_event(peer, [&](c_server_to_client_event_list& events)
                                       { queue_event_spawn_meteor(events, start, d * speed, size, false); });
                      });
    }
    return true;
}

bool c_script_operators::spawn_tornado(vx_network_api* /*peers*/, const vx_mat4d& transform)
{
    const vx_vec3d position = transform.translation();
    if (world == nullptr || !finite_position(position) || !take_object_spawn())
        return false;
    // Peers receive only the position; the rest of the transform reaches the add-ons alone.
    if (session != nullptr)
        announce_to_every_peer<c_server_to_client_event_spawn_tornado>(
            *session, [&](c_server_to_client_event_spawn_tornado& event) { event.position = position; });
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_tornado(transform);
    return true;
}

// A volcano's tile: the one of its record's "tile_pos".
c_pseudo_data_tile* c_script_operators::volcano_tile(const volcano_record& volcano) const
{
    return world->tiles.find_tile(volcano.tile_key());
}

// Sets off the volcano nearest to the position, however far away it is. Add-ons still get the
// caller's transform, not the volcano's place.
bool c_script_operators::spawn_volcano_eruption(vx_network_api* /*peers*/, const vx_mat4d& transform)
{
    const vx_vec3d position = transform.translation();
    if (world == nullptr || !finite_position(position))
        return false;
    const volcano_record* nearest = world->volcanoes.nearest(position);
    if (nearest == nullptr)
        return false;
    const c_pseudo_data_tile* tile = volcano_tile(*nearest);
    // Only the nearest volcano is considered: if its tile is missing or not simulating, the call
    // fails without trying the next one and without taking a spawn.
    if (tile == nullptr || !tile->is_simulating() || !take_object_spawn())
        return false;
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_volcano(transform);
    if (session != nullptr)
        announce_to_every_peer<c_server_to_client_event_spawn_volcanic_eruption>(
            *session,
            [&](c_server_to_client_event_spawn_volcanic_eruption& event) {
                // The volcano is named by its tile's coordinates, the same key by which
                // volcano_tile finds the tile.
                event.volcano_key = {tile->x, tile->z};
            });
    return true;
}

// Leaves one table on the stack, empty without a world. It is keyed by tile file name, so of
// several volcanoes whose tiles share a file name only the last one stays.
void c_script_operators::push_volcanos(lua_State* state)
{
    lua_newtable(state);
    if (world == nullptr)
        return;
    for (const vx_owned_ptr<volcano_record>& volcano : world->volcanoes.records)
    {
        const c_pseudo_data_tile* tile = volcano_tile(*volcano);
        if (tile == nullptr)
            continue;
        // The file name is pushed first and stays under the new table as its key. Each
        // lua_setfield pops its value, so the inner table is back on top when lua_settable at -3
        // stores the pair in the outer table.
        lua_pushlstring(state, tile->file_name.view().data(), tile->file_name.view().size());
        lua_createtable(state, 0, 5);
        lua_pushnumber(state, volcano->position.x);
        lua_setfield(state, -2, "x");
        lua_pushnumber(state, volcano->position.y);
        lua_setfield(state, -2, "y");
        lua_pushnumber(state, volcano->position.z);
        lua_setfield(state, -2, "z");
        lua_pushinteger(state, tile->x);
        lua_setfield(state, -2, "tile_x");
        lua_pushinteger(state, tile->z);
        lua_setfield(state, -2, "tile_z");
        lua_settable(state, -3);
    }
}

void c_script_operators::set_oil_spill(lua_State* /*state*/, const vx_vec3d& position, float amount)
{
    // The map changes nothing for an amount or position that is not finite.
    if (world != nullptr)
        world->oil.set_at(position, amount);
}

float c_script_operators::get_oil_spill(lua_State* /*state*/, const vx_vec3d& position)
{
    return world != nullptr ? world->oil.get_at(position) : 0.0f;
}

bool c_script_operators::push_oil_deposits(lua_State* state)
{
    if (world == nullptr)
    {
        // Pushes nil so that the caller finds a value on the stack in this case too.
        lua_pushnil(state);
        return false;
    }
    world->layers.push_oil_deposits_lua(state);
    return true;
}

// Turns a calendar date into a running day number, so that the difference of two results is the
// days between them. 30 April 2032 gives 741680 + 508 - 20 + 5 + 31 + 30 - 742234 = 0, and 1 May
// 2032 gives 1.
std::int32_t script_day_value(std::int32_t day, std::int32_t month, std::int32_t year)
{
    // Widened to 64 bits, because 365 times a large 32-bit year would overflow.
    std::int64_t y = year;
    std::int64_t m = month;
    // January and February count as months 13 and 14 of the year before. The leap day then falls
    // at the end of the counted year, and the month term needs no special case: March adds 0 days,
    // April 31, May 61.
    if (m < 3)
    {
        y -= 1;
        m += 12;
    }
    const std::int64_t value = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m - 457) / 5 + day - 742234;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void c_script_operators::get_date(std::int32_t& out_day_value, std::int32_t& out_day, std::int32_t& out_month,
                                  std::int32_t& out_year)
{
    out_day = world != nullptr ? world->clock.day : 0;
    out_month = world != nullptr ? world->clock.month : 0;
    out_year = world != nullptr ? world->clock.year : 0;
    // Worked out from the values just written, so it must come last. Without a world the date 0,
    // 0, 0 gives -742324.
    out_day_value = script_day_value(out_day, out_month, out_year);
}

// Always pushes one table with the same five fields. Without a world, or for a position that is
// not finite, they hold the sample's initial values and a snow of 0.
int c_script_operators::push_weather(lua_State* state, const vx_vec3d& position)
{
    weather_sample sample;
    float temperature = 0.0f;
    if (world != nullptr && finite_position(position))
    {
        world->weather.sample(sample, position, true);
        temperature = world->weather.get_temperature(position, false);
    }
    // Snow is derived from the temperature: 0 at zero degrees or above, then rising evenly to 1 at
    // -5 and colder, so -2 gives 0.4.
    const float snow = temperature < 0.0f ? std::min(-temperature, 5.0f) / 5.0f : 0.0f;
    lua_createtable(state, 0, 5);
    lua_pushnumber(state, sample.fog);
    lua_setfield(state, -2, "fog");
    lua_pushnumber(state, sample.rain);
    lua_setfield(state, -2, "rain");
    lua_pushnumber(state, snow);
    lua_setfield(state, -2, "snow");
    lua_pushnumber(state, sample.wind_strength);
    lua_setfield(state, -2, "wind");
    // This is the sample's warmth, not the temperature that the snow value was derived from.
    lua_pushnumber(state, sample.warmth);
    lua_setfield(state, -2, "temp");
    return 1;
}

void c_script_operators::set_weather(vx_network_api* /*peers*/, float fog, float rain, float wind)
{
    if (world == nullptr)
        return;
    // The override refuses values that are not finite and clamps the rest to 0..1.
    if (session != nullptr)
    {
        // Lives only for this call and passes the override on to the peers. The result of
        // set_override is dropped, so a script does not learn that its values were refused.
        script_weather_peers peers(*session);
        (void)world->weather.set_override(&peers, fog, rain, wind);
        return;
    }
    (void)world->weather.set_override(nullptr, fog, rain, wind);
}

script_time_of_day script_time_of_day_at(std::int32_t tick, std::int32_t day_length)
{
    script_time_of_day time;
    // Returning the initial values here also keeps the divisions below from dividing by zero.
    if (day_length <= 0)
        return time;
    // Days under 24 ticks have hours of one tick, never of none.
    const std::int32_t hour = std::max(1, day_length / 24);
    const std::int32_t t = std::max(0, tick);
    // With a day of 1536 ticks an hour has 64, so tick 416 is hour 6 with 32 ticks left over,
    // which makes minute 30.
    time.hour = t / hour;
    time.minute =
        static_cast<std::int32_t>((1.0f / static_cast<float>(hour)) * static_cast<float>(t % hour) * 60.0f);
    time.percent = static_cast<float>(t) / static_cast<float>(day_length);
    // A sine shifted by a quarter turn and scaled to 0..1: 0 at the start of the day, 0.5 at a
    // quarter, 1 at the middle, and back to 0 at the end.
    time.daylight_factor = std::sin(time.percent * 6.2831855f - 1.5707964f) * 0.5f + 0.5f;
    return time;
}

int c_script_operators::push_time(lua_State* state)
{
    // Without a world the script still gets all four fields, filled from a freshly made
    // script_time_of_day.
    const script_time_of_day time = world != nullptr
                                        ? script_time_of_day_at(world->clock.tick, world->clock.day_length)
                                        : script_time_of_day{};
    lua_createtable(state, 0, 4);
    lua_pushnumber(state, static_cast<lua_Number>(time.minute));
    lua_setfield(state, -2, "minute");
    lua_pushnumber(state, static_cast<lua_Number>(time.hour));
    lua_setfield(state, -2, "hour");
    lua_pushnumber(state, time.percent);
    lua_setfield(state, -2, "percent");
    lua_pushnumber(state, time.daylight_factor);
    lua_setfield(state, -2, "daylight_factor");
    return 1;
}

// The clock ticks the world clock advances per game tick: 1, and more while it fast-forwards.
std::int32_t c_script_operators::get_clock_rate()
{
    return world != nullptr ? world->clock.rate : 1;
}
