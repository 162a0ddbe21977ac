#pragma once
// Requests a test client sends to load a server: motor launches spawned at a point, and request
// messages of hand-held kinetic rounds fired straight down into the sea.

#include "engine/core/vx_string.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"

#include <cstdint>
#include <random>
#include <vector>

namespace server_test
{

inline void queue_motor_launch(c_server_test_client& client, const vx_vec3d& at)
{
    client.queue_requests(
        [at](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(at);
            request->file_path = vx_string("data/debris/motor_launch.xml");
            requests.push(std::move(request));
        });
}

// One request message of `count` rounds over the sea north-east of the start island
// (x 200-700, z 100-300, 20 m up), each at its own point.
inline void queue_kinetic_rounds(c_server_test_client& client, std::mt19937& random, std::uint32_t count)
{
    std::uniform_real_distribution<double> x(200.0, 700.0);
    std::uniform_real_distribution<double> z(100.0, 300.0);
    std::vector<vx_vec3d> points;
    for (std::uint32_t i = 0; i < count; ++i)
        points.push_back({x(random), 20.0, z(random)});
    client.queue_requests(
        [points](c_client_to_server_request_queue& requests)
        {
            for (const vx_vec3d& point : points)
            {
                auto request = vx_make_owned<c_client_to_server_request_spawn_projectile>();
                // A hand-held kinetic round: 600 ticks of life, no explosion.
                request->kind = 3;
                request->variant = 0;
                request->position = point;
                request->velocity = {0.0f, -120.0f, 0.0f};
                request->vector = {0.0f, -1.0f, 0.0f};
                request->owner_peer_id = 0xFFFF;
                requests.push(std::move(request));
            }
        });
}

} // namespace server_test
