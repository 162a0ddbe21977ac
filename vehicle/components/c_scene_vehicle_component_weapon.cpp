/*
 * Runs one weapon part of a vehicle: a gun, ammunition feed, store, launcher or charge, with its
 * ports, couplings, rounds, editor panel and saved record. Nearly every method branches on the
 * kind and weapon class read from the definition, and without a definition both are -1. bind_ports
 * comes first: it finds the logic nodes and couplings, empties the rounds, then lets
 * set_up_ammunition derive calibre, damage type, poses and seed. A store counts its rounds per
 * damage type in ammo_storage, while the other kinds use ammo_loaded. Rounds move to and from
 * inventory items through load_ammo_from_item and unload_ammo_to_item, which also answer whether a
 * move is possible without making it. Values read from a record are brought back into range before
 * they are used.
 */
#include "vehicle/components/c_scene_vehicle_component_weapon.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_vec.h"
#include "engine/serialise/vx_read_corrections.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/weapon_ammunition.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// The highest damage value a record may hold, and the fallback for one out of range.
constexpr std::int32_t damage_unloaded = static_cast<std::int32_t>(e_projectile_damage::unloaded);

// The same three calibres that panel_rows offers for a class 1 store; a change to one list must be
// made in the other, or a chosen calibre is corrected away on the next read.
bool is_class_one_store_calibre(std::int32_t type)
{
    return type >= 7 && type <= 9;
}

// The stack limit of an item type; 0 outside the item table.
std::int32_t item_stack_limit(std::int32_t item_type)
{
    // The validity check comes first so that the definition lookup is never made with a type
    // outside the table.
    return inventory_item_is_valid(item_type) ? inventory_item_get_definition(item_type).stack_limit : 0;
}

// The item's count lies within 0 and its type's stack limit (any count for the empty item).
bool item_count_sound(const c_inventory_slot& item)
{
    // A type outside the table has limit 0, so such an item passes with a count of exactly 0. Both
    // transfer methods refuse an unsound item before doing arithmetic on its count.
    return item.item == 0 || (item.uses >= 0 && item.uses <= item_stack_limit(item.item));
}

// The empty item a spent one becomes.
void empty_spent_item(c_inventory_slot& item)
{
    // Keeps a slot from holding a round type with nothing left in it; an item that is already
    // empty is left as it is.
    if (item.item != 0 && item.uses <= 0)
        item = c_inventory_slot::construct_item(0);
}

// The halfway frame of two coupling frames: elements halfway, or the first frame's turn when
// the two turns cancel out.
vx_mat4 halfway_frame(const vx_mat4& a, const vx_mat4& b)
{
    // The axes are averaged and not renormalised: for two frames a quarter turn apart, two of them
    // come out about 0.71 long.
    vx_mat4 mid;
    for (int i = 0; i < 16; ++i)
        mid.m[i] = 0.5f * (a.m[i] + b.m[i]);
    const vx_vec3 x{mid.m[0], mid.m[1], mid.m[2]};
    const vx_vec3 y{mid.m[4], mid.m[5], mid.m[6]};
    const vx_vec3 z{mid.m[8], mid.m[9], mid.m[10]};
    // The triple product is the determinant of the averaged axes. A quarter turn between the
    // frames gives about 0.5 and passes; a half turn makes two axes cancel to zero, the product
    // falls to 0, and the frame would be flat.
    if (std::fabs(x.dot(vx_vec3_cross(y, z))) < 1e-3f)
    {
        // Elements 0 to 11 hold the axes. The translation in 12 to 14 stays at the midpoint even
        // when the turn is taken from the first frame.
        for (int i = 0; i < 12; ++i)
            mid.m[i] = a.m[i];
    }
    return mid;
}

} // namespace

// Returns a row for any input, so callers need no check of their own: a class outside the table,
// including the -1 of a part without a definition, gets row 1.
const weapon_class_row& weapon_class_of(std::int32_t weapon_class)
{
    if (weapon_class < 0 || weapon_class >= weapon_class_count)
        return weapon_class_table[1];
    // The cast follows the range check, since a negative class would turn into a huge index.
    return weapon_class_table[static_cast<std::size_t>(weapon_class)];
}

c_scene_vehicle_component_weapon::c_scene_vehicle_component_weapon()
{
    damage_tolerance = weapon_damage_tolerance;
    keeps_record_keys = false;
}

c_scene_vehicle_component_weapon::~c_scene_vehicle_component_weapon() = default;

e_vehicle_component_type c_scene_vehicle_component_weapon::get_type() const
{
    return e_vehicle_component_type::weapon;
}

