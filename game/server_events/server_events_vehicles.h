#pragma once
// The parts of the vehicle events that stand on their own: the body motion of event 126 and the
// references the logic drops when a vehicle leaves (event 42).

#include "net/messages/c_client_to_server_request.h"

#include <cstdint>

class c_game_logic;
class c_scene_vehicle;
class c_server_to_client_event_set_vehicle_body_motion_state;
class rate_limited_log;
template <typename T>
class vx_ring_array;
struct body_sync_state;

// Index of the element whose transform the relative modes are taken against.
inline constexpr std::uint32_t vehicle_motion_main_body = 0;

// The sub-bodies of a vehicle: the moving parts of every body, in body order, then the order the
// components report them.
void vehicle_collect_sub_bodies(const c_scene_vehicle& vehicle, vx_ring_array<body_sync_state*>& parts);

// Sets every body's and sub-body's target from the event. The list must hold one element for each
// body and sub-body, and every element a finite transform; otherwise nothing changes, one line goes
// to `log` (rate-limited per vehicle) and the result is false.
bool vehicle_apply_body_motion(c_scene_vehicle& vehicle,
                               const c_server_to_client_event_set_vehicle_body_motion_state& event,
                               rate_limited_log* log);

// Request 39 for a vehicle whose load finished on a client.
void queue_request_get_vehicle_state(c_client_to_server_request_queue& queue, std::uint32_t vehicle_id);

// What the logic holds of a leaving vehicle: the hovered component and the two held buttons are
// cleared; true when the open keypad belongs to it (the caller hides the keypad).
bool vehicle_release_logic_references(c_game_logic& logic, std::uint32_t vehicle_id);
