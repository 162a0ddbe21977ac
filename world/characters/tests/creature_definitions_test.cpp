/*
 * Checks the creature table from two sides. The fixture builds its own array, once the texts that
 * supply the display names are filled, and compares chosen rows and rules for all 105 kinds. The
 * other tests go through the shared lookups, which take a kind number and must refuse anything
 * outside 0 to 104, and through the sound functions, which turn a kind, a variant and a position
 * into a bank index or -1. The last test has eight threads use the shared table at once.
 */
#include "world/characters/creature_definitions.h"

#include "definitions/text_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The built-in texts, as the application state fills them before the table is built.
void fill_texts()
{
    vx_fair_mutex lock;
    text_table_fill(lock, vx_string("no_definitions_here/"));
}

// What a sound list is checked by: its length and its two end entries. The length cannot be worked
// out from the ends, because a list may join separate runs: the tortoise's alert list has 9
// entries, starts at 492 and ends at 484. Left as {}, it means an empty list, and the ends are not
// looked at.
struct list_shape
{
    std::uint32_t length;
    std::int32_t first;
    std::int32_t last;
};

struct kind_case
{
    std::int32_t kind;
    // Differs from the kind where a creature shares another's animations: kind 4 has 5, kind 49
    // has 17 and kind 96 has 80.
    std::int32_t animation_kind;
    vx_vec3 body_size;
    vx_vec3 model_offset;
    float scale;
    float strength;
    // Holds speed_factor, walk_rate and run_rate in that order, packed as a vector so that one
    // comparison covers the three.
    vx_vec3 gait;
    std::uint32_t flags;
    std::int32_t body_axis;
    list_shape idle;
    list_shape alert;
    list_shape pain;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// kind_case. Without it a failure would print the raw bytes of the row.
void PrintTo(const kind_case& c, std::ostream* out)
{
    *out << "kind " << c.kind;
}

// Builds the table once per suite instead of once per row. To gtest the TEST_P rows and the TEST_F
// tests on this fixture are two suites, so the build and the destroy each run for both, and the
// array has to be usable again after destroy. The TEST_F tests have no parameter and must not call
// GetParam.
class CreatureTable : public ::testing::TestWithParam<kind_case>
{
protected:
    static void SetUpTestSuite()
    {
        fill_texts();
        creature_definitions_build(built);
    }
    static void TearDownTestSuite() { built.destroy(); }

    static vx_array<c_creature_definition> built;
};

vx_array<c_creature_definition> CreatureTable::built;

// A wrong length returns from this helper only, so the caller still goes on to its next list. The
// early return for an empty list is needed because shape.length - 1 is unsigned and would wrap to
// a huge index.
void expect_list(const vx_array<std::int32_t>& list, const list_shape& shape, const char* which)
{
    SCOPED_TRACE(which);
    ASSERT_EQ(list.size(), shape.length);
    if (shape.length == 0)
        return;
    EXPECT_EQ(list.at(0), shape.first);
    EXPECT_EQ(list.at(shape.length - 1), shape.last);
}

TEST_P(CreatureTable, RowHoldsItsKindsValues)
{
    const kind_case& c = GetParam();
    // The kind is also the row's index in the array; the check on d.kind below would show a row
    // that has slipped out of place.
    const c_creature_definition& d = built.at(static_cast<std::uint32_t>(c.kind));
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.animation_kind, c.animation_kind);
    EXPECT_EQ(d.body_size, c.body_size);
    EXPECT_EQ(d.model_offset, c.model_offset);
    EXPECT_EQ(d.scale, c.scale);
    EXPECT_EQ(d.strength, c.strength);
    // The outer parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ((vx_vec3{d.speed_factor, d.walk_rate, d.run_rate}), c.gait);
    EXPECT_EQ(d.flags, c.flags);
    EXPECT_EQ(d.body_axis, c.body_axis);
    expect_list(d.idle_sounds, c.idle, "idle");
    expect_list(d.alert_sounds, c.alert, "alert");
    expect_list(d.pain_sounds, c.pain, "pain");
}

