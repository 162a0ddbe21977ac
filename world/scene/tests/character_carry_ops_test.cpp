// Carrying, throwing, grabbing and letting go on the real physics scene: characters with their
// bodies and a small ragdoll skeleton, a movable box, an animal's capsule, a creature with its
// bodies and a vehicle's bodies.

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/characters/tests/test_skeletons.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_detach_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using e_mode = e_character_attach_mode;

// A chain of ten shaped bones, so that bone 8 has a body.
std::vector<test_bone> chain_body()
{
    std::vector<test_bone> bones(10);
    // Bone 0 keeps its defaults and is the root. With 0.15 between neighbours, bone 8 lies 1.2 up
    // the chain and bone 9 at 1.35.
    for (std::size_t i = 1; i < bones.size(); ++i)
    {
        bones[i].parent = static_cast<std::int32_t>(i - 1);
        bones[i].offset = vx_vec3(0.0f, 0.15f, 0.0f);
    }
    return bones;
}

// The lines written to it.
class line_log final : public vx_log_output
{
public:
    // One entry for each call, so a test can count the messages; the text is copied and need not
    // outlive the call.
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

vx_mat4d placed_at(const vx_vec3d& position)
{
    vx_mat4d at;
    at.set_translation(position);
    return at;
}

// The three characters and the creature get their bodies in SetUp; the box and the animals have
// none until a test constructs or makes them. Operations queue physics work, so tests call
// execute_events before they count constraints. The members are public so that the lambdas of the
// table-driven detach test can reach them.
class CarryOps : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The roles are global and network_is_authority is read just below, so they are reset
        // before any body is created.
        network_roles_reset_for_tests();
        (void)scene.init_world();
        creature.create_body(scene, network_is_authority());
        for (auto* c : {&a, &b, &c})
        {
            c->owner_tag = {physics_owner_tag::kind_character, c->owner_record};
            // The skeleton is what gives a held character its ragdoll bones. A character without
            // one cannot be held, which the tests try with their bare characters.
            build_test_skeleton(c->part_meshes[c_scene_object_character::part_body].instance, chain_body());
            c->create_physics(scene, false);
        }
        scene.execute_events();
        // Taken once the queue has run, so the joints that the creature and the characters bring
        // are in the list and can be subtracted later.
        base_constraints = scene.registry().list<e_physics_list::fixed_constraints>().size();
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT may leave links standing, so both sides let go here
        // before any body is destroyed.
        creature_detach_all(scene, creature);
        for (auto* c : {&a, &b, &c})
            character_detach_all(scene, *c);
        creature.destroy_body(scene);
        for (auto* c : {&a, &b, &c})
            c->destroy_physics(scene);
        // Only some tests make the animals, and the detach test destroys its own again, so the
        // body may be null.
        if (animal.body != nullptr)
            scene.destroy_capsule(animal.body);
        animal.body = nullptr;
        if (second_animal.body != nullptr)
            scene.destroy_capsule(second_animal.body);
        second_animal.body = nullptr;
        // Runs also after tests that never constructed the box.
        box.destroy_physics(scene);
        scene.execute_events();
        network_roles_reset_for_tests();
    }

    // The carry and hold constraints: what the characters' own bodies have is not counted.
    [[nodiscard]] std::uint32_t fixed_constraints() const
    {
        // Unsigned, so it means something only while the bodies counted in SetUp still stand.
        return scene.registry().list<e_physics_list::fixed_constraints>().size() - base_constraints;
    }
    // The impulses queued for the object since the last execute.
    std::vector<vx_vec3> impulses_on(const vx_physics_scene_object* object) const
    {
        std::vector<vx_vec3> found;
        for (std::uint32_t i = 0; i < scene.events().size(); ++i)
        {
            // The queue holds events of several types; the cast gives null for those that are not
            // impulses.
            const auto* impulse =
                dynamic_cast<const vx_physics_scene::event_set_impulse*>(scene.events().at(i));
            if (impulse != nullptr && impulse->object == object)
                found.push_back(impulse->force);
        }
        return found;
    }
    void make_animal(c_scene_object_animal& which, const vx_vec3d& at)
    {
        // Overwrites body without destroying an earlier capsule, so call it only while body is
        // null. Only the capsule is placed at the position; the animal's own transform is not set
        // here.
        which.body = scene.create_capsule(at, 0.5f, 2.0f, 100.0f, 0, 0, false, false, 1);
        scene.execute_events();
    }

    // Declared first, so it is destroyed after the objects that have bodies in it.
    vx_physics_scene scene;
    std::uint32_t base_constraints = 0;
    // Tests read these ids back from the attach states: 2 for b, 4 for the box, 5 and 6 for the
    // animals, 7 for the creature. Records that a test declares itself use 8 and 9 to stay clear
    // of them.
    c_object_record record_a{1, vx_mat4d(), dynamic_object_type_character};
    c_object_record record_b{2, vx_mat4d(), dynamic_object_type_character};
    c_object_record record_c{3, vx_mat4d(), dynamic_object_type_character};
    c_object_record record_box{4, vx_mat4d(), dynamic_object_type_crate};
    c_object_record record_animal{5, vx_mat4d(), dynamic_object_type_animal};
    c_object_record record_animal_2{6, vx_mat4d(), dynamic_object_type_animal};
    c_scene_object_character a{&record_a, vx_vec3d(0.0, 5.0, 0.0), 0};
    c_scene_object_character b{&record_b, vx_vec3d(3.0, 5.0, 0.0), 0};
    c_scene_object_character c{&record_c, vx_vec3d(6.0, 5.0, 0.0), 0};
    // Has no record or body until a test calls construct, which the throw test does again for each
    // case.
    c_scene_object_movable box;
    c_scene_object_animal animal{&record_animal, vx_mat4d(), 0, 1.0f};
    c_scene_object_animal second_animal{&record_animal_2, vx_mat4d(), 0, 1.0f};
    c_object_record record_creature{7, vx_mat4d(), dynamic_object_type_creature};
    c_scene_object_creature creature{&record_creature, placed_at({1.0, 5.0, 2.0}), {}, 1.0f, 7};
    vehicle_body_list bodies;
    // Used by one case of the detach test, which builds the handle here and then passes it to a
    // body in the list above.
    std::unique_ptr<c_scene_vehicle_component_handle> handle;
};

