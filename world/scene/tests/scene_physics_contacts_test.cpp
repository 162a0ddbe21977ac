// Physics contacts on the authority: manifold views fed by hand become vehicle records, burns,
// creature damage, fellings and fire effects; step 35 queues the announced records on the
// authority's own bodies; a real world fells a tree and keeps stepping.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Drives process_contact_manifolds without a physics step: feed builds one manifold by hand and
// the test then reads the scene's pending queues. Two vehicles stand ready at x 10 and 20. Feeding
// does not clear the queues, so the counts within a test add up unless the test empties them.
class SceneContacts : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one object shared by all tests, so TearDown puts this copy back.
        saved = game_settings_get();
        game_settings_get().difficulty.vehicle_damage = true;
        game_settings_get().difficulty.npc_damage = true;
        game_settings_get().difficulty.player_damage = true;
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        for (std::uint32_t id : {1u, 2u})
        {
            vehicle_local_entry* entry =
                add_ready_vehicle(scene.vehicles, id, {static_cast<double>(id) * 10.0, 5.0, 0.0});
            entry->vehicle->attach_to_scene(scene.physics);
            // One tick past the 300 that are still too few for a vehicle to take a hit, as the
            // impact cases show.
            entry->vehicle->tick_count = 301;
        }
        scene.physics.execute_events();
        other.mass = 10.0f;
        other.inverse_mass = 0.1f;
    }
    void TearDown() override
    {
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
        network_roles_reset_for_tests();
        game_settings_get() = saved;
    }

    vx_physics_scene_object* body_object(std::uint32_t id)
    {
        return scene.vehicles.get_entry(id)->vehicle->bodies.at(0)->physics_object;
    }

    // One manifold between the two objects with the points' impulses (the other fields zero).
    void feed(vx_physics_scene_object* a, vx_physics_scene_object* b, std::vector<float> impulses,
              const vx_vec3d& world = {}, const vx_vec3& normal = {})
    {
        points.clear();
        for (float impulse : impulses)
        {
            vx_physics_contact_point_view point;
            point.impulse = impulse;
            point.world_a = world;
            point.world_b = world;
            point.normal = normal;
            points.push_back(point);
        }
        vx_physics_contact_manifold_view manifold;
        manifold.object_a = a;
        manifold.object_b = b;
        // The manifold only views the points. The vector is therefore filled completely first,
        // since push_back may move its storage, and it has to stay unchanged until processing
        // returns.
        manifold.points = points;
        scene.process_contact_manifolds({&manifold, 1});
    }

    c_game_settings saved;
    c_scene scene{c_scene::without_workers};
    std::vector<vx_physics_contact_point_view> points;
    // Another object of 10 kg whose owner the test sets.
    vx_physics_scene_object other{{}, 10.0f, 1, 127};
};

// One row of rules and input with the expected outcome. kind and factor are read only when records
// is not 0, so the rows that expect nothing leave them at 0.
struct impact_case
{
    const char* name;
    bool authority;
    bool damage_on;
    std::uint32_t ticks;
    std::uint8_t invulnerable;
    // A block piece of vehicle 1 (kind 5) in place of vehicle 1's body.
    bool piece;
    std::vector<float> impulses;
    std::uint32_t records;
    std::int32_t kind;
    // The energy factor; the energy is factor x the lighter mass.
    float factor;
};

