// The physics rope and mesh of an active rope, and the ropes' world tick.

#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/objects/ropes/rope_tube_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// The whole mass of a rope whose ends share one body, and the least mass of a rope between two
// bodies.
constexpr float rope_base_mass = 20.0f;
// What a body without a usable mass weighs for the rope (a static body).
constexpr float static_body_mass = 100000.0f;
// The upward impulse shared by the nodes of a rope, per tick.
constexpr float rope_lift = 166.66669f;

// Falling back to a large mass instead of 0 matters in build_physics_and_mesh, which sizes the
// rope by the lighter end: a missing or static body then loses to the real one.
float rope_body_mass(const vx_physics_scene_object* body)
{
    if (body == nullptr || !std::isfinite(body->mass) || body->mass < 0.0001f)
        return static_body_mass;
    return body->mass;
}

// The velocity of the body's point (body-local, about its centre); zero when not finite.
vx_vec3 point_velocity(const vx_physics_scene_object* body, const vx_vec3d& local)
{
    if (body == nullptr)
        return {};
    const vx_vec3 velocity =
        body->linear_velocity + vx_vec3_cross(body->angular_velocity, vx_vec3_from_vec3d(local));
    // One bad component drops the whole velocity, so a NaN in the body's motion does not become
    // the starting speed of the rope's nodes.
    return vx_vec3_is_finite(velocity) ? velocity : vx_vec3{};
}

// Each axis is sorted by itself, so the points may come in either order: (5, 0, 1) and (2, 3, 1)
// give the box (2, 0, 1) to (5, 3, 1).
vx_aabbd box_of(const vx_vec3d& a, const vx_vec3d& b)
{
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}

// One NaN or infinite node is enough to fail. The tick then removes the rope before its positions
// reach the mesh, the spooling or the bounds.
bool nodes_are_finite(const vx_physics_rope& rope)
{
    for (const vx_physics_rope_node& node : rope.nodes)
        if (!vx_vec3_is_finite(node.position))
            return false;
    return true;
}

// The hook's rope state is reset, its snap sound played and its snap flag cleared.
void clear_broken_hook(c_scene_vehicle_component_rope_hook& hook)
{
    hook.reset_rope_state();
    hook.play_snap_sound();
    // Left set, the flag would end the next rope tied to this hook on its first tick.
    hook.snap_pending = false;
}

} // namespace

// Each end comes twice, as a point local to its body for the anchor and as a world position for
// the node. With null resources the physics rope and the bounds are still made and the mesh is
// left out.
void rope_record::build_physics_and_mesh(c_resource_manager_deferred* resources, vx_physics_scene& physics,
                                         vx_physics_scene_object* body_a, const vx_vec3d& local_a,
                                         const vx_vec3d& world_a, vx_physics_scene_object* body_b,
                                         const vx_vec3d& local_b, const vx_vec3d& world_b, float rest_length)
{
    rope_length = rest_length;

    vx_ring_array<vx_physics_rope_anchor> anchors;
    anchors.push_back({0, body_a, vx_vec3_from_vec3d(local_a)});
    // The two end nodes are tied to the bodies by index: 0 to body A, the last one to body B.
    anchors.push_back({static_cast<std::int32_t>(rope_node_count - 1), body_b, vx_vec3_from_vec3d(local_b)});

    float mass = rope_base_mass;
    // Ends on different bodies give a tenth of the lighter mass: 5000 and 1000 make 100, while 150
    // would make 15 and is raised to 20.
    if (body_a != body_b)
        mass = std::max(rope_base_mass, 0.1f * std::min(rope_body_mass(body_a), rope_body_mass(body_b)));

    // The end positions are passed on their own, so the count covers the nodes between them, two
    // fewer than rope_node_count.
    physics_rope =
        physics.create_rope(world_a, point_velocity(body_a, local_a), world_b,
                            point_velocity(body_b, local_b), rope_node_count - 2, mass, anchors, rope_length);

    if (resources != nullptr)
    {
        resources->create_geometry(geometry);
        rope_geometry initial = rope_tube_mesh::make_initial(rope_node_count);
        resources->queue_update_geometry(geometry, initial);
        previous_positions.set_count(rope_mesh_index_count);
        // A new rope has no earlier tick, so the first mesh build must not read motion out of the
        // freshly sized buffer.
        previous_positions_valid = false;
    }
    bounds = box_of(world_a, world_b);
}

