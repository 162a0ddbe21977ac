// A hosted session and three client sessions over the lossy in-memory transport: joining, a kick
// whose block loses its first copy, a ban and an admin change, end to end.

#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One client process: its own endpoint, api and session.
struct client_process
{
    // The members are built in declaration order and destroyed in reverse, so the session goes
    // before the log, configuration and api it was given. The endpoint belongs to the network, and
    // the clock lambda keeps a reference to that network, which therefore has to outlive the
    // client.
    client_process(lossy_p2p_network& net, std::uint64_t id, const char* name)
        : endpoint(net.add_endpoint(id)),
          api(
              endpoint, [&net] { return net.now(); }, host_settings{}, e_network_thread::manual),
          session(config, log)
    {
        session.set_client_identity(name, nullptr);
        session.connect_to_server(api, session_test_server_id);
    }

    lossy_p2p_endpoint& endpoint;
    vx_network_api api;
    c_server_config config;
    captured_log log;
    c_network_session session;
    // Set when the disconnect event arrived, with what the client had received by then.
    bool disconnected = false;
    std::vector<std::string> lines_at_disconnect;
};

class SessionOverTransport : public user_folder_test
{
protected:
    void SetUp() override
    {
        user_folder_test::SetUp();
        server.reset_host(server_api);
        server.start_server_session();
        const char* names[] = {"One", "Two", "Three"};
        for (std::uint64_t i = 0; i < 3; ++i)
        {
            // The ids run 0x1000, 0x1001, 0x1002 in the order of the names; peer_id_of and the ban
            // test's saved lists count on this.
            clients.push_back(std::make_unique<client_process>(net, 0x1000 + i, names[i]));
        }
        // Four joined peers are the three clients and the server's own, found under id 0. The loop
        // stops as soon as they are there, or after 300 steps of 10, which is 3000 on the
        // network's clock.
        for (int step = 0; step < 300 && server.joined().size() < 4; ++step)
        {
            pump();
            admit_handshakes();
        }
        ASSERT_EQ(server.joined().size(), 4u);
    }

    void TearDown() override
    {
        // Sessions are closed here, while the network and the apis still exist; the fixture's
        // members are destroyed only after TearDown has returned.
        for (auto& client : clients)
        {
            client->session.close_session();
        }
        server.close_session();
        user_folder_test::TearDown();
    }

    // The network threads' passes, then each session's share of a tick; the clock moves on.
    void pump()
    {
        // Only the clients' events are taken here. The server's wait for admit_handshakes, which
        // is why the loops that advance the network call both.
        server_api.update();
        for (auto& client : clients)
        {
            client->api.update();
        }
        net.advance(10);
        for (auto& client : clients)
        {
            take_client_events(*client);
            client->session.flush_local_client();
        }
    }

    // What update_client does, noting what the client holds when its disconnect arrives.
    static void take_client_events(client_process& client)
    {
        // A session without a client has nothing to take. The loop works on this local handle
        // because handling an event changes the session itself: a disconnect leaves it in the
        // failed state.
        vx_network_api::client_handle handle = client.session.client();
        if (!handle)
        {
            return;
        }
        vx_owned_ptr<client_transport_event> event;
        while (handle->pop_transport_event(event))
        {
            if (event->kind == e_client_event::disconnected && !client.disconnected)
            {
                // The chat lines are copied before the session handles the event, so they show
                // what had arrived ahead of the disconnect. The flag keeps the first copy if
                // another disconnect event follows.
                client.disconnected = true;
                client.lines_at_disconnect = chat_lines(client.session.local_client()->incoming);
            }
            client.session.handle_client_event(*event);
        }
        client.api.collect_closed_objects();
    }

