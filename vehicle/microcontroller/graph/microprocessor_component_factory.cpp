#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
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
    // Function and composite blocks.
    case 10:
        return vx_make_owned<c_microprocessor_component_function>();
    case 36:
        return vx_make_owned<c_microprocessor_component_function_8_inputs>();
    case 45:
        return vx_make_owned<c_microprocessor_component_function_1_input>();
    case 46:
        return vx_make_owned<c_microprocessor_component_function_bool_4_inputs>();
    case 47:
        return vx_make_owned<c_microprocessor_component_function_bool_8_inputs>();
    case 29:
        return vx_make_owned<c_microprocessor_component_composite_read_bool>();
    case 30:
        return vx_make_owned<c_microprocessor_component_composite_write_bool>();
    case 31:
        return vx_make_owned<c_microprocessor_component_composite_read_f32>();
    case 32:
        return vx_make_owned<c_microprocessor_component_composite_write_f32>();
    case 40:
        return vx_make_owned<c_microprocessor_component_composite_write_f32_large>();
    case 41:
        return vx_make_owned<c_microprocessor_component_composite_write_bool_large>();
    case 54:
        return vx_make_owned<c_microprocessor_component_number_to_composite_binary>();
    case 55:
        return vx_make_owned<c_microprocessor_component_composite_binary_to_number>();
    default:
        // The property, control, timer and script blocks come with their own classes.
        return {};
    }
}
