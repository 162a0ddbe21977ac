/*
 * Simulates a steerable ski as a separate rigid body hinged to the vehicle body, with a ghost
 * sphere that senses what it touches. create_physics builds the body, the probe and the sprung
 * hinge from the definition's mount, and release_physics takes them down. In between,
 * simulate_tick turns the hinge frame by the steering input, merges the probe's contacts per
 * touched object and turns sideways sliding into impulses on the ski and the vehicle. The tracked
 * contacts carry over from tick to tick and are dropped once their object is no longer touched.
 */
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/physics_owner_record.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float ski_pi = std::numbers::pi_v<float>;
constexpr float default_spring_factor = 0.25f;

// 1.7 becomes 1 and -0.2 becomes 0, while a value that is not finite falls back to 0.25 instead of
// an end of the range.
float settle_spring_factor(float value)
{
    return std::clamp(finite_or(value, default_spring_factor), 0.0f, 1.0f);
}

bool mirrored(const c_component_definition* definition, std::uint32_t bit)
{
    return definition != nullptr && (definition->mirror_flags & bit) != 0;
}

// The vehicle id an owner record carries, when it is a vehicle body's.
bool owner_vehicle_id(const vx_physics_scene_object& object, std::uint32_t& id)
{
    const void* owner = object.user_data.load();
    // The first 32-bit integer behind user_data is read as the kind before the cast to the full
    // record, so whatever is stored there must begin with such a field. On false, id is left as it
    // was.
    if (owner == nullptr ||
        *static_cast<const std::int32_t*>(owner) != physics_owner_record::kind_vehicle_body)
    {
        return false;
    }
    id = static_cast<const physics_owner_record*>(owner)->vehicle_id;
    return true;
}

} // namespace

// The two shared values are made once here because simulate_tick hands them to the scene's wake
// and impulse calls.
c_scene_vehicle_component_ski::c_scene_vehicle_component_ski()
{
    keeps_record_keys = false;
    steer_wake_value = vx_make_shared<float>(0.0f);
    last_impulse = vx_make_shared<vx_vec3>();
}

c_scene_vehicle_component_ski::~c_scene_vehicle_component_ski()
{
    // No physics object is destroyed here: the hinge, the ski body and the probe need the scene,
    // so release_physics has to run first.
    last_impulse = {};
    steer_wake_value = {};
    tracked_contacts.destroy();
    probe_contacts.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_ski::get_type() const
{
    return e_vehicle_component_type::ski;
}

void c_scene_vehicle_component_ski::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_float.set_range(-1.0f, 1.0f);
    input_float.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::number)
            : nullptr;
}

void c_scene_vehicle_component_ski::register_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&input_float);
}

void c_scene_vehicle_component_ski::reset_runtime()
{
    // m_sent_steer_angle is left alone, so a hinge that was turned before the reset gets a new
    // frame on the next tick, unless the input brings back the same angle.
    steer_angle = 0.0f;
    if (steer_wake_value != nullptr)
    {
        *steer_wake_value = 0.0f;
    }
}

bool c_scene_vehicle_component_ski::has_sub_body() const
{
    return true;
}

float* c_scene_vehicle_component_ski::get_sub_body_mass()
{
    // Each call puts the mass back to 10, so a change made through the returned pointer lasts
    // until the next call.
    body_mass = 10.0f;
    return &body_mass;
}

float* c_scene_vehicle_component_ski::get_sub_body_gravity()
{
    return &body_gravity;
}

void c_scene_vehicle_component_ski::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        // Settled before the call so that a valid factor is written, and again after it because
        // reading may bring in any number.
        spring_factor = settle_spring_factor(spring_factor);
        archive.serialise_float(element, "spring_factor", spring_factor, default_spring_factor);
        spring_factor = settle_spring_factor(spring_factor);
    }
    if ((flags & 4u) != 0)
    {
        const vx_serialise_context context(nullptr, nullptr, flags);
        serialise_child_logic_slot(archive, context, element, "input_float", input_float);
    }
    // The body's state can be stored or restored only between create_physics and release_physics,
    // which set and clear both pointers.
    if ((flags & 2u) != 0 && ski_body != nullptr && m_scene != nullptr)
    {
        serialise_object_state(*m_scene, archive, element, "body", *ski_body);
    }
}

