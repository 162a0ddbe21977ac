#pragma once
// c_game_message_rings: the rings in which received messages wait for the step of the tick that
// consumes them. The application state owns them; the session's intake and client-side steps fill
// them. Each message is deleted once its step has handled it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "net/messages/network_messages.h"

#include <cstdint>
#include <vector>

struct c_game_message_rings
{
    // An entry of tick_times: when a server update arrived and its network tick.
    struct tick_time
    {
        std::uint32_t arrival_ms = 0;
        std::uint64_t network_tick = 0;
    };
    static constexpr std::uint32_t tick_times_limit = 180;

    // Authority: request messages of admitted peers, in arrival order.
    vx_ring_array<vx_owned_ptr<c_network_message_client_to_server_request>> pending_requests;
    // Authority: vehicle uploads, in arrival order.
    vx_ring_array<vx_owned_ptr<c_network_message_client_to_server_request_spawn_vehicle>> pending_uploads;
    // Received vehicle data and workbench contents.
    c_network_message_list pending_vehicle_messages;
    // Received updates, in ascending network tick (equal ticks in arrival order).
    vx_ring_array<vx_owned_ptr<c_network_message_server_to_client_update>> server_updates;
    // The last arrivals of updates.
    vx_ring_array<tick_time> tick_times;
    // The differences of consecutive arrivals in tick_times, kept sorted as they come and go.
    std::vector<std::uint32_t> sorted_intervals;
    // The server's tick length as measured from the arrivals, in milliseconds.
    float server_tick_length = 0.0f;
};

// Appends the arrival and measures the tick length: the differences of consecutive arrival times,
// sorted, with a quarter dropped at each end, averaged (integer division). Keeps at most
// tick_times_limit arrivals; the length changes only with two or more.
void record_update_arrival(c_game_message_rings& rings, std::uint32_t now_ms, std::uint64_t network_tick);

// Appends the update to server_updates and moves it in front of every earlier entry with a larger
// tick.
void insert_server_update(c_game_message_rings& rings,
                          vx_owned_ptr<c_network_message_server_to_client_update> update);
