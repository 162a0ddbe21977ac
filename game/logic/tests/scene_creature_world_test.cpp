// A creature over the real world container: the pick-up event sets the creature record's carrying
// state, the creature step's attachment sync follows it with the carry operations (the object
// hangs in the mouth by one fixed joint, nobody else takes it), and a creature that dies lets go
// of what it holds. The world layers' radiation reaches creatures, characters and the Geiger
// counter alike; a burning vehicle body hurts a creature beside it on its scan ticks.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/logic/character_vital_reports.h"
#include "game/logic/scene_handheld_world.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/tests/vehicle_fixtures.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

namespace
{

// Runs creatures in a real scene with physics and checks what they carry and what harms them. The
// fixture builds one dog and two movable objects, each a record that owns its live object, and
// drives them through the logic layer. A pick-up event changes only the dog's record; the
// following creature step brings the live link and the physics joint into line, and the queued
// physics commands run after that. The later tests reuse the fixture for radiation, a burning
// vehicle and a burning tree. Network roles are global, so they are set before the scene is filled
// and reset at the end.
constexpr std::int32_t creature_kind_dog = 28;

// The creature step needs somewhere to send health and death reports; this one drops them, as the
// tests read the record directly.
class no_reports final : public character_vital_reports
{
public:
    void report_health(const c_object_record&, const character_health_fields&) override {}
    void report_dead(const c_object_record&) override {}
};

vx_mat4d creature_placed_at(const vx_vec3d& position)
{
    vx_mat4d at;
    at.set_translation(position);
    return at;
}

class SceneCreatureCarry : public ::testing::Test
{
protected:
    SceneCreatureCarry()
    {
        network_roles_reset_for_tests();
        // Comes before any body is created, because create_body is passed network_is_authority().
        set_network_roles(true, true);
        scene.physics.init_world();
        session.add(0, true);
        // One step covers a sixtieth of a second; the radiation test divides its expected dose by
        // the same 60.
        logic.session_state().character_dt = 1.0f / 60.0f;

        dog_record = scene.objects.create_creature_record(creature_placed_at({0.0, 5.0, 0.0}),
                                                          creature_kind_dog, 1.0f);
        auto live = vx_make_owned<c_scene_object_creature>(
            dog_record, creature_placed_at({0.0, 5.0, 0.0}),
            static_cast<c_scene_object_creature::e_creature_type>(creature_kind_dog), 1.0f, dog_record->id);
        // The plain pointer is taken before ownership moves into the record, which keeps the
        // creature alive from then on.
        dog = live.get();
        dog_record->live_object = std::move(live);
        dog->create_body(scene.physics, network_is_authority());
        scene.objects.add_live(*dog_record);
        dog_record->pseudo_previous_health = dog_record->pseudo_health;

        // Loops over the addresses of the two member pointers, so the body can both fill them and
        // tell them apart.
        for (c_object_record** record : {&stick_record, &other_record})
        {
            // The stick lies half a metre from the dog, the other object 6 m away.
            const double x = record == &stick_record ? 0.5 : 6.0;
            *record = &scene.objects.create_object_record(creature_placed_at({x, 5.0, 0.0}),
                                                          static_cast<e_dynamic_object_type>(67));
            auto movable = vx_make_owned<c_scene_object_movable>();
            movable->construct(*record, (*record)->id, scene.physics, vx_vec3d(x, 5.0, 0.0), 0, 0.3f, 1);
            (*record)->live_object = std::move(movable);
            scene.objects.add_live(**record);
        }
        // Runs the physics commands queued so far, so that the joint count taken next is a settled
        // baseline.
        scene.physics.execute_events();
        base_constraints = fixed_constraints();
    }
    ~SceneCreatureCarry() override
    {
        // The dog lets go first, while both bodies that the joint connects still exist. The bodies
        // are destroyed after that, and the last execute_events carries out what was queued.
        creature_detach_all_for_test();
        dog->destroy_body(scene.physics);
        stick().destroy_physics(scene.physics);
        other().destroy_physics(scene.physics);
        scene.physics.execute_events();
        network_roles_reset_for_tests();
    }

