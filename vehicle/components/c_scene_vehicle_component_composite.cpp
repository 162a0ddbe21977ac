/*
 * Runs a component that is either a lamp or a panel of four instruments, chosen by the
 * definition's composite type. The lamp turns three channels of its composite input into a colour.
 * The panel passes its composite input on to its output, with button states written over their
 * channels, and stores what the displays are to show. Presses arrive between ticks: press changes
 * an instrument's state and asks for a click, and the next tick_panel sends the state out and
 * plays the sound. In return tick_panel leaves behind the powered state that press relies on.
 */
#include "vehicle/components/c_scene_vehicle_component_composite.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

using e_instrument_type = c_scene_vehicle_component_composite::e_instrument_type;

// Record keys of the four instruments, in array order. The index is also the quarter that
// quarter_of returns, so reordering them would move saved instruments to other places on the
// panel.
constexpr const char* display_names[4] = {"display_1", "display_2", "display_3", "display_4"};

// Infinite input gives 0 like NaN, not the nearer limit, so a broken signal darkens the lamp
// instead of driving it to full.
float clamped_unit(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// Expects a value already limited to 0 to 1, where 1 gives 255. A larger one would wrap in the
// cast to a byte: 2 would give 510 and end up as 254.
std::uint8_t colour_byte(float unit)
{
    return static_cast<std::uint8_t>(checked_int32(static_cast<double>(unit) * 255.0));
}

} // namespace

// ---- instrument_data ------------------------------------------------------------------------------

c_scene_vehicle_component_composite::instrument_data::instrument_data()
{
    // The limits are property values built from text, so the default range of -1 to 1 is given as
    // text too.
    min.construct_from_text(vx_string("-1"));
    max.construct_from_text(vx_string("1"));
}

// Covers everything that can be pressed, including the switch. Press handling and the output
// written in tick_panel rely on the same three types.
bool c_scene_vehicle_component_composite::instrument_data::is_button() const
{
    return type == e_instrument_type::button || type == e_instrument_type::arrow_button ||
           type == e_instrument_type::flip_switch;
}

// The momentary kind, which is on only while held. Switches and toggling buttons are left out so
// that release_press does not turn them off.
bool c_scene_vehicle_component_composite::instrument_data::is_push_button() const
{
    return (type == e_instrument_type::button || type == e_instrument_type::arrow_button) && mode == 0;
}

// Works on the raw number because the old types are told apart by value. Three of them become one
// arrow button that differs only in rot, and 10 becomes a seven-segment display with mode2 set to
// 1, which tick_panel reads as one channel per segment.
void c_scene_vehicle_component_composite::instrument_data::convert_legacy_type()
{
    switch (static_cast<std::int32_t>(type))
    {
    case 9:
        type = e_instrument_type::arrow_button;
        rot = 2;
        break;
    case 7:
        type = e_instrument_type::arrow_button;
        rot = 1;
        break;
    case 6:
        type = e_instrument_type::arrow_button;
        rot = 3;
        break;
    case 10:
        type = e_instrument_type::seven_segment;
        mode2 = 1;
        break;
    default:
        break;
    }
}

void c_scene_vehicle_component_composite::instrument_data::resize_col_extra()
{
    const bool segments = type == e_instrument_type::radial_segment || type == e_instrument_type::bar_segment;
    const std::uint32_t count = segments ? 8u : 0u;
    // Taken before resizing so that loaded colours survive and only new entries get the main
    // colour. With three stored colours on a segment display, entries 3 to 7 are filled; for other
    // types the list is emptied.
    const std::uint32_t old_count = col_extra.size();
    col_extra.set_count(count);
    for (std::uint32_t i = old_count; i < count; ++i)
        col_extra.at(i) = col;
}

