#pragma once
// c_drill_rod_requests: the drill-rod requests, all from the server's own client (peer 0; the
// request table refuses them from anyone else with a line each).
//   104 fills an oil rig's rod storage: a one-segment rod at the rack, told to the players with
//       its snapshot and event 172 mode 0 (the server's own client takes it for the rack);
//   102 welds rod B onto rod A: B's joints move to A, A grows by B's length and moves half of
//       it towards B, B goes;
//   103 cuts a rod in two: the joints past the cut move to a new rod of the split length.
// The authority applies the joint changes itself; the players hear them (never the server's own
// client). Lengths must be those of the rods, and a weld never makes a rod above segments_max.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"

#include <cstdint>
#include <string_view>
#include <vector>

class c_network_peer;
class c_object_record;
class c_network_session;
class c_scene;
class c_scene_vehicle_body;
class c_scene_vehicle_component_oil_rig;

class c_drill_rod_requests
{
public:
    // The longest rod a weld makes: the most segments a rod's live body is sized for.
    static constexpr std::int32_t segments_max = 64;

    c_drill_rod_requests(c_network_session& session, c_scene& scene);

    // The rack of a ready vehicle, holding no rod and with none lying at its storage points.
    void spawn_rod_storage(const c_network_peer& sender,
                           const c_client_to_server_request_spawn_drill_rod_storage& request);
    void weld(const c_network_peer& sender, const c_client_to_server_request_weld_drill_rods& request);
    void unweld(const c_network_peer& sender, const c_client_to_server_request_unweld_drill_rods& request);

    [[nodiscard]] std::uint64_t dropped() const { return m_dropped; }
    [[nodiscard]] std::uint64_t rods_made() const { return m_rods_made; }

private:
    void drop(const c_network_peer& sender, std::string_view request, std::string_view reason);
    // A type-73 record, not removed, with a live body; else null.
    [[nodiscard]] c_object_record* usable_rod(std::uint32_t id) const;
    // The rod's joints in use, last first, each let go (event 172 mode 2 to the players, applied
    // here); `moved` gets copies.
    void release_joints(c_object_record& rod, std::vector<drill_rod_vehicle_constraint>& moved);
    // The rod's new transform on its record, live object and body; its string's ends for its
    // length; the rigs holding it rebuild their joints. Then the players hear it.
    void place_rod(c_object_record& rod, const vx_mat4d& transform);
    // The joints taken by the rod (event 172 mode 1 to the players, applied here).
    void take_joints(c_object_record& rod, const std::vector<drill_rod_vehicle_constraint>& moved);
    void push_snapshot(c_object_record& rod, bool added);
    void push_transform(const c_object_record& rod);
    // Whether a string lies with its ends at the rack's two storage points.
    [[nodiscard]] bool rod_at_storage(const c_scene_vehicle_body& body,
                                      c_scene_vehicle_component_oil_rig& rig) const;

    c_network_session& m_session;
    c_scene& m_scene;
    rate_limited_log m_log;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_rods_made = 0;
    std::vector<drill_rod_vehicle_constraint> m_moved;
};
