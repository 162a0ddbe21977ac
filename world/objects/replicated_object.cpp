/*
 * Plays back a client's received states by moving a clock, counted in ticks, along the span
 * between the two oldest snapshots and blending them at that point. Each call first drops spans
 * that do not advance, then steps the clock and retires the older snapshot once its span is used
 * up. The resulting transform goes to the physics scene as a kinematic target.
 */
#include "world/objects/replicated_object.h"
#include "engine/core/math/vx_mat.h"

#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <cmath>

namespace
{

float snapshot_span(const replicated_object& object)
{
    return static_cast<float>(object.snapshots.at(1).time - object.snapshots.at(0).time);
}

// Snapshot 1 must be later than snapshot 0 for the two to span a time: a pair with equal (or
// backward) times loses its older one.
void drop_empty_spans(replicated_object& object)
{
    // The unsigned difference is read as signed, so a tick counter that wraps still counts as
    // later: 2 - 4294967295 gives 3.
    while (object.snapshots.size() >= 2 &&
           static_cast<std::int32_t>(object.snapshots.at(1).time - object.snapshots.at(0).time) <= 0)
    {
        object.snapshots.pop_front();
    }
}

// Uses the parent's transform as it is now, so the object rides along with a moving parent;
// without a parent, or when it is not found, the snapshot's own world position serves.
vx_vec3d snapshot_position(const replicated_parent_resolver& resolver, const replicated_transform_snapshot& s)
{
    if (s.parent_kind != 0)
    {
        vx_mat4d parent;
        if (resolver.find_parent_transform(s.parent_kind, s.parent_id, parent))
        {
            return parent.transform_point({static_cast<double>(s.local_position.x),
                                           static_cast<double>(s.local_position.y),
                                           static_cast<double>(s.local_position.z)});
        }
    }
    return s.transform.translation();
}

bool is_finite(const vx_mat4d& m)
{
    return std::all_of(std::begin(m.m), std::end(m.m), [](double v) { return std::isfinite(v); });
}

} // namespace

void replicated_object_smooth(const replicated_parent_resolver& resolver, bool is_authority,
                              vx_physics_scene& physics, replicated_object& object,
                              vx_physics_scene_object* physics_object)
{
    if (is_authority)
    {
        return;
    }
    drop_empty_spans(object);
    if (object.snapshots.size() < 2)
    {
        object.clock = 0.0f;
    }
    else
    {
        const float d = snapshot_span(object);
        const float n = static_cast<float>(object.snapshots.size());
        // Longer queues play faster: 2 snapshots at clock 0 give 0.99 ticks a call, 10 halfway
        // through a span give 1.065.
        float speed = ((d - object.clock) / d + (n - 4.0f)) * 0.01f + 1.0f;
        speed = std::isnan(speed) ? 0.75f : std::clamp(speed, 0.75f, 4.0f);
        object.clock += speed;
        if (object.clock >= d)
        {
            // The overshoot carries into the next span, so no playback time is lost.
            object.clock -= d;
            object.snapshots.pop_front();
            drop_empty_spans(object);
        }
    }

    const std::uint32_t n = object.snapshots.size();
    if (n == 0 || physics_object == nullptr)
    {
        return;
    }
    vx_mat4d target;
    if (n == 1)
    {
        target = object.snapshots.at(0).transform;
    }
    else
    {
        const replicated_transform_snapshot& a = object.snapshots.at(0);
        const replicated_transform_snapshot& b = object.snapshots.at(1);
        const float u = object.clock / snapshot_span(object);
        const vx_quat rotation = vx_quat_slerp(vx_quat_from_mat3(a.transform.to_mat3()),
                                               vx_quat_from_mat3(b.transform.to_mat3()), u);
        rotation.to_mat4d_rotation(target);
        const vx_vec3d p0 = snapshot_position(resolver, a);
        const vx_vec3d p1 = snapshot_position(resolver, b);
        target.set_translation(p0 + (p1 - p0) * static_cast<double>(u));
    }
    if (is_finite(target))
    {
        physics.set_transform_kinematic(physics_object, target);
    }
}