TEST_F(SceneContacts, ImpactsBecomeOneMergedRecordOnlyWhereTheRulesAllow)
{
    // Body: severity 0.001 x impulse (the other's inverse mass is larger), factor severity - 5,
    // mass the lighter 10 kg. Piece: factor impulse x 0.01 - 5.
    const std::vector<impact_case> cases{
        {"a client records nothing", false, true, 301, 0, false, {9000.0f}, 0, 0, 0.0f},
        {"damage off records nothing", true, false, 301, 0, false, {9000.0f}, 0, 0, 0.0f},
        {"300 ready ticks are too few", true, true, 300, 0, false, {9000.0f}, 0, 0, 0.0f},
        {"an invulnerable vehicle takes none", true, true, 301, 1, false, {9000.0f}, 0, 0, 0.0f},
        {"301 ready ticks take the hit", true, true, 301, 0, false, {9000.0f}, 1, 0, 4.0f},
        {"points merge with the largest impulse",
         true,
         true,
         301,
         0,
         false,
         {6000.0f, 9000.0f, 7000.0f},
         1,
         0,
         4.0f},
        {"a body impact needs severity above 5", true, true, 301, 0, false, {5000.0f}, 0, 0, 0.0f},
        {"a piece at 500 records nothing", true, true, 301, 0, true, {500.0f}, 0, 0, 0.0f},
        {"a piece at 501 has factor 0.01", true, true, 301, 0, true, {501.0f}, 1, 1, 0.01f},
    };
    contact_piece_owner piece{contact_owner_vehicle_piece, 1, 0, {2, 0, 0}};
    vx_physics_scene_object piece_object({}, 50.0f, 1, 127);
    piece_object.user_data.store(&piece);
    for (const impact_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        network_roles_reset_for_tests();
        set_network_roles(c.authority, c.authority);
        game_settings_get().difficulty.vehicle_damage = c.damage_on;
        vehicle_local_entry* entry = scene.vehicles.get_entry(1);
        entry->vehicle->tick_count = c.ticks;
        entry->is_invulnerable = c.invulnerable;
        scene.pending_vehicle_contacts.clear_keeping_storage();
        // For the impulses 6000, 9000 and 7000 the factor must be 4, which is 9000 x 0.001 - 5.
        // Adding the points up to 22000 would give 17, and one record per point would fail the
        // count.
        feed(c.piece ? &piece_object : body_object(1), &other, c.impulses);
        ASSERT_EQ(scene.pending_vehicle_contacts.size(), c.records);
        if (c.records == 0)
            continue;
        const vehicle_contact_record& record = scene.pending_vehicle_contacts.at(0);
        const float lighter = c.piece ? 10.0f : std::min(body_object(1)->mass, 10.0f);
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.vehicle_id, 1u);
        // With a body of at least 10 kg the lighter mass is 10, so an impulse of 9000 gives energy
        // 4 x 10 = 40 and a damage scale of 40 / 2000 = 0.02. The scale would reach its cap of 4
        // at an energy of 8000.
        EXPECT_NEAR(record.energy, c.factor * lighter, 1e-3f);
        EXPECT_NEAR(record.damage_scale, std::min(c.factor * lighter / 2000.0f, 4.0f), 1e-6f);
        EXPECT_FALSE(record.burning);
        if (c.piece)
        {
            const vx_vec3 com = entry->vehicle->bodies.at(0)->centre_of_mass;
            // The piece sits at voxel x 2 and a voxel is 0.25 wide, hence 0.5. Record positions
            // are relative to the body's centre of mass, so that is subtracted.
            EXPECT_NEAR(record.position.x, 0.5 - com.x, 1e-5);
        }
    }
}

