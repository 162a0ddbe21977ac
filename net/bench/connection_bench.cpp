// The network thread's idle cost and the loopback rate of the UDP stand-in.
// - BM_IdleNetworkThread: a listening host and no clients for 10 s; cpu_percent is the
//   process CPU time over wall time (the network thread is the only busy thread). The idle
//   budget is 2%.
// - BM_LoopbackThroughput32: 32 clients over real UDP on loopback each send 64 KiB blocks to
//   one host, all pumped on this thread; bytes_per_second is payload delivered at the host.
// - BM_SilentPeerNetworkThread: the network thread of a host sending 1 MiB to a client that
//   stops reading and acknowledging once connected, so that the send window stays full, for
//   10 s; passes_per_s and cpu_percent as for the idle thread.

#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

#include "engine/platform/time.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace
{

// Sleeps state.range(0) ms while the network thread runs; sets cpu_percent (the process's CPU
// time over wall time), passes_per_s and cpu_us_per_pass for that time.
void measure_network_thread(benchmark::State& state, const vx_network_api& api)
{
    const std::uint64_t passes_start = api.passes();
    const std::clock_t cpu_start = std::clock();
    const std::uint64_t wall_start = platform::monotonic_ns();
    platform::sleep_ms(static_cast<std::uint32_t>(state.range(0)));
    const double cpu_s = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double wall_s = static_cast<double>(platform::monotonic_ns() - wall_start) / 1e9;
    const auto passes = static_cast<double>(api.passes() - passes_start);
    state.counters["cpu_percent"] = 100.0 * cpu_s / wall_s;
    state.counters["passes_per_s"] = passes / wall_s;
    state.counters["cpu_us_per_pass"] = passes > 0 ? 1e6 * cpu_s / passes : 0.0;
}

void BM_IdleNetworkThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        udp_p2p_service service;
        if (!service.open({platform::udp_loopback, 0}, 1))
        {
            state.SkipWithError("no socket");
            return;
        }
        vx_network_api api(service);
        vx_network_api::host_handle host = api.create_host();
        measure_network_thread(state, api);
    }
}
BENCHMARK(BM_IdleNetworkThread)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoopbackThroughput32(benchmark::State& state)
{
    constexpr int client_count = 32;
    constexpr std::uint32_t block_size = 64 * 1024;
    udp_p2p_service server;
    server.open({platform::udp_loopback, 0}, 1);
    // Every client shares the loopback address.
    vx_network_object_host host(server, transport_default_clock(),
                                {.max_connections = 256, .max_per_address = 64});
    host.push_command(make_host_command(e_host_command::start_listening));
    std::vector<std::unique_ptr<udp_p2p_service>> services;
    std::vector<std::unique_ptr<vx_network_object_client>> clients;
    for (int i = 0; i < client_count; ++i)
    {
        services.push_back(std::make_unique<udp_p2p_service>());
        services.back()->open({platform::udp_loopback, 0}, 100 + static_cast<std::uint64_t>(i));
        services.back()->add_route(0, server.local_address());
        clients.push_back(
            std::make_unique<vx_network_object_client>(*services.back(), transport_default_clock()));
        clients.back()->push_command(make_client_command(e_client_command::connect, 0));
    }
    auto pump = [&](std::uint64_t& delivered)
    {
        host.update();
        vx_owned_ptr<host_transport_event> event;
        while (host.pop_transport_event(event))
        {
            delivered += event->kind == e_host_event::message ? event->data.size() : 0;
        }
        for (auto& c : clients)
        {
            c->update();
            vx_owned_ptr<client_transport_event> ce;
            while (c->pop_transport_event(ce))
            {
            }
        }
    };
    std::uint64_t delivered = 0;
    for (int i = 0; i < 2000 && host.connection_count() < client_count; ++i)
    {
        pump(delivered);
    }
    if (host.connection_count() < client_count)
    {
        state.SkipWithError("clients did not connect");
        return;
    }
    delivered = 0;
    std::uint64_t queued = 0;
    for (auto _ : state)
    {
        for (auto& c : clients)
        {
            c->queue_send(vx_array<std::uint8_t>(block_size), 1);
            queued += block_size;
        }
        for (int i = 0; i < 100000 && delivered < queued; ++i)
        {
            pump(delivered);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(delivered));
}
BENCHMARK(BM_LoopbackThroughput32)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SilentPeerNetworkThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        udp_p2p_service server;
        udp_p2p_service peer;
        if (!server.open({platform::udp_loopback, 0}, 1) || !peer.open({platform::udp_loopback, 0}, 2))
        {
            state.SkipWithError("no socket");
            return;
        }
        peer.add_route(0, server.local_address());
        vx_network_api api(server);
        vx_network_api::host_handle host = api.create_host();
        vx_network_object_client client(peer, transport_default_clock());
        client.push_command(make_client_command(e_client_command::connect, 0));
        // Connected, and proven by a first message; then the client falls silent.
        std::uint16_t peer_id = 0;
        bool sent_proof = false;
        for (int i = 0; i < 5000 && peer_id == 0; ++i)
        {
            client.update();
            vx_owned_ptr<client_transport_event> ce;
            while (client.pop_transport_event(ce))
            {
                if (ce->kind == e_client_event::connected && !sent_proof)
                {
                    client.queue_send(vx_array<std::uint8_t>(16), 1);
                    sent_proof = true;
                }
            }
            vx_owned_ptr<host_transport_event> he;
            while (host->pop_transport_event(he))
            {
                peer_id = he->kind == e_host_event::connected ? he->peer_id : peer_id;
            }
            platform::sleep_ms(1);
        }
        if (peer_id == 0)
        {
            state.SkipWithError("the client did not connect");
            return;
        }
        api.send_to_peer(host, peer_id, vx_array<std::uint8_t>(1u << 20), 1);
        platform::sleep_ms(100);
        measure_network_thread(state, api);
    }
}
BENCHMARK(BM_SilentPeerNetworkThread)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
