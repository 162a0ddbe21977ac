// Script operations on explosions, disasters, volcanoes, forest fires, oil, weather and the clock.
// Stand-ins give their not-found value until the domain is built.

#include "scripting/operations/c_script_operators.h"

#include "world/scene/c_scene.h"

#include <lua.hpp>

void c_script_operators::spawn_explosion(const vx_mat4d& transform, float magnitude)
{
    // An explosion of the magnitude and no pulse; off the authority the queue takes nothing.
    if (world != nullptr)
        world->particles.explosion_queue_add(transform.translation(), magnitude, 0.0f, 0);
}

bool c_script_operators::spawn_tsunami(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                       float /*magnitude*/)
{
    return false;
}

bool c_script_operators::spawn_whirlpool(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                         float /*magnitude*/)
{
    return false;
}

bool c_script_operators::spawn_meteor(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                      float /*magnitude*/, bool /*large_impact*/)
{
    return false;
}

bool c_script_operators::spawn_meteor_shower(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/,
                                             float /*magnitude*/, bool /*large_impact*/)
{
    return false;
}

bool c_script_operators::spawn_tornado(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/)
{
    return false;
}

bool c_script_operators::spawn_volcano_eruption(vx_network_api* /*peers*/, const vx_mat4d& /*transform*/)
{
    return false;
}

void c_script_operators::push_volcanos(lua_State* state)
{
    lua_newtable(state);
}

void c_script_operators::set_oil_spill(lua_State* /*state*/, const vx_vec3d& position, float amount)
{
    if (world != nullptr)
        world->oil.set_at(position, amount);
}

float c_script_operators::get_oil_spill(lua_State* /*state*/, const vx_vec3d& position)
{
    return world != nullptr ? world->oil.get_at(position) : 0.0f;
}

bool c_script_operators::push_oil_deposits(lua_State* state)
{
    if (world == nullptr)
    {
        lua_pushnil(state);
        return false;
    }
    world->layers.push_oil_deposits_lua(state);
    return true;
}

void c_script_operators::get_date(std::int32_t& out_day_value, std::int32_t& out_day, std::int32_t& out_month,
                                  std::int32_t& out_year)
{
    out_day_value = 0;
    out_day = 0;
    out_month = 0;
    out_year = 0;
}

int c_script_operators::push_weather(lua_State* state, const vx_vec3d& /*position*/)
{
    lua_pushnil(state);
    return 1;
}

void c_script_operators::set_weather(vx_network_api* /*peers*/, float /*fog*/, float /*rain*/, float /*wind*/)
{
}

int c_script_operators::push_time(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

// The clock ticks the world clock advances per game tick: 1, and more while it fast-forwards.
std::int32_t c_script_operators::get_clock_rate()
{
    return world != nullptr ? world->clock.rate : 1;
}
