#pragma once
// What the tile activity step needs of the network session's peers and of the awake vehicles. The
// session implements it over its peer table; the tiles never reach the peers otherwise.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

// The tile fields a peer keeps for the activity step.
struct tile_peer_fields
{
    // The cell the peer was last assigned to.
    vx_vec2i cell;
    // Set: the next activity step treats the peer as having left its cell (set at creation).
    bool refresh = true;
    // Set by the peer's wish to spawn: the next activity step tells it that it may.
    bool ready_to_spawn = false;
};

class c_tile_peer
{
public:
    [[nodiscard]] virtual std::uint16_t peer_id() const = 0;
    // Set only for the server's own local client.
    [[nodiscard]] virtual bool is_host() const = 0;
    // Joined (state 2).
    [[nodiscard]] virtual bool is_joined() const = 0;
    [[nodiscard]] virtual bool has_character() const = 0;
    // The peer's last reported world position.
    [[nodiscard]] virtual vx_vec3d world_position() const = 0;
    [[nodiscard]] virtual tile_peer_fields tile_fields() const = 0;
    virtual void set_tile_fields(const tile_peer_fields& fields) = 0;
    // Appends the event to the peer's events of this tick.
    virtual void send(vx_owned_ptr<c_server_to_client_event> event) = 0;

protected:
    ~c_tile_peer() = default;
};

class c_tile_peer_list
{
public:
    [[nodiscard]] virtual std::uint32_t peer_count() = 0;
    [[nodiscard]] virtual c_tile_peer& peer_at(std::uint32_t index) = 0;
    // The first peer with the id, or null.
    [[nodiscard]] virtual c_tile_peer* find_peer(std::uint16_t peer_id) = 0;

protected:
    ~c_tile_peer_list() = default;
};

// The activity step's ready-to-spawn reply: when the peer's flag is set, the peer is sent
// event 9 (notify_ready_to_spawn) and the flag is cleared. True when it was sent.
bool tile_reply_ready_to_spawn(c_tile_peer& peer);

// A vehicle that keeps the world awake: in the world, with a body and a no-sleep component.
struct tile_awake_vehicle
{
    double x = 0.0;
    double z = 0.0;
    // The vehicle record's tile cell; written when the vehicle leaves it.
    vx_vec2i* cell = nullptr;
    // Seen for the first time: its cell is taken and its block activated wherever it is.
    bool refresh = false;
};
