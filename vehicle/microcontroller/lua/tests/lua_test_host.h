#pragma once
// Test helper: the smallest host, the sandbox's libraries and nothing else.

#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "vehicle/microcontroller/lua/lua_sandbox.h"

#include <lua.hpp>

#include <string>

class lua_test_host final : public c_lua_script
{
public:
    // A new state over the pool (or its own cap), the libraries registered.
    bool open(lua_memory_pool* pool = nullptr, std::size_t state_bytes = lua_limits::state_bytes,
              std::size_t string_bytes = lua_limits::string_bytes)
    {
        close();
        lua_sandbox_state made = lua_sandbox_state::create(pool, state_bytes);
        if (!made)
            return false;
        made.set_string_limit(string_bytes);
        set_state(std::move(made));
        return register_api_protected();
    }

    void register_api() override { lua_sandbox_open_libraries(state()); }

    // The global as text (tostring), or "nil".
    std::string global_text(const char* name)
    {
        lua_getglobal(state(), name);
        std::size_t length = 0;
        const char* text = luaL_tolstring(state(), -1, &length);
        std::string result(text, length);
        lua_pop(state(), 2);
        return result;
    }

    [[nodiscard]] std::string last_error() const
    {
        return errors().empty() ? std::string() : std::string(errors().at(errors().size() - 1).view());
    }
};
