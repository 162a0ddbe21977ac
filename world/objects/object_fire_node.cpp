/*
 * Copies fire state between a record and its live node, in three free functions that keep nothing
 * of their own. Binding fills the node from the record, reading back returns four burning fields,
 * and the vehicle step moves only the node, so the record learns the new place at the next
 * read-back.
 */
#include "world/objects/object_fire_node.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/math/finite_or.h"
#include "world/objects/c_object_record.h"
#include "world/objects/world_fire_node.h"

#include <algorithm>
#include <cmath>

void object_fire_node_bind(const c_object_record& record, world_fire_node& node)
{
    node.explosive = record.is_explosion;
    node.explosion_size = finite_or(record.explosion_magnitude, 1.0f);
    node.explosion_threshold = finite_or(record.explosion_ignition_point, 1.0f);
    node.exploded = record.is_explosion_detonated;
    node.fire_id = record.id;
    node.position = record.transform.translation();
    // The finite check runs before the clamp, so max never sees a NaN: an infinite size gives
    // radius 1, a size of -3 gives 0.
    node.radius = std::max(finite_or(record.fire_size, 1.0f), 0.0f);
    node.intensity = finite_or(record.fire_magnitude, 0.0f);
    node.ignited = record.is_fire_lit;
    node.parent_id = record.fire_vehicle_parent_id;
    node.relative_transform = record.parent_relative_transform;
    if (node.ignited)
    {
        // A stored magnitude of 0.1 is raised to 0.20005, while 0.8 stays.
        node.intensity = std::max(node.intensity, fire_record_lit_magnitude);
        node.ignition = 1.0f;
    }
    else
    {
        node.intensity = 0.0f;
        node.ignition = 0.0f;
        node.exploded = false;
    }
}

void object_fire_node_read_back(c_object_record& record, const vx_shared_ptr<world_fire_node>& node)
{
    const world_fire_node* fire = node.get();
    if (fire == nullptr)
        return;
    record.is_fire_lit = fire->ignited;
    record.fire_magnitude = fire->intensity;
    record.is_explosion_detonated = fire->exploded;
    record.transform.set_translation(fire->position);
}

void object_fire_node_follow_vehicle(world_fire_node& node, const vx_mat4d& body_transform)
{
    // The relative transform is widened to double first, so the world position keeps double
    // precision.
    const vx_mat4d placed = vx_mat4d::product(body_transform, vx_mat4d_from_mat4(node.relative_transform));
    const vx_vec3d position = placed.translation();
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        node.position = position;
}
