// Script operations on add-ons, their locations and components, and the spawned zones.
// Until the domain is built, every operation does nothing and gives its not-found value.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"

#include "scripting/addon_files.h"
#include "scripting/c_playlist.h"
#include "world/scene/c_scene.h"

#include <lua.hpp>

#include <string_view>

void c_script_operators::push_zones_with_tags(lua_State* state, const vx_string& /*tags*/)
{
    lua_newtable(state);
}

void c_script_operators::push_all_zones(lua_State* state)
{
    lua_newtable(state);
}

void c_script_operators::push_zones_matching(lua_State* state)
{
    lua_newtable(state);
}

bool c_script_operators::is_in_transform_area(const vx_mat4d& /*position*/, const vx_mat4d& /*area*/,
                                              const vx_vec3& /*size*/)
{
    return false;
}

bool c_script_operators::is_in_zone(const vx_string& /*display_name*/, const vx_vec3d& /*position*/,
                                    bool& out_is_inside)
{
    out_is_inside = false;
    return false;
}

void c_script_operators::push_addon_count(lua_State* state)
{
    lua_pushinteger(state, 0);
}

bool c_script_operators::push_addon_data(lua_State* state, std::uint32_t /*addon_index*/)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators::push_location_data(lua_State* state, std::uint32_t /*addon_index*/,
                                            std::uint32_t /*location_index*/)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators::push_location_component_data(lua_State* state, std::uint32_t /*addon_index*/,
                                                      std::uint32_t /*location_index*/,
                                                      std::uint32_t /*component_index*/)
{
    lua_pushnil(state);
    return false;
}

bool c_script_operators::spawn_addon_component(
    lua_State* /*state*/, const script_operator_context& /*context*/, std::uint32_t /*addon_index*/,
    std::uint32_t /*location_index*/, std::uint32_t /*component_index*/, const vx_mat4d& /*transform*/,
    std::int32_t /*script_index*/, std::uint32_t /*parent_vehicle_id*/)
{
    return false;
}

bool c_script_operators::spawn_addon_location(lua_State* /*state*/,
                                              const script_operator_context& /*context*/,
                                              std::uint32_t /*addon_index*/, std::uint32_t /*location_index*/,
                                              const vx_mat4d& /*transform*/, std::int32_t /*script_index*/,
                                              vx_mat4d& out_transform)
{
    out_transform = vx_mat4d();
    return false;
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

std::int32_t c_script_operators::find_addon_by_name(vx_string /*name*/)
{
    return -1;
}

void c_script_operators::push_addon_index_by_path(lua_State* /*state*/, vx_string /*path*/,
                                                  std::int32_t /*path_store*/)
{
}

std::int32_t c_script_operators::find_location_by_name(std::uint32_t /*addon_index*/,
                                                       vx_string /*location_name*/)
{
    return -1;
}

bool c_script_operators::spawn_named_addon_location(lua_State* /*state*/, c_application_data* /*application*/,
                                                    vx_platform* /*platform*/, vx_string /*path*/,
                                                    std::int32_t /*path_store*/, vx_string /*location_name*/,
                                                    const vx_mat4d& /*transform*/)
{
    return false;
}
