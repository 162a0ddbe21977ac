#pragma once
// impact_request: an impact waiting for the world's explosion step, in the impact queue of the
// world projectile store (c_projectile_list). The queue holds impact_queue_limit requests; a
// further one is refused and counted.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_projectile_list;
class vx_physics_scene_object;

inline constexpr std::uint32_t impact_queue_limit = 256;

struct impact_request
{
    // Projectile or explosive kind.
    std::uint32_t kind = 0;
    // 1 and 2 detonate.
    std::uint32_t mode = 0;
    // The physics object the impact struck, valid only in the tick it was queued; null from
    // every event applier.
    vx_physics_scene_object* struck = nullptr;
    vx_vec3d position;
    // Both unit length; (1, 0, 0) where the caller gave zero.
    vx_vec3 direction;
    vx_vec3 normal;
    float magnitude = 0.0f;
};

// Appends a request with both vectors normalised. False, counted in the store's
// impacts_dropped, when the queue is full or a value is not finite.
bool impact_queue_add(c_projectile_list& store, std::uint32_t kind, std::uint32_t mode,
                      vx_physics_scene_object* struck, const vx_vec3d& position, const vx_vec3& direction,
                      const vx_vec3& normal, float magnitude);
// Empties the queue (its storage stays) and gives how many requests it held.
std::uint32_t impact_queue_drain(c_projectile_list& store);
