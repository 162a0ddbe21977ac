/*
 * Seats characters and creatures on a physics scene and checks what entering and leaving do to
 * both sides: the seat's occupant, id and constraint, and the sitter's pointer, record and
 * placement. Tables feed the parameterised tests, and each row gets its own attachment_rig, built
 * with or without authority because leaving a seat and a creature's target are handled differently
 * on a client. Characters and creatures compete for the same seat, so whoever enters first keeps
 * the other out until leaving. The last test puts a seat and a handle on a scene vehicle and
 * empties both before the vehicle is destroyed.
 */
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/scene/tests/attachment_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{

double distance(const vx_vec3d& a, const vx_vec3d& b)
{
    return (a - b).length();
}

struct seat_case
{
    std::string name;
    bool authority = true;
    std::function<void(attachment_rig&)> run;
};

// Characters on seats and beds of a body of our own on the real physics scene.
class CharacterSeats : public ::testing::TestWithParam<seat_case>
{
};

TEST_P(CharacterSeats, Case)
{
    attachment_rig rig(GetParam().authority);
    GetParam().run(rig);
}

const seat_case seat_cases[] = {
    {"an occupied seat refuses a second character and clears its record member", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         c_scene_object_character& b = rig.add_character(rig.origin + vx_vec3d(2.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         // b's record is made to claim the seat in advance. The refusal has to reset that claim,
         // or the record would say attached while b.seat is null.
         rig.record_of(b).attach_state.vehicle_seat = {attachment_rig::vehicle_id, 0, {}, true};
         EXPECT_FALSE(character_enter_seat(rig.scene, b, rig.seat));
         EXPECT_EQ(rig.record_of(b).attach_state.vehicle_seat, c_vehicle_attachment{});
         EXPECT_EQ(b.seat, nullptr);
         EXPECT_EQ(rig.seat.occupant, &a);
         EXPECT_EQ(rig.seat.seated_id, rig.record_of(a).id);
         const c_vehicle_attachment expected{attachment_rig::vehicle_id, 0, {0, 0, 0}, true};
         EXPECT_EQ(rig.record_of(a).attach_state.vehicle_seat, expected);
     }},
    {"re-entering one's own seat leaves one constraint", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         rig.scene.execute_events();
         // The count is taken after the queue has run and serves as its own baseline, so other
         // fixed constraints in the scene do not matter. A re-entry that added a joint without
         // dropping the old one would give one more.
         const std::uint32_t once = rig.fixed_constraints();
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         rig.scene.execute_events();
         EXPECT_EQ(rig.fixed_constraints(), once);
         EXPECT_EQ(rig.seat.occupant, &a);
         EXPECT_EQ(a.attach_mode, e_character_attach_mode::attach_seated);
     }},
    {"a bed sets the bed flag; leaving clears it even unseated", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.bed));
         EXPECT_EQ(a.is_in_bed, 1);
         character_leave_seat(rig.scene, a);
         EXPECT_EQ(a.is_in_bed, 0);
         // The character has no seat now, so these two values are stale ones set by hand. Leaving
         // must still clear them instead of returning early on a null seat.
         a.is_in_bed = 1;
         rig.record_of(a).attach_state.vehicle_seat.is_attached = true;
         character_leave_seat(rig.scene, a);
         EXPECT_EQ(a.is_in_bed, 0);
         EXPECT_FALSE(rig.record_of(a).attach_state.vehicle_seat.is_attached);
         EXPECT_EQ(rig.bed.seated_id, c_scene_vehicle_component_seat::no_occupant);
     }},
    {"leaving a body at 5 m/s gives every body the seat point's velocity, crouched, one tick ahead", true,
     [](attachment_rig& rig)
     {
         for (c_scene_vehicle_component_seat* s : {&rig.seat, &rig.swing})
         {
             SCOPED_TRACE(s == &rig.swing ? "swinging" : "fixed");
             c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
             ASSERT_TRUE(character_enter_seat(rig.scene, a, *s));
             rig.scene.set_linear_velocity(rig.body->physics_object, {5.0f, 0.0f, 0.0f});
             // The expected exit is worked out from the lower capsule, so its place is read before
             // leaving moves it.
             const vx_vec3d lower = a.second_body->get_transform().translation();
             character_leave_seat(rig.scene, a);
             for (const vx_physics_scene_object* body : {a.capsule_body, a.second_body, a.third_body})
             {
                 EXPECT_NEAR(body->linear_velocity.x, 5.0f, 1e-5f);
                 EXPECT_NEAR(body->linear_velocity.y, 0.0f, 1e-5f);
             }
             const double lift = s == &rig.swing ? 0.85 : 0.45;
             // 5 m/s over one tick of 1/60 s is 0.083 m ahead in x. A fixed seat lifts by 0.45,
             // the gap between the lower capsule and the capsule; the swinging seat lifts by 0.85,
             // which is 0.40 more.
             EXPECT_NEAR(a.position().x, lower.x + 5.0 / 60.0, 1e-4);
             EXPECT_NEAR(a.position().y, lower.y + lift, 1e-4);
             EXPECT_EQ(a.is_crouched, 1);
             EXPECT_EQ(a.crouch_amount, 1.0f);
             EXPECT_EQ(a.attach_mode, e_character_attach_mode::attach_none);
             EXPECT_EQ(s->occupant, nullptr);
             EXPECT_EQ(s->seat_constraint, nullptr);
             EXPECT_EQ(a.body_mode_walking, 1);
             // Both seats are on the same body, so it is stopped before the next character sits
             // down.
             rig.scene.set_linear_velocity(rig.body->physics_object, {});
         }
     }},
    {"a ragdolled character keeps its place; only the joint goes", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         // One default bone is enough for leaving to treat the character as ragdolled: it is
         // neither moved nor crouched, unlike in the case above, while the seat still loses its
         // constraint.
         a.ragdoll_bones.push_back({});
         const vx_vec3d before = a.position();
         character_leave_seat(rig.scene, a);
         a.ragdoll_bones.destroy();
         EXPECT_EQ(a.position(), before);
         EXPECT_EQ(rig.seat.seat_constraint, nullptr);
         EXPECT_EQ(a.is_crouched, 0);
     }},
    {"a client goes to the seat point first, then to the exit", false,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         // The physics moved it away from the seat point since.
         a.set_position(rig.scene, rig.origin + vx_vec3d(0.0, 5.0, 0.0));
         character_leave_seat(rig.scene, a);
         // The lower capsule hangs 0.45 below the capsule: the exit is the seat point itself.
         const vx_vec3d seat_point = rig.seat_point(rig.seat);
         EXPECT_LT(distance(a.position(), seat_point), 1e-4);
     }},
    {"the authority places at the exit only", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         // The same displacement as in the client case with the opposite result. At height 5.0 the
         // lower capsule is at 4.55, and the lift of 0.45 leads back to 5.0, so the character
         // stays where it was.
         a.set_position(rig.scene, rig.origin + vx_vec3d(0.0, 5.0, 0.0));
         character_leave_seat(rig.scene, a);
         EXPECT_LT(distance(a.position(), rig.origin + vx_vec3d(0.0, 5.0, 0.0)), 1e-4);
     }},
    {"a seat with a creature refuses characters", true,
     [](attachment_rig& rig)
     {
         // The record is declared before the creature, which is given a pointer to it, so it is
         // also destroyed after the creature.
         c_object_record creature_record(50, vx_mat4d(), dynamic_object_type_creature);
         c_scene_object_creature creature(&creature_record, vx_mat4d(), {}, 1.0f, 50);
         ASSERT_TRUE(creature_enter_seat(rig.scene, creature, rig.seat));
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         EXPECT_FALSE(character_enter_seat(rig.scene, a, rig.seat));
         creature_leave_seat(rig.scene, creature);
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         EXPECT_FALSE(creature_enter_seat(rig.scene, creature, rig.seat));
         EXPECT_FALSE(creature_record.attach_state.vehicle_seat.is_attached);
         EXPECT_EQ(creature.seat, nullptr);
     }},
    {"a seated character stays at the seat point while the body moves", true,
     [](attachment_rig& rig)
     {
         c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
         ASSERT_TRUE(character_enter_seat(rig.scene, a, rig.seat));
         rig.scene.set_linear_velocity(rig.body->physics_object, {5.0f, 0.0f, 0.0f});
         double worst = 0.0;
         for (int tick = 0; tick < 120; ++tick)
         {
             rig.step(1);
             // The largest gap over all ticks is kept, so a brief slip counts too. At 5 m/s the
             // body covers 0.083 m a tick, so a character trailing by a full tick would break the
             // 0.05 limit.
             worst = std::max(
                 worst, distance(a.capsule_body->get_transform().translation(), rig.seat_point(rig.seat)));
         }
         EXPECT_LT(worst, 0.05);
         // 120 ticks at 5 m/s come to about 10 m. Asking for more than 5 shows that the body
         // really moved, without which a small gap would prove nothing.
         EXPECT_GT(rig.body->physics_object->get_transform().translation().x, rig.origin.x + 5.0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, CharacterSeats, ::testing::ValuesIn(seat_cases),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

struct creature_case
{
    std::string name;
    bool authority = true;
    std::int32_t pose = 0;
};

class CreatureSeats : public ::testing::TestWithParam<creature_case>
{
};

// Pose 3 lies it down a quarter turn about x; others sit it up; leaving sets mode 0 or 2048.
TEST_P(CreatureSeats, Case)
{
    const creature_case& test = GetParam();
    attachment_rig rig(test.authority);
    // The pose goes into the seat's definition before the creature enters, because entry picks the
    // placement from it.
    rig.seat_definition.seat_pose = test.pose;
    c_object_record record(50, vx_mat4d(), dynamic_object_type_creature);
    vx_mat4d at;
    at.set_translation(rig.origin + vx_vec3d(0.0, 3.0, 0.0));
    c_scene_object_creature creature(&record, at, {}, 1.0f, 50);
    creature.create_body(rig.scene, network_is_authority());
    rig.scene.execute_events();

    // A target is set so that its loss can be seen: entry on the authority resets it to -1, while
    // a client leaves the 3 alone.
    creature.target_id = 3;
    ASSERT_TRUE(creature_enter_seat(rig.scene, creature, rig.seat));
    EXPECT_EQ(rig.seat.occupant_creature, &creature);
    EXPECT_EQ(rig.seat.seated_id, 50u);
    EXPECT_TRUE(record.attach_state.vehicle_seat.is_attached);
    EXPECT_EQ(creature.physics_mode, c_scene_object_creature::physics_mode_passive);
    EXPECT_EQ(creature.target_id, test.authority ? -1 : 3);

    const float s = creature.size;
    const vx_vec3& body = creature.definition->body_size;
    const vx_vec3d local = creature.transform.translation() - rig.origin;
    if (test.pose == 3)
    {
        // U = y, F = z; the quarter turn puts the creature's y along the seat's front.
        EXPECT_NEAR(local.y, 0.1 + 0.05 + 0.4, 1e-4);
        // Lying, the height is a constant 0.55 and the creature's size counts along z. Sitting, it
        // is the other way round: z is fixed at -0.1 and the height is 0.52 plus the scaled
        // body_size.x.
        EXPECT_NEAR(local.z, s * body.z + 0.9 * s * body.x + 0.01, 1e-4);
        EXPECT_NEAR(creature.transform.to_mat3().column(1).z, 1.0f, 1e-5f);
    }
    else
    {
        EXPECT_NEAR(local.y, 0.1 + 0.05 + 0.37 + s * body.x, 1e-4);
        EXPECT_NEAR(local.z, -0.1, 1e-4);
        EXPECT_NEAR(creature.transform.to_mat3().column(1).y, 1.0f, 1e-5f);
    }
    creature_leave_seat(rig.scene, creature);
    EXPECT_EQ(creature.physics_mode, 0u);
    // physics_mode returns to 0 in both roles, but the body's flags differ: 0 on the authority,
    // 2050 on a client.
    EXPECT_EQ(creature.body->collision_flags, test.authority ? 0 : 2 + 2048);
    EXPECT_EQ(rig.seat.occupant_creature, nullptr);
    EXPECT_EQ(rig.seat.seat_constraint, nullptr);
    EXPECT_FALSE(record.attach_state.vehicle_seat.is_attached);
    // The body is removed and the queue run while the scene still exists; the creature and then
    // the rig are destroyed right after.
    creature.destroy_body(rig.scene);
    rig.scene.execute_events();
}

INSTANTIATE_TEST_SUITE_P(Table, CreatureSeats,
                         ::testing::Values(creature_case{"lying on the authority", true, 3},
                                           creature_case{"sitting on the authority", true, 0},
                                           creature_case{"sitting on a client", false, 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// Removing a vehicle lets its seat's occupant and its handle's holders go first.
TEST(VehicleOccupants, LeaveBeforeTheVehicleGoes)
{
    attachment_rig rig;
    c_scene_object_character& a = rig.add_character(rig.origin + vx_vec3d(0.0, 2.0, 0.0));
    c_scene_object_character& b = rig.add_character(rig.origin + vx_vec3d(2.0, 2.0, 0.0));
    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_body& body = vehicle.add_body(1);
    body.vehicle = &vehicle;
    body.physics_object = rig.body->physics_object;
    auto seat = vx_make_owned<c_scene_vehicle_component_seat>();
    seat->set_definition(&rig.seat_definition);
    seat->body = &body;
    auto handle = vx_make_owned<c_scene_vehicle_component_handle>();
    handle->body = &body;
    // The references are taken before the moves, since the two owning pointers give up their
    // objects there while the objects themselves are still needed below.
    c_scene_vehicle_component_seat& s = *seat;
    c_scene_vehicle_component_handle& h = *handle;
    body.components.push_back(std::move(seat));
    body.components.push_back(std::move(handle));
    ASSERT_TRUE(character_enter_seat(rig.scene, a, s));
    character_attach_handle_right(rig.scene, b, h);
    // a both sits and holds the handle, while b just holds it, so the release has to free one
    // character twice and empty a list of two holders.
    character_attach_handle_left(rig.scene, a, h);
    release_vehicle_occupants(rig.scene, vehicle);
    EXPECT_EQ(a.seat, nullptr);
    EXPECT_EQ(a.handle_left, nullptr);
    EXPECT_EQ(b.handle_right, nullptr);
    EXPECT_TRUE(h.holders.empty());
    EXPECT_EQ(s.occupant, nullptr);
    // The physics object is borrowed from the rig's body. vehicle is destroyed before the rig, so
    // the pointer is dropped first and the vehicle's teardown finds none to act on.
    body.physics_object = nullptr;
}

} // namespace
