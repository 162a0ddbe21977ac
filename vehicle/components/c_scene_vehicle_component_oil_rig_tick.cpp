// Oil rig tick: the inputs and the authority's links, then each kind's step: the sliders' sound,
// the grabber's cut and weld requests, the driver's spin, the swivel's fluids, oil jet and oil
// transfer, and the well head's bore, oil and anchor.

#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_request_queue.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{

constexpr float oil_two_pi = 2.0f * std::numbers::pi_v<float>;
constexpr std::uint32_t oil_all_fluids = 0x3ffu;
// The most segments a request names (its byte).
constexpr std::int32_t oil_request_segment_limit = 255;
// The well head's five probe points (component space) and how far each ray reaches down.
constexpr std::array<vx_vec3d, 5> oil_anchor_probes{vx_vec3d{-1.0, -3.0, 0.0}, vx_vec3d{1.0, -3.0, 0.0},
                                                    vx_vec3d{0.0, -3.0, -1.0}, vx_vec3d{0.0, -3.0, 1.0},
                                                    vx_vec3d{0.0, -3.0, 0.0}};
constexpr std::int32_t oil_static_object_flag = 1;

// With no peers there is nobody else to decide, so this side counts as the authority.
bool oil_tick_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

float oil_tick_finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

vx_vec3 oil_voxel_point(const vx_vec3i& voxel)
{
    return {static_cast<float>(voxel.x) * 0.25f, static_cast<float>(voxel.y) * 0.25f,
            static_cast<float>(voxel.z) * 0.25f};
}

// Hits on the rig's own body and on loose objects with mass are passed over, so a well head can't
// be anchored to another vehicle that is free to move.
bool oil_any_ray_hit_counts(const vx_ring_array<vx_physics_ray_hit>& hits, const vx_physics_scene_object* own)
{
    for (const vx_physics_ray_hit& hit : hits)
    {
        if (hit.object == nullptr || hit.object == own)
            continue;
        // Static: flagged so, or without mass.
        if ((hit.object->collision_flags & oil_static_object_flag) != 0 || !(hit.object->mass > 0.0f))
            return true;
    }
    return false;
}

} // namespace

// Steps the generator and scales 15 of its bits to 0..1, both ends included. Each call changes
// random_state, so the order of the calls in swivel_oil_jet decides which draw goes where.
float c_scene_vehicle_component_oil_rig::random_unit()
{
    random_state = random_state * 214013u + 2531011u;
    return static_cast<float>((random_state >> 16) & 0x7fffu) / 32767.0f;
}

void c_scene_vehicle_component_oil_rig::strike(const vx_vec3d& at, c_vehicle_tick_context& context) const
{
    if (context.peers != nullptr)
        context.peers->push_play_sfx(strike_effect_id, at);
    if (context.world_layers != nullptr)
        context.world_layers->add_noise_point(at, strike_noise_reach);
}

// The fader follows the size of number, not its sign. Just above the 0.1 threshold the first two
// levels are about 0.3 and 0.41, and at full speed 0.75 and 0.5.
void c_scene_vehicle_component_oil_rig::slider_sound_step(const vx_vec3d& at, float number)
{
    slider_fader.set_target(std::abs(std::clamp(number, -1.0f, 1.0f)));
    slider_fader.update();
    const float fader = slider_fader.get();
    const bool playing = fader > 0.1f;
    slider_sound.set_playing(playing, at);
    if (playing)
        slider_sound.set_levels(0.25f + 0.5f * fader, 0.4f + 0.1f * fader, 1.0f);
}

void c_scene_vehicle_component_oil_rig::simulate_tick(c_vehicle_tick_context& context)
{
    const oil_rig_place place{context.physics_scene, context.body_object, context.vehicle_id,
                              context.body_index, context.centre_of_mass};
    // Damage reads as both inputs off and number 0. A damaged slider, grabber, driver, swivel or
    // connector therefore lets go of its string, and a well head tries to lift its anchor. A
    // storage doesn't look at these inputs.
    const bool working = damage == 0;
    const bool on_1 = working && input_on_off.value;
    const bool on_2 = working && input_on_off_2.value;
    const float number = working ? oil_tick_finite(input_float.value) : 0.0f;
    // The links are settled before the kind's step, so the step sees this tick's held. A well head
    // anchors in its step, so it takes a string in the next tick at the earliest.
    if (oil_tick_authority(context))
        update_drill_rod_links(on_1, on_2, number, place, context);
    switch (kind())
    {
    case e_oil_component_type::slider:
        slider_sound_step(attach_point(place), number);
        break;
    case e_oil_component_type::grabber:
        tick_grabber(place, on_2, context);
        slider_sound_step(attach_point(place), number);
        break;
    case e_oil_component_type::driver:
        tick_driver(place, context);
        break;
    case e_oil_component_type::swivel:
        tick_swivel(context);
        break;
    case e_oil_component_type::well_head:
        tick_well_head(place, on_1, context);
        break;
    default:
        break;
    }
    // Written last, because tick_grabber compares on_2 with the value of the tick before.
    previous_on_2 = on_2;
}

