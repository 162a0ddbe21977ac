// Oil rig links: which string each kind takes and lets go of, the joints and their frames, the
// holders and attachment entries, and the rebuild after a weld or cut.

#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float oil_pi = std::numbers::pi_v<float>;
// A string lines up with a component whose axis is within about 1.8 degrees of its own.
constexpr double oil_axis_alignment = 0.9995;
constexpr double oil_slider_reach = 0.125;
// Swivels and connectors measure this from a string's end to the attach point, a storage from each
// end to its own mark.
constexpr double oil_end_reach = 0.25;
// A rig's joint keeps the string from colliding with the rig's own body.
constexpr std::int32_t oil_no_collisions = 1;

vx_mat4d oil_frame_at(const vx_mat3& rotation, const vx_vec3d& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(origin);
    return frame;
}

// The distance from the point to the segment a..b.
double oil_distance_to_segment(const vx_vec3d& point, const vx_vec3d& a, const vx_vec3d& b)
{
    // Projects the point onto the line a..b and clamps it to the segment, so a point past an end
    // is measured to that end. With a at the origin, b at (0, 0, 10) and the point at (3, 0, 14),
    // t is 1.4, clamped to 1, and the distance is 5. A segment of no length skips the division and
    // is measured to a.
    const vx_vec3d ab = b - a;
    const double length_squared = ab.dot(ab);
    double t = length_squared > 0.0 ? (point - a).dot(ab) / length_squared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const vx_vec3d nearest = a + ab * t;
    return (point - nearest).length();
}

// The string's unit axis from p1 to p2 (zero for a string of no length).
vx_vec3d oil_string_axis(const vehicle_drill_rod_string& string)
{
    vx_vec3d axis = string.upper_end - string.lower_end;
    const double length = axis.length();
    return length > 0.0 ? axis * (1.0 / length) : vx_vec3d{};
}

// 1 lined up, -1 lined up the other way round, 0 neither.
int oil_alignment(const vehicle_drill_rod_string& string, const vx_vec3d& axis)
{
    // Expects a unit axis, as the dot is compared with a cosine. A string of no length has a zero
    // axis, so it comes out as 0 and link_slider and a swivel's link_end pass it over.
    const double dot = oil_string_axis(string).dot(axis);
    if (dot > oil_axis_alignment)
        return 1;
    if (dot < -oil_axis_alignment)
        return -1;
    return 0;
}

vx_vec3d oil_unit(vx_vec3d v)
{
    const double length = v.length();
    return length > 0.0 ? v * (1.0 / length) : vx_vec3d{};
}

// The link steps put gathered strings through this first, because make_joint reads string.body's
// transform with no check of its own.
bool oil_usable(const vehicle_drill_rod_string* string)
{
    return string != nullptr && !string->removed && string->body != nullptr;
}

// These kinds reach the default cases of has_kind_joint, make_joint and release_drill_rod_links. A
// new kind that lands in those defaults has to be listed here too, or
// rebuild_drill_rod_constraints skips its joint.
bool oil_is_slider_kind(e_oil_component_type kind)
{
    return kind == e_oil_component_type::slider || kind == e_oil_component_type::grabber ||
           kind == e_oil_component_type::driver || kind == e_oil_component_type::well_head;
}

} // namespace

// Asks about the joint to a string alone. A well head may also own fixed_constraint, its anchor,
// which isn't counted: an anchored well head without a string is a normal state, not a leftover
// joint.
bool c_scene_vehicle_component_oil_rig::has_kind_joint() const
{
    switch (kind())
    {
    case e_oil_component_type::storage:
        return fixed_constraint != nullptr;
    case e_oil_component_type::swivel:
        return hinge_constraint != nullptr;
    case e_oil_component_type::connector:
        return ball_constraint != nullptr;
    default:
        return slider_constraint != nullptr;
    }
}

