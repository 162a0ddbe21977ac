/*
 * Runs a road wheel as a small sphere hinged to the vehicle body, with a ghost sphere of the full
 * radius as its feeler. create_physics builds all three, and until it has succeeded a tick only
 * updates the steering and silences the sound. simulate_tick steers the hinge, reduces the ghost's
 * raw contacts to one lasting record per touched object, and turns each touched record into
 * friction impulses, sound and smoke. post_tick then measures the spin from the hinge angle,
 * trades speed and mass with the torque network and sets the hinge motor. The contact records and
 * the brake flag is_on carry state from one tick to the next.
 */
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "engine/core/math/vx_mat.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float wheel_pi = std::numbers::pi_v<float>;

// Every owner record of the world starts with its kind; a vehicle body's (kind 1) goes on with
// the vehicle id.
struct wheel_owner_prefix
{
    // Read through a cast from the untyped user_data pointer, so the order and width of these two
    // fields must match the start of the stored owner records.
    std::int32_t kind = 0;
    std::uint32_t id = 0;
};

bool wheel_owned_by_vehicle(const vx_physics_scene_object& object, std::uint32_t vehicle_id)
{
    const void* owner = object.user_data.load();
    // An object without an owner record belongs to no vehicle, so the wheel may rub against it.
    if (owner == nullptr)
    {
        return false;
    }
    const auto* prefix = static_cast<const wheel_owner_prefix*>(owner);
    // The kind is tested first, so the id is compared only when the record is a vehicle body's.
    return prefix->kind == 1 && prefix->id == vehicle_id;
}

vx_mat3 wheel_half_turn_z()
{
    return vx_mat3_rotation_z(wheel_pi);
}

// The turn that carries the hinge's z axis onto the spin axis.
vx_mat3 wheel_axis_turn(std::int32_t axis)
{
    // A positive quarter turn about y takes z to x, and a negative one about x takes z to y. For
    // axis 2 the two already agree, and the identity is returned.
    if (axis == 0)
    {
        return vx_mat3_rotation_y(wheel_pi * 0.5f);
    }
    if (axis == 1)
    {
        return vx_mat3_rotation_x(-wheel_pi * 0.5f);
    }
    return vx_mat3{};
}

vx_mat3 wheel_rotation_of(const vx_mat4d& m)
{
    return m.to_mat3();
}

vx_vec3 wheel_unit_axis(std::int32_t axis)
{
    if (axis == 0)
    {
        return {1.0f, 0.0f, 0.0f};
    }
    if (axis == 1)
    {
        return {0.0f, 1.0f, 0.0f};
    }
    return {0.0f, 0.0f, 1.0f};
}

bool wheel_authority(const c_vehicle_tick_context& context)
{
    // Without a peers object the process counts as the authority, so impulses are applied then
    // too.
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

c_scene_vehicle_component_wheel::c_scene_vehicle_component_wheel()
{
    keeps_record_keys = false;
    impulse_record = vx_make_shared<vx_vec3>();
}

c_scene_vehicle_component_wheel::~c_scene_vehicle_component_wheel()
{
    impulse_record = {};
    contacts.destroy();
    ghost_contacts.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_wheel::get_type() const
{
    return e_vehicle_component_type::wheel;
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_wheel::panel_rows() const
{
    logic_gate_panel_row row;
    row.kind = logic_gate_panel_row::e_kind::slider;
    row.label = "Grip";
    row.format = "%.0f%%";
    row.range_min = 1.0f;
    row.range_max = 100.0f;
    row.step = 1.0f;
    // Slider positions 1 to 100 times 0.01 give 0.01 to 1, the same range serialise clamps
    // grip_factor to; the two have to change together.
    row.display_factor = 0.01f;
    row.field = "grip_factor";
    return {row};
}

void c_scene_vehicle_component_wheel::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    // This goes straight to the extended base, and the wheel's run-time and sphere parts follow
    // further down, so that grip_factor sits between them in the record.
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "grip_factor", grip_factor, 1.0f);
        // Bounds are applied to incoming values only; writing passes the field on as it is.
        if (reading)
        {
            grip_factor = read_bounded("grip_factor", grip_factor, 1.0f, 0.01f, 1.0f);
        }
    }
    serialise_run_time(flags, archive, element);
    serialise_sphere(flags, archive, element);
}