vx_mat3 c_scene_vehicle_component_ski::mount_rotation() const
{
    vx_mat3 turn = orientation.to_mat3();
    if (mirrored(definition, 2u))
    {
        // Multiplied on the right, the half turn acts in the ski's own space before the
        // orientation: it flips y and z and leaves the side axis x in place.
        turn = turn * vx_mat3_rotation_x(ski_pi);
    }
    return turn;
}

float c_scene_vehicle_component_ski::spring_direction() const
{
    // Mirror flags 2 or 4 alone give -1; 6, or neither bit, gives 1.
    return mirrored(definition, 2u) != mirrored(definition, 4u) ? -1.0f : 1.0f;
}

vx_vec3 c_scene_vehicle_component_ski::body_side_axis() const
{
    // The plain orientation is enough here, as the half turn in mount_rotation would not move the
    // x axis. The steering is applied about the same up axis as the hinge frame in simulate_tick,
    // so the side axis and the hinge agree.
    const vx_mat3 turn = orientation.to_mat3();
    const vx_vec3 up = turn * vx_vec3(0.0f, 1.0f, 0.0f);
    vx_mat4 steer;
    steer.set_rotation_axis_angle(steer_angle, up);
    const vx_vec3 local(mirrored(definition, 1u) ? -1.0f : 1.0f, 0.0f, 0.0f);
    return steer.transform_direction(turn * local);
}

void c_scene_vehicle_component_ski::create_physics(vx_physics_scene& scene,
                                                   vx_physics_scene_object* body_object,
                                                   const vx_vec3& body_centre)
{
    // A second call while the ski body exists does nothing, so the ski is rebuilt only after
    // release_physics.
    if (definition == nullptr || body_object == nullptr || ski_body != nullptr)
    {
        return;
    }
    // 1-2. The mount in the body and in the world.
    const vx_mat3 turn = mount_rotation();
    // The mount offset is turned with the component, then moved by the voxel position at 0.25 per
    // voxel and made relative to the body centre: voxel (4, 0, -2) adds (1, 0, -0.5).
    const vx_vec3 p =
        orientation.to_mat3() * definition->constraint_pos_parent +
        vx_vec3(static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f) -
        body_centre;
    vx_mat4d local;
    local.set_rotation(turn);
    local.set_translation(vx_vec3d_from_vec3(p));
    const vx_mat4d world = body_object->get_transform() * local;
    // Checked before anything is created, so leaving here needs no cleanup.
    if (!transform_is_usable(world))
    {
        return;
    }

    // 3-5. The sub-body: two spheres along the ski's length.
    ski_body = physics_authority
                   ? scene.create_compound_shape(world.translation(), body_mass, 0, 0, false, false)
                   : scene.create_compound_shape(world.translation(), body_mass, 128, 160, false, true);
    if (ski_body == nullptr)
    {
        return;
    }
    // Set only once the body exists; the other methods rely on m_scene and ski_body being set
    // together.
    m_scene = &scene;
    scene.set_transform(ski_body, world);
    drawn_transform = world;
    for (const double z : {1.0, -1.0})
    {
        vx_mat4d child;
        child.set_translation({0.0, 0.0, z});
        ski_body->add_sphere(child, sphere_radius);
    }
    // The ski and the probe carry the vehicle body's owner record, so owner_vehicle_id reports the
    // same vehicle for them as for the body.
    ski_body->user_data.store(body_object->user_data.load());
    scene.set_friction(ski_body, 0.1f);
    scene.set_damping(ski_body, 0.0f, 0.3f);
    scene.set_gravity(ski_body, body_gravity);

    // 6. The probe.
    const float radius = std::max(finite_or(definition->wheel_radius, 0.0f), 0.01f);
    // The floor of 0.01 gives a usable sphere even when the definition's radius is zero, negative
    // or not finite.
    vx_owned_ptr<btSphereShape> sphere = vx_make_owned<btSphereShape>(static_cast<btScalar>(radius));
    vx_owned_ptr<btConvexShape> shape = std::move(sphere);
    contact_probe = scene.create_ghost(std::move(shape), 544, -1);
    if (contact_probe != nullptr)
    {
        contact_probe->user_data.store(body_object->user_data.load());
        // The ski sits inside the probe and the vehicle body next to it; without these exclusions
        // both could fill the contact list.
        scene.set_ghost_ignore_collisions(contact_probe, ski_body, true);
        scene.set_ghost_ignore_collisions(contact_probe, body_object, true);
        scene.set_transform_ghost(contact_probe, world);
    }

    // 7-10. The pitch hinge about the ski's side axis, with its spring motor.
    const vx_mat3 quarter = vx_mat3_rotation_y(ski_pi * 0.5f);
    hinge_frame_vehicle = vx_mat4d();
    hinge_frame_vehicle.set_rotation(turn * quarter);
    hinge_frame_vehicle.set_translation(vx_vec3d_from_vec3(p));
    hinge_frame_ski = vx_mat4d();
    // The ski's frame needs no mount rotation, because the ski body was placed with it. Both
    // frames therefore coincide in the world at creation, and the hinge starts at zero pitch.
    hinge_frame_ski.set_rotation(quarter);
    hinge = scene.create_constraint_hinge(body_object, ski_body, hinge_frame_vehicle, hinge_frame_ski, 1);
    // The frame just sent holds no steering, so a steer_angle that is already non-zero is sent on
    // the next tick.
    m_sent_steer_angle = 0.0f;
    if (hinge != nullptr)
    {
        scene.set_constraint_hinge_angular_limits(hinge, -pitch_limit, pitch_limit);
        const float spring = settle_spring_factor(spring_factor);
        // The strength grows with the square of the factor: 0.25 gives 6.25, 0.5 gives 25 and 1
        // gives 100.
        scene.set_constraint_hinge_power(hinge, true, 100.0f * spring * spring, spring_direction());
    }
}

