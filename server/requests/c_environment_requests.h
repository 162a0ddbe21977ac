#pragma once
// c_environment_requests: players' requests about the world around them. The time of day: a
// clock set to a given minute and hour (28), the time asked for (29) and a clock set to a
// fraction of the day (47). Rogue waves and whirlpools (56, 57, 58), an admin's only. The server changes its
// own clock only through the events it sends: its own peer 0 applies them like every client.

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
};
