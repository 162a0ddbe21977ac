/*
 * Turns an occupant's controls into logic outputs, carries headset audio in and out, and works out
 * where a seated character is placed. Each tick simulate_tick brings the trim settings in line
 * with the live trims, then update_outputs steps axes, keys and look values and mirrors them into
 * the composite output, and update_headset runs if the seat has a hat. Damage stops the last two.
 * For the hanging seat pose, create_physics adds a hinged box, and while that box exists the
 * placement methods follow it instead of the vehicle body. Configuration, run-time state and the
 * box's physics state are saved under separate flags.
 */
#include "vehicle/components/c_scene_vehicle_component_seat.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <lua.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// Keys with an index, made once: "<prefix><i><suffix>".
template <std::size_t N>
std::array<std::string, N> seat_indexed_keys(const char* prefix, const char* suffix)
{
    std::array<std::string, N> keys;
    for (std::size_t i = 0; i < N; ++i)
    {
        // For example, prefix "hotkey_", index 3 and suffix "_label" give "hotkey_3_label".
        keys[i] = prefix + std::to_string(i) + suffix;
    }
    return keys;
}

// Holds the key strings themselves, so the c_str() pointers passed to the archive stay valid for
// the whole call. The hotkey keys serve twice: for the modes in the configuration and for the
// output slots in the run-time state. These names are the saved format, so changing one breaks the
// reading of existing records.
struct seat_record_keys
{
    std::array<std::string, c_scene_vehicle_component_seat::hotkey_count> hotkey =
        seat_indexed_keys<c_scene_vehicle_component_seat::hotkey_count>("hotkey_", "");
    std::array<std::string, c_scene_vehicle_component_seat::hotkey_count> hotkey_label =
        seat_indexed_keys<c_scene_vehicle_component_seat::hotkey_count>("hotkey_", "_label");
    std::array<std::string, c_scene_vehicle_component_seat::axis_count> control_mode =
        seat_indexed_keys<c_scene_vehicle_component_seat::axis_count>("control_mode_", "");
    std::array<std::string, c_scene_vehicle_component_seat::axis_count> control_mode_label =
        seat_indexed_keys<c_scene_vehicle_component_seat::axis_count>("control_mode_", "_label");
    std::array<std::string, c_scene_vehicle_component_seat::axis_count> output =
        seat_indexed_keys<c_scene_vehicle_component_seat::axis_count>("output_", "");
    std::array<std::string, c_scene_vehicle_component_seat::axis_count> axis_value =
        seat_indexed_keys<c_scene_vehicle_component_seat::axis_count>("axis_value_", "");
    std::array<std::string, c_scene_vehicle_component_seat::axis_count> axis_input =
        seat_indexed_keys<c_scene_vehicle_component_seat::axis_count>("axis_input_", "");
    std::array<std::string, c_scene_vehicle_component_seat::look_count> look =
        seat_indexed_keys<c_scene_vehicle_component_seat::look_count>("look_", "");
    std::array<std::string, c_scene_vehicle_component_seat::look_count> look_input =
        seat_indexed_keys<c_scene_vehicle_component_seat::look_count>("look_input_", "");
    std::array<std::string, c_scene_vehicle_component_seat::trim_count> trim =
        seat_indexed_keys<c_scene_vehicle_component_seat::trim_count>("trim", "");
};

// Built on the first call and shared by all seats, so saving many seats doesn't build the strings
// again. The language makes this first initialisation thread-safe.
const seat_record_keys& seat_keys()
{
    static const seat_record_keys keys;
    return keys;
}

constexpr std::array<const char*, c_scene_vehicle_component_seat::trim_count> seat_trim_property_keys = {
    "trim_x_display", "trim_y_display", "trim_z_display", "trim_w_display"};

constexpr std::array<const char*, 4> seat_axis_names = {
    "Axis 1 [$[action_left]]/[$[action_right]]", "Axis 2 [$[action_up]]/[$[action_down]]",
    "Axis 3 [$[action_pedal_left]]/[$[action_pedal_right]]",
    "Axis 4 [$[action_throttle_up]]/[$[action_throttle_down]]"};
constexpr std::array<const char*, 4> seat_axis_prefixes = {
    "[$[action_left]]/[$[action_right]] ", "[$[action_up]]/[$[action_down]] ",
    "[$[action_pedal_left]]/[$[action_pedal_right]] ", "[$[action_throttle_up]]/[$[action_throttle_down]] "};

