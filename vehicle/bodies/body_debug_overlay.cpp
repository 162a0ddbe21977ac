/*
 * Draws a vehicle body's state as coloured lines, boxes, spheres and triangles through a debug
 * drawer. body_draw_debug prepares two transforms and runs the steps in a fixed order. Axes,
 * seals, openings, fires and compartments use the vehicle transform times the body's local one.
 * Fluid ports, breaches and tread loops use the physics object's transform and are left out when
 * it is absent or not finite, while particle strips use neither.
 */
#include "vehicle/bodies/body_debug_overlay.h"

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/bodies/tread_link_placement.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/geometry/compartment_debug_drawing.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr vx_color overlay_cyan{0, 255, 255, 255};
constexpr vx_color overlay_magenta{255, 0, 255, 255};
constexpr vx_color overlay_red{255, 0, 0, 255};
constexpr vx_color overlay_green{0, 255, 0, 255};
constexpr vx_color overlay_yellow{255, 255, 0, 255};
constexpr vx_color overlay_sky_blue{0, 128, 255, 255};
constexpr vx_color overlay_white{255, 255, 255, 255};
// The compartment view's colour, by body index.
constexpr std::array<vx_color, 7> overlay_body_colours{
    vx_color{255, 255, 255, 255}, vx_color{255, 0, 0, 255},   vx_color{0, 255, 0, 255},
    vx_color{0, 0, 255, 255},     vx_color{255, 255, 0, 255}, vx_color{0, 255, 255, 255},
    vx_color{255, 0, 255, 255}};
constexpr double overlay_voxel = 0.25;

vx_mat4d overlay_widened(const vx_mat4& matrix)
{
    vx_mat4d out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = matrix.m[i];
    return out;
}

// The scale sets the unit of the input: 0.25 turns whole cells into metres, and 0.125 does the
// same for half-cell steps such as normals and surface corners.
vx_vec3d overlay_point(const vx_vec3i& v, double scale)
{
    return {v.x * scale, v.y * scale, v.z * scale};
}

// The rectangle of a cell run in body metres: the cells from `base` along `side` and `up`,
// widened by half a cell, on the face half a cell along `normal`.
void draw_cell_rect(vx_debug_drawer& drawer, const vx_mat4d& t, const vx_vec3i& base, const vx_vec3i& side,
                    const vx_vec3i& up, const vx_vec3i& normal, std::int32_t side_extent,
                    std::int32_t up_extent, const vx_color& colour)
{
    // A cell's coordinates scaled by 0.25 give its centre, so half a cell along the normal lands
    // on its face.
    const vx_vec3d centre = overlay_point(base, overlay_voxel) + overlay_point(normal, overlay_voxel * 0.5);
    const vx_vec3d s = overlay_point(side, overlay_voxel);
    const vx_vec3d u = overlay_point(up, overlay_voxel);
    const vx_vec3d a = centre - s * 0.5 - u * 0.5;
    // The extents count steps from the first cell to the last, hence the added one: an extent of 2
    // spans three cells, 0.75 m, and an extent of 0 still outlines one cell.
    const vx_vec3d b = a + s * (side_extent + 1.0);
    const vx_vec3d c = b + u * (up_extent + 1.0);
    const vx_vec3d d = a + u * (up_extent + 1.0);
    drawer.draw_line(t, a, b, colour);
    drawer.draw_line(t, b, c, colour);
    drawer.draw_line(t, c, d, colour);
    drawer.draw_line(t, d, a, colour);
}

