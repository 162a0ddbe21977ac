/*
 * Configures the advanced wheel, builds its sphere and hinge, and keeps the sphere's placement in
 * step between the authority and replicas. serialise bounds the tyre settings, from which the
 * radius, grip and rolling values are derived on request. create_physics seeds sync_state; after
 * that the authority copies its simulated sphere into it, while a replica moves a hingeless sphere
 * towards the target held there. The sphere's user data points into the component, so the
 * component must stay in place for as long as the sphere exists.
 */
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "engine/core/math/vx_mat.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{

constexpr float advanced_pi = std::numbers::pi_v<float>;

// tire_lookup uses the tyre type directly as the row index, so the row order is part of the record
// format; the third value repeats the row number.
constexpr std::array<c_scene_vehicle_component_wheel_advanced::tire_properties, 3> advanced_tire_table = {{
    {0.25f, 0.99f, 0},
    {0.1875f, 0.995f, 1},
    {0.125f, 1.0f, 2},
}};

// The half turn that mirrors the wheel across its spin axis.
vx_mat3 advanced_mirror_half_turn(std::int32_t axis)
{
    // Each turn is about an axis at right angles to the spin axis, which is what reverses it: x is
    // reversed by a half turn about y, z by one about x, and y by one about z.
    if (axis == 0)
    {
        return vx_mat3_rotation_y(advanced_pi);
    }
    if (axis == 2)
    {
        return vx_mat3_rotation_x(advanced_pi);
    }
    return vx_mat3_rotation_z(advanced_pi);
}

} // namespace

const c_scene_vehicle_component_wheel_advanced::tire_properties&
c_scene_vehicle_component_wheel_advanced::tire_lookup(std::int32_t tire)
{
    // The sanitised type keeps the index inside the table for any integer passed in.
    return advanced_tire_table[static_cast<std::size_t>(sanitise_tire_type(tire))];
}

c_scene_vehicle_component_wheel_advanced::e_tire_type
c_scene_vehicle_component_wheel_advanced::sanitise_tire_type(std::int32_t tire)
{
    // The range is checked before the cast: -1 or 3 becomes all_round, and 0 to 2 pass through.
    return tire >= 0 && tire < static_cast<std::int32_t>(advanced_tire_table.size())
               ? static_cast<e_tire_type>(tire)
               : e_tire_type::all_round;
}

c_scene_vehicle_component_wheel_advanced::c_scene_vehicle_component_wheel_advanced()
{
    keeps_record_keys = false;
    friction_impulse_record = vx_make_shared<vx_vec3>();
    bump_impulse_record = vx_make_shared<vx_vec3>();
    spring_impulse_record = vx_make_shared<vx_vec3>();
}

