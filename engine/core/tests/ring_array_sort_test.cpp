/*
 * Exercises the sort, partition and heap operations of vx_ring_array. Input comes from generators
 * with fixed seeds, so runs repeat; sorted output is held against std::sort, and heaps are checked
 * with is_heap. The sort also draws from the thread's own generator, so cases where the order of
 * equal keys or the number of draws matters call random_seed first. The heaps store raw pointers,
 * so the nodes they point to are declared before the heap and outlive it.
 */
#include "engine/core/random.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

e_sort_compare_result compare_ints(const int& a, const int& b)
{
    if (a < b)
    {
        return e_sort_compare_result::before;
    }
    return a > b ? e_sort_compare_result::after : e_sort_compare_result::equal;
}

// Counts its calls through a pointer, since the sort works on copies of it.
struct counting_compare
{
    int* calls;
    e_sort_compare_result operator()(const int& a, const int& b) const
    {
        ++*calls;
        return compare_ints(a, b);
    }
};

// Values from the repeatable generator, pushed half at the front so the range wraps.
vx_ring_array<int> random_list(std::uint32_t count, std::uint32_t distinct, std::uint32_t seed)
{
    vx_ring_array<int> list;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const int value = static_cast<int>(random_lcg_next(seed) % distinct);
        // Four values v0 to v3 end up as v3, v1, v0, v2.
        if (i % 2 == 0)
        {
            list.push_back(value);
        }
        else
        {
            list.push_front(value);
        }
    }
    return list;
}

TEST(RingArraySort, MatchesStdSortOnRandomData)
{
    struct Case
    {
        std::uint32_t count;
        std::uint32_t distinct;
    };
    const Case cases[] = {{2, 2},   {3, 3},    {5, 1},     {10, 2},     {33, 1000},   {100, 4},
                          {257, 7}, {1000, 1}, {1000, 10}, {4000, 100}, {5000, 32768}};
    random_seed(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " values of " + std::to_string(c.distinct));
        vx_ring_array<int> list = random_list(c.count, c.distinct, c.count);
        std::vector<int> expected(list.begin(), list.end());
        std::sort(expected.begin(), expected.end());

        list.sort(compare_ints);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), expected);
    }
}

TEST(RingArraySort, FewerThanTwoElementsAreNeverCompared)
{
    int calls = 0;
    vx_ring_array<int> list;
    list.sort(counting_compare{&calls});
    list.push_back(5);
    list.sort(counting_compare{&calls});
    // Both bounds are inclusive, so 0 to 0 is a range of one element.
    list.sort_range(counting_compare{&calls}, 0, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list.at(0), 5);
}

TEST(RingArraySort, SortRangeLeavesTheRestAlone)
{
    vx_ring_array<int> list;
    for (const int v : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
    {
        list.push_back(v);
    }
    // Indices 2 to 6 hold 7, 6, 5, 4, 3 and become 3, 4, 5, 6, 7; the element at index 6 is
    // included.
    list.sort_range(compare_ints, 2, 6);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1, 0}));
}

TEST(RingArraySort, PartitionSplitsTheRange)
{
    random_seed(7);
    for (std::uint32_t seed = 0; seed < 50; ++seed)
    {
        vx_ring_array<int> list = random_list(20, 5, seed);
        const std::uint32_t split = list.sort_partition(compare_ints, 3, 17);
        ASSERT_GE(split, 3u);
        // A split of 17 would leave the upper part empty, and a sort going on with the lower part
        // would get the same range again.
        ASSERT_LT(split, 17u);
        int low_max = list.at(3);
        for (std::uint32_t i = 3; i <= split; ++i)
        {
            low_max = std::max(low_max, list.at(i));
        }
        for (std::uint32_t i = split + 1; i <= 17; ++i)
        {
            EXPECT_LE(low_max, list.at(i)) << "seed " << seed;
        }
    }
}

// Only key takes part in the comparison. The id tells equal keys apart, and name repeats both, so
// a record whose fields were separated by a move would show.
struct record
{
    int key = 0;
    int id = 0;
    vx_string name;
};

e_sort_compare_result compare_records(const record& a, const record& b)
{
    return compare_ints(a.key, b.key);
}

vx_ring_array<record> random_records()
{
    vx_ring_array<record> list;
    std::uint32_t seed = 99;
    for (int id = 0; id < 300; ++id)
    {
        record& r = list.emplace_back();
        r.key = static_cast<int>(random_lcg_next(seed) % 20);
        r.id = id;
        // Ids stay below 1000, so key and id keep separate digits: key 7 and id 42 give 7042.
        r.name = vx_string::construct_int(r.key * 1000 + id, "%d");
    }
    return list;
}

TEST(RingArraySort, RecordsTravelWholeAndTheOrderRepeatsWithTheGenerator)
{
    vx_ring_array<record> first = random_records();
    vx_ring_array<record> second = random_records();

    random_seed(1234);
    first.sort(compare_records);
    // The next value after the sort reveals how far the sort moved the generator; the second sort
    // has to leave it at the same point.
    const std::uint32_t after_first = random_next();
    random_seed(1234);
    second.sort(compare_records);
    EXPECT_EQ(random_next(), after_first);

    random_seed(1234);
    EXPECT_NE(random_next(), after_first) << "the sort draws from the thread's generator";

    for (std::uint32_t i = 0; i < first.size(); ++i)
    {
        const record& r = first.at(i);
        EXPECT_EQ(r.name, vx_string::construct_int(r.key * 1000 + r.id, "%d"));
        if (i > 0)
        {
            EXPECT_LE(first.at(i - 1).key, r.key);
        }
        EXPECT_EQ(second.at(i).id, r.id) << "same generator state, same order of equal keys";
    }
}

