/*
 * Drives a railway wheel truck by turning torque, brake input and track speed into wheel slip, and
 * slip into motor force on the rail. A tick has three passes, and all trucks of a body must finish
 * one before the next starts: emit_point clears the drive sums, simulate_tick adds the truck's
 * share to its master's sums, and post_tick turns those sums into a slider motor target.
 * create_physics builds the bogie and swivel that release_physics takes down, while track_slider
 * is only read, driven and destroyed here.
 */
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/effects/particle_batch.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float train_pi = std::numbers::pi_v<float>;

// The orientation alone does not show mirroring, so the lowest mirror bit supplies the sign.
// relative_heading multiplies two of these, so two mirrored trucks cancel out.
float x_mirror_sign(const c_component_definition* definition)
{
    return definition != nullptr && (definition->mirror_flags & 1u) != 0 ? -1.0f : 1.0f;
}

std::uint32_t spark_seed(const c_scene_vehicle_component_train& train)
{
    // The casts come before the products, so negative or large coordinates wrap instead of
    // overflowing a signed integer. The same voxel gives the same seed.
    const vx_vec3i& v = train.voxel_position;
    return static_cast<std::uint32_t>(v.x) * 73856093u ^ static_cast<std::uint32_t>(v.y) * 19349663u ^
           static_cast<std::uint32_t>(v.z) * 83492791u ^ 0x2545F491u;
}

} // namespace

c_scene_vehicle_component_train::c_scene_vehicle_component_train()
{
    keeps_record_keys = false;
    screech.construct();
}

c_scene_vehicle_component_train::~c_scene_vehicle_component_train()
{
    couplings.destroy();
    coupling_entries.clear();
    sound_handle_reset(screech);
    spark_batch = {};
    output_bool.disconnect_all();
}

e_vehicle_component_type c_scene_vehicle_component_train::get_type() const
{
    return e_vehicle_component_type::train;
}

void c_scene_vehicle_component_train::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_float.set_range(0.0f, 1.0f);
    const auto find = [this](e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, mode, type) : nullptr; };
    input_torque.node = find(e_logic_node_mode::input, e_logic_node_type::power);
    input_float.node = find(e_logic_node_mode::input, e_logic_node_type::number);
    output_bool.node = find(e_logic_node_mode::output, e_logic_node_type::on_off);
    // Needs voxel_position to be set already; binding again restarts the spark sequence.
    random_state = spark_seed(*this);
}

void c_scene_vehicle_component_train::register_ports()
{
    slot_lists.clear();
    slot_lists.add_torque_slot(&input_torque, this);
    slot_lists.logic.push_back(&input_float);
    slot_lists.logic.push_back(&output_bool);
}

void c_scene_vehicle_component_train::build_parts()
{
    rebuild_couplings();
}

void c_scene_vehicle_component_train::reset_runtime()
{
    rotation_speed = 0.0f;
}

void c_scene_vehicle_component_train::bind_sounds(c_audio_setup& audio)
{
    audio_setup = &audio;
}

void c_scene_vehicle_component_train::bind_named_parts(c_named_part_context& context)
{
    sound_set = &context;
}

// Clears both borrowed pointers, although they come from two calls, bind_sounds and
// bind_named_parts.
void c_scene_vehicle_component_train::unbind_named_parts()
{
    audio_setup = nullptr;
    sound_set = nullptr;
}

void c_scene_vehicle_component_train::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 4u) != 0)
    {
        const vx_serialise_context context(nullptr, nullptr, flags);
        serialise_child_torque_slot(archive, element, "input_torque", input_torque);
        serialise_child_logic_slot(archive, context, element, "input_float", input_float);
        serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
        archive.serialise_float(element, "rotation_speed", rotation_speed, 0.0f);
        rotation_speed = finite_or(rotation_speed, 0.0f);
    }
    // The state goes through the live bogie, so create_physics must run before a physics read;
    // without a bogie the child is skipped.
    if ((flags & 2u) != 0 && physics_authority && on_track != 0 && bogie != nullptr && m_scene != nullptr)
    {
        serialise_object_state(*m_scene, archive, element, "body", *bogie);
    }
}

// A voxel is 0.25 wide, so voxel (4, 0, -8) sits at (1, 0, -2) before the centre is taken off. The
// wheel radius is added along the truck's own y: 0.5 gives +0.5 there, or -0.5 when the second
// mirror bit is set. create_physics and throw_sparks share this frame, which keeps bogie and
// sparks in line.
vx_mat4d c_scene_vehicle_component_train::local_frame(const vx_vec3& body_centre) const
{
    const vx_mat3 turn = orientation.to_mat3();
    const float radius = definition != nullptr ? finite_or(definition->wheel_radius, 0.0f) : 0.0f;
    vx_vec3 lift(0.0f, radius, 0.0f);
    if (definition != nullptr && (definition->mirror_flags & 2u) != 0)
    {
        lift.y = -lift.y;
    }
    const vx_vec3 mount =
        vx_vec3(static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f) -
        body_centre + turn * lift;
    vx_mat4d frame;
    frame.set_rotation(turn);
    frame.set_translation(vx_vec3d_from_vec3(mount));
    return frame;
}

