/*
 * Checks which parts of a character are drawn for a given mix of worn meshes. Most cases set a few
 * mesh numbers through make_look, and shown then turns ten predicates into a string of ones and
 * zeros, so one comparison covers all ten answers and a failure prints them together. The last
 * test also asks the value sets directly about numbers outside their range, then sends such
 * numbers through the predicates.
 */
#include "engine/serialise/formats/c_character_visual_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

// Garment c, special outfit s, hat h, override hat o, glasses g, mask m, shirt style u.
struct look_values
{
    std::int32_t c = 0;
    std::int32_t s = 0;
    std::int32_t h = 0;
    std::int32_t o = 0;
    std::int32_t g = 0;
    std::int32_t m = 0;
    std::int32_t u = 0;
};

// Fields a caller leaves out of the designated initialiser stay 0, which means nothing worn in
// that slot. Gender, styles and colours keep the defaults of a fresh look.
c_character_visual_data make_look(const look_values& v)
{
    c_character_visual_data look;
    look.clothing_mesh = v.c;
    look.special_outfit_mesh = v.s;
    look.hat_mesh = v.h;
    look.hat_mesh_override = v.o;
    look.glasses_mesh = v.g;
    look.mask_mesh = v.m;
    look.upper_mesh = v.u;
    return look;
}

// The ten predicates in one word: body, clothing, special, hat, hair, eyebrows, moustache, beard,
// glasses, mask.
std::string shown(const c_character_visual_data& d)
{
    // The order here fixes what each digit means in every expected string of these tests. Moving
    // or inserting a predicate shifts them all.
    const std::array<bool, 10> bits{
        d.is_body_visible(),    d.is_clothing_visible(), d.has_special_outfit(),   d.is_hat_visible(),
        d.is_hair_visible(),    d.is_eyebrows_visible(), d.is_moustache_visible(), d.is_beard_visible(),
        d.is_glasses_visible(), d.is_mask_visible()};
    std::string out;
    for (const bool b : bits)
        out += b ? '1' : '0';
    return out;
}

} // namespace

TEST(CharacterPartVisibility, DefaultLookShowsAllButTheSpecialOutfit)
{
    c_character_visual_data look = c_character_visual_data::construct_player_default();
    EXPECT_EQ(shown(look), "1101111111");
    // The gender has to change before set_defaults, which picks its values by it. A digit tells
    // whether a part may be shown, not whether a mesh is chosen: the moustache digit is 1 for a
    // woman too.
    look.is_male = false;
    look.set_defaults();
    EXPECT_EQ(shown(look), "1101111111");
}

TEST(CharacterPartVisibility, CollidingWornMeshes)
{
    //                                         body clothing special hat hair brows moustache beard glasses
    //                                         mask
    struct row
    {
        const char* what;
        look_values v;
        const char* expected;
    };
    // Read digit by digit, "0100011011" for garment 5 means body hidden, garment shown, no special
    // outfit, hat and hair hidden, eyebrows and moustache shown, beard hidden, glasses and mask
    // shown.
    const row rows[] = {
        {"hazmat garment hides hat, hair and beard", {.c = 5}, "0100011011"},
        {"hazmat outfit keeps eyebrows and glasses", {.s = 11}, "0010010010"},
        {"beanie hides the hair", {.h = 1}, "1101011111"},
        {"headset keeps the hair", {.h = 11}, "1101111111"},
        {"override headset brings the hair back", {.h = 1, .o = 11}, "1101111111"},
        {"pilot helmet hides the glasses", {.h = 12}, "1101011101"},
        {"female pilot helmet as override hides the glasses", {.o = 25}, "1101110001"},
        {"pilot helmet under a hood keeps the glasses", {.c = 13, .h = 12}, "0100011111"},
        {"mask hides moustache and beard", {.m = 2}, "1101110011"},
        {"diving outfit hides both anyway", {.s = 1, .m = 2}, "0010010010"},
        {"outfit 23 shows only itself", {.s = 23}, "0010000000"},
        {"outfit 200 shows only itself", {.s = 200}, "0010000000"},
        {"bag under a parachute backpack", {.c = 44, .s = 7}, "1011111111"},
        {"bag with a tactical vest", {.c = 44, .s = 19}, "1111111111"},
        {"scuba outfit hides body and garment", {.s = 3}, "0010101100"},
        {"crop top and hard hat hide the eyebrows", {.h = 6, .u = 1}, "1101001111"},
        {"hard hat over a T-shirt keeps them", {.h = 6, .u = 3}, "1101011111"},
        {"sunglasses 3 hide the eyebrows", {.g = 3}, "1101101111"},
        {"diving helmet hides the mask", {.h = 4}, "1101010010"},
        {"skeleton costume", {.c = 19}, "0101000011"},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(shown(make_look(r.v)), r.expected);
    }
}

TEST(CharacterPartVisibility, ValuesOutsideTheMasksAreInNoSet)
{
    namespace sets = character_value_sets;
    // Every set, with values past its range or negative: no shift past the mask, no member.
    const std::array all{sets::hooded_clothing,
                         sets::plain_body_outfits,
                         sets::head_covering_costumes,
                         sets::skeleton_costumes,
                         sets::open_face_outfits,
                         sets::scuba_outfits,
                         sets::non_scuba_outfits,
                         sets::parachute_backpacks,
                         sets::bags,
                         sets::pilot_helmets,
                         sets::diving_helmets,
                         sets::hair_friendly_hats,
                         sets::hair_friendly_override_hats,
                         sets::head_showing_outfits,
                         sets::moustache_friendly_hats,
                         sets::body_showing_garments};
    // With 64 bits to a word, 192 = 3 * 64 is the first number after the third word. For -64, 256
    // and both powers of two the low six bits are zero, so a lookup that used only those bits
    // would wrongly test bit 0.
    for (const std::int32_t v : {-1, -5, -64, 192, 200, 256, 1 << 30, -(1 << 30)})
    {
        for (const character_value_set& set : all)
            EXPECT_FALSE(set.contains(v)) << v;
    }
    // 64 and 139 lie in the second and third words.
    EXPECT_FALSE(sets::body_showing_garments.contains(64));
    EXPECT_TRUE(sets::moustache_friendly_hats.contains(64));
    EXPECT_TRUE(sets::body_showing_garments.contains(139));
    // 124 and 125 are neighbours in the second word (bits 60 and 61), so a bit index off by one
    // fails here.
    EXPECT_TRUE(sets::body_showing_garments.contains(124));
    EXPECT_FALSE(sets::body_showing_garments.contains(125));

    // Out-of-range numbers straight from a record read as "in no set".
    EXPECT_EQ(shown(make_look({.c = -1})), "0101111111");
    // A negative outfit still counts as worn. Being in no set that would let another part show, it
    // hides everything but itself, like outfit 200 above.
    EXPECT_EQ(shown(make_look({.s = -1})), "0010000000");
    EXPECT_EQ(shown(make_look({.h = 200})), "1101010011");
    // The moustache stays hidden although moustache_friendly_hats holds 64: the override does not
    // make up for hat -1.
    EXPECT_EQ(shown(make_look({.h = -1, .o = 64})), "1101010011");
}
