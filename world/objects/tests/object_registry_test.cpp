#include "world/objects/c_object_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    registry.get_or_create_record(4, {});
    EXPECT_EQ(&registry.get_or_create_record(9, {}), &nine);
    // Ids from outside move the counter on, so a new record does not take one of theirs.
    EXPECT_EQ(registry.create_character_record(vx_mat4d{}).id, 10u);

    EXPECT_EQ(ids_by_id(registry), (std::vector<std::uint32_t>{1, 4, 9, 10}));
    EXPECT_EQ(registry.records().size(), 4u);
    EXPECT_EQ(registry.records().at(1)->id, 9u) << "the record list keeps creation order";
    EXPECT_EQ(registry.find_record(4)->id, 4u);
    EXPECT_EQ(registry.find_record(5), nullptr);
    EXPECT_EQ(registry.find_record(11), nullptr);
    EXPECT_TRUE(nine.is_character()) << "the type comes from the snapshot";
    EXPECT_EQ(registry.find_record(4)->type, dynamic_object_type_none) << "no bytes, no type";
}
