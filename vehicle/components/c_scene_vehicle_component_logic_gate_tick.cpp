// The per-tick step of the logic block: the common frame and the logic rules.

#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"

#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <cmath>

namespace
{

// The single-precision 2π the angle blocks use.
constexpr float logic_tick_two_pi = 6.2831855f;
constexpr float logic_tick_epsilon = 1.1920929e-7f;

} // namespace

void c_scene_vehicle_component_logic_gate::simulate_tick(c_vehicle_tick_context& context)
{
    step(&context);
}

// Runs one tick: it ages the block, decides whether damage silences it, then clears the outputs or
// runs the rule for its kind. The context is held in a member only for the length of this call, so
// code reached from a rule may use it but must not keep it.
void c_scene_vehicle_component_logic_gate::step(c_vehicle_tick_context* context)
{
    m_context = context;
    if (age_ticks < age_limit)
        ++age_ticks;

    // Damage of 2 or more silences the block for good, while damage of 1 makes it cut out in a
    // repeating cycle.
    bool off = damage >= 2;
    if (damage == 1)
    {
        // The count is copied before the wrap, so the tick that resets the counter still counts as
        // off. With tick_phase 3, counts 1 to 8 run normally, 9 to 29 are off, and the counter
        // returns to 0 at 29, giving a 29-tick cycle. A different phase shifts the cut-out and
        // changes its length.
        const std::uint32_t count = ++damage_counter;
        if (damage_counter > tick_phase + 5u * (tick_phase % 5u) + 10u)
            damage_counter = 0;
        off = count > tick_phase + 5u;
    }
    if (off)
        write_off();
    else
        run_rule(sub_type());
    m_context = nullptr;
}

// Clears only what the ports show. Remembered inputs, latches, timers and output_float_val
// survive, so a damaged block resumes from them. Kinds 27 and 28 use output_float_1 itself as
// their running value, so those start again from zero.
void c_scene_vehicle_component_logic_gate::write_off()
{
    output_bool.value = false;
    output_bool_2.value = false;
    output_float_1.value = 0.0f;
    output_float_2.value = 0.0f;
    output_float_3.value = 0.0f;
    output_float_4.value = 0.0f;
}

void c_scene_vehicle_component_logic_gate::run_rule(std::int32_t kind)
{
    // Each group returns true once it has handled the kind, and the short circuit stops the search
    // there. A new kind must therefore appear in one group only, or the later entry is never
    // reached.
    if (run_on_off_rule(kind) || run_number_rule(kind))
        return;
    run_stepped_rule(kind);
}

bool c_scene_vehicle_component_logic_gate::run_on_off_rule(std::int32_t kind)
{
    const bool b1 = input_bool_1.value;
    const bool b2 = input_bool_2.value;
    const float n1 = input_float_1.value;
    const float n2 = input_float_2.value;
    // These helpers record the inputs a rule has seen. The rules themselves calculate with the raw
    // port values, not with the result of kept().
    const auto keep_bools = [&]
    {
        input_bool_1_val = b1;
        input_bool_2_val = b2;
    };
    const auto keep_numbers = [&]
    {
        input_float_1_val = kept(n1);
        input_float_2_val = kept(n2);
    };

    switch (kind)
    {
    case 1:
        keep_bools();
        output_bool.value = b1 || b2;
        return true;
    case 2:
        keep_bools();
        output_bool.value = b1 != b2;
        return true;
    case 3:
        input_bool_1_val = b1;
        output_bool.value = !b1;
        return true;
    case 9:
        // Flips on a rising edge only. Starting from a false output and a false remembered input,
        // the inputs true, true, false, true give true, true, true, false. The remembered input
        // must be updated on falling edges too, or the next press would look unchanged.
        if (b1 == input_bool_1_val)
            return true;
        input_bool_1_val = b1;
        if (b1)
            output_bool.value = !output_bool.value;
        return true;
    case 13:
        input_float_1_val = kept(n1);
        // Both ends belong to the range. An input that is not a number fails both comparisons and
        // gives false, as does any input when the minimum lies above the maximum.
        output_bool.value = n1 >= min_threshold.value && n1 <= max_threshold.value;
        return true;
    case 17:
        output_bool.value = true;
        return true;
    case 22:
        keep_numbers();
        // Kinds 22 and 33 are mirror images with strict comparisons, so equal inputs give false in
        // both.
        output_bool.value = n2 > n1;
        return true;
    case 33:
        keep_numbers();
        output_bool.value = n1 > n2;
        return true;
    case 0:
    case 48:
        keep_bools();
        output_bool.value = b1 && b2;
        return true;
    default:
        return false;
    }
}

