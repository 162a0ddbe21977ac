/*
 * Checks the binary form of map labels and skinned mesh bone entries: sizes and offsets, round
 * trips, and what is left in a record when the input ends early or a count is too large.
 * write_record turns a sample record into bytes, and the tests read them back through the same
 * serialise functions, in some cases after cutting them or overwriting the count in place. Several
 * targets are filled beforehand, so that a value reset to zero, a value kept and a list released
 * give different results.
 */
#include "engine/serialise/formats/map_label_record.h"
#include "engine/serialise/formats/skinned_mesh_data_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

namespace
{

template <typename Serialise, typename Record>
std::vector<std::uint8_t> write_record(Serialise serialise, Record& record)
{
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes});
    serialise(stream, record);
    EXPECT_FALSE(stream.overrun());
    return bytes;
}

map_label_record sample_label()
{
    map_label_record label;
    label.position = {1.5, -2.0, 1e9};
    label.text = "Harbour";
    label.first_value = 7;
    label.second_value = -3;
    return label;
}

TEST(FormatsMapLabel, SizesAndRoundTrip)
{
    map_label_record label = sample_label();
    const std::vector<std::uint8_t> full = write_record(map_label_record_serialise, label);
    const std::vector<std::uint8_t> short_form = write_record(map_data_label_serialise, label);
    // Three doubles, a two-byte length, the seven letters of "Harbour" and two 4-byte integers
    // make 41 bytes; the short form has only the first integer and makes 37.
    EXPECT_EQ(full.size(), 24u + 2u + 7u + 8u);
    EXPECT_EQ(short_form.size(), 24u + 2u + 7u + 4u);
    std::int32_t second = 0;
    std::memcpy(&second, full.data() + full.size() - 4, 4);
    EXPECT_EQ(second, -3);

    map_label_record back;
    vx_binary_stream stream{std::span<const std::uint8_t>(full)};
    map_label_record_serialise(stream, back);
    EXPECT_FALSE(stream.overrun());
    EXPECT_EQ(back.position, label.position);
    EXPECT_EQ(back.text, label.text);
    EXPECT_EQ(back.first_value, 7);
    EXPECT_EQ(back.second_value, -3);
}

