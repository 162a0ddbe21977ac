/*
 * Lets segments kept in the world layers repair vehicles, press components and toggle manual
 * doors, by pushing requests through the context. update_interaction_segments first lets go of
 * held components that moved away, then acts on each segment whose wanted state differs from its
 * applied one. find_segment_contact supplies the target: it casts through the vehicles whose grown
 * boxes contain the segment's start, takes the nearest voxel hit and refines it against the
 * component's meshes. The pass carries the boxes and hit list, and its boxes must be collected
 * before a search. A press is remembered on the segment, so the release can name the same
 * component.
 */
#include "game/logic/interaction_segments.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "world/environment/c_world_layers.h"
#include "world/scene/c_vehicle_local_container.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{

// Repair mode of a segment's repair request.
constexpr std::uint32_t segment_repair_mode = 2;
// The surface shape tested alone on its face: the half face, a triangle.
constexpr std::int32_t surface_shape_half_face = 2;

bool segment_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A point of the body's voxel space (voxel x 0.25) in the component's own space: less the
// component's voxel position, turned back by its orientation (an orientation's inverse is its
// transpose).
vx_vec3 component_space_point(const c_scene_vehicle_component_base& component, const vx_vec3d& local)
{
    // Example: a component at voxel (4, 0, 0) whose orientation columns 0 and 1 are (0, 1, 0) and
    // (-1, 0, 0) sees the body point (1.25, 0, 0) as offset (0.25, 0, 0), which turns into (0,
    // -0.25, 0).
    const vx_vec3d offset(local.x - component.voxel_position.x * 0.25,
                          local.y - component.voxel_position.y * 0.25,
                          local.z - component.voxel_position.z * 0.25);
    double turned[3];
    for (int i = 0; i < 3; ++i)
    {
        const vx_vec3i axis = component.orientation.column(i);
        turned[i] = axis.x * offset.x + axis.y * offset.y + axis.z * offset.z;
    }
    return {static_cast<float>(turned[0]), static_cast<float>(turned[1]), static_cast<float>(turned[2])};
}

// A body that is not in the list gives 0, the same as the first body, so the caller must pass a
// body of this vehicle; find_segment_contact passes one from the vehicle's own cast.
std::uint32_t body_index_of(const c_scene_vehicle& vehicle, const c_scene_vehicle_body* body)
{
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        if (vehicle.bodies.at(i).get() == body)
            return i;
    }
    return 0;
}

// The voxel's centre in the world: voxel x 0.25 less the body's centre offset, through the body.
vx_vec3d voxel_world_point(const c_scene_vehicle& vehicle, std::uint32_t body_index, const vx_vec3i& voxel)
{
    // The body's transform has its origin at the centre of mass, while voxels count from the
    // body's own origin, hence the subtraction. The index must be in range.
    const vx_vec3& centre = vehicle.bodies.at(body_index)->centre_of_mass;
    return vehicle.body_world_transform(body_index)
        .transform_point(
            vx_vec3d(voxel.x * 0.25 - centre.x, voxel.y * 0.25 - centre.y, voxel.z * 0.25 - centre.z));
}

// Sends one press or release, or nothing when the context has no push_request. The point is in the
// component's own space. Presses pass the component, whose display name goes along; releases pass
// null, because the component may be gone by then, and leave the name unset. moved_away marks a
// release made because the component left its contact point.
void push_button(interaction_segment_context& context, std::uint32_t vehicle_id, std::uint32_t body_index,
                 const vx_vec3i& voxel, bool pressed, const vx_vec3& point, bool moved_away,
                 const c_scene_vehicle_component_base* component)
{
    if (!context.push_request)
        return;
    auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
    request->vehicle_id = vehicle_id;
    request->body_index = body_index;
    request->voxel = voxel;
    request->is_pressed = pressed;
    request->position = point;
    request->flag_b = moved_away;
    if (component != nullptr)
        request->button_name = component->get_display_name();
    context.push_request(std::move(request));
}

// A component pressed through the segment but held without a press request: cranks, hand pumps,
// manual valves.
bool held_without_press(c_scene_vehicle_component_base& component)
{
    // A torque component is decided here, crank or not, and does not reach the water test.
    if (c_scene_vehicle_component_torque* torque = component.as_torque())
        return torque->kind() == c_scene_vehicle_component_torque::e_kind::crank;
    if (c_scene_vehicle_component_water* water = component.as_water())
    {
        const std::int32_t kind = water->sub_type();
        return kind == static_cast<std::int32_t>(e_water_component_type::valve_manual) ||
               kind == static_cast<std::int32_t>(e_water_component_type::pump_hand);
    }
    return false;
}

