/*
 * Exercises the logic gate vehicle component through GoogleTest. Helpers build a definition with
 * chosen nodes, bind a block to it and carry its state through an archive in XML or binary form. A
 * typical test writes input port values, calls step() once per tick and compares the output ports;
 * record tests save one block and load the bytes into a second one. Settings that are prepared at
 * binding, such as an expression or a value range, need another bind_ports() call after they
 * change. Every test builds its own blocks, so no state passes from one test to the next.
 */
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Record helpers use both bits unless told otherwise; the configuration test at the end passes 1u
// alone and still gets the property text back.
constexpr std::uint32_t logic_record_flags = 1u | 4u;
constexpr float logic_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float logic_inf = std::numeric_limits<float>::infinity();

// Which nodes a test block's definition declares.
struct logic_nodes
{
    // The order of these fields matters, because tests fill them by position: {0, 3, 0, 1}
    // declares no on/off inputs, three number inputs, no on/off outputs and one number output. The
    // name tables in logic_definition allow at most two on/off inputs here.
    std::uint32_t bool_inputs = 2;
    // At most three, one for each of the names X, Y and Z.
    std::uint32_t number_inputs = 3;
    std::uint32_t bool_outputs = 2;
    std::uint32_t number_outputs = 4;
    bool electric = false;
    bool audio_in = false;
    bool audio_out = false;
};

// Builds the definition in a fixed node order: on/off inputs, number inputs, on/off outputs,
// number outputs, then the optional electric and audio nodes. All nodes sit on the same voxel, so
// they differ only in mode, type and label.
c_component_definition logic_definition(std::int32_t sub_type, const logic_nodes& nodes, std::uint32_t flags)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(16, flags);
    builder.file_name("logic_test");
    // The loops below index these tables directly with the requested counts, so a larger count in
    // logic_nodes needs more names here first; otherwise the loop reads past the end of the array.
    static const char* const bool_in[] = {"Input A", "Input B"};
    static const char* const number_in[] = {"X", "Y", "Z"};
    for (std::uint32_t i = 0; i < nodes.bool_inputs; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::on_off, 0, bool_in[i]);
    for (std::uint32_t i = 0; i < nodes.number_inputs; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::number, 0, number_in[i]);
    for (std::uint32_t i = 0; i < nodes.bool_outputs; ++i)
        builder.logic_node({0, 0, 0}, m::output, t::on_off, 0, "Out");
    for (std::uint32_t i = 0; i < nodes.number_outputs; ++i)
        builder.logic_node({0, 0, 0}, m::output, t::number, 0, "Value");
    if (nodes.electric)
        builder.logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
    if (nodes.audio_in)
        builder.logic_node({0, 0, 0}, m::input, t::audio, 0, "Audio In");
    if (nodes.audio_out)
        builder.logic_node({0, 0, 0}, m::output, t::audio, 0, "Audio Out");
    c_component_definition definition = builder.take();
    // The sub-type is set on the finished definition and is not range checked here, which lets a
    // test pass numbers such as -1 or 1000 and see how the block treats them.
    definition.logic_gate_type = sub_type;
    return definition;
}

// A block of the sub-type, placed at the voxel, bound and registered.
struct logic_block
{
    // Leaves the block ready for step(). The position goes in first because tests read tick_phase,
    // which depends on the voxel, straight after construction. Ports are bound only once the
    // definition is known, since the definition decides which of them get a node.
    explicit logic_block(std::int32_t sub_type, const logic_nodes& nodes = {}, std::uint32_t flags = 0,
                         const vx_vec3i& at = {1, 2, 3})
        : definition(logic_definition(sub_type, nodes, flags))
    {
        block.voxel_position = at;
        block.set_definition(&definition);
        block.bind_ports();
        block.register_ports();
    }
    // Declared before the block, so it is constructed first and destroyed last. The block is given
    // its address, and the definition has to live as long as the block does.
    c_component_definition definition;
    c_scene_vehicle_component_logic_gate block;
};

// Saves the block as a child element "c" of the archive root and returns the bytes. The lambda
// runs the same serialise() that loading uses; only the archive's direction differs.
vx_array<std::uint8_t> logic_record_write(e_archive_mode mode, c_scene_vehicle_component_logic_gate& block,
                                          std::uint32_t flags = logic_record_flags)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { block.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    // A non-fatal check, because GoogleTest's ASSERT macros can only be used in functions that
    // return void. On failure the caller still gets the array as it stands.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Loads a record into an existing block, so fields the record does not supply can show their
// earlier values. Returns false when the archive was read past its end, which the cut-record test
// relies on; a failure to load the input is reported here as a test failure instead.
bool logic_record_read(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                       c_scene_vehicle_component_logic_gate& block, std::uint32_t flags = logic_record_flags)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { block.serialise(flags, archive, element); });
    return !archive.overrun();
}

// ---- common frame ---------------------------------------------------------------------------

// The on/off pattern of an AND block with both inputs on over `ticks` ticks.
std::string logic_on_pattern(c_scene_vehicle_component_logic_gate& block, std::uint32_t ticks)
{
    // Each character is taken after its step, so the first one shows the output of the first tick
    // and not the state before it. The inputs are set by the caller and stay as they are
    // throughout.
    std::string pattern;
    for (std::uint32_t i = 0; i < ticks; ++i)
    {
        block.step();
        pattern.push_back(block.output_bool.value ? '1' : '0');
    }
    return pattern;
}

// A block with damage 1 still runs its rule but shows the result only part of the time. In these
// rows the on time is the phase plus 5: phase 4 gives 9 ticks on, phase 22 gives 27. The off time
// is listed separately because it does not grow along with the phase.
TEST(LogicGateComponent, DamagedBlocksFlickerByPhase)
{
    struct flicker_case
    {
        vx_vec3i voxel;
        std::uint32_t phase;
        std::uint32_t on_ticks;
        std::uint32_t off_ticks;
    };
    // (-5000, 0, 0) wraps below zero: in unsigned arithmetic its phase is 0, not 14.
    const flicker_case cases[] = {
        {{0, 0, 0}, 4, 9, 26},    {{8, 0, 0}, 0, 5, 6},     {{1, 0, 0}, 11, 16, 11},
        {{2, 0, -2}, 22, 27, 16}, {{-5000, 0, 0}, 0, 5, 6},
    };
    for (const flicker_case& c : cases)
    {
        logic_block and_gate(0, {}, 0, c.voxel);
        // Fatal, because the expected on and off times below make sense only for this phase.
        ASSERT_EQ(and_gate.block.tick_phase, c.phase);
        and_gate.block.damage = 1;
        and_gate.block.input_bool_1.value = true;
        and_gate.block.input_bool_2.value = true;
        const std::string cycle = std::string(c.on_ticks, '1') + std::string(c.off_ticks, '0');
        // Two full cycles are compared, 70 ticks for phase 4, so the test covers the wrap back to
        // on as well as the first change to off. The pattern has to begin with the on part.
        EXPECT_EQ(logic_on_pattern(and_gate.block, 2 * (c.on_ticks + c.off_ticks)), cycle + cycle)
            << "phase " << c.phase;
    }
}

// Damage 2 forces the on/off and number outputs to off and 0 whatever they held, while the
// composite output keeps its last content.
TEST(LogicGateComponent, DestroyedBlocksStayOffButKeepCompositeOutput)
{
    logic_block pid(29);
    pid.block.damage = 2;
    // The controller is enabled and has a non-zero input, so if its rule ran, pid_controller_error
    // would move away from 0. That field therefore tells a skipped rule from outputs that were
    // merely cleared afterwards.
    pid.block.input_bool_1.value = true;
    pid.block.input_float_2.value = 5.0f;
    pid.block.output_bool.value = true;
    pid.block.output_bool_2.value = true;
    for (c_vehicle_logic_slot_output_f32* out : {&pid.block.output_float_1, &pid.block.output_float_2,
                                                 &pid.block.output_float_3, &pid.block.output_float_4})
        out->value = 3.0f;
    pid.block.output_composite.value.set_bool(1, true);
    pid.block.output_composite.value.channels[4] = 2.5f;
    for (int i = 0; i < 10; ++i)
        pid.block.step();
    EXPECT_FALSE(pid.block.output_bool.value);
    EXPECT_FALSE(pid.block.output_bool_2.value);
    EXPECT_EQ(pid.block.output_float_1.value, 0.0f);
    EXPECT_EQ(pid.block.output_float_2.value, 0.0f);
    EXPECT_EQ(pid.block.output_float_3.value, 0.0f);
    EXPECT_EQ(pid.block.output_float_4.value, 0.0f);
    EXPECT_EQ(pid.block.pid_controller_error, 0.0f) << "the rule does not run";
    EXPECT_TRUE(pid.block.output_composite.value.get_bool(1));
    EXPECT_EQ(pid.block.output_composite.value.channels[4], 2.5f);
}

