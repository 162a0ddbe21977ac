#pragma once
// scene_layer_explosion_requests: the world layers' explosion requests into the particle
// manager's explosion queue, which the authority's scene tick announces as spawned explosions.

#include "effects_audio/effects/c_particle_manager.h"
#include "world/environment/world_layers_tick_context.h"

#include <algorithm>
#include <cstdint>

class scene_layer_explosion_requests final : public world_explosion_requests
{
public:
    explicit scene_layer_explosion_requests(c_particle_manager& particles) : m_particles(particles) {}

    void request_explosion(const world_explosion_request& request) override
    {
        ++requested;
        m_particles.explosion_queue_add(request.position, request.size, request.magnitude,
                                        static_cast<std::uint32_t>(std::max(request.ticks, 0)));
    }

    std::uint64_t requested = 0;

private:
    c_particle_manager& m_particles;
};