float c_scene_vehicle_component_wheel::usable_radius() const
{
    if (definition == nullptr)
    {
        return 0.0f;
    }
    const float radius = definition->wheel_radius;
    // NaN, infinity, zero and negative radii all come out as 0. create_physics then builds
    // nothing, and a tick would reject every contact, because the tread width derived from it is 0
    // as well.
    return std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
}

void c_scene_vehicle_component_wheel::create_physics(vx_physics_scene& scene,
                                                     vx_physics_scene_object* body_object,
                                                     const vx_vec3& body_centre)
{
    // An existing sphere makes a second call do nothing, so a rebuild has to go through
    // release_physics first.
    if (definition == nullptr || body_object == nullptr || body != nullptr)
    {
        return;
    }
    const float radius = usable_radius();
    if (radius <= 0.0f)
    {
        wheel_warn_radius(*definition);
        return;
    }
    const std::int32_t axis = wheel_spin_axis_of(definition);
    // Bit number axis of mirror_flags belongs to that axis: flags 5 (binary 101) mirror a wheel
    // spinning about axis 0 or 2, but not one about axis 1.
    const bool mirrored_spin = ((definition->mirror_flags >> axis) & 1u) != 0;
    const vx_mat3 turn = orientation.to_mat3();

    // 1. The wheel's frame in the body and in the world.
    const vx_vec3 voxel(static_cast<float>(voxel_position.x) * 0.25f - body_centre.x,
                        static_cast<float>(voxel_position.y) * 0.25f - body_centre.y,
                        static_cast<float>(voxel_position.z) * 0.25f - body_centre.z);
    // A voxel is 0.25 units wide, so voxel x = 4 with a body centre at 0.3 gives 0.7. The mount
    // offset is in the component's own axes and must be turned before it is added.
    const vx_vec3 centre = voxel + turn * definition->constraint_pos_parent;
    vx_mat4d local;
    local.set_rotation(turn);
    local.set_translation(vx_vec3d_from_vec3(centre));
    vx_mat4d world = body_object->get_transform() * local;
    // The half turn is multiplied on the right, so it acts in the wheel's own axes and leaves the
    // position alone.
    if (mirrored_spin)
    {
        vx_mat4d half;
        half.set_rotation(wheel_half_turn_z());
        world = world * half;
    }
    // The test comes before anything is created, so a bad transform leaves body null and nothing
    // to clean up.
    if (!transform_is_usable(world))
    {
        return;
    }

    // 2-3. The sphere; a replica's collides with nothing.
    const float mass =
        std::isfinite(body_mass) && body_mass > 0.0f ? body_mass : std::max(definition->mass, 0.1f);
    // The solid sphere has only 0.65 of the wheel radius, 0.325 for a radius of 0.5, while the
    // ghost reaches the full 0.5. The mass is body_mass when that is finite and positive, else the
    // definition's, at least 0.1.
    body = physics_authority ? scene.create_sphere(world.translation(), radius * 0.65f, mass, 0, 0, false)
                             : scene.create_sphere(world.translation(), radius * 0.65f, mass, 1, 0, true);
    if (body == nullptr)
    {
        return;
    }
    m_scene = &scene;
    // Sharing the vehicle body's owner pointer lets wheel_owned_by_vehicle recognise this sphere,
    // so the vehicle's wheels ignore each other.
    body->user_data.store(body_object->user_data.load());
    // create_sphere was given a position only; this adds the rotation that the hinge frames below
    // rely on.
    scene.set_transform(body, world);
    scene.set_friction(body, grip_factor * 4.0f);
    scene.set_damping(body, 0.0f, 0.3f);
    // The 10 replaces only NaN or infinity. A body_gravity of 0, its initial value, is finite and
    // is passed on unchanged.
    scene.set_gravity(body, std::isfinite(body_gravity) ? body_gravity : 10.0f);

    // 4. The contact probe.
    vx_owned_ptr<btSphereShape> sphere_shape = vx_make_owned<btSphereShape>(static_cast<btScalar>(radius));
    sphere_shape->setMargin(static_cast<btScalar>(radius));
    vx_owned_ptr<btConvexShape> shape = std::move(sphere_shape);
    ghost = scene.create_ghost(std::move(shape), 544, -1);
    // The wheel goes on without a ghost if none was made; the ticks then find no contacts and
    // apply no friction.
    if (ghost != nullptr)
    {
        ghost->user_data.store(body_object->user_data.load());
        // These two pairs are ruled out at the ghost itself. Other parts of the same vehicle are
        // skipped later, in simulate_tick, by their owner id.
        scene.set_ghost_ignore_collisions(ghost, body, true);
        scene.set_ghost_ignore_collisions(ghost, body_object, true);
        scene.set_transform_ghost(ghost, world);
    }

    // 5-7. The hinge about the spin axis.
    const vx_mat3 axis_turn = wheel_axis_turn(axis);
    hinge_frame_body = vx_mat4d();
    hinge_frame_body.set_rotation(turn * axis_turn);
    hinge_frame_body.set_translation(vx_vec3d_from_vec3(centre));
    hinge_frame_wheel = vx_mat4d();
    // The sphere's own rotation already holds the half turn. Repeating it here makes a full turn,
    // which cancels, so both hinge frames coincide in the world at rest, mirrored or not.
    hinge_frame_wheel.set_rotation(mirrored_spin ? wheel_half_turn_z() * axis_turn : axis_turn);
    hinge = scene.create_constraint_hinge(body_object, body, hinge_frame_body, hinge_frame_wheel, 1);
    // The frames above were built without steering. A steering_rotation other than 0 therefore
    // differs from this value and is sent on the next tick.
    m_sent_steering = 0.0f;
    take_hinge_angle();
}

