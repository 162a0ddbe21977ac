/*
 * Turns the weather at a position and the time of day, a fraction from 0 to 1, into sky and water
 * colours, particle counts, wind, audio levels and lightning strikes. update runs the steps in
 * order: it samples the weather, derives the environment values, interpolates the colour table and
 * fills the outputs. The colour step comes before precipitation and the underwater blend, because
 * it sets the layer strength and the colour those two use. The table itself changes only when
 * rebuild_colour_keys receives a new sunrise and sunset.
 */
#include "world/scene/c_scene_sky.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/random.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_clouds.h"
#include "world/environment/c_scene_weather.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

// A power of 2.2 approximates the display curve, so 0.5 becomes about 0.22. Keys are converted
// once, when the table is built, and the later blending works on linear values.
float to_linear(float display)
{
    return std::pow(display, 2.2f);
}

vx_vec3 linear(float r, float g, float b)
{
    return {to_linear(r), to_linear(g), to_linear(b)};
}

// Display colours of the key kinds: night, dawn, day and dusk.
struct key_colours
{
    std::array<vx_vec3, 5> display;
};

constexpr key_colours night{{{{0.02f, 0.05f, 0.077f},
                              {0.01f, 0.12f, 0.16f},
                              {0.12f, 0.12f, 0.12f},
                              {0.0f, 0.05f, 0.07f},
                              {0.0f, 0.05f, 0.07f}}}};
constexpr key_colours dawn{{{{0.01f, 0.12f, 0.16f},
                             {0.84f, 0.51f, 0.4f},
                             {0.84f, 0.51f, 0.0f},
                             {0.0f, 0.15f, 0.21f},
                             {0.0f, 0.15f, 0.21f}}}};
constexpr key_colours day{{{{0.0f, 0.17f, 0.5f},
                            {0.73f, 0.93f, 1.0f},
                            {1.0f, 0.99f, 0.89f},
                            {0.0f, 0.19f, 0.27f},
                            {0.0f, 0.19f, 0.27f}}}};
constexpr key_colours dusk{{{{0.0f, 0.18f, 0.42f},
                             {0.84f, 0.51f, 0.0f},
                             {0.84f, 0.51f, 0.0f},
                             {0.0f, 0.15f, 0.21f},
                             {0.0f, 0.15f, 0.21f}}}};

sky_colour_key make_key(float t, const key_colours& colours)
{
    sky_colour_key key;
    key.t = t;
    for (std::size_t i = 0; i < key.colours.size(); ++i)
    {
        const vx_vec3& c = colours.display[i];
        key.colours[i] = linear(c.x, c.y, c.z);
    }
    return key;
}

// ((c - grey) × u + grey) × w, grey the mean of the components.
vx_vec3 desaturate(const vx_vec3& c, float u, float w)
{
    const float grey = (c.x + c.y + c.z) / 3.0f;
    return {((c.x - grey) * u + grey) * w, ((c.y - grey) * u + grey) * w, ((c.z - grey) * u + grey) * w};
}

bool holiday_period(const c_game_settings& settings)
{
    return (settings.seasonal_flags & seasonal_flag_christmas) != 0;
}

} // namespace

