/*
 * Runs a programmable chip whose size, surfaces, ports and logic blocks come from its own `design`
 * instead of a fixed definition. Loading a design or setting a definition goes through
 * `refresh_from_design`; `register_ports` then turns the design's logic nodes into owned port
 * objects, lists them for the vehicle and ties the bridge blocks to them. On a logic tick, values
 * go from the input ports through the bridges into the block graph and back out to the output
 * ports, where numbers are made finite. Scripts have a separate life, opened by `bind_named_parts`
 * and closed by `unbind_named_parts`. Damage can blank the outputs in a repeating pattern or
 * altogether.
 */
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"

#include "engine/core/math/finite_or.h"
#include "engine/platform/threads.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

namespace
{

// Bits tested in the `flags` of `serialise`: bit 0 lets a read clamp and refresh the design, bit 2
// adds the port values and the damage counter.
constexpr std::uint32_t flag_design = 1u;
constexpr std::uint32_t flag_state = 4u;
// At exactly this damage level the chip cuts in and out; above it the chip stays off, and at 0 it
// runs undisturbed.
constexpr std::uint32_t damage_intermittent = 1;

// Block types the two flags look for.
constexpr std::uint32_t block_slider = 19;
constexpr std::uint32_t block_selector = 20;
constexpr std::uint32_t block_toggle = 33;
constexpr std::uint32_t block_number = 34;
constexpr std::uint32_t block_text = 58;
// `format_value` downcasts blocks by these three numbers, so each has to stay paired with the
// class it is cast to there.
constexpr std::uint32_t block_output_number = 43;
constexpr std::uint32_t block_output_bool = 44;
constexpr std::uint32_t block_lua_script = 56;

// Piece meshes of the definition, in the mesh set's order.
constexpr std::size_t piece_corner = 0;
constexpr std::size_t piece_edge = 1;
constexpr std::size_t piece_top_edge = 2;
constexpr std::size_t piece_top_corner = 3;
constexpr std::size_t piece_top = 4;

// Adds raw pointers while ownership stays with `ports`. The list therefore has to be cleared and
// refilled whenever the ports are deleted, as `register_ports` does.
template <typename Port>
void append_ports(vx_ring_array<c_vehicle_logic_slot*>& list,
                  c_scene_vehicle_component_microprocessor::port_list<Port>& ports)
{
    for (vx_owned_ptr<Port>& port : ports)
    {
        list.push_back(port.get());
    }
}

template <typename Port>
void add_port(c_scene_vehicle_component_microprocessor::port_list<Port>& ports, c_definition_logic_node& node)
{
    vx_owned_ptr<Port> port = vx_make_owned<Port>();
    // The port keeps a pointer into `design.logic_nodes`, so the ports need building again if that
    // array is refilled or its entries move.
    port->node = &node;
    ports.push_back(std::move(port));
}

// Every number the chip puts out made finite (finite_clamped); how many were changed.
std::uint32_t make_outputs_finite(c_scene_vehicle_component_microprocessor& chip)
{
    std::uint32_t changed = 0;
    const auto fix = [&changed](float& value)
    {
        const float fixed = finite_clamped(value);
        // NaN never equals itself: it counts too.
        if (!(fixed == value))
        {
            value = fixed;
            ++changed;
        }
    };
    // Works on the port values themselves, after the bridges have written them. One NaN number
    // output and two infinite channels in a composite output give a count of 3.
    for (const vx_owned_ptr<c_vehicle_logic_slot_output_f32>& port : chip.number_outputs)
    {
        fix(port->value);
    }
    for (const vx_owned_ptr<c_vehicle_logic_slot_output_composite>& port : chip.composite_outputs)
    {
        for (float& channel : port->value.channels)
        {
            fix(channel);
        }
    }
    return changed;
}

template <typename Port>
void clear_port_values_of(c_scene_vehicle_component_microprocessor::port_list<Port>& ports)
{
    for (vx_owned_ptr<Port>& port : ports)
    {
        port->reset_value();
    }
}

// Names each value by its place in the port list: with the format "ib%u" the third on/off input is
// "ib2". The ports must already exist when state is read, because the loop covers just the ports
// present, and their order must match the one used for writing.
template <typename Port>
void serialise_port_values(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* element,
                           const char* format,
                           c_scene_vehicle_component_microprocessor::port_list<Port>& ports)
{
    char name[24];
    for (std::uint32_t i = 0; i < ports.size(); ++i)
    {
        std::snprintf(name, sizeof name, format, i);
        serialise_child_logic_slot(archive, context, element, name, *ports.at(i));
    }
}

// The index count of one piece mesh, or 0 without a definition or while that mesh is not loaded,
// so a missing piece adds nothing to the total.
std::uint32_t piece_value(const c_component_definition* definition, std::size_t piece)
{
    if (definition == nullptr)
    {
        return 0;
    }
    const c_component_mesh& mesh = definition->microprocessor_meshes[piece];
    return mesh.loaded ? mesh.indices.size() : 0;
}

// Gives -1 when the definition mirrors the axis of `bit`, else 1. The callers use bit 0 for x and
// bit 2 for z.
std::int32_t side_sign(const c_component_definition* definition, std::uint32_t bit)
{
    return definition != nullptr && (definition->mirror_flags & (1u << bit)) != 0 ? -1 : 1;
}

} // namespace