void c_scene_vehicle_component_train::create_physics(vx_physics_scene& scene,
                                                     vx_physics_scene_object* body_object,
                                                     const vx_vec3& body_centre)
{
    // An existing bogie ends the call, so a second call cannot lose the first box and its hinge.
    if (!physics_authority || on_track == 0 || body_object == nullptr || bogie != nullptr)
    {
        return;
    }
    const vx_mat4d local = local_frame(body_centre);
    const vx_mat4d world = body_object->get_transform() * local;
    // Checked before anything is created, so an unusable transform leaves nothing to undo.
    if (!transform_is_usable(world))
    {
        return;
    }
    bogie = scene.create_box(world.translation(), vx_vec3(bogie_half_x, bogie_half_y, bogie_half_z),
                             bogie_mass, bogie_group, bogie_mask, false, false);
    if (bogie == nullptr)
    {
        return;
    }
    m_scene = &scene;
    bogie->user_data.store(body_object->user_data.load());
    scene.set_transform(bogie, world);
    // A quarter turn about x carries the hinge's z axis onto the truck's -y.
    const vx_mat3 quarter = vx_mat3_rotation_x(train_pi * 0.5f);
    // Both hinge frames contain the same quarter turn, and the bogie was just placed at the body
    // transform times local, so the frames coincide in the world and the swivel starts at angle
    // zero. Its limits, 0.314 radians or about 18 degrees, count from there.
    vx_mat4d frame_body;
    frame_body.set_rotation(orientation.to_mat3() * quarter);
    frame_body.set_translation(local.translation());
    vx_mat4d frame_bogie;
    frame_bogie.set_rotation(quarter);
    swivel = scene.create_constraint_hinge(body_object, bogie, frame_body, frame_bogie, 1);
    if (swivel != nullptr)
    {
        scene.set_constraint_hinge_angular_limits(swivel, -swivel_limit, swivel_limit);
    }
}

void c_scene_vehicle_component_train::release_physics(vx_physics_scene& scene)
{
    // Constraints go before the box they name.
    if (swivel != nullptr)
    {
        scene.destroy_constraint_hinge(swivel);
        swivel = nullptr;
    }
    if (track_slider != nullptr)
    {
        scene.destroy_constraint_slider(track_slider);
        track_slider = nullptr;
    }
    if (bogie != nullptr)
    {
        scene.destroy_box(static_cast<vx_physics_scene_object_box*>(bogie));
        bogie = nullptr;
    }
    m_scene = nullptr;
}

void c_scene_vehicle_component_train::update_physics_transforms(const vx_mat4d& transform)
{
    if (bogie != nullptr && m_scene != nullptr)
    {
        // The transform is multiplied on the left, so it is a move in world space and not a new
        // pose: identity leaves the bogie where it is.
        m_scene->set_transform(bogie, transform * bogie->get_transform());
    }
}

void c_scene_vehicle_component_train::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_pre_tick_simulate_post_tick(this);
}

void c_scene_vehicle_component_train::emit_point(c_vehicle_tick_context&)
{
    // simulate_tick only adds to these sums, so without the clear the last tick's drive would stay
    // in the motor target.
    drive_weight = 0.0f;
    drive_momentum = 0.0f;
}

// Compares the first orientation columns: parallel unit axes give 1, opposed ones -1, and
// mirroring just one of the two trucks flips the result. Without a master the answer is 1.
float c_scene_vehicle_component_train::relative_heading() const
{
    if (master == nullptr)
    {
        return 1.0f;
    }
    const vx_vec3i a = master->orientation.column(0);
    const vx_vec3i b = orientation.column(0);
    const float along = static_cast<float>(a.x * b.x + a.y * b.y + a.z * b.z);
    return x_mirror_sign(master->definition) * x_mirror_sign(definition) * along;
}

std::uint32_t c_scene_vehicle_component_train::consist_members() const
{
    return train_island != nullptr ? train_island->member_count : 1u;
}

float c_scene_vehicle_component_train::draw_uniform(float low, float high)
{
    // A linear congruential step with unsigned wrap-around. The low bits of such a generator
    // repeat quickly, so the draw takes bits 16 to 30, which give 0 to 32767; both low and high
    // can come out.
    random_state = random_state * 214013u + 2531011u;
    const float draw = static_cast<float>((random_state >> 16) & 0x7FFFu);
    return low + draw / 32767.0f * (high - low);
}

