#pragma once
// Shared by the body tick and damage tests: one-voxel definitions, placing components, a box hull
// of blocks around one compartment, and recording stand-ins of the services the body calls.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_damage_reports.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/testing/component_of_type.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <memory>
#include <mutex>
#include <vector>

// A definition of one solid voxel at the origin.
inline c_component_definition one_voxel_definition(std::int32_t type)
{
    c_component_definition definition;
    definition.type = type;
    definition.mass = 1.0f;
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    return definition;
}

// A component of the type at the cell, owned by the body; null when the cell is taken.
inline c_scene_vehicle_component_base* place_component(c_scene_vehicle_body& body, std::uint32_t type,
                                                       c_component_definition& definition,
                                                       const vx_vec3i& cell)
{
    std::unique_ptr<c_scene_vehicle_component_base> component = make_component_of_type(type);
    component->voxel_position = cell;
    component->set_definition(&definition);
    c_scene_vehicle_component_base* placed = component.get();
    return body.add_component(component) ? placed : nullptr;
}

// A hollow box of blocks from `low` to `high` (inclusive) with one compartment (index 0) filling
// its inside; the compartment's capacity is its cell count.
inline c_vehicle_compartment& build_box_hull(c_scene_vehicle_body& body, c_component_definition& block,
                                             const vx_vec3i& low, const vx_vec3i& high)
{
    c_vehicle_compartment& compartment = body.compartments.add_compartment();
    compartment.bounds_min = {low.x + 1, low.y + 1, low.z + 1};
    compartment.bounds_max = {high.x - 1, high.y - 1, high.z - 1};
    float cells = 0.0f;
    for (std::int32_t x = low.x; x <= high.x; ++x)
    {
        for (std::int32_t y = low.y; y <= high.y; ++y)
        {
            for (std::int32_t z = low.z; z <= high.z; ++z)
            {
                const bool wall =
                    x == low.x || x == high.x || y == low.y || y == high.y || z == low.z || z == high.z;
                if (wall)
                {
                    place_component(body, 0, block, {x, y, z});
                }
                else
                {
                    body.compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {x, y, z});
                    cells += 1.0f;
                }
            }
        }
    }
    compartment.volume = cells;
    return compartment;
}

// A physics object the test places by hand (no scene): its transform is what the body reads.
inline std::unique_ptr<vx_physics_scene_object_box> loose_physics_object(const vx_vec3d& position)
{
    return std::make_unique<vx_physics_scene_object_box>(position, vx_vec3{1.0f, 1.0f, 1.0f}, 1.0f, 0, 0,
                                                         false, false);
}

struct recorded_damage
{
    std::uint32_t vehicle_id = 0;
    vx_vec3i voxel;
    std::int32_t amount = 0;
    std::int32_t body_index = 0;
};

class recording_scripts final : public vehicle_damage_reports
{
public:
    void notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t amount,
                                std::int32_t body_index) override
    {
        reports.push_back({vehicle_id, voxel, amount, body_index});
    }
    std::vector<recorded_damage> reports;
};

// The fields of one door seal event.
struct recorded_seal_event
{
    std::uint32_t door_index = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    bool flag_a = false;
    bool flag_b = false;
};

class recording_host final : public vehicle_body_network_host
{
public:
    [[nodiscard]] bool is_authority() const override { return authority; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 1; }
    void push_to_joined_peers(const c_server_to_client_event_update_door_seal_state& event) override
    {
        events.push_back({event.door_index, event.vehicle_id, event.body_id, event.flag_a, event.flag_b});
    }
    bool authority = true;
    std::vector<recorded_seal_event> events;
};

struct recorded_oil
{
    vx_vec3d position;
    float amount = 0.0f;
    std::int32_t vehicle_id = 0;
};

// One amount everywhere; every change recorded, under a mutex as the world's map takes one.
class recording_oil_map final : public vehicle_oil_map
{
public:
    float get_at(const vx_vec3d& /*position*/) override
    {
        std::lock_guard guard(lock);
        return amount;
    }
    void add_at(const vx_vec3d& position, float change, std::int32_t vehicle_id) override
    {
        std::lock_guard guard(lock);
        amount += change;
        changes.push_back({position, change, vehicle_id});
    }
    std::mutex lock;
    float amount = 0.0f;
    std::vector<recorded_oil> changes;
};

class recording_fires final : public vehicle_body_fire_steps
{
public:
    void tick(c_scene_vehicle_body& /*body*/, vx_ring_array<c_scene_vehicle_component_base*>& burnt) override
    {
        ++ticks;
        for (c_scene_vehicle_component_base* component : reach)
        {
            burnt.push_back(component);
        }
    }
    void ignite_surface(c_scene_vehicle_body& /*body*/, const vx_vec3i& voxel, std::int32_t kind) override
    {
        ignited.emplace_back(voxel, kind);
    }
    [[nodiscard]] std::uint64_t surface_kinds_at(const c_scene_vehicle_body& /*body*/,
                                                 const vx_vec3i& /*voxel*/) const override
    {
        return surface_kinds;
    }
    // Components the fire reaches every tick.
    std::vector<c_scene_vehicle_component_base*> reach;
    std::uint64_t surface_kinds = 0;
    std::uint32_t ticks = 0;
    std::vector<std::pair<vx_vec3i, std::int32_t>> ignited;
};
