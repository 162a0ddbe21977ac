#pragma once
// What a volcano's eruption reaches outside its record: the physics scene, the vehicles and the
// peers. The scene implements it over its own members; tests record.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_particle_manager;
class c_world_layers;
class vx_physics_scene_object;

class volcano_world
{
public:
    // Every physics object overlapping the sphere, into `out` (emptied first).
    virtual void overlap_sphere(const vx_vec3d& centre, float radius,
                                vx_ring_array<vx_physics_scene_object*>& out) = 0;
    // A queued impulse at the object's position. Only finite values arrive.
    virtual void apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse) = 0;
    // A lava contact on the vehicle's body: a voxel found by a random cast through its bounds is
    // struck, event 50 to every peer; nothing for a vehicle or body that is not there.
    virtual void strike_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index) = 0;
    // The burn of the character, animal or creature that owns the object (kinds 2, 4 and 12):
    // event 99 to every peer; nothing for a dead character or a record without its live object.
    virtual void burn(vx_physics_scene_object* object) = 0;

protected:
    ~volcano_world() = default;
};

// The arguments of one volcano tick; a null member is a world without it.
struct volcano_tick_context
{
    c_particle_manager* particles = nullptr;
    c_world_layers* layers = nullptr;
    // Forces, contacts and burns; only used on the authority.
    volcano_world* world = nullptr;
    // The world clock's total ticks: lava contacts come when it plus the body index is a multiple of 16.
    std::uint64_t total_ticks = 0;
    bool authority = false;
    // The game setting "vehicle_damage".
    bool vehicle_damage = false;
};
