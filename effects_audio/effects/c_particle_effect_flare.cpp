/*
 * Drives a flare's light and smoke in two modes, bright glow or dark smoke. Emitting sets target
 * colours and adds particles; updating eases the light towards those targets and derives each
 * particle's look from its age. Particles take the current tint on every update, so a new emit
 * recolours the existing ones too.
 */
#include "effects_audio/effects/c_particle_effect_flare.h"

#include "effects_audio/effects/effect_particle_maths.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

void c_particle_effect_flare::emit(const vx_vec3d& at, const vx_color& colour, bool smoke,
                                   float given_intensity)
{
    if (!vx_vec3_is_finite(at))
        return;
    active = true;
    smoke_mode = smoke;
    intensity = std::isfinite(given_intensity) ? std::clamp(given_intensity, 0.0f, 1.0f) : 0.0f;
    position = at;
    const float light_scale = smoke ? 50.0f : 400.0f;
    const std::uint8_t bytes[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
    {
        const float k = static_cast<float>(bytes[c]) / 255.0f;
        // For k from 0 to 1 the tint runs from 0.25 to 0.4. The light runs from 20 to 400 for a
        // flare and from 2.5 to 50 for smoke, so a black channel still glows faintly.
        tint[c] = (1.0f - 0.2f * k) * 0.25f + 0.2f * k;
        light_colour[c] = ((1.0f - k) * 0.05f + k) * light_scale;
    }
    // Comes after the flags and colours, so zero intensity still activates the effect and updates
    // its light.
    if (!(intensity > 0.0f))
        return;
    // At full intensity this adds up to one particle about every fifth call.
    accumulator += 0.2f * intensity;
    const float whole = std::trunc(accumulator);
    accumulator -= whole;
    const std::uint32_t room = particles.size() < particle_limit ? particle_limit - particles.size() : 0;
    const std::uint32_t n = std::min(effect_count(whole), room);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        effect_flare_particle& p = particles.emplace_back();
        p.position = at + vx_vec3d_from_vec3(effect_within(0.1f));
        p.velocity = effect_within(0.03f);
        p.life = 550u + random_next() % 20u;
        p.lifetime = p.life;
        p.alpha = 0.1f;
        p.scale = 0.25f;
        p.size = 20.0f * intensity;
        p.colour = {};
        p.random_a = effect_uniform();
        p.random_b = effect_uniform();
        if (!smoke)
        {
            p.velocity *= 0.1f;
            // Life and lifetime are divided alike so that the age still starts at 0; 550 becomes
            // 110.
            p.life /= 5u;
            p.lifetime /= 5u;
            p.size *= 0.1f;
        }
    }
}

void c_particle_effect_flare::update(const vx_vec3& wind)
{
    while (!particles.empty() && particles.at(0).life == 0)
        (void)particles.pop_front();
    const float d = effect_uniform() * 0.4f + 0.8f - 1.0f;
    // One random draw serves all three channels, so the flicker changes brightness but not hue. A
    // draw of 0.5 gives e = 1, a draw of 0.75 gives 2.
    const float e = 10.0f * d + 1.0f;
    for (int c = 0; c < 3; ++c)
        smoothed_light_colour[c] += (e * light_colour[c] - smoothed_light_colour[c]) * 0.05f;
    light_radius += ((smoke_mode ? 70.0f : 500.0f) - light_radius) * 0.05f;
    const float rise = smoke_mode ? 0.02f : 0.01f;
    const float rise_limit = smoke_mode ? 0.2f : 0.1f;
    const vx_vec3d drift = vx_vec3d_from_vec3(wind);
    for (effect_flare_particle& p : particles)
    {
        p.velocity.y = std::min(p.velocity.y + rise, rise_limit);
        p.position += vx_vec3d_from_vec3(p.velocity);
        p.position += drift;
        const float a =
            p.lifetime > 0
                ? std::clamp(1.0f - static_cast<float>(p.life) / static_cast<float>(p.lifetime), 0.0f, 1.0f)
                : 1.0f;
        // Up to age 0.3 the particle fades in at a fixed scale, then it grows at full alpha: age
        // 0.15 gives alpha 0.5, age 0.65 gives scale 0.625.
        p.scale = a < 0.3f ? 0.25f : 0.25f + 0.75f * (a - 0.3f) / 0.7f;
        p.alpha = a < 0.3f ? a / 0.3f : 1.0f;
        p.colour = tint * (1.0f - 0.5f * a);
        if (p.life > 0)
            --p.life;
    }
}
