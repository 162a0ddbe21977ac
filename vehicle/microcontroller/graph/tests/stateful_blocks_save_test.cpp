/*
 * Checks that blocks with memory can be saved and loaded between ticks without changing what they
 * compute, and that settings survive both the XML text and the binary form. resume_make puts one
 * block into a design, and resume_run drives its inputs by tick number and records its outputs, so
 * a run split by a save can be compared with an unbroken one. Other tests read hand-made or
 * shortened records, and the last sends a design with all block types the factory creates from 0
 * to 59 through both forms.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_control.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_pid.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_routing.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_timer.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using resume_setup = std::function<void(c_microprocessor_component_base&)>;
// Sets the block's inputs for the given tick.
using resume_drive = std::function<void(c_microprocessor_component_base&, int)>;

// The argument's type picks the overload, and it must match the input's kind, since as_bool() and
// as_f32() give null for the other kind. Pass a real bool or float: an int or a double converts
// equally well to both, and the call is ambiguous.
void resume_set(c_microprocessor_component_base& block, std::uint32_t input, bool on)
{
    block.inputs.at(input)->as_bool()->value = on;
}

void resume_set(c_microprocessor_component_base& block, std::uint32_t input, float number)
{
    block.inputs.at(input)->as_f32()->value = number;
}

// A design whose root holds one block of the type.
c_microprocessor_component_base& resume_make(c_microprocessor_definition& design, std::uint32_t type,
                                             const resume_setup& setup)
{
    vx_owned_ptr<c_microprocessor_component_base> made = microprocessor_component_create(type);
    // EXPECT rather than ASSERT, because ASSERT returns without a value, which a function
    // returning a reference cannot do.
    EXPECT_TRUE(made) << type;
    made->id = ++design.id_counter;
    if (setup)
    {
        setup(*made);
    }
    return *design.root.components.push_back(std::move(made));
}

// Drives and evaluates the design's first block for ticks [from, to), appending its on/off and
// number outputs after each tick.
void resume_run(c_microprocessor_definition& design, const resume_drive& drive, int from, int to,
                std::vector<float>& trace)
{
    c_microprocessor_component_base& block = *design.root.components.at(0);
    microprocessor_tick_args args;
    for (int tick = from; tick < to; ++tick)
    {
        // Inputs are set before evaluating and from the absolute tick number, so a run resumed at
        // tick 37 sees the same signals as one that never stopped.
        drive(block, tick);
        design.root.evaluate(args);
        // Values go into one flat list in output order; on/off becomes 1 or 0 so that both kinds
        // fit, and an output of another kind is skipped.
        for (c_microprocessor_logic_node_output* out : block.outputs)
        {
            if (auto* on_off = out->as_bool())
            {
                trace.push_back(on_off->value ? 1.0f : 0.0f);
            }
            else if (auto* number = out->as_f32())
            {
                trace.push_back(number->value);
            }
        }
    }
}

// Wraps a setup written for one block class. The class must be given explicitly, as it cannot be
// deduced from a lambda, and the reference cast throws std::bad_cast if the case's type number
// makes a different block.
template <typename Block>
resume_setup resume_with(std::function<void(Block&)> set)
{
    return [set](c_microprocessor_component_base& block) { set(dynamic_cast<Block&>(block)); };
}

// The timers each declare their own e_time_unit, so the enum is looked up through the template
// argument.
template <typename Timer>
resume_setup resume_ticks()
{
    return resume_with<Timer>([](Timer& timer) { timer.time_unit = Timer::e_time_unit::ticks; });
}

// The drive must depend on the tick alone: one with a memory of its own would give the resumed run
// different inputs.
struct resume_case
{
    const char* name;
    std::uint32_t type;
    resume_setup setup;
    resume_drive drive;
    // XML keeps six decimals of a float, so a time counted in sixtieths of a second can come back
    // a rounding off and complete one tick later (0.25 s saved after tick 2 does): binary only.
    bool binary_only = false;
};

// For each case an unbroken run of 160 ticks gives the expected trace. The same run is then cut at
// several points, saved, loaded into an empty design and finished there, and both halves together
// must equal it value for value. The loaded block gets no setup, so its settings as well as its
// runtime state have to come from the save.
TEST(MicroprocessorStatefulBlocksSave, SaveBetweenTicksContinuesAsIfNothingHappened)
{
    const auto latch_drive = [](c_microprocessor_component_base& block, int t)
    {
        // The periods 7, 11 and 13 drift against each other, so the inputs soon meet in all four
        // combinations: both on at tick 0, the first alone at 2, neither at 3, the second alone at
        // 5.
        resume_set(block, 0, t % 7 < 3);
        resume_set(block, 1, t % 11 < 2 || t % 13 == 5);
    };
    const auto one_input = [](int period, int duty)
    {
        // On for the first duty ticks of a period: one_input(5, 2) is on at ticks 0, 1, 5, 6 and
        // so on.
        return [period, duty](c_microprocessor_component_base& block, int t)
        { resume_set(block, 0, t % period < duty); };
    };
    const auto timer_drive = [](float duration)
    {
        return [duration](c_microprocessor_component_base& block, int t)
        {
            // On for 20 ticks and off for 10, except that the second term cuts one pause short:
            // ticks 86 to 89 are on although 86 % 30 is 26, which leaves a gap of six ticks from
            // 80 to 85.
            resume_set(block, 0, t % 30 < 20 || t % 45 > 40);
            // The duration grows by 3 at tick 60, in the middle of the run: 12 becomes 15, and
            // 0.25 becomes 3.25.
            resume_set(block, 1, t < 60 ? duration : duration + 3.0f);
            if (block.inputs.size() > 2)
            {
                // Timers with a third input have it on for single ticks, at 69 and 139.
                resume_set(block, 2, t % 70 == 69);
            }
        };
    };
    const auto pid_drive = [](c_microprocessor_component_base& block, int t)
    {
        // The on/off input is the last one whatever the count. Inputs between index 1 and it are
        // numbers, 0.5 for input 2 and 0.75 for input 3; if the on/off input is itself at index 2,
        // the loop does nothing.
        const std::uint32_t last = block.inputs.size() - 1;
        resume_set(block, 0, static_cast<float>((t / 10) % 3) * 2.0f);
        resume_set(block, 1, static_cast<float>(t % 4) * 0.5f);
        for (std::uint32_t gain = 2; gain < last; ++gain)
        {
            resume_set(block, gain, 0.25f * static_cast<float>(gain));
        }
        resume_set(block, last, t % 40 < 35);
    };
    const std::vector<resume_case> cases = {
        {"SR latch", 24, {}, latch_drive},
        {"JK flip-flop", 25, {}, latch_drive},
        {"push to toggle", 28, {}, one_input(5, 2)},
        {"pulse", 48, {}, one_input(6, 3)},
        {"pulse always", 48,
         resume_with<c_microprocessor_component_pulse>(
             [](c_microprocessor_component_pulse& pulse)
             { pulse.mode = c_microprocessor_component_pulse::e_mode::always; }),
         one_input(4, 2)},
        {"capacitor", 26,
         resume_with<c_microprocessor_component_capacitor>(
             [](c_microprocessor_component_capacitor& capacitor)
             {
                 // At sixty ticks a second this is 6 ticks to charge and 3 to discharge. The input
                 // is on for 12 ticks and off for 8, long enough for both.
                 capacitor.charge_time = 0.1f;
                 capacitor.discharge_time = 0.05f;
             }),
         one_input(20, 12)},
        {"blinker", 27,
         resume_with<c_microprocessor_component_blinker>(
             [](c_microprocessor_component_blinker& blinker)
             {
                 // 6 ticks on and 3 off at sixty ticks a second, so the 45 ticks of input have
                 // room for five full cycles, and a save after 13 ticks falls inside the second.
                 blinker.on_duration = 0.1f;
                 blinker.off_duration = 0.05f;
             }),
         one_input(60, 45)},
        {"up/down", 37,
         resume_with<c_microprocessor_component_up_down>(
             [](c_microprocessor_component_up_down& counter)
             {
                 // These settings differ from a new counter's increment of 1, reset value of 0 and
                 // disabled clamping, so losing one in the save can change the trace.
                 counter.reset_value.construct_from_value(2.0f);
                 counter.increment.construct_from_value(0.5f);
                 counter.clamp_mode = c_microprocessor_component_up_down::e_mode::enabled;
                 counter.min_value.construct_from_value(-1.0f);
                 counter.max_value.construct_from_value(4.0f);
             }),
         [](c_microprocessor_component_base& block, int t)
         {
             resume_set(block, 0, t % 9 < 4);
             resume_set(block, 1, t % 7 < 3);
             resume_set(block, 2, t % 50 == 49);
         }},
        {"TON", 49, resume_ticks<c_microprocessor_component_ton>(), timer_drive(12.0f)},
        {"TOF", 50, resume_ticks<c_microprocessor_component_tof>(), timer_drive(12.0f)},
        {"RTO", 51, resume_ticks<c_microprocessor_component_rto>(), timer_drive(25.0f)},
        {"RTF", 52, resume_ticks<c_microprocessor_component_rtf>(), timer_drive(25.0f)},
        {"TON in seconds", 49, {}, timer_drive(0.25f), true},
        {"TOF in seconds", 50, {}, timer_drive(1.0f), true},
        {"RTO in seconds", 51, {}, timer_drive(1.0f), true},
        {"RTF in seconds", 52, {}, timer_drive(0.5f), true},
        {"PID controller", 23,
         resume_with<c_microprocessor_component_pid_controller>(
             [](c_microprocessor_component_pid_controller& pid)
             {
                 // All three gains are non-zero, so the integral and derivative parts reach the
                 // output and their stored state is tested.
                 pid.kp.construct_from_value(0.5f);
                 pid.ki.construct_from_value(0.25f);
                 pid.kd.construct_from_value(1.0f);
             }),
         pid_drive},
        {"advanced PID", 39, {}, pid_drive},
        {"numerical junction",
         21,
         {},
         [](c_microprocessor_component_base& block, int t)
         {
             resume_set(block, 0, static_cast<float>(t) * 0.5f);
             resume_set(block, 1, t % 3 == 0);
         }},
    };
    constexpr int total = 160;
    for (const resume_case& test : cases)
    {
        c_microprocessor_definition whole;
        resume_make(whole, test.type, test.setup);
        std::vector<float> expected;
        resume_run(whole, test.drive, 0, total, expected);

        for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
        {
            if (test.binary_only && mode == e_archive_mode::xml)
            {
                continue;
            }
            // A split of 13 means that ticks 0 to 12 are done before the save. 1 and 2 save right
            // after the start, and 64 comes shortly after the timers' duration changed at 60.
            for (const int split : {1, 2, 13, 37, 64, 101})
            {
                // Built anew for each split, because running a design changes its state.
                c_microprocessor_definition before;
                resume_make(before, test.type, test.setup);
                std::vector<float> trace;
                resume_run(before, test.drive, 0, split, trace);

                c_microprocessor_definition after;
                if (mode == e_archive_mode::xml)
                {
                    ASSERT_TRUE(
                        microprocessor_design_read_text(after, microprocessor_design_write_text(before)))
                        << test.name;
                }
                else
                {
                    // copy_from serves as the binary round trip here.
                    ASSERT_TRUE(after.copy_from(before)) << test.name;
                }
                ASSERT_EQ(after.root.components.size(), 1u) << test.name;
                // Appends to the first half's trace. No link refresh or rebuild is called after
                // loading, so the loaded design must be ready to evaluate as it is.
                resume_run(after, test.drive, split, total, trace);
                ASSERT_EQ(trace, expected)
                    << test.name << (mode == e_archive_mode::xml ? " (XML)" : " (binary)")
                    << ", saved after tick " << split;
            }
        }
    }
}

TEST(MicroprocessorStatefulBlocksSave, LoadedCounterKeepsItsValue)
{
    // "is" true with a saved value: the first evaluation keeps it instead of loading the reset value.
    c_microprocessor_component_up_down counter;
    counter.reset_value.construct_from_value(3.0f);
    graph_test::read_record(e_archive_mode::xml, graph_test::state_pass,
                            graph_test::bytes_of(R"(<object is="true"><out1 v="7"/></object>)"), counter);
    microprocessor_tick_args args;
    counter.evaluate(args);
    EXPECT_EQ(counter.out.value, 7.0f);

    // Without the flag the saved 7 does not last: the first evaluation loads the reset value 3.
    c_microprocessor_component_up_down fresh;
    fresh.reset_value.construct_from_value(3.0f);
    graph_test::read_record(e_archive_mode::xml, graph_test::state_pass,
                            graph_test::bytes_of(R"(<object><out1 v="7"/></object>)"), fresh);
    fresh.evaluate(args);
    EXPECT_EQ(fresh.out.value, 3.0f);
}

// A value whose bytes run out reads as 0, not as what the remaining bytes would spell.
TEST(MicroprocessorStatefulBlocksSave, ModeCutShortInBinaryReadsZero)
{
    c_microprocessor_component_pulse pulse;
    pulse.mode = c_microprocessor_component_pulse::e_mode::always;
    vx_array<std::uint8_t> bytes =
        graph_test::write_record(e_archive_mode::binary, graph_test::design_pass, pulse);
    ASSERT_GE(bytes.size(), 4u);
    vx_array<std::uint8_t> cut;
    // Dropping two bytes cuts into the last value of the record. The size check above keeps the
    // unsigned subtraction from wrapping.
    cut.set_count(bytes.size() - 2);
    for (std::uint32_t i = 0; i < cut.size(); ++i)
    {
        cut.data()[i] = bytes.data()[i];
    }
    c_microprocessor_component_pulse read;
    graph_test::read_record(e_archive_mode::binary, graph_test::design_pass, cut, read);
    EXPECT_EQ(static_cast<std::int32_t>(read.mode), 0);
    // The full record returns the written mode, which shows that the 0 above comes from the cut.
    c_microprocessor_component_pulse whole;
    graph_test::read_record(e_archive_mode::binary, graph_test::design_pass, bytes, whole);
    EXPECT_EQ(whole.mode, c_microprocessor_component_pulse::e_mode::always);
}

// Every block setting away from its defaults, so that a lost key shows in the text.
void save_all_configure(c_microprocessor_component_base& block)
{
    // The first matching cast wins. Types without a branch, such as the SR latch, keep their
    // defaults and are still saved and compared.
    if (auto* pulse = dynamic_cast<c_microprocessor_component_pulse*>(&block))
    {
        pulse->mode = c_microprocessor_component_pulse::e_mode::on_to_off;
    }
    else if (auto* capacitor = dynamic_cast<c_microprocessor_component_capacitor*>(&block))
    {
        capacitor->charge_time = 0.5f;
        capacitor->discharge_time = 2.0f;
    }
    else if (auto* blinker = dynamic_cast<c_microprocessor_component_blinker*>(&block))
    {
        blinker->on_duration = 0.25f;
        blinker->off_duration = 0.75f;
    }
    else if (auto* counter = dynamic_cast<c_microprocessor_component_up_down*>(&block))
    {
        // Built from text to keep a spelling the number alone would not give: "2.0" must come back
        // as such, not as "2".
        counter->reset_value.construct_from_text(vx_string("2.0"));
        counter->increment.construct_from_text(vx_string("0.5"));
        counter->clamp_mode = c_microprocessor_component_up_down::e_mode::enabled;
        counter->min_value.construct_from_value(-3.0f);
        counter->max_value.construct_from_value(7.0f);
    }
    else if (auto* ton = dynamic_cast<c_microprocessor_component_ton*>(&block))
    {
        ton->time_unit = c_microprocessor_component_ton::e_time_unit::ticks;
    }
    else if (auto* rtf = dynamic_cast<c_microprocessor_component_rtf*>(&block))
    {
        // Set as a raw number, which must come back unchanged as u="4".
        rtf->time_unit = static_cast<c_microprocessor_component_rtf::e_time_unit>(4);
    }
    else if (auto* pid = dynamic_cast<c_microprocessor_component_pid_controller*>(&block))
    {
        pid->kp.construct_from_value(1.0f);
        pid->ki.construct_from_text(vx_string("0.50"));
        pid->kd.construct_from_value(2.0f);
    }
    else if (auto* slider = dynamic_cast<c_microprocessor_component_property_slider*>(&block))
    {
        slider->name = vx_string("throttle");
        slider->minimum.construct_from_value(-5.0f);
        slider->maximum.construct_from_value(5.0f);
        slider->rounding.construct_from_value(0.5f);
        slider->value.construct_from_value(1.5f);
    }
    else if (auto* dropdown = dynamic_cast<c_microprocessor_component_property_selector*>(&block))
    {
        dropdown->name = vx_string("gear");
        dropdown->options.push_back({vx_string("low"), numeric_property::from_value(1.0f)});
        // "label" is the label that the file form leaves out, so this option tests a missing key
        // and "low" a written one.
        dropdown->options.push_back({vx_string("label"), numeric_property::from_value(2.0f)});
        dropdown->selected_index = 1;
        dropdown->rebuild_from_properties();
    }
    else if (auto* toggle = dynamic_cast<c_microprocessor_component_property_toggle*>(&block))
    {
        toggle->name = vx_string("lights");
        toggle->on_label = vx_string("bright");
        // An empty label is not the toggle's file default, so it must be written as off="".
        toggle->off_label = vx_string("");
        toggle->state = true;
    }
    else if (auto* number = dynamic_cast<c_microprocessor_component_property_number*>(&block))
    {
        number->name = vx_string("depth");
        number->value.construct_from_text(vx_string("12.5"));
    }
    else if (auto* text = dynamic_cast<c_microprocessor_component_property_text*>(&block))
    {
        // Contains characters that XML has to escape, so a missing escape would break the reading
        // or change the text.
        text->text = vx_string("a <note> & \"quotes\"");
    }
    else if (auto* tooltip_number = dynamic_cast<c_microprocessor_component_property_output_number*>(&block))
    {
        tooltip_number->label = vx_string("");
        tooltip_number->mode = c_microprocessor_component_property_output_number::e_mode::if_error;
    }
    else if (auto* tooltip_bool = dynamic_cast<c_microprocessor_component_property_output_bool*>(&block))
    {
        tooltip_bool->on_label = vx_string("yes");
        // A negative mode checks that the sign survives both forms.
        tooltip_bool->mode = static_cast<c_microprocessor_component_property_output_bool::e_mode>(-2);
    }
}

// The design is written to text, read back, copied through binary and written again, and the two
// texts must match. A key lost by either form shows, as long as the first text contained it; the
// search for single keys at the end covers that gap.
TEST(MicroprocessorStatefulBlocksSave, EveryBlockTypeKeepsEveryKeyThroughBothForms)
{
    c_microprocessor_definition design;
    std::vector<std::uint32_t> types;
    for (std::uint32_t type = 0; type < 60; ++type)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(type);
        if (!block)
        {
            continue;
        }
        types.push_back(type);
        block->id = ++design.id_counter;
        block->pos = {static_cast<float>(type), 1.0f};
        save_all_configure(*block);
        design.root.components.push_back(std::move(block));
    }
    // The loop above skips numbers for which the factory gives null, so without this list a type
    // that could no longer be created would go unnoticed.
    for (const std::uint32_t type : {19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 33u, 34u, 37u,
                                     39u, 43u, 44u, 48u, 49u, 50u, 51u, 52u, 53u, 57u, 58u, 59u})
    {
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    }
    // Some runtime state: every on/off input on, number inputs 3, 4.5, 6 ..., for a few ticks.
    microprocessor_tick_args args;
    for (int tick = 0; tick < 5; ++tick)
    {
        for (auto& block : design.root.components)
        {
            // Starts over for each block, so number inputs hold the same constants in all five
            // ticks.
            float next_number = 3.0f;
            for (c_microprocessor_logic_node_input* in : block->inputs)
            {
                if (auto* on_off = in->as_bool())
                {
                    // On, on, off, on, on: the pause at tick 2 gives blocks that react to changes
                    // both a falling and a rising edge.
                    on_off->value = tick != 2;
                }
                else if (auto* number = in->as_f32())
                {
                    number->value = next_number;
                    next_number += 1.5f;
                }
            }
        }
        design.root.evaluate(args);
    }

    const std::string text = microprocessor_design_write_text(design);
    c_microprocessor_definition from_text;
    ASSERT_TRUE(microprocessor_design_read_text(from_text, text));
    c_microprocessor_definition through_binary;
    ASSERT_TRUE(through_binary.copy_from(from_text));
    EXPECT_EQ(through_binary.root.components.size(), types.size());
    EXPECT_EQ(microprocessor_design_write_text(through_binary), text);

    // A few of the keys that the equality above would miss if they were never written.
    for (const char* key :
         {R"(m="0")", R"(ct="0.5")", R"(dt="2")", R"(on="0.25")", R"(u="1")", R"(u="4")",
          R"(<ki text="0.50" value="0.5"/>)", R"(name="throttle")", R"(<i l="low">)",
          R"(n="lights" on="bright" off="")", R"(m="-2")", R"(c1=")", R"(te=")", R"(is="true")", R"(note)"})
    {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}

} // namespace
