// The stored form of an object record: the "object" element of a save and the binary block of
// snapshots, by one routine.
//
// Rows are visited in a fixed order: nine rows for every record, the rows of the record's own
// types, then twenty rows for every record again. XML leaves out a value equal to its default
// (the defaults below, which are not always those of a new record) and reads the default for
// what is missing. Binary writes every visited row at its fixed width; a reader takes a value
// only when its width is left, otherwise the field keeps its value, except a few 32-bit fields
// that become 0.
//
// Integers print as decimal text: the 16-bit, plain 32-bit and unsigned 32-bit rows print their
// bits unsigned (-1 in a plain 32-bit row is 4294967295), the signed 32-bit and 64-bit rows
// print signed (an all-bits-set player id is -1). Readers keep the low bits of what they parse.

#include "engine/serialise/formats/game_record_children.h"
#include "engine/serialise/formats/object_snapshot.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"

#include <cmath>

namespace
{

void sane_velocity(vx_vec3& v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        v = vx_vec3{};
}

constexpr std::uint32_t bounds_binary_size = 24;

// A plain 32-bit row held signed in the record: printed as its unsigned bits.
void bind_bits32(vx_archive& archive, vx_xml_node* node, const char* name, std::int32_t& value,
                 std::int32_t default_value)
{
    auto bits = static_cast<std::uint32_t>(value);
    archive.serialise_u32(node, name, bits, static_cast<std::uint32_t>(default_value));
    value = static_cast<std::int32_t>(bits);
}

// A binary reader that finds fewer than 4 bytes for this row sets the field to 0.
bool short_read(vx_archive& archive, std::uint32_t width)
{
    return archive.is_binary() && !archive.is_writing() && archive.get_stream()->bytes_left() < width;
}

// A signed 32-bit row whose short binary read sets 0.
void bind_s32_or_zero(vx_archive& archive, vx_xml_node* node, const char* name, std::int32_t& value,
                      std::int32_t default_value)
{
    if (short_read(archive, 4))
    {
        value = 0;
    }
    archive.serialise_s32(node, name, value, default_value);
}

// The type row: a short binary read sets 0, as for the other such rows.
void bind_type(vx_archive& archive, vx_xml_node* node, e_dynamic_object_type& type)
{
    auto number = static_cast<std::int32_t>(type);
    bind_s32_or_zero(archive, node, "type", number, 0);
    type = static_cast<e_dynamic_object_type>(number);
}

// The bounds row: six floats in binary, read only when all 24 bytes are left.
void bind_bounds(vx_archive& archive, vx_xml_node* node, vx_aabbd& bounds)
{
    if (short_read(archive, bounds_binary_size))
    {
        // Nothing is consumed and the bounds keep their value; the 128-byte transform row that
        // every record has later marks the stream cut.
        return;
    }
    archive.serialise_bounds(node, "bounds", bounds, vx_aabbd{});
}

// An ore lump (type 69) keeps its ore type (the "uses" of its item) in saves: XML and the
// in-process snapshot carry its "item_data" too. The wire form keeps the table's rows, so peers
// read type-69 records as before.
bool carries_ore_item(vx_archive& archive)
{
    return !archive.is_binary() || archive.get_stream()->format() == e_binary_format::snapshot;
}

// Rows 10 to 20: the health values and attachment set of characters, animals and creatures.
void bind_health(vx_archive& archive, vx_xml_node* node, c_object_record& r)
{
    archive.serialise_float(node, "pseudo_health", r.pseudo_health, 100.0f);
    archive.serialise_float(node, "pseudo_max_health", r.pseudo_max_health, 100.0f);
    archive.serialise_float(node, "pseudo_health_factor", r.pseudo_health_factor, 0.0f);
    archive.serialise_float(node, "pseudo_oxygen", r.pseudo_oxygen, 100.0f);
    archive.serialise_float(node, "pseudo_dryness", r.pseudo_dryness, 100.0f);
    archive.serialise_float(node, "pseudo_radiation", r.pseudo_radiation, 0.0f);
    archive.serialise_float(node, "pseudo_temp", r.pseudo_temp, 37.0f);
    archive.serialise_s32(node, "pseudo_incapacitated_ticks", r.pseudo_incapacitated_ticks, 36000);
    archive.serialise_bool(node, "pseudo_damaged", r.pseudo_damaged, false);
    bind_bits32(archive, node, "pseudo_debuffs", r.pseudo_debuffs, 0);
    serialise_child_attach_state(archive, node, r.attach_state);
}

// Rows 21 to 35: characters only.
void bind_character(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                    c_object_record& r)
{
    bind_s32_or_zero(archive, node, "char_outfit", r.char_outfit, 0);
    bind_bits32(archive, node, "char_color_seed", r.char_color_seed, 0);
    archive.serialise_vec3(node, "char_tail_offset", r.char_tail_offset, vx_vec3{});
    serialise_child_character_outfit(archive, context, node, "visual_data", r.visual_data);
    archive.serialise_vec2(node, "char_orientation", r.char_orientation, vx_vec2{});
    bind_s32_or_zero(archive, node, "char_type", r.char_type, 0);
    serialise_child_inventory_data(archive, node, r.inventory_data);
    bind_s32_or_zero(archive, node, "char_render_mode", r.char_render_mode, 1);
    archive.serialise_bool(node, "is_parachute_open", r.is_parachute_open, false);
    archive.serialise_bool(node, "is_parachute_active", r.is_parachute_active, false);
    archive.serialise_float(node, "parachute_factor", r.parachute_factor, 0.0f);
    archive.serialise_bool(node, "is_flashlight", r.is_flashlight, false);
    archive.serialise_string(node, "network_name", r.network_name, "");
    archive.serialise_bool(node, "is_ai", r.is_ai, false);
    archive.serialise_bool(node, "survivor_discovered", r.survivor_discovered, false);
}

// Rows 36 to 51: the rows of animals, creatures, loot, equipment, bombs, cartridges and drill rods.
void bind_kind_rows(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                    c_object_record& r)
{
    const e_dynamic_object_type type = r.type;
    if (type == dynamic_object_type_animal)
    {
        bind_s32_or_zero(archive, node, "animal_type", r.animal_type, 0);
        archive.serialise_float(node, "animal_scale", r.animal_scale, 0.0f);
        archive.serialise_bool(node, "is_animal_perch", r.is_animal_perch, false);
    }
    if (type == dynamic_object_type_creature)
    {
        bind_s32_or_zero(archive, node, "creature_type", r.creature_type, 0);
        archive.serialise_float(node, "creature_scale", r.creature_scale, 0.0f);
    }
    if (type == dynamic_object_type_loot)
    {
        bind_s32_or_zero(archive, node, "loot_type", r.loot_type, 0);
    }
    if (type == dynamic_object_type_equipment || type == dynamic_object_type_bomb ||
        (type == dynamic_object_type_ore && carries_ore_item(archive)))
    {
        serialise_child_character_item(archive, context, node, "item_data", r.item_data);
    }
    if (type == dynamic_object_type_cartridge)
    {
        bind_s32_or_zero(archive, node, "weapon_cartridge_type", r.weapon_cartridge_type, 7);
        archive.serialise_bool(node, "weapon_cartridge_spent", r.weapon_cartridge_spent, false);
    }
    if (type == dynamic_object_type_bomb)
    {
        bind_bits32(archive, node, "bomb_vehicle_id", r.bomb_vehicle_id, -1);
        bind_bits32(archive, node, "bomb_body_id", r.bomb_body_id, -1);
        bind_bits32(archive, node, "bomb_unique_id", r.bomb_unique_id, -1);
        archive.serialise_vec3(node, "bomb_body_offset", r.bomb_body_offset, vx_vec3{});
        archive.serialise_bool(node, "bomb_component", r.bomb_component, false);
        archive.serialise_vec3i(node, "bomb_component_voxel", r.bomb_component_voxel, vx_vec3i{});
    }
    if (type == dynamic_object_type_drill_rod)
    {
        bind_bits32(archive, node, "drill_segments", r.drill_segments, 1);
    }
}

// Rows 52 to 71: every record.
void bind_common_tail(vx_archive& archive, vx_xml_node* node, c_object_record& r)
{
    archive.serialise_mat4d(node, "transform", r.transform, vx_mat4d{});
    archive.serialise_bool(node, "on_map", r.on_map, false);
    archive.serialise_float(node, "fire_size", r.fire_size, 1.0f);
    archive.serialise_float(node, "fire_magnitude", r.fire_magnitude, 0.0f);
    archive.serialise_color(node, "flare_color", r.flare_color, vx_color{255, 255, 255, 255});
    archive.serialise_bool(node, "flare_smoke", r.flare_smoke, true);
    archive.serialise_bool(node, "flare_parachute", r.flare_parachute, false);
    archive.serialise_bool(node, "flare_infrared", r.flare_infrared, false);
    bind_s32_or_zero(archive, node, "flare_state", r.flare_state, 2);
    archive.serialise_bool(node, "is_fire_lit", r.is_fire_lit, true);
    archive.serialise_bool(node, "is_explosion", r.is_explosion, false);
    bind_bits32(archive, node, "fire_vehicle_parent_id", r.fire_vehicle_parent_id, 0);
    archive.serialise_mat4(node, "parent_relative_transform", r.parent_relative_transform, vx_mat4{});
    archive.serialise_float(node, "explosion_ignition_point", r.explosion_ignition_point, 1.0f);
    archive.serialise_bool(node, "is_explosion_detonated", r.is_explosion_detonated, false);
    archive.serialise_float(node, "explosion_magnitude", r.explosion_magnitude, 1.0f);
    bind_bits32(archive, node, "time_alive", r.time_alive, 0);
    bind_bits32(archive, node, "lifespan", r.lifespan, 0);
    // A prop's scale and velocity go to physics: what is not sane is neither read nor written.
    r.movable_scale = movable_sane_scale(r.movable_scale);
    archive.serialise_float(node, "movable_scale", r.movable_scale, 1.0f);
    r.movable_scale = movable_sane_scale(r.movable_scale);
    sane_velocity(r.movable_velocity);
    archive.serialise_vec3(node, "movable_velocity", r.movable_velocity, vx_vec3{});
    sane_velocity(r.movable_velocity);
}

} // namespace

