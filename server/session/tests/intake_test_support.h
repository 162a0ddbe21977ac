/*
 * Sets up the state that intake tests start from: a hosted session whose peer 0 has passed its
 * handshake before the test body runs. A test connects a player, queues a handshake on that peer's
 * incoming list and calls process(), which hands the session the fixture's rings, world and add-on
 * recorder. Replies are then read from the peer's outgoing list, and add-on calls from the
 * recorder. A queued message has no effect until process() runs, and replies stay in the outgoing
 * list until something empties it.
 */
#pragma once
// Test support for handshakes and intake: a dedicated-server session whose peer 0 is admitted,
// players with their own key pairs, and readers of what a peer was sent.

#include "net/messages/network_roles.h"
#include "net/transport/auth_identity.h"
#include "server/session/tests/session_test_support.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

// Records the add-on calls.
class recording_addons final : public c_addon_notifications
{
public:
    void playlists_on_player_join(const c_addon_player& player) override { joins.push_back(player.peer_id); }
    void playlists_on_player_leave(const c_addon_player& player) override
    {
        leaves.push_back(player.peer_id);
    }
    void playlists_on_chat_message(std::uint16_t peer_id, const vx_string& name,
                                   const vx_string& text) override
    {
        chats.push_back(std::to_string(peer_id) + " " + std::string(name.view()) + ": " +
                        std::string(text.view()));
    }
    void playlists_on_custom_command(const vx_string& text, std::span<const std::string_view> tokens,
                                     std::uint16_t peer_id, bool admin, bool authorised) override
    {
        // A flag shows in the text when it is set: peer 3, admin but not authorised, sending
        // "?give fuel" as two tokens gives "3 admin '?give fuel' [?give] [fuel]".
        std::string call = std::to_string(peer_id) + (admin ? " admin" : "") + (authorised ? " auth" : "") +
                           " '" + std::string(text.view()) + "'";
        for (std::string_view token : tokens)
        {
            call += " [" + std::string(token) + "]";
        }
        commands.push_back(call);
    }
    void playlists_on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d& position,
                                    std::int32_t cost) override
    {
        // std::to_string prints six decimals, so an expected line reads "12 3
        // 1.000000,2.000000,3.000000 50".
        spawns.push_back(std::to_string(vehicle_id) + " " + std::to_string(peer_id) + " " +
                         std::to_string(position.x) + "," + std::to_string(position.y) + "," +
                         std::to_string(position.z) + " " + std::to_string(cost));
    }

    void playlists_on_button_press(std::uint32_t vehicle_id, std::uint16_t peer_id, const vx_string& name,
                                   bool pressed) override
    {
        presses.push_back({vehicle_id, peer_id, std::string(name.view()), pressed});
    }

    struct button_press
    {
        std::uint32_t vehicle_id = 0;
        std::uint16_t peer_id = 0;
        std::string name;
        bool pressed = false;
    };
    std::vector<button_press> presses;
    std::vector<std::uint16_t> joins;
    std::vector<std::uint16_t> leaves;
    // "peer name: text" per chat line; "peer [admin] [auth] 'text' [token]..." per custom command.
    std::vector<std::string> chats;
    std::vector<std::string> commands;
    // "id peer x,y,z cost" per vehicle spawn.
    std::vector<std::string> spawns;
};

class IntakeSession : public HostedSession
{
protected:
    void SetUp() override
    {
        // The roles live outside the fixture, so leftovers of an earlier test are cleared first,
        // and the new roles stand before the base set-up runs.
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        HostedSession::SetUp();
        // Peer 0's own handshake, as the first tick takes it.
        process();
        session.find_connection(0)->outgoing.destroy();
    }

    void TearDown() override
    {
        HostedSession::TearDown();
        network_roles_reset_for_tests();
    }

    // A connection from a player with a fresh key pair.
    c_network_peer& connect_player(std::uint16_t peer_id)
    {
        // Held by pointer, so a reference from identity_of stays valid when the vector grows.
        auto identity = std::make_unique<auth_identity>();
        identity->generate();
        c_network_peer& peer = connect(peer_id, identity->id());
        identities.push_back(std::move(identity));
        return peer;
    }
    // Matches on the steam id. A peer that matches none gets the first identity, so at least one
    // player must have been connected before this is called.
    [[nodiscard]] const auth_identity& identity_of(const c_network_peer& peer) const
    {
        for (const auto& identity : identities)
        {
            if (identity->id() == peer.steam_id)
            {
                return *identity;
            }
        }
        return *identities.front();
    }
    [[nodiscard]] vx_string ticket_for(const c_network_peer& peer) const
    {
        // The ticket is built from the two tokens this connection holds now, so it belongs to this
        // peer and must be made after connecting.
        return identity_of(peer).make_auth_ticket(peer.host_token, peer.client_token);
    }

    // Queues the message without processing it. The defaults make a handshake of the server's own
    // version, so a test passes in just the part it wants to be wrong.
    void send_handshake(c_network_peer& peer, const char* password, const vx_string& ticket,
                        const char* version = network_version_text, const char* name = "Diver")
    {
        auto handshake = vx_make_owned<c_network_message_client_to_server_handshake>();
        handshake->name = name;
        handshake->version = version;
        handshake->password = password;
        handshake->auth_ticket = ticket;
        peer.incoming.push_back(std::move(handshake));
    }
    void send_handshake(c_network_peer& peer, const char* password = "")
    {
        send_handshake(peer, password, ticket_for(peer));
    }

    void process(std::uint32_t now_ms = 0) { session.process_peer_messages(rings, world, addons, now_ms); }

    // The fail reasons the peer was sent, in order; the outgoing list is emptied.
    std::vector<std::int32_t> refusals_of(c_network_peer& peer)
    {
        // The reasons are copied out before the list that owns the messages is destroyed. Other
        // kinds of message in the list are dropped with them.
        std::vector<std::int32_t> reasons;
        for (const auto* fail : messages_of<c_network_message_server_to_client_fail_handshake>(peer.outgoing))
        {
            reasons.push_back(fail->reason);
        }
        peer.outgoing.destroy();
        return reasons;
    }
    // Looks for the handshake reply still in the outgoing list, so ask before refusals_of or a
    // destroy() empties it.
    [[nodiscard]] static bool was_admitted(const c_network_peer& peer)
    {
        return !messages_of<c_network_message_server_to_client_handshake>(peer.outgoing).empty();
    }

    std::vector<std::unique_ptr<auth_identity>> identities;
    c_game_message_rings rings;
    c_handshake_world world{1234, 7};
    recording_addons addons;
};