void c_scene_vehicle_component_ski::release_physics(vx_physics_scene& scene)
{
    // The hinge goes before the body it names.
    if (hinge != nullptr)
    {
        scene.destroy_constraint_hinge(hinge);
        hinge = nullptr;
    }
    if (ski_body != nullptr)
    {
        scene.destroy_compound_shape(ski_body);
        ski_body = nullptr;
    }
    if (contact_probe != nullptr)
    {
        scene.destroy_ghost(contact_probe);
        contact_probe = nullptr;
    }
    // The entries hold pointers to touched objects, which must not outlive the time in the scene.
    // With every pointer cleared, a repeated release is harmless and create_physics can run again.
    tracked_contacts.clear_keeping_storage();
    probe_contacts.clear_keeping_storage();
    m_scene = nullptr;
}

void c_scene_vehicle_component_ski::update_physics_transforms(const vx_mat4d& transform)
{
    if (ski_body != nullptr && m_scene != nullptr)
    {
        // The transform is applied on the left, in world space, so the ski keeps its pose relative
        // to whatever else is moved by it. The probe is not moved here; it catches up in
        // collect_probe_contacts.
        m_scene->set_transform(ski_body, transform * ski_body->get_transform());
    }
}

void c_scene_vehicle_component_ski::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Step 4 of simulate_tick: the probe moved onto the ski and this tick's contacts copied, at most
// max_probe_contacts of them (the rest counted as dropped).
void c_scene_vehicle_component_ski::collect_probe_contacts(vx_physics_scene& scene,
                                                           const vx_mat4d& ski_transform)
{
    if (contact_probe != nullptr)
    {
        scene.set_transform_ghost(contact_probe, ski_transform);
    }
    // Emptied even without a probe, so that contacts of an earlier tick are not handled twice.
    // Working on a copy lets simulate_tick erase entries while the probe's own list stays whole.
    probe_contacts.clear_keeping_storage();
    if (contact_probe != nullptr)
    {
        const vx_ring_array<vx_physics_contact>& found = contact_probe->contacts;
        const std::uint32_t count = std::min(found.size(), max_probe_contacts);
        dropped_contacts += found.size() - count;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            probe_contacts.push_back(found.at(i));
        }
    }
}