// State 1 goes out when a string is taken and 2 when it is let go. Callers send 2 before
// detach_drill_rod, since the detach clears held and with it the way to the string's id.
void c_scene_vehicle_component_oil_rig::announce_link(std::uint32_t state,
                                                      const vehicle_drill_rod_string& string,
                                                      const oil_rig_place& place, bool invert,
                                                      c_vehicle_tick_context& context) const
{
    if (context.peers != nullptr)
        context.peers->push_drill_rod_constraint(state, string.pseudo_id, place.vehicle_id, place.body_id,
                                                 voxel_position, invert);
}

// Runs on the authority before the kind's own step. A missing anchor is restored and a joint
// without a string is dropped first, because the link steps take a new string only while held and
// the joint are both null.
void c_scene_vehicle_component_oil_rig::update_drill_rod_links(bool on_1, bool /*on_2*/, float number,
                                                               const oil_rig_place& place,
                                                               c_vehicle_tick_context& context)
{
    if (place.physics == nullptr || place.body == nullptr)
        return;
    // The flag and anchor_transform outlive the joint, for instance after destroy_joints, so the
    // anchor can be made again. With the identity on the body's side and the saved transform on
    // the other, the body is held at the pose it was anchored in, not at its present one.
    if (kind() == e_oil_component_type::well_head && well_head_anchored && fixed_constraint == nullptr)
    {
        fixed_constraint = place.physics->create_constraint_fixed(place.body, place.physics->default_box(),
                                                                  vx_mat4d{}, anchor_transform, 0);
        joint_scene = place.physics;
    }
    // A joint left by a string that went.
    if (held == nullptr && has_kind_joint())
        release_drill_rod_links(place.physics, place.body, true);
    switch (kind())
    {
    case e_oil_component_type::storage:
        link_storage(place, context);
        break;
    case e_oil_component_type::swivel:
    case e_oil_component_type::connector:
        link_end(on_1, place, context);
        break;
    default:
        link_slider(on_1, number, place, context);
        break;
    }
}

void c_scene_vehicle_component_oil_rig::link_storage(const oil_rig_place& place,
                                                     c_vehicle_tick_context& context)
{
    if (held != nullptr && fixed_constraint != nullptr)
    {
        // The storage's own entry is marked storage_constraint and doesn't count. One entry of
        // another sort, such as a grabber's, is enough to make the storage give way, so that the
        // other component can move the string.
        const bool other_holder =
            std::any_of(held->vehicle_constraints.begin(), held->vehicle_constraints.end(),
                        [](const drill_rod_vehicle_constraint& entry) { return !entry.storage_constraint; });
        if (held->is_carried || other_holder)
        {
            announce_link(2, *held, place, held_invert, context);
            detach_drill_rod(place, true, &context);
        }
    }
    else if (held == nullptr && fixed_constraint == nullptr && context.world_layers != nullptr)
    {
        vehicle_drill_rod_strings* strings = context.world_layers->drill_rod_strings();
        // The two marks lie 5 units either side of the attach point along the component's z, 10
        // apart like the ends of one segment. Both ends must match, so a string that merely passes
        // close by is left alone.
        const vx_vec3d at = attach_point(place);
        const vx_vec3d z = component_z(place) * 5.0;
        const vx_vec3d first = at + z;
        const vx_vec3d second = at - z;
        if (strings != nullptr)
            strings->gather(at, oil_end_reach, candidates);
        for (vehicle_drill_rod_string* string : candidates)
        {
            if (!oil_usable(string) || string->segments != 1 || !string->vehicle_constraints.empty() ||
                string->is_carried)
                continue;
            // False means upper_end lies at the +z mark, true means lower_end does. make_joint
            // needs this to match the string as it lies instead of swinging it half round.
            bool invert = false;
            if (string->lower_end.distance(first) < oil_end_reach &&
                string->upper_end.distance(second) < oil_end_reach)
                invert = true;
            else if (!(string->lower_end.distance(second) < oil_end_reach &&
                       string->upper_end.distance(first) < oil_end_reach))
                continue;
            announce_link(1, *string, place, invert, context);
            update_drill_rod_constraints(place, string, invert, true, &context);
            break;
        }
        candidates.clear_keeping_storage();
    }
    output_on_off.value = fixed_constraint != nullptr && held != nullptr;
}