// The component's frame in the world: its orientation and voxel (metres) in the body, the body's
// centre offset, the body's world transform.
vx_mat4d component_world_frame(const c_scene_vehicle& vehicle, std::uint32_t body_index,
                               const c_scene_vehicle_component_base& component)
{
    const vx_vec3& centre = vehicle.bodies.at(body_index)->centre_of_mass;
    // Only the three axes and the translation are written, so this relies on a default matrix
    // being the identity.
    vx_mat4d local;
    for (int i = 0; i < 3; ++i)
    {
        const vx_vec3i axis = component.orientation.column(i);
        double* column = local.column(i);
        column[0] = axis.x;
        column[1] = axis.y;
        column[2] = axis.z;
    }
    local.set_translation(vx_vec3d(component.voxel_position.x * 0.25 - centre.x,
                                   component.voxel_position.y * 0.25 - centre.y,
                                   component.voxel_position.z * 0.25 - centre.z));
    return vx_mat4d::product(vehicle.body_world_transform(body_index), local);
}

std::int32_t dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A body-frame voxel step in the component's own frame.
vx_vec3i to_component_frame(const c_scene_vehicle_component_base& component, const vx_vec3i& v)
{
    // Dot products with the columns apply the transpose, which undoes the orientation exactly in
    // integers. With column 0 as (0, 1, 0), the body step (0, 1, 0) becomes (1, 0, 0).
    const vx_mat3i& r = component.orientation;
    return {dot(r.column(0), v), dot(r.column(1), v), dot(r.column(2), v)};
}

// The face code (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of a unit voxel step; -1 for any other.
std::int32_t face_of(const vx_vec3i& step)
{
    // A zero or diagonal step has no single face. The sum is 1 only for a unit step along one
    // axis, so (0, -1, 0) passes and gives 3.
    if (std::abs(step.x) + std::abs(step.y) + std::abs(step.z) != 1)
        return -1;
    if (step.x != 0)
        return step.x > 0 ? 0 : 1;
    if (step.y != 0)
        return step.y > 0 ? 2 : 3;
    return step.z > 0 ? 4 : 5;
}

// The placement of a definition mesh: the component's frame, moved by the definition's dynamic
// body position for the second mesh, then the definition's part matrix (its mirroring).
vx_mat4d definition_mesh_placement(const vx_mat4d& placement, const c_scene_vehicle_component_base& component,
                                   bool second)
{
    const c_component_definition& definition = *component.definition;
    vx_mat4d moved = placement;
    if (second)
    {
        // The offset is in voxels and is applied within the component's frame, so (0, 2, 0) moves
        // the second mesh 0.5 along the component's own y axis.
        const vx_vec3i& offset = definition.dynamic_body_position;
        vx_mat4d shift;
        shift.set_translation(vx_vec3d(offset.x * 0.25, offset.y * 0.25, offset.z * 0.25));
        moved = vx_mat4d::product(placement, shift);
    }
    return vx_mat4d::product(moved, vx_mat4d_from_mat4(definition.part_matrix));
}

