#pragma once
// c_particle_effect_flare: the glowing smoke of a thrown flare, and the dark smoke of a fire
// about to explode. The particle manager owns and steps it; owners feed it through
// c_particle_effect_flare_object and clear its active flag once the flare burnt out. It also
// leaves once its last holder is gone and its particles died.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/shared/c_particle_effect_object.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct effect_flare_particle
{
    vx_vec3d position;
    vx_vec3 velocity;
    std::uint32_t life = 0;
    std::uint32_t lifetime = 0;
    float alpha = 0.1f;
    float scale = 0.25f;
    vx_vec3 colour;
    float size = 0.0f;
    float random_a = 0.0f;
    float random_b = 0.0f;
};

class c_particle_effect_flare
{
public:
    static constexpr std::uint32_t particle_limit = 1024;

    // Sets the flags, colours, position and intensity (clamped to 0..1, NaN as 0); then particles
    // by the accumulator. A position that is not finite emits nothing.
    void emit(const vx_vec3d& at, const vx_color& colour, bool smoke, float given_intensity);
    void update(const vx_vec3& wind);
    [[nodiscard]] bool alive() const { return active; }
    // Nobody can clear the flag any more.
    void last_holder_gone() { active = false; }

    particle_effect_holder_list holders;
    vx_ring_array<effect_flare_particle> particles;
    float accumulator = 0.0f;
    vx_vec3d position;
    vx_vec3 tint;
    vx_vec3 light_colour;
    vx_vec3 smoothed_light_colour;
    float light_radius = 0.0f;
    bool active = false;
    bool smoke_mode = false;
    float intensity = 0.0f;
};

class c_particle_effect_flare_object final : public c_particle_effect_object<c_particle_effect_flare>
{
};
