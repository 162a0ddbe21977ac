// The client side of the session and the player list every process keeps.

#include "server/session/tests/session_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A client session that has begun to connect but has not been told that it succeeded. Each test
// feeds transport events to the session by hand, so it decides when the connection exists.
class ClientSession : public ::testing::Test
{
protected:
    // The password and identity are set before connecting because the handshake queued on the
    // connected event carries both. The line break in the name is there on purpose: the handshake
    // must carry plain "Ann".
    void SetUp() override
    {
        identity.generate();
        session.password = "secret";
        session.set_client_identity("Ann\n", &identity);
        session.connect_to_server(api, session_test_server_id);
    }

    void TearDown() override { session.close_session(); }

    // The tokens are fixed so that a test can verify the ticket against the same two numbers, or
    // against one that differs.
    client_transport_event connected()
    {
        client_transport_event event;
        event.kind = e_client_event::connected;
        event.server_id = session_test_server_id;
        event.host_token = 0x1234;
        event.client_token = 0x5678;
        return event;
    }

    // Declaration order matters from here on: the endpoint belongs to net, api refers to both, and
    // session keeps to config and log. Members are destroyed in reverse, so session goes first
    // while the others still exist.
    lossy_p2p_network net{3, lossy_pipe_settings{}};
    lossy_p2p_endpoint& endpoint = net.add_endpoint(0x2001);
    vx_network_api api{endpoint, [this] { return net.now(); }, host_settings{}, e_network_thread::manual};
    c_server_config config;
    captured_log log;
    auth_identity identity;
    c_network_session session{config, log};
};

using PlayerList = ClientSession;

TEST_F(ClientSession, ConnectQueuesAHandshakeSignedForThisConnection)
{
    client_transport_event event = connected();
    session.handle_client_event(event);
    EXPECT_EQ(session.state(), e_session_state::connecting);
    ASSERT_NE(session.local_client(), nullptr);
    EXPECT_EQ(session.local_client()->local_connection_flag, 1);
    const auto handshakes =
        messages_of<c_network_message_client_to_server_handshake>(session.local_client()->outgoing);
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0]->name, "Ann");
    EXPECT_EQ(handshakes[0]->password, "secret");
    EXPECT_EQ(handshakes[0]->version, "v1.8.8");
    // The ticket is bound to both tokens: it verifies with 0x1234 and 0x5678, and changing the
    // client token by one to 0x5679 is enough to make it fail.
    EXPECT_EQ(auth_begin_session(handshakes[0]->auth_ticket.view(), identity.id(), 0x1234, 0x5678),
              e_auth_result::ok);
    EXPECT_NE(auth_begin_session(handshakes[0]->auth_ticket.view(), identity.id(), 0x1234, 0x5679),
              e_auth_result::ok);
}

TEST_F(ClientSession, BlocksFromTheServerFillTheIncomingList)
{
    c_network_message_list list;
    network_message_list_add_update(list, 5, 16);
    vx_array<std::uint8_t> block;
    std::vector<std::uint8_t> scratch;
    ASSERT_TRUE(network_message_list_serialise(block, list, scratch));
    // Noted now because the block is moved into the event below.
    const std::uint32_t size = block.size();

    client_transport_event data;
    data.kind = e_client_event::message;
    data.data = std::move(block);
    session.handle_client_event(data);
    EXPECT_EQ(session.bytes_received(), 0u) << "nothing is read before the connection exists";

    client_transport_event event = connected();
    session.handle_client_event(event);
    // The bytes are serialised afresh into the event, so the test does not depend on what the
    // first call left in it.
    ASSERT_TRUE(network_message_list_serialise(data.data, list, scratch));
    session.handle_client_event(data);
    // The update added above is the one message in the block and has kind 8.
    EXPECT_EQ(kinds_of(session.local_client()->incoming), std::vector<std::uint32_t>{8});
    EXPECT_EQ(session.bytes_received(), size);
    EXPECT_EQ(session.local_client()->last_block_received, size);
    EXPECT_EQ(session.state(), e_session_state::active);
}

