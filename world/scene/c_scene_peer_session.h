#pragma once
// What the world container needs of the network session: binding players to their characters
// and appending the world's events to the peers' updates of the tick. The session implements it
// over its peer table; the world never reaches the peers otherwise.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "net/messages/c_server_to_client_event.h"
#include "world/tiles/c_tile_peer.h"

#include <cstdint>
#include <optional>

class c_object_record;
class c_peer_sent_state;

// One peer of the session.
class c_scene_peer
{
public:
    [[nodiscard]] virtual std::uint16_t peer_id() const = 0;
    [[nodiscard]] virtual const vx_string& name() const = 0;
    // The 64-bit player id that the handshake verified and stored on the peer; none when the
    // handshake verified no id. Never an id taken from a message.
    [[nodiscard]] virtual std::optional<std::uint64_t> verified_player_id() const = 0;
    [[nodiscard]] virtual bool is_connected() const = 0;
    // Set for the server's own local client.
    [[nodiscard]] virtual bool is_host() const = 0;
    // The peer's character record; null before it has one.
    [[nodiscard]] virtual c_object_record* character() const = 0;
    virtual void set_character(c_object_record* record) = 0;

    // The peer has finished joining and takes part in the world.
    [[nodiscard]] virtual bool is_joined() const = 0;
    // The peer has an update message this tick, into which the world's events go.
    [[nodiscard]] virtual bool has_update() const = 0;
    // Appends the event to the peer's update of this tick. Only called while has_update() holds.
    virtual void append_update_event(vx_owned_ptr<c_server_to_client_event> event) = 0;
    // The session's world position of the peer in this tick; streaming measures from it.
    [[nodiscard]] virtual vx_vec3d streaming_position() const = 0;
    // What the session remembers of what it sent the peer; null for a peer without that memory.
    [[nodiscard]] virtual c_peer_sent_state* sent_state() { return nullptr; }
    // The peer's tile (tiles of 1000 m): the cell the tile activity step assigned it.
    [[nodiscard]] vx_vec2i tile_cell() const { return tile_fields().cell; }
    // The tile fields the activity step keeps. A peer without storage for them gives its
    // streaming position rounded to tiles ((0, 0) for a position that is not finite) with the
    // refresh flag set, and drops what is set.
    [[nodiscard]] virtual tile_peer_fields tile_fields() const;
    virtual void set_tile_fields(const tile_peer_fields& fields) { (void)fields; }

protected:
    ~c_scene_peer() = default;
};

// The session's two peer lists and its local peer.
class c_scene_peer_session
{
public:
    // The first peer with the id in the first list (the host's peers), or null.
    [[nodiscard]] virtual c_scene_peer* find_peer(std::uint16_t peer_id) = 0;
    // The same over the second list (the players a client knows of).
    [[nodiscard]] virtual c_scene_peer* find_peer_alt(std::uint16_t peer_id) = 0;
    // The first list by index.
    [[nodiscard]] virtual std::uint32_t peer_count() const = 0;
    [[nodiscard]] virtual const c_scene_peer& peer_at(std::uint32_t index) const = 0;
    [[nodiscard]] virtual c_scene_peer& peer_at(std::uint32_t index) = 0;
    // The peer id of this process's own client.
    [[nodiscard]] virtual std::uint16_t local_peer_id() const = 0;
    // Keeps the record as the local player's character.
    virtual void set_local_character(c_object_record* record) = 0;

protected:
    ~c_scene_peer_session() = default;
};

// The character record of the peer with the id in the session's first list, or null.
[[nodiscard]] c_object_record* find_peer_character(c_scene_peer_session& session, std::uint16_t peer_id);
// The same over the second list.
[[nodiscard]] c_object_record* find_peer_character_alt(c_scene_peer_session& session, std::uint16_t peer_id);

// Calls `visit` with every joined peer that has an update this tick, the local peer 0 included.
template <typename Visit>
void for_each_peer(c_scene_peer_session& session, Visit&& visit)
{
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        c_scene_peer& peer = session.peer_at(i);
        if (peer.is_joined() && peer.has_update())
            visit(peer);
    }
}

// The same for every remote peer: peer 0, the server's own client, already holds what the world
// simulated and is left out.
template <typename Visit>
void for_each_remote_peer(c_scene_peer_session& session, Visit&& visit)
{
    for_each_peer(session,
                  [&](c_scene_peer& peer)
                  {
                      if (peer.peer_id() != 0)
                          visit(peer);
                  });
}

// A new event of `Kind`, filled by `fill`, appended to the update of every peer (peer 0
// included), or of every remote peer.
template <typename Kind, typename Fill>
void announce_to_every_peer(c_scene_peer_session& session, Fill&& fill)
{
    for_each_peer(session,
                  [&](c_scene_peer& peer)
                  {
                      vx_owned_ptr<Kind> event = vx_make_owned<Kind>();
                      fill(*event);
                      peer.append_update_event(std::move(event));
                  });
}

template <typename Kind, typename Fill>
void announce_to_remote_peers(c_scene_peer_session& session, Fill&& fill)
{
    for_each_remote_peer(session,
                         [&](c_scene_peer& peer)
                         {
                             vx_owned_ptr<Kind> event = vx_make_owned<Kind>();
                             fill(*event);
                             peer.append_update_event(std::move(event));
                         });
}