TEST(LogicGateComponent, AgeStopsAtItsLimit)
{
    logic_block gate(0);
    // Starts two ticks below the limit. The first two steps reach it and the other three must
    // leave the counter there, neither passing the limit nor wrapping.
    gate.block.age_ticks = c_scene_vehicle_component_logic_gate::age_limit - 2;
    for (int i = 0; i < 5; ++i)
        gate.block.step();
    EXPECT_EQ(gate.block.age_ticks, c_scene_vehicle_component_logic_gate::age_limit);
}

// ---- logic rules ----------------------------------------------------------------------------

struct logic_inputs
{
    // Rows in the rule table fill these by position as B1, B2, N1, N2, N3, and whatever a row
    // leaves out is off or 0. So {true} switches on B1 alone, and {false, false, 4.0f} sets only
    // N1.
    bool b1 = false;
    bool b2 = false;
    float n1 = 0.0f;
    float n2 = 0.0f;
    float n3 = 0.0f;
};

struct logic_expect
{
    // Also filled by position. When a case does not check one of the two values, its entry is only
    // a placeholder.
    bool q = false;
    float o1 = 0.0f;
};

// Runs one tick per entry and compares Q and O1 after each.
void logic_run_sequence(c_scene_vehicle_component_logic_gate& block, const std::vector<logic_inputs>& inputs,
                        const std::vector<logic_expect>& expected, const char* name, bool check_q,
                        bool check_o1)
{
    // A fatal failure here leaves only this helper, which is why it returns void; the caller then
    // goes on to its next case.
    ASSERT_EQ(inputs.size(), expected.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        // All five inputs are written on every tick, so an entry never inherits a value from the
        // one before. Only the state inside the block carries over, and that is what these
        // sequences test.
        block.input_bool_1.value = inputs[i].b1;
        block.input_bool_2.value = inputs[i].b2;
        block.input_float_1.value = inputs[i].n1;
        block.input_float_2.value = inputs[i].n2;
        block.input_float_3.value = inputs[i].n3;
        block.step();
        if (check_q)
        {
            EXPECT_EQ(block.output_bool.value, expected[i].q) << name << " tick " << i;
        }
        if (check_o1)
        {
            // Number results are compared with a tolerance because some are running sums of values
            // such as 0.3, which have no exact float form.
            EXPECT_NEAR(block.output_float_1.value, expected[i].o1, 1e-5f) << name << " tick " << i;
        }
    }
}

// Runs each rule as a short tick sequence on a fresh block. The sequences matter for rules with
// memory, where the result depends on earlier ticks and not just on the current inputs.
TEST(LogicGateComponent, LogicRules)
{
    struct rule_case
    {
        const char* name;
        std::int32_t sub_type;
        // Called after the block has been bound. That is enough for durations, gains, exponents
        // and function choices, which the rules here pick up without another bind_ports() call.
        std::function<void(c_scene_vehicle_component_logic_gate&)> setup;
        std::vector<logic_inputs> inputs;
        std::vector<logic_expect> expected;
        bool check_q;
        bool check_o1;
    };
    const auto none = [](c_scene_vehicle_component_logic_gate&) {};
    const auto repeat = [](logic_inputs in, std::size_t n) { return std::vector<logic_inputs>(n, in); };
    // The blinker's default duration of 0.183 s is 10.98 ticks at 60 ticks a second, and the
    // pattern counts only the 10 whole ones: ticks 0 to 9 on, 10 to 19 off, then the same again.
    std::vector<logic_expect> blink;
    for (int i = 0; i < 40; ++i)
        blink.push_back({i % 20 < 10, 0.0f});
    // Some rows trace an edge. Ping-pong adds 0.3 a tick, so the fourth tick would give 1.2, stops
    // at 1.0 and turns back to 0.7. The 0.05 s delay is 3 ticks: the output turns on at the fourth
    // tick, and a single off tick does not drop it. With delay 0 the output never turns on. In the
    // memory register, reset wins over set and gives -7. Asin works in turns, so asin of 1 is
    // 0.25. Both overflow inputs give 0, as 3 to the power 100 is also beyond float.
    const std::vector<rule_case> cases = {
        {"divide by 0", 37, none, {{false, false, 4.0f, 0.0f}}, {{true, 0.0f}}, true, true},
        {"divide by 1e-7", 37, none, {{false, false, 4.0f, 1e-7f}}, {{true, 0.0f}}, true, true},
        {"divide", 37, none, {{false, false, 3.0f, 2.0f}}, {{false, 1.5f}}, true, true},
        {"blinker of 0.183 s", 11, none, repeat({true}, 40), blink, true, false},
        {"delay of 0", 12, [](c_scene_vehicle_component_logic_gate& b) { b.timer_scalar_1 = 0.0f; },
         repeat({true}, 30), std::vector<logic_expect>(30, {false, 0.0f}), true, false},
        {"delay of 3 ticks",
         12,
         [](c_scene_vehicle_component_logic_gate& b) { b.timer_scalar_1 = 0.05f; },
         {{true}, {true}, {true}, {true}, {false}, {true}, {true}, {true}, {true}},
         {{false}, {false}, {false}, {true}, {true}, {true}, {true}, {true}, {true}},
         true,
         false},
        {"capacitor with charge time 0",
         36,
         [](c_scene_vehicle_component_logic_gate& b) { b.timer_scalar_1 = 0.0f; },
         {{false}, {true}, {true}},
         {{false}, {true}, {true}},
         true,
         false},
        {"capacitor charge 2, discharge 1 ticks",
         36,
         [](c_scene_vehicle_component_logic_gate& b)
         {
             // The extra 1e-4 s keeps duration times 60 just above the whole numbers 2 and 1, so
             // float rounding cannot take a tick away. The output then turns on at the third
             // charged tick and off at the second discharged one.
             b.timer_scalar_1 = 2.0f / 60.0f + 1e-4f;
             b.timer_scalar_2 = 1.0f / 60.0f + 1e-4f;
         },
         {{true}, {true}, {true}, {false}, {false}, {false}},
         {{false}, {false}, {true}, {true}, {false}, {false}},
         true,
         false},
        {"memory register set and reset",
         32,
         [](c_scene_vehicle_component_logic_gate& b)
         { b.property_output_float_val.construct_from_value(-7.0f); },
         {{true, false, 4.0f}, {false, false, 9.0f}, {true, true, 5.0f}},
         {{false, 4.0f}, {false, 4.0f}, {false, -7.0f}},
         false,
         true},
        {"ping-pong 0.3",
         28,
         none,
         repeat({false, false, 0.3f}, 6),
         {{false, 0.3f}, {false, 0.6f}, {false, 0.9f}, {false, 1.0f}, {false, 0.7f}, {false, 0.4f}},
         false,
         true},
        {"up/down by s of the range per second",
         4,
         none,
         repeat({true, false, 0.0f}, 3),
         {{false, 2.0f / 300.0f}, {false, 4.0f / 300.0f}, {false, 6.0f / 300.0f}},
         false,
         true},
        {"up/down with N1 = 1 and B2 stands",
         4,
         none,
         repeat({false, true, 1.0f}, 3),
         {{false, 0.0f}, {false, 0.0f}, {false, 0.0f}},
         false,
         true},
        {"up/down with a NaN input stands",
         4,
         none,
         {{true}, {false, false, logic_nan}, {true}},
         {{false, 2.0f / 300.0f}, {false, 2.0f / 300.0f}, {false, 4.0f / 300.0f}},
         false,
         true},
        {"SR latch with both held",
         34,
         none,
         repeat({true, true}, 3),
         {{false}, {false}, {false}},
         true,
         false},
        {"SR latch set then release",
         34,
         none,
         {{true}, {false}, {false, true}},
         {{true}, {true}, {false}},
         true,
         false},
        {"JK flip-flop toggles once when both held",
         35,
         none,
         repeat({true, true}, 4),
         {{true}, {true}, {true}, {true}},
         true,
         false},
        {"asin of 1.5",
         43,
         [](c_scene_vehicle_component_logic_gate& b) { b.func_type = 3; },
         {{false, false, 1.5f}, {false, false, 1.0f}},
         {{false, 0.0f}, {false, 0.25f}},
         false,
         true},
        {"exponent overflow",
         44,
         [](c_scene_vehicle_component_logic_gate& b) { b.exp.construct_from_value(100.0f); },
         {{false, false, 1e10f}, {false, false, 3.0f}},
         {{false, 0.0f}, {false, std::pow(3.0f, 100.0f) > 1e38f ? 0.0f : std::pow(3.0f, 100.0f)}},
         false,
         true},
        {"exponent of a negative base below 1",
         44,
         [](c_scene_vehicle_component_logic_gate& b) { b.exp.construct_from_value(0.5f); },
         {{false, false, -4.0f}, {false, false, 4.0f}},
         {{false, 0.0f}, {false, 2.0f}},
         false,
         true},
        {"modulo by almost 0",
         26,
         none,
         {{false, false, 5.0f, 1e-7f}, {false, false, -5.0f, 3.0f}},
         {{false, 0.0f}, {false, -2.0f}},
         false,
         true},
        {"NaN comparisons are false",
         33,
         none,
         {{false, false, logic_nan, 1.0f}, {false, false, 2.0f, 1.0f}},
         {{false}, {true}},
         true,
         false},
        {"push to toggle",
         9,
         none,
         {{true}, {true}, {false}, {true}},
         {{true}, {true}, {true}, {false}},
         true,
         false},
        {"counter adds every tick",
         27,
         none,
         repeat({false, false, 0.5f}, 3),
         {{false, 0.5f}, {false, 1.0f}, {false, 1.5f}},
         false,
         true},
    };
    for (const rule_case& c : cases)
    {
        // A new block for each row, because latches, counters and timers would otherwise start
        // from what the previous rule left behind.
        logic_block logic(c.sub_type);
        c.setup(logic.block);
        logic_run_sequence(logic.block, c.inputs, c.expected, c.name, c.check_q, c.check_o1);
    }
}

