#pragma once
// c_scene_vehicle_component_connector: the connector component (type 17): the fields the
// container's coupling search reads and writes, and the link to its partner.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/coupling_pull.h"

class vx_physics_scene;
class vx_physics_scene_object;

class c_scene_vehicle_component_connector : public c_scene_vehicle_component_handle
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_connector* as_connector() override;

    // A slider-track piece (connector type 6): the head piece of its track (not owned), set when
    // the vehicle enters the scene. The head alone keeps the track's extent: start and end in
    // body metres about the centre of mass, the offsets of its ends from the head, its length.
    c_scene_vehicle_component_connector* track_head = nullptr;
    // The connector of another vehicle this one is coupled to (not owned); null when none.
    c_scene_vehicle_component_connector* partner = nullptr;
    vx_vec3 track_start;
    vx_vec3 track_end;
    float track_lower_offset = 0.0f;
    float track_upper_offset = 0.0f;
    float track_length = 0.0f;
    // Ticks a held grab keeps the coupling trying (120 from the grab).
    std::int32_t hold_timer = 0;

    // Links the pair, this connector the master. No constraint, sound or port link yet.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_connector& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset);
    // Unlinks both sides.
    void detach();
    // Until the connector's own tick exists: the engage flag follows the first on/off input and
    // is cleared by any damage.
    void refresh_is_attracting();

    // The connector wants to couple.
    bool is_attracting = false;
    // Set on the connector whose attach ran.
    bool is_master = false;
    float attract_range = 10.0f;
    float join_distance = 0.25f;
    // Written by the coupling search each tick for the connectors it considers.
    vx_vec3d world_anchor;
    // Filled by the coupling search each tick; emptied once read.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;
};