// Follows one link through its life: taken, refused to others, dropped gently, then ended hard.
// Both characters, the record and the constraint count are checked, since the link is kept in all
// of them.
TEST_F(CarryOps, ACarriedCharacterHangsOnOneConstraintAndNoSecondCarrierTakesIt)
{
    character_carry_character(scene, &a, &b);
    scene.execute_events();
    EXPECT_EQ(a.attach_mode, e_mode::attach_carrying_character);
    EXPECT_EQ(b.attach_mode, e_mode::attach_carried);
    EXPECT_EQ(b.carrier, &a);
    // The record names the carried one by id, and 2 is b's.
    EXPECT_EQ(record_a.attach_state.carrying_object.scene_object_id, 2u);
    EXPECT_TRUE(record_a.attach_state.carrying_object.is_attached);
    EXPECT_EQ(b.position(), a.position());
    EXPECT_EQ(b.impact_damage_cooldown, 10);
    // Almost weightless, so the carried capsule hardly loads the constraint to its carrier.
    EXPECT_FLOAT_EQ(b.capsule_body->mass, 1e-8f);
    EXPECT_EQ(fixed_constraints(), 1u);

    // C cannot take B from A, nor can anyone take A, who carries.
    character_carry_character(scene, &c, &b);
    character_carry_character(scene, &c, &a);
    // Nobody can carry themselves; this call must also leave the link to b as it was.
    character_carry_character(scene, &a, &a);
    scene.execute_events();
    EXPECT_EQ(c.attach_mode, e_mode::attach_none);
    // A refused carry must not leave a trace in the record of the one who tried.
    EXPECT_FALSE(record_c.attach_state.carrying_object.is_attached);
    EXPECT_EQ(b.carrier, &a);
    EXPECT_EQ(fixed_constraints(), 1u);

    // A gentle release begins the drop and keeps the constraint; a second one while it runs does
    // nothing more.
    character_release_carried(scene, a, true);
    EXPECT_EQ(a.drop_pending, 1);
    const std::int32_t countdown = a.drop_countdown;
    // Lowered by hand so that a restart would show: if the second release began the drop again,
    // the countdown would be back at its first value instead of one below it.
    --a.drop_countdown;
    character_release_carried(scene, a, true);
    EXPECT_EQ(a.drop_countdown, countdown - 1);
    EXPECT_NE(a.carry_constraint, nullptr);
    // The record is freed as soon as the drop begins, although the constraint is still there.
    EXPECT_FALSE(record_a.attach_state.carrying_object.is_attached);

    // A hard release ends it at once, half a metre ahead.
    a.look_replicated.yaw = 0.0f;
    // The hard release also has to finish the gentle drop that is still pending. At yaw 0 ahead is
    // +z, so the half metre is read from z.
    character_release_carried(scene, a, false);
    scene.execute_events();
    EXPECT_EQ(fixed_constraints(), 0u);
    EXPECT_EQ(a.attach_mode, e_mode::attach_none);
    EXPECT_EQ(b.attach_mode, e_mode::attach_none);
    EXPECT_EQ(b.carrier, nullptr);
    EXPECT_NEAR(b.position().z - a.position().z, 0.5, 1e-6);
    EXPECT_EQ(a.drop_pending, 0);
}

// The expected push is charge times the smaller of 12 x mass and 250, with the charge capped at
// 125 and nothing at a charge of 10. The crate's mass goes with the cube of its scale: 40 x 0.5^3
// = 5 kg, so charge 11 gives 11 x 60 = 660. At scale 1, 12 x 40 = 480 is cut to 250, which gives
// 2750. At scale 2 with charge 400 both caps hold: 125 x 250 = 31250.
TEST_F(CarryOps, AThrowPushesByChargeAndMassWithinItsCaps)
{
    struct throw_case
    {
        const char* name;
        std::uint32_t charge;
        float scale;
        // The impulse along x for a grab point 1 m ahead of the thrower.
        float expected;
    };
    const throw_case cases[] = {
        {"at the threshold only put down", 10, 1.0f, 0.0f},
        // The crate is 40 kg at scale 1: 5 kg at scale 0.5.
        {"a light box: 12 per kilogram", 11, 0.5f, 11.0f * 12.0f * 5.0f},
        {"a heavy box: 250 at most", 11, 1.0f, 11.0f * 250.0f},
        {"the charge counts to 125", 400, 2.0f, 125.0f * 250.0f},
    };
    for (const throw_case& t : cases)
    {
        SCOPED_TRACE(t.name);
        // The box lies level with the thrower and 1 m along x, so the whole push is expected in x.
        box.construct(&record_box, 4, scene, vx_vec3d(1.0, 5.0, 0.0), 0, t.scale, 1);
        scene.execute_events();
        character_carry_object(scene, a, box);
        EXPECT_EQ(box.holder_character, &a);
        EXPECT_EQ(a.attach_mode, e_mode::attach_carrying_object);
        a.throw_charge = t.charge;
        // Any value but 0 would do; the release has to set it back to 0, also when the box is only
        // put down.
        record_box.time_alive = 99;
        character_release_carried(scene, a, false);
        // Read before execute_events, which would take the impulses out of the queue.
        const std::vector<vx_vec3> pushes = impulses_on(box.body);
        const std::vector<vx_vec3> recoil = impulses_on(a.capsule_body);
        // An exact comparison is enough: the 0.0f comes straight from the table and is not
        // computed.
        if (t.expected == 0.0f)
        {
            EXPECT_TRUE(pushes.empty());
            EXPECT_TRUE(recoil.empty());
        }
        else
        {
            ASSERT_EQ(pushes.size(), 1u);
            EXPECT_NEAR(pushes[0].x, t.expected, t.expected * 1e-5f);
            ASSERT_EQ(recoil.size(), 1u);
            // The thrower is pushed back with a quarter of the throw: 660 on the box gives -165 on
            // the capsule. The tolerance grows with the push, since a float's rounding does.
            EXPECT_NEAR(recoil[0].x, -0.25f * t.expected, t.expected * 1e-5f);
            EXPECT_EQ(recoil[0].y, 0.0f);
        }
        EXPECT_EQ(box.holder_character, nullptr);
        EXPECT_EQ(box.is_carried, 0);
        EXPECT_EQ(record_box.time_alive, 0);
        EXPECT_EQ(a.attach_mode, e_mode::attach_none);
        EXPECT_FALSE(record_a.attach_state.carrying_object.is_attached);
        // Lets this case's impulses and the release take effect before the box is constructed
        // again.
        scene.execute_events();
    }
}

