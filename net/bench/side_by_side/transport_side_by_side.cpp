// Our transport beside ENet on loopback, both used through their own APIs: our host and client
// objects over the UDP stand-in against ENet hosts and peers with default settings. Each side
// runs on its own thread (pumped like the network thread: a pass, then a wait of at most 1 ms
// on the socket). Workloads run in interleaved rounds (ours, the library, then the other way
// round) and each figure is the median of the rounds.
//
//   net_side_by_side_bench [--rounds N] [--mib N] [--loss-seconds N] [--fanout-seconds N]
//                          [--only TEXT]   (the workloads whose name holds TEXT)
//
// Workloads:
// - bulk: one client sends N MiB of 1 KiB or 64 KiB reliable messages to the server, keeping at
//   most 256 KiB outstanding (sent, not yet delivered); throughput and CPU per MiB of each side;
// - depth: 1 KiB messages, twice N MiB, with 128 KiB and with 4 MiB outstanding;
// - fan-out: 32 clients; the server sends each 150 bytes at 62.5 Hz; server CPU and the bytes
//   the clients send back (acknowledgements);
// - loss: 1 KiB messages with 5% of the datagrams lost each way, for a fixed time.

#include "net/testing/forwarding_p2p_service.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"
#include "net/transport/vx_network_object_client.h"
#include "net/transport/vx_network_object_host.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

// Runs the same message workloads through two network stacks and prints medians and ratios. main
// holds a table of workloads with one run function per stack; a run function starts a server on
// its own thread, drives the clients on the calling thread and returns a run_result. The threads
// meet through atomics: the server publishes delivered bytes and connections, the caller raises
// measuring and stop. The server samples its own CPU clock when measuring changes, and the caller
// reads those samples after the join. A change to one stack's run function needs its twin changed
// too, or the ratio compares different work.
constexpr std::uint32_t kib = 1024;
constexpr std::uint32_t mib = 1024 * 1024;
constexpr std::uint32_t fanout_clients = 32;
constexpr std::uint32_t fanout_message = 150;
// One send per 16000 us is 62.5 per second. A round of sends to 32 clients carries 32 * 150 = 4800
// payload bytes, so the server offers 300 kB/s.
constexpr std::uint32_t fanout_period_us = 16000;
constexpr double loss_rate = 0.05;
constexpr std::uint64_t bench_server_id = 1;

// This clock covers the calling thread alone, so a side's cost has to be read on that side's own
// thread. That is why the servers sample it inside run() instead of leaving it to the caller.
double thread_cpu_s()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A thread's system-call share of its CPU time and how often it went to sleep.
struct thread_usage
{
    double system = 0;
    std::uint64_t sleeps = 0;
};

// RUSAGE_THREAD is a Linux extension and also covers just the calling thread. ru_nvcsw counts
// voluntary context switches, which happen when a thread blocks, so it serves as the number of
// sleeps.
thread_usage thread_usage_now()
{
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return {static_cast<double>(r.ru_stime.tv_sec) + static_cast<double>(r.ru_stime.tv_usec) / 1e6,
            static_cast<std::uint64_t>(r.ru_nvcsw)};
}

// The steady clock keeps deadlines right when the system time is set. Its zero point is arbitrary,
// so use the value for differences, not as a time of day.
double wall_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The figures of one run. With ok false and bytes 0 the run never got going and is left out of the
// medians; with ok false and bytes above 0 it fell short of its goal, but its rates still count.
struct run_result
{
    double seconds = 0;
    std::uint64_t bytes = 0;
    double client_cpu = 0;
    double server_cpu = 0;
    std::uint64_t client_sent = 0;
    // Server passes (loop rounds) while measuring.
    std::uint64_t server_passes = 0;
    // The server's CPU time in the kernel and its sleeps while measuring.
    double server_system = 0;
    std::uint64_t server_sleeps = 0;
    // Datagrams the fan-out server sent and received while measuring.
    std::uint64_t server_datagrams_out = 0;
    std::uint64_t server_datagrams_in = 0;
    bool ok = true;

    // Decimal megabytes, while mib_moved() divides by 1048576: 64 MiB in 0.5 s is 67.1 / 0.5 =
    // 134.2 MB/s. A run without a duration yields 0 instead of dividing by zero.
    [[nodiscard]] double mb_per_s() const
    {
        return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
    }
    [[nodiscard]] double mib_moved() const { return static_cast<double>(bytes) / mib; }
};

// A run ends in one of two ways. With seconds at 0 it ends once total bytes are delivered, and
// cap_seconds turns a stalled run into an unfinished one. With seconds above 0 it lasts that long,
// and neither total nor cap_seconds is looked at.
struct bulk_workload
{
    std::uint32_t message = kib;
    std::uint64_t total = 64ull * mib;
    // Bytes that may be queued and not yet delivered. The default allows 256 messages of 1 KiB or
    // four of 64 KiB.
    std::uint64_t depth = 256 * kib;
    double loss = 0;
    // 0: until the total is delivered.
    double seconds = 0;
    double cap_seconds = 120;
};

// ---- ours ----

