/*
 * Constant rows for mesh paths, body values and sounds are merged into one run-time table with a
 * record per kind, and lookups by kind number are answered from it. Mesh rows are matched to kinds
 * by position, body and sound rows by inclusive ranges, and static asserts reject rows that leave
 * a kind without a mesh or body or that overlap. The first lookup with a valid kind builds the
 * table, so the text table must already hold the names by then. The build makes two passes: body,
 * mesh and name first, with the dogs' adjustments, then the sound lists. Sound queries go from
 * kind to record, from variant to list and from position to bank index, and answer -1 or 0 for
 * whatever falls outside.
 */
#include "world/characters/creature_definitions.h"

#include "definitions/text_table.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <array>
#include <string>
#include <string_view>

namespace
{

// Which seasonal meshes a kind has: none, the Christmas one, or both.
enum class seasonal : std::uint8_t
{
    // Also the mark of kind 34, whose two seasonal paths are set by hand in
    // creature_definitions_build.
    none,
    // Kinds 15 and 17 have this mark; their Halloween path falls back to the plain mesh.
    christmas,
    both,
};

// A row carries no kind number, so inserting or moving one renumbers the rows behind it. The
// borrowed animation kinds, the body rows, the dog tables and the sound rows refer to kinds by
// number and would have to follow.
struct kind_row
{
    // Must end in ".anim" when the row has a seasonal mark, because seasonal_path cuts that many
    // characters off the end.
    const char* mesh_path;
    seasonal marks;
    // -1: the kind's own.
    std::int32_t animation_kind;
};

// Outside the range of kinds, so it can't be mistaken for a borrowed one.
// creature_definitions_build replaces it with the kind's number. Each borrowed number in the table
// names a row marked own, so one step always reaches the kind that supplies the clips.
constexpr std::int32_t own = -1;

// Index = kind.
constexpr std::array<kind_row, creature_kind_count> kind_rows{{
    {"meshes/animal_badger.anim", seasonal::none, own},
    {"meshes/animal_bear_grizly.anim", seasonal::none, own},
    {"meshes/animal_bear_black.anim", seasonal::none, 1},
    {"meshes/animal_bear_polarbear.anim", seasonal::none, 1},
    {"meshes/animal_chicken_barnevelder.anim", seasonal::both, 5},
    {"meshes/animal_chicken_marans.anim", seasonal::both, own},
    {"meshes/animal_chicken_orpington_fowl.anim", seasonal::both, 5},
    {"meshes/animal_chicken_sussex_fowl.anim", seasonal::both, 5},
    {"meshes/animal_cow_angus.anim", seasonal::both, 11},
    {"meshes/animal_cow_hereford.anim", seasonal::both, 11},
    {"meshes/animal_cow_highland.anim", seasonal::both, 11},
    {"meshes/animal_cow_holstein.anim", seasonal::both, own},
    {"meshes/sasquatch.anim", seasonal::none, own},
    {"meshes/abominable_snowman.anim", seasonal::none, own},
    {"meshes/animal_deer_red_f.anim", seasonal::none, 17},
    {"meshes/animal_deer_red_m.anim", seasonal::christmas, 17},
    {"meshes/animal_deer_sika_f.anim", seasonal::none, 17},
    {"meshes/animal_deer_sika_m.anim", seasonal::christmas, own},
    {"meshes/animal_dog_beagle.anim", seasonal::both, 28},
    {"meshes/animal_dog_border_collie.anim", seasonal::both, 28},
    {"meshes/animal_dog_boxer.anim", seasonal::both, 34},
    {"meshes/animal_dog_corgi.anim", seasonal::both, own},
    {"meshes/animal_dog_dachschund.anim", seasonal::both, own},
    {"meshes/animal_dog_dalmatian.anim", seasonal::both, 34},
    {"meshes/animal_dog_dobermann.anim", seasonal::both, 34},
    {"meshes/animal_dog_german_shepherd.anim", seasonal::both, 28},
    {"meshes/animal_dog_greyhound.anim", seasonal::both, 34},
    {"meshes/animal_dog_jack_russell.anim", seasonal::both, 28},
    {"meshes/animal_dog_labrador.anim", seasonal::both, own},
    {"meshes/animal_dog_newfoundland.anim", seasonal::both, own},
    {"meshes/animal_dog_pug.anim", seasonal::both, own},
    {"meshes/animal_dog_shiba.anim", seasonal::both, 28},
    {"meshes/animal_dog_siberian_husky.anim", seasonal::both, 28},
    {"meshes/animal_dog_st_bernard.anim", seasonal::both, 28},
    // Kind 34 names its seasonal meshes itself (below).
    {"meshes/animal_dog_vizla.anim", seasonal::none, own},
    {"meshes/animal_dog_yorkshire_terrier.anim", seasonal::both, 28},
    {"meshes/animal_fox.anim", seasonal::none, 37},
    {"meshes/animal_fox_arctic.anim", seasonal::none, own},
    {"meshes/animal_goat_alpine.anim", seasonal::both, 40},
    {"meshes/animal_goat_bengal.anim", seasonal::both, 40},
    {"meshes/animal_goat_oberhasli.anim", seasonal::both, own},
    {"meshes/animal_goat_saanen.anim", seasonal::both, 40},
    {"meshes/animal_hare_arctic.anim", seasonal::none, own},
    {"meshes/animal_hare_irish.anim", seasonal::none, 42},
    {"meshes/animal_hare_mountain.anim", seasonal::none, 42},
    {"meshes/animal_horse_clydesdale.anim", seasonal::both, 48},
    {"meshes/animal_horse_friesian.anim", seasonal::both, 48},
    {"meshes/animal_horse_haflinher.anim", seasonal::both, 48},
    {"meshes/animal_horse_welara.anim", seasonal::both, own},
    {"meshes/animal_muntjac_f.anim", seasonal::none, 17},
    {"meshes/animal_muntjac_m.anim", seasonal::none, 17},
    {"meshes/animal_polar_penguin.anim", seasonal::none, own},
    {"meshes/animal_pig_angeln_saddleback.anim", seasonal::none, 54},
    {"meshes/animal_pig_old_spot.anim", seasonal::both, 54},
    {"meshes/animal_pig_tamworth.anim", seasonal::both, own},
    {"meshes/animal_pig_yorkshire.anim", seasonal::both, 54},
    {"meshes/animal_polar_seal.anim", seasonal::none, own},
    {"meshes/animal_sheep_black_nose.anim", seasonal::both, own},
    {"meshes/animal_sheep_highlander.anim", seasonal::both, 57},
    {"meshes/animal_sheep_mule.anim", seasonal::both, 57},
    {"meshes/animal_scottish_wildcat.anim", seasonal::none, own},
    {"meshes/animal_wolf_arctic.anim", seasonal::none, 28},
    {"meshes/animal_wolf_costal.anim", seasonal::none, 28},
    {"meshes/animal_wolf_plains.anim", seasonal::none, 28},
    {"meshes/survivor_male_halloween_undead.anim", seasonal::none, own},
    {"meshes/survivor_male_halloween_undead_a.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_b.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_c.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_d.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_e.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_f.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_g.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead__nurse.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_arctic.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_firefighter.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_pilot.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_police.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_ranger.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_scubar.anim", seasonal::none, 64},
    {"meshes/survivor_male_halloween_undead_tree_surgeon.anim", seasonal::none, 64},
    {"meshes/survivor_female_halloween_undead.anim", seasonal::none, own},
    {"meshes/survivor_female_halloween_undead_a.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_b.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_c.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_d.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_e.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_f.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_arctic.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_firefighter.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_hazmat.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_pilot.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_pirate.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_police.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_safari.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_sar.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_scuba.anim", seasonal::none, 80},
    {"meshes/survivor_female_halloween_undead_surgeon.anim", seasonal::none, 80},
    {"meshes/animal_buffalo.anim", seasonal::none, own},
    {"meshes/animal_sheep_big_horn.anim", seasonal::none, own},
    {"meshes/animal_greater_roadrunner.anim", seasonal::none, own},
    {"meshes/animal_mountain_lion.anim", seasonal::none, own},
    {"meshes/animal_salt_water_crocodile.anim", seasonal::none, own},
    {"meshes/animal_coyote.anim", seasonal::none, own},
    {"meshes/animal_gila_monster.anim", seasonal::none, own},
    {"meshes/animal_desert_tortoise.anim", seasonal::none, own},
}};

// A row left out would leave a null path at the end.
constexpr bool kind_rows_complete()
{
    // std::array accepts too few initializers and zero-fills the rest, so a row dropped in the
    // middle also shows up as a null path in the last place. Two swapped rows are not noticed
    // here.
    for (const kind_row& row : kind_rows)
    {
        if (row.mesh_path == nullptr)
            return false;
    }
    return true;
}
static_assert(kind_rows_complete());

// Has to stay the position of the vizla row in kind_rows; creature_definitions_build compares
// against it.
constexpr std::int32_t vizsla_kind = 34;
constexpr const char* vizsla_halloween = "meshes/animal_dog_vizsla_halloween.anim";
constexpr const char* vizsla_christmas = "meshes/animal_dog_vizsla_xmas.anim";

// Body values shared by a run of neighbouring kinds. Kinds that differ in a single number, such as
// 14 and 15 with scales 2.7 and 2.9, need separate rows.
struct body_row
{
    // First and last are both included; a row for one kind has them equal.
    std::int32_t first;
    std::int32_t last;
    vx_vec3 body_size;
    vx_vec3 model_offset;
    // 0 in the dogs' row: the dog's own scale below.
    float scale;
    // Copied to the record as it stands; unlike the scale, it has no per-dog replacement.
    float strength;
    // x, y and z become speed_factor, walk_rate and run_rate; it is no direction.
    vx_vec3 gait;
    // A sum of e_creature_flags bits. The dogs' 0x44f is 0x400 + 0x40 + 0xf: pettable, approaches
    // players, and carryable, seatable, answers call and fetches. 0x30 is predator plus grabs,
    // 0x280 swimmer plus flees near.
    std::uint32_t flags;
    // The rows use 2 for the upright bodies (kinds 12, 13, 51 and 64 to 96) and 3 for the others.
    std::int32_t body_axis;
};

// Speed factor 1, walk rate 6, run rate 3. Rows with a gait of their own write it out in place.
constexpr vx_vec3 common_gait{1.0f, 6.0f, 3.0f};
// These two bounds set the dogs' body row, the length of dog_scales and the range test in
// creature_definitions_build. If the range grows without new entries in dog_scales, the added dogs
// get scale 0.
constexpr std::int32_t first_dog = 18;
constexpr std::int32_t last_dog = 35;

// Rows in kind order; every kind falls in exactly one.
constexpr body_row body_rows[] = {
    {0, 0, {0.15f, 0.55f, 0.03f}, {0, 0.03f, 0.2f}, 1, 0.5f, common_gait, 0x80, 3},
    {1, 1, {0.15f, 0.45f, 0.13f}, {0, 0.02f, 0.23f}, 3, 3, common_gait, 0x30, 3},
    {2, 2, {0.15f, 0.45f, 0.13f}, {0, 0.02f, 0.23f}, 2, 2, common_gait, 0x30, 3},
    {3, 3, {0.15f, 0.45f, 0.13f}, {0, 0.02f, 0.23f}, 4, 3.5f, common_gait, 0x30, 3},
    {4, 7, {0.16f, 0, 0.03f}, {0, -0.06f, 0.02f}, 1, 0.2f, common_gait, 0x400, 3},
    {8, 11, {0.14f, 0.42f, 0.15f}, {0, 0.03f, 0.23f}, 4, 2, common_gait, 0x400, 3},
    {12, 13, {0.35f, 0.9f, 0.45f}, {0, -0.07f, 0}, 1.5f, 2, common_gait, 0x100, 2},
    {14, 14, {0.15f, 0.4f, 0.2f}, {0, 0.02f, 0.25f}, 2.7f, 1, common_gait, 0x80, 3},
    {15, 15, {0.15f, 0.4f, 0.2f}, {0, 0.02f, 0.25f}, 2.9f, 1, common_gait, 0x80, 3},
    {16, 16, {0.15f, 0.4f, 0.2f}, {0, 0.02f, 0.25f}, 2.7f, 1, common_gait, 0x80, 3},
    {17, 17, {0.15f, 0.4f, 0.2f}, {0, 0.02f, 0.25f}, 2.9f, 1, common_gait, 0x80, 3},
    {first_dog, last_dog, {0.25f, 0.25f, 0.04f}, {0, 0, 0.2f}, 0, 0.5f, common_gait, 0x44f, 3},
    {36, 37, {0.22f, 0.3f, 0.06f}, {0, 0, 0.2f}, 1, 0.5f, common_gait, 0x80, 3},
    {38, 41, {0.16f, 0.35f, 0.14f}, {0, -0.01f, 0.18f}, 1.8f, 1, common_gait, 0x401, 3},
    {42, 44, {0.3f, 0.1f, 0}, {0, -0.03f, 0.18f}, 0.8f, 0.25f, common_gait, 0x80, 3},
    {45, 45, {0.15f, 0.35f, 0.16f}, {0, 0, 0.2f}, 4.5f, 2, common_gait, 0x400, 3},
    {46, 48, {0.15f, 0.35f, 0.16f}, {0, 0, 0.2f}, 4, 2, common_gait, 0x400, 3},
    {49, 50, {0.2f, 0.35f, 0.1f}, {0, 0.05f, 0.2f}, 1, 0.5f, common_gait, 0x80, 3},
    {51, 51, {0.06f, 0.11f, 0.04f}, {0, 0, -0.03f}, 3.5f, 0.25f, common_gait, 0x280, 2},
    {52, 55, {0.2f, 0.5f, 0.05f}, {0, 0.05f, 0.2f}, 1.2f, 0.5f, common_gait, 0x401, 3},
    {56, 56, {0.18f, 0.6f, 0}, {0, -0.08f, 0.04f}, 1.5f, 1, common_gait, 0x280, 3},
    {57, 59, {0.2f, 0.35f, 0.09f}, {0, 0, 0.2f}, 1.6f, 1, common_gait, 0x401, 3},
    {60, 60, {0.2f, 0.35f, 0.07f}, {0, 0, 0.2f}, 1, 1, common_gait, 0x400, 3},
    {61, 63, {0.2f, 0.3f, 0.12f}, {0, -0.02f, 0.2f}, 2, 2, common_gait, 0x30, 3},
    {64, 96, {0.35f, 0.9f, 0.45f}, {0, -0.07f, 0.2f}, 1, 1, {1, 3, 2}, 0x800, 2},
    {97, 97, {0.2f, 0.4f, 0.09f}, {0, 0.05f, 0.27f}, 3.65f, 2, {0.6f, 6, 3}, 0, 3},
    {98, 98, {0.2f, 0.4f, 0.16f}, {0, -0.02f, 0.22f}, 2.5f, 1, {0.8f, 5, 2.5f}, 0, 3},
    {99, 99, {0.2f, 0.15f, 0}, {0, -0.02f, 0.1f}, 1, 0.1f, common_gait, 0x80, 3},
    {100, 100, {0.2f, 0.5f, 0.05f}, {0, 0.05f, 0.2f}, 2.4f, 1.5f, {0.9f, 4, 2.5f}, 0x30, 3},
    {101, 101, {0.17f, 1.1f, 0}, {0, 0.06f, 0.2f}, 2.75f, 2, {0.6f, 5, 4}, 0x30, 3},
    {102, 102, {0.25f, 0.5f, 0.02f}, {0, 0.1f, 0.15f}, 1.5f, 0.7f, {1, 5, 3}, 0x80, 3},
    {103, 103, {0.2f, 0.3f, 0}, {0, -0.13f, 0.1f}, 1, 0.1f, common_gait, 0x80, 3},
    {104, 104, {0.25f, 0.15f, 0}, {0, -0.08f, 0.15f}, 1, 0.3f, {0.2f, 6, 4}, 0, 3},
};

// Every kind in exactly one body row, rows in order.
constexpr bool body_rows_cover_every_kind()
{
    // The lowest kind not covered yet. After the row 4 to 7 it is 8, so the next row must start at
    // exactly 8: a higher start would be a gap, a lower one an overlap.
    std::int32_t next = 0;
    for (const body_row& row : body_rows)
    {
        if (row.first != next || row.last < row.first)
            return false;
        next = row.last + 1;
    }
    // Catches rows missing at the end, which the loop alone can't see.
    return next == creature_kind_count;
}
// creature_definitions_build relies on this: it walks the body rows alone, so a kind outside them
// would keep an unfilled record, and one beyond the table would index past kind_rows.
static_assert(body_rows_cover_every_kind());

// Kinds 18 to 35.
constexpr std::array<float, last_dog - first_dog + 1> dog_scales{1.0f, 1.3f, 1.6f, 0.8f, 0.8f, 1.2f,
                                                                 1.3f, 1.3f, 1.2f, 0.7f, 1.3f, 1.6f,
                                                                 0.8f, 0.8f, 1.4f, 1.5f, 1.2f, 0.6f};

// Replaces both the size and the offset of the dogs' body row for one kind; the scale still comes
// from dog_scales.
struct dog_body_exception
{
    std::int32_t kind;
    vx_vec3 body_size;
    vx_vec3 model_offset;
};

// The same offset as in the dogs' body row, so kinds 21, 30 and 31 differ from it in size only,
// while kind 22 changes both. A change to the row's offset has to be made here as well.
constexpr vx_vec3 dog_offset{0, 0, 0.2f};
constexpr std::array<dog_body_exception, 4> dog_body_exceptions{{
    {21, {0.2f, 0.25f, 0.02f}, dog_offset},
    {22, {0.2f, 0.25f, -0.01f}, {0, -0.05f, 0.2f}},
    {30, {0.25f, 0.25f, 0}, dog_offset},
    {31, {0.25f, 0.25f, 0.03f}, dog_offset},
}};

// A run of bank indices; a list is at most two runs in order.
struct bank_run
{
    // The defaults describe an empty run, which is what {} stands for in the sound tables.
    std::int32_t first = 0;
    std::int32_t count = 0;
};

constexpr bank_run run(std::int32_t first, std::int32_t last)
{
    // Both ends are included, hence the + 1: run(288, 294) starts at 288 and counts 7, and
    // run(295, 295) counts 1.
    return {first, last - first + 1};
}

// The order of the runs fixes the positions that creature_sound takes. Kind 104's alert list is
// 492 to 498 followed by 483 and 484, so position 6 gives 498 and position 7 gives 483.
struct sound_list
{
    bank_run a;
    bank_run b;
};

// One run.
constexpr sound_list range(std::int32_t first, std::int32_t last)
{
    return {run(first, last), {}};
}

// A list left as {} ends up with no entries. Among the rows below, only kinds 64 to 96 fill the
// pain list; the others depend on the fallback in creature_sound_variant_to_play.
struct sound_set
{
    sound_list idle;
    sound_list alert;
    sound_list pain;
};

// One set for an inclusive range of kinds; each kind in it gets its own copy of the lists.
struct sound_row
{
    std::int32_t first;
    std::int32_t last;
    sound_set sounds;
};

// One idle sound and seven alert sounds, shared by several dog rows and by kind 102, so an edit
// here reaches all of them.
constexpr sound_set large_dog{range(295, 295), range(288, 294), {}};
constexpr sound_set small_dog{range(364, 364), range(357, 363), {}};

// Kinds without a row (49 and 50) have no sounds.
constexpr sound_row sound_rows[] = {
    {0, 0, {range(158, 165), range(150, 157), {}}},
    {1, 3, {range(173, 184), range(166, 172), {}}},
    {4, 7, {range(203, 213), range(195, 202), {}}},
    {8, 11, {range(217, 220), range(214, 216), {}}},
    {12, 13, {range(225, 232), range(221, 224), {}}},
    {14, 17, {range(239, 247), range(233, 238), {}}},
    {18, 20, large_dog},
    {21, 22, small_dog},
    {23, 26, large_dog},
    {27, 27, small_dog},
    {28, 29, large_dog},
    {30, 30, small_dog},
    {31, 34, large_dog},
    {35, 35, small_dog},
    {36, 37, {range(254, 259), range(248, 253), {}}},
    {38, 41, {range(262, 266), range(260, 261), {}}},
    {42, 44, {range(276, 279), range(267, 275), {}}},
    {45, 48, {range(282, 287), range(280, 281), {}}},
    {51, 51, {range(301, 309), range(296, 300), {}}},
    {52, 55, {range(312, 320), range(310, 311), {}}},
    // The seal's idle files skip number 11; the bank holds the other 13 in a row.
    {56, 56, {range(326, 338), range(321, 325), {}}},
    {57, 59, {range(344, 356), range(339, 343), {}}},
    {60, 60, {range(370, 374), range(365, 369), {}}},
    {61, 63, {range(382, 390), range(375, 381), {}}},
    {64, 96, {range(399, 403), range(391, 398), range(404, 408)}},
    {97, 97, {range(427, 434), range(423, 426), {}}},
    {98, 98, {range(417, 422), range(409, 416), {}}},
    {99, 99, {range(477, 482), {}, {}}},
    {100, 100, {range(466, 476), range(460, 465), {}}},
    {101, 101, {range(438, 449), range(435, 437), {}}},
    {102, 102, large_dog},
    {103, 103, {range(457, 459), range(450, 456), {}}},
    {104, 104, {range(485, 491), {run(492, 498), run(483, 484)}, {}}},
};

// Sound rows in kind order, within the table, never overlapping.
constexpr bool sound_rows_in_order()
{
    // The lowest kind the next row may start at. Unlike the body rows, gaps are allowed: after the
    // row 45 to 48 it is 49, and a row starting at 51 passes.
    std::int32_t next = 0;
    for (const sound_row& row : sound_rows)
    {
        // Without the upper bound, the sound pass of the build could index past the last record.
        // An overlap would let the later row silently replace the lists of the earlier one.
        if (row.first < next || row.last < row.first || row.last >= creature_kind_count)
            return false;
        next = row.last + 1;
    }
    return true;
}
static_assert(sound_rows_in_order());

// Sets the exact length before writing by index, so the list is replaced and not extended. Two
// empty runs give an empty list.
void fill_list(vx_array<std::int32_t>& list, const sound_list& runs)
{
    list.set_count(static_cast<std::uint32_t>(runs.a.count + runs.b.count));
    // Runs on across both runs, so the second continues where the first stopped.
    std::uint32_t at = 0;
    for (const bank_run& r : {runs.a, runs.b})
    {
        for (std::int32_t i = 0; i < r.count; ++i)
            list.at(at++) = r.first + i;
    }
}

// "_halloween" or "_xmas" inserted before ".anim".
std::string seasonal_path(std::string_view path, std::string_view mark)
{
    // The path's last five characters are dropped without being compared with this, so the caller
    // must pass a path that ends in it. "meshes/animal_cow_angus.anim" with "_xmas" becomes
    // "meshes/animal_cow_angus_xmas.anim".
    constexpr std::string_view extension = ".anim";
    std::string out(path.substr(0, path.size() - extension.size()));
    out += mark;
    out += extension;
    return out;
}

// Not const because creature_definition_mesh_slot hands out a writable mesh. Pointers and
// references into the records are given to callers, so the array must not be resized after it is
// built.
vx_array<c_creature_definition>& table()
{
    // The language runs this initializer once, and other threads arriving meanwhile wait for it.
    // Nothing called from creature_definitions_build may look up a definition, since that would
    // enter this initializer again while it is still running, which is undefined.
    static vx_array<c_creature_definition> definitions = []
    {
        vx_array<c_creature_definition> built;
        creature_definitions_build(built);
        return built;
    }();
    return definitions;
}

// Kept apart from the table so that an invalid kind never gets the values of a real one. Its kind
// field is 0 by default, so that field doesn't tell it from kind 0.
const c_creature_definition& no_kind()
{
    static const c_creature_definition empty;
    return empty;
}

// Gives a pointer into the record, not a copy. Null means an unknown variant; a known variant
// without sounds gives an empty list, and callers must handle both.
const vx_array<std::int32_t>* sound_list_of(const c_creature_definition& definition, std::int32_t variant)
{
    switch (variant)
    {
    case creature_sound_idle:
        return &definition.idle_sounds;
    case creature_sound_alert:
        return &definition.alert_sounds;
    case creature_sound_pain:
        return &definition.pain_sounds;
    default:
        return nullptr;
    }
}

} // namespace

