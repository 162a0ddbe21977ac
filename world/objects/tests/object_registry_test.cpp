/*
 * Takes a registry through the life of its records: giving out ids, adopting records under outside
 * ids, indexing and querying by position, creating with health tables, and updating or removing.
 * Two pieces of registry state steer most results. The counter decides the next id and moves past
 * adopted ones, and is_authority decides whether adopted records are indexed and whether incoming
 * updates and removals are obeyed. Index queries are compared with a plain scan over the same
 * records, using fixed seeds. Some tests switch is_authority midway to reach a state that one role
 * alone would not produce.
 */
#include "world/objects/c_object_registry.h"

#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint32_t> ids_by_id(const c_object_registry& registry)
{
    std::vector<std::uint32_t> ids;
    for (const c_object_record* record : registry.records_by_id())
        ids.push_back(record->id);
    return ids;
}

// A character's binary form, with an id of its own that the registry does not take.
std::vector<std::uint8_t> character_snapshot()
{
    // The id 1234 should never show up in a registry: tests adopt these bytes under 9 and 7 and
    // look the record up by those.
    c_object_record record(1234, vx_mat4d{}, dynamic_object_type_character);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(record.write_binary_snapshot(bytes));
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(ObjectRegistry, RecordsStaySortedByIdAndIdsNeverCollide)
{
    c_object_registry registry;
    EXPECT_EQ(registry.create_character_record(vx_mat4d{}).id, 1u);
    c_object_record& nine = registry.get_or_create_record(9, character_snapshot());
    // Adopting 4 after 9 must not pull the counter back. It stays at 9, so the next created record
    // gets 10. The empty byte list gives a record with no type.
    registry.get_or_create_record(4, {});
    // Compares addresses: a repeated request has to return the stored record itself, not an equal
    // copy.
    EXPECT_EQ(&registry.get_or_create_record(9, {}), &nine);
    // Ids from outside move the counter on, so a new record does not take one of theirs.
    EXPECT_EQ(registry.create_character_record(vx_mat4d{}).id, 10u);

    EXPECT_EQ(ids_by_id(registry), (std::vector<std::uint32_t>{1, 4, 9, 10}));
    EXPECT_EQ(registry.records().size(), 4u);
    // Creation order is 1, 9, 4, 10, so position 1 holds id 9, while the view by id above is
    // ascending.
    EXPECT_EQ(registry.records().at(1)->id, 9u) << "the record list keeps creation order";
    EXPECT_EQ(registry.find_record(4)->id, 4u);
    // Id 5 falls in a gap between stored ids and 11 lies past the last one. Both must give null
    // rather than a neighbour.
    EXPECT_EQ(registry.find_record(5), nullptr);
    EXPECT_EQ(registry.find_record(11), nullptr);
    EXPECT_TRUE(nine.is_character()) << "the type comes from the snapshot";
    EXPECT_EQ(registry.find_record(4)->type, dynamic_object_type_none) << "no bytes, no type";
}

namespace
{

// Elements 12 to 14 hold the position, and the rest keeps the default matrix, so the result is a
// pure translation.
vx_mat4d placed_at(double x, double y, double z)
{
    vx_mat4d m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Collects the registry's console lines.
class captured_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Ids come in whatever order the index yields them. Tests that expect more than one hit sort the
// list before comparing.
std::vector<std::uint32_t> query_ids(const c_object_registry& registry, const vx_aabbd& box)
{
    std::vector<c_object_record*> found;
    registry.query_index(box, found);
    std::vector<std::uint32_t> ids;
    for (const c_object_record* record : found)
        ids.push_back(record->id);
    return ids;
}

} // namespace

TEST(ObjectRegistry, ClientInsertsByIdIndexesNothingAndIgnoresRepeatedSpawns)
{
    c_object_registry client;
    // Has to be set before the first record is adopted, as a new registry acts as the authority,
    // which would index it.
    client.is_authority = false;
    client.get_or_create_record(3, {});
    client.get_or_create_record(9, {});
    // Id 7 arrives after 9 but must be placed between 3 and 9 in the view by id.
    c_object_record& seven = client.get_or_create_record(7, character_snapshot());
    // A value that is not in the snapshot, so a second spawn that reset or reread the record would
    // be noticed.
    seven.pseudo_health = 12.0f;
    EXPECT_EQ(&client.get_or_create_record(7, {}), &seven);
    EXPECT_EQ(seven.pseudo_health, 12.0f) << "the second spawn leaves the record as it was";
    EXPECT_EQ(ids_by_id(client), (std::vector<std::uint32_t>{3, 7, 9}));
    // Checks the list of indexed records, and the next line the tree itself with a box reaching a
    // million metres each way, so neither may hold a client's record.
    EXPECT_TRUE(client.indexed_records().empty());
    EXPECT_TRUE(query_ids(client, {{-1e6, -1e6, -1e6}, {1e6, 1e6, 1e6}}).empty());

    // The authority indexes what it adopts.
    c_object_registry authority;
    authority.get_or_create_record(4, {});
    EXPECT_EQ(authority.indexed_records().size(), 1u);
}

TEST(ObjectRegistry, FindLiveObjectAnswersForLiveRecordsOnly)
{
    c_object_registry registry;
    c_object_record& flare = registry.create_record_unindexed(vx_mat4d{}, dynamic_object_type_hand_flare);
    // Spawning gives the record its live object, which the record itself holds. The crate is never
    // spawned, so its lookup gives null, just like the unknown id 99.
    registry.spawn_object(flare);
    c_object_record& crate = registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate);
    EXPECT_NE(registry.find_live_object(flare.id), nullptr);
    EXPECT_EQ(registry.find_live_object(flare.id), flare.live_object.get());
    EXPECT_EQ(registry.find_live_object(crate.id), nullptr);
    EXPECT_EQ(registry.find_live_object(99), nullptr);
}

TEST(ObjectRegistry, IdsComeFromTheCounterAndAreNeverReusedAfterALoad)
{
    c_object_registry registry;
    EXPECT_EQ(registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate).id, 1u);
    for (int i = 0; i < 4; ++i)
        registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate);
    // Removes the record with the highest id. If a load worked out the counter from the ids it
    // finds, 1 to 4, the next id would be 5 again; the saved counter makes it 6.
    registry.find_record(5)->mark_removed();

    vx_archive writing(e_archive_mode::xml, true);
    writing.serialise_child(writing.root(), "dynamics",
                            [&](vx_xml_node* node) { registry.serialise(writing, node); });
    vx_array<std::uint8_t> text;
    ASSERT_TRUE(writing.copy_output(text));

    c_object_registry loaded;
    vx_archive reading(e_archive_mode::xml, false);
    ASSERT_TRUE(reading.load_input({text.data(), text.size()}));
    reading.serialise_child(reading.root(), "dynamics",
                            [&](vx_xml_node* node) { loaded.serialise(reading, node); });
    EXPECT_EQ(ids_by_id(loaded), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(loaded.create_object_record(vx_mat4d{}, dynamic_object_type_crate).id, 6u);
}