// Speed factor 1, walk rate 6 and run rate 3, shared by most of the rows below.
constexpr vx_vec3 usual_gait{1, 6, 3};

// Each sound list reads as length, first, last: the badger's idle {8, 158, 165} is the eight
// entries 158 to 165. Kinds 64 and 96 differ only in their kind and animation kind and otherwise
// expect the same values. The test names are made from the kind, and gtest requires them to be
// unique, so a kind can be listed only once.
INSTANTIATE_TEST_SUITE_P(
    SpotChecks, CreatureTable,
    ::testing::Values(
        kind_case{0,
                  0,
                  {0.15f, 0.55f, 0.03f},
                  {0, 0.03f, 0.2f},
                  1,
                  0.5f,
                  usual_gait,
                  0x80,
                  3,
                  {8, 158, 165},
                  {8, 150, 157},
                  {}},
        kind_case{1,
                  1,
                  {0.15f, 0.45f, 0.13f},
                  {0, 0.02f, 0.23f},
                  3,
                  3,
                  usual_gait,
                  0x30,
                  3,
                  {12, 173, 184},
                  {7, 166, 172},
                  {}},
        kind_case{4,
                  5,
                  {0.16f, 0, 0.03f},
                  {0, -0.06f, 0.02f},
                  1,
                  0.2f,
                  usual_gait,
                  0x400,
                  3,
                  {11, 203, 213},
                  {8, 195, 202},
                  {}},
        // A dog with its own body and offset, and the small dogs' sounds.
        kind_case{22,
                  22,
                  {0.2f, 0.25f, -0.01f},
                  {0, -0.05f, 0.2f},
                  0.8f,
                  0.5f,
                  usual_gait,
                  0x44f,
                  3,
                  {1, 364, 364},
                  {7, 357, 363},
                  {}},
        kind_case{34,
                  34,
                  {0.25f, 0.25f, 0.04f},
                  {0, 0, 0.2f},
                  1.2f,
                  0.5f,
                  usual_gait,
                  0x44f,
                  3,
                  {1, 295, 295},
                  {7, 288, 294},
                  {}},
        kind_case{51,
                  51,
                  {0.06f, 0.11f, 0.04f},
                  {0, 0, -0.03f},
                  3.5f,
                  0.25f,
                  usual_gait,
                  0x280,
                  2,
                  {9, 301, 309},
                  {5, 296, 300},
                  {}},
        kind_case{56,
                  56,
                  {0.18f, 0.6f, 0},
                  {0, -0.08f, 0.04f},
                  1.5f,
                  1,
                  usual_gait,
                  0x280,
                  3,
                  {13, 326, 338},
                  {5, 321, 325},
                  {}},
        kind_case{64,
                  64,
                  {0.35f, 0.9f, 0.45f},
                  {0, -0.07f, 0.2f},
                  1,
                  1,
                  {1, 3, 2},
                  0x800,
                  2,
                  {5, 399, 403},
                  {8, 391, 398},
                  {5, 404, 408}},
        kind_case{96,
                  80,
                  {0.35f, 0.9f, 0.45f},
                  {0, -0.07f, 0.2f},
                  1,
                  1,
                  {1, 3, 2},
                  0x800,
                  2,
                  {5, 399, 403},
                  {8, 391, 398},
                  {5, 404, 408}},
        kind_case{97,
                  97,
                  {0.2f, 0.4f, 0.09f},
                  {0, 0.05f, 0.27f},
                  3.65f,
                  2,
                  {0.6f, 6, 3},
                  0,
                  3,
                  {8, 427, 434},
                  {4, 423, 426},
                  {}},
        kind_case{
            99, 99, {0.2f, 0.15f, 0}, {0, -0.02f, 0.1f}, 1, 0.1f, usual_gait, 0x80, 3, {6, 477, 482}, {}, {}},
        kind_case{101,
                  101,
                  {0.17f, 1.1f, 0},
                  {0, 0.06f, 0.2f},
                  2.75f,
                  2,
                  {0.6f, 5, 4},
                  0x30,
                  3,
                  {12, 438, 449},
                  {3, 435, 437},
                  {}},
        // The coyote plays the large dogs' calls.
        kind_case{102,
                  102,
                  {0.25f, 0.5f, 0.02f},
                  {0, 0.1f, 0.15f},
                  1.5f,
                  0.7f,
                  {1, 5, 3},
                  0x80,
                  3,
                  {1, 295, 295},
                  {7, 288, 294},
                  {}},
        kind_case{104,
                  104,
                  {0.25f, 0.15f, 0},
                  {0, -0.08f, 0.15f},
                  1,
                  0.3f,
                  {0.2f, 6, 4},
                  0,
                  3,
                  {7, 485, 491},
                  {9, 492, 484},
                  {}},
        // Muntjac: no sounds at all.
        kind_case{49, 17, {0.2f, 0.35f, 0.1f}, {0, 0.05f, 0.2f}, 1, 0.5f, usual_gait, 0x80, 3, {}, {}, {}}),
    [](const ::testing::TestParamInfo<kind_case>& info) { return "Kind" + std::to_string(info.param.kind); });

