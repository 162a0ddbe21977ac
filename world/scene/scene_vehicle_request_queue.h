#pragma once
// scene_vehicle_request_queue: the tick context's request queue over the process's own outgoing
// request queue (on the server, peer 0's), from which the request handler takes them like any
// player's.

#include "net/messages/c_client_to_server_request.h"
#include "vehicle/components/vehicle_request_queue.h"
#include "world/scene/machine_ore_budget.h"

#include <cstdint>

class scene_vehicle_request_queue final : public vehicle_request_queue
{
public:
    // Null: the requests are dropped (a scene without a network host).
    explicit scene_vehicle_request_queue(c_client_to_server_request_queue* requests,
                                         machine_ore_budget* ore_budget = nullptr, std::uint64_t tick = 0)
        : m_requests(requests), m_ore_budget(ore_budget), m_tick(tick)
    {
    }

    void push(std::unique_ptr<c_client_to_server_request> request) override
    {
        if (m_requests != nullptr && request != nullptr)
            m_requests->push(vx_owned_ptr<c_client_to_server_request>(request.release()));
    }

    // Counted against the scene's machine ore budget for the tick; without one, while there is a
    // queue.
    [[nodiscard]] bool take_ore_budget() override
    {
        if (m_requests == nullptr)
            return false;
        return m_ore_budget == nullptr || m_ore_budget->take(m_tick);
    }

private:
    c_client_to_server_request_queue* m_requests;
    machine_ore_budget* m_ore_budget;
    std::uint64_t m_tick;
};
