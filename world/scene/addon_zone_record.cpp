/*
 * Keeps add-on zone records usable across saving, loading and script access. Reading a save
 * repairs bad numbers and cuts tags to their limits; the live pointers are not saved, so `relink`
 * has to look them up from the stored ids before a record can follow its object or vehicle. After
 * that `get_world_transform` works out the current place, and `push_lua_table` hands the record to
 * Lua. Tag edits and reads also raise a shared counter that tells lookups to rebuild.
 */
#include "world/scene/addon_zone_record.h"
#include "world/scene/addon_zone_edits.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/vehicle_registry.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{

// One count for all records. Relaxed order makes the number itself atomic but does not order the
// changes to the records around it.
std::atomic<std::uint64_t> addon_zone_edit_counter{0};

// A box read from a save: 0 where not finite, then min <= max on every axis.
void settle_box(vx_aabbd& box)
{
    // Bad values become 0 before the sorting below, because comparing with NaN would make the
    // result depend on argument order. A box with min.x = 4 and max.x = NaN ends as 0 to 4.
    for (double* value : {&box.min.x, &box.min.y, &box.min.z, &box.max.x, &box.max.y, &box.max.z})
    {
        if (!std::isfinite(*value))
            *value = 0.0;
    }
    // Both corners are worked out before the box is overwritten, as each of them reads the old min
    // and max.
    const vx_vec3d low{std::min(box.min.x, box.max.x), std::min(box.min.y, box.max.y),
                       std::min(box.min.z, box.max.z)};
    const vx_vec3d high{std::max(box.min.x, box.max.x), std::max(box.min.y, box.max.y),
                        std::max(box.min.z, box.max.z)};
    box = vx_aabbd(low, high);
}

// Values read from a save that no world may hold take their defaults.
void settle_read_values(addon_zone_record& record)
{
    // One bad element discards the whole matrix, so a half-repaired transform cannot arise.
    if (!transform_is_finite(record.transform))
        record.transform = vx_mat4d();
    if (!transform_is_finite(record.parent_relative_transform))
        record.parent_relative_transform = vx_mat4();
    if (!vx_vec3_is_finite(record.spawn_position_world))
        record.spawn_position_world = vx_vec3d{};
    settle_box(record.zone_box);
    if (!std::isfinite(record.zone_radius))
        record.zone_radius = 0.0f;
}

// The text cut at the tag text limit; true when it was cut.
bool cut_text(vx_string& text)
{
    // Text exactly at the limit is kept whole and not reported as cut.
    if (text.length() <= addon_zone_tag_text_limit)
        return false;
    text = text.substring(0, static_cast<std::int32_t>(addon_zone_tag_text_limit));
    return true;
}

void push_string(lua_State* state, const vx_string& text)
{
    // Passes the length, so a zero byte inside the text does not end the Lua string early.
    lua_pushlstring(state, text.c_str(), text.length());
}

void push_matrix(lua_State* state, const vx_mat4d& matrix)
{
    // Leaves one new table on the stack. Lua indices run from 1 to 16 while the matrix runs from 0
    // to 15.
    lua_createtable(state, 16, 0);
    for (int k = 1; k <= 16; ++k)
    {
        lua_pushnumber(state, static_cast<lua_Number>(matrix.m[k - 1]));
        lua_rawseti(state, -2, k);
    }
}

// The parent vehicle's frame: its record transform, moved to the centre of its body box while the
// vehicle is loaded with a body.
vx_mat4d parent_frame(const vehicle_registry_record& vehicle)
{
    vx_mat4d frame = vehicle.transform;
    // Without a loaded vehicle there is no body to measure, so the record's transform is used as
    // it stands.
    if (vehicle.entry == nullptr || !vehicle.entry->vehicle)
        return frame;
    vx_aabbd box;
    if (!vehicle.entry->vehicle->compute_local_bounds(box))
        return frame;
    // The centre is in the vehicle's own space: a box from -2 to 6 on an axis gives 2. It is
    // turned by the frame before being added to the position.
    const vx_vec3d centre = box.min + (box.max - box.min) * 0.5;
    const vx_vec3d moved = frame.translation() + frame.transform_direction(centre);
    // If the moved position is not finite, the frame keeps the record's own position.
    if (vx_vec3_is_finite(moved))
        frame.set_translation(moved);
    return frame;
}

} // namespace