TEST_F(CreatureTable, EveryKindHasTheCommonMassTurnLimitAndAMeshPathForEachSeason)
{
    // Stops here on a wrong size, because the loops below index up to 104.
    ASSERT_EQ(built.size(), 105u);
    for (std::int32_t kind = 0; kind < 105; ++kind)
    {
        const c_creature_definition& d = built.at(static_cast<std::uint32_t>(kind));
        SCOPED_TRACE(kind);
        EXPECT_EQ(d.kind, kind);
        EXPECT_EQ(d.mass, 20.0f);
        EXPECT_EQ(d.turn_limit, 5.0f);
        EXPECT_GT(d.scale, 0.0f);
        EXPECT_GT(d.strength, 0.0f);
        EXPECT_TRUE(d.mesh_path.view().starts_with("meshes/") && d.mesh_path.view().ends_with(".anim"));
        // A kind without a seasonal mesh repeats its plain path, so the seasonal paths are never
        // empty and need no fallback where they are read.
        EXPECT_FALSE(d.mesh_path_halloween.is_empty());
        EXPECT_FALSE(d.mesh_path_christmas.is_empty());
        EXPECT_FALSE(d.display_name.is_empty());
        // Only the zombies cry.
        EXPECT_EQ(d.pain_sounds.empty(), kind < 64 || kind > 96);
        // Every entry is one of the bank's creature sounds.
        for (const vx_array<std::int32_t>* list : {&d.idle_sounds, &d.alert_sounds, &d.pain_sounds})
        {
            for (std::int32_t entry : *list)
            {
                EXPECT_GE(entry, 150);
                EXPECT_LE(entry, 498);
            }
        }
    }
    // The dogs share their flags, and the twelve bits are the ones named.
    for (std::int32_t kind = 18; kind <= 35; ++kind)
        EXPECT_EQ(built.at(static_cast<std::uint32_t>(kind)).flags, 0x44fu) << kind;
    // 0x44f has six bits set, 0x400, 0x40 and the four of 0xf, one for each of the six names
    // joined here.
    EXPECT_EQ(creature_flag_carryable | creature_flag_seatable | creature_flag_answers_call |
                  creature_flag_fetches | creature_flag_approaches_players | creature_flag_pettable,
              0x44fu);
    EXPECT_EQ(creature_flag_undead, 0x800u);
}

struct name_case
{
    std::int32_t kind;
    const char* mesh_path;
    const char* halloween;
    const char* christmas;
    const char* display_name;
};

