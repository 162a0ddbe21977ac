// Script operations on whole vehicles: spawning, moving, querying and removing them, and their damage
// reports. Until the domain is built, every operation does nothing and gives its not-found value.

#include "scripting/operations/c_script_operators.h"

vehicle_registry_record* c_script_operators::spawn_vehicle_file(vx_platform* /*platform*/,
                                                                const vx_string& /*path*/,
                                                                const vx_mat4d& /*transform*/,
                                                                std::int32_t /*file_store*/,
                                                                std::int32_t /*owner_peer_id*/)
{
    return nullptr;
}

vehicle_registry_record* c_script_operators::spawn_addon_vehicle(vx_platform* /*platform*/,
                                                                 std::uint32_t /*addon_index*/,
                                                                 std::int32_t /*component_id*/,
                                                                 const vx_mat4d& /*transform*/,
                                                                 std::int32_t /*owner_peer_id*/)
{
    return nullptr;
}

bool c_script_operators::set_vehicle_transform(std::uint32_t /*vehicle_id*/, const vx_mat4d& /*transform*/,
                                               std::uint16_t /*peer_id*/, vx_mat4d& out_transform,
                                               bool /*is_safe*/)
{
    out_transform = vx_mat4d();
    return false;
}

bool c_script_operators::is_location_clear(const vx_mat4d& /*transform*/, const vx_vec3& /*size*/)
{
    return false;
}

void c_script_operators::reset_vehicle_state(std::uint32_t /*vehicle_id*/) {}

void c_script_operators::despawn_vehicle(std::uint32_t /*vehicle_id*/, bool /*is_instant*/) {}

bool c_script_operators::get_vehicle_transform(std::uint32_t /*vehicle_id*/, vx_mat4d& out_transform,
                                               const vx_vec3i& /*voxel*/, bool /*use_voxel*/)
{
    out_transform = vx_mat4d();
    return false;
}

bool c_script_operators::get_vehicle_name(std::uint32_t /*vehicle_id*/, vx_string& out_name,
                                          bool& out_is_simulating)
{
    out_name = vx_string();
    out_is_simulating = false;
    return false;
}

bool c_script_operators::get_vehicle_local(std::uint32_t /*vehicle_id*/, bool& out_is_local)
{
    out_is_local = false;
    return false;
}

bool c_script_operators::push_vehicle_data(lua_State* /*state*/, std::uint32_t /*vehicle_id*/)
{
    return false;
}

void c_script_operators::set_vehicle_transponder(std::uint32_t /*vehicle_id*/, bool /*is_active*/) {}

void c_script_operators::clean_vehicles() {}

void c_script_operators::add_vehicle_damage(std::uint32_t /*vehicle_id*/, float /*damage*/, float /*radius*/,
                                            std::int32_t /*voxel_x*/, std::int32_t /*voxel_y*/,
                                            std::int32_t /*voxel_z*/)
{
}

bool c_script_operators::spawn_vehicle_rope(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                            const vx_vec3i& /*voxel*/, std::uint32_t /*second_vehicle_id*/,
                                            const vx_vec3i& /*second_voxel*/, float /*rope_length*/,
                                            std::int32_t /*rope_kind*/)
{
    return false;
}

void c_script_operators::eject_vehicle_characters(std::uint32_t /*vehicle_id*/) {}

std::uint32_t c_script_operators::get_vehicle_fire_count(std::uint32_t /*vehicle_id*/)
{
    return 0;
}

void c_script_operators::set_vehicle_tooltip(std::uint32_t /*vehicle_id*/, const vx_string& /*text*/) {}

bool c_script_operators::vehicle_exists(std::uint32_t /*vehicle_id*/)
{
    return false;
}