bool c_scene_vehicle_component_logic_gate::run_number_rule(std::int32_t kind)
{
    const bool b1 = input_bool_1.value;
    const float n1 = input_float_1.value;
    const float n2 = input_float_2.value;
    const auto keep_numbers = [&]
    {
        input_float_1_val = kept(n1);
        input_float_2_val = kept(n2);
    };

    switch (kind)
    {
    case 5:
        input_bool_1_val = b1;
        input_float_1_val = kept(n1);
        // The number is routed to one output and the other is driven to zero, so neither keeps a
        // stale value when the switch changes.
        set_output_float_1(b1 ? n1 : 0.0f);
        set_output_float_2(b1 ? 0.0f : n1);
        return true;
    case 6:
        keep_numbers();
        set_output_float_1(n1 + n2);
        return true;
    case 7:
        keep_numbers();
        set_output_float_1(n1 - n2);
        return true;
    case 8:
        input_float_1_val = kept(n1);
        set_output_float_1(-n1);
        return true;
    case 10:
        input_bool_1_val = b1;
        keep_numbers();
        set_output_float_1(b1 ? n1 : n2);
        return true;
    case 14:
        set_output_float_1(property_output_float_val.value);
        return true;
    case 15:
        keep_numbers();
        set_output_float_1(n1 * n2);
        return true;
    case 16:
        input_float_1_val = kept(n1);
        // The upper limit is applied last and wins if the limits cross: input 5 with minimum 10
        // and maximum 2 gives 2.
        set_output_float_1(std::min(std::max(n1, min_threshold.value), max_threshold.value));
        return true;
    case 21:
        // Publishes the remembered input, not the value now on the port.
        set_output_float_1(input_float_1_val);
        return true;
    case 26:
        keep_numbers();
        // A divisor within 1e-6 of zero gives 0 instead of an undefined remainder. The result
        // takes the sign of n1: -7 and 3 give -1.
        set_output_float_1(std::fabs(n2) > 1e-6f ? std::fmod(n1, n2) : 0.0f);
        return true;
    case 27:
        input_float_1_val = kept(n1);
        // The output is its own accumulator, so a constant input of 0.5 adds 0.5 on each tick.
        set_output_float_1(n1 + output_float_1.value);
        return true;
    case 37:
        keep_numbers();
        set_quotient(n1, n2);
        return true;
    case 38:
        input_float_1_val = kept(n1);
        set_output_float_1(std::fabs(n1));
        return true;
    default:
        return false;
    }
}

void c_scene_vehicle_component_logic_gate::run_stepped_rule(std::int32_t kind)
{
    switch (kind)
    {
    case 4:
        step_up_down();
        return;
    case 11:
        step_blinker();
        return;
    case 12:
        step_delay();
        return;
    case 24:
    case 25:
        // These kinds do nothing on the tick. They are listed so that they do not fall through to
        // the sensor rule.
        return;
    case 28:
        step_ping_pong();
        return;
    case 29:
        step_pid();
        return;
    case 32:
        step_memory_register();
        return;
    case 34:
        step_sr_latch();
        return;
    case 35:
        step_jk_flip_flop();
        return;
    case 36:
        step_capacitor();
        return;
    case 43:
        step_trigonometric();
        return;
    case 44:
        step_exponent();
        return;
    case 45:
        step_function();
        return;
    default:
        // Any kind not claimed by the earlier groups or listed above ends up here.
        step_sensor(kind);
        return;
    }
}