void c_scene_vehicle_component_ski::simulate_tick(c_vehicle_tick_context& context)
{
    // 1. Steering; a damaged ski keeps its angle.
    const float target = -std::clamp(finite_or(input_float.value, 0.0f), -1.0f, 1.0f);
    // An input of 0.5 gives a target of -0.5. Differences up to 0.001 are ignored, which keeps
    // input jitter from sending hinge frames.
    if (std::fabs(steer_angle - target) > 0.001f && damage == 0)
    {
        steer_angle = target;
    }
    // Steering is already updated by now, so the angle follows the input even while there is no
    // physics.
    if (ski_body == nullptr || context.physics_scene == nullptr || context.body_object == nullptr ||
        definition == nullptr)
    {
        return;
    }
    vx_physics_scene& scene = *context.physics_scene;

    // 2. The hinge frame turned by the steering about the ski's up axis; sent only when the
    // steering has changed since the last frame sent (a frame command allocates).
    if (hinge != nullptr && steer_angle != m_sent_steer_angle)
    {
        const vx_vec3 up = orientation.to_mat3() * vx_vec3(0.0f, 1.0f, 0.0f);
        vx_mat4d steer;
        steer.set_rotation_axis_angle(static_cast<double>(steer_angle), vx_vec3d_from_vec3(up));
        // Each frame starts from the unsteered one kept by create_physics, so rotations do not
        // pile up, and the pivot position stays put.
        vx_mat4d frame = hinge_frame_vehicle;
        frame.set_rotation(steer.to_mat3() * hinge_frame_vehicle.to_mat3());
        scene.set_constraint_hinge_frames(hinge, frame, hinge_frame_ski);
        m_sent_steer_angle = steer_angle;
    }

    // 3. The side axis in the world.
    const vx_mat4d& body_transform = context.body_object->get_transform();
    vx_vec3 s = vx_vec3_from_vec3d(body_transform.transform_direction(vx_vec3d_from_vec3(body_side_axis())));

    // 4. This tick's probe contacts.
    const vx_mat4d& ski_transform = ski_body->get_transform();
    collect_probe_contacts(scene, ski_transform);

    // 5. Nothing seen yet.
    for (ski_contact& contact : tracked_contacts)
    {
        contact.seen = false;
    }
    const vx_vec3d centre = ski_transform.translation();
    // Taken without the floor used for the probe's sphere: a radius of 0 makes the band 0, and no
    // contact passes the test below. A radius of 0.5 gives a band of 0.3.
    const float r = finite_or(definition->wheel_radius, 0.0f);
    const float band = 0.6f * r;

    // 6. Each touched object once, its contacts within the band merged.
    for (std::uint32_t i = 0; i < probe_contacts.size(); ++i)
    {
        // Held by value, since the erasing below can shift the entries of probe_contacts.
        const vx_physics_contact contact = probe_contacts.at(i);
        if (contact.other == nullptr)
        {
            continue;
        }
        std::uint32_t id = 0;
        // Contacts with this same vehicle are skipped; other vehicles and objects without a
        // vehicle record still count.
        if (owner_vehicle_id(*contact.other, id) && id == context.vehicle_id)
        {
            continue;
        }
        const vx_vec3 offset = vx_vec3_from_vec3d(contact.point - centre);
        // Written as a negated comparison so that an offset that is not a number is rejected too.
        // The object is not lost: a later contact of it inside the band can still start the merge.
        if (!(std::fabs(offset.dot(s)) < band))
        {
            continue;
        }
        // The distance from the ski's centre to the contact plane: a normal of (0, 1, 0) with an
        // offset of (0, -0.3, 0) gives 0.3.
        float d = -contact.normal.dot(offset);
        vx_vec3 n = contact.normal;
        // Later contacts of the same object are erased whether or not they lie in the band, so the
        // object is pushed once. j moves on only when nothing was erased, as the next entry slides
        // into its place.
        for (std::uint32_t j = i + 1; j < probe_contacts.size();)
        {
            const vx_physics_contact& later = probe_contacts.at(j);
            if (later.other != contact.other)
            {
                ++j;
                continue;
            }
            const vx_vec3 later_offset = vx_vec3_from_vec3d(later.point - centre);
            if (std::fabs(later_offset.dot(s)) < band)
            {
                n += later.normal;
                // The smallest distance wins, which is the deepest contact.
                d = std::min(d, -later.normal.dot(later_offset));
            }
            (void)probe_contacts.erase_at(j);
        }
        // A plane at or beyond the radius is not touching; a distance that is not a number also
        // ends here.
        if (!(d < r))
        {
            continue;
        }
        const float length = n.length();
        // Opposing normals can cancel to zero length, and dividing by that would spoil the vectors
        // that follow, so a fixed unit axis stands in.
        n = length > 0.0f && std::isfinite(length) ? n / length : vx_vec3(1.0f, 0.0f, 0.0f);
        const vx_vec3d p = centre - vx_vec3d_from_vec3(n) * static_cast<double>(d);

        ski_contact* tracked = nullptr;
        for (ski_contact& entry : tracked_contacts)
        {
            if (entry.object == contact.other)
            {
                tracked = &entry;
                break;
            }
        }
        if (tracked == nullptr)
        {
            // The pointer into the array stays good for the rest of this pass, because nothing
            // more is added before the next object.
            tracked = &tracked_contacts.push_back({});
            tracked->object = contact.other;
        }
        tracked->seen = true;
        tracked->point = p;
        tracked->normal = n;

        // The object's velocity relative to the ski, so the resulting impulse pulls the ski along
        // with the surface. Keeping just the part along s resists sideways slip and leaves gliding
        // along the length free; the sign of s cancels out.
        const vx_vec3 v = contact.other->velocity_at(p) - ski_body->velocity_at(p);
        vx_vec3 w = s * v.dot(s);
        const float speed = w.length();
        if (speed > max_sliding_speed)
        {
            w = w * (max_sliding_speed / speed);
        }
        // Removes the part along the normal, so the push lies in the contact surface and neither
        // lifts nor presses the ski. A speed that is not a number passes the cap above and is
        // zeroed by the check after this.
        w = w - n * n.dot(w);
        if (!vx_vec3_is_finite(w))
        {
            w = vx_vec3();
        }
        tracked->sliding = w;
        // A sideways slip of 0.5 gives 20 for the ski and, at five times that, 100 for the vehicle
        // body.
        const vx_vec3 impulse = w * 40.0f;
        tracked->impulse = impulse;
        // Without authority the contact, sliding and impulse are still recorded in the tracked
        // entry, but nothing is pushed.
        if (physics_authority)
        {
            scene.apply_impulse_clamped(ski_body, impulse, offset, false, impulse_limit,
                                        context.impulse_scale);
            scene.apply_impulse_threshold(context.body_object, impulse * 5.0f, last_impulse,
                                          vx_vec3_from_vec3d(p - body_transform.translation()), impulse_limit,
                                          context.impulse_scale);
        }
    }

    // 7. Objects no longer touched are forgotten, the rest keep their order.
    for (std::uint32_t i = 0; i < tracked_contacts.size();)
    {
        // i stays where it is after an erase, since the following entry has moved into that
        // position.
        if (tracked_contacts.at(i).seen)
        {
            ++i;
        }
        else
        {
            (void)tracked_contacts.erase_at(i);
        }
    }

    // 8. A sleeping ski wakes when the steering moves.
    scene.set_activate_threshold(ski_body, steer_angle, steer_wake_value);
}