TEST_F(SceneContacts, FiresBurnByIntensityAndKindOnTheirRhythm)
{
    tree_group weak;
    weak.fire_intensity = 0.2f;
    tree_group strong;
    strong.fire_intensity = 1.0f;
    // Holds a pointer to the group, and the intensity is looked up at the contact. Pointing it at
    // another group is enough to change how the same fire object burns.
    contact_fire_owner fire{contact_owner_fire_volume, &weak};
    vx_physics_scene_object fire_object({}, 0.0f, 2, 125);
    fire_object.user_data.store(&fire);

    // b 0.2: below the vehicles' 0.25.
    scene.clock.total_ticks = 64;
    // Tick 64 lies on the effect rhythm, so the missing effect is due to the low intensity and not
    // to the clock.
    feed(&fire_object, body_object(1), {1.0f});
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
    EXPECT_TRUE(scene.pending_effects.empty());

    // b 1: a burn record and the effect on the 64-tick rhythm.
    fire.group = &strong;
    feed(&fire_object, body_object(1), {1.0f}, {10.0, 5.0, 0.0});
    ASSERT_EQ(scene.pending_vehicle_contacts.size(), 1u);
    const vehicle_contact_record& burn = scene.pending_vehicle_contacts.at(0);
    EXPECT_EQ(burn.kind, 0);
    EXPECT_TRUE(burn.burning);
    EXPECT_EQ(burn.energy, 0.0f);
    EXPECT_EQ(scene.pending_effects.size(), 1u);
    EXPECT_EQ(scene.pending_effects.at(0).effect_kind, contact_fire_effect);

    // The fire as the second body (side 1) burns too; off the rhythm no effect.
    scene.clock.total_ticks = 65;
    feed(body_object(1), &fire_object, {1.0f});
    EXPECT_EQ(scene.pending_vehicle_contacts.size(), 2u);
    EXPECT_EQ(scene.pending_effects.size(), 1u);

    // A character burns once until the next announcement (16-tick rhythm), then again.
    c_object_record record;
    record.id = 77;
    record.char_type = 1;
    physics_owner_tag tag{physics_owner_tag::kind_character, &record};
    vx_physics_scene_object character({}, 80.0f, 1, 127);
    character.user_data.store(&tag);
    scene.clock.total_ticks = 16;
    // Two points on one character still add one damage entry and one effect: the first point marks
    // the character in fire_touched_characters and the mark stops the second.
    feed(&fire_object, &character, {1.0f, 1.0f});
    ASSERT_EQ(scene.pending_character_damage.size(), 1u);
    EXPECT_EQ(scene.pending_character_damage.at(0).object_id, 77);
    EXPECT_EQ(scene.pending_character_damage.at(0).amount, 30.0f);
    EXPECT_EQ(scene.pending_character_damage.at(0).kind, 1);
    EXPECT_EQ(scene.pending_effects.size(), 2u);
    feed(&fire_object, &character, {1.0f});
    EXPECT_EQ(scene.pending_character_damage.size(), 1u);
    game_settings_get().difficulty.npc_damage = false;
    // Takes the place of the announcement that would clear the marks. Without it the old mark
    // would already block the damage and the NPC setting would not be tested.
    scene.fire_touched_characters.clear_keeping_storage();
    feed(&fire_object, &character, {1.0f});
    EXPECT_EQ(scene.pending_character_damage.size(), 1u) << "no NPC damage: the character is only marked";

    // Objects (kind 4) take a burn on the 32-tick rhythm: phase 4 per point.
    contact_object_owner crate{contact_owner_object, 5, 0};
    vx_physics_scene_object crate_object({}, 20.0f, 1, 127);
    crate_object.user_data.store(&crate);
    scene.pending_effects.clear_keeping_storage();
    // The first point counts as tick 28 and the second as 28 + 4 = 32, so only the second falls on
    // a multiple of 32.
    scene.clock.total_ticks = 28;
    feed(&fire_object, &crate_object, {1.0f, 1.0f});
    // The character's one entry plus one for each of the crate's two points: objects are not
    // limited to one burn like characters. NPC damage is still off here and does not hold them
    // back.
    EXPECT_EQ(scene.pending_character_damage.size(), 3u);
    EXPECT_EQ(scene.pending_effects.size(), 1u) << "only the second point (phase 4) is on the rhythm";
}

TEST_F(SceneContacts, CreaturesTakeImpactsOnlyWithTheirFlag)
{
    contact_object_owner creature{contact_owner_creature, 12, 0};
    vx_physics_scene_object creature_object({}, 300.0f, 1, 127);
    creature_object.user_data.store(&creature);
    contact_object_owner rock{contact_owner_object, 3, 0};
    other.user_data.store(&rock);
    feed(&creature_object, &other, {300.0f});
    EXPECT_TRUE(scene.pending_character_damage.empty());
    // The scene reads the flags through the owner pointer, so setting the flag here changes the
    // next contact without touching the physics object.
    creature.definition_flags = contact_creature_impact_flag;
    feed(&creature_object, &other, {250.0f, 300.0f});
    ASSERT_EQ(scene.pending_character_damage.size(), 1u);
    EXPECT_EQ(scene.pending_character_damage.at(0).object_id, 12);
    EXPECT_FLOAT_EQ(scene.pending_character_damage.at(0).amount, 6.0f);
    EXPECT_EQ(scene.pending_character_damage.at(0).kind, 0);
    // The object belongs to the fixture and outlives the local owner, so the pointer is cleared
    // before the owner goes out of scope.
    other.user_data.store(nullptr);
}

