#pragma once
// explosion_record: one queued explosion for explosions_tick. It is the impact queue's entry of the
// world projectile store: `mode` is the source (1 and 2 add area effects, 2 throws debris, 4 may
// set vehicle fire on a direct hit), `struck` the physics object hit in this tick (null from every
// event applier), `direction` the hit direction and `normal` the spray direction.

#include "world/projectiles/impact_request.h"

using explosion_record = impact_request;

// impact_queue_add under the name the explosion code uses: both directions normalised, false
// (counted) for a full queue or a value that is not finite.
inline bool explosion_record_push(c_projectile_list& store, std::uint32_t kind, std::uint32_t source,
                                  vx_physics_scene_object* struck, const vx_vec3d& position,
                                  const vx_vec3& hit_direction, const vx_vec3& spray_direction,
                                  float magnitude)
{
    return impact_queue_add(store, kind, source, struck, position, hit_direction, spray_direction, magnitude);
}