// A hold is kept on the animal, on the character and in the character's record, so a change of
// holder has to update all three and still leave one constraint.
TEST_F(CarryOps, AnAnimalTakesACharacterFromAnotherAndNeedsItsBoneEight)
{
    make_animal(animal, {0.0, 5.0, 0.0});
    make_animal(second_animal, {5.0, 5.0, 0.0});
    animal_grab_character(scene, animal, b);
    scene.execute_events();
    EXPECT_EQ(b.attach_mode, e_mode::attach_held);
    EXPECT_EQ(animal.held_character, &b);
    EXPECT_EQ(b.holding_animal, &animal);
    EXPECT_EQ(record_b.attach_state.animal.scene_object_id, 5u);
    // Fatal, because a hold without a constraint would make the rest of the test pointless.
    ASSERT_NE(animal.hold_constraint, nullptr);
    EXPECT_EQ(fixed_constraints(), 1u);

    // b is still held by the first animal here. The first has to let go as part of this call,
    // otherwise two constraints would remain.
    animal_grab_character(scene, second_animal, b);
    scene.execute_events();
    EXPECT_EQ(animal.held_character, nullptr);
    EXPECT_EQ(animal.hold_constraint, nullptr);
    EXPECT_EQ(second_animal.held_character, &b);
    EXPECT_EQ(record_b.attach_state.animal.scene_object_id, 6u);
    EXPECT_EQ(fixed_constraints(), 1u);

    animal_release_character(scene, second_animal);
    scene.execute_events();
    EXPECT_EQ(b.attach_mode, e_mode::attach_none);
    EXPECT_EQ(b.holding_animal, nullptr);
    // The ragdoll that the hold needed is taken down again when the character is let go.
    EXPECT_TRUE(b.ragdoll_bones.empty());
    EXPECT_FALSE(record_b.attach_state.animal.is_attached);
    EXPECT_EQ(fixed_constraints(), 0u);

    // Too few bones: no constraint, let go at once.
    c_object_record bare_record{9, vx_mat4d(), dynamic_object_type_character};
    // No skeleton is built for this one, so it has no bone 8 to hold. The first animal is free to
    // try, since the second took b from it.
    c_scene_object_character bare(&bare_record, vx_vec3d(9.0, 5.0, 0.0), 1);
    bare.create_physics(scene, false);
    animal_grab_character(scene, animal, bare);
    scene.execute_events();
    EXPECT_EQ(bare.attach_mode, e_mode::attach_none);
    // Checked on the animal, the character and the record: a hold that fails halfway may leave
    // none of them set.
    EXPECT_EQ(animal.hold_constraint, nullptr);
    EXPECT_FALSE(bare_record.attach_state.animal.is_attached);
    // The fixture does not know this character, so the test removes its bodies before it goes out
    // of scope.
    bare.destroy_physics(scene);
}