void c_scene_vehicle_component_oil_rig::tick_grabber(const oil_rig_place& place, bool on_2,
                                                     c_vehicle_tick_context& context)
{
    output_on_off_2.value = false;
    if (held == nullptr || held->body == nullptr)
        return;
    // A button held down asks once, in the tick it turns on. output_on_off_2 doesn't wait for
    // that: it shows whether the check point is at a place to cut or weld.
    const bool asks = on_2 && !previous_on_2 && oil_tick_authority(context);
    const vx_mat4d& t = held->body->get_transform();
    const vx_vec3d check = joint_check_point(place);
    const double z = vx_mat4d::inverse_transformed_point(t, check).z;
    const std::int32_t segments = held->segments;
    const double half = held->half_length();
    // The joints between segments lie 10 apart, counted from the lower end. With three segments
    // and half 15, k 1 is at z -5 and k 2 at 5, while k 3 would be the end at 15 and fails the
    // test against 10. Stopping 5 short of half keeps rounding from letting the end pass as a
    // joint.
    for (std::int32_t k = 1; segments >= 2 && -half + 10.0 * k < half - 5.0; ++k)
    {
        if (std::abs(z - (-half + 10.0 * k)) >= 0.25)
            continue;
        output_on_off_2.value = true;
        if (asks && segments <= oil_request_segment_limit)
        {
            // True when the attach point lies above the cut. value_a counts the segments on the
            // grabber's side and value_b the rest: three segments cut at k 1 give 2 and 1 when
            // side is true, 1 and 2 when it is false.
            const bool side = vx_mat4d::inverse_transformed_point(t, attach_point(place)).z > z;
            auto request = std::make_unique<c_client_to_server_request_unweld_drill_rods>();
            request->object_id = held->pseudo_id;
            request->flag = side;
            request->value_a = static_cast<std::uint8_t>(side ? segments - k : k);
            request->value_b = static_cast<std::uint8_t>(side ? k : segments - k);
            if (context.requests != nullptr)
                context.requests->push(std::move(request));
            strike(check, context);
        }
        break;
    }
    if (!(check.distance(held->lower_end) < 0.25 || check.distance(held->upper_end) < 0.25) ||
        context.world_layers == nullptr || context.world_layers->drill_rod_strings() == nullptr)
        return;
    const vx_vec3d axis = held->upper_end - held->lower_end;
    context.world_layers->drill_rod_strings()->gather(held->middle(), half + 1.0, candidates);
    for (vehicle_drill_rod_string* other : candidates)
    {
        // Strings that meet end to end have middles no further apart than the sum of their half
        // lengths; the extra 1.0 is slack. This drops distant strings before the axes and ends are
        // compared.
        if (other == held || other->body == nullptr || other->removed ||
            other->middle().distance(held->middle()) >= half + other->half_length() + 1.0)
            continue;
        const vx_vec3d other_axis = other->upper_end - other->lower_end;
        const double lengths = axis.length() * other_axis.length();
        // The test on lengths comes first, so a string of no length is skipped before the
        // division. The absolute value accepts strings that run in opposite directions.
        if (!(lengths > 0.0) || !(std::abs(axis.dot(other_axis)) / lengths > 0.9995))
            continue;
        // Tries each end of one string against each end of the other. The limit is on the squared
        // distance, so the ends must be within about 0.14.
        bool touching = false;
        for (const vx_vec3d& a : {held->lower_end, held->upper_end})
        {
            for (const vx_vec3d& b : {other->lower_end, other->upper_end})
                touching = touching || (a - b).length_squared() < 0.02;
        }
        if (!touching)
            continue;
        output_on_off_2.value = true;
        if (asks && segments <= oil_request_segment_limit && other->segments <= oil_request_segment_limit)
        {
            auto request = std::make_unique<c_client_to_server_request_weld_drill_rods>();
            request->transform = t;
            request->object_id_a = held->pseudo_id;
            request->object_id_b = other->pseudo_id;
            request->value_a = static_cast<std::uint8_t>(segments);
            request->value_b = static_cast<std::uint8_t>(other->segments);
            if (context.requests != nullptr)
                context.requests->push(std::move(request));
            strike(check, context);
        }
        break;
    }
    // The link steps use this list too, and it holds bare pointers to strings, so it is emptied
    // once the search is done.
    candidates.clear_keeping_storage();
}

