// Admission of handshakes: the checks in their order, refusals that let the connection go once
// they are sent, a returning player that takes its old connection's place, and the limits on
// connections that never get in.

#include "server/session/tests/intake_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Admission = IntakeSession;

// Which ticket a case presents. The cases hold only this choice because a ticket is signed over
// tokens that exist once the peer has connected, so the test body builds it.
enum class e_ticket
{
    valid,
    empty,
    // Another player's key, signed over this connection.
    foreign,
    // Signed over other tokens.
    other_connection,
    // The valid ticket in lower case: digits of either case read.
    lower_case,
};

struct admission_case
{
    // Becomes part of the test's name, so it must be unique and keep to letters, digits and
    // underscores.
    const char* name;
    const char* version;
    // Empty means that the server asks for no password, and whatever the player typed is then
    // accepted.
    const char* server_password;
    const char* password;
    e_ticket ticket;
    std::vector<std::int32_t> reasons; // empty: admitted
};

class AdmissionOrder : public Admission, public ::testing::WithParamInterface<admission_case>
{
};

// One peer sends one handshake per case. Cases with two faults fix the order of the checks: a bad
// version with a wrong password gives only 2, and a wrong password with an empty ticket gives only
// 1.
TEST_P(AdmissionOrder, RefusesWithTheFirstFailingCheck)
{
    const admission_case& c = GetParam();
    session.password = c.server_password;
    c_network_peer& peer = connect_player(1);
    vx_string ticket;
    switch (c.ticket)
    {
    case e_ticket::valid:
        ticket = ticket_for(peer);
        break;
    case e_ticket::empty:
        break;
    case e_ticket::foreign:
    {
        // A fresh key signs the right tokens, so the key is the only thing wrong with this ticket.
        auth_identity other;
        other.generate();
        ticket = other.make_auth_ticket(peer.host_token, peer.client_token);
        break;
    }
    case e_ticket::other_connection:
        // Here the player's own key signs, and only the host token is off by one.
        ticket = identity_of(peer).make_auth_ticket(peer.host_token + 1, peer.client_token);
        break;
    case e_ticket::lower_case:
    {
        std::string text(ticket_for(peer).view());
        for (char& ch : text)
        {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold.
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        ticket = text.c_str();
        break;
    }
    }
    send_handshake(peer, c.password, ticket, c.version);
    process();

    const bool admitted = was_admitted(peer);
    EXPECT_EQ(refusals_of(peer), c.reasons);
    EXPECT_EQ(admitted, c.reasons.empty());
    // A refusal leaves the peer pending rather than closing it, which is what lets it send another
    // handshake.
    EXPECT_EQ(peer.state, c.reasons.empty() ? e_peer_state::loading : e_peer_state::pending);
    // Verified goes with admission, not with the ticket alone: the wrong-password cases carry a
    // valid ticket and still expect false.
    EXPECT_EQ(peer.player_id_verified, c.reasons.empty());
}

// The version is compared as a whole, so one character more or less gives 2, while "dev-42"
// passes. A missing password gives 0 and a wrong one 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdmissionOrder,
    ::testing::Values(
        admission_case{"version_with_a_character_more", "v1.8.8x", "", "", e_ticket::valid, {2}},
        admission_case{"version_cut_short", "v1.8.", "", "", e_ticket::valid, {2}},
        admission_case{"development_version_passes", "dev-42", "", "", e_ticket::valid, {}},
        admission_case{"empty_password", "v1.8.8", "Harbour", "", e_ticket::valid, {0}},
        admission_case{"password_in_other_case", "v1.8.8", "Harbour", "harbour", e_ticket::valid, {1}},
        admission_case{"right_password", "v1.8.8", "Harbour", "Harbour", e_ticket::valid, {}},
        admission_case{"no_server_password_admits_any", "v1.8.8", "", "anything", e_ticket::valid, {}},
        admission_case{"bad_version_before_password", "v1.7", "Harbour", "wrong", e_ticket::valid, {2}},
        admission_case{"password_before_ticket", "v1.8.8", "Harbour", "wrong", e_ticket::empty, {1}},
        admission_case{"empty_ticket", "v1.8.8", "", "", e_ticket::empty, {9}},
        admission_case{"foreign_ticket", "v1.8.8", "", "", e_ticket::foreign, {9}},
        admission_case{"ticket_of_another_connection", "v1.8.8", "", "", e_ticket::other_connection, {9}},
        admission_case{"lower_case_ticket", "v1.8.8", "", "", e_ticket::lower_case, {9}}),
    [](const ::testing::TestParamInfo<admission_case>& info) { return std::string(info.param.name); });