float seat_clamp1(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

// A number read from a file: its default when it is not finite.
void seat_float(vx_archive& archive, vx_xml_node* element, const char* name, float& value,
                float default_value)
{
    archive.serialise_float(element, name, value, default_value);
    // Tested after the call, which covers a value just read as well as a bad one already in
    // memory.
    if (!std::isfinite(value))
    {
        value = default_value;
    }
}

vx_string seat_join(vx_string prefix, const vx_string& label)
{
    prefix.append(label);
    return prefix;
}

// One key step: push follows the input, toggle flips on a new press, other modes leave it.
void seat_key_step(std::int32_t mode, std::uint8_t input, std::uint8_t previous, bool& output)
{
    // A toggle needs both a pressed key and a change since the last step. Inputs 0, 1, 1, 0 flip
    // the output once, at the first 1. The caller must store the input as previous after each
    // step, or a held key would flip the output every tick.
    if (mode == c_scene_vehicle_component_seat::hotkey_mode_push)
    {
        output = input != 0;
    }
    else if (mode == c_scene_vehicle_component_seat::hotkey_mode_toggle && input != 0 && input != previous)
    {
        output = !output;
    }
}

} // namespace

c_scene_vehicle_component_seat::c_scene_vehicle_component_seat()
{
    keeps_record_keys = false;
    // Gives the trims a defined value of 0 for a seat that is never loaded from a record.
    for (numeric_property& trim : trim_properties)
    {
        trim.construct_from_value(0.0f);
    }
}

c_scene_vehicle_component_seat::~c_scene_vehicle_component_seat() = default;

e_vehicle_component_type c_scene_vehicle_component_seat::get_type() const
{
    return e_vehicle_component_type::seat;
}

bool c_scene_vehicle_component_seat::query_definition_flag() const
{
    return true;
}

// Ports of one type share a key sequence: number outputs 0 and 1 are the look values and the axes
// follow from 2; on/off outputs 0 and 1 are seated and trigger and the hotkeys follow from 2. A
// new port placed in between would shift the keys of those after it.
void c_scene_vehicle_component_seat::bind_ports()
{
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    look_x_output.node = find_port_entry_by_key(0, mode::output, type::number);
    look_y_output.node = find_port_entry_by_key(1, mode::output, type::number);
    for (std::uint32_t i = 0; i < axis_count; ++i)
    {
        axis_outputs[i].node = find_port_entry_by_key(2 + i, mode::output, type::number);
    }
    seated_output.node = find_port_entry_by_key(0, mode::output, type::on_off);
    trigger_output.node = find_port_entry_by_key(1, mode::output, type::on_off);
    for (std::uint32_t k = 0; k < hotkey_count; ++k)
    {
        hotkey_outputs[k].node = find_port_entry_by_key(2 + k, mode::output, type::on_off);
    }
    composite_output.node = find_port_entry_by_key(0, mode::output, type::composite);
    audio_input.node = find_port_entry_by_key(0, mode::input, type::audio);
    audio_output.node = find_port_entry_by_key(0, mode::output, type::audio);
}

// Lists the ports in a fixed order, with look before axes and seated and trigger before hotkeys,
// after clearing so that a second call adds no duplicates.
void c_scene_vehicle_component_seat::register_ports()
{
    slot_lists.clear();
    vx_ring_array<c_vehicle_logic_slot*>& list = slot_lists.logic;
    list.push_back(&look_x_output);
    list.push_back(&look_y_output);
    for (c_vehicle_logic_slot_output_f32& port : axis_outputs)
    {
        list.push_back(&port);
    }
    list.push_back(&seated_output);
    list.push_back(&trigger_output);
    for (c_vehicle_logic_slot_output_bool& port : hotkey_outputs)
    {
        list.push_back(&port);
    }
    list.push_back(&composite_output);
    list.push_back(&audio_input);
    list.push_back(&audio_output);
}

// Each flag selects its own part, and one call may handle several. The physics part needs the
// hanging box, so create_physics has to run before that state can be read back.
void c_scene_vehicle_component_seat::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_configuration))
    {
        serialise_configuration(archive, element);
    }
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_runtime(context, archive, element);
    }
    if (context.test_flag(serialise_flag_physics_state) && swing_body != nullptr &&
        m_hanging_scene != nullptr)
    {
        serialise_object_state(*m_hanging_scene, archive, element, "hanging_physics", *swing_body);
    }
}