void c_scene_vehicle_component_oil_rig::link_slider(bool on_1, float number, const oil_rig_place& place,
                                                    c_vehicle_tick_context& context)
{
    // A well head follows its anchor, not the input, so it takes a string only once it is fixed in
    // place.
    const bool is_well_head = kind() == e_oil_component_type::well_head;
    bool want = on_1;
    if (is_well_head)
    {
        want = well_head_anchored;
        // At position 0 the attach point is at the string's middle, so beyond half_length the
        // string has left the well head. With a half length of 15 it lets go past 15.2, short of
        // the joint's limit of 16. The 0.2 is more than oil_slider_reach, so the freed string
        // isn't taken straight back.
        if (want && slider_constraint != nullptr && held != nullptr)
            want = std::abs(slider_constraint->get_position()) <= held->half_length() + 0.2;
    }
    if (want && slider_constraint == nullptr && held == nullptr && context.world_layers != nullptr)
    {
        vehicle_drill_rod_strings* strings = context.world_layers->drill_rod_strings();
        const vx_vec3d at = attach_point(place);
        const vx_vec3d axis = oil_unit(component_axis(place));
        if (strings != nullptr)
            strings->gather(at, 0.0, candidates);
        for (vehicle_drill_rod_string* string : candidates)
        {
            if (!oil_usable(string) ||
                oil_distance_to_segment(at, string->lower_end, string->upper_end) >= oil_slider_reach)
                continue;
            // Either direction along the axis will do: 1 is taken as it lies, -1 as inverted, and
            // 0 moves on to the next candidate.
            const int lined_up = oil_alignment(*string, axis);
            if (lined_up == 0)
                continue;
            announce_link(1, *string, place, lined_up < 0, context);
            update_drill_rod_constraints(place, string, lined_up < 0, true, &context);
            break;
        }
        candidates.clear_keeping_storage();
    }
    else if (!want && slider_constraint != nullptr)
    {
        if (held != nullptr)
            announce_link(2, *held, place, held_invert, context);
        detach_drill_rod(place, true, &context);
    }
    const bool moves = kind() == e_oil_component_type::slider || kind() == e_oil_component_type::grabber;
    if (moves && slider_constraint != nullptr)
    {
        // The motor chases a target that runs ahead of the joint. With slider_pos and the position
        // both at 2.0 and number at 1, the target is 2.02, the offset 0.02, the motor speed 0.5,
        // and slider_pos ends at 2.018.
        const float current = slider_constraint->get_position();
        float target = slider_pos + std::clamp(number, -1.0f, 1.0f) * 0.02f;
        // Holding the lead to 0.1 keeps a blocked string from building up a long way to catch up,
        // and keeps the motor speed within 2.5.
        const float offset = std::clamp(target - current, -0.1f, 0.1f);
        target = current + offset;
        place.physics->set_constraint_slider_power(slider_constraint, true, 10000.0f, offset * 25.0f);
        // A slow feed would let the string fall asleep under its motor.
        if (offset != 0.0f && held != nullptr && held->body != nullptr)
            place.physics->set_activate(held->body);
        // Giving back a tenth of the gap lets the lead fade once number is 0, so the motor settles
        // into holding the position.
        slider_pos = target + (current - target) * 0.1f;
    }
    output_on_off.value = slider_constraint != nullptr && held != nullptr;
}