// First a choice among several bodies, then a list with nothing to choose. The second grab starts
// while the first body is still held.
TEST_F(CarryOps, AnAnimalDragsTheHeaviestBodyAndNoneOfMassZero)
{
    make_animal(animal, {0.0, 5.0, 0.0});
    vehicle_body_list bodies;
    // The weightless body comes first and the two heaviest are equal, so the order of the list
    // matters: of the two bodies of 80, index 2 is expected, the first one met.
    for (const float mass : {0.0f, 50.0f, 80.0f, 80.0f})
    {
        // The size before push_back serves as id and spacing: ids 0 to 3 at x 10, 13, 16 and 19,
        // so the boxes stand apart.
        auto body = vx_make_owned<c_scene_vehicle_body>(static_cast<std::int32_t>(bodies.size()));
        body->physics_object = scene.create_box(vx_vec3d(10.0 + bodies.size() * 3.0, 5.0, 0.0),
                                                vx_vec3(0.5f, 0.5f, 0.5f), mass, 0, 0, false, false);
        bodies.push_back(std::move(body));
    }
    scene.execute_events();
    animal_grab_vehicle(scene, animal, &bodies);
    EXPECT_EQ(animal.held_vehicle, bodies.at(2).get());
    EXPECT_NE(animal.hold_constraint, nullptr);

    vehicle_body_list weightless;
    auto body = vx_make_owned<c_scene_vehicle_body>(0);
    body->physics_object =
        scene.create_box(vx_vec3d(20.0, 5.0, 0.0), vx_vec3(0.5f, 0.5f, 0.5f), 0.0f, 0, 0, false, false);
    weightless.push_back(std::move(body));
    scene.execute_events();
    // The earlier hold has to end even though nothing in the new list can be taken, so no
    // constraint is left.
    animal_grab_vehicle(scene, animal, &weightless);
    scene.execute_events();
    EXPECT_EQ(animal.held_vehicle, nullptr);
    EXPECT_EQ(animal.hold_constraint, nullptr);
    EXPECT_EQ(fixed_constraints(), 0u);
    // The test created these boxes itself and destroys them once nothing is joined to them. The
    // lists are local, so TearDown cannot do it.
    for (vehicle_body_list* list : {&bodies, &weightless})
    {
        for (const vx_owned_ptr<c_scene_vehicle_body>& each : *list)
            scene.destroy_box(static_cast<vx_physics_scene_object_box*>(each->physics_object));
    }
    scene.execute_events();
}

// ---- creatures carried, and what creatures hold

TEST_F(CarryOps, ACarriedCreatureHangsFromItsCarrierAndASecondCarrierFreesItFirst)
{
    // A creature can change hands, unlike a carried character, whom a second carrier cannot take.
    character_carry_creature(scene, a, creature);
    scene.execute_events();
    EXPECT_EQ(a.attach_mode, e_mode::attach_carrying_creature);
    EXPECT_EQ(a.carried_object, &creature);
    EXPECT_EQ(creature.carrier, &a);
    EXPECT_EQ(creature.physics_mode, c_scene_object_creature::physics_mode_passive);
    EXPECT_EQ(creature.damage_cooldown, 10);
    // The creature is moved to its carrier at once, without waiting for a physics tick.
    EXPECT_EQ(creature.transform.translation(), a.get_position());
    EXPECT_EQ(record_a.attach_state.carrying_object.scene_object_id, 7u);
    EXPECT_TRUE(record_a.attach_state.carrying_object.is_attached);
    EXPECT_EQ(fixed_constraints(), 1u);

    // B takes it: A lets go first, and one constraint is left.
    character_carry_creature(scene, b, creature);
    scene.execute_events();
    // The first carrier is freed completely: mode, pointer, constraint and record. Anything left
    // over would make it count as still carrying.
    EXPECT_EQ(a.attach_mode, e_mode::attach_none);
    EXPECT_EQ(a.carried_object, nullptr);
    EXPECT_EQ(a.carry_constraint, nullptr);
    EXPECT_FALSE(record_a.attach_state.carrying_object.is_attached);
    EXPECT_EQ(creature.carrier, &b);
    EXPECT_EQ(fixed_constraints(), 1u);

    // A character that carries something takes no creature.
    box.construct(&record_box, 4, scene, vx_vec3d(1.0, 5.0, 0.0), 0, 0.5f, 1);
    // C has its hands full before it reaches for the creature, so the refusal comes from C's own
    // state and not from B's hold.
    character_carry_object(scene, c, box);
    character_carry_creature(scene, c, creature);
    EXPECT_EQ(creature.carrier, &b);
    EXPECT_EQ(c.carried_object, &box);

    // Put down half a metre ahead of B, active again.
    b.look_replicated.yaw = 0.0f;
    character_release_carried(scene, b, false);
    scene.execute_events();
    EXPECT_EQ(creature.carrier, nullptr);
    EXPECT_EQ(b.attach_mode, e_mode::attach_none);
    // Mode 0 is the active state the creature returns to; while carried it was passive.
    EXPECT_EQ(creature.physics_mode, 0);
    EXPECT_NEAR(creature.transform.translation().z - b.get_position().z, 0.5, 1e-6);
    EXPECT_FALSE(record_b.attach_state.carrying_object.is_attached);
    EXPECT_EQ(fixed_constraints(), 0u);
}

