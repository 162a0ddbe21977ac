/*
 * Ties a hook's ports to its definition's nodes and, each tick, carries power, values and fluid
 * across to the hook at the other end of the rope. Both ends run the same code: simulate_tick
 * refreshes the position and the electric bridge, then post_tick copies this hook's inputs into
 * the partner's outputs, so traffic in the other direction comes from the partner's own post_tick.
 * The code here clears the partner pointer and the fluid driving flag but never sets them. Untying
 * goes through unlink_partner, which must leave neither hook pointing at the other.
 */
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A hook's "Speed" as read: 1.0 when not finite, else within the slider's range.
float rope_hook_speed(float value, float low, float high)
{
    // The finite test comes first because clamping passes NaN through and would turn infinity into
    // a limit. With the default range 0.1 to 10, a stored 25 reads 10, 0 reads 0.1 and infinity
    // reads 1.0.
    return std::isfinite(value) ? std::clamp(value, low, high) : 1.0f;
}

void rope_hook_bind_sound(c_component_definition* definition, const char* name, sound_source& source,
                          void* audio)
{
    // Without a definition the source is still bound, with a null entry.
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(vx_string(name)) : nullptr;
    source.bind(audio, entry);
}

} // namespace

c_scene_vehicle_component_rope_hook::c_scene_vehicle_component_rope_hook()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_rope_hook::~c_scene_vehicle_component_rope_hook()
{
    // A partner never keeps a pointer into a destroyed hook.
    unlink_partner();
}

e_vehicle_component_type c_scene_vehicle_component_rope_hook::get_type() const
{
    return e_vehicle_component_type::rope_hook;
}

std::uint32_t c_scene_vehicle_component_rope_hook::hook_kind() const
{
    return definition != nullptr ? definition->logic_gate_subtype : 0;
}

float c_scene_vehicle_component_rope_hook::cable_length() const
{
    const float length = definition != nullptr ? definition->cable_length : 0.0f;
    // reel_rate is derived from this length, so a non-finite value must not get through; 0 simply
    // means the reel does not move.
    return std::isfinite(length) ? length : 0.0f;
}

bool c_scene_vehicle_component_rope_hook::query_definition_flag() const
{
    return hook_kind() == winch_subtype;
}

bool c_scene_vehicle_component_rope_hook::can_interact() const
{
    return true;
}

bool c_scene_vehicle_component_rope_hook::shows_interaction_hint() const
{
    return true;
}

std::uint32_t c_scene_vehicle_component_rope_hook::set_damage(std::uint32_t value)
{
    // The new level is compared with the old one before the base class receives it. From 3, a
    // change to 1 clears the flag; setting 1 again raises it, since an equal non-zero level counts
    // as a hit; 0 on an undamaged hook leaves the flag alone.
    if (value < damage)
        snap_pending = false;
    else if (value != 0)
        snap_pending = true;
    return c_scene_vehicle_component_extended_base::set_damage(value);
}

void c_scene_vehicle_component_rope_hook::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    // Electric and fluid nodes may be declared in either direction, so the input is tried first
    // and the output is the fallback.
    const auto find_any = [&](e_logic_node_type kind)
    {
        c_definition_logic_node* node = find(0, mode::input, kind);
        return node != nullptr ? node : find(0, mode::output, kind);
    };
    const bool winch = hook_kind() == winch_subtype;
    rope_port.node = find(0, mode::input, type::rope);
    electric_port.node = find_any(type::electric);
    fluid_port.node = find_any(type::fluid);
    input_composite.node = find(0, mode::input, type::composite);
    output_composite.node = find(0, mode::output, type::composite);
    // On a winch the on/off inputs 0 and 1 are the down and up controls, so the value passed along
    // the rope moves to index 2. Other kinds have no reel controls and use index 0.
    input_bool.node = find(winch ? 2 : 0, mode::input, type::on_off);
    output_bool.node = find(0, mode::output, type::on_off);
    input_video.node = find(0, mode::input, type::video);
    output_video.node = find(0, mode::output, type::video);
    input_audio.node = find(0, mode::input, type::audio);
    output_audio.node = find(0, mode::output, type::audio);
    // Other kinds get null here explicitly; post_tick relies on the null reel nodes to skip
    // reading the reel inputs.
    output_float.node = winch ? find(0, mode::output, type::number) : nullptr;
    winch_down.node = winch ? find(0, mode::input, type::on_off) : nullptr;
    winch_up.node = winch ? find(1, mode::input, type::on_off) : nullptr;
}