void c_scene_vehicle_component_train::simulate_tick(c_vehicle_tick_context& context)
{
    if (master == nullptr || definition == nullptr)
    {
        return;
    }
    const float radius = finite_or(definition->wheel_radius, 0.0f);
    // The track speed divides by the circumference.
    if (!(radius > 0.0f))
    {
        return;
    }
    const float circumference = 2.0f * train_pi * radius;
    const float diameter = 2.0f * radius;

    // 1-2. Heading and track speed.
    const float l = relative_heading();
    const vx_vec3 velocity =
        context.body_object != nullptr ? context.body_object->linear_velocity : vx_vec3();
    const vx_vec3& along = master->track_direction;
    // Speed over circumference gives revolutions per second: at radius 0.5 the circumference is
    // 3.14, so a speed of 6.28 is 2 turns. The factor l puts the result in this truck's own sense;
    // the momentum sum below multiplies by l again to return to the master's.
    float t = -(velocity.x * along.x + velocity.y * along.y + velocity.z * along.z) * l / circumference;
    t = finite_or(t, 0.0f);
    rotation_speed = t;

    // 3. Release factor: 1 with the brake off.
    const float u = std::clamp(1.0f - finite_or(input_float.value, 0.0f), 0.0f, 1.0f);

    // 4. Drive from the torque network.
    float a = t;
    // Without a network the wheels roll at track speed, because a started as t.
    if (input_torque.network != nullptr)
    {
        input_torque.exchange(finite_or(definition->force_emitter_max_force, 0.0f), t, a);
        a = finite_or(a, 0.0f);
        rotation_speed = a;
    }

    // 5. A consist turns together.
    if (consist != nullptr && consist_members() > 1)
    {
        // The shared speed replaces what the torque exchange gave. The angle counts turns, and
        // floor leaves the fraction even for negative values: 2.25 gives a quarter turn, 1.57
        // radians, and -0.25 gives three quarters.
        a = finite_or(consist->speed, 0.0f);
        rotation_speed = a;
        const float turns = finite_or(consist->angle, 0.0f);
        wheel_angle = (turns - std::floor(turns)) * 2.0f * train_pi;
    }
    else
    {
        // Each tick adds 1/60 second of spin, slowed by the brake: 2 turns per second at u 0.5
        // adds 1/60 turn. The fmod keeps the angle small, so float precision lasts over a long
        // run.
        wheel_angle = finite_or(wheel_angle + a / 60.0f * u * 2.0f * train_pi, 0.0f);
        wheel_angle = std::fmod(wheel_angle, 2.0f * train_pi);
    }

    // 6. Rolling loss.
    a *= 0.995f;
    rotation_speed = a;

    // 7. Only while the master is held by the rail.
    const bool held = master->track_slider != nullptr || (!physics_authority && master->connector_state != 0);
    if (!held)
    {
        return;
    }
    // The brake slows the wheels but not the track speed, so braking itself makes slip. With t at
    // 10 and neither network nor consist, a is 9.95 after the rolling loss; full brake takes it to
    // 0, a slip of -10.
    a *= u;
    const float slip = a - t;
    const float w = std::fabs(slip);
    const bool slipping = w > slip_limit;
    output_bool.value = slipping;
    // Grip rises with slip up to the limit, then falls to a quarter: slip 1.5 gives 0.5, slip 3
    // gives 1 and slip 3.1 gives 0.25.
    float k = std::clamp(w / slip_limit, 0.0f, 1.0f);
    if (slipping)
    {
        k *= 0.25f;
    }
    master->drive_weight += k * diameter;
    // Speeds are summed times their weight, so the division in post_tick gives a weighted mean:
    // weights 0.5 and 0.25 at speeds 4 and 8 give 4 / 0.75, or 5.33.
    master->drive_momentum += a * circumference * k * diameter * l;

    hold_brake_anchor(context, u, diameter);

    if (std::clamp((w - slip_limit) * 0.05f, 0.0f, 1.0f) > 0.0f)
    {
        sound_handle_reset(screech);
    }

    if (!slipping)
    {
        // Letting go of the batch makes throw_sparks ask for a new one at the next slip.
        spark_batch = {};
        return;
    }
    throw_sparks(context, slip, along);
}