TEST_F(Admission, ListsRefuseWithTheirReasons)
{
    c_network_peer& outsider = connect_player(1);
    c_network_peer& banned = connect_player(2);
    // The banned player is put on the whitelist as well. Once that list has an entry, those not on
    // it are refused with 5, which would hide the ban this test is after.
    config.whitelist.push_back(banned.steam_id);
    config.blacklist.push_back(banned.steam_id);
    // Entered twice on purpose, to show that the ban check goes on after its first match.
    config.blacklist.push_back(banned.steam_id);
    send_handshake(outsider);
    send_handshake(banned);
    process();
    EXPECT_EQ(refusals_of(outsider), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(refusals_of(banned), (std::vector<std::int32_t>{6, 6})) << "one fail message per ban entry";
}

TEST_F(Admission, OnlyAdmittedConnectionsFillTheServer)
{
    // The server's own peer 0 is already loading in this fixture, yet the single slot is still
    // free for a player.
    session.maximum_players = 1;
    session.password = "Harbour";
    c_network_peer& mistyped = connect_player(1);
    c_network_peer& idle = connect_player(2);
    c_network_peer& next = connect_player(3);
    (void)idle;
    send_handshake(mistyped, "harbour");
    process();
    EXPECT_EQ(refusals_of(mistyped), (std::vector<std::int32_t>{1}));

    send_handshake(next, "Harbour");
    process();
    EXPECT_TRUE(was_admitted(next)) << "a refused or idle connection holds no slot";
    next.outgoing.destroy();

    // The slot is taken now: the retry with the right password finds the server full.
    c_network_peer& retry = connect(4, mistyped.steam_id);
    // The ticket is made for the new connection, since one signed over the first connection's
    // tokens would not verify here.
    send_handshake(retry, "Harbour", ticket_for(retry));
    process();
    // Sharing an id with an older connection does not help: that one was refused and holds no slot
    // to take over, so the limit applies as usual.
    EXPECT_EQ(refusals_of(retry), (std::vector<std::int32_t>{3}));
}

TEST_F(Admission, RefusedConnectionIsLetGoAfterItsRefusalAndMayTryAgainUntilThen)
{
    session.password = "Harbour";
    c_network_peer& peer = connect_player(1);
    send_handshake(peer, "Harbor");
    process();
    // An ordinary refusal does not queue the peer for removal; the disconnect comes with the
    // tick's sends instead.
    EXPECT_TRUE(session.removal_queue().empty()) << "the record stays until the transport frees it";
    ASSERT_EQ(messages_of<c_network_message_server_to_client_fail_handshake>(peer.outgoing).size(), 1u);

    // The tick's sends: the refusal, then the disconnect that waits for it to be acknowledged.
    session.send_peer_messages();
    std::vector<host_send_command> commands = sent();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, e_host_command::send);
    EXPECT_EQ(kinds_of(read_block(commands[0].data)),
              (std::vector<std::uint32_t>{c_network_message_server_to_client_fail_handshake::kind_id}));
    EXPECT_EQ(commands[1].kind, e_host_command::disconnect);
    EXPECT_EQ(commands[1].peer_id, 1);
    // Without this flag the disconnect could overtake the refusal, and the player would never
    // learn the reason.
    EXPECT_TRUE(commands[1].after_pending_data);

    // A second handshake before the transport lets it go is judged like the first.
    send_handshake(peer, "Harbour");
    process();
    EXPECT_TRUE(was_admitted(peer));
    session.send_peer_messages();
    commands = sent();
    ASSERT_FALSE(commands.empty());
    // The admission also withdraws the wish to disconnect, otherwise this tick's sends would drop
    // a player who has just been let in.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const host_send_command& c) { return c.kind == e_host_command::disconnect; }),
              0);
}