void c_scene_vehicle_component_logic_gate::step_up_down()
{
    const bool b1 = input_bool_1.value;
    const bool b2 = input_bool_2.value;
    const float n1 = input_float_1.value;
    input_bool_1_val = b1;
    input_bool_2_val = b2;
    input_float_1_val = kept(n1);

    const float lo = min_lever_value.value;
    const float hi = max_lever_value.value;
    const float held = output_float_val;
    // At sensitivity 1 the whole range takes 60 ticks. With limits -1 and 1 and sensitivity 0.5,
    // each tick moves by 1/60. Both switches together cancel out, and n1 adds a signed fraction or
    // multiple of the same step.
    const float step_size = (hi - lo) * sensitivity / 60.0f;
    const float a = b1 ? held + step_size : held;
    float r = n1 * step_size + (b2 ? a - step_size : a);
    // The order of the arguments matters: std::max and std::min return their first argument when a
    // comparison with a non-number fails, so a bad r reaches the finite check below instead of
    // turning into a limit.
    r = std::max(r, lo);
    r = std::min(r, hi);
    // A step or result that is not a number leaves the value standing.
    if (!std::isfinite(step_size) || !std::isfinite(r) || r == held)
        return;
    output_float_val = r;
    set_output_float_1(r);
}

void c_scene_vehicle_component_logic_gate::step_blinker()
{
    const bool b1 = input_bool_1.value;
    // The lit time comes from timer_scalar_2 and the dark time from timer_scalar_1. With 3 lit and
    // 2 dark ticks, the timer runs 0 to 4 and the output is true at 0, 1 and 2. An input change
    // restarts the cycle, so switching on begins with the lit part.
    const auto on_ticks = static_cast<std::uint64_t>(ticks_from_seconds(timer_scalar_2));
    const auto off_ticks = static_cast<std::uint64_t>(ticks_from_seconds(timer_scalar_1));
    if (b1 == input_bool_1_val)
    {
        ++timer;
        if (timer >= on_ticks + off_ticks)
            timer = 0;
    }
    else
    {
        input_bool_1_val = b1;
        timer = 0;
    }
    output_bool.value = input_bool_1_val && timer < on_ticks;
}

void c_scene_vehicle_component_logic_gate::step_delay()
{
    const bool b1 = input_bool_1.value;
    const auto delay_ticks = static_cast<std::uint64_t>(ticks_from_seconds(timer_scalar_1));
    // The output changes only after the input has held still for the whole delay. With 3 ticks, an
    // edge on tick 0 reaches the output on tick 3, and a shorter pulse never shows because the
    // next edge restarts the count. The timer then rests at the limit, so the output is written
    // once per edge.
    if (b1 == input_bool_1_val)
    {
        if (timer < delay_ticks)
        {
            ++timer;
            if (timer == delay_ticks)
                output_bool.value = input_bool_1_val;
        }
    }
    else
    {
        input_bool_1_val = b1;
        timer = 0;
    }
}

void c_scene_vehicle_component_logic_gate::step_ping_pong()
{
    const float n1 = input_float_1.value;
    input_float_1_val = kept(n1);
    // The output moves by n1 each tick and turns round on passing 1 or -1, dropping the overshoot.
    // Going up from 0.9 by 0.25 gives 1.0, then 0.75. Landing exactly on a limit does not turn it;
    // the next step does.
    const float r = static_cast<float>(ping_pong_direction) * n1 + output_float_1.value;
    if (r > 1.0f)
    {
        ping_pong_direction = -1;
        set_output_float_1(1.0f);
    }
    else if (r < -1.0f)
    {
        ping_pong_direction = 1;
        set_output_float_1(-1.0f);
    }
    else
    {
        set_output_float_1(r);
    }
}