void c_scene_vehicle_component_seat::serialise_configuration(vx_archive& archive, vx_xml_node* element)
{
    const seat_record_keys& keys = seat_keys();
    archive.serialise_s32(element, "hat_mesh", hat, 0);
    archive.serialise_s32(element, "ai_type", ai_type, 0);
    for (std::uint32_t t = 0; t < trim_count; ++t)
    {
        serialise_child_property_value(archive, element, seat_trim_property_keys[t], trim_properties[t]);
    }
    vx_binary_stream* stream = archive.get_stream();
    // A binary stream too short to hold the sensitivities skips them, and the current values stay.
    // An archive without a binary stream always goes through.
    if (stream == nullptr || stream->bytes_left() >= sizeof(axis_sensitivity))
    {
        vx_vec4 sensitivity(axis_sensitivity[0], axis_sensitivity[1], axis_sensitivity[2],
                            axis_sensitivity[3]);
        const vx_vec4 defaults(default_sensitivity, default_sensitivity, default_sensitivity,
                               default_sensitivity);
        archive.serialise_vec4(element, "axis_sensitivity", sensitivity, defaults);
        // Copied back one by one, so a single bad number falls back to its default without losing
        // the other three.
        const std::array<float, trim_count> read = {sensitivity.x, sensitivity.y, sensitivity.z,
                                                    sensitivity.w};
        for (std::uint32_t i = 0; i < trim_count; ++i)
        {
            axis_sensitivity[i] = std::isfinite(read[i]) ? read[i] : default_sensitivity;
        }
    }
    archive.serialise_s32(element, "trigger", trigger_mode, 0);
    archive.serialise_string(element, "trigger_label", trigger_label, "");
    for (std::uint32_t k = 0; k < hotkey_count; ++k)
    {
        archive.serialise_s32(element, keys.hotkey[k].c_str(), hotkey_modes[k], 0);
        archive.serialise_string(element, keys.hotkey_label[k].c_str(), hotkey_labels[k], "");
    }
    for (std::uint32_t j = 0; j < axis_count; ++j)
    {
        archive.serialise_s32(element, keys.control_mode[j].c_str(), axis_modes[j], 0);
        archive.serialise_string(element, keys.control_mode_label[j].c_str(), axis_labels[j], "");
    }
}

// Saves what update_outputs carries from tick to tick, along with the current port values. The
// previous-input values of the keys are not in the record.
void c_scene_vehicle_component_seat::serialise_runtime(const vx_serialise_context& context,
                                                       vx_archive& archive, vx_xml_node* element)
{
    const seat_record_keys& keys = seat_keys();
    for (std::uint32_t i = 0; i < axis_count; ++i)
    {
        serialise_child_logic_slot(archive, context, element, keys.output[i].c_str(), axis_outputs[i]);
        seat_float(archive, element, keys.axis_value[i].c_str(), axis_values[i], 0.0f);
        seat_float(archive, element, keys.axis_input[i].c_str(), axis_inputs[i], 0.0f);
        // The clamp comes after seat_float because std::clamp passes a NaN through. update_outputs
        // steps on from this value, so it has to start within -1..1.
        axis_values[i] = seat_clamp1(axis_values[i]);
    }
    for (std::uint32_t k = 0; k < hotkey_count; ++k)
    {
        serialise_child_logic_slot(archive, context, element, keys.hotkey[k].c_str(), hotkey_outputs[k]);
    }
    std::array<c_vehicle_logic_slot_output_f32*, look_count> looks = {&look_x_output, &look_y_output};
    for (std::uint32_t n = 0; n < look_count; ++n)
    {
        serialise_child_logic_slot(archive, context, element, keys.look[n].c_str(), *looks[n]);
        seat_float(archive, element, keys.look_input[n].c_str(), look_inputs[n], 0.0f);
    }
    serialise_child_logic_slot(archive, context, element, "output_trigger", trigger_output);
    serialise_child_logic_slot(archive, context, element, "output_seated", seated_output);
    for (std::uint32_t t = 0; t < trim_count; ++t)
    {
        seat_float(archive, element, keys.trim[t].c_str(), trims[t], 0.0f);
    }
    serialise_child_audio_input_slot(archive, context, element, audio_input);
    serialise_child_audio_output_slot(archive, context, element, audio_output);
}