void c_scene_vehicle_component_oil_rig::tick_driver(const oil_rig_place& place,
                                                    c_vehicle_tick_context& context)
{
    if (held != nullptr && held->body != nullptr && place.physics != nullptr)
    {
        const vx_vec3 w = held->body->get_angular_velocity();
        const float spin = w.length();
        // String and rps settle on the lower of the two speeds. With rps 2 and the string spinning
        // at 4, the string's angular velocity is halved; with rps 6, rps falls to 4.
        if (std::abs(rps) < spin)
        {
            if (spin > 0.0f && std::isfinite(spin))
                place.physics->set_angular_velocity(held->body, w * (rps / spin));
        }
        else if (std::isfinite(spin))
        {
            rps = spin;
        }
        place.physics->set_activate(held->body);
    }
    const vx_vec3i mirror = mirror_flags_to_scale(definition != nullptr ? definition->mirror_flags : 0);
    // Mirroring along one of x and z reverses the sense of turning, and along both it cancels out.
    const float d = static_cast<float>(mirror.x * mirror.z);
    const float pitch = std::abs(rps) * 0.16f + 0.4f;
    drive_fader.set_target(std::abs(rps) > 0.2f ? 1.0f : 0.0f);
    drive_fader.update();
    const bool playing = drive_fader.get() > 0.01f;
    const vx_vec3d at = world_frame(place).translation();
    drill_spin_sound.set_playing(playing, at);
    if (playing)
    {
        drill_spin_sound.set_levels(drive_fader.get() * pitch, pitch, 1.0f);
        if (drill_spin_sound.is_bound())
            add_sound_source_point(context, drill_spin_sound, false);
    }
    // Losing 1% a tick leaves about 55% of an undriven speed after 60 ticks. When damaged, losing
    // 10% a tick leaves about 0.2%.
    rps *= damage > 0 ? 0.9f : 0.99f;
    if (input_torque.network != nullptr)
        input_torque.exchange(5000.0f, rps, rps);
    // The finite check has to come before the clamp, since std::clamp hands a NaN back unchanged.
    // The motor, the angle and the output below all use this bounded value.
    rps = std::clamp(oil_tick_finite(rps), -max_rps, max_rps);
    if (slider_constraint != nullptr && place.physics != nullptr)
        place.physics->set_constraint_slider_power_angular(slider_constraint, true, 10000.0f,
                                                           -rps * d * oil_two_pi);
    // The step is for one sixtieth of a second: rps 3 adds or takes about 0.31 radians. Wrapping
    // keeps the angle small, so the steps don't get lost in rounding over a long run.
    drive_angle += d * rps * oil_two_pi / 60.0f;
    if (drive_angle > oil_two_pi)
        drive_angle -= oil_two_pi;
    else if (drive_angle < -oil_two_pi)
        drive_angle += oil_two_pi;
    output_float.value = rps;
}

