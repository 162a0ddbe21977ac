/*
 * Evaluates small stateful logic blocks: each evaluate call works from the input pins and the
 * state left by the previous call, then writes the output pins. Time is counted in calls, so a
 * second call within one tick would advance the counters twice and use up an edge. The timed
 * blocks convert their seconds on each call through one shared saturating conversion, so a changed
 * duration takes effect at the next evaluation. Each serialise method handles the base record, the
 * pins, any design settings and then the state, and that order of calls is the binary layout.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_control.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"
#include "vehicle/microcontroller/graph/microprocessor_block_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Saturates instead of casting directly: 1e9 seconds is about 6e10 ticks and ends as 2147483647,
// while a bare cast could turn a long time into a short or negative one. Negative seconds stay
// negative, which the capacitor treats as a count that never matches and the blinker as a huge
// unsigned one.
std::int32_t microprocessor_ticks_from_seconds_s32(float seconds)
{
    const std::int64_t ticks = ticks_from_seconds(seconds);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ticks, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

namespace
{

// One decimal hides short times: 0.04 seconds reads "0.0 sec", yet it counts as trunc(2.4) = 2
// evaluations.
vx_string control_seconds_text(float seconds)
{
    return vx_string::construct_float(seconds, "%.1f sec");
}

} // namespace

c_microprocessor_component_sr_latch::c_microprocessor_component_sr_latch()
{
    register_input(in_set);
    register_input(in_reset);
    register_output(out);
    register_output(out_not);
}

void c_microprocessor_component_sr_latch::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                    vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_set, true);
    serialise_child_node_input(archive, context, node, "in2", in_reset, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    serialise_child_node_output(archive, context, node, "out2", out_not);
    // The last seen inputs belong to the state: without them, an input still held on across a load
    // would look like a change and set or reset the output again.
    if (microprocessor_state_pass(context))
    {
        archive.serialise_bool(node, "p1", previous_set, false);
        archive.serialise_bool(node, "p2", previous_reset, false);
    }
}

// Reacts to a change of either input, not to levels. With Set held, switching Reset on turns the
// output off, and switching Reset off is itself a change that finds Set on and turns the output
// back on. When both go off, the output keeps its value.
void c_microprocessor_component_sr_latch::evaluate(microprocessor_tick_args&)
{
    const bool set = in_set.value;
    const bool reset = in_reset.value;
    if (set != previous_set || reset != previous_reset)
    {
        if (reset)
        {
            out.value = false;
        }
        else if (set)
        {
            out.value = true;
        }
    }
    previous_set = set;
    previous_reset = reset;
    // Recomputed outside the change test, so the inverted pin agrees with the output even in an
    // evaluation where no input changed.
    out_not.value = !out.value;
}

// Uses the latch's pins, previous inputs and record, with in_set as J and in_reset as K. Both on
// inverts once per change, not once per evaluation: from off, J alone gives on, K joining gives
// off, K leaving gives on again, and holding both leaves the output still.
void c_microprocessor_component_jk_flip_flop::evaluate(microprocessor_tick_args&)
{
    const bool j = in_set.value;
    const bool k = in_reset.value;
    if (j != previous_set || k != previous_reset)
    {
        if (j && k)
        {
            out.value = !out.value;
        }
        else if (j)
        {
            out.value = true;
        }
        else if (k)
        {
            out.value = false;
        }
    }
    previous_set = j;
    previous_reset = k;
    out_not.value = !out.value;
}

c_microprocessor_component_push_to_toggle::c_microprocessor_component_push_to_toggle()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_push_to_toggle::serialise(const vx_serialise_context& context,
                                                          vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_state_pass(context))
    {
        archive.serialise_bool(node, "p", previous_input, false);
    }
}

// Only the step from off to on counts, so an input held for 100 evaluations inverts the output
// once and its release does nothing. The output pin itself holds the toggled state.
void c_microprocessor_component_push_to_toggle::evaluate(microprocessor_tick_args&)
{
    if (!previous_input && in.value)
    {
        out.value = !out.value;
    }
    previous_input = in.value;
}

c_microprocessor_component_pulse::c_microprocessor_component_pulse()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_pulse::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        microprocessor_serialise_mode(archive, node, "m", mode, e_mode::off_to_on);
    }
    if (microprocessor_state_pass(context))
    {
        archive.serialise_bool(node, "p", previous_input, false);
    }
}

void c_microprocessor_component_pulse::evaluate(microprocessor_tick_args&)
{
    // Cleared before the edge test, so a pulse ends at the next evaluation unless another matching
    // edge arrives there.
    out.value = false;
    if (in.value != previous_input)
    {
        // The input is known to differ here, so previous_input alone gives the direction: true
        // means it has just gone off, false that it has just gone on.
        switch (mode)
        {
        case e_mode::on_to_off:
            out.value = previous_input;
            break;
        case e_mode::off_to_on:
            out.value = !previous_input;
            break;
        // The always mode fires on both edges; a value outside the enum also lands here and leaves
        // the output off.
        default:
            out.value = mode == e_mode::always;
            break;
        }
    }
    previous_input = in.value;
}

void c_microprocessor_component_pulse::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    const char* text = "always";
    if (mode == e_mode::off_to_on)
    {
        text = "off -> on";
    }
    else if (mode == e_mode::on_to_off)
    {
        text = "on -> off";
    }
    lines.push_back({vx_string("mode"), vx_string(text)});
}

c_microprocessor_component_capacitor::c_microprocessor_component_capacitor()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_capacitor::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                     vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        archive.serialise_float(node, "ct", charge_time, 1.0f);
        archive.serialise_float(node, "dt", discharge_time, 1.0f);
    }
    if (microprocessor_state_pass(context))
    {
        archive.serialise_u32(node, "c1", charge_counter, 0);
        archive.serialise_u32(node, "c2", discharge_counter, 0);
        archive.serialise_bool(node, "p", previous_input, false);
    }
}

// Each counter holds the evaluations already waited and is tested before it is raised. With a
// charge time of 1.0 the target is 60: the first 60 evaluations see 0 to 59, and the 61st sees 60
// and switches the output on. Discharging works the same way from the moment the input goes off.
void c_microprocessor_component_capacitor::evaluate(microprocessor_tick_args&)
{
    const std::int64_t charge_ticks = microprocessor_ticks_from_seconds_s32(charge_time);
    const std::int64_t discharge_ticks = microprocessor_ticks_from_seconds_s32(discharge_time);
    const bool charge = in.value;
    // Only unbroken time counts: 59 evaluations on, one off, then on again starts charging from 0.
    if (charge != previous_input)
    {
        previous_input = charge;
        charge_counter = 0;
        discharge_counter = 0;
    }
    if (out.value)
    {
        if (charge)
        {
            discharge_counter = 0;
        }
        else
        {
            // The widened unsigned counter is 0 or more, so a target of -60 never matches. In 32
            // unsigned bits it would be 4294967236, a value the counter could reach.
            if (static_cast<std::int64_t>(discharge_counter) == discharge_ticks)
            {
                out.value = false;
            }
            ++discharge_counter;
        }
    }
    // Charging counts only while the output is off, so the counter stops once it has switched. A
    // discharge that finished just above cannot run on into this step, as it needs the input off.
    if (!out.value && charge)
    {
        if (static_cast<std::int64_t>(charge_counter) == charge_ticks)
        {
            out.value = true;
        }
        ++charge_counter;
    }
}

void c_microprocessor_component_capacitor::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Charge"), control_seconds_text(charge_time)});
    lines.push_back({vx_string("Discharge"), control_seconds_text(discharge_time)});
}

c_microprocessor_component_blinker::c_microprocessor_component_blinker()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_blinker::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                   vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        archive.serialise_float(node, "on", on_duration, 1.0f);
        archive.serialise_float(node, "off", off_duration, 1.0f);
    }
    if (microprocessor_state_pass(context))
    {
        // The counter is the block's only saved state of its own, because the output is worked out
        // from it again at each evaluation.
        archive.serialise_u32(node, "c", counter, 0);
    }
}

// The counter is the position in the cycle: below the on count the output is on, from there up it
// is off. An on count of 0 therefore never lights the output.
void c_microprocessor_component_blinker::evaluate(microprocessor_tick_args&)
{
    out.value = false;
    // Negative counts wrap to large unsigned ones, as the comparisons are unsigned.
    const auto on_ticks = static_cast<std::uint32_t>(microprocessor_ticks_from_seconds_s32(on_duration));
    if (in.value)
    {
        if (counter < on_ticks)
        {
            out.value = true;
            ++counter;
        }
        else
        {
            const auto off_ticks =
                static_cast<std::uint32_t>(microprocessor_ticks_from_seconds_s32(off_duration));
            // The restart takes place in an evaluation that is still off, and goes to 1. With 60
            // on and 60 off, counters 0 to 59 are on, 60 to 120 are off (61 evaluations), then 1
            // to 59 are on (59), so later cycles last 120. With an on count of 1 the output lights
            // once per activation. The sum wraps as well: 60 and -30 give 30, so the off part
            // lasts a single evaluation.
            counter = counter >= on_ticks + off_ticks ? 1u : counter + 1u;
        }
    }
    else
    {
        // Switching the control off discards the position, so the next start gets the full first
        // on period.
        counter = 0;
    }
}

void c_microprocessor_component_blinker::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("On"), control_seconds_text(on_duration)});
    lines.push_back({vx_string("Off"), control_seconds_text(off_duration)});
}

c_microprocessor_component_up_down::c_microprocessor_component_up_down()
{
    register_input(in_up);
    register_input(in_down);
    register_input(in_reset);
    register_output(out);
}

void c_microprocessor_component_up_down::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                   vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_up, true);
    serialise_child_node_input(archive, context, node, "in2", in_down, true);
    serialise_child_node_input(archive, context, node, "in3", in_reset, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        archive.serialise_child(node, "r", reset_value);
        archive.serialise_child(node, "i", increment);
        microprocessor_serialise_mode(archive, node, "m", clamp_mode, e_mode::disabled);
        archive.serialise_child(node, "min", min_value);
        archive.serialise_child(node, "max", max_value);
    }
    if (microprocessor_state_pass(context))
    {
        // Restoring this flag keeps the first evaluation after a load from replacing the output
        // with the reset value.
        archive.serialise_bool(node, "is", initialised, false);
    }
}

void c_microprocessor_component_up_down::evaluate(microprocessor_tick_args&)
{
    // Goes on to the input tests in the same evaluation, so with Up held, a reset value of 5 and
    // an increment of 1, the first result is 6.
    if (!initialised)
    {
        out.value = reset_value.value;
        initialised = true;
    }
    if (in_reset.value)
    {
        out.value = reset_value.value;
    }
    else if (in_up.value)
    {
        out.value = increment.value + out.value;
    }
    else if (in_down.value)
    {
        out.value = out.value - increment.value;
    }
    // Runs after the count in each evaluation, so it limits the reset value too. The clamped
    // result is what the next count starts from, so no overshoot builds up: at an upper bound of
    // 10 with increment 1, one Down gives 9 however long Up was held.
    if (clamp_mode == e_mode::enabled)
    {
        // Explicit comparisons: the bounds come from files and may be reversed.
        const float lo = min_value.value < max_value.value ? min_value.value : max_value.value;
        // With min 10 and max 0, lo is 0 and hi is 10, so an output of 12 becomes 10.
        const float hi = min_value.value < max_value.value ? max_value.value : min_value.value;
        // An output that is not a number fails this comparison and takes lo, so the counter
        // returns to an ordinary value if the bounds are ordinary numbers.
        const float above_lo = out.value > lo ? out.value : lo;
        out.value = hi < above_lo ? hi : above_lo;
    }
}

void c_microprocessor_component_up_down::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    add_display_number(lines, vx_string("increment"), increment.value);
    add_display_number(lines, vx_string("reset value"), reset_value.value);
    const bool clamped = clamp_mode == e_mode::enabled;
    lines.push_back({vx_string("clamp"), vx_string(clamped ? "Enabled" : "Disabled")});
    if (clamped)
    {
        // Printed in stored order, so a reversed pair reads "10.00 - 0.00" although evaluate sorts
        // it.
        vx_string range = vx_string::construct_float(min_value.value, "%.2f");
        range.append(vx_string(" - "));
        range.append(vx_string::construct_float(max_value.value, "%.2f"));
        lines.push_back({vx_string("Range"), range});
    }
}