    // The handshake step, reduced to what these tests need: the name, then the join.
    void admit_handshakes()
    {
        // Host events are taken first, so that peers and messages that have just arrived are seen
        // in this same step.
        server.take_host_events();
        for (const vx_owned_ptr<c_network_peer>& peer : server.peers())
        {
            for (const auto* handshake :
                 messages_of<c_network_message_client_to_server_handshake>(peer->incoming))
            {
                peer->set_name(handshake->name.view());
                server.add_joined(*peer);
                // As an admitted handshake tells the transport.
                server.host()->admit_peer(peer->peer_id);
            }
            // Emptied only after the loop, which reads messages out of this list. Left in place, a
            // handshake would be found again in the next step and its peer joined twice. Whatever
            // else the client sent is dropped with it.
            peer->incoming.destroy();
        }
        server.flush_local_client();
    }

    // One server tick around the given administration.
    template <typename Action>
    void server_tick(Action&& action)
    {
        admit_handshakes();
        for (c_network_peer* peer : server.joined())
        {
            // The update message lies in the peer's own outgoing list and is opened before the
            // action, so what the action announces has a block to go into. Peers queued for
            // removal leave after the action and before the sending; the kick and ban tests check
            // that their last block still reaches them.
            peer->update_message = &network_message_list_add_update(peer->outgoing, server.network_tick, 16);
        }
        action();
        server.remove_queued_peers();
        server.clear_update_messages();
        server.send_peer_messages();
    }

    [[nodiscard]] std::uint16_t peer_id_of(std::uint32_t client) const
    {
        // Client 2 is looked up as 0x1002. The answer is 0 when no peer has that id, and 0 is also
        // the server's own peer, so the tests ask while the client is still connected, before the
        // kick, ban or close.
        for (const vx_owned_ptr<c_network_peer>& peer : server.peers())
        {
            if (peer->steam_id == 0x1000 + client)
            {
                return peer->peer_id;
            }
        }
        return 0;
    }

    void run(int steps)
    {
        // These steps deliver and admit but make no server tick: no update message is opened and
        // no queued peer removed. 400 steps move the clock by 4000.
        for (int step = 0; step < steps; ++step)
        {
            pump();
            admit_handshakes();
        }
    }

    // The player-disconnected messages a client has received.
    static std::vector<std::uint16_t> departures(client_process& client)
    {
        std::vector<std::uint16_t> ids;
        // The ids come in order of arrival. Nothing is taken out of the list, so a second call
        // returns the same ids again.
        for (const auto* message : messages_of<c_network_message_server_to_client_player_disconnected>(
                 client.session.local_client()->incoming))
        {
            ids.push_back(message->peer_id);
            EXPECT_EQ(message->reason, peer_left_reason);
        }
        return ids;
    }

    // Declared first and so destroyed last: the server's endpoint, its api's clock and every
    // client refer to it.
    lossy_p2p_network net{11, lossy_pipe_settings{}};
    lossy_p2p_endpoint& server_endpoint = net.add_endpoint(session_test_server_id);
    vx_network_api server_api{server_endpoint, [this] { return net.now(); }, host_settings{},
                              e_network_thread::manual};
    c_server_config config;
    captured_log log;
    c_network_session server{config, log};
    std::vector<std::unique_ptr<client_process>> clients;
    vx_fair_mutex file_lock;
};

TEST_F(SessionOverTransport, JoinedClientsCarryTheirHandshakeNames)
{
    EXPECT_EQ(server.find_peer(peer_id_of(0))->name(), "One");
    EXPECT_EQ(server.find_peer(peer_id_of(2))->name(), "Three");
    // The handshake step gives only the name and the join, so the client still counts itself as
    // connecting although the server already lists it as joined.
    EXPECT_EQ(clients[1]->session.state(), e_session_state::connecting);
    EXPECT_EQ(server.find_peer(0)->name(), "Server");
}

