#pragma once
// The reasons both roles of the session know, and the texts a client shows for them: a refused
// handshake, a failed or lost connection, a disconnect the server announced.

#include <cstdint>

// Why a player left, as player-disconnected messages carry it.
enum : std::uint32_t
{
    peer_left_reason = 0,
    peer_network_conditions_reason = 3,
    peer_auth_failed_reason = 4,
};

// Fail reasons of a refused handshake.
enum : std::int32_t
{
    refusal_password_missing = 0,
    refusal_password_wrong = 1,
    refusal_version = 2,
    refusal_full = 3,
    refusal_not_open = 4,
    refusal_not_whitelisted = 5,
    refusal_banned = 6,
    refusal_account_connected = 8,
    refusal_ticket = 9,
};

// The text a client shows after its connection failed or was lost with this transport reason.
[[nodiscard]] const char* connect_error_text(std::uint32_t reason);

// What a client shows for a refusal with this reason.
[[nodiscard]] const char* handshake_refusal_text(std::int32_t reason);

// What a client shows when the server disconnected its own player with this reason.
[[nodiscard]] const char* disconnect_text(std::uint32_t reason);