// Derives a start value from 0 to 29 from the position alone, so a chip at the same place gets the
// same damage rhythm each time. Position (1, 2, 3) gives 7 + 22 + 39 + 31744 = 31812, and 31812 %
// 30 = 12. Negative coordinates wrap in unsigned arithmetic, which is well defined and keeps the
// result in range.
std::uint32_t microprocessor_damage_phase(const vx_vec3i& position)
{
    const std::uint32_t sum = 7u * static_cast<std::uint32_t>(position.x) +
                              11u * static_cast<std::uint32_t>(position.y) +
                              13u * static_cast<std::uint32_t>(position.z) + 31744u;
    return sum % 30u;
}

c_scene_vehicle_component_microprocessor::c_scene_vehicle_component_microprocessor()
{
    keeps_record_keys = false;
    refresh_from_design();
}

c_scene_vehicle_component_microprocessor::~c_scene_vehicle_component_microprocessor()
{
    // Scripts live only between bind_named_parts and unbind_named_parts, on the tick thread: a chip
    // destroyed on a worker never had one.
    assert(!scripts_bound || platform::current_thread_id() == m_scripts_thread);
    // Closes the scripts of a chip destroyed without a prior `unbind_named_parts`; after that call
    // the flag is false and nothing is closed twice.
    if (scripts_bound)
    {
        design.root.close_scripts();
    }
}

e_vehicle_component_type c_scene_vehicle_component_microprocessor::get_type() const
{
    return e_vehicle_component_type::microprocessor;
}

// The base call goes first because `refresh_from_design` reads the mirror flags through
// `definition`.
void c_scene_vehicle_component_microprocessor::set_definition(c_component_definition* new_definition)
{
    c_scene_vehicle_component_extended_base::set_definition(new_definition);
    refresh_from_design();
}

void c_scene_vehicle_component_microprocessor::bind_ports()
{
    // Needs `voxel_position` to be final: the phase is computed here once and not followed up if
    // the position changes later.
    damage_phase = microprocessor_damage_phase(voxel_position);
}

// Adds up the index counts of the pieces that make up a chip of this size. A 2 x 3 design counts 4
// corners, 2 * 5 - 4 = 6 edges and 1 * 2 = 2 top pieces, with the corner and edge counts covering
// both their lower and top meshes.
std::uint32_t c_scene_vehicle_component_microprocessor::get_definition_value(bool alternative) const
{
    (void)alternative;
    // The lower bound of 1 keeps the unsigned sums below from wrapping: a side of 0 would turn `w
    // - 1` into a huge number.
    const auto w = static_cast<std::uint32_t>(std::clamp(design.width, 1, microprocessor_max_side));
    const auto l = static_cast<std::uint32_t>(std::clamp(design.length, 1, microprocessor_max_side));
    return 4 * (piece_value(definition, piece_corner) + piece_value(definition, piece_top_corner)) +
           (2 * (w + l) - 4) *
               (piece_value(definition, piece_edge) + piece_value(definition, piece_top_edge)) +
           (w - 1) * (l - 1) * piece_value(definition, piece_top);
}

// Returns the first entry at `position`, or null. The pointer leads into `design.logic_nodes` and
// lasts no longer than that entry.
c_definition_logic_node* c_scene_vehicle_component_microprocessor::find_port_entry(const vx_vec3i& position)
{
    for (c_definition_logic_node& node : design.logic_nodes)
    {
        if (node.position == position)
        {
            return &node;
        }
    }
    return nullptr;
}