void draw_axes_and_physics(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& t)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Indexing from x relies on x, y and z being stored next to each other.
        vx_vec3d end;
        (&end.x)[axis] = 1.0;
        drawer.draw_line(t, end * -1.0, end, overlay_cyan);
    }
    if (body.physics_object != nullptr)
    {
        const vx_mat4d p = body.physics_object->get_transform();
        if (transform_is_finite(p))
            drawer.draw_box_min_max(p, {-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1}, overlay_magenta);
        // Returns even when the transform was not finite and no box was drawn, so the centre of
        // mass cross below appears only for a body with no physics object.
        return;
    }
    const vx_vec3d centre = vx_vec3d_from_vec3(body.centre_of_mass);
    for (int axis = 0; axis < 3; ++axis)
    {
        vx_vec3d end;
        (&end.x)[axis] = 1.0;
        drawer.draw_line(t, centre - end, centre + end, overlay_magenta);
    }
}

// Step 3: a grey sphere at every linked fluid port's node, shaded by its network's fill.
void draw_fluid_ports(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& p)
{
    const vx_vec3d centre = vx_vec3d_from_vec3(body.centre_of_mass);
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (component == nullptr)
            continue;
        const std::uint32_t count = component->get_fluid_slot_count();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const c_vehicle_fluid_slot* port = component->get_fluid_slot(i);
            if (port == nullptr || port->network == nullptr || port->node == nullptr)
                continue;
            const std::uint8_t grey = debug_overlay_shade(port->network->contents.vol_total);
            const vx_vec3i& node = port->node->position;
            const vx_vec3i turned = component->orientation * node;
            // The centre of mass is taken off because p is treated as having its origin there. An
            // unrotated component at voxel x = 4 with a node at x = 1 sits at 1.25 m; with the
            // centre of mass at 0.5 m, local x is 0.75.
            const vx_vec3d local = overlay_point(turned + component->voxel_position, overlay_voxel) - centre;
            // Copying p keeps its rotation; only the position is replaced by the port's.
            vx_mat4d at = p;
            at.set_translation(p.transform_point(local));
            drawer.draw_sphere(at, 0.1f, 8, 8, vx_color(grey, grey, grey, 255));
        }
    }
}

// Step 4: every spray-strip point as a box by its state, joined to the previous one in green.
void draw_particle_strips(const c_scene_vehicle_body& body, vx_debug_drawer& drawer)
{
    // Strip points are drawn without the body's transform, so they are taken to be world positions
    // already.
    const vx_mat4d world;
    for (const vx_shared_ptr<particle_strip>& strip : body.particle_strips.strips)
    {
        if (!strip)
            continue;
        const particle_strip_point* previous = nullptr;
        for (const particle_strip_point& point : strip->points)
        {
            // A skipped point leaves previous at the last finite one, so the green line bridges
            // the gap instead of breaking the strip.
            if (!vx_vec3_is_finite(point.position))
                continue;
            const vx_color colour = point.state == 0   ? overlay_red
                                    : point.state == 1 ? overlay_green
                                                       : overlay_white;
            const vx_vec3d half{0.25, 0.25, 0.25};
            drawer.draw_box_min_max(world, point.position - half, point.position + half, colour);
            if (previous != nullptr)
                drawer.draw_line(world, previous->position, point.position, overlay_green);
            previous = &point;
        }
    }
}

