/*
 * Exercises a circular array: where its elements sit in the block, when the block grows, shrinks
 * or is freed, and what becomes of the elements on the way. The expected numbers follow from a few
 * rules: the first add makes 32 slots, a full block doubles, a block less than half full halves
 * but not below 32, and the last ordinary removal frees it. Tests reach a wrapped layout by
 * popping from the front or pushing to it before adding at the back. Element types that count
 * their living instances, and block counts taken before a step, reveal leaks and early deletes.
 */
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include "counted_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using int_list = vx_ring_array<int>;

std::vector<int> contents(const int_list& list)
{
    // The iterators do not convert to int, so the braces pick the vector's range constructor and
    // copy the elements in list order, front first.
    return {list.begin(), list.end()};
}

// Half-open like push_range, so range(10, 43) is the 33 values 10 to 42 and can be compared
// directly with what push_range added.
std::vector<int> range(int from, int to)
{
    std::vector<int> values;
    for (int v = from; v < to; ++v)
    {
        values.push_back(v);
    }
    return values;
}

void push_range(int_list& list, int from, int to)
{
    for (int v = from; v < to; ++v)
    {
        list.push_back(v);
    }
}

// Goes through pop_front, so the block may shrink or be freed on the way. The callers pass no n
// larger than the number of elements held.
void pop_fronts(int_list& list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        list.pop_front();
    }
}

void pop_backs(int_list& list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        list.pop_back();
    }
}

// Forward iterators can be walked more than once, which lets standard containers measure a range
// before they copy it.
static_assert(std::forward_iterator<int_list::iterator>);
static_assert(std::forward_iterator<int_list::const_iterator>);

// One row of the layout table: steps run on a fresh array, then the capacity, the slot of the
// first element and the elements in order must match. An array without a block is expected to
// report capacity 0 and head 0.
struct BlockCase
{
    const char* name;
    std::function<void(int_list&)> steps;
    std::uint32_t capacity;
    std::uint32_t head;
    std::vector<int> expected;
};