std::int32_t c_scene_vehicle_component_weapon::kind() const
{
    // No definition gives -1, which matches none of the weapon types handled here, so the branches
    // on kind fall through.
    return definition != nullptr ? definition->weapon_type : -1;
}

std::int32_t c_scene_vehicle_component_weapon::weapon_class() const
{
    return definition != nullptr ? definition->weapon_class : -1;
}

std::int32_t c_scene_vehicle_component_weapon::belt_type() const
{
    return definition != nullptr ? definition->weapon_belt_type : -1;
}

// ---- ports and couplings -------------------------------------------------------------------

void c_scene_vehicle_component_weapon::bind_ports()
{
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    // Nodes are found by index, direction and type together, so index 0 can name the on/off input,
    // the on/off output, the number output and the electric input at once. Without a definition
    // each node becomes null.
    const auto find = [this](std::uint32_t n, mode m, type t)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, m, t) : nullptr; };
    input_bool_0.node = find(0, mode::input, type::on_off);
    input_bool_1.node = find(1, mode::input, type::on_off);
    output_bool_0.node = find(0, mode::output, type::on_off);
    output_bool_1.node = find(1, mode::output, type::on_off);
    output_float_0.node = find(0, mode::output, type::number);
    input_electric.node = find(0, mode::input, type::electric);
    // Has to run before set_up_ammunition, which builds the round pose from the coupling
    // definitions found here.
    bind_couplings();
    connector_partner = nullptr;
    // Binding drops all rounds held; saved counts have to be read after this, or they are lost.
    ammo_loaded = 0;
    ammo_storage.fill(0);
    set_up_ammunition();
}

void c_scene_vehicle_component_weapon::bind_couplings()
{
    // Clears all four entries first, so an entry that the current kind does not use keeps no
    // definition from an earlier binding.
    for (vehicle_component_coupling* entry :
         {&connector_in, &connector_out, &connector_out_b, &connector_spare})
        *entry = vehicle_component_coupling{};
    if (definition == nullptr)
        return;
    // The class row names the coupling type, so parts whose rows name different types look for
    // different couplings even where the coupling names agree.
    const vx_string coupling_type(weapon_class_of(weapon_class()).coupling_type);
    const auto find = [&](const char* name, std::int32_t gender)
    { return definition->find_coupling(coupling_type, vx_string(name), gender); };
    switch (static_cast<e_weapon_type>(kind()))
    {
    case e_weapon_type::gun:
        connector_in.definition = find("in", 2);
        break;
    case e_weapon_type::ammo_store:
        connector_in.definition = find("a", 0);
        connector_out.definition = find("b", 0);
        break;
    // A feed has a second level of choice, its belt type. The splitter is the one case that fills
    // connector_out_b; connector_spare gets no definition in any case.
    case e_weapon_type::ammo_feed:
        switch (static_cast<e_weapon_belt_type>(belt_type()))
        {
        case e_weapon_belt_type::belt_link:
            connector_in.definition = find("a", 0);
            connector_out.definition = find("b", 0);
            break;
        case e_weapon_belt_type::belt_feeder:
            connector_in.definition = find("in", 2);
            connector_out.definition = find("out", 1);
            break;
        case e_weapon_belt_type::belt_connector:
            connector_in.definition = find("a", 0);
            connector_out.definition = find("connector", 0);
            break;
        case e_weapon_belt_type::belt_splitter:
            connector_in.definition = find("a", 0);
            connector_out.definition = find("b1", 0);
            connector_out_b.definition = find("b2", 0);
            break;
        }
        break;
    default:
        break;
    }
}

