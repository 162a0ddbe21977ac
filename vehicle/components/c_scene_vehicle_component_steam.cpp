/*
 * Lets one component class serve many steam and ore parts: the definition's steam_component_type
 * decides which couplings it has, how it reacts to damage, whether it can be interacted with and
 * what its tooltip shows. Binding the ports also builds the coupling list, and registration then
 * hands the same ports to the vehicle whatever the kind. Damage to a hot burner only sets a flag,
 * which post_tick later turns into one event. Ore amounts are not held here but read through
 * ore_island, which may be null. Loaded values are cleaned up as they are read.
 */
#include "vehicle/components/c_scene_vehicle_component_steam.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "definitions/text_table.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/random.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using sk = e_steam_component_type;

// Each row names a coupling by type, name and gender, the three values build_parts looks up in the
// definition. Row order matters, because it becomes the order of coupling_entries.
constexpr steam_coupling steam_k_piston[] = {{"steam_piston", "a", 0}, {"steam_piston", "b", 0}};
constexpr steam_coupling steam_k_firebox[] = {{"coal", "in", 2}};
// The same sides as the bin table below, but without y+.
constexpr steam_coupling steam_k_hopper[] = {
    {"coal", "x+", 0}, {"coal", "x-", 0}, {"coal", "y-", 0}, {"coal", "z+", 0}, {"coal", "z-", 0}};
constexpr steam_coupling steam_k_dispenser[] = {{"coal", "in", 2}, {"coal", "out", 1}};
constexpr steam_coupling steam_k_bin[] = {{"coal", "x+", 0}, {"coal", "x-", 0}, {"coal", "y+", 0},
                                          {"coal", "y-", 0}, {"coal", "z+", 0}, {"coal", "z-", 0}};
constexpr steam_coupling steam_k_drill[] = {{"coal", "out", 1}};

constexpr std::int32_t steam_coal_text = 1976;
constexpr std::int32_t steam_ore_texts[11] = {2208, 2209, 2210, 2211, 2212, 2213,
                                              2214, 2215, 2216, 2217, 2218};

bool steam_is_burner(std::int32_t kind)
{
    return kind == static_cast<std::int32_t>(sk::firebox) ||
           kind == static_cast<std::int32_t>(sk::electric_heater) ||
           kind == static_cast<std::int32_t>(sk::oil_burner);
}

// NaN and infinity become 1, not 0; finite values are clamped, so 1.7 gives 1 and -0.2 gives 0.
float steam_unit_or_one(float value)
{
    return std::clamp(finite_or(value, 1.0f), 0.0f, 1.0f);
}

// Volumes read 0 when negative or not finite; the total is their sum.
void steam_keep_volumes(c_fluid_contents& contents)
{
    for (float& v : contents.volumes)
        v = std::isfinite(v) && v > 0.0f ? v : 0.0f;
    // Only a temperature that is not finite is replaced; any finite one is kept, however extreme.
    contents.temp = finite_or(contents.temp, 20.0f);
    contents.rad = std::isfinite(contents.rad) && contents.rad > 0.0f ? contents.rad : 0.0f;
    contents.recompute_total();
    // Volumes too large to add up hold nothing a tank could.
    if (!std::isfinite(contents.vol_total))
        contents.clear_volumes();
}

} // namespace

// Types 1 to 11 have their own text, found at type - 1, so type 3 uses the third entry. Type 0 and
// any number out of range fall back to the coal text, so the table is not read outside its bounds.
vx_string steam_ore_type_name(std::int32_t type)
{
    vx_string name;
    text_table_get(name, type >= 1 && type <= 11 ? steam_ore_texts[type - 1] : steam_coal_text);
    return name;
}

e_vehicle_component_type c_scene_vehicle_component_steam::get_type() const
{
    return e_vehicle_component_type::steam;
}

c_scene_vehicle_component_steam::c_scene_vehicle_component_steam()
{
    keeps_record_keys = false;
}

// Members go in reverse order: sounds and handles, contents, ports, then the extended base. The
// world's zone list may hold the catching box a while longer: it no longer names this part.
c_scene_vehicle_component_steam::~c_scene_vehicle_component_steam()
{
    if (catch_zone != nullptr)
        catch_zone->component = nullptr;
    // The mining record gets the same treatment, so whoever still holds it finds null instead of a
    // destroyed part.
    if (mining_record != nullptr)
        mining_record->component = nullptr;
}

