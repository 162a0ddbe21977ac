// Admission of handshakes: the checks in their fixed order, the refusals and the reply.

#include "engine/core/text_util.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "server/session/c_network_session.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>

namespace
{

using password_digest = std::array<std::uint8_t, crypto_generichash_BYTES>;

password_digest digest_of(const vx_string& text)
{
    password_digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.c_str()),
                       text.length(), nullptr, 0);
    return digest;
}

bool version_accepted(const vx_string& version)
{
    return version == network_version_text || network_version_text[0] == 'd' ||
           (version.length() > 0 && version.c_str()[0] == 'd');
}

} // namespace

bool c_network_session::password_matches(const vx_string& offered) const
{
    // Digests of equal size, compared in constant time: the time taken tells nothing of the
    // password.
    const password_digest expected = digest_of(password);
    const password_digest given = digest_of(offered);
    return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::uint32_t c_network_session::count_admitted_remote(std::uint64_t except_id) const
{
    return static_cast<std::uint32_t>(std::count_if(m_peers.begin(), m_peers.end(),
                                                    [&](const vx_owned_ptr<c_network_peer>& peer)
                                                    {
                                                        return peer->host_flag == 0 &&
                                                               peer->local_flag == 0 &&
                                                               peer->state != e_peer_state::pending &&
                                                               peer->steam_id != except_id;
                                                    }));
}

void c_network_session::refuse(c_network_peer& peer, std::int32_t reason) noexcept
{
    network_message_list_add_fail_handshake(peer.outgoing, reason);
}

void c_network_session::queue_removal_once(c_network_peer& peer) noexcept
{
    if (!peer.removal_queued && peer.local_flag == 0)
    {
        peer.removal_queued = true;
        queue_removal(peer.peer_id, e_peer_close::after_pending_data);
    }
}

void c_network_session::let_refused_go(c_network_peer& peer) noexcept
{
    if (peer.local_flag != 0)
    {
        return;
    }
    if (peer.refusals >= refusals_per_connection)
    {
        // Enough tries on one connection: its last refusal goes out as its last block.
        queue_removal_once(peer);
        return;
    }
    // The refusal leaves with the tick's sends, followed by the disconnect that lets the connection
    // go once the client has acknowledged it: the player always reads why.
    peer.refusal_sent = true;
}

void c_network_session::log_refusal(const c_network_peer& peer, std::string_view name, std::int32_t reason)
{
    (void)m_refusal_log.write("refusal", "Player " + quoted_for_console(make_player_name(name).view()) +
                                             " refused as peer " + std::to_string(peer.peer_id) + " from " +
                                             peer.address + " (id " + std::to_string(peer.steam_id) +
                                             "): " + handshake_refusal_text(reason));
}

bool c_network_session::admit_handshake(c_network_peer& peer,
                                        const c_network_message_client_to_server_handshake& handshake,
                                        const c_handshake_world& world) noexcept
{
    const bool local = peer.local_flag != 0;
    // Reason 0 is a refusal too (no password): nullopt is "nothing refused".
    std::optional<std::int32_t> refusal;
    // Ban entries refuse once each.
    std::uint32_t refusal_count = 1;
    if (!local)
    {
        if (!version_accepted(handshake.version))
        {
            refusal = refusal_version;
        }
        // Only admitted connections hold a slot: refused and idle ones never fill the server. A
        // player back from a new connection takes the place of its old one (below), so that one
        // is not counted.
        else if (count_admitted_remote(peer.steam_id) + 1 > maximum_players)
        {
            refusal = refusal_full;
        }
        else if (!is_dedicated_server() && peer.peer_id >= 2)
        {
            refusal = refusal_not_open;
        }
        else if (!m_config.whitelist.empty() && !m_config.whitelist.contains(peer.steam_id))
        {
            refusal = refusal_not_whitelisted;
        }
        else if (const auto bans = static_cast<std::uint32_t>(
                     std::count(m_config.blacklist.begin(), m_config.blacklist.end(), peer.steam_id));
                 bans != 0)
        {
            refusal = refusal_banned;
            refusal_count = bans;
        }
    }

    // The password, ticket and account checks run on every authority.
    if (!refusal && !password.is_empty())
    {
        if (handshake.password.is_empty())
        {
            refusal = refusal_password_missing;
        }
        else if (!password_matches(handshake.password))
        {
            refusal = refusal_password_wrong;
        }
    }
    // The ticket proves the id before anything may touch another peer holding it.
    if (!refusal && !local)
    {
        if (m_auth_sessions.begin_auth_session(handshake.auth_ticket.view(), peer.steam_id, peer.host_token,
                                               peer.client_token, peer.peer_id) != e_auth_result::ok)
        {
            refusal = refusal_ticket;
        }
        else
        {
            peer.player_id_verified = true;
            if (m_host)
            {
                m_host->verify_peer(peer.peer_id);
            }
        }
    }
    if (!refusal)
    {
        // The ticket proved the newcomer holds the key: a player back from a new connection (the
        // transport lets one through only once the old connection has gone quiet) takes the place
        // of the old one.
        for (const vx_owned_ptr<c_network_peer>& other : m_peers)
        {
            if (other.get() != &peer && other->local_flag == 0 && other->state != e_peer_state::pending &&
                other->steam_id == peer.steam_id)
            {
                queue_removal(other->peer_id, e_peer_close::at_once);
            }
        }
    }

    if (refusal)
    {
        for (std::uint32_t i = 0; i < refusal_count; ++i)
        {
            refuse(peer, *refusal);
        }
        log_refusal(peer, handshake.name.view(), *refusal);
        ++peer.refusals;
        let_refused_go(peer);
        return false;
    }

    // The settings block grows to what is written; nothing larger is reserved.
    vx_archive archive(e_archive_mode::binary, true);
    serialise_join_settings(archive, game_settings_get());
    auto reply = vx_make_owned<c_network_message_server_to_client_handshake>();
    reply->seed = world.seed;
    reply->peer_id = peer.peer_id;
    reply->game_data_value = world.game_data_value;
    reply->max_players = static_cast<std::int32_t>(maximum_players);
    if (!archive.copy_output(reply->settings))
    {
        // An incomplete block would leave the client with wrong settings: refuse instead.
        refuse(peer, -1);
        ++peer.refusals;
        return false;
    }
    peer.outgoing.push_back(std::move(reply));
    // An earlier refusal in this tick no longer lets the connection go.
    peer.refusal_sent = false;
    peer.state = e_peer_state::loading;
    peer.host_flag = peer.local_flag;
    peer.set_name(handshake.name.view());
    peer.pending_since_ms.reset();
    if (local)
    {
        peer.admin_flag = 1;
        peer.authorised_flag = 1;
        peer.steam_id = 0;
    }
    else if (m_host)
    {
        m_host->admit_peer(peer.peer_id);
    }
    return true;
}
