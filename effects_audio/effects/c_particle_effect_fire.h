#pragma once
// c_particle_effect_fire: the shared flame instance of burning bodies, world fires and
// characters. The particle manager owns and steps it; owners feed it through
// c_particle_effect_fire_object. An instance nobody feeds decays to intensity 0 and leaves once
// its last particle died. Nothing is drawn on the server.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/shared/c_particle_effect_object.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct effect_fire_particle
{
    vx_vec3d position;
    // Metres per tick.
    vx_vec3 velocity;
    // Ticks left.
    std::int32_t life = 0;
    float brightness = 1.0f;
    float random_a = 0.0f;
    float random_b = 0.0f;
    // The fire's value; not set for forest fire.
    float size = 0.0f;
};

// Emission and decay figures of both flame instances.
struct effect_fire_limits
{
    static constexpr std::uint32_t particle_limit = 4096;
    // Forced emissions stop adding here, so a huge burning body stays bounded.
    static constexpr std::uint32_t forced_particle_limit = 4 * particle_limit;
    // An intensity that falls below this after the decay becomes 0.
    static constexpr float intensity_floor = 0.0001f;
    static constexpr std::int32_t base_life = 80;
};

class c_particle_effect_fire
{
public:
    // Stores position and intensity; n particles by the accumulator (forced: exactly one, up to
    // the forced limit). A non-finite intensity or value counts as 0; a position or velocity that
    // is not finite emits nothing.
    void emit(const vx_vec3d& at, const vx_vec3& velocity, float value, float given_intensity, float spread,
              bool forced);
    // Decay, then the dead particles leave the front and the rest move with the wind (per tick).
    void update(const vx_vec3& wind);
    // Fed or burning: the manager keeps it.
    [[nodiscard]] bool alive() const { return intensity > 0.0f; }
    void last_holder_gone() {}

    particle_effect_holder_list holders;
    vx_ring_array<effect_fire_particle> particles;
    float accumulator = 0.0f;
    vx_vec3d position;
    float intensity = 0.0f;
    // 1 at each emission, decaying by 0.95 a tick.
    float freshness = 0.0f;
    // Where a burning body's light stands (the smoothed centre of its fire), while the flag is set.
    vx_vec3d light_position;
    bool light_flag = false;
    std::int32_t base_life = effect_fire_limits::base_life;
};

class c_particle_effect_fire_object final : public c_particle_effect_object<c_particle_effect_fire>
{
};
