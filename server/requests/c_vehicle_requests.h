#pragma once
// c_vehicle_requests: the requests on whole vehicles served here: a vehicle's state to the sender
// who asks for it (39) and the clearing of every player vehicle (31). Each sender is bounded per
// tick by the handler's c_request_budget: four vehicle states (each vehicle once) and one clear.

#include <cstdint>

class c_addon_notifications;
class c_network_peer;
class c_network_session;
class c_request_budget;
class c_scene;

class c_vehicle_requests
{
public:
    c_vehicle_requests(c_scene& scene, c_addon_notifications& addons, c_request_budget& budget);

    // Nothing for a vehicle without a record or not loaded. Otherwise, to the sender only: the
    // initial state as a delta against the bytes stored for the sender (43, only when bytes are
    // stored; the new bytes are stored either way), the compressed physics state (45), and the
    // linked connectors (46); then every body and moving part forgets what it sent the sender.
    void get_vehicle_state(c_network_peer& sender, std::uint32_t vehicle_id);
    // Every player-created vehicle not already being removed: the add-ons' onVehicleDespawn with
    // peer id -1, then its despawn flag. Vehicles not made by players stay.
    void clear_all_vehicles(const c_network_peer& sender);

private:
    c_scene& m_scene;
    c_addon_notifications& m_addons;
    c_request_budget& m_budget;
};