// Maps one weather sample to the values the sky steps share, and returns the saturation. It has no
// state, so update and update_colours can each call it for the same position and get the same
// answer.
float weather_sample_environment(sky_environment_sample& out, const weather_sample& field,
                                 float air_temperature, bool holiday)
{
    const float rain = field.rain;
    const float fog = field.fog;
    const float wind = field.wind_strength;
    const float d = field.wind_direction;
    out.fog_density = fog * fog * 0.01476f + 0.00024f;
    out.rain = rain;
    // Snow replaces rain gradually between 0 and -5: at -2 the fraction is 0.4, leaving 60 percent
    // of the rain liquid. The holiday flag makes it all snow at any temperature.
    out.snow_fraction = holiday ? 1.0f : std::clamp(-air_temperature, 0.0f, 5.0f) / 5.0f;
    out.liquid_rain = (1.0f - out.snow_fraction) * rain;
    // The small base keeps the wind vector from being zero in a calm, so it still has a direction
    // to normalise. Strength 1 gives a speed of 0.4.
    const float speed = 0.0001f + (0.4f - 0.0001f) * wind;
    out.wind = {-std::sin(d) * speed, 0.0f, std::cos(d) * speed};
    out.wind_direction = d;
    out.wind_strength = wind;
    out.wave_input = 0.00005f;
    out.audio_value_1 = wind * 0.7f + 0.1f;
    out.audio_value_2 = wind * 0.8f + 0.2f;
    // From 32 clouds in dry weather to 256 in full rain.
    out.cloud_count = static_cast<std::int32_t>(rain * 224.0f + 32.0f);
    out.saturation = 1.0f - std::clamp(rain + fog, 0.0f, 1.0f);
    // Only liquid rain darkens the sky: full rain without snow leaves 0.2, while full snow leaves
    // 1.
    out.brightness = 1.0f - (1.0f - out.snow_fraction) * rain * 0.8f;
    return out.saturation;
}

vx_mat3 c_scene_sky::zero_rotation()
{
    vx_mat3 zero;
    std::fill(std::begin(zero.m), std::end(zero.m), 0.0f);
    return zero;
}

c_scene_sky::c_scene_sky() : water_colour(linear(0.07450981f, 0.10980392f, 0.09019608f))
{
    const c_game_settings& settings = game_settings_get();
    rebuild_colour_keys(settings.sunrise, settings.sunset);
}

// Builds the nine keys from two times given in either order. For 0.25 and 0.75 they stand at 0,
// 0.25, 0.3125, 0.375, 0.5, 0.625, 0.6875, 0.75 and 1, running from night through dawn, day and
// dusk back to night.
void c_scene_sky::rebuild_colour_keys(float sunrise, float sunset)
{
    float l = std::min(sunrise, sunset);
    float h = std::max(sunrise, sunset);
    // Dawn and dusk need a quarter of a day between them.
    if (l + 0.125f > h - 0.125f)
        h += (l + 0.125f) - (h - 0.125f);
    if (h > 1.0f)
    {
        const float down = h - 1.0f;
        l -= down;
        h -= down;
    }
    if (l < 0.0f)
    {
        const float up = -l;
        l += up;
        h += up;
    }

    // The table is replaced as a whole, since the update expects exactly one run of keys from 0 to
    // 1.
    m_colour_keys.destroy();
    m_colour_keys.push_back(make_key(0.0f, night));
    m_colour_keys.push_back(make_key(l, night));
    m_colour_keys.push_back(make_key(l + 0.0625f, dawn));
    m_colour_keys.push_back(make_key(l + 0.125f, day));
    m_colour_keys.push_back(make_key(0.5f, day));
    m_colour_keys.push_back(make_key(h - 0.125f, day));
    m_colour_keys.push_back(make_key(h - 0.0625f, dusk));
    m_colour_keys.push_back(make_key(h, night));
    m_colour_keys.push_back(make_key(1.0f, night));
}

