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
        ids.push_back(record->object_id);
    return ids;
}

} // namespace

TEST(ObjectRegistry, RecordsStaySortedByIdAndIdsNeverCollide)
{
    c_object_registry registry;
    EXPECT_EQ(registry.create_character_record(vx_mat4d{}).object_id, 1u);
    c_object_record& nine = registry.get_or_create_record(9, {});
    registry.get_or_create_record(4, {});
    EXPECT_EQ(&registry.get_or_create_record(9, {}), &nine);
    // Ids from outside move the counter on, so a new record does not take one of theirs.
    EXPECT_EQ(registry.create_character_record(vx_mat4d{}).object_id, 10u);

    EXPECT_EQ(ids_by_id(registry), (std::vector<std::uint32_t>{1, 4, 9, 10}));
    EXPECT_EQ(registry.records().size(), 4u);
    EXPECT_EQ(registry.records().at(1)->object_id, 9u) << "the record list keeps creation order";
    EXPECT_EQ(registry.find_record(4)->object_id, 4u);
    EXPECT_EQ(registry.find_record(5), nullptr);
    EXPECT_EQ(registry.find_record(11), nullptr);
    EXPECT_TRUE(nine.is_character());
}
