/*
 * Releases the particles of one effect and then moves, ages and drops them, keeping a count shared
 * with other emitters in step. An emission is checked for finite values, then goes to the strip
 * path or to the billboard path, where a fractional accumulator decides how many are born. Births
 * go through append() after a look at room(), and removals from the front give the count back.
 * Between emissions the owner steps the emitter with either tick(), which moves everything, or
 * age(), which only tracks when particles leave. Both paths must draw equally many random values
 * per billboard, so the births and their undrawn twin have to change together.
 */
#include "effects_audio/effects/c_particle_emitter.h"

#include "effects_audio/effects/emitter_particle_life.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{

// A strip's newest point follows the emitter for at most this many calls.
constexpr std::uint32_t strip_move_limit = 15;

// Uniform in [0, 1].
float uniform()
{
    // The mask leaves 0 to 32767, so dividing by 32767 makes both 0 and 1 reachable.
    return static_cast<float>(random_next() & 0x7FFF) / 32767.0f;
}

// Uniform in [-1, 1].
float signed_uniform()
{
    return 2.0f * uniform() - 1.0f;
}

// Uniform in [-0.5, 0.5].
float centred()
{
    return uniform() - 0.5f;
}

bool emitter_finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool emitter_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite_emission(const particle_emission& e)
{
    return emitter_finite3(e.position) && emitter_finite3(e.velocity) && emitter_finite3(e.spawn_box) &&
           std::isfinite(e.rate) && std::isfinite(e.velocity_scale) && emitter_finite3(e.axis_x) &&
           emitter_finite3(e.axis_y) && emitter_finite3(e.axis_z) && std::isfinite(e.size_factor);
}

// Turns a vector from the emitter's own axes into the world's. The axes are used as given, so axes
// that are not unit length also scale the result.
vx_vec3 frame(const particle_emission& e, const vx_vec3& local)
{
    return e.axis_x * local.x + e.axis_y * local.y + e.axis_z * local.z;
}

vx_vec3 spawn_offset(const particle_emission& e)
{
    // Separate statements fix the draws to x, y, z; inside the sum below, the order of evaluation
    // would be open.
    const float cx = centred();
    const float cy = centred();
    const float cz = centred();
    return e.axis_x * (e.spawn_box.x * cx) + e.axis_y * (e.spawn_box.y * cy) +
           e.axis_z * (e.spawn_box.z * cz);
}

// Base plus a spread inside the box of the variation's half-extents.
vx_vec3 box_local_velocity(const particle_definition& d)
{
    const float sx = signed_uniform();
    const float sy = signed_uniform();
    const float sz = signed_uniform();
    return d.velocity_base +
           vx_vec3{sx * d.velocity_variation.x, sy * d.velocity_variation.y, sz * d.velocity_variation.z};
}

std::uint8_t channel(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

int offset(std::uint8_t spread)
{
    // No draw happens for a zero spread, which also keeps the modulo below from dividing by zero.
    // skip_colour_draws() counts on this.
    if (spread == 0)
        return 0;
    // A spread of 10 takes the remainder by 20, 0 to 19, and gives -10 to 9; the upper end itself
    // is not reached.
    return static_cast<int>(random_next() % (2u * spread)) - static_cast<int>(spread);
}

// Fills what does not depend on position or motion. The order and number of draws here (lifetime,
// two random values, start colour, end colour) are mirrored by unseen_birth(); a draw added to one
// must be added to the other.
void birth_values(emitter_particle& p, const particle_definition& d, float size_factor)
{
    p.size_factor = size_factor;
    p.life = 1.0f;
    // A variation above the lifetime would give a negative one, which never ends.
    p.lifetime = std::max(0.0f, d.lifetime + signed_uniform() * d.lifetime_variation);
    p.random_a = uniform();
    p.random_b = uniform();
    // Start and end colour are varied by separate draws, so one particle can begin brighter and
    // end darker than its definition.
    p.start_colour = particle_colour_vary(d.color_start, d.color_variation);
    p.end_colour = particle_colour_vary(d.color_end, d.color_variation);
}

// Draws one random value and leaves it: a value only drawing would read.
void skip_draw()
{
    (void)random_next();
}

// A colour's variation draws one value for each channel (and the shared one) that varies.
void skip_colour_draws(const vx_color& variation)
{
    // Only the number of draws matters. A variation with a 5, r 0, g 3 and b 0 costs two draws per
    // colour, so four per particle.
    for (const std::uint8_t spread : {variation.a, variation.r, variation.g, variation.b})
        if (spread != 0)
            skip_draw();
}

// A billboard's birth where nothing is drawn: the same draws in the same order as the direction,
// spread, spawn offset and birth values of a drawn one, keeping only the lifetime.
void unseen_birth(emitter_particle& p, const particle_definition& d, float size_factor)
{
    // Three draws for the direction, one for its magnitude and three for the spawn offset, as
    // emit_billboards() makes them before birth_values().
    for (int i = 0; i < 3 + 1 + 3; ++i)
        skip_draw();
    p.size_factor = size_factor;
    p.life = 1.0f;
    p.lifetime = std::max(0.0f, d.lifetime + signed_uniform() * d.lifetime_variation);
    // These two stand for random_a and random_b.
    skip_draw();
    skip_draw();
    skip_colour_draws(d.color_variation);
    skip_colour_draws(d.color_variation);
}

// Particles an accumulator stands for, as a count that fits.
std::uint64_t whole_particles(float accumulator)
{
    // Converting a float beyond the integer's range is undefined; 1e18 lies below the 64-bit limit
    // of about 1.8e19.
    constexpr float most = 1.0e18f;
    return static_cast<std::uint64_t>(std::floor(std::min(accumulator, most)));
}

} // namespace

