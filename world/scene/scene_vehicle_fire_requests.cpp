/*
 * Turns the end of a body's fires into one owned request and moves it onto the outgoing queue,
 * which owns it from then on.
 */
#include "world/scene/scene_vehicle_fire_requests.h"

#include "net/messages/client_to_server_requests_53_104.h"

#include <utility>

void scene_vehicle_fire_requests::push_extinguish(std::uint32_t vehicle_id, std::int32_t body_unique_id)
{
    if (m_requests == nullptr)
        return;
    auto request = vx_make_owned<c_client_to_server_request_extinguish_vehicle_body_fire>();
    request->vehicle_id = vehicle_id;
    request->body_index = static_cast<std::uint32_t>(body_unique_id);
    m_requests->push(std::move(request));
}
