#pragma once
// c_drill_rod_requests: the drill-rod requests, all from the server's own client (peer 0; the
// request table refuses them from anyone else with a line each).
//   104 fills an oil rig's rod storage: a one-segment rod at the rack, told to the players with
//       its snapshot and event 172 mode 0 (the server's own client takes it for the rack);
//   102 and 103 (weld and cut) change strings; they are dropped, with a line, until that work is
//       built.

#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"

#include <cstdint>
#include <string_view>

class c_network_peer;
class c_network_session;
class c_scene;
class c_scene_vehicle_body;
class c_scene_vehicle_component_oil_rig;

class c_drill_rod_requests
{
public:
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
    // Whether a string lies with its ends at the rack's two storage points.
    [[nodiscard]] bool rod_at_storage(const c_scene_vehicle_body& body,
                                      c_scene_vehicle_component_oil_rig& rig) const;

    c_network_session& m_session;
    c_scene& m_scene;
    rate_limited_log m_log;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_rods_made = 0;
};
