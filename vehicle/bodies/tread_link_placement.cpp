/*
 * Turns a tread loop and its lead wheel's state into one transform per link. The lead is read
 * first and checked; placement then walks the vertices in order, an arc and a straight run for
 * each. Both kinds of segment go through one stepping helper that shares a running phase, measured
 * in links, and a count of links placed. A link lands wherever the phase crosses a whole number,
 * so spacing carries over from one segment to the next.
 */
#include "vehicle/bodies/tread_link_placement.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr std::uint32_t track_link_mesh_slot = 7;
// One unit of phase is one link, which on an arc is 45 degrees.
constexpr double links_per_turn = 8.0;
constexpr double step_tolerance = 1e-5;

// A zero, infinite or NaN length gives the zero vector, so a bad axle yields no axis shift instead
// of NaN positions.
vx_vec3d unit_or_zero(const vx_vec3d& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0 && std::isfinite(length) ? vx_vec3d{v.x / length, v.y / length, v.z / length}
                                                 : vx_vec3d{0, 0, 0};
}

vx_mat4d translation(const vx_vec3d& at)
{
    vx_mat4d out;
    out.set_translation(at);
    return out;
}

// The link's own frame: the point's orientation, moved out by R along the leave direction.
vx_mat4d link_offset(const vx_mat3& frame, const vx_vec3d& direction, double radius)
{
    vx_mat4d out;
    out.set_rotation(frame);
    out.set_translation({direction.x * radius, direction.y * radius, direction.z * radius});
    return out;
}

// The integer values of the running phase within [phase, phase + length): each as the distance
// from the segment's start.
template <typename F>
bool for_each_step(double& phase, double length, std::uint32_t& placed, std::uint32_t cap, F&& at)
{
    // An empty or NaN segment places nothing and leaves the phase as it was.
    if (!(length > 0.0))
        return placed < cap;
    // Half-open with a small tolerance, so a link at a segment's end (where float angles and
    // counts land a hair past a whole number) is placed once, at the start of the next.
    for (double k = std::ceil(phase - step_tolerance); k < phase + length - step_tolerance; k += 1.0)
    {
        // False tells the caller to stop the whole loop, not just this segment.
        if (placed >= cap)
            return false;
        // The distance can be as low as -step_tolerance, when the phase sits just past a whole
        // number.
        at(k - phase);
        ++placed;
    }
    // Carried on without wrapping: from phase 0.3 a length of 2.5 places links at 0.7 and 1.7 and
    // ends at 2.8, so the next segment's first link is 0.2 in.
    phase += length;
    return true;
}

} // namespace

bool tread_link_lead_of(const c_vehicle_tread_loop& loop, tread_link_lead& lead)
{
    if (loop.wheels.empty() || loop.wheels.at(0) == nullptr || loop.wheels.at(0)->definition == nullptr)
        return false;
    const c_scene_vehicle_component_base& wheel = *loop.wheels.at(0);
    const c_component_definition& definition = *wheel.definition;
    // The lead is filled before it is checked, so its values are for use only when the result is
    // true. The mesh takes no part in that check.
    lead.link_length = definition.wheel_wishbone_length;
    lead.axis_offset = definition.wheel_wishbone_offset;
    lead.mesh = definition.wheel_meshes.at(track_link_mesh_slot).get();
    // Any other kind of wheel has no rotation to read and leaves the links at phase 0.
    const auto* advanced = dynamic_cast<const c_scene_vehicle_component_wheel_advanced*>(&wheel);
    lead.angle = advanced != nullptr ? advanced->prev_rotation : 0.0f;
    lead.reversed = advanced != nullptr && advanced->spin_reversed != 0;
    return std::isfinite(lead.link_length) && lead.link_length > 0.0f && std::isfinite(lead.axis_offset) &&
           std::isfinite(lead.angle);
}