// The input is in turns, so 0.25 is where the tangent has its pole. A floating-point angle only
// comes close to that point, which makes the result very large but finite. Its sign depends on the
// side the rounding falls on, hence the absolute value.
TEST(LogicGateComponent, TangentOfAQuarterTurnIsFinite)
{
    logic_block trig(43);
    trig.block.func_type = 2;
    trig.block.input_float_1.value = 0.25f;
    trig.block.step();
    EXPECT_TRUE(std::isfinite(trig.block.output_float_1.value));
    EXPECT_GT(std::fabs(trig.block.output_float_1.value), 1e6f);
}

TEST(LogicGateComponent, PidClearsWhileDisabledAndBoundsItsIntegral)
{
    logic_block pid(29);
    auto& b = pid.block;
    b.pid_controller_kp.construct_from_value(2.0f);
    b.pid_controller_ki.construct_from_value(0.5f);
    b.pid_controller_kd.construct_from_value(10.0f);
    // Left-over error and previous error are put in by hand, so the disabled tick has something to
    // clear. Without that, enabling the controller would start from a stale integral.
    b.pid_controller_error = 3.0f;
    b.pid_controller_prev_error = 4.0f;
    b.input_float_2.value = 1.0f;
    b.step();
    EXPECT_EQ(b.output_float_1.value, 0.0f);
    EXPECT_EQ(b.pid_controller_error, 0.0f);
    EXPECT_EQ(b.pid_controller_prev_error, 0.0f);

    // The derivative gain is 10, so if the step from 0 to 1 counted as a change of error, the
    // result would be 12.5. The expected 2.5 shows that the first enabled tick leaves the
    // derivative out.
    b.input_bool_1.value = true;
    b.step();
    // First enabled tick: I = 1, no derivative term.
    EXPECT_FLOAT_EQ(b.output_float_1.value, 1.0f * 0.5f + 1.0f * 2.0f);
    // The integral becomes 1 + 3 = 4, so the three terms are 2 + 6 + 20 and the output is 28.
    b.input_float_2.value = 3.0f;
    b.step();
    // I = 4, derivative 3 - 1.
    EXPECT_FLOAT_EQ(b.output_float_1.value, 4.0f * 0.5f + 3.0f * 2.0f + 2.0f * 10.0f);

    // With a ki of 0.5 and a limit of 1, the stored integral has to settle at 2. Without the
    // limit, 20 ticks of error 3 would carry it from 4 to 64.
    b.pid_controller_max_error.construct_from_value(1.0f);
    for (int i = 0; i < 20; ++i)
        b.step();
    EXPECT_FLOAT_EQ(b.pid_controller_error * 0.5f, 1.0f) << "the limit bounds I x ki";

    // An infinite input must not get into the stored terms: infinity minus infinity is NaN, and a
    // NaN kept in the integral would spoil every later tick. The output for this tick is 0.
    b.input_float_2.value = logic_inf;
    b.step();
    EXPECT_TRUE(std::isfinite(b.pid_controller_error));
    EXPECT_TRUE(std::isfinite(b.pid_controller_prev_error));
    EXPECT_EQ(b.output_float_1.value, 0.0f);
}

// The function block keeps its last result in output_float_val and runs the expression again only
// when an input differs from the previous tick.
TEST(LogicGateComponent, FunctionBlockEvaluatesOnChangeOnly)
{
    logic_block function(45, {0, 3, 0, 1});
    function.block.property_text = vx_string("x*2+1");
    // The constructor bound the block while its text was not yet set, so it has to be bound again
    // for the new expression to be parsed. expression_valid reports the outcome.
    function.block.bind_ports();
    ASSERT_TRUE(function.block.expression_valid);
    function.block.input_float_1.value = 3.0f;
    function.block.step();
    EXPECT_EQ(function.block.output_float_1.value, 7.0f);

    // Unchanged inputs do not evaluate: a held value put in by hand stays out.
    function.block.output_float_val = 42.0f;
    // If the expression had been skipped but the held value copied out, the port would show 42. It
    // stays at 7, so with unchanged inputs neither happens.
    function.block.step();
    EXPECT_EQ(function.block.output_float_1.value, 7.0f);
    // The expression does not use y, yet changing it still causes an evaluation. The result is
    // again 3 * 2 + 1 = 7, and this time it also replaces the 42 in the held value.
    function.block.input_float_2.value = 1.0f;
    function.block.step();
    EXPECT_EQ(function.block.output_float_1.value, 7.0f);
    EXPECT_EQ(function.block.output_float_val, 7.0f);

    logic_block broken(45, {0, 3, 0, 1});
    // The bracket is never closed, so parsing fails. The block then goes on showing its held value
    // of 5 whatever the inputs do, a NaN among them.
    broken.block.property_text = vx_string("x*(2+");
    broken.block.output_float_val = 5.0f;
    broken.block.bind_ports();
    EXPECT_FALSE(broken.block.expression_valid);
    for (float x : {1.0f, 2.0f, logic_nan, 4.0f})
    {
        broken.block.input_float_1.value = x;
        broken.block.step();
        EXPECT_EQ(broken.block.output_float_1.value, 5.0f);
    }
}

// Only X is declared, so y and z count as 0 in the expression even though their ports hold
// numbers. The result is 1, where reading the ports would give 111.
TEST(LogicGateComponent, FunctionBlockIgnoresUndeclaredInputs)
{
    logic_block function(45, {0, 1, 0, 1});
    function.block.property_text = vx_string("x+y+z");
    function.block.bind_ports();
    function.block.input_float_1.value = 1.0f;
    function.block.input_float_2.value = 10.0f;
    function.block.input_float_3.value = 100.0f;
    function.block.step();
    EXPECT_EQ(function.block.output_float_1.value, 1.0f);
}

// ---- binding --------------------------------------------------------------------------------