void c_scene_vehicle_component_oil_rig::tick_swivel(c_vehicle_tick_context& /*context*/)
{
    // The partner is whatever has the other holder slot of the same string, as filled by
    // hold_string. That may be a second swivel, hence the check of its kind below.
    c_scene_vehicle_component_oil_rig* well = nullptr;
    if (held != nullptr && held->holders[0] != nullptr && held->holders[1] != nullptr)
    {
        if (held->holders[0] == this)
            well = held->holders[1];
        else if (held->holders[1] == this)
            well = held->holders[0];
    }
    const vx_vec3 point = oil_voxel_point(voxel_position);
    c_fluid_contents record;
    // With no well head on the string, the swivel just joins its two fluid ports to each other.
    if (well == nullptr || well->kind() != e_oil_component_type::well_head)
    {
        if (fluid.is_linked() && fluid_2.is_linked())
            fluid.exchange_between(fluid_2, point, point, 0.0f, 1.0f, false, oil_all_fluids, record);
        return;
    }
    const float free = std::max(well->drilling_fluid_capacity - well->drilling_fluid.vol_total, 0.0f);
    // Measured against the default capacity, not the well's own, so this isn't capped at 1.
    const float fill = well->drilling_fluid.vol_total / drilling_fluid_capacity_default;
    if (fluid.is_linked() && fluid_2.is_linked())
    {
        // With a pressure of 1 at fluid and 3 at fluid_2, dp is 2, and the ports are given 2 and
        // -2, with the well's tank between them. The factor for fluid_2 grows with the square of
        // fill: 0 for an empty tank, 0.125 at half.
        const float dp = fluid_2.pressure_at(point) - fluid.pressure_at(point);
        fluid.exchange_with_tank(point, well->drilling_fluid, free, dp, 1.0f, true, false, oil_all_fluids,
                                 record);
        fluid_2.exchange_with_tank(point, well->drilling_fluid, free, -dp, fill * fill * 0.5f, false, true,
                                   oil_all_fluids, record);
    }
    else if (fluid.is_linked())
    {
        // One port alone has no pressure difference to go by, so the fill level takes its place.
        fluid.exchange_with_tank(point, well->drilling_fluid, free, fill, 1.0f, true, false, oil_all_fluids,
                                 record);
    }
    else if (fluid_2.is_linked())
    {
        fluid_2.exchange_with_tank(point, well->drilling_fluid, free, fill, 1.0f, false, true, oil_all_fluids,
                                   record);
    }
    swivel_oil_jet(*well, vx_vec3d{});
    swivel_oil_transfer(*well);
}

void c_scene_vehicle_component_oil_rig::swivel_oil_jet(c_scene_vehicle_component_oil_rig& well,
                                                       const vx_vec3d&)
{
    // The struct is copied, but amount points at the deposit's own value, so what the jet uses up
    // is gone for the well head's flow too. The jet needs a nearly full deposit: s goes from 0 at
    // 97% to 1 at 100%, so with a capacity of 1000 it starts above 973.
    const vehicle_oil_deposit found = well.deposit;
    const float s = found && found.capacity > 0.0f
                        ? inverse_lerp_clamped(*found.amount, 0.97f * found.capacity, found.capacity)
                        : 0.0f;
    if (!(s > 0.1f))
    {
        if (oil_jet)
        {
            // Has to be set before the reset, after which this component can no longer reach the
            // strip.
            oil_jet->finished = 1;
            oil_jet.reset();
        }
        return;
    }
    // Made up from the body, with no scene and zero ids, so it serves world_frame but not joints
    // or messages.
    const oil_rig_place place{nullptr, body != nullptr ? body->physics_object : nullptr, 0, 0,
                              body != nullptr ? body->centre_of_mass : vx_vec3{}};
    const vx_mat4d frame = world_frame(place);
    const vx_vec3d at = frame.translation();
    if (!oil_jet && body != nullptr)
    {
        oil_jet = particle_strip_set_add_strip(body->particle_strips, 1);
        strike_sound.play_at(at, 1.0f, 0.5f, false);
    }
    const std::uint32_t c = random_unit() < 0.5f ? 0u : 1u;
    const std::uint32_t colour = c | (c << 8) | ((c + 1) << 16) | (255u << 24);
    const float u = random_unit() * 0.2f - 0.1f;
    const float v = random_unit() * 0.5f;
    const float w = random_unit() * 0.2f - 0.1f;
    // In component space the jet heads down y at 1 to 1.5 with up to 0.1 of drift in x and z, all
    // times 2s, so a fuller deposit sprays faster.
    const vx_vec3 velocity =
        vx_vec3_from_vec3d(frame.transform_direction(vx_vec3d{u, -1.0f - v, w})) * (s * 2.0f);
    const vx_vec3d offset{random_unit() * 0.25 - 0.125, random_unit() * 0.25 - 0.125,
                          random_unit() * 0.25 - 0.125};
    if (oil_jet)
        particle_strip_extend(*oil_jet, at + offset, velocity, s * 3.0f, 1, colour);
    *found.amount = std::max(*found.amount - 1.0f, 0.0f);
}