    void creature_detach_all_for_test()
    {
        // A test may end with the dog holding something or with empty jaws, so the release is
        // conditional.
        if (dog->dragged_object != nullptr)
            creature_release_held(scene.physics, *dog);
        scene.physics.execute_events();
    }

    c_scene_object_movable& stick() { return *stick_record->live_object->as_movable(); }
    c_scene_object_movable& other() { return *other_record->live_object->as_movable(); }

    [[nodiscard]] std::uint32_t fixed_constraints()
    {
        // Counts the fixed joints of the whole scene; the tests compare it with base_constraints,
        // not with zero.
        return scene.physics.registry().list<e_physics_list::fixed_constraints>().size();
    }

    // One creature step for every live creature, with the physics commands run after it.
    void step()
    {
        logic.creatures().tick_creatures(session, reports);
        scene.physics.execute_events();
    }

    // One step from 40 health, on the dog's scan tick or the one after; the dog is hurt or not.
    void step_and_expect_hurt(bool scan, bool hurt)
    {
        dog_record->pseudo_health = 40.0f;
        dog_record->pseudo_previous_health = 40.0f;
        // The scan tick of a creature depends on its id: it scans when the clock equals the id and
        // not one tick later. Spreading by id means two creatures need not scan together.
        scene.clock.total_ticks = static_cast<std::int32_t>(dog->object_id) + (scan ? 0 : 1);
        step();
        if (hurt)
        {
            // The loss has to exceed 0.05, so a tiny drift in health does not pass for a burn.
            EXPECT_LT(dog_record->pseudo_health, 40.0f - 0.05f);
        }
        else
        {
            EXPECT_FLOAT_EQ(dog_record->pseudo_health, 40.0f);
        }
    }