TEST(VxRingArray, BlockGrowsShrinksAndIsFreedWhenEmpty)
{
    const BlockCase cases[] = {
        {"first add makes 32 slots", [](int_list& l) { l.push_back(7); }, 32, 0, {7}},
        {"full block of 32", [](int_list& l) { push_range(l, 0, 32); }, 32, 0, range(0, 32)},
        {"33rd add doubles", [](int_list& l) { push_range(l, 0, 33); }, 64, 0, range(0, 33)},
        {"growth keeps the order of a wrapped range",
         [](int_list& l)
         {
             // Slots 0 to 15 are filled and ten are popped, leaving 6 elements with the head at
             // slot 10. The next 26 fill slots 16 to 31 and then 0 to 9.
             push_range(l, 0, 16);
             pop_fronts(l, 10);
             push_range(l, 16, 42); // 32 elements, wrapped past the end of the block
             // The 33rd element forces a block of 64. The wrapped range must be unrolled from slot
             // 0, since copying the slots as they lie would put 32 to 41 ahead of 10.
             l.push_back(42);
         },
         64, 0, range(10, 43)},
        {"push_front into an empty array",
         [](int_list& l)
         {
             // The slot before 0 is the last one, so the element lands in slot 31 and the
             // following push_back goes to slot 0.
             l.push_front(1);
             l.push_back(2);
         },
         32,
         31,
         {1, 2}},
        {"push_front into a full array",
         [](int_list& l)
         {
             // All 32 slots are taken, so push_front first grows the block, which puts the old
             // elements in slots 0 to 31, and then steps back from slot 0 to slot 63.
             push_range(l, 1, 33);
             l.push_front(0);
         },
         64, 63, range(0, 33)},
        {"pop_front from the last slot wraps head to 0",
         [](int_list& l)
         {
             // The 0 sits in slot 31 and the 1 in slot 0, so removing the front must carry the
             // head from 31 round to 0, not on to 32.
             l.push_front(0);
             l.push_back(1);
             l.pop_front();
         },
         32,
         0,
         {1}},
        {"33 of 64 less one does not shrink",
         [](int_list& l)
         {
             // 32 of 64 is exactly half, and shrinking needs fewer than half. A push and a pop
             // around this size therefore do not swap blocks each time.
             push_range(l, 0, 33);
             l.pop_back();
         },
         64, 0, range(0, 32)},
        {"31 of 64 shrinks to 32 with head 0",
         [](int_list& l)
         {
             // The first pop leaves 32 elements with the head at 1. The second leaves 31, which
             // moves them into a smaller block and brings the head to 0 instead of 2.
             push_range(l, 0, 33);
             pop_fronts(l, 2);
         },
         32, 0, range(2, 33)},
        {"a 32-slot block never shrinks",
         [](int_list& l)
         {
             push_range(l, 0, 32);
             pop_backs(l, 31);
         },
         32,
         0,
         {0}},
        {"last removal frees the block",
         [](int_list& l)
         {
             // The removals pass through both rules: at 31 elements the block of 64 becomes one of
             // 32, and at none it is freed.
             push_range(l, 0, 40);
             pop_backs(l, 40);
         },
         0,
         0,
         {}},
        {"last pop_front frees the block",
         [](int_list& l)
         {
             push_range(l, 0, 3);
             pop_fronts(l, 3);
         },
         0,
         0,
         {}},
        {"pop_front keeping storage neither shrinks nor frees",
         [](int_list& l)
         {
             // The block starts with its head at 31 and becomes 64 slots with head 0 at the 33rd
             // element. The 35 removals then only advance the head to 35, though 5 of 64 would
             // otherwise call for a smaller block.
             l.push_front(0);
             push_range(l, 1, 40);
             for (int i = 0; i < 35; ++i)
                 l.pop_front_keeping_storage();
         },
         64, 35, range(35, 40)},
        {"pop_back keeping storage neither shrinks nor frees",
         [](int_list& l)
         {
             push_range(l, 0, 40);
             for (int i = 0; i < 38; ++i)
                 l.pop_back_keeping_storage();
         },
         64, 0, range(0, 2)},
        {"emptied keeping storage starts again at slot 0",
         [](int_list& l)
         {
             // Five removals would leave the head at slot 5. Once the array is empty the position
             // no longer matters, and the next elements are expected from slot 0.
             push_range(l, 0, 5);
             for (int i = 0; i < 5; ++i)
                 l.pop_front_keeping_storage();
             push_range(l, 5, 7);
         },
         32, 0, range(5, 7)},
        {"reserved block on an empty array", [](int_list& l) { l.set_capacity(32); }, 32, 0, {}},
        {"set_capacity to the current capacity changes nothing",
         [](int_list& l)
         {
             // The head must still be 31 afterwards: asking for the present capacity does not even
             // straighten the range out.
             l.push_front(1);
             l.set_capacity(32);
         },
         32,
         31,
         {1}},
        {"set_capacity moves a wrapped range to slot 0",
         [](int_list& l)
         {
             // The elements lie in slot 31 and slots 0 to 3. The new block has exactly the 100
             // slots asked for, so set_capacity does not round to a power of two.
             l.push_front(0);
             push_range(l, 1, 5);
             l.set_capacity(100);
         },
         100, 0, range(0, 5)},
    };
    for (const BlockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs an array of its own, because capacity and head depend on everything done
        // to it before.
        int_list list;
        c.steps(list);
        EXPECT_EQ(list.capacity(), c.capacity);
        EXPECT_EQ(list.head(), c.head);
        EXPECT_EQ(contents(list), c.expected);
        EXPECT_EQ(list.size(), c.expected.size());
    }
}

TEST(VxRingArray, ReservedBlockIsUsedByTheFirstAdd)
{
    int_list list;
    list.set_capacity(32);
    list.push_back(1);
    const int* first = &list.at(0);
    // Adds 31 more elements, which fills the reserved block exactly. The first element's address
    // can only stay the same if no other block was taken.
    push_range(list, 2, 33);
    EXPECT_EQ(&list.at(0), first);
    EXPECT_EQ(list.back(), 32);
}

TEST(VxRingArray, BackFollowsPushAndPop)
{
    int_list list;
    list.push_back(1);
    EXPECT_EQ(list.back(), 1);
    list.push_back(2);
    EXPECT_EQ(list.back(), 2);
    list.pop_back();
    EXPECT_EQ(list.back(), 1);
}