void c_scene_vehicle_component_wheel::release_physics(vx_physics_scene& scene)
{
    release_sphere_and_hinge(scene);
    if (ghost != nullptr)
    {
        scene.destroy_ghost(ghost);
        ghost = nullptr;
    }
    // The records are keyed by raw object pointers and hold anchors on those objects, so they must
    // not outlive this physics state.
    contacts.clear_keeping_storage();
    ghost_contacts.clear_keeping_storage();
}

bool c_scene_vehicle_component_wheel::has_sub_body() const
{
    return true;
}

float* c_scene_vehicle_component_wheel::get_sub_body_mass()
{
    // Every call puts the definition's mass back, discarding a value written earlier. A caller has
    // to write through the returned pointer after its last call here and before create_physics
    // reads body_mass.
    body_mass = definition != nullptr ? definition->mass : 0.0f;
    return &body_mass;
}

float* c_scene_vehicle_component_wheel::get_sub_body_gravity()
{
    return &body_gravity;
}

void c_scene_vehicle_component_wheel::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

vx_mat4d c_scene_vehicle_component_wheel::steered_hinge_frame() const
{
    vx_mat4d frame = hinge_frame_body;
    // The component's z axis, expressed in the body, is the steering pivot. Only the rotation of
    // the frame changes, so the wheel turns on the spot around its centre.
    const vx_vec3 steer_axis = orientation.to_mat3() * vx_vec3(0.0f, 0.0f, 1.0f);
    const float angle = finite_or(steering_rotation, 0.0f);
    frame.set_rotation(vx_mat3_from_axis_angle(angle, steer_axis) * hinge_frame_body.to_mat3());
    return frame;
}

// What one tick's contact steps share.
struct wheel_step_frame
{
    vx_physics_scene* scene = nullptr;
    vx_physics_scene_object* body_object = nullptr;
    vx_mat4d body_transform;
    vx_vec3d body_origin;
    vx_vec3d centre;
    vx_vec3d spin;
    double radius = 0.0;
    // Half the width of the running surface, measured along the spin axis from the centre.
    double tread = 0.0;
    float tuning = 0.4f;
    bool authority = true;
};

// The contact with the largest slip of the tick.
struct wheel_skid
{
    // Starts below any squared length, so even a contact with no slip at all fills the record. If
    // none does, simulate_tick turns the -1 into 0.
    float slip = -1.0f;
    vx_vec3 normal;
    vx_vec3 wheel_velocity;
    vx_vec3d point;
};

