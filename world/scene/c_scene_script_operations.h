#pragma once
// What the world tick hands to the add-on scripts' operations: the oil-spill requests that
// scripts queued into the oil map, and the map's changes of the tick. The game logic implements
// it over its script operations and add-ons.

#include <cstdint>

class c_scene;
struct oil_spill_change;
struct oil_spill_request;

class c_scene_script_operations
{
public:
    // One queued request with its two coordinates; called under the oil map's mutex.
    virtual void handle_oil_request(const oil_spill_request& request, float x, float z, c_scene& scene) = 0;
    // One change of the oil map, after the tick's spread step; called under the oil map's lock.
    virtual void report_oil_spill(const oil_spill_change& /*change*/) {}
    // A vehicle an explosion removed: every add-on's onVehicleDespawn (peer id -1).
    virtual void vehicle_despawned(std::uint32_t /*vehicle_id*/) {}

protected:
    ~c_scene_script_operations() = default;
};