vx_color particle_colour_vary(const vx_color& base, const vx_color& variation)
{
    // The shared offset shifts brightness, the others the tint. Sums are made in int, so nothing
    // wraps before the clamp: 250 with +4 and a shared +8 is 262 and becomes 255.
    const int shared = offset(variation.a);
    const int r = offset(variation.r);
    const int g = offset(variation.g);
    const int b = offset(variation.b);
    return {channel(base.r + r + shared), channel(base.g + g + shared), channel(base.b + b + shared), 255};
}

// The definition is kept as a plain pointer and read at every emission and tick, so it must
// outlive those calls. An empty budget handle is allowed; then only the emitter's own cap applies.
c_particle_emitter::c_particle_emitter(const particle_definition* definition_,
                                       vx_shared_ptr<particle_budget> budget)
    : definition(definition_), m_budget(std::move(budget))
{
}

// Gives back the particles still held, so that the shared count does not keep them after the
// emitter is gone. The min keeps the unsigned count from wrapping below zero.
c_particle_emitter::~c_particle_emitter()
{
    if (particle_budget* budget = m_budget.get())
        budget->live -= std::min(budget->live, particles.size());
}

// The smaller of both remainders: 4000 held here and 65500 live overall leave 96 and 36, so 36.
// Each inner min stops the unsigned subtraction from wrapping when a count is past its cap.
std::uint32_t c_particle_emitter::room() const
{
    const std::uint32_t own =
        particle_emitter_particle_limit - std::min(particle_emitter_particle_limit, particles.size());
    const particle_budget* budget = m_budget.get();
    if (budget == nullptr)
        return own;
    return std::min(own, particle_total_limit - std::min(particle_total_limit, budget->live));
}

// The one place where particles are added, so the shared count rises with the ring. It checks no
// cap: callers consult room() first.
emitter_particle& c_particle_emitter::append()
{
    if (particle_budget* budget = m_budget.get())
        ++budget->live;
    return particles.emplace_back();
}

void c_particle_emitter::emit(const vx_vec3d& position, const vx_vec3& velocity, const vx_vec3& spawn_box,
                              const float& rate, const float& velocity_scale, const vx_vec3& axis_y,
                              const vx_vec3& axis_x, const vx_vec3& axis_z, float size_factor)
{
    // Positional, in the order of the struct's fields, with axis_y before axis_x. Swapped axes
    // would still compile.
    const particle_emission e{position, velocity, spawn_box, rate,       velocity_scale,
                              axis_y,   axis_x,   axis_z,    size_factor};
    // Checked before any state changes, since a NaN let into the accumulator would stay there for
    // later calls.
    if (!finite_emission(e))
        return;
    if (definition->is_strip)
        emit_strip(e);
    else
        emit_billboards(e);
}