// Step 7 of simulate_tick: a braked truck is pulled back towards its anchor, which follows it
// within a reach that shrinks as the brake closes.
void c_scene_vehicle_component_train::hold_brake_anchor(c_vehicle_tick_context& context, float u,
                                                        float diameter)
{
    const vx_vec3d p = tick_context_world_position(context, voxel_position);
    if (u < 0.99f)
    {
        // At u 0.5 the reach is 0.125. Inside it the anchor stands still, so the truck is drawn
        // back to a fixed point; beyond it the anchor is dragged along at that distance.
        const double reach = 0.25 * static_cast<double>(u);
        const vx_vec3d offset = brake_anchor - p;
        const double distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // A distance of 0 fails the strict comparison, so the division never meets a zero. An
        // infinite or NaN distance goes to the branch below, which restarts the anchor at the
        // truck.
        if (distance > reach && std::isfinite(distance))
        {
            brake_anchor = p + offset * (reach / distance);
        }
        else if (!std::isfinite(distance))
        {
            brake_anchor = p;
        }
        const vx_vec3d pull = (brake_anchor - p) * (1000.0 * static_cast<double>(diameter));
        if ((pull.x != 0.0 || pull.y != 0.0 || pull.z != 0.0) && physics_authority &&
            context.physics_scene != nullptr && context.body_object != nullptr)
        {
            context.physics_scene->apply_impulse(context.body_object, vx_vec3_from_vec3d(pull), vx_vec3(),
                                                 true);
        }
    }
    else
    {
        // With the brake off the anchor rides along, so the next braking starts from the present
        // position.
        brake_anchor = p;
    }
}

// Step 7 of simulate_tick: a slipping truck throws sparks from its wheel sets.
void c_scene_vehicle_component_train::throw_sparks(c_vehicle_tick_context& context, float slip,
                                                   const vx_vec3& along)
{
    if (spark_batch == nullptr && context.particles != nullptr)
    {
        context.particles->add_particle_batch(spark_batch);
    }
    if (spark_batch == nullptr || context.body_object == nullptr)
    {
        return;
    }
    const vx_mat4d frame = context.body_object->get_transform() * local_frame(context.centre_of_mass);
    const float height = finite_or(definition->wheel_suspension_height, 0.0f);
    // Wheels that outrun the track throw sparks along the master's track direction, slower ones
    // against it.
    const float sign = slip > 0.0f ? 1.0f : -1.0f;
    const vx_vec3 spread(draw_uniform(-0.1f, 0.1f), draw_uniform(0.0f, 0.2f), draw_uniform(-0.1f, 0.1f));
    const vx_vec3 direction = spread + along * sign;
    float xs[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t sets = 0;
    // door_side_dist picks the number of wheel sets and their x offsets. For 3, xs[1] keeps its
    // initial 0 as the middle set; values other than 1 to 3 throw no sparks.
    switch (definition->door_side_dist)
    {
    case 1:
        sets = 1;
        break;
    case 2:
        xs[0] = 1.05f;
        xs[1] = -1.05f;
        sets = 2;
        break;
    case 3:
        xs[0] = 2.122f;
        xs[2] = -2.122f;
        sets = 3;
        break;
    default:
        break;
    }
    for (std::uint32_t i = 0; i < sets; ++i)
    {
        for (const float z : {1.03f, -1.03f})
        {
            const vx_vec3d point = frame.transform_point(vx_vec3d(xs[i], height, z));
            particle_batch_add(spark_batch, point, direction, 10.0f, 2.0f, 0.5f);
            particle_batch_add(spark_batch, point, direction, 10.0f, 2.0f, 0.5f);
        }
    }
}

void c_scene_vehicle_component_train::post_tick(c_vehicle_tick_context& context)
{
    if (on_track == 0 || track_slider == nullptr || context.physics_scene == nullptr)
    {
        return;
    }
    vx_physics_scene& scene = *context.physics_scene;
    if (drive_weight > 0.001f)
    {
        float target = drive_momentum / drive_weight;
        // relative_heading has the master's own mirror sign folded in, so a mirrored master needs
        // its target flipped back.
        if (definition != nullptr && (definition->mirror_flags & 1u) != 0)
        {
            target = -target;
        }
        // The weight also sets the strength: two trucks of diameter 1 at full grip give weight 2
        // and a force of 120000.
        const float force = drive_weight * slider_force_per_weight;
        if (!std::isfinite(target) || !std::isfinite(force))
        {
            scene.set_constraint_slider_power(track_slider, true, 0.0f, 0.0f);
            return;
        }
        scene.set_constraint_slider_power(track_slider, true, force, target);
        if (context.body_object != nullptr)
        {
            scene.set_activate(context.body_object);
        }
        if (bogie != nullptr)
        {
            scene.set_activate(bogie);
        }
    }
    else
    {
        // With next to no weight the division would be meaningless, so the motor gets zero force
        // and neither body nor bogie is activated.
        scene.set_constraint_slider_power(track_slider, true, 0.0f, 0.0f);
    }
}
