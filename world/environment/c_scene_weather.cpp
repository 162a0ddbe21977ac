/*
 * Derives warmth, rain, fog and wind at a point from two tiling noise images, scrolled by a phase
 * taken from the world clock and seed. tick refreshes the phase and the seasonal and daily factors
 * first, then eases the overrides, then moves and prunes the tornadoes; the const methods read
 * that stored state. sample layers tornadoes and overrides over sample_noise, while both
 * temperature methods use sample_noise directly and so ignore those layers. Until
 * load_noise_images has filled both images, the natural weather is all zeros.
 */
#include "world/environment/c_scene_weather.h"

#include "engine/core/data_file.h"
#include "engine/core/math/repeatable_maths.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_world_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;
constexpr float two_pi = 2.0f * pi;
// Metres for which u or v goes from 0 to 1, centred on the origin: x = -256000 gives 0 and x = 0
// gives 0.5.
constexpr float world_span = 512000.0f;
// Beyond this a lookup coordinate no longer converts to a 64-bit index: calm.
constexpr double index_limit = 4.0e18;

float saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The image at lookup position (s, t), wrapped into the image; false when (s, t) is out of range.
bool lookup(weather_texel& out, const weather_noise_image& image, std::uint32_t width, float s, float t)
{
    // Floored, not truncated, so negative positions keep a fraction in 0..1: s = -0.25 gives cell
    // -1 and fraction 0.75.
    const double fs = std::floor(static_cast<double>(s));
    const double ft = std::floor(static_cast<double>(t));
    // The negated less-than makes NaN fail too; converting NaN or an out-of-range double to an
    // integer is undefined.
    if (!(std::abs(fs) < index_limit) || !(std::abs(ft) < index_limit))
        return false;
    const auto n = static_cast<std::int64_t>(width);
    // The remainder of a negative index can be negative, hence the added n: with n = 256, -1
    // becomes 255 and 256 becomes 0. Both axes wrap by the width, so the image is taken as square.
    const auto wrap = [n](std::int64_t i) { return static_cast<std::uint32_t>(((i % n) + n) % n); };
    const auto i0 = static_cast<std::int64_t>(fs);
    const auto j0 = static_cast<std::int64_t>(ft);
    weather_image_sample(out, image, wrap(i0), wrap(j0), wrap(i0 + 1), wrap(j0 + 1),
                         s - static_cast<float>(fs), t - static_cast<float>(ft));
    return true;
}

// Direction wrapped into [0, 2 pi).
float wrap_direction(float direction)
{
    float wrapped = std::fmod(direction, two_pi);
    if (wrapped < 0.0f)
        wrapped += two_pi;
    // A tiny negative such as -1e-9 rounds to exactly two_pi after the addition, which would break
    // the half-open range, so it becomes 0.
    return wrapped >= two_pi ? 0.0f : wrapped;
}

} // namespace

bool c_scene_weather::load_noise_images(vx_fair_mutex& file_lock, std::string& error)
{
    return weather_noise_images_load(file_lock, data_location_rom, vx_string(noise_texture_names[0]),
                                     vx_string(noise_texture_names[1]), image_1, image_2, error);
}

// The sampling methods read image_1 and image_2, not these textures, so a process that skips this
// call computes the same weather.
void c_scene_weather::load_noise_textures(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources)
{
    for (std::size_t i = 0; i < noise_textures.size(); ++i)
    {
        const vx_string name(noise_texture_names[i]);
        if (!data_file_missing(file_lock, data_location_rom, name))
            resources.create_texture(name, noise_textures[i], 1);
    }
}

