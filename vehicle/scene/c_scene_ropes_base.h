#pragma once
// c_scene_ropes_base: what a vehicle tells the world's ropes as it spawns, enters, leaves, is
// removed or is moved, and the box its ropes to other vehicles span.

#include "engine/core/math/geometry.h"

#include <cstdint>

class c_resource_manager_deferred;
class c_scene_vehicle;
class vx_physics_scene;

class c_scene_ropes_base
{
public:
    virtual ~c_scene_ropes_base() = default;
    // The vehicle's own rope links become inactive ropes.
    virtual void on_vehicle_spawned(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                    c_scene_vehicle& vehicle) = 0;
    // Waiting ropes whose ends are now all loaded become active.
    virtual void on_vehicle_loaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                   c_scene_vehicle& vehicle) = 0;
    // Ropes on the vehicle go inactive; a held one is removed.
    virtual void on_vehicle_unloaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                     std::uint32_t vehicle_id) = 0;
    // Ropes on the vehicle are removed, except waiting script ropes.
    virtual void on_vehicle_removed(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                    std::uint32_t vehicle_id) = 0;
    // The union of the boxes of the ropes joining the vehicle to another; false, box untouched,
    // when there is none.
    [[nodiscard]] virtual bool get_vehicle_link_bounds(vx_aabbd& bounds, std::uint32_t vehicle_id) = 0;
    // Ropes to other vehicles are removed; the vehicle's own go inactive on the authority.
    virtual void on_vehicle_teleported(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                       std::uint32_t vehicle_id) = 0;
};