TEST(ObjectRegistryIndex, RecordsAreFoundByTheirTwentyMetreBoxes)
{
    c_object_registry registry;
    c_object_record& record =
        registry.create_object_record(placed_at(100.0, 0.0, 50.0), dynamic_object_type_crate);
    // A record made by create_object_record on the authority is indexed at once, without a
    // separate call.
    ASSERT_NE(record.index_node, nullptr);

    // A box whose upper x ends 9 m short of the record meets its +-10 m box; 11 m short does not.
    EXPECT_EQ(query_ids(registry, {{0.0, -5.0, 0.0}, {91.0, 5.0, 100.0}}), (std::vector<std::uint32_t>{1}));
    // The record's box spans x from 90 to 110: a query ending at 91 reaches it, one ending at 89
    // does not.
    EXPECT_TRUE(query_ids(registry, {{0.0, -5.0, 0.0}, {89.0, 5.0, 100.0}}).empty());

    // Takes the record out of the tree and the indexed list but leaves it stored, so the reference
    // stays good and it can be indexed again below.
    registry.unindex_record(record);
    EXPECT_EQ(record.index_node, nullptr);
    EXPECT_TRUE(query_ids(registry, {{0.0, -5.0, 0.0}, {200.0, 5.0, 100.0}}).empty());
    EXPECT_TRUE(registry.indexed_records().empty());
    registry.index_record(record);
    // This query box lies inside the record's box without containing its position at x 100, so the
    // match is by box and not by point.
    EXPECT_EQ(query_ids(registry, {{95.0, -1.0, 45.0}, {96.0, 1.0, 46.0}}), (std::vector<std::uint32_t>{1}));
}