TEST(FormatsMapLabel, ListCutAfterATextReadsFirstValueZero)
{
    // A map-data label list of two labels, cut right after the second label's text.
    vx_ring_array<map_label_record> labels;
    labels.push_back(sample_label());
    labels.push_back(sample_label());
    std::vector<std::uint8_t> bytes;
    {
        vx_binary_stream stream(vx_binary_output{bytes});
        stream.serialise_list(labels,
                              [&](map_label_record& label) { map_data_label_serialise(stream, label); });
    }
    // The last four bytes are the second label's first_value, since the short form ends with it.
    bytes.resize(bytes.size() - 4);

    vx_ring_array<map_label_record> back;
    vx_binary_stream stream{std::span<const std::uint8_t>(bytes)};
    stream.serialise_list(back, [&](map_label_record& label) { map_data_label_serialise(stream, label); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at(0).first_value, 7);
    EXPECT_EQ(back.at(1).text, "Harbour");
    EXPECT_EQ(back.at(1).first_value, 0);

    // The full label keeps its second value when only the first arrives.
    map_label_record label = sample_label();
    const std::vector<std::uint8_t> full = write_record(map_label_record_serialise, label);
    map_label_record partial;
    partial.first_value = 99;
    partial.second_value = 42;
    // 41 - 2 = 39 bytes: first_value is whole, while second_value has two of its four bytes and is
    // not touched.
    vx_binary_stream cut{std::span<const std::uint8_t>(full.data(), full.size() - 2)};
    map_label_record_serialise(cut, partial);
    EXPECT_EQ(partial.first_value, 7);
    EXPECT_EQ(partial.second_value, 42);
}

skinned_mesh_data_entry sample_bone()
{
    skinned_mesh_data_entry entry;
    entry.name = "spine_02";
    for (int i = 0; i < 9; ++i)
    {
        // Nine different values, 0.0 to 4.0, so an element read into the wrong place shows.
        entry.rotation[i] = static_cast<float>(i) * 0.5f;
    }
    entry.translation = {0.25f, 1.0f, -4.0f};
    entry.value = 0xDEADBEEF;
    entry.values.set_count(3);
    entry.values.at(0) = 10;
    entry.values.at(1) = 20;
    entry.values.at(2) = 30;
    return entry;
}

TEST(FormatsBoneEntry, LayoutAndRoundTrip)
{
    skinned_mesh_data_entry entry = sample_bone();
    const std::vector<std::uint8_t> bytes = write_record(skinned_mesh_data_entry_serialise, entry);
    ASSERT_EQ(bytes.size(), 2u + 8u + 36u + 12u + 4u + 4u + 3u * 4u);
    std::uint32_t count = 0;
    // The count lies at 2 + 8 + 36 + 12 + 4 = 62, behind the name, rotation, translation and
    // value; a name of another length would move it.
    std::memcpy(&count, bytes.data() + 62, 4);
    EXPECT_EQ(count, 3u);

    skinned_mesh_data_entry back;
    // Five old values against three in the input: a size of 3 afterwards shows that the list was
    // replaced.
    back.values.set_count(5);
    vx_binary_stream stream{std::span<const std::uint8_t>(bytes)};
    skinned_mesh_data_entry_serialise(stream, back);
    EXPECT_FALSE(stream.overrun());
    EXPECT_EQ(back.name, entry.name);
    EXPECT_EQ(std::memcmp(&back.rotation, &entry.rotation, sizeof(vx_mat3)), 0);
    EXPECT_EQ(back.translation, entry.translation);
    EXPECT_EQ(back.value, entry.value);
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_EQ(back.values.at(2), 30u);
}

// The u32 value list of a bone entry, read from a count and the given values.
vx_array<std::uint32_t> read_values(std::uint32_t count, std::span<const std::uint32_t> values, bool& overrun)
{
    // The count is written separately from the values, so it can claim more or fewer than there
    // are.
    std::vector<std::uint8_t> bytes(4 + values.size() * 4);
    std::memcpy(bytes.data(), &count, 4);
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
    {
        std::memcpy(bytes.data() + 4, values.data(), values.size() * 4);
    }
    vx_array<std::uint32_t> list;
    list.set_count(2);
    vx_binary_stream stream{std::span<const std::uint8_t>(bytes)};
    stream.serialise_u32_array(list);
    overrun = stream.overrun();
    return list;
}

TEST(FormatsBoneEntry, ValueListCounts)
{
    const std::uint32_t four[] = {1, 2, 3, 4};
    struct count_case
    {
        std::uint32_t count;
        std::uint32_t expected_size;
        bool overrun;
    };
    // The input holds four values, 16 bytes. A count above 32768 gives an empty list without an
    // overrun, while 32768 itself passes that limit and then fails for want of bytes. Five would
    // need 20 bytes, and not even the four present values are kept.
    const count_case cases[] = {
        {4, 4, false},
        {0, 0, false},
        {40000, 0, false},
        {32769, 0, false},
        // More values than bytes: nothing is made from the count.
        {32768, 0, true},
        {5, 0, true},
    };
    for (const count_case& c : cases)
    {
        SCOPED_TRACE(c.count);
        bool overrun = false;
        const vx_array<std::uint32_t> list = read_values(c.count, four, overrun);
        EXPECT_EQ(list.size(), c.expected_size);
        EXPECT_EQ(overrun, c.overrun);
    }

    // A bone entry claiming 40,000 values reads with an empty list.
    skinned_mesh_data_entry entry = sample_bone();
    std::vector<std::uint8_t> bytes = write_record(skinned_mesh_data_entry_serialise, entry);
    const std::uint32_t claimed = 40000;
    std::memcpy(bytes.data() + 62, &claimed, 4);
    // Three values are in place before the read, so an empty list has to come from it. The name
    // lies before the count and still arrives.
    skinned_mesh_data_entry back = sample_bone();
    vx_binary_stream stream{std::span<const std::uint8_t>(bytes)};
    skinned_mesh_data_entry_serialise(stream, back);
    EXPECT_EQ(back.values.size(), 0u);
    EXPECT_EQ(back.name, "spine_02");

    // No count at all: the old values are released.
    vx_array<std::uint32_t> list;
    list.set_count(3);
    vx_binary_stream empty{std::span<const std::uint8_t>()};
    empty.serialise_u32_array(list);
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