struct search_node
{
    float cost = 0.0f;
    float estimate = 0.0f;
    int id = 0;
};

float total_cost(const search_node* node)
{
    return node->estimate + node->cost;
}

using open_list = vx_ring_array<search_node*>;

bool is_heap(const open_list& heap)
{
    for (std::uint32_t c = 1; c < heap.size(); ++c)
    {
        // The parent of index c is (c - 1) / 2, so 3 and 4 both belong to 1. Equal keys are
        // allowed, and a list of none or one passes.
        if (total_cost(heap.at((c - 1) / 2)) > total_cost(heap.at(c)))
        {
            return false;
        }
    }
    return true;
}

// The nodes are allocated one by one, so their addresses hold while the vector grows and a heap
// can keep pointers to them.
std::vector<std::unique_ptr<search_node>> random_nodes(std::uint32_t count, std::uint32_t seed)
{
    std::vector<std::unique_ptr<search_node>> nodes;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        nodes.push_back(std::make_unique<search_node>());
        nodes.back()->cost = random_float_lcg(seed, 0.0f, 100.0f);
        nodes.back()->estimate = static_cast<float>(random_lcg_next(seed) % 50);
        nodes.back()->id = static_cast<int>(i);
    }
    return nodes;
}

TEST(RingArrayHeap, PopsInKeyOrder)
{
    const auto nodes = random_nodes(500, 42);
    open_list heap;
    std::vector<float> keys;
    for (const auto& node : nodes)
    {
        heap.heap_push(node.get(), total_cost);
        keys.push_back(total_cost(node.get()));
        ASSERT_TRUE(is_heap(heap));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<float> popped;
    while (!heap.empty())
    {
        popped.push_back(total_cost(heap.heap_pop(total_cost)));
        ASSERT_TRUE(is_heap(heap));
    }
    // Exact float comparison works because a key is the same sum of the same two unchanged fields
    // both times.
    EXPECT_EQ(popped, keys);
    EXPECT_EQ(heap.capacity(), 0u);
}

TEST(RingArrayHeap, EqualKeys)
{
    // A key equal to its parent's stays below it.
    search_node first{3, 0, 0}, same{1, 2, 1};
    open_list pair;
    // Both keys are 3: 3 + 0 and 1 + 2.
    pair.heap_push(&first, total_cost);
    pair.heap_push(&same, total_cost);
    EXPECT_EQ(pair.at(0), &first);

    // Between children of equal key the right one moves up.
    search_node root{0, 0, 0}, left{5, 0, 1}, right{5, 0, 2}, last{9, 0, 3};
    open_list heap;
    // Keys 0, 5, 5, 9 arrive in ascending order, so nothing moves on the way in and the pop alone
    // decides between left and right.
    for (search_node* node : {&root, &left, &right, &last})
    {
        heap.heap_push(node, total_cost);
    }
    ASSERT_EQ(heap.at(1), &left);
    ASSERT_EQ(heap.at(2), &right);
    EXPECT_EQ(heap.heap_pop(total_cost), &root);
    EXPECT_EQ(heap.at(0), &right);
}

TEST(RingArrayHeap, PoppingHalvesAndFreesTheBlock)
{
    const auto nodes = random_nodes(33, 3);
    open_list heap;
    for (const auto& node : nodes)
    {
        heap.heap_push(node.get(), total_cost);
    }
    ASSERT_EQ(heap.capacity(), 64u);
    heap.heap_pop(total_cost);
    EXPECT_EQ(heap.capacity(), 64u);
    // The first pop leaves 32 elements, half of 64, and keeps the block; this one leaves 31 and
    // shrinks it.
    heap.heap_pop(total_cost);
    EXPECT_EQ(heap.capacity(), 32u);
    EXPECT_EQ(heap.head(), 0u);
    EXPECT_TRUE(is_heap(heap));
}

TEST(RingArrayHeap, FixRestoresOrderAfterAKeyIsLowered)
{
    for (std::uint32_t seed = 0; seed < 20; ++seed)
    {
        SCOPED_TRACE(seed);
        const auto nodes = random_nodes(100, seed);
        open_list heap;
        for (const auto& node : nodes)
        {
            heap.heap_push(node.get(), total_cost);
        }
        // Lower the key of a deep record below everything else.
        search_node* lowered = heap.at(60 + seed);
        // A total of -1 is below the other keys, whose cost and estimate start at 0.
        lowered->cost = -1.0f;
        lowered->estimate = 0.0f;

        // A false return means something was moved and another call is needed. Both children of
        // the root are tried since the lowered node can be under either: index 60 climbs by 29, 14
        // and 6 to 2, index 63 by 31, 15, 7 and 3 to 1.
        while (!heap.heap_fix(0, 1, total_cost))
        {
        }
        while (!heap.heap_fix(0, 2, total_cost))
        {
        }
        EXPECT_TRUE(is_heap(heap));
        EXPECT_EQ(heap.at(0), lowered);
    }
}

TEST(RingArrayHeap, FixOutsideTheListIsDone)
{
    search_node a{2, 0, 0}, b{1, 0, 1};
    open_list heap;
    heap.push_back(&a);
    heap.push_back(&b);
    // Index 2 is past the two elements, as parent or as child: the call reports done and moves
    // nothing, though the list is out of order.
    EXPECT_TRUE(heap.heap_fix(0, 2, total_cost));
    EXPECT_TRUE(heap.heap_fix(2, 0, total_cost));
    EXPECT_EQ(heap.at(0), &a);
    EXPECT_FALSE(heap.heap_fix(0, 1, total_cost));
    EXPECT_EQ(heap.at(0), &b);
    EXPECT_TRUE(heap.heap_fix(0, 1, total_cost));
}

} // namespace
