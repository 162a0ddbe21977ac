/*
 * Checks that a shared handle deletes its object when the last reference goes, and not before.
 * Each object adjusts a counter in the test, so live gives the objects still existing while
 * count() gives the handles on one of them. The cases cover copying, moving, replacing and
 * emptying handles, a list that drops records nobody else uses, and a constructor that throws.
 */
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

struct SharedTracked
{
    explicit SharedTracked(int& live_count, int tag = 0) : live(live_count), tag(tag) { ++live; }
    ~SharedTracked() { --live; }
    // A reference to the test's counter, which therefore has to be declared before any handle.
    int& live;
    int tag;
};

TEST(VxSharedPtr, CountsFollowTheHandles)
{
    int live = 0;
    vx_shared_ptr<SharedTracked> first;
    first.reset_new(new SharedTracked(live));
    EXPECT_EQ(first.count(), 1u);

    vx_shared_ptr<SharedTracked> second;
    second.copy_from(first);
    EXPECT_EQ(first.count(), 2u);
    EXPECT_EQ(second.get(), first.get());

    second.copy_from(first); // same block: nothing changes
    // Self-assignment, through a reference (which the compiler accepts).
    const auto& same = second;
    second = same;
    EXPECT_EQ(first.count(), 2u);

    // Only this handle lets go: the count falls from 2 to 1 and the object stays for second.
    first.release();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(second.count(), 1u);

    second.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(second);
}

TEST(VxSharedPtr, ResetNewAndCopyFromEmpty)
{
    int live = 0;
    vx_shared_ptr<SharedTracked> handle;
    handle.reset_new(nullptr);
    EXPECT_FALSE(handle);

    handle.reset_new(new SharedTracked(live, 1));
    handle.reset_new(new SharedTracked(live, 2)); // drops the first object
    EXPECT_EQ(live, 1);
    EXPECT_EQ(handle->tag, 2);

    handle.reset_new(nullptr);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(handle.get(), nullptr);

    handle = vx_make_shared<SharedTracked>(live);
    // Copying from an empty handle drops the object held, and an empty handle reports a count of
    // 0.
    handle.copy_from(vx_shared_ptr<SharedTracked>());
    EXPECT_EQ(live, 0);
    EXPECT_EQ(handle.count(), 0u);
}

TEST(VxSharedPtr, MoveKeepsTheCount)
{
    int live = 0;
    vx_shared_ptr<SharedTracked> a = vx_make_shared<SharedTracked>(live);
    vx_shared_ptr<SharedTracked> b = a;
    vx_shared_ptr<SharedTracked> c = std::move(a);
    EXPECT_EQ(b.count(), 2u);
    EXPECT_FALSE(a); // NOLINT(bugprone-use-after-move)
    // b gives up its own reference and takes over c's to the same object, so the count goes from 2
    // to 1 without a delete.
    b = std::move(c);
    EXPECT_EQ(b.count(), 1u);
    EXPECT_EQ(live, 1);
}

TEST(VxSharedPtr, OwnerSweepDropsRecordsOnlyTheListHolds)
{
    int live = 0;
    vx_ring_array<vx_shared_ptr<SharedTracked>> list;
    vx_shared_ptr<SharedTracked> kept_by_user;
    for (int tag = 0; tag < 4; ++tag)
    {
        // This handle ends with each pass, so the list is left as sole holder, except for tag 2.
        vx_shared_ptr<SharedTracked> user = vx_make_shared<SharedTracked>(live, tag);
        list.push_back(user);
        if (tag == 2)
        {
            kept_by_user = user;
        }
    }
    ASSERT_EQ(live, 4);

    for (std::uint32_t i = 0; i < list.size();)
    {
        // A count of 1 is the list's own reference. The index moves on only when a record is kept,
        // because erase_at brings the next one to the same index.
        if (list.at(i).count() <= 1)
        {
            list.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0)->tag, 2);
    EXPECT_EQ(live, 1);
}

// Holds heap memory of its own before its constructor fails.
struct FailingRecord
{
    // A throw in the body destroys name and inner, which were already built, but ~FailingRecord
    // does not run.
    FailingRecord(int& live_count, bool fail) : inner(live_count, 1), name(64, 'x')
    {
        if (fail)
        {
            throw std::runtime_error("constructor failed");
        }
    }
    SharedTracked inner;
    std::string name;
};

TEST(VxSharedPtr, AThrowingConstructorLeavesNothingBehindAndTheHandleUnchanged)
{
    int live = 0;
    vx_shared_ptr<FailingRecord> handle = vx_make_shared<FailingRecord>(live, false);
    ASSERT_EQ(live, 1);
    // The right side is evaluated first, so the exception leaves before the assignment touches the
    // handle.
    EXPECT_THROW(handle = vx_make_shared<FailingRecord>(live, true), std::runtime_error);
    EXPECT_EQ(live, 1) << "the half-built record's members were destroyed";
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_EQ(handle.count(), 1u) << "the handle keeps the record it held";
    handle.release();
    EXPECT_EQ(live, 0);
}

} // namespace