void c_scene_vehicle_component_weapon::register_ports()
{
    // Cleared first so that a second call does not enter the ports twice. The lists hold addresses
    // of members, so they are valid just as long as this component stays where it is.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool_0);
    slot_lists.logic.push_back(&input_bool_1);
    slot_lists.logic.push_back(&output_bool_0);
    slot_lists.logic.push_back(&output_bool_1);
    slot_lists.logic.push_back(&output_float_0);
    input_electric.owner = this;
    // The weapon draws power and does not supply it.
    input_electric.is_source = false;
    input_electric.editor_connected = 0;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_weapon::build_parts()
{
    // Both lists are emptied before refilling, so a rebuild does not leave stale or doubled
    // entries.
    couplings.destroy();
    coupling_entries.clear();
    const std::int32_t k = kind();
    if (k == static_cast<std::int32_t>(e_weapon_type::gun))
    {
        // A gun is fed through a single coupling, so the other three entries are left out of the
        // list.
        couplings.push_back(&connector_in);
    }
    else if (k == static_cast<std::int32_t>(e_weapon_type::ammo_feed) ||
             k == static_cast<std::int32_t>(e_weapon_type::ammo_store))
    {
        // All four entries are listed whatever the belt type, so a reader of the list must expect
        // entries whose definition is null.
        for (vehicle_component_coupling* entry :
             {&connector_in, &connector_out, &connector_out_b, &connector_spare})
            couplings.push_back(entry);
    }
}

bool c_scene_vehicle_component_weapon::query_definition_flag() const
{
    if (definition == nullptr)
        return false;
    const std::int32_t k = kind();
    // True for a part whose definition carries the custom name flag, and also by kind for both
    // charges, for stores, and for feeds of class 4 and up. These are the same kinds that
    // panel_rows can give rows.
    return (definition->flags & definition_flag_custom_name) != 0 ||
           k == static_cast<std::int32_t>(e_weapon_type::charge_explosion) ||
           k == static_cast<std::int32_t>(e_weapon_type::charge_impact) ||
           k == static_cast<std::int32_t>(e_weapon_type::ammo_store) ||
           (k == static_cast<std::int32_t>(e_weapon_type::ammo_feed) && weapon_class() >= 4);
}

void c_scene_vehicle_component_weapon::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    // The electric input counts its links while the two on/off inputs are marked; the outputs are
    // not passed on here.
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_bool_0, &input_bool_1}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_weapon::error_lines() const
{
    // Tests the same three ports as has_error; a port added to one belongs in the other, or the
    // icon and its text disagree.
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_bool_0), "Input not connected")
        .add(component_port_unwired(input_bool_1), "Input not connected")
        .text();
}

bool c_scene_vehicle_component_weapon::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_bool_0) ||
           component_port_unwired(input_bool_1);
}

bool c_scene_vehicle_component_weapon::can_interact() const
{
    // Feeds and stores can be handled at any time. A gun needs class 4 or higher and a breech that
    // is open and also meant to stay open, so one that is about to close is refused.
    const std::int32_t k = kind();
    if (k == static_cast<std::int32_t>(e_weapon_type::ammo_feed) ||
        k == static_cast<std::int32_t>(e_weapon_type::ammo_store))
        return true;
    return k == static_cast<std::int32_t>(e_weapon_type::gun) && weapon_class() >= 4 && breech_open &&
           breech_open_target;
}

// ---- life ------------------------------------------------------------------------------------

void c_scene_vehicle_component_weapon::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    // The guards of the feed walks end with each tick.
    lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_weapon::post_tick(c_vehicle_tick_context&)
{
    // The guards hold for one tick. Left set, they would still mark this part as visited when the
    // next tick's walk reaches it.
    pull_guard = false;
    push_guard = false;
}

void c_scene_vehicle_component_weapon::reset_runtime()
{
    // Returns the part to an unfired, empty state, then derives the ammunition values again,
    // because play may have changed ammo_type and ammo_damage by loading other rounds.
    reload_counter = 0;
    ammo_shift_counter = 0;
    is_detonated = false;
    ammo_loaded = 0;
    ammo_storage.fill(0);
    last_point_velocity = {};
    set_up_ammunition();
    last_point_velocity = {};
}

