// Generated looks: the figures worked by hand from the generator, the rules every look of a
// category keeps over many seeds, and the seasonal costumes.
#include "engine/core/random.h"
#include "engine/serialise/formats/c_character_visual_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{

// Has to be large enough for rules that speak only of some looks, since each rule must meet more
// than ten looks it applies to.
constexpr std::uint32_t seeds_per_rule = 200;

// Expected colours are looked up in the same table the generator uses, so the tests pin which
// entry is chosen and not its colour values.
const vx_color& work(std::uint32_t n)
{
    return character_appearance_tables().work_colors[n];
}

// Compares by value over the whole skin table, because the tests do not know which skin a seed
// picked.
bool is_skin(const vx_color& colour)
{
    const vx_ring_array<vx_color>& skins = character_appearance_tables().skin_colors;
    for (std::uint32_t i = 0; i < skins.size(); ++i)
    {
        if (skins.at(i) == colour)
            return true;
    }
    return false;
}

// True when the colour equals at least one of the listed work entries. Entries that share a colour
// cannot be told apart this way.
bool is_work(const vx_color& colour, std::initializer_list<std::uint32_t> entries)
{
    return std::any_of(entries.begin(), entries.end(), [&](std::uint32_t n) { return work(n) == colour; });
}

// The gender is set first because the outfit depends on it. Both steps then advance one state, so
// the colours start at the draw after the last one the outfit used. Swapping the two calls or
// giving each its own state would produce other looks.
c_character_visual_data generated(bool male, std::int32_t category, std::uint32_t seed)
{
    c_character_visual_data look;
    look.is_male = male;
    std::uint32_t state = seed;
    look.generate_outfit(category, state);
    look.generate_colors(category, state);
    return look;
}

} // namespace

// ---- worked by hand ----------------------------------------------------------------------------

TEST(GeneratedLook, DrawsAndPicksMatchTheFiguresWorkedByHand)
{
    // random_lcg_next advances the state it is given, so nine calls list the nine draws that the
    // waiter below starts from.
    std::uint32_t state = 1;
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 9; ++i)
        draws.push_back(random_lcg_next(state));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962}));

    // Male waiter, seed 1: hair 41 % 7, eyebrows list[6334 % 4], glasses list[19169 % 2];
    // 11478 % 10 = 8 gives a moustache pick (29358 % 6 = 0) and a beard pick (26962 % 6 = 4).
    c_character_visual_data waiter;
    waiter.is_male = true;
    // Back to 1 so that the outfit sees the draws just listed from the first one on.
    state = 1;
    waiter.generate_outfit(3, state);
    EXPECT_EQ(waiter.hair_mesh, 6);
    EXPECT_EQ(waiter.hat_mesh, 0);
    // 6334 % 4 = 2, so this is the third entry of the list.
    EXPECT_EQ(waiter.upper_mesh, 3);
    EXPECT_EQ(waiter.clothing_mesh, 0);
    EXPECT_EQ(waiter.glasses_mesh, 1);
    EXPECT_EQ(waiter.mask_mesh, 0);
    // A drawn zero and not a skipped pick: 29358 = 6 * 4893 leaves no remainder.
    EXPECT_EQ(waiter.mid_mesh, 0);
    // 26962 = 6 * 4493 + 4.
    EXPECT_EQ(waiter.lower_mesh, 4);

    // Female, category 0, seed 0: draws 38, 7719, 21238, 2437, 8855, ...
    c_character_visual_data woman;
    // Starts from its own state, so the number of draws the waiter used has no influence here.
    state = 0;
    woman.generate_outfit(0, state);
    EXPECT_EQ(woman.hair_mesh, 10);
    EXPECT_EQ(woman.hat_mesh, 22);
    EXPECT_EQ(woman.glasses_mesh, 6);
    EXPECT_EQ(woman.upper_mesh, 0);
    EXPECT_EQ(woman.mid_mesh, 0);
    EXPECT_EQ(woman.lower_mesh, 0);
}

TEST(GeneratedLook, LeavesTheThreadsGeneratorAlone)
{
    // The first value after seeding with 77 is the reference. After seeding again and generating
    // twelve looks, the next value must still be that one; a single draw from the shared generator
    // during generation would move it on.
    random_seed(77);
    const std::uint32_t expected = random_next();
    random_seed(77);
    // Even categories are generated as men and odd ones as women, so both genders take part.
    for (std::int32_t category = 0; category <= 11; ++category)
        (void)generated(category % 2 == 0, category, 5);
    EXPECT_EQ(random_next(), expected);
}