// The tree answers exactly the records whose +-10 m boxes meet the query box, however many share
// a node: 2,000 records over 2 km (half of them taken out again) against streaming-sized boxes.
TEST(ObjectRegistryIndex, QueriesOfManyRecordsFindExactlyTheBoxesThatMeet)
{
    c_object_registry registry;
    // A fixed seed gives the same records and boxes on each run, so a failing query number can be
    // reproduced.
    std::uint32_t seed = 11;
    for (int i = 0; i < 2000; ++i)
    {
        const double x = random_float_lcg(seed, -1000.0f, 1000.0f);
        const double z = random_float_lcg(seed, -1000.0f, 1000.0f);
        c_object_record& record =
            registry.create_object_record(placed_at(x, 0.0, z), dynamic_object_type_crate);
        // Takes out every second record right after adding it, so the tree shrinks and grows in
        // turn. 1,000 of the 2,000 stay indexed.
        if (i % 2 == 1)
            registry.unindex_record(record);
    }
    for (int q = 0; q < 20; ++q)
    {
        // Centres reach 1,200 m while records stop at 1,000 m, so a box can hang over the edge of
        // the field or miss much of it.
        const vx_vec3d centre{random_float_lcg(seed, -1200.0f, 1200.0f), 0.0,
                              random_float_lcg(seed, -1200.0f, 1200.0f)};
        // Alternates boxes 600 m and 30 m wide, to cover queries with many hits and with few or
        // none.
        const double half = q % 2 == 0 ? 300.0 : 15.0;
        const vx_aabbd box{centre - vx_vec3d{half, half, half}, centre + vx_vec3d{half, half, half}};
        std::vector<std::uint32_t> expected;
        for (const c_object_record* record : registry.indexed_records())
        {
            // The plain scan that the tree must agree with. Two boxes meet when they overlap on
            // all three axes, and touching counts: with a half extent of 10, a record at x 100
            // meets a box that starts at x 110.
            const vx_vec3d p = record->position();
            const double r = c_object_registry::index_half_extent;
            if (p.x + r >= box.min.x && p.x - r <= box.max.x && p.y + r >= box.min.y &&
                p.y - r <= box.max.y && p.z + r >= box.min.z && p.z - r <= box.max.z)
                expected.push_back(record->id);
        }
        std::vector<std::uint32_t> found = query_ids(registry, box);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "query " << q;
        if (q == 0)
        {
            // Guards against a test that passes on empty lists. With 1,000 records over 2 km
            // squared, a 600 m box widened by 10 m on each side holds about 96 when it lies wholly
            // inside the field.
            EXPECT_GT(expected.size(), 20u) << "a box that holds many records";
        }
    }
}

