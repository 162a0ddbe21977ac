// The water and air forces of a body: prepare on the update thread, the walks over the hull's
// sample trees on the "vehicle_tick" worker, and the physics commands after the wait.
// Optimised under the sanitizers: the hull walks run for every floating body every tick.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

bool finite3(const vx_vec3d& v)
{
    // An infinite component fails this test as well as a NaN, so the callers can use the result in
    // comparisons and sums without a second check.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite3f(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

vx_vec3 narrow(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

vx_vec3d widen3(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

// Damping handed to the physics scene: the floor for a value that is not a number.
float damping_or_floor(float value)
{
    // Infinity also falls back to 0.1, because isfinite rejects it before max could let it
    // through. A finite value below 0.1 is raised to it.
    return std::isfinite(value) ? std::max(0.1f, value) : 0.1f;
}

} // namespace

// Maps mass linearly onto 0..1: 2000 and below gives 0, 13500 gives (13500 - 2000) / 23000 = 0.5,
// and 25000 and above gives 1. Non-finite mass is answered first because clamp would hand a NaN
// straight back.
float hull_mass_share(float mass)
{
    if (!std::isfinite(mass))
    {
        return 0.0f;
    }
    return std::clamp((mass - 2000.0f) / 23000.0f, 0.0f, 1.0f);
}

// Trades depth for size, so that a larger hull does not make the walks visit ever more nodes. Each
// halving needed to bring the extent to 8 or less takes one level off the limits: an extent of 20
// goes 10, 5 and costs two levels.
hull_depth_limits hull_depth_limits_for(double extent)
{
    hull_depth_limits limits;
    // A non-finite extent halves forever; 64 halvings bring any finite double below 8.
    if (!std::isfinite(extent))
    {
        extent = 0.0;
    }
    // The largest finite double is just under 2^1024, so about 1021 halvings reach 8 and the bound
    // of 2048 does not cut a finite extent short.
    for (int i = 0; i < 2048 && extent > 8.0; ++i)
    {
        // Unlike the two limits below, this one has no floor. If it falls to 0 or less, the volume
        // walk does not descend at all and treats the root as one sphere.
        --limits.volume;
        limits.surface = std::max(4, limits.surface - 1);
        limits.whole_node = std::max(2, limits.whole_node - 1);
        extent *= 0.5;
    }
    return limits;
}

void c_vehicle_compartment_set::assert_idle() const
{
    assert(!is_in_flight());
}

// ---- update thread -----------------------------------------------------------------------

void c_vehicle_compartment_set::prepare_tick(const compartment_water_prepare& in)
{
    // Runs before the worker's simulate_water and fills what that call reads. The worker owns the
    // set while it is in flight, so writing these fields then would be a data race.
    assert_idle();
    flow_levels_ready = false;
    // Cleared first so that a request left from an earlier tick cannot make build_sea_grid
    // overwrite the flat sea chosen below for a body inside a host.
    sea_grid_pending = false;
    if (!last_impulse)
    {
        last_impulse = shared_vec3_create();
    }
    // 1. Copies of the physics object and the body.
    physics_object = in.physics_object;
    // The walks and force formulas read these copies, not the physics object, so the values stay
    // the same for the whole worker step.
    if (physics_object != nullptr)
    {
        mass = physics_object->mass;
        gravity = physics_object->gravity;
        physics_transform = physics_object->transform;
        linear_velocity = physics_object->linear_velocity;
        angular_velocity = physics_object->angular_velocity;
    }
    else
    {
        // Gravity keeps its earlier value here. In this file it is read just for buoyancy, which
        // is not reached without a physics object because simulate is then false.
        mass = 0.0f;
        physics_transform = in.world_transform;
        linear_velocity = vx_vec3();
        angular_velocity = vx_vec3();
    }
    local_bounds = in.local_bounds;
    world_transform = in.world_transform;
    wind = in.wind;
    mass_centre_offset = in.mass_centre_offset;
    tick_count = in.tick_count;
    // The records and both sums start empty each tick, so forces of the previous tick are not
    // applied a second time.
    water_list_empty(force_list);
    force_list_force = vx_vec3();
    force_list_torque = vx_vec3d();
    // Ranges from 1 for light bodies to 5 at a mass of 25000 and above; a mass of 13500 gives 1 +
    // 4 * 0.5 = 3. It scales the water friction, not the pressure or suction.
    drag.mass_factor = 1.0f + 4.0f * hull_mass_share(mass);
    // A cheap gate for the whole hull, taken from the linear motion alone. Below the threshold the
    // walks skip the air faces entirely, even if rotation would carry some face past it; above it,
    // each face is still tested with its own speed.
    const vx_vec3 relative_air = linear_velocity - wind;
    air_forces = relative_air.dot(relative_air) >= hull_drag_parameters::air_threshold_speed_squared;

    // 2. Forces only on the authority, for a dynamic body with a hull.
    simulate = has_first_down && volume_tree.root().count > 0 && !in.is_static && in.is_authority &&
               physics_object != nullptr;

    // 3. The sea under the body. The flow reads it on every body, so it is made whether or not
    // forces are simulated.
    if (in.inside_host)
    {
        // Inside a host compartment: a flat sea at the host's water level.
        const float level = std::isfinite(in.host_water_level) ? in.host_water_level : 0.0f;
        // Equal minimum and maximum describe a level surface. No build is requested on this path,
        // so the worker uses these values as they stand.
        sea_grid.flat = true;
        sea_grid.min_height = level;
        sea_grid.max_height = level;
    }
    else
    {
        // Sampled where the water is simulated (the worker): the ocean holds still within a tick.
        sea_grid_ocean = in.ocean;
        sea_grid_pending = true;
    }
    // On the ocean path this is still the maximum of the previous grid. build_sea_grid replaces it
    // once the new grid exists.
    fallback_sea_height = sea_grid.max_height;

    // The openings as they stand now: doors and partners change them on this thread.
    water_list_empty(prepared_openings);
    // Each opening is flattened into a plain record. The index i also staggers the temperature
    // samples below.
    for (std::uint32_t i = 0; i < openings.size(); ++i)
    {
        const c_vehicle_compartment_opening& opening = *openings.at(i);
        prepared_opening& out = prepared_openings.emplace_back();
        const c_vehicle_opening_rect* rect = opening.rect;
        out.side_a = opening.near_compartment;
        out.side_b = opening.far_compartment;
        // An opening without a rect does not pass.
        out.passes = rect != nullptr && rect->open;
        // A joined pair acts as one passage from this set to the partner's compartments, so it
        // passes only while both ends are open.
        if (rect != nullptr && rect->dock_or_turret && rect->partner != nullptr)
        {
            const c_vehicle_opening_rect& partner = *rect->partner;
            out.passes = out.passes && partner.open;
            out.side_a =
                opening.near_compartment != nullptr ? opening.near_compartment : opening.far_compartment;
            // Dropped before the partner is looked up. A partner without a group, or with a group
            // that has no compartment, leaves this side null, and the passage then counts as
            // leading to the sea if side_a is set.
            out.side_b = nullptr;
            if (partner.group != nullptr)
            {
                out.side_b = partner.group->near_compartment != nullptr ? partner.group->near_compartment
                                                                        : partner.group->far_compartment;
            }
        }
        if (rect != nullptr)
        {
            // The stored extents: an extent of 0 moves nothing.
            const float side = static_cast<float>(std::max(0, rect->side_extent));
            const float up = static_cast<float>(std::max(0, rect->up_extent));
            // Proportional to the opening's area: extents of 2 by 3 give 2 * 15.625 * 3 / 60 =
            // 1.5625. Negative extents were raised to 0 above, so the rate cannot turn negative
            // and reverse a flow.
            out.rate = side * 15.625f * up / 60.0f;
        }
        double lowest = 0.0;
        double highest = 0.0;
        vx_vec3d centre;
        // The corners are taken to world space before heights are compared, so the range follows
        // the roll and pitch of the body. The first corner seeds both limits, as a start value of
        // 0 would wrongly widen the range.
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            const vx_vec3d corner = world_transform.transform_point(widen3(opening.corners.at(k)));
            lowest = k == 0 ? corner.y : std::min(lowest, corner.y);
            highest = k == 0 ? corner.y : std::max(highest, corner.y);
            centre += corner;
        }
        out.centre = centre * 0.25;
        // Widens the range by 0.125 at each end. An opening lying flat at height 10 therefore
        // spans 9.875 to 10.125 instead of having no height.
        out.bottom = static_cast<float>(lowest - 0.125);
        out.top = std::max(static_cast<float>(highest + 0.125), out.bottom + 0.1f);
        // True when exactly one side has a compartment. Two compartments, or none, are not a
        // passage to the sea.
        const bool to_sea = (out.side_a == nullptr) != (out.side_b == nullptr);
        // Each opening is due once in 16 ticks, spread by its index: at tick 30, opening 2 is
        // sampled since 32 is a multiple of 16, while opening 3 waits until tick 45. This avoids
        // sampling all of them in one tick.
        if (in.layers != nullptr && out.passes && to_sea && ((tick_count + i) & 15u) == 0)
        {
            const float temperature = in.layers->temperature_at(out.centre);
            // A non-finite sample counts as not due, so the 0 stored with it is a filler and not a
            // reading.
            out.temperature_due = std::isfinite(temperature);
            out.temperature = out.temperature_due ? temperature : 0.0f;
        }
    }
}

void c_vehicle_compartment_set::apply_forces(vx_physics_scene& scene, vx_physics_scene_object* object,
                                             bool is_static_body, bool is_authority, vx_log_output* log)
{
    // The counterpart of prepare_tick, called once the worker has finished: it reads the sums and
    // damping values that simulate_water wrote.
    assert_idle();
    if (is_static_body || !is_authority || object == nullptr)
    {
        return;
    }
    // 1. Damping, with its floors.
    const float angular = std::max(0.1f * angular_damping_base, speed_damping);
    // Angular damping takes the stronger of the water and speed terms. With a base of 0.97 the
    // water term is 0.097, so the 0.1 floor decides until speed_damping exceeds it, at a speed
    // above 60.
    scene.set_damping(object, damping_or_floor(linear_damping), damping_or_floor(angular));
    // 2. The sums, made on the worker.
    const vx_vec3 force = force_list_force;
    const vx_vec3d torque = force_list_torque;
    // One bad record makes a whole sum non-finite, so checking the sums covers the full list. The
    // tick's force and torque are then both dropped, since passing either on could corrupt the
    // body's state; the damping above has already been sent.
    if (!finite3f(force) || !finite3(torque))
    {
        if (!non_finite_logged && log != nullptr)
        {
            log->write("[WARNING] vehicle body water forces are not finite; no force applied\n");
        }
        // Set whether or not a log was given, so the warning is not repeated every tick while the
        // bad values last.
        non_finite_logged = true;
        return;
    }
    total_force = force;
    // The torque is summed in double and narrowed just here, after the check.
    total_torque = narrow(torque);
    if (!last_impulse)
    {
        last_impulse = shared_vec3_create();
    }
    // 3. One impulse and one torque command.
    scene.push<vx_physics_scene::event_set_impulse_threshold>(object, total_force, last_impulse, vx_vec3(),
                                                              hull_rest_wake_share);
    // Both commands are pushed even when the sums are zero.
    scene.push<vx_physics_scene::event_set_torque>(object, total_torque);
}

// ---- worker ----------------------------------------------------------------------------

void c_vehicle_compartment_set::build_sea_grid()
{
    if (!sea_grid_pending)
        return;
    // Consumed here, so a second call before the next prepare_tick does nothing.
    sea_grid_pending = false;
    // The grid covers the world box around the transformed local bounds, and its height limits let
    // the walks settle whole nodes without a height query.
    sea_grid.build(sea_grid_ocean, vx_aabbd_transform(world_transform, local_bounds));
    fallback_sea_height = sea_grid.max_height;
}

void c_vehicle_compartment_set::simulate_water(vehicle_oil_map* oil_map)
{
    // Comes before the simulate test because the flow needs the sea for bodies without forces too.
    build_sea_grid();
    if (!simulate)
    {
        // 1. Without forces the body keeps a plain damping; the flow still runs.
        linear_damping = 0.4f;
        simulate_flow(oil_map);
        sum_force_list();
        return;
    }
    // 2. Effect lists and depth limits.
    water_list_empty(splash_points);
    water_list_empty(wake_points);
    water_list_empty(spray_points);
    const vx_vec3d size = local_bounds.max - local_bounds.min;
    // Both walks share these limits, taken from the longest side of the bounds.
    const hull_depth_limits limits = hull_depth_limits_for(std::max({size.x, size.y, size.z}));
    surface_depth_limit = static_cast<std::uint32_t>(limits.surface);
    buoyancy_divisor = hull_buoyancy_divisor(mass);
    const hull_volume_node& volume_root = volume_tree.root();
    // The z extent of the volume root serves as the length in the friction formulas of both water
    // and air.
    hull_length = static_cast<float>(volume_root.max.z - volume_root.min.z);
    const vx_vec3d centre_of_mass = physics_transform.translation();

    // The flat copies of the trees, remade here after an edit (the worker owns the set now).
    sample_cache.refresh(volume_tree, surface_tree);
    // Must precede the surface walk, whose flat faces look their normals up in this table instead
    // of rotating them one by one.
    set_tick_normals();

    // 3. Buoyancy.
    double submerged = 0.0;
    // The array check matters because the walk starts by reading element 0. The tree edge is
    // passed as the root's size and halves at each level.
    if (volume_root.count > 0 && !sample_cache.volume_nodes.empty())
    {
        vx_vec3d weighted;
        accumulate_cached_volume(0, volume_tree.edge(), 0, limits.volume, submerged, weighted);
        // Guards the division below: a hull clear of the water has no centre of buoyancy.
        if (submerged > 0.0 && std::isfinite(submerged))
        {
            const vx_vec3d centre = weighted / submerged;
            // One vertical force for the whole hull, applied at the centre of the submerged volume
            // so that an uneven immersion also turns the body. With a gravity of 10, 50 submerged
            // and a divisor of 2 it is 10 * 1000 * 25 = 250000.
            force_list.push_back(
                {centre - centre_of_mass, vx_vec3d(0.0,
                                                   static_cast<double>(gravity) * 1000.0 *
                                                       (submerged / static_cast<double>(buoyancy_divisor)),
                                                   0.0)});
        }
    }
    // 4. Hull forces.
    if (surface_tree.root().count > 0 && !sample_cache.surface_nodes.empty())
    {
        walk_cached_surface(0, surface_tree.edge(), 0, limits.whole_node, limits.surface);
    }
    // 5. Damping values.
    const float whole = volume_root.weight;
    // Submerged fraction of the hull volume. Below 0.01 of total volume the division is avoided
    // and the share is 0.
    const float share = whole > 0.01f ? static_cast<float>(submerged) / whole : 0.0f;
    // Grows from 0.2 when dry to about 0.6 when fully submerged. If the condition fails,
    // linear_damping keeps its earlier value.
    if (outer_area < reference_area)
    {
        linear_damping = 0.2f + (whole > 0.01f ? 0.40000004f * share : 0.0f);
    }
    // Starts at a speed of 50 and reaches its cap of 0.9 at 140; a speed of 80 gives 0.3.
    speed_damping = std::min(0.9f, std::max(0.0f, (linear_velocity.length() - 50.0f) / 100.0f));
    angular_damping_base = 0.05f + (whole > 0.01f ? 0.92f * share : 0.0f);
    simulate_flow(oil_map);
    // Runs last so that records appended at any earlier step of this call are counted.
    sum_force_list();
}

void c_vehicle_compartment_set::sum_force_list()
{
    vx_vec3 force;
    vx_vec3d torque;
    for (const water_force_record& record : force_list)
    {
        force += narrow(record.f);
        // The arms start at the centre of mass, so r x f is the torque about it. The cross product
        // stays in double, as in the records.
        torque += vx_vec3d_cross(record.r, record.f);
    }
    force_list_force = force;
    force_list_torque = torque;
}

// ---- the hull walks ----------------------------------------------------------------------
// Each walk is written once over a node access: the sample trees, or sample_cache's flat arrays
// (what simulate_water runs). Both kinds of node carry centre and extent (volume nodes weight)
// under the same names; the access gives a node's children in child-index order and its faces with area in
// entry order, with the face's world normal and its arm from the centre of mass in world axes.

namespace
{

// The sample trees as they stand.
class hull_tree_access
{
public:
    // Keeps references, so the transform and offset must outlive the access. The callers below
    // build it as a temporary inside the call, which lives until the walk returns.
    hull_tree_access(const vx_mat4d& world, const vx_vec3& centre_offset)
        : m_world(world), m_centre_offset(centre_offset)
    {
    }

    template <typename Node, typename Visit>
    static void for_each_child(const Node& node, Visit&& visit)
    {
        // Empty child slots are null and skipped, since the tree stores just the occupied parts.
        for (const vx_owned_ptr<Node>& child : node.child)
        {
            if (child)
            {
                visit(*child);
            }
        }
    }

    template <typename Face>
    void for_each_face(const hull_surface_node& node, Face&& face) const
    {
        for (std::int32_t j = 0; j < static_cast<std::int32_t>(voxel_orientation_entry_count); ++j)
        {
            const float area = node.area.at(static_cast<std::size_t>(j));
            // Written as a negated comparison so that a NaN area is skipped too.
            if (!(area > hull_sample_cache::face_area_floor))
            {
                continue;
            }
            const vx_vec3 normal = narrow(m_world.transform_direction(widen3(voxel_entry_unit_normal(j))));
            // Only directions are transformed: subtracting the centre offset first makes the arm
            // relative to the centre of mass, so adding the body's translation would be wrong.
            const vx_vec3d r = m_world.transform_direction(
                widen3(node.centroid.at(static_cast<std::size_t>(j)) - m_centre_offset));
            face(normal, r, area);
        }
    }

private:
    const vx_mat4d& m_world;
    const vx_vec3& m_centre_offset;
};

// sample_cache's arrays: a node's first child right after it, the next one at its `end`. The
// faces take this tick's normals.
class hull_flat_access
{
public:
    hull_flat_access(const hull_sample_cache& cache,
                     const std::array<vx_vec3, voxel_orientation_entry_count>& normals, const vx_mat4d& world,
                     const vx_vec3& centre_offset)
        : m_cache(cache), m_normals(normals), m_world(world), m_centre_offset(centre_offset)
    {
    }

    template <typename Visit>
    void for_each_child(const hull_flat_volume_node& node, Visit&& visit) const
    {
        each_flat_child(m_cache.volume_nodes.data(), node, visit);
    }

    template <typename Visit>
    void for_each_child(const hull_flat_surface_node& node, Visit&& visit) const
    {
        each_flat_child(m_cache.surface_nodes.data(), node, visit);
    }

    template <typename Face>
    void for_each_face(const hull_flat_surface_node& node, Face&& face) const
    {
        const hull_flat_face* faces = m_cache.faces.data();
        const std::uint32_t end = node.first_face + node.face_count;
        // A node's faces are one contiguous slice of the shared array; a face_count of 0 visits
        // nothing.
        for (std::uint32_t f = node.first_face; f < end; ++f)
        {
            const hull_flat_face& flat = faces[f];
            const vx_vec3d r = m_world.transform_direction(widen3(flat.centroid - m_centre_offset));
            face(m_normals[static_cast<std::size_t>(flat.entry)], r, flat.area);
        }
    }

private:
    template <typename Node, typename Visit>
    static void each_flat_child(const Node* nodes, const Node& node, Visit& visit)
    {
        // The index comes from the node's address, so the reference must point into this array and
        // not at a copy. For a node at 0 with end 6, and children at 1 (end 4) and 4 (end 6), the
        // loop visits 1, jumps to 4 and stops. A leaf's end is its own index plus 1, so it visits
        // none.
        const auto first = static_cast<std::uint32_t>(&node - nodes) + 1;
        for (std::uint32_t child = first; child < node.end; child = nodes[child].end)
        {
            visit(nodes[child]);
        }
    }

    const hull_sample_cache& m_cache;
    const std::array<vx_vec3, voxel_orientation_entry_count>& m_normals;
    const vx_mat4d& m_world;
    const vx_vec3& m_centre_offset;
};

// Adds the submerged volume below the node (m^3) and its volume-weighted world centre.
template <typename Access, typename Node>
void walk_hull_volume(const c_vehicle_compartment_set& set, const Access& access, const Node& node,
                      std::uint32_t size, std::int32_t depth, std::int32_t depth_limit, double& volume,
                      vx_vec3d& weighted_centre)
{
    // Treats each node as a sphere of radius extent around its world centre. A node adds its own
    // weight or hands over to its children, never both, so no volume is counted twice.
    const vx_vec3d c = set.world_transform.transform_point(node.centre);
    const double radius = node.extent;
    const double weight = node.weight;
    // The radius is a divisor further down, and the negated tests also reject NaN, which would
    // otherwise spread through both sums.
    if (!(radius > 0.0) || !finite3(c) || !(weight > 0.0))
    {
        return;
    }
    // 1-2. Wholly below or above the sea.
    if (static_cast<double>(set.sea_grid.min_height) - 100.0 > c.y + radius)
    {
        volume += weight;
        weighted_centre += c * weight;
        return;
    }
    if (c.y - radius > static_cast<double>(set.sea_grid.max_height))
    {
        return;
    }
    // 3. The sea height over the node.
    float height = 0.0f;
    vx_vec3 normal;
    vx_vec3 velocity;
    // The height at the node's centre stands for the sea over the whole node.
    height_grid_query(set.sea_grid, c, height, normal, velocity);
    const double h = height;
    // 4. An inner node above the depth limit.
    if (size > 1 && depth < depth_limit)
    {
        // A node wholly on one side of the surface needs no descent; only nodes cut by it are
        // split further.
        if (h > c.y + radius)
        {
            volume += weight;
            weighted_centre += c * weight;
            return;
        }
        if (h < c.y - radius)
        {
            return;
        }
        access.for_each_child(node,
                              [&](const Node& child) {
                                  walk_hull_volume(set, access, child, size / 2, depth + 1, depth_limit,
                                                   volume, weighted_centre);
                              });
        return;
    }
    // 5. The submerged share of the node's sphere height.
    const double k = (h - c.y + radius) / (2.0 * radius);
    // A linear share of the height, not the exact volume of a sphere cap: with a radius of 2 and
    // the sea 1 above the centre, k = (1 + 2) / 4 = 0.75. The node's own centre is used even when
    // just part of it is submerged.
    if (!(k > 0.0))
    {
        return;
    }
    const double part = std::min(k, 1.0) * weight;
    volume += part;
    weighted_centre += c * part;
}

template <typename Access, typename Node>
void hull_node_water_faces(c_vehicle_compartment_set& set, const Access& access, const Node& node,
                           float fraction, float sea_height, const vx_vec3& surface_normal,
                           const vx_vec3& water_velocity)
{
    access.for_each_face(node,
                         [&](const vx_vec3& normal, const vx_vec3d& r, float area) {
                             set.hull_water_face_force(normal, r, area, sea_height, surface_normal, fraction,
                                                       water_velocity);
                         });
}

template <typename Access, typename Node>
void hull_node_air_faces(c_vehicle_compartment_set& set, const Access& access, const Node& node)
{
    // Tested once per node, before the normals and arms of its faces are worked out.
    if (!set.air_forces)
    {
        return;
    }
    access.for_each_face(node, [&](const vx_vec3& normal, const vx_vec3d& r, float area)
                         { set.hull_air_face_force(normal, r, area); });
}

// The water and air forces on the faces below the node.
template <typename Access, typename Node>
void walk_hull_surface(c_vehicle_compartment_set& set, const Access& access, const Node& node,
                       std::uint32_t size, std::int32_t depth, std::int32_t whole_node_depth,
                       std::int32_t depth_limit)
{
    // Follows the volume walk, but applies forces to faces. When it descends, the node's own faces
    // are left to its children, so each area is used at one level only.
    const vx_vec3d c = set.world_transform.transform_point(node.centre);
    const double radius = node.extent;
    if (!(radius > 0.0) || !finite3(c))
    {
        return;
    }
    const vx_vec3 up(0.0f, 1.0f, 0.0f);
    // 1. Whole nodes far below or above the sea.
    if (depth >= whole_node_depth)
    {
        if (static_cast<double>(set.sea_grid.min_height) - 100.0 > c.y + radius)
        {
            // A fraction of 1 turns off the surface effects, so the height of 0 and the upward
            // normal are mere fillers. The zero velocity does count: water at this depth is taken
            // as still.
            hull_node_water_faces(set, access, node, 1.0f, 0.0f, up, vx_vec3());
            return;
        }
        if (c.y - radius > static_cast<double>(set.sea_grid.max_height))
        {
            hull_node_air_faces(set, access, node);
            return;
        }
    }
    // 2. The sea at the node.
    float height = 0.0f;
    vx_vec3 normal;
    vx_vec3 velocity;
    height_grid_query(set.sea_grid, c, height, normal, velocity);
    const double h = height;
    // 3. Inner nodes.
    if (size > 1 && depth < depth_limit)
    {
        if (depth >= whole_node_depth)
        {
            // The same decision as above with the queried height, so here the real surface normal
            // and water velocity are passed on.
            if (h > c.y + radius)
            {
                hull_node_water_faces(set, access, node, 1.0f, height, normal, velocity);
                return;
            }
            if (c.y - radius > h)
            {
                hull_node_air_faces(set, access, node);
                return;
            }
        }
        access.for_each_child(
            node, [&](const Node& child)
            { walk_hull_surface(set, access, child, size / 2, depth + 1, whole_node_depth, depth_limit); });
        return;
    }
    // 4. Nodes at the limit: in the water by their share, in the air above it.
    const double k = (h - c.y + radius) / (2.0 * radius);
    if (k > 0.0)
    {
        hull_node_water_faces(set, access, node, static_cast<float>(std::min(k, 1.0)), height, normal,
                              velocity);
        // A node cut by the surface receives both water and air forces.
        if (k < 1.0)
        {
            hull_node_air_faces(set, access, node);
        }
    }
    else
    {
        // Also taken when k is NaN, since every comparison with it is false.
        hull_node_air_faces(set, access, node);
    }
}

} // namespace

void c_vehicle_compartment_set::accumulate_submerged_volume(const hull_volume_node& node, std::uint32_t size,
                                                            std::int32_t depth, std::int32_t depth_limit,
                                                            double& volume, vx_vec3d& weighted_centre) const
{
    // Walks the trees directly, without needing sample_cache or tick_normals to be current.
    walk_hull_volume(*this, hull_tree_access(world_transform, mass_centre_offset), node, size, depth,
                     depth_limit, volume, weighted_centre);
}

void c_vehicle_compartment_set::walk_surface(const hull_surface_node& node, std::uint32_t size,
                                             std::int32_t depth, std::int32_t whole_node_depth,
                                             std::int32_t depth_limit)
{
    walk_hull_surface(*this, hull_tree_access(world_transform, mass_centre_offset), node, size, depth,
                      whole_node_depth, depth_limit);
}

void c_vehicle_compartment_set::accumulate_cached_volume(std::uint32_t index, std::uint32_t size,
                                                         std::int32_t depth, std::int32_t depth_limit,
                                                         double& volume, vx_vec3d& weighted_centre) const
{
    // The index must be valid in volume_nodes; simulate_water checks for an empty array before
    // starting at 0.
    walk_hull_volume(*this, hull_flat_access(sample_cache, tick_normals, world_transform, mass_centre_offset),
                     sample_cache.volume_nodes[index], size, depth, depth_limit, volume, weighted_centre);
}

void c_vehicle_compartment_set::walk_cached_surface(std::uint32_t index, std::uint32_t size,
                                                    std::int32_t depth, std::int32_t whole_node_depth,
                                                    std::int32_t depth_limit)
{
    // Needs both sample_cache.refresh and set_tick_normals to have run for the current trees and
    // transform.
    walk_hull_surface(*this,
                      hull_flat_access(sample_cache, tick_normals, world_transform, mass_centre_offset),
                      sample_cache.surface_nodes[index], size, depth, whole_node_depth, depth_limit);
}

void c_vehicle_compartment_set::set_tick_normals()
{
    // Faces share a fixed set of orientations, so one rotation per orientation replaces one per
    // face.
    for (std::int32_t j = 0; j < voxel_orientation_entry_count; ++j)
    {
        tick_normals.at(static_cast<std::size_t>(j)) =
            narrow(world_transform.transform_direction(widen3(voxel_entry_unit_normal(j))));
    }
}

void c_vehicle_compartment_set::hull_water_face_force(const vx_vec3& normal, const vx_vec3d& r, float area,
                                                      float sea_height, const vx_vec3& surface_normal,
                                                      float fraction, const vx_vec3& water_velocity)
{
    using drag_t = hull_drag_parameters;
    const vx_vec3 rf = narrow(r);
    // 1. Relative velocity of the face and the water.
    const vx_vec3 face_velocity = linear_velocity + vx_vec3_cross(angular_velocity, rf);
    vx_vec3 water = water_velocity * 0.5f;
    // Downward water motion is weakened further: a vertical speed of -2 is halved to -1 and then
    // becomes -0.3, while upward motion keeps its half.
    if (water.y < 0.0f)
    {
        water.y *= 0.3f;
    }
    const vx_vec3 q = face_velocity - water;
    const float speed = q.length();
    const vx_vec3d centre_of_mass = physics_transform.translation();
    // The face's horizontal world position, placed at sea height. The centre of mass is added back
    // because r is measured from it.
    const vx_vec3d surface_point(r.x + centre_of_mass.x, sea_height, r.z + centre_of_mass.z);
    // The fraction is used for this test alone; the forces below work with the full face area.
    const bool at_surface = fraction > 0.0f && fraction < 1.0f;
    // 2. A splash where the face cuts the surface.
    if (at_surface)
    {
        // Recorded before the speed check, so a face at rest in the surface also leaves a splash
        // point with speed 0.
        splash_points.push_back({surface_point, face_velocity, normal + surface_normal, speed});
    }
    // 3. No relative speed, no force.
    if (!(speed > 0.0f) || !std::isfinite(speed))
    {
        return;
    }
    const vx_vec3 direction = q / speed;
    // Cosine between motion and outward normal. Positive means the face pushes into the water and
    // gets pressure; otherwise it draws away and gets suction.
    const float c = direction.dot(normal);
    const float speed_sq = speed * speed;
    // Acts against the motion. The coefficient falls from about 3.5 * 7.5e-4 at very low speed
    // towards 1.5 * 7.5e-4 as speed times length grows; the 10 in the divisor keeps it finite near
    // zero.
    const vx_vec3 friction =
        direction * -((20.0f / (speed * hull_length * 1e6f + 10.0f) + 1.5f) * 7.5e-4f *
                      (drag_t::water_density * 0.5f) * area * drag.mass_factor * speed_sq);
    vx_vec3 pressure;
    vx_vec3 slam;
    if (c > 0.0f)
    {
        pressure =
            normal *
            -(std::pow(c, drag_t::water_pressure_exponent) *
              (drag_t::water_pressure_quadratic * speed_sq + drag_t::water_pressure_linear * speed) * area);
        const float facing = -surface_normal.dot(normal);
        const float approach = -q.dot(surface_normal);
        if (at_surface && facing > 0.0f && approach > 0.0f && outer_area > 0.0f &&
            static_cast<double>(approach) >
                static_cast<double>(surface_normal.y) * (static_cast<double>(sea_height) - r.y))
        {
            // Slam grows with the square of the approach speed up to 5: an approach of 2.5 gives z
            // = 0.5 and a quarter of the full slam. Spray begins above that same value.
            const float z = std::min(approach, 5.0f) / 5.0f;
            slam = surface_normal * (facing * z * z * mass * (2.0f * area / outer_area) * 100.0f);
            if (z > 0.5f)
            {
                spray_points.push_back({surface_point, face_velocity, surface_normal, z});
            }
        }
    }
    else
    {
        // Points along the outward normal, so it holds back a face that moves inward. The sign
        // change gives pow a base that is not negative, as a fractional exponent would otherwise
        // yield NaN.
        pressure =
            normal *
            (std::pow(-c, drag_t::water_suction_exponent) *
             (drag_t::water_suction_quadratic * speed_sq + drag_t::water_suction_linear * speed) * area);
        if (at_surface && q.dot(normal) < -5.0f)
        {
            wake_points.push_back({surface_point, face_velocity, normal + surface_normal, speed});
        }
    }
    // 4. The sum, capped.
    vx_vec3 force = friction + pressure + slam;
    const float length = force.length();
    // Drops a NaN sum as well as a zero one, and protects the division by length below.
    if (!(length > 0.0f))
    {
        return;
    }
    // Limits each face on its own, not the total. At a relative speed of 12 and a mass of 10000
    // the cap is 12 * 10000 * 0.5 / 60 = 1000, so a force of 4000 is scaled by 0.25 and keeps its
    // direction.
    const float cap = speed * mass * 0.5f / 60.0f;
    if (length > cap)
    {
        force = force * (cap / length);
    }
    force_list.push_back({r, widen3(force)});
}

void c_vehicle_compartment_set::hull_air_face_force(const vx_vec3& normal, const vx_vec3d& r, float area)
{
    using drag_t = hull_drag_parameters;
    // 1. Relative air velocity.
    const vx_vec3 q = linear_velocity + vx_vec3_cross(angular_velocity, narrow(r)) - wind;
    const float speed_sq = q.dot(q);
    // Uses the face's own velocity, rotation included, so some faces can fall out although the
    // gate for the whole hull was passed.
    if (!(speed_sq > drag_t::air_threshold_speed_squared) || !std::isfinite(speed_sq))
    {
        return;
    }
    const float m = std::sqrt(speed_sq);
    const vx_vec3 direction = q / m;
    // Forces use the speed above the threshold, so they grow from zero there instead of jumping
    // in.
    const float d = m - drag_t::air_threshold_speed;
    const float c = direction.dot(normal);
    // 2. Friction.
    const vx_vec3 friction =
        direction * -((20.0f / (d * hull_length * 55248.62f + 10.0f) + 1.5f) * 7.5e-4f *
                      (drag_t::air_density * 0.25f) * area * d * d * drag_t::air_friction_factor *
                      (1.0f + drag_t::air_fast_factor * std::max(0.0f, m - drag_t::air_fast_speed)));
    // 3. Pressure and suction, both along -n.
    vx_vec3 pressure;
    if (c > 0.0f)
    {
        pressure =
            normal * -(std::pow(c, drag_t::air_pressure_exponent) *
                       (drag_t::air_pressure_quadratic * d * d + drag_t::air_pressure_linear * d) * area);
    }
    else
    {
        pressure =
            normal * -(std::pow(-c, drag_t::air_suction_exponent) *
                       (drag_t::air_suction_quadratic * d * d + drag_t::air_suction_linear * d) * area);
    }
    // 4. Lift.
    const vx_vec3 lift =
        normal * ((1.0f - std::fabs(c)) * std::clamp(normal.y, 0.0f, 1.0f) *
                  std::min(d * d, drag_t::air_fast_speed * drag_t::air_fast_speed) * area * 0.25f);
    const vx_vec3 force = friction + pressure + lift;
    // Keeps zero records out of the list. A NaN compares unequal to 0 and is recorded, which the
    // finite check in apply_forces then catches. Air forces have no cap like that of the water
    // faces.
    if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f)
    {
        force_list.push_back({r, widen3(force)});
    }
}
