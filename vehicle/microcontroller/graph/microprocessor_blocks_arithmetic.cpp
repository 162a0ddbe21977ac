/*
 * Computes the number blocks of a design. The constructors register the pins, serialise runs the
 * base record first and then the pins and the block's own keys, and evaluate turns input pin
 * values into output pin values. Clamp and threshold share two helpers that order their bounds.
 * Delta and memory carry a number from one evaluation to the next, so their results also depend on
 * what was evaluated, loaded or reset before.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"

#include <cmath>

namespace
{

// Gates the numeric properties: in a context without the configuration flag they are neither
// written nor read, so a block keeps the values it already has.
bool arithmetic_design_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_configuration);
}

// The lower and upper of two bounds, whichever order they were set in.
float arithmetic_lower(float a, float b)
{
    // A comparison with NaN fails, so NaN on either side gives b: (NaN, 1) returns 1, while (1,
    // NaN) returns NaN.
    return a < b ? a : b;
}

float arithmetic_upper(float a, float b)
{
    return a > b ? a : b;
}

} // namespace

// Registers the pins for add, subtract, multiply and modulo alike; those classes add only a type
// id and evaluate.
c_microprocessor_component_binary_number::c_microprocessor_component_binary_number()
{
    register_input(in_a);
    register_input(in_b);
    register_output(out);
}

// The whole record of the four two-input blocks, which have no settings or state of their own. The
// order of the calls is the order of the binary record, so moving one would misread existing data.
void c_microprocessor_component_binary_number::serialise(const vx_serialise_context& context,
                                                         vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_input(archive, context, node, "in2", in_b, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_add::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value + in_b.value;
}

void c_microprocessor_component_subtract::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value - in_b.value;
}

void c_microprocessor_component_multiply::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value * in_b.value;
}

void c_microprocessor_component_modulo::evaluate(microprocessor_tick_args&)
{
    // fmod gives the remainder the sign of A: 7 and 3 give 1, -7 and 3 give -1. A NaN divisor
    // fails the comparison and gives 0, as a zero divisor does.
    out.value =
        std::fabs(in_b.value) > microprocessor_divide_epsilon ? std::fmod(in_a.value, in_b.value) : 0.0f;
}

c_microprocessor_component_divide::c_microprocessor_component_divide()
{
    register_input(in_a);
    register_input(in_b);
    register_output(out);
    register_output(out_divide_by_zero);
}

void c_microprocessor_component_divide::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                  vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_input(archive, context, node, "in2", in_b, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    serialise_child_node_output(archive, context, node, "out2", out_divide_by_zero);
}

// Both outputs are written on either path, so the flag goes off again on the first evaluation with
// a usable divisor. 6 / 2 gives 3 and off; 6 / 0 gives 0 and on.
void c_microprocessor_component_divide::evaluate(microprocessor_tick_args&)
{
    // The test asks for "greater than" so that a NaN divisor lands in the else branch; an "at
    // most" test with the branches swapped would divide by it.
    if (std::fabs(in_b.value) > microprocessor_divide_epsilon)
    {
        out.value = in_a.value / in_b.value;
        out_divide_by_zero.value = false;
    }
    else
    {
        out.value = 0.0f;
        out_divide_by_zero.value = true;
    }
}

c_microprocessor_component_unary_number::c_microprocessor_component_unary_number()
{
    register_input(in_a);
    register_output(out);
}

// Delta and clamp call this first and append their own keys; abs uses it as it is.
void c_microprocessor_component_unary_number::serialise(const vx_serialise_context& context,
                                                        vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_abs::evaluate(microprocessor_tick_args&)
{
    out.value = std::fabs(in_a.value);
}

void c_microprocessor_component_delta::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node)
{
    c_microprocessor_component_unary_number::serialise(context, archive, node);
    // Resuming needs both values: without "ip" the first evaluation after loading would give 0
    // instead of the difference from the restored "vp".
    if (context.test_flag(serialise_flag_runtime_state))
    {
        archive.serialise_float(node, "vp", previous, 0.0f);
        archive.serialise_bool(node, "ip", has_previous, false);
    }
}

// Inputs 5, 8, 6 give 0, 3, -2. The flag tells a first evaluation from a previous input of 0;
// without it the first output here would be 5.
void c_microprocessor_component_delta::evaluate(microprocessor_tick_args&)
{
    out.value = has_previous ? in_a.value - previous : 0.0f;
    // Stored after the subtraction; done before it, the output would be 0 for any finite input.
    previous = in_a.value;
    has_previous = true;
}

void c_microprocessor_component_clamp::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node)
{
    c_microprocessor_component_unary_number::serialise(context, archive, node);
    if (arithmetic_design_pass(context))
    {
        archive.serialise_child(node, "min", min);
        archive.serialise_child(node, "max", max);
    }
}

void c_microprocessor_component_clamp::evaluate(microprocessor_tick_args&)
{
    // The bounds are ordered on each evaluation and the properties stay as set, so a min of 5 and
    // a max of 2 clamp to 2..5.
    const float lo = arithmetic_lower(min.value, max.value);
    const float hi = arithmetic_upper(min.value, max.value);
    // A NaN input fails this comparison and becomes the lower bound.
    const float t = in_a.value > lo ? in_a.value : lo;
    out.value = t < hi ? t : hi;
}

void c_microprocessor_component_clamp::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    // Shows the bounds as they were set, not in the order evaluate puts them.
    add_display_number(lines, vx_string("Min"), min.value);
    add_display_number(lines, vx_string("Max"), max.value);
}

c_microprocessor_component_threshold::c_microprocessor_component_threshold()
{
    register_input(in_a);
    register_output(out);
}

void c_microprocessor_component_threshold::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                     vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (arithmetic_design_pass(context))
    {
        // The bounds use the same keys as those of clamp, although the display lines call them Low
        // and High.
        archive.serialise_child(node, "min", low);
        archive.serialise_child(node, "max", high);
    }
}

void c_microprocessor_component_threshold::evaluate(microprocessor_tick_args&)
{
    const float lo = arithmetic_lower(low.value, high.value);
    const float hi = arithmetic_upper(low.value, high.value);
    // With bounds 0 and 1, inputs 0, 0.5 and 1 give on and 1.01 gives off. A NaN input fails both
    // comparisons and gives off.
    out.value = in_a.value >= lo && in_a.value <= hi;
}

void c_microprocessor_component_threshold::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    add_display_number(lines, vx_string("Low"), low.value);
    add_display_number(lines, vx_string("High"), high.value);
}

// Registers set, reset, value in the order of their record keys "in1", "in2", "in3".
c_microprocessor_component_memory::c_microprocessor_component_memory()
{
    register_input(in_set);
    register_input(in_reset);
    register_input(in_value);
    register_output(out);
}

void c_microprocessor_component_memory::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                  vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_set, true);
    serialise_child_node_input(archive, context, node, "in2", in_reset, true);
    serialise_child_node_input(archive, context, node, "in3", in_value, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    // Kept outside the design check, so a state record carries the stored number too.
    archive.serialise_float(node, "memory", stored, 0.0f);
    if (arithmetic_design_pass(context))
    {
        archive.serialise_child(node, "r", reset_value);
    }
}

// With neither input on, stored and the output are left alone, which is how the number is held
// between ticks. Reset is tested first: with both on, a value of 7 and a reset value of 2, the
// result is 2.
void c_microprocessor_component_memory::evaluate(microprocessor_tick_args&)
{
    if (in_reset.value)
    {
        stored = reset_value.value;
        out.value = stored;
    }
    else if (in_set.value)
    {
        stored = in_value.value;
        out.value = stored;
    }
}

// The output follows only at the next evaluation with Set or Reset on, or through
// rebuild_from_properties.
void c_microprocessor_component_memory::reset_state()
{
    stored = reset_value.value;
}

// Evaluate writes the output only on Set or Reset, so a number just loaded into stored needs this
// copy to reach the output.
void c_microprocessor_component_memory::rebuild_from_properties()
{
    out.value = stored;
}

void c_microprocessor_component_memory::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    add_display_number(lines, vx_string("Reset Value"), reset_value.value);
}

c_microprocessor_component_constant_number::c_microprocessor_component_constant_number()
{
    register_output(out);
}

void c_microprocessor_component_constant_number::serialise(const vx_serialise_context& context,
                                                           vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (arithmetic_design_pass(context))
    {
        archive.serialise_child(node, "n", value);
    }
}

void c_microprocessor_component_constant_number::evaluate(microprocessor_tick_args&)
{
    // Copied on each evaluation, so a changed property shows from the next one.
    out.value = value.value;
}

void c_microprocessor_component_constant_number::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    add_display_number(lines, vx_string("Value"), value.value);
}
