#pragma once
// What the body tick and the body's damage steps are handed: the services of the world they call
// (network host, oil map (declared with the water records), fire steps) as small interfaces the world
// implements, the door seal record, and the tick's argument bundle.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/vehicle_damage_reports.h"
#include "vehicle/bodies/vehicle_tick_budget.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/geometry/compartment_water_records.h"

#include <cstdint>

class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class c_server_to_client_event_update_door_seal_state;
class vehicle_ocean;
class vehicle_particle_sink;
class vx_physics_constraint;
class vx_physics_scene;

// The session's network host as the body sees it.
class vehicle_body_network_host : public vehicle_peers
{
public:
    // Queues the event for every joined peer.
    virtual void push_to_joined_peers(const c_server_to_client_event_update_door_seal_state& event) = 0;
};

// The body's fire steps, reached through the fire record's owner.
class vehicle_body_fire_steps
{
public:
    virtual ~vehicle_body_fire_steps() = default;
    // The fire tick of the body; appends every component fire reached this tick to `burnt`.
    virtual void tick(c_scene_vehicle_body& body, vx_ring_array<c_scene_vehicle_component_base*>& burnt) = 0;
    // The same within the vehicle's tick budget, going on where the last call stopped; true when
    // the body's fire step ended. Without a spread step, the whole tick.
    virtual bool tick_within(c_scene_vehicle_body& body,
                             vx_ring_array<c_scene_vehicle_component_base*>& burnt,
                             vehicle_tick_budget& /*budget*/)
    {
        tick(body, burnt);
        return true;
    }
    // Starts a fire of the surface kind (0-57) at the voxel.
    virtual void ignite_surface(c_scene_vehicle_body& body, const vx_vec3i& voxel,
                                std::int32_t surface_kind) = 0;
    // The mask of the surface kinds on the compartment walls at the voxel (bit j: kind j).
    [[nodiscard]] virtual std::uint64_t surface_kinds_at(const c_scene_vehicle_body& body,
                                                         const vx_vec3i& voxel) const = 0;
};

// One door of a sealing pair as the other side sees it.
struct vehicle_door_seal_partner
{
    // Null when the door has no partner (or its vehicle left the scene).
    c_scene_vehicle_body* body = nullptr;
    vx_vec3i position;
    vx_vec3i axis_a;
    vx_vec3i axis_b;
};

// A door that can seal against a door of another vehicle.
struct vehicle_door_seal
{
    vehicle_door_seal_partner partner;
    vx_vec3i position;
    vx_vec3i axis_a;
    vx_vec3i axis_b;
    std::int32_t size_a = 0;
    std::int32_t size_b = 0;
    bool misaligned = true;
    bool seal_wanted = false;
    bool sealed = false;
    // Made and destroyed only by the authority; null while unsealed.
    vx_physics_constraint* constraint = nullptr;
    // Sent to clients with each change.
    std::uint32_t seal_value = 0;
};

// The arguments of c_scene_vehicle_body::tick. Every pointer may be null where the caller has no
// such service; the step that needs it is then skipped.
struct particle_strip_hit;

struct vehicle_body_tick_args
{
    vx_physics_scene* physics_scene = nullptr;
    vehicle_ocean* ocean = nullptr;
    vehicle_particle_sink* particles = nullptr;
    vehicle_body_network_host* host = nullptr;
    vehicle_damage_reports* scripts = nullptr;
    vehicle_oil_map* oil_map = nullptr;
    vehicle_body_fire_steps* fires = nullptr;
    // Handed to every post_tick; the tick fills in the body's own fields (physics object, centre
    // of mass, factor, ids, peers).
    c_vehicle_tick_context component_context;
    float body_factor = 1.0f;
    bool vehicle_is_static = false;
    std::uint32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    // Set where something draws: door spray and wake effects run only then.
    bool draws_effects = false;
    // Where the body's jets report hits on vehicle bodies (the container puts out fires there);
    // null: the hits are dropped.
    vx_ring_array<particle_strip_hit>* strip_hits = nullptr;
    // Set by the vehicle tick, which steps the bodies' fires within its budget after the bodies'
    // ticks (c_scene_vehicle_body::step_fires); the body tick leaves them then.
    bool fires_within_budget = false;
};