void c_scene_vehicle_component_logic_gate::step_pid()
{
    const bool b1 = input_bool_1.value;
    const float n1 = input_float_1.value;
    const float n2 = input_float_2.value;
    input_float_1_val = kept(n1);
    input_float_2_val = kept(n2);
    input_bool_1_val = b1;
    if (!b1)
    {
        // Switching off wipes the accumulated and previous errors, so the next start carries
        // nothing over from the last run.
        pid_controller_error = 0.0f;
        pid_controller_prev_error = 0.0f;
        input_bool_2_val = false;
        set_output_float_1(0.0f);
        return;
    }
    const float ki = pid_controller_ki.value;
    const float limit = pid_controller_max_error.value;
    const float error = n2 - n1;
    // pid_controller_error holds the running sum of errors, not the latest one. Nothing is scaled
    // by time, so the gains act per tick.
    float integral = pid_controller_error + error;
    if (limit > 0.0f)
    {
        // Dividing by ki makes the limit apply to the integral's share of the output: limit 10 and
        // ki 0.5 bound the sum at 20, which contributes at most 10. The floor of 1e-8 prevents
        // division by zero. A limit of zero or less leaves the sum unbounded.
        const float bound = limit / std::max(1e-8f, ki);
        integral = std::min(std::max(integral, -bound), bound);
    }
    pid_controller_error = kept(integral);
    // Here input_bool_2_val means that a previous error exists, not the state of a port. It keeps
    // the derivative at zero on the first active tick, avoiding a jump from the cleared value.
    const float derivative = input_bool_2_val ? error - pid_controller_prev_error : 0.0f;
    set_output_float_1(pid_controller_error * ki + error * pid_controller_kp.value +
                       derivative * pid_controller_kd.value);
    pid_controller_prev_error = kept(error);
    input_bool_2_val = true;
}

void c_scene_vehicle_component_logic_gate::step_memory_register()
{
    const bool b1 = input_bool_1.value;
    const bool b2 = input_bool_2.value;
    const float n1 = input_float_1.value;
    input_bool_1_val = b1;
    input_bool_2_val = b2;
    input_float_1_val = kept(n1);
    if (b1)
        output_float_val = kept(n1);
    // This comes second, so the reset value wins when both switches are on. Both act on level, not
    // edge: while b1 stays on, the register follows n1.
    if (b2)
        output_float_val = kept(property_output_float_val.value);
    set_output_float_1(output_float_val);
}

void c_scene_vehicle_component_logic_gate::step_sr_latch()
{
    const bool set = input_bool_1.value;
    const bool reset = input_bool_2.value;
    if (set == input_bool_1_val && reset == input_bool_2_val)
        return;
    input_bool_1_val = set;
    input_bool_2_val = reset;
    // Reset wins over set. If set is still on when reset drops, that change turns the latch on
    // again. With both off, the state and both outputs stay as they were.
    if (reset)
    {
        output_bool_val = false;
        output_bool.value = false;
    }
    else if (set)
    {
        output_bool_val = true;
        output_bool.value = true;
    }
    else
    {
        return;
    }
    output_bool_2.value = !output_bool_val;
}

void c_scene_vehicle_component_logic_gate::step_jk_flip_flop()
{
    const bool j = input_bool_1.value;
    const bool k = input_bool_2.value;
    if (j == input_bool_1_val && k == input_bool_2_val)
        return;
    input_bool_1_val = j;
    input_bool_2_val = k;
    // Both inputs on flips the state once, when the pair changes; holding them does not flip it
    // again, because unchanged inputs return above. J alone sets, K alone clears, and neither
    // republishes the held state.
    if (j && k)
    {
        output_bool_val = !output_bool_val;
        output_bool.value = output_bool_val;
    }
    else if (j)
    {
        output_bool_val = true;
        output_bool.value = true;
    }
    else
    {
        if (k)
            output_bool_val = false;
        output_bool.value = output_bool_val;
    }
    output_bool_2.value = !output_bool_val;
}

