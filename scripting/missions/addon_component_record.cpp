/*
 * Reads and writes one location component through a single list of keys, and supplies the texts,
 * colours and boxes that belong to a component kind. The kind number indexes the editor table
 * directly, so its rows follow the enum, and a number outside it falls back to a separate entry.
 * The stored transform and local offset stay apart in the record and are combined only when the
 * spawn transform is asked for.
 */
#include "scripting/missions/addon_component_record.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"

#include <array>

vx_string addon_component_type_script_name(std::int32_t component_type)
{
    switch (component_type)
    {
    case addon_component_zone:
    case addon_component_cargo_zone:
    case addon_component_path_node:
        return vx_string("zone");
    case addon_component_object:
        return vx_string("object");
    case addon_component_character:
        return vx_string("character");
    case addon_component_vehicle:
        return vx_string("vehicle");
    case addon_component_flare:
        return vx_string("flare");
    case addon_component_fire:
        return vx_string("fire");
    case addon_component_loot:
        return vx_string("loot");
    case addon_component_button:
        return vx_string("button");
    case addon_component_animal:
        return vx_string("animal");
    case addon_component_creature:
        return vx_string("creature");
    // The retired kind 9 has no case and ends here, just as -1 or 13 does.
    default:
        return vx_string();
    }
}

namespace
{

// "spawn_local_offset": left out at (0, 0, 0); otherwise written with all three axes.
void serialise_local_offset(vx_archive& archive, vx_xml_node* node, vx_vec3& offset)
{
    constexpr vx_vec3 zero{0.0f, 0.0f, 0.0f};
    // Reading, and the binary form in both directions, go through the archive's own vector call;
    // only XML writing is done by hand below.
    if (!archive.is_xml() || !archive.is_writing())
    {
        archive.serialise_vec3(node, "spawn_local_offset", offset, zero);
        return;
    }
    // Nothing is lost by leaving the element out, because the read above takes an absent key as
    // zero.
    if (offset == zero)
        return;
    vx_xml_document& document = *archive.get_document();
    vx_xml_node* element = document.append_element(node, "spawn_local_offset");
    // An offset of (0, 1.5, 0) gets its x and z attributes too, although both equal the default
    // passed here.
    document.serialise_attr_float(element, "x", offset.x, 0.0f, false);
    document.serialise_attr_float(element, "y", offset.y, 0.0f, false);
    document.serialise_attr_float(element, "z", offset.z, 0.0f, false);
}

} // namespace

// Every key is handled whatever the kind, so a flare also carries its vehicle and animal values;
// only the key of the tags varies. The last value of most calls is what an absent key reads as, so
// changing one changes the meaning of files that lack the key.
void addon_component_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    // The key of the tags depends on the kind, so the kind comes first.
    archive.serialise_enum(node, "component_type", component_type, addon_component_zone);
    archive.serialise_mat4(node, "spawn_transform", spawn_transform, vx_mat4());
    archive.serialise_bounds(node, "spawn_bounds", spawn_bounds, vx_aabbd());
    archive.serialise_u32(node, "id", id, 0);
    archive.serialise_u32(node, "vehicle_parent_id", vehicle_parent_id, 0);
    archive.serialise_mat4(node, "vehicle_parent_transform", vehicle_parent_transform, vx_mat4());
    // Both keys fill the same field, and only the one for the current kind is used: a "name" key
    // on a cargo zone is not read. Changing component_type on a record changes the key its tags
    // are next written under.
    archive.serialise_string(
        node, component_type == addon_component_cargo_zone ? "cargo_zone_import_cargo_type" : "name", name,
        "");
    archive.serialise_string(node, "display_name", display_name, "");
    archive.serialise_bool(node, "is_sea_floor_object", is_sea_floor_object, false);
    archive.serialise_bool(node, "show_zone_on_map", show_zone_on_map, false);
    archive.serialise_enum(node, "zone_type", zone_type, mission_zone_box);
    archive.serialise_float(node, "zone_radius", zone_radius, 2.5f);
    // An absent key gives 0, not the creation value 2, and spawn_object refuses kind 0.
    archive.serialise_s32(node, "dynamic_object_type", dynamic_object_type, 0);
    archive.serialise_s32(node, "loot_type", loot_type, 0);
    archive.serialise_s32(node, "character_outfit_category", character_outfit_category, 0);
    // An absent key gives 0, which spawn_character turns into 2 and not into the creation value 1.
    archive.serialise_s32(node, "character_type", character_type, 0);
    archive.serialise_s32(node, "character_special_outfit", character_special_outfit, 0);
    serialise_local_offset(archive, node, spawn_local_offset);
    archive.serialise_string(node, "vehicle_file_name", vehicle_file_name, "");
    archive.serialise_s32(node, "vehicle_file_store", vehicle_file_store, 0);
    archive.serialise_bool(node, "vehicle_is_static", vehicle_is_static, false);
    archive.serialise_bool(node, "vehicle_is_no_sleep", vehicle_is_no_sleep, false);
    archive.serialise_bool(node, "vehicle_is_editable", vehicle_is_editable, false);
    archive.serialise_bool(node, "vehicle_is_invulnerable", vehicle_is_invulnerable, false);
    archive.serialise_bool(node, "vehicle_is_show_on_map", vehicle_is_show_on_map, false);
    archive.serialise_bool(node, "vehicle_is_transponder_active", vehicle_is_transponder_active, false);
    archive.serialise_bool(node, "is_fire_lit", is_fire_lit, true);
    archive.serialise_bool(node, "is_explosion", is_explosion, false);
    archive.serialise_float(node, "explosion_magnitude", explosion_magnitude, 1.0f);
    archive.serialise_float(node, "flare_hue", flare_hue, 0.0f);
    archive.serialise_bool(node, "is_flare_lit", is_flare_lit, true);
    archive.serialise_string(node, "vehicle_button_name", vehicle_button_name, "");
    archive.serialise_u32(node, "ice_type", ice_type, 0);
    archive.serialise_float(node, "ice_scale", ice_scale, 1.0f);
    archive.serialise_s32(node, "animal_type", animal_type, 0);
    archive.serialise_s32(node, "creature_type", creature_type, 0);
    archive.serialise_u32_list(node, "graph_links", "l", graph_links);
}

