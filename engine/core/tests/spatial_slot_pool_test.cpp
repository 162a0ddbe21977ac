/*
 * Checks a slot pool that hands out objects from blocks of 32 and keeps its blocks in a table that
 * itself grows 32 entries at a time. The records stamp each slot with its number and can bump a
 * caller's counter on destruction, so growth, stable addresses and destructor runs are all
 * observed from outside the pool.
 */
#include "engine/core/spatial/vx_slot_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace
{

// A search record: its graph-node pointer starts null in every slot handed out.
struct search_record
{
    const void* graph_node = nullptr;
    float cost = 0.0f;
    int* destroyed = nullptr;

    search_record() = default;
    explicit search_record(int* d) : destroyed(d) {}
    ~search_record()
    {
        if (destroyed)
            ++*destroyed;
    }
};

TEST(SlotPool, GrowsByBlocksOf32AndTablesOf32)
{
    struct growth_case
    {
        std::uint32_t allocations;
        std::uint32_t blocks;
        std::uint32_t table;
    };
    // Blocks are allocations / 32 rounded up, and the table is the block count rounded up to a
    // multiple of 32: 1025 allocations need 33 blocks and so a table of 64.
    const std::vector<growth_case> cases = {
        {0, 0, 0},
        {1, 1, 32},
        {31, 1, 32},
        {32, 1, 32},
        {33, 2, 32},
        {64, 2, 32},
        {65, 3, 32},
        {32 * 32, 32, 32},
        {32 * 32 + 1, 33, 64},
        {64 * 32, 64, 64},
        {64 * 32 + 1, 65, 96},
    };
    for (const growth_case& c : cases)
    {
        SCOPED_TRACE(c.allocations);
        vx_slot_pool<search_record> pool;
        for (std::uint32_t i = 0; i < c.allocations; ++i)
            pool.allocate();
        EXPECT_EQ(pool.live(), c.allocations);
        EXPECT_EQ(pool.block_count(), c.blocks);
        EXPECT_EQ(pool.table_capacity(), c.table);
    }
}

TEST(SlotPool, SlotsFillEachBlockInOrderAndNeverMove)
{
    vx_slot_pool<search_record> pool;
    std::vector<search_record*> slots;
    // 1061 slots fill 33 blocks and open a 34th, which forces one table growth while earlier
    // pointers are still held.
    for (int i = 0; i < 32 * 33 + 5; ++i)
    {
        search_record* r = pool.allocate();
        EXPECT_EQ(r->graph_node, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(search_record), 0u);
        r->cost = static_cast<float>(i);
        slots.push_back(r);
    }
    // Slots 0..31 of one block are consecutive; the 33rd starts a new block.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(slots[i], slots[0] + i);
    EXPECT_EQ(std::set<search_record*>(slots.begin(), slots.end()).size(), slots.size());
    // The table grew past 32 blocks; nothing moved.
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i]->cost, static_cast<float>(i));
}

TEST(SlotPool, ClearDestroysEverySlotAndStartsOver)
{
    int destroyed = 0;
    {
        vx_slot_pool<search_record> pool;
        pool.clear();
        EXPECT_EQ(pool.block_count(), 0u);
        EXPECT_EQ(pool.table_capacity(), 0u);

        // 70 slots span three blocks, the last holding only 6.
        for (int i = 0; i < 70; ++i)
            pool.allocate(&destroyed);
        pool.clear();
        EXPECT_EQ(destroyed, 70);
        EXPECT_EQ(pool.live(), 0u);
        EXPECT_EQ(pool.block_count(), 0u);
        EXPECT_EQ(pool.table_capacity(), 0u);

        pool.allocate(&destroyed);
        EXPECT_EQ(pool.block_count(), 1u);
        EXPECT_EQ(pool.table_capacity(), 32u);

        // The move must leave the source empty; otherwise both destructors would count the same
        // slot and the total would pass 71.
        vx_slot_pool<search_record> moved(std::move(pool));
        EXPECT_EQ(pool.live(), 0u);
        EXPECT_EQ(moved.live(), 1u);
    }
    EXPECT_EQ(destroyed, 71) << "the destructor clears";
}

} // namespace
