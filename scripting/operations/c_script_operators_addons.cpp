// Script operations on add-ons, their locations and components, and the spawned zones.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/root/vx_platform.h"
#include "scripting/addon_files.h"
#include "scripting/c_playlist.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/c_scene_addon_locations.h"
#include "scripting/missions/addon_zone_spawn.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Calls `take` on every piece of the text cut at ",", empty pieces included.
template <typename Take>
void for_each_tag(std::string_view text, Take&& take)
{
    for (;;)
    {
        const std::size_t comma = text.find(',');
        take(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return;
        text.remove_prefix(comma + 1);
    }
}

void push_tag_array(lua_State* state, std::string_view text)
{
    lua_newtable(state);
    lua_Integer key = 0;
    for_each_tag(text,
                 [&](std::string_view tag)
                 {
                     lua_pushlstring(state, tag.data(), tag.size());
                     lua_rawseti(state, -2, ++key);
                 });
}

// The required tags of one query, cut once: up to `kept` pieces side by side, a longer list read
// from the text each time.
class required_tags
{
public:
    explicit required_tags(std::string_view text) : m_text(text)
    {
        for_each_tag(text,
                     [&](std::string_view tag)
                     {
                         if (m_count < kept)
                             m_tags[m_count] = tag;
                         ++m_count;
                     });
    }

    [[nodiscard]] bool all_in(const addon_zone_record& zone) const
    {
        if (m_count > kept)
        {
            bool every = true;
            for_each_tag(m_text, [&](std::string_view tag) { every = every && zone.has_tag(tag); });
            return every;
        }
        for (std::size_t i = 0; i < m_count; ++i)
        {
            if (!zone.has_tag(m_tags[i]))
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kept = 16;
    std::string_view m_text;
    std::array<std::string_view, kept> m_tags{};
    std::size_t m_count = 0;
};

// The zones of the required tag with the fewest zones; null when some required tag has none.
const std::vector<std::uint32_t>* fewest_zones(const addon_zone_index& index, std::string_view tags)
{
    const std::vector<std::uint32_t>* fewest = nullptr;
    bool missing = false;
    for_each_tag(tags,
                 [&](std::string_view tag)
                 {
                     if (missing)
                         return;
                     const std::vector<std::uint32_t>* zones = index.zones_with_tag(tag);
                     missing = zones == nullptr;
                     if (!missing && (fewest == nullptr || zones->size() < fewest->size()))
                         fewest = zones;
                 });
    return missing ? nullptr : fewest;
}

// The fields of a zone's table (addon_zone_record::push_lua_table).
constexpr int zone_table_fields = 9;

void push_zone_entry(lua_State* state, addon_zone_record& zone, lua_Integer key)
{
    lua_createtable(state, 0, zone_table_fields);
    zone.push_lua_table(state);
    lua_rawseti(state, -2, key);
}

void set_string(lua_State* state, const char* key, std::string_view text)
{
    lua_pushlstring(state, text.data(), text.size());
    lua_setfield(state, -2, key);
}

void set_integer(lua_State* state, const char* key, lua_Integer value)
{
    lua_pushinteger(state, value);
    lua_setfield(state, -2, key);
}

bool is_identity(const vx_mat4d& matrix)
{
    return matrix == vx_mat4d();
}

// The kinds whose spawned record takes a parent vehicle.
bool takes_parent(std::int32_t kind)
{
    return kind == addon_zone_kind_zone || kind == addon_zone_kind_fire || kind == addon_zone_kind_button ||
           kind == addon_zone_kind_cargo_zone;
}

bool is_zone_kind(std::int32_t kind)
{
    return kind == addon_zone_kind_zone || kind == addon_zone_kind_cargo_zone;
}

rate_limited_log& addon_spawn_log(rate_limited_log* log)
{
    return rate_limited_log_or_console(log);
}

c_playlist* addon_at(c_scene* world, std::uint32_t addon_index)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr || addon_index >= running->playlists.playlists.size())
        return nullptr;
    return running->playlists.playlists.at(addon_index).get();
}

c_mission_location_descriptor* location_at(c_playlist* addon, std::uint32_t location_index)
{
    if (addon == nullptr || location_index >= addon->locations.size())
        return nullptr;
    return addon->locations.at(location_index).get();
}

bool transform_finite(const vx_mat4d& matrix)
{
    for (const double element : matrix.m)
    {
        if (!std::isfinite(element))
            return false;
    }
    return true;
}

// The first add-on whose resolved path equals the given one resolved the same way; -1 for none.
std::int32_t addon_index_by_path(c_scene* world, const vx_string& path, std::int32_t store)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return -1;
    const vx_string wanted = addon_resolved_path(store, path);
    for (std::uint32_t i = 0; i < running->playlists.playlists.size(); ++i)
    {
        const c_playlist& addon = *running->playlists.playlists.at(i);
        if (addon_resolved_path(addon.file_store, addon.folder_path).view() == wanted.view())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// The place of a location when the script leaves it to the world: the tile's origin; none when
// no tile is found.
std::optional<vx_mat4d>
location_spawn_transform(c_scene& world, const c_mission_location_descriptor& location, const vx_mat4d& given)
{
    if (!is_identity(given))
        return given;
    const std::optional<vx_vec2i> tile =
        addon_location_choose_tile(world.tiles, location.tile.view(), false, nullptr);
    if (!tile)
        return std::nullopt;
    vx_mat4d placement;
    placement.set_translation({1000.0 * tile->x, 0.0, 1000.0 * tile->y});
    return placement;
}

// Takes the tick's spawns of `components` components, `vehicles` of them vehicles, from what the
// add-ons have left; all or nothing as far as the vehicle cap goes, and the object budget is taken
// one by one (a refusal there leaves the rest of this tick's budget spent).
bool take_spawns(c_script_operators& operations, std::uint32_t components, std::uint32_t vehicles,
                 std::string_view addon_path)
{
    bool fits = operations.vehicle_spawns_this_tick + vehicles <= c_script_operators::vehicle_spawns_per_tick;
    for (std::uint32_t i = 0; fits && i < components; ++i)
        fits = operations.take_object_spawn();
    if (!fits)
    {
        (void)addon_spawn_log(operations.links.log)
            .write("script_location_spawns", "[ERROR] Add-on \"" + std::string(addon_path) +
                                                 "\": location or component not spawned; its " +
                                                 std::to_string(components) +
                                                 " components exceed what is left of this tick's spawns");
        return false;
    }
    operations.vehicle_spawns_this_tick += vehicles;
    return true;
}

void say_zone_list_full(c_script_operators& operations, std::string_view addon_path)
{
    (void)addon_spawn_log(operations.links.log)
        .write("script_zone_list_full", "[ERROR] Add-on \"" + std::string(addon_path) +
                                            "\": the world holds " + std::to_string(addon_zone_list_limit) +
                                            " add-on zones; no further zone made");
}

// "<folder>/vehicle_<id>.xml" in the add-on's store.
void set_vehicle_file(addon_component_record& component, const c_playlist& addon)
{
    char name[32];
    (void)std::snprintf(name, sizeof(name), "vehicle_%u.xml", component.id);
    component.vehicle_file_name = vx_string_concat_text(vx_string_concat_text(addon.folder_path, "/"), name);
    component.vehicle_file_store = addon.file_store;
}

} // namespace

void c_script_operators::push_zones_with_tags(lua_State* state, const vx_string& tags)
{
    if (world == nullptr || tags.is_empty())
    {
        push_all_zones(state);
        return;
    }
    zone_index.refresh(world->addon_zones);
    const std::vector<std::uint32_t>* candidates = fewest_zones(zone_index, tags.view());
    lua_createtable(state, candidates == nullptr ? 0 : static_cast<int>(candidates->size()), 0);
    if (candidates == nullptr)
        return;
    // Pushing a table may run a script's collector, which may change the list: the walk stops if
    // the index was rebuilt under it.
    const std::uint64_t generation = zone_index.generation();
    const required_tags required(tags.view());
    lua_Integer key = 0;
    for (std::size_t i = 0; i < candidates->size() && zone_index.generation() == generation; ++i)
    {
        const std::uint32_t position = (*candidates)[i];
        addon_zone_record* zone =
            position < world->addon_zones.size() ? world->addon_zones.at(position).get() : nullptr;
        if (zone != nullptr && required.all_in(*zone))
            push_zone_entry(state, *zone, ++key);
    }
}

void c_script_operators::push_all_zones(lua_State* state)
{
    lua_newtable(state);
    if (world == nullptr)
        return;
    lua_Integer key = 0;
    for (vx_owned_ptr<addon_zone_record>& zone : world->addon_zones)
    {
        if (zone)
            push_zone_entry(state, *zone, ++key);
    }
}

void c_script_operators::push_zones_matching(lua_State* state)
{
    // The choice is kept in a Lua table of list positions, so this call holds no memory of its own.
    // The predicate may change the list (a spawn, a despawn): positions are read by index, each
    // zone of the list as it was at the start is asked at most once, and one gone by the end is
    // left out.
    const int predicate = lua_gettop(state);
    lua_newtable(state);
    const int chosen = lua_gettop(state);
    lua_Integer count = 0;
    const std::uint32_t asked = world != nullptr ? world->addon_zones.size() : 0;
    for (std::uint32_t position = 0; position < asked && position < world->addon_zones.size(); ++position)
    {
        addon_zone_record* zone = world->addon_zones.at(position).get();
        if (zone == nullptr || lua_type(state, predicate) != LUA_TFUNCTION)
            continue;
        lua_pushvalue(state, predicate);
        lua_createtable(state, static_cast<int>(zone->tag_list.size()), 0);
        lua_Integer key = 0;
        for (const vx_string& tag : zone->tag_list)
        {
            lua_pushlstring(state, tag.c_str(), tag.length());
            lua_rawseti(state, -2, ++key);
        }
        const bool called = lua_pcall(state, 1, 1, 0) == LUA_OK;
        if (called && lua_type(state, -1) == LUA_TBOOLEAN && lua_toboolean(state, -1) != 0)
        {
            lua_pushinteger(state, position);
            lua_rawseti(state, chosen, ++count);
        }
        lua_pop(state, 1);
    }
    lua_createtable(state, static_cast<int>(count), 0);
    lua_Integer key = 0;
    for (lua_Integer i = 1; i <= count; ++i)
    {
        lua_rawgeti(state, chosen, i);
        const auto position = static_cast<std::uint32_t>(lua_tointeger(state, -1));
        lua_pop(state, 1);
        if (position < world->addon_zones.size() && world->addon_zones.at(position))
            push_zone_entry(state, *world->addon_zones.at(position), ++key);
    }
    lua_remove(state, chosen);
}

bool c_script_operators::is_in_transform_area(const vx_mat4d& position, const vx_mat4d& area,
                                              const vx_vec3& size)
{
    const vx_vec3d local = vx_mat4d_inverse_transform_point(area, position.translation());
    const double half_x = static_cast<double>(size.x) * 0.5;
    const double half_y = static_cast<double>(size.y) * 0.5;
    const double half_z = static_cast<double>(size.z) * 0.5;
    return local.x >= -half_x && local.x <= half_x && local.y >= -half_y && local.y <= half_y &&
           local.z >= -half_z && local.z <= half_z;
}

bool c_script_operators::is_in_zone(const vx_string& display_name, const vx_vec3d& position,
                                    bool& out_is_inside)
{
    bool found = false;
    if (world == nullptr)
        return false;
    zone_index.refresh(world->addon_zones);
    const std::vector<std::uint32_t>* named = zone_index.zones_named(display_name.view());
    if (named == nullptr)
        return false;
    for (const std::uint32_t place : *named)
    {
        addon_zone_record* zone =
            place < world->addon_zones.size() ? world->addon_zones.at(place).get() : nullptr;
        if (zone == nullptr || zone->display_name.view() != display_name.view())
            continue;
        found = true;
        const vx_vec3d local = zone_index.local_point(place, zone->get_world_transform(), position);
        const vx_aabbd& box = zone->zone_box;
        if (local.x >= box.min.x && local.x <= box.max.x && local.y >= box.min.y && local.y <= box.max.y &&
            local.z >= box.min.z && local.z <= box.max.z)
            out_is_inside = true;
    }
    return found;
}

void c_script_operators::push_addon_count(lua_State* state)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    lua_pushinteger(state, running == nullptr ? 0 : running->playlists.playlists.size());
}