void c_scene_vehicle_component_seat::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Copies the configured trims into the live ones and so has to follow the reading of the
// configuration. If a tick came first, simulate_tick would copy the other way and replace the
// loaded settings with the old live trims.
void c_scene_vehicle_component_seat::apply_loaded_state()
{
    for (std::uint32_t t = 0; t < trim_count; ++t)
    {
        trims[t] = trim_properties[t].value;
    }
}

bool c_scene_vehicle_component_seat::can_interact() const
{
    return true;
}

bool c_scene_vehicle_component_seat::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_seat::has_animated_parts() const
{
    return true;
}

// Adds two fields to the table the base class fills and returns the table's index. Each
// lua_setfield pops the value pushed before it, so the stack height is unchanged. The index has to
// be an absolute one, because a relative index would shift with each push.
int c_scene_vehicle_component_seat::push_lua_data(lua_State* state, int table_index)
{
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    lua_pushinteger(state, static_cast<lua_Integer>(seated_id));
    lua_setfield(state, table, "seated_id");
    lua_pushinteger(state, static_cast<lua_Integer>(seated_peer_id));
    lua_setfield(state, table, "seated_peer_id");
    return table;
}

void c_scene_vehicle_component_seat::simulate_tick(c_vehicle_tick_context& context)
{
    // Trims changed at run time show in the panel and are saved as configuration.
    for (std::uint32_t t = 0; t < trim_count; ++t)
    {
        // Done before the damage test, so trim changes reach the settings of a damaged seat too.
        // The comparison avoids rebuilding a property that hasn't changed.
        if (trim_properties[t].value != trims[t])
        {
            trim_properties[t].construct_from_value(trims[t]);
        }
    }
    // A damaged seat keeps its last output values; they are not reset to 0.
    if (damage > 0)
    {
        return;
    }
    update_outputs();
    if (hat == 0)
    {
        return;
    }
    update_headset(context);
}

// Steps every control once and writes the same results to the single ports and to the composite.
// Axes fill composite channels from 0 and the look values use 8 and 9, so axis_count can't exceed
// 8 without an overlap. Hotkeys use on/off channels from 0, with 30 for the trigger and 31 for
// seated, which likewise limits composite_hotkey_count to 30.
void c_scene_vehicle_component_seat::update_outputs()
{
    c_vehicle_logic_data_composite& composite = composite_output.value;
    for (std::uint32_t i = 0; i < axis_count; ++i)
    {
        // Only the first trim_count axes have their own sensitivity and trim; the rest use the
        // default and no trim.
        const float s = i < trim_count ? axis_sensitivity[i] : default_sensitivity;
        const float u = axis_inputs[i];
        const float v = axis_values[i];
        float next = 0.0f;
        // A sticky axis adds to its value and stays there when the input returns to 0. With
        // sensitivity 0.5 and input 1 it goes 0, 0.25, 0.5 and on up to 1.
        if (axis_modes[i] == control_mode_sticky)
        {
            next = v + s * s * u;
        }
        else if (analog_input != 0)
        {
            next = u;
        }
        else
        {
            // Closes a fixed part of the gap each tick, so the axis also returns to 0 on release.
            // With sensitivity 0.5 and input 1 it goes 0, 0.25, 0.4375; with sensitivity 1 it
            // follows at once.
            next = v + (u - v) * s * s;
        }
        // An input that is not a number leaves the axis where it was.
        next = std::isfinite(next) ? seat_clamp1(next) : v;
        axis_values[i] = next;
        // The trim shifts only the output, not the stored axis value; otherwise it would build up
        // tick after tick. An axis at 0.8 with a trim of 0.5 outputs 1.
        float output = i < trim_count ? seat_clamp1(next + trims[i]) : next;
        // Reached when the trim is not a number; the axis then goes out untrimmed.
        if (!std::isfinite(output))
        {
            output = next;
        }
        axis_outputs[i].value = output;
        composite.channels[i] = output;
    }

    if (trigger_output.node != nullptr)
    {
        seat_key_step(trigger_mode, trigger_input, trigger_input_previous, trigger_output.value);
        composite.set_bool(30, trigger_output.value);
    }
    // Stored even when the trigger port is unbound, and only after the step, which needs the old
    // value to detect a new press.
    trigger_input_previous = trigger_input;

    for (std::uint32_t k = 0; k < hotkey_count; ++k)
    {
        c_vehicle_logic_slot_output_bool& port = hotkey_outputs[k];
        if (port.node != nullptr)
        {
            seat_key_step(hotkey_modes[k], hotkey_inputs[k], hotkey_inputs_previous[k], port.value);
            // Hotkeys beyond this count still drive their own port but have no place in the
            // composite.
            if (k < composite_hotkey_count)
            {
                composite.set_bool(k, port.value);
            }
        }
        hotkey_inputs_previous[k] = hotkey_inputs[k];
    }

    float look_x = 0.0f;
    float look_y = 0.0f;
    if (occupant != nullptr)
    {
        look_x = std::isfinite(look_inputs[0]) ? look_inputs[0] : 0.0f;
        look_y = std::isfinite(look_inputs[1]) ? look_inputs[1] : 0.0f;
    }
    else
    {
        // Clearing the stored inputs keeps the next occupant from starting with the last one's
        // look direction.
        look_inputs = {};
    }
    look_x_output.value = look_x;
    composite.channels[8] = look_x;
    look_y_output.value = look_y;
    composite.channels[9] = look_y;

    if (seated_output.node != nullptr)
    {
        seated_output.value = is_occupied();
    }
    composite.set_bool(31, seated_output.value);
}

