// Script operations on the components of loaded vehicles: reading them, seat inputs, and the queued and
// applied component actions. Until the domain is built, every operation does nothing and gives its not-found
// value.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <lua.hpp>

void c_script_operators::set_vehicle_seat_at_voxel(std::uint32_t /*vehicle_id*/, const vx_vec3i& /*voxel*/,
                                                   const script_seat_controls& /*controls*/)
{
}

void c_script_operators::set_vehicle_seat_by_name(std::uint32_t /*vehicle_id*/,
                                                  const vx_string& /*seat_name*/,
                                                  const script_seat_controls& /*controls*/)
{
}

int c_script_operators::push_vehicle_sign_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                   const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_sign_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                  const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_button_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                     const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_button_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                    const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_dial_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                   const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_dial_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                  const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_tank_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                   const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_tank_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                  const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_battery_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                      const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_battery_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                     const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_hopper_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                     const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_hopper_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                    const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_weapon_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                     const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_weapon_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                    const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_seat_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                   const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_seat_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                  const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_rope_hook_at_voxel(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                        const vx_vec3i& /*voxel*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

int c_script_operators::push_vehicle_rope_hook_by_name(lua_State* state, std::uint32_t /*vehicle_id*/,
                                                       const vx_string& /*name*/)
{
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

bool c_script_operators::apply_button_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                               const vx_vec3i& /*voxel*/, bool /*is_pressed*/)
{
    return false;
}

bool c_script_operators::apply_button_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                              const vx_string& /*name*/, bool /*is_pressed*/)
{
    return false;
}

bool c_script_operators::apply_keypad_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                               const vx_vec3i& /*voxel*/, float /*value*/,
                                               float /*second_value*/)
{
    return false;
}

bool c_script_operators::apply_keypad_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                              const vx_string& /*name*/, float /*value*/,
                                              float /*second_value*/)
{
    return false;
}

bool c_script_operators::apply_tank_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                             const vx_vec3i& /*voxel*/, float /*amount*/,
                                             std::int32_t /*fluid_type*/)
{
    return false;
}

bool c_script_operators::apply_tank_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                            const vx_string& /*name*/, float /*amount*/,
                                            std::int32_t /*fluid_type*/)
{
    return false;
}

bool c_script_operators::apply_battery_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                                const vx_vec3i& /*voxel*/, float /*charge*/)
{
    return false;
}

bool c_script_operators::apply_battery_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                               const vx_string& /*name*/, float /*charge*/)
{
    return false;
}

bool c_script_operators::apply_hopper_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                               const vx_vec3i& /*voxel*/, std::int32_t /*amount*/,
                                               std::int32_t /*resource_type*/)
{
    return false;
}

bool c_script_operators::apply_hopper_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                              const vx_string& /*name*/, std::int32_t /*amount*/,
                                              std::int32_t /*resource_type*/)
{
    return false;
}

bool c_script_operators::apply_weapon_at_voxel(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                               const vx_vec3i& /*voxel*/, std::int32_t /*ammunition*/)
{
    return false;
}

bool c_script_operators::apply_weapon_by_name(vx_network_api* /*peers*/, std::uint32_t /*vehicle_id*/,
                                              const vx_string& /*name*/, std::int32_t /*ammunition*/)
{
    return false;
}

namespace
{

// Appends the action with age 0 to the world's list; null without a world or when the list is full.
queued_component_action* queue_world_component_action(c_scene* world, std::uint32_t vehicle_id,
                                                      const vx_vec3i& voxel, std::int32_t kind, float a,
                                                      float b, std::int32_t c)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return nullptr;
    queued_component_action action;
    action.vehicle_id = vehicle_id;
    action.voxel = voxel;
    action.kind = kind;
    action.a = a;
    action.b = b;
    action.c = c;
    return running->scripts.queue_component_action(action);
}

} // namespace

queued_component_action* c_script_operators::queue_button_press(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_button, 0.0f, 0.0f, 0);
}

void c_script_operators::press_button_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/) {}

queued_component_action* c_script_operators::queue_keypad_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float value,
                                                                float second_value)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_keypad, value,
                                        second_value, 0);
}

void c_script_operators::set_keypad_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                            float /*value*/, float /*second_value*/)
{
}

queued_component_action* c_script_operators::queue_tank_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                              float amount, std::int32_t fluid_type)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_tank, amount, 0.0f,
                                        fluid_type);
}

void c_script_operators::set_tank_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                          float /*amount*/, std::int32_t /*fluid_type*/)
{
}

queued_component_action* c_script_operators::queue_battery_value(std::uint32_t vehicle_id,
                                                                 const vx_vec3i& voxel, float charge)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_battery, charge, 0.0f, 0);
}

void c_script_operators::set_battery_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                             float /*charge*/)
{
}

queued_component_action* c_script_operators::queue_hopper_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float amount,
                                                                std::int32_t resource_type)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_hopper, amount, 0.0f,
                                        resource_type);
}

void c_script_operators::set_hopper_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                            float /*amount*/, std::int32_t /*resource_type*/)
{
}

queued_component_action* c_script_operators::queue_weapon_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float ammunition)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_weapon, ammunition, 0.0f,
                                        0);
}

void c_script_operators::set_weapon_by_name(std::uint32_t /*vehicle_id*/, const vx_string& /*name*/,
                                            float /*ammunition*/)
{
}