bool c_script_operators::push_addon_data(lua_State* state, std::uint32_t addon_index)
{
    const c_playlist* addon = addon_at(world, addon_index);
    if (addon == nullptr)
    {
        lua_pushnil(state);
        return false;
    }
    lua_newtable(state);
    set_string(state, "name", addon->name.view());
    set_string(state, "path_id", addon->folder_path.view());
    lua_pushboolean(state, addon->file_store == 4 ? 1 : 0);
    lua_setfield(state, -2, "file_store");
    set_integer(state, "location_count", addon->locations.size());
    return true;
}

bool c_script_operators::push_location_data(lua_State* state, std::uint32_t addon_index,
                                            std::uint32_t location_index)
{
    const c_playlist* addon = addon_at(world, addon_index);
    if (addon == nullptr || location_index >= addon->locations.size() || !addon->locations.at(location_index))
    {
        lua_pushnil(state);
        return false;
    }
    const c_mission_location_descriptor& location = *addon->locations.at(location_index);
    lua_newtable(state);
    set_string(state, "name", location.name.view());
    set_string(state, "tile", location.tile.view());
    set_integer(state, "env_spawn_count", location.env_mod_spawn_num);
    lua_pushboolean(state, location.is_env_mod ? 1 : 0);
    lua_setfield(state, -2, "env_mod");
    set_integer(state, "component_count", location.components.size());
    return true;
}