TEST(LogicGateComponent, SubTypeOutsideTheTableIsAnAndGate)
{
    // 0 is the AND gate itself and serves as the baseline; the other three numbers fall outside
    // the table and have to behave just like it.
    for (std::int32_t number : {0, 62, -1, 1000})
    {
        logic_block gate(number);
        EXPECT_EQ(gate.block.sub_type(), 0) << number;
        gate.block.input_bool_1.value = true;
        gate.block.step();
        // One input on must not be enough. Together with the second step this tells AND from OR,
        // which would already be on here.
        EXPECT_FALSE(gate.block.output_bool.value) << number;
        gate.block.input_bool_2.value = true;
        gate.block.step();
        EXPECT_TRUE(gate.block.output_bool.value) << number;
    }
}

// Binding puts a reversed minimum and maximum in order before the values are used, so every later
// step can count on min <= max.
TEST(LogicGateComponent, ReversedRangesAreRepairedAtBinding)
{
    logic_block up_down(4);
    up_down.block.min_lever_value.construct_from_value(5.0f);
    up_down.block.max_lever_value.construct_from_value(-5.0f);
    // 9 lies outside the repaired range of -5 to 5, so the start value is brought down to 5. The
    // text shown to the user has to change with it, and the block starts out with 5 in both the
    // held value and the port.
    up_down.block.starting_lever_value.construct_from_value(9.0f);
    up_down.block.bind_ports();
    EXPECT_EQ(up_down.block.min_lever_value.value, -5.0f);
    EXPECT_EQ(up_down.block.max_lever_value.value, 5.0f);
    EXPECT_EQ(std::string(up_down.block.starting_lever_value.text.c_str()), "5");
    EXPECT_EQ(up_down.block.output_float_val, 5.0f);
    EXPECT_EQ(up_down.block.output_float_1.value, 5.0f);

    for (std::int32_t kind : {13, 16})
    {
        logic_block block(kind);
        block.block.min_threshold.construct_from_value(3.0f);
        block.block.max_threshold.construct_from_value(1.0f);
        // 2 lies between 1 and 3 once the thresholds are in order, but no number could satisfy 3
        // <= x <= 1. Sub-type 13 reports the match on its on/off output, while 16 passes the
        // number through.
        block.block.input_float_1_val = 2.0f;
        block.block.bind_ports();
        EXPECT_EQ(block.block.min_threshold.value, 1.0f) << kind;
        EXPECT_EQ(block.block.max_threshold.value, 3.0f) << kind;
        EXPECT_TRUE(kind == 16 || block.block.output_bool.value) << kind;
        EXPECT_EQ(block.block.output_float_1.value, kind == 16 ? 2.0f : 0.0f) << kind;
    }
}

// After a load, bind_ports() has to work out the outputs from the kept values before the first
// step runs. Examples with N1 = 6 and N2 = -4: sub-type 6 gives 2, 7 gives 10, 15 gives -24 and 37
// gives -1.5.
TEST(LogicGateComponent, InitialOutputsFromKeptValues)
{
    struct initial_case
    {
        std::int32_t sub_type;
        bool q;
        bool q2;
        float o1;
        float o2;
    };
    // Kept values used by every row: B1 on, B2 off, N1 6, N2 -4, state on, held 5, timer 3.
    const initial_case cases[] = {
        {0, false, false, 0.0f, 0.0f},    {1, true, false, 0.0f, 0.0f},   {2, true, false, 0.0f, 0.0f},
        {3, false, false, 0.0f, 0.0f},    {5, false, false, 6.0f, 0.0f},  {6, false, false, 2.0f, 0.0f},
        {7, false, false, 10.0f, 0.0f},   {8, false, false, -6.0f, 0.0f}, {9, true, false, 0.0f, 0.0f},
        {10, false, false, 6.0f, 0.0f},   {11, true, false, 0.0f, 0.0f},  {12, true, false, 0.0f, 0.0f},
        {15, false, false, -24.0f, 0.0f}, {17, true, false, 0.0f, 0.0f},  {18, false, false, 6.0f, 0.0f},
        {21, false, false, 6.0f, 0.0f},   {22, false, false, 0.0f, 0.0f}, {26, false, false, 2.0f, 0.0f},
        {30, false, false, 0.0f, 0.0f},   {33, true, false, 0.0f, 0.0f},  {34, true, false, 0.0f, 0.0f},
        {35, true, false, 0.0f, 0.0f},    {36, false, false, 0.0f, 0.0f}, {37, false, false, -1.5f, 0.0f},
        {38, false, false, 6.0f, 0.0f},   {46, false, false, 0.0f, 0.0f}, {59, false, false, 0.0f, 0.0f},
    };
    for (const initial_case& c : cases)
    {
        logic_block source(c.sub_type);
        source.block.input_bool_1_val = true;
        source.block.input_float_1_val = 6.0f;
        source.block.input_float_2_val = -4.0f;
        source.block.output_bool_val = true;
        source.block.output_float_val = 5.0f;
        // Matches timer_scalar_1 below: 0.05 s is 3 ticks, so sub-type 12 has already completed
        // its delay and starts on.
        source.block.timer = 3;
        source.block.timer_scalar_1 = 0.05f;
        source.block.timer_scalar_2 = 0.1f;
        source.block.output_float_1.value = 5.0f;
        source.block.output_float_2.value = 5.0f;
        const vx_array<std::uint8_t> record = logic_record_write(e_archive_mode::binary, source.block);

        logic_block loaded(c.sub_type);
        loaded.block.output_float_2.value = 0.0f;
        ASSERT_TRUE(logic_record_read(e_archive_mode::binary, record, loaded.block)) << c.sub_type;
        // The constructor and the record have both written to the ports by now. These values
        // overwrite that, so what is compared afterwards comes from the bind_ports() call alone;
        // 123 marks a number output that binding did not touch.
        loaded.block.output_bool.value = false;
        loaded.block.output_bool_2.value = false;
        loaded.block.output_float_1.value = 123.0f;
        loaded.block.output_float_2.value = 0.0f;
        loaded.block.bind_ports();
        EXPECT_EQ(loaded.block.output_bool.value, c.q) << "sub-type " << c.sub_type;
        // These two sub-types have a second output that shows the inverse of the first, and
        // binding has to set both.
        if (c.sub_type == 34 || c.sub_type == 35)
        {
            EXPECT_EQ(loaded.block.output_bool_2.value, !c.q) << "sub-type " << c.sub_type;
        }
        // Picks out the sub-types whose first number output is set at binding. For the others the
        // marker 123 has to survive, so a new row in the table may need an entry here too.
        const bool sets_o1 = c.sub_type >= 5 && c.sub_type != 9 && c.sub_type != 11 && c.sub_type != 12 &&
                             c.sub_type != 17 && c.sub_type != 22 && c.sub_type != 33 && c.sub_type != 34 &&
                             c.sub_type != 35 && c.sub_type != 36 && c.sub_type != 46;
        EXPECT_EQ(loaded.block.output_float_1.value, sets_o1 ? c.o1 : 123.0f) << "sub-type " << c.sub_type;
    }
}

// The record does bring the saved port value of 5 back, as the first check after loading shows. It
// is binding that then replaces it with 0, so the order of loading before binding matters.
TEST(LogicGateComponent, SavedOutputOfARadiationDetectorShowsZero)
{
    logic_block source(59);
    source.block.output_float_1.value = 5.0f;
    const vx_array<std::uint8_t> record = logic_record_write(e_archive_mode::xml, source.block);
    logic_block loaded(59);
    ASSERT_TRUE(logic_record_read(e_archive_mode::xml, record, loaded.block));
    EXPECT_EQ(loaded.block.output_float_1.value, 5.0f);
    loaded.block.bind_ports();
    EXPECT_EQ(loaded.block.output_float_1.value, 0.0f);
}

TEST(LogicGateComponent, ResetKeepsOnlyTheConstantsOutput)
{
    // Only for 14 is the held value a setting that has to survive a reset. For the other three it
    // is a running result and goes back to 0, as the kept input and the timer do for all four.
    for (std::int32_t kind : {14, 32, 4, 45})
    {
        logic_block block(kind);
        block.block.output_float_val = 8.0f;
        block.block.input_float_1_val = 1.0f;
        block.block.timer = 4;
        block.block.reset_runtime();
        EXPECT_EQ(block.block.output_float_val, kind == 14 ? 8.0f : 0.0f) << kind;
        EXPECT_EQ(block.block.input_float_1_val, 0.0f);
        EXPECT_EQ(block.block.timer, 0u);
    }
}

