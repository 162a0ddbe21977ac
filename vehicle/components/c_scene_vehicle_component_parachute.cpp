/*
 * Runs a one-shot air brake as a small state machine, advanced by each simulate_tick. The on/off
 * input arms it, is_open says whether the canopy is out, is_used blocks a second opening, and
 * parachute_factor eases between 0 and 1 and feeds both the braking impulse and the sound.
 * Configuration and run-time state are serialised under separate flag bits, and values read back
 * are repaired so that the tick starts from finite numbers. The remaining methods connect the
 * input port, the sound and the editor panel to that state.
 */
#include "vehicle/components/c_scene_vehicle_component_parachute.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <cmath>

namespace
{

// One NaN or infinite component rejects the whole vector, because the callers replace or skip
// vectors as a unit.
bool parachute_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool parachute_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

c_scene_vehicle_component_parachute::c_scene_vehicle_component_parachute()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_parachute::get_type() const
{
    return e_vehicle_component_type::parachute;
}

bool c_scene_vehicle_component_parachute::query_definition_flag() const
{
    return true;
}

bool c_scene_vehicle_component_parachute::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_parachute::has_animated_parts() const
{
    return true;
}

void c_scene_vehicle_component_parachute::bind_ports()
{
    // Without a definition the node is null, so binding again after the definition goes away
    // leaves no stale pointer.
    input_bool.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::on_off)
            : nullptr;
}

void c_scene_vehicle_component_parachute::register_ports()
{
    // Clearing first keeps a repeated call from listing the same slot twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool);
}

void c_scene_vehicle_component_parachute::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_mark_logic_links(*this, {&input_bool}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_parachute::has_error() const
{
    return component_port_unwired(input_bool);
}

vx_string c_scene_vehicle_component_parachute::error_lines() const
{
    // Reuses has_error, so the text and the error flag cannot disagree.
    return component_error_lines().add(has_error(), "Missing On/Off").text();
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_parachute::panel_rows() const
{
    std::vector<logic_gate_panel_row> rows;
    logic_gate_panel_row& row = rows.emplace_back();
    row.kind = logic_gate_panel_row::e_kind::slider;
    row.label = "Parachute Size";
    row.format = "%.0f%%";
    row.range_min = 25.0f;
    row.range_max = 100.0f;
    row.step = 1.0f;
    // The slider's 25 to 100 times 0.01 gives the 0.25 to 1 that serialise clamps scale to, so
    // change both ranges together.
    row.display_factor = 0.01f;
    row.field = "scale";
    return rows;
}

void c_scene_vehicle_component_parachute::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "scale", scale, 0.5f);
        // The finite test comes first because std::clamp would hand a NaN straight back. A stored
        // 3 becomes 1, and a stored 0 becomes 0.25.
        if (reading)
            scale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 0.5f;
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
    archive.serialise_bool(element, "is_open", is_open, false);
    archive.serialise_bool(element, "is_used", is_used, false);
    archive.serialise_float(element, "parachute_factor", parachute_factor, 0.0f);
    archive.serialise_vec3(element, "resistance_dir", resistance_dir, vx_vec3{});
    archive.serialise_s32(element, "stall_tick_counter", stall_tick_counter, 0);
    archive.serialise_vec3d(element, "trail_position", trail_position, vx_vec3d{});
    // Repairs matter here because bad values would persist: a NaN factor survives the clamp at the
    // end of each tick, and a NaN trail point fails the distance test, so it would never be pulled
    // back to the component. A negative stall count would delay the collapse.
    if (reading)
    {
        parachute_factor = std::isfinite(parachute_factor) ? std::clamp(parachute_factor, 0.0f, 1.0f) : 0.0f;
        if (!parachute_finite(resistance_dir))
            resistance_dir = {};
        if (!parachute_finite(trail_position))
            trail_position = {};
        stall_tick_counter = std::max(stall_tick_counter, 0);
    }
}

void c_scene_vehicle_component_parachute::bind_sounds(c_audio_setup& audio)
{
    sound.trigger_name = vx_string(audio.parachute_deploy);
    sound.loop_name = vx_string(audio.parachute_loop);
}

void c_scene_vehicle_component_parachute::bind_named_parts(c_named_part_context& context)
{
    sound.audio_binding = context.audio_device;
}

void c_scene_vehicle_component_parachute::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Clearing is_used is what permits another opening. The configured scale is left alone.
void c_scene_vehicle_component_parachute::reset_runtime()
{
    is_used = false;
    is_open = false;
    parachute_factor = 0.0f;
    resistance_dir = {};
    stall_tick_counter = 0;
    trail_position = {};
}