// Both handshakes are handled before anything is sent. The later admission must cancel the
// disconnect that the earlier refusal asked for.
TEST_F(Admission, ARefusalAndAnAdmissionInOneTickLeaveTheConnectionOpen)
{
    session.password = "Harbour";
    c_network_peer& peer = connect_player(1);
    send_handshake(peer, "Harbor");
    send_handshake(peer, "Harbour");
    process();
    EXPECT_TRUE(was_admitted(peer));
    session.send_peer_messages();
    for (const host_send_command& command : sent())
    {
        EXPECT_NE(command.kind, e_host_command::disconnect);
    }
}

TEST_F(Admission, TooManyRefusalsOnOneConnectionLetItGo)
{
    session.password = "Harbour";
    c_network_peer& peer = connect_player(1);
    // The queue is checked before each attempt, so it must stay empty through
    // refusals_per_connection - 1 refusals and fill on the last one. Nothing is sent in between,
    // which leaves the count as the sole cause.
    for (std::uint32_t i = 0; i < refusals_per_connection; ++i)
    {
        EXPECT_TRUE(session.removal_queue().empty()) << i;
        send_handshake(peer, "Harbor");
        process();
    }
    ASSERT_EQ(session.removal_queue().size(), 1u);
    EXPECT_EQ(session.removal_queue().at(0).close, e_peer_close::after_pending_data)
        << "the refusal goes first";
    // The password is right this time, so only the pending removal can keep the peer out.
    send_handshake(peer, "Harbour");
    process();
    EXPECT_FALSE(was_admitted(peer)) << "a connection on its way out is not examined";
}

TEST_F(Admission, ReturningPlayerTakesThePlaceOfItsOldConnection)
{
    // One slot, held by the player's old connection (its game crashed, no disconnect came).
    session.maximum_players = 1;
    c_network_peer& old = connect_player(1);
    send_handshake(old);
    process();
    ASSERT_TRUE(was_admitted(old));
    // Admission alone leaves the peer loading; this makes it a joined player, the state a crashed
    // game would leave behind.
    session.add_joined(old);
    old.outgoing.destroy();

    // Back from a new connection with its key: not "full", admitted, and the old one goes.
    c_network_peer& newcomer = connect(2, old.steam_id);
    // Same player id, but signed over the new connection's tokens. That proof of the key is what
    // allows it to displace the old connection.
    send_handshake(newcomer, "", ticket_for(newcomer));
    process();
    EXPECT_TRUE(refusals_of(newcomer).empty());
    EXPECT_EQ(newcomer.state, e_peer_state::loading);
    // The old connection is only queued at this point. It stays findable until remove_departed
    // runs.
    ASSERT_EQ(session.removal_queue().size(), 1u);
    EXPECT_EQ(session.removal_queue().at(0).peer_id, 1);
    session.remove_departed({}, addons);
    EXPECT_EQ(session.find_connection(1), nullptr) << "the old session goes in the same tick";
    EXPECT_EQ(addons.leaves, (std::vector<std::uint16_t>{1}));
    // The address is compared too: removing another peer must not move the records that references
    // point to.
    EXPECT_EQ(session.find_connection(2), &newcomer);

    // Another player still finds the server full.
    c_network_peer& other = connect_player(3);
    send_handshake(other);
    process();
    // The slot passed to the newcomer and was not freed, so the limit of one still holds.
    EXPECT_EQ(refusals_of(other), (std::vector<std::int32_t>{3}));
}

TEST_F(Admission, ClaimOnAJoinedPlayersIdWithoutItsKeyLeavesThatPlayerAlone)
{
    c_network_peer& old = connect_player(1);
    session.add_joined(old);
    // The id is visible to every joiner; the key is not. A ticket over another connection's
    // tokens does not verify for this one.
    c_network_peer& impostor = connect(2, old.steam_id);
    // The right key over the wrong tokens: this is the old connection's ticket used again on
    // another connection.
    send_handshake(impostor, "", ticket_for(old));
    process();
    EXPECT_EQ(refusals_of(impostor), (std::vector<std::int32_t>{9}));
    session.remove_departed({}, addons);
    // The refusal must not queue the joined player, so this first removal pass finds nothing to
    // do.
    EXPECT_EQ(session.find_connection(1), &old);
    EXPECT_TRUE(addons.leaves.empty());
    // The transport lets the impostor's connection go once its refusal is acknowledged.
    host_transport_event gone;
    gone.kind = e_host_event::disconnected;
    gone.peer_id = 2;
    // The disconnect event names connection 2, and removal goes by that number. Going by player id
    // would take the joined player along, as both share one.
    session.handle_host_event(gone);
    session.remove_departed({}, addons);
    EXPECT_EQ(session.find_connection(1), &old);
    EXPECT_EQ(addons.leaves, (std::vector<std::uint16_t>{2})) << "only the impostor goes";
}

