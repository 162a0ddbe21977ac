#pragma once
// scene_vehicle_request_queue: the tick context's request queue over the process's own outgoing
// request queue (on the server, peer 0's), from which the request handler takes them like any
// player's.

#include "net/messages/c_client_to_server_request.h"
#include "vehicle/components/vehicle_request_queue.h"

class scene_vehicle_request_queue final : public vehicle_request_queue
{
public:
    // Null: the requests are dropped (a scene without a network host).
    explicit scene_vehicle_request_queue(c_client_to_server_request_queue* requests) : m_requests(requests) {}

    void push(std::unique_ptr<c_client_to_server_request> request) override
    {
        if (m_requests != nullptr && request != nullptr)
            m_requests->push(vx_owned_ptr<c_client_to_server_request>(request.release()));
    }

private:
    c_client_to_server_request_queue* m_requests;
};