// The mouth is the jaw bone's place plus the kind's model offset times the size, then 0.025 of the
// size back along the bone's second axis and 0.1 back along its third. At size 1 with an unturned
// bone that is 0.025 off y and 0.1 off z. After a quarter turn about x the two steps change
// places: the small one runs along z and the large one along y.
TEST_F(CarryOps, ACreaturesMouthSitsOnItsJawBoneBySizeAndKindOffset)
{
    struct mouth_case
    {
        const char* name;
        std::int32_t kind;
        float scale;
        // The jaw bone: a quarter turn about x (when turned) at a place.
        bool turned;
        vx_vec3d bone_origin;
    };
    const mouth_case cases[] = {
        {"an unposed creature of scale 1", 0, 1.0f, false, {}},
        {"a larger one of another kind", 20, 2.5f, false, {}},
        {"a turned jaw bone away from the origin", 3, 1.5f, true, {0.2, 0.4, 0.6}},
    };
    for (const mouth_case& m : cases)
    {
        SCOPED_TRACE(m.name);
        // No record and no body: the frame is worked out from the jaw matrix, the size and the
        // definition.
        c_scene_object_creature posed(
            nullptr, vx_mat4d(), static_cast<c_scene_object_creature::e_creature_type>(m.kind), m.scale, 1);
        // The second and third axes of an unturned bone, replaced below when the case turns it.
        vx_vec3d second{0.0, 1.0, 0.0};
        vx_vec3d third{0.0, 0.0, 1.0};
        if (m.turned)
        {
            posed.jaw_matrix.set_rotation_x(1.5707963267948966f);
            // Read back from the matrix instead of written as whole numbers, so the float rounding
            // of the turn is part of the expectation.
            second = vx_vec3d_from_vec3(posed.jaw_matrix.column3(1));
            third = vx_vec3d_from_vec3(posed.jaw_matrix.column3(2));
        }
        posed.jaw_matrix.set_translation(vx_vec3_from_vec3d(m.bone_origin));
        const double s = posed.size;
        const vx_vec3& offset = posed.definition->model_offset;
        // The model offset is scaled but not turned with the bone; only the two small steps follow
        // the bone's axes.
        const vx_vec3d expected = vx_vec3d_from_vec3(posed.jaw_matrix.translation()) +
                                  vx_vec3d(offset.x, offset.y, offset.z) * s - second * (0.025 * s) -
                                  third * (0.1 * s);
        const vx_mat4d frame = creature_mouth_frame(posed);
        EXPECT_NEAR(frame.translation().x, expected.x, 1e-6);
        EXPECT_NEAR(frame.translation().y, expected.y, 1e-6);
        EXPECT_NEAR(frame.translation().z, expected.z, 1e-6);
        for (int column = 0; column < 3; ++column)
        {
            const vx_vec3d got = frame.column3(column);
            const vx_vec3d want = vx_vec3d_from_vec3(posed.jaw_matrix.column3(column));
            // Much tighter than for the place: the axes have to be the bone's own floats widened
            // to double, without any arithmetic that could round them.
            EXPECT_NEAR(got.x, want.x, 1e-12);
            EXPECT_NEAR(got.y, want.y, 1e-12);
            EXPECT_NEAR(got.z, want.z, 1e-12);
        }
    }
}

TEST_F(CarryOps, ACreatureCarriesAnObjectInItsMouthAndLetsNobodyElseHaveIt)
{
    // The box starts about 3.6 away from the creature at (1, 5, 2), so finding it at the mouth
    // shows that the pick-up moved it.
    box.construct(&record_box, 4, scene, vx_vec3d(4.0, 5.0, 4.0), 0, 0.5f, 1);
    scene.execute_events();
    creature_pick_up_object(scene, creature, box);
    scene.execute_events();
    EXPECT_EQ(creature.dragged_object, &box);
    EXPECT_EQ(box.holder_creature, &creature);
    EXPECT_EQ(box.is_carried, 1);
    EXPECT_EQ(creature.damage_cooldown, 10);
    EXPECT_EQ(record_creature.attach_state.carrying_object.scene_object_id, 4u);
    // The mouth frame is in the creature's space; its transform takes the point into the world,
    // where the body's place is given.
    const vx_vec3d mouth =
        vx_mat4d::transformed_point(creature.transform, creature_mouth_frame(creature).translation());
    EXPECT_NEAR(box.body->get_transform().translation().x, mouth.x, 1e-5);
    EXPECT_NEAR(box.body->get_transform().translation().y, mouth.y, 1e-5);
    EXPECT_NEAR(box.body->get_transform().translation().z, mouth.z, 1e-5);
    EXPECT_EQ(fixed_constraints(), 1u);

    // No character takes it from the creature.
    character_carry_object(scene, a, box);
    // Refused because a creature holds the box. Neither side can take from the other, as the end
    // of this test shows the other way round.
    EXPECT_EQ(a.carried_object, nullptr);
    EXPECT_EQ(box.holder_creature, &creature);

    creature_drop_object(scene, creature);
    scene.execute_events();
    EXPECT_EQ(creature.dragged_object, nullptr);
    // Pointer, joint, holder, flag and record are all checked, because the drop has to undo what
    // the pick-up set.
    EXPECT_EQ(creature.drag_joint, nullptr);
    EXPECT_EQ(box.holder_creature, nullptr);
    EXPECT_EQ(box.is_carried, 0);
    EXPECT_FALSE(record_creature.attach_state.carrying_object.is_attached);
    EXPECT_EQ(fixed_constraints(), 0u);

    // A box in a character's hands is not taken by the creature.
    character_carry_object(scene, a, box);
    // The creature's mouth is empty by now, so the refusal can only come from the character's hold
    // on the box. A is left holding it for TearDown to free.
    creature_pick_up_object(scene, creature, box);
    EXPECT_EQ(creature.dragged_object, nullptr);
    EXPECT_EQ(box.holder_character, &a);
    EXPECT_FALSE(record_creature.attach_state.carrying_object.is_attached);
}