void c_scene_vehicle_component_rope_hook::register_ports()
{
    // Emptying the lists first keeps a repeated call from listing a port twice. They hold
    // addresses of this object's own members, so they are valid only while the hook lives and
    // stays in place.
    slot_lists.clear();
    rope_port.owner = this;
    slot_lists.rope.push_back(&rope_port);
    electric_port.owner = this;
    electric_port.is_source = false;
    slot_lists.electric.push_back(&electric_port);
    slot_lists.add_fluid_slot(&fluid_port, this);
    // The logic ports are listed whatever the hook kind, including those whose node is null. The
    // list names the base pointer type because the ports are of different classes.
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_composite, &output_composite, &input_bool, &output_bool, &input_video, &output_video,
             &input_audio, &output_audio, &winch_down, &winch_up, &output_float})
        slot_lists.logic.push_back(port);
    sail_port.owner = this;
    slot_lists.sail.push_back(&sail_port);
}

void c_scene_vehicle_component_rope_hook::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    // Link counts matter only to has_error and error_lines, which ignore every kind but the winch.
    if (hook_kind() != winch_subtype)
        return;
    component_count_electric_link(*this, electric_port, node_position, node_type, flags);
    component_mark_logic_links(*this, {&winch_down, &winch_up}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_rope_hook::has_error() const
{
    if (hook_kind() != winch_subtype)
        return false;
    // These three conditions must match the lines built in error_lines, or the hook would show an
    // error without a text or the reverse.
    return electric_port.editor_connected == 0 || winch_down.editor_connected == 0 ||
           winch_up.editor_connected == 0;
}

vx_string c_scene_vehicle_component_rope_hook::error_lines() const
{
    if (hook_kind() != winch_subtype)
        return {};
    return component_error_lines()
        .add(electric_port.editor_connected == 0, "Electric not connected")
        .add(winch_down.editor_connected == 0, "Missing Down Input")
        .add(winch_up.editor_connected == 0, "Missing Up Input")
        .text();
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_rope_hook::panel_rows() const
{
    std::vector<logic_gate_panel_row> rows;
    logic_gate_panel_row& row = rows.emplace_back();
    row.kind = logic_gate_panel_row::e_kind::slider;
    row.label = "Speed";
    row.format = "%.1f";
    // The slider takes its limits from the same two fields that clamp the value in serialise, so
    // an edited speed survives a save and load unchanged.
    row.range_min = speed_min;
    row.range_max = speed_max;
    row.step = 0.1f;
    row.field = "input_velocity";
    return rows;
}

void c_scene_vehicle_component_rope_hook::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "input_velocity", input_velocity, 1.0f);
        // Only a read value is corrected; writing stores the speed as it is held.
        if (!archive.is_writing())
            input_velocity = rope_hook_speed(input_velocity, speed_min, speed_max);
    }
    // The two bits are independent: flags 1 handles the configuration alone, 4 the ports alone and
    // 5 both.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_rope_slot(archive, element, rope_port);
    serialise_child_composite_or_video_slot(archive, context, element, "output_composite", output_composite);
    serialise_child_composite_or_video_slot(archive, context, element, "input_composite", input_composite);
    serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
    serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
    serialise_child_electric_slot(archive, element, "input_electric", electric_port);
    serialise_child_fluid_slot(archive, element, "input_fluid", fluid_port);
    serialise_child_composite_or_video_slot(archive, context, element, "input_video", input_video);
    serialise_child_composite_or_video_slot(archive, context, element, "output_video", output_video);
    serialise_child_audio_input_slot(archive, context, element, input_audio);
    serialise_child_audio_output_slot(archive, context, element, output_audio);
    serialise_child_logic_slot(archive, context, element, "winch_down", winch_down);
    serialise_child_logic_slot(archive, context, element, "winch_up", winch_up);
    serialise_child_logic_slot(archive, context, element, "output_float", output_float);
}