// The near query answers exactly the boxes that meet the query box and come within the radius:
// nothing the box query finds is lost whose position lies within the radius, and the corners of a
// streaming box beyond it are left out.
TEST(ObjectRegistryIndex, NearQueriesKeepTheBoxesWithinTheRadius)
{
    c_object_registry registry;
    std::uint32_t seed = 17;
    for (int i = 0; i < 3000; ++i)
    {
        const double x = random_float_lcg(seed, -1500.0f, 1500.0f);
        // Height varies here, so the distance check has to work on three axes and not only in the
        // plane.
        const double y = random_float_lcg(seed, -50.0f, 50.0f);
        const double z = random_float_lcg(seed, -1500.0f, 1500.0f);
        registry.create_object_record(placed_at(x, y, z), dynamic_object_type_crate);
    }
    const double r = c_object_registry::index_half_extent;
    for (int q = 0; q < 12; ++q)
    {
        const vx_vec3d centre{random_float_lcg(seed, -1200.0f, 1200.0f), 0.0,
                              random_float_lcg(seed, -1200.0f, 1200.0f)};
        const double half = 900.0;
        // At 900 the sphere just touches the faces of the query box and leaves out its corners. At
        // 250 it leaves out most of the box.
        const double radius = q % 2 == 0 ? 900.0 : 250.0;
        const vx_aabbd box{centre - vx_vec3d{half, half, half}, centre + vx_vec3d{half, half, half}};
        std::vector<std::uint32_t> expected;
        // Counts records that meet the box but are left out by the radius, to show that the radius
        // does some work.
        std::size_t beyond = 0;
        for (const c_object_record* record : registry.indexed_records())
        {
            const vx_vec3d p = record->position();
            double nearest = 0.0;
            for (int i = 0; i < 3; ++i)
            {
                // Distance along one axis from the centre to the nearest point of the record's
                // box, or 0 when the centre lies within its span. With the centre at 0 and a half
                // extent of 10, a record at 255 is 245 away and within a radius of 250, though its
                // position is not; one at 300 is 290 away and is left out.
                const double d = std::max({0.0, p[i] - r - centre[i], centre[i] - (p[i] + r)});
                nearest += d * d;
            }
            const bool meets_box = p.x + r >= box.min.x && p.x - r <= box.max.x && p.y + r >= box.min.y &&
                                   p.y - r <= box.max.y && p.z + r >= box.min.z && p.z - r <= box.max.z;
            // Compares squares, as nearest is a sum of squares and no root is needed.
            if (meets_box && nearest <= radius * radius)
                expected.push_back(record->id);
            else if (meets_box && (p - centre).length() >= radius)
                ++beyond;
        }
        std::vector<c_object_record*> records;
        registry.query_index_near(box, centre, radius, records);
        std::vector<std::uint32_t> found;
        for (const c_object_record* record : records)
            found.push_back(record->id);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "query " << q;
        // Without such records the near query could ignore its radius and still pass.
        EXPECT_GT(beyond, 20u) << "the box holds records beyond the radius";
    }
}