// `index` counts matching entries, not array places: index 1 with mode input and type number finds
// the second number input, however many other nodes lie between. Null when there are not that many
// matches.
c_definition_logic_node*
c_scene_vehicle_component_microprocessor::find_port_entry_by_key(std::uint32_t index, e_logic_node_mode mode,
                                                                 e_logic_node_type type)
{
    // Power, fluid and electric nodes are matched by type alone, so for them `mode` is ignored and
    // entries of different modes share one count.
    const bool compare_mode = type != e_logic_node_type::power && type != e_logic_node_type::fluid &&
                              type != e_logic_node_type::electric;
    std::uint32_t seen = 0;
    for (c_definition_logic_node& node : design.logic_nodes)
    {
        if (node.type != type || (compare_mode && node.mode != mode))
        {
            continue;
        }
        if (seen == index)
        {
            return &node;
        }
        ++seen;
    }
    return nullptr;
}

// The design is handled before the base record and the port values. Video and audio ports have no
// saved value; the other three kinds are written for inputs and outputs alike.
void c_scene_vehicle_component_microprocessor::serialise(std::uint32_t flags, vx_archive& archive,
                                                         vx_xml_node* element)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    archive.serialise_child(
        element, "microprocessor_definition",
        [&](vx_xml_node* child) { (void)design.serialise(context, archive, child); }, true);
    if (!archive.is_writing() && (flags & flag_design) != 0)
    {
        // Sizes come from files as u32; the chip is at most 32 cells a side.
        const auto clamp_side = [this](std::int32_t& side)
        {
            // The unsigned comparison catches negative sides too: -1 becomes 4294967295 and is cut
            // to the maximum. A side of 0 passes unchanged.
            if (static_cast<std::uint32_t>(side) > static_cast<std::uint32_t>(microprocessor_max_side))
            {
                side = microprocessor_max_side;
                size_clamped = true;
            }
        };
        clamp_side(design.width);
        clamp_side(design.length);
        // Comes after the clamping so that the geometry is rebuilt from the limited sides.
        refresh_from_design();
    }
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & flag_state) == 0)
    {
        return;
    }
    serialise_port_values(archive, context, element, "ib%u", on_off_inputs);
    serialise_port_values(archive, context, element, "ob%u", on_off_outputs);
    serialise_port_values(archive, context, element, "if%u", number_inputs);
    serialise_port_values(archive, context, element, "of%u", number_outputs);
    serialise_port_values(archive, context, element, "ic%u", composite_inputs);
    serialise_port_values(archive, context, element, "oc%u", composite_outputs);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
}

// Returns a place in the chosen design list, or -1 when nothing matches. The 64-bit result holds
// every 32-bit index and still leaves -1 free as the "none" value. `direction` is first converted
// to the chip's local code, and surfaces that are not axis faces are passed over.
std::int64_t c_scene_vehicle_component_microprocessor::find_design_surface(bool buoyancy,
                                                                           const vx_vec3i& position,
                                                                           std::int32_t direction) const
{
    const std::int32_t face = local_direction_code(direction);
    const auto& list = buoyancy ? design.buoyancy_surfaces : design.surfaces;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        const c_definition_surface& surface = *list.at(i);
        if (surface_shape_is_axis_face(surface) && surface.orientation == face &&
            surface.position == position)
        {
            return i;
        }
    }
    return -1;
}

c_definition_surface* c_scene_vehicle_component_microprocessor::find_surface(const vx_vec3i& position,
                                                                             std::int32_t direction)
{
    const std::int64_t index = find_design_surface(false, position, direction);
    return index < 0 ? nullptr : design.surfaces.at(static_cast<std::uint32_t>(index)).get();
}

bool c_scene_vehicle_component_microprocessor::has_buoyancy_surface(const vx_vec3i& position,
                                                                    std::int32_t direction)
{
    return find_design_surface(true, position, direction) >= 0;
}

// `index` is written only on success; on false the caller's value is left as it was.
bool c_scene_vehicle_component_microprocessor::find_surface_index(const vx_vec3i& position,
                                                                  std::int32_t direction,
                                                                  std::uint32_t& index)
{
    const std::int64_t found = find_design_surface(false, position, direction);
    if (found < 0)
    {
        return false;
    }
    index = static_cast<std::uint32_t>(found);
    return true;
}

std::uint32_t c_scene_vehicle_component_microprocessor::get_surface_count() const
{
    return design.surfaces.size();
}

