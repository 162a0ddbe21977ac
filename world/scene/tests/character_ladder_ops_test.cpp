/*
 * Checks ladders, handles and follower paths on a physics scene through attachment_rig, which
 * supplies the scene, an owner body and the ladder, handle and seat. A table pairs a sentence with
 * a lambda, and the parameterised test runs each lambda on a rig of its own. Attaching and
 * detaching change the character, its record, the segment's occupants and the scene's queue, and
 * the cases compare these with each other. The queue is drained with execute_events before a case
 * looks inside a constraint or counts impulses from a detach. Two further tests link characters by
 * id and watch trail points pass down the chain.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "world/scene/tests/attachment_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace
{

// One row of the table: a sentence that states the rule and the checks that prove it. The checks
// return void because the ASSERT_ macros need that: a failed one returns from the lambda at once.
struct ladder_case
{
    std::string name;
    std::function<void(attachment_rig&)> run;
};

class LaddersAndHandles : public ::testing::TestWithParam<ladder_case>
{
};

TEST_P(LaddersAndHandles, Case)
{
    attachment_rig rig;
    GetParam().run(rig);
}

// The world point of the rig's ladder at a height along it.
vx_vec3d on_ladder(const attachment_rig& rig, double height)
{
    // Height counts from the ladder's foot along world y, 0.75 to the -x side of the origin. This
    // holds just while the owner is not turned, so the flipped cases build their start points
    // themselves.
    return rig.origin + vx_vec3d(-0.75, height, 0.0);
}

const ladder_case ladder_cases[] = {
    {"attaching below lands 0.58 m up a long ladder and half way up a short one",
     [](attachment_rig& rig)
     {
         // The landing height is the smaller of 0.58 and half the length, switching at 2 * 0.58 =
         // 1.16: 3.0 gives 0.58, 1.0 gives 0.5. Both characters start 1 m below the foot, so the
         // attach has to lift them there.
         for (const double length : {3.0, 1.0})
         {
             SCOPED_TRACE(length);
             rig.set_ladder(length);
             c_scene_object_character& a = rig.add_character(on_ladder(rig, -1.0));
             character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
             const double expected = length > 1.16 ? 0.58 : length * 0.5;
             EXPECT_LT((a.position() - on_ladder(rig, expected)).length(), 1e-4);
             EXPECT_EQ(a.ladder, &rig.segment);
             EXPECT_TRUE(rig.record_of(a).attach_state.vehicle_ladder.is_attached);
             EXPECT_EQ(rig.record_of(a).attach_state.vehicle_ladder.voxel_position, (vx_vec3i{-3, 0, 0}));
             character_detach_from_ladder(rig.scene, a, {}, nullptr);
         }
     }},
    {"a ladder of no length is climbed from its middle",
     [](attachment_rig& rig)
     {
         rig.set_ladder(0.0);
         c_scene_object_character& a = rig.add_character(on_ladder(rig, -1.0));
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         EXPECT_LT((a.position() - on_ladder(rig, 0.0)).length(), 1e-4);
         // Dividing a direction by a length of 0 would give NaN, and the position check alone
         // would miss it in the rotation part, so all 16 numbers are looked at.
         for (int i = 0; i < 16; ++i)
             EXPECT_TRUE(std::isfinite(a.transform.m[i]));
     }},
    {"the slider travels reach/2 either way and does not turn",
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(on_ladder(rig, 1.0));
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         ASSERT_NE(a.ladder_constraint, nullptr);
         // ladder_constraint is set right after the attach, but the queued events are run before
         // its inner constraint is read. The cast gives null for another kind of constraint, so
         // the assert stops before a null is dereferenced.
         rig.scene.execute_events();
         auto* slider = dynamic_cast<vx_physics_slider_constraint*>(a.ladder_constraint->constraint.get());
         ASSERT_NE(slider, nullptr);
         // A reach of 5.0 split evenly gives -2.5 to 2.5, wider than the 3 m ladder's own half
         // length of 1.5. Both angular limits at 0 leave no room to turn.
         EXPECT_FLOAT_EQ(static_cast<float>(slider->getLowerLinLimit()), -2.5f);
         EXPECT_FLOAT_EQ(static_cast<float>(slider->getUpperLinLimit()), 2.5f);
         EXPECT_FLOAT_EQ(static_cast<float>(slider->getLowerAngLimit()), 0.0f);
         EXPECT_FLOAT_EQ(static_cast<float>(slider->getUpperAngLimit()), 0.0f);
         EXPECT_EQ(rig.segment.occupants.size(), 1u);
     }},
    {"the place along the ladder is read from the capsule, from the middle, toward the top",
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(on_ladder(rig, 1.0));
         // 7 lies far outside the readings expected here, so finding it again shows that a refused
         // call leaves the output alone.
         float slider = 7.0f;
         EXPECT_FALSE(character_ladder_slider(a, slider));
         EXPECT_EQ(slider, 7.0f);
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         ASSERT_TRUE(character_ladder_slider(a, slider));
         // The middle of the 3 m ladder is at 1.5, so a capsule at height 1.0 reads 1.0 - 1.5 =
         // -0.5: negative below the middle, positive above it.
         EXPECT_NEAR(slider, -0.5f, 1e-4f);
         // Climbed to 5 cm below the top of the 3 m ladder: past the logic's end mark.
         vx_mat4d near_top = a.transform;
         near_top.set_translation(on_ladder(rig, 2.95));
         // Moving the character is enough to change the reading, with no events run in between:
         // 2.95 - 1.5 = 1.45, above the mark at 1.5 - 0.1 = 1.4.
         a.set_transform(rig.scene, near_top);
         ASSERT_TRUE(character_ladder_slider(a, slider));
         EXPECT_NEAR(slider, 1.45f, 1e-4f);
         EXPECT_GT(slider, 1.5f - 0.1f);
         character_detach_from_ladder(rig.scene, a, {}, nullptr);
         EXPECT_FALSE(character_ladder_slider(a, slider));
     }},
    {"leaving with no velocity queues no impulse; with one, one",
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(on_ladder(rig, 1.0));
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         // Running the queue first clears anything the attach left in it, so the impulse count
         // after leaving covers the detach alone.
         rig.scene.execute_events();
         character_detach_from_ladder(rig.scene, a, {}, nullptr);
         EXPECT_EQ(rig.queued_impulses(a.capsule_body), 0u);
         EXPECT_EQ(a.ladder, nullptr);
         EXPECT_EQ(a.ladder_constraint, nullptr);
         EXPECT_TRUE(rig.segment.occupants.empty());
         EXPECT_FALSE(rig.record_of(a).attach_state.vehicle_ladder.is_attached);
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         rig.scene.execute_events();
         character_detach_from_ladder(rig.scene, a, {0.0f, 0.0f, 2.0f}, nullptr);
         EXPECT_EQ(rig.queued_impulses(a.capsule_body), 1u);
     }},
    {"an upside-down owner still gives an upright frame",
     [](attachment_rig& rig)
     {
         for (const bool flipped : {false, true})
         {
             SCOPED_TRACE(flipped);
             vx_mat4d owner;
             // Half a turn about x maps y to -y and keeps x, so the ladder now runs down from the
             // origin, still at x = -0.75. The character therefore starts at y = -1 in the world,
             // which is height 1 in the owner's frame.
             if (flipped)
                 owner.set_rotation(vx_mat3_rotation_x(std::numbers::pi_v<float>));
             owner.set_translation(rig.origin);
             rig.scene.set_transform(rig.body->physics_object, owner);
             c_scene_object_character& a =
                 rig.add_character(rig.origin + vx_vec3d(-0.75, flipped ? -1.0 : 1.0, 0.0));
             character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
             EXPECT_GT(a.transform.to_mat3().column(1).y, 0.999f);
             character_detach_from_ladder(rig.scene, a, {}, nullptr);
             EXPECT_NEAR(a.transform.to_mat3().column(1).y, 1.0f, 1e-6f);
         }
     }},
    {"the logic's climbing axis never points down and the length is the world's",
     [](attachment_rig& rig)
     {
         for (const bool flipped : {false, true})
         {
             SCOPED_TRACE(flipped);
             vx_mat4d owner;
             if (flipped)
                 owner.set_rotation(vx_mat3_rotation_x(std::numbers::pi_v<float>));
             owner.set_translation(rig.origin);
             rig.scene.set_transform(rig.body->physics_object, owner);
             // Column 2 is the climbing axis. With the owner flipped, the ladder's own axis is
             // turned over too, so upright_rotation has to turn it back, while the length stays
             // 3.0 because a rotation changes no distance.
             EXPECT_NEAR(rig.segment.upright_rotation().column(2).y, 1.0f, 1e-6f);
             EXPECT_NEAR(rig.segment.length(), 3.0, 1e-9);
             // The frame the climber is held in turns with it.
             c_scene_object_character& a =
                 rig.add_character(rig.origin + vx_vec3d(-0.75, flipped ? -1.0 : 1.0, 0.0));
             character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
             EXPECT_GT(a.transform.to_mat3().column(1).dot(rig.segment.upright_rotation().column(2)), 0.999f);
             character_detach_from_ladder(rig.scene, a, {}, nullptr);
         }
         // A ladder in the world: no owner, its own orientation; a length that is not finite is 0.
         ladder_segment fixed;
         fixed.orientation = vx_mat3_rotation_x(std::numbers::pi_v<float> * 0.5f);
         // A quarter turn about x sends z to (0, -1, 0), so the raw axis points down. The assert
         // pins that precondition; without it the next check could pass on an axis that was
         // upright to begin with.
         ASSERT_LT(fixed.orientation.column(2).y, -0.999f);
         fixed.top = {0.0, 2.0, 0.0};
         EXPECT_NEAR(fixed.upright_rotation().column(2).y, 1.0f, 1e-6f);
         EXPECT_NEAR(fixed.length(), 2.0, 1e-12);
         fixed.top.y = std::numeric_limits<double>::infinity();
         EXPECT_EQ(fixed.length(), 0.0);
     }},
    {"the right hand taking the left hand's handle frees the left; one list entry",
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(3.0, 1.0, 0.0));
         c_scene_object_character& b = rig.add_character(rig.origin + vx_vec3d(3.0, 1.0, 1.0));
         // b takes the handle first, so the list starts as b, a. When a changes hands, the list
         // must neither gain a third entry nor put a ahead of b.
         character_attach_handle_left(rig.scene, b, rig.handle);
         character_attach_handle_left(rig.scene, a, rig.handle);
         a.handle_right_flag = 1;
         character_attach_handle_right(rig.scene, a, rig.handle);
         EXPECT_EQ(a.handle_left, nullptr);
         EXPECT_EQ(a.handle_right, &rig.handle);
         EXPECT_EQ(a.handle_right_flag, 1);
         EXPECT_FALSE(rig.record_of(a).attach_state.vehicle_handle_left.is_attached);
         EXPECT_TRUE(rig.record_of(a).attach_state.vehicle_handle_right.is_attached);
         ASSERT_EQ(rig.handle.holders.size(), 2u);
         EXPECT_EQ(rig.handle.holders.at(0), &b);
         EXPECT_EQ(rig.handle.holders.at(1), &a);
         // The same hand again keeps one entry; a release takes out its own and keeps the order.
         character_attach_handle_right(rig.scene, a, rig.handle);
         EXPECT_EQ(rig.handle.holders.size(), 2u);
         character_release_handle_left(b);
         ASSERT_EQ(rig.handle.holders.size(), 1u);
         EXPECT_EQ(rig.handle.holders.at(0), &a);
         character_release_handle_right(a);
         EXPECT_TRUE(rig.handle.holders.empty());
         EXPECT_EQ(a.handle_right_flag, 0);
     }},
    {"a ladder takes a character out of its seat, a seat off its ladder",
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(on_ladder(rig, 1.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         character_attach_to_ladder(rig.scene, a, &rig.ladder, nullptr, nullptr);
         EXPECT_EQ(a.seat, nullptr);
         EXPECT_EQ(rig.seat.occupant, nullptr);
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         EXPECT_EQ(a.ladder, nullptr);
         EXPECT_TRUE(rig.segment.occupants.empty());
     }},
};

// GoogleTest names may hold just letters, digits and underscores, so the row index is used instead
// of the sentence. A row inserted in the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Table, LaddersAndHandles, ::testing::ValuesIn(ladder_cases),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

c_follow_action step(std::int32_t kind, double x)
{
    c_follow_action action;
    action.kind = kind;
    action.world_position = {x, 0.0, 0.0};
    return action;
}

// A follower that stops hands its path on; a follower replays its leader's ladder exit.
TEST(Following, StoppingHandsThePathOnOldestFirst)
{
    attachment_rig rig;
    c_scene_object_character& leader = rig.add_character(rig.origin + vx_vec3d(0.0, 3.0, 0.0), 0);
    c_scene_object_character& middle = rig.add_character(rig.origin + vx_vec3d(0.0, 3.0, 2.0));
    c_scene_object_character& last = rig.add_character(rig.origin + vx_vec3d(0.0, 3.0, 4.0));
    // The chain is leader, middle, last, with each link stored at both ends, so taking middle out
    // means mending an id on either side of it.
    leader.logic_state.follower_id = middle.logic_state.object_id;
    middle.logic_state.leader_id = leader.logic_state.object_id;
    middle.logic_state.follower_id = last.logic_state.object_id;
    last.logic_state.leader_id = middle.logic_state.object_id;
    middle.attach_mode = e_character_attach_mode::attach_following;
    last.attach_mode = e_character_attach_mode::attach_following;
    middle.logic_state.trail.push_back(step(1, 1.0));
    middle.logic_state.trail.push_back(step(3, 2.0));
    last.logic_state.trail.push_back(step(1, 0.5));
    last.ai_control.follow_path_index = 4;

    character_stop_following(rig.scene, middle, rig);
    EXPECT_EQ(middle.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(last.logic_state.leader_id, leader.logic_state.object_id);
    EXPECT_EQ(leader.logic_state.follower_id, last.logic_state.object_id);
    EXPECT_EQ(last.ai_control.follow_path_index, 0);
    ASSERT_EQ(last.logic_state.trail.size(), 3u);
    // last keeps its own older point in front and middle's two follow in their order: 0.5, then
    // 1.0, then the kind 3 point at 2.0.
    EXPECT_EQ(last.logic_state.trail.at(0).world_position.x, 0.5);
    EXPECT_EQ(last.logic_state.trail.at(1).world_position.x, 1.0);
    EXPECT_EQ(last.logic_state.trail.at(2).kind, 3);
    EXPECT_TRUE(middle.logic_state.trail.empty());
    EXPECT_EQ(middle.logic_state.leader_id, 0u);
    EXPECT_EQ(middle.logic_state.follower_id, 0u);

    // Not following: nothing changes.
    last.attach_mode = e_character_attach_mode::attach_none;
    // last still holds its leader's id here, so it is the attach mode and not the link that
    // decides whether there is anything to stop.
    character_stop_following(rig.scene, last, rig);
    EXPECT_EQ(last.logic_state.leader_id, leader.logic_state.object_id);
}

TEST(Following, AFollowerReplaysItsLeadersLadderExit)
{
    attachment_rig rig;
    c_scene_object_character& leader = rig.add_character(rig.origin + vx_vec3d(-0.75, 1.0, 0.0), 0);
    c_scene_object_character& follower = rig.add_character(rig.origin + vx_vec3d(-0.75, 1.0, 2.0));
    c_scene_object_character& behind = rig.add_character(rig.origin + vx_vec3d(-0.75, 1.0, 4.0));
    leader.logic_state.follower_id = follower.logic_state.object_id;
    follower.logic_state.follower_id = behind.logic_state.object_id;

    // The player's entry and exit go on its follower's path, in the ladder owner's frame.
    character_attach_to_ladder(rig.scene, leader, &rig.ladder, nullptr, &rig);
    leader.look_replicated = {0.5f, 0.2f};
    character_detach_from_ladder(rig.scene, leader, {0.0f, 3.0f, 1.0f}, &rig);
    ASSERT_EQ(follower.logic_state.trail.size(), 2u);
    const c_follow_action& entry = follower.logic_state.trail.at(0);
    EXPECT_EQ(entry.kind, trail_point_ladder_entry);
    EXPECT_EQ(entry.vehicle_id, attachment_rig::vehicle_id);
    EXPECT_EQ(entry.ladder_voxel_position, (vx_vec3i{-3, 0, 0}));
    EXPECT_NEAR(entry.local_position.y, 1.0, 1e-4);
    // A copy, unlike entry above, because it is still read after the replay has emptied the trail
    // it came from.
    const c_follow_action exit = follower.logic_state.trail.at(1);
    EXPECT_EQ(exit.kind, trail_point_ladder_exit);
    EXPECT_EQ(exit.exit_offset, (vx_vec3{0.0f, 3.0f, 1.0f}));
    EXPECT_FLOAT_EQ(exit.exit_look_angles.x, 0.5f);

    // The follower on the ladder with the exit in front replays it.
    (void)follower.logic_state.trail.pop_front();
    character_attach_to_ladder(rig.scene, follower, &rig.ladder, nullptr, &rig);
    rig.scene.execute_events();
    // No velocity is given, and a plain leave without one queues no impulse, so the one counted
    // below comes from the recorded exit offset (0, 3, 1).
    character_detach_from_ladder(rig.scene, follower, {}, &rig);
    EXPECT_TRUE(follower.logic_state.trail.empty());
    // The exit position is kept in the owner's frame. The owner is not turned here, so adding the
    // origin is enough to get the world point.
    const vx_vec3d expected = rig.origin + vx_vec3d_from_vec3(exit.exit_position);
    EXPECT_LT((follower.position() - expected).length(), 1e-3);
    EXPECT_EQ(rig.queued_impulses(follower.capsule_body), 1u);
    // The replayed exit is used up on the follower's trail and handed to the next in the chain.
    // The size of 1 shows that the follower's own attach added no entry point.
    ASSERT_EQ(behind.logic_state.trail.size(), 1u);
    EXPECT_EQ(behind.logic_state.trail.at(0).kind, trail_point_ladder_exit);
}

} // namespace
