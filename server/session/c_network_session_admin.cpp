// Player administration: kick, ban and the four flag changes, acting on a joined player during a
// server tick. Each tells every joined peer through its update of the tick.

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"

namespace
{

// Looks up a peer by id, changes its standing, and tells the joined peers by chat. Kick and ban
// only queue the removal, so the record is still there when its name is read for the notice. The
// four rights changes share change_rights, which runs a small lambda on the target, then saves,
// sends the flags and posts the notice. Admission and the next join read the lists in m_config, so
// those lists, not the peer's flags, carry a right or a ban over a reconnect.
constexpr const char* server_sender_name = "[Server]";

// An id can stand in the list more than once, so the scan runs to the end. After an erase the
// index stays, because the next id has moved into the freed slot: removing 7 from 7, 7, 9 erases
// twice at index 0, then steps over 9.
void remove_every(vx_ring_array<std::uint64_t>& ids, std::uint64_t id)
{
    for (std::uint32_t i = 0; i < ids.size();)
    {
        if (ids.at(i) == id)
        {
            (void)ids.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

} // namespace

c_network_peer* c_network_session::admin_target(std::uint16_t peer_id) const
{
    // Peer 0 is the server's own player.
    return peer_id == 0 ? nullptr : find_peer(peer_id);
}

void c_network_session::notify_joined(std::string_view prefix, const vx_string& name)
{
    vx_string text(prefix);
    text.append(name);
    for_each_joined_update([&](c_server_to_client_event_list& events)
                           { queue_event_chat_message(events, vx_string(server_sender_name), text); });
}

void c_network_session::announce_flags(const c_network_peer& target, bool admin, bool authorised)
{
    for_each_joined_update([&](c_server_to_client_event_list& events)
                           { queue_event_update_peer_data(events, target.peer_id, admin, authorised); });
}

void c_network_session::save_config(vx_fair_mutex& file_lock)
{
    // A failed write is reported by the save itself and keeps the old file.
    (void)save_server_config(m_config, file_lock, m_log);
}

void c_network_session::kick_peer(std::uint16_t peer_id) noexcept
{
    c_network_peer* target = admin_target(peer_id);
    // The config's admin list decides here, not the peer's admin_flag.
    if (target == nullptr || m_config.admins.contains(target->steam_id))
    {
        return;
    }
    queue_removal(peer_id, e_peer_close::after_pending_data);
    notify_joined("Kicked ", target->name());
}

void c_network_session::ban_peer(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept
{
    c_network_peer* target = admin_target(peer_id);
    if (target == nullptr || m_config.admins.contains(target->steam_id))
    {
        return;
    }
    queue_removal(peer_id, e_peer_close::after_pending_data);
    // Added without a search for an earlier entry. Admission sends one refusal for each entry of
    // an id, so two entries mean two refusal messages.
    m_config.blacklist.push_back(target->steam_id);
    save_config(file_lock);
    notify_joined("[Server] Banned ", target->name());
}

// The change must update both the peer and the config lists and return the rights to announce. It
// runs before the save so that the file holds the new lists. For peer 0 or an unknown id it is not
// called and nothing is saved.
template <typename Change>
void c_network_session::change_rights(vx_fair_mutex& file_lock, std::uint16_t peer_id,
                                      std::string_view prefix, Change&& change)
{
    c_network_peer* target = admin_target(peer_id);
    if (target == nullptr)
    {
        return;
    }
    const c_peer_rights rights = change(*target);
    save_config(file_lock);
    announce_flags(*target, rights.admin, rights.authorised);
    notify_joined(prefix, target->name());
}

void c_network_session::add_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept
{
    change_rights(file_lock, peer_id, "Admin ",
                  [this](c_network_peer& target)
                  {
                      target.admin_flag = 1;
                      m_config.add_admin(target.steam_id);
                      return c_peer_rights{true, m_config.is_admin_or_authorized(target.steam_id)};
                  });
}

void c_network_session::remove_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept
{
    change_rights(file_lock, peer_id, "De-Admin ",
                  [this](c_network_peer& target)
                  {
                      target.admin_flag = 0;
                      remove_every(m_config.admins, target.steam_id);
                      return c_peer_rights{false, m_config.is_admin_or_authorized(target.steam_id)};
                  });
}

void c_network_session::add_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept
{
    change_rights(file_lock, peer_id, "Authed ",
                  [this](c_network_peer& target)
                  {
                      target.authorised_flag = 1;
                      // An id that already passes the config's check gets no further entry, so
                      // repeating the command does not grow the list. The flag is set either way.
                      if (!m_config.is_admin_or_authorized(target.steam_id))
                      {
                          m_config.authorized.push_back(target.steam_id);
                      }
                      return c_peer_rights{m_config.admins.contains(target.steam_id), true};
                  });
}

void c_network_session::remove_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id) noexcept
{
    change_rights(file_lock, peer_id, "De-Authed ",
                  [this](c_network_peer& target)
                  {
                      target.authorised_flag = 0;
                      remove_every(m_config.authorized, target.steam_id);
                      return c_peer_rights{m_config.admins.contains(target.steam_id), false};
                  });
}
