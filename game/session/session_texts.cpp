/*
 * Maps three separate sets of reason codes to fixed English texts, one switch each, and keeps no
 * state. The sets overlap in value, so a code must go to the function of its own set: 3 means a
 * full server to handshake_refusal_text but bad network conditions to disconnect_text. Each switch
 * has a default, so no result is null, and the pointers refer to string literals that callers must
 * not free.
 */
#include "game/session/session_texts.h"

#include "net/transport/transport_events.h"

const char* connect_error_text(std::uint32_t reason)
{
    switch (reason)
    {
    case client_reason_no_accept:
        return "Failed to connect to server.\n\n- Make sure Marlinvale is not being blocked by your PC's "
               "firewall, "
               "or the host's firewall\n- Check that you and the host are both connected to Steam and are "
               "not "
               "in offline mode\n- You may also try forwarding the Steam P2P ports (UDP 3478, 4379, 4380) on "
               "the host's PC (check online for instructions on how to forward ports for your specific "
               "router)";
    case client_reason_timed_out:
        return "Network timeout";
    case client_reason_server_disconnected:
        return "Disconnected from server";
    default:
        return "An unknown error occured";
    }
}

const char* handshake_refusal_text(std::int32_t reason)
{
    switch (reason)
    {
    // A missing password (0) and a wrong one (1) share one text.
    case refusal_password_missing:
    case refusal_password_wrong:
        return "Invalid password";
    case refusal_version:
        return "Incompatible game version";
    case refusal_full:
        return "Server is full";
    case refusal_not_open:
        return "Server is not open to multiplayer";
    case refusal_not_whitelisted:
        return "You are not whitelisted on this server";
    case refusal_banned:
        return "You are banned from this server";
    case refusal_account_connected:
        return "Server already has your account connected - please retry";
    default:
        return "An unknown error occured";
    }
}

const char* disconnect_text(std::uint32_t reason)
{
    switch (reason)
    {
    case peer_network_conditions_reason:
        return "You were disconnected due to adverse network conditions.";
    case peer_auth_failed_reason:
        return "You were disconnected due to steam failing to authorize. Please restart Steam.";
    // peer_left_reason (0) and unlisted values get this plain text.
    default:
        return "You were disconnected.";
    }
}
