/*
 * Runs the four timers on one shared step-and-clamp helper, which moves elapsed on and tells
 * whether the duration was reached; each evaluate turns that answer into its output. The template
 * argument is the block's type id and also picks the output rule. Elapsed carries the time from
 * one evaluation to the next and is saved in the state pass, the unit in the design pass.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_timer.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/graph/microprocessor_block_keys.h"

namespace
{

// What one evaluation adds: 1/60 (0.016666668) in seconds, 1 in any other unit.
template <typename E>
float timer_step(E unit)
{
    // Each timer class nests its own unit enum, hence the template. In seconds a duration of 0.5
    // takes about 30 evaluations.
    return unit == E::seconds ? 1.0f / 60.0f : 1.0f;
}

// elapsed = step + elapsed, clamped to the duration once reached. True when it was reached; false
// for a NaN on either side.
bool timer_advance(float& elapsed, float step, float duration)
{
    // The step is added before the test, so a duration of 3 ticks completes on the third
    // evaluation and one of zero on the first. The clamp holds a finished timer at the duration,
    // so raising that input later makes it count on from there.
    elapsed = step + elapsed;
    if (elapsed >= duration)
    {
        elapsed = duration;
        return true;
    }
    return false;
}

} // namespace

void microprocessor_timer_display_properties(vx_ring_array<microprocessor_property_line>& lines,
                                             std::int32_t time_unit)
{
    // Any nonzero unit shows as ticks, the same split that timer_step makes.
    lines.push_back({vx_string("units"), vx_string(time_unit != 0 ? "ticks" : "seconds")});
}

template <std::uint32_t Type>
void c_microprocessor_component_timer<Type>::serialise(const vx_serialise_context& context,
                                                       vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_enable, true);
    serialise_child_node_input(archive, context, node, "in2", in_duration, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        microprocessor_serialise_mode(archive, node, "u", time_unit, e_time_unit::seconds);
    }
    if (microprocessor_state_pass(context))
    {
        archive.serialise_float(node, "t", elapsed, 0.0f);
    }
}

template <std::uint32_t Type>
void c_microprocessor_component_timer<Type>::evaluate(microprocessor_tick_args&)
{
    if (!in_enable.value)
    {
        out.value = false;
        elapsed = 0.0f;
        return;
    }
    if constexpr (Type == 49)
    {
        // The output is written only on completion and on disable.
        if (timer_advance(elapsed, timer_step(time_unit), in_duration.value))
        {
            out.value = true;
        }
    }
    else
    {
        // Decided anew each time: with 3 ticks it gives on, on, off, and raising the duration
        // afterwards turns it on again, where TON would stay on until disabled.
        out.value = !timer_advance(elapsed, timer_step(time_unit), in_duration.value);
    }
}

template <std::uint32_t Type>
void c_microprocessor_component_retentive_timer<Type>::serialise(const vx_serialise_context& context,
                                                                 vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_enable, true);
    serialise_child_node_input(archive, context, node, "in2", in_duration, true);
    serialise_child_node_input(archive, context, node, "in3", in_reset, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        microprocessor_serialise_mode(archive, node, "u", time_unit, e_time_unit::seconds);
    }
    if (microprocessor_state_pass(context))
    {
        archive.serialise_float(node, "t", elapsed, 0.0f);
    }
}

template <std::uint32_t Type>
void c_microprocessor_component_retentive_timer<Type>::evaluate(microprocessor_tick_args&)
{
    // Disabled, both kinds show off but keep elapsed, so a completed RTO is on again at the first
    // enabled evaluation if the duration is unchanged.
    out.value = false;
    if (in_enable.value)
    {
        const bool complete = timer_advance(elapsed, timer_step(time_unit), in_duration.value);
        // RTO shows completion, RTF the time before it.
        out.value = Type == 51 ? complete : !complete;
    }
    // After the output: the evaluation with Reset on still shows the time it cleared.
    if (in_reset.value)
    {
        // Outside the enable test, so Reset also clears a disabled timer.
        elapsed = 0.0f;
    }
}

template class c_microprocessor_component_timer<49>;
template class c_microprocessor_component_timer<50>;
template class c_microprocessor_component_retentive_timer<51>;
template class c_microprocessor_component_retentive_timer<52>;
