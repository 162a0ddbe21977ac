// Rope records: the "r" keys, the lists' order, what reading puts right, and what is never saved.

#include "world/objects/ropes/tests/rope_test_fixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Copies the bytes one by one into a string, so the XML can be searched with find.
std::string as_text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The list owns each record through a pointer, so the returned reference stays good when more
// ropes are added.
rope_record& add_rope(rope_list& list, std::uint32_t vehicle_a, std::uint32_t vehicle_b, float length)
{
    rope_record& rope = *list.push_back(vx_make_owned<rope_record>());
    rope.anchor_a.vehicle_id = vehicle_a;
    rope.anchor_b.vehicle_id = vehicle_b;
    rope.rope_length = length;
    return rope;
}

// A key is left out when it equals the file's default, which is not always the record's initial
// value: slack starts at 0.35 and the peer id at 65535, but the file takes both as 0.
TEST(RopeRecords, DefaultsAreLeftOutAndTheColourAndPeerIdFollowTheirRules)
{
    c_scene_ropes ropes;
    rope_record& plain = add_rope(ropes.inactive, 4, 9, 12.5f);
    // Slack and peer id are set to the file's defaults, so the first rope's element shows its
    // length alone.
    plain.spool_slack = 0.0f;
    plain.character_peer_id = 0;
    rope_record& coloured = add_rope(ropes.inactive, 4, 9, 3.0f);
    coloured.color = {84, 84, 84, 255};
    coloured.anchor_b.voxel_pos = {1, 0, -2};
    // The initial peer id is "none", which is not the file's default.
    (void)add_rope(ropes.inactive, 5, 6, 1.0f);

    const std::string text = as_text(write_rope_lists(ropes, e_archive_mode::xml));
    const std::size_t inactive_at = text.find("<inactive_ropes>");
    // An empty list is still written, as an empty element.
    const std::size_t active_at = text.find("<active_ropes/>");
    ASSERT_NE(inactive_at, std::string::npos) << text;
    ASSERT_NE(active_at, std::string::npos) << text;
    EXPECT_LT(inactive_at, active_at);

    EXPECT_NE(text.find("<r rope_length=\"12.5\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("rope_type="), std::string::npos) << text;
    EXPECT_EQ(text.find("auto_spool="), std::string::npos) << text;
    EXPECT_EQ(text.find("is_winch="), std::string::npos) << text;
    // Only the second rope has a colour and a voxel; the third its peer id.
    std::size_t colours = 0;
    // Each search starts one character past the last hit, so every colour element is counted once.
    for (std::size_t at = text.find("<color"); at != std::string::npos; at = text.find("<color", at + 1))
        ++colours;
    EXPECT_EQ(colours, 1u) << text;
    EXPECT_NE(text.find("r=\"84\""), std::string::npos) << text;
    EXPECT_NE(text.find("character_peer_id=\"65535\""), std::string::npos) << text;
    // The zero y is left out of the voxel position, just as the zero body id and voxel are left
    // out of the anchor below.
    EXPECT_NE(text.find("<voxel_pos x=\"1\" z=\"-2\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<anchor_a vehicle_id=\"4\"/>"), std::string::npos) << text;

    c_scene_ropes back;
    read_rope_lists(back, e_archive_mode::xml, write_rope_lists(ropes, e_archive_mode::xml));
    ASSERT_EQ(back.inactive.size(), 3u);
    // The left-out peer id has to come back as 0, not as the 65535 a new record starts with.
    EXPECT_EQ(back.inactive.at(0)->character_peer_id, 0u);
    EXPECT_EQ(back.inactive.at(2)->character_peer_id, 0xFFFFu);
    EXPECT_EQ(back.inactive.at(1)->color, vx_color(84, 84, 84, 255));
    EXPECT_EQ(back.inactive.at(0)->color, vx_color(255, 255, 255, 255));
    EXPECT_EQ(back.inactive.at(1)->anchor_b.voxel_pos, vx_vec3i(1, 0, -2));
}

// Reading must overwrite the initial 0xFFFF with 0 when the key is missing.
TEST(RopeRecords, AnAbsentPeerIdReadsZero)
{
    c_scene_ropes ropes;
    const std::string text = "<inactive_ropes><r rope_length=\"4\"><anchor_a vehicle_id=\"1\"/>"
                             "<anchor_b vehicle_id=\"2\"/></r></inactive_ropes><active_ropes/>";
    read_rope_lists(ropes, e_archive_mode::xml, {text.begin(), text.end()});
    ASSERT_EQ(ropes.inactive.size(), 1u);
    EXPECT_EQ(ropes.inactive.at(0)->character_peer_id, 0u);
    EXPECT_EQ(ropes.inactive.at(0)->rope_length, 4.0f);
}

// The fields get values that differ from the initial ones, so one that was skipped on either side
// would show up.
TEST(RopeRecords, BinaryRoundTripKeepsEveryField)
{
    c_scene_ropes ropes;
    rope_record& rope = add_rope(ropes.inactive, 11, 12, 17.25f);
    rope.rope_type = 2;
    rope.auto_spool = true;
    rope.spool_slack = 0.5f;
    // The bounds are doubles but are stored as 4-byte floats; these values fit a float exactly, so
    // they can be compared for equality afterwards.
    rope.bounds = {{-1.5, 2.0, 3.0}, {4.0, 5.0, 6.25}};
    rope.color = {1, 2, 3, 4};
    rope.is_winch = true;
    rope.character_peer_id = 77;
    rope.anchor_a.body_id = 5;
    rope.anchor_a.voxel_pos = {-3, 4, 5};
    rope.anchor_b.body_id = 6;
    rope.anchor_b.voxel_pos = {7, -8, 9};

    // One rope takes 85 bytes, which with the two counts makes 89. Binary mode has no keys to
    // leave out, so a change of this size means that the layout has changed.
    const std::vector<std::uint8_t> bytes = write_rope_lists(ropes, e_archive_mode::binary);
    // Two u16 counts; per rope 4+1+4+4, the bounds as six 4-byte floats, 4 colour, 1+1, 2, and
    // two anchors of 20.
    EXPECT_EQ(bytes.size(), 2u + 2u + (4 + 1 + 4 + 4 + 24 + 4 + 1 + 1 + 2 + 20 + 20));
    c_scene_ropes back;
    read_rope_lists(back, e_archive_mode::binary, bytes);
    ASSERT_EQ(back.inactive.size(), 1u);
    const rope_record& read = *back.inactive.at(0);
    EXPECT_EQ(read.rope_type, 2u);
    EXPECT_TRUE(read.auto_spool);
    EXPECT_EQ(read.spool_slack, 0.5f);
    EXPECT_EQ(read.rope_length, 17.25f);
    EXPECT_EQ(read.bounds, rope.bounds);
    EXPECT_EQ(read.color, vx_color(1, 2, 3, 4));
    EXPECT_TRUE(read.is_winch);
    EXPECT_EQ(read.character_peer_id, 77u);
    EXPECT_EQ(read.anchor_a.vehicle_id, 11u);
    EXPECT_EQ(read.anchor_a.body_id, 5u);
    EXPECT_EQ(read.anchor_a.voxel_pos, vx_vec3i(-3, 4, 5));
    EXPECT_EQ(read.anchor_b.vehicle_id, 12u);
    EXPECT_EQ(read.anchor_b.body_id, 6u);
    EXPECT_EQ(read.anchor_b.voxel_pos, vx_vec3i(7, -8, 9));
}

// Reading puts all ropes in the inactive list, because an active rope needs physics and hooks that
// a file can't hold. They become active again when their vehicles load.
TEST(RopeRecords, SavedActiveRopesReadBackInactiveBehindTheInactiveOnes)
{
    c_scene_ropes ropes;
    // Active ropes have lengths 1, 2 and 3, inactive ones 10 and 11, so a length tells where a
    // rope came from.
    for (std::uint32_t i = 0; i < 3; ++i)
        (void)add_rope(ropes.active, 1, 2, 1.0f + static_cast<float>(i));
    for (std::uint32_t i = 0; i < 2; ++i)
        (void)add_rope(ropes.inactive, 1, 2, 10.0f + static_cast<float>(i));
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_scene_ropes back;
        // Reading replaces what was there.
        (void)add_rope(back.active, 7, 8, 5.0f);
        read_rope_lists(back, mode, write_rope_lists(ropes, mode));
        EXPECT_TRUE(back.active.empty());
        ASSERT_EQ(back.inactive.size(), 5u);
        // The inactive list is written first, so its ropes come first and the formerly active ones
        // follow, each group in its own order.
        const float expected[] = {10.0f, 11.0f, 1.0f, 2.0f, 3.0f};
        for (std::uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(back.inactive.at(i)->rope_length, expected[i]) << i;

        // A copy that is only written again (the save's scene) keeps both lists as written, so
        // the saved file lists active ropes as active.
        c_scene_ropes copy;
        // Has to be set before reading, since that is when the ropes are sorted into lists.
        copy.keeps_written_lists = true;
        read_rope_lists(copy, mode, write_rope_lists(ropes, mode));
        ASSERT_EQ(copy.inactive.size(), 2u);
        ASSERT_EQ(copy.active.size(), 3u);
        EXPECT_EQ(copy.active.at(0)->rope_length, 1.0f);
        // A rope in the active list of such a copy still has no physics rope; the list only
        // records how it was saved.
        EXPECT_EQ(copy.active.at(0)->physics_rope, nullptr);
        // Writing the copy again must give the same bytes, in both modes.
        EXPECT_EQ(write_rope_lists(copy, mode), write_rope_lists(ropes, mode));
    }
}

// A length that is zero, negative, NaN or infinite is unusable and becomes the initial 10. A
// usable one is held between 0.1 and 1000, so 5000 reads as 1000 and 0.01 as 0.1.
TEST(RopeRecords, ReadingPutsLengthsAndSlackBackInRange)
{
    struct length_case
    {
        float length;
        float slack;
        float expected_length;
        // Slack is replaced by 0.35 only when it isn't finite; 0 and -1 are kept as they are.
        float expected_slack;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const length_case cases[] = {
        {25.0f, 0.2f, 25.0f, 0.2f}, {0.0f, 0.0f, 10.0f, 0.0f}, {-3.0f, -1.0f, 10.0f, -1.0f},
        {nan, nan, 10.0f, 0.35f},   {inf, -inf, 10.0f, 0.35f}, {5000.0f, 1.0f, 1000.0f, 1.0f},
        {0.01f, 1.0f, 0.1f, 1.0f},
    };
    for (const length_case& c : cases)
    {
        SCOPED_TRACE(c.length);
        c_scene_ropes ropes;
        // The values are set straight on the record, so the range rules first act when the list is
        // read back.
        add_rope(ropes.inactive, 1, 2, c.length).spool_slack = c.slack;
        c_scene_ropes back;
        read_rope_lists(back, e_archive_mode::binary, write_rope_lists(ropes, e_archive_mode::binary));
        ASSERT_EQ(back.inactive.size(), 1u);
        EXPECT_EQ(back.inactive.at(0)->rope_length, c.expected_length);
        EXPECT_EQ(back.inactive.at(0)->spool_slack, c.expected_slack);
    }
}

// Ropes held by a character are kept out of the file but stay in the running world, so saving must
// not disturb the list.
TEST(RopeRecords, CarriedRopesAreNotSavedAndOldOnesAreDroppedAtLoad)
{
    fixture_character character;
    c_scene_ropes ropes;
    (void)add_rope(ropes.active, 1, 2, 1.0f);
    // The middle place shows that the ropes on either side are still written, in order. Setting
    // held_by is what makes this rope a carried one.
    rope_record& carried = add_rope(ropes.active, 1, 0, 2.0f);
    carried.held_by = &character;
    (void)add_rope(ropes.active, 3, 4, 3.0f);

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const std::vector<std::uint8_t> bytes = write_rope_lists(ropes, mode);
        // The carried rope is still there, in its place.
        ASSERT_EQ(ropes.active.size(), 3u);
        // The same record at the same index, not a copy put back after writing.
        EXPECT_EQ(ropes.active.at(1).get(), &carried);
        c_scene_ropes back;
        read_rope_lists(back, mode, bytes);
        ASSERT_EQ(back.inactive.size(), 2u);
        EXPECT_EQ(back.inactive.at(0)->rope_length, 1.0f);
        EXPECT_EQ(back.inactive.at(1)->rope_length, 3.0f);
    }
    // The link was set by hand on the rope's side only, so it is undone by hand too.
    carried.held_by = nullptr;

    // An older save wrote the carried rope; its end on no vehicle can never come back.
    const std::string text =
        "<inactive_ropes><r rope_length=\"4\"><anchor_a vehicle_id=\"1\"/></r>"
        "<r rope_length=\"5\"><anchor_a vehicle_id=\"1\"/><anchor_b vehicle_id=\"2\"/></r>"
        "</inactive_ropes><active_ropes/>";
    c_scene_ropes old;
    // The first rope has no anchor_b, so that end reads as vehicle 0 and the rope is dropped; the
    // second names two vehicles and is kept.
    read_rope_lists(old, e_archive_mode::xml, {text.begin(), text.end()});
    ASSERT_EQ(old.inactive.size(), 1u);
    EXPECT_EQ(old.inactive.at(0)->rope_length, 5.0f);
}

// Types 0, 1 and 2 survive the way through an item and back: 1 becomes item 16, which gives 1
// again. An item without a rope type of its own, such as 3, gives type 0, and a type without an
// item, such as 3, gives item 0.
TEST(RopeRecords, ItemsAndRopeTypesMapBothWays)
{
    EXPECT_EQ(c_scene_ropes::rope_type_from_item(7), 2u);
    EXPECT_EQ(c_scene_ropes::rope_type_from_item(16), 1u);
    EXPECT_EQ(c_scene_ropes::rope_type_from_item(22), 0u);
    EXPECT_EQ(c_scene_ropes::rope_type_from_item(3), 0u);
    EXPECT_EQ(c_scene_ropes::item_from_rope_type(0), 22u);
    EXPECT_EQ(c_scene_ropes::item_from_rope_type(1), 16u);
    EXPECT_EQ(c_scene_ropes::item_from_rope_type(2), 7u);
    EXPECT_EQ(c_scene_ropes::item_from_rope_type(3), 0u);
}

} // namespace