// Derives everything that follows from definition, properties and grid position. It expects the
// couplings to be bound and is run again on each reset, so it must not depend on values left by an
// earlier run.
void c_scene_vehicle_component_weapon::set_up_ammunition()
{
    barrel_speed = c_math_blend_value<float>(0.0f, 90.0f, e_blend_mode_out, e_blend_kind_sine);
    barrel_speed.degree = 1;
    barrel_speed.overshoot = 1.7f;
    const std::int32_t k = kind();
    const std::int32_t cls = weapon_class();
    const weapon_class_row& row = weapon_class_of(cls);
    // Guns and stores start with the calibre of their class row. Feeds of classes 0 to 3 are not
    // touched, since they take the calibre of whatever round is loaded into them.
    if (k == static_cast<std::int32_t>(e_weapon_type::gun) ||
        k == static_cast<std::int32_t>(e_weapon_type::ammo_store))
        ammo_type = row.projectile_type;
    ammo_damage = 1;
    if (k == static_cast<std::int32_t>(e_weapon_type::ammo_store))
    {
        // In a class 1 store the player picks the calibre, so the property wins. In other stores
        // the class decides and the property is overwritten, which keeps store_capacity, which
        // reads the property, in step with ammo_type.
        if (cls == 1)
            ammo_type = property_ammo_type;
        else
            property_ammo_type = ammo_type;
        ammo_damage = property_ammo_damage;
        // Calibres 8 and 9 leave room for a half and a fifth of the rounds. A definition capacity
        // of 1000 with calibre 9 becomes 200, and so 8 bursts; start_cook_off later puts its own
        // count in place of this one.
        std::uint32_t capacity = definition != nullptr ? definition->weapon_ammo_capacity : 0;
        if (ammo_type == 8)
            capacity /= 2;
        else if (ammo_type == 9)
            capacity /= 5;
        cook_off_bursts = static_cast<std::int32_t>(capacity / 25);
    }
    // From class 4 up a feed has a fixed calibre, and its damage type comes from the panel choice.
    if (k == static_cast<std::int32_t>(e_weapon_type::ammo_feed) && cls >= 4)
    {
        ammo_type = row.projectile_type;
        ammo_damage = property_ammo_damage;
    }
    // The round in a gun of class 4 to 6 takes the turn and height of the input coupling, but x
    // and z are set to 0 so that it lies on the part's own vertical axis.
    if (k == static_cast<std::int32_t>(e_weapon_type::gun) && cls >= 4 && cls <= 6 &&
        connector_in.definition != nullptr)
    {
        vx_mat4 frame = c_component_definition::get_coupling_transform(*connector_in.definition);
        const vx_vec3 t = frame.translation();
        frame.set_translation({0.0f, t.y, 0.0f});
        round_poses[0] = frame;
    }
    else if (k != static_cast<std::int32_t>(e_weapon_type::gun) && connector_in.definition != nullptr &&
             connector_out.definition != nullptr)
    {
        // The halfway frame supplies the turn alone; its midpoint is replaced by the position
        // given in the definition. The definition cannot be null here, because bind_couplings sets
        // coupling definitions only when there is one.
        vx_mat4 frame =
            halfway_frame(c_component_definition::get_coupling_transform(*connector_in.definition),
                          c_component_definition::get_coupling_transform(*connector_out.definition));
        frame.set_translation(definition->weapon_cart_position);
        round_poses[0] = frame;
    }
    // In unsigned 32-bit arithmetic, wrapping, as the generator's own state is.
    const auto x = static_cast<std::uint32_t>(voxel_position.x);
    const auto y = static_cast<std::uint32_t>(voxel_position.y);
    const auto z = static_cast<std::uint32_t>(voxel_position.z);
    // The same grid position gives the same seed, from 0 to 29. Position (1, 2, 3) gives 7 + 39 +
    // 22 + 31744 = 31812, and the remainder is 12. At (-1, 0, 0) the product wraps, the sum is
    // 31737, and the remainder is 27.
    rng = (7u * x + 13u * z + 11u * y + 31744u) % 30u;
}

void c_scene_vehicle_component_weapon::bind_named_parts(c_named_part_context& context)
{
    // The pointer is kept until unbind_named_parts clears it, so the context has to outlive the
    // binding.
    sound_context = &context;
    const auto entry = [this](const char* name)
    { return definition != nullptr ? definition->find_sfx_data(vx_string(name)) : nullptr; };
    // Each source is paired with the name of its effect entry in the definition. A sound added
    // here also needs a place in the list in unbind_named_parts.
    const std::pair<sound_source*, const char*> sounds[] = {{&feed_sound, "weapon_feed"},
                                                            {&fire_sound, "weapon_fire"},
                                                            {&breech_open_sound, "weapon_breech_open"},
                                                            {&breech_close_sound, "weapon_breech_close"}};
    for (const auto& [source, name] : sounds)
    {
        source->bind(context.audio_device, entry(name));
    }
    tick_count = 0;
}

void c_scene_vehicle_component_weapon::unbind_named_parts()
{
    sound_context = nullptr;
    // Releases the same four sources that bind_named_parts attached.
    for (sound_source* source : {&feed_sound, &fire_sound, &breech_open_sound, &breech_close_sound})
    {
        source->unbind();
    }
}