// Our service with a count of the bytes sent (envelope included) and a share of sends dropped.
class bench_service final : public forwarding_p2p_service
{
public:
    // The base class is constructed before m_inner, so at this point it may bind the reference but
    // must not call through it.
    bench_service(double loss, std::uint64_t seed)
        : forwarding_p2p_service(m_inner), m_loss(loss), m_random(seed)
    {
    }

    bool open(std::uint64_t id) { return m_inner.open({platform::udp_loopback, 0}, id); }
    udp_p2p_service& inner() { return m_inner; }
    [[nodiscard]] std::uint64_t sent_bytes() const { return m_sent_bytes.load(std::memory_order_relaxed); }

    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) override
    {
        // Counted before the draw, so a dropped datagram still counts as sent. The library's
        // figure works the same way, because there the loss happens at the receiver.
        m_sent_bytes.fetch_add(bytes.size() + p2p_envelope_header_size, std::memory_order_relaxed);
        if (m_loss > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < m_loss)
        {
            return;
        }
        m_inner.send(channel, bytes, to);
    }
    std::uint32_t send_written(std::uint32_t channel, const p2p_peer& to,
                               p2p_datagram_writer& writer) override
    {
        if (m_loss > 0)
        {
            // Through send(), which drops its share.
            return p2p_datagram_service::send_written(channel, to, writer);
        }
        // The length is known only after the writer has run, so the count follows the call here. A
        // result of 0 adds nothing, not even the envelope.
        const std::uint32_t length = m_inner.send_written(channel, to, writer);
        if (length != 0)
        {
            m_sent_bytes.fetch_add(length + p2p_envelope_header_size, std::memory_order_relaxed);
        }
        return length;
    }

private:
    udp_p2p_service m_inner;
    double m_loss;
    // The seed is fixed per endpoint, so the sequence of draws repeats from round to round. Which
    // datagram meets which draw still depends on timing.
    std::mt19937_64 m_random;
    std::atomic<std::uint64_t> m_sent_bytes{0};
};

host_settings bench_host_settings()
{
    host_settings settings;
    // Every client shares the loopback address.
    settings.max_per_address = 64;
    return settings;
}

// Pumps a host on its own thread, admitting every connection and counting delivered bytes.
struct our_server
{
    // The order of these three members matters: host is constructed from service and clock, and
    // members are initialised in declaration order.
    bench_service service;
    transport_clock clock;
    vx_network_object_host host;
    // The atomics are what both threads touch during a run. The plain fields below belong to the
    // server thread while it runs; the caller sets the callbacks before starting the thread and
    // reads the samples after joining it.
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<std::uint32_t> connected{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    // Filled by run() and walked by on_pass. Both run on the server thread, so there is no lock.
    std::vector<std::uint16_t> peers;
    double cpu_start = 0;
    double cpu_end = 0;
    thread_usage usage_start;
    thread_usage usage_end;
    udp_service_statistics datagrams_start;
    udp_service_statistics datagrams_end;
    std::uint64_t passes = 0;
    // Called once per pass while measuring (the fan-out's sends).
    std::function<void()> on_pass;
    // Milliseconds until on_pass has work again (null: none).
    std::function<std::uint32_t()> on_pass_wait;

    explicit our_server(double loss)
        : service(loss, 7), clock(transport_default_clock()), host(service, clock, bench_host_settings())
    {
    }

    bool start() { return service.open(bench_server_id); }

    // Each round samples on a change of measuring, calls on_pass, updates the host, drains its
    // events and then waits. The flags can be relaxed because no other data is handed over through
    // them; starting and joining the thread does that.
    void run()
    {
        host.push_command(make_host_command(e_host_command::start_listening));
        bool was_measuring = false;
        while (!stop.load(std::memory_order_relaxed))
        {
            const bool now_measuring = measuring.load(std::memory_order_relaxed);
            // Sampled before on_pass and the update, so the first measured pass is charged in
            // full.
            if (now_measuring && !was_measuring)
            {
                cpu_start = thread_cpu_s();
                usage_start = thread_usage_now();
                datagrams_start = service.inner().statistics();
            }
            if (!now_measuring && was_measuring)
            {
                cpu_end = thread_cpu_s();
                usage_end = thread_usage_now();
                datagrams_end = service.inner().statistics();
            }
            was_measuring = now_measuring;
            // on_pass comes before host.update(), so messages it queues are already with the host
            // when this pass updates it, instead of sitting through a wait first.
            if (now_measuring)
            {
                ++passes;
                if (on_pass)
                {
                    on_pass();
                }
            }
            host.update();
            vx_owned_ptr<host_transport_event> event;
            while (host.pop_transport_event(event))
            {
                if (event->kind == e_host_event::connected)
                {
                    host.admit_peer(event->peer_id);
                    peers.push_back(event->peer_id);
                    // Raised last, so a caller that sees the count knows that admit_peer was
                    // called and the peer is listed for the fan-out.
                    connected.fetch_add(1);
                }
                else if (event->kind == e_host_event::message)
                {
                    delivered.fetch_add(event->data.size(), std::memory_order_relaxed);
                }
            }
            // As the network thread does: asleep until the host's first timer is due.
            std::uint32_t wait = host.wait_ms(clock(), active_pass_wait_ms);
            if (on_pass_wait)
            {
                // The next send can fall due before the host's next timer. The shorter wait wins,
                // or the fan-out would slip behind its schedule.
                wait = std::min(wait, on_pass_wait());
            }
            service.wait(wait);
        }
        // The bulk run clears measuring and sets stop back to back, so the loop may end without a
        // pass that saw measuring fall. Without this sample cpu_end would still be 0 and the CPU
        // difference negative.
        if (was_measuring)
        {
            cpu_end = thread_cpu_s();
            usage_end = thread_usage_now();
            datagrams_end = service.inner().statistics();
        }
    }
};

struct our_client
{
    bench_service service;
    vx_network_object_client client;
    bool connected = false;

