#pragma once
// c_request_work: what the request rows need of the game logic's request work; the running
// logic's c_server_request_work serves it. The peer id is always the transport sender's.

#include <cstdint>

class c_client_to_server_request;

class c_request_work
{
public:
    virtual ~c_request_work() = default;

    // 86: how many other vehicles stand in the vehicle's workbench.
    virtual void map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id) = 0;
    // 7, 20, 21, 52 to 55, 68, 75 and 76: the character and item requests, by their type.
    virtual void character_request(std::uint16_t /*peer_id*/, c_client_to_server_request& /*request*/) {}
    // 19, 25, 26, 27: the vehicle requests.
    virtual void use_workbench(std::uint16_t /*peer_id*/, std::uint32_t /*workbench_id*/) {}
    virtual void get_vehicle_data(std::uint16_t /*peer_id*/, std::uint32_t /*vehicle_id*/) {}
    virtual void edit_vehicle(std::uint16_t /*peer_id*/, std::uint32_t /*vehicle_id*/) {}
    virtual void teleport_vehicle(std::uint16_t /*peer_id*/, std::uint32_t /*vehicle_id*/, bool /*despawn*/)
    {
    }
};
