// Script operations on the world's small services: map ids, custom commands, money and research, tiles, ocean
// paths and HTTP. Stand-ins give their not-found value until the domain is built.

#include "scripting/operations/c_script_operators.h"
#include "scripting/operators/c_script_operators_silent.h"

#include "world/scene/c_scene.h"

#include <lua.hpp>

std::uint32_t c_script_operators::next_map_id()
{
    if (world == nullptr)
        return 0;
    return ++world->script_ui_id_counter;
}

void c_script_operators::run_custom_command(const vx_string& /*command*/) {}

void c_script_operators::set_currency(std::int32_t /*amount*/) {}

std::int32_t c_script_operators::get_currency()
{
    return 0;
}

void c_script_operators::set_research_points(std::int32_t /*amount*/) {}

std::int32_t c_script_operators::get_research_points()
{
    return 0;
}

c_pseudo_data_tile* c_script_operators::get_tile_at(const vx_mat4d& /*position*/)
{
    return nullptr;
}

vx_vec3d c_script_operators::push_start_tile(vx_vec3d& out_position, lua_State* state)
{
    return push_fallback_start_tile(out_position, state);
}

bool c_script_operators::find_ocean_transform(const vx_mat4d& /*position*/, float /*min_distance*/,
                                              float /*max_distance*/, vx_vec3d& out_position)
{
    out_position = vx_vec3d();
    return false;
}

bool c_script_operators::find_tile_transform(const vx_mat4d& /*position*/, const vx_string& /*tile_file*/,
                                             float /*search_distance*/, vx_vec3d& out_position)
{
    out_position = vx_vec3d();
    return false;
}

bool c_script_operators::get_tile_inventory(const vx_mat4d& /*position*/, std::uint32_t& out_first_count,
                                            std::uint32_t& out_second_count, float& out_first_amount,
                                            float& out_second_amount)
{
    out_first_count = 0;
    out_second_count = 0;
    out_first_amount = 0.0f;
    out_second_amount = 0.0f;
    return false;
}

bool c_script_operators::set_tile_inventory(const vx_mat4d& /*position*/, std::uint32_t /*first_count*/,
                                            std::uint32_t /*second_count*/, float /*first_amount*/,
                                            float /*second_amount*/, vx_network_api* /*peers*/)
{
    return false;
}

bool c_script_operators::is_tile_purchased(const vx_mat4d& /*position*/)
{
    return false;
}

float c_script_operators::get_ocean_floor(const vx_mat4d& /*position*/)
{
    return 0.0f;
}

std::int32_t c_script_operators::find_ocean_path(const vx_vec3d& /*start*/, const vx_vec3d& /*goal*/,
                                                 vx_ring_array<vx_vec3d>& /*out_path*/,
                                                 const vx_ring_array<vx_string>& /*required_tags*/,
                                                 const vx_ring_array<vx_string>& /*excluded_tags*/)
{
    return -1;
}
