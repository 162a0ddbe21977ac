#include "game/logic/interaction_segments.h"

#include "definitions/c_component_definition.h"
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

namespace
{

// Repair mode of a segment's repair request.
constexpr std::uint32_t segment_repair_mode = 2;

bool segment_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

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
    const vx_vec3& centre = vehicle.bodies.at(body_index)->centre_of_mass;
    return vehicle.body_world_transform(body_index)
        .transform_point(
            vx_vec3d(voxel.x * 0.25 - centre.x, voxel.y * 0.25 - centre.y, voxel.z * 0.25 - centre.z));
}

vx_vec3 to_float(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

void push_button(interaction_segment_context& context, std::uint32_t vehicle_id, std::uint32_t body_index,
                 const vx_vec3i& voxel, bool pressed, const vx_vec3d& point, bool moved_away,
                 const c_scene_vehicle_component_base* component)
{
    if (!context.push_request)
        return;
    auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
    request->vehicle_id = vehicle_id;
    request->body_index = body_index;
    request->voxel = voxel;
    request->is_pressed = pressed;
    request->position = to_float(point);
    request->flag_b = moved_away;
    if (component != nullptr)
        request->button_name = component->get_display_name();
    context.push_request(std::move(request));
}

// A component pressed through the segment but held without a press request: cranks, hand pumps,
// manual valves.
bool held_without_press(c_scene_vehicle_component_base& component)
{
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

} // namespace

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

std::optional<segment_contact> find_segment_contact(const interaction_segment& segment,
                                                    interaction_segment_pass& pass,
                                                    const c_vehicle_local_container& vehicles)
{
    if (!segment_finite3(segment.start) || !segment_finite3(segment.end))
        return std::nullopt;
    const vx_vec3d delta = segment.end - segment.start;
    const double length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return std::nullopt;
    // The cast runs from the start towards the end for the reach, whatever the segment's length.
    const vx_vec3d end = segment.start + delta * (interaction_segment_reach / length);
    const double reach_squared = interaction_segment_reach * interaction_segment_reach;

    std::optional<segment_contact> best;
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
        pass.hits.clear_keeping_storage();
        if (!vehicle->raycast_voxels(segment.start, end, pass.hits, false, pass.cast))
            continue;
        for (const vehicle_voxel_hit& hit : pass.hits)
        {
            c_scene_vehicle_component_base* component = hit.component;
            if (component == nullptr || hit.body == nullptr || hit.body->physics_object == nullptr)
                continue;
            const bool own = candidate.vehicle_id == segment.own_vehicle_id &&
                             static_cast<std::uint32_t>(hit.body->unique_id) == segment.own_body_id &&
                             component->voxel_position == segment.own_voxel;
            if (own)
                continue;
            const double distance = static_cast<double>(hit.distance_sq) * 0.0625;
            if (!(distance < best_distance))
                continue;
            // A component without any surface is passed over.
            if (component->definition == nullptr || component->definition->surfaces.empty())
                continue;
            const std::uint32_t body_index = body_index_of(*vehicle, hit.body);
            segment_contact contact;
            contact.component = component;
            contact.vehicle_id = candidate.vehicle_id;
            contact.body_index = body_index;
            contact.voxel = hit.voxel;
            contact.world_point = voxel_world_point(*vehicle, body_index, hit.voxel);
            contact.local_point = vx_vec3d(hit.voxel.x * 0.25, hit.voxel.y * 0.25, hit.voxel.z * 0.25);
            best = contact;
            best_distance = distance;
        }
    }
    pass.hits.clear_keeping_storage();
    return best;
}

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
        bool release = true;
        if (vehicle != nullptr && segment.held_body_index < vehicle->bodies.size() &&
            vehicle->bodies.at(segment.held_body_index)->physics_object != nullptr)
        {
            const vx_vec3d at = voxel_world_point(*vehicle, segment.held_body_index, segment.held_voxel);
            const vx_vec3d d = at - segment.contact_point;
            release = !(d.x * d.x + d.y * d.y + d.z * d.z <= interaction_release_distance_squared);
        }
        if (!release)
            continue;
        push_button(context, segment.held_vehicle_id, segment.held_body_index, segment.held_voxel, false,
                    segment.contact_point, true, nullptr);
        segment.has_held = false;
    }

    bool boxes_ready = false;
    for (const vx_shared_ptr<interaction_segment>& handle : segments)
    {
        interaction_segment& segment = *handle;
        if (segment.wanted == segment.applied)
            continue;
        segment.applied = segment.wanted;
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
        if (!segment.wanted)
        {
            if (segment.has_held)
            {
                push_button(context, segment.held_vehicle_id, segment.held_body_index, segment.held_voxel,
                            false, segment.contact_point, false, nullptr);
                segment.has_held = false;
            }
            continue;
        }
        c_scene_vehicle_component_dynamic_base* part = contact->component->as_dynamic_base();
        if (part == nullptr)
            continue;
        if (part->accepts_press())
        {
            segment.has_held = true;
            segment.held_vehicle_id = contact->vehicle_id;
            segment.held_body_index = contact->body_index;
            segment.held_voxel = contact->component->voxel_position;
            segment.contact_point = contact->world_point;
            if (!held_without_press(*contact->component))
                push_button(context, contact->vehicle_id, contact->body_index,
                            contact->component->voxel_position, true, contact->world_point, false,
                            contact->component);
            continue;
        }
        c_scene_vehicle_component_door_manual* door = contact->component->as_door_manual();
        c_scene_vehicle_component_door_manual_sliding* sliding_door =
            door == nullptr ? contact->component->as_door_manual_sliding() : nullptr;
        if (door == nullptr && sliding_door == nullptr)
            continue;
        bool& is_open = door != nullptr ? door->is_open : sliding_door->is_open;
        // A locked door is only ever closed.
        if (!manual_door_may_toggle(is_open, door != nullptr ? door->is_on : sliding_door->is_on) ||
            !context.push_request)
            continue;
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