int c_scene_vehicle_component_weapon::push_lua_data(lua_State* state, int table_index)
{
    // The base fills the table and returns its index. Each lua_setfield pops the value pushed
    // before it, so the stack is as high after the two fields as before them.
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    lua_pushnumber(state, static_cast<lua_Number>(held_rounds()));
    lua_setfield(state, table, "ammo");
    lua_pushnumber(state, static_cast<lua_Number>(store_capacity()));
    lua_setfield(state, table, "capacity");
    return table;
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_weapon::panel_rows() const
{
    using row_kind = logic_gate_panel_row::e_kind;
    std::vector<logic_gate_panel_row> rows;
    const std::int32_t cls = weapon_class();
    // The value indexes the damage table without a check, so the lists passed below may hold only
    // valid damage types.
    const auto damage_option = [](std::int32_t d) {
        return logic_gate_panel_option{weapon_damage_table[static_cast<std::size_t>(d)].name, d};
    };
    const auto damage_row = [&](std::initializer_list<std::int32_t> types)
    {
        // The reference from emplace_back is good until the next row is added, so each row is
        // filled completely within its own scope.
        logic_gate_panel_row& row = rows.emplace_back();
        row.kind = row_kind::selector;
        row.label = "Ammo Type";
        row.field = "property_ammo_damage";
        for (const std::int32_t d : types)
            row.options.push_back(damage_option(d));
    };
    if (is_kind(e_weapon_type::charge_explosion) || is_kind(e_weapon_type::charge_impact))
    {
        logic_gate_panel_row& row = rows.emplace_back();
        row.kind = row_kind::slider;
        row.label = "Impact Threshold";
        // A "%m" here would print the C library's error text.
        row.format = "%.2fm/s";
        // Matches the 0 to 50 range that serialise enforces on reading; a wider slider would have
        // its upper values cut back on the next load.
        row.range_max = 50.0f;
        row.step = 1.0f;
        row.field = "impact_sensor_threshold";
    }
    else if (is_kind(e_weapon_type::ammo_store))
    {
        if (cls == 1)
        {
            logic_gate_panel_row& row = rows.emplace_back();
            row.kind = row_kind::selector;
            row.label = "Ammo Caliber";
            row.field = "property_ammo_type";
            row.options = {{"Light Autocannon", 7}, {"Rotary Autocannon", 8}, {"Heavy Autocannon", 9}};
        }
        // Every store offers a damage choice, with the shorter list outside class 1. A class 1
        // store therefore gets two rows, calibre first.
        if (cls == 1)
            damage_row({5, 0, 1, 2, 3, 4});
        else
            damage_row({5, 0, 3, 4});
    }
    else if (is_kind(e_weapon_type::ammo_feed) && cls >= 4)
    {
        // The damage types on offer shrink as the feed's class rises: six for class 4, four for
        // class 5 and three above that.
        if (cls == 4)
            damage_row({5, 0, 1, 2, 3, 4});
        else if (cls == 5)
            damage_row({5, 1, 2, 3});
        else
            damage_row({5, 1, 2});
    }
    return rows;
}

// ---- rounds held -----------------------------------------------------------------------------

std::uint32_t c_scene_vehicle_component_weapon::store_capacity() const
{
    // The division drops any fraction: a capacity of 1000 gives 500 for calibre 8 and 200 for
    // calibre 9, while 24 gives 4 for calibre 9. No definition means no room at all.
    std::uint32_t capacity = definition != nullptr ? definition->weapon_ammo_capacity : 0;
    if (property_ammo_type == 8)
        capacity /= 2;
    else if (property_ammo_type == 9)
        capacity /= 5;
    return capacity;
}

std::uint32_t* c_scene_vehicle_component_weapon::store_counter(std::int32_t damage_type)
{
    // Null stands for a damage type outside the table. load_store relies on it, because the type
    // there comes from the offered item.
    if (damage_type < 0 || damage_type >= projectile_damage_count)
        return nullptr;
    return &ammo_storage[static_cast<std::size_t>(damage_type)];
}

const std::uint32_t* c_scene_vehicle_component_weapon::store_counter(std::int32_t damage_type) const
{
    // The cast reuses the range check of the other overload; nothing is written, and the caller
    // gets a pointer to const.
    return const_cast<c_scene_vehicle_component_weapon*>(this)->store_counter(damage_type);
}

std::uint64_t c_scene_vehicle_component_weapon::store_total() const
{
    // Summed in 64 bits, so that several large 32-bit counts cannot wrap and look like free room.
    std::uint64_t total = 0;
    for (const std::uint32_t count : ammo_storage)
        total += count;
    return total;
}

std::uint64_t c_scene_vehicle_component_weapon::held_rounds() const
{
    return is_kind(e_weapon_type::ammo_store) ? store_total() : ammo_loaded;
}

std::int32_t c_scene_vehicle_component_weapon::first_stored_damage() const
{
    // The lowest damage type with rounds wins; -1 means the store is empty.
    for (std::int32_t d = 0; d < projectile_damage_count; ++d)
    {
        if (*store_counter(d) > 0)
            return d;
    }
    return -1;
}

std::int64_t c_scene_vehicle_component_weapon::contents_value() const
{
    std::int64_t value = 0;
    if (is_kind(e_weapon_type::ammo_store))
    {
        // Each damage type is priced on its own, since a store can hold a mix. The counts are
        // widened to 64 bits before the multiplication so that it cannot overflow in 32.
        for (std::int32_t d = 0; d < projectile_damage_count; ++d)
            value += std::int64_t{*store_counter(d)} * weapon_ammo_unit_cost(ammo_type, d);
    }
    else if (is_kind(e_weapon_type::gun) || is_kind(e_weapon_type::ammo_feed))
    {
        value = std::int64_t{ammo_loaded} * weapon_ammo_unit_cost(ammo_type, ammo_damage);
    }
    else if (is_kind(e_weapon_type::launcher))
    {
        // Launcher rounds have one flat price and do not depend on calibre or damage type.
        value = std::int64_t{ammo_loaded} * 50;
    }
    return value;
}

bool c_scene_vehicle_component_weapon::load_store(c_inventory_slot& item, std::int32_t item_projectile,
                                                  std::int32_t item_damage, bool apply)
{
    const std::uint64_t total = store_total();
    const std::uint32_t capacity = store_capacity();
    std::uint32_t* counter = store_counter(item_damage);
    // Besides refusing a full store or a wrong calibre, these checks protect the arithmetic below:
    // with total below capacity the subtraction cannot wrap, and a positive count can be cast to
    // unsigned.
    if (counter == nullptr || total >= capacity || item.uses <= 0 || item_projectile != ammo_type)
        return false;
    // With apply false the answer is the same, but neither the store nor the item changes.
    if (!apply)
        return true;
    // Takes what fits and leaves the rest in the item. With capacity 500, 480 stored and 50
    // offered, 20 move and the item keeps 30.
    const auto moved = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(capacity - total, static_cast<std::uint64_t>(item.uses)));
    *counter += moved;
    item.uses -= static_cast<std::int32_t>(moved);
    return true;
}

