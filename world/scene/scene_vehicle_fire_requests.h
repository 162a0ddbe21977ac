#pragma once
// scene_vehicle_fire_requests: where a body's fire step sends the end of its fires. Each end
// becomes one request 88 on the process's own outgoing request queue; the server answers it by
// clearing the body's fires and telling every joined peer (event 148).

#include "net/messages/c_client_to_server_request.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"

#include <cstdint>

class scene_vehicle_fire_requests final : public vehicle_fire_requests
{
public:
    // Null: the ends are dropped (a scene without a network host).
    explicit scene_vehicle_fire_requests(c_client_to_server_request_queue* requests) : m_requests(requests) {}

    // The wire field is named body_index; it carries the body's unique id.
    void push_extinguish(std::uint32_t vehicle_id, std::int32_t body_unique_id) override;

private:
    c_client_to_server_request_queue* m_requests;
};
