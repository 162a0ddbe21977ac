/*
 * Turns an on/off input into a single flare launch and lets later presses through to an output.
 * Each simulate_tick reads the input, updates the output and, on the first press, latches the
 * launch. The authority then works out a launch position and velocity from the body's motion and
 * the component's orientation, and queues a network request carrying them. Flare type, colour and
 * muzzle velocity come from the configuration record, which is bounded when read.
 */
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_request_queue.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

using launcher_flare_type = c_scene_vehicle_component_flare_launcher::e_component_flare_type;
using launcher_flare_color = c_scene_vehicle_component_flare_launcher::e_component_flare_color;

// A value from a file or an upload that indexes a table outside it reads 0.
template <typename E>
E flare_bounded_enum(E value, std::int32_t count)
{
    const auto raw = static_cast<std::int32_t>(value);
    // With a count of 5, a value of 4 is kept, while 5 and -1 both become 0.
    return raw >= 0 && raw < count ? value : E{};
}

} // namespace

e_vehicle_component_type c_scene_vehicle_component_flare_launcher::get_type() const
{
    return e_vehicle_component_type::flare_launcher;
}

void c_scene_vehicle_component_flare_launcher::bind_ports()
{
    // Both ports use index 0 and the on/off type, so the mode alone tells their nodes apart.
    // Without a definition both nodes are null.
    const auto find = [this](e_logic_node_mode mode)
    {
        return definition != nullptr
                   ? definition->find_logic_node_by_index(0, mode, e_logic_node_type::on_off)
                   : nullptr;
    };
    input_bool.node = find(e_logic_node_mode::input);
    output_bool.node = find(e_logic_node_mode::output);
}

void c_scene_vehicle_component_flare_launcher::register_ports()
{
    slot_lists.clear();
    // The lists hold the addresses of this object's own members. The input must stay first and the
    // output second, since the extended base stores logic slots by position.
    slot_lists.logic.push_back(&input_bool);
    slot_lists.logic.push_back(&output_bool);
}