// Voxels are a quarter unit wide, and body space is centred on the centre of mass: voxel (8, 4, 0)
// with a centre of (0.5, 0, 0) gives (1.5, 1, 0). Without a body the result is this local offset,
// not a world position.
vx_vec3d c_scene_vehicle_component_seat::world_position(const c_vehicle_tick_context& context) const
{
    const vx_vec3 local(static_cast<float>(voxel_position.x) * 0.25f - context.centre_of_mass.x,
                        static_cast<float>(voxel_position.y) * 0.25f - context.centre_of_mass.y,
                        static_cast<float>(voxel_position.z) * 0.25f - context.centre_of_mass.z);
    if (context.body_object == nullptr)
    {
        return {local.x, local.y, local.z};
    }
    return context.body_object->get_transform().transform_point(vx_vec3d(local.x, local.y, local.z));
}

// Sends the occupant's recorded sound to the audio output and the audio input to a listener at the
// seat. The source and the listener are obtained from the world on first need and then kept; while
// either is null, each tick tries again.
void c_scene_vehicle_component_seat::update_headset(const c_vehicle_tick_context& context)
{
    if (headset_source == nullptr && context.world_layers != nullptr)
    {
        headset_source = context.world_layers->obtain_headset_source();
    }
    const vx_vec3d position = world_position(context);
    c_vehicle_logic_data_audio& out = audio_output.value;
    // The audio word carries a volume as the bits of a float. The output always states 1; the
    // listener part below decodes its input the same way.
    out.word = std::bit_cast<std::uint32_t>(1.0f);
    const bool seated = occupant != nullptr;
    if (headset_source != nullptr)
    {
        if (seated)
        {
            headset_source->position = position;
            // The ring in order, oldest first; the array is reallocated only when its count changes.
            const std::uint32_t count = vehicle_headset_source::ring_size;
            if (out.sample_count() != count)
            {
                out.resize(count);
            }
            for (std::uint32_t i = 0; i < count; ++i)
            {
                // ring_start marks the oldest sample, and the modulo wraps past the end. With 4
                // samples and a start of 2 the order would be 2, 3, 0, 1.
                out.samples()[i] = headset_source->samples[(headset_source->ring_start + i) % count];
            }
            // The three doubles travel as raw bits, so the receiver has to convert them back with
            // a bit cast, not a numeric conversion.
            out.wide = {std::bit_cast<std::uint64_t>(position.x), std::bit_cast<std::uint64_t>(position.y),
                        std::bit_cast<std::uint64_t>(position.z)};
            headset_source->key = seated_peer_id;
        }
        else
        {
            if (out.sample_count() != 0)
            {
                // An empty seat sends no samples, so the last words of a former occupant don't
                // stay on the output.
                out.resize(0);
            }
            // Gives up the former occupant's key, so the source no longer carries a peer that has
            // left the seat.
            headset_source->key = headset_unused_key;
        }
        headset_source->active = seated;
    }

    if (headset_listener == nullptr && context.world_layers != nullptr)
    {
        headset_listener = context.world_layers->obtain_headset_listener();
    }
    if (headset_listener == nullptr)
    {
        return;
    }
    vehicle_headset_listener& listener = *headset_listener;
    listener.key = seated_peer_id;
    // Cleared on every tick, so a listener on an empty seat holds no old sound.
    listener.samples.clear();
    listener.range = definition != nullptr ? definition->radar_range : 0.0f;
    const float volume = std::bit_cast<float>(audio_input.value.word);
    listener.volume = std::isfinite(volume) ? volume : 0.0f;
    if (seated)
    {
        listener.position = position;
        // The incoming count depends on whatever is wired to the input, so it is capped at one
        // ring's worth.
        const std::uint32_t count =
            std::min<std::uint32_t>(audio_input.value.sample_count(), vehicle_headset_source::ring_size);
        listener.samples.assign(audio_input.value.samples(), audio_input.value.samples() + count);
    }
    else
    {
        // Replaces the key set above; the position is moved well away from the seat as well.
        listener.key = headset_unused_key;
        listener.position = vx_vec3d(0.0, -100.0, 0.0);
    }
}

