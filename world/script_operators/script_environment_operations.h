/*
 * Declares pure virtuals without any logic, so a call goes straight to the implementing class.
 * Results come back in three ways: on the Lua stack, through out references, or as the return
 * value. Most disasters and the weather setter take the peers as an argument; the explosion does
 * not.
 */
#pragma once
// script_environment_operations: explosions and natural disasters, oil, the clock and the
// weather. c_script_operators_environment.cpp implements it. The numbers are the operations'
// places in script_operation_order.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct lua_State;
class vx_network_api;

class script_environment_operations
{
public:
    // 38. Explosions.
    virtual void spawn_explosion(const vx_mat4d& transform, float magnitude) = 0;
    // 42-48. Disasters.
    virtual bool spawn_tsunami(vx_network_api* peers, const vx_mat4d& transform, float magnitude) = 0;
    virtual bool spawn_whirlpool(vx_network_api* peers, const vx_mat4d& transform, float magnitude) = 0;
    // Mind the order of the last two arguments, since C++ converts both ways: passing true and 0.5
    // gives a magnitude of 1 and a large_impact of true.
    virtual bool spawn_meteor(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                              bool large_impact) = 0;
    virtual bool spawn_meteor_shower(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                                     bool large_impact) = 0;
    virtual bool spawn_tornado(vx_network_api* peers, const vx_mat4d& transform) = 0;
    virtual bool spawn_volcano_eruption(vx_network_api* peers, const vx_mat4d& transform) = 0;
    // Returns no count, unlike push_weather and push_time, so the caller must know how many
    // results to report to Lua.
    virtual void push_volcanos(lua_State* state) = 0;
    // 66-67. Oil.
    virtual void set_oil_spill(lua_State* state, const vx_vec3d& position, float amount) = 0;
    virtual float get_oil_spill(lua_State* state, const vx_vec3d& position) = 0;
    // 72.
    virtual bool push_oil_deposits(lua_State* state) = 0;
    // 121-125. Clock and weather.
    virtual void get_date(std::int32_t& out_day_value, std::int32_t& out_day, std::int32_t& out_month,
                          std::int32_t& out_year) = 0;
    // Returns 1.
    virtual int push_weather(lua_State* state, const vx_vec3d& position) = 0;
    // Takes no position, although push_weather reads at one. The three floats can be swapped
    // without a compile error, so keep the order fog, rain, wind.
    virtual void set_weather(vx_network_api* peers, float fog, float rain, float wind) = 0;
    // Returns 1.
    virtual int push_time(lua_State* state) = 0;
    // 1, or 400 while the clock fast-forwards.
    virtual std::int32_t get_clock_rate() = 0;

protected:
    script_environment_operations() = default;
    script_environment_operations(const script_environment_operations&) = default;
    script_environment_operations& operator=(const script_environment_operations&) = default;
    // Nothing deletes through the interface.
    ~script_environment_operations() = default;
};