// The cases vary three things: which end of the chain is nearest, whether this side has the
// authority, and whether the character lives. The first decides the bone, the second what happens
// to the creature's target, the third whether the ragdoll ends on release.
TEST_F(CarryOps, ACreatureHoldsACharacterByTheBoneNearestItsMouth)
{
    struct hold_case
    {
        const char* name;
        bool authority;
        float health;
        // The creature well above the character (its highest bone is nearest), else well below.
        bool above;
    };
    const hold_case cases[] = {
        {"on the authority from above", true, 100.0f, true},
        {"on a client from below", false, 100.0f, false},
        {"a dead character stays limp", true, 0.0f, true},
    };
    for (const hold_case& h : cases)
    {
        SCOPED_TRACE(h.name);
        // Each case sets its own roles on top of a reset; TearDown resets those of the last one.
        network_roles_reset_for_tests();
        (void)set_network_roles(h.authority, h.authority);
        record_b.pseudo_health = h.health;
        // Six up or down is far more than the chain's 1.35, so the nearest bone is surely the
        // highest or the lowest one.
        creature.set_position(scene, b.get_position() + vx_vec3d(0.0, h.above ? 6.0 : -6.0, 0.0));
        // Set again for every case, since the authority's release changes it to -1.
        creature.target_id = 3;
        scene.execute_events();

        creature_grab_character(scene, creature, b);
        scene.execute_events();
        EXPECT_EQ(b.attach_mode, e_mode::attach_held);
        EXPECT_EQ(b.holding_creature, &creature);
        // The creature's own id, the 7 it was built with, which here equals its record's.
        EXPECT_EQ(b.logic_state.held_by_creature_id, 7u);
        EXPECT_EQ(creature.dragged_object, &b);
        EXPECT_EQ(record_b.attach_state.animal.scene_object_id, 7u);
        EXPECT_EQ(fixed_constraints(), 1u);
        // Fatal, because the search below starts from bone 0.
        ASSERT_FALSE(b.ragdoll_bones.empty());
        // The expected bone is searched among the ragdoll's bodies as they stand, not given as a
        // fixed number. The strict comparison keeps the lower index when two are level.
        std::int32_t extreme = 0;
        for (std::uint32_t i = 1; i < b.ragdoll_bones.size(); ++i)
        {
            const double y = b.ragdoll_bones.at(i).body->get_transform().translation().y;
            const double best =
                b.ragdoll_bones.at(static_cast<std::uint32_t>(extreme)).body->get_transform().translation().y;
            if (h.above ? y > best : y < best)
                extreme = static_cast<std::int32_t>(i);
        }
        EXPECT_EQ(b.held_bone_index, extreme);

        creature_release_held(scene, creature);
        scene.execute_events();
        EXPECT_EQ(b.attach_mode, e_mode::attach_none);
        EXPECT_EQ(b.holding_creature, nullptr);
        EXPECT_EQ(creature.dragged_object, nullptr);
        EXPECT_EQ(creature.drag_joint, nullptr);
        EXPECT_FALSE(record_b.attach_state.animal.is_attached);
        // A living character gets up when it is let go; at health 0 the ragdoll stays.
        EXPECT_EQ(b.ragdoll_started, h.health > 0.0f ? 0 : 1);
        // The target is cleared to -1 only with authority; a client keeps the 3 it had.
        EXPECT_EQ(creature.target_id, h.authority ? -1 : 3);
        EXPECT_EQ(fixed_constraints(), 0u);
        // Ends the limpness that a dead character keeps, so that no case passes its ragdoll on.
        character_set_limp(scene, b, false);
        scene.execute_events();
    }
}

TEST_F(CarryOps, ASecondCreatureTakesTheCharacterAndABonelessOneIsLetGo)
{
    c_object_record other_record{8, vx_mat4d(), dynamic_object_type_creature};
    c_scene_object_creature other(&other_record, placed_at({2.0, 5.0, -2.0}), {}, 1.0f, 8);
    // Built and destroyed by the test itself, as TearDown knows only the fixture's creature.
    other.create_body(scene, network_is_authority());
    c_object_record bare_record{9, vx_mat4d(), dynamic_object_type_character};
    c_scene_object_character bare(&bare_record, vx_vec3d(9.0, 5.0, 0.0), 1);
    bare.create_physics(scene, false);
    box.construct(&record_box, 4, scene, vx_vec3d(4.0, 5.0, 4.0), 0, 0.5f, 1);
    scene.execute_events();
    // The second creature's and the bare character's own joints.
    const std::uint32_t loose = fixed_constraints();

    // The first link: the fixture's creature holds b until the other one reaches for him.
    creature_grab_character(scene, creature, b);
    // The second creature lets go of its box for the character.
    creature_pick_up_object(scene, other, box);
    // One call has to end two links, the first creature's hold on b and this creature's hold on
    // the box, and make one, so a single constraint is left beyond the loose ones.
    creature_grab_character(scene, other, b);
    scene.execute_events();
    EXPECT_EQ(creature.dragged_object, nullptr);
    EXPECT_EQ(creature.drag_joint, nullptr);
    EXPECT_EQ(other.dragged_object, &b);
    EXPECT_EQ(box.holder_creature, nullptr);
    EXPECT_EQ(b.holding_creature, &other);
    EXPECT_EQ(record_b.attach_state.animal.scene_object_id, 8u);
    EXPECT_EQ(fixed_constraints(), loose + 1);

    line_log log;
    // The creature is free again, as b was taken from it. The grab fails for want of bones, says
    // so in one line of the log and leaves nothing attached.
    creature_grab_character(scene, creature, bare, &log);
    scene.execute_events();
    EXPECT_EQ(bare.attach_mode, e_mode::attach_none);
    EXPECT_EQ(bare.holding_creature, nullptr);
    EXPECT_EQ(creature.drag_joint, nullptr);
    EXPECT_FALSE(bare_record.attach_state.animal.is_attached);
    EXPECT_EQ(log.lines.size(), 1u);
    // The one constraint left is the other creature's hold on b, which the failed grab must not
    // disturb.
    EXPECT_EQ(fixed_constraints(), loose + 1);

    creature_detach_all(scene, other);
    scene.execute_events();
    EXPECT_EQ(b.attach_mode, e_mode::attach_none);
    EXPECT_EQ(fixed_constraints(), loose);
    // The hold is gone by now, so these bodies can be destroyed; the queue is run before the local
    // objects go out of scope.
    other.destroy_body(scene);
    bare.destroy_physics(scene);
    scene.execute_events();
}

// ---- letting go before things go