void c_scene_vehicle_component_oil_rig::link_end(bool on_1, const oil_rig_place& place,
                                                 c_vehicle_tick_context& context)
{
    const bool is_swivel = kind() == e_oil_component_type::swivel;
    vx_physics_constraint* joint = is_swivel ? hinge_constraint : ball_constraint;
    if (on_1 && joint == nullptr && held == nullptr && context.world_layers != nullptr)
    {
        vehicle_drill_rod_strings* strings = context.world_layers->drill_rod_strings();
        const vx_vec3d at = attach_point(place);
        const vx_vec3d axis = oil_unit(component_axis(place));
        if (strings != nullptr)
            strings->gather(at, oil_end_reach, candidates);
        for (vehicle_drill_rod_string* string : candidates)
        {
            if (!oil_usable(string) || !(string->lower_end.distance(at) < oil_end_reach ||
                                         string->upper_end.distance(at) < oil_end_reach))
                continue;
            // A ball joint accepts any angle, so a connector passes 1 and its string isn't
            // inverted. A swivel turns down a string whose axis doesn't match its own.
            const int lined_up = is_swivel ? oil_alignment(*string, axis) : 1;
            if (lined_up == 0)
                continue;
            announce_link(1, *string, place, lined_up < 0, context);
            update_drill_rod_constraints(place, string, lined_up < 0, true, &context);
            break;
        }
        candidates.clear_keeping_storage();
    }
    else if (!on_1 && joint != nullptr)
    {
        if (held != nullptr)
            announce_link(2, *held, place, held_invert, context);
        detach_drill_rod(place, true, &context);
    }
    output_on_off.value =
        is_swivel ? hinge_constraint != nullptr : ball_constraint != nullptr && held != nullptr;
}

// Makes the kind's joint if it is missing and leaves an existing one as it is. place.physics,
// place.body and string.body must be set; update_drill_rod_constraints checks them. The rig's side
// is placed at the attach point, the string's side at its middle or at its nearer end.
void c_scene_vehicle_component_oil_rig::make_joint(const oil_rig_place& place,
                                                   vehicle_drill_rod_string& string, bool invert)
{
    vx_physics_scene& physics = *place.physics;
    const vx_mat3 o = orientation.to_mat3();
    const vx_vec3i mirror = mirror_flags_to_scale(definition != nullptr ? definition->mirror_flags : 0);
    const vx_vec3d at = vx_vec3d_from_vec3(attach_point_in_body(place));
    const double half = string.half_length();
    // The string end nearer the attach point, in the string's frame.
    const vx_vec3d local_at =
        vx_mat4d::inverse_transformed_point(string.body->get_transform(), attach_point(place));
    // The string's body has its origin at the middle and its length along z. With half 15 and the
    // attach point at local z 14.9, the joint sits at z 15, exactly on the end.
    const vx_vec3d near_end{0.0, 0.0, local_at.z > 0.0 ? half : -half};
    joint_scene = place.physics;
    switch (kind())
    {
    case e_oil_component_type::storage:
        if (fixed_constraint == nullptr)
        {
            vx_mat3 r = vx_mat3_rotation_y(oil_pi * 0.5f);
            if (mirror.y < 0)
                r = r * vx_mat3_rotation_z(oil_pi);
            // As r stands on both sides, the string comes to rest along the component's own axes.
            // The extra half turn for an inverted string reverses its z.
            const vx_mat3 body_side = invert ? o * r * vx_mat3_rotation_z(oil_pi) : o * r;
            fixed_constraint = physics.create_constraint_fixed(
                place.body, string.body, oil_frame_at(body_side, at), oil_frame_at(r, {}), oil_no_collisions);
        }
        break;
    case e_oil_component_type::swivel:
        if (hinge_constraint == nullptr)
        {
            vx_mat3 body_side = o * vx_mat3_rotation_x(-oil_pi * 0.5f);
            if (invert)
                body_side = body_side * vx_mat3_rotation_x(oil_pi);
            hinge_constraint =
                physics.create_constraint_hinge(place.body, string.body, oil_frame_at(body_side, at),
                                                oil_frame_at(vx_mat3{}, near_end), oil_no_collisions);
        }
        break;
    case e_oil_component_type::connector:
        if (ball_constraint == nullptr)
            ball_constraint = physics.create_constraint_ball_socket(place.body, string.body, at, near_end,
                                                                    oil_no_collisions);
        break;
    default:
        if (slider_constraint == nullptr)
        {
            const bool pair =
                kind() == e_oil_component_type::slider || kind() == e_oil_component_type::grabber;
            vx_mat3 flip;
            if (pair && mirror.z < 0)
                flip = vx_mat3_rotation_y(oil_pi);
            else if (!pair && mirror.y < 0)
                flip = vx_mat3_rotation_z(oil_pi);
            const vx_mat3 quarter =
                pair ? vx_mat3_rotation_y(oil_pi * 0.5f) : vx_mat3_rotation_z(-oil_pi * 0.5f);
            vx_mat3 string_side = vx_mat3_rotation_y(oil_pi * 0.5f);
            if (invert)
                string_side = string_side * vx_mat3_rotation_y(oil_pi);
            // The string is object a and the rig's body object b, the reverse of the other joints.
            // rebuild_drill_rod_constraints relies on this when it keeps object_b and both frames.
            slider_constraint =
                physics.create_constraint_slider(string.body, place.body, oil_frame_at(string_side, {}),
                                                 oil_frame_at(o * flip * quarter, at), oil_no_collisions);
            physics.set_constraint_slider_angular_limits(slider_constraint, 1.0f, -1.0f);
            if (kind() == e_oil_component_type::well_head)
            {
                // The lower limit lets the string sink as far as the bore goes: half 15 and
                // bore_depth 4 give a range of 11 to 16. tick_well_head sets the limits again as
                // the bore deepens.
                physics.set_constraint_slider_linear_limits(slider_constraint,
                                                            static_cast<float>(half) - bore_depth,
                                                            static_cast<float>(half) + 1.0f);
            }
            else
            {
                physics.set_constraint_slider_power(slider_constraint, true, 10000.0f, 0.0f);
                physics.set_constraint_slider_linear_limits(slider_constraint, -static_cast<float>(half),
                                                            static_cast<float>(half));
            }
            // Starting from the joint's own reading leaves link_slider no jump to chase on its
            // first step.
            slider_pos = slider_constraint->get_position();
        }
        break;
    }
}