float c_scene_sky::update_colours(float time_of_day, const vx_vec3d& position, const c_scene_weather& weather,
                                  const c_game_settings& settings, float view_distance)
{
    weather_sample field;
    weather.sample(field, position, true);
    sky_environment_sample sample;
    weather_sample_environment(sample, field, weather.get_temperature(position, false),
                               holiday_period(settings));
    // The volcanoes' heat comes from the scene's tick (volcanic_heat); the world layers' strength
    // is theirs to give, none yet.
    world_layer_strength = 0.0f;
    const float o = world_layer_strength;
    const float u = std::min(sample.saturation, 1.0f - o);
    const float w = sample.brightness;

    // The constant is the fog density of weather without fog, so the layer term can only raise the
    // density above what the sample gives, never lower it.
    fog_density = std::max(sample.fog_density, o * 0.2f * 0.01476f + 0.00024f);
    // A view distance of 0 would give an endless fog; it sets no floor.
    if (view_distance > 0.0f)
        fog_density = std::max(fog_density, 4.8f / view_distance);

    // The table as built, even when sunrise and sunset leave it out of order.
    std::array<vx_vec3, 5> colours =
        m_colour_keys.empty() ? std::array<vx_vec3, 5>{} : m_colour_keys.back().colours;
    // Stops at the first key later than the given time. A time of 1 or more finds none and keeps
    // the last key's colours chosen above.
    for (std::uint32_t i = 0; i < m_colour_keys.size(); ++i)
    {
        const sky_colour_key& key = m_colour_keys.at(i);
        if (key.t > time_of_day)
        {
            if (i == 0)
            {
                colours = key.colours;
            }
            else
            {
                const sky_colour_key& previous = m_colour_keys.at(i - 1);
                // The divisor is always positive, even in a table out of order: the previous key
                // was not later than the time and this one is. Between keys at 0.25 and 0.3125, a
                // time of 0.28125 gives 0.5.
                const float f = (time_of_day - previous.t) / (key.t - previous.t);
                for (std::size_t c = 0; c < colours.size(); ++c)
                    colours[c] = previous.colours[c].lerp(key.colours[c], f);
            }
            break;
        }
    }

    for (std::size_t c = 0; c < 3; ++c)
        m_colours[c] = desaturate(colours[c], u, w);
    vx_vec3& colour_3 = m_colours[2];
    // Keeps the third colour from vanishing, without changing its hue where it has one. Pure black
    // has no direction to scale along and would divide by zero, so it gets a fixed value instead.
    const float length = colour_3.length();
    if (length == 0.0f)
        colour_3 = {0.015f, 0.0f, 0.0f};
    else if (length < 0.015f)
        colour_3 *= 0.015f / length;
    // The last two colours keep a fixed saturation of 0.8, so rain and fog darken them but do not
    // grey them further.
    m_colours[3] = desaturate(colours[3], 0.8f, w);
    m_colours[4] = desaturate(colours[4], 0.8f, w);
    colour_1 = m_colours[0];
    colour_2 = m_colours[1];
    water_colour = m_colours[4];

    // Gives 0 at times 0.25 and 0.75 and 1 at both 0 and 0.5, as the absolute value makes midnight
    // count like midday.
    sun_height_factor = std::abs(std::sin((time_of_day + 0.25f) * two_pi));
    // Ranges from 3 at midday to 7 at midnight.
    sky_period_factor = std::abs(time_of_day - 0.5f) * 2.0f * 4.0f + 3.0f;
    return sun_height_factor;
}

void c_scene_sky::update_sun_and_moon(float time_of_day, std::int32_t clock_step)
{
    vx_vec3 axis{0.0f, -0.5f, 1.0f};
    axis.normalise();
    const vx_mat3 tilt = vx_mat3_rotation_x(2.0f);

    // The angle stays within a quarter turn to either side and starts over at 0.25 and 0.75, so
    // one light can serve first the day and then the night. At 0 and at 0.5 the angle is 0.
    light_rotation =
        vx_mat3_from_axis_angle((std::fmod(time_of_day + 0.25f, 0.5f) - 0.25f) * two_pi, axis) * tilt;

    // Unlike the light, sun and moon make one full turn a day, with the zero angle at midday. The
    // half turn about x puts the moon roughly opposite the sun.
    const vx_mat3 turn = vx_mat3_from_axis_angle(std::fmod(time_of_day + 0.5f, 1.0f) * two_pi, axis) * tilt;
    const vx_mat3 sun = turn * vx_mat3_rotation_x(0.07f);
    const vx_mat3 moon = turn * vx_mat3_rotation_x(std::numbers::pi_v<float>);
    for (auto [transform, rotation] : {std::pair{&sun_transform, &sun}, std::pair{&moon_transform, &moon}})
    {
        transform->set_identity();
        transform->set_rotation(*rotation);
        // The third column of the rotation is the direction of the body, so placing it 18000 along
        // that column keeps position and orientation in step.
        const vx_vec3 z = rotation->column(2);
        transform->set_translation({18000.0 * z.x, 18000.0 * z.y, 18000.0 * z.z});
    }

    // Counts up by the clock's step and stays at the limit once there.
    if (step_counter < step_limit)
        step_counter = std::min(step_limit, step_counter + clock_step);
}