// Reads 0 without a definition, so callers can compare kinds without a null check of their own.
std::int32_t c_scene_vehicle_component_steam::steam_kind() const
{
    return definition != nullptr ? definition->steam_component_type : 0;
}

float c_scene_vehicle_component_steam::voxel_count() const
{
    return definition != nullptr ? static_cast<float>(definition->voxels.size()) : 0.0f;
}

// A voxel is 0.25 wide, so voxel (4, -2, 1) lies at (1, -0.5, 0.25).
vx_vec3 c_scene_vehicle_component_steam::local_point() const
{
    return {static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
            static_cast<float>(voxel_position.z) * 0.25f};
}

// Returns a static table that the caller must not free and sets count to its number of rows. Kinds
// without a fixed table give null and a count of 0, so a loop over count does not touch the null
// pointer.
const steam_coupling* c_scene_vehicle_component_steam::kind_couplings(std::int32_t kind, std::uint32_t& count)
{
    // Taking the table by reference keeps its array type; as a plain pointer its length would be
    // lost to std::size.
    const auto list = [&count](const auto& table)
    {
        count = static_cast<std::uint32_t>(std::size(table));
        return &table[0];
    };
    count = 0;
    switch (static_cast<sk>(kind))
    {
    case sk::piston:
        return list(steam_k_piston);
    case sk::firebox:
        return list(steam_k_firebox);
    case sk::hopper:
        return list(steam_k_hopper);
    case sk::ore_dispenser:
        return list(steam_k_dispenser);
    case sk::storage_bin:
    case sk::smelter:
        return list(steam_k_bin);
    case sk::drill:
        return list(steam_k_drill);
    default:
        return nullptr;
    }
}

// Without a definition nothing is changed, neither nodes nor couplings.
void c_scene_vehicle_component_steam::bind_ports()
{
    if (definition == nullptr)
        return;
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    c_component_definition& d = *definition;
    for (std::uint32_t i = 0; i < fluid_inputs.size(); ++i)
        fluid_inputs[i].node = d.find_logic_node_by_index(i, mode::input, type::fluid);
    output_measure.node = d.find_logic_node_by_index(0, mode::output, type::number);
    output_measure_2.node = d.find_logic_node_by_index(1, mode::output, type::number);
    output_measure_3.node = d.find_logic_node_by_index(2, mode::output, type::number);
    on_off_input.node = d.find_logic_node_by_index(0, mode::input, type::on_off);
    input_electric.node = d.find_logic_node_by_index(0, mode::input, type::electric);
    torque_value_1.node = d.find_logic_node_by_index(0, mode::input, type::power);
    torque_value_2.node = d.find_logic_node_by_index(1, mode::input, type::power);
    if (steam_kind() == static_cast<std::int32_t>(sk::turbine))
    {
        torque_value_1.coupling_limit = 1000000.0f;
        // The two shafts of a turbine are linked to each other only when both nodes exist; with
        // one missing, the other keeps no partner from here.
        if (torque_value_1.node != nullptr && torque_value_2.node != nullptr)
        {
            torque_value_1.partner = &torque_value_2;
            torque_value_2.partner = &torque_value_1;
        }
    }
    // The loader reads the record (which builds the links) before the ports are bound.
    build_parts();
}

