/*
 * Answers spatial questions about a vehicle's bodies and changes which components and bodies it
 * holds. Lookups, bounds and ray casts walk the shared list of bodies and work in cells 0.25
 * apart, centred on whole voxel indices. Adding a multibody part can create a second body and link
 * the two parts both ways; removal follows that link to take the partner along, and drops the
 * wires of both parts first, while the voxel lookups still find them. Bodies left without
 * components are erased, so body pointers and indices may not outlive a removal or a merge.
 */
#include "definitions/c_component_definition.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/geometry/c_definition_surface.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

// Works for float and double matrices alike, since it needs just an array member m. One infinite
// or NaN entry is enough to fail.
template <typename M>
bool all_finite(const M& matrix)
{
    return std::all_of(std::begin(matrix.m), std::end(matrix.m), [](auto v) { return std::isfinite(v); });
}

// The matrix widened to double precision.
vx_mat4d widened(const vx_mat4& matrix)
{
    vx_mat4d out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = matrix.m[i];
    return out;
}

void widen(vx_aabbd& box, const vx_vec3d& point)
{
    box.min = {std::min(box.min.x, point.x), std::min(box.min.y, point.y), std::min(box.min.z, point.z)};
    box.max = {std::max(box.max.x, point.x), std::max(box.max.y, point.y), std::max(box.max.z, point.z)};
}

// Inverted on purpose, so the first point given to widen becomes both corners: after (2, 0, -1)
// min and max are both (2, 0, -1). A zero box would instead pull the origin into every result.
constexpr vx_aabbd empty_box{{DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX}};

// The partner a removed multibody part takes along: the secondary of a primary, else the primary.
c_scene_vehicle_component_base* multibody_partner(c_scene_vehicle_component_base& component)
{
    c_scene_vehicle_component_multibody* multibody = component.as_multibody();
    // A null result means that nothing else goes with the component. It also comes back for a
    // multibody whose link was never made.
    if (multibody == nullptr)
        return nullptr;
    const bool primary = component.definition != nullptr &&
                         (component.definition->flags & definition_flag_multibody_first_part) != 0;
    return primary ? multibody->secondary_part : multibody->primary_part;
}

// Halves go up on both sides of zero: 0.5 gives 1, -0.5 gives 0 and -1 stays -1. A plain cast
// would turn a normal component of 0.9999 into 0.
std::int32_t round_half_up(float value)
{
    return static_cast<std::int32_t>(std::floor(value + 0.5f));
}

} // namespace

// Each body is asked with the same voxel index, without any transform, and the first match in list
// order wins. A record without a component does not end the search.
c_scene_vehicle_component_base* c_scene_vehicle::find_component_at_voxel(const vx_vec3i& voxel) const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (const c_vehicle_voxel* record = body->find_component_at_voxel(voxel);
            record != nullptr && record->component != nullptr)
            return record->component;
    }
    return nullptr;
}

// A voxel record is enough here, even one whose component is null, so this can name a body where
// find_component_at_voxel returns null.
c_scene_vehicle_body* c_scene_vehicle::find_body_at_voxel(const vx_vec3i& voxel) const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->find_component_at_voxel(voxel) != nullptr)
            return body.get();
    }
    return nullptr;
}

// An id stays with its body, while an index into the list can come to mean another body after a
// removal. Returns null for an unknown id.
c_scene_vehicle_body* c_scene_vehicle::find_body_by_id(std::int32_t id) const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->unique_id == id)
            return body.get();
    }
    return nullptr;
}

// The result is in whole cell indices, with the bodies' local transforms left out. A vehicle
// without bodies leaves the caller's bounds untouched.
void c_scene_vehicle::compute_voxel_index_bounds(vx_aabbd& bounds) const
{
    if (bodies.empty())
        return;
    vx_aabbd box = empty_box;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        vx_vec3i low;
        vx_vec3i high;
        // A body with no occupied voxels counts as the single cell 0, so the inverted start values
        // never reach the caller.
        if (!body->component_voxels.occupied_bounds(low, high))
            low = high = vx_vec3i();
        widen(box, vx_vec3d(low.x, low.y, low.z));
        widen(box, vx_vec3d(high.x, high.y, high.z));
    }
    bounds = box;
}