bool c_script_operators::push_location_component_data(lua_State* state, std::uint32_t addon_index,
                                                      std::uint32_t location_index,
                                                      std::uint32_t component_index)
{
    const c_playlist* addon = addon_at(world, addon_index);
    const c_mission_location_descriptor* location =
        addon != nullptr && location_index < addon->locations.size()
            ? addon->locations.at(location_index).get()
            : nullptr;
    const addon_component_record* component =
        location != nullptr && component_index < location->components.size()
            ? location->components.at(component_index).get()
            : nullptr;
    if (component == nullptr)
    {
        lua_pushnil(state);
        return false;
    }
    lua_newtable(state);
    set_string(state, "display_name", component->display_name.view());
    set_string(state, "type", addon_component_type_script_name(component->component_type).view());
    set_integer(state, "id", component->id);
    set_integer(state, "dynamic_object_type", component->dynamic_object_type);
    push_tag_array(state, component->name.view());
    lua_setfield(state, -2, "tags");
    set_string(state, "tags_full", component->name.view());
    lua_push_matrix(state, vx_mat4d_from_mat4(component->spawn_transform));
    lua_setfield(state, -2, "transform");
    set_integer(state, "vehicle_parent_component_id", component->vehicle_parent_id);
    set_integer(state, "character_outfit_type", component->character_outfit_category);
    return true;
}