// The chip's own cell is (0, 0, 0) and forms one corner; mirroring makes the chip extend the other
// way along that axis. With width 4, length 3 and x mirrored, x is -3 and z is 2, so the minimum
// is (-3, 0, 0) and `get_voxel_max` gives (0, 0, 2).
vx_vec3i c_scene_vehicle_component_microprocessor::get_voxel_min() const
{
    const std::int32_t x = side_sign(definition, 0) * (design.width - 1);
    const std::int32_t z = side_sign(definition, 2) * (design.length - 1);
    return {std::min(0, x), 0, std::min(0, z)};
}

vx_vec3i c_scene_vehicle_component_microprocessor::get_voxel_max() const
{
    const std::int32_t x = side_sign(definition, 0) * (design.width - 1);
    const std::int32_t z = side_sign(definition, 2) * (design.length - 1);
    return {std::max(0, x), 0, std::max(0, z)};
}

float c_scene_vehicle_component_microprocessor::get_mass() const
{
    return design_mass();
}

vx_string c_scene_vehicle_component_microprocessor::get_display_name() const
{
    return design.name;
}

vx_string c_scene_vehicle_component_microprocessor::get_display_name_copy() const
{
    return design.name;
}

// Stores the key that `bind_named_parts` hands to the scripts, so it has to arrive before the
// scripts are loaded to have an effect on them.
void c_scene_vehicle_component_microprocessor::component_build_hook(std::uint32_t key)
{
    script_key = key;
}

void c_scene_vehicle_component_microprocessor::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Tells whether the chip works this tick and, at the intermittent level alone, moves the counter
// on. It must be called once per logic tick, since an extra call would shorten the pattern.
bool c_scene_vehicle_component_microprocessor::advance_damage_cycle()
{
    if (damage == 0)
    {
        return true;
    }
    if (damage > damage_intermittent)
    {
        return false;
    }
    const std::uint32_t c = damage_phase;
    const std::uint32_t d = damage_counter + 1;
    // With phase 12 the limit is 12 + 5 * 2 + 10 = 32. The chip runs while d is 1 to 17 and is off
    // from 18 to 33; at 33 the counter returns to 0, so the pattern repeats every 33 calls. With
    // phase 0 it is 5 on and 6 off.
    damage_counter = d > c + 5 * (c % 5) + 10 ? 0 : d;
    return d <= c + 5;
}

// Resets output ports alone; input ports keep what they last received.
void c_scene_vehicle_component_microprocessor::clear_outputs()
{
    clear_port_values_of(on_off_outputs);
    clear_port_values_of(number_outputs);
    clear_port_values_of(composite_outputs);
    clear_port_values_of(video_outputs);
    clear_port_values_of(audio_outputs);
}

// One full step of the chip, and the order matters: inputs are pulled before the graph is
// evaluated, and results are pushed after it. While damage holds the chip off, the graph is not
// evaluated at all, so this function leaves its blocks as they were and just blanks the outputs.
void c_scene_vehicle_component_microprocessor::run_tick(microprocessor_tick_args& args)
{
    if (!advance_damage_cycle())
    {
        clear_outputs();
        return;
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : design.root.bridges)
    {
        bridge->inputs.at(0)->pull_from_port();
    }
    design.root.evaluate(args);
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : design.root.bridges)
    {
        bridge->outputs.at(0)->push_to_port();
    }
    // Runs after the push because it corrects the ports, not the blocks. The correction is made
    // even without script services; just the warning needs them.
    const std::uint32_t changed = make_outputs_finite(*this);
    if (changed != 0 && args.script_services != nullptr)
    {
        args.script_services->report("microcontroller_non_finite",
                                     "[WARNING] Vehicle " + std::to_string(args.vehicle_id) +
                                         " microcontroller \"" + std::string(design.name.view()) +
                                         "\": " + std::to_string(changed) +
                                         " output value(s) not finite; NaN reads 0, infinities the largest "
                                         "number");
    }
}

void c_scene_vehicle_component_microprocessor::simulate_tick(c_vehicle_tick_context& context)
{
    // Spreads chips over the ticks: with interval 3 and phase 1 the chip runs at logic ticks 2, 5,
    // 8 and so on, and its outputs are not touched in between. An interval of 0 or 1 runs it every
    // tick, and testing that first also keeps the remainder from dividing by 0.
    if (context.logic_interval > 1 && (context.logic_tick + logic_phase) % context.logic_interval != 0)
    {
        return;
    }
    microprocessor_tick_args args;
    args.script_services = context.script_services;
    args.vehicle_id = context.vehicle_id;
    args.component_voxel = get_voxel_min();
    run_tick(args);
}