void c_scene_vehicle_component_composite::instrument_data::serialise(std::uint32_t flags, vx_archive& archive,
                                                                     vx_xml_node* element)
{
    if ((flags & 1u) != 0)
    {
        // The type passes through a plain integer so that numbers of older records can be read and
        // then converted below.
        std::int32_t raw_type = static_cast<std::int32_t>(type);
        archive.serialise_s32(element, "type", raw_type, 1);
        type = static_cast<e_instrument_type>(raw_type);
        archive.serialise_string(element, "name", name, "");
        archive.serialise_color(element, "col", col, vx_color{255, 255, 255, 255});
        serialise_child_property_value(archive, element, "min", min);
        serialise_child_property_value(archive, element, "max", max);
        archive.serialise_u8(element, "channel", channel, 0);
        archive.serialise_u8(element, "mode", mode, 0);
        archive.serialise_u8(element, "mode2", mode2, 0);
        archive.serialise_u8(element, "rot", rot, 0);
        archive.serialise_color_list(element, "col_extra", "c", col_extra);
        // Conversion comes before sizing because the number of extra colours depends on the final
        // type. Neither step runs on writing, so saving does not alter the instrument.
        if (!archive.is_writing())
        {
            convert_legacy_type();
            resize_col_extra();
        }
    }
    if ((flags & 4u) != 0)
    {
        archive.serialise_float(element, "val_float", val_float, 0.0f);
        archive.serialise_bool(element, "val_bool", val_bool, false);
        archive.serialise_u32(element, "val_bits", val_bits, 0);
        // A loaded value that is not finite is replaced here, because it can be shown before a
        // tick writes a new one.
        if (!archive.is_writing() && !std::isfinite(val_float))
            val_float = 0.0f;
    }
}

// ---- the component --------------------------------------------------------------------------------

c_scene_vehicle_component_composite::c_scene_vehicle_component_composite()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_composite::~c_scene_vehicle_component_composite()
{
    click.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_composite::get_type() const
{
    return e_vehicle_component_type::composite;
}

bool c_scene_vehicle_component_composite::query_definition_flag() const
{
    return true;
}

// The -1 stands for a missing definition. Code that reads the definition after comparing this
// result relies on -1 not being one of the real types.
std::int32_t c_scene_vehicle_component_composite::composite_type() const
{
    return definition != nullptr ? definition->composite_type : -1;
}

void c_scene_vehicle_component_composite::set_all_colours(std::uint32_t colour)
{
    c_scene_vehicle_component_extended_base::set_all_colours(colour);
    if (composite_type() != type_panel)
        return;
    // The packed colour is reinterpreted byte for byte, which requires both types to have the same
    // size.
    const vx_color packed = std::bit_cast<vx_color>(colour);
    for (instrument_data& instrument : instruments)
    {
        instrument.col = packed;
        // The extra segment colours are repainted too, otherwise a segment display would keep its
        // old colours beside the new main one.
        for (vx_color& extra : instrument.col_extra)
            extra = packed;
    }
}

void c_scene_vehicle_component_composite::bind_ports()
{
    // The component has at most one port for each pairing of mode and type, so the index is always
    // 0.
    const auto find = [this](e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, mode, type) : nullptr; };
    input_composite.node = find(e_logic_node_mode::input, e_logic_node_type::composite);
    output_composite.node = find(e_logic_node_mode::output, e_logic_node_type::composite);
    input_on_off.node = find(e_logic_node_mode::input, e_logic_node_type::on_off);
    electric.node = find(e_logic_node_mode::input, e_logic_node_type::electric);
    // Derived from the position, so it needs voxel_position to be set before binding. tick_lamp
    // passes it on to the flicker step.
    flicker_phase = component_flicker_phase(voxel_position);
}

void c_scene_vehicle_component_composite::register_ports()
{
    // Starting from empty lists keeps a second registration from adding the ports twice. The
    // pointers stored below refer to this object's own members.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_composite);
    slot_lists.logic.push_back(&output_composite);
    slot_lists.logic.push_back(&input_on_off);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_composite::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    // Only the composite input is marked among the logic ports, because has_error demands just
    // that one and the electric link.
    component_mark_logic_links(*this, {&input_composite}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_composite::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_composite), "Composite not connected")
        .text();
}

bool c_scene_vehicle_component_composite::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(input_composite);
}

void c_scene_vehicle_component_composite::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        // The defaults 0, 1 and 2 make a new lamp read the first three channels in order.
        archive.serialise_s32(element, "input_ch_1", input_ch_1, 0);
        archive.serialise_s32(element, "input_ch_2", input_ch_2, 1);
        archive.serialise_s32(element, "input_ch_3", input_ch_3, 2);
        std::int32_t raw_mode = static_cast<std::int32_t>(color_mode);
        archive.serialise_s32(element, "color_mode", raw_mode, 0);
        color_mode = static_cast<e_color_mode>(raw_mode);
    }
    // Runs for either flag, since each instrument separates configuration from run-time values
    // itself.
    if (composite_type() == type_panel)
    {
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            instrument_data& instrument = instruments[i];
            archive.serialise_child(element, display_names[i],
                                    [&](vx_xml_node* child) { instrument.serialise(flags, archive, child); });
            // Brings the colour list to its proper size after a configuration read even if the
            // callback above did not run. After a normal read the count already fits and this
            // changes nothing.
            if (!archive.is_writing() && (flags & 1u) != 0)
                instrument.resize_col_extra();
        }
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_composite_or_video_slot(archive, context, element, "input_value", input_composite);
    serialise_child_composite_or_video_slot(archive, context, element, "output_value", output_composite);
    serialise_child_logic_slot(archive, context, element, "input_bool", input_on_off);
    serialise_child_electric_slot(archive, element, "input_electric", electric);
    archive.serialise_bool(element, "light_is_on", backlight_on, false);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
}