TEST_F(CarryOps, DetachingFreesEveryLinkAndEveryRecordMember)
{
    // One case in three steps, with the queue run after the first and the second. The functions
    // get the fixture as an argument, so the table's lambdas need no captures.
    struct detach_case
    {
        const char* name;
        std::function<void(CarryOps&)> arrange;
        std::function<void(CarryOps&)> act;
        std::function<void(CarryOps&)> check;
    };
    const detach_case cases[] = {
        {"a carrier puts down what it carries",
         [](CarryOps& f)
         {
             f.make_animal(f.animal, {0.0, 5.0, 0.0});
             character_carry_character(f.scene, &f.a, &f.b);
         },
         [](CarryOps& f) { character_detach_all(f.scene, f.a); },
         [](CarryOps& f)
         {
             EXPECT_EQ(f.a.attach_mode, e_mode::attach_none);
             EXPECT_EQ(f.b.attach_mode, e_mode::attach_none);
             EXPECT_EQ(f.b.carrier, nullptr);
             EXPECT_FALSE(f.record_a.attach_state.carrying_object.is_attached);
         }},
        {"a carried character is put down by its carrier",
         [](CarryOps& f) { character_carry_character(f.scene, &f.a, &f.b); },
         [](CarryOps& f) { character_detach_all(f.scene, f.b); },
         [](CarryOps& f)
         {
             // The call was made on the one being carried, yet the carrier and the carrier's
             // record have to be freed too.
             EXPECT_EQ(f.a.attach_mode, e_mode::attach_none);
             EXPECT_EQ(f.a.carried_object, nullptr);
             EXPECT_EQ(f.b.carrier, nullptr);
             EXPECT_FALSE(f.record_a.attach_state.carrying_object.is_attached);
         }},
        {"a held character is let go by the animal",
         [](CarryOps& f)
         {
             f.make_animal(f.animal, {0.0, 5.0, 0.0});
             animal_grab_character(f.scene, f.animal, f.c);
         },
         [](CarryOps& f) { character_detach_all(f.scene, f.c); },
         [](CarryOps& f)
         {
             EXPECT_EQ(f.c.attach_mode, e_mode::attach_none);
             // The animal's side is freed from the character's end, without a call on the animal.
             EXPECT_EQ(f.animal.held_character, nullptr);
             EXPECT_FALSE(f.record_c.attach_state.animal.is_attached);
         }},
        {"a handle held by both hands of one character is freed from both",
         [](CarryOps& f)
         {
             // The grip is set up by hand, without the grab operation, so that one holder can
             // stand in the list twice.
             f.handle = std::make_unique<c_scene_vehicle_component_handle>();
             f.a.handle_left = f.handle.get();
             f.a.handle_right = f.handle.get();
             f.a.handle_left_flag = f.a.handle_right_flag = 1;
             f.record_a.attach_state.vehicle_handle_left.is_attached = true;
             f.record_a.attach_state.vehicle_handle_right.is_attached = true;
             // A is entered once for each hand, and b without a handle pointer of its own. The
             // list has to end up empty with a double entry and a one-sided one in it.
             f.handle->holders.push_back(&f.a);
             f.handle->holders.push_back(&f.a);
             f.handle->holders.push_back(&f.b);
             auto body = vx_make_owned<c_scene_vehicle_body>(0);
             // The body owns the handle from here and f.handle is null, which is why the check
             // below finds the handle through the body.
             body->components.push_back(vx_owned_ptr<c_scene_vehicle_component_base>(f.handle.release()));
             f.bodies.push_back(std::move(body));
         },
         [](CarryOps& f) { vehicle_eject_characters(f.scene, &f.bodies); },
         [](CarryOps& f)
         {
             EXPECT_EQ(f.a.handle_left, nullptr);
             EXPECT_EQ(f.a.handle_right, nullptr);
             EXPECT_EQ(f.a.handle_left_flag, 0);
             EXPECT_EQ(f.a.handle_right_flag, 0);
             EXPECT_FALSE(f.record_a.attach_state.vehicle_handle_left.is_attached);
             EXPECT_FALSE(f.record_a.attach_state.vehicle_handle_right.is_attached);
             const auto* handle =
                 static_cast<const c_scene_vehicle_component_handle*>(f.bodies.at(0)->components.at(0).get());
             EXPECT_TRUE(handle->holders.empty());
         }},
    };
    for (const detach_case& d : cases)
    {
        SCOPED_TRACE(d.name);
        d.arrange(*this);
        scene.execute_events();
        d.act(*this);
        scene.execute_events();
        d.check(*this);
        // Holds for every case, whichever side let go.
        EXPECT_EQ(fixed_constraints(), 0u);
        // Only after the check, which still reads the handle inside the body. By then the
        // characters no longer point at that handle.
        bodies.destroy();
        // Clears what a failed case may have left, so that the next one starts with free
        // characters.
        for (auto* ch : {&a, &b, &c})
            character_detach_all(scene, *ch);
        if (animal.body != nullptr)
            scene.destroy_capsule(animal.body);
        // make_animal in a later case needs a null body to start from.
        animal.body = nullptr;
        scene.execute_events();
    }
}

