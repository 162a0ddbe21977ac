// Trail recording and the follow step over the fake world.

#include "game/logic/follower_trail.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "vehicle/geometry/ladder_segment.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{

// A leader at the origin and a follower 1 m behind it, linked in both directions, so a test can
// record on the one and step the other at once. The world holds plain pointers into the fixture's
// own deques.
class FollowerTrailTest : public ::testing::Test
{
protected:
    FollowerTrailTest()
    {
        // Added first, so it has id 1 and is the first entry of world.characters; the last test
        // erases that entry to take the leader out of the world.
        leader = &add(0, {0.0, 0.0, 0.0});
        follower = &add(1, {-1.0, 0.0, 0.0});
        // Both directions are needed: recording reaches the trail to fill through follower_id, and
        // the follow step reaches its target through leader_id.
        leader->logic_state.follower_id = follower->logic_state.object_id;
        follower->logic_state.leader_id = leader->logic_state.object_id;
        follower->attach_mode = e_character_attach_mode::attach_following;
    }

    c_scene_object_character& add(std::int32_t kind, const vx_vec3d& position)
    {
        // Ids count from 1 because 0 means no link in leader_id and follower_id.
        const auto id = static_cast<std::uint32_t>(records.size() + 1);
        // A deque that grows at its end leaves its elements in place, so the pointers held by the
        // world and the fixture survive a later add.
        c_object_record& record = records.emplace_back(id, vx_mat4d{}, dynamic_object_type_character);
        record.char_type = kind;
        c_scene_object_character& character = characters.emplace_back();
        character.logic_state.object_id = id;
        character.char_type = kind;
        character.set_position(position);
        world.records.push_back(&record);
        world.characters.push_back(&character);
        return character;
    }
    c_object_record& record_of(const c_scene_object_character& character)
    {
        return records.at(character.logic_state.object_id - 1);
    }

    // Ground points on a line along x at the spacing.
    void lay_points(std::uint32_t count, double from_x, double spacing,
                    std::int32_t kind = trail_point_ground)
    {
        // Appends straight to the follower's trail, past record_trail's own conditions. No vehicle
        // is named, so local and world positions agree. Three points from 4.0 at spacing 1.0 lie
        // at x = 4, 5 and 6.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            c_trail_point point;
            point.kind = kind;
            point.local_position = {from_x + spacing * i, 0.0, 0.0};
            point.world_position = point.local_position;
            follower->logic_state.trail.push_back(point);
        }
    }
    void follow() { logic.follow_leader(record_of(*follower), *follower); }

    fake_world world;
    c_game_logic logic{world, {true, true}};
    std::deque<c_object_record> records;
    std::deque<c_scene_object_character> characters;
    c_scene_object_character* leader = nullptr;
    c_scene_object_character* follower = nullptr;
};

TEST_F(FollowerTrailTest, WalkingLeavesAPointEveryQuarterMetre)
{
    // 41 steps of 5 cm cover 0 to 2 m; with a gap of at most 0.3 m that leaves at least six
    // points.
    for (int i = 0; i <= 40; ++i)
    {
        leader->set_position({0.05 * i, 0.0, 0.0});
        logic.record_trail(*leader);
    }
    ASSERT_GE(follower->logic_state.trail.size(), 6u);
    for (std::uint32_t i = 1; i < follower->logic_state.trail.size(); ++i)
    {
        const double gap = follower->logic_state.trail.at(i).world_position.distance(
            follower->logic_state.trail.at(i - 1).world_position);
        // A point is laid once the gap exceeds 0.25 m, which can overshoot by one 0.05 m step,
        // hence 0.3 with a margin for rounding.
        EXPECT_GT(gap, 0.25);
        EXPECT_LE(gap, 0.3 + 1e-9);
        EXPECT_EQ(follower->logic_state.trail.at(i).kind, trail_point_ground);
    }
    const std::uint32_t laid = follower->logic_state.trail.size();
    // Standing, climbing or swimming lays nothing.
    logic.record_trail(*leader);
    ladder_segment ladder;
    leader->ladder = &ladder;
    // 3 m from the last position, so distance alone would lay a point and only the ladder holds it
    // back.
    leader->set_position({5.0, 0.0, 0.0});
    logic.record_trail(*leader);
    // Off the ladder again, so that the water is the sole reason in the next call.
    leader->ladder = nullptr;
    leader->submersion = 0.5f;
    logic.record_trail(*leader);
    EXPECT_EQ(follower->logic_state.trail.size(), laid);
}