float rope_node_submersion(const vehicle_ocean* ocean, const rope_body_list& bodies, const rope_record& rope,
                           std::uint32_t node)
{
    // A rope without a physics rope, or a node past its end, counts as dry.
    if (rope.physics_rope == nullptr || node >= rope.physics_rope->nodes.size())
        return 0.0f;
    const vx_vec3d point = rope.physics_rope->nodes.at(node).position;
    double level = 0.0;
    bool in_body = false;
    for (const c_scene_vehicle_body* body : bodies)
    {
        if (body == nullptr)
            continue;
        const water_level_result water = body->query_water_level(point);
        if (water.found)
        {
            // The first body that finds the node wins even if its level is lower than the node, so
            // a rope inside a dry compartment below sea level gets no lift from the sea outside.
            level = water.level;
            in_body = true;
            break;
        }
    }
    if (!in_body)
        level = ocean_get_surface(ocean, point).wave_height;
    const double depth = level - point.y;
    // Written as a negated comparison so that a NaN depth also counts as dry.
    if (!(depth > 0.0))
        return 0.0f;
    // A node 0.25 under gives 0.25, and one 3 under gives 1.
    return static_cast<float>(std::min(depth, 1.0));
}

void c_scene_ropes::update(c_resource_manager_deferred* resources, vx_physics_scene& physics,
                           const vehicle_ocean* ocean, const rope_body_list& bodies)
{
    // 1: waiting ropes marked for removal.
    for (std::uint32_t i = 0; i < inactive.size();)
    {
        // Removal takes the record out of the list, so the index stays and names another rope on
        // the next pass. Advancing here as well would skip one.
        if (inactive.at(i)->deferred_destroy_flag)
            remove_rope(resources, &physics, inactive.at(i).get());
        else
            ++i;
    }

    // One buffer serves all ropes of the tick; it is refilled before each mesh build.
    std::array<vx_vec3d, rope_node_count> points{};
    for (std::uint32_t i = 0; i < active.size();)
    {
        rope_record& rope = *active.at(i);
        // 2.1: marked for removal.
        if (rope.deferred_destroy_flag)
        {
            // The list owns the record, so the reference is dead after this call and the loop must
            // go on at once. The other removals below follow the same rule.
            remove_rope(resources, &physics, &rope);
            continue;
        }
        // 2.2: a broken hook ends the rope.
        c_scene_vehicle_component_rope_hook* hook_a = rope.anchor_a.component;
        c_scene_vehicle_component_rope_hook* hook_b = rope.anchor_b.component;
        bool broken = false;
        if (hook_a != nullptr && hook_b != nullptr)
        {
            // A snap on either hook resets both, since the surviving hook would otherwise keep the
            // state of a rope that is gone.
            if (hook_a->snap_pending || hook_b->snap_pending)
            {
                clear_broken_hook(*hook_a);
                clear_broken_hook(*hook_b);
                broken = true;
            }
        }
        else if (c_scene_vehicle_component_rope_hook* hook = hook_a != nullptr ? hook_a : hook_b;
                 hook != nullptr && hook->snap_pending)
        {
            clear_broken_hook(*hook);
            broken = true;
        }
        if (broken)
        {
            remove_rope(resources, &physics, &rope);
            continue;
        }
        vx_physics_rope* physics_rope = rope.physics_rope;
        if (physics_rope == nullptr)
        {
            ++i;
            continue;
        }
        const std::uint32_t node_count = physics_rope->nodes.size();
        // This must come before the end nodes are read: with no nodes, node_count - 1 would wrap
        // around to a huge index.
        if (node_count < 2 || !nodes_are_finite(*physics_rope))
        {
            (void)console_rate_limited_log().write(
                "ropes left the world",
                "[WARNING] ropes: a rope between vehicles " + std::to_string(rope.anchor_a.vehicle_id) +
                    " and " + std::to_string(rope.anchor_b.vehicle_id) + " left the world and is removed");
            remove_rope(resources, &physics, &rope);
            continue;
        }
        const vx_vec3d first = physics_rope->nodes.at(0).position;
        const vx_vec3d last = physics_rope->nodes.at(node_count - 1).position;

        // 2.4: buoyancy, once an end is wet.
        if (rope_node_submersion(ocean, bodies, rope, 0) != 0.0f ||
            rope_node_submersion(ocean, bodies, rope, node_count - 1) != 0.0f)
        {
            // The lift is divided by all nodes, wet or not: with 20 nodes each wet one gets about
            // 8.33. How deep a node lies does not change its share.
            const vx_vec3 impulse(0.0f, rope_lift / static_cast<float>(node_count), 0.0f);
            // The end nodes are left out, as they are tied to the anchors.
            for (std::uint32_t n = 1; n + 1 < node_count; ++n)
            {
                if (rope_node_submersion(ocean, bodies, rope, n) > 0.0f)
                    physics.set_rope_node_impulse(physics_rope, static_cast<std::int32_t>(n), impulse);
            }
        }

        // 2.5: the look and, on a client, the mesh with its motion.
        const rope_look look = rope_look_of_type(rope.rope_type);
        rope.color = look.color;
        // The point buffer holds exactly rope_node_count entries, so a rope with another node
        // count is simulated but gets no new mesh.
        if (resources != nullptr && node_count == rope_node_count)
        {
            for (std::uint32_t n = 0; n < node_count; ++n)
                points[n] = physics_rope->nodes.at(n).position;
            if (physics_rope->anchors.size() == 2)
            {
                for (std::uint32_t end = 0; end < 2; ++end)
                {
                    const vx_physics_rope_anchor& anchor = physics_rope->anchors.at(end);
                    if (anchor.object != nullptr)
                        points[end == 0 ? 0 : node_count - 1] = physics_rope->get_node_position(end);
                }
            }
            rope_geometry mesh(rope_mesh_vertex_count, 0);
            auto* vertices = reinterpret_cast<rope_mesh_vertex*>(mesh.vertex_bytes.data());
            rope_tube_mesh::build(points, look, rope.previous_positions, rope.previous_positions_valid,
                                  {vertices, rope_mesh_vertex_count});
            if (!rope.geometry.empty())
                resources->queue_update_geometry_vertices(rope.geometry, mesh);
        }

        // 2.6: spooling, and the rest length every tick.
        if (rope.auto_spool)
        {
            // The target is the straight distance plus the slack, at most 40. Each tick closes 60%
            // of the gap: with a target of 5, a length of 10 becomes 7, then 5.8.
            const float target =
                std::min(static_cast<float>(first.distance(last)) + rope.spool_slack, default_max_length);
            const float spooled = rope.rope_length + (target - rope.rope_length) * 0.6f;
            // A non-finite result keeps the previous length, because std::clamp would let a NaN
            // through.
            if (std::isfinite(spooled))
                rope.rope_length = std::clamp(spooled, rope_length_shortest, default_max_length);
        }
        // Sent even without spooling, so a length changed elsewhere since the last tick also
        // reaches the physics rope.
        physics.set_rope_rest_length(physics_rope, rope.rope_length);

        // 2.7: winches.
        if (rope.is_winch && hook_a != nullptr && hook_b != nullptr)
        {
            const float limit = hook_a->cable_length() + hook_b->cable_length();
            // The wanted length carries over from the first hook to the second, so their steps add
            // up. From 10 with steps of 0.1, both winding down reach 10.2, and one down with one
            // up ends at 10 again.
            float h = rope.rope_length;
            for (c_scene_vehicle_component_rope_hook* hook : {hook_a, hook_b})
            {
                const float step = hook->reel_step();
                // A NaN step would spoil the wanted length for the second hook too.
                if (!std::isfinite(step))
                    continue;
                if (hook->previous_winch_down)
                    h += step;
                if (hook->previous_winch_up)
                    h -= step;
                hook->reeling = false;
                if (rope.rope_length > limit)
                {
                    // A rope longer than both cables together is drawn in one step per hook
                    // whatever the winch inputs say, and this does not count as reeling.
                    rope.rope_length = std::max(rope.rope_length - step, rope_length_shortest);
                    physics.set_rope_rest_length(physics_rope, rope.rope_length);
                }
                else if (h != rope.rope_length && h > rope_length_shortest && h < limit)
                {
                    // Reached when an input changed the wanted length and it lies strictly between
                    // the shortest length and the limit; otherwise the rope keeps its length and
                    // the hook is not reeling.
                    hook->reeling = true;
                    rope.rope_length = h;
                    physics.set_rope_rest_length(physics_rope, rope.rope_length);
                }
                hook->play_reel_sound(hook->reeling);
            }
        }

        // 2.8 and 2.9: the hooks' length and the bounds.
        for (c_scene_vehicle_component_rope_hook* hook : {hook_a, hook_b})
            if (hook != nullptr)
                hook->set_rope_length(rope.rope_length);
        // The box spans the two ends alone, so a sagging middle may hang outside it.
        rope.bounds = box_of(first, last);
        ++i;
    }
}