void c_scene_vehicle_component_wheel::simulate_tick(c_vehicle_tick_context& context)
{
    // 1. Steering.
    float steering = damage > 0 ? steering_rotation : finite_or(input_float_2.value, 0.0f);
    if (steering_reversed != 0)
    {
        steering = -steering;
    }
    // A finite value matters beyond this line: NaN would differ from m_sent_steering on every tick
    // and send the hinge frames each time. An input of 1.7 is held at 1.
    steering_rotation = std::clamp(finite_or(steering, 0.0f), -1.0f, 1.0f);

    // Cleared before the early return, so that last_slip() doesn't go on reporting an older tick.
    m_last_slip = 0.0f;
    const vx_vec3d component_world = tick_context_world_position(context, voxel_position);
    if (context.physics_scene == nullptr || body == nullptr || context.body_object == nullptr)
    {
        sound.set_playing(false, component_world);
        sound.set_levels(0.0f, 0.5f, 0.0f);
        return;
    }

    // 2. The steered hinge frame.
    wheel_step_frame frame;
    frame.scene = context.physics_scene;
    frame.body_object = context.body_object;
    // The hinge keeps its frames: they go again only when the steering moved (a frame command is
    // too large for the scene's command pool).
    if (hinge != nullptr && steering_rotation != m_sent_steering)
    {
        frame.scene->set_constraint_hinge_frames(hinge, steered_hinge_frame(), hinge_frame_wheel);
        m_sent_steering = steering_rotation;
    }

    // 3. Spin axis, probe and frames.
    frame.body_transform = frame.body_object->get_transform();
    frame.body_origin = frame.body_transform.translation();
    const vx_mat3 body_rotation = wheel_rotation_of(frame.body_transform);
    frame.spin = vx_vec3d_from_vec3(
        body_rotation * (orientation.to_mat3() * wheel_unit_axis(wheel_spin_axis_of(definition))));
    const vx_mat4d& sphere_transform = body->get_transform();
    if (ghost != nullptr)
    {
        // The ghost has no hinge to move it, so it is set onto the sphere each tick.
        frame.scene->set_transform_ghost(ghost, sphere_transform);
    }
    frame.centre = sphere_transform.translation();
    frame.radius = usable_radius();
    // A radius of 0.5 gives 0.3 to either side of the centre; contacts further out lie on the
    // flank and are left out.
    frame.tread = 0.6 * frame.radius;
    // Only the impulses depend on this. Records, slip, sound and smoke are worked out on replicas
    // as well.
    frame.authority = wheel_authority(context);
    frame.tuning = definition != nullptr && definition->revision == 1 ? 0.6f : 0.4f;

    // 4. This tick's raw contacts.
    for (wheel_contact& record : contacts)
    {
        // touch() sets the flag again for each object met this tick; what stays 0 is removed by
        // drop_untouched.
        record.seen = 0;
    }
    const std::uint32_t kept_before = contacts.size();
    ghost_contacts.clear_keeping_storage();
    if (ghost != nullptr)
    {
        ghost->get_contacts(ghost_contacts);
    }

    // 5. One record per touched object.
    wheel_skid skid;
    for (std::uint32_t k = 0; k < ghost_contacts.size(); ++k)
    {
        const vx_physics_contact raw = ghost_contacts.at(k);
        // A null object is usually one that merge_contacts has struck from the list because an
        // earlier contact already took it in. That is how each object gets at most one impulse per
        // tick.
        if (raw.other == nullptr || !raw.other->body ||
            wheel_owned_by_vehicle(*raw.other, context.vehicle_id))
        {
            continue;
        }
        double distance = 0.0;
        vx_vec3 normal;
        if (merge_contacts(frame, k, distance, normal))
        {
            touch(context, frame, raw, distance, normal, skid);
        }
    }

    // 6. Records of objects no longer touched go; order kept.
    drop_untouched(kept_before);

    // 7-8. Sound and smoke.
    m_last_slip = skid.slip > 0.0f ? skid.slip : 0.0f;
    // Reads m_last_slip, so it must follow the assignment above.
    step_skid(context, component_world, skid);
}

