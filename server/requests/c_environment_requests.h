#pragma once
// c_environment_requests: players' requests about the world around them. The time of day: a
// clock set to a given minute and hour (28), the time asked for (29) and a clock set to a
// fraction of the day (47). Rogue waves and whirlpools (56, 57, 58), an admin's only. The server changes its
// own clock only through the events it sends: its own peer 0 applies them like every client.
// The weather: its overrides (40, 71) and the tornadoes (59, 60).

#include <cstdint>

class c_client_request_handler;
class c_network_peer;
class c_client_to_server_request_set_time_of_day;
class c_client_to_server_request_update_time_of_day;
class c_client_to_server_request_set_time_of_day_percent;
class c_client_to_server_request_spawn_rogue_wave;
class c_client_to_server_request_cancel_rogue_wave;
class c_client_to_server_request_spawn_whirlpool;
class c_client_to_server_request;
class c_client_to_server_request_set_weather_parameters;
class c_client_to_server_request_spawn_tornado;
class c_client_to_server_request_despawn_tornado;
class c_client_to_server_request_set_wind_direction;
class c_client_to_server_request_sync_tree_velocity;

class c_environment_requests
{
public:
    // 28: event 84 with the request's minute and hour to every joined peer, the sender and peer
    // 0 included. A minute above 59 or an hour above 23 drops it with a rate-limited line.
    static void set_time_of_day(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_set_time_of_day& request);
    // 29: event 84 with the world clock's minute and hour to the sender only, at most once per
    // sender and tick.
    static void update_time_of_day(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_update_time_of_day& request);
    // 47: the world clock set to the fraction of the day (clamped to 0..1), then event 84 with
    // its minute and hour to every joined peer. A fraction that is not finite drops it with a
    // rate-limited line.
    static void set_time_of_day_percent(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_set_time_of_day_percent& request);
    // 56 and 58: when the ocean can start an event of the requested magnitude, one starts at the
    // position with the magnitude clamped to 0..1, the add-ons hear onTsunami or onWhirlpool, and
    // every joined peer, peer 0 included, gets event 107 with the record. A position or magnitude
    // that is not finite drops it with a rate-limited line.
    static void spawn_rogue_wave(c_client_request_handler& handler, c_network_peer& sender,
                                 const c_client_to_server_request_spawn_rogue_wave& request);
    static void spawn_whirlpool(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_spawn_whirlpool& request);
    // 57: a running event ends (fades); event 107 to every joined peer only when one was ended.
    static void cancel_rogue_wave(c_client_request_handler& handler, c_network_peer& sender,
                                  const c_client_to_server_request_cancel_rogue_wave& request);
    // 56, 57 and 58 from a sender without the admin right: one rate-limited line.
    static void refuse_ocean_event(c_client_request_handler& handler, c_network_peer& sender,
                                   c_client_to_server_request& request);

    // 40: the weather's override targets (fog `value_b`, rain `value_a`, wind `value_c`, each
    // clamped to 0..1) on the server's weather, then event 87 to every joined remote peer. A
    // value that is not finite drops it with a rate-limited line.
    static void set_weather_parameters(c_client_request_handler& handler, c_network_peer& sender,
                                       const c_client_to_server_request_set_weather_parameters& request);
    // 59: the add-ons hear of it, then event 108 to every joined peer, peer 0 included. A
    // position that is not finite, or a world already holding the most tornadoes, drops it.
    static void spawn_tornado(c_client_request_handler& handler, c_network_peer& sender,
                              const c_client_to_server_request_spawn_tornado& request);
    // 60: event 109 to every joined peer.
    static void despawn_tornado(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_despawn_tornado& request);
    // 71: event 134 to every joined peer; a direction that is not finite drops it.
    static void set_wind_direction(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_set_wind_direction& request);
    // 101: event 169 with the fallen tree's spin to the sender only; an id with no fallen tree
    // answers nothing. At most tree_velocity_answers_per_tick answers a sender and tick.
    static void sync_tree_velocity(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_sync_tree_velocity& request);
};
