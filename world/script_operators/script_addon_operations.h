#pragma once
// script_addon_operations: the add-ons, their locations and components, and their zones.
// c_script_operators_addons.cpp implements it. The numbers are the operations' places in
// script_operation_order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "world/script_operators/script_operator_types.h"

#include <cstdint>

struct lua_State;
class c_application_data;
class vx_platform;

class script_addon_operations
{
public:
    // 26-30. Zones.
    virtual void push_zones_with_tags(lua_State* state, const vx_string& tags) = 0;
    virtual void push_all_zones(lua_State* state) = 0;
    // The predicate is on top of the stack.
    virtual void push_zones_matching(lua_State* state) = 0;
    virtual bool is_in_transform_area(const vx_mat4d& position, const vx_mat4d& area,
                                      const vx_vec3& size) = 0;
    virtual bool is_in_zone(const vx_string& display_name, const vx_vec3d& position, bool& out_is_inside) = 0;
    // 31-36. Add-ons, locations and components.
    virtual void push_addon_count(lua_State* state) = 0;
    virtual bool push_addon_data(lua_State* state, std::uint32_t addon_index) = 0;
    virtual bool push_location_data(lua_State* state, std::uint32_t addon_index,
                                    std::uint32_t location_index) = 0;
    virtual bool push_location_component_data(lua_State* state, std::uint32_t addon_index,
                                              std::uint32_t location_index,
                                              std::uint32_t component_index) = 0;
    virtual bool spawn_addon_component(lua_State* state, const script_operator_context& context,
                                       std::uint32_t addon_index, std::uint32_t location_index,
                                       std::uint32_t component_index, const vx_mat4d& transform,
                                       std::int32_t script_index, std::uint32_t parent_vehicle_id) = 0;
    virtual bool spawn_addon_location(lua_State* state, const script_operator_context& context,
                                      std::uint32_t addon_index, std::uint32_t location_index,
                                      const vx_mat4d& transform, std::int32_t script_index,
                                      vx_mat4d& out_transform) = 0;
    // 54. The loaded add-on's full path, or "none".
    virtual vx_string get_addon_path(const vx_string& folder_name, bool is_rom) = 0;
    // 127-130. Lookups by name; the names and paths taken by value are consumed.
    virtual std::int32_t find_addon_by_name(vx_string name) = 0;
    // Pushes nothing when no add-on's resolved path matches.
    virtual void push_addon_index_by_path(lua_State* state, vx_string path, std::int32_t path_store) = 0;
    virtual std::int32_t find_location_by_name(std::uint32_t addon_index, vx_string location_name) = 0;
    virtual bool spawn_named_addon_location(lua_State* state, c_application_data* application,
                                            vx_platform* platform, vx_string path, std::int32_t path_store,
                                            vx_string location_name, const vx_mat4d& transform) = 0;

protected:
    script_addon_operations() = default;
    script_addon_operations(const script_addon_operations&) = default;
    script_addon_operations& operator=(const script_addon_operations&) = default;
    // Nothing deletes through the interface.
    ~script_addon_operations() = default;
};