// Unlike compute_voxel_index_bounds, this places each body by its local transform and measures to
// the outer faces of the cells. The box is built aside and written at the end, so one non-finite
// transform leaves the caller's bounds as they were.
void c_scene_vehicle::compute_vehicle_frame_bounds(vx_aabbd& bounds) const
{
    if (bodies.empty())
        return;
    vx_aabbd box = empty_box;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (!all_finite(body->local_transform))
            return;
        vx_vec3i low;
        vx_vec3i high;
        if (!body->component_voxels.occupied_bounds(low, high))
            low = high = vx_vec3i();
        const vx_mat4d local = widened(body->local_transform);
        for (int corner = 0; corner < 8; ++corner)
        {
            // Bits 0, 1 and 2 of corner choose the high or low side in x, y and z. The 0.125 is
            // half a cell: cells 0 to 3 reach from -0.125 to 0.875. All eight corners are needed,
            // because a rotation can make any of them the extreme one.
            const vx_vec3d point((corner & 1 ? high.x * 0.25 + 0.125 : low.x * 0.25 - 0.125),
                                 (corner & 2 ? high.y * 0.25 + 0.125 : low.y * 0.25 - 0.125),
                                 (corner & 4 ? high.z * 0.25 + 0.125 : low.z * 0.25 - 0.125));
            widen(box, local.transform_point(point));
        }
    }
    bounds = box;
}

// Uses scratch storage of its own for this one call. Callers that cast often can pass a scratch to
// the other overload and reuse its buffers.
bool c_scene_vehicle::raycast_voxels(const vx_vec3d& start, const vx_vec3d& end,
                                     vx_ring_array<vehicle_voxel_hit>& hits, bool include_flag2) const
{
    vehicle_voxel_cast_scratch scratch;
    return raycast_voxels(start, end, hits, include_flag2, scratch);
}

// Takes the ray from the world to the vehicle, then into each body's cell grid, and merges the new
// hits with those already in the list. The result is true when the merged list holds anything, so
// earlier hits alone are enough.
bool c_scene_vehicle::raycast_voxels(const vx_vec3d& start, const vx_vec3d& end,
                                     vx_ring_array<vehicle_voxel_hit>& hits, bool include_flag2,
                                     vehicle_voxel_cast_scratch& scratch) const
{
    // The hits already listed come first; the stable sort by distance is a sort on (distance,
    // place in the list), which needs no buffer of its own.
    std::vector<vehicle_voxel_hit>& found = scratch.found;
    found.clear();
    for (const vehicle_voxel_hit& hit : hits)
        found.push_back(hit);
    const vx_mat4d to_vehicle = transform.inverse();
    // Summing the six coordinates tests them in one go, since a NaN or an infinity in any of them
    // carries through. When the test fails no body is searched, but the hits already listed are
    // still sorted and returned.
    if (all_finite(to_vehicle) && std::isfinite(start.x + start.y + start.z + end.x + end.y + end.z))
    {
        const vx_vec3d vehicle_start = to_vehicle.transform_point(start);
        const vx_vec3d vehicle_end = to_vehicle.transform_point(end);
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        {
            const vx_mat4d to_body = widened(body->local_transform.inverse());
            if (!all_finite(to_body))
                continue;
            // The box type only carries the two ends here: the first corner is the start and the
            // second the end, so min may exceed max. The factor 4 turns positions into cell units:
            // 0.5 becomes cell 2.
            const vx_aabbd segment(to_body.transform_point(vehicle_start) * 4.0,
                                   to_body.transform_point(vehicle_end) * 4.0);
            scratch.cells.clear_keeping_storage();
            body->component_voxels.query_segment(segment, scratch.cells, include_flag2);
            for (const c_vehicle_voxel_segment_hit& cell : scratch.cells)
            {
                const vx_vec3i voxel(cell.voxel->x, cell.voxel->y, cell.voxel->z);
                vehicle_voxel_hit hit;
                hit.voxel = voxel;
                hit.body = body.get();
                // The cell on the side the ray came from: voxel (3, 0, 0) hit on a face with
                // normal (-1, 0, 0) gives (2, 0, 0). Rounding absorbs a normal that is slightly
                // off a whole number.
                hit.adjacent_voxel = vx_vec3i(voxel.x + round_half_up(cell.hit.normal.x),
                                              voxel.y + round_half_up(cell.hit.normal.y),
                                              voxel.z + round_half_up(cell.hit.normal.z));
                hit.adjacent_body = body.get();
                hit.component = cell.voxel->component;
                hit.distance_sq = cell.hit.distance;
                hit.point =
                    vx_vec3(static_cast<float>(cell.hit.point.x), static_cast<float>(cell.hit.point.y),
                            static_cast<float>(cell.hit.point.z));
                found.push_back(hit);
            }
        }
        // The scratch can outlive this call, and its cells point at voxels owned by the bodies, so
        // none are left behind in it.
        scratch.cells.clear_keeping_storage();
    }
    std::vector<std::uint32_t>& order = scratch.order;
    order.resize(found.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices rather than the hits themselves. Distances 4, 1, 4 give the order 1, 0, 2:
    // equal distances keep their place. Mapping NaN to a number keeps the comparison a strict
    // ordering, which std::sort requires.
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b)
              {
                  // A distance that is not a number sorts last.
                  const float da = std::isnan(found[a].distance_sq) ? FLT_MAX : found[a].distance_sq;
                  const float db = std::isnan(found[b].distance_sq) ? FLT_MAX : found[b].distance_sq;
                  return da < db || (!(db < da) && a < b);
              });
    // Safe to empty only now, as the earlier hits were copied into found at the start.
    hits.clear_keeping_storage();
    for (const std::uint32_t i : order)
        hits.push_back(found[i]);
    return !hits.empty();
}