void c_scene_weather::tick(const weather_tick_context& context)
{
    // Without a clock the phase and both factors keep their last values, while overrides and
    // tornadoes still advance.
    if (context.clock != nullptr)
    {
        const c_world_clock& clock = *context.clock;
        const std::uint32_t counter =
            clock.world_seed * 4746u + static_cast<std::uint32_t>(clock.total_ticks);
        // The remainder is taken in integers because a float cannot hold every tick count of this
        // size. A remainder of 155520000 gives 0.5.
        phase = static_cast<float>(counter % phase_period) / static_cast<float>(phase_period);
        const float f = clock.day_length > 0
                            ? static_cast<float>(clock.tick) / static_cast<float>(clock.day_length)
                            : 0.0f;
        // One cycle is about 11 long in f + month: 0 gives 0 and 5.5 gives 1.
        seasonal_factor =
            0.5f + 0.5f * repeatable_sin((f + static_cast<float>(clock.month)) * 0.5711987f - pi / 2.0f);
        // 0 at the start of the day, 0.5 a quarter through and 1 half way.
        daily_factor = 0.5f + 0.5f * repeatable_sin(two_pi * f - pi / 2.0f);
    }
    const c_game_settings& settings = game_settings_get();
    // Each tick closes 1% of the gap: a change from 0 to 1 reads 0.01, then 0.0199, and about 0.63
    // after 100 ticks.
    if (settings.override_weather)
    {
        fog_current += (fog_target - fog_current) * 0.01f;
        rain_current += (rain_target - rain_current) * 0.01f;
        wind_current += (wind_target - wind_current) * 0.01f;
    }
    tornado_tick_context tornado_context;
    tornado_context.requests = context.requests;
    tornado_context.physics = context.physics;
    tornado_context.ocean = context.ocean;
    tornado_context.network_tick = context.network_tick;
    tornado_context.authority = context.authority;
    tornado_context.vehicle_damage = settings.difficulty.vehicle_damage;
    for (c_tornado& tornado : tornadoes)
    {
        weather_sample at_top;
        // Sampled without tornadoes, so a tornado drifts with the surrounding wind and not with
        // its own or another's.
        sample(at_top, tornado.top_pos, false);
        tornado_context.wind_x = at_top.wind_x / 60.0f;
        tornado_context.wind_z = at_top.wind_z / 60.0f;
        tornado.tick(tornado_context);
    }
    // A tornado stays until it is both inactive and faded out. After an erase i stays put, as the
    // next entry now has that index.
    for (std::uint32_t i = 0; i < tornadoes.size();)
    {
        const c_tornado& tornado = tornadoes.at(i);
        if (!tornado.is_active && tornado.active_factor <= 0.0f)
            tornadoes.erase_at(i);
        else
            ++i;
    }
}

// Multiplies two layers of each image. The first scrolls ten times as fast as the second, so the
// pattern changes shape as well as moving.
void c_scene_weather::sample_noise(weather_sample& out, float x, float z, float phase_, float seasonal,
                                   float daily) const
{
    out = {};
    const std::uint32_t n = image_1.width;
    if (n < weather_noise_image::min_width || image_2.width != n)
        return;
    const float u = x / world_span + 0.5f;
    const float v = z / world_span + 0.5f;
    const auto size = static_cast<float>(n);
    // Four tiles span the world, so a layer repeats every 128000 m. The phase multipliers are
    // whole numbers, so when phase returns from 1 to 0 each layer has moved by whole tiles and the
    // weather does not jump.
    const float as = (4.0f * u - 1000.0f * phase_) * size;
    const float at = (100.0f * phase_ + 4.0f * v) * size;
    const float bs = (4.0f * u - 100.0f * phase_) * size;
    const float bt = (10.0f * phase_ + 4.0f * v) * size;
    weather_texel a;
    weather_texel b;
    weather_texel c;
    weather_texel d;
    if (!lookup(a, image_1, n, as, at) || !lookup(b, image_1, n, bs, bt) || !lookup(c, image_2, n, as, at) ||
        !lookup(d, image_2, n, bs, bt))
        return;
    // Warmth drops by 1 for each 32000 m of z, so beyond a belt around the origin it is pinned at
    // 0 or 1. At z = 0 the v term and the constant leave 0.35.
    out.warmth = saturate(b.r * a.r - 16.0f * v + 8.35f + 0.05f * daily + 0.3f * seasonal);
    // Dry up to a product of 0.15, full rain from 0.35.
    out.rain = saturate((b.g * a.g - 0.15f) * 5.0f);
    out.fog = saturate(b.b * a.b * 3.0f);
    out.wind_direction = c.r * two_pi;
    out.wind_strength = saturate(d.g * c.g * 4.0f);
}

