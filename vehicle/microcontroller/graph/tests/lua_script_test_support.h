#pragma once
// Shared by the script tests: a captured log sink, a fake clock and a script bound to its own
// composite input and output.

#include "engine/core/vx_log_output.h"
#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace script_test
{

class captured_output final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "captured"; }

    std::vector<std::string> lines;
};

// Microseconds set by hand; every reading also moves the clock on by `step`.
struct fake_clock
{
    std::uint64_t now = 1'000'000;
    std::uint64_t step = 0;

    lua_clock_us function()
    {
        return [this]
        {
            now += step;
            return now;
        };
    }
};

struct script_rig
{
    c_vehicle_logic_data_composite input;
    c_vehicle_logic_data_composite output;
    c_microprocessor_lua_script host;

    explicit script_rig(lua_clock_us clock = {}) : host(std::move(clock)) {}

    bool load(const char* text, c_microprocessor_script_services* services = nullptr,
              c_lua_script_property_interface* properties = nullptr)
    {
        return host.load(vx_string(text), services, properties, &input, &output);
    }

    // One logic tick as the block runs it.
    void tick()
    {
        host.io.in_tick = true;
        host.tick();
        host.io.in_tick = false;
    }

    [[nodiscard]] std::string global(const char* name) const
    {
        lua_State* state = host.state();
        lua_getglobal(state, name);
        std::string text = "nil";
        if (lua_type(state, -1) == LUA_TBOOLEAN)
            text = lua_toboolean(state, -1) != 0 ? "true" : "false";
        else if (lua_type(state, -1) == LUA_TNUMBER || lua_type(state, -1) == LUA_TSTRING)
            text = lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    }
};

} // namespace script_test
