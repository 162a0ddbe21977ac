#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"

vx_owned_ptr<c_microprocessor_component_base> microprocessor_component_create(std::uint32_t type)
{
    switch (type)
    {
    case 0:
        return vx_make_owned<c_microprocessor_component_not>();
    case 1:
        return vx_make_owned<c_microprocessor_component_and>();
    case 2:
        return vx_make_owned<c_microprocessor_component_or>();
    case 3:
        return vx_make_owned<c_microprocessor_component_xor>();
    case 4:
        return vx_make_owned<c_microprocessor_component_nand>();
    case 5:
        return vx_make_owned<c_microprocessor_component_nor>();
    case 6:
        return vx_make_owned<c_microprocessor_component_add>();
    case 7:
        return vx_make_owned<c_microprocessor_component_subtract>();
    case 8:
        return vx_make_owned<c_microprocessor_component_multiply>();
    case 9:
        return vx_make_owned<c_microprocessor_component_divide>();
    case 11:
        return vx_make_owned<c_microprocessor_component_clamp>();
    case 12:
        return vx_make_owned<c_microprocessor_component_threshold>();
    case 13:
        return vx_make_owned<c_microprocessor_component_memory>();
    case 14:
        return vx_make_owned<c_microprocessor_component_abs>();
    case 15:
        return vx_make_owned<c_microprocessor_component_constant_number>();
    case 16:
        return vx_make_owned<c_microprocessor_component_constant_bool>();
    case 17:
        return vx_make_owned<c_microprocessor_component_greater_than>();
    case 18:
        return vx_make_owned<c_microprocessor_component_less_than>();
    case 35:
        return vx_make_owned<c_microprocessor_component_delta>();
    case 38:
        return vx_make_owned<c_microprocessor_component_modulo>();
    case 42:
        return vx_make_owned<c_microprocessor_component_equal>();
    case c_microprocessor_component_lua_script::type_id:
        return vx_make_owned<c_microprocessor_component_lua_script>();
    default:
        // The function, property, composite, control, timer and script blocks come with their
        // own classes.
        return {};
    }
}