    // Gives each client its own drop sequence: id 100 is seeded with 3105, while the server uses
    // 7.
    explicit our_client(double loss, std::uint64_t id)
        : service(loss, id * 31 + 5), client(service, transport_default_clock())
    {
    }

    bool start(std::uint64_t id, platform::udp_address server)
    {
        if (!service.open(id))
        {
            return false;
        }
        // The route comes before the connect command, and both use 0, so the connection attempt
        // finds an address to send to.
        service.inner().add_route(0, server);
        client.push_command(make_client_command(e_client_command::connect, 0));
        return true;
    }

    void pump()
    {
        client.update();
        vx_owned_ptr<client_transport_event> event;
        while (client.pop_transport_event(event))
        {
            // Stays true once set. It says that a connection was made, not that it still stands.
            connected = connected || event->kind == e_client_event::connected;
        }
    }
};

run_result run_ours_bulk(const bulk_workload& work)
{
    run_result result;
    our_server server(work.loss);
    if (!server.start())
    {
        result.ok = false;
        return result;
    }
    // Started only after the socket is open, so the local address can be read below. The server
    // binds port 0 and the system picks the port, which is why the client has to ask for it.
    std::thread server_thread([&] { server.run(); });
    our_client client(work.loss, 100);
    client.start(100, server.service.inner().local_address());
    // The host takes large messages only once the connection is admitted (a pass after the
    // connected event).
    const double connect_deadline = wall_s() + 10;
    bool hello_sent = false;
    while ((!client.connected || server.connected.load() == 0) && wall_s() < connect_deadline)
    {
        // The host makes the connection once a datagram carrying its token comes back.
        if (client.connected && !hello_sent)
        {
            client.client.queue_send(vx_array<std::uint8_t>(1), 1);
            hello_sent = true;
        }
        client.pump();
        client.service.wait(1);
    }
    // Another 50 ms of pumping lets the admission and the hello byte finish before the baselines
    // are taken.
    for (const double settle = wall_s() + 0.05; wall_s() < settle;)
    {
        client.pump();
        client.service.wait(1);
    }
    if (!client.connected)
    {
        // The thread has to be joined on this path too: it uses server by reference, and
        // destroying a joinable std::thread ends the program.
        server.stop = true;
        server_thread.join();
        result.ok = false;
        return result;
    }

    server.measuring = true;
    const double start = wall_s();
    const double cpu_start = thread_cpu_s();
    const std::uint64_t sent_start = client.service.sent_bytes();
    // Baselines taken here keep the handshake and the hello byte out of the results.
    const std::uint64_t delivered_start = server.delivered.load();
    std::uint64_t queued = 0;
    // In a timed run the total becomes the largest 64-bit value, which cannot be reached, so the
    // deadline alone ends the loop.
    const std::uint64_t total = work.seconds > 0 ? ~0ull : work.total;
    const double deadline = start + (work.seconds > 0 ? work.seconds : work.cap_seconds);
    for (;;)
    {
        const std::uint64_t delivered = server.delivered.load(std::memory_order_relaxed) - delivered_start;
        // Progress is the server's count, so the run ends when the data has arrived, not when it
        // has been queued. Missing the deadline is a failure only for a run with a byte total.
        if (delivered >= total || wall_s() >= deadline)
        {
            result.bytes = delivered;
            result.ok = work.seconds > 0 || delivered >= total;
            break;
        }
        // Refills the window. With 64 KiB messages and a depth of 256 KiB it stops at four
        // outstanding and queues one more for each one delivered. The depths used are multiples of
        // the message size, so the limit is met exactly; otherwise the last message could pass it.
        while (queued < total && queued - delivered < work.depth)
        {
            // The block is moved into the client, so each message needs a new one. Allocating and
            // filling it is part of our client CPU figure, much as the copy in enet_packet_create
            // is part of the library's.
            vx_array<std::uint8_t> block(work.message);
            std::memset(block.data(), 0x5A, block.size());
            client.client.queue_send(std::move(block), 1);
            queued += work.message;
        }
        client.pump();
        client.service.wait(1);
    }
    // Read before the server is stopped, so the time spent joining does not lower the throughput.
    result.seconds = wall_s() - start;
    result.client_cpu = thread_cpu_s() - cpu_start;
    result.client_sent = client.service.sent_bytes() - sent_start;
    server.measuring = false;
    server.stop = true;
    server_thread.join();
    // These are plain fields written by the server thread; the join above is what makes them
    // readable here.
    result.server_cpu = server.cpu_end - server.cpu_start;
    result.server_passes = server.passes;
    result.server_system = server.usage_end.system - server.usage_start.system;
    result.server_sleeps = server.usage_end.sleeps - server.usage_start.sleeps;
    return result;
}

// A fan-out server's longest sleep: until its next send, at least 1 ms.
std::uint32_t fanout_wait_ms(double next_send)
{
    const double left = next_send - wall_s();
    // Rounds up, so the server does not wake just before the send is due: 4.2 ms left gives a wait
    // of 5. Before the first send next_send is 0, long past, and the result is 1.
    return left <= 0 ? 1u : static_cast<std::uint32_t>(std::ceil(left * 1000));
}

run_result run_ours_fanout(double seconds)
{
    run_result result;
    our_server server(0);
    if (!server.start())
    {
        result.ok = false;
        return result;
    }
    double next_send = 0;
    std::uint64_t sent = 0;
    // Runs on the server thread, so next_send and sent belong to that thread until the join. It
    // must be assigned before the thread starts, because run() tests it without any lock.
    server.on_pass = [&]
    {
        const double now = wall_s();
        if (now < next_send)
        {
            return;
        }
        // Stepping from the previous due time, not from now, keeps the average rate at 62.5 Hz
        // even when passes run late. The second term limits the backlog to 0.1 s, about six
        // periods; those sends are made up one per pass. It also applies to the first send, when
        // next_send is still 0.
        next_send = std::max(next_send + fanout_period_us / 1e6, now - 0.1);
        for (const std::uint16_t peer : server.peers)
        {
            vx_array<std::uint8_t> block(fanout_message);
            std::memset(block.data(), 0x33, block.size());
            server.host.send_to_peer(peer, std::move(block), 1);
            sent += fanout_message;
        }
    };
    server.on_pass_wait = [&] { return fanout_wait_ms(next_send); };
    std::thread server_thread([&] { server.run(); });
    std::vector<std::unique_ptr<our_client>> clients;
    for (std::uint32_t i = 0; i < fanout_clients; ++i)
    {
        clients.push_back(std::make_unique<our_client>(0, 200 + i));
        clients.back()->start(200 + i, server.service.inner().local_address());
    }
    std::vector<bool> hello(fanout_clients, false);
    auto pump_all = [&]
    {
        for (std::uint32_t i = 0; i < clients.size(); ++i)
        {
            our_client& c = *clients[i];
            c.pump();
            // The host makes the connection only once something comes back from the client, so
            // each client answers with one byte. hello keeps it from being sent again on later
            // rounds.
            if (c.connected && !hello[i])
            {
                c.client.queue_send(vx_array<std::uint8_t>(1), 1);
                hello[i] = true;
            }
        }
        // One thread serves 32 clients, so it polls them all and then sleeps, instead of blocking
        // on one socket. The library's variant uses the same pause to keep the client side alike.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    };
    const double connect_deadline = wall_s() + 10;
    while (server.connected.load() < fanout_clients && wall_s() < connect_deadline)
    {
        pump_all();
    }
    // Let the admissions land before measuring.
    for (int i = 0; i < 100; ++i)
    {
        pump_all();
    }
    // Summed after the settling rounds, so handshakes and hello bytes do not count as
    // acknowledgement traffic.
    std::uint64_t client_sent_start = 0;
    for (auto& c : clients)
    {
        client_sent_start += c->service.sent_bytes();
    }
    server.measuring = true;
    const double start = wall_s();
    while (wall_s() < start + seconds)
    {
        pump_all();
    }
    server.measuring = false;
    result.seconds = wall_s() - start;
    // The duration is already fixed. These rounds, at least 10 ms in total, let the
    // acknowledgements of the last sends go out and be counted in client_sent.
    for (int i = 0; i < 20; ++i)
    {
        pump_all();
    }
    server.stop = true;
    server_thread.join();
    for (auto& c : clients)
    {
        result.client_sent += c->service.sent_bytes();
    }
    result.client_sent -= client_sent_start;
    result.server_cpu = server.cpu_end - server.cpu_start;
    result.server_passes = server.passes;
    result.server_system = server.usage_end.system - server.usage_start.system;
    result.server_sleeps = server.usage_end.sleeps - server.usage_start.sleeps;
    result.server_datagrams_out = server.datagrams_end.sent - server.datagrams_start.sent;
    result.server_datagrams_in = server.datagrams_end.received - server.datagrams_start.received;
    // Payload the server queued, not what the clients received. On schedule, 5 s gives about 1.5
    // MB.
    result.bytes = sent;
    result.ok = server.connected.load() == fanout_clients;
    return result;
}

// ---- the library ----

std::atomic<std::uint64_t> library_seed{1};

// Drops a share of the datagrams a host receives (each host is serviced by one thread).
int drop_some(ENetHost*, ENetEvent*)
{
    // Each thread seeds its generator on its first datagram. The calling thread outlives a run and
    // continues its sequence, while each new server thread takes the next seed.
    thread_local std::mt19937_64 random{library_seed++};
    // ENet treats a return of 1 as a datagram already handled and discards it; 0 lets it through
    // to normal processing.
    return std::uniform_real_distribution<double>(0, 1)(random) < loss_rate ? 1 : 0;
}

ENetHost* make_library_host(const ENetAddress* address, std::size_t peers, double loss)
{
    // One channel and no bandwidth limit in either direction. A null address creates a host that
    // is not bound to a given address, as the clients need.
    ENetHost* host = enet_host_create(address, peers, 1, 0, 0);
    if (host != nullptr && loss > 0)
    {
        // loss only decides whether the hook is installed. The share dropped is loss_rate, which
        // is also the value the loss workload passes.
        host->intercept = drop_some;
    }
    return host;
}

struct library_server
{
    ENetHost* host = nullptr;
    std::atomic<std::uint64_t> delivered{0};
    std::atomic<std::uint32_t> connected{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    // Appended to by handle() and walked by on_pass, both on the server thread. The pointers refer
    // to peers inside host and are valid as long as it is.
    std::vector<ENetPeer*> peers;
    double cpu_start = 0;
    double cpu_end = 0;
    thread_usage usage_start;
    thread_usage usage_end;
    std::uint64_t datagrams_out_start = 0;
    std::uint64_t datagrams_out_end = 0;
    std::uint64_t datagrams_in_start = 0;
    std::uint64_t datagrams_in_end = 0;
    std::uint64_t passes = 0;
    std::function<void()> on_pass;
    // Longest wait of a pass (1 ms when unset), as ours is given its next send.
    std::function<std::uint32_t()> on_pass_wait;

    bool start(double loss)
    {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        // Port 0 lets the system choose, so runs do not compete for a fixed port. address() reads
        // the chosen one back.
        address.port = 0;
        host = make_library_host(&address, 64, loss);
        return host != nullptr;
    }
    ~library_server()
    {
        if (host != nullptr)
        {
            enet_host_destroy(host);
        }
    }
    [[nodiscard]] ENetAddress address() const
    {
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        // Replaces the host part with loopback and leaves the port from the socket untouched.
        enet_address_set_host(&bound, "127.0.0.1");
        return bound;
    }

    void handle(const ENetEvent& event)
    {
        if (event.type == ENET_EVENT_TYPE_CONNECT)
        {
            peers.push_back(event.peer);
            connected.fetch_add(1);
        }
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
            // A received packet belongs to the application, which must destroy it. The length is
            // read first, since the packet is gone afterwards.
            delivered.fetch_add(event.packet->dataLength, std::memory_order_relaxed);
            enet_packet_destroy(event.packet);
        }
    }

    // Samples at the same points as our_server::run(), including the one after the loop, so both
    // servers' figures cover the same span of work.
    void run()
    {
        bool was_measuring = false;
        while (!stop.load(std::memory_order_relaxed))
        {
            const bool now_measuring = measuring.load(std::memory_order_relaxed);
            if (now_measuring && !was_measuring)
            {
                cpu_start = thread_cpu_s();
                usage_start = thread_usage_now();
                datagrams_out_start = host->totalSentPackets;
                datagrams_in_start = host->totalReceivedPackets;
            }
            if (!now_measuring && was_measuring)
            {
                cpu_end = thread_cpu_s();
                usage_end = thread_usage_now();
                datagrams_out_end = host->totalSentPackets;
                datagrams_in_end = host->totalReceivedPackets;
            }
            was_measuring = now_measuring;
            if (now_measuring)
            {
                ++passes;
                if (on_pass)
                {
                    // enet_peer_send only queues. Calling it before enet_host_service lets the
                    // packets leave in this same pass.
                    on_pass();
                }
            }
            ENetEvent event;
            const std::uint32_t wait = on_pass_wait ? on_pass_wait() : 1u;
            // enet_host_service does the socket work and hands back at most one event. The inner
            // loop takes the others already queued without touching the socket, so none is left
            // lying through the next wait.
            if (enet_host_service(host, &event, wait) > 0)
            {
                handle(event);
                while (enet_host_check_events(host, &event) > 0)
                {
                    handle(event);
                }
            }
        }
        if (was_measuring)
        {
            cpu_end = thread_cpu_s();
            usage_end = thread_usage_now();
            datagrams_out_end = host->totalSentPackets;
            datagrams_in_end = host->totalReceivedPackets;
        }
    }
};

struct library_client
{
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;

    bool start(const ENetAddress& server, double loss)
    {
        host = make_library_host(nullptr, 1, loss);
        if (host == nullptr)
        {
            return false;
        }
        peer = enet_host_connect(host, &server, 1, 0);
        // A non-null peer means only that the attempt has begun. Success shows up later as a
        // CONNECT event in pump().
        return peer != nullptr;
    }
    ~library_client()
    {
        if (host != nullptr)
        {
            enet_host_destroy(host);
        }
    }
    // wait_ms limits the first call alone: the bulk run passes 1 to sleep on its single socket,
    // the fan-out passes 0 because it polls 32 clients in turn.
    void pump(std::uint32_t wait_ms)
    {
        ENetEvent event;
        int got = enet_host_service(host, &event, wait_ms);
        while (got > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
                connected = true;
            }
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                enet_packet_destroy(event.packet);
            }
            got = enet_host_check_events(host, &event);
        }
    }
};