// The order matters: tornadoes raise the natural values, overrides then replace them, and the wind
// vector is built from the result. Tornado wind is added last, so it still blows when an override
// sets the strength to 0.
void c_scene_weather::sample(weather_sample& out, const vx_vec3d& position, bool with_tornadoes) const
{
    if (!vx_vec3_is_finite(position))
    {
        out = {};
        return;
    }
    sample_noise(out, static_cast<float>(position.x), static_cast<float>(position.z), phase, seasonal_factor,
                 daily_factor);
    if (with_tornadoes)
    {
        for (const c_tornado& tornado : tornadoes)
        {
            const double dx = position.x - tornado.top_pos.x;
            const double dz = position.z - tornado.top_pos.z;
            // Falls linearly with horizontal distance: half way to influence_radius, rain and wind
            // are at least 0.5 and fog at least 0.1.
            const float f =
                1.0f - saturate(static_cast<float>(std::sqrt(dx * dx + dz * dz)) / tornado.influence_radius);
            out.rain = std::max(out.rain, f);
            out.wind_strength = std::max(out.wind_strength, f);
            out.fog = std::max(out.fog, 0.2f * f);
        }
    }
    const c_game_settings& settings = game_settings_get();
    if (settings.override_wind)
        out.wind_direction = wind_direction;
    if (settings.override_weather)
    {
        out.fog = fog_current;
        out.rain = rain_current;
        out.wind_strength = wind_current;
    }
    // Direction 0 blows towards +z, a quarter turn towards -x.
    float dx = -repeatable_sin(out.wind_direction);
    float dz = repeatable_cos(out.wind_direction);
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f)
    {
        dx /= length;
        dz /= length;
    }
    else
    {
        dx = 1.0f;
        dz = 0.0f;
    }
    // Gives 0.01 m/s at strength 0 and 40 m/s at 1. ocean_targets repeats this formula, so the two
    // must change together.
    const float speed = (out.wind_strength * 0.3999f + 0.0001f) * 100.0f;
    out.wind_x = dx * speed;
    out.wind_y = 0.0f;
    out.wind_z = dz * speed;
    if (with_tornadoes)
    {
        for (const c_tornado& tornado : tornadoes)
        {
            const vx_vec3 wind = tornado.wind_at(position);
            out.wind_x += wind.x;
            out.wind_y += wind.y;
            out.wind_z += wind.z;
        }
    }
}

float c_scene_weather::get_temperature(const vx_vec3d& position, bool fixed_wind) const
{
    if (!vx_vec3_is_finite(position))
        return -15.0f;
    weather_sample natural;
    sample_noise(natural, static_cast<float>(position.x), static_cast<float>(position.z), phase,
                 seasonal_factor, daily_factor);
    const float e = saturate((natural.rain - 0.4f) / 0.6f);
    const float w = fixed_wind ? 0.1f : saturate((natural.wind_strength - 0.1f) / 0.9f);
    const float base = 0.8f * e + 0.2f * w;
    // Cubing keeps moderate weather mild: base 0.5 gives h = 0.125, which takes 1.25 degrees off
    // the warm end and 1.875 off the cold.
    const float h = base * base * base;
    const float warm = 30.0f - 10.0f * h;
    const float cold = -15.0f - 15.0f * h;
    const float height = static_cast<float>(std::max(0.0, position.y));
    // With h = 0 and warmth 0.5 at 1000 m: -15 + 45 * 0.5 - 6.5 = 1 degree.
    return cold + (warm - cold) * natural.warmth - height / 1000.0f * 6.5f;
}

float c_scene_weather::get_water_temperature(const vx_vec3d& position) const
{
    if (!vx_vec3_is_finite(position))
        return 1.0f;
    weather_sample natural;
    sample_noise(natural, static_cast<float>(position.x), static_cast<float>(position.z), phase,
                 seasonal_factor, daily_factor);
    const float warm = 8.0f - 5.0f * natural.rain;
    const float cold = 1.0f - 4.0f * natural.rain;
    const float depth = static_cast<float>(std::max(0.0, -position.y));
    // Depth pulls towards the middle: per 1000 m, warmth 1 loses 1.5 degrees and warmth 0 gains
    // 1.5.
    return cold + (warm - cold) * natural.warmth + depth / 1000.0f * 3.0f * (0.5f - natural.warmth);
}