c_scene_vehicle_component_wheel_advanced::~c_scene_vehicle_component_wheel_advanced()
{
    friction_impulse_record = {};
    bump_impulse_record = {};
    spring_impulse_record = {};
    sync_state.peer_entries.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_wheel_advanced::get_type() const
{
    return e_vehicle_component_type::wheel_advanced;
}

void c_scene_vehicle_component_wheel_advanced::bind_ports()
{
    c_scene_vehicle_component_wheel_base::bind_ports();
    // A zero in the middle of the matrix means the component's own y axis ends up at right angles
    // to the body's y axis.
    axle_horizontal = orientation.at(1, 1) == 0 ? 1 : 0;
}

bool c_scene_vehicle_component_wheel_advanced::is_track_wheel() const
{
    // False without a definition, which is why grip_coefficient may read definition->revision once
    // this has returned true.
    return definition != nullptr && definition->wheel_type != 0;
}

bool c_scene_vehicle_component_wheel_advanced::has_usable_radius() const
{
    return definition != nullptr && std::isfinite(definition->wheel_radius) &&
           definition->wheel_radius > 0.0f;
}

float c_scene_vehicle_component_wheel_advanced::effective_radius() const
{
    const float radius = definition != nullptr ? finite_or(definition->wheel_radius, 0.0f) : 0.0f;
    const float size = std::clamp(finite_or(wheel_size, 1.0f), 0.0f, 8.0f);
    // Size changes only a band of 0.125: a radius of 0.5 stays 0.5 at size 1, becomes 0.375 at
    // size 0 and 1.375 at size 8.
    const float effective = (radius - 0.125f) + 0.125f * size;
    // A missing or broken definition still yields smallest_radius and no sign of failure, so
    // create_physics has to ask has_usable_radius first.
    return std::isfinite(effective) ? std::max(effective, smallest_radius) : smallest_radius;
}

float c_scene_vehicle_component_wheel_advanced::grip_coefficient() const
{
    if (is_track_wheel())
    {
        // The tyre table plays no part for track wheels: an unlinked one gets a fixed 0.5, a
        // linked one 1, or 2 in revision 1.
        if (linked == 0)
        {
            return 0.5f;
        }
        return definition->revision == 1 ? 2.0f : 1.0f;
    }
    return tire_lookup(static_cast<std::int32_t>(tire_type)).grip;
}

float c_scene_vehicle_component_wheel_advanced::rolling_factor() const
{
    if (is_track_wheel())
    {
        return linked != 0 ? 0.975f : 0.7f;
    }
    return tire_lookup(static_cast<std::int32_t>(tire_type)).rolling;
}

void c_scene_vehicle_component_wheel_advanced::serialise(std::uint32_t flags, vx_archive& archive,
                                                         vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    // Values from outside: a tread outside the table and non-finite numbers read their defaults;
    // the revision 1 clamps follow in both directions.
    const auto settle = [this]()
    {
        tire_type = sanitise_tire_type(static_cast<std::int32_t>(tire_type));
        // Revision 1 limits these factors to 1; for others FLT_MAX leaves finite values without an
        // upper bound. wheel_size keeps its limit of 8 either way, the same one effective_radius
        // applies.
        const float cap = definition != nullptr && definition->revision == 1 ? 1.0f : FLT_MAX;
        grip_factor = read_bounded("grip_factor", grip_factor, 1.0f, 0.0f, cap);
        stiffness_factor = read_bounded("stiffness_factor", stiffness_factor, 0.4f, 0.0f, cap);
        damping_factor = read_bounded("damping_factor", damping_factor, 0.11f, 0.0f, cap);
        wheel_size = read_bounded("wheel_size", wheel_size, 1.0f, 0.0f, 8.0f);
        tyre_pressure = read_bounded("tyre_pressure", tyre_pressure, 1.0f, 0.0f, cap);
    };
    if ((flags & 1u) != 0)
    {
        if (!reading)
        {
            // When writing, the values are bounded before they go out, and the copy of the tyre
            // type below must be taken after that.
            settle();
        }
        auto tire = static_cast<std::int32_t>(tire_type);
        archive.serialise_float(element, "grip_factor", grip_factor, 1.0f);
        archive.serialise_float(element, "stiffness_factor", stiffness_factor, 0.4f);
        archive.serialise_float(element, "damping_factor", damping_factor, 0.11f);
        archive.serialise_s32(element, "tire_type", tire, 1);
        archive.serialise_float(element, "wheel_size", wheel_size, 1.0f);
        archive.serialise_float(element, "tyre_pressure", tyre_pressure, 1.0f);
        // Compared while tire still holds the number as read, so that the report can name it: a 7
        // is reported as corrected to 1.
        if (reading && sanitise_tire_type(tire) != static_cast<e_tire_type>(tire))
        {
            report_read_correction("tire_type", std::to_string(tire), "1");
        }
        tire_type = sanitise_tire_type(tire);
        settle();
    }
    serialise_run_time(flags, archive, element);
    serialise_sphere(flags, archive, element);
}

vx_mat4d c_scene_vehicle_component_wheel_advanced::local_frame(const vx_vec3& body_centre, float offset) const
{
    vx_mat3 turn = orientation.to_mat3();
    vx_vec3 mount(static_cast<float>(voxel_position.x) * 0.25f - body_centre.x,
                  static_cast<float>(voxel_position.y) * 0.25f - body_centre.y,
                  static_cast<float>(voxel_position.z) * 0.25f - body_centre.z);
    if (definition != nullptr)
    {
        // The mount offset needs the plain orientation, so it is added before the mirror's half
        // turn changes turn.
        mount += turn * definition->constraint_pos_parent;
        const std::int32_t axis = wheel_spin_axis_of(definition);
        if (((definition->mirror_flags >> axis) & 1u) != 0)
        {
            // Multiplied on the right, the half turn acts in the wheel's own axes.
            turn = turn * advanced_mirror_half_turn(axis);
        }
    }
    // The offset lowers the wheel along the body's y axis, whatever the component's orientation.
    mount.y -= offset;
    vx_mat4d frame;
    frame.set_rotation(turn);
    frame.set_translation(vx_vec3d_from_vec3(mount));
    return frame;
}

void c_scene_vehicle_component_wheel_advanced::create_physics(vx_physics_scene& scene,
                                                              vx_physics_scene_object* body_object,
                                                              const vx_vec3& body_centre)
{
    if (definition == nullptr || body_object == nullptr || body != nullptr)
    {
        return;
    }
    if (!has_usable_radius())
    {
        wheel_warn_radius(*definition);
        return;
    }
    // 1. The wheel's frame in the body and in the world.
    const vx_mat4d local = local_frame(body_centre, 0.0f);
    const vx_mat4d world = body_object->get_transform() * local;
    if (!transform_is_usable(world))
    {
        return;
    }

    // 2. The sphere; a replica's collides with nothing.
    const float radius = effective_radius();
    // An effective radius of 0.5 gives a sphere of 0.325 and a mass of 10, so a larger wheel_size
    // also makes a heavier wheel.
    body = physics_authority
               ? scene.create_sphere(world.translation(), radius * 0.65f, radius * 20.0f, 544, -1, false)
               : scene.create_sphere(world.translation(), radius * 0.65f, radius * 20.0f, 1, 0, true);
    if (body == nullptr)
    {
        return;
    }
    m_scene = &scene;

    // 3. Its owner record names this wheel, so the probes pass over it.
    owner_record = {};
    // The leading integer is read as the kind first, and the whole record is copied only when it
    // says vehicle body. Otherwise a fresh record with just that kind is used.
    if (const void* owner = body_object->user_data.load();
        owner != nullptr &&
        *static_cast<const std::int32_t*>(owner) == physics_owner_record::kind_vehicle_body)
    {
        owner_record = *static_cast<const physics_owner_record*>(owner);
    }
    else
    {
        owner_record.kind = physics_owner_record::kind_vehicle_body;
    }
    // Set after the copy, which would otherwise overwrite it with the vehicle body's own value.
    owner_record.component = this;
    // The scene keeps the address of this member, not a copy, so owner_record must not move or be
    // reused while the sphere exists.
    body->user_data.store(&owner_record);
    scene.set_transform(body, world);
    // With next to no friction of its own, the sphere's collision contacts barely hold it back.
    scene.set_friction(body, 0.001f);
    scene.set_damping(body, 0.0f, 0.3f);
    sync_state.transform = world;
    sync_state.current_transform = world;
    sync_state.target_transform = world;
    // Tick 0 stands for no timed target: interpolate_transform then goes straight to
    // target_transform, which is the starting place until another is set.
    sync_state.target_tick = 0;

    // 4. The hinge frames: a quarter turn about x carries the hinge's z axis onto -y.
    const vx_mat3 quarter = vx_mat3_rotation_x(advanced_pi * 0.5f);
    hinge_frame_body = vx_mat4d();
    hinge_frame_body.set_rotation(orientation.to_mat3() * quarter);
    hinge_frame_body.set_translation(local.translation());
    hinge_frame_wheel = vx_mat4d();
    hinge_frame_wheel.set_rotation(quarter);
    m_sent_frame = hinge_frame_body;

    // 5. The hinge, only on the authority.
    if (physics_authority)
    {
        hinge = scene.create_constraint_hinge(body_object, body, hinge_frame_body, hinge_frame_wheel, 1);
        take_hinge_angle();
    }
}

void c_scene_vehicle_component_wheel_advanced::release_physics(vx_physics_scene& scene)
{
    release_sphere_and_hinge(scene);
    anchor_object = nullptr;
}

void c_scene_vehicle_component_wheel_advanced::step_physics_effects(vx_physics_scene&, const vx_mat4d&,
                                                                    const vx_vec3&)
{
    if (physics_authority && body != nullptr)
    {
        const vx_mat4d& placed = body->get_transform();
        // A transform with NaN or infinity is not taken over, so sync_state keeps the last finite
        // placement.
        if (transform_is_finite(placed))
        {
            sync_state.transform = placed;
        }
    }
}

bool c_scene_vehicle_component_wheel_advanced::collect_extra_bodies(vx_ring_array<body_sync_state*>& list,
                                                                    bool)
{
    if (body == nullptr)
    {
        return false;
    }
    // The list receives a pointer to this member, which is valid only as long as the component
    // lives.
    list.push_back(&sync_state);
    return true;
}

void c_scene_vehicle_component_wheel_advanced::interpolate_transform(vx_physics_scene& scene,
                                                                     std::int32_t current_tick)
{
    // On the authority the solver moves the sphere, so this must not overwrite it.
    if (physics_authority || body == nullptr)
    {
        return;
    }
    body_sync_state& state = sync_state;
    // With a non-finite target the sphere stays where it was last placed.
    if (!transform_is_finite(state.target_transform))
    {
        return;
    }
    // Widened before subtracting, so that ticks far apart can't overflow 32 bits.
    const std::int64_t remaining =
        static_cast<std::int64_t>(state.target_tick) - static_cast<std::int64_t>(current_tick);
    if (state.target_tick != 0 && remaining >= 1)
    {
        // Taking 1/remaining of what is left each tick gives even steps: from 0 to 8 with 4 ticks
        // to go, the fractions 1/4, 1/3, 1/2 and 1 lead to 2, 4, 6 and 8. This holds when it is
        // called once per tick.
        const float f = 1.0f / static_cast<float>(remaining);
        const vx_quat from = vx_quat_from_mat3(state.current_transform.to_mat3());
        const vx_quat to = vx_quat_from_mat3(state.target_transform.to_mat3());
        const vx_vec3d position = state.current_transform.translation();
        const vx_vec3d target = state.target_transform.translation();
        vx_mat4d moved;
        vx_quat_slerp(from, to, f).to_mat4d_rotation(moved);
        moved.set_translation(position + (target - position) * static_cast<double>(f));
        state.current_transform = moved;
    }
    else
    {
        // A target that is due, overdue or untimed is taken over at once.
        state.current_transform = state.target_transform;
    }
    scene.set_transform_kinematic(body, state.current_transform);
}

void c_scene_vehicle_component_wheel_advanced::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
    lists.physics_effect.push_back(this);
}

void c_scene_vehicle_component_wheel_advanced::post_tick(c_vehicle_tick_context&)
{
    // Damage only drops the flag here; this step sends no motor command.
    if (damage > 0)
    {
        is_on = 0;
    }
}

void c_scene_vehicle_component_wheel_advanced::reset_runtime()
{
    c_scene_vehicle_component_wheel_base::reset_runtime();
    mass = 0.0f;
}