// Records the link on both sides: held here, and on the string an entry plus, for a swivel or well
// head, a holder slot. No joint is touched, so it also runs without authority.
void c_scene_vehicle_component_oil_rig::hold_string(vehicle_drill_rod_string& string,
                                                    const oil_rig_place& place, bool invert)
{
    held = &string;
    held_invert = invert;
    if (kind() == e_oil_component_type::swivel || kind() == e_oil_component_type::well_head)
    {
        // The slots pair two components on one string, and tick_swivel finds its well head through
        // them. A component that already has a slot isn't added twice. Once both are filled, slot
        // 0 is the primary.
        auto& slots = string.holders;
        if (slots[0] != this && slots[1] != this)
        {
            if (slots[0] == nullptr)
                slots[0] = this;
            else if (slots[1] == nullptr)
                slots[1] = this;
        }
        if (slots[0] != nullptr && slots[1] != nullptr)
        {
            slots[0]->primary_holder = true;
            slots[1]->primary_holder = false;
        }
    }
    // release_drill_rod_links leaves the entry in place with a null component. Matching on
    // vehicle, body and voxel points it back here instead of adding a duplicate.
    if (drill_rod_vehicle_constraint* entry =
            string.find_entry(place.vehicle_id, place.body_id, voxel_position))
    {
        entry->component = this;
        return;
    }
    if (string.vehicle_constraints.size() >= vehicle_drill_rod_string::constraint_limit)
        return;
    string.vehicle_constraints.push_back({voxel_position, place.vehicle_id, place.body_id, invert,
                                          kind() == e_oil_component_type::storage, this});
}

void c_scene_vehicle_component_oil_rig::grab_noise(const vx_vec3d& at, c_vehicle_tick_context* context)
{
    grab_sound.play_at(at, 1.0f, 1.0f, false);
    if (context != nullptr && grab_sound.is_bound())
        add_sound_source_point(*context, grab_sound, true);
}