void c_particle_emitter::emit_billboards(const particle_emission& e)
{
    const particle_definition& d = *definition;
    // Particles due this call, usually a fraction. With n at 0.4 a new emitter goes from 1.0 to
    // 1.4 and releases one, then stands at 0.8 and releases none, then at 1.2 and releases one.
    const float n = d.spawn_magnitude * e.rate * 100.0f / emitter_ticks_per_second;
    const float next = accumulator + n;
    // Finite arguments can still overflow when multiplied, and the definition's own values were
    // not checked. Returning here leaves the accumulator as it was.
    if (!std::isfinite(n) || !std::isfinite(next))
        return;
    accumulator = next;
    const vx_vec3 emitter_velocity = e.velocity / emitter_ticks_per_second;
    // Read once and counted down, which also bounds the loop: a float above 2^24 no longer changes
    // when 1 is subtracted, so the accumulator alone might not end it.
    std::uint32_t left = room();
    while (accumulator >= 1.0f)
    {
        if (left == 0)
        {
            // The caps hold: what is not released is counted, and only the fraction carries on.
            if (particle_budget* budget = m_budget.get())
                budget->dropped += whole_particles(accumulator);
            // With 5.3 due and room for 3, three are born, 2 are counted as dropped and 0.3
            // carries on. Keeping the whole 2.3 would build up a burst for when room returns.
            accumulator -= std::floor(accumulator);
            break;
        }
        --left;
        accumulator -= 1.0f;
        emitter_particle& p = append();
        // Position and velocity keep their defaults here; age() does not read them.
        if (!drawn)
        {
            unseen_birth(p, d, e.size_factor);
            continue;
        }
        vx_vec3 direction{signed_uniform(), signed_uniform(), signed_uniform()};
        if (direction.length_squared() == 0.0f)
            direction = {1.0f, 0.0f, 0.0f};
        else
            direction.normalise();
        // One magnitude scales all three axes of a unit direction, so the spread fills an
        // ellipsoid around the base velocity, not the box that strips and single emissions use.
        const float m = uniform();
        const vx_vec3 local = d.velocity_base + vx_vec3{m * direction.x * d.velocity_variation.x,
                                                        m * direction.y * d.velocity_variation.y,
                                                        m * direction.z * d.velocity_variation.z};
        // velocity_scale affects only the particle's own motion; the emitter's is added in full.
        p.velocity = emitter_velocity + frame(e, local) * e.velocity_scale;
        // The particles of one call are spread along one tick of their own motion.
        const float f = n != 0.0f ? accumulator / n : 0.0f;
        // With n 3 and 0.5 carried over, the three births see 2.5, 1.5 and 0.5, so f is 0.83, 0.5
        // and 0.17 and the first born is furthest along.
        const vx_vec3 step = p.velocity * f + spawn_offset(e) + emitter_velocity;
        p.position = e.position + vx_vec3d_from_vec3(step);
        birth_values(p, d, e.size_factor);
    }
}

// Extends a strip by dragging its newest point or by adding one. A rate of zero or less closes the
// strip instead, and the next point then begins a new one.
void c_particle_emitter::emit_strip(const particle_emission& e)
{
    const particle_definition& d = *definition;
    if (e.rate <= 0.0f)
    {
        if (!particles.empty())
            particles.back().strip_end = 1;
        return;
    }
    // Counts calls since the last added point: calls 1 to 15 may drag it, and the 16th adds a new
    // one.
    ++strip_moves;
    const vx_vec3 emitter_velocity = e.velocity / emitter_ticks_per_second;
    const std::uint32_t count = particles.size();
    if (count >= 2)
    {
        emitter_particle& newest = particles.at(count - 1);
        const emitter_particle& before = particles.at(count - 2);
        const double distance_squared = (newest.position - before.position).length_squared();
        // The distance is the one before this move, so a point is dragged until it is found beyond
        // the threshold. If the point before it ended a strip, the newest is the first of another
        // and must stay as its start, so a second point is added.
        if (newest.strip_end == 0 && before.strip_end == 0 &&
            static_cast<float>(distance_squared) <= d.strip_threshold * d.strip_threshold &&
            strip_moves <= strip_move_limit)
        {
            const vx_vec3 local = box_local_velocity(d);
            newest.position = e.position + vx_vec3d_from_vec3(emitter_velocity);
            newest.velocity = emitter_velocity + frame(e, local) * e.velocity_scale;
            // Life is refilled so the head does not fade while it is dragged; lifetime, colours
            // and size stay as drawn at its birth.
            newest.life = 1.0f;
            return;
        }
    }
    if (room() == 0)
    {
        if (particle_budget* budget = m_budget.get())
            ++budget->dropped;
        return;
    }
    // Must be read before append(), after which back() is the new point itself.
    const bool starts = particles.empty() || particles.back().strip_end != 0;
    strip_moves = 0;
    emitter_particle& p = append();
    p.strip_start = starts ? 1 : 0;
    const vx_vec3 local = box_local_velocity(d);
    p.velocity = emitter_velocity + frame(e, local) * e.velocity_scale;
    p.position = e.position + vx_vec3d_from_vec3(spawn_offset(e) + emitter_velocity);
    birth_values(p, d, e.size_factor);
}