float c_scene_weather::freezing_factor(const vx_vec3d& position) const
{
    const float t = get_temperature(position, false);
    return t < 0.0f ? std::min(-t, 5.0f) / 5.0f : 0.0f;
}

// Overlapping zones do not add up; the largest factor wins, and without zones the result is 0.
float c_scene_weather::zone_factor_at(const vx_vec3d& position) const
{
    float best = 0.0f;
    for (const weather_shelter_zone& zone : shelter_zones)
    {
        const vx_vec3d p = zone.transform.transform_point(position);
        const double v[3] = {p.x, p.y, p.z};
        const double inner_min[3] = {zone.inner_min.x, zone.inner_min.y, zone.inner_min.z};
        const double inner_max[3] = {zone.inner_max.x, zone.inner_max.y, zone.inner_max.z};
        const double outer_min[3] = {zone.outer_min.x, zone.outer_min.y, zone.outer_min.z};
        const double outer_max[3] = {zone.outer_max.x, zone.outer_max.y, zone.outer_max.z};
        bool inside = true;
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            inside = inside && v[axis] >= inner_min[axis] && v[axis] <= inner_max[axis];
            // Outer faces count as outside, and the negated form sends NaN there too. It also
            // keeps the ramps below from dividing by zero, since a point strictly between an outer
            // and an inner face means the two differ.
            outside = outside || !(v[axis] > outer_min[axis] && v[axis] < outer_max[axis]);
        }
        if (inside)
            return 1.0f;
        if (outside)
            continue;
        double factor = 1.0;
        for (int axis = 0; axis < 3; ++axis)
        {
            double f = 1.0;
            // With outer_min 0 and inner_min 4, v = 1 gives 0.25.
            if (v[axis] < inner_min[axis])
                f = (v[axis] - outer_min[axis]) / (inner_min[axis] - outer_min[axis]);
            else if (v[axis] > inner_max[axis])
                f = 1.0 - (v[axis] - inner_max[axis]) / (outer_max[axis] - inner_max[axis]);
            // The smallest axis decides, so the factor reaches 0 at every outer face even when the
            // other axes are well inside.
            factor = std::min(factor, f);
        }
        best = std::max(best, static_cast<float>(factor));
    }
    return saturate(best);
}

void c_scene_weather::add_shelter_zone(std::uint64_t owner, const vx_vec3d& inner_min,
                                       const vx_vec3d& inner_max, const vx_vec3d& outer_min,
                                       const vx_vec3d& outer_max, const vx_mat4d& transform)
{
    // Filled in the struct's field order, where transform comes second, unlike in the parameters.
    // One owner may hold several zones.
    shelter_zones.push_back({owner, transform, inner_min, inner_max, outer_min, outer_max});
}

void c_scene_weather::remove_shelter_zones(std::uint64_t owner)
{
    // Runs backwards so that an erase shifts only entries already checked.
    for (std::uint32_t i = shelter_zones.size(); i-- > 0;)
    {
        if (shelter_zones.at(i).owner == owner)
            shelter_zones.erase_at(i);
    }
}

bool c_scene_weather::set_override(weather_peer_events* peers, float fog, float rain, float wind)
{
    // All three are tested before any is stored, so a bad value leaves the old set whole.
    if (!std::isfinite(fog) || !std::isfinite(rain) || !std::isfinite(wind))
        return false;
    fog_target = saturate(fog);
    rain_target = saturate(rain);
    wind_target = saturate(wind);
    // The event takes rain before fog, unlike this method's parameters, and carries the clamped
    // values stored here.
    if (peers != nullptr)
        peers->send_weather_parameters(rain_target, fog_target, wind_target, wind_direction);
    return true;
}