TEST_F(SessionOverTransport, KickedClientGetsItsNoticeBeforeItsDisconnect)
{
    const std::uint16_t kicked = peer_id_of(1);
    // The id is fetched before the tick because the tick removes the peer; right after it the
    // connection can no longer be found.
    server_tick([&] { server.kick_peer(kicked); });
    EXPECT_EQ(server.find_connection(kicked), nullptr);
    // The first copy of every datagram of this pass is lost; the block must be sent again.
    server_endpoint.set_muted(true);
    // The api is updated directly instead of through pump, so that the clock stands still and no
    // client runs while the endpoint is muted.
    server_api.update();
    server_endpoint.set_muted(false);
    run(400);

    client_process& two = *clients[1];
    ASSERT_TRUE(two.disconnected);
    // This is the copy made at the disconnect. An empty list here would mean that the disconnect
    // had overtaken the block sent again.
    EXPECT_EQ(two.lines_at_disconnect, std::vector<std::string>{"[Server]: Kicked Two"});
    EXPECT_EQ(two.session.state(), e_session_state::failed);
    EXPECT_EQ(two.session.connect_error(), "Disconnected from server");
    for (const std::uint32_t other : {0u, 2u})
    {
        client_process& client = *clients[other];
        EXPECT_FALSE(client.disconnected);
        // The kick is announced to everyone, so the clients that stay hold the same line as the
        // one that left, and in addition one departure with its id.
        EXPECT_EQ(chat_lines(client.session.local_client()->incoming),
                  std::vector<std::string>{"[Server]: Kicked Two"});
        EXPECT_EQ(departures(client), std::vector<std::uint16_t>{kicked});
    }
    EXPECT_EQ(server_api.owned_host_count(), 1u);
}

TEST_F(SessionOverTransport, BanDeliversItsNoticeAndAdminChangesPersist)
{
    const std::uint16_t banned = peer_id_of(2);
    const std::uint16_t promoted = peer_id_of(0);
    server_tick(
        [&]
        {
            // Both changes fall into one tick. The banned peer is removed only after the action,
            // so its last block also carries the admin line that follows its own ban.
            server.ban_peer(file_lock, banned);
            server.add_admin(file_lock, promoted);
        });
    run(400);

    client_process& three = *clients[2];
    ASSERT_TRUE(three.disconnected);
    EXPECT_EQ(three.lines_at_disconnect,
              (std::vector<std::string>{"[Server]: [Server] Banned Three", "[Server]: Admin One"}));
    client_process& one = *clients[0];
    EXPECT_EQ(departures(one), std::vector<std::uint16_t>{banned});
    EXPECT_EQ(server.find_peer(promoted)->admin_flag, 1);

    c_server_config saved;
    // Read into a fresh configuration, so the lists below can only come from the stored file and
    // not from the server's memory. They hold the clients' 0x1000-based ids, not the peer ids of
    // this session.
    ASSERT_EQ(load_server_config(saved, file_lock, log), e_server_config_load_result::ok);
    EXPECT_EQ(std::vector<std::uint64_t>(saved.blacklist.begin(), saved.blacklist.end()),
              std::vector<std::uint64_t>{0x1002});
    EXPECT_EQ(std::vector<std::uint64_t>(saved.admins.begin(), saved.admins.end()),
              std::vector<std::uint64_t>{0x1000});
}

TEST_F(SessionOverTransport, LostConnectionIsAnnouncedToTheOthers)
{
    const std::uint16_t leaving = peer_id_of(0);
    clients[0]->session.close_session();
    // The empty tick is needed because queued peers are removed in server_tick and not in pump.
    // The loop ends once the connection is gone, or after 400 steps.
    for (int step = 0; step < 400 && server.find_connection(leaving) != nullptr; ++step)
    {
        pump();
        server_tick([] {});
    }
    EXPECT_EQ(server.find_connection(leaving), nullptr);
    // The announcement has only just been sent when the loop ends; these steps give it time to
    // reach the other clients.
    run(50);
    EXPECT_EQ(departures(*clients[1]), std::vector<std::uint16_t>{leaving});
}

} // namespace