bool c_scene_vehicle_component_weapon::load_ammo_from_item(c_inventory_slot& item, bool apply)
{
    // Class 6 parts exchange no rounds with inventory items in either direction.
    if (weapon_class() == 6 || !item_count_sound(item))
        return false;
    const weapon_ammo_item round = weapon_ammo_item_of(item.item);
    bool moved = false;
    if (is_kind(e_weapon_type::ammo_store))
    {
        moved = load_store(item, round.projectile_type, round.damage_type, apply);
    }
    else if (is_kind(e_weapon_type::gun) || is_kind(e_weapon_type::ammo_feed))
    {
        // A belt feed of class 0 to 3 accepts a round of any class up to 3; a gun or a larger feed
        // insists on its own calibre.
        const bool belt = is_kind(e_weapon_type::ammo_feed) && weapon_class() >= 0 && weapon_class() <= 3;
        const bool fits = belt ? round.weapon_class <= 3 : round.projectile_type == ammo_type;
        // There is room for a single round, so an occupied part refuses even a matching one.
        if (ammo_loaded != 0 || item.uses <= 0 || !fits)
            return false;
        if (!apply)
            return true;
        item.uses -= 1;
        // The part takes on the calibre and damage type of the round, which is what lets an empty
        // belt feed carry different rounds in turn.
        ammo_type = round.projectile_type;
        ammo_damage = round.damage_type;
        ammo_loaded = 1;
        moved = true;
    }
    // load_store also reports true on a trial run, so apply is tested again before the item may be
    // emptied.
    if (moved && apply)
        empty_spent_item(item);
    return moved;
}

bool c_scene_vehicle_component_weapon::unload_store(c_inventory_slot& item, bool apply)
{
    const weapon_ammo_item round = weapon_ammo_item_of(item.item);
    // Goes through the damage types from the lowest and finishes with the first that can move, so
    // one call never mixes types in the item.
    for (std::int32_t d = 0; d < projectile_damage_count; ++d)
    {
        std::uint32_t& counter = *store_counter(d);
        // A held item takes only rounds of its own kind: the counter's as well as the store's.
        const bool fits =
            item.item == 0 || (round.projectile_type == ammo_type && round.damage_type == ammo_damage &&
                               round.damage_type == d && item.uses < item_stack_limit(item.item));
        if (counter == 0 || !fits)
            continue;
        const std::int32_t item_type = weapon_ammo_item_type(ammo_type, d);
        const std::int32_t limit = item_stack_limit(item_type);
        // A round without an item form cannot be handed out; the store is still unchanged at this
        // point.
        if (item_type == 0 || limit <= 0)
            return false;
        if (!apply)
            return true;
        // The old count must be read before the item is rebuilt below, or the rounds already held
        // would be lost.
        const std::int32_t old_count = item.item == 0 ? 0 : item.uses;
        // Limited by both the stock and the free space in the stack. With a limit of 100, 30 held
        // and 200 stored, 70 move: the item ends at 100 and the store at 130.
        const auto moved = static_cast<std::uint32_t>(
            std::min<std::int64_t>(counter, std::max<std::int64_t>(std::int64_t{limit} - old_count, 0)));
        item = c_inventory_slot::construct_item(item_type);
        item.color = weapon_damage_colour(ammo_damage);
        item.uses = old_count + static_cast<std::int32_t>(moved);
        counter -= moved;
        return true;
    }
    return false;
}

