/*
 * Checks the binary records of a skinned mesh: rotation keys, joints, channels and parts. One
 * serialise function handles both directions, and the stream's constructor argument decides
 * whether it writes or reads. Lists begin with a 32-bit count, and reading replaces what the list
 * held. When data runs out, fields that were not read keep their defaults, so several cases cut a
 * good record and look at what remains.
 */
#include "engine/serialise/formats/skinned_mesh_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace
{

// Appends in host byte order, for counts that the list writer itself would not produce from a real
// list.
void put_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    std::uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Frame 65535 is the largest 16-bit value, so a signed or narrower frame field would not bring it
// back. Neither rotation is the default (0, 0, 0, 1), which makes a skipped read visible.
vx_array<skinned_mesh_rotation_key> two_rotation_keys()
{
    vx_array<skinned_mesh_rotation_key> keys(2);
    keys.at(0) = {7, {0.0f, 0.6f, 0.0f, 0.8f}};
    keys.at(1) = {65535, {0.0f, 0.0f, 1.0f, 0.0f}};
    return keys;
}

std::vector<std::uint8_t> written(vx_array<skinned_mesh_rotation_key>& keys)
{
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes});
    skinned_mesh_rotation_key_list_serialise(stream, keys);
    return bytes;
}

struct list_case
{
    const char* name;
    // A function, so the input is built only when its case runs and can come from the writer
    // itself.
    std::function<std::vector<std::uint8_t>()> bytes;
    // Entries after reading into a list that held three, and bytes consumed.
    std::uint32_t entries;
    std::uint32_t consumed;
    // Null where the list ends up empty and has no entry to look at.
    std::function<void(const vx_array<skinned_mesh_rotation_key>&)> check;
};

TEST(FormatsSkinnedMeshRecords, RotationKeyListsFollowTheListRule)
{
    // A key takes 18 bytes, two for the frame and sixteen for the rotation. Counts up to 32768 are
    // accepted. 32769 gives an empty list and leaves the 60 bytes after the count unread, while
    // 32768 with no data behind it still makes that many default keys.
    const std::vector<list_case> cases{
        {"TwoKeysWriteFourPlusTwoTimesEighteen",
         []
         {
             vx_array<skinned_mesh_rotation_key> keys = two_rotation_keys();
             return written(keys);
         },
         2, 4 + 2 * 18,
         [](const vx_array<skinned_mesh_rotation_key>& keys)
         {
             EXPECT_EQ(keys.at(0).frame, 7);
             EXPECT_EQ(keys.at(0).rotation, vx_quat(0.0f, 0.6f, 0.0f, 0.8f));
             EXPECT_EQ(keys.at(1).frame, 65535);
         }},
        {"CountAboveTheLimitReadsOnlyTheCount",
         []
         {
             std::vector<std::uint8_t> bytes;
             put_u32(bytes, 32769);
             bytes.resize(64, 0);
             return bytes;
         },
         0, 4, nullptr},
        {"CountAtTheLimitIsAccepted",
         []
         {
             std::vector<std::uint8_t> bytes;
             put_u32(bytes, 32768);
             return bytes;
         },
         32768, 4,
         [](const vx_array<skinned_mesh_rotation_key>& keys)
         { EXPECT_EQ(keys.at(32767).rotation, vx_quat(0.0f, 0.0f, 0.0f, 1.0f)); }},
        {"CutAfterTheFirstFrameKeepsDefaults",
         []
         {
             vx_array<skinned_mesh_rotation_key> keys = two_rotation_keys();
             std::vector<std::uint8_t> bytes = written(keys);
             // Leaves the count of 2 and the first frame. Both keys are still made, but only that
             // frame is filled in.
             bytes.resize(4 + 2);
             return bytes;
         },
         2, 6,
         [](const vx_array<skinned_mesh_rotation_key>& keys)
         {
             EXPECT_EQ(keys.at(0).frame, 7);
             EXPECT_EQ(keys.at(0).rotation, vx_quat(0.0f, 0.0f, 0.0f, 1.0f));
             EXPECT_EQ(keys.at(1).frame, 0);
             EXPECT_EQ(keys.at(1).rotation, vx_quat(0.0f, 0.0f, 0.0f, 1.0f));
         }},
        {"UnreadableCountStillEmptiesTheList",
         [] {
             // Two bytes are too few for the count, so nothing is consumed, yet the three old
             // entries must go.
             return std::vector<std::uint8_t>{1, 0};
         },
         0, 0, nullptr},
    };
    for (const list_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.bytes();
        // Three entries to begin with, so a list that is not resized shows up in each case.
        vx_array<skinned_mesh_rotation_key> keys(3);
        vx_binary_stream stream{std::span<const std::uint8_t>(bytes)};
        skinned_mesh_rotation_key_list_serialise(stream, keys);
        EXPECT_EQ(keys.size(), c.entries);
        EXPECT_EQ(stream.position(), c.consumed);
        if (c.check)
            c.check(keys);
    }
}

