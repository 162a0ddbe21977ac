#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"

#include "counted_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{

using byte_array = vx_array<std::uint8_t>;

byte_array make_byte_array(const std::vector<std::uint8_t>& values)
{
    byte_array array(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t i = 0; i < array.size(); ++i)
    {
        array.at(i) = values[i];
    }
    return array;
}

TEST(VxArray, SetCountToTheSameCountKeepsTheElements)
{
    vx_array<int> array;
    array.set_count(4);
    array.at(2) = 42;
    const int* block = array.data();
    array.set_count(4);
    EXPECT_EQ(array.data(), block);
    EXPECT_EQ(array.at(2), 42);
}

TEST(VxArray, NewCountGivesFreshDefaultElements)
{
    struct plain
    {
        float x;
        int* link;
    };
    vx_array<plain> plains(3);
    plains.at(1).x = 2.0f;
    plains.set_count(5);
    for (const plain& p : plains)
    {
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.link, nullptr);
    }

    vx_array<vx_string> names(3);
    names.at(0).assign_text(std::string(100, 'n').c_str());
    names.set_count(5);
    ASSERT_EQ(dyn_array_count(names), 5u);
    for (const vx_string& name : names)
    {
        EXPECT_TRUE(name.is_empty());
        EXPECT_EQ(name.capacity(), 32u);
    }
}

TEST(VxArray, CountZeroReleasesTheBlock)
{
    vx_array<vx_string> names(2);
    names.set_count(0);
    EXPECT_EQ(names.data(), nullptr);
    EXPECT_EQ(names.size(), 0u);
    names.destroy();
    EXPECT_EQ(names.data(), nullptr);

    byte_array raw(4);
    raw.destroy();
    EXPECT_EQ(raw.data(), nullptr);
    EXPECT_TRUE(raw.empty());
}

TEST(VxArray, AssignBytesReallocatesOnlyWhenTheSizeChanges)
{
    struct Case
    {
        const char* name;
        std::uint32_t target_size;
        std::uint32_t source_size;
        std::int64_t new_blocks;
    };
    const Case cases[] = {
        {"equal sizes reuse the block", 10, 10, 0}, {"larger target reallocates", 12, 10, 1},
        {"smaller target reallocates", 4, 10, 1},   {"empty target allocates", 0, 10, 1},
        {"empty source empties", 12, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> values(c.source_size);
        for (std::uint32_t i = 0; i < c.source_size; ++i)
        {
            values[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        const byte_array source = make_byte_array(values);
        byte_array target(c.target_size);
        const std::uint8_t* block = target.data();
        const counted_blocks before = counted_blocks::since_now();
        target.assign_bytes(source);
        const counted_blocks made = before.delta();
        EXPECT_EQ(made.allocated, c.new_blocks);
        // The old block is given back exactly when a new one replaces it or the source is empty.
        EXPECT_EQ(made.live, (c.source_size != 0 ? 1 : 0) - (c.target_size != 0 ? 1 : 0));
        if (c.new_blocks == 0 && c.source_size != 0)
        {
            EXPECT_EQ(target.data(), block);
        }
        EXPECT_EQ(target.size(), c.source_size);
        EXPECT_TRUE(target.equals_bytes(source));
        if (c.source_size == 0)
        {
            EXPECT_EQ(target.data(), nullptr);
        }
    }
}

TEST(VxArray, EqualsBytes)
{
    struct Case
    {
        std::vector<std::uint8_t> a;
        std::vector<std::uint8_t> b;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2, 3}, {1, 2, 4}, false},
        {{1, 2, 3}, {1, 2}, false},
        {{}, {0}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(make_byte_array(c.a).equals_bytes(make_byte_array(c.b)), c.equal);
    }
}

struct Tracked
{
    explicit Tracked(int& live_count) : live(live_count) { ++live; }
    ~Tracked() { --live; }
    int& live;
};

TEST(VxArray, ArrayOfOwnedPointersDeletesItsObjects)
{
    int live = 0;
    vx_array<vx_owned_ptr<Tracked>> owners(4);
    owners.at(0).reset(new Tracked(live));
    owners.at(2).reset(new Tracked(live));
    ASSERT_EQ(live, 2);
    owners.delete_all();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(owners.data(), nullptr);

    owners.set_count(2);
    owners.at(1) = vx_make_owned<Tracked>(live);
    owners.set_count(3); // new count: old objects go, new elements are null
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(owners.at(1));
}

// Records what its holder reads while it is being deleted.
struct Witness
{
    Witness(vx_owned_ptr<Witness>* holder, std::optional<Witness*>* seen) : holder(holder), seen(seen) {}
    ~Witness() { *seen = holder->get(); }
    vx_owned_ptr<Witness>* holder;
    std::optional<Witness*>* seen;
};

TEST(VxOwnedPtr, ResetDeletesTheOldObjectBeforeStoringTheNew)
{
    vx_owned_ptr<Witness> holder;
    std::optional<Witness*> seen;
    holder.reset(new Witness(&holder, &seen));
    Witness* second = new Witness(&holder, &seen);
    holder.reset(second);
    EXPECT_EQ(seen, std::optional<Witness*>(nullptr));
    EXPECT_EQ(holder.get(), second);

    holder.destroy();
    EXPECT_EQ(holder.get(), nullptr);
    seen.reset();
    holder.destroy(); // empty: nothing to delete
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_FALSE(seen.has_value());
}

struct Base
{
    virtual ~Base() = default;
};

struct Derived : Base
{
    explicit Derived(int& live_count) : live(live_count) { ++live; }
    ~Derived() override { --live; }
    int& live;
};

TEST(VxOwnedPtr, MovesAndDeletesThroughTheVirtualDestructor)
{
    int live = 0;
    vx_owned_ptr<Base> base = vx_make_owned<Derived>(live);
    ASSERT_EQ(live, 1);
    vx_owned_ptr<Base> moved = std::move(base);
    EXPECT_FALSE(base); // NOLINT(bugprone-use-after-move)
    moved = vx_owned_ptr<Base>();
    EXPECT_EQ(live, 0);
}

} // namespace