bool c_scene_vehicle_component_weapon::unload_ammo_to_item(c_inventory_slot& item, bool apply)
{
    if (weapon_class() == 6 || !item_count_sound(item))
        return false;
    if (is_kind(e_weapon_type::ammo_store))
        return unload_store(item, apply);
    if (!(is_kind(e_weapon_type::gun) || is_kind(e_weapon_type::ammo_feed)) || ammo_loaded == 0)
        return false;
    const weapon_ammo_item round = weapon_ammo_item_of(item.item);
    // An empty item takes any round; a held one must match in calibre and damage type and have
    // space for one more.
    const bool fits =
        item.item == 0 || (round.projectile_type == ammo_type && round.damage_type == ammo_damage &&
                           item.uses < item_stack_limit(item.item));
    const std::int32_t item_type = weapon_ammo_item_type(ammo_type, ammo_damage);
    if (!fits || item_type == 0)
        return false;
    if (!apply)
        return true;
    // As in unload_store, the count is saved before the item is replaced.
    const std::int32_t old_count = item.item == 0 ? 0 : item.uses;
    item = c_inventory_slot::construct_item(item_type);
    item.color = weapon_damage_colour(ammo_damage);
    item.uses = old_count + 1;
    ammo_loaded = 0;
    return true;
}

vx_string c_scene_vehicle_component_weapon::describe_ammo() const
{
    if (is_kind(e_weapon_type::ammo_store))
    {
        // The first line gives stored rounds, capacity and calibre, as in "480/500" and the name;
        // a further line follows for each damage type that has rounds.
        std::string text = std::to_string(store_total()) + "/" + std::to_string(store_capacity()) + " " +
                           std::string(weapon_calibre_name(ammo_type).view());
        for (std::int32_t d = 0; d < projectile_damage_count; ++d)
        {
            const std::uint32_t count = *store_counter(d);
            if (count > 0)
                text += "\n" + std::to_string(count) + "/" + std::string(weapon_damage_short_name(d).view());
        }
        return vx_string(std::string_view(text));
    }
    if (ammo_loaded > 0)
    {
        const std::string text = std::string(weapon_calibre_name(ammo_type).view()) + "/" +
                                 std::string(weapon_damage_short_name(ammo_damage).view());
        return vx_string(std::string_view(text));
    }
    return vx_string("Unloaded");
}

// ---- record ----------------------------------------------------------------------------------

void c_scene_vehicle_component_weapon::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    // The base part of the record comes first, on both writing and reading.
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    // Bit 1 covers the properties set in the editor and bit 4 the running state. The properties go
    // first because the state's limits depend on the calibre among them.
    if ((flags & 1u) != 0)
    {
        archive.serialise_s32(element, "property_ammo_type", property_ammo_type, 7);
        archive.serialise_s32(element, "property_ammo_damage", property_ammo_damage, 0);
        serialise_child_property_value(archive, element, "impact_sensor_threshold", impact_sensor_threshold);
        if (reading)
        {
            const float threshold = impact_sensor_threshold.value;
            // 80 becomes 50 and -3 becomes 0. Infinity and NaN become 0 through the finite test,
            // which is needed because clamp does not remove a NaN.
            const float bounded = std::isfinite(threshold) ? std::clamp(threshold, 0.0f, 50.0f) : 0.0f;
            // NaN compares unequal to everything, so it is caught here too, then reported and
            // replaced.
            if (bounded != threshold)
            {
                report_read_correction("impact_sensor_threshold", std::to_string(threshold),
                                       std::to_string(bounded));
                impact_sensor_threshold.construct_from_value(bounded);
            }
            if (property_ammo_damage < 0 || property_ammo_damage > damage_unloaded)
            {
                report_read_correction("property_ammo_damage", std::to_string(property_ammo_damage), "5");
                property_ammo_damage = damage_unloaded;
            }
            // The other store classes are not checked, because set_up_ammunition overwrites their
            // calibre with that of the class.
            if (is_kind(e_weapon_type::ammo_store) && weapon_class() == 1 &&
                !is_class_one_store_calibre(property_ammo_type))
            {
                report_read_correction("property_ammo_type", std::to_string(property_ammo_type), "7");
                property_ammo_type = 7;
            }
        }
    }
    if ((flags & 4u) != 0)
        serialise_state(flags, archive, element);
}