TEST_F(ClientSession, DisconnectReasonsGiveTheirTexts)
{
    // Reason 77 stands for a number with no text of its own: it falls back to the same text as
    // client_reason_closed.
    const struct
    {
        std::uint32_t reason;
        std::string prefix;
    } cases[] = {
        {client_reason_no_accept,
         "Failed to connect to server.\n\n- Make sure Marlinvale is not being blocked"},
        {client_reason_timed_out, "Network timeout"},
        {client_reason_server_disconnected, "Disconnected from server"},
        {client_reason_closed, "An unknown error occured"},
        {77, "An unknown error occured"},
    };
    for (const auto& c : cases)
    {
        client_transport_event event;
        event.kind = e_client_event::disconnected;
        event.reason = c.reason;
        session.handle_client_event(event);
        EXPECT_EQ(session.state(), e_session_state::failed);
        // Only the start is compared, as the full text may go on with more advice. A text shorter
        // than the prefix simply compares unequal.
        EXPECT_EQ(std::string(session.connect_error().view()).substr(0, c.prefix.size()), c.prefix)
            << c.reason;
    }
    EXPECT_TRUE(std::string(connect_error_text(4)).ends_with("for your specific router)"));
}

TEST_F(ClientSession, ClosingQueuesOneLastBlockWithTheDisconnect)
{
    client_transport_event event = connected();
    session.handle_client_event(event);
    session.flush_local_client();
    // A handle of the test's own keeps the client reachable, since close_session empties the
    // session's handle and the queued commands are read after that.
    vx_network_api::client_handle client = session.client();
    session.close_session();
    EXPECT_FALSE(session.client());
    EXPECT_EQ(session.local_client(), nullptr);

    std::vector<std::vector<std::uint32_t>> blocks;
    bool disconnect_after_blocks = false;
    vx_owned_ptr<client_send_command> command;
    while (client->pop_send_command(command))
    {
        if (command->kind == e_client_command::send)
        {
            EXPECT_EQ(command->sub_channel, 0u);
            blocks.push_back(kinds_of(read_block(command->data)));
        }
        // Overwritten by each command, so it ends up true only if the disconnect is the last one
        // popped. A block queued after it would turn it back to false.
        disconnect_after_blocks = command->kind == e_client_command::disconnect;
    }
    // The first block is the handshake sent by the flush, kind 1. The second is what closing adds,
    // kind 5, in a block of its own.
    EXPECT_EQ(blocks, (std::vector<std::vector<std::uint32_t>>{{1}, {5}}));
    EXPECT_TRUE(disconnect_after_blocks);
}

TEST_F(PlayerList, AddFindAndRemoveByPeerId)
{
    c_network_player& ann = session.add_player(4, "Ann", false, true, true);
    EXPECT_EQ(&session.add_player(4, "Other", false, false, false), &ann)
        << "an existing entry comes back unchanged";
    EXPECT_EQ(ann.name(), "Ann");
    EXPECT_EQ(ann.admin_flag, 1);
    // This name is not kept: the entry is called "Player" instead, so a player cannot appear under
    // it in the list.
    session.add_player(5, "[Server]", false, false, false);
    session.add_player(6, "Cy", true, false, false);
    EXPECT_EQ(session.find_player(5)->name(), "Player");
    session.set_local_peer(session.find_player(4));

    session.remove_player(4);
    EXPECT_EQ(session.find_player(4), nullptr);
    EXPECT_EQ(session.local_peer(), nullptr) << "the local entry goes with its record";
    ASSERT_EQ(session.players().size(), 2u);
    // Removal does not keep the order: the list 4, 5, 6 becomes 6, 5. An index held across a
    // removal may therefore point to another player.
    EXPECT_EQ(session.players().at(0)->peer_id, 6) << "the last entry takes the removed one's place";
    // An id that is not in the list is ignored, and the two entries stay.
    session.remove_player(9);
    EXPECT_EQ(session.players().size(), 2u);
}

} // namespace