// Deletes the old ports and makes new ones in the order of `design.logic_nodes`, which fixes the
// numbering used by the saved port keys. Port values are not carried over. `slot_lists` and the
// bridges still point at the deleted ports until `register_ports` has finished, so call it through
// there.
void c_scene_vehicle_component_microprocessor::build_ports()
{
    on_off_inputs.delete_all();
    on_off_outputs.delete_all();
    number_inputs.delete_all();
    number_outputs.delete_all();
    composite_inputs.delete_all();
    composite_outputs.delete_all();
    video_inputs.delete_all();
    video_outputs.delete_all();
    audio_inputs.delete_all();
    audio_outputs.delete_all();
    for (c_definition_logic_node& node : design.logic_nodes)
    {
        // Nodes with some other mode get no port.
        if (node.mode != e_logic_node_mode::input && node.mode != e_logic_node_mode::output)
        {
            continue;
        }
        const bool input = node.mode == e_logic_node_mode::input;
        switch (node.type)
        {
        case e_logic_node_type::on_off:
            input ? add_port(on_off_inputs, node) : add_port(on_off_outputs, node);
            break;
        case e_logic_node_type::number:
            input ? add_port(number_inputs, node) : add_port(number_outputs, node);
            break;
        case e_logic_node_type::composite:
            input ? add_port(composite_inputs, node) : add_port(composite_outputs, node);
            break;
        case e_logic_node_type::video:
            input ? add_port(video_inputs, node) : add_port(video_outputs, node);
            break;
        case e_logic_node_type::audio:
            input ? add_port(audio_inputs, node) : add_port(audio_outputs, node);
            break;
        // The remaining types, power, fluid and electric among them, have no port object here.
        default:
            break;
        }
    }
}

// Must run again whenever the ports are to follow a changed design. The lists are cleared right
// after the rebuild because they hold raw pointers to the deleted ports, and the bridges come last
// because they look their ports up in the refilled `slot_lists.logic`.
void c_scene_vehicle_component_microprocessor::register_ports()
{
    build_ports();
    slot_lists.clear();
    append_ports(slot_lists.logic, on_off_inputs);
    append_ports(slot_lists.logic, on_off_outputs);
    append_ports(slot_lists.logic, number_inputs);
    append_ports(slot_lists.logic, number_outputs);
    append_ports(slot_lists.logic, composite_inputs);
    append_ports(slot_lists.logic, composite_outputs);
    append_ports(slot_lists.logic, video_inputs);
    append_ports(slot_lists.logic, video_outputs);
    append_ports(slot_lists.logic, audio_inputs);
    append_ports(slot_lists.logic, audio_outputs);
    bind_bridges();
}

void c_scene_vehicle_component_microprocessor::bind_bridges()
{
    // Every pin lets go of the ports just deleted; only valid nodes bind again.
    const microprocessor_port_list none;
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : design.root.bridges)
    {
        std::uint32_t zero = 0;
        bridge->inputs.at(0)->bind_port(none, zero);
        zero = 0;
        bridge->outputs.at(0)->bind_port(none, zero);
    }
    // One counter per node type, kept apart for inputs and outputs, so that nodes of one type and
    // direction are matched with ports in sequence.
    std::array<std::uint32_t, 8> input_counters{};
    std::array<std::uint32_t, 8> output_counters{};
    for (const vx_owned_ptr<c_microprocessor_node>& node : design.nodes)
    {
        const auto kind = static_cast<std::uint32_t>(node->type);
        // A node without a bridge, with a type number of 8 or more, or judged invalid by the
        // design is skipped. The type test also guards the counter arrays, and a bridge whose node
        // is skipped stays unbound from the loop above.
        if (node->bridge == nullptr || kind >= input_counters.size() || !design.node_is_valid(*node))
        {
            continue;
        }
        // An input node feeds the graph, so its bridge's input pin reads from the port; for other
        // nodes the bridge's output pin writes to it.
        if (node->mode == e_logic_node_mode::input)
        {
            node->bridge->inputs.at(0)->bind_port(slot_lists.logic, input_counters[kind]);
        }
        else
        {
            node->bridge->outputs.at(0)->bind_port(slot_lists.logic, output_counters[kind]);
        }
    }
}

void c_scene_vehicle_component_microprocessor::reset_runtime()
{
    design.root.reset_blocks();
}

bool c_scene_vehicle_component_microprocessor::shows_interaction_hint() const
{
    return has_display_outputs;
}