// Two connections with the same player id each get an auth session, so the sessions cannot be
// keyed by the id alone.
TEST_F(Admission, AuthSessionsBelongToTheirConnection)
{
    c_network_peer& first = connect_player(1);
    c_network_peer& second = connect(2, first.steam_id);
    send_handshake(first);
    send_handshake(second, "", ticket_for(second));
    process();
    ASSERT_EQ(session.auth_sessions().count(), 2u);
    // Removing one connection ends its own session only.
    session.remove_peer(2, peer_left_reason);
    EXPECT_EQ(session.auth_sessions().count(), 1u);
    // Still active through the first connection's session. Ending sessions by id would have closed
    // both.
    EXPECT_TRUE(session.auth_sessions().is_active(first.steam_id));
}

// The fixture has already added peer 0, and no handshake is sent for it here. It has player id 0
// and opens no auth session, as there is no ticket to verify.
TEST_F(Admission, ServerPeerIsAdmittedAsAdminWithoutTicket)
{
    const c_network_peer& server = *session.find_connection(0);
    EXPECT_EQ(server.state, e_peer_state::loading);
    EXPECT_EQ(server.host_flag, 1);
    EXPECT_EQ(server.admin_flag, 1);
    EXPECT_EQ(server.authorised_flag, 1);
    EXPECT_EQ(server.steam_id, 0u);
    EXPECT_EQ(server.name(), "Server");
    EXPECT_EQ(session.auth_sessions().count(), 0u);
}

TEST_F(Admission, ReplyCarriesTheWorldAndTheSettings)
{
    // Changes the settings shared by the whole process, which is why the test resets them at its
    // end.
    game_settings_get().day_night_length = 45;
    c_network_peer& peer = connect_player(5);
    send_handshake(peer);
    process();
    const auto replies = messages_of<c_network_message_server_to_client_handshake>(peer.outgoing);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->seed, 1234);
    EXPECT_EQ(replies[0]->peer_id, 5);
    EXPECT_EQ(replies[0]->game_data_value, 7);
    EXPECT_EQ(replies[0]->max_players, static_cast<std::int32_t>(session.maximum_players));

    c_game_settings read;
    // The false opens the archive for reading; serialise_join_settings then fills read from the
    // reply's bytes.
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(replies[0]->settings));
    serialise_join_settings(archive, read);
    EXPECT_EQ(read.day_night_length, 45u);
    EXPECT_EQ(read.seasonal_flags, game_settings_get().seasonal_flags);
    // Nothing may be left over: remaining bytes would mean that the reader and the writer disagree
    // about the layout.
    EXPECT_EQ(archive.get_stream()->bytes_left(), 0u);
    game_settings_reset_for_tests();
}

TEST_F(Admission, ConnectionsThatNeverGetInAreLetGo)
{
    c_network_peer& silent = connect_player(1);
    c_network_peer& stubborn = connect_player(2);
    // The first pass starts the clock for both peers at 1000. One millisecond before the limit
    // they are still kept, and at exactly 1000 + pending_connection_limit_ms they are let go.
    process(1000);
    process(1000 + pending_connection_limit_ms - 1);
    EXPECT_TRUE(session.removal_queue().empty());
    // The refused attempts must not restart that clock, or a peer could hold its connection by
    // retrying. Three are few enough to stay below refusals_per_connection, so the time limit
    // alone is tested.
    for (std::uint32_t attempt = 0; attempt < 3; ++attempt)
    {
        send_handshake(stubborn, "", vx_string());
        process(1000 + pending_connection_limit_ms - 1);
        EXPECT_TRUE(session.removal_queue().empty()) << "refused: let go by the transport";
    }
    process(1000 + pending_connection_limit_ms);
    // One entry for each peer, although the second has been refused three times as well.
    EXPECT_EQ(session.removal_queue().size(), 2u) << "each queued once";
    (void)silent;
    session.remove_departed({}, addons);
    EXPECT_EQ(session.find_connection(1), nullptr);
    EXPECT_EQ(session.find_connection(2), nullptr);
}

} // namespace
