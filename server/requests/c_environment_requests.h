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
class c_client_to_server_request_clear_fow;
class c_client_to_server_request_set_weather_stepping;
class c_client_to_server_request_set_time_of_day_stepping;
class c_client_to_server_request_set_wind_direction_stepping;
class c_client_to_server_request_spawn_meteor;
class c_client_to_server_request_spawn_volcanic_eruption;
class c_client_to_server_request_spawn_emp;
class c_client_to_server_request_strike_lightning;
class c_client_to_server_request_set_daylight_hours;
class c_client_to_server_request_clear_radiation;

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

    // 41, 42, 48 and 72: relayed to every joined peer, the sender and peer 0 included. Each peer
    // applies the stepping events through its logic's overrides.
    static void clear_fow(c_client_request_handler& handler, c_network_peer& sender,
                          const c_client_to_server_request_clear_fow& request);
    static void set_weather_stepping(c_client_request_handler& handler, c_network_peer& sender,
                                     const c_client_to_server_request_set_weather_stepping& request);
    static void set_time_of_day_stepping(c_client_request_handler& handler, c_network_peer& sender,
                                         const c_client_to_server_request_set_time_of_day_stepping& request);
    static void
    set_wind_direction_stepping(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_set_wind_direction_stepping& request);
    // 61: a main meteor falling on the position and 10 x magnitude fragments around it (the
    // magnitude clamped to 0..1), each fragment's size and speed drawn afresh for every peer. A
    // position or magnitude that is not finite drops it; it costs meteor_request_cost relays.
    static void spawn_meteor(c_client_request_handler& handler, c_network_peer& sender,
                             const c_client_to_server_request_spawn_meteor& request);
    static constexpr std::uint32_t meteor_request_cost = 11;
    // 62: the volcano nearest to the position erupts when its tile exists and simulates: the
    // add-ons' onVolcano at the volcano, then event 112 with its tile to every peer. Otherwise
    // nothing.
    static void spawn_volcanic_eruption(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_spawn_volcanic_eruption& request);
    // 63: event 113 with the checked values: a position and radii that are finite, the radii
    // clamped to 0..emp_max_radius and the strength to emp_max_strength.
    static void spawn_emp(c_client_request_handler& handler, c_network_peer& sender,
                          const c_client_to_server_request_spawn_emp& request);
    static constexpr float emp_max_radius = 10000.0f;
    static constexpr std::uint32_t emp_max_strength = 1000000;
    // 65: the lightning countdown set to 0; the weather's lightning step strikes when it can.
    static void strike_lightning(c_client_request_handler& handler, c_network_peer& sender,
                                 const c_client_to_server_request_strike_lightning& request);
    // 73: event 136 to every joined peer when sunrise and sunset are finite, within
    // 0.01..0.99 and in order, and the day lasts 1..1440 minutes; otherwise dropped with a line.
    static void set_daylight_hours(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_set_daylight_hours& request);
    // 94: the world's radiation emptied, then event 155 to every joined peer.
    static void clear_radiation(c_client_request_handler& handler, c_network_peer& sender,
                                const c_client_to_server_request_clear_radiation& request);
    // Any of these (and 40, 47, 59, 60, 71) from a sender without the creative right: one
    // rate-limited line naming the sender and the request.
    static void refuse_creative(c_client_request_handler& handler, c_network_peer& sender,
                                c_client_to_server_request& request);
};
