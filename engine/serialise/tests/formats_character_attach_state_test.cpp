/*
 * Checks the storage of a set of seven attachments, three to objects and four to vehicles, kept in
 * the element "attach_state" under "record". The two helpers write and read through separate
 * archives, and the tests compare the results byte by byte, as text and as whole sets. Binary has
 * a fixed size whatever is set, while XML holds only what differs from the cleared state, so
 * reading absent elements gets its own check.
 */
#include "engine/serialise/formats/c_character_attach_state.h"
#include "engine/serialise/tests/archive_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The set in "attach_state" under a top element "record".
vx_array<std::uint8_t> write_state(e_archive_mode mode, c_character_attach_state& state)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "record",
        [&](vx_xml_node* node) { serialise_child_attach_state(archive, node, state); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

bool read_state(e_archive_mode mode, const vx_array<std::uint8_t>& input, c_character_attach_state& state)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "record",
                            [&](vx_xml_node* node) { serialise_child_attach_state(archive, node, state); });
    // False when the fields asked for more bytes than the input held.
    return !archive.overrun();
}

c_character_attach_state seated()
{
    c_character_attach_state state;
    state.vehicle_seat = {17, 2, {1, 0, 3}, true};
    return state;
}

TEST(FormatsCharacterAttachState, BinaryIsNinetyNineBytesInStoredOrder)
{
    c_character_attach_state state;
    // Each id is different, so two members of the same type stored in swapped order would fail the
    // offset checks below.
    state.carrying_object = {0x11, true};
    state.scene_ladder = {0x22, false};
    state.animal = {0x33, true};
    state.vehicle_seat = {17, 2, {1, 0, 3}, true};
    state.vehicle_ladder = {0x44, 0, {}, false};
    state.vehicle_handle_left = {0x55, 0, {}, false};
    state.vehicle_handle_right = {0x66, 0, {}, true};
    const vx_array<std::uint8_t> bytes = write_state(e_archive_mode::binary, state);
    // Three object attachments of 5 bytes and four vehicle attachments of 21 give 15 + 84 = 99. A
    // wrong size has to stop the test here, since the checks below read up to offset 98.
    ASSERT_EQ(bytes.size(), c_character_attach_state::binary_size);

    // Carrying object, scene ladder, then the four vehicle attachments, the animal last.
    struct field
    {
        std::size_t offset;
        std::uint32_t value;
    };
    // The seat starts at 10, after two 5-byte records: ids at 10 and 14, voxel components at 18,
    // 22 and 26, flag at 30. The next vehicle records follow 21 bytes apart, at 31, 52 and 73,
    // which puts the animal at 94.
    const field fields[] = {{0, 0x11}, {5, 0x22},  {10, 17},   {14, 2},    {18, 1},   {22, 0},
                            {26, 3},   {31, 0x44}, {52, 0x55}, {73, 0x66}, {94, 0x33}};
    for (const field& f : fields)
    {
        std::uint32_t value = 0;
        // Copied and not read through a cast pointer, because offsets such as 5 and 31 are not
        // aligned for a 32-bit value.
        std::memcpy(&value, bytes.data() + f.offset, sizeof(value));
        EXPECT_EQ(value, f.value) << "at " << f.offset;
    }
    EXPECT_EQ(bytes.data()[30], 1); // seat attached
    EXPECT_EQ(bytes.data()[93], 1); // right handle attached
    EXPECT_EQ(bytes.data()[98], 1); // animal attached

    c_character_attach_state back;
    ASSERT_TRUE(read_state(e_archive_mode::binary, bytes, back));
    EXPECT_EQ(back, state);

    c_character_attach_state cleared;
    EXPECT_EQ(write_state(e_archive_mode::binary, cleared).size(), c_character_attach_state::binary_size);
}

TEST(FormatsCharacterAttachState, SeatInBothModes)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        c_character_attach_state state = seated();
        const vx_array<std::uint8_t> output = write_state(mode, state);
        c_character_attach_state back;
        back.animal = {5, true}; // binary overwrites it; XML reads the missing child as nothing
        if (mode == e_archive_mode::xml)
        {
            // Drops the animal set above, so the XML comparison does not rest on what a read does
            // to a member whose element is absent. Binary keeps it, to prove that stored zeros
            // replace old contents.
            back.clear();
        }
        ASSERT_TRUE(read_state(mode, output, back));
        EXPECT_EQ(back, state);
    }

    c_character_attach_state state = seated();
    const std::string text = text_of(write_state(e_archive_mode::xml, state));
    // The tag ends in ">" and not "/>" because the voxel position follows as a child element; its
    // y is 0 and is therefore left out.
    EXPECT_NE(text.find("<attachment_vehicle_seat vehicle_id=\"17\" body_index=\"2\" is_attached=\"true\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<voxel_position x=\"1\" z=\"3\"/>"), std::string::npos) << text;
    // Every other member is cleared and leaves no element.
    for (const char* other :
         {"attachment_carrying_object", "attachment_scene_ladder", "attachment_vehicle_ladder",
          "attachment_vehicle_handle_left", "attachment_vehicle_handle_right", "attachment_animal"})
    {
        EXPECT_EQ(text.find(other), std::string::npos) << other;
    }
}

TEST(FormatsCharacterAttachState, ClearedSetLeavesNoElement)
{
    c_character_attach_state state = seated();
    state.clear();
    EXPECT_EQ(state, c_character_attach_state{});
    EXPECT_EQ(text_of(write_state(e_archive_mode::xml, state)).find("attach_state"), std::string::npos);

    // Reading a record without the element leaves the set as it was.
    vx_array<std::uint8_t> empty_record = write_state(e_archive_mode::xml, state);
    // Starts from a filled set, since a cleared one could not tell "left alone" from "reset".
    c_character_attach_state kept = seated();
    ASSERT_TRUE(read_state(e_archive_mode::xml, empty_record, kept));
    EXPECT_EQ(kept, seated());
}

} // namespace