void c_scene_vehicle_component_oil_rig::swivel_oil_transfer(c_scene_vehicle_component_oil_rig& well)
{
    c_scene_vehicle_component_base* partner = swivel_coupling.linked_component;
    c_scene_vehicle_component_multibody* pump = partner != nullptr ? partner->as_multibody() : nullptr;
    if (pump == nullptr || pump->definition == nullptr)
        return;
    const float length = pump->definition->constraint_range_of_motion;
    const vx_vec3i mirror = mirror_flags_to_scale(pump->definition->mirror_flags);
    // The pump's room follows its stroke, from 0 at one end to 10 at the other. With a length of 2
    // and a position of 0.5, unmirrored, it is 7.5; if the pump holds 6 and the well has 1 of
    // crude, all of that 1 moves over. A pump holding more than its present room gives a negative
    // amount, and nothing flows back.
    const float capacity = inverse_lerp_clamped(static_cast<float>(mirror.y) * pump->pump_position,
                                                -0.5f * length, 0.5f * length) *
                           10.0f;
    float& crude = well.oil.vol(e_fluid_type::crude_oil);
    const float amount = std::min(capacity - pump->contained_volume.vol_total, crude);
    if (!(amount > 0.0f))
        return;
    pump->contained_volume.vol(e_fluid_type::crude_oil) += amount;
    crude -= amount;
    // Writing through vol leaves the totals stale, and the room left in the pump and the well is
    // worked out from them.
    pump->contained_volume.recompute_total();
    well.oil.recompute_total();
}

void c_scene_vehicle_component_oil_rig::tick_well_head(const oil_rig_place& place, bool on_1,
                                                       c_vehicle_tick_context& context)
{
    const vx_mat4d frame = world_frame(place);
    float tip = 0.0f;
    float factor = 1.0f;
    bool drilling = false;
    if (held != nullptr && held->body != nullptr)
    {
        const float spin = std::min(held->body->get_angular_velocity().length(), max_rps);
        // At max_rps the factor is 1, and it drops by 0.1 for each unit of speed below that. A NaN
        // speed passes through std::min and gets 0.5 instead.
        factor = std::isfinite(spin) ? (spin - max_rps) * 0.1f + 1.0f : 0.5f;
        const double low = std::min(vx_mat4d::inverse_transformed_point(frame, held->lower_end).y,
                                    vx_mat4d::inverse_transformed_point(frame, held->upper_end).y);
        // The depth of the string's lowest end, counted from 2 below the component's origin: an
        // end at y -6 gives a tip of 4.
        tip = oil_tick_finite(static_cast<float>(-low - 2.0));
        if (spin > 0.5f)
        {
            float brake = 1.0f;
            // The string cuts once its tip is within 0.1 of the bore's bottom and there is slurry
            // to use up. At factor 1 a tick turns 0.05 of slurry into saturated slurry and deepens
            // the bore by drill_rate_factor times 0.001. The brake is 1 off the bottom, 2 while
            // cutting and 6 on the bottom without enough slurry.
            if (tip > bore_depth - 0.1f)
            {
                const float amount = factor * 0.05f;
                float& slurry = drilling_fluid.vol(e_fluid_type::slurry);
                brake = 6.0f;
                if (slurry > amount)
                {
                    drilling = true;
                    brake = 2.0f;
                    bore_depth += factor * drill_rate_factor * 0.001f;
                    slurry -= amount;
                    drilling_fluid.vol(e_fluid_type::saturated_slurry) += amount;
                    drilling_fluid.recompute_total();
                    if (slider_constraint != nullptr && place.physics != nullptr)
                    {
                        const float half = static_cast<float>(held->half_length());
                        // The joint's lower limit has to follow bore_depth, or the string would
                        // stop at the old bottom and never reach the new one.
                        place.physics->set_constraint_slider_linear_limits(slider_constraint,
                                                                           half - bore_depth, half + 1.0f);
                    }
                }
            }
            if (slider_constraint != nullptr && place.physics != nullptr)
                place.physics->set_constraint_slider_power_angular(slider_constraint, true, brake, 0.0f);
        }
    }
    const vx_vec3d bottom = frame.transform_point(vx_vec3d{0.0, -static_cast<double>(bore_depth), 0.0});
    drive_fader.set_target(drilling ? 1.0f : 0.0f);
    drive_fader.update();
    const bool grinding = drive_fader.get() > 0.01f;
    drill_grind_sound.set_playing(grinding, bottom);
    if (grinding)
    {
        drill_grind_sound.set_levels(1.0f, factor, 1.0f);
        if (drill_grind_sound.is_bound())
            add_sound_source_point(context, drill_grind_sound, false);
    }
    vehicle_drill_rod_strings* strings =
        context.world_layers != nullptr ? context.world_layers->drill_rod_strings() : nullptr;
    // Looked up afresh each tick, as the bottom moves with the bore and the rig. The swivel on the
    // same string reads this field for its oil jet.
    deposit = strings != nullptr ? strings->find_oil_deposit(bottom) : vehicle_oil_deposit{};
    if (deposit && std::isfinite(*deposit.amount) && *deposit.amount > 0.0f)
    {
        // Takes 5% of the room left, so the flow slows as the tank fills: a capacity of 100
        // holding 60 gives 2 a tick, or less if the deposit has less.
        const float flow = std::min(std::max(0.0f, oil_capacity - oil.vol_total) * 0.05f, *deposit.amount);
        if (flow > 0.0f)
        {
            oil.vol(e_fluid_type::crude_oil) += flow;
            oil.recompute_total();
            *deposit.amount = std::max(*deposit.amount - flow, 0.0f);
        }
    }
    if (oil_tick_authority(context) && place.physics != nullptr && place.body != nullptr)
    {
        if (on_1 && !well_head_anchored)
            anchor_well_head(place, context);
        else if (!on_1 && well_head_anchored)
            unanchor_well_head(place, tip, context);
    }
    output_on_off.value = well_head_anchored;
    output_float.value = held != nullptr ? tip : 0.0f;
    output_float_2.value = bore_depth;
}

