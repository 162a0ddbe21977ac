#pragma once
// scene_damage_queues: what the world keeps between the requests that ask for harm and the systems
// that deal it: damage entries for the vehicles' damage step, and the damage rays peers asked for,
// cast on the tick thread once no physics step runs. (Bombs wait in the scene's bomb_fuses.)
//
// Until the vehicles' damage step consumes them, the end of every world tick empties the damage
// entries (drain_unconsumed), counting what went.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_object_record;
class c_vehicle_local_container;
class vx_physics_scene;

// Damage for a vehicle body, at a point in the body's own frame.
struct scene_vehicle_damage_entry
{
    // 0 for damage dealt at a point.
    std::uint32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    float radius = 0.0f;
    float amount = 0.0f;
    vx_vec3 local_point;
};

// A damage ray a peer asked for, already checked against its sender.
struct scene_damage_ray
{
    std::uint16_t peer_id = 0;
    vx_vec3d start;
    vx_vec3d end;
    float amount = 0.0f;
};

// The queued rays the world keeps at most; a further one is dropped (and logged by the asker).
inline constexpr std::uint32_t scene_damage_ray_limit = 1024;
// The radius of a damage entry: one metre per 2000 of damage, at most 4.
inline constexpr float damage_radius_per_amount = 1.0f / 2000.0f;
inline constexpr float damage_radius_limit = 4.0f;

class scene_damage_queues
{
public:
    // Appends the ray; false (nothing queued) once scene_damage_ray_limit rays wait.
    bool queue_damage_ray(const scene_damage_ray& ray);
    // Casts every queued ray in order and empties the queue. On the tick thread, while no physics
    // step runs. A ray that hits the body of a loaded vehicle that is not invulnerable adds one
    // damage entry; gives the number added.
    std::uint32_t cast_damage_rays(vx_physics_scene& physics, const c_vehicle_local_container& vehicles);
    // The same for one ray.
    bool cast_damage_ray(const scene_damage_ray& ray, vx_physics_scene& physics,
                         const c_vehicle_local_container& vehicles);
    // The debug damage ray of every live character: from its eyes 200 m along its look, a hit on
    // a body of a ready vehicle (invulnerable or not) adds radius 0.5 and amount 1000. On the
    // tick thread while no physics step runs; gives the number added.
    std::uint32_t cast_debug_damage_rays(const vx_ring_array<c_object_record*>& live,
                                         vx_physics_scene& physics,
                                         const c_vehicle_local_container& vehicles);
    // Empties the damage entries that nothing consumed.
    void drain_unconsumed();

private:
    struct hit_damage
    {
        float radius = 0.0f;
        float amount = 0.0f;
        bool spare_invulnerable = true;
    };
    // Casts the segment; a hit on a body of a ready vehicle appends the damage entry.
    bool damage_on_hit(const vx_vec3d& start, const vx_vec3d& end, std::int32_t group, std::int32_t mask,
                       const hit_damage& damage, vx_physics_scene& physics,
                       const c_vehicle_local_container& vehicles);

public:
    vx_ring_array<scene_vehicle_damage_entry> vehicle_damage;
    vx_ring_array<scene_damage_ray> damage_rays;
    // Emptied by drain_unconsumed so far.
    std::uint64_t damage_drained = 0;
};
