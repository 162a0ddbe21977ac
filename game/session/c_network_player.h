#pragma once
// c_network_player: what every process knows about a player, also the first part of every peer
// record; and the one rule every player name passes before it is stored or shown.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <string_view>

class c_object_record;

// Names are at most this many bytes, cut on a UTF-8 boundary.
inline constexpr std::uint32_t player_name_max_bytes = 64;
// What an empty name, or one posing as the server's notices, becomes.
inline constexpr const char* player_name_fallback = "Player";

// The stored form of a name: control characters (C0, DEL and the UTF-8 encoded C1 range) removed,
// cut to 64 bytes without splitting a UTF-8 sequence; an empty name, or one that reads
// "[Server]" once spaces around it are trimmed (any case), becomes "Player".
[[nodiscard]] vx_string make_player_name(std::string_view text);

// Two u16 and four bytes, as a client reports them: state_a is the speed level, state_b the
// locomotion mode; the flags are crouching, underwater, grounded and carrying.
struct c_player_animation_state
{
    std::uint16_t state_a = 0;
    std::uint16_t state_b = 0;
    std::array<std::uint8_t, 4> flags{};

    friend bool operator==(const c_player_animation_state&, const c_player_animation_state&) = default;
};

// A per-player resource a client attaches when the player is announced; released with the record.
class c_network_player_resource
{
public:
    virtual ~c_network_player_resource() = default;
};

class c_network_player
{
public:
    c_network_player() = default;
    c_network_player(const c_network_player&) = delete;
    c_network_player& operator=(const c_network_player&) = delete;
    virtual ~c_network_player() = default;

    [[nodiscard]] const vx_string& name() const { return m_name; }
    // Stores the name through make_player_name.
    void set_name(std::string_view text) { m_name = make_player_name(text); }

    // Reported position relative to a vehicle body.
    vx_vec3d local_position;
    vx_vec3d reported_world_position;
    // 0: not on a vehicle.
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    // Computed by the server tick every tick.
    vx_vec3d world_position;
    std::uint8_t transform_received = 0;
    // Claims stored so far (request 45); the server's proxy of the character follows each new one.
    std::uint32_t claim_count = 0;
    c_player_animation_state animation_state;
    // A client's own state as last sent to the server.
    c_player_animation_state last_sent_animation_state;
    vx_shared_ptr<c_network_player_resource> shared_resource;
    std::uint16_t peer_id = 0;
    // Not owned; null while the player has none.
    c_object_record* character = nullptr;
    // Set on this process's own player.
    std::uint8_t local_flag = 0;
    // Set for the server's own player.
    std::uint8_t host_flag = 0;
    std::uint8_t admin_flag = 0;
    std::uint8_t authorised_flag = 0;
    // What a client reports, and the lag in network ticks.
    std::array<std::uint32_t, 5> network_statistics{};
    // The round trip the server's statistics report for this player.
    std::uint32_t reported_round_trip = 0;

private:
    vx_string m_name;
};
