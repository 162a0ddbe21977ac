// Train bogies on the track network: segment changes at the ends, junction branches, derailing
// and re-railing, and the slider that holds a bogie on its segment.
#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Counted in calls of step_train_bogies. After a derail the next 120 calls only count down, and
// the call after them is the first that may look for a rail again.
constexpr std::uint32_t derail_cooldown_ticks = 120;
// 27 degrees in radians (0.15 pi), the widest swivel allowed at low speed; the derail check scales
// it down as speed rises.
constexpr float derail_angle = 0.47123894f;

// Bit 1 of the mirror flags turns the component upside down. The slider frames and the re-railing
// test both take their sign from here, so they must keep agreeing. Without a definition the
// component counts as upright.
float vertical_sense(const c_scene_vehicle_component_train& train)
{
    return train.definition != nullptr && (train.definition->mirror_flags & 2) != 0 ? -1.0f : 1.0f;
}

float suspension_height(const c_scene_vehicle_component_train& train)
{
    return train.definition != nullptr ? train.definition->wheel_suspension_height : 1.0f;
}

float dot(const vx_vec3& a, const vx_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The index of the node's last edge toward the target; -1 when none.
std::int32_t edge_toward(const vehicle_track_node& node, std::int32_t target)
{
    std::int32_t found = -1;
    for (std::size_t j = 0; j < node.edges.size(); ++j)
    {
        if (static_cast<std::int32_t>(node.edges[j].target) == target)
            found = static_cast<std::int32_t>(j);
    }
    return found;
}

// Of the candidate edges, only the first two are weighed: the junction flag takes the one
// turning more one way (larger s, the second on a tie), else the other (the first on a tie).
std::size_t choose_branch(const std::vector<std::size_t>& candidates, const vehicle_track_node& node,
                          const vx_vec3& travel)
{
    // The list must not be empty: the caller detaches the bogie before coming here when nothing
    // leads on.
    if (candidates.size() == 1)
        return candidates[0];
    const auto side = [&](std::size_t j)
    {
        // The vertical part of a cross product, so slope has no say. With travel along +x, s is
        // simply c.z: for edges with c.z of 0.3 and -0.3 the junction flag picks the first, and a
        // cleared flag the second.
        const vx_vec3& c = node.edges[j].direction;
        return c.z * travel.x - c.x * travel.z;
    };
    const float first = side(candidates[0]);
    const float second = side(candidates[1]);
    if (node.junction)
        return second >= first ? candidates[1] : candidates[0];
    return first <= second ? candidates[0] : candidates[1];
}

} // namespace

// Puts the train component at this voxel on the rail line through point along direction, or takes
// it off when state is 0. It returns null only when no train component is found; a returned
// component may still have no slider. It leaves track_from and track_to alone, so the caller has
// to set those.
c_scene_vehicle_component_train*
c_scene_vehicle::set_train_connector(vx_physics_scene* physics, vx_physics_scene_object* world_anchor,
                                     bool authority, const vx_vec3i& voxel, const vx_vec3d& point,
                                     const vx_vec3& direction, std::uint8_t state)
{
    c_scene_vehicle_component_train* train = nullptr;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        // The first body with a component at the voxel ends the search, whatever kind of component
        // it is.
        if (c_scene_vehicle_component_base* component = body->get_component_at_voxel(voxel))
        {
            train = component->as_train();
            break;
        }
    }
    if (train == nullptr)
        return nullptr;
    if (!authority)
    {
        // A client only mirrors the state; its constraints are never touched.
        train->connector_state = state;
        train->track_point = point;
        train->track_direction = direction;
        return train;
    }
    // The old slider goes before a new one is made.
    if (train->track_slider != nullptr)
    {
        if (physics != nullptr)
            physics->destroy_constraint_slider(train->track_slider);
        train->track_slider = nullptr;
    }
    // On the authority, state 0 ends here, so track_point and track_direction keep their last
    // values.
    if (state == 0)
        return train;
    const float e = vertical_sense(*train);
    // The half turn about x points the frame's y against the bogie's own y. For an upright bogie
    // on the rail, the bogie's local +y therefore faces down in the world, and the offset puts the
    // slider's origin one suspension height beneath it.
    vx_mat4d bogie_frame;
    bogie_frame.set_rotation_x(3.1415927f);
    bogie_frame.set_translation({0.0, static_cast<double>(e * suspension_height(*train)), 0.0});
    const vx_vec3 d = direction;
    // Horizontal and at right angles to d. On a slope it is shorter than 1, hence the scaling
    // below. For e = 1 and d = (1, 0, 0) it is (0, 0, 1), which makes w (0, 1, 0); with e = -1
    // both v and w change sign.
    vx_vec3 v(-e * d.z, 0.0f, e * d.x);
    const float v_length = std::sqrt(dot(v, v));
    // A vertical direction leaves no sideways axis: no slider.
    if (!(v_length > 0.0f) || !std::isfinite(v_length) || !std::isfinite(point.x) ||
        !std::isfinite(point.y) || !std::isfinite(point.z))
        return train;
    v = v * (1.0f / v_length);
    // w = v x d, so that (d, w, v) turns like the bogie frame (a right-handed frame).
    const vx_vec3 w(v.y * d.z - v.z * d.y, v.z * d.x - v.x * d.z, v.x * d.y - v.y * d.x);
    vx_mat4d world_frame;
    world_frame.m[0] = d.x;
    world_frame.m[1] = d.y;
    world_frame.m[2] = d.z;
    world_frame.m[4] = w.x;
    world_frame.m[5] = w.y;
    world_frame.m[6] = w.z;
    world_frame.m[8] = v.x;
    world_frame.m[9] = v.y;
    world_frame.m[10] = v.z;
    world_frame.set_translation(point);
    if (physics != nullptr && train->bogie != nullptr)
        train->track_slider =
            physics->create_constraint_slider(train->bogie, world_anchor, bogie_frame, world_frame, 0);
    // Recorded even when there was no physics scene or bogie to build a slider with.
    train->track_point = point;
    train->track_direction = direction;
    return train;
}