// Ten strings "0".."9" whose range wraps past the end of a 32-slot block.
vx_ring_array<vx_string> wrapped_strings()
{
    vx_ring_array<vx_string> list;
    for (int v = 0; v < 4; ++v)
    {
        // Pushing 3, 2, 1, 0 to the front fills slots 31 down to 28. The values 4 to 9 then go to
        // slots 0 to 5, so the head is 28.
        list.push_front(vx_string::construct_int(3 - v, "%d"));
    }
    for (int v = 4; v < 10; ++v)
    {
        list.emplace_back(vx_string::construct_int(v, "%d"));
    }
    return list;
}

std::string joined(const vx_ring_array<vx_string>& list)
{
    std::string text;
    for (const vx_string& s : list)
    {
        text += s.c_str();
    }
    return text;
}

// Compares the two ways to remove by index: erase_at closes the gap and keeps the order, while
// erase_swap_last puts the last element into the hole, so removing index 0 from "0123456789" gives
// "912345678".
TEST(VxRingArray, EraseForms)
{
    struct Case
    {
        const char* name;
        bool keep_order;
        std::uint32_t index;
        const char* expected;
    };
    const Case cases[] = {
        {"erase_at first", true, 0, "123456789"},   {"erase_at across the wrap", true, 2, "013456789"},
        {"erase_at middle", true, 6, "012345789"},  {"erase_at last", true, 9, "012345678"},
        {"swap_last first", false, 0, "912345678"}, {"swap_last middle", false, 5, "012349678"},
        {"swap_last last", false, 9, "012345678"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ring_array<vx_string> list = wrapped_strings();
        ASSERT_EQ(joined(list), "0123456789");
        ASSERT_EQ(list.head(), 28u);
        if (c.keep_order)
        {
            // The strings equal their indices at the start, so the element handed back must read
            // as the index that was erased.
            const vx_string removed = list.erase_at(c.index);
            EXPECT_EQ(removed, vx_string::construct_int(static_cast<std::int32_t>(c.index), "%d"));
        }
        else
        {
            list.erase_swap_last(c.index);
        }
        EXPECT_EQ(joined(list), c.expected);
        // Holds for index 0 too: erase_at moves the later elements forward and leaves the head
        // where it is.
        EXPECT_EQ(list.head(), 28u);
    }
}

TEST(VxRingArray, EraseShrinksTheBlock)
{
    int_list list;
    push_range(list, 0, 33);
    // Leaves 1 to 32, which is half of 64, so the block stays.
    list.erase_at(0);
    EXPECT_EQ(list.capacity(), 64u);
    // The 32 replaces the 1 at the front, and the 31 elements left move to a block of 32. The list
    // now starts with 32 and ends with 31.
    list.erase_swap_last(0);
    EXPECT_EQ(list.capacity(), 32u);
    EXPECT_EQ(list.head(), 0u);
    EXPECT_EQ(list.at(0), 32);
    EXPECT_EQ(list.back(), 31);
}

// Ten inserts of seven different addresses leave seven elements, as insert_sorted ignores an
// address already held. Addresses within one array rise with the index, which gives the expected
// order.
TEST(VxRingArray, InsertSortedKeepsASetOfAddresses)
{
    int objects[8] = {};
    vx_ring_array<int*> set;
    for (const int i : {4, 1, 6, 1, 3, 4, 7, 5, 2, 6})
    {
        set.insert_sorted(&objects[i]);
    }
    std::vector<int*> expected;
    for (const int i : {1, 2, 3, 4, 5, 6, 7})
    {
        expected.push_back(&objects[i]);
    }
    EXPECT_EQ(std::vector<int*>(set.begin(), set.end()), expected);

    // Lower than every address held, so it must go in at the front.
    set.insert_sorted(&objects[0]);
    EXPECT_EQ(set.at(0), &objects[0]);
    EXPECT_EQ(set.size(), 8u);
    set.free_storage();
    EXPECT_EQ(set.capacity(), 0u);
    EXPECT_TRUE(set.empty());
}

TEST(VxRingArray, InsertSortedByKeyPutsEqualKeysInArrivalOrder)
{
    vx_ring_array<vx_key_value> list;
    std::uint32_t value = 0;
    for (const std::uint32_t key : {5u, 3u, 5u, 1u})
    {
        // The call returns the value passed in, not the position: value 1 with key 3 goes to index
        // 0 and still returns 1.
        EXPECT_EQ(list.insert_sorted_by_key(key, value), value);
        ++value;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const vx_key_value& entry : list)
    {
        pairs.emplace_back(entry.key, entry.value);
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{1, 3}, {3, 1}, {5, 0}, {5, 2}};
    EXPECT_EQ(pairs, expected);
}

// Sorted inserts on a list whose live range wraps past the end of its block, against the
// standard library's search and insert.
TEST(VxRingArray, SortedInsertsMatchTheStandardSearchAcrossTheWrap)
{
    std::mt19937 random(11);
    // Each number becomes the head slot: 0 gives no wrap, 7 wraps after 25 elements, and 31 leaves
    // only the first element before the wrap.
    for (const std::uint32_t skipped : {0u, 7u, 31u})
    {
        SCOPED_TRACE(skipped);
        vx_ring_array<vx_key_value> list;
        list.set_capacity(32); // a block of 32 never shrinks, so the head stays put
        // Filler popped from the front so that the head sits late in the block; one stays, as
        // the last removal would release the block.
        for (std::uint32_t i = 0; i <= skipped; ++i)
        {
            list.push_back({0, 1000});
        }
        for (std::uint32_t i = 0; i < skipped; ++i)
        {
            list.pop_front();
        }
        // Mirrors the one filler left in the list. Its key 0 is the lowest, and equal keys go
        // behind it, so it remains first.
        std::vector<vx_key_value> expected = {{0, 1000}};
        std::uniform_int_distribution<std::uint32_t> key(0, 5);
        // With the filler, 31 inserts make 32 elements, the most the block holds without growing.
        // Only six keys are drawn, so equal keys are certain to occur.
        for (std::uint32_t value = 0; value < 31; ++value)
        {
            const std::uint32_t k = key(random);
            list.insert_sorted_by_key(k, value);
            // upper_bound finds the place behind any equal keys, the same arrival order that
            // insert_sorted_by_key keeps.
            const auto at =
                std::upper_bound(expected.begin(), expected.end(), k,
                                 [](std::uint32_t a, const vx_key_value& b) { return a < b.key; });
            expected.insert(at, {k, value});
        }
        ASSERT_EQ(list.capacity(), 32u); // no growth: the wrap is still there
        EXPECT_EQ(list.head(), skipped);
        ASSERT_EQ(list.size(), expected.size());
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(list.at(i).key, expected[i].key) << i;
            EXPECT_EQ(list.at(i).value, expected[i].value) << i;
        }
    }
}

