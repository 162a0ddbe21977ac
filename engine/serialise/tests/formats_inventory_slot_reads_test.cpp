/*
 * Checks how an inventory slot reads from input that is cut short, holds odd bool bytes or leaves
 * out XML elements. The binary tests turn one slot into bytes with binary_of, shorten or alter
 * them, and read them with read_cut over a slot that already has other contents, so read and kept
 * fields can be told apart. The XML test does the same through an archive, with xml_of writing and
 * slot_from_xml reading a child of a "record" element.
 */
#include "engine/serialise/formats/c_inventory_slot.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace
{

// Differs from held in each field, so a comparison shows for each one whether it was read or kept.
const c_inventory_slot sent{36, 0.5f, 17, true, {255, 0, 0, 255}, 77, true};
// What the receiving slot held before.
const c_inventory_slot held{9, 2.0f, 4, false, {1, 2, 3, 4}, 5, false};

// Takes the slot by value: sent is const, and serialise_binary serves both directions, chosen by
// what the stream was built from.
std::vector<std::uint8_t> binary_of(c_inventory_slot slot)
{
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes});
    slot.serialise_binary(stream);
    return bytes;
}

c_inventory_slot read_cut(std::span<const std::uint8_t> bytes)
{
    c_inventory_slot slot = held;
    vx_binary_stream stream(bytes);
    slot.serialise_binary(stream);
    return slot;
}

TEST(FormatsInventorySlotReads, CutInputChangesOnlyTheFieldsThatArrived)
{
    const std::vector<std::uint8_t> bytes = binary_of(sent);
    ASSERT_EQ(bytes.size(), c_inventory_slot::binary_size);

    struct cut_case
    {
        std::size_t size;
        c_inventory_slot expected;
    };
    // The sizes follow the byte layout: item 0-3, oxygen 4-7, uses 8-11, is_active 12, colour
    // 13-16, vehicle_inventory_id 17-20, is_surpressed 21. Three bytes are one short of an item,
    // and 12 stops right before the first bool.
    const cut_case cases[] = {
        // No item: the slot is emptied, the rest stays.
        {0, {0, 2.0f, 4, false, {1, 2, 3, 4}, 5, false}},
        {3, {0, 2.0f, 4, false, {1, 2, 3, 4}, 5, false}},
        {4, {36, 2.0f, 4, false, {1, 2, 3, 4}, 5, false}},
        {12, {36, 0.5f, 17, false, {1, 2, 3, 4}, 5, false}},
        {21, {36, 0.5f, 17, true, {255, 0, 0, 255}, 77, false}},
        {22, sent},
    };
    for (const cut_case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(read_cut({bytes.data(), c.size}), c.expected);
    }
}

TEST(FormatsInventorySlotReads, OnlyTheByteOneIsTrue)
{
    std::vector<std::uint8_t> bytes = binary_of(sent);
    bytes[12] = 2;   // is_active
    bytes[21] = 255; // is_surpressed
    const c_inventory_slot slot = read_cut(bytes);
    EXPECT_FALSE(slot.is_active);
    EXPECT_FALSE(slot.is_surpressed);
    EXPECT_EQ(slot.uses, 17);
}

std::string xml_of(c_inventory_slot slot, bool as_item_data)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "record",
        [&](vx_xml_node* node)
        {
            if (as_item_data)
            {
                serialise_child_item_data(archive, node, slot);
            }
            else
            {
                serialise_child_character_item(archive, vx_serialise_context{}, node, "character_item_4",
                                               slot);
            }
        },
        false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

c_inventory_slot slot_from_xml(const std::string& text, const char* name)
{
    vx_archive archive(e_archive_mode::xml, false);
    EXPECT_TRUE(archive.load_input({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    c_inventory_slot slot = held;
    archive.serialise_child(
        archive.root(), "record",
        [&](vx_xml_node* node)
        { serialise_child_character_item(archive, vx_serialise_context{}, node, name, slot); });
    return slot;
}

TEST(FormatsInventorySlotReads, ChildElements)
{
    // A default slot leaves no element at all.
    EXPECT_EQ(xml_of(c_inventory_slot{}, false).find("character_item"), std::string::npos);
    EXPECT_EQ(xml_of(c_inventory_slot{}, true).find("item_data"), std::string::npos);

    const std::string text = xml_of(c_inventory_slot::construct_item(36), true);
    EXPECT_NE(text.find("<item_data item=\"36\"/>"), std::string::npos) << text;

    // Red writes the colour element; a slot read without one is white.
    c_inventory_slot red;
    // Red and alpha stay at 255, their value in white, so the element carries only g and b.
    red.color = {255, 0, 0, 255};
    EXPECT_NE(xml_of(red, false).find("<color g=\"0\" b=\"0\"/>"), std::string::npos);
    const c_inventory_slot read =
        slot_from_xml("<record><character_item_4 item=\"3\"/></record>", "character_item_4");
    // The slot began as held, so equality also shows that keys left out of a present element went
    // to their defaults.
    EXPECT_EQ(read, c_inventory_slot::construct_item(3));

    // A missing child leaves the slot as it was.
    EXPECT_EQ(slot_from_xml("<record/>", "character_item_4"), held);
}

} // namespace
