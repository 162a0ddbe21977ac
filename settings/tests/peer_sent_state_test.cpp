// What the server remembers having sent to a peer: vehicle states and map zones.

#include "settings/c_peer_sent_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Ids run from 0 to count - 1 in list order, so a test can tell from the ids alone which entry
// went and whether the rest kept their places.
void add_vehicle_states(c_peer_sent_state& sent, std::int32_t count)
{
    for (std::int32_t id = 0; id < count; ++id)
    {
        // The reference is used up within this pass, because a later emplace_back may move the
        // storage it points into.
        c_sent_vehicle_state& entry = sent.sent_vehicle_states.emplace_back();
        entry.vehicle_id = id;
        entry.state.set_count(3);
    }
}

std::vector<std::int32_t> vehicle_ids(const c_peer_sent_state& sent)
{
    std::vector<std::int32_t> ids;
    for (const c_sent_vehicle_state& entry : sent.sent_vehicle_states)
    {
        ids.push_back(entry.vehicle_id);
    }
    return ids;
}

TEST(PeerSentState, ForgettingShrinksTheListOnlyBelowHalfOfALargeCapacity)
{
    struct row
    {
        std::int32_t entries;
        std::uint32_t capacity_after;
    };
    // Half of 64 is 32. From 40 entries 39 remain and the capacity stays; from 17 entries 16
    // remain and it drops to 32; from 33 entries exactly 32 remain, which is not below half, so it
    // stays 64.
    for (const row test : {row{40, 64}, row{17, 32}, row{33, 64}})
    {
        c_peer_sent_state sent;
        add_vehicle_states(sent, test.entries);
        // Set after filling, so that each row starts from the same capacity however the list grew.
        sent.sent_vehicle_states.set_capacity(64);

        sent.forget_sent_vehicle_state(5);

        EXPECT_EQ(sent.sent_vehicle_states.size(), static_cast<std::uint32_t>(test.entries - 1))
            << test.entries;
        EXPECT_EQ(sent.sent_vehicle_states.capacity(), test.capacity_after) << test.entries;
        // Built in ascending order without id 5: removal must close the gap and keep the order,
        // not move the last entry into the hole.
        std::vector<std::int32_t> expected;
        for (std::int32_t id = 0; id < test.entries; ++id)
        {
            if (id != 5)
            {
                expected.push_back(id);
            }
        }
        EXPECT_EQ(vehicle_ids(sent), expected) << test.entries;
    }
}

TEST(PeerSentState, ForgettingTheOnlyEntryFreesTheStorageAndAnUnknownIdChangesNothing)
{
    c_peer_sent_state sent;
    add_vehicle_states(sent, 1);

    sent.forget_sent_vehicle_state(7);
    EXPECT_EQ(sent.sent_vehicle_states.size(), 1u);
    // The first append reserved 32 places, and the failed lookup for id 7 left them alone.
    EXPECT_EQ(sent.sent_vehicle_states.capacity(), 32u);

    sent.forget_sent_vehicle_state(0);
    EXPECT_EQ(sent.sent_vehicle_states.size(), 0u);
    EXPECT_EQ(sent.sent_vehicle_states.capacity(), 0u);
    EXPECT_EQ(sent.find_sent_vehicle_state(0), nullptr);
}

TEST(PeerSentState, DuplicateVehicleIdsTakeTheFirstEntry)
{
    c_peer_sent_state sent;
    // Both entries get id 9; their state sizes, 1 and 2, tell them apart.
    for (const std::uint32_t bytes : {1u, 2u})
    {
        c_sent_vehicle_state& entry = sent.sent_vehicle_states.emplace_back();
        entry.vehicle_id = 9;
        entry.state.set_count(bytes);
    }

    c_sent_vehicle_state* found = sent.find_sent_vehicle_state(9);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->state.size(), 1u);

    // One call removes one entry: the second duplicate survives and is what the next lookup finds.
    sent.forget_sent_vehicle_state(9);
    ASSERT_EQ(sent.sent_vehicle_states.size(), 1u);
    found = sent.find_sent_vehicle_state(9);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->state.size(), 2u);
}

TEST(PeerSentState, ARememberedZoneIsUpdatedInPlace)
{
    c_peer_sent_state sent;
    sent.remember_map_zone(1, {1, 2, 3}, "harbour");
    sent.remember_map_zone(2, {4, 5, 6}, "reef");
    sent.remember_map_zone(3, {7, 8, 9}, "wreck");
    EXPECT_TRUE(sent.is_map_zone_sent(2, "reef", {4, 5, 6}));

    // Zone 2 sits between two others, so an update that removed and appended it again would show
    // in the order checked below.
    sent.remember_map_zone(2, {4, 5, 6.5}, "outer reef");

    ASSERT_EQ(sent.sent_map_zones.size(), 3u);
    EXPECT_EQ(sent.sent_map_zones.at(1).zone_index, 2u);
    EXPECT_EQ(sent.sent_map_zones.at(1).name, "outer reef");
    EXPECT_EQ(sent.sent_map_zones.at(1).position, (vx_vec3d{4, 5, 6.5}));
    EXPECT_TRUE(sent.is_map_zone_sent(2, "outer reef", {4, 5, 6.5}));
    EXPECT_FALSE(sent.is_map_zone_sent(2, "reef", {4, 5, 6}));
    EXPECT_EQ(sent.sent_map_zones.at(2).name, "wreck");
}

TEST(PeerSentState, AZoneCountsAsSentOnlyWithTheSameNameAndPosition)
{
    c_peer_sent_state sent;
    sent.remember_map_zone(4, {1, 2, 3}, "bay");
    EXPECT_TRUE(sent.is_map_zone_sent(4, "bay", {1, 2, 3}));
    EXPECT_FALSE(sent.is_map_zone_sent(4, "bays", {1, 2, 3}));
    EXPECT_FALSE(sent.is_map_zone_sent(4, "ba", {1, 2, 3}));
    // As a float 3.0000001 would round to 3, so this holds only if positions are compared as
    // doubles and without a tolerance.
    EXPECT_FALSE(sent.is_map_zone_sent(4, "bay", {1, 2, 3.0000001}));
    EXPECT_FALSE(sent.is_map_zone_sent(5, "bay", {1, 2, 3}));

    sent.forget_map_zone(4);
    EXPECT_EQ(sent.find_sent_map_zone(4), nullptr);
    // Forgetting the last zone gives the storage back, as with vehicle states.
    EXPECT_EQ(sent.sent_map_zones.capacity(), 0u);
}

} // namespace
