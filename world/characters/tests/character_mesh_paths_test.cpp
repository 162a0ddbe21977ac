// The mesh file names of worn items: the irregular names, the runs that break the male-then-female
// pattern, and the values that name nothing.
#include "world/characters/character_mesh_paths.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

using mesh_path_function = vx_string (*)(std::int32_t);

// Copies the characters out of the vx_string, so the result stays valid once the temporary that a
// path function returns is gone, and gives gtest a type it can compare with a literal and print on
// failure.
std::string text(const vx_string& path)
{
    return std::string(path.view());
}

} // namespace

// Calls each row's function through its pointer and compares the whole path letter for letter. An
// irregular spelling is thus part of what is held fixed: the shirt is shirt_marquet for the male
// and shirt_marqet for the female, and evening them out here would break the match.
TEST(CharacterMeshPaths, ValuesNameTheirFiles)
{
    struct path_case
    {
        const char* name;
        // The path functions share one signature, so a row can carry the function itself and hats,
        // hair and beards fit in one table.
        mesh_path_function function;
        std::int32_t value;
        const char* path;
    };
    // Odd and even do not tell male from female. Hats 35 and 36 are a male and female pair, but
    // the navy and army officer hats have their males at 54 and 65 and the matching females 17
    // values later, at 71 and 82, and the straw hat has its female at 89 before its male at 96.
    // The number in a file name is not the value either: hair 6 is male hair_06, while hair 13 is
    // female hair_07.
    const path_case cases[] = {
        {"WinterHatFemale", character_hat_mesh_path, 36, "meshes/survivor_female_xmas_winterhat.anim"},
        {"WinterHatMale", character_hat_mesh_path, 35, "meshes/survivor_male_xmas_winter_hat.anim"},
        {"FirstHat", character_hat_mesh_path, 1, "meshes/survivor_male_beanie.anim"},
        {"SharkHatFemale", character_hat_mesh_path, 22, "meshes/survivor_female_shark_hat.anim"},
        {"WitchFemale", character_hat_mesh_path, 28, "meshes/survivor_female_halloween_hat_witch.anim"},
        {"NutcrackerFemale", character_hat_mesh_path, 48, "meshes/survivor_female_xmas_nutcraker.anim"},
        {"NavyOfficerMale", character_hat_mesh_path, 54,
         "meshes/survivor_male_weapons_navy_officer_hat.anim"},
        {"ArmyOfficerMale", character_hat_mesh_path, 65, "meshes/survivor_male_weapons_army_officer.anim"},
        {"NavyOfficerFemale", character_hat_mesh_path, 71,
         "meshes/survivor_female_weapons_navy_officer.anim"},
        {"ArmyOfficerFemale", character_hat_mesh_path, 82,
         "meshes/survivor_female_weapons_army_officer_hat.anim"},
        {"StrawHatFemale", character_hat_mesh_path, 89, "meshes/survivor_female_straw_hat.anim"},
        {"LastHat", character_hat_mesh_path, 96, "meshes/survivor_male_straw_hat.anim"},
        {"ShirtMale", character_clothing_mesh_path, 102, "meshes/survivor_male_shirt_marquet.anim"},
        {"ShirtFemale", character_clothing_mesh_path, 70, "meshes/survivor_female_shirt_marqet.anim"},
        {"HoodieMale", character_clothing_mesh_path, 115, "meshes/survivor_male_hoodie_dov_rash.anim"},
        {"HazmatFemale", character_clothing_mesh_path, 13, "meshes/survivor_female_hazmat_suit.anim"},
        {"ElfCostumeFemale", character_clothing_mesh_path, 34,
         "meshes/survivor_female_xmas_elf_costume.anim"},
        {"SuitFemale", character_clothing_mesh_path, 38, "meshes/survivor_female_weapons_suit.anim"},
        {"VarsityMale", character_clothing_mesh_path, 96, "meshes/survivor_male_varsity_jacket.anim"},
        {"LastClothing", character_clothing_mesh_path, 150, "meshes/survivor_male_western.anim"},
        {"TacticalVestFemale", character_special_outfit_mesh_path, 22,
         "meshes/survivor_female_weapons_tactical_vest.anim"},
        {"TacticalVestMale", character_special_outfit_mesh_path, 19,
         "meshes/survivor_male_weapons_tactical_vest.anim"},
        {"ArmourVestFemale", character_special_outfit_mesh_path, 20,
         "meshes/survivor_female_weapons_armour_vest.anim"},
        {"ArcticFemale", character_special_outfit_mesh_path, 10, "meshes/survivor_female_outfit_arctic.anim"},
        {"GlassesFemale", character_glasses_mesh_path, 10, "meshes/survivor_female_glasses_01.anim"},
        {"WeldingFemale", character_glasses_mesh_path, 14, "meshes/survivor_female_welding_goggles.anim"},
        {"PilotMaskFemale", character_mask_mesh_path, 4, "meshes/survivor_female_pilot_mask.anim"},
        {"HairFemale", character_hair_mesh_path, 13, "meshes/survivor_female_hair_07.anim"},
        {"HairMale", character_hair_mesh_path, 6, "meshes/survivor_male_hair_06.anim"},
        {"Eyebrows", character_eyebrows_mesh_path, 4, "meshes/survivor_male_eyebrows_04.anim"},
        {"Moustache", character_moustache_mesh_path, 1, "meshes/survivor_male_moustache_01.anim"},
        {"Beard", character_beard_mesh_path, 5, "meshes/survivor_male_beard_05.anim"},
    };
    // A mismatch does not end the loop, so one run reports every row that differs, each by its
    // name.
    for (const path_case& test : cases)
        EXPECT_EQ(text(test.function(test.value)), test.path) << test.name;
}

// Checks both edges of each range. The two halves together pin the last value: for hats, 96 must
// name a file and 97 must not.
TEST(CharacterMeshPaths, NoneNegativeAndPastTheEndNameNothing)
{
    struct end_case
    {
        const char* name;
        mesh_path_function function;
        // The first value above the range, one more than the last that names a file. It is both a
        // refused input and the exclusive bound of the inner loop, so it has to move when items
        // are added.
        std::int32_t past_end;
    };
    const end_case cases[] = {
        {"Glasses", character_glasses_mesh_path, 15},
        {"Mask", character_mask_mesh_path, 5},
        {"Hat", character_hat_mesh_path, 97},
        {"Hair", character_hair_mesh_path, 14},
        {"Eyebrows", character_eyebrows_mesh_path, 5},
        {"Moustache", character_moustache_mesh_path, 6},
        {"Beard", character_beard_mesh_path, 6},
        {"Clothing", character_clothing_mesh_path, 151},
        {"SpecialOutfit", character_special_outfit_mesh_path, 23},
    };
    for (const end_case& test : cases)
    {
        // Zero is the none value. The INT limits catch a lookup that does arithmetic before its
        // range check, since value - 1 overflows at INT_MIN.
        for (const std::int32_t value : {0, -1, INT_MIN, test.past_end, INT_MAX})
            EXPECT_EQ(text(test.function(value)), "") << test.name << " " << value;
        // Every value from 1 up to the end names a file.
        for (std::int32_t value = 1; value < test.past_end; ++value)
            EXPECT_FALSE(text(test.function(value)).empty()) << test.name << " " << value;
    }
}
