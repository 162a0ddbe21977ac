/*
 * Joins two torque shafts and, depending on the definition's kind, varies how firmly they are
 * coupled, changes the ratio between them, reports their network's state or drives them by hand.
 * Binding makes the two slots partners and sets their first ratio; the tick then adjusts factor
 * and ratio on both ends together, since the two slots must describe the same link. Damage
 * overrides every kind by cutting the link to 0. Clutch and gearbox also need electric supply,
 * while the crank builds its speed from an eased press.
 */
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/random.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace
{

// One selectable gear. The factor is the second number of the text divided by the first, so "3:2"
// gives 0.6666667.
struct gear_ratio_entry
{
    std::string_view text;
    float factor = 1.0f;
};

// Indexed by the value of `e_gear_ratio`, which is also what records store. Reordering or
// inserting rows would change the gears of saved vehicles. No factor is 0, because the partner's
// ratio is found by dividing by it.
constexpr std::array<gear_ratio_entry, 8> gear_ratio_table{{
    {"1:-1", -1.0f},
    {"1:1", 1.0f},
    {"6:5", 0.8333333f},
    {"3:2", 0.6666667f},
    {"9:5", 0.5555556f},
    {"2:1", 0.5f},
    {"5:2", 0.4f},
    {"3:1", 0.33333334f},
}};

// The electric supply a clutch or gearbox acts on.
float torque_supply(const c_vehicle_tick_context& context, const c_vehicle_electric_slot& port)
{
    return port.supply_factor(context.settings, false);
}

// The definition's "force_emitter_max_force", 0 when it is not finite.
float torque_definition_force(const c_component_definition* definition)
{
    const float force = definition != nullptr ? definition->force_emitter_max_force : 0.0f;
    return std::isfinite(force) ? force : 0.0f;
}

} // namespace

std::string_view c_scene_vehicle_component_torque::gear_ratio_text(e_gear_ratio ratio)
{
    const auto index = static_cast<std::uint32_t>(ratio);
    // The index is unsigned, so this one comparison rejects everything outside the table.
    return index < gear_ratio_table.size() ? gear_ratio_table[index].text : std::string_view{};
}

float c_scene_vehicle_component_torque::gear_ratio_factor(e_gear_ratio ratio)
{
    const auto index = static_cast<std::uint32_t>(ratio);
    // The fallback of 1 keeps the reciprocal taken by the callers finite.
    return index < gear_ratio_table.size() ? gear_ratio_table[index].factor : 1.0f;
}

c_scene_vehicle_component_torque::c_scene_vehicle_component_torque()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_torque::get_type() const
{
    return e_vehicle_component_type::torque;
}

c_scene_vehicle_component_torque::e_kind c_scene_vehicle_component_torque::kind() const
{
    // A missing definition behaves as a clutch. The number is cast without a range check; a value
    // outside the four kinds matches no case in the tick's switch.
    return definition != nullptr ? static_cast<e_kind>(definition->torque_component_type) : e_kind::clutch;
}

bool c_scene_vehicle_component_torque::query_definition_flag() const
{
    return kind() == e_kind::gearbox || kind() == e_kind::crank;
}

bool c_scene_vehicle_component_torque::can_interact() const
{
    return kind() == e_kind::crank;
}

bool c_scene_vehicle_component_torque::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_torque::accepts_press() const
{
    return kind() == e_kind::crank;
}

bool c_scene_vehicle_component_torque::has_animated_parts() const
{
    return kind() == e_kind::crank;
}

void c_scene_vehicle_component_torque::press(bool pressed, const vx_vec3&)
{
    // A damaged crank ignores both pressing and letting go through this call; `release_press`
    // clears the state whatever the damage.
    if (kind() == e_kind::crank && damage == 0)
        input_interactive = pressed;
}

void c_scene_vehicle_component_torque::release_press()
{
    input_interactive = false;
}

bool c_scene_vehicle_component_torque::get_press_state() const
{
    return input_interactive;
}

void c_scene_vehicle_component_torque::reset_runtime()
{
    input_interactive = false;
}

void c_scene_vehicle_component_torque::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_float_1.set_range(0.0f, 1.0f);
    // Yields null without a definition, which leaves the slots with no node.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_float_1.node = find(0, mode::input, type::number);
    input_bool_1.node = find(0, mode::input, type::on_off);
    output_float_1.node = find(0, mode::output, type::number);
    output_float_2.node = find(1, mode::output, type::number);
    torque_1.node = find(0, mode::input, type::power);
    torque_2.node = find(1, mode::input, type::power);
    input_electric.node = find(0, mode::input, type::electric);

    // Only the first slot gets the limit: the definition's force, or 1 when there is no
    // definition.
    torque_1.coupling_limit = definition != nullptr ? torque_definition_force(definition) : 1.0f;
    // The partner link is made only when both shafts have a node. Later code must therefore test
    // `partner` before using it.
    if (torque_1.node != nullptr && torque_2.node != nullptr)
    {
        torque_1.partner = &torque_2;
        torque_2.partner = &torque_1;
    }
    // The two ends carry reciprocal ratios: gear 2:1 gives 0.5 here and 2 on the partner. Binding
    // starts in `gear_ratio_1`; a gearbox whose input selects the other gear shifts on a later
    // tick.
    const float g = gear_ratio_factor(gear_ratio_1);
    torque_1.ratio = g;
    if (torque_1.partner != nullptr)
        torque_1.partner->ratio = 1.0f / g;
}