// Step 8: at every loop vertex its wrap arc, three markers, the segment from the previous vertex
// and a circle; then the links as boxes coloured by index, filled on the arcs.
void draw_tread_loops(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& p)
{
    for (const vx_owned_ptr<c_vehicle_tread_loop>& owned : body.tread_loops)
    {
        if (!owned)
            continue;
        const c_vehicle_tread_loop& loop = *owned;
        const std::uint32_t n = loop.vertex_positions.size();
        // The four arrays are read with the same index below, so a loop whose lengths differ is
        // passed over whole.
        if (loop.vertex_normals.size() != n || loop.vertex_binormals.size() != n ||
            loop.vertex_angles.size() != n)
            continue;
        tread_link_lead lead;
        const bool placeable = tread_link_lead_of(loop, lead);
        // The distance from the centre of a regular octagon to a side one link long: a link of 0.2
        // gives 0.1 / 0.4142, about 0.241. Without a usable lead the radius is 0 and the arc
        // shrinks to its vertex.
        const double radius = placeable ? lead.link_length * 0.5 / std::tan(std::numbers::pi / 8.0) : 0.0;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const vx_vec3d& a = loop.vertex_positions.at(i);
            // Adding n before subtracting one avoids unsigned wrap at the first vertex: with n =
            // 5, i = 0 gives 4, which closes the loop.
            const vx_vec3d& previous = loop.vertex_positions.at((i + n - 1) % n);
            // The previous vertex's normal is where the wrap arc starts; draw_debug_arc turns it
            // about this vertex's binormal through this vertex's angle.
            const vx_vec3d& leave = loop.vertex_normals.at((i + n - 1) % n);
            if (!vx_vec3_is_finite(a) || !vx_vec3_is_finite(previous) || !vx_vec3_is_finite(leave))
                continue;
            draw_debug_arc(drawer, p, vx_vec3_from_vec3d(loop.vertex_binormals.at(i)),
                           loop.vertex_angles.at(i), vx_vec3_from_vec3d(leave), static_cast<float>(radius),
                           a);
            drawer.draw_line(p, a, a + loop.vertex_binormals.at(i) * 0.1, overlay_cyan);
            drawer.draw_line(p, a, a + loop.vertex_normals.at(i) * 0.1, overlay_green);
            drawer.draw_line(p, a, a + leave * 0.1, overlay_red);
            drawer.draw_line(p, previous, a, overlay_yellow);
            vx_mat4d ring = p;
            ring.set_translation(p.transform_point(a));
            drawer.draw_circle(ring, {0, 0, 0}, 0.05, 12, overlay_yellow);
        }
        if (!placeable)
            continue;
        // Link transforms are relative to the same frame as the loop vertices, so p is applied on
        // the left. The colours repeat after sixteen links.
        place_tread_links(loop, lead,
                          [&](const tread_link_placement& link)
                          {
                              const vx_mat4d at = p * link.transform;
                              const vx_vec3d half{0.1, 0.15, 0.025};
                              const vx_color colour = palette16_color(link.index % 16);
                              if (link.on_arc)
                                  drawer.draw_box_min_max_filled(at, half * -1.0, half, colour);
                              else
                                  drawer.draw_box_min_max(at, half * -1.0, half, colour);
                          });
    }
}

// A burning surface's shape at its cell, each corner pulled a fifth of the way to its centre,
// filled: a triangle, or a fan of triangles (two for four corners).
void draw_fire_surface(vx_debug_drawer& drawer, const vx_mat4d& t, const vx_vec3i& cell, std::int32_t type,
                       const vx_color& colour)
{
    // The type is used as an index into the orientation table, so values outside it are dropped
    // before the lookup.
    if (type < 0 || type >= voxel_orientation_entry_count)
        return;
    const voxel_orientation_entry& entry = voxel_orientation_table_get().entries.at(type);
    const std::uint32_t n = entry.edges.size();
    if (n < 3)
        return;
    vx_vec3d corners[8];
    vx_vec3d centre{0.0, 0.0, 0.0};
    // The corner array holds eight entries; further edges of a shape are ignored, and the centre
    // is averaged over the corners actually used.
    const std::uint32_t count = std::min<std::uint32_t>(n, 8);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const vx_vec3i& q = entry.edges.at(k).start;
        // Corner offsets are in half cells from the cell's centre: cell x = 2 with a corner x of 1
        // gives 0.5 + 0.125 = 0.625 m.
        corners[k] = overlay_point(cell, overlay_voxel) + overlay_point(q, overlay_voxel * 0.5);
        centre = centre + corners[k];
    }
    centre = centre * (1.0 / count);
    for (std::uint32_t k = 0; k < count; ++k)
        corners[k] = centre + (corners[k] - centre) * 0.8;
    // All triangles share corner 0, so four corners give (0,1,2) and (0,2,3).
    for (std::uint32_t k = 1; k + 1 < count; ++k)
        drawer.draw_triangle_filled(t, corners[0], corners[k], corners[k + 1], colour);
}