bool c_script_operators::spawn_addon_component(lua_State* state, const script_operator_context& context,
                                               std::uint32_t addon_index, std::uint32_t location_index,
                                               std::uint32_t component_index, const vx_mat4d& transform,
                                               std::int32_t /*script_index*/, std::uint32_t parent_vehicle_id)
{
    c_playlist* addon = addon_at(world, addon_index);
    c_mission_location_descriptor* location = location_at(addon, location_index);
    if (location == nullptr || component_index >= location->components.size() ||
        !location->components.at(component_index) || !transform_finite(transform))
        return false;
    addon_component_record& component = *location->components.at(component_index);
    const std::optional<vx_mat4d> placement = location_spawn_transform(*world, *location, transform);
    if (!placement)
        return false;
    const std::int32_t kind = component.component_type;
    if (is_zone_kind(kind) && world->addon_zones.size() >= addon_zone_list_limit)
    {
        say_zone_list_full(*this, addon->folder_path.view());
        return false;
    }
    if (!take_spawns(*this, 1, kind == addon_zone_kind_vehicle ? 1 : 0, addon->folder_path.view()))
        return false;
    vx_fair_mutex* lock =
        context.platform != nullptr ? &context.platform->file_lock() : world->tile_file_lock;
    if (lock == nullptr)
        return false;
    if (kind == addon_zone_kind_vehicle)
        set_vehicle_file(component, *addon);
    auto owned = vx_make_owned<addon_zone_record>();
    addon_zone_record_init(*owned);
    const addon_zone_spawn_services services{world->objects,   world->vehicle_registry,     *lock,
                                             &world->tiles,    &addon_spawn_log(links.log), this,
                                             context.platform, addon->folder_path.view(),   addon->file_store,
                                             location->id};
    if (addon_zone_record_spawn_component(*owned, services, component, *placement, addon->file_store,
                                          static_cast<std::int32_t>(addon_index),
                                          false) != e_addon_zone_spawn::reported)
        return false;
    addon_zone_record* zone = owned.get();
    // The scripts told of the spawn may have filled the list meanwhile.
    if (is_zone_kind(kind) &&
        (zone = addon_zone_list_append(world->addon_zones, std::move(owned))) == nullptr)
    {
        say_zone_list_full(*this, addon->folder_path.view());
        return false;
    }
    const std::uint32_t id =
        kind == addon_zone_kind_vehicle ? zone->global_vehicle_id : zone->dynamic_object_id;
    if (takes_parent(kind) && parent_vehicle_id != 0)
    {
        if (vehicle_registry_record* parent = world->vehicle_registry.find(parent_vehicle_id))
        {
            zone->vehicle_parent_id = parent_vehicle_id;
            zone->parent_vehicle = parent;
            if (kind == addon_zone_kind_fire && zone->live_object != nullptr)
                zone->live_object->fire_vehicle_parent_id = static_cast<std::int32_t>(parent_vehicle_id);
        }
    }
    lua_newtable(state);
    set_string(state, "tags_full", component.name.view());
    push_tag_array(state, component.name.view());
    lua_setfield(state, -2, "tags");
    set_string(state, "display_name", component.display_name.view());
    set_string(state, "type", addon_component_type_script_name(kind).view());
    lua_push_matrix(state, *placement);
    lua_setfield(state, -2, "transform");
    set_integer(state, "id", id);
    return true;
}