TEST_F(FollowerTrailTest, JumpsAndBodyPointsKeepTheirFrames)
{
    fake_vehicle& raft = world.vehicles.emplace_back(9, 1);
    // The body stands at x = 100 and the leader at 101, which makes the first point's place in the
    // body's frame 1 m along x.
    raft.place(0, {100.0, 0.0, 0.0});
    leader->set_position({101.0, 1.0, 0.0});
    leader->logic_state.ground_vehicle_id = 9;
    logic.record_trail(*leader);
    leader->set_position({102.0, 1.0, 0.0});
    leader->has_jumped = true;
    leader->logic_state.jump_vehicle_id = 9;
    logic.record_trail(*leader);
    ASSERT_EQ(follower->logic_state.trail.size(), 2u);
    EXPECT_EQ(follower->logic_state.trail.at(0).kind, trail_point_body);
    EXPECT_EQ(follower->logic_state.trail.at(1).kind, trail_point_jump_on_body);
    // Recording uses up the jump and its vehicle id, so one jump gives one jump point.
    EXPECT_FALSE(leader->has_jumped);
    EXPECT_EQ(leader->logic_state.jump_vehicle_id, 0u);
    // The raft drifts: its points follow it.
    raft.place(0, {110.0, 0.0, 5.0});
    follow();
    // 110 for the moved body plus the kept offset of 1 gives 111.
    EXPECT_NEAR(follower->logic_state.trail.at(0).world_position.x, 111.0, 1e-9);
    EXPECT_NEAR(follower->logic_state.trail.at(0).world_position.z, 5.0, 1e-9);
    // A missing body keeps the last position.
    world.vehicles.clear();
    follow();
    EXPECT_NEAR(follower->logic_state.trail.at(0).world_position.x, 111.0, 1e-9);
}

struct pace_case
{
    std::string name;
    std::uint32_t points;
    double leader_x;
    bool moves;
    bool runs;
};

TEST_F(FollowerTrailTest, WalksOrRunsByPointsAndDistance)
{
    // The follower starts at x = -1, so the distance is leader_x + 1. Two points at 2 m make it
    // walk; nine points, or 3 m, make it run; at 1 m it stands, with or without points.
    const std::vector<pace_case> cases = {
        {"2 points, 2 m behind", 2, 1.0, true, false},  {"9 points", 9, 1.0, true, true},
        {"2 points, 3 m behind", 2, 2.0, true, true},   {"2 points, 1 m behind", 2, 0.0, false, false},
        {"no points, 2 m behind", 0, 1.0, true, false}, {"no points, 1 m behind", 0, 0.0, false, false},
    };
    for (const pace_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        follower->set_position({-1.0, 0.0, 0.0});
        // The cases share one follower, so trail and input are emptied or the last case would leak
        // into the next.
        follower->logic_state.trail.destroy();
        follower->ai_control.ai_input.bits = {};
        leader->set_position({c.leader_x, 0.0, 0.0});
        lay_points(c.points, 0.0, 0.1);
        follow();
        // It steers: forward while it moves, sprinting while it runs.
        EXPECT_EQ(input_bit(follower->ai_control.ai_input.bits, input_bit_forward), c.moves);
        EXPECT_EQ(input_bit(follower->ai_control.ai_input.bits, input_bit_sprint), c.runs);
        EXPECT_FALSE(follower->logic_state.is_lost);
    }
}

TEST_F(FollowerTrailTest, TeleportedLeaderLosesItUnlessFarIsAllowed)
{
    // 21 m apart. The permission keeps the follower from being lost and outlasts the step while
    // the gap stays that wide.
    leader->set_position({20.0, 0.0, 0.0});
    follower->logic_state.is_far_allowed = true;
    follow();
    EXPECT_FALSE(follower->logic_state.is_lost);
    EXPECT_TRUE(follower->logic_state.is_far_allowed);
    // At 3 m the follower has caught up, which withdraws the permission; the same 21 m afterwards
    // loses it.
    leader->set_position({2.0, 0.0, 0.0});
    follow();
    EXPECT_FALSE(follower->logic_state.is_far_allowed);
    leader->set_position({20.0, 0.0, 0.0});
    follow();
    EXPECT_TRUE(follower->logic_state.is_lost);
}

TEST_F(FollowerTrailTest, ShortCutStopsAtLadderAndJumpPoints)
{
    leader->set_position({10.0, 0.0, 0.0});
    follower->set_position({2.0, 0.0, 0.0});
    // Points at x = 0, 1, 2 (ground), 3 (jump), 4 (ground) ...
    lay_points(3, 0.0, 1.0);
    lay_points(1, 3.0, 1.0, trail_point_jump);
    lay_points(3, 4.0, 1.0);
    follow();
    ASSERT_GE(follower->logic_state.trail.size(), 1u);
    // Standing at the third point: the two before it are cut, the jump is kept.
    EXPECT_EQ(follower->logic_state.trail.at(0).world_position.x, 2.0);
    // lay_points appends, so the first layout has to go before the second is laid.
    follower->logic_state.trail.destroy();
    lay_points(1, 0.0, 1.0);
    lay_points(1, 1.0, 1.0, trail_point_ladder_entry);
    lay_points(2, 2.0, 1.0);
    // On the last of the points 0, 1, 2 and 3. Cutting up to it would skip the ladder entry at 1,
    // so nothing is cut and the trail still begins at 0.
    follower->set_position({3.0, 0.0, 0.0});
    follow();
    EXPECT_EQ(follower->logic_state.trail.at(0).world_position.x, 0.0);
}