// A bomb's link is kept by the box, by the body's list of movables and by the keys in the record,
// and letting go has to clear all three.
TEST_F(CarryOps, ABombSticksToABodyAndComesLooseWithItsKeysReset)
{
    vehicle_body_list bodies_of_vehicle;
    // The id 7 differs from the list index 0, so a lookup by index would not find this body.
    auto body = vx_make_owned<c_scene_vehicle_body>(7);
    body->physics_object =
        scene.create_box(vx_vec3d(0.0, 20.0, 0.0), vx_vec3(1.0f, 1.0f, 1.0f), 500.0f, 0, 0, false, false);
    bodies_of_vehicle.push_back(std::move(body));
    // Given values that differ from the cleared ones, so that the reset further down can be seen.
    record_box.bomb_vehicle_id = 3;
    record_box.bomb_body_id = 7;
    record_box.bomb_unique_id = 12;
    record_box.bomb_component = true;
    record_box.bomb_component_voxel = {1, 2, 3};
    box.construct(&record_box, 4, scene, vx_vec3d(0.0, 21.2, 0.0), movable_object_type_c4, 1.0f, 1);
    scene.execute_events();

    // No body in the list has the id 99, so the box stays loose.
    movable_attach_to_vehicle_body(scene, box, &bodies_of_vehicle, 99, false, {});
    EXPECT_EQ(box.attach_constraint, nullptr);
    movable_attach_to_vehicle_body(scene, box, &bodies_of_vehicle, 7, false, {});
    scene.execute_events();
    ASSERT_NE(box.attach_constraint, nullptr);
    EXPECT_EQ(box.attached_body_id, 7);
    EXPECT_EQ(bodies_of_vehicle.at(0)->attached_movables.size(), 1u);
    EXPECT_EQ(fixed_constraints(), 1u);
    // Never a second time, never to its own record.
    movable_attach_to_vehicle_body(scene, box, &bodies_of_vehicle, 7, false, {});
    movable_attach_to_object(scene, box, record_box);
    // Still one entry: the repeated call added none, and the attempt on its own record changed
    // nothing either.
    EXPECT_EQ(bodies_of_vehicle.at(0)->attached_movables.size(), 1u);

    // Frees more than characters: the movables stuck to the bodies are let go as well, and the
    // bomb keys in their records are reset.
    vehicle_eject_characters(scene, &bodies_of_vehicle);
    scene.execute_events();
    EXPECT_EQ(box.attach_constraint, nullptr);
    EXPECT_EQ(box.attached_vehicle, nullptr);
    EXPECT_EQ(box.attached_body_id, -1);
    EXPECT_TRUE(bodies_of_vehicle.at(0)->attached_movables.empty());
    // Cleared ids are -1 and not 0, which would be a valid body id.
    EXPECT_EQ(fixed_constraints(), 0u);
    EXPECT_EQ(record_box.bomb_vehicle_id, -1);
    EXPECT_EQ(record_box.bomb_body_id, -1);
    EXPECT_EQ(record_box.bomb_unique_id, -1);
    EXPECT_FALSE(record_box.bomb_component);
    EXPECT_EQ(record_box.bomb_component_voxel, vx_vec3i());
    EXPECT_EQ(box.body->collision_flags, 0);

    // A list that names a movable stuck elsewhere still ends, and empty.
    c_scene_object_movable stray;
    // Neither movable is attached to this body now, so letting one go would not take it off the
    // list. A loop that waits for that to shorten the list would not end.
    bodies_of_vehicle.at(0)->attached_movables.push_back(&stray);
    bodies_of_vehicle.at(0)->attached_movables.push_back(&box);
    vehicle_eject_characters(scene, &bodies_of_vehicle);
    EXPECT_TRUE(bodies_of_vehicle.at(0)->attached_movables.empty());
    // Made by the test, so destroyed by it, after the last movable has left the list.
    scene.destroy_box(static_cast<vx_physics_scene_object_box*>(bodies_of_vehicle.at(0)->physics_object));
    scene.execute_events();
}

// Gives back a live character's bodies, as the scene's maker does.
class character_releaser final : public live_object_maker
{
public:
    // Never makes anything: the test builds the character and gives it to the record itself.
    vx_owned_ptr<c_scene_object> make(c_object_record&) override { return {}; }
    void release(c_object_record& record, vx_physics_scene* physics) override
    {
        // The record must still hold its live object here. Without a scene there is nothing to
        // give the bodies back to, so that case does nothing.
        c_scene_object_character* character = record.live_object->as_character();
        if (character != nullptr && physics != nullptr)
            character->destroy_physics(*physics);
    }
};

// An unload has two sides to settle: the live handle must forget the character that goes, while
// the record keeps the grip.
TEST_F(CarryOps, AnUnloadWithoutForceLeavesAnOtherCharactersAttachmentsInItsRecord)
{
    c_object_registry registry;
    character_releaser releaser;
    // Set before the unload, so that the character's bodies can be given back through it.
    registry.live_objects = &releaser;
    c_object_record& npc = registry.create_character_record(vx_mat4d(), {}, 1, 0, 0);
    auto live = vx_make_owned<c_scene_object_character>(&npc, vx_vec3d(0.0, 5.0, 0.0), 1);
    c_scene_object_character* character = live.get();
    character->create_physics(scene, false);
    // Owned by the test and not by a vehicle body, so its list of holders can still be read after
    // the character is gone.
    auto handle = std::make_unique<c_scene_vehicle_component_handle>();
    character->handle_left = handle.get();
    handle->holders.push_back(character);
    // Written by hand to match the live grip above; the check at the end reads its is_attached.
    npc.attach_state.vehicle_handle_left = {4, 0, {1, 1, 1}, true};
    // The record owns the character from here on, so the plain pointer must not be used after the
    // unload below.
    npc.live_object = std::move(live);
    // The last argument is the force of the test's name: false leaves the attachments in the
    // record.
    registry.detach_live_object(npc, &scene, false);
    scene.execute_events();
    EXPECT_FALSE(npc.live_object);
    // The record keeps it; the handle forgot the character that went.
    EXPECT_TRUE(npc.attach_state.vehicle_handle_left.is_attached);
    EXPECT_TRUE(handle->holders.empty());
}

} // namespace
