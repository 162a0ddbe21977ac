/*
 * Turns rays into damage entries for vehicle bodies. Queued peer rays and the characters' debug
 * rays share one path, damage_on_hit, which casts the segment, checks that the closest hit belongs
 * to a ready vehicle's body and appends an entry in that body's frame. The entries then wait in
 * vehicle_damage until something consumes them or drain_unconsumed empties the list.
 */
#include "world/scene/scene_damage_queues.h"

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_vehicle_local_container.h"

#include <algorithm>

namespace
{

// The ray's collision group and mask: every group, met by everything but the ray group itself.
constexpr std::int32_t damage_ray_group = 255;
constexpr std::int32_t damage_ray_mask = 127;
// The debug rays: 200 m from the eyes, in the world's usual query group and mask.
constexpr double debug_ray_length = 200.0;
constexpr std::int32_t debug_ray_group = 127;
constexpr std::int32_t debug_ray_mask = 255;
// The owner kind of a vehicle body's physics object.
constexpr std::int32_t owner_kind_vehicle_body = 1;

} // namespace

bool scene_damage_queues::queue_damage_ray(const scene_damage_ray& ray)
{
    // The size is tested before the append, so the queue holds 1024 rays at most and the next one
    // is refused, not swapped for an older one.
    if (damage_rays.size() >= scene_damage_ray_limit)
        return false;
    damage_rays.push_back(ray);
    return true;
}

std::uint32_t scene_damage_queues::cast_damage_rays(vx_physics_scene& physics,
                                                    const c_vehicle_local_container& vehicles)
{
    std::uint32_t added = 0;
    // Without a physics world nothing is cast, but the queue is still emptied below, so old rays
    // do not fire once a world appears.
    if (physics.simulation().has_world())
    {
        for (const scene_damage_ray& ray : damage_rays)
        {
            if (cast_damage_ray(ray, physics, vehicles))
                ++added;
        }
    }
    damage_rays.destroy();
    return added;
}

bool scene_damage_queues::cast_damage_ray(const scene_damage_ray& ray, vx_physics_scene& physics,
                                          const c_vehicle_local_container& vehicles)
{
    // The radius grows with the amount up to the cap: 3000 gives 1.5 m, while 10000 would give 5 m
    // and is held at 4 m. The amount itself is not capped here.
    const hit_damage damage{std::min(ray.amount * damage_radius_per_amount, damage_radius_limit), ray.amount,
                            true};
    return damage_on_hit(ray.start, ray.end, damage_ray_group, damage_ray_mask, damage, physics, vehicles);
}

std::uint32_t scene_damage_queues::cast_debug_damage_rays(const vx_ring_array<c_object_record*>& live,
                                                          vx_physics_scene& physics,
                                                          const c_vehicle_local_container& vehicles)
{
    if (!physics.simulation().has_world())
        return 0;
    std::uint32_t added = 0;
    for (const c_object_record* record : live)
    {
        const c_scene_object_character* character =
            record->live_object ? record->live_object->as_character() : nullptr;
        if (character == nullptr)
            continue;
        vx_vec3 direction = character->look_rotation(false).column(2);
        // Unit length makes the ray exactly debug_ray_length long.
        direction.normalise();
        const vx_vec3d from = character->eye_position(false, true);
        const vx_vec3d to = from + vx_vec3d{direction.x * debug_ray_length, direction.y * debug_ray_length,
                                            direction.z * debug_ray_length};
        if (damage_on_hit(from, to, debug_ray_group, debug_ray_mask, {0.5f, 1000.0f, false}, physics,
                          vehicles))
            ++added;
    }
    return added;
}

bool scene_damage_queues::damage_on_hit(const vx_vec3d& start, const vx_vec3d& end, std::int32_t group,
                                        std::int32_t mask, const hit_damage& damage,
                                        vx_physics_scene& physics, const c_vehicle_local_container& vehicles)
{
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    // Only the closest hit counts, so terrain or any other object in front of a vehicle shields it
    // from the ray.
    if (!physics.ray_cast_closest({start, end}, point, object, group, mask) || object == nullptr)
        return false;
    // Every owner record of the world starts with its kind.
    const void* owner = object->user_data.load();
    if (owner == nullptr || *static_cast<const std::int32_t*>(owner) != owner_kind_vehicle_body)
        return false;
    const auto& tag = *static_cast<const vehicle_body_tag*>(owner);
    // The tag names the vehicle by id, so the vehicle is looked up afresh, and the body index is
    // checked against its present body count before an entry can carry it.
    const vehicle_local_entry* entry = vehicles.get_entry(tag.vehicle_id);
    if (entry == nullptr || !entry->is_ready() || !entry->vehicle ||
        entry->vehicle->bodies.size() <= tag.body_index)
        return false;
    if (damage.spare_invulnerable && entry->is_invulnerable != 0)
        return false;
    // The point is brought into the body's frame while still in double and narrowed to float only
    // afterwards, which keeps precision far from the world origin. For an unrotated body at x =
    // 100000, a hit at x = 100001.5 is stored as 1.5, and that stays right when the body moves
    // before the entry is used.
    const vx_vec3d local = vx_mat4d::inverse_transformed_point(object->get_transform(), point);
    scene_vehicle_damage_entry added;
    added.vehicle_id = tag.vehicle_id;
    added.body_index = tag.body_index;
    added.radius = damage.radius;
    added.amount = damage.amount;
    added.local_point = {static_cast<float>(local.x), static_cast<float>(local.y),
                         static_cast<float>(local.z)};
    vehicle_damage.push_back(added);
    return true;
}

void scene_damage_queues::drain_unconsumed()
{
    // The count is taken first, because destroy empties the list.
    damage_drained += vehicle_damage.size();
    vehicle_damage.destroy();
}