run_result run_library_bulk(const bulk_workload& work)
{
    run_result result;
    library_server server;
    if (!server.start(work.loss))
    {
        result.ok = false;
        return result;
    }
    std::thread server_thread([&] { server.run(); });
    library_client client;
    client.start(server.address(), work.loss);
    const double connect_deadline = wall_s() + 10;
    // No hello byte is needed here, because ENet completes its handshake inside enet_host_service
    // on the two threads.
    while (!client.connected && wall_s() < connect_deadline)
    {
        client.pump(1);
    }
    if (!client.connected)
    {
        server.stop = true;
        server_thread.join();
        result.ok = false;
        return result;
    }
    // One block serves all messages, because enet_packet_create copies the data unless told
    // otherwise.
    std::vector<std::uint8_t> block(work.message, 0x5A);
    server.measuring = true;
    const double start = wall_s();
    const double cpu_start = thread_cpu_s();
    // ENet counts whole datagrams here, its own headers included, which matches our count with the
    // envelope.
    const std::uint64_t sent_start = client.host->totalSentData;
    const std::uint64_t delivered_start = server.delivered.load();
    std::uint64_t queued = 0;
    const std::uint64_t total = work.seconds > 0 ? ~0ull : work.total;
    const double deadline = start + (work.seconds > 0 ? work.seconds : work.cap_seconds);
    for (;;)
    {
        const std::uint64_t delivered = server.delivered.load(std::memory_order_relaxed) - delivered_start;
        if (delivered >= total || wall_s() >= deadline)
        {
            result.bytes = delivered;
            result.ok = work.seconds > 0 || delivered >= total;
            break;
        }
        while (queued < total && queued - delivered < work.depth)
        {
            enet_peer_send(client.peer, 0,
                           enet_packet_create(block.data(), block.size(), ENET_PACKET_FLAG_RELIABLE));
            queued += work.message;
        }
        client.pump(1);
    }
    result.seconds = wall_s() - start;
    result.client_cpu = thread_cpu_s() - cpu_start;
    result.client_sent = client.host->totalSentData - sent_start;
    server.measuring = false;
    server.stop = true;
    server_thread.join();
    result.server_cpu = server.cpu_end - server.cpu_start;
    result.server_passes = server.passes;
    result.server_system = server.usage_end.system - server.usage_start.system;
    result.server_sleeps = server.usage_end.sleeps - server.usage_start.sleeps;
    return result;
}