TEST_F(FollowerTrailTest, ArrivalPassesPointsOnAndClimbs)
{
    // A third link in the chain, needed to see that a point the follower has reached goes on to
    // the one behind it.
    c_scene_object_character& third = add(1, {-3.0, 0.0, 0.0});
    follower->logic_state.follower_id = third.logic_state.object_id;
    third.logic_state.leader_id = follower->logic_state.object_id;
    leader->set_position({5.0, 0.0, 0.0});
    follower->set_position({0.0, 0.0, 0.0});
    c_trail_point ladder;
    ladder.kind = trail_point_ladder_entry;
    ladder.vehicle_id = 4;
    ladder.body_id = 1;
    ladder.ladder_voxel_position = {1, 2, 3};
    ladder.world_position = {0.2, 0.0, 0.0};
    // Without a vehicle frame the point keeps its world position.
    ladder.local_position = {};
    // The body's place plus the zero local position gives x = 0.2 again, so the point stays within
    // the follower's reach from 0.
    world.vehicles.emplace_back(4, 2).place(1, {0.2, 0.0, 0.0});
    follower->logic_state.trail.push_back(ladder);
    follow();
    EXPECT_TRUE(follower->logic_state.trail.empty());
    ASSERT_EQ(third.logic_state.trail.size(), 1u);
    EXPECT_EQ(third.logic_state.trail.at(0).kind, trail_point_ladder_entry);
    // The climb is written to the follower's object record, with vehicle, body and voxel taken
    // from the trail point.
    const c_vehicle_attachment& climb = record_of(*follower).attach_state.vehicle_ladder;
    EXPECT_TRUE(climb.is_attached);
    EXPECT_EQ(climb.vehicle_id, 4u);
    EXPECT_EQ(climb.body_index, 1u);
    EXPECT_EQ(climb.voxel_position, (vx_vec3i{1, 2, 3}));
}

TEST_F(FollowerTrailTest, StuckOrFullTrailGivesUp)
{
    // 4 m ahead keeps the distance from losing the follower, and the points from x = 5 on stay out
    // of its reach.
    leader->set_position({3.0, 0.0, 0.0});
    lay_points(10, 5.0, 0.1);
    // Walking without reaching a point.
    follower->steer_toward({-1.0, 0.0, 0.0}, false);
    // 241 steps without progress are still allowed and the next one gives up. The loop ends early
    // on a loss, which the check after it then reports.
    for (int i = 0; i < 241 && !follower->logic_state.is_lost; ++i)
    {
        follower->set_position({-1.0, 0.0, 0.0});
        follow();
    }
    EXPECT_FALSE(follower->logic_state.is_lost);
    follower->set_position({-1.0, 0.0, 0.0});
    follow();
    EXPECT_TRUE(follower->logic_state.is_lost);

    // The stuck counter has to be reset along with the flag and trail, or the second half would
    // start from the first half's loss.
    follower->logic_state.is_lost = false;
    follower->logic_state.stuck_ticks = 0;
    follower->logic_state.trail.destroy();
    lay_points(character_trail_capacity, 100.0, 0.0);
    // Far from the last point, so a new one is due; with the trail full it is not stored and the
    // follower is lost instead.
    leader->set_position({0.0, 0.0, 50.0});
    logic.record_trail(*leader);
    EXPECT_EQ(follower->logic_state.trail.size(), character_trail_capacity);
    EXPECT_TRUE(follower->logic_state.is_lost);
}

TEST_F(FollowerTrailTest, DepartedLinksClearAndTheChainCloses)
{
    c_scene_object_character& third = add(1, {-3.0, 0.0, 0.0});
    follower->logic_state.follower_id = third.logic_state.object_id;
    third.logic_state.leader_id = follower->logic_state.object_id;
    third.attach_mode = e_character_attach_mode::attach_following;
    lay_points(2, 0.0, 0.5);
    third.logic_state.trail.push_back(c_trail_point{});
    // Taking out the middle of the chain joins its neighbours, and its two points merge with the
    // third's one into three.
    logic.end_following(record_of(*follower), *follower);
    EXPECT_EQ(third.logic_state.leader_id, leader->logic_state.object_id);
    EXPECT_EQ(leader->logic_state.follower_id, third.logic_state.object_id);
    EXPECT_EQ(third.logic_state.trail.size(), 3u);
    EXPECT_EQ(follower->attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(follower->logic_state.leader_id, 0u);

    // The leader's record leaves the world: the follower stops at its next step, the leader
    // forgets a follower that is gone.
    world.characters.erase(world.characters.begin());
    logic.follow_leader(record_of(third), third);
    EXPECT_EQ(third.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(third.logic_state.leader_id, 0u);
    world.characters.clear();
    // The leader object still lives in the fixture's deque, so recording can run on it after the
    // world has lost sight of everyone.
    logic.record_trail(*leader);
    EXPECT_EQ(leader->logic_state.follower_id, 0u);
}

} // namespace