TEST(VxRingArray, InsertSortedFindsItsPlaceAcrossTheWrap)
{
    // Sized once and never resized, so the pointers collected below stay valid and their order
    // matches the index order.
    std::vector<int> objects(31);
    std::vector<int*> order;
    for (int& o : objects)
    {
        order.push_back(&o);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    vx_ring_array<int*> set;
    set.set_capacity(32);
    // The head moves late in the block; a null pointer stays in front of every address.
    for (int i = 0; i <= 20; ++i)
    {
        // push_back does not look for duplicates, so 21 null pointers go in. Popping 20 of them
        // leaves one in slot 20.
        set.push_back(nullptr);
    }
    for (int i = 0; i < 20; ++i)
    {
        set.pop_front();
    }
    for (int* p : order)
    {
        set.insert_sorted(p);
        set.insert_sorted(p); // already present: no change
    }
    EXPECT_EQ(set.head(), 20u);
    EXPECT_EQ(set.capacity(), 32u);
    // 31 objects and the null pointer fill the block exactly, in slots 20 to 31 and then 0 to 19.
    // A duplicate let in would have made it grow.
    ASSERT_EQ(set.size(), objects.size() + 1);
    EXPECT_EQ(set.at(0), nullptr);
    for (std::uint32_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(set.at(i + 1), &objects[i]);
    }
}

// An element whose construction throws on demand, and which counts its living instances.
struct fragile
{
    // Shared by all tests that use this type, so each one must end with it back at 0.
    static inline int alive = 0;
    static inline int copies_left = -1; // copies that may still succeed; -1: no limit

    int value = 0;
    // The throw comes before the count goes up, because no destructor runs for an object whose
    // constructor threw.
    explicit fragile(int v, bool fail = false) : value(v)
    {
        if (fail)
        {
            throw std::runtime_error("construction failed");
        }
        ++alive;
    }
    fragile(const fragile& other) : value(other.value)
    {
        // With copies_left at 4, four copies succeed and count it down to 0, and the fifth throws.
        if (copies_left == 0)
        {
            throw std::runtime_error("copy failed");
        }
        if (copies_left > 0)
        {
            --copies_left;
        }
        ++alive;
    }
    // Ignores copies_left and cannot throw. It still counts one more instance, as the moved-from
    // object lives until its own destructor runs.
    fragile(fragile&& other) noexcept : value(other.value) { ++alive; }
    // Assignment makes and ends no object, so alive must not change here.
    fragile& operator=(const fragile&) = default;
    fragile& operator=(fragile&&) noexcept = default;
    ~fragile() { --alive; }
};

TEST(VxRingArray, ElementThatThrowsDuringGrowthLeavesTheArrayAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(vx_ring_array<fragile>&)> add;
    };
    const Case cases[] = {
        {"emplace_back", [](vx_ring_array<fragile>& list) { list.emplace_back(99, true); }},
        {"push_front", [](vx_ring_array<fragile>& list) { list.push_front(99, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            vx_ring_array<fragile> list;
            for (int i = 0; i < 32; ++i)
            {
                list.emplace_back(i);
            }
            // Slot 0 becomes free and the next element wraps into it, so the block is full with
            // head 1 and holds 1 to 32.
            list.pop_front();      // a head other than 0 ...
            list.emplace_back(32); // ... and a full block
            ASSERT_EQ(list.capacity(), 32u);
            const counted_blocks before = counted_blocks::since_now();
            // The arguments 99 and true reach the element's constructor, which throws while the
            // array is adding its 33rd element.
            EXPECT_THROW(c.add(list), std::runtime_error);
            EXPECT_EQ(before.delta().live, 0); // the new block was given back
            EXPECT_EQ(list.size(), 32u);
            EXPECT_EQ(list.capacity(), 32u);
            EXPECT_EQ(list.head(), 1u);
            for (std::uint32_t i = 0; i < list.size(); ++i)
            {
                EXPECT_EQ(list.at(i).value, static_cast<int>(i) + 1);
            }
            EXPECT_EQ(fragile::alive, 32);
        }
        // Checked outside the inner scope, after the list's destructor has run. A lost or twice
        // destroyed element would leave a count other than 0.
        EXPECT_EQ(fragile::alive, 0);
    }
}

TEST(VxRingArray, CopyThatThrowsTakesBackWhatItMade)
{
    {
        vx_ring_array<fragile> list;
        for (int i = 0; i < 10; ++i)
        {
            list.emplace_back(i);
        }
        const counted_blocks before = counted_blocks::since_now();
        // Ten elements have to be copied, so the fifth copy throws after four were made. Those
        // four must be destroyed again and the copy's block returned.
        fragile::copies_left = 4;
        EXPECT_THROW(vx_ring_array<fragile> copy(list), std::runtime_error);
        // The limit is static and would otherwise carry over into later copies.
        fragile::copies_left = -1;
        EXPECT_EQ(before.delta().live, 0);
        EXPECT_EQ(fragile::alive, 10);
    }
    EXPECT_EQ(fragile::alive, 0);
}

// An end iterator taken at three elements keeps its place at three: the later pushes do not extend
// a loop that uses it.
TEST(VxRingArray, EndIteratorKeepsItsCount)
{
    int_list list;
    push_range(list, 0, 3);
    const int_list::iterator end = list.end();
    push_range(list, 3, 6);
    int visited = 0;
    for (int_list::iterator it = list.begin(); it != end; ++it)
    {
        ++visited;
    }
    EXPECT_EQ(visited, 3);
    EXPECT_NE(list.end(), end);
}

TEST(VxRingArray, ContainsSeesEveryLiveElementAcrossTheWrap)
{
    int_list list;
    push_range(list, 0, 32);
    pop_fronts(list, 20);
    // The 24 elements, 20 to 43, now lie in slots 20 to 31 and 0 to 11. Slots 12 to 19 are unused
    // but may still hold their old values, so a search over the whole block could wrongly report
    // 12 to 19.
    push_range(list, 32, 44);
    ASSERT_EQ(list.capacity(), 32u);
    ASSERT_NE(list.head(), 0u) << "the elements wrap round the block's end";
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(list.contains(i), i >= 20 && i < 44) << i;
    }
    // An array that never had a block must answer as well.
    EXPECT_FALSE(int_list().contains(0));
}

TEST(VxRingArray, CopyIsDeepAndKeepsTheCapacity)
{
    vx_ring_array<vx_string> list = wrapped_strings();
    const vx_ring_array<vx_string> copy = list;
    list.at(0).assign_text("changed");
    EXPECT_EQ(joined(copy), "0123456789");
    EXPECT_EQ(copy.capacity(), 32u);
    // The source has its head at 28, so copying lays the elements out afresh from slot 0 and keeps
    // only the capacity.
    EXPECT_EQ(copy.head(), 0u);

    vx_ring_array<vx_string> moved = std::move(list);
    EXPECT_EQ(moved.at(0), "changed");
    // The block went to the new array, and the source is left without one.
    EXPECT_EQ(list.capacity(), 0u); // NOLINT(bugprone-use-after-move)
}

// Counts live objects so tests can see which removals delete.
struct RingTracked
{
    explicit RingTracked(int& live_count) : live(live_count) { ++live; }
    RingTracked(const RingTracked&) = delete;
    RingTracked& operator=(const RingTracked&) = delete;
    ~RingTracked() { --live; }
    // Refers to the test's own counter, which must outlive the object. The tests declare it before
    // the lists, so the lists are destroyed first.
    int& live;
};

TEST(VxRingArray, ListOfOwnedPointersDeletesWhatItRemoves)
{
    int live = 0;
    vx_ring_array<vx_owned_ptr<RingTracked>> list;
    for (int i = 0; i < 5; ++i)
    {
        list.push_back(vx_make_owned<RingTracked>(live));
    }
    list.push_back(vx_owned_ptr<RingTracked>());
    ASSERT_EQ(live, 5);

    list.pop_front();
    EXPECT_EQ(live, 4);
    list.pop_back(); // the null element
    // The last pointer takes the place of the first, and the object that was first is deleted.
    list.erase_swap_last(0);
    EXPECT_EQ(live, 3);

    // The caller may keep what it removes.
    vx_owned_ptr<RingTracked> kept = list.erase_at(0);
    // erase_at hands over ownership, so the object lives on in kept and the count does not drop.
    EXPECT_EQ(live, 3);
    list.push_back(vx_owned_ptr<RingTracked>());
    // Covers a null element among the owned ones. Two objects are deleted, and the one left is
    // held by kept.
    list.delete_all();
    EXPECT_EQ(live, 1);
    EXPECT_EQ(list.capacity(), 0u);
    EXPECT_TRUE(kept);
}

TEST(VxRingArray, ClearKeepingStorageDestroysTheElementsAndReusesTheBlock)
{
    int live = 0;
    vx_ring_array<vx_owned_ptr<RingTracked>> list;
    // Wrapped: the head is past slot 0 when the list is cleared.
    for (int i = 0; i < 6; ++i)
    {
        list.push_back(vx_make_owned<RingTracked>(live));
    }
    list.pop_front();
    list.pop_front();
    list.push_back(vx_make_owned<RingTracked>(live));
    const std::uint32_t capacity = list.capacity();
    ASSERT_EQ(live, 5);

    // Every element is destroyed, yet the capacity is unchanged, unlike removing them one by one
    // with pop_front.
    list.clear_keeping_storage();
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), capacity);
    // Refilled up to the block, the array keeps it and its order.
    for (std::uint32_t i = 0; i < capacity; ++i)
    {
        // Taking exactly as many elements as there are slots shows that clearing left no slot
        // counted as used.
        list.push_back(vx_make_owned<RingTracked>(live));
    }
    EXPECT_EQ(list.capacity(), capacity);
    EXPECT_EQ(live, static_cast<int>(capacity));
    list.clear_keeping_storage();
    EXPECT_EQ(live, 0);
    list.destroy();
    EXPECT_EQ(list.capacity(), 0u);
}