// ---- rules over many seeds ---------------------------------------------------------------------

namespace
{

// One row of the rule table: which looks to generate, which of them the rule covers and how to
// check them. The checks are plain function pointers and cannot capture anything, so the seed and
// category come in as arguments, for the failure text and for replaying the draws.
struct look_rule
{
    const char* name;
    std::int32_t category;
    bool male;
    // Whether the rule speaks of this look at all (a hazmat rule only of looks wearing one).
    bool (*applies)(const c_character_visual_data&);
    // Adds failures for a look that breaks the rule.
    void (*check)(const c_character_visual_data&, std::uint32_t seed, std::int32_t category);
};

// For rules that cover each generated look of their category.
bool always(const c_character_visual_data&)
{
    return true;
}

// Two garment numbers count as hazmat, 5 and 13. The generator may give the category other
// garments, which the hazmat rule has to pass over.
bool wears_hazmat(const c_character_visual_data& look)
{
    return look.clothing_mesh == 5 || look.clothing_mesh == 13;
}

// Holds for both genders, so it says nothing about hair or facial hair. Work entry 9 colours the
// upper body and the belt, entry 4 the legs and feet.
void check_waiter(const c_character_visual_data& look, std::uint32_t seed, std::int32_t)
{
    EXPECT_EQ(look.color_chest, work(9)) << seed;
    EXPECT_EQ(look.color_shoulders, work(9)) << seed;
    EXPECT_EQ(look.color_belt, work(9)) << seed;
    EXPECT_EQ(look.color_legs_upper, work(4)) << seed;
    EXPECT_EQ(look.color_legs_lower, work(4)) << seed;
    EXPECT_EQ(look.color_feet, work(4)) << seed;
    // Arms are either sleeved or bare. Bare arms are compared with this look's own skin, since the
    // skin differs from seed to seed.
    EXPECT_TRUE(look.color_arms == work(9) || look.color_arms == look.color_skin) << seed;
    EXPECT_EQ(look.hat_mesh, 0) << seed;
    EXPECT_EQ(look.clothing_mesh, 0) << seed;
    EXPECT_EQ(look.mask_mesh, 0) << seed;
}

// No facial hair, and exactly eight outfit draws: colours drawn from a state advanced past them
// match the whole generation.
void check_female(const c_character_visual_data& look, std::uint32_t seed, std::int32_t category)
{
    EXPECT_EQ(look.upper_mesh, 0) << seed;
    EXPECT_EQ(look.mid_mesh, 0) << seed;
    EXPECT_EQ(look.lower_mesh, 0) << seed;
    // The copy brings along the gender and meshes of the finished look, so the colours are
    // generated again for the same outfit.
    c_character_visual_data colours_only = look;
    std::uint32_t state = seed;
    // Skips what the outfit step consumed. If that step used seven or nine draws for a woman, the
    // colours would start at another draw and the comparison below would fail for some seed.
    for (int i = 0; i < 8; ++i)
        (void)random_lcg_next(state);
    colours_only.generate_colors(category, state);
    EXPECT_EQ(colours_only, look) << seed;
}

// A hazmat look has no hair, hat or beard. Eyebrows and moustache are left open.
void check_hazmat(const c_character_visual_data& look, std::uint32_t seed, std::int32_t)
{
    EXPECT_EQ(look.hair_mesh, 0) << seed;
    EXPECT_EQ(look.hat_mesh, 0) << seed;
    EXPECT_EQ(look.lower_mesh, 0) << seed;
    // The garment's own colour is the reference for the body parts under it, and it must come from
    // one of three work entries.
    const vx_color suit = look.color_mesh_clothing;
    EXPECT_TRUE(is_work(suit, {0, 12, 9})) << seed;
    for (const vx_color& part :
         {look.color_chest, look.color_shoulders, look.color_arms, look.color_belt, look.color_legs_upper})
        EXPECT_EQ(part, suit) << seed;
    // Shins and feet match each other but may differ from the suit, which is why the loop above
    // stops at the upper legs.
    EXPECT_EQ(look.color_legs_lower, look.color_feet) << seed;
}

// Shoulders follow the chest and the lower legs follow the upper legs, while top and trousers may
// differ from each other. Work entries 4 and 8 are barred from the chest.
void check_military(const c_character_visual_data& look, std::uint32_t seed, std::int32_t)
{
    EXPECT_FALSE(is_work(look.color_chest, {4, 8})) << seed;
    EXPECT_EQ(look.color_shoulders, look.color_chest) << seed;
    EXPECT_EQ(look.color_legs_lower, look.color_legs_upper) << seed;
}

// A category past the table: category 0's palette or the skin, no crash.
void check_plain_palette(const c_character_visual_data& look, std::uint32_t seed, std::int32_t)
{
    // Each part is checked on its own, because any of them may be bare or coloured independently
    // of the others.
    for (const vx_color& part : {look.color_chest, look.color_shoulders, look.color_arms, look.color_belt,
                                 look.color_legs_upper, look.color_legs_lower, look.color_feet})
        EXPECT_TRUE(is_work(part, {0, 2, 3, 4, 9}) || is_skin(part)) << seed;
    // The garment mesh takes a palette colour only; skin is not accepted here.
    EXPECT_TRUE(is_work(look.color_mesh_clothing, {0, 2, 3, 4, 9})) << seed;
    EXPECT_TRUE(is_skin(look.color_skin)) << seed;
}

} // namespace

