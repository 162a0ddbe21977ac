#pragma once
// What a vehicle entering or leaving the scene is joined to: the physics scene, the container's
// cross-vehicle lists, the scene's ladder and radio link lists, the world layers, the ropes, the
// outgoing request queue and the ambient temperature. Null members are parts this process has
// not got (a test, or a seam whose owner has not landed); their steps are left out.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"
#include "vehicle/components/vehicle_request_queue.h"
#include "vehicle/scene/c_scene_ropes_base.h"
#include "vehicle/scene/vehicle_transponder_layers.h"

#include <cstdint>
#include <memory>

class c_client_to_server_request;
class c_scene_vehicle;
class c_scene_vehicle_component_base;
class vx_log_output;
class vx_physics_scene;
struct ladder_segment;
struct vehicle_body_load_data;
struct link_endpoint;

using vehicle_component_list = vx_ring_array<c_scene_vehicle_component_base*>;

// The vehicle container's lists of components that couple across vehicles; the lists and their
// entries are not owned. A null list is left alone.
struct vehicle_container_lists
{
    vehicle_component_list* connectors = nullptr;
    vehicle_component_list* belt_weapons = nullptr;
    vehicle_component_list* docking_doors = nullptr;
    vehicle_component_list* nuclear_components = nullptr;
};

// The ambient temperature at a world position, from the sea and the weather.
class vehicle_ambient_temperature
{
public:
    virtual ~vehicle_ambient_temperature() = default;
    [[nodiscard]] virtual float temperature_at(const vx_vec3d& position) const = 0;
};

class vehicle_body_render_seam;

struct vehicle_scene_links
{
    vx_physics_scene* physics = nullptr;
    // This process is the authority (the server), not a client.
    bool is_authority = true;
    // The world record's "is_first_spawn".
    bool is_first_spawn = false;
    vehicle_container_lists container_lists;
    vx_ring_array<ladder_segment*>* ladders = nullptr;
    vx_ring_array<link_endpoint*>* radio_links = nullptr;
    vehicle_transponder_layers* layers = nullptr;
    c_scene_ropes_base* ropes = nullptr;
    // The client's render resources (ropes, the components' own); null on the server.
    c_resource_manager_deferred* resources = nullptr;
    // The graphics setting "Monitor Quality" handed to the components' render resources.
    std::int32_t monitor_quality = 2;
    vehicle_request_queue* requests = nullptr;
    const vehicle_ambient_temperature* ambient = nullptr;
    // The world's drill-rod strings; a client re-links the rigs their entries name.
    vehicle_drill_rod_strings* drill_rods = nullptr;
    // What the load's body build prepared, one record per body in body order; attach moves each
    // body's hulls into its physics object and drops the record. A body without a record (null
    // list, or none left) has its collision pieces collected again.
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>>* body_builds = nullptr;
    // Where a body that cannot enter the physics scene is reported; null for nowhere.
    vx_log_output* log = nullptr;
    // The bodies' drawing seam for the attach (a client's chunk upload, kept by each body for its
    // later rebuilds); null on the server.
    vehicle_body_render_seam* render_seam = nullptr;
};