run_result run_library_fanout(double seconds)
{
    run_result result;
    library_server server;
    if (!server.start(0))
    {
        result.ok = false;
        return result;
    }
    double next_send = 0;
    std::uint64_t sent = 0;
    std::vector<std::uint8_t> block(fanout_message, 0x33);
    server.on_pass = [&]
    {
        const double now = wall_s();
        if (now < next_send)
        {
            return;
        }
        // The same schedule and the same 0.1 s limit as in run_ours_fanout, so both servers are
        // asked for the same sends.
        next_send = std::max(next_send + fanout_period_us / 1e6, now - 0.1);
        for (ENetPeer* peer : server.peers)
        {
            enet_peer_send(peer, 0,
                           enet_packet_create(block.data(), block.size(), ENET_PACKET_FLAG_RELIABLE));
            sent += fanout_message;
        }
    };
    server.on_pass_wait = [&] { return fanout_wait_ms(next_send); };
    std::thread server_thread([&] { server.run(); });
    const ENetAddress address = server.address();
    std::vector<std::unique_ptr<library_client>> clients;
    for (std::uint32_t i = 0; i < fanout_clients; ++i)
    {
        clients.push_back(std::make_unique<library_client>());
        clients.back()->start(address, 0);
    }
    auto pump_all = [&]
    {
        for (auto& c : clients)
        {
            c->pump(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    };
    const double connect_deadline = wall_s() + 10;
    while (server.connected.load() < fanout_clients && wall_s() < connect_deadline)
    {
        pump_all();
    }
    for (int i = 0; i < 100; ++i)
    {
        pump_all();
    }
    std::uint64_t client_sent_start = 0;
    for (auto& c : clients)
    {
        client_sent_start += c->host->totalSentData;
    }
    server.measuring = true;
    const double start = wall_s();
    while (wall_s() < start + seconds)
    {
        pump_all();
    }
    server.measuring = false;
    result.seconds = wall_s() - start;
    for (int i = 0; i < 20; ++i)
    {
        pump_all();
    }
    server.stop = true;
    server_thread.join();
    for (auto& c : clients)
    {
        result.client_sent += c->host->totalSentData;
    }
    result.client_sent -= client_sent_start;
    result.server_cpu = server.cpu_end - server.cpu_start;
    result.server_passes = server.passes;
    result.server_system = server.usage_end.system - server.usage_start.system;
    result.server_sleeps = server.usage_end.sleeps - server.usage_start.sleeps;
    result.server_datagrams_out = server.datagrams_out_end - server.datagrams_out_start;
    result.server_datagrams_in = server.datagrams_in_end - server.datagrams_in_start;
    result.bytes = sent;
    result.ok = server.connected.load() == fanout_clients;
    return result;
}

// ---- rounds and the table ----

struct workload
{
    std::string name;
    std::function<run_result()> ours;
    std::function<run_result()> library;
    std::vector<run_result> our_runs;
    std::vector<run_result> library_runs;
    // Chooses the figures report() prints: rates per second for the fan-out, throughput and cost
    // per MiB for the others.
    bool fanout = false;
};

// Takes a copy because it sorts. An even count averages the middle two, so 10, 20, 30 and 40 give
// 25; no values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
    {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Applies f to each usable run and takes the median of the results, so each figure gets its own
// median and two figures in a table may come from different rounds.
template <typename F>
double median_of(const std::vector<run_result>& runs, F&& f)
{
    std::vector<double> values;
    for (const run_result& r : runs)
    {
        // A run that never started has zero seconds and zero bytes. Leaving it out keeps its zeros
        // out of the median and out of the divisions in f.
        if (r.ok || r.bytes > 0)
        {
            values.push_back(f(r));
        }
    }
    return median(values);
}

// A result of 0 means there was nothing to compare with. For throughput a ratio above 1 favours
// ours; for CPU, sleeps and acknowledgement traffic one below 1 does.
double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

void print_line(const char* what, double ours, double library, const char* unit)
{
    std::printf("  %-28s ours %10.3f  library %10.3f %-10s ratio %.2fx\n", what, ours, library, unit,
                ratio(ours, library));
}

void report(const workload& w)
{
    std::printf("%s (%zu rounds)\n", w.name.c_str(), w.our_runs.size());
    auto failures = [](const std::vector<run_result>& runs)
    { return std::count_if(runs.begin(), runs.end(), [](const run_result& r) { return !r.ok; }); };
    // One line: the medians of a figure over our rounds and the library's.
    auto medians = [&w](const char* what, auto value, const char* unit)
    { print_line(what, median_of(w.our_runs, value), median_of(w.library_runs, value), unit); };
    if (w.fanout)
    {
        medians(
            "server CPU", [](const run_result& r) { return 100 * r.server_cpu / r.seconds; }, "% core");
        medians(
            "of it in the kernel", [](const run_result& r) { return 100 * r.server_system / r.seconds; },
            "% core");
        medians(
            "server sleeps",
            [](const run_result& r) { return static_cast<double>(r.server_sleeps) / r.seconds; }, "per s");
        medians(
            "server datagrams sent",
            [](const run_result& r) { return static_cast<double>(r.server_datagrams_out) / r.seconds; },
            "per s");
        medians(
            "server datagrams received",
            [](const run_result& r) { return static_cast<double>(r.server_datagrams_in) / r.seconds; },
            "per s");
        medians(
            "client->server (acks)",
            [](const run_result& r) { return static_cast<double>(r.client_sent) / r.seconds / 1e3; }, "kB/s");
    }
    else
    {
        medians(
            "throughput", [](const run_result& r) { return r.mb_per_s(); }, "MB/s");
        medians(
            "client CPU per MiB", [](const run_result& r) { return 1e3 * r.client_cpu / r.mib_moved(); },
            "ms");
        medians(
            "server CPU per MiB", [](const run_result& r) { return 1e3 * r.server_cpu / r.mib_moved(); },
            "ms");
        medians(
            "client->server per MiB",
            [](const run_result& r) { return static_cast<double>(r.client_sent) / r.mib_moved() / kib; },
            "KiB");
    }
    // Shown because unfinished runs with some bytes are part of the medians above, so a reader can
    // tell when a figure rests on them.
    if (failures(w.our_runs) + failures(w.library_runs) > 0)
    {
        std::printf("  unfinished runs: ours %ld, library %ld\n", static_cast<long>(failures(w.our_runs)),
                    static_cast<long>(failures(w.library_runs)));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    std::uint64_t total_mib = 64;
    double loss_seconds = 10;
    double fanout_seconds = 5;
    std::string only;
    // Options come in pairs of flag and value, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        // Handled before the conversion below because its value is text. The other options are
        // numeric, and atof turns text that is no number into 0, which the lower limits then raise
        // to 1.
        if (flag == "--only")
        {
            only = argv[i + 1];
            continue;
        }
        const double value = std::atof(argv[i + 1]);
        if (flag == "--rounds")
        {
            rounds = std::max(1, static_cast<int>(value));
        }
        else if (flag == "--mib")
        {
            total_mib = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(value));
        }
        else if (flag == "--loss-seconds")
        {
            loss_seconds = std::max(1.0, value);
        }
        else if (flag == "--fanout-seconds")
        {
            fanout_seconds = std::max(1.0, value);
        }
        else
        {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (enet_initialize() != 0)
    {
        std::fprintf(stderr, "the library did not initialise\n");
        return 1;
    }

    auto bulk =
        [](std::uint32_t message, std::uint64_t total, std::uint64_t depth, double loss, double seconds)
    {
        bulk_workload work;
        work.message = message;
        work.total = total;
        work.depth = depth;
        work.loss = loss;
        work.seconds = seconds;
        return work;
    };
    const std::uint64_t total = total_mib * mib;
    const bulk_workload bulk_1k = bulk(kib, total, 256 * kib, 0, 0);
    const bulk_workload bulk_64k = bulk(64 * kib, total, 256 * kib, 0, 0);
    // Twice the bulk total: the first 4 MiB go out as one burst, which a short run would mostly
    // measure instead of the steady state at that depth.
    const bulk_workload depth_128k = bulk(kib, total * 2, 128 * kib, 0, 0);
    const bulk_workload depth_4m = bulk(kib, total * 2, 4 * mib, 0, 0);
    // The total of 0 has no effect, since a run with seconds above 0 ignores it.
    const bulk_workload lossy = bulk(kib, 0, 256 * kib, loss_rate, loss_seconds);

    std::vector<workload> workloads;
    auto add = [&](std::string name, std::function<run_result()> ours, std::function<run_result()> library)
    {
        workload w;
        w.name = std::move(name);
        w.ours = std::move(ours);
        w.library = std::move(library);
        workloads.push_back(std::move(w));
    };
    // The summary at the end of main picks workloads by position: 0 for the lossless 1 KiB rate, 2
    // and 3 for the two depths, 5 for loss. Adding or moving an entry means adjusting those
    // indexes.
    add(
        "bulk, " + std::to_string(total_mib) + " MiB as 1 KiB messages",
        [=] { return run_ours_bulk(bulk_1k); }, [=] { return run_library_bulk(bulk_1k); });
    add(
        "bulk, " + std::to_string(total_mib) + " MiB as 64 KiB messages",
        [=] { return run_ours_bulk(bulk_64k); }, [=] { return run_library_bulk(bulk_64k); });
    add(
        "depth, 1 KiB messages, 128 KiB outstanding", [=] { return run_ours_bulk(depth_128k); },
        [=] { return run_library_bulk(depth_128k); });
    add(
        "depth, 1 KiB messages, 4 MiB outstanding", [=] { return run_ours_bulk(depth_4m); },
        [=] { return run_library_bulk(depth_4m); });
    add(
        "fan-out, 32 clients, 150 B at 62.5 Hz", [=] { return run_ours_fanout(fanout_seconds); },
        [=] { return run_library_fanout(fanout_seconds); });
    // Has to follow the fan-out's add() directly, as it marks whichever workload was added last.
    workloads.back().fanout = true;
    add(
        "loss, 1 KiB messages, 5% lost each way", [=] { return run_ours_bulk(lossy); },
        [=] { return run_library_bulk(lossy); });

    for (int round = 0; round < rounds; ++round)
    {
        for (workload& w : workloads)
        {
            // Without --only the search text is empty and is found in every name, so all workloads
            // run.
            if (w.name.find(only) == std::string::npos)
            {
                continue;
            }
            auto run = [&](bool ours)
            {
                const run_result r = ours ? w.ours() : w.library();
                (ours ? w.our_runs : w.library_runs).push_back(r);
                std::fprintf(stderr,
                             "  %-45s %-7s %8.2f MB in %6.2f s, cpu client %.3f s server %.3f s, %.0f server "
                             "passes/s, %.0f sleeps/s, %.3f s in the kernel%s\n",
                             w.name.c_str(), ours ? "ours" : "library", r.bytes / 1e6, r.seconds,
                             r.client_cpu, r.server_cpu, r.server_passes / r.seconds,
                             static_cast<double>(r.server_sleeps) / r.seconds, r.server_system,
                             r.ok ? "" : " (unfinished)");
            };
            // Even rounds start with ours and odd rounds with the library, so neither always gets
            // the position after the other. With five rounds ours goes first in three.
            run(round % 2 == 0);
            run(round % 2 != 0);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    std::printf("ours / the library, medians of %d interleaved rounds\n", rounds);
    for (const workload& w : workloads)
    {
        // Workloads left out by --only have no runs and get no table.
        if (!w.our_runs.empty())
        {
            report(w);
        }
    }
    // What the depth goal compares: our throughput at 4 MiB outstanding against 128 KiB.
    const double shallow = median_of(workloads[2].our_runs, [](const run_result& r) { return r.mb_per_s(); });
    const double deep = median_of(workloads[3].our_runs, [](const run_result& r) { return r.mb_per_s(); });
    // If --only left out either depth, its median is 0 and so is the printed ratio.
    std::printf("ours at 4 MiB outstanding / at 128 KiB: %.2fx\n", ratio(deep, shallow));
    // With loss, the time the transfer spent beyond what the lossless 1 KiB rate needs is the
    // time lost to waiting for resends.
    const double lossless =
        median_of(workloads[0].our_runs, [](const run_result& r) { return r.mb_per_s(); });
    const double lossy_bytes =
        median_of(workloads[5].our_runs, [](const run_result& r) { return r.bytes / 1e6; });
    const double lossy_seconds =
        median_of(workloads[5].our_runs, [](const run_result& r) { return r.seconds; });
    // Needs runs of both the first bulk workload and the loss workload; with --only one of them is
    // usually absent and the line is skipped.
    if (lossless > 0 && lossy_seconds > 0)
    {
        // Megabytes over MB/s gives seconds. If 30 MB arrived in 10 s and the lossless rate is 100
        // MB/s, 0.3 s was needed and 97% of the time is put down to waiting.
        const double needed = lossy_bytes / lossless;
        std::printf("ours with loss: %.3f MB in %.1f s, %.1f%% of the time waiting for resends\n",
                    lossy_bytes, lossy_seconds, 100 * (lossy_seconds - needed) / lossy_seconds);
    }
    enet_deinitialize();
    return 0;
}