// Rebuilds the couplings from nothing, so it can run again after the definition or the ports are
// bound anew. The couplings list holds addresses of elements in coupling_entries, which is why it
// is emptied before them and filled after them.
void c_scene_vehicle_component_steam::build_parts()
{
    couplings.destroy();
    coupling_entries.clear();
    if (definition == nullptr)
        return;
    const std::int32_t kind = steam_kind();
    // This kind takes whatever couplings its definition lists, in that order, instead of looking
    // up a fixed table.
    if (kind == static_cast<std::int32_t>(sk::locomotive_cylinders))
    {
        for (c_definition_coupling& own : definition->couplings)
            coupling_entries.push_back({&own, 0, nullptr, nullptr});
    }
    else
    {
        std::uint32_t count = 0;
        const steam_coupling* list = kind_couplings(kind, count);
        // Each row adds one entry whatever the lookup returns, so an entry's index equals its
        // table row: for the dispenser, 0 is "in" and 1 is "out".
        for (std::uint32_t i = 0; i < count; ++i)
            coupling_entries.push_back(
                {definition->find_coupling(vx_string(list[i].type), vx_string(list[i].name), list[i].gender),
                 0, nullptr, nullptr});
    }
    if (coupling_entries.empty())
        return;
    couplings.set_capacity(static_cast<std::uint32_t>(coupling_entries.size()));
    // Addresses are taken only now that coupling_entries is complete; adding to it later could
    // move its elements and leave these pointers dangling.
    for (vehicle_component_coupling& entry : coupling_entries)
        couplings.push_back(&entry);
}

// All ports are listed for every kind, including those for which bind_ports found no node. The
// lists point at members, so this object must stay in place while they are used.
void c_scene_vehicle_component_steam::register_ports()
{
    slot_lists.clear();
    for (c_vehicle_fluid_slot& port : fluid_inputs)
        slot_lists.add_fluid_slot(&port, this);
    slot_lists.logic.push_back(&output_measure);
    slot_lists.logic.push_back(&output_measure_2);
    slot_lists.logic.push_back(&output_measure_3);
    slot_lists.logic.push_back(&on_off_input);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
    slot_lists.add_torque_slot(&torque_value_1, this);
    slot_lists.add_torque_slot(&torque_value_2, this);
}

void c_scene_vehicle_component_steam::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
    // Only the drill is also entered for physics effects; the other kinds need just the simulate
    // and post ticks.
    if (steam_kind() == static_cast<std::int32_t>(e_steam_component_type::drill))
        lists.physics_effect.push_back(this);
}

// Caps the damage at 50, so 80 is stored as 50. Level 0 puts out the fire and cancels an event not
// yet sent. For a burner above 150 degrees any other level asks for an event; the level decides,
// not whether it rose or fell.
void c_scene_vehicle_component_steam::set_clamped_level(std::uint32_t value)
{
    const std::uint32_t level = std::min<std::uint32_t>(value, 50);
    if (level == 0)
    {
        raise_event = false;
        fire = false;
    }
    else if (steam_is_burner(steam_kind()) && temperature > 150.0f)
        raise_event = true;
    // The base must be named here: a plain set_damage would call this class's own version, which
    // calls this method again without end.
    c_scene_vehicle_component_extended_base::set_damage(level);
}

// Returns the damage now stored, which can differ from the value passed because of the cap.
std::uint32_t c_scene_vehicle_component_steam::set_damage(std::uint32_t value)
{
    set_clamped_level(value);
    return damage;
}

bool c_scene_vehicle_component_steam::query_definition_flag() const
{
    switch (static_cast<sk>(steam_kind()))
    {
    case sk::boiler:
    case sk::piston:
    case sk::hopper:
    case sk::ore_dispenser:
    case sk::storage_bin:
    case sk::smelter:
        return true;
    default:
        return false;
    }
}

// These numbers are compared with the raw steam kind, here and in can_interact_at, so renumbering
// e_steam_component_type means changing both lists.
bool c_scene_vehicle_component_steam::has_animated_parts() const
{
    const std::int32_t kind = steam_kind();
    return kind == 3 || kind == 4 || kind == 5 || kind == 9 || kind == 10 || kind == 11 || kind == 12;
}

void c_scene_vehicle_component_steam::on_connection_changed(const vx_vec3i& node_position,
                                                            std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&on_off_input}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_steam::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(on_off_input), "Input not connected")
        .text();
}

// Tests the same two ports as error_lines; keep the two in step, or a part could show an error
// without a line to explain it.
bool c_scene_vehicle_component_steam::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(on_off_input);
}

// Sends at most one event a tick, however often the flag was set since the last one. Clearing the
// flag first makes each request count once.
void c_scene_vehicle_component_steam::post_tick(c_vehicle_tick_context& context)
{
    if (!raise_event)
        return;
    raise_event = false;
    component_event_list_add(context, this);
}

