#include "world/scene/scene_vehicle_projectile_sink.h"

#include "effects_audio/effects/c_particle_manager.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/impact_request.h"

#include <algorithm>

bool scene_vehicle_projectile_sink::spawn_projectile(std::int32_t projectile_type, std::int32_t damage_type,
                                                     const vx_vec3d& position, const vx_vec3& velocity,
                                                     const vx_vec3& direction, std::uint16_t owner)
{
    return projectile_list_spawn(m_projectiles, projectile_type, damage_type, position,
                                 vx_vec3d(velocity.x, velocity.y, velocity.z), direction, owner);
}

void scene_vehicle_projectile_sink::add_spent_case(std::int32_t projectile_type, const vx_mat4d& transform,
                                                   const vx_vec3& velocity)
{
    projectile_list_add_spent_case(m_projectiles, projectile_type, transform, velocity);
}

void scene_vehicle_projectile_sink::add_gunshot(const vx_vec3d& position, float range, float loudness,
                                                std::int32_t sound_id)
{
    projectile_list_add_gunshot(m_projectiles, position, range, loudness, sound_id);
}

void scene_vehicle_projectile_sink::add_explosion(const vx_vec3d& position, float size, float magnitude,
                                                  std::int32_t ticks)
{
    if (m_particles != nullptr)
        m_particles->explosion_queue_add(position, size, magnitude,
                                         static_cast<std::uint32_t>(std::max(ticks, 0)));
}

void scene_vehicle_projectile_sink::add_impact(std::int32_t kind, std::int32_t variant,
                                               const vx_vec3d& position, const vx_vec3& normal, float size)
{
    // As the impact event's applier queues it: the normal as the direction, no surface normal.
    impact_queue_add(m_projectiles, static_cast<std::uint32_t>(std::max(kind, 0)),
                     static_cast<std::uint32_t>(std::max(variant, 0)), 0, position, normal, {}, size);
}