TEST(GeneratedLook, EveryLookOfACategoryKeepsItsRules)
{
    // The last three rows leave the category table on both sides: 12 is one above the highest
    // category used elsewhere here, and -1 and INT_MAX catch an index that is checked on one side
    // only.
    const look_rule rules[] = {
        {"WaiterMale", 3, true, always, check_waiter},
        {"WaiterFemale", 3, false, always, check_waiter},
        {"FemaleNone", 0, false, always, check_female},
        {"FemaleWorker", 1, false, always, check_female},
        {"FemaleFishing", 2, false, always, check_female},
        {"FemaleCivilian", 11, false, always, check_female},
        {"ScienceHazmatMale", 8, true, wears_hazmat, check_hazmat},
        {"ScienceHazmatFemale", 8, false, wears_hazmat, check_hazmat},
        {"MilitaryMale", 5, true, always, check_military},
        {"MilitaryFemale", 5, false, always, check_military},
        {"PastTheTable", 12, true, always, check_plain_palette},
        {"Negative", -1, false, always, check_plain_palette},
        {"Largest", INT_MAX, true, always, check_plain_palette},
    };
    for (const look_rule& rule : rules)
    {
        SCOPED_TRACE(rule.name);
        std::uint32_t checked = 0;
        for (std::uint32_t seed = 0; seed < seeds_per_rule; ++seed)
        {
            // Spreads the starting states: loop values 0, 1 and 199 give seeds 3, 7922 and
            // 1575884. The same expression must go to the check below, since check_female replays
            // the draws from it.
            const c_character_visual_data look = generated(rule.male, rule.category, seed * 7919u + 3u);
            // Generating twice shows that a look depends on gender, category and seed alone. The
            // first mismatch ends the test, as checking looks that cannot be repeated would tell
            // nothing.
            ASSERT_EQ(look, generated(rule.male, rule.category, seed * 7919u + 3u)) << "same seed, same look";
            if (!rule.applies(look))
                continue;
            ++checked;
            rule.check(look, seed * 7919u + 3u, rule.category);
        }
        // Guards against a rule that passes because it hardly ever applied. Rules using always
        // reach 200; a hazmat rule counts only the looks wearing such a garment.
        EXPECT_GT(checked, 10u) << "too few looks the rule speaks of";
    }
}

TEST(GeneratedLook, OutfitAndColoursTouchOnlyTheirFields)
{
    // The fields that generation must leave alone get values unlike their defaults, so that a
    // reset would show as well as an overwrite.
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    look.special_outfit_mesh = 7;
    look.hat_mesh_override = 33;
    look.chest_style = 4;
    look.color_shirt = {1, 2, 3, 255};
    // Taken after the edits and before generation, so it holds exactly the values that must
    // survive.
    const c_character_visual_data before = look;
    std::uint32_t state = 99;
    look.generate_outfit(11, state);
    look.generate_colors(11, state);
    EXPECT_EQ(look.special_outfit_mesh, before.special_outfit_mesh);
    EXPECT_EQ(look.hat_mesh_override, before.hat_mesh_override);
    EXPECT_EQ(look.chest_style, before.chest_style);
    EXPECT_EQ(look.color_shirt, before.color_shirt);
    EXPECT_EQ(look.is_male, before.is_male);
    // Generating a look does not mark it as generated; the flag stays with the caller.
    EXPECT_FALSE(look.is_generated);
}