void c_scene_vehicle_component_steam::reset_runtime()
{
    contained_volume.clear_volumes();
    contained_volume_secondary.clear_volumes();
    fluid_spawner_pending = true;
    coal_render_level = 0.0f;
    coal_life = 0.0f;
    fire = false;
    temperature = 0.0f;
    // The first wait is 10 plus 20 times a random draw, so a draw of 0.5 gives 20.
    dispense_timer = 10.0f + 20.0f * dispense_draw();
}

bool c_scene_vehicle_component_steam::can_interact_at() const
{
    const std::int32_t kind = steam_kind();
    return kind == 4 || kind == 5 || kind == 7;
}

// Picks the scarcest ore among the types whose bit is set in mask, or -1 when there is no island
// or no type qualifies. With amounts 5, 0, 3, 3 and a mask of types 1 to 3, type 1 is skipped as
// empty and type 2 is picked.
std::int32_t c_scene_vehicle_component_steam::pick_ore_type(std::uint32_t mask) const
{
    if (ore_island == nullptr)
        return -1;
    std::int32_t picked = -1;
    for (std::int32_t type = 0; type < ore_type_count; ++type)
    {
        const std::int32_t amount = ore_island->amounts[static_cast<std::size_t>(type)];
        if ((mask & (1u << type)) == 0 || amount <= 0 || amount >= 99999)
            continue;
        // The strict comparison means that on equal amounts the lowest type number wins.
        if (picked < 0 || amount < ore_island->amounts[static_cast<std::size_t>(picked)])
            picked = type;
    }
    return picked;
}

// Parts that cannot be interacted with or have no island get the default state. Otherwise room and
// content are judged on the sum over all ores: with a capacity of 100, amounts of 60 and 40 give
// content but no room.
c_scene_vehicle_component_steam::fill_state c_scene_vehicle_component_steam::get_fill_state() const
{
    fill_state state;
    if (!can_interact_at() || ore_island == nullptr)
        return state;
    // Summed in 64 bits, because several large 32-bit amounts could overflow a 32-bit total.
    std::int64_t sum = 0;
    for (const std::int32_t amount : ore_island->amounts)
        sum += amount;
    state.has_room = sum < static_cast<std::int64_t>(ore_island->capacity);
    state.has_content = sum > 0;
    return state;
}

// Parts that can be interacted with leave out their name here. The steam and info lines need a
// detail above 1, while ore amounts are added at any detail.
vx_string c_scene_vehicle_component_steam::format_value(float, std::int32_t detail,
                                                        const vehicle_game_settings& settings) const
{
    vx_string text = can_interact_at() ? vx_string() : get_display_name_copy();
    if (detail > 1)
    {
        if (steam_kind() == static_cast<std::int32_t>(sk::boiler))
        {
            // The boiler's figure counts air and exhaust along with steam, and is shown times 10:
            // a sum of 2.5 reads as 25.
            const float steam = contained_volume.vol(e_fluid_type::steam) +
                                contained_volume.vol(e_fluid_type::air) +
                                contained_volume.vol(e_fluid_type::exhaust);
            text.append(format_tooltip_line("Steam", vx_string::construct_float(steam * 10.0f, "%f").view(),
                                            static_cast<std::uint32_t>(e_logic_node_type::fluid)));
        }
        text.append(get_info_lines(settings));
    }
    if (ore_island == nullptr)
        return text;
    for (std::int32_t type = 0; type < ore_type_count; ++type)
    {
        const std::int32_t amount = ore_island->amounts[static_cast<std::size_t>(type)];
        if (amount <= 0)
            continue;
        text.append(format_tooltip_line(steam_ore_type_name(type).view(), std::to_string(amount),
                                        static_cast<std::uint32_t>(e_logic_node_type::number)));
    }
    return text;
}