void c_scene_vehicle_component_flare_launcher::on_connection_changed(const vx_vec3i& node_position,
                                                                     std::int32_t node_type,
                                                                     std::int32_t flags)
{
    component_mark_logic_links(*this, {&input_bool}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_flare_launcher::has_error() const
{
    // Just the input is checked; an unconnected output is no error, as a launcher can work without
    // passing the signal on.
    return component_port_unwired(input_bool);
}

vx_string c_scene_vehicle_component_flare_launcher::error_lines() const
{
    return component_error_lines().add(has_error(), "Missing On/Off").text();
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_flare_launcher::panel_rows() const
{
    using row_kind = logic_gate_panel_row::e_kind;
    std::vector<logic_gate_panel_row> rows;
    logic_gate_panel_row& type_row = rows.emplace_back();
    type_row.kind = row_kind::selector;
    type_row.label = "Type";
    type_row.field = "flare_type";
    // The option value is the enum's number, so the texts must keep the enum's order: entry 3,
    // "Smoke Parachute", is offered with the value 3.
    for (std::int32_t i = 0; i < flare_type_count; ++i)
        type_row.options.push_back({flare_type_texts[static_cast<std::size_t>(i)], i});
    // Adding a row can move the earlier ones, so type_row must not be used from here on; the same
    // holds for color_row once the speed row is added.
    logic_gate_panel_row& color_row = rows.emplace_back();
    color_row.kind = row_kind::selector;
    color_row.label = "Color";
    color_row.field = "flare_color";
    for (std::int32_t i = 0; i < flare_color_count; ++i)
        color_row.options.push_back({flare_color_texts[static_cast<std::size_t>(i)], i});
    logic_gate_panel_row& speed_row = rows.emplace_back();
    speed_row.kind = row_kind::slider;
    speed_row.label = "Muzzle Velocity";
    speed_row.format = "%.f m/s";
    speed_row.range_min = min_muzzle_velocity;
    speed_row.range_max = max_muzzle_velocity;
    speed_row.step = 1.0f;
    speed_row.field = "muzzle_velocity";
    return rows;
}

void c_scene_vehicle_component_flare_launcher::serialise(std::uint32_t flags, vx_archive& archive,
                                                         vx_xml_node* element)
{
    // On a configuration read this call registers the ports and reads their logic slots before the
    // launcher's own keys are handled.
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_enum(element, "flare_type", flare_type, launcher_flare_type::illumination);
        archive.serialise_enum(element, "flare_color", flare_color, launcher_flare_color::white);
        archive.serialise_float(element, "muzzle_velocity", muzzle_velocity, default_muzzle_velocity);
        if (reading)
        {
            flare_type = flare_bounded_enum(flare_type, flare_type_count);
            flare_color = flare_bounded_enum(flare_color, flare_color_count);
            // Finiteness is tested first because std::clamp passes NaN through. A read value of
            // 250 becomes 100 and 3 becomes 10, but infinity becomes the default 75, not the
            // maximum.
            muzzle_velocity = std::isfinite(muzzle_velocity)
                                  ? std::clamp(muzzle_velocity, min_muzzle_velocity, max_muzzle_velocity)
                                  : default_muzzle_velocity;
        }
    }
    // Bit 4 selects the state part, independently of the configuration bit, so a record can hold
    // either one without the other.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
    serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
    archive.serialise_bool(element, "is_launched", is_launched, false);
}

void c_scene_vehicle_component_flare_launcher::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_flare_launcher::reset_runtime()
{
    is_launched = false;
}

vx_color c_scene_vehicle_component_flare_launcher::flare_rgba(std::int32_t color)
{
    switch (color)
    {
    case static_cast<std::int32_t>(launcher_flare_color::red):
        return {255, 64, 32, 255};
    case static_cast<std::int32_t>(launcher_flare_color::green):
        return {64, 255, 32, 255};
    // Infrared lands here along with white, so the two share a colour; the request tells them
    // apart by flag_e.
    default:
        return {255, 232, 128, 255};
    }
}

void c_scene_vehicle_component_flare_launcher::fill_request(
    c_client_to_server_request_launch_flare& request) const
{
    // The fields are public and can be set without going through serialise, so they are bounded
    // again before use.
    const launcher_flare_type type = flare_bounded_enum(flare_type, flare_type_count);
    const launcher_flare_color color = flare_bounded_enum(flare_color, flare_color_count);
    request.value = muzzle_velocity;
    request.color = flare_rgba(static_cast<std::int32_t>(color));
    request.flag_a = true;
    request.flag_b = false;
    // The type is spread over three flags: smoke_parachute sets both flag_c and flag_d, chaff sets
    // flag_f alone, and plain illumination sets none of them.
    request.flag_c = type == launcher_flare_type::smoke || type == launcher_flare_type::smoke_parachute;
    request.flag_d =
        type == launcher_flare_type::illumination_parachute || type == launcher_flare_type::smoke_parachute;
    request.flag_e = color == launcher_flare_color::infrared;
    request.flag_f = type == launcher_flare_type::chaff;
}

// For an input of off, on, on, off, on: the second tick launches with the output still off, the
// fourth arms the chain, and the fifth switches the output on without another launch.
void c_scene_vehicle_component_flare_launcher::simulate_tick(c_vehicle_tick_context& context)
{
    const bool v = input_bool.value;
    // Arming needs the input off after a launch, so the press that fires the flare never reaches
    // the output.
    if (!v && is_launched)
        chain_armed = true;
    output_bool.value = chain_armed && v;
    if (!v || is_launched)
        return;
    // Latched on every peer before the authority test, so those that send no request also treat
    // the flare as used.
    is_launched = true;
    // A context without a peer list counts as the authority.
    const bool authority = context.peers == nullptr || context.peers->is_authority();
    if (authority)
        request_flare(context);
}

void c_scene_vehicle_component_flare_launcher::request_flare(c_vehicle_tick_context& context) const
{
    const vx_physics_scene_object* body = context.body_object;
    if (context.requests == nullptr || body == nullptr)
        return;
    const bool mirrored = definition != nullptr && (definition->mirror_flags & 2u) != 0;
    const vx_vec3i column = orientation.column(1);
    // Column 1 is the component's y axis after the orientation, reversed when the definition is
    // mirrored in y. A component at (4, 2, 7) with column (0, 1, 0) launches from voxel (4, 3, 7),
    // or from (4, 1, 7) when mirrored.
    const vx_vec3i axis = mirrored ? vx_vec3i{-column.x, -column.y, -column.z} : column;
    // One voxel along the axis; tick_context_world_position scales by 0.25 and subtracts the centre.
    const vx_vec3i launch_voxel = voxel_position + axis;
    const vx_vec3d position = tick_context_world_position(context, launch_voxel);
    // The 3x3 part leaves out the body's translation, as a direction must be turned but not moved.
    const vx_vec3 direction = body->get_transform().to_mat3() * axis.to_vec3();
    // The flare inherits the motion of the launch point: at 75 m/s from a point already moving 20
    // m/s the same way, it leaves at 95 m/s.
    const vx_vec3 velocity = direction * muzzle_velocity + tick_context_world_velocity(context, launch_voxel);
    // No request leaves while the body's transform or velocity is not finite.
    if (!vx_vec3_is_finite(position) || !vx_vec3_is_finite(velocity) ||
        !vx_vec3_is_finite(body->linear_velocity))
        return;
    auto request = std::make_unique<c_client_to_server_request_launch_flare>();
    // Fills in the colour, flags and a bare muzzle speed; the position and velocity worked out
    // above are added separately.
    fill_request(*request);
    request->position = position;
    request->velocity = velocity;
    // Ownership passes to the queue, so request must not be used after this.
    context.requests->push(std::move(request));
}