void c_scene_vehicle_component_weapon::serialise_state(std::uint32_t flags, vx_archive& archive,
                                                       vx_xml_node* element)
{
    // The keys below are the names in saved records; renaming one cuts off the value stored under
    // the old name.
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_bool_0", input_bool_0);
    serialise_child_logic_slot(archive, context, element, "input_bool_1", input_bool_1);
    serialise_child_logic_slot(archive, context, element, "output_bool_0", output_bool_0);
    serialise_child_logic_slot(archive, context, element, "output_bool_1", output_bool_1);
    serialise_child_logic_slot(archive, context, element, "output_float_0", output_float_0);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    archive.serialise_u32(element, "reload_counter", reload_counter, 0);
    archive.serialise_bool(element, "breech_open", breech_open, false);
    archive.serialise_bool(element, "breech_open_target", breech_open_target, false);
    archive.serialise_u32(element, "ammo_shift_counter", ammo_shift_counter, 0);
    archive.serialise_s32(element, "ammo_type", ammo_type, 7);
    archive.serialise_s32(element, "ammo_damage", ammo_damage, 0);
    archive.serialise_u32(element, "ammo_loaded", ammo_loaded, 0);
    // The number in the key is the damage type, so changing the order of those types would give
    // saved rounds a different type.
    for (std::size_t i = 0; i < ammo_storage.size(); ++i)
    {
        const std::string key = "ammo_storage" + std::to_string(i);
        archive.serialise_u32(element, key.c_str(), ammo_storage[i], 0);
    }
    // A zero offset is left out when writing XML. All other cases go through the call, so a
    // non-XML archive has the field on both writing and reading and the two stay matched.
    const bool offset_set =
        ammo_shift_offset.x != 0.0f || ammo_shift_offset.y != 0.0f || ammo_shift_offset.z != 0.0f;
    if (!archive.is_xml() || !archive.is_writing() || offset_set)
        archive.serialise_vec3(element, "ammo_shift_offset", ammo_shift_offset, {});
    archive.serialise_bool(element, "is_detonated", is_detonated, false);
    archive.serialise_u32(element, "rng", rng, 0);
    // Runs after every field has been read, since the limits are applied to the complete state.
    if (!archive.is_writing())
        bound_read_state();
}

void c_scene_vehicle_component_weapon::bound_read_state()
{
    if (ammo_damage < 0 || ammo_damage > damage_unloaded)
    {
        report_read_correction("ammo_damage", std::to_string(ammo_damage), "5");
        ammo_damage = damage_unloaded;
    }
    if (!std::isfinite(ammo_shift_offset.x) || !std::isfinite(ammo_shift_offset.y) ||
        !std::isfinite(ammo_shift_offset.z))
    {
        report_read_correction("ammo_shift_offset", "not finite", "0");
        ammo_shift_offset = {};
    }
    // A launcher may hold up to its definition's capacity, or nothing without a definition; each
    // other kind holds one round at most.
    const std::uint32_t loaded_limit =
        is_kind(e_weapon_type::launcher) ? (definition != nullptr ? definition->weapon_ammo_capacity : 0) : 1;
    if (ammo_loaded > loaded_limit)
    {
        report_read_correction("ammo_loaded", std::to_string(ammo_loaded), std::to_string(loaded_limit));
        ammo_loaded = loaded_limit;
    }
    // In order, so the total stays within the capacity (the cook-off draws below 32768).
    std::uint64_t room = store_capacity();
    // With a capacity of 500, counts of 300, 250 and 40 become 300, 200 and 0: earlier damage
    // types keep their rounds and later ones lose the excess.
    for (std::size_t i = 0; i < ammo_storage.size(); ++i)
    {
        const auto kept = static_cast<std::uint32_t>(std::min<std::uint64_t>(ammo_storage[i], room));
        if (kept != ammo_storage[i])
        {
            report_read_correction("ammo_storage" + std::to_string(i), std::to_string(ammo_storage[i]),
                                   std::to_string(kept));
            ammo_storage[i] = kept;
        }
        // Cannot wrap below zero, because kept was limited to the room that was left.
        room -= kept;
    }
}

std::int32_t c_scene_vehicle_component_weapon::cook_off_burst_count() const
{
    // One burst for every ten rounds of capacity, between 12 and 50: 60 gives 12, 200 gives 20 and
    // 1000 gives 50. It depends on capacity, not on the rounds actually stored.
    return static_cast<std::int32_t>(std::clamp<std::uint32_t>(store_capacity() / 10, 12, 50));
}

void c_scene_vehicle_component_weapon::start_cook_off()
{
    // Starts at most once while the flag stays set, so repeated calls do not restart the count; a
    // detonated store or another kind of part is ignored.
    if (cook_off_started || is_detonated || !is_kind(e_weapon_type::ammo_store))
        return;
    cook_off_started = true;
    cook_off_bursts = cook_off_burst_count();
    // No wait is left before the first burst.
    cook_off_delay = 0;
}