void c_scene_vehicle_component_rope_hook::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_rope_hook::reset_runtime()
{
    // Only this side is reset. The partner keeps its own pointers and received values, so a live
    // pair is untied with unlink_partner instead.
    electric_port.linked_port = nullptr;
    output_float.value = 0.0f;
    partner = nullptr;
    drives_fluid = false;
}

void c_scene_vehicle_component_rope_hook::bind_named_parts(c_named_part_context& context)
{
    const float length = cable_length();
    // The rate is a fixed share of the cable per tick. A cable of 50 gives 0.01, which reel_step
    // turns into 0.02 at speed 2; at speed 1 the full length takes 5000 ticks whatever the cable.
    reel_rate = length * reel_rate_per_length;
    rope_hook_bind_sound(definition, "winch", winch_sound, context.audio_device);
    rope_hook_bind_sound(definition, "snap", snap_sound, context.audio_device);
}

void c_scene_vehicle_component_rope_hook::unbind_named_parts()
{
    winch_sound.unbind();
    snap_sound.unbind();
}

void c_scene_vehicle_component_rope_hook::clear_received()
{
    drives_fluid = false;
    output_bool.value = false;
    output_composite.value.clear();
    output_video.value.clear();
    output_audio.value.clear();
    fluid_port.flow = 0.0f;
    fluid_port.previous_flow = 0.0f;
    electric_port.linked_port = nullptr;
}

void c_scene_vehicle_component_rope_hook::unlink_partner()
{
    c_scene_vehicle_component_rope_hook* other = partner;
    if (other == nullptr)
        return;
    // The other hook may already be tied to a third one. Its received values then belong to that
    // pair and must stay, so only an electric link still pointing at this hook's port is removed.
    if (other->partner == this)
    {
        other->clear_received();
        other->partner = nullptr;
    }
    else if (other->electric_port.linked_port == &electric_port)
    {
        other->electric_port.linked_port = nullptr;
    }
    clear_received();
    // clear_received leaves the number output alone, so it is zeroed separately, and on this side
    // only.
    output_float.value = 0.0f;
    partner = nullptr;
}

void c_scene_vehicle_component_rope_hook::set_rope_length(float length)
{
    // A non-finite length becomes 0 so that it cannot reach the vehicle's logic through the number
    // output.
    const float value = std::isfinite(length) ? length : 0.0f;
    current_rope_length = value;
    output_float.value = value;
}

void c_scene_vehicle_component_rope_hook::reset_rope_state()
{
    is_attached = false;
    if (has_free_end)
        free_end_armed = true;
}

bool c_scene_vehicle_component_rope_hook::is_incompatible_with(
    const c_scene_vehicle_component_rope_hook& other) const
{
    const std::uint32_t a = hook_kind();
    const std::uint32_t b = other.hook_kind();
    // A winch fits every kind, and other kinds fit only their own: 1 with 2 or 0 with 1 is
    // incompatible, 1 with 1 or 3 with 2 is not.
    return a != winch_subtype && b != winch_subtype && a != b;
}

bool c_scene_vehicle_component_rope_hook::allows_rope_link_with(
    const c_scene_vehicle_component_rope_hook& other) const
{
    // This is a separate test from is_incompatible_with, and neither implies the other: 0 with 0
    // is compatible but refused here, while 0 with 1 is allowed here but incompatible.
    return hook_kind() != 0 || other.hook_kind() != 0;
}