TEST(ObjectRegistryIndex, PositionThatIsNotANumberStaysOutOfTheTreeWithOneLine)
{
    captured_log log;
    c_object_registry registry;
    registry.log = &log;
    // Keeps the adopted records out of the index for now, so their positions can be made invalid
    // before anything is indexed.
    registry.is_authority = false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    registry.get_or_create_record(1, {}).transform = placed_at(nan, 0.0, 0.0);
    registry.get_or_create_record(2, {}).transform =
        placed_at(0.0, std::numeric_limits<double>::infinity(), 0.0);
    registry.get_or_create_record(3, {});
    // From here on the registry may index. Doing all stored records in one call is what lets the
    // two bad positions share a single log line.
    registry.is_authority = true;
    registry.index_stored_records();

    // Records 1 and 2 count as indexed although they have no tree node, so being in this list does
    // not mean that a query can find the record.
    EXPECT_EQ(registry.indexed_records().size(), 3u) << "they stay stored";
    EXPECT_EQ(registry.find_record(1)->index_node, nullptr);
    EXPECT_EQ(registry.find_record(2)->index_node, nullptr);
    EXPECT_EQ(query_ids(registry, {{-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}}), (std::vector<std::uint32_t>{3}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("2 object records"), std::string::npos) << log.lines[0];
    // Unindexing one without an item is harmless.
    registry.unindex_record(*registry.find_record(1));
    // The record had no node to remove, yet it must still leave the indexed list, which goes from
    // 3 to 2.
    EXPECT_EQ(registry.indexed_records().size(), 2u);
}

// The creators: health tables, refused arguments, and the character's derived fields.
struct creator_case
{
    const char* name;
    e_dynamic_object_type type;
    std::int32_t kind;
    float size;
    // Negative: refused.
    float health;
};

class ObjectRegistryCreators : public ::testing::TestWithParam<creator_case>
{
};

TEST_P(ObjectRegistryCreators, GiveTheHealthOfTheKindAndSize)
{
    const creator_case& c = GetParam();
    c_object_registry registry;
    // Anything that is not an animal goes to the creature creator, so the table may hold only
    // these two types.
    c_object_record* record = c.type == dynamic_object_type_animal
                                  ? registry.create_animal_record(placed_at(1.0, 2.0, 3.0), c.kind, c.size)
                                  : registry.create_creature_record(placed_at(1.0, 2.0, 3.0), c.kind, c.size);
    // Refusal has to come before any change: a null result, no stored record, and the counter
    // still at 0.
    if (c.health < 0.0f)
    {
        EXPECT_EQ(record, nullptr);
        EXPECT_TRUE(registry.records().empty());
        EXPECT_EQ(registry.object_counter(), 0u) << "no id is spent on a refused record";
        return;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, c.type);
    // Current, maximum and previous health must start equal, so a new record does not look as if
    // it had just lost or gained health.
    EXPECT_EQ(record->pseudo_health, c.health);
    EXPECT_EQ(record->pseudo_max_health, c.health);
    EXPECT_EQ(record->pseudo_previous_health, c.health);
    EXPECT_TRUE(registry.is_indexed(*record));
    if (c.type == dynamic_object_type_animal)
    {
        EXPECT_EQ(record->animal_type, c.kind);
        EXPECT_EQ(record->animal_scale, c.size);
    }
    else
    {
        EXPECT_EQ(record->creature_type, c.kind);
        EXPECT_EQ(record->creature_scale, c.size);
    }
}

// For animal kind 0 the health is not proportional to size: size 10 gives 5000, or 500 per unit,
// and size 11 gives 27500, or 2500 per unit. NaN sizes need a row of their own because comparisons
// with NaN are false, so a simple range check can let them through. Creature kinds are refused
// below zero, down to the smallest integer, and at 105.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectRegistryCreators,
    ::testing::Values(creator_case{"SharkSize2", dynamic_object_type_animal, 1, 2.0f, 10000.0f},
                      creator_case{"Kind0Size11", dynamic_object_type_animal, 0, 11.0f, 27500.0f},
                      creator_case{"Kind0Size10", dynamic_object_type_animal, 0, 10.0f, 5000.0f},
                      creator_case{"Kind4Size1", dynamic_object_type_animal, 4, 1.0f, 40000.0f},
                      creator_case{"AnimalNaNSize", dynamic_object_type_animal, 1,
                                   std::numeric_limits<float>::quiet_NaN(), -1.0f},
                      creator_case{"Creature1Size2", dynamic_object_type_creature, 1, 2.0f, 600.0f},
                      creator_case{"Creature4Size1", dynamic_object_type_creature, 4, 1.0f, 20.0f},
                      creator_case{"CreatureNaNSize", dynamic_object_type_creature, 4,
                                   std::numeric_limits<float>::quiet_NaN(), -1.0f},
                      creator_case{"CreatureIntMin", dynamic_object_type_creature,
                                   std::numeric_limits<std::int32_t>::min(), 1.0f, -1.0f},
                      creator_case{"Creature105", dynamic_object_type_creature, 105, 1.0f, -1.0f},
                      creator_case{"CreatureMinus1", dynamic_object_type_creature, -1, 1.0f, -1.0f},
                      creator_case{"CreatureInfiniteSize", dynamic_object_type_creature, 3,
                                   std::numeric_limits<float>::infinity(), -1.0f}),
    [](const ::testing::TestParamInfo<creator_case>& info) { return std::string(info.param.name); });