TEST_F(SceneContacts, ATouchIsKeptOnlyWhenTheOtherSideBurns)
{
    c_scene_vehicle_body& burning_body = *scene.vehicles.get_entry(2)->vehicle->bodies.at(0);
    // The world position of voxel {0, 0, 0}, the one set on fire below. The physics transform has
    // its origin at the centre of mass, so this is subtracted before transforming.
    const vx_vec3d world = body_object(2)->get_transform().transform_point(
        vx_vec3d_from_vec3(vx_vec3{0.0f, 0.0f, 0.0f} - burning_body.centre_of_mass));
    // Severity 0.001 x 600: a touch.
    feed(body_object(1), body_object(2), {600.0f}, world);
    // A severity of 0.6 is far below the 5 an impact needs, so such a contact can count only
    // through a fire at the touched place.
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());

    vx_ring_array<c_vehicle_fire_node*> active;
    ASSERT_TRUE(burning_body.fires.outer_map.ignite({0, 0, 0}, 0, active));
    feed(body_object(1), body_object(2), {600.0f}, world);
    ASSERT_EQ(scene.pending_vehicle_contacts.size(), 1u);
    EXPECT_EQ(scene.pending_vehicle_contacts.at(0).vehicle_id, 1u) << "the side touching the fire";
    EXPECT_TRUE(scene.pending_vehicle_contacts.at(0).burning);
    EXPECT_EQ(scene.pending_vehicle_contacts.at(0).energy, 0.0f);
    burning_body.fires.extinguish_all();
}

TEST_F(SceneContacts, AFellingStopsTheManifoldsRecordsAndTheQueueRefusesWhenFull)
{
    tree_group group;
    group.key = 9;
    contact_tree_owner tree;
    tree.group = &group;
    tree.tree_index = 4;
    other.user_data.store(&tree);
    scene.trees.set_authority(true);
    // An impulse of 20000 would be an impact of factor 15 on the vehicle. No record appears
    // because the felling ends the work on this manifold, as the same hit without a group shows
    // below.
    feed(body_object(1), &other, {20000.0f});
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
    ASSERT_EQ(scene.trees.felling_queue().size(), 1u);
    EXPECT_EQ(scene.trees.felling_queue()[0].group, &group);
    EXPECT_EQ(scene.trees.felling_queue()[0].tree_index, 4u);

    // A tree without its group is not felled: the hit is an impact as any other.
    tree.group = nullptr;
    feed(body_object(1), &other, {20000.0f});
    EXPECT_EQ(scene.pending_vehicle_contacts.size(), 1u);
    EXPECT_EQ(scene.trees.felling_queue().size(), 1u);
    other.user_data.store(nullptr);

    // Starts at 1 because the felling above already takes one place; the loop fills the rest, and
    // the next request has to be refused.
    for (std::uint32_t i = 1; i < c_tree_manager::felling_queue_limit; ++i)
        EXPECT_TRUE(scene.trees.on_tree_contact(&group, i));
    EXPECT_FALSE(scene.trees.on_tree_contact(&group, 99)) << "busy";
}

TEST_F(SceneContacts, NonFiniteAndIgnoredContactsAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    feed(body_object(1), &other, {nan, std::numeric_limits<float>::infinity()});
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
    // The impulse alone would make a record, so here the NaN in the normal is what has to stop it.
    feed(body_object(1), &other, {9000.0f}, {}, {nan, 0.0f, 0.0f});
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());

    // Built by hand because feed has no way to set the ignored flag. The impulse of 9000 is one
    // that otherwise makes a record.
    vx_physics_contact_point_view point;
    point.impulse = 9000.0f;
    vx_physics_contact_manifold_view manifold;
    manifold.object_a = body_object(1);
    manifold.object_b = &other;
    manifold.points = {&point, 1};
    manifold.ignored = true;
    scene.process_contact_manifolds({&manifold, 1});
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());

    vx_vec3i voxel;
    EXPECT_FALSE(contact_voxel_of({nan, 0.0f, 0.0f}, voxel));
    // 3e9 is finite but its voxel index does not fit a 32-bit integer, and converting such a float
    // is undefined in C++, so it has to be refused beforehand like NaN.
    EXPECT_FALSE(contact_voxel_of({3e9f, 0.0f, 0.0f}, voxel));
    // At 0.25 per voxel the values give 1, -1 and 0.4, and the last one ends up in voxel 0.
    EXPECT_TRUE(contact_voxel_of({0.25f, -0.25f, 0.1f}, voxel));
    EXPECT_EQ(voxel, (vx_vec3i{1, -1, 0}));
}

TEST_F(SceneContacts, RecordsOverTheLimitAreCountedNotKept)
{
    vehicle_local_entry* entry = scene.vehicles.get_entry(1);
    (void)entry;
    // Points merge only within one manifold, and each feed is a manifold of its own, so each asks
    // for a new record. The last three find the list full and only raise the counter.
    for (std::uint32_t i = 0; i < contact_vehicle_record_limit + 3; ++i)
    {
        vx_physics_scene_object hitter({}, 10.0f, 1, 127);
        feed(body_object(1), &hitter, {9000.0f});
    }
    EXPECT_EQ(scene.pending_vehicle_contacts.size(), contact_vehicle_record_limit);
    EXPECT_EQ(scene.dropped_vehicle_contacts, 3u);
}