// Writes the numbers, paths and name of one record but leaves its three sound lists and its mesh
// as they are. The kind is only stored and used for the name; choosing the matching record is up
// to the caller.
void creature_definition_set(c_creature_definition& record, std::int32_t kind, std::int32_t animation_kind,
                             const vx_vec3& body_size, const vx_vec3& model_offset, float scale,
                             float strength, const vx_vec3& gait, std::int32_t body_axis, std::uint32_t flags,
                             const char* mesh_path, const char* mesh_path_halloween,
                             const char* mesh_path_christmas)
{
    record.kind = kind;
    record.animation_kind = animation_kind;
    record.body_size = body_size;
    record.model_offset = model_offset;
    record.scale = scale;
    record.strength = strength;
    record.speed_factor = gait.x;
    record.walk_rate = gait.y;
    record.run_rate = gait.z;
    record.body_axis = body_axis;
    record.flags = flags;
    // Mass and turn limit are the same for every kind filled here and have no column in the
    // tables.
    record.mass = 20.0f;
    record.turn_limit = 5.0f;
    // Must come before the seasonal paths, which copy it when they have none of their own.
    record.mesh_path = mesh_path;
    // Null and "" both count as no path; creature_definitions_build passes "" for a kind without a
    // seasonal mesh.
    const auto empty = [](const char* text) { return text == nullptr || *text == '\0'; };
    record.mesh_path_halloween =
        empty(mesh_path_halloween) ? record.mesh_path : vx_string(mesh_path_halloween);
    record.mesh_path_christmas =
        empty(mesh_path_christmas) ? record.mesh_path : vx_string(mesh_path_christmas);
    // Reads the text table now and stores the result, so a later change of texts doesn't reach the
    // record.
    record.display_name = creature_kind_display_name(kind);
}