// The precise test of the segment's ray against the component at the crossed voxel: the half face
// on the entered face when the component has one there, else its surface meshes, else its
// definition's meshes. The distance along the ray of the nearest hit, or none.
std::optional<float> precise_contact(const vx_ray& ray, const vehicle_voxel_hit& hit,
                                     const c_scene_vehicle_component_base& component,
                                     const vx_mat4d& placement)
{
    // The definition must not be null; find_segment_contact checks it before calling.
    const c_component_definition& definition = *component.definition;
    // Surfaces are stored in the component's frame, so both the struck voxel and the step to its
    // neighbour are turned into that frame before they are compared.
    const vx_vec3i voxel = to_component_frame(component, vx_vec3i(hit.voxel.x - component.voxel_position.x,
                                                                  hit.voxel.y - component.voxel_position.y,
                                                                  hit.voxel.z - component.voxel_position.z));
    const std::int32_t face = face_of(to_component_frame(
        component, vx_vec3i(hit.adjacent_voxel.x - hit.voxel.x, hit.adjacent_voxel.y - hit.voxel.y,
                            hit.adjacent_voxel.z - hit.voxel.z)));
    // Called with the cast's result held in a local: arguments are evaluated in no set order, so
    // the distance the cast writes is read only once the cast is done.
    const auto finite_hit = [](bool found, float distance) -> std::optional<float>
    {
        if (found && std::isfinite(distance) && distance >= 0.0f)
            return distance;
        return std::nullopt;
    };
    for (const vx_owned_ptr<c_definition_surface>& surface : definition.surfaces)
    {
        // A half face here decides the matter alone. When the ray passes through its open half the
        // result is none, without trying other meshes, and the caller then uses the voxel's
        // centre.
        if (surface->shape == surface_shape_half_face && surface->orientation == face &&
            surface->position == voxel)
        {
            float distance = 0.0f;
            const bool found = surface->meshes[0].raycast_first_hit(ray, placement, distance);
            return finite_hit(found, distance);
        }
    }
    std::optional<float> nearest;
    // Tells a component whose surface meshes were all missed from one that has none. Only the
    // second goes on to the definition's meshes; a miss on real surface meshes stays a miss.
    bool any_mesh = false;
    for (const vx_owned_ptr<c_definition_surface>& surface : definition.surfaces)
    {
        const block_mesh_buffers& mesh = surface->meshes[0];
        if (mesh.indices.empty())
            continue;
        any_mesh = true;
        float distance = 0.0f;
        const bool met = mesh.raycast_first_hit(ray, placement, distance);
        const std::optional<float> found = finite_hit(met, distance);
        if (found && (!nearest || *found < *nearest))
            nearest = found;
    }
    if (any_mesh)
        return nearest;
    // Mirrored variants carry no meshes: they are the unmirrored variant's, mirrored through the
    // part matrix, whose triangles then wind the other way.
    const c_component_definition& meshes =
        definition.mirror_variants[0] != nullptr ? *definition.mirror_variants[0] : definition;
    // The parity and the part matrix come from the component's own definition; only the triangles
    // are taken from the unmirrored variant.
    const bool reverse = definition.mirror_parity != 0;
    for (const bool second : {false, true})
    {
        const c_component_mesh& mesh = second ? meshes.mesh_0 : meshes.mesh_data;
        if (mesh.indices.size() == 0)
            continue;
        float distance = std::numeric_limits<float>::max();
        std::uint32_t tag = 0;
        const bool met = mesh.raycast_first_hit(ray, definition_mesh_placement(placement, component, second),
                                                distance, reverse, tag);
        const std::optional<float> found = finite_hit(met, distance);
        if (found && (!nearest || *found < *nearest))
            nearest = found;
    }
    return nearest;
}

} // namespace

// Rebuilds the list of vehicles a segment could touch. Each box is grown by the reach on every
// side, so testing the segment's start alone is enough: a vehicle within reach of the start has
// the start inside its grown box. Ids are stored rather than pointers, and the vehicle is looked
// up again when it is cast against. Vehicles that are not ready or have no bounds are left out.
void interaction_segment_pass::collect_boxes(const c_vehicle_local_container& vehicles)
{
    boxes.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        vx_aabbd box;
        if (!entry->vehicle->compute_world_bounds(box))
            continue;
        const double grow = interaction_segment_reach;
        box.min = box.min - vx_vec3d(grow, grow, grow);
        box.max = box.max + vx_vec3d(grow, grow, grow);
        boxes.push_back({entry->vehicle_id, box});
    }
}