// True when a face of one body lies directly against an opposite face of the other and both shapes
// count. Bodies joined by a multibody link answer false however they lie. Only the translations of
// the local transforms are used, so the cells are matched as if the axes of both bodies were
// parallel.
bool c_scene_vehicle::bodies_touch(const c_scene_vehicle_body& a, const c_scene_vehicle_body& b)
{
    // Looks at the secondary link alone, which sits on the primary part. That part can be in
    // either body, hence the two calls.
    const auto joins = [](const c_scene_vehicle_body& from, const c_scene_vehicle_body& to)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : from.components)
        {
            const c_scene_vehicle_component_multibody* multibody = component->as_multibody();
            if (multibody != nullptr && multibody->secondary_part != nullptr &&
                multibody->secondary_part->body == &to)
                return true;
        }
        return false;
    };
    if (joins(a, b) || joins(b, a))
        return false;
    const vx_vec3 ta = a.local_transform.translation();
    const vx_vec3 tb = b.local_transform.translation();
    if (!std::isfinite(ta.x + ta.y + ta.z + tb.x + tb.y + tb.z))
        return false;
    // The whole-cell shift from a's grid to b's: origins at 1.0 and 0.5 give 4 * 0.5 = 2, so a's
    // cell 0 is b's cell 2.
    const vx_vec3i offset(static_cast<std::int32_t>(std::floor(4.0f * (ta.x - tb.x) + 0.5f)),
                          static_cast<std::int32_t>(std::floor(4.0f * (ta.y - tb.y) + 0.5f)),
                          static_cast<std::int32_t>(std::floor(4.0f * (ta.z - tb.z) + 0.5f)));
    // Shapes 6 to 8 and 21 to 66 make no contact; 5, 9, 20 and 67 do. Both faces of a pair have to
    // pass.
    const auto counts = [](std::int32_t shape)
    { return !(shape >= 6 && shape <= 8) && !(shape >= 21 && shape <= 66); };
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& p : a.components)
    {
        if (p->definition == nullptr)
            continue;
        for (const vx_owned_ptr<c_definition_surface>& surface : p->definition->surfaces)
        {
            const vx_vec3i normal = p->orientation * face_direction(surface->orientation);
            const vx_vec3i q = p->orientation * (surface->position + face_direction(surface->orientation)) +
                               p->voxel_position + offset;
            // q: the cell across the face, in b's frame.
            const c_scene_vehicle_component_base* t = b.get_component_at_voxel(q);
            if (t == nullptr || t->definition == nullptr || !counts(surface->shape))
                continue;
            for (const vx_owned_ptr<c_definition_surface>& facing : t->definition->surfaces)
            {
                const vx_vec3i at = t->orientation * facing->position + t->voxel_position;
                const vx_vec3i back = t->orientation * face_direction(facing->orientation);
                // The facing surface must sit in the cell just across and look straight back, so
                // that the two normals cancel: (1, 0, 0) + (-1, 0, 0) is zero.
                if (at == q && normal + back == vx_vec3i() && counts(facing->shape))
                    return true;
            }
        }
    }
    return false;
}