// For sub-types 0 and 23 the answer depends on the definition's flags, whereas 45 and 58 have a
// panel without any flag.
TEST(LogicGateComponent, PanelFlagAndPhase)
{
    struct flag_case
    {
        std::int32_t sub_type;
        std::uint32_t flags;
        bool panel;
    };
    const flag_case cases[] = {
        {23, 0, false}, {23, logic_gate_flag_long_range_laser, true},
        {0, 0, false},  {0, logic_gate_flag_panel, true},
        {45, 0, true},  {58, 0, true},
        {50, 0, false},
    };
    for (const flag_case& c : cases)
    {
        logic_block block(c.sub_type, {}, c.flags);
        EXPECT_EQ(block.block.query_definition_flag(), c.panel) << c.sub_type << " " << c.flags;
    }
    // Same voxel but different sub-types: the phase may depend only on the position.
    logic_block a(0, {}, 0, {5, -7, 9});
    logic_block b(33, {}, 0, {5, -7, 9});
    EXPECT_EQ(a.block.tick_phase, b.block.tick_phase);
    // Agrees with the first row of the flicker test. The next check uses negative coordinates,
    // where a signed remainder could fall below 0; the phase has to stay under 30.
    EXPECT_EQ(component_flicker_phase({0, 0, 0}), 4u);
    EXPECT_LT(component_flicker_phase({-100000, 3, -77}), 30u);
}