bool c_scene_vehicle_component_wheel::merge_contacts(const wheel_step_frame& frame, std::uint32_t k,
                                                     double& distance, vx_vec3& normal)
{
    const vx_physics_contact raw = ghost_contacts.at(k);
    const vx_vec3d offset = raw.point - frame.centre;
    // Returning here leaves later contacts on the same object in the list, so the next one that
    // lies on the tread can still stand for it.
    if (!vx_vec3_is_finite(raw.point) || !vx_vec3_is_finite(raw.normal) ||
        std::fabs(offset.dot(frame.spin)) >= frame.tread)
    {
        return false;
    }
    // The normal points from the object towards the wheel. A point 0.45 below the centre with an
    // upward normal gives offset -0.45 along it, hence a distance of 0.45.
    distance = -offset.dot(vx_vec3d_from_vec3(raw.normal));
    vx_vec3 normal_sum = raw.normal;
    // Later contacts on the same object leave the list; those on the tread add to this one.
    for (std::uint32_t j = k + 1; j < ghost_contacts.size(); ++j)
    {
        vx_physics_contact& later = ghost_contacts.at(j);
        if (later.other != raw.other)
        {
            continue;
        }
        const vx_vec3d later_offset = later.point - frame.centre;
        if (vx_vec3_is_finite(later.point) && vx_vec3_is_finite(later.normal) &&
            std::fabs(later_offset.dot(frame.spin)) < frame.tread)
        {
            // The smallest distance belongs to the deepest contact and decides for the whole
            // object.
            distance = std::min(distance, -later_offset.dot(vx_vec3d_from_vec3(later.normal)));
            normal_sum += later.normal;
        }
        // Struck off even when it lies on the flank, since the object is already handled through
        // contact k.
        later.other = nullptr;
    }
    // Written as a negation so that NaN fails too; a surface exactly at the radius doesn't count
    // as touching.
    if (!(distance < frame.radius))
    {
        return false;
    }
    normal = normal_sum;
    normal.normalise();
    return true;
}

wheel_contact& c_scene_vehicle_component_wheel::record_of(vx_physics_scene_object* object,
                                                          const vx_vec3d& point)
{
    for (wheel_contact& existing : contacts)
    {
        if (existing.object == object)
        {
            return existing;
        }
    }
    // A new anchor starts at the contact point, held in the object's frame.
    wheel_contact added;
    added.object = object;
    added.anchor = point;
    added.anchor_in_object =
        vx_vec3_from_vec3d(vx_mat4d::inverse_transformed_point(object->get_transform(), point));
    added.braking = 0;
    return contacts.push_back(added);
}