TEST_F(CreatureTable, PathsAndNamesOfSelectedKinds)
{
    // The rows show why the seasonal paths are stored and not derived from the plain one. The
    // badger uses one path all year, the red deer changes only at Christmas, and kind 34 is
    // spelled "vizla" in its plain path but "vizsla" in both seasonal ones.
    const std::vector<name_case> cases{
        {0, "meshes/animal_badger.anim", "meshes/animal_badger.anim", "meshes/animal_badger.anim", "Badger"},
        {4, "meshes/animal_chicken_barnevelder.anim", "meshes/animal_chicken_barnevelder_halloween.anim",
         "meshes/animal_chicken_barnevelder_xmas.anim", "Barnevelder Chicken"},
        {15, "meshes/animal_deer_red_m.anim", "meshes/animal_deer_red_m.anim",
         "meshes/animal_deer_red_m_xmas.anim", "Red Deer M"},
        {34, "meshes/animal_dog_vizla.anim", "meshes/animal_dog_vizsla_halloween.anim",
         "meshes/animal_dog_vizsla_xmas.anim", "Vizsla"},
        {96, "meshes/survivor_female_halloween_undead_surgeon.anim",
         "meshes/survivor_female_halloween_undead_surgeon.anim",
         "meshes/survivor_female_halloween_undead_surgeon.anim", "Zombie F Surgeon"},
        {97, "meshes/animal_buffalo.anim", "meshes/animal_buffalo.anim", "meshes/animal_buffalo.anim",
         "Buffalo"},
        {104, "meshes/animal_desert_tortoise.anim", "meshes/animal_desert_tortoise.anim",
         "meshes/animal_desert_tortoise.anim", "Desert Tortoise"},
    };
    for (const name_case& c : cases)
    {
        const c_creature_definition& d = built.at(static_cast<std::uint32_t>(c.kind));
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(d.mesh_path.view(), c.mesh_path);
        EXPECT_EQ(d.mesh_path_halloween.view(), c.halloween);
        EXPECT_EQ(d.mesh_path_christmas.view(), c.christmas);
        EXPECT_EQ(d.display_name.view(), c.display_name);
        // The name function is asked by kind alone and has to agree with the row of the table
        // built here.
        EXPECT_EQ(creature_kind_display_name(c.kind).view(), c.display_name);
    }
}

// ---- the checked lookup, names and sounds

TEST(CreatureLookup, KindsOutsideTheTableGetNothingOfAnyNeighbour)
{
    // This test does not use the fixture, so it fills the texts itself. With them in place, an
    // empty display name below comes from the kind being refused and not from a text table with
    // nothing in it.
    fill_texts();
    // -1 and 105 are the nearest kinds outside the table, where a missing check would reach a
    // neighbour. The INT limits catch a check made only after an offset has been added.
    for (const std::int32_t kind : {-1, 105, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(creature_kind_is_valid(kind));
        EXPECT_EQ(creature_definition_find(kind), nullptr);
        EXPECT_EQ(creature_definition_mesh_slot(kind), nullptr);
        // For a bad kind, find gives null, while get still returns a reference, to a blank
        // definition: zero scale and strength, empty texts and lists, no loaded mesh. Callers of
        // get can therefore read the fields without a null test.
        const c_creature_definition& none = creature_definitions_get(kind);
        EXPECT_EQ(none.strength, 0.0f);
        EXPECT_EQ(none.scale, 0.0f);
        EXPECT_TRUE(none.mesh_path.is_empty());
        EXPECT_TRUE(none.display_name.is_empty());
        EXPECT_TRUE(none.idle_sounds.empty() && none.alert_sounds.empty() && none.pain_sounds.empty());
        EXPECT_FALSE(none.mesh.is_loaded());
        // Text 2230 is "Remove Creature", 2328 the next list's first: neither may show.
        EXPECT_TRUE(creature_kind_display_name(kind).is_empty());
        EXPECT_EQ(creature_sound(kind, creature_sound_idle, 0), -1);
        EXPECT_EQ(creature_sound_variant_to_play(kind, creature_sound_alert), -1);
    }
    // Compares addresses: for a valid kind both lookups lead to the same row, not to copies.
    EXPECT_EQ(&creature_definitions_get(7), creature_definition_find(7));
}

struct sound_case
{
    const char* name;
    std::int32_t kind;
    // 0 is idle, 1 alert and 2 pain; other numbers name no list.
    std::int32_t variant;
    std::int32_t position;
    std::int32_t expected;
};

// Empty, as its only use is to bind the suite to the parameter type.
class CreatureSounds : public ::testing::TestWithParam<sound_case>
{
};

TEST_P(CreatureSounds, PositionGivesTheBankIndexOrMinusOne)
{
    const sound_case& c = GetParam();
    EXPECT_EQ(creature_sound(c.kind, c.variant, c.position), c.expected);
}

// Positions count from 0, so the badger's eight idle sounds end at position 7 with 158 + 7 = 165,
// and position 8 gives -1. The tortoise's alert list jumps: it starts at 492, yet position 7 is
// 483 and position 8 is 484, so an index cannot be found by adding the position to the first
// entry. An empty list gives -1 already at position 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CreatureSounds,
    ::testing::Values(
        sound_case{"BadgerIdleFirst", 0, 0, 0, 158}, sound_case{"BadgerIdleLast", 0, 0, 7, 165},
        sound_case{"BadgerIdlePastTheEnd", 0, 0, 8, -1}, sound_case{"NegativePosition", 0, 0, -1, -1},
        sound_case{"TortoiseAlertSecondRun", 104, 1, 7, 483}, sound_case{"TortoiseAlertLast", 104, 1, 8, 484},
        sound_case{"TortoiseAlertPastTheEnd", 104, 1, 9, -1}, sound_case{"ZombiePainLast", 80, 2, 4, 408},
        sound_case{"BearHasNoPain", 1, 2, 0, -1}, sound_case{"RoadrunnerHasNoAlert", 99, 1, 0, -1},
        sound_case{"VariantThree", 0, 3, 0, -1}, sound_case{"VariantMinusOne", 0, -1, 0, -1},
        sound_case{"KindPastTheTable", 105, 0, 0, -1}),
    [](const ::testing::TestParamInfo<sound_case>& info) { return std::string(info.param.name); });