// ---- seasonal costumes ---------------------------------------------------------------------------

TEST(GeneratedLook, CostumesFollowTheSelectorAndDrawNothing)
{
    // The halloween flag selects the function to call and id is the selector passed to it. The
    // remaining fields are the hat, garment and colours expected afterwards.
    struct costume_case
    {
        const char* name;
        bool halloween;
        bool male;
        std::uint32_t id;
        std::int32_t hat;
        std::int32_t clothing;
        vx_color hat_colour;
        vx_color clothing_colour;
    };
    // A marker put into both colours before the call. A row that expects it says that the costume
    // left that colour untouched.
    constexpr vx_color kept{7, 7, 7, 255};
    const costume_case cases[] = {
        // A shark hat leaves out the empty costume: entry 2 of the other five is the skeleton.
        {"SharkHatMale", true, true, 2, 9, 19, {59, 65, 66, 255}, {255, 0, 144, 255}},
        {"SharkHatFemale", true, false, 2, 22, 20, {59, 65, 66, 255}, {255, 0, 144, 255}},
        // Pumpkin, no costume: the garment and its colour stay.
        {"PumpkinKeepsTheGarment", true, true, 0, 29, 3, {252, 146, 47, 255}, kept},
        {"WitchUndead", true, false, 1, 28, 18, {45, 45, 45, 255}, work(15)},
        {"SantaMale", false, true, 2, 33, 21, {0, 181, 36, 255}, {0, 181, 36, 255}},
        {"AntlersKeepTheGarment", false, false, 0, 32, 3, {232, 230, 199, 255}, kept},
        {"JumperAndTreeHat", false, true, 4, 37, 25, kept, kept},
    };
    for (const costume_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        c_character_visual_data look;
        look.is_male = test.male;
        // Plays the same part as the marker colour: rows that expect garment 3 are costumes
        // without a garment of their own.
        look.clothing_mesh = 3;
        look.color_mesh_clothing = kept;
        look.color_mesh_hat = kept;
        // As in the test of the thread's generator, the value after reseeding must come out
        // unchanged, so the choice can come only from the id.
        random_seed(5);
        const std::uint32_t expected = random_next();
        random_seed(5);
        if (test.halloween)
            look.apply_halloween_costume(test.id);
        else
            look.apply_christmas_costume(test.id);
        EXPECT_EQ(random_next(), expected);
        EXPECT_EQ(look.hat_mesh, test.hat);
        EXPECT_EQ(look.clothing_mesh, test.clothing);
        EXPECT_EQ(look.color_mesh_hat, test.hat_colour);
        EXPECT_EQ(look.color_mesh_clothing, test.clothing_colour);
    }
}

TEST(GeneratedLook, ValuesOutsideTheTablesBecomeNone)
{
    // Several numbers sit right at a limit: hat 96 stays while override 97 is cleared, and 5 is
    // too high for upper_mesh but valid for lower_mesh. Each field therefore needs its own limit.
    c_character_visual_data look;
    look.hair_mesh = 200;
    look.upper_mesh = 5;
    look.mid_mesh = -1;
    look.lower_mesh = 5;
    look.glasses_mesh = 15;
    look.mask_mesh = 4;
    look.hat_mesh = 96;
    look.hat_mesh_override = 97;
    look.clothing_mesh = 151;
    look.special_outfit_mesh = 99;
    look.chest_style = 5;
    look.leg_style = 2;
    look.feet_style = 3;
    // Works field by field: a bad number becomes 0 without disturbing valid neighbours such as the
    // beard and the mask.
    look.clear_values_outside_tables();
    EXPECT_EQ(look.hair_mesh, 0);
    EXPECT_EQ(look.upper_mesh, 0);
    EXPECT_EQ(look.mid_mesh, 0);
    EXPECT_EQ(look.lower_mesh, 5);
    EXPECT_EQ(look.glasses_mesh, 0);
    EXPECT_EQ(look.mask_mesh, 4);
    EXPECT_EQ(look.hat_mesh, 96);
    EXPECT_EQ(look.hat_mesh_override, 0);
    EXPECT_EQ(look.clothing_mesh, 0);
    // The special outfit is the record's business, not the look's.
    EXPECT_EQ(look.special_outfit_mesh, 99);
    EXPECT_EQ(look.chest_style, 0u);
    EXPECT_EQ(look.leg_style, 2u);
    EXPECT_EQ(look.feet_style, 0u);
}
