// The eruption of a volcano: the rumble, the lava front, its heat and forces, the emitters and
// the heat source.

#include "effects_audio/effects/c_particle_manager.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/volcanoes/volcano_record.h"
#include "world/environment/volcanoes/volcano_world.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{

// Per tick: the rumble climbs from 0 to 1 in about 1000 ticks and dies away in about 200.
constexpr float rumble_rise = 0.001f;
constexpr float rumble_fall = 0.005f;
constexpr float heat_rise = 0.001f;
// Full heat takes about 100000 ticks to fade, so the ground stays hot long after an eruption.
constexpr float heat_fall = 0.00001f;
// The owner kinds a lava burn reaches.
constexpr std::int32_t owner_vehicle_body = 1;
constexpr std::int32_t owner_character = 2;
constexpr std::int32_t owner_animal = 4;
constexpr std::int32_t owner_creature = 12;
// Lava contacts come to a body once in this many ticks.
constexpr std::uint64_t lava_contact_period = 16;

// A linear search by name. A name that is not listed gives 0, which is also the index of the first
// definition, so the result alone does not tell the two apart.
std::uint32_t volcano_particle_index(std::string_view file_name)
{
    for (std::uint32_t i = 0; i < particle_definition_count; ++i)
    {
        if (file_name == particle_definition_files[i])
            return i;
    }
    return 0;
}

// The definition indices by role; the member initialisers do the searches when the object is made.
struct volcano_particles
{
    std::uint32_t ash = volcano_particle_index("ash.xml");
    std::uint32_t ash_lite = volcano_particle_index("volcanic_ash_lite.xml");
    std::uint32_t smoke = volcano_particle_index("volcanic_smoke.xml");
    std::uint32_t steam = volcano_particle_index("volcanic_steam.xml");
    std::uint32_t lava = volcano_particle_index("lava_splash.xml");
    std::uint32_t main = volcano_particle_index("main_explosion.xml");
    std::uint32_t main_smoke = volcano_particle_index("main_explosion_smoke.xml");
    std::uint32_t smoke_plume = volcano_particle_index("main_explosion_smoke_plume.xml");
    std::uint32_t fire_plume = volcano_particle_index("main_explosion_fire_plume.xml");
};

const volcano_particles& particles_of_volcano()
{
    // Built on the first call, so the name searches run once per process and not on every
    // emission.
    static const volcano_particles indices;
    return indices;
}

float volcano_clamp01(float value)
{
    // NaN is not turned into a number here, which is why terrain_height_at and heat_at test for
    // finite values afterwards.
    return std::clamp(value, 0.0f, 1.0f);
}

// Does nothing without an emitter, so tick can call it when there is no particle manager. The
// emitter takes the arguments in another order: amount comes before value_a, and value_b goes
// last.
void volcano_emit(const vx_shared_ptr<c_particle_emitter>& emitter, const vx_vec3d& position,
                  const vx_vec3& velocity, const vx_vec3& scale, float value_a, float value_b, float amount)
{
    if (emitter)
        emitter->emit(position, velocity, scale, amount, value_a, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f}, value_b);
}

void volcano_emit_once(c_particle_manager& particles, std::uint32_t definition, const vx_vec3d& position,
                       float r, float amount)
{
    particles.emit_once(definition, position, {}, {r, r, r}, amount, 1.0f, {0.0f, 1.0f, 0.0f},
                        {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f);
}

// An emitter whose particles have all gone counts as not live, and refresh_emitters replaces it.
bool volcano_emitter_live(const vx_shared_ptr<c_particle_emitter>& emitter)
{
    return emitter && emitter->particles.size() != 0;
}

} // namespace

void volcano_record::refresh_emitters(c_particle_manager* particles)
{
    // Cleared before the null test, so a world without particles does not come back here every
    // tick.
    emitters_dirty = false;
    if (particles == nullptr)
        return;
    const volcano_particles& index = particles_of_volcano();
    // The smoke is always remade, since its definition depends on the volcano's state. Lava and
    // steam have one definition each and are kept while they still have particles.
    smoke_emitter.reset();
    particles->create_emitter(smoke_emitter, !is_eruption_capable ? index.ash_lite
                                             : is_erupting        ? index.smoke
                                                                  : index.ash);
    if (!volcano_emitter_live(lava_emitter))
    {
        lava_emitter.reset();
        particles->create_emitter(lava_emitter, index.lava);
    }
    if (particle_effect != 0 && !volcano_emitter_live(steam_emitter))
    {
        steam_emitter.reset();
        particles->create_emitter(steam_emitter, index.steam);
    }
}