TEST(VxRingArray, ListOfSharedHandlesReleasesThem)
{
    int live = 0;
    vx_shared_ptr<RingTracked> user = vx_make_shared<RingTracked>(live);
    vx_ring_array<vx_shared_ptr<RingTracked>> list;
    list.push_back(user);
    list.emplace_back(vx_make_shared<RingTracked>(live));
    ASSERT_EQ(user.count(), 2u);
    ASSERT_EQ(live, 2);

    // The object that only the list held is deleted, while the other loses one reference and stays
    // with user.
    list.release_all();
    EXPECT_EQ(user.count(), 1u);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(list.capacity(), 0u);
}

// Growth and shrinking move the elements to a new block: owned objects and shared handles keep
// their objects, order and counts, from a wrapped block too, and nothing is deleted on the way.
TEST(VxRingArray, OwnedPointersAndSharedHandlesKeepTheirObjectsAcrossBlocks)
{
    int live = 0;
    vx_ring_array<vx_owned_ptr<RingTracked>> owned;
    vx_ring_array<vx_shared_ptr<RingTracked>> shared;
    std::vector<const RingTracked*> expected;
    // Fronts and backs: the head wraps before the 32-slot block is full.
    for (int i = 0; i < 32; ++i)
    {
        // Even steps fill slots 0 to 15 and odd steps slots 31 down to 16, so owned is full with
        // its head at 16. shared is only pushed at the back and keeps head 0.
        if (i % 2 == 0)
        {
            owned.push_back(vx_make_owned<RingTracked>(live));
            expected.push_back(owned.back().get());
        }
        else
        {
            owned.push_front(vx_make_owned<RingTracked>(live));
            expected.insert(expected.begin(), owned.at(0).get());
        }
        shared.push_back(vx_make_shared<RingTracked>(live));
    }
    ASSERT_NE(owned.head(), 0u);
    ASSERT_EQ(owned.capacity(), 32u);
    // A second reference to the first shared object. Its count must stay 2 through each change of
    // block, so a handle neither copied nor dropped on the way.
    const vx_shared_ptr<RingTracked> first_handle = shared.at(0);

    // Compares addresses and not contents, so an object that was replaced or reordered shows up.
    const auto owned_in_order = [&]
    {
        std::vector<const RingTracked*> held;
        for (const auto& p : owned)
        {
            held.push_back(p.get());
        }
        return held;
    };
    // Growth from the wrapped block.
    owned.push_back(vx_make_owned<RingTracked>(live));
    expected.push_back(owned.back().get());
    shared.push_back(vx_make_shared<RingTracked>(live));
    EXPECT_EQ(owned.capacity(), 64u);
    EXPECT_EQ(owned.head(), 0u);
    EXPECT_EQ(owned_in_order(), expected);
    // 33 objects in each of the two lists.
    EXPECT_EQ(live, 66);
    EXPECT_EQ(first_handle.count(), 2u);
    EXPECT_EQ(shared.at(0).get(), first_handle.get());

    // Shrinking: fewer than half of 64 left halves the block.
    while (owned.size() > 20)
    {
        // owned shrinks while its head is advancing; shared is popped from the back, which keeps
        // the element that first_handle refers to.
        owned.pop_front();
        expected.erase(expected.begin());
    }
    while (shared.size() > 20)
    {
        shared.pop_back();
    }
    EXPECT_EQ(owned.capacity(), 32u);
    EXPECT_EQ(shared.capacity(), 32u);
    EXPECT_EQ(owned_in_order(), expected);
    EXPECT_EQ(live, 40);
    EXPECT_EQ(first_handle.count(), 2u);
    EXPECT_EQ(shared.at(0).get(), first_handle.get());

    owned.delete_all();
    shared.release_all();
    // Both lists are empty, and first_handle alone keeps one object alive.
    EXPECT_EQ(live, 1);
    EXPECT_EQ(first_handle.count(), 1u);
}

} // namespace