// Without authority the link is recorded but no joint is made. The release has to come first: it
// works on the old held, and make_joint would skip its work if the old joint were still there. A
// null or removed string changes nothing, not even the present link.
void c_scene_vehicle_component_oil_rig::update_drill_rod_constraints(const oil_rig_place& place,
                                                                     vehicle_drill_rod_string* string,
                                                                     bool invert, bool authority,
                                                                     c_vehicle_tick_context* context)
{
    if (string == nullptr || string->removed)
        return;
    if (held != nullptr && held != string)
        release_drill_rod_links(place.physics, place.body, authority);
    if (authority && place.physics != nullptr && place.body != nullptr && string->body != nullptr)
        make_joint(place, *string, invert);
    if (place.physics != nullptr && string->body != nullptr)
    {
        // The string runs through the well head, so it must not collide with that body. The mask
        // -3 has one bit fewer than the -1 that detach_drill_rod puts back.
        if (kind() == e_oil_component_type::well_head)
        {
            place.physics->set_collision_masks(string->body, 33, -3);
            if (place.body != nullptr)
                place.physics->set_ignore_collision_check(string->body, place.body, true);
        }
        place.physics->set_activate(string->body);
    }
    hold_string(*string, place, invert);
    grab_noise(attach_point(place), context);
}

// Ends the link for good by erasing the string's entry, where release_drill_rod_links alone would
// just blank its component. The noise plays even if no string was held.
void c_scene_vehicle_component_oil_rig::detach_drill_rod(const oil_rig_place& place, bool authority,
                                                         c_vehicle_tick_context* context)
{
    if (held != nullptr)
    {
        if (place.physics != nullptr && held->body != nullptr)
        {
            place.physics->set_activate(held->body);
            if (kind() == e_oil_component_type::well_head)
            {
                place.physics->set_collision_masks(held->body, 33, -1);
                if (place.body != nullptr)
                    place.physics->set_ignore_collision_check(held->body, place.body, false);
            }
        }
        auto& entries = held->vehicle_constraints;
        // Has to run before release_drill_rod_links, which nulls the component in these entries
        // and clears held, so that nothing would match any more. The index stays put after an
        // erase, because another entry may now be at i.
        for (std::uint32_t i = 0; i < entries.size();)
        {
            if (entries.at(i).component == this)
                entries.erase_at(i);
            else
                ++i;
        }
    }
    release_drill_rod_links(place.physics, place.body, authority);
    grab_noise(attach_point(place), context);
}

// Drops held and the pointers the string keeps to this component. The joint goes too, but only
// with authority and a scene, and even when no string is held, which is how update_drill_rod_links
// clears a leftover joint.
void c_scene_vehicle_component_oil_rig::release_drill_rod_links(vx_physics_scene* physics,
                                                                vx_physics_scene_object* /*body*/,
                                                                bool authority)
{
    if (held != nullptr)
    {
        auto& slots = held->holders;
        if (slots[0] == this || slots[1] == this)
        {
            // Both holders are reset, as the pairing ends when one leaves, but only this
            // component's slot is emptied: the other one may go on holding the string.
            for (auto& slot : slots)
            {
                if (slot == nullptr)
                    continue;
                slot->reset_runtime();
                if (slot == this)
                    slot = nullptr;
            }
        }
        for (drill_rod_vehicle_constraint& entry : held->vehicle_constraints)
        {
            if (entry.component == this)
                entry.component = nullptr;
        }
        held = nullptr;
    }
    if (!authority || physics == nullptr)
        return;
    switch (kind())
    {
    case e_oil_component_type::storage:
        if (fixed_constraint != nullptr)
            physics->destroy_constraint_fixed(std::exchange(fixed_constraint, nullptr));
        break;
    case e_oil_component_type::swivel:
        if (hinge_constraint != nullptr)
            physics->destroy_constraint_hinge(std::exchange(hinge_constraint, nullptr));
        break;
    case e_oil_component_type::connector:
        if (ball_constraint != nullptr)
            physics->destroy_constraint_ball_socket(std::exchange(ball_constraint, nullptr));
        break;
    // Covers the well head as well and leaves its fixed_constraint alone, since letting go of a
    // string mustn't lift the anchor. unanchor_well_head and destroy_joints take that one down.
    default:
        if (slider_constraint != nullptr)
            physics->destroy_constraint_slider(std::exchange(slider_constraint, nullptr));
        break;
    }
}

