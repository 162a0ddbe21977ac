/*
 * Computes on/off signals from latched pin values for the gates, the constant and the number
 * comparisons, and reads and writes their records. Each constructor registers the block's pins,
 * and each serialise runs the base first and then names those pins in the order of registration.
 * The two-input gates share one constructor and record form through a common base class, as do the
 * comparisons, so their derived classes add little beyond the formula. No block here remembers
 * earlier evaluations: the output follows from the current inputs and, for the equal block, its
 * tolerance.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"

#include <cmath>

c_microprocessor_component_not::c_microprocessor_component_not()
{
    register_input(in_a);
    register_output(out);
}

void c_microprocessor_component_not::serialise(const vx_serialise_context& context, vx_archive& archive,
                                               vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_not::evaluate(microprocessor_tick_args&)
{
    out.value = !in_a.value;
}

c_microprocessor_component_gate::c_microprocessor_component_gate()
{
    // The same order as "in1" and "in2" in serialise; a pin added to this class needs an entry in
    // both places.
    register_input(in_a);
    register_input(in_b);
    register_output(out);
}

void c_microprocessor_component_gate::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_input(archive, context, node, "in2", in_b, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_and::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value && in_b.value;
}

void c_microprocessor_component_or::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value || in_b.value;
}

void c_microprocessor_component_xor::evaluate(microprocessor_tick_args&)
{
    // For on/off values inequality is exclusive or: on with on gives off, on with off gives on.
    out.value = in_a.value != in_b.value;
}

void c_microprocessor_component_nand::evaluate(microprocessor_tick_args&)
{
    out.value = !(in_a.value && in_b.value);
}

void c_microprocessor_component_nor::evaluate(microprocessor_tick_args&)
{
    out.value = !(in_a.value || in_b.value);
}

c_microprocessor_component_constant_bool::c_microprocessor_component_constant_bool()
{
    register_output(out);
}

void c_microprocessor_component_constant_bool::serialise(const vx_serialise_context& context,
                                                         vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_constant_bool::evaluate(microprocessor_tick_args&)
{
    // The constructor does not set the signal; it is written at each evaluation, whatever the
    // output held before.
    out.value = true;
}

c_microprocessor_component_compare::c_microprocessor_component_compare()
{
    register_input(in_a);
    register_input(in_b);
    register_output(out);
}

void c_microprocessor_component_compare::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                   vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_a, true);
    serialise_child_node_input(archive, context, node, "in2", in_b, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

void c_microprocessor_component_greater_than::evaluate(microprocessor_tick_args&)
{
    // Strict, so equal inputs leave both this block and the less-than block off. A NaN on either
    // input does the same, because ordered comparisons with NaN are false.
    out.value = in_a.value > in_b.value;
}

void c_microprocessor_component_less_than::evaluate(microprocessor_tick_args&)
{
    out.value = in_a.value < in_b.value;
}

void c_microprocessor_component_equal::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node)
{
    c_microprocessor_component_compare::serialise(context, archive, node);
    // The tolerance is a setting, so a pass without the configuration flag leaves the present
    // value alone.
    if (context.test_flag(serialise_flag_configuration))
    {
        archive.serialise_child(node, "e", epsilon);
    }
}

void c_microprocessor_component_equal::evaluate(microprocessor_tick_args&)
{
    // With the default 0.0001, inputs 2 and 2.00005 give on, 2 and 2.001 give off. A tolerance of
    // 0 or less gives off even for identical inputs, since 0 > 0 is false. A NaN input, or the
    // same infinity on both pins, also gives off because the difference is NaN.
    out.value = epsilon.value > std::fabs(in_a.value - in_b.value);
}

void c_microprocessor_component_equal::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("epsilon"), vx_string::construct_float(epsilon.value, "%f")});
}
