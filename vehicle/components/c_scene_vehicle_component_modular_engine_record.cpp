// The modular engine pieces' record, hover text and the engine island's sounds.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/random.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

bool starts_engine_island(std::int32_t kind)
{
    return engine_module_starts_engine_island(kind);
}

// The line break goes in front of the value, so the first reading lands below the display name and
// the text never ends in an empty line.
void append_line(vx_string& text, float value, const char* format)
{
    text.append(vx_string("\n"));
    text.append(vx_string::construct_float(value, format));
}

} // namespace

void c_scene_vehicle_component_modular_engine::serialise(std::uint32_t flags, vx_archive& archive,
                                                         vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Only this flag bit lets the ports, fire and clutch state through; the base class part above
    // is handled whatever the flags are.
    if ((flags & 4u) == 0)
        return;
    // The index is part of the stored name, so port order belongs to the record format. Reordering
    // the ports would hand saved state to the wrong one.
    for (std::uint32_t i = 0; i < fluid_ports.size(); ++i)
    {
        const std::string name = "slot_fluid_" + std::to_string(i);
        archive.serialise_child(element, name.c_str(),
                                [&](vx_xml_node* child) { fluid_ports[i].serialise(archive, child); });
    }
    for (std::uint32_t i = 0; i < torque_ports.size(); ++i)
    {
        const std::string name = "slot_torque_" + std::to_string(i);
        archive.serialise_child(element, name.c_str(),
                                [&](vx_xml_node* child) { torque_ports[i].serialise(archive, child); });
    }
    archive.serialise_child(
        element, "slot_electric", [&](vx_xml_node* child) { electric.serialise(archive, child); }, false);
    const auto logic_child = [&](const char* name, c_vehicle_logic_slot& port)
    {
        archive.serialise_child(element, name,
                                [&](vx_xml_node* child) { port.serialise(flags, archive, child); });
    };
    logic_child("slot_bool_in", input_bool);
    logic_child("slot_float_in", input_f32);
    logic_child("slot_float_out", output_f32);
    archive.serialise_bool(element, "fire", fire, false);
    // Limited on both sides of the archive call: the first keeps a bad value out of a written
    // record, the second catches one that was just read. For example 1.7 becomes 1.
    input_state = std::clamp(finite_or_zero(input_state), 0.0f, 1.0f);
    archive.serialise_float(element, "input_state", input_state, 0.0f);
    input_state = std::clamp(finite_or_zero(input_state), 0.0f, 1.0f);
}

vx_string c_scene_vehicle_component_modular_engine::format_value(float, std::int32_t detail,
                                                                 const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name_copy();
    const std::int32_t k = kind();
    // The island pointer is part of each test, so a piece without its island shows its name alone
    // instead of reading through null.
    if (starts_engine_island(k) && engine_island != nullptr)
    {
        append_line(text, engine_island->rps, "%.0f RPS");
    }
    else if ((k == 1 || k == 22 || k == 27) && coolant_island != nullptr)
    {
        append_line(text, air_fuel_ratio, "Air:Fuel Ratio %.1f");
        // The mixture is held as 0 to 1 and shown as -1 to 1, so the best mixture of 0.6 reads
        // 0.20.
        append_line(text, stoichiometry * 2.0f - 1.0f, "Stoichiometric %.2f");
        append_line(text, power_factor * 100.0f, "Efficiency %.1f%%");
        append_line(text, exhaust_fraction * 100.0f, "Exhaust %.0f%%");
        append_line(text, coolant_island->temp, "Manifold %.fC");
    }
    else if (k == static_cast<std::int32_t>(e_engine_module_type::coolant_manifold) &&
             coolant_island != nullptr)
    {
        // Volume units are shown as litres at ten to one: a total of 2.5 reads 25.0L.
        append_line(text, coolant_island->coolant.vol_total * 10.0f, "%.1fL");
        append_line(text, coolant_island->coolant.temp, "Coolant %.fC");
        append_line(text, coolant_island->scaling * 100.0f, "Coolant Scaling %.0f%%");
    }
    if (detail > 1)
        text.append(get_info_lines(settings));
    return text;
}

// Chooses one of three explosion sounds for the whole island. The first starting piece to arrive
// chooses, and the filled name stops later pieces from changing it.
void c_scene_vehicle_component_modular_engine::bind_sounds(c_audio_setup& audio)
{
    if (!starts_engine_island(kind()) || engine_island == nullptr ||
        !engine_island->explosion_sound_name.is_empty())
        return;
    // The mask keeps the draw between 0 and 32767 before the remainder selects an entry; a draw of
    // 100 gives index 1.
    const std::uint32_t r = random_next() & 0x7FFFu;
    engine_island->explosion_sound_name = vx_string(audio.engine_explosion_sounds[r % 3]);
}

void c_scene_vehicle_component_modular_engine::bind_named_parts(c_named_part_context& context)
{
    // Stored before the early return, so pieces that bind no sound hold the context too. It has to
    // stay alive until unbind_named_parts clears the pointer.
    audio_context = &context;
    // The sounds belong to the island, not the piece, so sounds_bound lets one piece bind them and
    // makes the others skip.
    if (!starts_engine_island(kind()) || engine_island == nullptr || engine_island->sounds_bound)
        return;
    c_vehicle_engine_island& e = *engine_island;
    if (e.cooled_part_count > 0)
        e.engine_sound.bind(context.audio_device, definition->find_sfx_data(vx_string("engine")));
    e.starter_sound.bind(context.audio_device, definition->find_sfx_data(vx_string("starter")));
    e.sounds_bound = true;
}

void c_scene_vehicle_component_modular_engine::unbind_named_parts()
{
    if (starts_engine_island(kind()) && engine_island != nullptr && engine_island->sounds_bound)
    {
        // Repeats the condition used when binding. The count of cooled parts must therefore stay
        // on the same side of zero between the two calls, or the engine sound's bind and unbind no
        // longer pair up.
        if (engine_island->cooled_part_count > 0)
            engine_island->engine_sound.unbind();
        engine_island->starter_sound.unbind();
        engine_island->sounds_bound = false;
    }
    audio_context = nullptr;
}
