/*
 * Presents session peers to the world through small view objects that hold a list and a peer id
 * rather than a record pointer. Lookups on the adapter check that the peer exists, then return the
 * cached view for that list and id. Each call on a view searches the session again, which is what
 * lets the world keep a view after the player has gone. Built over a client's session, the host
 * pointer is null: the joined list reads as empty and only player lookups find anyone.
 */
#include "server/session/c_scene_peer_session_adapter.h"

#include "net/messages/network_messages.h"

// One peer as seen through one of the two lists. Reads give neutral values when the record is
// gone, and writes then do nothing.
class c_scene_peer_session_adapter::view final : public c_scene_peer
{
public:
    view(const c_client_session& session, const c_network_session* host, e_list list, std::uint16_t peer_id)
        : m_session(session), m_host(host), m_list(list), m_peer_id(peer_id)
    {
    }
    ~view() = default;

    [[nodiscard]] std::uint16_t peer_id() const override { return m_peer_id; }
    [[nodiscard]] const vx_string& name() const override
    {
        // The name is returned by reference, so the missing-player case needs a string that
        // outlives the call.
        static const vx_string none;
        const c_network_player* player = record();
        return player != nullptr ? player->name() : none;
    }
    [[nodiscard]] std::optional<std::uint64_t> verified_player_id() const override
    {
        // Only the joined list carries the verification flag. A view from the player list gives no
        // id, even for a peer that is also joined.
        if (m_list != e_list::joined)
        {
            return std::nullopt;
        }
        const c_network_peer* peer = find_joined();
        if (peer == nullptr || !peer->player_id_verified)
        {
            return std::nullopt;
        }
        return peer->steam_id;
    }
    [[nodiscard]] bool is_connected() const override { return record() != nullptr; }
    [[nodiscard]] bool is_host() const override
    {
        const c_network_player* player = record();
        return player != nullptr && player->host_flag != 0;
    }
    [[nodiscard]] vx_vec3d streaming_position() const override
    {
        const c_network_player* player = record();
        return player != nullptr ? player->world_position : vx_vec3d{};
    }
    [[nodiscard]] c_object_record* character() const override
    {
        const c_network_player* player = record();
        return player != nullptr ? player->character : nullptr;
    }
    void set_character(c_object_record* character) override
    {
        if (c_network_player* player = record())
        {
            player->character = character;
        }
    }

    // Null for a view from the player list and for a peer that has left, so callers must check it.
    [[nodiscard]] c_peer_sent_state* sent_state() override { return joined_peer(); }

    [[nodiscard]] bool is_joined() const override { return record() != nullptr; }
    [[nodiscard]] bool has_update() const override
    {
        const c_network_peer* peer = joined_peer();
        return peer != nullptr && peer->update_message != nullptr;
    }
    // Without an open update the event is destroyed here, not kept for a later tick. Callers for
    // whom that matters can ask has_update() first.
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        c_network_peer* peer = joined_peer();
        if (peer != nullptr && peer->update_message != nullptr)
        {
            peer->update_message->events.push_back(std::move(event));
        }
    }

    // The cell and the first two request flags (tile refresh, waiting to spawn) of the record.
    [[nodiscard]] tile_peer_fields tile_fields() const override
    {
        const c_network_peer* peer = joined_peer();
        if (peer == nullptr)
            return c_scene_peer::tile_fields();
        return {{peer->tile_x, peer->tile_z}, peer->request_flags[0] != 0, peer->request_flags[1] != 0};
    }
    // Only the first two request flags are written; any others keep their values.
    void set_tile_fields(const tile_peer_fields& fields) override
    {
        if (c_network_peer* peer = joined_peer())
        {
            peer->tile_x = fields.cell.x;
            peer->tile_z = fields.cell.y;
            peer->request_flags[0] = fields.refresh ? 1 : 0;
            peer->request_flags[1] = fields.ready_to_spawn ? 1 : 0;
        }
    }