// The caller supplies the array, so this can fill one other than the shared table. Filling is by
// index in both passes, which is why the full length is set up front.
void creature_definitions_build(vx_array<c_creature_definition>& definitions)
{
    // Neither pass writes a mesh, and kinds 49 and 50 get no sound lists, so those fields stay as
    // the resize leaves them. Emptying the array first matters when it already held records.
    definitions.set_count(0);
    definitions.set_count(static_cast<std::uint32_t>(creature_kind_count));
    // The static asserts guarantee that this reaches each kind once and that the index into
    // kind_rows stays in range.
    for (const body_row& body : body_rows)
    {
        for (std::int32_t kind = body.first; kind <= body.last; ++kind)
        {
            const kind_row& row = kind_rows.at(static_cast<std::size_t>(kind));
            vx_vec3 body_size = body.body_size;
            vx_vec3 model_offset = body.model_offset;
            float scale = body.scale;
            // The dogs' row has scale 0 as a placeholder, so skipping this step would leave them
            // without a size.
            if (kind >= first_dog && kind <= last_dog)
            {
                // Kind 18 reads entry 0 (1.0), kind 21 entry 3 (0.8) and kind 35 entry 17 (0.6).
                scale = dog_scales.at(static_cast<std::size_t>(kind - first_dog));
                // A dog that isn't listed keeps the size and offset of the shared row.
                for (const dog_body_exception& exception : dog_body_exceptions)
                {
                    if (exception.kind == kind)
                    {
                        body_size = exception.body_size;
                        model_offset = exception.model_offset;
                    }
                }
            }
            // Declared inside the loop so that both start empty for each kind; one left empty
            // makes creature_definition_set use the plain mesh path.
            std::string halloween;
            std::string christmas;
            if (row.marks == seasonal::both)
                halloween = seasonal_path(row.mesh_path, "_halloween");
            // Covers christmas and both. Kind 15 therefore gets
            // "meshes/animal_deer_red_m_xmas.anim" here but no Halloween path.
            if (row.marks != seasonal::none)
                christmas = seasonal_path(row.mesh_path, "_xmas");
            // The seasonal files spell the name "vizsla" while the plain mesh has "vizla", so
            // inserting a mark into the plain path would give a different file name.
            if (kind == vizsla_kind)
            {
                halloween = vizsla_halloween;
                christmas = vizsla_christmas;
            }
            // A row marked own gets its own number as animation kind, so kind 1 stores 1, while
            // kind 2 stores the borrowed 1. Readers of the record never see -1.
            creature_definition_set(definitions.at(static_cast<std::uint32_t>(kind)), kind,
                                    row.animation_kind == own ? kind : row.animation_kind, body_size,
                                    model_offset, scale, body.strength, body.gait, body.body_axis, body.flags,
                                    row.mesh_path, halloween.c_str(), christmas.c_str());
        }
    }
    // Touches nothing but the sound lists and needs only that the records exist. Kinds 49 and 50
    // are passed over.
    for (const sound_row& row : sound_rows)
    {
        for (std::int32_t kind = row.first; kind <= row.last; ++kind)
        {
            c_creature_definition& definition = definitions.at(static_cast<std::uint32_t>(kind));
            fill_list(definition.idle_sounds, row.sounds.idle);
            fill_list(definition.alert_sounds, row.sounds.alert);
            fill_list(definition.pain_sounds, row.sounds.pain);
        }
    }
}