bool c_script_operators::spawn_addon_location(lua_State* /*state*/, const script_operator_context& context,
                                              std::uint32_t addon_index, std::uint32_t location_index,
                                              const vx_mat4d& transform, std::int32_t /*script_index*/,
                                              vx_mat4d& out_transform)
{
    out_transform = vx_mat4d();
    c_playlist* addon = addon_at(world, addon_index);
    c_mission_location_descriptor* location = location_at(addon, location_index);
    if (location == nullptr || !transform_finite(transform))
        return false;
    vx_fair_mutex* lock =
        context.platform != nullptr ? &context.platform->file_lock() : world->tile_file_lock;
    if (lock == nullptr)
        return false;
    std::uint32_t components = 0;
    std::uint32_t vehicles = 0;
    for (const vx_owned_ptr<addon_component_record>& component : location->components)
    {
        if (!component)
            continue;
        ++components;
        if (component->component_type == addon_component_vehicle)
            ++vehicles;
    }
    // The whole location fits what is left of the tick's spawns, or nothing of it is made.
    if (!take_spawns(*this, components, vehicles, addon->folder_path.view()))
        return false;
    const std::optional<vx_mat4d> placement = location_spawn_transform(*world, *location, transform);
    if (!placement)
        return false;
    out_transform = *placement;
    const addon_spawn_context spawn_context{*lock, true, &addon_spawn_log(links.log)};
    addon_location_spawn_requested(*world, spawn_context, *addon, static_cast<std::int32_t>(addon_index),
                                   *location, *placement);
    return true;
}

std::int32_t c_script_operators::find_addon_by_name(vx_string name)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return -1;
    for (std::uint32_t i = 0; i < running->playlists.playlists.size(); ++i)
    {
        if (running->playlists.playlists.at(i)->name.view() == name.view())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void c_script_operators::push_addon_index_by_path(lua_State* state, vx_string path, std::int32_t path_store)
{
    const std::int32_t index = addon_index_by_path(world, path, path_store);
    if (index >= 0)
        lua_pushinteger(state, index);
}

std::int32_t c_script_operators::find_location_by_name(std::uint32_t addon_index, vx_string location_name)
{
    const c_playlist* addon = addon_at(world, addon_index);
    if (addon == nullptr)
        return -1;
    for (std::uint32_t i = 0; i < addon->locations.size(); ++i)
    {
        const vx_owned_ptr<c_mission_location_descriptor>& location = addon->locations.at(i);
        if (location && location->name.view() == location_name.view())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool c_script_operators::spawn_named_addon_location(lua_State* state, c_application_data* application,
                                                    vx_platform* platform, vx_string path,
                                                    std::int32_t path_store, vx_string location_name,
                                                    const vx_mat4d& transform)
{
    const std::int32_t addon_index = addon_index_by_path(world, path, path_store);
    if (addon_index < 0)
        return false;
    const std::int32_t location_index =
        find_location_by_name(static_cast<std::uint32_t>(addon_index), location_name);
    if (location_index < 0)
        return false;
    script_operator_context context;
    context.application = application;
    context.platform = platform;
    vx_mat4d placed;
    return spawn_addon_location(state, context, static_cast<std::uint32_t>(addon_index),
                                static_cast<std::uint32_t>(location_index), transform, -1, placed);
}

vx_string c_script_operators::get_addon_path(const vx_string& folder_name, bool is_rom)
{
    // Every loaded add-on, so one without a script is found too; the last match wins.
    vx_string result("none");
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return result;
    for (const vx_owned_ptr<c_playlist>& playlist : running->playlists.playlists)
    {
        const std::string_view path = playlist->folder_path.view();
        const std::size_t slash = path.rfind('/');
        const std::string_view folder = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if ((playlist->file_store == 1) == is_rom && folder == folder_name.view())
            result = addon_resolved_path(playlist->file_store, playlist->folder_path);
    }
    return result;
}