// A component with a slider is moved along the graph and checked for derailing; one without waits
// out its cooldown, then searches for a segment to join. Nothing happens without authority or a
// track graph.
void c_scene_vehicle::step_train_bogies(const vehicle_train_step& step)
{
    if (!step.authority || step.tracks == nullptr)
        return;
    const vehicle_track_graph& tracks = *step.tracks;
    std::vector<std::size_t> candidates;
    std::vector<vehicle_track_segment> segments;
    for (c_scene_vehicle_component_base* component : train_components)
    {
        c_scene_vehicle_component_train* t = component != nullptr ? component->as_train() : nullptr;
        if (t == nullptr)
            continue;
        const vx_vec3i voxel = t->voxel_position;
        // Every change of rail goes through here, so that the local slider and the announced state
        // stay in step. Callers set track_from and track_to first, as neither is passed on.
        const auto change = [&](const vx_vec3d& point, const vx_vec3& direction, std::uint8_t state)
        {
            set_train_connector(step.physics, step.world_anchor, true, voxel, point, direction, state);
            if (step.announce)
                step.announce({vehicle_id, voxel, point, direction, state});
        };
        // The point and direction are placeholders; the authority returns before reading them when
        // the state is 0.
        const auto detach = [&] { change(vx_vec3d(), vx_vec3(0.0f, 0.0f, 1.0f), 0); };

        if (t->track_slider != nullptr)
        {
            const vehicle_track_node* o = tracks.node(t->track_from);
            const vehicle_track_node* p = tracks.node(t->track_to);
            // The segment must be known from both ends: a is its edge leaving track_from, b the
            // one leaving track_to. If either is missing the bogie stays on its present slider.
            const std::int32_t a = o != nullptr ? edge_toward(*o, t->track_to) : -1;
            const std::int32_t b = p != nullptr ? edge_toward(*p, t->track_from) : -1;
            if (a >= 0 && b >= 0 && t->bogie != nullptr)
            {
                const vehicle_track_edge& along = o->edges[static_cast<std::size_t>(a)];
                const vx_vec3& d = along.direction;
                const vx_vec3d offset = t->bogie->get_transform().translation() - o->position;
                // Distance travelled from track_from, measured along the segment. With a length of
                // 8 the bogie keeps its segment from -0.1 to 8.1. The slack stops it flipping
                // between two segments while it rests on a node.
                const float x = static_cast<float>(d.x * offset.x + d.y * offset.y + d.z * offset.z);
                const bool back = x < -0.1f;
                const bool past = x > along.length + 0.1f;
                if (back || past)
                {
                    const vehicle_track_node& end = back ? *o : *p;
                    const std::int32_t end_index = back ? t->track_from : t->track_to;
                    // The edge that leads back over the segment being left.
                    const std::int32_t skip = back ? a : b;
                    candidates.clear();
                    for (std::size_t j = 0; j < end.edges.size(); ++j)
                    {
                        // Edge directions point away from their node, so going back needs an edge
                        // that runs against d. For unit vectors the 0.5 limit allows turns of less
                        // than 60 degrees.
                        const float facing = dot(end.edges[j].direction, d);
                        if (static_cast<std::int32_t>(j) != skip && (back ? facing < -0.5f : facing > 0.5f))
                            candidates.push_back(j);
                    }
                    if (candidates.empty())
                    {
                        // The line ends here. No cooldown is set, but the same segment cannot
                        // catch the bogie again while it is beyond the end, since the search below
                        // wants a point strictly between the nodes.
                        detach();
                    }
                    else
                    {
                        const vx_vec3 travel = back ? d * -1.0f : d;
                        const vehicle_track_edge& chosen = end.edges[choose_branch(candidates, end, travel)];
                        const std::int32_t next = static_cast<std::int32_t>(chosen.target);
                        if (back)
                        {
                            // The bogie runs from the new node toward the one it passed.
                            const vehicle_track_node* n = tracks.node(next);
                            const std::int32_t toward = n != nullptr ? edge_toward(*n, end_index) : -1;
                            if (toward < 0)
                            {
                                detach();
                                continue;
                            }
                            // The pair keeps its sense, so the track direction does not reverse
                            // under the bogie. Backing off 5 to 6 past node 5 onto node 4 gives 4
                            // to 5, anchored at node 4; running forward past 6 onto 7 gives 6 to
                            // 7.
                            t->track_from = next;
                            t->track_to = end_index;
                            change(n->position, n->edges[static_cast<std::size_t>(toward)].direction, 1);
                        }
                        else
                        {
                            t->track_from = end_index;
                            t->track_to = next;
                            change(end.position, chosen.direction, 1);
                        }
                    }
                }
            }
            // Derailing at speed.
            if (t->track_slider != nullptr && t->swivel != nullptr && step.vehicle_damage)
            {
                // The speed comes from the master's bogie along the master's own track, while the
                // angle tested is this truck's own swivel.
                const c_scene_vehicle_component_train* master_truck = t->master != nullptr ? t->master : t;
                float along_track = 0.0f;
                if (master_truck->bogie != nullptr)
                    along_track =
                        std::fabs(dot(master_truck->bogie->linear_velocity, master_truck->track_direction));
                // Standing still gives C = 1.
                const float c = along_track > 0.0f ? std::clamp(20.0f / along_track, 0.0f, 1.0f) : 1.0f;
                // Up to a speed of 20 the full angle is allowed; at 40, c is 0.5 and the limit
                // falls to about 0.236.
                if (std::fabs(t->swivel->get_position()) > c * derail_angle)
                {
                    t->rail_cooldown = derail_cooldown_ticks;
                    detach();
                }
            }
            // A bogie that began this step on a slider does not search for a rail until a later
            // step, even if it has just been detached.
            continue;
        }

        if (t->rail_cooldown > 0)
        {
            --t->rail_cooldown;
            continue;
        }
        if (t->bogie == nullptr || t->body == nullptr || t->body->physics_object == nullptr)
            continue;
        const vx_mat4d& m = t->bogie->get_transform();
        const float e = vertical_sense(*t);
        // For an upright bogie on the rail this is close to world up, as its local y faces down.
        // The 0.8 limit allows a lean of about 37 degrees, and a NaN fails the test too.
        vx_vec3d down = m.transform_direction(vx_vec3d(0.0, -1.0, 0.0));
        down.y *= e;
        if (!(down.y > 0.8))
            continue;
        const vx_vec3d probe = m.translation() - down * static_cast<double>(suspension_height(*t));
        if (!std::isfinite(probe.x) || !std::isfinite(probe.y) || !std::isfinite(probe.z))
            continue;
        // The component's first axis in world space, which has to run along the segment for the
        // bogie to join it.
        const vx_vec3d side = t->body->physics_object->get_transform().transform_direction(
            vx_vec3d(t->orientation.m[0], t->orientation.m[1], t->orientation.m[2]));
        segments.clear();
        tracks.segments_at(probe, segments);
        for (const vehicle_track_segment& segment : segments)
        {
            const vehicle_track_node* a = tracks.node(segment.a);
            const vehicle_track_node* b = tracks.node(segment.b);
            if (a == nullptr || b == nullptr || !(segment.length > 0.0f))
                continue;
            const vx_vec3d ab = b->position - a->position;
            const vx_vec3d ap = probe - a->position;
            const double length = segment.length;
            // The share of the way from a to b: with ab = (10, 0, 0) and ap = (4, 0.2, 0) it is 40
            // / 10 / 10 = 0.4. A point beyond either end is clamped to exactly 0 or 1 and then
            // rejected.
            const double k =
                std::clamp(((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length) / length, 0.0, 1.0);
            if (!(k > 0.0 && k < 1.0))
                continue;
            const vx_vec3d q = a->position + ab * k;
            const vx_vec3d gap = probe - q;
            const vx_vec3& u = segment.direction;
            // The probe must be within 0.5 of the rail and at most 0.1 beneath it, with the axes
            // within about 8 degrees. A segment running the opposite way gives about -1 and is
            // refused.
            if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < 0.25 && probe.y > q.y - 0.1 &&
                side.x * u.x + side.y * u.y + side.z * u.z > 0.99)
            {
                // The loop goes on after a match, so if several segments fit, the last one holds
                // the bogie; each change removes the slider made before it.
                t->track_from = static_cast<std::int32_t>(segment.a);
                t->track_to = static_cast<std::int32_t>(segment.b);
                change(a->position, u, 1);
            }
        }
    }
}