// Step 35: remote peers hear of the record, the authority's own body takes it once.
TEST_F(SceneContacts, AnnouncedRecordsAreQueuedOnceOnTheAuthoritysBody)
{
    fake_session session;
    session.add(0, "host");
    session.add(1, "player");
    c_scene_tick_arguments arguments;
    arguments.session = &session;
    c_scene_tick_state state{arguments, {}, 1, true, true};

    feed(body_object(1), &other, {9000.0f});
    ASSERT_EQ(scene.pending_vehicle_contacts.size(), 1u);
    vehicle_contact_record rotor = scene.pending_vehicle_contacts.at(0);
    // Marks the copy as already queued on the authority's body. Step 35 must still announce it to
    // the remote peer, which therefore gets two events, but must not queue it on the body again.
    rotor.queued_here = true;
    scene.pending_vehicle_contacts.push_back(rotor);
    scene.run_tick_step(35, state);

    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
    EXPECT_TRUE(session.peers[0].events.empty()) << "peer 0 holds the simulated values";
    ASSERT_EQ(session.peers[1].types(), (std::vector<std::uint32_t>{50, 50}));
    // The cast is unchecked and relies on the assertion above that both events have type 50.
    const auto& event =
        static_cast<const c_server_to_client_event_add_vehicle_physics_contact&>(*session.peers[1].events[0]);
    EXPECT_EQ(event.vehicle_id, 1u);
    EXPECT_EQ(event.amount, rotor.energy);
    c_scene_vehicle_body& body = *scene.vehicles.get_entry(1)->vehicle->bodies.at(0);
    ASSERT_EQ(body.physics_contacts.size(), 1u) << "the rotor's record was already on the body";
    EXPECT_EQ(body.physics_contacts.at(0).impulse, rotor.energy);
    EXPECT_EQ(body.physics_contacts.at(0).radius, rotor.damage_scale);
    // Keeps the comparison above from passing on two zeros.
    EXPECT_GT(rotor.damage_scale, 0.0f);
    body.physics_contacts.clear_keeping_storage();
}

// A real world with its "physics" worker: a heavy box falls on a static tree and fells it in a
// step posted on the worker; further substeps keep stepping over the manifold whose points were
// cleared.
TEST(SceneContactsWorld, AFelledTreeLeavesTheWorldSteppingOn)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    {
        // The inner block destroys the scene, and with it the worker, before the roles are reset
        // at the end.
        c_scene scene;
        scene.physics.init_world(&scene, &c_scene::on_physics_substep);
        tree_group group;
        group.key = 3;
        contact_tree_owner tree;
        tree.group = &group;
        tree.tree_index = 1;
        scene.trees.set_authority(true);
        vx_physics_scene_object_box* trunk =
            scene.physics.create_box({0, 0, 0}, {2, 2, 2}, 0.0f, 0, 0, false, false);
        trunk->user_data.store(&tree);
        vx_physics_scene_object_box* weight =
            scene.physics.create_box({0, 4, 0}, {1, 1, 1}, 20000.0f, 0, 0, false, true);
        scene.physics.execute_events();
        scene.physics.set_linear_velocity(weight, {0.0f, -40.0f, 0.0f});
        scene.physics.execute_events();
        // At rate 180 one step runs three substeps of 1/180 s, so 30 steps cover half a second. At
        // 40 units per second the box reaches the trunk early, and the remaining steps run after
        // the felling.
        for (int i = 0; i < 30; ++i)
        {
            // A step is refused while the previous one has not been read back, so posting and
            // reading back must alternate.
            ASSERT_TRUE(scene.post_physics_step(180));
            EXPECT_TRUE(scene.read_back_physics_step());
        }
        EXPECT_GE(scene.trees.felling_queue().size(), 1u);
        EXPECT_EQ(scene.trees.felling_queue()[0].group, &group);
        // The tree is declared after the scene and so is destroyed first; the trunk must not point
        // at it while the scene is taken down.
        trunk->user_data.store(nullptr);
    }
    network_roles_reset_for_tests();
}

} // namespace
