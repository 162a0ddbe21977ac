/*
 * Spawns flame particles from an intensity fed by owners and lets both fade. Each emit raises the
 * intensity again and each update decays it, so a fire that is no longer fed dies down by itself.
 */
#include "effects_audio/effects/c_particle_effect_fire.h"

#include "effects_audio/effects/effect_particle_maths.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

void c_particle_effect_fire::emit(const vx_vec3d& at, const vx_vec3& velocity, float value,
                                  float given_intensity, float spread, bool forced)
{
    if (!vx_vec3_is_finite(at) || !vx_vec3_is_finite(velocity))
        return;
    position = at;
    // NaN would never decay.
    intensity = finite_or_zero(given_intensity);
    value = finite_or_zero(value);
    spread = finite_or_zero(spread);
    accumulator += 5.0f * std::clamp(intensity, 0.0f, 1.0f);
    // At full intensity the sixth call brings the accumulator to 30, which gives 30 / 30 = 1
    // particle and leaves 29; the seventh reaches 34 and gives another. The accumulator is charged
    // before the limits below apply, so particles cut by them are not made up later.
    std::uint32_t n = effect_count(std::trunc(accumulator)) / 30;
    accumulator -= static_cast<float>(n);
    if (forced)
    {
        n = particles.size() < effect_fire_limits::forced_particle_limit ? 1 : 0;
    }
    else
    {
        const std::uint32_t room = particles.size() < effect_fire_limits::particle_limit
                                       ? effect_fire_limits::particle_limit - particles.size()
                                       : 0;
        n = std::min(n, room);
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        freshness = 1.0f;
        effect_fire_particle& p = particles.emplace_back();
        p.position = at + vx_vec3d_from_vec3(effect_within(spread));
        p.velocity = velocity + effect_within(0.01f);
        p.brightness = 1.0f;
        p.life = base_life + static_cast<std::int32_t>(random_next() % 80u);
        p.random_a = effect_uniform();
        p.random_b = effect_uniform();
        p.size = value;
    }
}

void c_particle_effect_fire::update(const vx_vec3& wind)
{
    freshness *= 0.95f;
    intensity *= 0.95f;
    // Multiplying alone would keep the intensity above 0, and alive() true, for far longer. From 1
    // it reaches 0 after 180 updates without an emit.
    if (!(intensity >= effect_fire_limits::intensity_floor))
        intensity = 0.0f;
    // Exceeds 1 only for strong fires, as the stored intensity is not clamped: 8 with freshness 1
    // decays to 7.6 and 0.95, giving d = 1.805.
    const float d = std::max(1.0f, intensity * freshness * 0.25f);
    while (!particles.empty() && particles.at(0).life == 0)
        (void)particles.pop_front();
    const vx_vec3d drift = vx_vec3d_from_vec3(wind * (d * 0.25f));
    for (effect_fire_particle& p : particles)
    {
        p.velocity.y += 0.0005f * d;
        p.position += vx_vec3d_from_vec3(p.velocity);
        p.position += drift;
        p.brightness *= 0.95f;
        if (p.life > 0)
            --p.life;
    }
}