const c_creature_definition* creature_definition_find(std::int32_t kind)
{
    // Tested before the table is touched, so an invalid kind neither triggers the build nor turns
    // into a huge index when a negative number is cast to unsigned.
    if (!creature_kind_is_valid(kind))
        return nullptr;
    return &table().at(static_cast<std::uint32_t>(kind));
}

// For callers that need a record in any case; those that must tell an invalid kind apart use
// creature_definition_find and test for null.
const c_creature_definition& creature_definitions_get(std::int32_t kind)
{
    if (const c_creature_definition* found = creature_definition_find(kind))
        return *found;
    rate_limited_log& log = console_rate_limited_log();
    // The message is put together on each call with an invalid kind, whether or not the log then
    // prints it. The range is written out in the text and has to be changed along with
    // creature_kind_count.
    log.write("creature kind", "[WARNING] Creature kind " + std::to_string(kind) +
                                   " is outside 0 to 104; an empty kind is used");
    return no_kind();
}

// Works from the text table alone and never looks up a definition, which is what lets the table's
// build call it. The ids come in two blocks: kind 0 reads 2231 and kind 96 reads 2327, then kind
// 97 reads 2296 + 97 = 2393 and kind 104 reads 2400.
vx_string creature_kind_display_name(std::int32_t kind)
{
    vx_string name;
    if (!creature_kind_is_valid(kind))
        return name;
    // Kinds 97 and above were added after the texts that follow 2327.
    text_table_get(name, kind <= 96 ? 2231 + kind : 2296 + kind);
    return name;
}

