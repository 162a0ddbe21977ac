/*
 * Fills and empties the impact queue that lives in the projectile store, so both functions work on
 * state owned by the caller. An add either writes one complete request at the back or leaves the
 * queue as it was and counts the loss; a drain discards whatever is waiting.
 */
#include "world/projectiles/impact_request.h"

#include "engine/core/math/vx_vec.h"
#include "world/projectiles/c_projectile_list.h"

#include <cmath>

namespace
{

} // namespace

bool impact_queue_add(c_projectile_list& store, std::uint32_t kind, std::uint32_t mode,
                      vx_physics_scene_object* struck, const vx_vec3d& position, const vx_vec3& direction,
                      const vx_vec3& normal, float magnitude)
{
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        vx_vec3_is_finite(direction) && vx_vec3_is_finite(normal) && std::isfinite(magnitude);
    // Tested before emplace_back, so a refused impact leaves no half-filled entry; with 256
    // waiting, the next one is refused.
    if (!finite || store.impact_queue.size() >= impact_queue_limit)
    {
        ++store.impacts_dropped;
        return false;
    }
    impact_request& request = store.impact_queue.emplace_back();
    request.kind = kind;
    request.mode = mode;
    request.struck = struck;
    request.position = position;
    request.direction = direction;
    request.direction.normalise();
    request.normal = normal;
    request.normal.normalise();
    request.magnitude = magnitude;
    return true;
}

std::uint32_t impact_queue_drain(c_projectile_list& store)
{
    const std::uint32_t count = store.impact_queue.size();
    store.impact_queue.clear_keeping_storage();
    return count;
}