// Adds "values" and "capacity" to the table the base returns, or nothing without an island. That
// table's index is used while new values sit above it on the stack, so it must be absolute; a
// relative one would then point at the wrong slot.
int c_scene_vehicle_component_steam::push_lua_data(lua_State* state, int table_index)
{
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    if (ore_island == nullptr)
        return table;
    lua_createtable(state, 0, ore_type_count);
    for (std::int32_t type = 0; type < ore_type_count; ++type)
    {
        // The keys are the ore types themselves and start at 0, so a script using ipairs, which
        // starts at 1, misses type 0. After the push the new table is at -2, and lua_rawseti pops
        // the number again.
        lua_pushinteger(state, static_cast<lua_Integer>(ore_island->amounts[static_cast<std::size_t>(type)]));
        lua_rawseti(state, -2, static_cast<lua_Integer>(type));
    }
    lua_setfield(state, table, "values");
    lua_pushinteger(state, static_cast<lua_Integer>(ore_island->capacity));
    lua_setfield(state, table, "capacity");
    return table;
}

// Keeps a pointer to the context, set even when there is no definition and no sound is bound. The
// context must therefore stay alive until unbind_named_parts clears the pointer.
void c_scene_vehicle_component_steam::bind_named_parts(c_named_part_context& context)
{
    audio_context = &context;
    if (definition == nullptr)
        return;
    steam_sound.bind(context.audio_device, definition->find_sfx_data(vx_string("steam")));
    sfx2_sound.bind(context.audio_device, definition->find_sfx_data(vx_string("sfx2")));
}

void c_scene_vehicle_component_steam::unbind_named_parts()
{
    steam_sound.unbind();
    sfx2_sound.unbind();
    audio_context = nullptr;
}

// Bit 1 covers the settings and bit 4 the run-time state; either can be present without the other.
// Values are checked only when reading, so writing does not change the component.
void c_scene_vehicle_component_steam::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "fluid_fill", fluid_fill, 1.0f);
        archive.serialise_float(element, "coal_fill", coal_fill, 1.0f);
        archive.serialise_float(element, "starting_rotation", starting_rotation, 0.0f);
        archive.serialise_s32(element, "ore_filter", ore_filter, -1);
        archive.serialise_s32(element, "convert_type", convert_type, 0);
        if (reading)
        {
            // A fill that is not finite loads as full, while a bad starting rotation loads as 0
            // and one of 0.8 is held at 0.5.
            fluid_fill = steam_unit_or_one(fluid_fill);
            coal_fill = steam_unit_or_one(coal_fill);
            starting_rotation = std::clamp(finite_or_zero(starting_rotation), -0.5f, 0.5f);
        }
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "output_measure", output_measure);
    serialise_child_logic_slot(archive, context, element, "output_measure_2", output_measure_2);
    serialise_child_logic_slot(archive, context, element, "output_measure_3", output_measure_3);
    serialise_child_fluid_slot(archive, element, "fluid_1", fluid_inputs[0]);
    serialise_child_fluid_slot(archive, element, "fluid_2", fluid_inputs[1]);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    serialise_child_torque_slot(archive, element, "torque_value_1", torque_value_1);
    serialise_child_torque_slot(archive, element, "torque_value_2", torque_value_2);
    archive.serialise_bool(element, "fluid_spawner_pending", fluid_spawner_pending, true);
    serialise_child_fluid_contents(archive, context, element, "contained_volume", contained_volume);
    serialise_child_fluid_contents(archive, context, element, "contained_volume_secondary",
                                   contained_volume_secondary);
    archive.serialise_float(element, "coal_render_level", coal_render_level, 0.0f);
    archive.serialise_float(element, "coal_life", coal_life, 0.0f);
    archive.serialise_s32(element, "ignition_counter", ignition_counter, 0);
    archive.serialise_float(element, "temperature", temperature, 20.0f);
    archive.serialise_bool(element, "fire", fire, false);
    if (!reading)
        return;
    // From here on a damaged record is made usable: volumes, levels and the counter are brought
    // back into range, so later code need not guard against NaN or negative amounts in them.
    steam_keep_volumes(contained_volume);
    steam_keep_volumes(contained_volume_secondary);
    coal_render_level = std::clamp(finite_or_zero(coal_render_level), 0.0f, 1.0f);
    coal_life = std::clamp(finite_or_zero(coal_life), 0.0f, 1.0f);
    ignition_counter = std::clamp(ignition_counter, 0, ignition_ticks);
    temperature = finite_or(temperature, 20.0f);
}