// Step 9: every node of every cell of the outer and compartment maps in red, then the active
// nodes in orange.
void draw_fires(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& t)
{
    constexpr vx_color fire_red{255, 0, 0, 255};
    constexpr vx_color fire_orange{255, 165, 0, 255};
    vx_ring_array<c_vehicle_fire_cell*> cells;
    // The cell list is shared by all the maps and cleared before each one, so no map draws the
    // cells of the one before it.
    const auto draw_map = [&](const c_vehicle_fire_map& map)
    {
        cells.clear_keeping_storage();
        map.all_cells(cells);
        for (const c_vehicle_fire_cell* cell : cells)
        {
            for (const vx_owned_ptr<c_vehicle_fire_node>& node : cell->nodes)
            {
                if (node)
                    draw_fire_surface(drawer, t, cell->pos, node->type, fire_red);
            }
        }
    };
    draw_map(body.fires.outer_map);
    for (const vx_owned_ptr<c_vehicle_fire_map>& map : body.fires.compartment_maps)
    {
        if (map)
            draw_map(*map);
    }
    // Active nodes are held outside the cell walk, so each finds its place through its pointer
    // back to its cell, and one without a cell is left out.
    for (const c_vehicle_fire_node* node : body.fires.active_nodes)
    {
        if (node != nullptr && node->cell != nullptr)
            draw_fire_surface(drawer, t, node->cell->pos, node->type, fire_orange);
    }
}

// Step 11: the outline of every open opening of the compartment set.
void draw_open_openings(const c_scene_vehicle_body& body, vx_debug_drawer& drawer, const vx_mat4d& t)
{
    for (const vx_owned_ptr<c_vehicle_compartment_opening>& opening : body.compartments.openings)
    {
        if (!opening || opening->rect == nullptr || !opening->rect->open)
            continue;
        const std::array<vx_vec3, 4>& c = opening->corners;
        // The remainder joins the last corner to the first. Each edge needs both ends finite, so
        // one bad corner removes two edges and leaves the other two.
        for (std::size_t k = 0; k < c.size(); ++k)
        {
            if (vx_vec3_is_finite(c[k]) && vx_vec3_is_finite(c[(k + 1) % c.size()]))
                drawer.draw_line(t, vx_vec3d_from_vec3(c[k]), vx_vec3d_from_vec3(c[(k + 1) % c.size()]),
                                 overlay_yellow);
        }
    }
}

} // namespace

void body_draw_debug(const c_scene_vehicle_body& body, vx_debug_drawer& drawer,
                     const vx_mat4d& vehicle_transform, bool skip_compartments, std::uint32_t body_index,
                     std::uint8_t compartment_flags)
{
    const vx_mat4d t = vehicle_transform * overlay_widened(body.local_transform);
    // A body transform that is not finite stops the whole overlay, including the parts that would
    // use only the physics transform.
    if (!transform_is_finite(t))
        return;
    draw_axes_and_physics(body, drawer, t);
    // A null pointer stands for both a missing physics object and a transform that is not finite,
    // so the later steps need just one test.
    const vx_mat4d* physics = nullptr;
    vx_mat4d p;
    if (body.physics_object != nullptr)
    {
        p = body.physics_object->get_transform();
        if (transform_is_finite(p))
            physics = &p;
    }
    if (physics != nullptr)
        draw_fluid_ports(body, drawer, *physics);
    draw_particle_strips(body, drawer);
    for (const vx_owned_ptr<c_vehicle_opening_seal>& seal : body.door_seals)
        draw_cell_rect(drawer, t, seal->min_cell, seal->side, seal->up, seal->normal, seal->side_extent,
                       seal->up_extent, seal->sealed ? overlay_green : overlay_red);
    for (const vx_owned_ptr<c_vehicle_opening_rect>& opening : body.openings)
        draw_cell_rect(drawer, t, opening->base, opening->side, opening->up, opening->normal,
                       opening->side_extent, opening->up_extent, overlay_yellow);
    if (physics != nullptr)
    {
        for (const vehicle_body_breach& breach : body.breaches)
        {
            if (!vx_vec3_is_finite(breach.outside_point))
                continue;
            vx_mat4d at = p;
            at.set_translation(p.transform_point(vx_vec3d_from_vec3(breach.outside_point)));
            // The radius is the number of sides of the breach, so a breach with three sides gets a
            // sphere of radius 3.
            drawer.draw_sphere(at, static_cast<float>(breach.sides.size()), 8, 8, overlay_sky_blue);
        }
        draw_tread_loops(body, drawer, p);
    }
    draw_fires(body, drawer, t);
    // This flag hides only the compartment view; the outlines of open openings below are still
    // drawn. Body colours wrap round, so index 7 is white again like index 0.
    if (!skip_compartments)
        compartment_set_draw_debug(body.compartments, drawer, t, body.compartments.local_bounds,
                                   compartment_flags, body.openings,
                                   overlay_body_colours[body_index % overlay_body_colours.size()]);
    draw_open_openings(body, drawer, t);
}