void c_scene_sky::blend_underwater()
{
    // Blends the current colour in place, so each call moves it further towards the water colour.
    // It relies on update_colours having written a fresh value first.
    m_colours[2] = m_colours[2].lerp(water_colour, underwater_blend);
}

float c_scene_sky::set_underwater(bool underwater_, float depth)
{
    underwater = underwater_;
    // Nothing changes down to a depth of 10; at 60 the blend is about 0.32 and near 129 it is
    // complete. The inner maximum matters, as a negative base with a fractional power would give a
    // NaN.
    underwater_blend = std::clamp(std::pow(std::max(0.0f, depth - 10.0f), 1.3f) / 500.0f, 0.0f, 1.0f);
    // Applied at once, so the change shows before the next update; update then repeats the blend
    // with the stored strength while underwater is set.
    blend_underwater();
    return m_colours[2].y;
}

void c_scene_sky::update(float time_of_day, std::int32_t clock_step, const vx_vec3d& position,
                         const sky_update_context& context)
{
    // 1: the sample; the waves get a wind of at least 0.07.
    sky_environment_sample sample;
    weather_sample field;
    context.weather.sample(field, position, true);
    weather_sample_environment(sample, field, context.weather.get_temperature(position, false),
                               holiday_period(context.settings));
    vx_vec2 wave_wind{sample.wind.x, sample.wind.z};
    // A weak wind is scaled up without turning it: (0.03, 0.04) has length 0.05 and becomes
    // (0.042, 0.056). A zero vector cannot be scaled, so it gets a fixed direction along x.
    const float wave_length = std::sqrt(wave_wind.length_squared());
    if (wave_length == 0.0f)
        wave_wind = {0.07f, 0.0f};
    else if (wave_length < 0.07f)
        wave_wind = {wave_wind.x * 0.07f / wave_length, wave_wind.y * 0.07f / wave_length};
    outputs.wave_wind = {wave_wind.x * 60.0f, wave_wind.y * 60.0f};
    outputs.wave_input = sample.wave_input;
    wind_strength = sample.wind_strength;
    wind_x = sample.wind.x;
    wind_z = sample.wind.z;

    // 2: colours.
    update_colours(time_of_day, position, context.weather, context.settings, context.view_distance);

    // 3: clouds, more of them around a tornado, at most 256.
    outputs.cloud_wind_x = sample.wind.x;
    outputs.cloud_wind_z = sample.wind.z;
    const float cloud_count = static_cast<float>(sample.cloud_count);
    // With 144 clouds and a tornado of strength 0.5 this gives 288, cut to 256 below. Without a
    // tornado's strength the product is 0 and the plain count stands.
    const float tornado_count = cloud_count * 4.0f * context.weather.first_tornado_strength();
    outputs.cloud_count = std::min(256, static_cast<std::int32_t>(std::max(cloud_count, tornado_count)));

    // 4: wind particles.
    vx_vec3 wind_direction = sample.wind;
    wind_direction.normalise();
    outputs.wind_particle_velocity = wind_direction * (0.0001f + (0.4f - 0.0001f) * sample.wind_strength);
    outputs.wind_particle_strength = sample.wind_strength;

    // 5: precipitation.
    const float s = std::clamp(sample.snow_fraction, 0.0f, 1.0f);
    const float r = sample.rain;
    const float layer = std::clamp(world_layer_strength * world_layer_strength, 0.0f, 1.0f);
    // Rain 0.5 with a snow fraction of 0.4 gives 1200 drops and 3200 flakes. The lower bound of 0
    // comes before the cast, because converting a negative float to an unsigned integer is
    // undefined.
    outputs.rain_drops =
        std::min(4000u, static_cast<std::uint32_t>(std::max(0.0f, r * 4000.0f * (1.0f - s))));
    outputs.snow_flakes = std::min(16000u, static_cast<std::uint32_t>(std::max(0.0f, r * 16000.0f * s)));
    outputs.layer_particles = std::min(16000u, static_cast<std::uint32_t>(16000.0f * layer));
    outputs.rain_splashes =
        std::min(1000u, static_cast<std::uint32_t>(std::max(0.0f, r * 1000.0f * (1.0f - s))));
    outputs.particle_size_a = r * 0.1f + 0.1f;
    outputs.particle_size_b = r * 0.05f + 0.05f;
    outputs.particle_wind = sample.wind * 4.0f;

    // 6: environment audio.
    outputs.audio_layers = {sample.audio_value_1, sample.liquid_rain, sample.audio_value_2};

    // 7-9: lightning, sun and moon, the underwater blend.
    update_lightning(position, sample, context);
    // Stands before the underwater blend but does not touch the colours; what the blend needs is
    // that update_colours has already run in this update.
    update_sun_and_moon(time_of_day, clock_step);
    if (underwater)
        blend_underwater();
}