TEST(ObjectRegistryCreators, CharacterTakesItsArgumentsAndItsGenderFromTheThreadGenerator)
{
    // A quarter turn about y: the third column is (1, 0, 0).
    vx_mat4d transform = placed_at(5.0, 6.0, 7.0);
    transform[0] = 0.0;
    transform[2] = -1.0;
    transform[8] = 1.0;
    transform[10] = 0.0;
    // Must come right before the first creation. Each character takes one draw, and an odd draw
    // makes it male, so any further draw in between would shift the genders expected below.
    random_seed(1);
    c_object_registry registry;
    c_object_record& first = registry.create_character_record(transform, {0.5f, -0.25f}, 2, 7, 1234);
    EXPECT_TRUE(first.visual_data.is_male) << "seed 1 draws 41, odd";
    // The offset is the third column negated, (1, 0, 0) becoming (-1, 0, 0). The position 5, 6, 7
    // must not enter into it.
    EXPECT_EQ(first.char_tail_offset, (vx_vec3{-1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(first.char_orientation, (vx_vec2{0.5f, -0.25f}));
    EXPECT_EQ(first.char_type, 2);
    EXPECT_EQ(first.char_outfit, 7);
    EXPECT_EQ(first.char_color_seed, 1234);
    EXPECT_TRUE(registry.is_indexed(first));
    // Then 18467 (odd) and 6334 (even).
    EXPECT_TRUE(registry.create_character_record(vx_mat4d{}).visual_data.is_male);
    c_object_record& third = registry.create_character_record(vx_mat4d{});
    EXPECT_FALSE(third.visual_data.is_male);
    // The default matrix has (0, 0, 1) as its third column, so the offset points along negative z.
    EXPECT_EQ(third.char_tail_offset, (vx_vec3{0.0f, 0.0f, -1.0f}));
    // Plain negation turns 0 into -0, which compares equal to 0, so the check above cannot see it.
    // Only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(third.char_tail_offset.x)) << "no -0 in the facing vector";
}

TEST(ObjectRegistryEvents, ClientUpdatesAndRemovesWhileTheAuthorityKeepsItsRecords)
{
    vx_physics_scene physics;
    c_object_record source(7, vx_mat4d{}, dynamic_object_type_crate);
    source.movable_scale = 3.0f;
    vx_array<std::uint8_t> update;
    ASSERT_TRUE(source.write_binary_snapshot(update));

    for (const bool authority : {false, true})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        c_object_registry registry;
        // Both passes adopt and spawn the record as a client, so they start from the same state.
        // The role under test is set only afterwards.
        registry.is_authority = false;
        c_object_record& record = registry.get_or_create_record(7, {});
        registry.spawn_object_client(record);
        ASSERT_EQ(record.state, 4);
        registry.is_authority = authority;

        // An update whose bytes name another id keeps the record's own.
        source.id = 70;
        ASSERT_TRUE(source.write_binary_snapshot(update));
        registry.apply_record_data(7, {update.data(), update.size()});
        // The client takes the new scale of 3, while the authority ignores the update and keeps
        // the default of 1.
        EXPECT_EQ(record.movable_scale, authority ? 1.0f : 3.0f);
        EXPECT_EQ(record.id, 7u);
        // No record has id 8, so this must do nothing; the removal of 7 on the next line is the
        // one that counts.
        registry.remove_record(physics, 8);
        registry.remove_record(physics, 7);
        if (authority)
        {
            // The reference is compared only in this branch. After a client's removal the record
            // may be gone, so the other branch asks the registry instead.
            EXPECT_EQ(registry.find_record(7), &record);
            EXPECT_EQ(registry.live_records().size(), 1u);
        }
        else
        {
            // Removal has to clear the lookup by id, the record list and the live list together,
            // or one of them would still lead to the removed record.
            EXPECT_EQ(registry.find_record(7), nullptr);
            EXPECT_TRUE(registry.records().empty());
            EXPECT_TRUE(registry.live_records().empty());
        }
    }
}