std::uint8_t debug_overlay_shade(float value)
{
    // NaN is replaced first because clamp would pass it through, and converting it to an integer
    // is undefined. The result is truncated: 0.5 gives 127.
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(255.0f * v);
}

std::uint32_t draw_debug_arc(vx_debug_drawer& drawer, const vx_mat4d& transform, const vx_vec3& axis,
                             float angle, const vx_vec3& radius, float length, const vx_vec3d& centre)
{
    // Writing the test as !(angle > 0) also rejects NaN, and a positive angle is what makes the
    // later division by it valid.
    if (!(angle > 0.0f) || !std::isfinite(angle) || !vx_vec3_is_finite(axis) || !vx_vec3_is_finite(radius) ||
        !std::isfinite(length) || !vx_vec3_is_finite(centre))
        return 0;
    const float axis_length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(axis_length > 0.0f))
        return 0;
    // The rotation formula below holds only for an axis of length one, so the caller's axis may
    // have any length above zero.
    const vx_vec3 k = axis * (1.0f / axis_length);
    const float step = std::numbers::pi_v<float> / 10.0f;
    std::uint32_t lines = 0;
    // Steps are 18 degrees, about 0.314 radians: an angle of 1.0 draws at 0, 0.314, 0.628 and
    // 0.942, four lines. The limit bounds the work for very large angles.
    for (float a = 0.0f; a <= angle && lines < debug_arc_step_limit; a += step)
    {
        // Rodrigues' turn of the radius vector about the unit axis.
        const float c = std::cos(a);
        const float s = std::sin(a);
        // The radius vector is scaled, not normalised, so the arc's size is its own length times
        // the length argument.
        const vx_vec3 v = radius * length;
        const vx_vec3 turned = v * c + vx_vec3_cross(k, v) * s + k * (k.dot(v) * (1.0f - c));
        const vx_vec3d from = centre + vx_vec3d_from_vec3(turned);
        // The axis crossed with the turned radius points along the direction of travel, so each
        // line is a 0.2 long tangent and not a chord to the next point. A zero vector is left
        // alone to avoid dividing by zero, and its line still counts.
        vx_vec3 direction = vx_vec3_cross(k, turned);
        const float direction_length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (direction_length > 0.0f)
            direction = direction * (0.2f / direction_length);
        // The colour runs from red at the start towards green at the end: for an angle of 1.0, the
        // step at 0.628 gets red 94 and green 160.
        const float t = std::clamp(a / angle, 0.0f, 1.0f);
        const vx_color colour(static_cast<std::uint8_t>(255.0f * (1.0f - t)),
                              static_cast<std::uint8_t>(255.0f * t), 0, 255);
        drawer.draw_line(transform, from, from + vx_vec3d_from_vec3(direction), colour);
        ++lines;
    }
    return lines;
}
