#pragma once
// One remote peer with an update list and a session at a fixed network tick: what the logic's
// benchmarks hand to a pass that sends events.

#include "game/logic/c_logic_peer_session.h"
#include "net/messages/c_server_to_client_event.h"

class bench_peer final : public c_logic_peer
{
public:
    std::uint16_t peer_id() const override { return 1; }
    bool is_host() const override { return false; }
    vx_vec3d reported_position() const override { return {}; }
    bool ride(logic_peer_ride&) const override { return false; }
    c_server_to_client_event_list* update_events() override { return &events; }

    c_server_to_client_event_list events;
};

class bench_session final : public c_logic_peer_session
{
public:
    std::uint64_t network_tick() const override { return tick; }
    std::uint32_t peer_count() const override { return 1; }
    c_logic_peer& peer_at(std::uint32_t) override { return peer; }

    std::uint64_t tick = 1000;
    bench_peer peer;
};
