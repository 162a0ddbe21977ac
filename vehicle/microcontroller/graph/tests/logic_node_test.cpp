/*
 * Runs the same checks on the input and output pins of five value kinds: on/off, number,
 * composite, video and audio. pin_sample supplies two values and a comparison per kind, other_kind
 * a mismatching partner, and the MicroprocessorPins fixture ties both to the pin and port classes.
 * The typed tests follow a value along its route: pulled from a port, latched from a linked
 * output, copied to an output and pushed to a port. Two plain tests at the end cover what needs a
 * specific kind: reuse of the audio array, and the order in which several pins share out the
 * ports.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// Two distinct values of each kind (the first differs from the default) and their comparison.
template <typename T>
struct pin_sample;

// Has only two values to offer, so second() is the off state.
template <>
struct pin_sample<bool>
{
    static bool first() { return true; }
    static bool second() { return false; }
    static bool equal(bool a, bool b) { return a == b; }
};

// Both numbers are exact in binary, so they can be compared with ==.
template <>
struct pin_sample<float>
{
    static float first() { return 3.5f; }
    static float second() { return -2.0f; }
    static bool equal(float a, float b) { return a == b; }
};

// Fills both parts of a composite, the bit mask and the number channels, so a copy that misses
// either one is noticed.
template <>
struct pin_sample<c_vehicle_logic_data_composite>
{
    static c_vehicle_logic_data_composite first()
    {
        c_vehicle_logic_data_composite v;
        // Binary 101: bits 0 and 2 are on.
        v.bools = 5;
        v.channels[2] = 2.5f;
        return v;
    }
    static c_vehicle_logic_data_composite second()
    {
        c_vehicle_logic_data_composite v;
        // The last bit and the last channel, which a copy that stops early would lose.
        v.bools = 1u << 31;
        v.channels[31] = -1.0f;
        return v;
    }
    static bool equal(const c_vehicle_logic_data_composite& a, const c_vehicle_logic_data_composite& b)
    {
        return a.bools == b.bools && a.channels == b.channels;
    }
};

// Sets fields at both ends of the structure, among them the last of its layers, to show that the
// value is carried over as a whole.
template <>
struct pin_sample<c_vehicle_logic_data_video>
{
    static c_vehicle_logic_data_video first()
    {
        c_vehicle_logic_data_video v;
        v.header[0] = 7;
        v.layers[31].script_key = 11;
        v.count = 3;
        v.flags[0] = 1;
        return v;
    }
    static c_vehicle_logic_data_video second()
    {
        c_vehicle_logic_data_video v;
        v.header[1] = 9;
        v.count = 1;
        return v;
    }
    // Of the layers, the key of layer 31 stands for the rest. Layers 0 to 30 and the script
    // pointers are not compared, so a difference there goes unnoticed.
    static bool equal(const c_vehicle_logic_data_video& a, const c_vehicle_logic_data_video& b)
    {
        return a.header == b.header && a.count == b.count && a.flags == b.flags &&
               a.layers[31].script_key == b.layers[31].script_key && a.wide == b.wide && a.words == b.words;
    }
};

// The two samples differ in length, 4 against 2, so a copy from one to the other must also carry
// the sample count.
template <>
struct pin_sample<c_vehicle_logic_data_audio>
{
    static c_vehicle_logic_data_audio first()
    {
        c_vehicle_logic_data_audio v;
        v.resize(4);
        v.samples()[0] = 1.5f;
        v.samples()[3] = -0.5f;
        v.word = 2;
        return v;
    }
    static c_vehicle_logic_data_audio second()
    {
        c_vehicle_logic_data_audio v;
        v.resize(2);
        v.samples()[1] = 0.25f;
        return v;
    }
    static bool equal(const c_vehicle_logic_data_audio& a, const c_vehicle_logic_data_audio& b)
    {
        // Lengths come first: the loop below indexes both arrays by a's count.
        if (a.sample_count() != b.sample_count() || a.word != b.word || a.wide != b.wide)
        {
            return false;
        }
        for (std::uint32_t i = 0; i < a.sample_count(); ++i)
        {
            if (a.samples()[i] != b.samples()[i])
            {
                return false;
            }
        }
        return true;
    }
};

// An output pin and ports of a kind other than T's.
template <typename T>
struct other_kind
{
    using output = c_microprocessor_logic_node_output_bool;
    using input_port = c_vehicle_logic_slot_input_bool;
    using output_port = c_vehicle_logic_slot_output_bool;
};
// Without this, on/off would be paired with itself; the number kind takes its place.
template <>
struct other_kind<bool>
{
    using output = c_microprocessor_logic_node_output_f32;
    using input_port = c_vehicle_logic_slot_input_f32;
    using output_port = c_vehicle_logic_slot_output_f32;
};

// Gathers the classes belonging to T. Test bodies reach these names through TestFixture, with
// typename, because they are compiled as templates deriving from this class.
template <typename T>
class MicroprocessorPins : public ::testing::Test
{
protected:
    using sample = pin_sample<T>;
    using input_pin = typename microprocessor_pin_classes<T>::input;
    using output_pin = typename microprocessor_pin_classes<T>::output;
    using input_port = typename microprocessor_pin_traits<T>::input_port;
    using output_port = typename microprocessor_pin_traits<T>::output_port;
};

using pin_value_types = ::testing::Types<bool, float, c_vehicle_logic_data_composite,
                                         c_vehicle_logic_data_video, c_vehicle_logic_data_audio>;
// Makes every TYPED_TEST of this suite run five times, once per type in the list.
TYPED_TEST_SUITE(MicroprocessorPins, pin_value_types);

// Checks the kind, the direction and the typed casts of a bare input and output pin.
TYPED_TEST(MicroprocessorPins, CastsAnswerOnlyTheirOwnKindAndDirection)
{
    typename TestFixture::input_pin input;
    typename TestFixture::output_pin output;
    EXPECT_EQ(input.get_type(), microprocessor_pin_traits<TypeParam>::kind);
    EXPECT_EQ(output.get_type(), microprocessor_pin_traits<TypeParam>::kind);
    EXPECT_EQ(input.as_input(), &input);
    EXPECT_EQ(input.as_output(), nullptr);
    EXPECT_EQ(output.as_output(), &output);
    EXPECT_EQ(output.as_input(), nullptr);
    EXPECT_TRUE(input.is_input());
    EXPECT_FALSE(output.is_input());
    // Each cast that answers adds one, so a sum of 1 means that one of the five answered and the
    // other four gave null.
    const int input_casts = (input.as_bool() != nullptr) + (input.as_f32() != nullptr) +
                            (input.as_composite() != nullptr) + (input.as_video() != nullptr) +
                            (input.as_audio() != nullptr);
    const int output_casts = (output.as_bool() != nullptr) + (output.as_f32() != nullptr) +
                             (output.as_composite() != nullptr) + (output.as_video() != nullptr) +
                             (output.as_audio() != nullptr);
    EXPECT_EQ(input_casts, 1);
    EXPECT_EQ(output_casts, 1);
}

// Goes through both outcomes of linking to a wrong kind: with an earlier link in place, and with
// none.
TYPED_TEST(MicroprocessorPins, LinkTakesOnlyAnOutputOfItsKind)
{
    using sample = typename TestFixture::sample;
    typename TestFixture::input_pin input;
    typename TestFixture::output_pin same;
    typename other_kind<TypeParam>::output other;
    // The two pins start with different values, so a latch that does nothing cannot pass.
    same.value = sample::second();
    input.value = sample::first();

    // Linked without clearing: the earlier link stays.
    input.link(&same);
    input.link(&other);
    EXPECT_EQ(input.get_linked_output(), &same);
    input.latch();
    EXPECT_TRUE(sample::equal(input.value, sample::second()));

    // Cleared, then linked to another kind: unresolved, and latching keeps the value.
    input.value = sample::first();
    input.link(nullptr);
    input.link(&other);
    EXPECT_EQ(input.get_linked_output(), nullptr);
    input.latch();
    EXPECT_TRUE(sample::equal(input.value, sample::first()));
}

// Plays the part of the caller, who has to test the disabled flag before calling latch. The link
// is made in spite of the flag.
TYPED_TEST(MicroprocessorPins, DisabledInputSkippedByTheCallerKeepsItsValue)
{
    using sample = typename TestFixture::sample;
    typename TestFixture::input_pin input;
    typename TestFixture::output_pin source;
    input.disabled = true;
    input.link(&source);
    input.value = sample::first();
    for (int tick = 0; tick < 3; ++tick)
    {
        // The source goes second, first, second over the three ticks, so it ends on a value the
        // input must not have.
        source.value = tick % 2 == 0 ? sample::second() : sample::first();
        if (!input.disabled)
        {
            input.latch();
        }
    }
    EXPECT_TRUE(sample::equal(input.value, sample::first()));
}

TYPED_TEST(MicroprocessorPins, CopyToOutputMovesTheWholeValue)
{
    using sample = typename TestFixture::sample;
    typename TestFixture::input_pin input;
    typename TestFixture::output_pin output;
    typename other_kind<TypeParam>::output other;
    input.value = sample::first();
    // Starts different from the input, so the match below can come only from the copy.
    output.value = sample::second();
    input.copy_to_output(output);
    EXPECT_TRUE(sample::equal(output.value, sample::first()));
    // An output of another kind is left alone.
    const auto before = other.value;
    input.copy_to_output(other);
    EXPECT_EQ(other.value, before);
}

// Shows first that pull and push change nothing while no port is bound, then binds both pins from
// one mixed list and repeats them.
TYPED_TEST(MicroprocessorPins, PortsArePulledAndPushedOnlyWhenBound)
{
    using sample = typename TestFixture::sample;
    typename TestFixture::input_pin input;
    typename TestFixture::output_pin output;
    typename TestFixture::input_port in_port;
    typename TestFixture::output_port out_port;
    in_port.value = sample::first();
    out_port.value = sample::second();

    // The port holds first(), so a pull without a binding would show up as a changed input.
    input.value = sample::second();
    input.pull_from_port();
    EXPECT_TRUE(sample::equal(input.value, sample::second()));
    output.value = sample::first();
    output.push_to_port();
    EXPECT_TRUE(sample::equal(out_port.value, sample::second()));

    // Ports of another kind, and the other direction, come first and are skipped.
    typename other_kind<TypeParam>::output_port other_output;
    typename other_kind<TypeParam>::input_port other_input;
    microprocessor_port_list ports;
    ports.push_back(&other_output);
    // A null entry must be stepped over like a port that does not fit.
    ports.push_back(nullptr);
    ports.push_back(&other_input);
    ports.push_back(&out_port);
    ports.push_back(&in_port);
    std::uint32_t input_counter = 0;
    std::uint32_t output_counter = 0;
    // Each direction has its own counter. It counts matching ports, not list positions: the
    // input's match is at index 4, yet its counter ends at 1.
    input.bind_port(ports, input_counter);
    output.bind_port(ports, output_counter);
    ASSERT_EQ(input.bound_port, &in_port);
    ASSERT_EQ(output.bound_port, &out_port);
    EXPECT_EQ(input_counter, 1u);
    EXPECT_EQ(output_counter, 1u);

    // The input goes from second() to the port's first(), and the output port from second() to the
    // output's first().
    input.pull_from_port();
    EXPECT_TRUE(sample::equal(input.value, sample::first()));
    output.push_to_port();
    EXPECT_TRUE(sample::equal(out_port.value, sample::first()));
}

// Audio copies reuse the sample array when the counts match and replace it when they differ.
TEST(MicroprocessorAudioPins, CopyReallocatesOnlyWhenTheCountChanges)
{
    c_microprocessor_logic_node_input_audio input;
    c_microprocessor_logic_node_output_audio output;
    input.value = pin_sample<c_vehicle_logic_data_audio>::first();
    // Matches the 4 samples of the source, so the copy has no reason to replace the array and its
    // address must stay the same.
    output.value.resize(4);
    const float* kept = output.value.samples();
    input.copy_to_output(output);
    EXPECT_EQ(output.value.samples(), kept);
    EXPECT_EQ(output.value.samples()[3], -0.5f);

    // Now 2 samples go into an array of 4. Count and content are checked but not the address,
    // since an allocator may hand the same one out again.
    input.value = pin_sample<c_vehicle_logic_data_audio>::second();
    input.copy_to_output(output);
    EXPECT_EQ(output.value.sample_count(), 2u);
    EXPECT_EQ(output.value.samples()[1], 0.25f);
}

// Several pins bound with one shared counter take successive ports: the nth number output pin gets
// the nth number output port, whatever lies between them.
TEST(MicroprocessorPinBinding, PinsTakeThePortsOfTheirKindInOrder)
{
    c_vehicle_logic_slot_output_bool on_off_out;
    c_vehicle_logic_slot_output_f32 a;
    c_vehicle_logic_slot_input_f32 number_in;
    c_vehicle_logic_slot_output_f32 b;
    c_vehicle_logic_slot_output_composite composite_out;
    c_vehicle_logic_slot_output_f32 c;
    c_vehicle_logic_slot_input_bool on_off_in;
    microprocessor_port_list ports;
    // The list type is spelled out because the addresses are of different port classes and have no
    // common type to deduce.
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &on_off_out, &a, &number_in, &b, &composite_out, &c, &on_off_in})
    {
        ports.push_back(port);
    }

    c_microprocessor_logic_node_output_f32 pins[4];
    std::uint32_t counter = 0;
    for (c_microprocessor_logic_node_output_f32& pin : pins)
    {
        // The counter carries over from pin to pin. Starting at 0 for each would give all of them
        // port a.
        pin.bind_port(ports, counter);
    }
    EXPECT_EQ(pins[0].bound_port, &a);
    EXPECT_EQ(pins[1].bound_port, &b);
    EXPECT_EQ(pins[2].bound_port, &c);
    // There are three matching ports for four pins: the last pin stays unbound and the counter
    // stops at 3.
    EXPECT_EQ(pins[3].bound_port, nullptr);
    EXPECT_EQ(counter, 3u);

    // Inputs bind input ports only: the one number input, then nothing.
    c_microprocessor_logic_node_input_f32 first;
    c_microprocessor_logic_node_input_f32 second;
    // Inputs start from 0 again; continuing from the outputs' 3 would pass over the one number
    // input.
    std::uint32_t input_counter = 0;
    first.bind_port(ports, input_counter);
    second.bind_port(ports, input_counter);
    EXPECT_EQ(first.bound_port, &number_in);
    EXPECT_EQ(second.bound_port, nullptr);
    EXPECT_EQ(input_counter, 1u);

    // Binding again against a list without a match drops the earlier port.
    microprocessor_port_list none;
    // A fresh counter, so that the empty list alone accounts for the missing match.
    std::uint32_t zero = 0;
    first.bind_port(none, zero);
    EXPECT_EQ(first.bound_port, nullptr);
}

} // namespace