void c_scene_vehicle_component_parachute::simulate_tick(c_vehicle_tick_context& context)
{
    vx_physics_scene_object* object = context.body_object;
    // A missing body takes the closing branch too. Disarming before the first opening does not use
    // up the canopy, since is_used is set only when it opens.
    if (object != nullptr && damage == 0 && input_bool.value)
    {
        // 1: the component relative to the body origin, in world axes, and its world position.
        const vx_vec3 local = tick_context_body_offset(context, voxel_position);
        const vx_mat4d& transform = object->get_transform();
        // Only rotated, not translated: r is the lever arm for the spin velocity and for the
        // impulse below, while p is the full world position.
        const vx_vec3 r = vx_vec3_from_vec3d(transform.transform_direction(vx_vec3d_from_vec3(local)));
        const vx_vec3d p = transform.transform_point(vx_vec3d_from_vec3(local));
        // 3: the relative air velocity, lifted by the horizontal speed.
        const vx_vec3 w = parachute_finite(context.wind_velocity) ? context.wind_velocity : vx_vec3{};
        vx_vec3 a = object->linear_velocity + vx_vec3_cross(object->get_angular_velocity(), r) - w;
        // The lift counts towards the speed tested below. Moving level at 19.7 along x in still
        // air gives a lift of 3.94 and s of about 20.09, which already passes deploy_speed.
        const float lift = 0.2f * (std::fabs(a.x) + std::fabs(a.z));
        a.y += lift;
        const float s = a.length();
        if (parachute_finite(a) && std::isfinite(s) && parachute_finite(p))
        {
            if (!is_open)
            {
                // 4: deploys once.
                if (!is_used && s > deploy_speed)
                {
                    // The trail starts at the component itself. Braking waits for the next tick,
                    // when the factor has taken its first step.
                    trail_position = p;
                    is_used = true;
                    is_open = true;
                }
            }
            else
            {
                // 5.1-5.2: the trail point drifts and is kept 10 m out.
                trail_position += vx_vec3d{static_cast<double>(w.x), static_cast<double>(w.y + lift),
                                           static_cast<double>(w.z)} /
                                  60.0;
                vx_vec3d d = trail_position - p;
                const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
                // Below 0.01 of separation there is no usable direction to normalise, so the
                // fallback points straight up. Otherwise, if p has moved 0.5 along x and the lift
                // is 6, d is (-0.5, 0.1, 0) and the trail point lands near (-9.8, 1.96, 0) from p,
                // behind the motion.
                if (d2 > 0.0001)
                {
                    d = d / std::sqrt(d2);
                    trail_position = p + d * 10.0;
                    resistance_dir = vx_vec3_from_vec3d(d);
                }
                else
                {
                    resistance_dir = {0.0f, 1.0f, 0.0f};
                }
                // Slow ticks must be consecutive, because one tick at or above collapse_speed sets
                // the count back to 0. No impulse is applied on a slow tick.
                if (s < collapse_speed)
                {
                    // 5.3: collapses on the 31st slow tick.
                    if (++stall_tick_counter > collapse_ticks)
                        is_open = false;
                }
                else
                {
                    // 5.4: brakes against the relative wind.
                    stall_tick_counter = 0;
                    const float e = std::max(s - collapse_speed, 0.0f);
                    // The second term caps the impulse at what would take e off the speed of the
                    // body's mass, so a light body is not thrown backwards. With s 25, factor 0.5
                    // and scale 0.5, e is 20 and the first term 8000; a mass of 1000 allows 20000,
                    // but a mass of 200 limits m to 4000.
                    const float m = std::min(e * parachute_factor * scale * 1600.0f, e * object->mass);
                    // Dividing by s is sound because this branch has s of at least collapse_speed;
                    // the result has length m and points against a.
                    const vx_vec3 impulse = a * (-m / s);
                    // Having no peers counts as authority. Other peers still advance the trail,
                    // the stall count and the factor.
                    const bool authority = context.peers == nullptr || context.peers->is_authority();
                    if (authority && context.physics_scene != nullptr && m > 0.0f &&
                        parachute_finite(impulse))
                        context.physics_scene->apply_impulse_clamped(object, impulse, r, true, 100.0f,
                                                                     context.impulse_scale);
                }
            }
        }
    }
    else
    {
        // 2: disarmed or damaged: closed for good.
        is_open = false;
    }
    // 6-7: the canopy eases in and out; the sound follows.
    parachute_factor = std::clamp(parachute_factor + (is_open ? factor_step : -factor_step), 0.0f, 1.0f);
    // Runs on closed ticks too, so the sound receives the falling factor; a full ease takes 40
    // steps of 0.025.
    sound.update(tick_context_world_position(context, voxel_position), is_open, parachute_factor);
}