// Takes down all four joints whatever the kind, a well head's anchor included, but leaves held and
// well_head_anchored as they are. Each pointer is nulled before its joint is destroyed, so a
// second call finds nothing to do.
void c_scene_vehicle_component_oil_rig::destroy_joints(vx_physics_scene* physics)
{
    if (physics == nullptr)
        return;
    if (fixed_constraint != nullptr)
        physics->destroy_constraint_fixed(std::exchange(fixed_constraint, nullptr));
    if (slider_constraint != nullptr)
        physics->destroy_constraint_slider(std::exchange(slider_constraint, nullptr));
    if (hinge_constraint != nullptr)
        physics->destroy_constraint_hinge(std::exchange(hinge_constraint, nullptr));
    if (ball_constraint != nullptr)
        physics->destroy_constraint_ball_socket(std::exchange(ball_constraint, nullptr));
}

// Touches neither the string nor the joint, just this component's own state. The joint stays until
// the next update_drill_rod_links sees it without a held string and releases it.
void c_scene_vehicle_component_oil_rig::forget_string(const vehicle_drill_rod_string* string)
{
    if (held != string)
        return;
    held = nullptr;
    primary_holder = false;
}

// Joins the rig to the string's present body at its present length. Each new joint is made before
// the old one is destroyed, because the rig's object and the frames are read from the old one.
void c_scene_vehicle_component_oil_rig::rebuild_drill_rod_constraints(vx_physics_scene* physics,
                                                                      bool authority)
{
    if (held == nullptr || held->body == nullptr || physics == nullptr)
        return;
    const float half = static_cast<float>(held->half_length());
    if (authority && hinge_constraint != nullptr && kind() == e_oil_component_type::swivel)
    {
        vx_physics_constraint* old = std::exchange(hinge_constraint, nullptr);
        if (old->object_a == nullptr)
        {
            physics->destroy_constraint_hinge(old);
            return;
        }
        vx_mat4d string_side = old->frame_b;
        // The sign of the old z keeps the joint at the same end of the string: one at z -5 moves
        // to -10 when half has grown to 10.
        string_side.set_translation({0.0, 0.0, old->frame_b[14] > 0.0 ? half : -half});
        hinge_constraint = physics->create_constraint_hinge(old->object_a, held->body, old->frame_a,
                                                            string_side, oil_no_collisions);
        physics->destroy_constraint_hinge(old);
    }
    if (authority && slider_constraint != nullptr && oil_is_slider_kind(kind()))
    {
        vx_physics_constraint* old = std::exchange(slider_constraint, nullptr);
        const float position = old->get_position();
        if (old->object_b == nullptr)
        {
            physics->destroy_constraint_slider(old);
            return;
        }
        // The string's side is centred on the string, so frame_a fits at any length. The linear
        // limits depend on half and are worked out afresh below.
        slider_constraint = physics->create_constraint_slider(held->body, old->object_b, old->frame_a,
                                                              old->frame_b, oil_no_collisions);
        physics->destroy_constraint_slider(old);
        physics->set_constraint_slider_angular_limits(slider_constraint, 1.0f, -1.0f);
        if (kind() == e_oil_component_type::well_head)
        {
            physics->set_constraint_slider_linear_limits(slider_constraint, half - bore_depth, half + 1.0f);
        }
        else
        {
            physics->set_constraint_slider_power(slider_constraint, true, 10000.0f, 0.0f);
            physics->set_constraint_slider_linear_limits(slider_constraint, -half, half);
        }
        slider_pos = position;
    }
    if (kind() == e_oil_component_type::well_head)
    {
        physics->set_collision_masks(held->body, 33, -3);
        physics->clear_ignore_collision_checks(held->body);
    }
    physics->set_activate(held->body);
}

// Gives the slider's reading, or for a swivel the z of the end it holds, plus or minus half the
// length. The 0 for no string is also what a slider at the string's middle gives, so it can't be
// used to tell whether one is held.
float c_scene_vehicle_component_oil_rig::get_rod_position() const
{
    if (held == nullptr)
        return 0.0f;
    if (slider_constraint != nullptr)
        return slider_constraint->get_position();
    if (hinge_constraint != nullptr && kind() == e_oil_component_type::swivel)
        return static_cast<float>(hinge_constraint->frame_b[14]);
    return 0.0f;
}