// Builds the text from the chip's name, a line break and one line per shown output block or
// failing script, in block order. A number block labelled Speed with value 12.5 and no error gives
// "<0>Speed: <2>12.5000"; with its error signal on, "<3>" replaces "<2>".
vx_string c_scene_vehicle_component_microprocessor::format_value(float argument, std::int32_t detail,
                                                                 const vehicle_game_settings& settings) const
{
    (void)argument;
    (void)detail;
    (void)settings;
    std::string text(design.name.c_str());
    text += "\n";
    // The name already ends with a line break, so the first added line must not put another in
    // front.
    bool first = true;
    const auto add_line = [&](const std::string& line)
    {
        if (!first)
        {
            text += "\n";
        }
        first = false;
        text += line;
    };
    for (const vx_owned_ptr<c_microprocessor_component_base>& block : design.root.components)
    {
        switch (block->get_type())
        {
        case block_output_bool:
        {
            const auto& shown = static_cast<const c_microprocessor_component_property_output_bool&>(*block);
            if (shown.is_shown())
            {
                const bool on = shown.in_signal.value;
                add_line(std::string("<0>") + shown.label.c_str() + ": " +
                         (on ? std::string("<2>") + shown.on_label.c_str()
                             : std::string("<3>") + shown.off_label.c_str()));
            }
            break;
        }
        case block_output_number:
        {
            const auto& shown = static_cast<const c_microprocessor_component_property_output_number&>(*block);
            if (shown.is_shown())
            {
                // The longest finite float needs a sign, 39 digits, the point and 4 decimals, 45
                // characters in all, which fits.
                char number[64];
                std::snprintf(number, sizeof number, "%.4f", static_cast<double>(shown.in_number.value));
                add_line(std::string("<0>") + shown.label.c_str() + ": " +
                         (shown.in_error.value ? "<3>" : "<2>") + number);
            }
            break;
        }
        case block_lua_script:
        {
            const auto& script = static_cast<const c_microprocessor_component_lua_script&>(*block);
            // A script adds a line only when its status is not 0, and its error text goes in
            // without a label or tag.
            if (script.host.status != 0)
            {
                add_line(script.host.last_error.c_str());
            }
            break;
        }
        default:
            break;
        }
    }
    return vx_string(text.c_str());
}

// Blocks are rebuilt before the scripts are loaded into them. The thread is remembered because the
// destructor asserts that scripts still bound are closed on the same one.
void c_scene_vehicle_component_microprocessor::bind_named_parts(c_named_part_context& context)
{
    (void)context;
    design.root.rebuild_blocks();
    design.root.load_scripts(&design.root, static_cast<std::int32_t>(script_key));
    scripts_bound = true;
    m_scripts_thread = platform::current_thread_id();
}

void c_scene_vehicle_component_microprocessor::unbind_named_parts()
{
    design.root.close_scripts();
    scripts_bound = false;
}

// Brings what is derived from the design up to date: bridge links, geometry, mirror flags and the
// two block flags. It does not rebuild the ports; that is left to `register_ports`. Without a
// definition the mirror flags are 0.
void c_scene_vehicle_component_microprocessor::refresh_from_design()
{
    design.link_nodes_to_bridges();
    design.rebuild_geometry();
    design.set_mirror_flags(definition != nullptr ? definition->mirror_flags : 0);
    for (const vx_owned_ptr<c_microprocessor_component_base>& block : design.root.components)
    {
        switch (block->get_type())
        {
        case block_slider:
        case block_selector:
        case block_toggle:
        case block_number:
        case block_text:
            has_property_inputs = true;
            break;
        case block_output_number:
        case block_output_bool:
        case block_lua_script:
            has_display_outputs = true;
            break;
        default:
            break;
        }
        // The `break` statements in the switch leave just the switch; this one ends the loop, as
        // further blocks cannot change either flag once both are set.
        if (has_property_inputs && has_display_outputs)
        {
            break;
        }
    }
}

const vx_ring_array<c_definition_voxel>& c_scene_vehicle_component_microprocessor::get_voxels() const
{
    return design.voxels;
}

const vx_ring_array<vx_owned_ptr<c_definition_surface>>&
c_scene_vehicle_component_microprocessor::get_buoyancy_surfaces() const
{
    return design.buoyancy_surfaces;
}

// One unit of mass per cell of the footprint: a 4 x 3 chip has mass 12.
float c_scene_vehicle_component_microprocessor::design_mass() const
{
    return static_cast<float>(design.width) * static_cast<float>(design.length);
}
