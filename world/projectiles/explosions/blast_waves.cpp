/*
 * Runs spherical blast fronts that grow by one step each tick until their tick count runs out and
 * they are removed. A new wave's first tick queues an explosion record, which takes effect when
 * the projectile store's impact queue is next drained. Each tick pushes the objects lying in the
 * shell swept since the last one. The waves share one object buffer, filled and cleared for each
 * in turn, so they must be ticked one after another.
 */
#include "world/projectiles/explosions/blast_waves.h"

#include "effects_audio/sound_bank/sound_table.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "world/environment/c_world_layers.h"
#include "world/projectiles/explosions/explosion_record.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr float speed_of_sound = 343.0f;
// front_step is the product of these two, 343 * 0.01666 = 5.71438. Change all three together: a
// shorter step would leave gaps between the rings of successive ticks, a longer one would make
// them overlap.
constexpr float tick_seconds = 0.01666f;
// The distance the front covers in one tick.
constexpr float front_step = 5.71438f;
constexpr std::uint32_t wave_sound_large_close = 63;
constexpr std::uint32_t wave_sound_large_distant = 66;

bool wave_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void first_tick(const blast_wave& wave, blast_waves_context& context)
{
    const float m = wave.magnitude;
    explosion_record_push(*context.store, 14, 1, nullptr, wave.position, {0.0f, -1.0f, 0.0f}, {}, 3.0f * m);
    context.world->add_light(wave.position, {2400.0f, 2200.0f, 1600.0f}, 250.0f * m, 10);
    context.world->add_light(wave.position, {2400.0f, 1400.0f, 400.0f}, 50.0f * m, 30);
}

// Tests the whole ball behind the front, not the ring, so a fire near the centre is fed on every
// tick this runs. With magnitude 1 that is three ticks, at radii 5.71, 11.43 and 17.14; the next,
// 22.86, is past the limit of 20.
void feed_fires(const blast_wave& wave, c_world_layers& layers)
{
    const double reach = static_cast<double>(wave.radius) * wave.radius;
    for (const vx_shared_ptr<world_fire_node>& handle : layers.fires)
    {
        world_fire_node* node = handle.get();
        if (node == nullptr)
            continue;
        const double dx = node->position.x - wave.position.x;
        const double dy = node->position.y - wave.position.y;
        const double dz = node->position.z - wave.position.z;
        if (dx * dx + dy * dy + dz * dz >= reach)
            continue;
        node->ignited = true;
        node->intensity += 0.4f + 0.2f * (static_cast<float>(random_next() & 0x7fff) / 32767.0f);
        node->ignition = 1.0f;
    }
}

void wave_tick(blast_wave& wave, blast_waves& list, blast_waves_context& context)
{
    explosion_world& world = *context.world;
    const float m = wave.magnitude;
    if (wave.ticks_left == blast_wave_ticks)
        first_tick(wave, context);
    // Time advances before the radius is taken, so the radius is above 0 even in the first tick;
    // blast_wave_push_object divides by it.
    wave.time += tick_seconds;
    wave.radius = speed_of_sound * wave.time;
    wave.intensity = (1.0f - std::clamp(wave.radius / (250.0f * m), 0.0f, 1.0f)) * wave.peak_intensity;
    const float outer = wave.radius * wave.radius;
    const float inner_radius = std::max(0.0f, wave.radius - front_step);
    const float inner = inner_radius * inner_radius;
    world.add_scare(wave.position, wave.radius);
    world.registered_objects(list.objects);
    for (vx_physics_scene_object* object : list.objects)
        (void)blast_wave_push_object(world, object, wave, inner, outer);
    list.objects.clear_keeping_storage();
    if (20.0f * m > wave.radius)
    {
        world.trees_explosion(wave.position, wave.radius, m);
        if (context.layers != nullptr)
            feed_fires(wave, *context.layers);
    }
}

} // namespace

bool blast_wave_add(blast_waves& list, const vx_vec3d& position, float magnitude, float peak_intensity,
                    const sound_table* sounds, rate_limited_log* log)
{
    rate_limited_log& out = rate_limited_log_or_console(log);
    if (!wave_finite(position) || !std::isfinite(magnitude))
    {
        ++list.dropped;
        out.write("blast_waves", "spawned explosion dropped: a value is not finite");
        return false;
    }
    if (list.waves.size() >= blast_wave_limit)
    {
        ++list.dropped;
        out.write("blast_waves", "spawned explosion dropped: " + std::to_string(blast_wave_limit) +
                                     " blast waves run already (" + std::to_string(list.dropped) +
                                     " dropped)");
        return false;
    }
    blast_wave& wave = list.waves.emplace_back();
    wave.position = position;
    wave.magnitude = std::min(magnitude, blast_wave_magnitude_max);
    wave.peak_intensity = std::isfinite(peak_intensity) ? peak_intensity : 0.0f;
    // Drawn even without a sound table, so each accepted wave advances the random sequence by one
    // either way. One variant serves both names: 2 picks entries 65 and 68.
    const std::uint32_t variant = random_next() % 3u;
    if (sounds != nullptr)
    {
        wave.close_sound = sound_table_get_name(*sounds, wave_sound_large_close + variant);
        wave.distant_sound = sound_table_get_name(*sounds, wave_sound_large_distant + variant);
    }
    return true;
}

bool blast_wave_push_object(explosion_world& world, vx_physics_scene_object* object, const blast_wave& wave,
                            float inner_squared, float outer_squared)
{
    vx_vec3d position;
    float mass = 0.0f;
    if (object == nullptr || !world.object_state(object, position, mass))
        return false;
    const vx_vec3 d{static_cast<float>(position.x - wave.position.x),
                    static_cast<float>(position.y - wave.position.y),
                    static_cast<float>(position.z - wave.position.z)};
    const float d2 = d.length_squared();
    // The inner square is never negative, so the strict bound also rejects a distance of 0 and
    // keeps the division below defined. The negated form rejects NaN as well.
    if (!(inner_squared < d2 && d2 < outer_squared))
        return false;
    const vx_vec3 n = d * (1.0f / std::sqrt(d2));
    // Weakens as the front grows, capped by mass so light objects are not flung without limit.
    // Magnitude 1 at radius 11.43 gives about 43,750, but an object of mass 1 gets 30,000.
    const vx_vec3 impulse = n * std::min(500000.0f * wave.magnitude / wave.radius, 30000.0f * mass);
    if (std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z) &&
        (impulse.x != 0.0f || impulse.y != 0.0f || impulse.z != 0.0f))
        world.apply_impulse(object, impulse, {});
    return true;
}

void blast_waves_tick(blast_waves& list, blast_waves_context& context)
{
    std::uint32_t i = 0;
    while (i < list.waves.size())
    {
        blast_wave& wave = list.waves.at(i);
        wave_tick(wave, list, context);
        // The wave has already run when its count is tested, so it is ticked with counts 270 down
        // to 0. After an erase the index stays, as another wave may now sit there.
        if (wave.ticks_left > 0)
        {
            --wave.ticks_left;
            ++i;
            continue;
        }
        (void)list.waves.erase_at(i);
    }
}