void c_scene_vehicle_component_oil_rig::anchor_well_head(const oil_rig_place& place,
                                                         c_vehicle_tick_context& context)
{
    const vx_mat4d frame = world_frame(place);
    // The down axis (0, -1, 0) turned, dotted with the world's down.
    const double upright = frame.column3(1).y;
    // 0.866 is the cosine of 30 degrees, so a rig that leans further than that isn't anchored.
    if (!(upright > 0.866))
        return;
    thread_local vx_ring_array<vx_physics_ray_hit> hits;
    // All five probes must find static ground within one unit below their points. A single miss
    // ends the attempt with nothing changed, and it is tried again each tick while the input stays
    // on.
    for (const vx_vec3d& probe : oil_anchor_probes)
    {
        hits.clear_keeping_storage();
        const vx_physics_segment ray{frame.transform_point(probe),
                                     frame.transform_point(probe + vx_vec3d{0.0, -1.0, 0.0})};
        if (!place.physics->ray_cast_all(ray, hits, 127, 255) || !oil_any_ray_hit_counts(hits, place.body))
            return;
    }
    const vx_mat4d transform = place.body->get_transform();
    if (fixed_constraint == nullptr)
        fixed_constraint = place.physics->create_constraint_fixed(place.body, place.physics->default_box(),
                                                                  vx_mat4d{}, transform, 0);
    joint_scene = place.physics;
    // Kept so that update_drill_rod_links can make the anchor again at this same pose if the joint
    // is lost while the flag is still set.
    anchor_transform = transform;
    well_head_anchored = true;
    strike(frame.translation(), context);
}

void c_scene_vehicle_component_oil_rig::unanchor_well_head(const oil_rig_place& place, float tip_depth,
                                                           c_vehicle_tick_context& context)
{
    if (slider_constraint != nullptr && held != nullptr)
    {
        // While the string is still down the bore the anchor stays, and the attempt repeats each
        // tick with the input off. The string must be raised until its lowest end is no more than
        // 2 below the component's origin.
        if (tip_depth > 0.0f)
            return;
        // The string goes before the anchor, and the message before the detach, which clears held.
        announce_link(2, *held, place, held_invert, context);
        detach_drill_rod(place, true, &context);
    }
    if (fixed_constraint != nullptr)
        place.physics->destroy_constraint_fixed(std::exchange(fixed_constraint, nullptr));
    well_head_anchored = false;
    anchor_transform = vx_mat4d{};
    strike(world_frame(place).translation(), context);
}
