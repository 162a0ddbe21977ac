#pragma once
// A host object and client objects over the lossy in-memory service, pumped on its virtual
// clock, with every transport event kept.

#include "net/testing/lossy_p2p_network.h"
#include "net/testing/transport_test_datagrams.h"
#include "net/transport/vx_network_object_client.h"
#include "net/transport/vx_network_object_host.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr std::uint64_t test_server_id = 0x5E5E000000000001ull;

struct test_client
{
    test_client(lossy_p2p_network& net, std::uint64_t id, std::uint64_t address)
        : endpoint(net.add_endpoint(id, address)), object(endpoint, [&net] { return net.now(); })
    {
    }
    lossy_p2p_endpoint& endpoint;
    vx_network_object_client object;
    bool alive = true;
    // Whether the harness proves the client's address once it is accepted, as the handshake a
    // game client sends at once would; done once.
    bool prove = true;
    bool proven = false;
    std::vector<client_transport_event> events;

    [[nodiscard]] bool has(e_client_event kind) const
    {
        for (const client_transport_event& e : events)
            if (e.kind == kind)
                return true;
        return false;
    }
    [[nodiscard]] std::uint32_t reason() const
    {
        for (const client_transport_event& e : events)
            if (e.kind == e_client_event::disconnected)
                return e.reason;
        return 0xFFFFFFFFu;
    }
};

struct lossy_session
{
    explicit lossy_session(host_settings settings = {}, lossy_pipe_settings pipe = {},
                           std::uint32_t start_ms = 0, std::uint64_t seed = 7)
        : net(seed, pipe, start_ms), server(net.add_endpoint(test_server_id)),
          host(
              server, [this] { return net.now(); }, settings)
    {
        host.push_command(make_host_command(e_host_command::start_listening));
    }

    test_client& add_client(std::uint64_t address = 0, bool connect = true)
    {
        const std::uint64_t id = 0x1000 + clients.size();
        clients.push_back(std::make_unique<test_client>(net, id, address));
        if (connect)
            clients.back()->object.push_command(
                make_client_command(e_client_command::connect, test_server_id));
        return *clients.back();
    }

    // One pass of every live object, then the clock moves on.
    void step(std::uint32_t ms = 10)
    {
        if (host_alive)
            host_alive = host.update();
        vx_owned_ptr<host_transport_event> he;
        while (take_host_events && host.pop_transport_event(he))
        {
            // As a session would once the handshake is admitted.
            if (admit_on_connect && he->kind == e_host_event::connected)
                host.admit_peer(he->peer_id);
            host_events.push_back(std::move(*he));
        }
        for (auto& c : clients)
        {
            if (c->alive)
                c->alive = c->object.update();
            vx_owned_ptr<client_transport_event> ce;
            while (c->object.pop_transport_event(ce))
                c->events.push_back(std::move(*ce));
            if (c->prove && !c->proven && c->object.state() == vx_network_object_client::e_state::connected)
            {
                c->proven = true;
                prove_address(*c);
            }
        }
        net.advance(ms);
    }

    void prove_address(test_client& c)
    {
        const transport_datagram proof = transport_proof_datagram(c.object.remote_token());
        c.endpoint.send(c.object.send_channel(), proof, {test_server_id, test_server_id});
    }
    void run(std::uint32_t total_ms, std::uint32_t step_ms = 10)
    {
        for (std::uint32_t t = 0; t < total_ms; t += step_ms)
            step(step_ms);
    }

    [[nodiscard]] std::vector<const host_transport_event*> host_events_of(e_host_event kind) const
    {
        std::vector<const host_transport_event*> out;
        for (const host_transport_event& e : host_events)
            if (e.kind == kind)
                out.push_back(&e);
        return out;
    }

    lossy_p2p_network net;
    lossy_p2p_endpoint& server;
    vx_network_object_host host;
    bool host_alive = true;
    bool admit_on_connect = true;
    // False: the game side takes nothing from the host, as a stalled tick.
    bool take_host_events = true;
    std::vector<host_transport_event> host_events;
    std::vector<std::unique_ptr<test_client>> clients;
};

inline vx_array<std::uint8_t> test_block(std::uint32_t size, std::uint8_t seed)
{
    vx_array<std::uint8_t> block(size);
    for (std::uint32_t i = 0; i < size; ++i)
        block.at(i) = static_cast<std::uint8_t>(seed + i * 31u);
    return block;
}

inline bool same_bytes(const vx_array<std::uint8_t>& a, const vx_array<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::uint32_t i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}
