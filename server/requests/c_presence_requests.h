#pragma once
// c_presence_requests: what a client reports of its player that the authority keeps in the
// sender's peer record: where the character stands (45), its animation (46), its network
// statistics (50), whether its map is open (67), and whether the player sleeps (49), from which
// the game state's all-asleep flag follows. The server tick broadcasts transforms, animations and
// statistics; only a change of the all-asleep flag is sent at once.

#include <cstddef>
#include <cstdint>

class c_client_request_handler;
class c_network_peer;
class c_client_to_server_request_set_authoritative_transform;
class c_client_to_server_request_set_animation_state;
class c_client_to_server_request_set_sleep;
class c_client_to_server_request_set_net_stats;
class c_client_to_server_request_set_map_state;

// The largest speed level and locomotion mode an animation state may carry.
inline constexpr std::int16_t animation_speed_level_max = 3;
inline constexpr std::int16_t animation_locomotion_mode_max = 13;

// Indexes in c_network_peer::request_flags after the waiting-to-spawn flag.
inline constexpr std::size_t asleep_flag = 2;
inline constexpr std::size_t map_open_flag = 3;
// Indexes in c_network_player::network_statistics of what a client reports, and of its lag.
inline constexpr std::size_t statistic_update_rate = 0;
inline constexpr std::size_t statistic_pending_updates = 1;
inline constexpr std::size_t statistic_client_value = 2;
inline constexpr std::size_t statistic_lag = 4;

class c_presence_requests
{
public:
    // 45: only from a joined sender with a character, and only with finite positions.
    static void
    set_authoritative_transform(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_set_authoritative_transform& request);
    // 46: a speed level of 0-3 and a locomotion mode of 0-13, else refused (one rate-limited line)
    // and the last good state kept.
    static void set_animation_state(c_client_request_handler& handler, c_network_peer& sender,
                                    const c_client_to_server_request_set_animation_state& request);
    // 49: the sender's asleep flag, then the rule: every joined peer but peer 0 asleep. Every peer
    // hears the flag only when it changes.
    static void set_sleep(c_client_request_handler& handler, c_network_peer& sender,
                          const c_client_to_server_request_set_sleep& request);
    // 50: the reported values and the lag, the session's network tick minus the client's
    // (32-bit, wrapping).
    static void set_net_stats(c_client_request_handler& handler, c_network_peer& sender,
                              const c_client_to_server_request_set_net_stats& request);
    // 67: the map-open flag (kept on the server's own peer), then every add-on's onToggleMap.
    static void set_map_state(c_client_request_handler& handler, c_network_peer& sender,
                              const c_client_to_server_request_set_map_state& request);
};