void c_scene_vehicle_component_wheel::touch(const c_vehicle_tick_context& context,
                                            const wheel_step_frame& frame, const vx_physics_contact& raw,
                                            double distance, const vx_vec3& normal, wheel_skid& skid)
{
    vx_physics_scene_object* object = raw.other;
    // The point is rebuilt from the merged normal and the smallest distance, not taken from a
    // single raw contact. A centre at height 1 with an upward normal and distance 0.45 gives a
    // point at height 0.55.
    const vx_vec3d point = frame.centre - vx_vec3d_from_vec3(normal) * distance;
    wheel_contact& record = record_of(object, point);
    const vx_mat4d& object_transform = object->get_transform();
    record.seen = 1;
    record.point = point;
    record.normal = normal;
    record.point_in_body =
        vx_vec3_from_vec3d(vx_mat4d::inverse_transformed_point(frame.body_transform, point));
    record.point_in_object = vx_vec3_from_vec3d(vx_mat4d::inverse_transformed_point(object_transform, point));

    // Surface velocities and slip, capped and along the surface.
    const vx_vec3 wheel_velocity =
        body->linear_velocity +
        vx_vec3_cross(body->angular_velocity, vx_vec3_from_vec3d(point - frame.centre));
    const vx_vec3 object_velocity =
        object->linear_velocity +
        vx_vec3_cross(object->angular_velocity, vx_vec3_from_vec3d(point - object_transform.translation()));
    // Object minus wheel, so a force along slip pulls the wheel towards the surface's speed: a
    // wheel sliding at +2 over still ground has a slip of -2 and is pushed back.
    vx_vec3 slip = object_velocity - wheel_velocity;
    if (!vx_vec3_is_finite(slip))
    {
        slip = vx_vec3();
    }
    const float slip_length = slip.length();
    if (slip_length > slip_cap)
    {
        slip = slip * (slip_cap / slip_length);
    }
    // The cap comes first, so speed along the normal uses up part of it. A slip of (6, -8, 0) has
    // length 10, is scaled to (3, -4, 0), and with normal (0, 1, 0) leaves (3, 0, 0).
    slip -= raw.normal * slip.dot(raw.normal);
    record.slip_velocity = slip;
    if (slip.length_squared() > skid.slip)
    {
        skid = {slip.length_squared(), raw.normal, wheel_velocity, raw.point};
    }

    // The anchor holds while braking and follows the touched object, at most a metre away.
    record.braking = is_on;
    vx_vec3d pull;
    if (is_on != 0)
    {
        // Rebuilt from the object's frame, so an anchor on a moving object travels with it.
        record.anchor =
            vx_mat4d::transformed_point(object_transform, vx_vec3d_from_vec3(record.anchor_in_object));
        // point_in_body was computed from this tick's point with the same transform, so this is
        // the way from the current contact point to the anchor.
        pull = record.anchor -
               vx_mat4d::transformed_point(frame.body_transform, vx_vec3d_from_vec3(record.point_in_body));
    }
    else
    {
        // An anchor at the contact point leaves pull at zero, and only the slip term acts.
        record.anchor = point;
    }
    const double pull_length = pull.length();
    if (!std::isfinite(pull_length))
    {
        pull = vx_vec3d();
        record.anchor = point;
    }
    else if (pull_length > 1.0)
    {
        // A pull of length 2.5 is shortened to 1 and the anchor is dragged along behind the wheel,
        // which bounds the spring term.
        pull = pull * (1.0 / pull_length);
        record.anchor = point + pull;
    }
    record.anchor_in_object =
        vx_vec3_from_vec3d(vx_mat4d::inverse_transformed_point(object_transform, record.anchor));

    // With grip 1 and tuning 0.4, a slip of 2 contributes 80 and a pull of 0.5 contributes 20.
    const vx_vec3 force = (vx_vec3_from_vec3d(pull) * 100.0f + slip * 100.0f) * (grip_factor * frame.tuning);
    record.force = vx_vec3_is_finite(force) ? force : vx_vec3();
    if (frame.authority && vx_vec3_is_finite(force))
    {
        // Sphere and body are pushed the same way, each with a lever from its own centre; the
        // touched object receives no impulse here.
        frame.scene->apply_impulse_clamped(body, force, vx_vec3_from_vec3d(raw.point - frame.centre), false,
                                           100.0f, context.impulse_scale);
        frame.scene->apply_impulse_threshold(frame.body_object, force * 5.0f, impulse_record,
                                             vx_vec3_from_vec3d(point - frame.body_origin), 100.0f,
                                             context.impulse_scale);
    }
}

void c_scene_vehicle_component_wheel::drop_untouched(std::uint32_t kept_before)
{
    std::uint32_t write = 0;
    for (std::uint32_t i = 0; i < contacts.size(); ++i)
    {
        // Compacts in place: of three old records A, B, C with B unseen, C moves into slot 1 and
        // one record is popped from the end. Entries from kept_before on were added this tick and
        // stay.
        if (i < kept_before && contacts.at(i).seen == 0)
        {
            continue;
        }
        if (write != i)
        {
            contacts.at(write) = contacts.at(i);
        }
        ++write;
    }
    while (contacts.size() > write)
    {
        contacts.pop_back();
    }
}