vx_mat4d addon_component_record::get_spawn_transform() const
{
    vx_mat4d transform = vx_mat4d_from_mat4(spawn_transform);
    // The point is worked out with the old translation before that is replaced. The offset turns
    // with the component: with no rotation, a position of (10, 0, 5) and an offset of (0, 2, 0)
    // give (10, 2, 5), but after a quarter turn about y an offset along x moves the component
    // along z.
    transform.set_translation(transform.transform_point({static_cast<double>(spawn_local_offset.x),
                                                         static_cast<double>(spawn_local_offset.y),
                                                         static_cast<double>(spawn_local_offset.z)}));
    return transform;
}

namespace
{

// One kind's editor entry: label, hue (negative: the fixed colour) and the half extents of its
// default box (single-precision values, widened).
struct component_kind_entry
{
    const char* label;
    float hue;
    std::array<float, 6> box;
};

// Only the sign matters, since the colour function tests for a hue below zero.
constexpr float fixed_colour = -1.0f;
constexpr std::array<float, 6> half_metre_box{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};

// Rows are in the order of e_mission_component_type: row 9 is the retired kind, row 10 the cargo
// zone, row 11 the graph node. A new kind needs its row at the same index and a larger array size;
// a size raised without a row would leave an entry with a null label.
constexpr std::array<component_kind_entry, 13> component_kinds{{
    {"Zone", 0.0f, {-5.0f, -2.5f, -2.5f, 5.0f, 2.5f, 2.5f}},
    {"Object", 0.9f, half_metre_box},
    {"Character", 0.5f, {-0.11f, -0.8f, -0.11f, 0.11f, 0.8f, 0.11f}},
    {"Vehicle", 0.6f, {-2.5f, -2.5f, -2.5f, 2.5f, 2.5f, 2.5f}},
    {"Flare", 0.11f, half_metre_box},
    {"Fire", 0.16f, {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}},
    {"Loot", 0.7f, half_metre_box},
    {"Vehicle Button", 0.65f, half_metre_box},
    {"Animal", 0.8f, {-0.19f, -1.75f, -0.19f, 0.19f, 1.75f, 0.19f}},
    {"Mission Component", fixed_colour, half_metre_box},
    {"Zone", 0.0f, {-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f}},
    {"GRAPH NODE", fixed_colour, half_metre_box},
    {"Creature", 0.8f, half_metre_box},
}};

// Shares the label and box of the retired kind but has a real hue, so the two differ in colour.
constexpr component_kind_entry unknown_kind{"Mission Component", 0.1f, half_metre_box};

const component_kind_entry& kind_entry(std::int32_t component_type)
{
    // The sign is tested before the cast to an unsigned index; -1 and 13 both get the fallback
    // entry.
    if (component_type < 0 || component_type >= static_cast<std::int32_t>(component_kinds.size()))
        return unknown_kind;
    return component_kinds[static_cast<std::size_t>(component_type)];
}

} // namespace

// A label does not identify a kind: 0 and 10 are both "Zone", and 9 shares its label with unknown
// numbers.
vx_string addon_component_type_label(std::int32_t component_type)
{
    return vx_string(kind_entry(component_type).label);
}

vx_color addon_component_type_colour(std::int32_t component_type)
{
    const component_kind_entry& entry = kind_entry(component_type);
    // Kinds 9 and 11 leave here, so the negative marker never reaches the hue conversion.
    if (entry.hue < 0.0f)
        return vx_color{60, 244, 244, 255};
    return vx_color_from_hsv(entry.hue, 0.75f, 0.95f);
}

vx_aabbd addon_component_type_default_bounds(std::int32_t component_type)
{
    // The first three values are the minimum corner and the last three the maximum; a plain zone
    // comes out 10 long in x and 5 in y and z.
    const std::array<float, 6>& box = kind_entry(component_type).box;
    return vx_aabbd({box[0], box[1], box[2]}, {box[3], box[4], box[5]});
}
