/*
 * Takes character looks through their XML element and their fixed-size byte form and compares what
 * comes back, including left-out defaults, mesh numbers outside the tables and input that ends
 * early. write_look and read_look are a pair and must nest the same two element names, while the
 * byte form needs no archive. Shirt, trousers and shoe colours are stored in neither form, so the
 * round trips copy them over before comparing whole looks. The last test leaves storage aside and
 * checks the gender defaults and the part colours derived from clothes.
 */
#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/formats/game_record_children.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The look as the child "character_visual_data" of "game_data"; the printed document.
std::string write_look(c_character_visual_data& look)
{
    // The second argument makes this a writing archive; read_look passes false and otherwise makes
    // the same calls.
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "game_data",
        [&](vx_xml_node* node) {
            serialise_child_character_outfit(archive, vx_serialise_context{}, node, "character_visual_data",
                                             look);
        },
        false);
    vx_array<std::uint8_t> out;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(archive.copy_output(out));
    // Built from pointer and length, so the bytes need no terminating zero, and copied before the
    // array goes away.
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

// Returns void so that ASSERT can be used. If loading fails, only this helper ends: the look stays
// as it was and the calling test goes on to its own checks.
void read_look(c_character_visual_data& look, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(
        archive.load_input(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    archive.serialise_child(archive.root(), "game_data",
                            [&](vx_xml_node* node) {
                                serialise_child_character_outfit(archive, vx_serialise_context{}, node,
                                                                 "character_visual_data", look);
                            });
}

} // namespace

TEST(CharacterVisualData, ADefaultLookWritesNothing)
{
    c_character_visual_data look;
    const std::string text = write_look(look);
    EXPECT_EQ(text.find("character_visual_data"), std::string::npos) << text;

    vx_array<std::uint8_t> bytes;
    // The byte form leaves nothing out, so even a default look takes the full size.
    character_outfit_to_bytes(look, bytes);
    EXPECT_EQ(bytes.size(), character_visual_data_binary_size);
}

TEST(CharacterVisualData, WritesOnlyWhatDiffersAndReadsItBack)
{
    // The player default already differs from a fresh look in gender, hair and upper_mesh, which
    // is why those three appear in the text below.
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    // Only green differs from white, so the element carries g alone.
    look.color_mesh_hat = {255, 10, 255, 255};
    look.feet_style = 2;
    // Unlike hat_mesh, the override is not held to a table when stored, so -7 has to come back as
    // it is.
    look.hat_mesh_override = -7;
    look.is_generated = true;
    const std::string text = write_look(look);
    EXPECT_NE(text.find("<color_mesh_hat g=\"10\"/>"), std::string::npos) << text;
    // One search string for neighbouring attributes pins their order as well as their values.
    EXPECT_NE(
        text.find("is_male=\"true\" hair_mesh=\"1\" upper_mesh=\"1\" feet_style=\"2\" is_generated=\"true\" "
                  "hat_mesh_override=\"-7\""),
        std::string::npos)
        << text;
    // White colours leave no element.
    EXPECT_EQ(text.find("color_legs_upper"), std::string::npos);

    c_character_visual_data back;
    // A marker colour: it must still be there after reading.
    back.color_shirt = {1, 2, 3, 4};
    read_look(back, text);
    EXPECT_EQ(back.color_shirt, (vx_color{1, 2, 3, 4})); // not stored
    back.color_shirt = look.color_shirt;
    back.color_trousers = look.color_trousers;
    back.color_shoes = look.color_shoes;
    EXPECT_EQ(back, look);
}

TEST(CharacterVisualData, ClothingAndHatStayWithinTheirTables)
{
    struct mesh_case
    {
        std::int32_t clothing;
        std::int32_t hat;
        std::int32_t clothing_after;
        std::int32_t hat_after;
    };
    // 150 and 96 are the highest numbers kept. One more, or anything negative, comes back as 0.
    const mesh_case cases[] = {
        {200, 97, 0, 0}, {150, 96, 150, 96}, {151, 1000, 0, 0}, {-3, -1, 0, 0}, {0, 0, 0, 0},
    };
    for (const mesh_case& test : cases)
    {
        SCOPED_TRACE(test.clothing);
        c_character_visual_data look;
        look.clothing_mesh = test.clothing;
        look.hat_mesh = test.hat;
        // It also keeps the row of zeros from being a default look, for which no element would be
        // written.
        look.mask_mesh = -9; // other numbers are stored as they come
        const std::string text = write_look(look);
        c_character_visual_data back;
        read_look(back, text);
        EXPECT_EQ(back.clothing_mesh, test.clothing_after);
        EXPECT_EQ(back.hat_mesh, test.hat_after);
        EXPECT_EQ(back.mask_mesh, -9);

        // The byte form must give the same results as the XML. Only the outcome of the whole round
        // trip is checked, not whether writing or reading drops the number.
        c_character_visual_data source;
        source.clothing_mesh = test.clothing;
        source.hat_mesh = test.hat;
        vx_array<std::uint8_t> bytes;
        character_outfit_to_bytes(source, bytes);
        c_character_visual_data from_bytes;
        character_outfit_from_bytes(from_bytes, bytes);
        EXPECT_EQ(from_bytes.clothing_mesh, test.clothing_after);
        EXPECT_EQ(from_bytes.hat_mesh, test.hat_after);
    }
}

TEST(CharacterVisualData, BinaryFormRoundTripsAndASnapshotCutAfterTheColoursZeroesTheNumbers)
{
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    look.chest_style = 3;
    // The part colours do not follow chest_style by themselves, so they are derived again before
    // the look is stored.
    look.update_part_colours();
    look.special_outfit_mesh = 4;
    look.is_generated = true;
    look.hat_mesh_override = 12;
    vx_array<std::uint8_t> bytes;
    character_outfit_to_bytes(look, bytes);
    // One byte of gender, 13 * 4 = 52 of colours, 48 for the other numbers, one for is_generated
    // and four for the override: 1 + 52 + 48 + 1 + 4 = 106.
    ASSERT_EQ(bytes.size(), 106u);
    EXPECT_EQ(bytes.data()[0], 1);
    // The override fills bytes 102 to 105, which puts the flag at 101.
    EXPECT_EQ(bytes.data()[105 - 4], 1); // is_generated before the override

    c_character_visual_data back;
    character_outfit_from_bytes(back, bytes);
    back.color_shirt = look.color_shirt;
    back.color_trousers = look.color_trousers;
    back.color_shoes = look.color_shoes;
    EXPECT_EQ(back, look);

    // Gender and 13 colours only.
    vx_array<std::uint8_t> cut(1 + 13 * 4);
    // Copies the first 53 bytes, so the input ends exactly where the numbers would begin.
    std::memcpy(cut.data(), bytes.data(), cut.size());
    c_character_visual_data partial = look;
    // Non-zero values are set beforehand so that zeroed fields can be told from fields left alone.
    partial.is_generated = true;
    partial.hair_mesh = 5;
    partial.leg_style = 2;
    partial.hat_mesh_override = 3;
    character_outfit_from_bytes(partial, cut);
    EXPECT_EQ(partial.color_skin, look.color_skin);
    EXPECT_EQ(partial.hair_mesh, 0);
    EXPECT_EQ(partial.leg_style, 0u);
    EXPECT_EQ(partial.hat_mesh_override, 0);
    // The flag is the exception: it keeps its earlier value when the input ends before it.
    EXPECT_TRUE(partial.is_generated);
}

TEST(CharacterVisualData, DefaultsFollowTheGender)
{
    const c_character_appearance_tables& tables = character_appearance_tables();
    const vx_color skin = tables.skin_colors.at(0);
    const vx_color white{255, 255, 255, 255};

    c_character_visual_data female;
    female.hat_mesh_override = 5;
    female.set_defaults();
    EXPECT_EQ(female.hair_mesh, 7);
    EXPECT_EQ(female.upper_mesh, 0);
    EXPECT_EQ(female.chest_style, 1u);
    EXPECT_EQ(female.color_chest, tables.clothing_colors.at(8));
    // Parts that no garment covers take the skin colour; in the female default only the chest and
    // the upper legs are covered.
    for (const vx_color& part : {female.color_shoulders, female.color_arms, female.color_belt,
                                 female.color_legs_lower, female.color_feet})
    {
        EXPECT_EQ(part, skin);
    }
    EXPECT_EQ(female.color_legs_upper, white);
    EXPECT_EQ(female.hat_mesh_override, 5);

    c_character_visual_data male = c_character_visual_data::construct_player_default();
    EXPECT_EQ(male.hair_mesh, 1);
    EXPECT_EQ(male.upper_mesh, 1);
    EXPECT_EQ(male.color_chest, skin);
    EXPECT_EQ(male.color_legs_upper, white);
    EXPECT_EQ(male.color_mesh_hair, tables.hair_colors.at(0));

    // Waist: trousers for high waist, shirt otherwise once a shirt covers it; boots colour the shins.
    c_character_visual_data look = male;
    // Three different colours, so each derived part reveals which garment it was taken from.
    look.color_shirt = {1, 1, 1, 255};
    look.color_trousers = {2, 2, 2, 255};
    look.color_shoes = {3, 3, 3, 255};
    look.chest_style = 2;
    look.leg_style = 2;
    // Changing a style leaves the part colours stale, so this call follows each group of changes.
    // Here leg style 2 gives the belt {2, 2, 2}, and style 1 below gives it the shirt's {1, 1, 1}.
    look.update_part_colours();
    EXPECT_EQ(look.color_belt, look.color_trousers);
    look.leg_style = 1;
    look.update_part_colours();
    EXPECT_EQ(look.color_belt, look.color_shirt);
    look.leg_style = 0;
    look.feet_style = 2;
    look.update_part_colours();
    EXPECT_EQ(look.color_legs_lower, look.color_shoes);
}