// Returns the nearest component the segment meets within reach, or none for a degenerate segment
// or no hit. It reads pass.boxes as they stand, so collect_boxes must have run for the current
// vehicle positions. The contact holds a plain pointer to the component and should be used before
// the vehicles change.
std::optional<segment_contact> find_segment_contact(const interaction_segment& segment,
                                                    interaction_segment_pass& pass,
                                                    const c_vehicle_local_container& vehicles)
{
    if (!segment_finite3(segment.start) || !segment_finite3(segment.end))
        return std::nullopt;
    const vx_vec3d delta = segment.end - segment.start;
    const double length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    // The cast runs from the start towards the end for the reach, whatever the segment's length.
    const vx_vec3d direction = delta * (1.0 / length);
    const vx_vec3d end = segment.start + direction * interaction_segment_reach;
    const vx_ray ray(segment.start, vx_vec3_from_vec3d(direction));
    const double reach_squared = interaction_segment_reach * interaction_segment_reach;

    std::optional<segment_contact> best;
    // Starting at the squared reach makes the comparison below refuse hits at or beyond the reach
    // as well as those farther than the best so far.
    double best_distance = reach_squared;
    for (const interaction_segment_pass::vehicle_box& candidate : pass.boxes)
    {
        const vx_vec3d& s = segment.start;
        if (s.x < candidate.box.min.x || s.y < candidate.box.min.y || s.z < candidate.box.min.z ||
            s.x > candidate.box.max.x || s.y > candidate.box.max.y || s.z > candidate.box.max.z)
            continue;
        const c_scene_vehicle* vehicle = vehicles.get_vehicle(candidate.vehicle_id);
        if (vehicle == nullptr)
            continue;
        // The hit list is shared by all candidates and emptied before each cast, so hits of the
        // previous vehicle are not read again.
        pass.hits.clear_keeping_storage();
        if (!vehicle->raycast_voxels(segment.start, end, pass.hits, false, pass.cast))
            continue;
        for (const vehicle_voxel_hit& hit : pass.hits)
        {
            c_scene_vehicle_component_base* component = hit.component;
            if (component == nullptr || hit.body == nullptr || hit.body->physics_object == nullptr)
                continue;
            // A segment must not act on the component it belongs to. The component's own voxel is
            // compared, not the struck one, so a component spanning several voxels is excluded as
            // a whole.
            const bool own = candidate.vehicle_id == segment.own_vehicle_id &&
                             static_cast<std::uint32_t>(hit.body->unique_id) == segment.own_body_id &&
                             component->voxel_position == segment.own_voxel;
            if (own)
                continue;
            // The cast measures in squared voxels, and 0.0625 is 0.25 squared: a hit 8 voxels away
            // gives 64 x 0.0625 = 4, the square of 2.
            const double distance = static_cast<double>(hit.distance_sq) * 0.0625;
            // Ranking uses the voxel distance, not the precise one, and the first of two equal
            // hits wins. best_distance changes only once a contact is accepted, so a component
            // skipped for lack of surfaces does not hide one behind it.
            if (!(distance < best_distance))
                continue;
            // A component without any surface is passed over.
            if (component->definition == nullptr || component->get_surface_count() == 0)
                continue;
            const std::uint32_t body_index = body_index_of(*vehicle, hit.body);
            segment_contact contact;
            contact.component = component;
            contact.vehicle_id = candidate.vehicle_id;
            contact.body_index = body_index;
            contact.voxel = hit.voxel;
            // Where the segment meets the component, else the voxel's centre.
            const vx_mat4d placement = component_world_frame(*vehicle, body_index, *component);
            if (const std::optional<float> precise = precise_contact(ray, hit, *component, placement))
            {
                // The direction has unit length, so the ray distance scales it directly.
                contact.world_point = segment.start + direction * static_cast<double>(*precise);
                const vx_vec3& centre = hit.body->centre_of_mass;
                // The inverse transform gives a point relative to the centre of mass; adding the
                // centre back returns it to voxel space, the same space as the fallback below.
                contact.local_point =
                    vehicle->body_world_transform(body_index).inverse().transform_point(contact.world_point) +
                    vx_vec3d(centre.x, centre.y, centre.z);
            }
            else
            {
                contact.world_point = voxel_world_point(*vehicle, body_index, hit.voxel);
                contact.local_point = vx_vec3d(hit.voxel.x * 0.25, hit.voxel.y * 0.25, hit.voxel.z * 0.25);
            }
            contact.component_point = component_space_point(*component, contact.local_point);
            best = contact;
            best_distance = distance;
        }
    }
    // Hits hold plain pointers to bodies and components, so none are kept past the search.
    pass.hits.clear_keeping_storage();
    return best;
}

