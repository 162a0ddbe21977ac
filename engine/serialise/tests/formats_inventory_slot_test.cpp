#include "engine/serialise/formats/c_inventory_slot.h"
#include "engine/serialise/tests/archive_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

namespace
{

// The slot under a top element "slot".
vx_array<std::uint8_t> write_slot(e_archive_mode mode, c_inventory_slot& slot)
{
    vx_archive archive(mode, true);
    archive.serialise_child(archive.root(), "slot", slot, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Gives false when the input was cut short.
bool read_slot(e_archive_mode mode, std::span<const std::uint8_t> input, c_inventory_slot& slot)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "slot", slot);
    return !archive.overrun();
}

bool read_xml(const std::string& text, c_inventory_slot& slot)
{
    return read_slot(e_archive_mode::xml, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                     slot);
}

const c_inventory_slot filled{-12, 0.75f, 2147483647, true, {10, 20, 30, 40}, 4000000000u, true};

TEST(FormatsInventorySlot, RoundTripsInBothModes)
{
    const c_inventory_slot partly_default{5, 0.0f, -3, false, {255, 255, 255, 254}, 0, true};
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        for (c_inventory_slot slot : {filled, partly_default, c_inventory_slot{}})
        {
            SCOPED_TRACE(static_cast<int>(mode));
            const vx_array<std::uint8_t> bytes = write_slot(mode, slot);
            // Start from something else, so every field has to be read.
            c_inventory_slot back{99, 9.0f, 99, !slot.is_active, {1, 2, 3, 4}, 99, !slot.is_surpressed};
            if (mode == e_archive_mode::xml)
            {
                // XML reading gives the default for what was left out.
                back = c_inventory_slot{};
            }
            ASSERT_TRUE(read_slot(mode, {bytes.data(), bytes.size()}, back));
            EXPECT_EQ(back, slot);
        }
    }
}

TEST(FormatsInventorySlot, BinaryIsTheFieldsInOrder)
{
    c_inventory_slot slot{0x01020304, 1.0f, -2, true, {0xA1, 0xA2, 0xA3, 0xA4}, 0x0B0C0D0Eu, true};
    const vx_array<std::uint8_t> bytes = write_slot(e_archive_mode::binary, slot);
    ASSERT_EQ(bytes.size(), c_inventory_slot::binary_size);
    const std::uint8_t expected[22] = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF,
                                       0xFF, 0x01, 0xA1, 0xA2, 0xA3, 0xA4, 0x0E, 0x0D, 0x0C, 0x0B, 0x01};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    c_inventory_slot blank;
    EXPECT_EQ(write_slot(e_archive_mode::binary, blank).size(), c_inventory_slot::binary_size);
}

TEST(FormatsInventorySlot, ShortBinaryInput)
{
    c_inventory_slot source = filled;
    const vx_array<std::uint8_t> bytes = write_slot(e_archive_mode::binary, source);
    ASSERT_EQ(bytes.size(), 22u);

    // Item cut off: the slot becomes empty, the rest keeps its contents.
    c_inventory_slot slot{7, 0.5f, 3, true, {1, 2, 3, 4}, 8, true};
    c_inventory_slot expected = slot;
    expected.item = 0;
    EXPECT_FALSE(read_slot(e_archive_mode::binary, {bytes.data(), 3}, slot));
    EXPECT_EQ(slot, expected);

    // Cut inside the colour: the fields before it arrive; the colour and the fields behind it
    // keep theirs, even the last bool, for which one byte would still be left.
    slot = c_inventory_slot{7, 0.5f, 3, false, {1, 2, 3, 4}, 8, true};
    EXPECT_FALSE(read_slot(e_archive_mode::binary, {bytes.data(), 14}, slot));
    EXPECT_EQ(slot, (c_inventory_slot{-12, 0.75f, 2147483647, true, {1, 2, 3, 4}, 8, true}));
}

TEST(FormatsInventorySlot, XmlKeysAndDefaults)
{
    c_inventory_slot blank;
    EXPECT_EQ(text_of(write_slot(e_archive_mode::xml, blank)).find("item"), std::string::npos);

    c_inventory_slot slot = filled;
    const std::string text = text_of(write_slot(e_archive_mode::xml, slot));
    for (const char* key : {"item=\"-12\"", "oxygen=\"0.75\"", "uses=\"2147483647\"", "is_active=\"true\"",
                            "vehicle_inventory_id=\"4000000000\"", "is_surpressed=\"true\"",
                            "<color r=\"10\" g=\"20\" b=\"30\" a=\"40\"/>"})
    {
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    }

    // Only the alpha differs from white: the colour element is written.
    slot = c_inventory_slot{};
    slot.color.a = 0;
    EXPECT_NE(text_of(write_slot(e_archive_mode::xml, slot)).find("<color"), std::string::npos);

    // Missing keys read as their defaults, whatever the slot held.
    slot = filled;
    ASSERT_TRUE(read_xml("<slot uses=\"-4\"/>", slot));
    c_inventory_slot expected;
    expected.uses = -4;
    EXPECT_EQ(slot, expected);
}

} // namespace
