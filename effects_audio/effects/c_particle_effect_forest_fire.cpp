/*
 * Spawns and moves the particles of a forest fire, whose intensity and value fade between emits.
 * Emitting refreshes both and adds particles; updating turns them into a factor that speeds up
 * rise, travel and wind drift, while the intensity also governs how fast particles dim.
 */
#include "effects_audio/effects/c_particle_effect_forest_fire.h"

#include "effects_audio/effects/effect_particle_maths.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

void c_particle_effect_forest_fire::emit(const vx_vec3d& at, const vx_vec3& velocity, float given_value,
                                         float given_intensity, float spread)
{
    if (!vx_vec3_is_finite(at) || !vx_vec3_is_finite(velocity))
        return;
    position = at;
    intensity = finite_or_zero(given_intensity);
    value = finite_or_zero(given_value);
    spread = finite_or_zero(spread);
    // An intensity of 1 gives one particle every second call, and higher ones give more, as
    // nothing clamps it here. Whole particles are taken off before the room check, so those that
    // do not fit are dropped, not postponed.
    accumulator += 0.5f * intensity;
    const float whole = std::trunc(accumulator);
    accumulator -= whole;
    const std::uint32_t room = particles.size() < effect_fire_limits::particle_limit
                                   ? effect_fire_limits::particle_limit - particles.size()
                                   : 0;
    const std::uint32_t n = std::min(effect_count(whole), room);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        effect_fire_particle& p = particles.emplace_back();
        p.position = at + vx_vec3d_from_vec3(effect_within(spread));
        p.velocity = velocity + effect_within(0.05f);
        p.brightness = 1.0f;
        p.life = base_life + static_cast<std::int32_t>(random_next() % 80u);
        p.random_a = effect_uniform();
        p.random_b = effect_uniform();
    }
}

void c_particle_effect_forest_fire::update(const vx_vec3& wind)
{
    // Kept from before the decay because the fade below uses it: an old intensity of 1 gives 0.97,
    // and 0 gives 0.92, so particles of a dying fire dim faster.
    const float old = intensity;
    intensity *= 0.9f;
    value *= 0.9f;
    if (!(intensity >= effect_fire_limits::intensity_floor))
        intensity = 0.0f;
    // An intensity of 1 with a value of 10 decays to 0.9 and 9, giving e = 2.025; weak fires stay
    // at 1.
    const float e = std::max(1.0f, intensity * value * 0.25f);
    const float fade = 0.97f - (1.0f - old) * 0.05f;
    while (!particles.empty() && particles.at(0).life == 0)
        (void)particles.pop_front();
    const vx_vec3d drift = vx_vec3d_from_vec3(wind * (e * 0.25f));
    for (effect_fire_particle& p : particles)
    {
        p.velocity.y += 0.0015f * e;
        // Scales the step only; the stored velocity stays unscaled, so e does not compound from
        // tick to tick.
        p.position += vx_vec3d_from_vec3(p.velocity * e);
        p.position += drift;
        p.brightness *= fade;
        if (p.life > 0)
            --p.life;
    }
}