void c_object_record::serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
{
    // Rows 1 to 9: every record; the type comes first and decides the rest.
    bind_type(archive, node, type);
    archive.serialise_u32(node, "id", id, 0);
    archive.serialise_u16(node, "char_network_peer_id", char_network_peer_id, 0xFFFF);
    bind_bounds(archive, node, bounds);
    archive.serialise_bool(node, "is_mission", is_mission, false);
    archive.serialise_u64(node, "char_steam_id", char_steam_id, 0);
    archive.serialise_string(node, "parent_mission_path", parent_mission_path, "");
    bind_bits32(archive, node, "parent_mission_component_id", parent_mission_component_id, -1);
    archive.serialise_bool(node, "is_discard", is_discard, false);

    if (has_health())
    {
        bind_health(archive, node, *this);
    }
    if (is_character())
    {
        bind_character(context, archive, node, *this);
    }
    bind_kind_rows(context, archive, node, *this);
    bind_common_tail(archive, node, *this);
}

bool c_object_record::write_binary_snapshot(vx_array<std::uint8_t>& bytes)
{
    return ::write_binary_snapshot(*this, bytes);
}

bool c_object_record::read_binary_snapshot(std::span<const std::uint8_t> bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
    {
        return false;
    }
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    serialise_child_object_record(archive, context, archive.root(), *this);
    return !archive.overrun();
}