// Every port is registered in the same order whatever the definition declares, so a slot's index
// does not depend on the sub-type or its nodes. Here only one on/off input and one output are
// declared, yet all 15 logic slots are present. Whether a port is really in use shows in its node
// pointer, which is null for the undeclared B2.
TEST(LogicGateComponent, PortsRegisterInOrderWhetherBoundOrNot)
{
    logic_block bare(3, {1, 0, 1, 0});
    auto& b = bare.block;
    const std::vector<c_vehicle_logic_slot*> expected = {
        &b.input_bool_1,    &b.input_bool_2,   &b.input_float_1,    &b.input_float_2,  &b.input_float_3,
        &b.input_composite, &b.output_bool,    &b.output_bool_2,    &b.output_float_1, &b.output_float_2,
        &b.output_float_3,  &b.output_float_4, &b.output_composite, &b.input_audio,    &b.output_audio};
    ASSERT_EQ(b.get_logic_slot_count(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(b.get_logic_slot(i), expected[i]) << i;
    ASSERT_EQ(b.get_torque_slot_count(), 3u);
    EXPECT_EQ(b.get_torque_slot(2), &b.output_torque);
    ASSERT_EQ(b.get_electric_slot_count(), 1u);
    EXPECT_EQ(b.input_electric.owner, &b);
    EXPECT_NE(b.input_bool_1.node, nullptr);
    EXPECT_EQ(b.input_bool_2.node, nullptr);
    // An unbound input reads off: NOT of nothing is on.
    b.step();
    EXPECT_TRUE(b.output_bool.value);
}

// ---- records --------------------------------------------------------------------------------

TEST(LogicGateComponent, RecordRoundTripsInBothForms)
{
    struct record_group
    {
        std::int32_t sub_type;
        std::uint32_t flags;
        std::function<void(c_scene_vehicle_component_logic_gate&)> set;
        std::function<void(const c_scene_vehicle_component_logic_gate&)> check;
    };
    const std::vector<record_group> groups = {
        {11, 0,
         [](auto& b)
         {
             b.timer_scalar_1 = 0.5f;
             b.timer_scalar_2 = 1.5f;
             b.timer = 17;
             b.timer_2 = 4;
             b.input_bool_1_val = true;
             b.damage_counter = 9;
         },
         [](const auto& b)
         {
             EXPECT_EQ(b.timer_scalar_1, 0.5f);
             EXPECT_EQ(b.timer_scalar_2, 1.5f);
             EXPECT_EQ(b.timer, 17u);
             EXPECT_EQ(b.timer_2, 4u);
             EXPECT_TRUE(b.input_bool_1_val);
             EXPECT_EQ(b.damage_counter, 9u);
         }},
        {29, 0,
         [](auto& b)
         {
             // The text is kept apart from the number: "0.50" has to come back as typed, although
             // writing the value 0.5 afresh could drop the last zero.
             b.pid_controller_kp.construct_from_text(vx_string("0.50"));
             b.pid_controller_max_error.construct_from_value(3.0f);
             b.pid_controller_error = -2.5f;
             b.pid_controller_prev_error = 0.75f;
             b.input_float_2_val = 6.0f;
         },
         [](const auto& b)
         {
             EXPECT_EQ(std::string(b.pid_controller_kp.text.c_str()), "0.50");
             EXPECT_EQ(b.pid_controller_kp.value, 0.5f);
             EXPECT_EQ(b.pid_controller_max_error.value, 3.0f);
             EXPECT_EQ(b.pid_controller_error, -2.5f);
             EXPECT_EQ(b.pid_controller_prev_error, 0.75f);
             EXPECT_EQ(b.input_float_2_val, 6.0f);
         }},
        {45, 0,
         [](auto& b)
         {
             b.property_text = vx_string("sin(x)+y");
             b.output_float_val = 1.25f;
             b.input_float_3_val = -3.0f;
         },
         [](const auto& b)
         {
             EXPECT_EQ(std::string(b.property_text.c_str()), "sin(x)+y");
             EXPECT_EQ(b.output_float_val, 1.25f);
             EXPECT_EQ(b.input_float_3_val, -3.0f);
         }},
        {4, 0,
         [](auto& b)
         {
             b.sensitivity = 0.35f;
             b.min_lever_value.construct_from_value(-10.0f);
             b.max_lever_value.construct_from_value(20.0f);
             b.starting_lever_value.construct_from_value(4.0f);
             // func_type and exp steer the rules of sub-types 43 and 44, but they have to survive
             // in a record of sub-type 4 as well.
             b.func_type = 4;
             b.lss_mode = 2;
             b.exp.construct_from_value(3.0f);
         },
         [](const auto& b)
         {
             EXPECT_EQ(b.sensitivity, 0.35f);
             EXPECT_EQ(b.min_lever_value.value, -10.0f);
             EXPECT_EQ(b.max_lever_value.value, 20.0f);
             EXPECT_EQ(b.starting_lever_value.value, 4.0f);
             EXPECT_EQ(b.func_type, 4);
             EXPECT_EQ(b.lss_mode, 2);
             EXPECT_EQ(b.exp.value, 3.0f);
         }},
        {47, 0,
         [](auto& b)
         {
             // Has to lie between 0.25 and 10, because reading limits the radius to that range and
             // a larger value would not come back unchanged.
             b.sensor_radius = 7.5f;
             b.sensor_type = 2;
             b.sensor_mode = 0;
         },
         [](const auto& b)
         {
             EXPECT_EQ(b.sensor_radius, 7.5f);
             EXPECT_EQ(b.sensor_type, 2);
             EXPECT_EQ(b.sensor_mode, 0);
         }},
        {50, 0,
         [](auto& b)
         {
             b.radar_fov = 0.4f;
             b.radar_rotation = 1.5f;
         },
         [](const auto& b)
         {
             EXPECT_EQ(b.radar_fov, 0.4f);
             EXPECT_EQ(b.radar_rotation, 1.5f);
         }},
        {48, 0,
         [](auto& b)
         {
             b.is_infrared = true;
             b.output_composite.value.channels[2] = 0.5f;
         },
         [](const auto& b)
         {
             EXPECT_TRUE(b.is_infrared);
             EXPECT_EQ(b.output_composite.value.channels[2], 0.5f);
         }},
        {23, logic_gate_flag_gimbal,
         [](auto& b)
         {
             b.is_infrared = true;
             // The pivot is written only when the definition carries the gimbal flag, which is why
             // this group passes flags and the loaded block is given the same ones.
             b.pivot = {0.25f, -0.5f};
             b.input_composite.value.channels[0] = 0.25f;
         },
         [](const auto& b)
         {
             EXPECT_TRUE(b.is_infrared);
             EXPECT_EQ(b.pivot.x, 0.25f);
             EXPECT_EQ(b.pivot.y, -0.5f);
             EXPECT_EQ(b.input_composite.value.channels[0], 0.25f);
         }},
        {53, 0, [](auto& b) { b.is_inverted = true; }, [](const auto& b) { EXPECT_TRUE(b.is_inverted); }},
        {46, 0, [](auto& b) { b.rail_node_state = true; },
         [](const auto& b) { EXPECT_TRUE(b.rail_node_state); }},
        {57, 0, [](auto& b) { b.impact_sensor_threshold.construct_from_value(12.0f); },
         [](const auto& b) { EXPECT_EQ(b.impact_sensor_threshold.value, 12.0f); }},
        {58, 0, [](auto& b) { b.pressure_sensor_resistance.construct_from_value(800.0f); },
         [](const auto& b) { EXPECT_EQ(b.pressure_sensor_resistance.value, 800.0f); }},
        {34, 0,
         [](auto& b)
         {
             b.output_bool_val = true;
             // The record holds the port values as well as the kept state, so both output_bool_val
             // and output_bool.value are set and checked.
             b.output_bool.value = true;
             b.output_float_3.value = 2.0f;
             b.input_bool_2.value = true;
         },
         [](const auto& b)
         {
             EXPECT_TRUE(b.output_bool_val);
             EXPECT_TRUE(b.output_bool.value);
             EXPECT_EQ(b.output_float_3.value, 2.0f);
             EXPECT_TRUE(b.input_bool_2.value);
         }},
    };
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        for (const record_group& g : groups)
        {
            // The check lambdas do not know which group or form they run for, so the trace adds
            // that to any failure message.
            SCOPED_TRACE("sub-type " + std::to_string(g.sub_type) +
                         (mode == e_archive_mode::xml ? " xml" : " binary"));
            logic_block source(g.sub_type, {}, g.flags);
            g.set(source.block);
            const vx_array<std::uint8_t> record = logic_record_write(mode, source.block);
            logic_block loaded(g.sub_type, {}, g.flags);
            ASSERT_TRUE(logic_record_read(mode, record, loaded.block));
            g.check(loaded.block);
        }
    }
}

// There are two sets of defaults. A new blinker starts with 0.183 s, but a value absent from a
// record is read as 0, so 0 is the value that can be left out and 0.183 has to be written. Mixing
// them up would change the durations of saved blinkers.
TEST(LogicGateComponent, FileDefaultsDifferFromNewBlocks)
{
    logic_block blinker(11);
    blinker.block.timer_scalar_1 = 0.0f;
    const std::string text = component_test::text_of(logic_record_write(e_archive_mode::xml, blinker.block));
    EXPECT_EQ(text.find("timer_scalar_1"), std::string::npos) << text;
    const auto kp = text.find("<pid_controller_kp");
    ASSERT_NE(kp, std::string::npos) << text;
    std::string without_kp = text;
    // Cuts from the tag's opening bracket through the two characters of "/>", which takes the
    // whole element out of the text.
    without_kp.erase(kp, text.find("/>", kp) + 2 - kp);

    // Both values differ beforehand from what a record default would give. After loading, the
    // missing attribute timer_scalar_1 has become 0, while the missing element pid_controller_kp
    // leaves the block's own 1 in place.
    logic_block loaded(11);
    loaded.block.pid_controller_kp.construct_from_value(1.0f);
    ASSERT_EQ(loaded.block.timer_scalar_1, 0.183f);
    ASSERT_TRUE(logic_record_read(e_archive_mode::xml, component_test::bytes_of(without_kp), loaded.block));
    EXPECT_EQ(loaded.block.timer_scalar_1, 0.0f);
    EXPECT_EQ(loaded.block.timer_scalar_2, 0.183f) << "written because it differs from the file default";
    EXPECT_EQ(loaded.block.pid_controller_kp.value, 1.0f);

    // A blinker read from a record without its keys is never on.
    logic_block bare(11);
    ASSERT_TRUE(logic_record_read(e_archive_mode::xml, component_test::bytes_of("<c/>"), bare.block));
    bare.block.bind_ports();
    bare.block.input_bool_1.value = true;
    for (int i = 0; i < 5; ++i)
    {
        bare.block.step();
        EXPECT_FALSE(bare.block.output_bool.value);
    }
}

TEST(LogicGateComponent, ConditionalKeysAppearOnlyForTheirSubTypes)
{
    struct key_case
    {
        // A trailing "=" looks for an attribute and a leading "<" for a child element, so the text
        // also fixes the form in which each value is stored.
        const char* key;
        std::int32_t with;
        std::uint32_t with_flags;
        // Built without flags. For the pivot row both blocks have sub-type 0, so there the flag
        // alone makes the difference.
        std::int32_t without;
    };
    const key_case cases[] = {
        {"is_infrared=", 48, 0, 47},
        {"is_inverted=", 51, 0, 50},
        {"sensor_radius=", 47, 0, 48},
        {"radar_fov=", 50, 0, 51},
        {"<pivot", 0, logic_gate_flag_gimbal, 0},
        {"<output_composite", 48, 0, 23},
        {"rail_node_state=", 46, 0, 45},
        {"<impact_sensor_threshold", 57, 0, 58},
        {"<pressure_sensor_resistance", 58, 0, 57},
    };
    for (const key_case& c : cases)
    {
        // Moves the fields away from their defaults, since a value equal to the file default may
        // be left out and would look like a key that does not belong to the sub-type. radar_fov
        // needs no entry because a new radar block already writes it.
        const auto fill = [](c_scene_vehicle_component_logic_gate& b)
        {
            b.is_infrared = true;
            b.is_inverted = true;
            b.sensor_radius = 2.0f;
            b.pivot = {0.5f, 0.5f};
            b.output_composite.value.channels[0] = 1.0f;
            b.rail_node_state = true;
        };
        logic_block with(c.with, {}, c.with_flags);
        fill(with.block);
        logic_block without(c.without);
        fill(without.block);
        const std::string with_text =
            component_test::text_of(logic_record_write(e_archive_mode::xml, with.block));
        const std::string without_text =
            component_test::text_of(logic_record_write(e_archive_mode::xml, without.block));
        EXPECT_NE(with_text.find(c.key), std::string::npos) << c.key << "\n" << with_text;
        EXPECT_EQ(without_text.find(c.key), std::string::npos) << c.key << "\n" << without_text;
    }
}

// A missing, zero, negative or non-finite factor is read as 0.1.
TEST(LogicGateComponent, RadarRangeFactorReadsSafely)
{
    for (const char* attributes :
         {"", "radar_fov=\"0\"", "radar_fov=\"nan\"", "radar_fov=\"-2\"", "radar_fov=\"inf\""})
    {
        logic_block radar(50);
        // Starts from 7, which shows that a bad or missing value is replaced by 0.1 and does not
        // simply leave the block's earlier value in place.
        radar.block.radar_fov = 7.0f;
        ASSERT_TRUE(logic_record_read(e_archive_mode::xml,
                                      component_test::bytes_of(std::string("<c ") + attributes + "/>"),
                                      radar.block));
        EXPECT_EQ(radar.block.radar_fov, 0.1f) << attributes;
    }
    logic_block radar(50);
    const std::string text = component_test::text_of(logic_record_write(e_archive_mode::xml, radar.block));
    EXPECT_NE(text.find("radar_fov=\"0.1"), std::string::npos) << text;
}

// The radius is limited to 0.25 to 10, so 1e9 becomes 10 and -3 becomes 0.25. NaN cannot be
// ordered against the limits and becomes 5 instead.
TEST(LogicGateComponent, SensorSettingsReadWithinRange)
{
    struct radius_case
    {
        const char* attributes;
        float radius;
    };
    for (const radius_case& c :
         {radius_case{"sensor_radius=\"1e9\"", 10.0f}, radius_case{"sensor_radius=\"-3\"", 0.25f},
          radius_case{"sensor_radius=\"nan\"", 5.0f}})
    {
        logic_block player(47);
        ASSERT_TRUE(logic_record_read(e_archive_mode::xml,
                                      component_test::bytes_of(std::string("<c ") + c.attributes + "/>"),
                                      player.block));
        EXPECT_EQ(player.block.sensor_radius, c.radius) << c.attributes;
    }
    logic_block plate(58);
    ASSERT_TRUE(logic_record_read(
        e_archive_mode::xml,
        component_test::bytes_of("<c><pressure_sensor_resistance text=\"x\" value=\"inf\"/></c>"),
        plate.block));
    // Only finiteness is required here, so the value that stands in for infinity can change
    // without breaking the test.
    EXPECT_TRUE(std::isfinite(plate.block.pressure_sensor_resistance.value));
    logic_block impact(57);
    ASSERT_TRUE(logic_record_read(
        e_archive_mode::xml,
        component_test::bytes_of("<c><impact_sensor_threshold text=\"x\" value=\"nan\"/></c>"),
        impact.block));
    EXPECT_TRUE(std::isfinite(impact.block.impact_sensor_threshold.value));
}

// Cuts a binary record at every possible length and loads each piece. A field counts as loaded
// only if its value arrived in full; those after the cut must keep the new block's values, and a
// longer piece may never restore fewer fields than a shorter one.
TEST(LogicGateComponent, CutBinaryRecordKeepsTheFieldsItDoesNotReach)
{
    logic_block source(29);
    auto& s = source.block;
    s.input_bool_1_val = true;
    s.input_bool_2_val = true;
    // The numbers are all different and none is 0, so a field that was skipped, or filled from its
    // neighbour's bytes, cannot pass for the right one.
    s.input_float_1_val = 1.0f;
    s.input_float_2_val = 2.0f;
    s.input_float_3_val = 3.0f;
    s.output_float_val = 4.0f;
    s.output_bool_val = true;
    s.pid_controller_error = 5.0f;
    s.pid_controller_prev_error = 6.0f;
    s.timer = 7;
    s.timer_2 = 8;
    s.damage_counter = 9;
    const vx_array<std::uint8_t> full = logic_record_write(e_archive_mode::binary, s);
    // The state fields in record order; a cut record must give a prefix of them.
    const std::vector<std::function<bool(const c_scene_vehicle_component_logic_gate&)>> read_fields = {
        [](const auto& b) { return b.input_bool_1_val; },
        [](const auto& b) { return b.input_bool_2_val; },
        [](const auto& b) { return b.input_float_1_val == 1.0f; },
        [](const auto& b) { return b.input_float_2_val == 2.0f; },
        [](const auto& b) { return b.input_float_3_val == 3.0f; },
        [](const auto& b) { return b.output_float_val == 4.0f; },
        [](const auto& b) { return b.output_bool_val; },
        [](const auto& b) { return b.pid_controller_error == 5.0f; },
        [](const auto& b) { return b.pid_controller_prev_error == 6.0f; },
        [](const auto& b) { return b.timer == 7u; },
        [](const auto& b) { return b.timer_2 == 8u; },
        [](const auto& b) { return b.damage_counter == 9u; },
    };
    std::size_t previous = 0;
    // Includes both ends: length 0 loads an empty record, and the full length is the only one that
    // may be read without running past the end.
    for (std::uint32_t length = 0; length <= full.size(); ++length)
    {
        vx_array<std::uint8_t> cut;
        cut.set_count(length);
        std::copy(full.data(), full.data() + length, cut.data());
        logic_block loaded(29);
        const bool whole = logic_record_read(e_archive_mode::binary, cut, loaded.block);
        std::size_t reached = 0;
        // Counts the unbroken run of restored fields from the front. The loop after it then
        // requires that nothing beyond the first gap was restored.
        while (reached < read_fields.size() && read_fields[reached](loaded.block))
            ++reached;
        for (std::size_t i = reached; i < read_fields.size(); ++i)
            EXPECT_FALSE(read_fields[i](loaded.block)) << "length " << length << " field " << i;
        EXPECT_GE(reached, previous) << length;
        previous = reached;
        EXPECT_EQ(whole, length == full.size());
    }
    // Without this the test would also pass if no field were ever restored, because 0 never
    // decreases.
    EXPECT_EQ(previous, read_fields.size());
}

// Whatever reaches the inputs, the saved text must contain no NaN or infinity, since these would
// come back on the next load. Values go through one block in turn without a reset, so damage done
// by an earlier one would still show at the end.
TEST(LogicGateComponent, NonFiniteInputsNeverReachTheRecord)
{
    for (std::int32_t kind : {4, 5, 6, 13, 16, 26, 28, 29, 32, 37, 43, 44, 45})
    {
        logic_block block(kind);
        block.block.property_text = vx_string("x/y");
        block.block.bind_ports();
        block.block.input_bool_1.value = true;
        // 1e38 is itself finite, but multiplying two of them goes beyond the float range, so
        // results have to be checked as well as inputs.
        for (float bad : {logic_nan, logic_inf, -logic_inf, 1e38f})
        {
            block.block.input_float_1.value = bad;
            block.block.input_float_2.value = bad;
            block.block.input_float_3.value = bad;
            block.block.step();
            // The second step keeps the bad N1 but makes N2 zero, which leads division, modulo and
            // the x/y expression to a zero divisor.
            block.block.input_float_2.value = 0.0f;
            block.block.step();
        }
        const std::string text =
            component_test::text_of(logic_record_write(e_archive_mode::xml, block.block));
        EXPECT_EQ(text.find("nan"), std::string::npos) << kind << "\n" << text;
        // A plain text search, so the key name is_infrared would match too. Sub-types that write
        // that key, such as 48, cannot simply be added to the list above.
        EXPECT_EQ(text.find("inf"), std::string::npos) << kind << "\n" << text;
    }
    logic_block loaded(6);
    ASSERT_TRUE(
        logic_record_read(e_archive_mode::xml,
                          component_test::bytes_of(
                              "<c input_float_1_val=\"nan\" output_float_val=\"inf\" timer_scalar_1=\"nan\" "
                              "pid_controller_error=\"-inf\"/>"),
                          loaded.block));
    // The reading side has its own guard: non-finite numbers that are already in a record become
    // 0.
    EXPECT_EQ(loaded.block.input_float_1_val, 0.0f);
    EXPECT_EQ(loaded.block.output_float_val, 0.0f);
    EXPECT_EQ(loaded.block.timer_scalar_1, 0.0f);
    EXPECT_EQ(loaded.block.pid_controller_error, 0.0f);
}

// ---- texts ----------------------------------------------------------------------------------

TEST(LogicGateComponent, ErrorLinesFollowConnections)
{
    logic_nodes all;
    all.electric = true;
    all.audio_in = true;
    all.audio_out = true;
    logic_block block(0, all);
    auto& b = block.block;
    EXPECT_TRUE(b.has_error());
    EXPECT_EQ(std::string(b.error_lines().c_str()),
              "Electric not connected\nAudio not connected\nAudio not connected\nInput not connected");
    b.input_electric.editor_connected = 1;
    b.input_bool_1.editor_connected = 1;
    b.input_bool_2.editor_connected = 1;
    b.input_float_1.editor_connected = 1;
    b.input_float_2.editor_connected = 1;
    // Four of the five ordinary inputs are now connected, and the shared line remains because N3
    // is not.
    EXPECT_EQ(std::string(b.error_lines().c_str()),
              "Audio not connected\nAudio not connected\nInput not connected");
    b.input_float_3.editor_connected = 1;
    b.input_audio.editor_connected = 1;
    b.output_audio.editor_connected = 1;
    EXPECT_EQ(std::string(b.error_lines().c_str()), "");
    EXPECT_FALSE(b.has_error());

    logic_block constant(14, {0, 0, 0, 1});
    EXPECT_FALSE(constant.block.has_error()) << "ports without nodes are ignored";
    EXPECT_EQ(std::string(constant.block.error_lines().c_str()), "");
}

TEST(LogicGateComponent, ClockAndTemperatureTexts)
{
    // One on/off input, no number inputs, no on/off outputs, one number output, and electric.
    logic_nodes clock_nodes{1, 0, 0, 1, true};
    logic_block clock(42, clock_nodes);
    // The text is copied into a std::string here because the object it comes from is a temporary
    // that ends with the statement.
    const std::string name = clock.block.get_display_name_copy().c_str();
    struct clock_case
    {
        float fraction;
        const char* shown;
    };
    // The value is a fraction of a day: 0.25 * 24 gives 06:00. A full day or more stops at 23:59,
    // so the clock never shows 24:00.
    for (const clock_case& c : {clock_case{0.5f, "12:00"}, clock_case{1.0f, "23:59"},
                                clock_case{2.0f, "23:59"}, clock_case{0.25f, "06:00"}})
    {
        clock.block.output_float_1.value = c.fraction;
        EXPECT_EQ(std::string(clock.block.format_value(0.0f, 1, vehicle_game_settings{}).c_str()),
                  name + "\n<1>" + c.shown);
    }
    clock.block.output_float_1.value = 0.5f;
    // Level 2 describes the individual nodes, so the unpressed on/off input and the electric node
    // appear beside the time that level 1 shows alone.
    const std::string detailed = clock.block.format_value(0.0f, 2, vehicle_game_settings{}).c_str();
    EXPECT_NE(detailed.find("False"), std::string::npos) << detailed;
    EXPECT_NE(detailed.find("12:00"), std::string::npos) << detailed;
    EXPECT_NE(detailed.find("Electric"), std::string::npos) << detailed;

    logic_block temperature(53, {0, 0, 0, 1});
    temperature.block.output_float_1.value = 25.0f;
    const std::string temperature_name = temperature.block.get_display_name_copy().c_str();
    EXPECT_EQ(std::string(temperature.block.format_value(0.0f, 1, vehicle_game_settings{}).c_str()),
              temperature_name + "\n<1>25.00");
    // For sub-type 53 this flag selects Fahrenheit: 25 * 9 / 5 + 32 = 77. It affects only the
    // text; the output port still holds 25.
    temperature.block.is_inverted = true;
    EXPECT_EQ(std::string(temperature.block.format_value(0.0f, 1, vehicle_game_settings{}).c_str()),
              temperature_name + "\n<1>77.00");
    EXPECT_NE(
        std::string(temperature.block.format_value(0.0f, 2, vehicle_game_settings{}).c_str()).find("77.00"),
        std::string::npos);

    // An AND gate has no number to show, so at level 1 its text is the name with no second line.
    logic_block gate(0);
    EXPECT_EQ(std::string(gate.block.format_value(0.0f, 1, vehicle_game_settings{}).c_str()),
              std::string(gate.block.get_display_name_copy().c_str()));
}

TEST(LogicGateComponent, PanelRowsBySubType)
{
    using kind = logic_gate_panel_row::e_kind;
    struct row_case
    {
        std::int32_t sub_type;
        std::vector<std::string> labels;
    };
    const row_case cases[] = {
        {4, {"Sensitivity", "Min Value", "Max Value", "Start Value"}},
        {11, {"Blink On Duration", "Blink Off Duration"}},
        {36, {"Charge Time", "Discharge Time"}},
        {43, {"Function"}},
        {47, {"Type", "Radius (metres)", "Mode"}},
        {57, {"Impact Threshold"}},
        {0, {}},
        {23, {}},
    };
    // The row counts are compared with a fatal check first, because the label loop indexes both
    // lists with the same counter.
    for (const row_case& c : cases)
    {
        logic_block block(c.sub_type);
        const std::vector<logic_gate_panel_row> rows = logic_gate_panel_rows(block.block);
        ASSERT_EQ(rows.size(), c.labels.size()) << c.sub_type;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].label, c.labels[i]) << c.sub_type;
    }

    logic_block up_down(4);
    const auto up_rows = logic_gate_panel_rows(up_down.block);
    EXPECT_EQ(up_rows[0].kind, kind::slider);
    // The slider runs from 1 to 100 per cent while the field holds a fraction, so 35 on the panel
    // corresponds to a sensitivity of 0.35.
    EXPECT_EQ(std::string(up_rows[0].format), "%.f%%");
    EXPECT_EQ(up_rows[0].range_min, 1.0f);
    EXPECT_EQ(up_rows[0].range_max, 100.0f);
    EXPECT_EQ(up_rows[0].display_factor, 0.01f);
    EXPECT_EQ(std::string(up_rows[0].field), "sensitivity");
    EXPECT_EQ(up_rows[3].kind, kind::text);

    logic_block blinker(11);
    const auto blink_rows = logic_gate_panel_rows(blinker.block);
    // The row labelled "Blink On Duration" edits timer_scalar_2, so the panel order is the reverse
    // of the field numbering.
    EXPECT_EQ(std::string(blink_rows[0].field), "timer_scalar_2");
    EXPECT_EQ(std::string(blink_rows[0].format), "%1.1f sec");
    EXPECT_EQ(blink_rows[0].range_min, 0.1f);
    EXPECT_EQ(blink_rows[0].range_max, 5.0f);

    logic_block capacitor(36);
    EXPECT_EQ(logic_gate_panel_rows(capacitor.block)[1].range_max, 10.0f);

    logic_block trig(43);
    const auto trig_rows = logic_gate_panel_rows(trig.block);
    EXPECT_EQ(trig_rows[0].kind, kind::dropdown);
    ASSERT_EQ(trig_rows[0].options.size(), 6u);
    // Option 3 has to agree with func_type 3, which the rule table uses for asin.
    EXPECT_EQ(std::string(trig_rows[0].options[3].label), "Inverse Sine");
    EXPECT_EQ(trig_rows[0].options[5].value, 5);

    logic_block player(47);
    const auto player_rows = logic_gate_panel_rows(player.block);
    ASSERT_EQ(player_rows[0].options.size(), 2u);
    EXPECT_EQ(std::string(player_rows[0].options[0].label), "Hemisphere");
    // The first option stores 1, not 0, so the panel has to use an option's value and not its
    // position in the list.
    EXPECT_EQ(player_rows[0].options[0].value, 1);
    EXPECT_EQ(std::string(player_rows[1].format), "%.2f%m");
    EXPECT_EQ(player_rows[1].step, 0.25f);
    EXPECT_EQ(std::string(player_rows[2].options[2].label), "Detect NPCs");

    logic_block impact(57);
    const auto impact_rows = logic_gate_panel_rows(impact.block);
    EXPECT_EQ(impact_rows[0].kind, kind::value_slider);
    EXPECT_EQ(std::string(impact_rows[0].format), "%.2f%m/s");
    EXPECT_EQ(impact_rows[0].range_max, 50.0f);

    // Without this flag sub-type 23 has no rows at all, as the table above expects.
    logic_block laser(23, {}, logic_gate_flag_long_range_laser);
    ASSERT_EQ(logic_gate_panel_rows(laser.block).size(), 1u);
    EXPECT_EQ(std::string(logic_gate_panel_rows(laser.block)[0].label), "Infrared");

    logic_block function(45, {0, 2, 0, 1});
    // The upper limit follows the number of declared number inputs, two in this definition.
    EXPECT_EQ(logic_gate_panel_rows(function.block)[0].range_max, 2.0f);
}