// Bilinear sample of the height map, whose bytes 0 to 255 stand for heights 0 to heightmap_size.y.
// Gives 0 when the map is missing, too short or without extent.
float volcano_record::terrain_height_at(const vx_vec3d& point) const
{
    const std::uint32_t w = heightmap_width;
    const std::uint32_t h = heightmap_height;
    // The size test keeps every index below w * h within the map. The negated comparisons also
    // reject NaN.
    if (w == 0 || h == 0 || heightmap.size() < w * h || !(heightmap_size.x > 0.0f) ||
        !(heightmap_size.z > 0.0f))
        return 0.0f;
    // The map is centred on 1000 times the tile position: for tile 2 and a map 1000 wide, u runs
    // from 0 at x 1500 to 1 at 2500, and x 1750 gives 0.25.
    const float cx = 1000.0f * static_cast<float>(tile_pos.x);
    const float cz = 1000.0f * static_cast<float>(tile_pos.y);
    const float u =
        volcano_clamp01((static_cast<float>(point.x) - (cx - heightmap_size.x / 2.0f)) / heightmap_size.x);
    const float v =
        volcano_clamp01((static_cast<float>(point.z) - (cz - heightmap_size.z / 2.0f)) / heightmap_size.z);
    // Must come before the casts below, as converting NaN to an integer is undefined.
    if (!std::isfinite(u) || !std::isfinite(v))
        return 0.0f;
    const float fx = static_cast<float>(w) * u;
    const float fy = static_cast<float>(h) * v;
    // At u = 1, fx equals w; x0 is held at w - 1 and tx becomes 1, so the sample is taken wholly
    // from x1, which wraps to column 0.
    const std::uint32_t x0 = std::min(static_cast<std::uint32_t>(std::floor(fx)), w - 1);
    const std::uint32_t y0 = std::min(static_cast<std::uint32_t>(std::floor(fy)), h - 1);
    const std::uint32_t x1 = (x0 + 1) % w;
    const std::uint32_t y1 = (y0 + 1) % h;
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const auto m = [&](std::uint32_t x, std::uint32_t y)
    { return static_cast<float>(heightmap.at(y * w + x)) / 255.0f; };
    return ((m(x0, y0) * (1.0f - tx) + m(x1, y0) * tx) * (1.0f - ty) +
            (m(x0, y1) * (1.0f - tx) + m(x1, y1) * tx) * ty) *
           heightmap_size.y;
}

// Heat in 0..1 at a point, the product of four factors: the age of the eruption, the height above
// the ground, the depth below y 0 and the distance past the lava front. It reads
// eruption_anim_next, so callers within a tick must advance that first.
float volcano_record::heat_at(const vx_vec3d& point) const
{
    if (!is_erupting)
        return 0.0f;
    const float p = eruption_anim_next;
    const float reach = eruption_radius;
    const double ddx = point.x - position.x;
    const double ddz = point.z - position.z;
    const auto dist = static_cast<float>(std::sqrt(ddx * ddx + ddz * ddz));
    float dx = static_cast<float>(ddx);
    float dz = static_cast<float>(ddz);
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f)
    {
        dx /= length;
        dz /= length;
    }
    else
    {
        // Straight above or below the volcano there is no direction to normalise, so the x axis is
        // used.
        dx = 1.0f;
        dz = 0.0f;
    }
    float noise_value = 0.0f;
    const std::uint32_t n = std::min(noise_length, noise.size());
    if (n != 0)
    {
        const float a = std::atan2(dx, dz);
        const auto count = static_cast<float>(n);
        // a / pi lies in -1..1; adding 2 keeps the value positive for fmod. The noise row runs
        // twice round the circle: with 64 samples, angle 0 gives 0, pi / 2 gives 32 and pi gives 0
        // again.
        const float u = std::fmod((a / 3.1415927f + 2.0f) * count, count);
        const float i = std::floor(u);
        const float t = u - i;
        const std::uint32_t k = std::min(static_cast<std::uint32_t>(i), n - 1);
        noise_value = static_cast<float>(noise.at(k)) / 255.0f * (1.0f - t) +
                      static_cast<float>(noise.at((k + 1) % n)) / 255.0f * t;
    }
    // The front starts at 10 and reaches the eruption radius at p = 1 where the noise is 0. Noise
    // holds it back by up to a fifth of the way, phased in until p = 0.25. With radius 1010, p 0.5
    // and noise 0.5: (0.5 - 0.1) * 1000 + 10 = 410.
    const float front = (p - noise_value * std::min(4.0f * p, 1.0f) * 0.2f) * (reach - 10.0f) + 10.0f;
    const float inner = front + 2.0f;
    // The height up to which heat is full; it fades out over the next 50. A volcano at y 300 puts
    // it 90 above the sampled terrain.
    const float base = terrain_height_at(point) + (static_cast<float>(position.y) + 100.0f) * 0.25f - 10.0f;
    const auto y = static_cast<float>(point.y);
    // Cooling starts at p = 0.7 and goes by the fifth power, so it comes late: at p = 0.85 fade is
    // 0.5 and the factor is still about 0.97.
    const float fade = volcano_clamp01((p - 0.7f) / 0.3f);
    const float above = volcano_clamp01((y - base) / 50.0f);
    const float low = volcano_clamp01((y + 10.0f) / 10.0f);
    // 0 up to inner, then rising to 1 over the next 498 as the heat dies away.
    const float out = volcano_clamp01((dist - inner) / (front + 500.0f - inner));
    const float fade_2 = fade * fade;
    const float heat = (1.0f - fade_2 * fade_2 * fade) * (1.0f - above) * low * (1.0f - out);
    return std::isfinite(heat) ? volcano_clamp01(heat) : 0.0f;
}