// Leaves the accumulator alone and passes a rate of 0 only to satisfy the finite check. It does
// not consult drawn, so the particle gets its full birth everywhere.
void c_particle_emitter::emit_single(const vx_vec3d& position, const vx_vec3& velocity,
                                     const vx_vec3& spawn_box, float velocity_scale, const vx_vec3& axis_y,
                                     const vx_vec3& axis_x, const vx_vec3& axis_z, float size_factor)
{
    const particle_emission e{position, velocity, spawn_box, 0.0f,       velocity_scale,
                              axis_y,   axis_x,   axis_z,    size_factor};
    if (!finite_emission(e))
        return;
    if (room() == 0)
    {
        if (particle_budget* budget = m_budget.get())
            ++budget->dropped;
        return;
    }
    const particle_definition& d = *definition;
    const vx_vec3 emitter_velocity = e.velocity / emitter_ticks_per_second;
    emitter_particle& p = append();
    const vx_vec3 local = box_local_velocity(d);
    p.velocity = emitter_velocity + frame(e, local) * e.velocity_scale;
    p.position = e.position + vx_vec3d_from_vec3(emitter_velocity + spawn_offset(e));
    birth_values(p, d, e.size_factor);
}

// Stops at the first living particle. With lifetimes of 2 s and then 1 s, the second stays, dead,
// until the first has gone, and counts against the caps meanwhile.
void c_particle_emitter::drop_dead_front()
{
    particle_budget* budget = m_budget.get();
    while (!particles.empty() && particles.at(0).life <= 0.0f)
    {
        particles.pop_front();
        if (budget != nullptr && budget->live > 0)
            --budget->live;
    }
}

std::uint32_t c_particle_emitter::death_age(const emitter_particle& p) const
{
    // tick() ages a particle once per call from the first after its birth and removes it at the
    // first call that finds it dead at the front.
    // One that would outlive 2^24 calls (three days) is kept for good.
    constexpr std::uint32_t never = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint32_t longest = 1u << 24;
    // The second bound keeps the sum below from wrapping past the 32-bit maximum.
    const std::uint32_t limit = std::min(longest, never - 1u - m_age_calls);
    const std::optional<std::uint32_t> ticks = emitter_particle_life_ticks(p.life, p.lifetime, limit);
    // With 10 calls made and 3 ticks to live, calls 11 to 13 age the particle and call 14 removes
    // it. The result is at least 1, so it cannot be mistaken for the 0 of an unseen particle.
    return ticks ? m_age_calls + *ticks + 1u : never;
}

void c_particle_emitter::age()
{
    // The particles born since the last call, newest last.
    for (std::uint32_t i = particles.size(); i > 0 && particles.at(i - 1).dies_at_age == 0; --i)
        particles.at(i - 1).dies_at_age = death_age(particles.at(i - 1));
    // Raised after the new particles are stamped, because death_age() counts from the calls before
    // this one; the other way round they would leave one call late.
    ++m_age_calls;
    particle_budget* budget = m_budget.get();
    // Only the front is tested, as in tick(): a particle due at call 15 behind one due at 20
    // leaves at 20.
    while (!particles.empty() && particles.at(0).dies_at_age <= m_age_calls)
    {
        particles.pop_front();
        if (budget != nullptr && budget->live > 0)
            --budget->live;
    }
}

void c_particle_emitter::tick(const vx_vec3& wind)
{
    // Done before ageing, so a particle that dies in this call stays in the ring until the next
    // one.
    drop_dead_front();
    const std::uint32_t count = particles.size();
    // The bounds keep their last values and describe nothing while the ring is empty.
    if (count == 0)
        return;
    const particle_definition& d = *definition;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        emitter_particle& p = particles.at(i);
        // The position moves by the velocity from before this tick's wind and damping; reordering
        // would change every path.
        p.position += vx_vec3d_from_vec3(p.velocity);
        p.life = emitter_particle_aged_life(p.life, p.lifetime);
        // wind_factor is the share of the gap to the wind closed per tick: at 0.25, a resting
        // particle in a wind of 1 gets 0.25. Damping then also reduces that gain and the
        // acceleration.
        p.velocity = p.velocity + (wind - p.velocity) * d.wind_factor + d.velocity_acceleration;
        p.velocity = p.velocity * d.velocity_damping;
        // The first particle restarts the bounds; growing last tick's box instead would keep it
        // from shrinking.
        if (i == 0)
        {
            bounds_min = p.position;
            bounds_max = p.position;
            continue;
        }
        bounds_min = {std::min(bounds_min.x, p.position.x), std::min(bounds_min.y, p.position.y),
                      std::min(bounds_min.z, p.position.z)};
        bounds_max = {std::max(bounds_max.x, p.position.x), std::max(bounds_max.y, p.position.y),
                      std::max(bounds_max.z, p.position.z)};
    }
}