void addon_zone_record_init(addon_zone_record& record)
{
    // Assigning a fresh record also resets the live pointers and the cut flag, not just the saved
    // values.
    record = addon_zone_record{};
}

bool addon_zone_kind_is_object(std::int32_t kind)
{
    // Fire counts as an object here, but `relink` handles it in a case of its own because it also
    // has a parent vehicle. Unknown kinds give false.
    switch (kind)
    {
    case addon_zone_kind_object:
    case addon_zone_kind_character:
    case addon_zone_kind_flare:
    case addon_zone_kind_fire:
    case addon_zone_kind_loot:
    case addon_zone_kind_animal:
    case addon_zone_kind_creature:
        return true;
    default:
        return false;
    }
}

// The same calls serve reading and writing, so a field added here is covered in both directions.
void addon_zone_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "unique_id", unique_id, 0);
    archive.serialise_s32(node, "component_type", component_type, 0);
    archive.serialise_u32(node, "vehicle_parent_id", vehicle_parent_id, 0);
    archive.serialise_string(node, "display_name", display_name, "");
    archive.serialise_string(node, "tags", tags, "");
    archive.serialise_vec3d(node, "spawn_position_world", spawn_position_world, vx_vec3d{});
    archive.serialise_mat4(node, "parent_relative_transform", parent_relative_transform, vx_mat4());
    archive.serialise_mat4d(node, "transform", transform, vx_mat4d());
    archive.serialise_s32(node, "zone_type", zone_type, 0);
    archive.serialise_bounds(node, "zone_box", zone_box, vx_aabbd());
    archive.serialise_float(node, "zone_radius", zone_radius, 0.0f);
    archive.serialise_u32(node, "dynamic_object_id", dynamic_object_id, 0);
    archive.serialise_u32(node, "global_vehicle_id", global_vehicle_id, 0);
    archive.serialise_string(node, "vehicle_button_name", vehicle_button_name, "");
    archive.serialise_vec3i(node, "vehicle_button_position", vehicle_button_position, vx_vec3i{});
    // The key does not describe the tags it holds. It is part of the save format, and renaming it
    // would lose the tags of existing saves.
    archive.serialise_string_list(node, "cargo_zone_import_cargo_type_string", "s", tag_list);
    archive.serialise_bool(node, "show_zone_on_map", show_zone_on_map, false);
    // The repairs below are for data just read; writing leaves the record as it is.
    if (archive.is_writing())
        return;
    addon_zone_note_edit();
    settle_read_values(*this);
    tags_cut = cut_text(tags);
    if (tag_list.size() > addon_zone_tag_count_limit)
    {
        tags_cut = true;
        // Drops from the end, so the first tags of the list survive.
        while (tag_list.size() > addon_zone_tag_count_limit)
            tag_list.pop_back();
    }
    for (vx_string& tag : tag_list)
        tags_cut = cut_text(tag) || tags_cut;
}

std::uint64_t addon_zone_edit_count()
{
    return addon_zone_edit_counter.load(std::memory_order_relaxed);
}

void addon_zone_note_edit()
{
    addon_zone_edit_counter.fetch_add(1, std::memory_order_relaxed);
}

