#pragma once
// c_lua_script_property_interface: how a script block reads the property blocks of its design by
// property name. The design's root group answers it.

#include "engine/core/vx_string.h"

class c_lua_script_property_interface
{
public:
    // The number of the property block of that name, else 0.
    [[nodiscard]] virtual float get_number(const vx_string& name) = 0;
    // Its text, else the empty text.
    [[nodiscard]] virtual vx_string get_text(const vx_string& name) = 0;
    // Its toggle state, else false.
    [[nodiscard]] virtual bool get_bool(const vx_string& name) = 0;

protected:
    c_lua_script_property_interface() = default;
    c_lua_script_property_interface(const c_lua_script_property_interface&) = default;
    c_lua_script_property_interface& operator=(const c_lua_script_property_interface&) = default;
    ~c_lua_script_property_interface() = default;
};
