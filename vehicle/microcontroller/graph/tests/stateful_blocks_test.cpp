/*
 * Runs scripted input sequences through stateful microprocessor blocks and compares the outputs
 * after each evaluation. A table row names a block type number, an optional setup function and a
 * list of steps; the runner creates one block per row and feeds it the steps in order, so state
 * built up by earlier steps decides what later ones give. Blocks whose pins carry composite, video
 * or audio data, and checks on internal state, set the members directly instead of going through
 * the tables. Outputs are compared exactly, so the expected counts fix the very evaluation in
 * which a block switches.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_control.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_pid.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_routing.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_timer.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr float stateful_nan = std::numeric_limits<float>::quiet_NaN();

// One stretch of a scripted run: the input values (on/off pins take 0 or 1) held for `repeat`
// evaluations, each of which must give the outputs (on/off as 0 or 1).
struct stateful_step
{
    // Values go to the block's input pins by position, so their order must match the block's own
    // pin order.
    std::vector<float> inputs;
    int repeat;
    // Checked by position from the first output. An empty list runs the step without checking
    // anything, which suits steps that only bring the block into a state.
    std::vector<float> outputs;
};

struct stateful_case
{
    const char* name;
    // Number handed to the component factory. It must belong to the same block class that
    // `configure` casts to.
    std::uint32_t type;
    // May be empty, in which case the block keeps its defaults. Runs once, before the first
    // evaluation.
    std::function<void(c_microprocessor_component_base&)> configure;
    // All steps act on the same block, so reordering or removing one changes what the later ones
    // should expect.
    std::vector<stateful_step> steps;
};

// Writes the values to the leading input pins; pins beyond the end of the list keep what they had.
// Only on/off and number pins can be scripted this way.
void stateful_set_inputs(c_microprocessor_component_base& block, const std::vector<float>& values)
{
    for (std::uint32_t i = 0; i < values.size(); ++i)
    {
        c_microprocessor_logic_node_input* pin = block.inputs.at(i);
        // The on/off view is tried first and a null result means the pin is taken as a number, so
        // a pin of any other kind must not be listed in a script.
        if (auto* on_off = pin->as_bool())
        {
            on_off->value = values.at(i) != 0.0f;
        }
        else
        {
            pin->as_f32()->value = values.at(i);
        }
    }
}

// Reads one output as a float so that on/off and number pins share a single comparison; on/off
// gives exactly 0 or 1.
float stateful_output(c_microprocessor_component_base& block, std::uint32_t index)
{
    c_microprocessor_logic_node_output* pin = block.outputs.at(index);
    if (auto* on_off = pin->as_bool())
    {
        return on_off->value ? 1.0f : 0.0f;
    }
    return pin->as_f32()->value;
}

// Runs the steps and reports the first evaluation whose outputs differ.
void stateful_run(const stateful_case& test)
{
    vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
    // A fatal assertion leaves only this function. The rest of this row is dropped, since its
    // state can no longer be relied on, while the caller's loop goes on to the next row.
    ASSERT_TRUE(block) << test.name;
    // Calling an empty std::function throws, so rows without a setup have to be skipped here.
    if (test.configure)
    {
        test.configure(*block);
    }
    microprocessor_tick_args args;
    // Counts across all steps from 1, so a failure message names the same evaluation that the row
    // titles speak of, such as "the 61st".
    int evaluation = 0;
    for (const stateful_step& step : test.steps)
    {
        for (int r = 0; r < step.repeat; ++r)
        {
            ++evaluation;
            // Inputs are written again before each evaluation, so a held step does not depend on
            // the block leaving its pins alone.
            stateful_set_inputs(*block, step.inputs);
            block->evaluate(args);
            for (std::uint32_t o = 0; o < step.outputs.size(); ++o)
            {
                const float got = stateful_output(*block, o);
                const float want = step.outputs.at(o);
                // NaN never equals itself, so an expected NaN needs its own test. Equality treats
                // 0 and -0 as the same, which is why the junction test checks the sign separately.
                const bool same = (std::isnan(want) && std::isnan(got)) || got == want;
                ASSERT_TRUE(same) << test.name << ": evaluation " << evaluation << ", output " << o + 1
                                  << " is " << got << ", expected " << want;
            }
        }
    }
}

// Adapts a setup function for one block class to the common signature used in the tables. The
// function is captured by copy, so the result can outlive the call. If the row's type number
// creates another class, the reference cast throws std::bad_cast rather than setting up the wrong
// block.
template <typename Block>
std::function<void(c_microprocessor_component_base&)> stateful_with(std::function<void(Block&)> set)
{
    return [set](c_microprocessor_component_base& block) { set(dynamic_cast<Block&>(block)); };
}

// Takes a plain integer so that a row can also ask for a mode with no matching behaviour, as the
// row with mode 7 does.
std::function<void(c_microprocessor_component_base&)> stateful_pulse_mode(std::int32_t mode)
{
    return stateful_with<c_microprocessor_component_pulse>(
        [mode](c_microprocessor_component_pulse& pulse)
        { pulse.mode = static_cast<c_microprocessor_component_pulse::e_mode>(mode); });
}

// Both times are in seconds. At 60 ticks per second 0.05 becomes 3 ticks, so the output is still
// off for 3 evaluations and turns on in the 4th.
std::function<void(c_microprocessor_component_base&)> stateful_capacitor(float charge, float discharge)
{
    return stateful_with<c_microprocessor_component_capacitor>(
        [charge, discharge](c_microprocessor_component_capacitor& capacitor)
        {
            capacitor.charge_time = charge;
            capacitor.discharge_time = discharge;
        });
}

std::function<void(c_microprocessor_component_base&)> stateful_blinker(float on, float off)
{
    return stateful_with<c_microprocessor_component_blinker>(
        [on, off](c_microprocessor_component_blinker& blinker)
        {
            blinker.on_duration = on;
            blinker.off_duration = off;
        });
}

// `clamp` is an integer for the same reason as the pulse mode: mode 2 is used to show that the
// limits are then ignored. `min` and `max` may be given crossed.
std::function<void(c_microprocessor_component_base&)>
stateful_up_down(float reset, float increment, std::int32_t clamp, float min, float max)
{
    return stateful_with<c_microprocessor_component_up_down>(
        [=](c_microprocessor_component_up_down& counter)
        {
            counter.reset_value.construct_from_value(reset);
            counter.increment.construct_from_value(increment);
            counter.clamp_mode = static_cast<c_microprocessor_component_up_down::e_mode>(clamp);
            counter.min_value.construct_from_value(min);
            counter.max_value.construct_from_value(max);
        });
}

TEST(MicroprocessorControlBlocks, ScriptedEdgeCases)
{
    // Blocks that react to edges treat the input before the first evaluation as off: a first 1
    // toggles push to toggle and fires the default pulse. In the up/down row with reset value 3
    // and increment 2, the first evaluation loads 3 and already counts up to 5; reset then wins
    // with 3, down gives 1, reset gives 3 again, and two ups give 7. Crossed limits 5 and 2 act as
    // the range 2 to 5: the start value 0 becomes 2, ups stop at 5 and downs return to 2.
    const std::vector<stateful_case> cases = {
        {"SR new block, inputs off", 24, {}, {{{0, 0}, 3, {0, 1}}}},
        {"SR set and reset together", 24, {}, {{{1, 1}, 1, {0, 1}}}},
        {"SR reset falls while set held",
         24,
         {},
         {{{1, 0}, 1, {1, 0}}, {{1, 1}, 1, {0, 1}}, {{1, 0}, 1, {1, 0}}}},
        {"SR both held change nothing after the first",
         24,
         {},
         {{{1, 0}, 2, {1, 0}}, {{1, 1}, 10, {0, 1}}, {{0, 1}, 1, {0, 1}}, {{0, 0}, 1, {0, 1}}}},
        {"JK both rising invert once, K falling sets",
         25,
         {},
         {{{0, 0}, 1, {0, 1}},
          {{1, 1}, 1, {1, 0}},
          {{1, 1}, 5, {1, 0}},
          {{0, 0}, 1, {1, 0}},
          {{1, 1}, 3, {0, 1}},
          {{1, 0}, 1, {1, 0}},
          {{0, 1}, 1, {0, 1}}}},
        {"push to toggle",
         28,
         {},
         {{{1}, 4, {1}}, {{0}, 1, {1}}, {{1}, 3, {0}}, {{0}, 2, {0}}, {{1}, 1, {1}}}},
        {"pulse off -> on (default)", 48, {}, {{{0}, 2, {0}}, {{1}, 1, {1}}, {{1}, 3, {0}}, {{0}, 2, {0}}}},
        {"pulse on -> off",
         48,
         stateful_pulse_mode(0),
         {{{1}, 1, {0}}, {{1}, 2, {0}}, {{0}, 1, {1}}, {{0}, 2, {0}}}},
        {"pulse always",
         48,
         stateful_pulse_mode(2),
         {{{1}, 1, {1}}, {{1}, 1, {0}}, {{0}, 1, {1}}, {{0}, 1, {0}}}},
        {"pulse mode 7 never fires",
         48,
         stateful_pulse_mode(7),
         {{{1}, 1, {0}}, {{0}, 1, {0}}, {{1}, 1, {0}}}},
        {"capacitor defaults",
         26,
         {},
         {{{1}, 60, {0}}, {{1}, 1, {1}}, {{1}, 20, {1}}, {{0}, 60, {1}}, {{0}, 1, {0}}, {{0}, 5, {0}}}},
        {"capacitor 60 ticks of charge never charge",
         26,
         {},
         {{{1}, 60, {0}}, {{0}, 3, {0}}, {{1}, 60, {0}}, {{1}, 1, {1}}}},
        {"capacitor charge on then off inside the discharge time",
         26,
         stateful_capacitor(0.05f, 0.05f),
         {{{1}, 3, {0}}, {{1}, 1, {1}}, {{0}, 2, {1}}, {{1}, 1, {1}}, {{0}, 3, {1}}, {{0}, 1, {0}}}},
        {"capacitor time 0 switches at once",
         26,
         stateful_capacitor(0.0f, 0.0f),
         {{{1}, 1, {1}}, {{0}, 1, {0}}}},
        {"capacitor time -1 never switches", 26, stateful_capacitor(-1.0f, 1.0f), {{{1}, 500, {0}}}},
        {"capacitor NaN times count 0",
         26,
         stateful_capacitor(stateful_nan, stateful_nan),
         {{{1}, 1, {1}}, {{0}, 1, {0}}}},
        {"capacitor 1e30 saturates and never switches here",
         26,
         stateful_capacitor(1e30f, 1.0f),
         {{{1}, 300, {0}}}},
        {"blinker defaults 60/61/59/61",
         27,
         {},
         {{{1}, 60, {1}}, {{1}, 61, {0}}, {{1}, 59, {1}}, {{1}, 61, {0}}, {{1}, 59, {1}}, {{1}, 1, {0}}}},
        {"blinker restarts after the control goes off",
         27,
         {},
         {{{1}, 70, {}}, {{0}, 1, {0}}, {{1}, 60, {1}}, {{1}, 1, {0}}}},
        {"blinker on_ticks 1 from a file",
         27,
         stateful_blinker(1.0f / 60.0f, 1.0f),
         {{{1}, 1, {1}}, {{1}, 300, {0}}}},
        {"blinker negative on time stays on",
         27,
         stateful_blinker(-1.0f, 1.0f),
         {{{1}, 300, {1}}, {{0}, 1, {0}}}},
        {"blinker NaN on time never on", 27, stateful_blinker(stateful_nan, 1.0f), {{{1}, 100, {0}}}},
        {"blinker 1e30 on time stays on", 27, stateful_blinker(1e30f, 1e30f), {{{1}, 100, {1}}}},
        {"up/down first evaluation loads the reset value",
         37,
         stateful_up_down(3, 2, 0, 0, 0),
         {{{0, 0, 0}, 2, {3}}}},
        {"up/down reset over up over down",
         37,
         stateful_up_down(3, 2, 0, 0, 0),
         {{{1, 1, 0}, 1, {5}},
          {{1, 1, 1}, 1, {3}},
          {{0, 1, 0}, 1, {1}},
          {{1, 0, 1}, 1, {3}},
          {{1, 0, 0}, 2, {}},
          {{0, 0, 0}, 1, {7}}}},
        {"up/down clamp with min 5 and max 2",
         37,
         stateful_up_down(0, 1, 1, 5, 2),
         {{{0, 0, 0}, 1, {2}},
          {{1, 0, 0}, 1, {3}},
          {{1, 0, 0}, 2, {}},
          {{1, 0, 0}, 5, {5}},
          {{0, 1, 0}, 10, {}},
          {{0, 0, 0}, 1, {2}}}},
        {"up/down clamp mode 2 does not clamp",
         37,
         stateful_up_down(0, 1, 2, 0, 1),
         {{{1, 0, 0}, 5, {}}, {{0, 0, 0}, 1, {5}}}},
    };
    // Blinker rows rely on the first on phase being one evaluation longer than later ones, 60
    // against 59. With an on time of one tick the output is on once and then stays off for the 300
    // evaluations checked. Turning the control off starts the sequence afresh, so the full 60 come
    // back.
    for (const stateful_case& test : cases)
    {
        stateful_run(test);
    }
}

// Checks the conversion that turns times in seconds into whole ticks. Casting a float outside the
// integer range, or NaN, is undefined in C++, so those inputs need defined results of their own.
TEST(MicroprocessorControlBlocks, TicksFromSecondsSaturate)
{
    struct seconds_case
    {
        float seconds;
        std::int32_t ticks;
    };
    // The fraction is cut off, not rounded: 0.183 s times 60 is about 10.98 and gives 10. Values
    // too large or too small stop at the integer limits, and NaN gives 0.
    const std::vector<seconds_case> cases = {
        {1.0f, 60},
        {0.183f, 10},
        {-0.5f, -30},
        {stateful_nan, 0},
        {1e30f, std::numeric_limits<std::int32_t>::max()},
        {-1e30f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const seconds_case& test : cases)
    {
        EXPECT_EQ(microprocessor_ticks_from_seconds_s32(test.seconds), test.ticks) << test.seconds;
    }
}

TEST(MicroprocessorTimerBlocks, ScriptedEdgeCases)
{
    // Inputs: enable, duration (and reset for RTO/RTF).
    const auto ticks = [](c_microprocessor_component_base& block)
    {
        // The four timers have separate classes, each with its own unit type, so the setup has to
        // find the actual class before it can set the unit.
        if (auto* ton = dynamic_cast<c_microprocessor_component_ton*>(&block))
        {
            ton->time_unit = c_microprocessor_component_ton::e_time_unit::ticks;
        }
        else if (auto* tof = dynamic_cast<c_microprocessor_component_tof*>(&block))
        {
            tof->time_unit = c_microprocessor_component_tof::e_time_unit::ticks;
        }
        else if (auto* rto = dynamic_cast<c_microprocessor_component_rto*>(&block))
        {
            rto->time_unit = c_microprocessor_component_rto::e_time_unit::ticks;
        }
        else
        {
            // Reference cast for the last candidate: a block that is none of the four timers
            // throws instead of silently running in its default unit.
            dynamic_cast<c_microprocessor_component_rtf&>(block).time_unit =
                c_microprocessor_component_rtf::e_time_unit::ticks;
        }
    };
    // In ticks, a duration of 60 completes in the 60th enabled evaluation. TON stays on once
    // complete even if the duration grows, whereas RTO compares again: 5 ticks done and a duration
    // raised to 8 give two more evaluations off and then on. RTO keeps its count while disabled,
    // so 30 + 30 enabled evaluations complete it. Its reset works after the output is set: the
    // resetting evaluation still shows 1, then 4 are off and the 5th is on.
    const std::vector<stateful_case> cases = {
        {"TON 60 ticks",
         49,
         ticks,
         {{{1, 60}, 59, {0}},
          {{1, 60}, 1, {1}},
          {{1, 60}, 5, {1}},
          {{0, 60}, 1, {0}},
          {{1, 60}, 59, {0}},
          {{1, 60}, 1, {1}}}},
        {"TON raised duration after completion stays on",
         49,
         ticks,
         {{{1, 10}, 10, {}}, {{1, 10}, 1, {1}}, {{1, 20}, 30, {1}}, {{0, 20}, 1, {0}}}},
        {"TOF 59 on, off from the 60th",
         50,
         ticks,
         {{{1, 60}, 59, {1}}, {{1, 60}, 5, {0}}, {{0, 60}, 1, {0}}, {{1, 60}, 1, {1}}}},
        {"RTO 30 + 30 across a disable",
         51,
         ticks,
         {{{1, 60, 0}, 30, {0}},
          {{0, 60, 0}, 10, {0}},
          {{1, 60, 0}, 29, {0}},
          {{1, 60, 0}, 1, {1}},
          {{0, 60, 0}, 1, {0}},
          {{1, 60, 0}, 1, {1}}}},
        {"RTO reset acts after the output",
         51,
         ticks,
         {{{1, 5, 0}, 5, {}}, {{1, 5, 1}, 1, {1}}, {{1, 5, 0}, 4, {0}}, {{1, 5, 0}, 1, {1}}}},
        {"RTO raised duration", 51, ticks, {{{1, 5, 0}, 5, {}}, {{1, 8, 0}, 2, {0}}, {{1, 8, 0}, 1, {1}}}},
        {"RTF mirrors RTO",
         52,
         ticks,
         {{{1, 60, 0}, 30, {1}},
          {{0, 60, 0}, 10, {0}},
          {{1, 60, 0}, 29, {1}},
          {{1, 60, 0}, 3, {0}},
          {{1, 60, 1}, 1, {0}},
          {{1, 60, 0}, 1, {1}}}},
        {"TON 1 s completes in the 61st", 49, {}, {{{1, 1.0f}, 60, {0}}, {{1, 1.0f}, 1, {1}}}},
        {"TOF 1 s goes off in the 61st", 50, {}, {{{1, 1.0f}, 60, {1}}, {{1, 1.0f}, 1, {0}}}},
        {"TON 0.5 s completes in the 30th", 49, {}, {{{1, 0.5f}, 29, {0}}, {{1, 0.5f}, 1, {1}}}},
        {"TON duration 0 completes at once", 49, {}, {{{1, 0.0f}, 1, {1}}}},
        {"TON duration -3 completes at once", 49, ticks, {{{1, -3.0f}, 1, {1}}}},
        {"TON NaN never completes", 49, ticks, {{{1, stateful_nan}, 500, {0}}}},
        {"TOF NaN stays on", 50, ticks, {{{1, stateful_nan}, 500, {1}}}},
        {"RTO NaN never completes", 51, ticks, {{{1, stateful_nan, 0}, 100, {0}}}},
    };
    // Rows without a setup run in seconds, where the summed time decides the evaluation: 1 s takes
    // 61 evaluations, not 60, yet 0.5 s takes 30. Changing how time is added up can shift these
    // counts. No comparison with a NaN duration succeeds, so TON and RTO stay off and TOF stays
    // on.
    for (const stateful_case& test : cases)
    {
        stateful_run(test);
    }
}

TEST(MicroprocessorTimerBlocks, UnitOutsideItsRangeCountsTicks)
{
    c_microprocessor_component_ton ton;
    // A value outside the known units, as a damaged or newer setting could hold. The duration of 3
    // keeps the timer from completing, so `elapsed` shows the plain step of one tick.
    ton.time_unit = static_cast<c_microprocessor_component_ton::e_time_unit>(5);
    ton.in_enable.value = true;
    ton.in_duration.value = 3.0f;
    microprocessor_tick_args args;
    ton.evaluate(args);
    EXPECT_EQ(ton.elapsed, 1.0f);
}

TEST(MicroprocessorPidBlocks, ScriptedEdgeCases)
{
    // Builds the setup for the controller that holds its gains as properties. The advanced
    // controller, type 39, gets its gains through input pins instead and so needs no setup.
    const auto gains = [](float p, float i, float d)
    {
        return stateful_with<c_microprocessor_component_pid_controller>(
            [=](c_microprocessor_component_pid_controller& pid)
            {
                pid.kp.construct_from_value(p);
                pid.ki.construct_from_value(i);
                pid.kd.construct_from_value(d);
            });
    };
    // With setpoint 10 and process value 4 the error is 6. Gains 1, 0.5 and 2 give 6 + 0.5 * 6 + 0
    // = 9 first, as there is no earlier error for the derivative, then 6 + 0.5 * 12 + 0 = 12. An
    // inactive evaluation outputs 0 and clears the state, so the next one gives 9 again; it is
    // also what removes a NaN from the sum.
    const std::vector<stateful_case> cases = {
        {"9 then 12", 23, gains(1, 0.5f, 2), {{{10, 4, 1}, 1, {9}}, {{10, 4, 1}, 1, {12}}}},
        {"setpoint step shows in the derivative",
         23,
         gains(0, 0, 1),
         {{{10, 4, 1}, 1, {0}}, {{12, 4, 1}, 1, {2}}, {{12, 4, 1}, 1, {0}}}},
        {"one inactive tick resets",
         23,
         gains(1, 0.5f, 2),
         {{{10, 4, 1}, 2, {}}, {{10, 4, 0}, 1, {0}}, {{10, 4, 1}, 1, {9}}}},
        {"zero gains give 0", 23, {}, {{{10, 4, 1}, 5, {0}}}},
        {"NaN stays in the sum until inactive",
         23,
         gains(1, 1, 0),
         {{{stateful_nan, 4, 1}, 1, {stateful_nan}},
          {{10, 4, 1}, 3, {stateful_nan}},
          {{10, 4, 0}, 1, {0}},
          {{10, 4, 1}, 1, {12}}}},
        {"advanced 9 then 12",
         39,
         {},
         {{{10, 4, 1, 0.5f, 2, 1}, 1, {9}},
          {{10, 4, 1, 0.5f, 2, 1}, 1, {12}},
          {{10, 4, 1, 0.5f, 2, 0}, 1, {0}}}},
    };
    for (const stateful_case& test : cases)
    {
        stateful_run(test);
    }

    // Uses a block directly because the script can read only output pins, not the internal state.
    c_microprocessor_component_pid_controller pid;
    pid.in_setpoint.value = 10.0f;
    pid.in_process.value = 4.0f;
    pid.in_active.value = true;
    microprocessor_tick_args args;
    for (int i = 0; i < 3; ++i)
    {
        pid.evaluate(args);
    }
    // With the default gains the output stays 0, but the state still advances: three evaluations
    // with error 6 sum to 18.
    EXPECT_EQ(pid.out.value, 0.0f);
    EXPECT_EQ(pid.state.error_sum, 18.0f);
    EXPECT_EQ(pid.state.previous_error, 6.0f);
    EXPECT_TRUE(pid.state.previous_error_set);
}

TEST(MicroprocessorRoutingBlocks, JunctionAndNumericalSwitchbox)
{
    c_microprocessor_component_numerical_junction junction;
    microprocessor_tick_args args;
    junction.in_value.value = 7.5f;
    junction.in_switch.value = true;
    junction.evaluate(args);
    EXPECT_EQ(junction.out_on.value, 7.5f);
    EXPECT_EQ(junction.out_off.value, 0.0f);
    // Equality alone would accept -0, so the sign is checked as well: the output that is not
    // selected must be positive zero.
    EXPECT_FALSE(std::signbit(junction.out_off.value));
    // A negative value is the telling case, because multiplying it by 0 would give -0 on the
    // unselected output.
    junction.in_value.value = -7.5f;
    junction.in_switch.value = false;
    junction.evaluate(args);
    // This output held 7.5 after the first evaluation, so it must be written to 0 and not merely
    // left alone.
    EXPECT_EQ(junction.out_on.value, 0.0f);
    EXPECT_FALSE(std::signbit(junction.out_on.value));
    EXPECT_EQ(junction.out_off.value, -7.5f);

    c_microprocessor_component_numerical_switchbox box;
    box.in_on.value = 1.0f;
    box.in_off.value = 2.0f;
    box.in_switch.value = true;
    box.evaluate(args);
    EXPECT_EQ(box.out.value, 1.0f);
    box.in_switch.value = false;
    box.evaluate(args);
    EXPECT_EQ(box.out.value, 2.0f);
}

TEST(MicroprocessorRoutingBlocks, CompositeSwitchboxCopiesEveryChannel)
{
    c_microprocessor_component_composite_switchbox box;
    // The two patterns are exact complements, so each bit taken from the wrong input shows up in
    // the comparison.
    box.in_on.value.bools = 0xA5A5F00Fu;
    box.in_off.value.bools = 0x5A5A0FF0u;
    for (std::uint32_t k = 0; k < c_vehicle_logic_data_composite::channel_count; ++k)
    {
        // Each channel gets its own value and the two inputs never agree: channel 3 holds 3.5 on
        // one side and -103 on the other. Mixed-up channels and mixed-up inputs both fail.
        box.in_on.value.channels.at(k) = static_cast<float>(k) + 0.5f;
        box.in_off.value.channels.at(k) = -static_cast<float>(k) - 100.0f;
    }
    microprocessor_tick_args args;
    // Switching back to the first input shows that nothing from the second one remains in the
    // output.
    for (const bool on : {true, false, true})
    {
        box.in_switch.value = on;
        box.evaluate(args);
        const c_vehicle_logic_data_composite& want = on ? box.in_on.value : box.in_off.value;
        EXPECT_EQ(box.out.value.bools, want.bools);
        EXPECT_EQ(box.out.value.channels, want.channels);
    }
}

TEST(MicroprocessorRoutingBlocks, VideoAndAudioSwitchboxesCopyTheSelectedInput)
{
    microprocessor_tick_args args;
    c_microprocessor_component_video_switchbox video;
    video.in_on.value.count = 3;
    video.in_on.value.layers.at(2).script_key = 99;
    video.in_off.value.count = 7;
    video.in_switch.value = true;
    video.evaluate(args);
    EXPECT_EQ(video.out.value.count, 3u);
    EXPECT_EQ(video.out.value.layers.at(2).script_key, 99);
    video.in_switch.value = false;
    video.evaluate(args);
    EXPECT_EQ(video.out.value.count, 7u);
    // The second input never had this layer set, so the 99 copied before must be overwritten.
    EXPECT_EQ(video.out.value.layers.at(2).script_key, 0);

    // Different sample counts: the output follows the selected input's count and samples.
    vx_owned_ptr<c_microprocessor_component_base> made = microprocessor_component_create(59);
    // Made through the factory, so the cast also confirms that type 59 creates the audio
    // switchbox.
    auto& audio = dynamic_cast<c_microprocessor_component_audio_switchbox&>(*made);
    audio.in_on.value.resize(4);
    audio.in_off.value.resize(7);
    for (std::uint32_t i = 0; i < 7; ++i)
    {
        // The first input holds only 4 samples, so writing further would run past its end.
        if (i < 4)
        {
            audio.in_on.value.samples()[i] = static_cast<float>(i) + 1.0f;
        }
        audio.in_off.value.samples()[i] = -static_cast<float>(i);
    }
    audio.in_on.value.word = 11;
    audio.in_off.value.word = 22;
    // The sample count goes 4, 7, 7, 4, which covers growing, staying the same and shrinking.
    for (const bool on : {true, false, false, true})
    {
        audio.in_switch.value = on;
        audio.evaluate(args);
        const c_vehicle_logic_data_audio& want = on ? audio.in_on.value : audio.in_off.value;
        // Fatal on purpose: with a wrong count the sample loop below could read past the end of
        // the output.
        ASSERT_EQ(audio.out.value.sample_count(), want.sample_count());
        EXPECT_EQ(audio.out.value.word, want.word);
        for (std::uint32_t i = 0; i < want.sample_count(); ++i)
        {
            EXPECT_EQ(audio.out.value.samples()[i], want.samples()[i]);
        }
    }
    // The same count keeps the output's samples where they are.
    const float* samples = audio.out.value.samples();
    // The switch is still on from the last pass and the output already holds 4 samples, so this
    // evaluation needs no resize. The unchanged address and the new 42 together show that the
    // samples were copied into the existing storage.
    audio.in_on.value.samples()[0] = 42.0f;
    audio.evaluate(args);
    EXPECT_EQ(audio.out.value.samples(), samples);
    EXPECT_EQ(audio.out.value.samples()[0], 42.0f);
}

} // namespace