std::int32_t creature_sound(std::int32_t kind, std::int32_t variant, std::int32_t position)
{
    const c_creature_definition* definition = creature_definition_find(kind);
    if (definition == nullptr)
        return -1;
    const vx_array<std::int32_t>* list = sound_list_of(*definition, variant);
    // The sign is tested before the cast, since a negative position would become a large unsigned
    // number. Kind 0 has eight idle sounds, 158 to 165: position 7 gives 165 and position 8 gives
    // -1.
    if (list == nullptr || position < 0 || static_cast<std::uint32_t>(position) >= list->size())
        return -1;
    return list->at(static_cast<std::uint32_t>(position));
}

// Valid positions for creature_sound run from 0 to one less than this. A result of 0 doesn't tell
// an invalid kind or variant from an empty list.
std::uint32_t creature_sound_count(std::int32_t kind, std::int32_t variant)
{
    const c_creature_definition* definition = creature_definition_find(kind);
    if (definition == nullptr)
        return 0;
    const vx_array<std::int32_t>* list = sound_list_of(*definition, variant);
    return list == nullptr ? 0 : list->size();
}

// Returns a variant to pass on to creature_sound, not a bank index. An invalid kind or variant has
// a count of 0 and so ends at -1 without a test of its own.
std::int32_t creature_sound_variant_to_play(std::int32_t kind, std::int32_t variant)
{
    if (creature_sound_count(kind, variant) > 0)
        return variant;
    // Only pain falls back, and only to a list with entries: kind 0 answers alert for pain, kind
    // 64 has pain sounds and keeps pain, and kind 99, with idle sounds alone, gives -1. A missing
    // idle or alert list is never replaced.
    if (variant == creature_sound_pain && creature_sound_count(kind, creature_sound_alert) > 0)
        return creature_sound_alert;
    return -1;
}

// The mesh is part of the shared record, so whatever is written through this pointer is seen by
// all who hold that kind's definition. A first call with a valid kind builds the table.
c_skinned_mesh_instance* creature_definition_mesh_slot(std::int32_t kind)
{
    if (!creature_kind_is_valid(kind))
        return nullptr;
    return &table().at(static_cast<std::uint32_t>(kind)).mesh;
}
