#pragma once
// c_particle_effect_forest_fire: the flames of burning trees. The particle manager owns and steps
// it; each burning tree feeds it through its c_particle_effect_forest_fire_object. Unfed, it
// decays to intensity 0 and leaves once its last particle died.

#include "effects_audio/effects/c_particle_effect_fire.h"

class c_particle_effect_forest_fire
{
public:
    // Stores position, intensity and value; half a particle per unit of intensity a tick.
    void emit(const vx_vec3d& at, const vx_vec3& velocity, float given_value, float given_intensity,
              float spread = 0.1f);
    void update(const vx_vec3& wind);
    [[nodiscard]] bool alive() const { return intensity > 0.0f; }
    void last_holder_gone() {}

    particle_effect_holder_list holders;
    vx_ring_array<effect_fire_particle> particles;
    float accumulator = 0.0f;
    vx_vec3d position;
    float intensity = 0.0f;
    float value = 0.0f;
    std::int32_t base_life = effect_fire_limits::base_life;
};

class c_particle_effect_forest_fire_object final
    : public c_particle_effect_object<c_particle_effect_forest_fire>
{
};