void place_tread_links(const c_vehicle_tread_loop& loop, const tread_link_lead& lead,
                       const std::function<void(const tread_link_placement&)>& place)
{
    const std::uint32_t n = loop.vertex_positions.size();
    // The lists are parallel, one entry per vertex, and are indexed together below.
    if (n == 0 || loop.vertex_normals.size() != n || loop.vertex_binormals.size() != n ||
        loop.vertex_angles.size() != n || loop.vertex_frames.size() != n || loop.edge_link_counts.size() != n)
        return;
    if (!std::isfinite(lead.link_length) || !(lead.link_length > 0.0f) || !std::isfinite(lead.angle) ||
        !std::isfinite(lead.axis_offset))
        return;
    // The inner radius of a regular octagon with side L, so that eight flat links close around the
    // wheel: L = 1.25 gives 0.625 / 0.4142 = 1.509.
    const double radius = lead.link_length * 0.5 / std::tan(std::numbers::pi / 8.0);
    const double sign = lead.reversed ? -1.0 : 1.0;
    // fmod keeps the sign, so a reversed wheel starts with a phase in (-1, 0]: at 3 radians it is
    // -0.82 and the first link sits 0.82 in, against 0.18 for a forward one at 0.82.
    double phase = std::fmod(sign * lead.angle / (2.0 * std::numbers::pi) * links_per_turn, 1.0);
    const vx_vec3d axis = unit_or_zero({static_cast<double>(loop.axle.x), static_cast<double>(loop.axle.y),
                                        static_cast<double>(loop.axle.z)});
    const vx_vec3d shift = axis * static_cast<double>(lead.axis_offset);
    // Caps the total so that rounding where the loop closes cannot add an extra link.
    const std::uint32_t cap =
        loop.link_count_plus_8 > 0 ? static_cast<std::uint32_t>(loop.link_count_plus_8) : 0;
    std::uint32_t placed = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Adding n first keeps the unsigned index from wrapping below 0 at vertex 0.
        const std::uint32_t before = (i + n - 1) % n;
        const std::uint32_t next = (i + 1) % n;
        const vx_vec3d a = loop.vertex_positions.at(i) + shift;
        const vx_vec3d b = loop.vertex_positions.at(next) + shift;
        const double theta = loop.vertex_angles.at(i);
        // The arc's length in links: a half turn, pi, gives 4.
        const double arc = std::isfinite(theta) ? theta * links_per_turn / (2.0 * std::numbers::pi) : 0.0;
        const vx_vec3 c = vx_vec3_from_vec3d(unit_or_zero(loop.vertex_binormals.at(i)));
        // The arc starts in the pose in which the previous edge's run ended and turns from there
        // by theta.
        const vx_mat4d offset =
            link_offset(loop.vertex_frames.at(before), loop.vertex_normals.at(before), radius);
        const bool arc_open = for_each_step(
            phase, arc, placed, cap,
            [&](double t)
            {
                vx_mat4d turn;
                // Dividing by arc is sound because the callback runs only for a length above 0.
                // With arc 4 and theta pi, t = 1 turns the link by pi / 4.
                turn.set_rotation(vx_mat3_from_axis_angle(static_cast<float>(t / arc * theta), c));
                const vx_mat4d at = vx_mat4d::product(vx_mat4d::product(translation(a), turn), offset);
                place({at, placed, true});
            });
        if (!arc_open)
            return;
        const double run = loop.edge_link_counts.at(i);
        // The same radius as on the arc, so run and arc meet without a step.
        const vx_vec3d out = loop.vertex_normals.at(i) * radius;
        const bool run_open = for_each_step(phase, std::isfinite(run) ? run : 0.0, placed, cap,
                                            [&](double t)
                                            {
                                                vx_mat4d at;
                                                at.set_rotation(loop.vertex_frames.at(i));
                                                // t / run is the fraction of the edge covered, which
                                                // spreads the run's links evenly whatever its length
                                                // in metres.
                                                at.set_translation(a + (b - a) * (t / run) + out);
                                                place({at, placed, false});
                                            });
        if (!run_open)
            return;
    }
}

vx_mat4d tread_physics_frame(const c_scene_vehicle_body& body, const vx_mat4d& body_transform)
{
    const vx_vec3& centre = body.centre_of_mass;
    // The offset is applied inside the body's transform, so it turns with the body.
    return vx_mat4d::product(body_transform, translation({centre.x, centre.y, centre.z}));
}
