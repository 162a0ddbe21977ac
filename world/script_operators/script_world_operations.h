#pragma once
// script_world_operations: the world as a whole: map ids, custom commands, money and research,
// tiles and the ocean. c_script_operators_world.cpp implements it. The numbers are the
// operations' places in script_operation_order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct lua_State;
class c_pseudo_data_tile;
class vx_network_api;

class script_world_operations
{
public:
    // 1. Increments the world's script_ui_id_counter and returns the new value.
    virtual std::uint32_t next_map_id() = 0;
    // 2. The text's words to every script's onCustomCommand, as from peer -1 with every right.
    virtual void run_custom_command(const vx_string& command) = 0;
    // 49-52. Money and research.
    virtual void set_currency(std::int32_t amount) = 0;
    virtual std::int32_t get_currency() = 0;
    virtual void set_research_points(std::int32_t amount) = 0;
    virtual std::int32_t get_research_points() = 0;
    // 57-58. Tiles.
    virtual c_pseudo_data_tile* get_tile_at(const vx_mat4d& position) = 0;
    // Pushes the start tile's table and returns its spawn position (also written to the out).
    virtual vx_vec3d push_start_tile(vx_vec3d& out_position, lua_State* state) = 0;
    // 68-71. Tiles.
    virtual bool find_ocean_transform(const vx_mat4d& position, float min_distance, float max_distance,
                                      vx_vec3d& out_position) = 0;
    virtual bool find_tile_transform(const vx_mat4d& position, const vx_string& tile_file,
                                     float search_distance, vx_vec3d& out_position) = 0;
    virtual bool get_tile_inventory(const vx_mat4d& position, std::uint32_t& out_first_count,
                                    std::uint32_t& out_second_count, float& out_first_amount,
                                    float& out_second_amount) = 0;
    virtual bool set_tile_inventory(const vx_mat4d& position, std::uint32_t first_count,
                                    std::uint32_t second_count, float first_amount, float second_amount,
                                    vx_network_api* peers) = 0;
    // 131-132.
    virtual bool is_tile_purchased(const vx_mat4d& position) = 0;
    virtual float get_ocean_floor(const vx_mat4d& position) = 0;
    // 135.
    virtual std::int32_t find_ocean_path(const vx_vec3d& start, const vx_vec3d& goal,
                                         vx_ring_array<vx_vec3d>& out_path,
                                         const vx_ring_array<vx_string>& required_tags,
                                         const vx_ring_array<vx_string>& excluded_tags) = 0;

protected:
    script_world_operations() = default;
    script_world_operations(const script_world_operations&) = default;
    script_world_operations& operator=(const script_world_operations&) = default;
    // Nothing deletes through the interface.
    ~script_world_operations() = default;
};
