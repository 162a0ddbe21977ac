// The adapters through which the server process and the world container reach the session.

#include "server/session/c_scene_peer_session_adapter.h"
#include "server/session/c_session_hooks_adapter.h"
#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

namespace
{

using SceneSessionView = HostedSession;

} // namespace

// Walks the hooks through one server's life in tick order: limits, host, start, events, sends,
// close. The counters are read back after each step.
TEST(SessionHooks, TickCallsDriveThePeerTableAndPublishTheCounters)
{
    lossy_p2p_network net{5, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(session_test_server_id);
    vx_network_api api{endpoint, [&net] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    captured_log log;
    c_session_hooks_adapter hooks(config, log);
    hooks.set_limits(12, vx_string("pw"));
    hooks.reset_host(api);
    hooks.start_server_session();
    // The server's own record already counts as a peer before anyone connects.
    EXPECT_EQ(hooks.peer_count(), 1u);
    EXPECT_EQ(hooks.session().maximum_players, 12u);

    c_network_session& session = hooks.session();
    c_network_peer& peer = session.add_peer(1, 0x1111);
    session.add_joined(peer);
    // One call moves the network tick to 1, and the joined peer now counts beside the server's own
    // record.
    hooks.take_transport_events();
    EXPECT_EQ(hooks.network_tick(), 1u);
    EXPECT_EQ(hooks.peer_count(), 2u);

    // Gives the peer something to send, so the byte counter has a reason to move.
    network_message_list_add_fail_handshake(peer.outgoing, 1);
    hooks.send_peer_messages();
    EXPECT_GT(hooks.bytes_out(), 0u);
    const std::uint32_t out = hooks.bytes_out();

    session.queue_removal(1, e_peer_close::at_once);
    hooks.send_peer_messages();
    EXPECT_EQ(hooks.peer_count(), 1u) << "the removal step runs before the sends";
    // With the peer gone nothing is sent, and the counter keeps its earlier value instead of
    // falling back to zero.
    EXPECT_EQ(hooks.bytes_out(), out);

    hooks.close_session();
    // Closing drops the server's own record too, and the session lets go of its host while the
    // session object itself stays usable.
    EXPECT_EQ(hooks.peer_count(), 0u);
    EXPECT_FALSE(session.host());
}

TEST_F(SceneSessionView, JoinedPeersAreTheFirstListAndPlayersTheSecond)
{
    // Built before anyone joins, so the lookups below depend on it following the session's later
    // changes.
    c_scene_peer_session_adapter view(session);
    c_network_peer& ann = join(1, 0x1111, "Ann");
    connect(2, 0x2222);
    session.add_player(7, "Cy", false, false, false);

    ASSERT_NE(view.find_peer(1), nullptr);
    EXPECT_EQ(view.find_peer(2), nullptr) << "pending peers are not in the world";
    EXPECT_EQ(view.find_peer(1)->name(), "Ann");
    // Both lookups must return the same view object, not merely an equal one, because callers hold
    // on to the pointer.
    EXPECT_EQ(view.find_peer(1), &view.peer_at(0));
    EXPECT_EQ(view.peer_count(), 1u);
    ASSERT_NE(view.find_peer_alt(7), nullptr);
    EXPECT_EQ(view.find_peer_alt(1), nullptr);

    // The account id stays hidden until the peer is marked verified, although the session has
    // known it since the connect.
    EXPECT_FALSE(view.find_peer(1)->verified_player_id().has_value());
    ann.player_id_verified = true;
    EXPECT_EQ(view.find_peer(1)->verified_player_id(), std::optional<std::uint64_t>{0x1111});

    int storage = 0;
    c_scene_peer* peer = view.find_peer(1);
    // Setting the character through the view must write to the session's own peer record.
    peer->set_character(fake_character(storage));
    EXPECT_EQ(ann.character, fake_character(storage));

    EXPECT_FALSE(peer->has_update());
    // Announcements go into the update opened for the tick, so one must be open first. The sender
    // was left empty, hence the line ": hi".
    open_updates();
    ASSERT_TRUE(peer->has_update());
    announce_to_every_peer<c_server_to_client_event_chat_message>(view,
                                                                  [](auto& chat) { chat.message = "hi"; });
    EXPECT_EQ(chat_lines(ann.outgoing), std::vector<std::string>{": hi"});

    // A view outlives its peer and then reads as gone.
    session.remove_peer(1, peer_left_reason, e_peer_close::at_once);
    // Only the view is used from here on; the ann reference named the record that was just
    // removed.
    EXPECT_FALSE(peer->is_connected());
    EXPECT_EQ(peer->character(), nullptr);
    EXPECT_EQ(view.find_peer(1), nullptr);
}

TEST_F(SceneSessionView, LocalCharacterGoesToTheServersOwnRecord)
{
    c_scene_peer_session_adapter view(session);
    int storage = 0;
    view.set_local_character(fake_character(storage));
    // Connection 0 is the record the server holds for itself, present since the fixture started
    // the session, so no peer has to join first.
    EXPECT_EQ(session.find_connection(0)->character, fake_character(storage));
    EXPECT_EQ(view.local_peer_id(), 0);
}