// Indices count from 0 while the shown numbers count from 1, so index 4 reads "Axis 5". The first
// four names contain key hints and go through expand; an index past the last axis gives an empty
// string.
vx_string c_scene_vehicle_component_seat::get_axis_name(std::uint32_t index, const key_hint_expander& expand)
{
    if (index < seat_axis_names.size())
    {
        return expand(seat_axis_names[index]);
    }
    if (index < axis_count)
    {
        return vx_string(("Axis " + std::to_string(index + 1)).c_str());
    }
    return vx_string();
}

// Index 0 gives "Hotkey 1 [$[action_hotkey_1]]" before expansion. There is no range check here,
// unlike in get_hotkey_label_line, so the caller must pass a valid index.
vx_string c_scene_vehicle_component_seat::get_hotkey_name(std::uint32_t index,
                                                          const key_hint_expander& expand)
{
    const std::string n = std::to_string(index + 1);
    return expand("Hotkey " + n + " [$[action_hotkey_" + n + "]]");
}

vx_string c_scene_vehicle_component_seat::get_axis_label_line(std::uint32_t index, bool plain,
                                                              const key_hint_expander& expand) const
{
    // The range test has to come first, since it guards the array access beside it. An axis
    // without a label yields no line.
    if (index >= axis_count || axis_labels[index].view().empty())
    {
        return vx_string();
    }
    if (index < seat_axis_prefixes.size() && !plain)
    {
        return seat_join(expand(seat_axis_prefixes[index]), axis_labels[index]);
    }
    // Used for plain text and for axes that have no key hint; index 2 gives "[axis 3]  " followed
    // by the label.
    return seat_join(vx_string(("[axis " + std::to_string(index + 1) + "]  ").c_str()), axis_labels[index]);
}

vx_string c_scene_vehicle_component_seat::get_trigger_label_line(bool plain,
                                                                 const key_hint_expander& expand) const
{
    if (trigger_label.view().empty())
    {
        return vx_string();
    }
    return seat_join(plain ? vx_string("[Trigger] ") : expand("[$[action_trigger]] "), trigger_label);
}

vx_string c_scene_vehicle_component_seat::get_hotkey_label_line(std::uint32_t index, bool plain,
                                                                const key_hint_expander& expand) const
{
    if (index >= hotkey_count || hotkey_labels[index].view().empty())
    {
        return vx_string();
    }
    const std::string n = std::to_string(index + 1);
    // Only the first six hotkeys have a key hint; index 6 falls through to "[Button 7] ".
    if (index < 6 && !plain)
    {
        return seat_join(expand("[$[action_hotkey_" + n + "]] "), hotkey_labels[index]);
    }
    return seat_join(vx_string(("[Button " + n + "] ").c_str()), hotkey_labels[index]);
}