// Pushes bodies away from the volcano and burns those in full heat. It works only on the
// authority, and relies on is_erupting still being set, because heat_at gives 0 otherwise.
void volcano_record::apply_eruption_forces(const volcano_tick_context& context)
{
    if (!context.authority || context.world == nullptr)
        return;
    const float p = eruption_anim_next;
    // The front of heat_at without its noise: radius 1010 at p 0.5 gives 510.
    const float reach = (eruption_radius - 10.0f) * p + 10.0f;
    context.world->overlap_sphere(position, reach, overlaps);
    for (vx_physics_scene_object* object : overlaps)
    {
        if (object == nullptr || (object->collision_flags & 7) != 0)
            continue;
        const vx_vec3d x = object->get_transform().translation();
        // The share of full heat to the tenth power.
        const float share = volcano_clamp01((heat_at(x) - 0.9f) / 0.1f);
        const float share_2 = share * share;
        const float share_8 = share_2 * share_2 * share_2 * share_2;
        // Heat up to 0.9 gives nothing, 0.95 about 0.001, 0.99 about 0.35 and 1 the full share, so
        // the push is felt almost only in the hottest part.
        const float e = share_8 * share_2;
        if (!(e > 0.0f))
            continue;
        // The fixed downward part keeps the length above 0 even for a body right at the volcano.
        // After scaling the impulse is e * 400 long, whatever the distance.
        vx_vec3 push{static_cast<float>(x.x - position.x), -0.25f, static_cast<float>(x.z - position.z)};
        const float length = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
        if (length > 0.0f && std::isfinite(length))
        {
            const float scale = e * 400.0f / length;
            context.world->apply_impulse(object, {push.x * scale, push.y * scale, push.z * scale});
        }
        // Everything below needs the full share; a cooler body is only pushed.
        if (e < 1.0f)
            continue;
        const void* owner = object->user_data.load(std::memory_order_acquire);
        // The kind is read before the record's type is known, so every owner record has to begin
        // with it. No owner gives 0, which matches none of the kinds.
        const std::int32_t kind = owner != nullptr ? *static_cast<const std::int32_t*>(owner) : 0;
        if (kind == owner_vehicle_body)
        {
            const auto* tag = static_cast<const physics_owner_record*>(owner);
            // The body index staggers the strikes so that a vehicle's bodies are not all hit in
            // one tick: body 3 is struck when total_ticks mod 16 is 13.
            if (context.vehicle_damage && (context.total_ticks + tag->body_index) % lava_contact_period == 0)
                context.world->strike_vehicle_body(tag->vehicle_id, tag->body_index);
        }
        else if (kind == owner_character || kind == owner_animal || kind == owner_creature)
            context.world->burn(object);
    }
}