void c_scene_vehicle_component_wheel::step_skid(const c_vehicle_tick_context& context, const vx_vec3d& at,
                                                const wheel_skid& skid)
{
    const float slip = m_last_slip;
    sound.set_playing(slip > skid_threshold, at);
    // A slip of 20 gives (20 - 15) / 25 + 0.5 = 0.7 for the first level, and 1.3 held at 1 for the
    // second. At slip 0 they are 0 and 0.5, the same levels simulate_tick sets without physics.
    sound.set_levels(std::clamp((slip - skid_threshold) / 25.0f + 0.5f, 0.0f, 1.0f),
                     std::clamp(slip / 25.0f + 0.5f, 0.0f, 1.0f), 0.0f);
    if (!(slip > skid_threshold) || context.particles == nullptr)
    {
        return;
    }
    // A living emitter is reused from tick to tick; a new one is asked for only when there is none
    // or the old one has ended.
    if (skid_emitter == nullptr || !skid_emitter->alive())
    {
        skid_emitter = context.particles->create_emitter(smoke_kind);
    }
    if (skid_emitter != nullptr)
    {
        vx_vec3 side = vx_vec3_cross(skid.wheel_velocity, skid.normal);
        side.normalise();
        // slip_cap holds the squared slip to about 25, so size stays near 0.125 at most.
        const float size = std::clamp(slip / 200.0f, 0.0f, 1.0f);
        skid_emitter->emit(skid.point, -skid.wheel_velocity, side, skid.normal, size, size, 0.0f, 0.5f, 1.0f);
    }
}

void c_scene_vehicle_component_wheel::post_tick(c_vehicle_tick_context& context)
{
    // 1. Brake.
    is_on = input_bool.value ? 1 : 0;
    // The switch brakes fully, otherwise the analogue input sets the share. Only the switch sets
    // is_on, so a brake of 0.3 slows the hinge motor but does not hold the contact anchors.
    const float brake = input_bool.value ? 1.0f : std::clamp(finite_or(input_float.value, 0.0f), 0.0f, 1.0f);
    if (damage > 0)
    {
        is_on = 0;
    }

    // 2. Measured speed from the wrapped angle step.
    const float sign = spin_reversed != 0 ? -1.0f : 1.0f;
    // Without a hinge or a finite angle the old angle stands in, which makes the step and the
    // measured speed 0.
    const float angle = hinge != nullptr ? finite_or(hinge->get_position(), prev_rotation) : prev_rotation;
    float step = angle - prev_rotation;
    if (step > wheel_pi)
    {
        step -= 2.0f * wheel_pi;
    }
    // Going from 3.0 to -3.0 gives a step of -6, corrected to about 0.283: the wheel crossed the
    // half-turn mark instead of spinning backwards. Steps beyond half a turn per tick can't be
    // told apart from this.
    if (step < -wheel_pi)
    {
        step += 2.0f * wheel_pi;
    }
    // Stored without the spin sign, which belongs to the speed and not to the hinge's angle.
    prev_rotation = angle;
    const float measured = finite_or(step * 60.0f * sign, 0.0f);

    // 3. Torque exchange.
    float target = measured;
    float drive = 0.0f;
    // Without a network the target stays the measured speed and drive stays 0, so an unbraked
    // wheel rolls freely. With one, mass and demand are left for the network, while flow and
    // network_mass are taken from it.
    if (input_torque.network != nullptr)
    {
        const float share = definition != nullptr && definition->revision == 1 ? 0.175f : 0.05f;
        input_torque.mass = definition != nullptr ? finite_or(definition->mass, 0.0f) * share : 0.0f;
        input_torque.demand = measured;
        target = finite_or(input_torque.flow, 0.0f);
        drive = 1000.0f * finite_or(input_torque.network_mass, 0.0f);
    }

    // 4. The hinge motor: drive and brake.
    rotation_speed = (1.0f - brake) * target;
    if (hinge != nullptr && context.physics_scene != nullptr)
    {
        // The impulse runs from drive to brake_impulse: a drive of 2000 at brake 0.5 gives 6000,
        // and a full brake gives 10000 at speed 0. The sign is applied a second time to return
        // from wheel direction to hinge direction.
        context.physics_scene->set_constraint_hinge_power(
            hinge, true, (brake_impulse - drive) * brake + drive, (1.0f - brake) * target * sign);
    }
}