void c_scene_vehicle_component_logic_gate::step_capacitor()
{
    const bool b1 = input_bool_1.value;
    const std::int64_t charge_ticks = ticks_from_seconds(timer_scalar_1);
    const std::int64_t discharge_ticks = ticks_from_seconds(timer_scalar_2);
    // Any edge clears both counts, so an interrupted charge or discharge starts again from zero.
    if (b1 != input_bool_1_val)
    {
        input_bool_1_val = b1;
        timer = 0;
        timer_2 = 0;
    }
    if (output_bool_val)
    {
        if (b1)
        {
            timer_2 = 0;
            output_bool.value = true;
        }
        else
        {
            // The test comes before the increment: with discharge_ticks 3, the counts 0, 1, 2 and
            // 3 pass and the output drops on the fourth tick without input. Charging below counts
            // the same way.
            if (static_cast<std::int64_t>(timer_2) == discharge_ticks)
                output_bool_val = false;
            ++timer_2;
            output_bool.value = output_bool_val;
        }
        return;
    }
    if (b1)
    {
        if (static_cast<std::int64_t>(timer) == charge_ticks)
            output_bool_val = true;
        ++timer;
    }
    output_bool.value = output_bool_val;
}

void c_scene_vehicle_component_logic_gate::step_trigonometric()
{
    const float n1 = input_float_1.value;
    // Recalculates only when the input moves; func_type is not part of the test.
    if (n1 == input_float_1_val)
        return;
    input_float_1_val = kept(n1);
    apply_trigonometric(n1);
}

void c_scene_vehicle_component_logic_gate::apply_trigonometric(float t)
{
    float result = 0.0f;
    // Angles are in turns, not radians: a sine input of 0.25 gives 1, and an inverse sine input of
    // 1 gives 0.25. Inverse sine and cosine inputs outside -1 to 1 give 0 where the library would
    // return a non-number.
    switch (func_type)
    {
    case function_sine:
        result = std::sin(t * logic_tick_two_pi);
        break;
    case function_cosine:
        result = std::cos(t * logic_tick_two_pi);
        break;
    case function_tangent:
        result = std::tan(t * logic_tick_two_pi);
        break;
    case function_inverse_sine:
        result = std::fabs(t) <= 1.0f ? std::asin(t) / logic_tick_two_pi : 0.0f;
        break;
    case function_inverse_cosine:
        result = std::fabs(t) <= 1.0f ? std::acos(t) / logic_tick_two_pi : 0.0f;
        break;
    case function_inverse_tangent:
        result = std::atan(t) / logic_tick_two_pi;
        break;
    default:
        break;
    }
    set_output_float_1(result);
}

void c_scene_vehicle_component_logic_gate::step_exponent()
{
    const float n1 = input_float_1.value;
    if (n1 == input_float_1_val)
        return;
    input_float_1_val = kept(n1);
    apply_exponent(n1);
}

void c_scene_vehicle_component_logic_gate::apply_exponent(float n)
{
    const float e = exp.value;
    // The first test is signed, so it catches negative bases as well as zero. Base -4 with
    // exponent 0.5 gives 0 instead of a non-number, and base 0 with exponent -1 gives 0 instead of
    // infinity. Base 0 with exponent 0 also gives 0, although std::pow returns 1.
    if ((n < logic_tick_epsilon && e < 1.0f) || (std::fabs(n) < logic_tick_epsilon && e < logic_tick_epsilon))
    {
        set_output_float_1(0.0f);
        return;
    }
    set_output_float_1(std::pow(n, e));
}

void c_scene_vehicle_component_logic_gate::step_function()
{
    // A port without a node counts as 0, whatever its value field holds.
    const float x = input_float_1.node != nullptr ? input_float_1.value : 0.0f;
    const float y = input_float_2.node != nullptr ? input_float_2.value : 0.0f;
    const float z = input_float_3.node != nullptr ? input_float_3.value : 0.0f;
    if (x == input_float_1_val && y == input_float_2_val && z == input_float_3_val)
        return;
    input_float_1_val = kept(x);
    input_float_2_val = kept(y);
    input_float_3_val = kept(z);
    if (expression_valid && expression_evaluated)
    {
        float result = 0.0f;
        // The result is stored only if evaluation succeeds. Otherwise the last good value stays in
        // output_float_val and is published again below.
        if (numeric_expression_evaluate_shared(expression_program, result, x, y, z, 0.0f, 0.0f, 0.0f, 0.0f,
                                               0.0f))
            output_float_val = kept(result);
    }
    set_output_float_1(output_float_val);
}