// A laser point needs both the long-range flag and the kept B1 input to be on; either one alone
// gives none.
TEST(LogicGateComponent, LaserPointAndBounds)
{
    logic_block pointer(23, {}, logic_gate_flag_long_range_laser);
    EXPECT_FALSE(pointer.block.is_emitting_laser_point());
    pointer.block.input_bool_1_val = true;
    EXPECT_TRUE(pointer.block.is_emitting_laser_point());
    logic_block plain(23);
    plain.block.input_bool_1_val = true;
    EXPECT_FALSE(plain.block.is_emitting_laser_point());
    pointer.block.laser_point = {100.0, -2.0, 3.5};
    // The box reaches 5 from the laser point along each axis: 100 - 5 = 95, -2 + 5 = 3 and 3.5 + 5
    // = 8.5.
    const vx_aabbd box = pointer.block.get_effect_bounds();
    EXPECT_EQ(box.min.x, 95.0);
    EXPECT_EQ(box.max.y, 3.0);
    EXPECT_EQ(box.max.z, 8.5);
}

} // namespace

namespace
{

// Saves and loads with bit 1 alone. In binary form the fields carry no names to realign on, so
// reading has to take exactly the bytes that writing produced, neither running out nor leaving any
// behind.
TEST(LogicGateComponent, ConfigurationRecordRoundTripsInBinary)
{
    for (std::int32_t kind : {0, 3, 14, 17, 45})
    {
        logic_block source(kind);
        source.block.property_text = vx_string("x*2+1");
        const vx_array<std::uint8_t> once = logic_record_write(e_archive_mode::binary, source.block, 1u);
        logic_block loaded(kind);
        // The archive is opened here and not through logic_record_read, because the test needs its
        // stream afterwards to count the unread bytes.
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(once));
        archive.serialise_child(archive.root(), "c",
                                [&](vx_xml_node* element) { loaded.block.serialise(1u, archive, element); });
        EXPECT_FALSE(archive.overrun()) << kind;
        EXPECT_EQ(archive.get_stream()->bytes_left(), 0u) << kind;
        EXPECT_EQ(std::string(loaded.block.property_text.c_str()), "x*2+1") << kind;
    }
}

} // namespace