// Runs one update over all segments. Releases for components that moved away come first, so a
// segment switched off in the same update finds has_held already cleared and does not send a
// second release. Segments act on a change of wanted, not for as long as it stays set.
void update_interaction_segments(interaction_segment_pass& pass, interaction_segment_context& context)
{
    context.layers.prune_interaction_segments();
    auto& segments = context.layers.interaction_segments;
    if (segments.size() == 0)
        return;

    // Held components that moved away from where they were touched are let go.
    for (const vx_shared_ptr<interaction_segment>& handle : segments)
    {
        interaction_segment& segment = *handle;
        if (!segment.has_held)
            continue;
        const c_scene_vehicle* vehicle = context.vehicles.get_vehicle(segment.held_vehicle_id);
        // Release is the default: a vehicle that is gone, a body index past the end or a body
        // without physics counts as moved away.
        bool release = true;
        if (vehicle != nullptr && segment.held_body_index < vehicle->bodies.size() &&
            vehicle->bodies.at(segment.held_body_index)->physics_object != nullptr)
        {
            // Measures from the held component's voxel centre now to the world point touched at
            // the press, which stays fixed. The distance is therefore seldom zero even when
            // nothing has moved. The negated test also releases on NaN.
            const vx_vec3d at = voxel_world_point(*vehicle, segment.held_body_index, segment.held_voxel);
            const vx_vec3d d = at - segment.contact_point;
            release = !(d.x * d.x + d.y * d.y + d.z * d.z <= interaction_release_distance_squared);
        }
        if (!release)
            continue;
        push_button(context, segment.held_vehicle_id, segment.held_body_index, segment.held_voxel, false,
                    segment.held_point, true, nullptr);
        // applied is left as it is, so the segment does not press again until wanted has gone off
        // and come back on.
        segment.has_held = false;
    }

    bool boxes_ready = false;
    for (const vx_shared_ptr<interaction_segment>& handle : segments)
    {
        interaction_segment& segment = *handle;
        if (segment.wanted == segment.applied)
            continue;
        // Marked as applied before the attempt, so a change that finds no target is used up and
        // not tried again on the next update.
        segment.applied = segment.wanted;
        // Kinds other than repair and interact are active but work on nothing.
        if (segment.action != 0 && segment.action != 1)
            continue;
        // Letting go names the held component, wherever the segment points now: a press is never
        // left behind because the segment turned away first.
        if (segment.action != 0 && !segment.wanted)
        {
            if (segment.has_held)
            {
                push_button(context, segment.held_vehicle_id, segment.held_body_index, segment.held_voxel,
                            false, segment.held_point, false, nullptr);
                segment.has_held = false;
            }
            continue;
        }
        // Boxes are gathered once, on the first segment that needs a search, and shared by the
        // rest; an update without such a segment skips the work.
        if (!boxes_ready)
        {
            pass.collect_boxes(context.vehicles);
            boxes_ready = true;
        }
        const std::optional<segment_contact> contact = find_segment_contact(segment, pass, context.vehicles);
        if (!contact)
            continue;
        if (segment.action == 0)
        {
            if (!context.push_request)
                continue;
            auto request = vx_make_owned<c_client_to_server_request_repair_vehicle>();
            request->vehicle_id = contact->vehicle_id;
            request->body_index = contact->body_index;
            request->voxel = contact->voxel;
            request->position = contact->world_point;
            request->value = segment_repair_mode;
            context.push_request(std::move(request));
            continue;
        }
        // Doors must pass this test too, as they are only looked at when the press below is not
        // accepted.
        c_scene_vehicle_component_dynamic_base* part = contact->component->as_dynamic_base();
        if (part == nullptr)
            continue;
        if (part->accepts_press_at(contact->component_point))
        {
            segment.has_held = true;
            segment.held_vehicle_id = contact->vehicle_id;
            segment.held_body_index = contact->body_index;
            // The component's own voxel, not the struck one, so press and release name the
            // component alike. contact_point is in the world, for the distance check; held_point
            // is in the component's space, for the release request.
            segment.held_voxel = contact->component->voxel_position;
            segment.contact_point = contact->world_point;
            segment.held_point = contact->component_point;
            // These kinds are still recorded as held above, so letting go sends their release.
            if (!held_without_press(*contact->component))
                push_button(context, contact->vehicle_id, contact->body_index,
                            contact->component->voxel_position, true, contact->component_point, false,
                            contact->component);
            continue;
        }
        c_scene_vehicle_component_door_manual* door = contact->component->as_door_manual();
        // Looked up only when the door is not a hinged one, so at most one of the two pointers is
        // set.
        c_scene_vehicle_component_door_manual_sliding* sliding_door =
            door == nullptr ? contact->component->as_door_manual_sliding() : nullptr;
        if (door == nullptr && sliding_door == nullptr)
            continue;
        bool& is_open = door != nullptr ? door->is_open : sliding_door->is_open;
        // A locked door is only ever closed.
        if (!manual_door_may_toggle(is_open, door != nullptr ? door->is_on : sliding_door->is_on) ||
            !context.push_request)
            continue;
        // Flipped here at once through the reference, and the request carries the resulting state
        // rather than a toggle: a closed door becomes open and sends flag_a true. A later segment
        // in this update that reaches the same door sees it open and closes it. Without
        // push_request this point is not reached, so the local state does not change without a
        // request.
        is_open = !is_open;
        const bool open = is_open;
        const bool sliding = sliding_door != nullptr;
        auto request = vx_make_owned<c_client_to_server_request_set_manual_door>();
        request->vehicle_id = contact->vehicle_id;
        request->body_index = contact->body_index;
        request->voxel = contact->component->voxel_position;
        request->flag_a = open;
        request->flag_b = sliding;
        context.push_request(std::move(request));
    }
}