bool c_scene_vehicle_component_composite::has_custom_name() const
{
    // One named instrument is enough for the whole panel to count as named.
    if (composite_type() == type_panel)
    {
        for (const instrument_data& instrument : instruments)
        {
            if (instrument.shown_name().length() > 0)
                return true;
        }
    }
    return c_scene_vehicle_component_extended_base::has_custom_name();
}

void c_scene_vehicle_component_composite::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                           const vehicle_compartment_list& list,
                                                           std::uint32_t)
{
    compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_composite::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_composite::reset_runtime()
{
    backlight_on = false;
    // Only the live values are cleared. Types, names, colours and channels are configuration and
    // stay.
    for (instrument_data& instrument : instruments)
    {
        instrument.val_float = 0.0f;
        instrument.val_bool = false;
        instrument.val_bits = 0;
    }
    damage_counter = 0;
    flicker_phase = 0;
}

bool c_scene_vehicle_component_composite::shows_interaction_hint() const
{
    return composite_type() == type_panel;
}

bool c_scene_vehicle_component_composite::has_animated_parts() const
{
    return true;
}

void c_scene_vehicle_component_composite::bind_named_parts(c_named_part_context& context)
{
    // Without a definition the sound is bound to null data. tick_panel checks the binding before
    // playing, so a silent panel still works.
    click.bind(context.audio_device,
               definition != nullptr ? definition->find_sfx_data(vx_string("button")) : nullptr);
}

void c_scene_vehicle_component_composite::unbind_named_parts()
{
    click.unbind();
}

// ---- the renderer's lamp -------------------------------------------------------------------------

void c_scene_vehicle_component_composite::update_lamp_transform(const vx_mat4d& body_transform)
{
    const vx_vec3i lamp = definition != nullptr ? orientation * definition->light_position : vx_vec3i{};
    vx_mat4d place;
    // Adds the turned lamp offset to the component's voxel and scales by 0.25 per voxel: an offset
    // of 1 at voxel 3 gives 1.0. The position counts from the voxel origin, with no centre of mass
    // taken off, so body_transform has to match that origin.
    place.set_translation({(static_cast<double>(lamp.x) + voxel_position.x) * 0.25,
                           (static_cast<double>(lamp.y) + voxel_position.y) * 0.25,
                           (static_cast<double>(lamp.z) + voxel_position.z) * 0.25});
    transform_current = vx_mat4d::product(body_transform, place);
}

bool c_scene_vehicle_component_composite::has_world_bounds() const
{
    return is_emitting_light();
}

vx_aabbd c_scene_vehicle_component_composite::get_world_bounds() const
{
    // Only the lit lamp has an extent, and the other types return empty bounds. The result uses
    // transform_current, so update_lamp_transform has to have run for the current body position.
    if (composite_type() != type_lamp_lit)
        return {};
    return light_bounds(0, transform_current, definition->light_range, 0.0f);
}

// ---- presses --------------------------------------------------------------------------------------

std::int32_t c_scene_vehicle_component_composite::quarter_of(const vx_vec3& point)
{
    // Comparisons with NaN are false, so without this test such a point would land in quarter 3.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return -1;
    const bool right = point.x > 0.0f;
    const bool up = point.z > 0.0f;
    // Right-up is 0, right-down 1, left-up 2 and left-down 3. A point exactly on a dividing line
    // counts as left or down; x = 0.1 with z = -0.1 gives 1.
    return right ? (up ? 0 : 1) : (up ? 2 : 3);
}

const c_scene_vehicle_component_composite::instrument_data*
c_scene_vehicle_component_composite::instrument_at(const vx_vec3& point) const
{
    const std::int32_t quarter = quarter_of(point);
    // Null covers both a component that is not a panel and a point without a quarter. Callers test
    // the pointer and need no check of their own.
    if (composite_type() != type_panel || quarter < 0)
        return nullptr;
    return &instruments[static_cast<std::size_t>(quarter)];
}

bool c_scene_vehicle_component_composite::can_interact() const
{
    return accepts_press();
}

bool c_scene_vehicle_component_composite::accepts_press() const
{
    if (composite_type() != type_panel)
        return false;
    // Answers for the panel as a whole. Whether a given spot reacts is decided by
    // accepts_press_at.
    return std::any_of(instruments.begin(), instruments.end(),
                       [](const instrument_data& instrument) { return instrument.is_button(); });
}

bool c_scene_vehicle_component_composite::accepts_press_at(const vx_vec3& point) const
{
    const instrument_data* instrument = instrument_at(point);
    return instrument != nullptr && instrument->is_button();
}

void c_scene_vehicle_component_composite::press(bool pressed, const vx_vec3& point)
{
    if (!accepts_press_at(point))
        return;
    // The check above has already ruled out a quarter of -1, so the cast to an unsigned index
    // cannot wrap.
    instrument_data& instrument = instruments[static_cast<std::size_t>(quarter_of(point))];
    // Handled before the power test, so a flip switch changes even on a dead panel. It reacts to
    // the press alone and ignores the release, otherwise one push would flip it twice.
    if (instrument.type == e_instrument_type::flip_switch)
    {
        if (pressed)
        {
            instrument.val_bool = !instrument.val_bool;
            click_pending = true;
        }
        return;
    }
    // Holds the supply found by the last tick_panel, so a press between ticks is judged by the
    // previous tick.
    if (!powered)
        return;
    // Mode 1 makes a button latch: one push turns it on, the next turns it off.
    if (instrument.mode == 1)
    {
        if (pressed)
        {
            instrument.val_bool = !instrument.val_bool;
            click_pending = true;
        }
        return;
    }
    // Other modes follow the finger, on with the press and off with the release, and ask for a
    // click both times.
    instrument.val_bool = pressed;
    click_pending = true;
}

void c_scene_vehicle_component_composite::release_press()
{
    for (instrument_data& instrument : instruments)
    {
        // Latched buttons and switches keep their state. No click is requested here.
        if (instrument.is_push_button())
            instrument.val_bool = false;
    }
}

bool c_scene_vehicle_component_composite::get_press_state() const
{
    return std::any_of(instruments.begin(), instruments.end(),
                       [](const instrument_data& instrument)
                       { return instrument.is_button() && instrument.val_bool; });
}

vx_string c_scene_vehicle_component_composite::display_name_at(const vx_vec3& point) const
{
    const instrument_data* instrument = instrument_at(point);
    return instrument != nullptr ? instrument->shown_name() : get_display_name();
}

vx_string c_scene_vehicle_component_composite::format_value_at(const vx_vec3& point, std::int32_t detail,
                                                               const vehicle_game_settings& settings) const
{
    const vx_string name = display_name_at(point);
    std::string text(name.c_str());
    // The second argument tells value_text whether a name already stands in front of it. Points
    // that hit no instrument get the component's own name without a value.
    if (const instrument_data* instrument = instrument_at(point))
        text += instrument->value_text(detail, name.length() > 0).c_str();
    if (detail > 1)
        text += get_info_lines(settings).c_str();
    return vx_string(std::string_view(text));
}

// ---- the step -------------------------------------------------------------------------------------

void c_scene_vehicle_component_composite::simulate_tick(c_vehicle_tick_context& context)
{
    const std::int32_t kind = composite_type();
    // Both lamp types share one tick. Any other type does nothing.
    if (kind == type_lamp_lit || kind == type_lamp_glow)
        tick_lamp(context);
    else if (kind == type_panel)
        tick_panel(context);
}

void c_scene_vehicle_component_composite::tick_lamp(c_vehicle_tick_context& context)
{
    const c_vehicle_logic_data_composite& in = input_composite.value;
    const float a = composite_number(in, static_cast<std::uint32_t>(input_ch_1));
    const float b = composite_number(in, static_cast<std::uint32_t>(input_ch_2));
    const float c = composite_number(in, static_cast<std::uint32_t>(input_ch_3));
    if (color_mode == e_color_mode::rgb)
    {
        lamp_color = {colour_byte(clamped_unit(a)), colour_byte(clamped_unit(b)),
                      colour_byte(clamped_unit(c)), 255};
        // The lamp counts as lit once the three clamped channels together exceed 0.01. Inputs of
        // 1, 0.5 and 0 sum to 1.5 and light it, while negative channels count as 0 and cannot
        // cancel a positive one.
        backlight_on = clamped_unit(a) + clamped_unit(b) + clamped_unit(c) > 0.01f;
    }
    else if (color_mode == e_color_mode::hsv)
    {
        const float value = clamped_unit(c);
        // Hue repeats and is not clamped: 1.25 and -0.25 both give 0.25. Only the third channel,
        // the brightness, decides whether the lamp is lit, so hue and saturation alone leave it
        // dark.
        lamp_color = vx_color_from_hsv(std::fmod(std::fabs(a), 1.0f), clamped_unit(b), value);
        backlight_on = value > 0.01f;
    }
    // The flicker step comes before the draw, so a lamp that is dark in this tick uses no power.
    if (component_flicker_step(damage, damage_counter, flicker_phase))
        backlight_on = false;
    else if (backlight_on)
        (void)electric.draw_power(context.settings, power_draw);
}

void c_scene_vehicle_component_composite::tick_panel(c_vehicle_tick_context& context)
{
    const c_vehicle_logic_data_composite& in = input_composite.value;
    c_vehicle_logic_data_composite& out = output_composite.value;
    if (damage == 0)
    {
        // Copied first so that channels without a button pass through unchanged. Doing it after
        // the loop would wipe out the button states. If two buttons share a channel, the later one
        // in the array wins.
        out = in;
        for (instrument_data& instrument : instruments)
        {
            // Keeps the channel within 0 to 31, so a stored 33 reads channel 1.
            const std::uint32_t channel = instrument.channel & 31u;
            switch (instrument.type)
            {
            case e_instrument_type::dial:
            case e_instrument_type::gauge:
                // Displays read the incoming signal and not the output, so a button on this panel
                // does not show on a display of the same channel.
                instrument.val_float = composite_number(in, channel);
                break;
            case e_instrument_type::indicator:
                instrument.val_bool = in.get_bool(channel);
                break;
            case e_instrument_type::button:
            case e_instrument_type::arrow_button:
            case e_instrument_type::flip_switch:
                out.set_bool(channel, instrument.val_bool);
                break;
            case e_instrument_type::seven_segment:
            case e_instrument_type::radial_segment:
            case e_instrument_type::bar_segment:
            {
                // The seven-segment display uses 7 bits, the ring and the bar 8, matching the
                // eight extra colours they carry.
                const std::uint32_t count = instrument.type == e_instrument_type::seven_segment ? 7u : 8u;
                if (instrument.mode2 == 1)
                {
                    std::uint32_t bits = 0;
                    // Segment k takes the channel k places after the first and becomes bit k. The
                    // mask wraps past the end: starting at channel 30, segments 0 and 1 read 30
                    // and 31, and segment 2 reads channel 0.
                    for (std::uint32_t k = 0; k < count; ++k)
                        bits |= (in.get_bool((channel + k) & 31u) ? 1u : 0u) << k;
                    instrument.val_bits = bits;
                }
                else if (count == 7u)
                    instrument.val_bits = seven_segment_bits(composite_number(in, channel));
                else
                    instrument.val_bits = segment_ring_bits(composite_number(in, channel));
                break;
            }
            default:
                break;
            }
        }
    }
    backlight_on = input_on_off.value && damage == 0;
    // Refreshed even on a damaged panel, because press reads it between ticks. Any supply above 0
    // is enough.
    powered = electric.supply_factor(context.settings, false) > 0.0f;
    const bool has_instruments =
        std::any_of(instruments.begin(), instruments.end(),
                    [](const instrument_data& i) { return i.type != e_instrument_type::none; });
    // Power is drawn only for a lit panel that has something on it; four empty places cost
    // nothing.
    if (backlight_on && has_instruments)
        (void)electric.draw_power(context.settings, power_draw);
    if (click_pending)
    {
        // Cleared before the binding is tested, so a click requested without a sound is dropped
        // and not played later. Several presses between two ticks give one click.
        click_pending = false;
        if (click.is_bound())
        {
            click.play_at(tick_context_world_position(context, voxel_position), 1.0f, 1.0f, false);
            add_sound_source_point(context, click, true);
        }
    }
}
