// The look a character record goes live with: generated once for a character without a player,
// a costume on the live copy while a seasonal event is on, the saved look left as it was.
#include "world/objects/character_look.h"

#include "engine/serialise/formats/c_character_visual_data.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

class CharacterLook : public ::testing::Test
{
protected:
    CharacterLook() : record(2, vx_mat4d{}, dynamic_object_type_character)
    {
        record.char_type = 1;
        record.char_outfit = 3;
        record.char_color_seed = 1;
        record.visual_data.is_male = true;
    }

    // What the generators give for the record's seed and category.
    [[nodiscard]] c_character_visual_data expected_look() const
    {
        c_character_visual_data look = record.visual_data;
        look.is_generated = true;
        std::uint32_t state = static_cast<std::uint32_t>(record.char_color_seed);
        look.generate_outfit(record.char_outfit, state);
        look.generate_colors(record.char_outfit, state);
        return look;
    }

    c_object_record record;
};

TEST_F(CharacterLook, GeneratedOnceForACharacterWithoutAPlayer)
{
    const c_character_visual_data expected = expected_look();
    const c_character_visual_data& worn = prepare_character_look(record, 0);
    EXPECT_EQ(&worn, &record.visual_data);
    EXPECT_EQ(record.visual_data, expected);
    EXPECT_EQ(record.visual_data.hair_mesh, 6);
    EXPECT_EQ(record.visual_data.lower_mesh, 4);

    // A later spawn, even with another seed, keeps the saved look.
    record.char_color_seed = 12345;
    (void)prepare_character_look(record, 0);
    EXPECT_EQ(record.visual_data, expected);
}

TEST_F(CharacterLook, APlayersCharacterKeepsItsOwnLookAndWearsNoCostume)
{
    record.char_type = 0;
    const c_character_visual_data own = record.visual_data;
    const c_character_visual_data& worn =
        prepare_character_look(record, seasonal_flag_halloween | seasonal_flag_christmas);
    EXPECT_EQ(&worn, &record.visual_data);
    EXPECT_EQ(record.visual_data, own);
    EXPECT_FALSE(record.visual_data.is_generated);
}

TEST_F(CharacterLook, CostumeGoesOnTheLiveCopyOnly)
{
    struct season_case
    {
        const char* name;
        std::uint32_t flags;
        std::int32_t hat;
        std::int32_t clothing;
    };
    const season_case cases[] = {
        {"Halloween", seasonal_flag_halloween, 9, 19},
        {"Christmas", seasonal_flag_christmas, 33, 21},
        {"BothMeanHalloween", seasonal_flag_halloween | seasonal_flag_christmas, 9, 19},
    };
    for (const season_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const c_character_visual_data saved = expected_look();
        const c_character_visual_data& worn = prepare_character_look(record, test.flags);
        EXPECT_EQ(&worn, &record.live_visual_data);
        EXPECT_EQ(worn.hat_mesh, test.hat);
        EXPECT_EQ(worn.clothing_mesh, test.clothing);
        EXPECT_EQ(worn.hair_mesh, saved.hair_mesh);
        EXPECT_EQ(record.visual_data, saved);
    }
    // The event over: the plain look again.
    EXPECT_EQ(&prepare_character_look(record, 0), &record.visual_data);
}