// The component's body must be set beforehand, as that is where it goes; without one the result is
// false. For the first part of a multibody with a known child definition, the second part is
// created as well, in a new body. The secondary pointer is written only when that part was placed.
bool c_scene_vehicle::add_component(c_component_definition_library* definitions,
                                    std::unique_ptr<c_scene_vehicle_component_base>& component,
                                    c_scene_vehicle_component_base** secondary)
{
    if (!component)
        return false;
    c_component_definition* definition = component->definition;
    c_scene_vehicle_component_multibody* primary = component->as_multibody();
    const c_component_definition* named = definition != nullptr && definitions != nullptr
                                              ? definitions->find_by_name(definition->child_name)
                                              : nullptr;
    c_component_definition* child =
        named != nullptr ? definitions->find_variant(named->file_name.view(), definition->mirror_flags)
                         : nullptr;
    if (primary != nullptr && (definition->flags & definition_flag_multibody_first_part) != 0 &&
        child != nullptr)
    {
        ++bodies_id;
        c_scene_vehicle_body& second_body = add_body(static_cast<std::int32_t>(bodies_id));
        second_body.vehicle = this;
        const vx_vec3i at =
            component->orientation * definition->voxel_location_child + component->voxel_position;
        std::unique_ptr<c_scene_vehicle_component_base> part =
            create_component(*child, {at, &second_body}, static_cast<std::uint32_t>(second_body.unique_id));
        if (part != nullptr)
        {
            part->orientation = component->orientation;
            // Kept as a plain pointer because a successful add takes ownership and empties part.
            // That emptiness is the success test just below.
            c_scene_vehicle_component_base* placed = part.get();
            (void)second_body.add_component(part);
            if (part == nullptr)
            {
                if (secondary != nullptr)
                    *secondary = placed;
                if (c_scene_vehicle_component_multibody* second = placed->as_multibody())
                {
                    // Both directions are needed: multibody_partner reads one or the other
                    // depending on which half is being removed.
                    second->primary_part = primary;
                    primary->secondary_part = second;
                }
            }
        }
    }
    c_scene_vehicle_body* body = component->body;
    return body != nullptr && body->add_component(component);
}

// Removes the component, its multibody partner and their wires. The result is true only if both
// parts came out. body_removed speaks of the component's own body, and partner_body receives the
// partner's body if that one stays. An early false leaves the outputs unwritten.
bool c_scene_vehicle::remove_component(c_scene_vehicle_component_base* component,
                                       c_scene_vehicle_body** partner_body, bool& body_removed,
                                       vx_ring_array<c_vehicle_logic_node_link>& removed_wires)
{
    if (component == nullptr || component->body == nullptr)
        return false;
    c_scene_vehicle_component_base* partner = multibody_partner(*component);
    // A wire end can be ours only where our own body holds us: the walk over every body is left
    // to the few wires that pass this check.
    const auto held_here = [&](const vx_vec3i& voxel)
    {
        const auto holds = [&](const c_scene_vehicle_component_base* part) {
            return part != nullptr && part->body != nullptr &&
                   part->body->get_component_at_voxel(voxel) == part;
        };
        return holds(component) || holds(partner);
    };
    for (std::uint32_t i = 0; i < logic_node_links.size();)
    {
        const c_vehicle_logic_node_link wire = logic_node_links.at(i);
        if (!held_here(wire.voxel_pos_0) && !held_here(wire.voxel_pos_1))
        {
            ++i;
            continue;
        }
        // Bodies can use the same voxel index, so the component that the wire really ends on is
        // the one this vehicle-wide lookup returns. A wire that merely shares an index with ours
        // is kept.
        c_scene_vehicle_component_base* first = find_component_at_voxel(wire.voxel_pos_0);
        c_scene_vehicle_component_base* second = find_component_at_voxel(wire.voxel_pos_1);
        const auto ours = [&](const c_scene_vehicle_component_base* end)
        { return end != nullptr && (end == component || end == partner); };
        if (!ours(first) && !ours(second))
        {
            ++i;
            continue;
        }
        removed_wires.push_back(wire);
        // Both ends are told, including one that stays in the vehicle. The voxel is passed
        // relative to the component's own position.
        const auto tell = [&](c_scene_vehicle_component_base* end, const vx_vec3i& voxel)
        {
            if (end != nullptr)
                end->on_connection_changed(voxel - end->voxel_position, static_cast<std::int32_t>(wire.type),
                                           0);
        };
        tell(first, wire.voxel_pos_0);
        tell(second, wire.voxel_pos_1);
        (void)logic_node_links.erase_at(i);
    }

    bool removed = true;
    if (partner_body != nullptr)
        *partner_body = nullptr;
    if (partner != nullptr && partner->body != nullptr)
    {
        c_scene_vehicle_body* other = partner->body;
        // The partner goes first, so the links to it are cut before it is removed.
        if (c_scene_vehicle_component_multibody* multibody = component->as_multibody())
            multibody->secondary_part = multibody->primary_part = nullptr;
        removed = other->remove_component(partner);
        // If both parts share a body, it must stay until the component itself is out; the check
        // further down then handles it.
        if (other->components.empty() && other != component->body)
            remove_body(other);
        else if (partner_body != nullptr)
            *partner_body = other;
    }
    c_scene_vehicle_body* body = component->body;
    // The call stands left of the && so that it runs even when removing the partner failed. The
    // body pointer was read beforehand, as the component may not be used after this.
    removed = body->remove_component(component) && removed;
    body_removed = body->components.empty();
    if (body_removed)
        remove_body(body);
    return removed;
}