// Builds the box a hanging seat swings with and hinges it to the vehicle body at the voxel's
// centre. Other poses need no physics of their own. An existing box is kept, so release_physics
// has to run first if the seat is to be rebuilt for another body or scene.
void c_scene_vehicle_component_seat::create_physics(vx_physics_scene& scene,
                                                    vx_physics_scene_object* body_object,
                                                    const vx_vec3& body_centre)
{
    if (definition == nullptr || definition->seat_pose != hanging_seat_pose || body_object == nullptr ||
        swing_body != nullptr)
    {
        return;
    }
    const vx_vec3 up(static_cast<float>(orientation.at(0, 1)), static_cast<float>(orientation.at(1, 1)),
                     static_cast<float>(orientation.at(2, 1)));
    const vx_vec3 voxel_centre(static_cast<float>(voxel_position.x) * 0.25f - body_centre.x,
                               static_cast<float>(voxel_position.y) * 0.25f - body_centre.y,
                               static_cast<float>(voxel_position.z) * 0.25f - body_centre.z);
    // The box centre lies 0.375 from the voxel centre along the seat's up direction. The hinge
    // frame in the box is set at -0.375 on the same axis, so both hinge frames meet at the voxel
    // centre and the joint starts without strain. The two numbers must change together.
    const vx_vec3 centre = voxel_centre + up * 0.375f;
    vx_mat4d frame;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            frame.at(row, column) = static_cast<double>(orientation.at(row, column));
        }
    }
    vx_mat4d local = frame;
    local.set_translation(vx_vec3d(centre.x, centre.y, centre.z));
    const vx_mat4d world = body_object->get_transform() * local;
    // Without authority the box gets a collision group and mask of its own, and the last flag of
    // create_box is turned on.
    const std::int32_t group = is_authority ? 0 : 128;
    const std::int32_t mask = is_authority ? 0 : 160;
    vx_physics_scene_object_box* box = scene.create_box(world.translation(), vx_vec3(0.125f, 0.5f, 0.375f),
                                                        10.0f, group, mask, false, !is_authority);
    if (box == nullptr)
    {
        return;
    }
    // The box and its scene are set together, because serialise and update_physics_transforms need
    // both.
    swing_body = box;
    m_hanging_scene = &scene;
    hanging_user_data = {};
    if (void* body_data = body_object->user_data.load())
    {
        hanging_user_data[0] = reinterpret_cast<std::uintptr_t>(body_data);
    }
    // The box's user data points at this array: entry 0 is the vehicle body's own data and entry 4
    // is this seat. The seat must therefore outlive the box and stay at its address while the box
    // exists.
    hanging_user_data[4] = reinterpret_cast<std::uintptr_t>(this);
    box->user_data.store(hanging_user_data.data());
    // create_box took only the position, so the rotation is set here, before the hinge is made.
    scene.set_transform(box, world);
    scene.set_damping(box, 0.2f, 0.9f);
    vx_mat4d hinge_in_body = frame;
    hinge_in_body.set_translation(vx_vec3d(voxel_centre.x, voxel_centre.y, voxel_centre.z));
    vx_mat4d hinge_in_box;
    hinge_in_box.set_translation(vx_vec3d(0.0, -0.375, 0.0));
    hanging_hinge = scene.create_constraint_hinge(body_object, box, hinge_in_body, hinge_in_box, 0);
}

void c_scene_vehicle_component_seat::release_physics(vx_physics_scene& scene)
{
    // The link back to this seat is cut first, so the array no longer names the seat while the box
    // is being taken down. The hinge then goes before the box it holds.
    hanging_user_data[4] = 0;
    if (hanging_hinge != nullptr)
    {
        scene.destroy_constraint_hinge(hanging_hinge);
        hanging_hinge = nullptr;
    }
    if (swing_body != nullptr)
    {
        scene.destroy_box(static_cast<vx_physics_scene_object_box*>(swing_body));
        swing_body = nullptr;
    }
    m_hanging_scene = nullptr;
}

void c_scene_vehicle_component_seat::update_physics_transforms(const vx_mat4d& transform)
{
    if (swing_body != nullptr && m_hanging_scene != nullptr)
    {
        // The given transform is applied in world space on top of the box's present pose, so it is
        // a movement and not a new pose; an identity leaves the box where it is.
        m_hanging_scene->set_transform(swing_body, transform * swing_body->get_transform());
    }
}

// ---- seat frame, seat point and placement

