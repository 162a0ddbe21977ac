/*
 * Checks how sfx_data and its layers survive the trip through XML. The helpers read and write wrap
 * a fresh archive each, one loading from text and one producing it, so a test can compare records
 * with exact text or send one through both. The cases cover defaults for absent attributes, the
 * exact spelling of the underwater flag, and lists that are written even when empty.
 */
#include "effects_audio/records/sfx_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace
{

vx_array<std::uint8_t> array_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed load ends
// only this helper, and the calling test goes on with an unread record.
void read(std::string_view text, sfx_data& record)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(array_of(text)));
    archive.serialise_child(archive.root(), "sfx_data", record);
}

std::string write(sfx_data& record)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(archive.root(), "sfx_data", record, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    // The length is passed along, so the result does not depend on a terminating zero in the
    // output.
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

TEST(SfxData, EmptyElementsReadAsTheDefaults)
{
    sfx_data data;
    // Values other than the defaults, so the checks below show that reading resets absent
    // attributes and does not just skip them.
    data.name = "old";
    data.range_outer = 3.0f;
    read("<sfx_data><sfx_layers><sfx_layer sfx_filename_loop=\"audio/hum.ogg\"/></sfx_layers></sfx_data>",
         data);
    EXPECT_TRUE(data.name.is_empty());
    EXPECT_EQ(data.range_inner, 1.0f);
    EXPECT_EQ(data.range_outer, 10.0f);
    EXPECT_EQ(data.priority, 0.5f);
    EXPECT_TRUE(data.is_underwater_affected);
    ASSERT_EQ(data.layers.size(), 1u);
    const sfx_layer& layer = data.layers.at(0);
    EXPECT_EQ(layer.filename_loop, "audio/hum.ogg");
    EXPECT_TRUE(layer.filename_start.is_empty());
    EXPECT_EQ(layer.gain, 1.0f);
    EXPECT_EQ(layer.loop_start_time, 0.75f);
    EXPECT_EQ(layer.loop_blend_duration, 10.0f);
    EXPECT_EQ(layer.volume_fade_speed, 1.0f);
    EXPECT_EQ(layer.pitch_fade_speed, 1.0f);
}

TEST(SfxData, UnderwaterFlagReadsTrueOnlyForTheExactText)
{
    // An attribute that is present but empty gives false, while the test above shows that an
    // absent one gives true.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", false}, {"1", false}, {"false", false}, {"", false}};
    for (const auto& [text, expected] : cases)
    {
        sfx_data data;
        read(std::string("<sfx_data sfx_is_underwater_affected=\"") + text + "\"/>", data);
        EXPECT_EQ(data.is_underwater_affected, expected) << text;
    }
}

TEST(SfxData, DefaultsWriteNoAttributesAndAnEmptyLayerList)
{
    sfx_data data;
    EXPECT_EQ(write(data),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sfx_data>\n\t<sfx_layers/>\n</sfx_data>\n\n");

    data.name = "engine";
    // 0.25 and 0.5 are exact in binary, so they come back equal after passing through text.
    data.priority = 0.25f;
    sfx_layer& layer = data.layers.emplace_back();
    layer.filename_start = "a.ogg";
    layer.gain = 0.5f;
    const std::string text = write(data);
    sfx_data back;
    read(text, back);
    EXPECT_EQ(back.name, "engine");
    EXPECT_EQ(back.priority, 0.25f);
    ASSERT_EQ(back.layers.size(), 1u);
    EXPECT_EQ(back.layers.at(0).filename_start, "a.ogg");
    EXPECT_EQ(back.layers.at(0).gain, 0.5f);
    // Reading appends layers to those already there.
    read(text, back);
    EXPECT_EQ(back.layers.size(), 2u);
}

TEST(SfxData, AnEmptyListStillWritesItsElement)
{
    vx_ring_array<sfx_data> none;
    std::uint32_t skipped = 0;
    vx_archive out(e_archive_mode::xml, true);
    // serialise_sfx_datas is handed the parent element; the sfx_datas element is expected to
    // appear inside it.
    vx_xml_node* definition = out.get_document()->append_element(out.root(), "definition");
    serialise_sfx_datas(out, definition, none, skipped);
    vx_array<std::uint8_t> text;
    ASSERT_TRUE(out.copy_output(text));
    const std::string written(reinterpret_cast<const char*>(text.data()), text.size());
    EXPECT_NE(written.find("<sfx_datas/>"), std::string::npos) << written;

    vx_archive in(e_archive_mode::xml, false);
    ASSERT_TRUE(in.load_input(array_of(written)));
    vx_ring_array<sfx_data> back;
    serialise_sfx_datas(in, vx_xml_document::first_child(in.root(), "definition"), back, skipped);
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(skipped, 0u);
}

} // namespace