bool c_scene_weather::set_override_wind_direction(weather_peer_events* peers, float direction)
{
    if (!std::isfinite(direction))
        return false;
    // Applies without easing to samples taken while override_wind is on.
    wind_direction = wrap_direction(direction);
    if (peers != nullptr)
        peers->send_weather_parameters(rain_target, fog_target, wind_target, wind_direction);
    return true;
}

bool c_scene_weather::spawn_tornado(const vx_vec3d& position)
{
    if (tornadoes.size() >= max_tornadoes || !vx_vec3_is_finite(position))
        return false;
    c_tornado& tornado = tornadoes.emplace_back();
    // Ground at 100 puts the top at 850; ground below 0 gives 750 and above 2250 gives 3000.
    tornado.top_pos = {position.x, std::clamp(position.y + 750.0, 750.0, 3000.0), position.z};
    tornado.base_pos = {tornado.top_pos.x, tornado.top_pos.y - 1.0, tornado.top_pos.z};
    tornado.lifespan = 180.0f;
    tornado.intensity = 1.0f;
    return true;
}

void c_scene_weather::despawn_tornadoes()
{
    // Nothing is erased here; tick does that once active_factor is down to 0, and until then the
    // tornado counts towards max_tornadoes.
    for (c_tornado& tornado : tornadoes)
        tornado.is_active = false;
}

bool c_scene_weather::any_tornado_active() const
{
    return std::any_of(tornadoes.begin(), tornadoes.end(), [](const c_tornado& t) { return t.is_active; });
}

float c_scene_weather::first_tornado_strength() const
{
    return tornadoes.empty() ? 0.0f : tornadoes.at(0).active_factor * tornadoes.at(0).intensity;
}

weather_ocean_targets c_scene_weather::ocean_targets() const
{
    weather_sample at_origin;
    sample(at_origin, {}, false);
    const float speed = (at_origin.wind_strength * 0.3999f + 0.0001f) * 100.0f;
    // Caps the wind at 0.07 * 60 = 4.2 m/s, reached at a strength of about 0.105; beyond that only
    // the direction still changes the targets.
    const float strength = std::min(speed / 60.0f, 0.07f) * 60.0f;
    weather_ocean_targets targets;
    targets.wind_x = -repeatable_sin(at_origin.wind_direction) * strength;
    targets.wind_z = repeatable_cos(at_origin.wind_direction) * strength;
    return targets;
}

void c_scene_weather::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_float(node, "override_fog_factor", fog_target, 0.0f);
    archive.serialise_float(node, "override_rain_factor", rain_target, 0.0f);
    archive.serialise_float(node, "override_wind_factor", wind_target, 0.0f);
    archive.serialise_float(node, "override_wind_dir", wind_direction, 0.0f);
    // Emptied before reading, so tornadoes of the running world do not mix with the loaded ones.
    if (!archive.is_writing())
        tornadoes.destroy();
    archive.serialise_list(node, "tornados", "tornado", tornadoes);
    if (archive.is_writing())
        return;
    const auto loaded = [](float value) { return std::isfinite(value) ? saturate(value) : 0.0f; };
    fog_target = loaded(fog_target);
    rain_target = loaded(rain_target);
    wind_target = loaded(wind_target);
    wind_direction = std::isfinite(wind_direction) ? wrap_direction(wind_direction) : 0.0f;
    // The current values are not saved, so loaded overrides ease in from 0.
    fog_current = rain_current = wind_current = 0.0f;
    tornadoes_dropped_at_load = 0;
    for (std::uint32_t i = 0; i < tornadoes.size();)
    {
        // Entries past the limit and those sanitise_loaded refuses are both counted. With 18
        // acceptable ones, i stops at 16 and two are erased there.
        if (i >= max_tornadoes || !tornadoes.at(i).sanitise_loaded())
        {
            tornadoes.erase_at(i);
            ++tornadoes_dropped_at_load;
        }
        else
        {
            ++i;
        }
    }
}

vx_vec3 gamma_to_linear(const vx_vec3& colour)
{
    // 0 and 1 stay as they are and 0.5 becomes about 0.218; a negative component gives NaN.
    return {std::pow(colour.x, 2.2f), std::pow(colour.y, 2.2f), std::pow(colour.z, 2.2f)};
}