// One step of the volcano. A capable one goes from rest through a growing rumble to the eruption
// and back to rest; the heat source and the emitters then follow the state this step ended in.
void volcano_record::tick(const volcano_tick_context& context)
{
    if (emitters_dirty)
        refresh_emitters(context.particles);
    const float r = radius;
    const vx_vec3d vent = position - vx_vec3d{0.0, 10.0, 0.0};
    if (!is_eruption_capable)
    {
        // A volcano that cannot erupt keeps a constant heat and returns early, so it never gets a
        // heat source here.
        volcanic_heat = 0.2f;
        volcano_emit(smoke_emitter, vent, {}, {r, 0.0f, r}, 0.1f, 0.025f, 1.5f * r);
        if (particle_effect != 0)
        {
            const vx_vec3d at = position + vx_vec3d{particle_offset.x, particle_offset.y, particle_offset.z};
            volcano_emit(steam_emitter, at, {0.0f, 5.0f, 0.0f}, {particle_radius, 0.0f, particle_radius},
                         0.4f, 0.025f, 15.0f);
        }
        return;
    }
    if (is_eruption_triggered)
    {
        rumble_volume += rumble_rise;
        if (rumble_volume >= 1.0f)
        {
            // The front starts moving on the next tick, as the erupting branch is an alternative
            // to this one. Without a particle manager the eruption still starts, but without its
            // blast.
            is_eruption_triggered = false;
            is_erupting = true;
            if (context.particles != nullptr)
            {
                const volcano_particles& index = particles_of_volcano();
                volcano_emit_once(*context.particles, index.main, position, r, 0.75f * r);
                volcano_emit_once(*context.particles, index.main_smoke, position, r, 0.75f * r);
                volcano_emit_once(*context.particles, index.smoke_plume, position, r, 0.75f * r);
                volcano_emit_once(*context.particles, index.fire_plume, position, r, r);
                // The crater's blast: an explosion of magnitude 1, which the authority announces.
                context.particles->explosion_queue_add(position, 1.0f, 0.0f, 0);
            }
        }
    }
    else if (is_erupting)
    {
        float p = eruption_anim_next;
        volcanic_heat += p * heat_rise;
        eruption_anim_prev = p;
        // Dividing by the radius makes a wider eruption last longer while its front advances at
        // much the same speed.
        p += volcano_eruption_step / eruption_radius;
        eruption_anim_next = p;
        // After the advance, so that the forces use the new front, and before the end test, which
        // clears is_erupting.
        apply_eruption_forces(context);
        if (p > 1.0f)
        {
            is_eruption_triggered = false;
            is_erupting = false;
            eruption_anim_prev = 0.0f;
            eruption_anim_next = 0.0f;
            // The next tick then exchanges the eruption smoke for the resting kind.
            emitters_dirty = true;
            p = 0.0f;
        }
        rumble_volume = 1.0f - p;
        if (rock_countdown > 0)
            --rock_countdown;
    }
    else
        rumble_volume -= rumble_fall;
    // At rest the subtraction above would otherwise carry the volume below 0.
    rumble_volume = volcano_clamp01(rumble_volume);

    if (volcanic_heat > 0.0f)
    {
        // Without layers no source is made, and the next tick tries again while there is heat.
        if (!heat_source && context.layers != nullptr)
            heat_source = context.layers->add_point_source(position, 1.0f, 0.5f * eruption_radius);
        // Cooling also runs during an eruption, so heat builds up only once p passes about 0.01.
        volcanic_heat = volcano_clamp01(volcanic_heat - heat_fall);
    }
    if (volcanic_heat <= 0.0f && heat_source)
        heat_source.reset();
    // Squared, so a half-cooled volcano gives a quarter of the strength.
    if (heat_source)
        heat_source->strength = volcanic_heat * volcanic_heat;

    if (is_erupting)
    {
        const float p = eruption_anim_next;
        volcano_emit(smoke_emitter, vent, {}, {r, 0.0f, r}, 1.0f - p, 0.1f, 2.0f * r - p);
        // Lava thins out as the front advances: at p 0.25 the two values are 0.375 and 0.75, and
        // at p 1 both are 0.
        volcano_emit(lava_emitter, vent, {}, {r, 0.0f, r}, 0.5f * (1.0f - p), 1.0f - p, 1.5f * r);
    }
    else
    {
        // Also used while the rumble builds up, since is_erupting is not yet set then.
        volcano_emit(smoke_emitter, vent, {}, {r, 0.0f, r}, 0.5f, 0.05f, r);
        volcano_emit(lava_emitter, vent, {}, {r, 0.0f, r}, 0.005f, 0.2f, 0.75f * r);
    }
}