void c_scene_vehicle_component_rope_hook::play_reel_sound(bool is_reeling)
{
    const float span = speed_max - speed_min;
    // Maps the speed range onto 0 to 0.5; the span test avoids dividing by zero when both limits
    // are equal. With the default limits, speed 10 gives 0.5 and speed 1 about 0.045.
    const float s = span > 0.0f ? std::clamp((input_velocity - speed_min) / span, 0.0f, 1.0f) * 0.5f : 0.0f;
    winch_sound.set_playing(is_reeling, world_position);
    // While reeling, both levels start at 0.5. At top speed the first is 1.0, and the second falls
    // with the supply, to 0.75 at half supply. When not reeling both are 0.
    winch_sound.set_levels(is_reeling ? s + 0.5f : 0.0f, is_reeling ? supply * s + 0.5f : 0.0f, 0.0f);
}

void c_scene_vehicle_component_rope_hook::play_snap_sound()
{
    if (snap_sound.is_bound())
        snap_sound.play_at(world_position, 1.0f, 1.0f, false);
}

void c_scene_vehicle_component_rope_hook::simulate_tick(c_vehicle_tick_context& context)
{
    // 1: the hook's world position.
    if (context.body_object != nullptr)
    {
        const vx_vec3d position = tick_context_world_position(context, voxel_position);
        // A bad position is dropped and the last good one kept, since sounds and the fluid
        // exchange use it later.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
            world_position = position;
    }
    // 2: the electric bridge, cut above damage 4 on either end.
    if (partner != nullptr)
    {
        // Both ends of the bridge are changed together, so either hook's tick gives the same
        // result and no one-way link remains.
        if (damage > 4 || partner->damage > 4)
        {
            electric_port.linked_port = nullptr;
            partner->electric_port.linked_port = nullptr;
        }
        else if (electric_port.linked_port == nullptr)
        {
            // The bridge is rebuilt whenever it is absent, so a repair to damage 4 or less on both
            // hooks restores it on the next tick.
            electric_port.linked_port = &partner->electric_port;
            partner->electric_port.linked_port = &electric_port;
        }
    }
    // 3: reel power.
    if (reeling)
        (void)electric_port.draw_power(context.settings, reel_power);
}

void c_scene_vehicle_component_rope_hook::post_tick(c_vehicle_tick_context& context)
{
    // Infinite batteries count as full supply, so the power test at the end of this method passes
    // without an electric network.
    supply =
        context.settings.infinite_batteries ? 1.0f : electric_port.supply_factor(context.settings, false);
    // 1: the reel inputs.
    if (winch_down.node != nullptr && winch_up.node != nullptr)
    {
        // This runs before the partner test, so the inputs are also read on a hook with nothing
        // tied to it.
        previous_winch_down = winch_down.value;
        previous_winch_up = winch_up.value;
    }
    // 2.
    if (partner == nullptr)
        return;
    // 3: values and fluid to the partner while both are below damage 5.
    if (damage < 5 && partner->damage < 5)
    {
        partner->output_bool.value = input_bool.value;
        partner->output_video.value = input_video.value;
        partner->output_audio.value.assign(input_audio.value);
        partner->output_composite.value = input_composite.value;
        // Only the driving hook exchanges, otherwise the pair would move fluid twice a tick.
        if (fluid_port.network != nullptr && drives_fluid)
        {
            const vx_vec3 point = vx_vec3_from_vec3d(world_position);
            // Both ports are given this hook's position, and the record filled by the call is
            // discarded.
            c_fluid_contents record;
            (void)fluid_port.exchange_between(partner->fluid_port, point, point, 0.0f, 0.5f, false,
                                              fluid_type_mask_all, record);
        }
    }
    // 4: the reel inputs hold only with power and damage at most 5.
    if (damage > 5 || !(supply != 0.0f))
    {
        // This limit is one level higher than the one for passing values: at damage 5 the transfer
        // has stopped but the reel inputs still hold, and at 6 they are cleared. It must follow
        // the reading above, which would otherwise overwrite the cleared flags.
        previous_winch_down = false;
        previous_winch_up = false;
    }
}
