#pragma once
// What the world container needs of the network session to bind players to their characters.
// The session implements it over its peer table; the world never reaches the peers otherwise.

#include "engine/core/vx_string.h"

#include <cstdint>
#include <optional>

class c_object_record;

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