void c_scene_vehicle_component_torque::register_ports()
{
    // Emptied first so that a repeated registration does not leave duplicates.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_float_1, &input_bool_1, &output_float_1, &output_float_2})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&torque_1, this);
    slot_lists.add_torque_slot(&torque_2, this);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_torque::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    // Only the number input is marked, and it is also the only logic port the error lines ask
    // about.
    component_mark_logic_links(*this, {&input_float_1}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_torque::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_float_1), "Input not connected")
        .text();
}

bool c_scene_vehicle_component_torque::has_error() const
{
    return !error_lines().is_empty();
}

void c_scene_vehicle_component_torque::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Bit 1 selects the configuration and bit 4 the run-time state, so one call can handle either
    // or both.
    if ((flags & 1u) != 0)
    {
        // The archive works on plain integers, so the gears pass through locals and are cast back
        // afterwards. When writing, the cast back changes nothing.
        auto first = static_cast<std::uint32_t>(gear_ratio_1);
        auto second = static_cast<std::uint32_t>(gear_ratio_2);
        archive.serialise_u32(element, "gear_ratio_1", first, 1);
        archive.serialise_u32(element, "gear_ratio_2", second, 5);
        // A gear past the table is kept as read and turns 1:1; the read says so.
        if (!archive.is_writing())
        {
            for (const auto& [key, gear] :
                 {std::pair{"gear_ratio_1", first}, std::pair{"gear_ratio_2", second}})
            {
                // Gear 9, for example, is reported with "1" as its replacement because the factor
                // lookup treats it as 1:1.
                if (gear >= gear_ratio_table.size())
                {
                    report_read_correction(key, std::to_string(gear), "1");
                }
            }
        }
        gear_ratio_1 = static_cast<e_gear_ratio>(first);
        gear_ratio_2 = static_cast<e_gear_ratio>(second);
    }
    if ((flags & 4u) == 0)
        return;
    archive.serialise_child(element, "input_float_1",
                            [&](vx_xml_node* child) { input_float_1.serialise(flags, archive, child); });
    archive.serialise_child(element, "input_bool_1",
                            [&](vx_xml_node* child) { input_bool_1.serialise(flags, archive, child); });
    archive.serialise_child(element, "output_float_1",
                            [&](vx_xml_node* child) { output_float_1.serialise(flags, archive, child); });
    archive.serialise_child(element, "output_float_2",
                            [&](vx_xml_node* child) { output_float_2.serialise(flags, archive, child); });
    archive.serialise_child(element, "torque_1",
                            [&](vx_xml_node* child) { torque_1.serialise(archive, child); });
    archive.serialise_child(element, "torque_2",
                            [&](vx_xml_node* child) { torque_2.serialise(archive, child); });
    archive.serialise_child(element, "input_electric",
                            [&](vx_xml_node* child) { input_electric.serialise(archive, child); });
    // The press is kept, but the crank's drive, speed and turn are not, so a loaded crank builds
    // up again from its current values.
    archive.serialise_bool(element, "input_interactive", input_interactive, false);
}

void c_scene_vehicle_component_torque::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_torque::bind_named_parts(c_named_part_context& context)
{
    audio_context = &context;
    // Binding again starts from an empty list, so there are always four entries afterwards.
    gear_sounds.clear();
    for (const char* name : {"gear1", "gear2", "gear3", "gear4"})
    {
        // Growing a deque at its end does not move the elements already in it, so the bound
        // sources stay where they are.
        sound_source& source = gear_sounds.emplace_back();
        // A sound the definition lacks is bound to null, and its entry still takes part in the
        // random choice.
        source.bind(context.audio_device,
                    definition != nullptr ? definition->find_sfx_data(vx_string(name)) : nullptr);
    }
}

void c_scene_vehicle_component_torque::unbind_named_parts()
{
    // The sources are unbound but stay in the list; the next binding clears them.
    for (sound_source& source : gear_sounds)
        source.unbind();
    audio_context = nullptr;
}

void c_scene_vehicle_component_torque::set_link_factor(float value)
{
    // Both ends must carry the same factor, otherwise the two sides would describe different
    // couplings.
    torque_1.factor = value;
    if (torque_1.partner != nullptr)
        torque_1.partner->factor = value;
}