    // Declaration order matters here: the world refers to the scene and the logic to the world, so
    // they are built in that order and destroyed in reverse.
    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    c_game_logic logic{world, {true, true}};
    no_reports reports;
    c_object_record* dog_record = nullptr;
    c_scene_object_creature* dog = nullptr;
    c_object_record* stick_record = nullptr;
    c_object_record* other_record = nullptr;
    std::uint32_t base_constraints = 0;
};

TEST_F(SceneCreatureCarry, APickUpEventPutsTheObjectInTheMouthAndADropEventLetsItGo)
{
    logic.character_events().apply_pickup_movable_object(dog->object_id, stick_record->id, true);
    // The record already names the object before any step has run; the live side follows in the
    // step below.
    EXPECT_EQ(dog_record->attach_state.carrying_object.scene_object_id, stick_record->id);
    step();
    ASSERT_EQ(dog->dragged_object, &stick());
    // The link runs both ways, from creature to object and back, and both ends have to agree.
    EXPECT_EQ(stick().holder_creature, dog);
    EXPECT_EQ(stick().is_carried, 1);
    EXPECT_EQ(fixed_constraints(), base_constraints + 1);
    // Takes the mouth's offset from the dog's own space into world space, to compare it with where
    // the held body ended up.
    const vx_vec3d mouth =
        vx_mat4d::transformed_point(dog->transform, creature_mouth_frame(*dog).translation());
    const vx_vec3d held = stick().body->get_transform().translation();
    EXPECT_NEAR((held - mouth).length(), 0.0, 1e-5);

    // Held steps keep the one joint.
    step();
    step();
    EXPECT_EQ(fixed_constraints(), base_constraints + 1);

    // A drop event clears the record; the next step puts the object down.
    logic.character_events().apply_pickup_movable_object(dog->object_id, stick_record->id, false);
    step();
    EXPECT_EQ(dog->dragged_object, nullptr);
    EXPECT_EQ(dog->drag_joint, nullptr);
    EXPECT_EQ(stick().holder_creature, nullptr);
    EXPECT_EQ(stick().is_carried, 0);
    EXPECT_FALSE(dog_record->attach_state.carrying_object.is_attached);
    // Back at the baseline, so the joint itself is gone and not just the pointers to it.
    EXPECT_EQ(fixed_constraints(), base_constraints);
}

TEST_F(SceneCreatureCarry, PickUpEventsNamingWhatCannotBeHeldChangeNothing)
{
    struct refused_case
    {
        const char* name;
        std::uint32_t carrier;
        std::uint32_t object;
    };
    // The object in another creature's mouth is the second case's: the stick is held first.
    c_object_record* other_dog_record =
        scene.objects.create_creature_record(creature_placed_at({8.0, 5.0, 0.0}), creature_kind_dog, 1.0f);
    auto live = vx_make_owned<c_scene_object_creature>(
        other_dog_record, creature_placed_at({8.0, 5.0, 0.0}),
        static_cast<c_scene_object_creature::e_creature_type>(creature_kind_dog), 1.0f, other_dog_record->id);
    c_scene_object_creature& other_dog = *live;
    other_dog_record->live_object = std::move(live);
    other_dog.create_body(scene.physics, network_is_authority());
    scene.objects.add_live(*other_dog_record);
    scene.physics.execute_events();
    // Calls the carry operation directly instead of sending an event, so the stick is already
    // taken when the cases start.
    creature_pick_up_object(scene.physics, other_dog, stick());
    scene.physics.execute_events();

    // The first case names a free object, so the unknown carrier alone can be the reason for
    // refusal. The others name the fixture's dog as carrier and vary the object.
    const refused_case cases[] = {
        {"an id that names no record", 9999u, other_record->id},
        {"an object another creature holds", dog->object_id, stick_record->id},
        {"a creature as the object", dog->object_id, other_dog_record->id},
        {"itself", dog->object_id, dog->object_id},
        {"no object", dog->object_id, 9999u},
    };
    for (const refused_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        logic.character_events().apply_pickup_movable_object(c.carrier, c.object, true);
        EXPECT_FALSE(dog_record->attach_state.carrying_object.is_attached);
        // The step shows that nothing was left behind in the record for the sync to act on later.
        step();
        EXPECT_EQ(dog->dragged_object, nullptr);
    }
    // The dog's refused request did not take the stick from its holder either.
    EXPECT_EQ(stick().holder_creature, &other_dog);

    // The fixture's teardown knows nothing of this second dog, so the test releases the stick and
    // destroys the body itself.
    creature_release_held(scene.physics, other_dog);
    other_dog.destroy_body(scene.physics);
    scene.physics.execute_events();
}

TEST_F(SceneCreatureCarry, ACreatureThatDiesLetsGoOfWhatItHolds)
{
    // Uses the object 6 m away, so the event does not depend on the object lying at the dog's
    // feet. The stick stays free for the attempt after death.
    logic.character_events().apply_pickup_movable_object(dog->object_id, other_record->id, true);
    step();
    ASSERT_EQ(dog->dragged_object, &other());
    // The amount is signed, and a huge negative one takes all health. The single step that follows
    // both kills the dog and empties its mouth.
    dog->damage_amount = -1.0e9f;
    step();
    EXPECT_EQ(dog->alive, 0);
    EXPECT_EQ(dog->dragged_object, nullptr);
    EXPECT_EQ(other().holder_creature, nullptr);
    EXPECT_FALSE(dog_record->attach_state.carrying_object.is_attached);
    EXPECT_EQ(fixed_constraints(), base_constraints);
    // Dead, it takes nothing new.
    logic.character_events().apply_pickup_movable_object(dog->object_id, stick_record->id, true);
    step();
    EXPECT_EQ(dog->dragged_object, nullptr);
}

using SceneCreatureWorld = SceneCreatureCarry;

TEST_F(SceneCreatureWorld, CreaturesCharactersAndTheGeigerCounterFeelTheLayersRadiation)
{
    // Strength 40 reaches 200 m: 50 m away the level is 30.
    auto source = scene.layers.add_radiation_source({0.0, 5.0, 50.0}, 40.0f);
    const float level = 30.0f;
    step();
    // The dose for one step is the level less 0.2, times the step length: (30 - 0.2) / 60 is about
    // 0.497.
    EXPECT_NEAR(dog_record->pseudo_radiation, (level - 0.2f) / 60.0f, 1e-4f);

    c_scene_object_character character;
    character.transform = creature_placed_at({0.0, 5.0, 0.0});
    character_environment_sample sample;
    world.sample_environment(character, sample);
    // A character's sample holds the level itself, not a dose summed over time as in the
    // creature's record.
    EXPECT_NEAR(sample.radiation, level, 1e-3f);

    scene_handheld_world handheld(scene, nullptr);
    EXPECT_NEAR(handheld.radiation_at({0.0, 5.0, 0.0}), level, 1e-3f);
}

TEST_F(SceneCreatureWorld, ABurningBodyBesideACreatureHurtsItOnItsScanTicks)
{
    struct fire_case
    {
        const char* name;
        // The one-block vehicle's place, the dog standing at (0, 5, 0).
        vx_vec3d vehicle_at;
        bool scan;
        bool hurt;
    };
    // The second case differs from the first in the tick alone and the third in the distance
    // alone, so each failure points at one condition.
    const fire_case cases[] = {
        {"a metre away, on a scan tick", {0.0, 5.0, 1.0}, true, true},
        {"a metre away, between scans", {0.0, 5.0, 1.0}, false, false},
        {"20 m away", {0.0, 5.0, 20.0}, true, false},
    };
    for (const fire_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, 3, c.vehicle_at);
        ASSERT_NE(entry, nullptr);
        // The vehicle joins the physics scene and the queued commands run before the fire is lit
        // and the dog takes its step.
        entry->vehicle->attach_to_scene(scene.physics);
        scene.physics.execute_events();
        c_scene_vehicle_body& body = *entry->vehicle->bodies.at(0);
        bool lit = false;
        // Tries the six sides of the block in turn and stops at the first that catches fire, so
        // the test need not know which one can burn.
        for (std::int32_t side = 0; side < 6 && !lit; ++side)
            lit = body.fires.ignite_surface(body.compartments, {0, 0, 0}, side);
        ASSERT_TRUE(lit);

        step_and_expect_hurt(c.scan, c.hurt);

        // Removes the burning vehicle so that the next case meets only its own.
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
}

TEST_F(SceneCreatureWorld, ABurningForestBesideACreatureHurtsItOnItsScanTicksAndCharactersFeelIt)
{
    // A tree 3 m from the dog (at (0, 5, 0)) burnt through: exposure 1 - 3 / 60 there.
    const std::uint64_t key = tree_cell_key(0, 0);
    scene.trees.add_tree({3.0, 5.0, 0.0}, 1.0f);
    // This second tree is never lit.
    scene.trees.add_tree({200.0, 5.0, 0.0}, 1.0f);
    scene.trees.fit_tree_states();

    struct forest_case
    {
        const char* name;
        std::uint8_t level;
        bool scan;
        // The exposure at the dog and whether its health falls.
        float exposure;
        bool hurt;
    };
    // Level 255 reaches 60 m and the reach shrinks in proportion: 51 / 255 * 60 = 12 m, hence 1 -
    // 3 / 12 = 0.75. The last case lights nothing and relies on the case before it having put the
    // tree out.
    const forest_case cases[] = {
        {"burnt through, on a scan tick", 255, true, 0.95f, true},
        {"burnt through, between scans", 255, false, 0.95f, false},
        // Level 51 reaches 12 m: 0.75 at 3 m, below the 0.9 that burns.
        {"still low, on a scan tick", 51, true, 0.75f, false},
        {"put out", 0, true, 0.0f, false},
    };
    for (const forest_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.level > 0)
        {
            ASSERT_TRUE(scene.trees.ignite_tree(key, 0, c.level));
        }
        step_and_expect_hurt(c.scan, c.hurt);

        c_scene_object_character character;
        character.transform = creature_placed_at({0.0, 5.0, 0.0});
        character_environment_sample sample;
        world.sample_environment(character, sample);
        // Characters get the exposure on any tick: the case between scans still expects 0.95
        // although the dog is unhurt.
        EXPECT_NEAR(sample.forest_fire_exposure, c.exposure, 1e-4f);
        if (c.level > 0)
        {
            // Leaves the tree unlit, so the next case starts from its own level.
            ASSERT_TRUE(scene.trees.extinguish_tree(key, 0));
        }
    }
}

} // namespace
