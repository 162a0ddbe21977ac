/*
 * Checks how a block's record is written and read, using the bridges as the simplest blocks with
 * one input and one output. The design pass carries id, position and links, and the state pass the
 * pin values. Most tests write one block, read the bytes into a second one and compare. The second
 * block often starts with values of its own, which shows whether a field was replaced or left
 * alone.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

using graph_test::design_pass;
using graph_test::object_text;
using graph_test::read_record;
using graph_test::state_pass;
using graph_test::write_record;

constexpr e_archive_mode serialise_modes[] = {e_archive_mode::xml, e_archive_mode::binary};

const char* mode_name(e_archive_mode mode)
{
    return mode == e_archive_mode::xml ? "xml" : "binary";
}

TEST(MicroprocessorComponentSerialise, DesignPassRoundTripsIdPositionAndLinks)
{
    // Both modes must agree on what is kept, although XML omits defaults and binary stores fields
    // by position.
    for (e_archive_mode mode : serialise_modes)
    {
        c_microprocessor_component_bridge_f32_output written;
        written.id = 5;
        // Each field gets a value other than its default, so one that is not stored shows up as a
        // mismatch.
        written.pos = {1.0f, -2.5f};
        written.input.link_component_id = 3;
        written.input.link_node_index = 1;
        written.input.disabled = true;
        written.input.value = 7.0f;
        const vx_array<std::uint8_t> bytes = write_record(mode, design_pass, written);

        c_microprocessor_component_bridge_f32_output read;
        read_record(mode, design_pass, bytes, read);
        EXPECT_EQ(read.id, 5u) << mode_name(mode);
        EXPECT_EQ(read.pos.x, 1.0f) << mode_name(mode);
        EXPECT_EQ(read.pos.y, -2.5f) << mode_name(mode);
        EXPECT_EQ(read.input.link_component_id, 3u) << mode_name(mode);
        EXPECT_EQ(read.input.link_node_index, 1u) << mode_name(mode);
        EXPECT_TRUE(read.input.disabled) << mode_name(mode);
        // The design pass carries no values.
        EXPECT_EQ(read.input.value, 0.0f) << mode_name(mode);
    }
}

// An attribute or element is absent when it holds its default. In the cases, flags 1 is the design
// pass, 4 the state pass and 5 both.
TEST(MicroprocessorComponentSerialise, XmlLeavesOutDefaults)
{
    struct xml_case
    {
        const char* name;
        std::uint32_t id;
        vx_vec2 pos;
        std::uint32_t link;
        bool disabled;
        std::uint32_t flags;
        float value;
        const char* expected;
    };
    // NaN is not dropped like a plain 0: the attribute appears, holding 0, so the file never
    // contains a NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const xml_case cases[] = {
        {"all defaults", 0, {}, 0, false, 5, 0.0f, "<object/>"},
        {"id and position",
         5,
         {1.0f, 2.0f},
         0,
         false,
         1,
         0.0f,
         "<object id=\"5\"><pos x=\"1\" y=\"2\"/></object>"},
        {"link", 0, {}, 9, false, 1, 0.0f, "<object><in1 component_id=\"9\"/></object>"},
        {"disabled", 0, {}, 0, true, 1, 0.0f, "<object><in1 disabled=\"true\"/></object>"},
        {"value in the state pass",
         0,
         {},
         0,
         false,
         4,
         1.5f,
         "<object><in1 v=\"1.5\"/><out1 v=\"1.5\"/></object>"},
        {"value in the design pass", 0, {}, 0, false, 1, 1.5f, "<object/>"},
        {"NaN is written as 0", 0, {}, 0, false, 4, nan, "<object><in1 v=\"0\"/><out1 v=\"0\"/></object>"},
    };
    for (const xml_case& c : cases)
    {
        c_microprocessor_component_bridge_f32_input bridge;
        bridge.id = c.id;
        bridge.pos = c.pos;
        bridge.input.link_component_id = c.link;
        bridge.input.disabled = c.disabled;
        // Both pins get the same value, which is why the state cases expect an in1 and an out1
        // element.
        bridge.input.value = c.value;
        bridge.output.value = c.value;
        EXPECT_EQ(object_text(write_record(e_archive_mode::xml, c.flags, bridge)), c.expected) << c.name;
    }
}

TEST(MicroprocessorComponentSerialise, StateValuesOfEachKind)
{
    for (e_archive_mode mode : serialise_modes)
    {
        c_microprocessor_component_bridge_bool_input on_off;
        // Only the output is switched on; the input staying false shows the two pins are not mixed
        // up.
        on_off.output.value = true;
        c_microprocessor_component_bridge_bool_input on_off_read;
        read_record(mode, state_pass, write_record(mode, state_pass, on_off), on_off_read);
        EXPECT_TRUE(on_off_read.output.value) << mode_name(mode);
        EXPECT_FALSE(on_off_read.input.value) << mode_name(mode);

        c_microprocessor_component_bridge_composite_output composite;
        // 5 is binary 101, so on/off channels 0 and 2 are set. Index 31 below is the last number
        // channel and covers the end of the array.
        composite.input.value.bools = 5;
        composite.input.value.channels[2] = 2.5f;
        composite.input.value.channels[31] = std::numeric_limits<float>::infinity();
        c_microprocessor_component_bridge_composite_output composite_read;
        // This leftover is compared only in binary mode, where the stored 0 must replace it.
        composite_read.input.value.channels[0] = 4.0f;
        read_record(mode, state_pass, write_record(mode, state_pass, composite), composite_read);
        EXPECT_EQ(composite_read.input.value.bools, 5u) << mode_name(mode);
        EXPECT_EQ(composite_read.input.value.channels[2], 2.5f) << mode_name(mode);
        // An infinite channel: XML writes the largest number, binary reads it as 0.
        EXPECT_EQ(composite_read.input.value.channels[31],
                  mode == e_archive_mode::binary ? 0.0f : std::numeric_limits<float>::max())
            << mode_name(mode);
        if (mode == e_archive_mode::binary)
        {
            // Binary stores every channel.
            EXPECT_EQ(composite_read.input.value.channels[0], 0.0f);
        }

        c_microprocessor_component_bridge_f32_input number;
        number.input.value = std::numeric_limits<float>::quiet_NaN();
        c_microprocessor_component_bridge_f32_input number_read;
        // Starts at 6 so that the 0 read back must come from the record and not from a fresh pin.
        number_read.input.value = 6.0f;
        read_record(mode, state_pass, write_record(mode, state_pass, number), number_read);
        EXPECT_EQ(number_read.input.value, 0.0f) << mode_name(mode);
    }
}

TEST(MicroprocessorComponentSerialise, VideoAndAudioStoreNothingAndReadingKeepsTheValue)
{
    for (e_archive_mode mode : serialise_modes)
    {
        c_microprocessor_component_bridge_video_output video;
        // The written count of 3 differs from the reader's 2, so the result tells a kept value
        // from one that was stored or cleared.
        video.output.value.count = 3;
        const vx_array<std::uint8_t> video_bytes = write_record(mode, state_pass, video);
        if (mode == e_archive_mode::xml)
        {
            EXPECT_EQ(object_text(video_bytes), "<object/>");
        }
        else
        {
            // Binary has no wrapper element, so a block without stored values takes no bytes at
            // all.
            EXPECT_EQ(video_bytes.size(), 0u);
        }
        c_microprocessor_component_bridge_video_output video_read;
        video_read.output.value.count = 2;
        read_record(mode, state_pass, video_bytes, video_read);
        EXPECT_EQ(video_read.output.value.count, 2u) << mode_name(mode);

        c_microprocessor_component_bridge_audio_input audio;
        audio.input.value.resize(8);
        c_microprocessor_component_bridge_audio_input audio_read;
        audio_read.input.value.resize(3);
        read_record(mode, state_pass, write_record(mode, state_pass, audio), audio_read);
        EXPECT_EQ(audio_read.input.value.sample_count(), 3u) << mode_name(mode);
    }
}

TEST(MicroprocessorComponentSerialise, BinaryBoolOnlyByteOneReadsTrue)
{
    // 2 and 255 are non-zero yet must read as false; only the exact byte 1 means true.
    for (const std::uint8_t byte : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{255}})
    {
        // State pass of an on/off bridge: the input's byte, then the output's.
        vx_array<std::uint8_t> bytes;
        bytes.set_count(2);
        bytes.data()[0] = byte;
        bytes.data()[1] = byte;
        c_microprocessor_component_bridge_bool_output bridge;
        // Preset to true so that bytes 2 and 255 have to overwrite it with false.
        bridge.input.value = true;
        read_record(e_archive_mode::binary, state_pass, bytes, bridge);
        EXPECT_EQ(bridge.input.value, byte == 1) << int(byte);
        EXPECT_EQ(bridge.output.value, byte == 1) << int(byte);
    }
}

TEST(MicroprocessorComponentSerialise, BinaryCutInsideAPinKeepsTheFieldsBehindTheCut)
{
    // A record cut short must leave every field it does not fully contain as it was, with no
    // half-read numbers.
    c_microprocessor_component_bridge_f32_input written;
    written.id = 5;
    written.input.link_component_id = 3;
    written.input.link_node_index = 4;
    written.input.disabled = true;
    // Five four-byte fields and a one-byte flag make 21 bytes; the output pin adds nothing in the
    // design pass.
    const vx_array<std::uint8_t> whole = write_record(e_archive_mode::binary, design_pass, written);
    // id, x, y, component id, node index, disabled; cut two bytes into the node index.
    ASSERT_EQ(whole.size(), 21u);
    vx_array<std::uint8_t> bytes;
    // The node index takes bytes 16 to 19, so 18 bytes hold four whole fields and half of the
    // fifth.
    bytes.set_count(18);
    std::memcpy(bytes.data(), whole.data(), 18);

    c_microprocessor_component_bridge_f32_input read;
    // 9 is neither the written 4 nor the default 0, so finding it afterwards proves the field was
    // not touched.
    read.input.link_node_index = 9;
    const vx_serialise_context context(nullptr, nullptr, design_pass);
    // The archive is driven by hand because overrun has to be asked after the read.
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(bytes));
    read.serialise(context, archive, archive.root());
    EXPECT_TRUE(archive.overrun());
    EXPECT_EQ(read.id, 5u);
    EXPECT_EQ(read.input.link_component_id, 3u);
    EXPECT_EQ(read.input.link_node_index, 9u);
    EXPECT_FALSE(read.input.disabled);
}

} // namespace