void c_scene_sky::update_lightning(const vx_vec3d& position, const sky_environment_sample& sample,
                                   const sky_update_context& context)
{
    // The rain and snow tests are negated comparisons, so a NaN also ends here. Leaving at this
    // point freezes the countdown rather than resetting it, so a pause in the storm only delays
    // the next strike.
    if (!context.authority || !context.settings.difficulty.lightning || context.flash_fading ||
        !(sample.rain > 0.8f) || !(sample.snow_fraction < 0.8f))
        return;
    if (lightning_countdown > 0)
    {
        --lightning_countdown;
        return;
    }

    // Clouds far enough away to strike from.
    vx_ring_array<vx_vec3d> candidates;
    for (const cloud_record& cloud : context.clouds.clouds)
    {
        // The transform's translation where it is rebuilt; a server keeps only the position.
        const vx_vec3d cloud_position = cloud.position;
        if (vx_vec3d_distance_squared(cloud_position, position) > cloud_min_distance_squared)
            candidates.push_back(cloud_position);
    }

    // With no cloud far enough away there is no strike, and the modulo below would divide by zero;
    // the countdown is still set again at the end.
    if (!candidates.empty())
    {
        vx_vec3d strike = candidates.at(random_lcg_next(random_state) % candidates.size());
        if ((random_lcg_next(random_state) & 3) == 0)
        {
            // One time in four the strike seeks a high vehicle.
            vx_ring_array<vx_vec3d> high;
            for (const vx_owned_ptr<vehicle_local_entry>& entry : context.vehicles.entries)
            {
                // Body 0 is read below, so entries whose bodies are not ready must be skipped.
                if (!entry->is_ready_with_bodies())
                    continue;
                const vx_vec3d position = entry->vehicle->body_world_transform(0).translation();
                if (position.y > 120.0)
                    high.push_back(position);
            }
            if (!high.empty())
            {
                const vx_vec3d target = high.at(random_lcg_next(random_state) % high.size());
                // A negative value means that no cloud has been measured yet, as a squared
                // distance cannot be below 0. The lightning then comes from the cloud nearest to
                // the vehicle, while the EMP event is placed at the vehicle itself.
                double nearest = -1.0;
                for (const vx_vec3d& candidate : candidates)
                {
                    const double d = vx_vec3d_distance_squared(candidate, target);
                    if (nearest < 0.0 || d < nearest)
                    {
                        nearest = d;
                        strike = candidate;
                    }
                }
                if (context.session != nullptr)
                {
                    announce_to_every_peer<c_server_to_client_event_spawn_emp>(*context.session,
                                                                               [&](auto& event)
                                                                               {
                                                                                   event.position = target;
                                                                                   event.value_a = 800;
                                                                                   event.value_b = 100.0f;
                                                                                   event.value_c = 300.0f;
                                                                               });
                }
            }
        }
        if (context.session != nullptr)
        {
            announce_to_every_peer<c_server_to_client_event_strike_lightning>(
                *context.session, [&](auto& event) { event.position = strike; });
        }
    }

    // The next strike decision; heavier rain shortens the wait up to five times.
    const float q = std::clamp((sample.rain - 0.8f) / 0.2f, 0.0f, 1.0f);
    const std::uint32_t value = random_lcg_next(random_state);
    lightning_countdown =
        static_cast<std::int32_t>(static_cast<float>((value % 10801) + 3600) / (4.0f * q + 1.0f));
}