// The result is a variant to play, not a bank index. Pain turns into alert when the pain list is
// empty, as for the bear, but goes no further: kind 99 has six idle sounds and still gets -1,
// because its alert list is empty too. Alert and idle have no substitute.
TEST(CreatureSoundChoice, AnEmptyListIsNeverPlayedAndPainFallsBackToAlert)
{
    EXPECT_EQ(creature_sound_variant_to_play(1, creature_sound_pain), creature_sound_alert);
    EXPECT_EQ(creature_sound_variant_to_play(64, creature_sound_pain), creature_sound_pain);
    EXPECT_EQ(creature_sound_variant_to_play(99, creature_sound_alert), -1);
    EXPECT_EQ(creature_sound_variant_to_play(99, creature_sound_pain), -1) << "no pain and no alert list";
    EXPECT_EQ(creature_sound_variant_to_play(49, creature_sound_idle), -1);
    EXPECT_EQ(creature_sound_variant_to_play(0, 3), -1);
}

// ---- threads

TEST(CreatureTableThreads, EightFirstLookupsAtOnceSeeOneWholeTable)
{
    std::atomic<int> ready{0};
    // Both vectors get their full size before a thread starts, and each thread writes only its own
    // element, so these writes need no lock.
    std::vector<const c_creature_definition*> seen(8, nullptr);
    std::vector<std::int32_t> last_alert(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        // The index is captured by value because the loop goes on changing i. The rest is captured
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back(
            [&, i]
            {
                ++ready;
                // Holds each thread until all eight have counted themselves in, so that the
                // lookups start as close together as possible.
                while (ready.load() < 8)
                {
                }
                // The factor 13 spreads the threads over kinds 0, 13, 26 and so on up to 91, all
                // inside the table.
                seen[static_cast<std::size_t>(i)] = &creature_definitions_get(i * 13);
                last_alert[static_cast<std::size_t>(i)] = creature_sound(104, creature_sound_alert, 8);
            });
    }
    // Joining first makes the threads' writes visible here, so the results can be read without a
    // lock.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i)
    {
        // Each address must be that of the row found now; a thread that had been given a table of
        // its own would show another one. The 484 is the last entry of the last kind's alert list,
        // so it also shows that the end of the table was filled in.
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], creature_definition_find(i * 13));
        EXPECT_EQ(seen[static_cast<std::size_t>(i)]->kind, i * 13);
        EXPECT_EQ(last_alert[static_cast<std::size_t>(i)], 484);
    }
}

} // namespace