bool c_scene_vehicle_component_seat::is_swinging() const
{
    // A seat with the hanging pose but no box yet counts as fixed, so the placement methods can
    // read the box's transform whenever this is true.
    return definition != nullptr && definition->seat_pose == hanging_seat_pose && swing_body != nullptr;
}

seat_frame c_scene_vehicle_component_seat::get_seat_frame() const
{
    seat_frame frame;
    if (definition != nullptr)
    {
        // The definition's build has checked the axes already.
        frame.offset = definition->seat_offset;
        frame.up = definition->seat_up;
        frame.front = definition->seat_front;
        if (is_swinging())
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                // Each set bit flips that component in all three vectors. Flags 0b001 turn an
                // offset of (0.2, 0.5, 0) into (-0.2, 0.5, 0).
                if ((definition->mirror_flags & (1u << axis)) != 0)
                {
                    frame.offset[axis] = -frame.offset[axis];
                    frame.up[axis] = -frame.up[axis];
                    frame.front[axis] = -frame.front[axis];
                }
            }
        }
    }
    // Derived after the flips, so the axes stay right-handed even for a mirrored seat; flipping a
    // finished matrix could turn it into a reflection, which is no rotation.
    frame.axes.set_column(0, vx_vec3_cross(frame.up, frame.front));
    frame.axes.set_column(1, frame.up);
    frame.axes.set_column(2, frame.front);
    return frame;
}

vx_vec3 c_scene_vehicle_component_seat::seat_point() const
{
    const seat_frame frame = get_seat_frame();
    return frame.offset + frame.up * seat_point_lift;
}

// The plain case: the seat's own point and no extra turn.
seat_placement c_scene_vehicle_component_seat::seat_placement_in(const vx_mat4d& body_transform,
                                                                 const vx_vec3& centre) const
{
    return seat_placement_in(body_transform, centre, seat_point(), vx_mat3());
}

seat_placement c_scene_vehicle_component_seat::seat_placement_in(const vx_mat4d& body_transform,
                                                                 const vx_vec3& centre, const vx_vec3& point,
                                                                 const vx_mat3& turn) const
{
    const seat_frame frame = get_seat_frame();
    // The turn is multiplied on the right, so it acts in the seat's own axes rather than the
    // body's.
    const vx_mat3 axes = frame.axes * turn;
    seat_placement out;
    if (is_swinging())
    {
        // The box has a world transform of its own, so the body transform and centre passed in are
        // not used. The constraint values are in the box's space here, and in the vehicle body's
        // space in the fixed case below. A caller that attaches a constraint has to pick the
        // matching body.
        const vx_mat4d& swing = swing_body->get_transform();
        out.rotation = swing.to_mat3() * axes;
        out.position = swing.transform_point(vx_vec3d_from_vec3(point));
        out.constraint_rotation = axes;
        out.constraint_origin = point;
        return out;
    }
    const vx_mat3 c = orientation.to_mat3();
    const vx_vec3 voxel(static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f);
    // Position in body space. With no rotation, voxel (4, 8, 0), centre (0, 0.5, 0) and point (0,
    // 0.5, 0) give (1, 2, 0).
    const vx_vec3 q = c * point + (voxel - centre);
    out.rotation = body_transform.to_mat3() * c * axes;
    out.position = body_transform.transform_point(vx_vec3d_from_vec3(q));
    out.constraint_rotation = c * axes;
    out.constraint_origin = q;
    return out;
}

bool c_scene_vehicle_component_seat::get_seat_placement(seat_placement& out) const
{
    return get_seat_placement(out, seat_point(), vx_mat3());
}

// Places the seat using the live physics body and reports whether the result can be used. On an
// early false, out is untouched; on the last one it holds a position that is not finite. Callers
// should read it only after true.
bool c_scene_vehicle_component_seat::get_seat_placement(seat_placement& out, const vx_vec3& point,
                                                        const vx_mat3& turn) const
{
    if (definition == nullptr || body == nullptr || body->physics_object == nullptr)
        return false;
    const vx_mat4d& transform = body->physics_object->get_transform();
    if (!transform_is_finite(transform))
        return false;
    out = seat_placement_in(transform, body->centre_of_mass, point, turn);
    const vx_vec3d& p = out.position;
    // The earlier test covers just the vehicle body; this one also catches a bad point, centre or
    // swinging box.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
