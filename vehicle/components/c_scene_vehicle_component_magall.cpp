/*
 * Runs a magnet that holds one physics object at a time on a ball-socket joint. A ghost sphere
 * follows the grab point on the vehicle body, and each tick searches its contacts, keeps or drops
 * the hold, and publishes the hold and its force on the logic outputs. Only the peer with
 * authority creates the joint; it sends changes to remote peers, while apply_held_state sets the
 * held state directly. create_physics must run before anything can be grabbed, and release_physics
 * must run while the scene still exists. A destroy callback on the held object keeps the joint and
 * pointer from outliving it.
 */
#include "vehicle/components/c_scene_vehicle_component_magall.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>

namespace
{

// A moving object qualifies only with an owner of kind 1 (vehicle body), 3 or 6; the static world
// (mass 0) always does.
bool magnet_may_hold(const vx_physics_scene_object& object)
{
    if (object.body == nullptr)
        return false;
    // This comes before the owner check because static objects qualify even without an owner.
    if (object.mass == 0.0f)
        return true;
    const void* owner = object.user_data.load();
    if (owner == nullptr)
        return false;
    // Non-null user_data is read as a physics_owner_record without any check, so objects the
    // sensor can touch must not store another type there.
    const std::int32_t kind = static_cast<const physics_owner_record*>(owner)->kind;
    return kind == 1 || kind == 3 || kind == 6;
}

bool magnet_authority(const c_vehicle_tick_context& context)
{
    // With no peer list there is nobody else to decide, so the local side has authority.
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

c_scene_vehicle_component_magall::c_scene_vehicle_component_magall()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_magall::~c_scene_vehicle_component_magall()
{
    // Without this, the object would later call back into a destroyed component. The sensor and
    // joint are not destroyed here, so release_physics has to come first.
    if (held_object != nullptr)
        held_object->remove_destroy_callback(this, &on_held_object_destroyed);
    held_object = nullptr;
}

e_vehicle_component_type c_scene_vehicle_component_magall::get_type() const
{
    return e_vehicle_component_type::magall;
}

bool c_scene_vehicle_component_magall::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_magall::has_animated_parts() const
{
    return true;
}

void c_scene_vehicle_component_magall::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    input_on_off.node = find(0, e_logic_node_mode::input, e_logic_node_type::on_off);
    output_bool.node = find(0, e_logic_node_mode::output, e_logic_node_type::on_off);
    output_float.node = find(0, e_logic_node_mode::output, e_logic_node_type::number);
    electric_port.node = find(0, e_logic_node_mode::input, e_logic_node_type::electric);
    // The electric node may be defined as either an input or an output; the input is preferred.
    if (electric_port.node == nullptr)
        electric_port.node = find(0, e_logic_node_mode::output, e_logic_node_type::electric);
    output_bool.value = false;
}

void c_scene_vehicle_component_magall::register_ports()
{
    // Clearing first lets this run again without duplicate entries. The lists hold the addresses
    // of members, so the component must stay where it is while they are in use.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    slot_lists.logic.push_back(&output_bool);
    slot_lists.logic.push_back(&output_float);
    electric_port.owner = this;
    // The magnet registers as a consumer even when its node was found among the outputs.
    electric_port.is_source = false;
    slot_lists.electric.push_back(&electric_port);
}

void c_scene_vehicle_component_magall::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric_port, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_magall::has_error() const
{
    return component_port_unwired(electric_port) || component_port_unwired(input_on_off);
}

vx_string c_scene_vehicle_component_magall::error_lines() const
{
    // These are the same two tests as in has_error; a new condition belongs in both, or the error
    // state and its text will disagree.
    return component_error_lines()
        .add(component_port_unwired(electric_port), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing Input")
        .text();
}

void c_scene_vehicle_component_magall::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Ports and the attracting state are handled only when bit 4 is set. The element names are
    // part of the stored format, so renaming one stops existing data from matching.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
    serialise_child_logic_slot(archive, context, element, "output_float", output_float);
    serialise_child_electric_slot(archive, element, "input_electric", electric_port);
    archive.serialise_bool(element, "is_attracting", is_attracting, false);
}

void c_scene_vehicle_component_magall::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_magall::reset_runtime()
{
    // The next tick works this out again from the damage and the input.
    is_attracting = false;
}

void c_scene_vehicle_component_magall::bind_named_parts(c_named_part_context& context)
{
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(vx_string("magall")) : nullptr;
    sound.bind(context.audio_device, entry);
}

void c_scene_vehicle_component_magall::unbind_named_parts()
{
    sound.unbind();
}

vx_vec3 c_scene_vehicle_component_magall::grab_point(const vx_vec3& centre) const
{
    const vx_vec3 voxel{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    const vx_vec3 offset =
        definition != nullptr ? orientation.to_mat3() * definition->magnet_offset : vx_vec3{};
    return voxel - centre + offset * 0.25f;
}

void c_scene_vehicle_component_magall::create_physics(vx_physics_scene& scene,
                                                      vx_physics_scene_object* body_object,
                                                      const vx_vec3& centre)
{
    if (body_object == nullptr)
        return;
    // Drops the old sensor and any hold before building again. This must precede the assignment
    // below, because release_physics clears physics_scene.
    if (grab_sensor != nullptr)
        release_physics(scene);
    physics_scene = &scene;
    vx_owned_ptr<btConvexShape> shape = vx_make_owned<btSphereShape>(static_cast<btScalar>(sensor_radius));
    grab_sensor = scene.create_ghost(std::move(shape), sensor_group, -1);
    if (grab_sensor == nullptr)
        return;
    // The owner pointer is copied once, so the body's user_data must already be set.
    grab_sensor->user_data.store(body_object->user_data.load());
    // Otherwise the magnet's own vehicle would appear among the contacts and could pass
    // magnet_may_hold.
    scene.set_ghost_ignore_collisions(grab_sensor, body_object, true);
    grab_transform = body_object->get_transform();
    // The grab point is converted to world space with the body's transform before that transform's
    // translation is replaced, so the sensor keeps the body's rotation.
    grab_transform.set_translation(grab_transform.transform_point(vx_vec3d_from_vec3(grab_point(centre))));
    scene.set_transform_ghost(grab_sensor, grab_transform);
}

void c_scene_vehicle_component_magall::release_physics(vx_physics_scene& scene)
{
    if (grab_sensor != nullptr)
        scene.destroy_ghost(grab_sensor);
    grab_sensor = nullptr;
    // The test keeps an idle magnet from playing the release sound, since release plays it whether
    // or not anything was held.
    if (grab_joint != nullptr || held_object != nullptr)
        release(&scene);
    physics_scene = nullptr;
}

void c_scene_vehicle_component_magall::release(vx_physics_scene* scene)
{
    // The callback must go before the pointer is cleared, as nothing else remembers which object
    // it was registered on.
    if (held_object != nullptr)
        held_object->remove_destroy_callback(this, &on_held_object_destroyed);
    held_object = nullptr;
    if (grab_joint != nullptr && scene != nullptr)
    {
        scene->set_constraint_ball_socket_feedback(grab_joint, false);
        scene->destroy_constraint_ball_socket(grab_joint);
    }
    grab_joint = nullptr;
    if (sound.is_bound())
        sound.play_at(grab_transform.translation(), 1.0f, 1.0f, false);
    // is_held is left alone on purpose of the next tick: the authority compares it with the
    // missing joint there and reports the change.
    output_bool.value = false;
}

void c_scene_vehicle_component_magall::on_held_object_destroyed(void* user, vx_physics_scene& scene,
                                                                vx_physics_scene_object& object)
{
    auto* magnet = static_cast<c_scene_vehicle_component_magall*>(user);
    // Ignores a callback for anything other than the object held now.
    if (magnet == nullptr || magnet->held_object != &object)
        return;
    // The object is clearing its own listeners: nothing to remove from it.
    magnet->held_object = nullptr;
    // The joint still refers to the object being destroyed, so it has to be removed now and not on
    // the next tick.
    magnet->release(&scene);
}

// Sets the held state without creating a joint. A peer without authority keeps this is_held
// through its ticks, and while it is true the search for contacts is skipped. The same sound
// serves for grabbing and letting go.
void c_scene_vehicle_component_magall::apply_held_state(bool held, std::int32_t force)
{
    is_held = held;
    output_bool.value = held;
    output_float.value = static_cast<float>(force);
    if (sound.is_bound())
        sound.play_at(grab_transform.translation(), 1.0f, 1.0f, false);
}

void c_scene_vehicle_component_magall::simulate_tick(c_vehicle_tick_context& context)
{
    const bool authority = magnet_authority(context);
    vx_physics_scene* scene = context.physics_scene;
    const float supply =
        context.settings.infinite_batteries ? 1.0f : electric_port.supply_factor(context.settings, false);
    // 1.
    is_attracting = damage == 0 && input_on_off.value;
    // 2: the sensor follows the grab point.
    if (context.body_object != nullptr)
    {
        vx_mat4d transform = context.body_object->get_transform();
        transform.set_translation(
            transform.transform_point(vx_vec3d_from_vec3(grab_point(context.centre_of_mass))));
        const vx_vec3d at = transform.translation();
        // A non-finite position is ignored: the sensor and grab_transform keep their last good
        // place, which the sounds and the joint pivot also use.
        if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        {
            grab_transform = transform;
            if (grab_sensor != nullptr && scene != nullptr)
                scene->set_transform_ghost(grab_sensor, grab_transform);
        }
    }
    // 3: the authority tells every remote peer of a change.
    if (authority)
    {
        // A grab or release happens later in the tick, so it is reported on the next one, with the
        // force published in between. After an overload the event therefore carries the force that
        // broke the hold.
        const bool holds = grab_joint != nullptr;
        if (is_held != holds && context.peers != nullptr)
        {
            c_server_to_client_event_update_magall_state event;
            event.voxel = voxel_position;
            event.vehicle_id = context.vehicle_id;
            event.body_id = body_id;
            event.flag = holds;
            event.value = vx_x32::of(checked_int32(output_float.value));
            context.peers->push_to_remote_peers(event);
        }
        is_held = holds;
    }
    // Every tick spent searching draws power, even with nothing in reach. A magnet that already
    // holds something does not enter this branch.
    if (!is_held && is_attracting && cooldown == 0)
    {
        // 4: try to grab.
        (void)electric_port.draw_power(context.settings, grab_power);
        if (supply > 0.0f && grab_sensor != nullptr)
        {
            vx_ring_array<vx_physics_contact> contacts;
            grab_sensor->get_contacts(contacts);
            for (const vx_physics_contact& contact : contacts)
            {
                if (contact.other == nullptr || !magnet_may_hold(*contact.other))
                    continue;
                // Only the authority makes the joint; a client waits for event 131.
                if (!authority || scene == nullptr || context.body_object == nullptr)
                    break;
                // Both pivots describe the same world point, each in its own body's frame, so the
                // joint starts without a gap. With the sensor at (5, 0, 0) and an unrotated object
                // at (4.5, 0, 0), pivot_other is (0.5, 0, 0).
                const vx_vec3d world = grab_transform.translation();
                const vx_vec3d pivot_other = contact.other->get_transform().inverse().transform_point(world);
                const vx_vec3 own = grab_point(context.centre_of_mass);
                grab_joint = scene->create_constraint_ball_socket(context.body_object, contact.other,
                                                                  vx_vec3d_from_vec3(own), pivot_other, 0);
                if (grab_joint == nullptr)
                    break;
                scene->set_constraint_ball_socket_feedback(grab_joint, true);
                held_object = contact.other;
                // The object may be destroyed while held; this callback is what clears the pointer
                // and joint in time.
                held_object->add_destroy_callback(this, &on_held_object_destroyed);
                if (sound.is_bound())
                {
                    sound.play_at(world, 1.0f, 1.0f, false);
                    if (context.world_layers != nullptr && std::isfinite(sound.definition->range_outer))
                        context.world_layers->add_noise_source(world, sound.definition->range_outer);
                }
                output_bool.value = true;
                // The first eligible contact is taken and the rest are ignored, so there is never
                // more than one joint.
                break;
            }
        }
    }
    else if (grab_joint != nullptr && !is_attracting)
    {
        // 5: switched off or damaged.
        release(scene);
    }
    // 6: the holding force.
    if (grab_joint != nullptr)
    {
        // The joint's applied impulse, read back after each step with feedback on.
        const float force = std::fabs(grab_joint->applied_impulse);
        output_float.value = std::isfinite(force) ? force : 0.0f;
        // The limit shrinks with the supply: force_limit 100 at supply 0.5 lets go above 50, and
        // at supply 0 any force breaks the hold. A non-finite force also lets go and is published
        // as 0.
        if (!std::isfinite(force) || force > force_limit * supply)
        {
            release(scene);
            // Only an overload starts the cooldown; switching off does not. It is already reduced
            // once at the end of this tick, so a value of 3 blocks the next 2 ticks and allows a
            // grab on the third.
            cooldown = overload_cooldown;
        }
    }
    else
    {
        output_float.value = 0.0f;
    }
    // 7.
    if (cooldown > 0)
        --cooldown;
}
