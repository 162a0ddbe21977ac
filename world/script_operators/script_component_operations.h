/*
 * Gives scripts one route to a vehicle component, whether they know its voxel or its name. The
 * inline forms hold no logic: they turn the vehicle id and the voxel or name into a
 * script_component_address and pass it to the pure virtual for that kind of component, whose
 * result comes back unchanged. Writes other than seat inputs take two stages: a request is queued
 * first, and the matching apply function later carries it out for the peers.
 */
#pragma once
// script_component_operations: what the scripts read and set of one vehicle component, found at a
// voxel or by name: seat inputs, data tables, and the actions queued for the next script phase and
// applied there. c_script_operators_components.cpp implements it. The numbers are the operations'
// places in script_operation_order.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "world/script_operators/script_operator_types.h"

#include <cstdint>

// The header handles these types through pointers alone, so declaring them is enough. Code that
// reads a field of a queued_component_action must include its definition itself.
struct lua_State;
struct queued_component_action;
class vx_network_api;

// The numbers count forms, not virtuals: 2 for seat inputs, nine data tables times two, and six
// apply operations times two, 2 + 18 + 12 = 32, which fills 73-104. The virtuals that take an
// address have no number, so a further component kind means one override but two places in the
// order.
class script_component_operations
{
public:
    // Each operation of 73-104 takes the component's address; its two numbered forms, at a voxel and
    // by name, call it.
    // 73-74. Seat inputs.
    virtual void set_vehicle_seat(const script_component_address& address,
                                  const script_seat_controls& controls) = 0;
    // Not virtual, so both forms end in the same override. A function of this name in a derived
    // class would hide it there, while calls through the interface would still land here.
    void set_vehicle_seat_at_voxel(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                   const script_seat_controls& controls)
    {
        set_vehicle_seat(script_component_address::at_voxel(vehicle_id, voxel), controls);
    }
    // The override gets the same address type as from the voxel form, so code behind
    // set_vehicle_seat must handle both kinds of address; a branch for voxels alone would not
    // cover this call.
    void set_vehicle_seat_by_name(std::uint32_t vehicle_id, const vx_string& seat_name,
                                  const script_seat_controls& controls)
    {
        set_vehicle_seat(script_component_address::by_name(vehicle_id, seat_name), controls);
    }
    // 75-92. A component's data table and true, or nil and false; each returns 2.
    virtual int push_vehicle_sign(lua_State* state, const script_component_address& address) = 0;
    // The result is the count that a Lua C function returns, so a caller can return it directly.
    // On a miss, nil and false are two values as well: a script's "local data, found = ..." then
    // gets false in found, not a shorter list.
    int push_vehicle_sign_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_sign(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    // Push nothing between this call and the return to Lua, which takes the top two stack slots as
    // results. With table, true and x on the stack and a count of 2, the script would receive true
    // and x.
    int push_vehicle_sign_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_sign(state, script_component_address::by_name(vehicle_id, name));
    }
    // Reads the button; a press goes through queue_button_press or press_button_by_name and then
    // apply_button.
    virtual int push_vehicle_button(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_button_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_button(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_button_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_button(state, script_component_address::by_name(vehicle_id, name));
    }
    // A dial can be read but not set through this interface, as with the sign and the rope hook:
    // none of them has a queue or apply function.
    virtual int push_vehicle_dial(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_dial_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_dial(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_dial_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_dial(state, script_component_address::by_name(vehicle_id, name));
    }
    virtual int push_vehicle_tank(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_tank_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_tank(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_tank_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_tank(state, script_component_address::by_name(vehicle_id, name));
    }
    virtual int push_vehicle_battery(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_battery_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_battery(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_battery_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_battery(state, script_component_address::by_name(vehicle_id, name));
    }
    virtual int push_vehicle_hopper(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_hopper_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_hopper(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_hopper_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_hopper(state, script_component_address::by_name(vehicle_id, name));
    }
    virtual int push_vehicle_weapon(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_weapon_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_weapon(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_weapon_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_weapon(state, script_component_address::by_name(vehicle_id, name));
    }
    virtual int push_vehicle_seat(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_seat_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_seat(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_seat_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_seat(state, script_component_address::by_name(vehicle_id, name));
    }
    // The ninth table in declaration order: at two numbers each from 75, its forms fall at 75 + 8
    // * 2 = 91 and 92, just before the apply operations.
    virtual int push_vehicle_rope_hook(lua_State* state, const script_component_address& address) = 0;
    int push_vehicle_rope_hook_at_voxel(lua_State* state, std::uint32_t vehicle_id, const vx_vec3i& voxel)
    {
        return push_vehicle_rope_hook(state, script_component_address::at_voxel(vehicle_id, voxel));
    }
    int push_vehicle_rope_hook_by_name(lua_State* state, std::uint32_t vehicle_id, const vx_string& name)
    {
        return push_vehicle_rope_hook(state, script_component_address::by_name(vehicle_id, name));
    }
    // 93-104. Queued component actions applied: events to the peers.
    virtual bool apply_button(vx_network_api* peers, const script_component_address& address,
                              bool is_pressed) = 0;
    // peers is handed on as it comes, null included, so apply_button decides what a null means.
    // The bool is that function's answer too.
    bool apply_button_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                               bool is_pressed)
    {
        return apply_button(peers, script_component_address::at_voxel(vehicle_id, voxel), is_pressed);
    }
    bool apply_button_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                              bool is_pressed)
    {
        return apply_button(peers, script_component_address::by_name(vehicle_id, name), is_pressed);
    }
    // Both values are floats, so the compiler accepts them swapped. The two forms keep the order:
    // for 7 and 1.5 the override sees value 7 and second_value 1.5.
    virtual bool apply_keypad(vx_network_api* peers, const script_component_address& address, float value,
                              float second_value) = 0;
    bool apply_keypad_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                               float value, float second_value)
    {
        return apply_keypad(peers, script_component_address::at_voxel(vehicle_id, voxel), value,
                            second_value);
    }
    bool apply_keypad_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                              float value, float second_value)
    {
        return apply_keypad(peers, script_component_address::by_name(vehicle_id, name), value, second_value);
    }
    // C++ converts silently between the last two types: passing 2 and 0.5 where 0.5 and 2 were
    // meant gives an amount of 2 and a fluid_type of 0.
    virtual bool apply_tank(vx_network_api* peers, const script_component_address& address, float amount,
                            std::int32_t fluid_type) = 0;
    bool apply_tank_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                             float amount, std::int32_t fluid_type)
    {
        return apply_tank(peers, script_component_address::at_voxel(vehicle_id, voxel), amount, fluid_type);
    }
    bool apply_tank_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                            float amount, std::int32_t fluid_type)
    {
        return apply_tank(peers, script_component_address::by_name(vehicle_id, name), amount, fluid_type);
    }
    // The charge is a float here and in queue_battery_value, so a fraction such as 0.25 needs no
    // conversion on the way.
    virtual bool apply_battery(vx_network_api* peers, const script_component_address& address,
                               float charge) = 0;
    bool apply_battery_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                float charge)
    {
        return apply_battery(peers, script_component_address::at_voxel(vehicle_id, voxel), charge);
    }
    bool apply_battery_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                               float charge)
    {
        return apply_battery(peers, script_component_address::by_name(vehicle_id, name), charge);
    }
    // Takes a whole amount, while queue_hopper_value takes a float, so the conversion falls
    // between the two. A plain C++ conversion drops the fraction, 2.9 becoming 2, and has no
    // defined result for a NaN or a value beyond the int32 range.
    virtual bool apply_hopper(vx_network_api* peers, const script_component_address& address,
                              std::int32_t amount, std::int32_t resource_type) = 0;
    bool apply_hopper_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                               std::int32_t amount, std::int32_t resource_type)
    {
        return apply_hopper(peers, script_component_address::at_voxel(vehicle_id, voxel), amount,
                            resource_type);
    }
    bool apply_hopper_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                              std::int32_t amount, std::int32_t resource_type)
    {
        return apply_hopper(peers, script_component_address::by_name(vehicle_id, name), amount,
                            resource_type);
    }
    // As with the hopper, the queue side takes a float and this side an int32: an ammunition of
    // 12.5 cannot arrive here as such.
    virtual bool apply_weapon(vx_network_api* peers, const script_component_address& address,
                              std::int32_t ammunition) = 0;
    bool apply_weapon_at_voxel(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                               std::int32_t ammunition)
    {
        return apply_weapon(peers, script_component_address::at_voxel(vehicle_id, voxel), ammunition);
    }
    bool apply_weapon_by_name(vx_network_api* peers, std::uint32_t vehicle_id, const vx_string& name,
                              std::int32_t ammunition)
    {
        return apply_weapon(peers, script_component_address::by_name(vehicle_id, name), ammunition);
    }
    // 106-117. Component actions queued for the next script phase.
    virtual queued_component_action* queue_button_press(std::uint32_t vehicle_id, const vx_vec3i& voxel) = 0;
    // A virtual of its own, not a wrapper: the queue pairs share no address function here, so a
    // change to the voxel override does not reach the name form by itself. Returning void, it also
    // cannot tell its caller whether a button of that name was found.
    virtual void press_button_by_name(std::uint32_t vehicle_id, const vx_string& name) = 0;
    // Hands the queued action back to the caller, which the name form does not. No peers are
    // passed at this stage; they come in with apply_keypad.
    virtual queued_component_action* queue_keypad_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float value, float second_value) = 0;
    virtual void set_keypad_by_name(std::uint32_t vehicle_id, const vx_string& name, float value,
                                    float second_value) = 0;
    virtual queued_component_action* queue_tank_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                      float amount, std::int32_t fluid_type) = 0;
    virtual void set_tank_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                  std::int32_t fluid_type) = 0;
    virtual queued_component_action* queue_battery_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                         float charge) = 0;
    virtual void set_battery_by_name(std::uint32_t vehicle_id, const vx_string& name, float charge) = 0;
    virtual queued_component_action* queue_hopper_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float amount, std::int32_t resource_type) = 0;
    virtual void set_hopper_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                    std::int32_t resource_type) = 0;
    virtual queued_component_action* queue_weapon_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                        float ammunition) = 0;
    // Closes the range 106-117: six component kinds times two forms, the same six that have an
    // apply function.
    virtual void set_weapon_by_name(std::uint32_t vehicle_id, const vx_string& name, float ammunition) = 0;

protected:
    script_component_operations() = default;
    script_component_operations(const script_component_operations&) = default;
    // Protected, so assigning through two interface references does not compile outside the
    // implementers. Such an assignment would copy the base part and leave the implementer's own
    // state as it was.
    script_component_operations& operator=(const script_component_operations&) = default;
    // Nothing deletes through the interface.
    ~script_component_operations() = default;
};
