/*
 * Runs a discrete PID step for two blocks that differ in where the gains come from: settings in
 * one, input pins in the other. Each block owns its own microprocessor_pid_state, and its evaluate
 * hands the pin values to step, which updates that state and returns the output. No elapsed time
 * enters the formula, so the effect of ki and kd depends on how often evaluate is called.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_pid.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/graph/microprocessor_block_keys.h"

// Example with kp 2, ki 0.5, kd 1 and setpoint 10: process 4 gives error 6, sum 6 and no
// derivative, so 3 + 12 + 0 = 15. Process 7 next gives error 3, sum 9 and derivative -3, so 4.5 +
// 6 - 3 = 7.5.
float microprocessor_pid_state::step(bool active, float setpoint, float process, float kp, float ki, float kd)
{
    if (!active)
    {
        // Clearing all three makes the next activation start like a new controller, with no old
        // sum and no derivative against a stale error.
        error_sum = 0.0f;
        previous_error = 0.0f;
        previous_error_set = false;
        return 0.0f;
    }
    const float error = setpoint - process;
    // Added before the integral term is formed, so the present error already counts in this step.
    // The sum holds raw errors, not products with ki: at a sum of 20, raising ki from 0.1 to 0.2
    // moves the term from 2 to 4 at once.
    error_sum = error + error_sum;
    // Without the flag, a first error of 6 would be compared with 0 and add a jump of 6 * kd.
    const float derivative = previous_error_set ? error - previous_error : 0.0f;
    // In this order, each product and sum rounded to single precision.
    const float integral_term = error_sum * ki;
    const float proportional_term = error * kp;
    const float derivative_term = derivative * kd;
    // Float addition is not associative, so another grouping can change the last bits of the
    // output.
    const float output = (integral_term + proportional_term) + derivative_term;
    // Stored only after the derivative has been taken; earlier, the difference would be 0 at every
    // step.
    previous_error = error;
    previous_error_set = true;
    return output;
}

void microprocessor_pid_state::serialise(const vx_serialise_context& context, vx_archive& archive,
                                         vx_xml_node* node)
{
    if (microprocessor_state_pass(context))
    {
        archive.serialise_float(node, "te", error_sum, 0.0f);
        archive.serialise_float(node, "pe", previous_error, 0.0f);
        // Kept beside "pe" because 0 is also a valid previous error, so the number alone cannot
        // show whether a step has run.
        archive.serialise_bool(node, "pes", previous_error_set, false);
    }
}

c_microprocessor_component_pid_controller::c_microprocessor_component_pid_controller()
{
    register_input(in_setpoint);
    register_input(in_process);
    register_input(in_active);
    register_output(out);
}

void c_microprocessor_component_pid_controller::serialise(const vx_serialise_context& context,
                                                          vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_setpoint, true);
    serialise_child_node_input(archive, context, node, "in2", in_process, true);
    serialise_child_node_input(archive, context, node, "in3", in_active, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (microprocessor_design_pass(context))
    {
        archive.serialise_child(node, "kp", kp);
        archive.serialise_child(node, "ki", ki);
        archive.serialise_child(node, "kd", kd);
    }
    // Outside the design check because the state tests for its own pass; inside it, a pass
    // carrying state but no design would skip the sum.
    state.serialise(context, archive, node);
}

void c_microprocessor_component_pid_controller::evaluate(microprocessor_tick_args&)
{
    // Called even when inactive, since that call is what clears the state and brings the output to
    // 0.
    out.value =
        state.step(in_active.value, in_setpoint.value, in_process.value, kp.value, ki.value, kd.value);
}

void c_microprocessor_component_pid_controller::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("P"), vx_string::construct_float(kp.value, "%f")});
    lines.push_back({vx_string("I"), vx_string::construct_float(ki.value, "%f")});
    lines.push_back({vx_string("D"), vx_string::construct_float(kd.value, "%f")});
}

c_microprocessor_component_advanced_pid::c_microprocessor_component_advanced_pid()
{
    // Active comes last here, as "in6", after the three gains; in the block with gain settings it
    // is "in3".
    register_input(in_setpoint);
    register_input(in_process);
    register_input(in_kp);
    register_input(in_ki);
    register_input(in_kd);
    register_input(in_active);
    register_output(out);
}

void c_microprocessor_component_advanced_pid::serialise(const vx_serialise_context& context,
                                                        vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_setpoint, true);
    serialise_child_node_input(archive, context, node, "in2", in_process, true);
    serialise_child_node_input(archive, context, node, "in3", in_kp, true);
    serialise_child_node_input(archive, context, node, "in4", in_ki, true);
    serialise_child_node_input(archive, context, node, "in5", in_kd, true);
    serialise_child_node_input(archive, context, node, "in6", in_active, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    state.serialise(context, archive, node);
}

void c_microprocessor_component_advanced_pid::evaluate(microprocessor_tick_args&)
{
    out.value = state.step(in_active.value, in_setpoint.value, in_process.value, in_kp.value, in_ki.value,
                           in_kd.value);
}
