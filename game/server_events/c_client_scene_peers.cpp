/*
 * Presents a client's player list to the scene through the peer interface. find_peer_alt hands out
 * one small view per peer id, and each view looks its player up in the session again at every
 * call. Nothing here keeps a player pointer, so a player who leaves cannot leave a dangling one
 * behind.
 */
#include "game/server_events/c_client_scene_peers.h"

#include "net/messages/network_messages.h"

#include <stdexcept>

class c_client_scene_peers::view final : public c_scene_peer
{
public:
    view(const c_client_session& session, std::uint16_t peer_id) : m_session(session), m_peer_id(peer_id) {}
    ~view() = default;

    [[nodiscard]] std::uint16_t peer_id() const override { return m_peer_id; }
    [[nodiscard]] const vx_string& name() const override
    {
        // The function returns a reference, so the empty name for a missing player must outlive
        // the call.
        static const vx_string none;
        const c_network_player* player = record();
        return player != nullptr ? player->name() : none;
    }
    // A client verifies no player ids.
    [[nodiscard]] std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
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
        // For a player who has left, the assignment is dropped without a report.
        if (c_network_player* player = record())
            player->character = character;
    }
    [[nodiscard]] bool is_joined() const override { return record() != nullptr; }
    // A client sends no updates.
    [[nodiscard]] bool has_update() const override { return false; }
    void append_update_event(vx_owned_ptr<c_server_to_client_event>) override {}

private:
    // The single lookup behind the view's answers; null once the session no longer lists the id,
    // which callers must check.
    [[nodiscard]] c_network_player* record() const { return m_session.find_player(m_peer_id); }

    const c_client_session& m_session;
    std::uint16_t m_peer_id;
};

c_client_scene_peers::c_client_scene_peers(c_client_session& session) : m_session(session) {}

c_client_scene_peers::~c_client_scene_peers() = default;

c_scene_peer* c_client_scene_peers::find_peer(std::uint16_t)
{
    return nullptr;
}

c_scene_peer* c_client_scene_peers::find_peer_alt(std::uint16_t peer_id)
{
    // Checked before the map is touched, so an unknown id creates no entry, and a departed
    // player's existing view is not handed out again.
    if (m_session.find_player(peer_id) == nullptr)
        return nullptr;
    // Views are made on first use and not erased here. Since the map holds them by pointer, an
    // address given out stays valid while this object lives, even as other ids are added. A player
    // who returns under the same id gets the same view.
    std::unique_ptr<view>& slot = m_views[peer_id];
    if (!slot)
        slot = std::make_unique<view>(m_session, peer_id);
    return slot.get();
}

const c_scene_peer& c_client_scene_peers::peer_at(std::uint32_t) const
{
    throw std::out_of_range("a client's session has no joined peers");
}

c_scene_peer& c_client_scene_peers::peer_at(std::uint32_t)
{
    throw std::out_of_range("a client's session has no joined peers");
}

std::uint16_t c_client_scene_peers::local_peer_id() const
{
    return m_session.local_peer_id();
}

void c_client_scene_peers::set_local_character(c_object_record* record)
{
    // Before the session has a local player there is no place to keep the record, and the call
    // changes nothing.
    if (c_network_player* local = m_session.local_peer())
        local->character = record;
}
