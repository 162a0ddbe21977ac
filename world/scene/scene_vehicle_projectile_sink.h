#pragma once
// scene_vehicle_projectile_sink: the weapons' projectile sink over the world's projectile list
// (rounds, spent cases, gunshots, impacts) and the particle manager's explosion queue. Every list
// is bounded where it is kept; what it refuses is counted there.

#include "vehicle/components/vehicle_projectile_sink.h"

class c_projectile_list;
class c_particle_manager;

class scene_vehicle_projectile_sink final : public vehicle_projectile_sink
{
public:
    // The particle manager may be null (explosions then go nowhere).
    scene_vehicle_projectile_sink(c_projectile_list& projectiles, c_particle_manager* particles)
        : m_projectiles(projectiles), m_particles(particles)
    {
    }

    bool spawn_projectile(std::int32_t projectile_type, std::int32_t damage_type, const vx_vec3d& position,
                          const vx_vec3& velocity, const vx_vec3& direction, std::uint16_t owner) override;
    void add_spent_case(std::int32_t projectile_type, const vx_mat4d& transform,
                        const vx_vec3& velocity) override;
    void add_gunshot(const vx_vec3d& position, float range, float loudness, std::int32_t sound_id) override;
    void add_explosion(const vx_vec3d& position, float size, float magnitude, std::int32_t ticks) override;
    void add_impact(std::int32_t kind, std::int32_t variant, const vx_vec3d& position, const vx_vec3& normal,
                    float size) override;

private:
    c_projectile_list& m_projectiles;
    c_particle_manager* m_particles;
};
