// Request 96: a damage ray. The ray is checked against its sender here and cast by the world at the
// start of its next tick, once the physics step posted meanwhile has been waited for: the physics
// queries may not run while a step runs.

#include "server/requests/c_object_requests.h"

#include "engine/core/math/vx_vec.h"
#include "server/requests/c_request_budget.h"
#include "server/session/c_network_peer.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>

static_assert(server_damage_rays_per_tick == c_scene_weather::max_tornadoes);

void c_object_requests::damage_ray(const c_network_peer& sender,
                                   const c_client_to_server_request_damage_raycast& request)
{
    if (!vx_vec3_is_finite(request.start) || !vx_vec3_is_finite(request.end) ||
        !std::isfinite(request.amount) || request.amount < 0.0f)
        return drop(sender, "damage ray", "a value is not finite, or the amount is negative");
    // The server's own client sends damage rays for its tornadoes, far from its character: no
    // reach check for it. The table refuses other senders; a player's ray, should the table let
    // one through, is held to its character's reach.
    if (sender.peer_id != 0)
    {
        if (sender.character == nullptr)
            return drop(sender, "damage ray", "the sender has no character");
        // Where the server last placed the player (its reported position, carried by its vehicle),
        // else where its character record stands.
        const vx_vec3d at =
            sender.transform_received != 0 ? sender.world_position : sender.character->position();
        if (request.start.distance(at) > damage_ray_reach)
            return drop(sender, "damage ray", "it starts out of the character's reach");
    }
    if (request.start.distance(request.end) > damage_ray_length_limit)
        return drop(sender, "damage ray", "it is too long");
    if (!m_budget.take_damage_ray(sender))
        return;
    const scene_damage_ray ray{sender.peer_id, request.start, request.end,
                               std::min(request.amount, damage_ray_amount_limit)};
    if (!m_scene.damage_queues.queue_damage_ray(ray))
        drop(sender, "damage ray", "the world's ray queue is full");
}