private:
    // The gate for everything that only a joined peer has: updates, tile fields and sent state. A
    // view from the player list gets null here, whatever the peer's state.
    [[nodiscard]] c_network_peer* joined_peer() const
    {
        return m_list == e_list::joined ? find_joined() : nullptr;
    }
    // Picks the source by list: joined views read the host's peer record, the others the session's
    // player record. Both are used as a player, so name, position and character work alike for
    // either.
    [[nodiscard]] c_network_player* record() const
    {
        return m_list == e_list::joined ? static_cast<c_network_player*>(find_joined())
                                        : m_session.find_player(m_peer_id);
    }

    // Joined peers are the host's; a client's session has none.
    [[nodiscard]] c_network_peer* find_joined() const
    {
        return m_host != nullptr ? m_host->find_peer(m_peer_id) : nullptr;
    }

    // The session must outlive the view, which keeps only a reference to it.
    const c_client_session& m_session;
    const c_network_session* m_host;
    e_list m_list;
    std::uint16_t m_peer_id;
};

c_scene_peer_session_adapter::c_scene_peer_session_adapter(c_network_session& session)
    : m_session(session), m_host(&session)
{
}

c_scene_peer_session_adapter::c_scene_peer_session_adapter(c_client_session& session)
    : m_session(session), m_host(nullptr)
{
}

const vx_ring_array<c_network_peer*>& c_scene_peer_session_adapter::joined() const
{
    // Returned by reference when there is no host, so it has to be static. peer_count() is then 0.
    static const vx_ring_array<c_network_peer*> none;
    return m_host != nullptr ? m_host->joined() : none;
}

c_scene_peer_session_adapter::~c_scene_peer_session_adapter() = default;

c_scene_peer_session_adapter::view& c_scene_peer_session_adapter::view_of(e_list list,
                                                                          std::uint16_t peer_id) const
{
    // The list sits above the 16 bits of the peer id, so the two can't collide: peer 5 is key 5 in
    // the joined list and 65541 (65536 + 5) in the player list.
    const std::uint32_t key = (static_cast<std::uint32_t>(list) << 16) | peer_id;
    // A first request for a key creates an empty slot, filled below. The views are held by pointer
    // and never erased, so a returned reference stays valid as the map grows. A peer id used again
    // gets the same view, which then shows the new holder.
    std::unique_ptr<view>& slot = m_views[key];
    if (!slot)
    {
        slot = std::make_unique<view>(m_session, m_host, list, peer_id);
    }
    return *slot;
}

c_scene_peer* c_scene_peer_session_adapter::find_peer(std::uint16_t peer_id)
{
    // Existence is checked before the view is made, so unknown ids add no entries to the map.
    return m_host != nullptr && m_host->find_peer(peer_id) != nullptr ? &view_of(e_list::joined, peer_id)
                                                                      : nullptr;
}

c_scene_peer* c_scene_peer_session_adapter::find_peer_alt(std::uint16_t peer_id)
{
    return m_session.find_player(peer_id) != nullptr ? &view_of(e_list::players, peer_id) : nullptr;
}

std::uint32_t c_scene_peer_session_adapter::peer_count() const
{
    return joined().size();
}

const c_scene_peer& c_scene_peer_session_adapter::peer_at(std::uint32_t index) const
{
    // The index is used only to read the peer id. The view follows that peer, not the position,
    // when the joined list changes later. The index must be below peer_count().
    return view_of(e_list::joined, joined().at(index)->peer_id);
}

c_scene_peer& c_scene_peer_session_adapter::peer_at(std::uint32_t index)
{
    return view_of(e_list::joined, joined().at(index)->peer_id);
}

std::uint16_t c_scene_peer_session_adapter::local_peer_id() const
{
    return m_session.local_peer_id();
}

void c_scene_peer_session_adapter::set_local_character(c_object_record* record)
{
    // Ignored while the session has no local peer, so the character has to be set again once there
    // is one.
    if (c_network_player* local = m_session.local_peer())
    {
        local->character = record;
    }
}