void c_scene_vehicle_component_torque::simulate_tick(c_vehicle_tick_context& context)
{
    // Any damage uncouples the shafts and skips the kind's own step, so a damaged crank neither
    // drives nor turns and a meter holds its last outputs.
    if (damage > 0)
    {
        set_link_factor(0.0f);
        return;
    }
    const e_kind k = kind();
    // Set on each tick so that the coupling returns after damage is repaired. The clutch works out
    // its own factor in its step, and the crank leaves the factor alone.
    if (k == e_kind::gearbox || k == e_kind::meter)
        set_link_factor(1.0f);
    switch (k)
    {
    case e_kind::clutch:
        step_clutch(context);
        break;
    case e_kind::gearbox:
        step_gearbox(context);
        break;
    case e_kind::meter:
        // Without a network the outputs keep their last values.
        if (torque_1.network != nullptr)
        {
            output_float_1.value = std::isfinite(torque_1.flow) ? torque_1.flow : 0.0f;
            output_float_2.value = std::isfinite(torque_1.network_mass) ? torque_1.network_mass : 0.0f;
        }
        break;
    case e_kind::crank:
        step_crank();
        break;
    }
}

void c_scene_vehicle_component_torque::step_clutch(c_vehicle_tick_context& context)
{
    const float value = std::isfinite(input_float_1.value) ? input_float_1.value : 0.0f;
    const float c = std::clamp(value, 0.0f, 1.0f);
    // The cube gives fine control near the bottom of the range, and squaring it below makes the
    // final factor the sixth power. An input of 0.5 gives d = 0.125 and a factor of about 0.0156
    // at full supply.
    const float d = c * c * c;
    // Supply above 0.01 counts as full; below that the grip fades in proportion, so 0.005 halves
    // it and no supply opens the clutch.
    const float h = std::min(1.0f, torque_supply(context, input_electric) / 0.01f);
    // Must come before the new factor is set, since the draw depends on the gap between the old
    // factor and h * d. A clutch held fully engaged at full supply has no gap and draws nothing.
    input_electric.draw_power(context.settings, std::abs(torque_1.factor - h * d) * 0.001f);
    set_link_factor(d * d * h);
}

void c_scene_vehicle_component_torque::step_gearbox(c_vehicle_tick_context& context)
{
    // Without power the gearbox stays in the gear it has rather than falling back to neutral.
    if (!(torque_supply(context, input_electric) > 0.0f))
        return;
    const float e = gear_ratio_factor(input_bool_1.value ? gear_ratio_2 : gear_ratio_1);
    // Ends the step while the wanted gear is already in, so power and sound are spent only on a
    // change. Neighbouring table factors differ by at least 0.06, so the tolerance cannot hide a
    // real shift.
    if (!(std::abs(torque_1.ratio - e) > 0.001f))
        return;
    // The ratio and its reciprocal change together, before the sound, so a gearbox with no sounds
    // still shifts.
    torque_1.ratio = e;
    if (torque_1.partner != nullptr)
        torque_1.partner->ratio = 1.0f / e;
    input_electric.draw_power(context.settings, 0.001f);
    // Also protects the remainder below from a division by zero.
    if (gear_sounds.empty())
        return;
    sound_source& source = gear_sounds[random_next() % gear_sounds.size()];
    source.play_at(tick_context_world_position(context, voxel_position), 0.4f, 1.0f, false);
    add_sound_source_point(context, source, true);
}

// Turns the press into an eased handle motion, lets the shaft speed follow it and trades that
// speed with the network. The handle's drive and the shaft's speed are kept apart so that the
// shaft can run on after the handle slows.
void c_scene_vehicle_component_torque::step_crank()
{
    const float pushed = input_interactive ? 1.0f : 0.0f;
    crank_ease.set_target(pushed);
    crank_ease.update();
    // With the ease at 1 the drive goes from 0 to 0.9 and stays there: (1 * 0.1 + 0.9) * 0.9 =
    // 0.9. With the ease at 0 it loses 10 % a tick.
    crank_drive = (crank_ease.get() * std::max(0.0f, 1.0f - crank_drive) + crank_drive) * 0.9f;
    // The handle can only raise the speed, never hold it back. At a drive of 0.9 the speed is at
    // least 0.891, and after release it fades by 1 % a tick, much more slowly than the drive.
    crank_speed = std::max(crank_speed, crank_drive) * 0.99f;
    if (torque_1.network != nullptr)
    {
        // The exchange writes the speed back, so it is checked right after: a value that is not
        // finite would otherwise survive into every later tick.
        torque_1.exchange(torque_definition_force(definition), crank_speed, crank_speed);
        if (!std::isfinite(crank_speed))
            crank_speed = 0.0f;
    }
    // Follows the handle, not the shaft. At a drive of 0.9 each tick adds 0.015, so a turn takes
    // about 67 ticks.
    crank_turn += crank_drive / 60.0f;
    if (crank_turn > 1.0f)
    {
        // Subtracting keeps the remainder, so no motion is lost between turns. A tick adds far
        // less than a full turn, so once is enough.
        crank_turn -= 1.0f;
        ++crank_click_turns;
    }
}