TEST(FormatsSkinnedMeshRecords, JointAndNestedListsRoundTripByteForByte)
{
    skinned_mesh_joint joint;
    // The defaults are pinned here because the cut joint further down falls back to them.
    EXPECT_EQ(joint.radius, 0.5f);
    EXPECT_EQ(joint.swing_limit, 0.7853982f);
    joint.bone = -2;
    joint.translation = {1, 2, 3};
    joint.twist_limit = 0.25f;
    std::vector<std::uint8_t> bytes;
    {
        vx_binary_stream out(vx_binary_output{bytes});
        joint.serialise(out);
    }
    ASSERT_EQ(bytes.size(), skinned_mesh_joint_bytes);
    float twist = 0.0f;
    // Reads the raw bytes at offset 136, which fixes the field's place in the record; a round trip
    // alone would not notice two fields swapped in both directions.
    std::memcpy(&twist, bytes.data() + 136, 4);
    EXPECT_EQ(twist, 0.25f);

    // A joint cut inside its height keeps the default height and everything after it.
    skinned_mesh_joint cut;
    vx_binary_stream in{std::span<const std::uint8_t>(bytes.data(), 58)};
    cut.serialise(in);
    EXPECT_EQ(cut.bone, -2);
    EXPECT_EQ(cut.radius, 0.5f);
    EXPECT_EQ(cut.height, 0.5f);
    // The default, not the 0.25 that was written: once a field runs short, the later ones are not
    // read either.
    EXPECT_EQ(cut.twist_limit, 0.7853982f);

    vx_array<skinned_mesh_channel> channels(2);
    channels.at(1).bone = 1;
    channels.at(1).positions.set_count(1);
    channels.at(1).positions.at(0) = {9, {4, 5, 6}};
    channels.at(1).rotations = two_rotation_keys();
    std::vector<std::uint8_t> channel_bytes;
    {
        vx_binary_stream out(vx_binary_output{channel_bytes});
        skinned_mesh_channel_list_serialise(out, channels);
    }
    // After the list count, the first channel is its bone and two empty lists' counts, 12 bytes.
    // The second has its bone, a count with one 14-byte position key, and a count with two 18-byte
    // rotation keys, 62 bytes. The total is 78.
    EXPECT_EQ(channel_bytes.size(), 4u + (4 + 4 + 4) + (4 + 4 + 14 + 4 + 36));
    vx_array<skinned_mesh_channel> back;
    vx_binary_stream in_channels{std::span<const std::uint8_t>(channel_bytes)};
    skinned_mesh_channel_list_serialise(in_channels, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at(1).positions.at(0).position, vx_vec3(4, 5, 6));
    EXPECT_EQ(back.at(1).rotations.at(1).frame, 65535);

    vx_array<skinned_mesh_part> parts(1);
    parts.at(0).render_kind = 1;
    parts.at(0).name = "skin";
    parts.at(0).vertex_bytes.set_count(52);
    std::vector<std::uint8_t> part_bytes;
    {
        vx_binary_stream out(vx_binary_output{part_bytes});
        skinned_mesh_part_list_serialise(out, parts);
    }
    // The first 4 is the list count, 2 + 4 is the name's length and "skin", and 4 + 52 is the
    // vertex block's length and bytes.
    EXPECT_EQ(part_bytes.size(), 4u + 4 + 4 + 2 + 4 + 4 + 52 + 4);
}

} // namespace