void addon_zone_record::set_tags(std::string_view text)
{
    addon_zone_note_edit();
    tags_cut = false;
    // Cut before splitting, so the last tag may itself be shortened and commas past the limit add
    // no tags.
    if (text.size() > addon_zone_tag_text_limit)
    {
        text = text.substr(0, addon_zone_tag_text_limit);
        tags_cut = true;
    }
    tags = vx_string(text);
    tag_list.destroy();
    std::size_t start = 0;
    // Splits at commas without trimming: "a,,b" gives "a", an empty tag and "b", and empty text
    // gives one empty tag.
    while (true)
    {
        const std::size_t comma = text.find(',', start);
        // Tested before adding, so a list of exactly the limit is not marked as cut. `tags` still
        // holds the text of the tags dropped here.
        if (tag_list.size() == addon_zone_tag_count_limit)
        {
            tags_cut = true;
            break;
        }
        tag_list.push_back(vx_string(
            text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
}

bool addon_zone_record::has_tag(std::string_view tag) const
{
    // Compares whole tags byte for byte, so case and spaces count and "car" does not match
    // "cargo".
    return std::any_of(tag_list.begin(), tag_list.end(),
                       [tag](const vx_string& own) { return own.view() == tag; });
}

void addon_zone_record::relink(c_object_registry& objects, const vehicle_registry& vehicles)
{
    switch (component_type)
    {
    case addon_zone_kind_zone:
    case addon_zone_kind_cargo_zone:
    case addon_zone_kind_button:
        // Id 0 stands for no parent and is not looked up.
        parent_vehicle = vehicle_parent_id != 0 ? vehicles.find(vehicle_parent_id) : nullptr;
        return;
    case addon_zone_kind_vehicle:
        live_vehicle = vehicles.find(global_vehicle_id);
        return;
    case addon_zone_kind_fire:
        live_object = objects.find_record(dynamic_object_id);
        // The object also learns its vehicle, so relinking a fire changes the object as well as
        // this record.
        if (live_object != nullptr)
            live_object->fire_vehicle_parent_id = static_cast<std::int32_t>(vehicle_parent_id);
        parent_vehicle = vehicle_parent_id != 0 ? vehicles.find(vehicle_parent_id) : nullptr;
        return;
    default:
        // A kind that is neither an object nor handled above keeps its pointers as they are.
        if (addon_zone_kind_is_object(component_type))
            live_object = objects.find_record(dynamic_object_id);
        return;
    }
}

vx_mat4d addon_zone_record::get_world_transform()
{
    // A live object comes first, then a live vehicle, then the parent. The first two are returned
    // without being stored in `transform`.
    if (live_object != nullptr)
        return live_object->transform;
    if (live_vehicle != nullptr)
        return live_vehicle->transform;
    if (parent_vehicle == nullptr)
        return transform;
    // The parent is on its way out: the link and the id are both dropped, and the zone stays at
    // the last place stored.
    if (parent_vehicle->pending_removal != 0)
    {
        parent_vehicle = nullptr;
        vehicle_parent_id = 0;
        return transform;
    }
    const vx_mat4d placed = parent_frame(*parent_vehicle) * vx_mat4d_from_mat4(parent_relative_transform);
    // Stores the new place so that it outlives the parent. A result that is not finite is ignored
    // and the last good one is returned.
    if (transform_is_finite(placed))
        transform = placed;
    return transform;
}

void addon_zone_record::push_lua_table(lua_State* state)
{
    // Expects the table to fill on top of the stack and leaves it there; `lua_setfield` pops the
    // value it stores.
    push_string(state, display_name);
    lua_setfield(state, -2, "name");
    // Must come before `parent_vehicle_id` is pushed below, since this call may reset that id when
    // the parent is being removed.
    push_matrix(state, get_world_transform());
    lua_setfield(state, -2, "transform");
    if (component_type == addon_zone_kind_zone || component_type == addon_zone_kind_cargo_zone)
    {
        const vx_vec3d size = zone_box.max - zone_box.min;
        lua_createtable(state, 0, 3);
        lua_pushnumber(state, static_cast<lua_Number>(size.x));
        lua_setfield(state, -2, "x");
        lua_pushnumber(state, static_cast<lua_Number>(size.y));
        lua_setfield(state, -2, "y");
        lua_pushnumber(state, static_cast<lua_Number>(size.z));
        lua_setfield(state, -2, "z");
        // The size table is on top at this point, so this stores it in the record's table and
        // uncovers that table again.
        lua_setfield(state, -2, "size");
        lua_pushnumber(state, static_cast<lua_Number>(zone_radius));
        lua_setfield(state, -2, "radius");
        lua_pushinteger(state, static_cast<lua_Integer>(zone_type));
        lua_setfield(state, -2, "type");
    }
    lua_pushinteger(state, static_cast<lua_Integer>(vehicle_parent_id));
    lua_setfield(state, -2, "parent_vehicle_id");
    push_matrix(state, vx_mat4d_from_mat4(parent_relative_transform));
    lua_setfield(state, -2, "parent_relative_transform");
    push_string(state, tags);
    lua_setfield(state, -2, "tags_full");
    lua_createtable(state, static_cast<int>(tag_list.size()), 0);
    for (std::uint32_t i = 0; i < tag_list.size(); ++i)
    {
        push_string(state, tag_list.at(i));
        // Lua lists start at 1, so tag 0 goes to index 1.
        lua_rawseti(state, -2, static_cast<lua_Integer>(i) + 1);
    }
    lua_setfield(state, -2, "tags");
}