// A null body, or one that is not in this vehicle, is ignored. The physics object is released
// before the body is cleared, and only when a physics scene is passed.
void c_scene_vehicle::remove_body(c_scene_vehicle_body* body, vx_physics_scene* physics)
{
    std::uint32_t index = 0;
    if (body == nullptr || !find_body_index(body, index))
        return;
    if (physics != nullptr && body->physics_object != nullptr)
        body->release(nullptr, *physics);
    body->clear();
    bodies.erase_swap_last(index);
}

// Moves all of source's components into target. Both bodies must use the same voxel numbering,
// because cells are compared and kept without any shift. A component without a definition refuses
// the merge, since its cells cannot be checked.
bool c_scene_vehicle::merge_bodies(c_scene_vehicle_body* target, c_scene_vehicle_body* source)
{
    if (target == nullptr || source == nullptr || target == source)
        return false;
    // Every voxel of the source must be free in the target, or nothing moves.
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : source->components)
    {
        if (component->definition == nullptr)
            return false;
        for (const c_definition_voxel& voxel : component->definition->voxels)
        {
            const vx_vec3i cell = component->orientation * voxel.position + component->voxel_position;
            if (target->find_component_at_voxel(cell) != nullptr)
                return false;
        }
    }
    while (!source->components.empty())
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = source->detach_component_at(0);
        // Index 0 is taken until the list is empty. The owner fields are changed before the add,
        // so the component already names its new body when target receives it.
        component->body = target;
        component->body_id = static_cast<std::uint32_t>(target->unique_id);
        if (!target->add_component(component))
            return false;
    }
    // Sweeps out every body without components, not just source, so a pointer to source is no
    // longer valid after a successful merge. The index stays put after an erase to examine the
    // entry that moved into its place.
    for (std::uint32_t i = 0; i < bodies.size();)
    {
        if (bodies.at(i)->components.empty())
        {
            bodies.at(i)->clear();
            (void)bodies.erase_at(i);
        }
        else
            ++i;
    }
    return true;
}

// Counts each component in at most one group: the branches are exclusive, and the sprung wheel
// test comes first so that such a wheel is not counted as a plain one too.
vehicle_held_parts c_scene_vehicle::held_parts() const
{
    vehicle_held_parts parts;
    std::uint64_t ticking = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        ++parts.bodies;
        ticking += body->dynamic_components.size();
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            if (component->as_wheel_advanced() != nullptr)
                ++parts.sprung_wheels;
            else if (component->get_type() == e_vehicle_component_type::wheel ||
                     component->as_train() != nullptr)
                ++parts.wheels;
            else if (component->as_connector() != nullptr)
                ++parts.connectors;
            else if (component->as_rope_hook() != nullptr || component->as_winch() != nullptr)
                ++parts.ropes;
        }
    }
    const std::uint64_t counted =
        static_cast<std::uint64_t>(parts.sprung_wheels) + parts.wheels + parts.connectors + parts.ropes;
    // What ticks beyond the groups above: 10 dynamic components with 6 counted leave 4. With fewer
    // ticking than counted the result is 0, where an unsigned subtraction would wrap round to a
    // huge number.
    parts.ticking_parts = static_cast<std::uint32_t>(ticking > counted ? ticking - counted : 0);
    return parts;
}
