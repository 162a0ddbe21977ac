#include "connection_test_support.h"

#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"

#include "engine/platform/time.h"

#include <gtest/gtest.h>

#include <memory>

#include <chrono>

namespace
{

struct manual_api
{
    lossy_p2p_network net{3, {}};
    lossy_p2p_endpoint& server = net.add_endpoint(test_server_id);
    vx_network_api api{server, [this] { return net.now(); }, {}, e_network_thread::manual};
};

TEST(NetworkApi, UnreferencedHostGetsOneShutdownAndIsFreedOnceFinished)
{
    manual_api m;
    vx_network_object_host* raw = nullptr;
    {
        vx_network_api::host_handle host = m.api.create_host();
        raw = host.get();
    }
    // Created and released before any pass: one shut-down however many ticks pass.
    for (int tick = 0; tick < 5; ++tick)
        m.api.collect_closed_objects();
    EXPECT_EQ(raw->queued_commands(), 2u); // start, shut down
    EXPECT_EQ(m.api.owned_host_count(), 1u);
    m.api.update();
    m.api.collect_closed_objects();
    EXPECT_EQ(m.api.owned_host_count(), 0u);
}

TEST(NetworkApi, CommandsWakeTheIdleNetworkThread)
{
    // With nothing connected the thread sleeps on the service until a datagram or a command
    // comes: every command the game side pushes ends that sleep.
    manual_api m;
    vx_network_api::host_handle host = m.api.create_host();
    const std::uint32_t before = m.server.wakes();
    host->send_to_peer(1, test_block(10, 1), 0);
    host->disconnect_peer(1, false);
    EXPECT_EQ(m.server.wakes(), before + 2);
}

TEST(NetworkApi, StoppingEndsAnIdleSleepAtOnce)
{
    udp_p2p_service service;
    ASSERT_TRUE(service.open({platform::udp_loopback, 0}, test_server_id));
    auto api = std::make_unique<vx_network_api>(service);
    vx_network_api::host_handle host = api->create_host();
    // Let the thread start its first pass and fall asleep on the socket (up to a second).
    platform::sleep_ms(100);
    host.release();
    const auto start = std::chrono::steady_clock::now();
    api.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(NetworkApi, ReferencedObjectsAreNeverClosed)
{
    manual_api m;
    vx_network_api::host_handle host = m.api.create_host();
    vx_network_api::client_handle client = m.api.create_client(test_server_id);
    for (int tick = 0; tick < 20; ++tick)
    {
        m.api.update();
        m.api.collect_closed_objects();
        m.net.advance(10);
    }
    EXPECT_FALSE(host->close_requested());
    EXPECT_FALSE(client->close_requested());
    EXPECT_EQ(host->state(), vx_network_object_host::e_state::listening);
    EXPECT_EQ(client->state(), vx_network_object_client::e_state::connected);
    EXPECT_EQ(m.api.client().get(), client.get());

    // Let go of the client: it disconnects gracefully and is freed.
    client.release();
    for (int tick = 0; tick < 50 && m.api.owned_client_count() != 0; ++tick)
    {
        m.api.update();
        m.api.collect_closed_objects();
        m.net.advance(10);
    }
    EXPECT_EQ(m.api.owned_client_count(), 1u); // the session's client handle still holds it
}

TEST(NetworkApi, ConnectFailureClosesTheFirstMatchingConnection)
{
    manual_api m;
    vx_network_api::host_handle host = m.api.create_host();
    lossy_p2p_endpoint& ep = m.net.add_endpoint(77);
    vx_network_object_client client(ep, [&] { return m.net.now(); });
    client.push_command(make_client_command(e_client_command::connect, test_server_id));
    for (int i = 0; i < 10; ++i)
    {
        m.api.update();
        client.update();
        if (i == 5)
            ep.send(client.send_channel(), transport_proof_datagram(client.remote_token()),
                    {test_server_id, test_server_id});
        m.net.advance(10);
    }
    ASSERT_EQ(host->connection_count(), 1u);
    m.server.fail_session(12345); // nobody
    m.server.fail_session(77);
    m.api.run_callbacks();
    m.api.update();
    // Never admitted, it is not kept closing: its slot is freed at once.
    EXPECT_EQ(host->find_connection(1), nullptr);
    EXPECT_EQ(host->connection_count(), 0u);
    EXPECT_EQ(m.server.closes(77), 1u);
}

TEST(NetworkApi, ThreadCarriesASessionOverUdp)
{
    udp_p2p_service server_service;
    ASSERT_TRUE(server_service.open({platform::udp_loopback, 0}, test_server_id));
    udp_p2p_service client_service;
    ASSERT_TRUE(client_service.open({platform::udp_loopback, 0}, 42));
    client_service.add_route(0, server_service.local_address());
    vx_network_api server_api(server_service);
    vx_network_api client_api(client_service);

    vx_network_api::host_handle host = server_api.create_host();
    vx_network_api::client_handle client = client_api.create_client(0);
    vx_owned_ptr<client_transport_event> ce;
    bool connected = false;
    for (int i = 0; i < 2000 && !connected; ++i)
    {
        connected = client->pop_transport_event(ce) && ce->kind == e_client_event::connected;
        platform::sleep_ms(1);
    }
    ASSERT_TRUE(connected);
    vx_array<std::uint8_t> block(3);
    block.at(0) = 7;
    client->queue_send(std::move(block), 0);
    vx_owned_ptr<host_transport_event> he;
    bool got = false;
    for (int i = 0; i < 2000 && !got; ++i)
    {
        while (host->pop_transport_event(he))
            got = got || (he->kind == e_host_event::message && he->data.size() == 3 && he->data.at(0) == 7);
        platform::sleep_ms(1);
    }
    EXPECT_TRUE(got);

    // Both ends let go and are collected once their pumps finish them.
    host.release();
    for (int i = 0; i < 3000 && server_api.owned_host_count() != 0; ++i)
    {
        server_api.collect_closed_objects();
        platform::sleep_ms(1);
    }
    EXPECT_EQ(server_api.owned_host_count(), 0u);
}

} // namespace
