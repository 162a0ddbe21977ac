/*
 * Turns a numeric block type into a newly made block, handed to the caller as an owned base
 * pointer. The lookup is split over two switches: the stateful, routing and property ids are tried
 * first, and an empty result there passes the id on to the logic, arithmetic, function, composite
 * and script blocks. An id found in neither gives an empty pointer. Nothing is kept between calls,
 * so each successful call makes a separate block.
 */
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include "vehicle/microcontroller/graph/c_microprocessor_component_lua_script.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_control.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_pid.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_routing.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_timer.h"

namespace
{

// The stateful, routing and property blocks.
vx_owned_ptr<c_microprocessor_component_base> factory_create_stateful_block(std::uint32_t type)
{
    // clang-format off
    switch (type)
    {
    // Each id has to equal what the class's get_type returns, as 19 does for the slider, or a
    // block would report another type than the one it was made from. The gaps in this list, such
    // as 29 to 32, 35 and 36, are ids handled by the second switch.
    case 19: return vx_make_owned<c_microprocessor_component_property_slider>();
    case 20: return vx_make_owned<c_microprocessor_component_property_selector>();
    case 21: return vx_make_owned<c_microprocessor_component_numerical_junction>();
    // Types 22, 53, 57 and 59 are one switchbox template with different value types; the alias
    // carries the id as a template argument, so the case number and the alias must agree.
    case 22: return vx_make_owned<c_microprocessor_component_numerical_switchbox>();
    case 23: return vx_make_owned<c_microprocessor_component_pid_controller>();
    case 24: return vx_make_owned<c_microprocessor_component_sr_latch>();
    case 25: return vx_make_owned<c_microprocessor_component_jk_flip_flop>();
    case 26: return vx_make_owned<c_microprocessor_component_capacitor>();
    case 27: return vx_make_owned<c_microprocessor_component_blinker>();
    case 28: return vx_make_owned<c_microprocessor_component_push_to_toggle>();
    case 33: return vx_make_owned<c_microprocessor_component_property_toggle>();
    case 34: return vx_make_owned<c_microprocessor_component_property_number>();
    case 37: return vx_make_owned<c_microprocessor_component_up_down>();
    case 39: return vx_make_owned<c_microprocessor_component_advanced_pid>();
    // Types 43 and 44 have input pins only and do not override evaluate; what they receive comes
    // out through their hover text lines.
    case 43: return vx_make_owned<c_microprocessor_component_property_output_number>();
    case 44: return vx_make_owned<c_microprocessor_component_property_output_bool>();
    case 48: return vx_make_owned<c_microprocessor_component_pulse>();
    // The id is also the template argument that selects the timing rule: 49 makes the timer that
    // turns on at the duration, 50 the one that turns off there. Exchanging two of these rows
    // would change both behaviour and reported type.
    case 49: return vx_make_owned<c_microprocessor_component_ton>();
    case 50: return vx_make_owned<c_microprocessor_component_tof>();
    case 51: return vx_make_owned<c_microprocessor_component_rto>();
    case 52: return vx_make_owned<c_microprocessor_component_rtf>();
    case 53: return vx_make_owned<c_microprocessor_component_composite_switchbox>();
    case 57: return vx_make_owned<c_microprocessor_component_video_switchbox>();
    case 58: return vx_make_owned<c_microprocessor_component_property_text>();
    case 59: return vx_make_owned<c_microprocessor_component_audio_switchbox>();
    // Empty here means only that the id is not in this group; the caller goes on to its own
    // switch.
    default: return {};
    }
    // clang-format on
}

} // namespace

vx_owned_ptr<c_microprocessor_component_base> microprocessor_component_create(std::uint32_t type)
{
    // The pointer is tested and returned in one step, and ownership moves out with the return.
    // Type 22 ends here with a switchbox, while type 9 gets an empty pointer and goes on to become
    // the divide block below.
    if (vx_owned_ptr<c_microprocessor_component_base> block = factory_create_stateful_block(type))
    {
        return block;
    }
    // The numbered cases here share no id with the first switch. The compiler rejects a duplicate
    // within one switch but not across the two, where the first would win and the case here would
    // never be reached, so a new id has to be checked against both.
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
        // Grouped by kind and not by number, which is why 10 is absent from the run above; the
        // order of the cases has no effect on the result.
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
    // The id comes from the class's own constant, so it follows a change made there. It must stay
    // clear of the ids in the first switch, which would otherwise take it before this case is
    // reached.
    case c_microprocessor_component_lua_script::type_id:
        return vx_make_owned<c_microprocessor_component_lua_script>();
    // The empty pointer is the sole sign of an unknown id, so a caller passing ids it has read has
    // to test the result before using it.
    default:
        // Every other id names no block.
        return {};
    }
}
