// Characters' bodies in the world container, stepped as the world steps: commands, the step on the
// physics worker, the read-back and the characters' sync after it.

#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/network_roles.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/characters/tests/test_skeletons.h"
#include "world/scene/c_scene.h"
#include "world/scene/offline_characters.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

namespace
{

// Bodies get a small skeleton: a root and a chain above it, every bone shaped.
class skeleton_meshes final : public character_mesh_library
{
public:
    bool load(c_character_part_mesh& part, c_resource_manager_deferred*, const vx_string& name) override
    {
        const std::string_view n = name.view();
        if (!n.ends_with("survivor_male.anim") && !n.ends_with("survivor_female.anim"))
            return false;
        build_test_skeleton(part.instance, test_chain(4));
        part.mark_loaded(name);
        return true;
    }
};

class SceneCharacterBodies : public ::testing::Test
{
protected:
    static constexpr double floor_top = 1.0;

    SceneCharacterBodies()
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.live_objects.meshes = &meshes;
        scene.physics.init_world();
        vx_physics_mesh_part part = make_floor_part(0.0f, 0.0f, 30.0f, static_cast<float>(floor_top));
        scene.physics.create_triangle_meshes_prebuilt(make_mesh_group({&part}));
        scene.world_services.session = &session;
    }
    ~SceneCharacterBodies() override
    {
        scene.wait_physics_step();
        network_roles_reset_for_tests();
    }

    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            scene.physics.execute_events();
            ASSERT_TRUE(scene.post_physics_step(60));
            ASSERT_TRUE(scene.read_back_physics_step());
        }
    }
    c_object_record& spawn(double x, std::int32_t type)
    {
        vx_mat4d at;
        at.set_translation(vx_vec3d(x, floor_top + 0.83 + 3.0, 0.0));
        c_object_record& record = scene.objects.create_character_record(at, {}, type);
        scene.objects.spawn_object(record);
        return record;
    }
    static c_scene_object_character& live(c_object_record& record)
    {
        return *record.live_object->as_character();
    }

    skeleton_meshes meshes;
    fake_session session;
    c_scene scene;
};

TEST_F(SceneCharacterBodies, AMissionCharacterFallsAndStandsOnTheFloor)
{
    c_object_record& record = spawn(0.0, 2);
    c_scene_object_character& character = live(record);
    ASSERT_NE(character.capsule_body, nullptr);
    EXPECT_EQ(character.capsule_body->collision_flags, 0);
    run(180);
    EXPECT_NEAR(character.transform.translation().y, floor_top + 0.83, 0.01);
    const vx_vec3d settled = character.transform.translation();
    run(60);
    EXPECT_LT((character.transform.translation() - settled).length(), 0.01);
    EXPECT_NEAR(character.transform.m[5], 1.0, 1e-4);
    // The hit ghosts follow the body after each read-back (a ghost within 10 micrometres of its
    // place is left there).
    ASSERT_NE(character.bone_hit_bodies[0], nullptr);
    EXPECT_NEAR(character.bone_hit_bodies[0]->transform.translation().y, character.transform.m[13] - 0.06,
                1e-5);
    // The hit ghosts touch nothing of their own character, the other hit ghosts included.
    std::uint32_t ghosts = 0;
    for (const vx_physics_scene_object* ghost : character.bone_hit_bodies)
    {
        if (ghost == nullptr)
            continue;
        ++ghosts;
        for (const vx_physics_contact& contact : static_cast<const vx_physics_ghost_object*>(ghost)->contacts)
            EXPECT_NE(contact.other != nullptr ? contact.other->user_data.load() : nullptr,
                      &character.owner_tag);
    }
    EXPECT_EQ(ghosts, 4u);
    scene.objects.destroy_record(record, scene.physics);
    scene.physics.execute_events();
    EXPECT_EQ(scene.physics.registry().list<e_physics_list::capsules>().size(), 0u);
    EXPECT_EQ(scene.physics.registry().list<e_physics_list::ghosts>().size(), 0u);
}

TEST_F(SceneCharacterBodies, APlayersCharacterIsAProxyUntilItsPlayerLeaves)
{
    session.add(4, "Ann");
    c_object_record* record = scene.attach_peer_character(session, 4, vx_vec3d(0.0, floor_top + 2.83, 0.0));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->live_object);
    c_scene_object_character& character = live(*record);
    ASSERT_NE(character.capsule_body, nullptr);
    EXPECT_EQ(character.capsule_body->collision_flags, 6);
    const vx_vec3d placed = character.transform.translation();
    run(60);
    EXPECT_EQ(character.transform.translation(), placed);

    // Left behind: it walks, and falls to the floor.
    character_physics_rebind(scene.physics, *record, false);
    EXPECT_EQ(character.capsule_body->collision_flags, 0);
    run(150);
    EXPECT_NEAR(character.transform.translation().y, floor_top + 0.83, 0.01);
}

// A character whose player left sleeps while no observer is near: without bodies, in the air where
// it was, not simulated; once a player comes near it wakes and falls.
TEST_F(SceneCharacterBodies, AnOfflineCharacterSleepsUntilSomeoneComesNear)
{
    session.add(4, "Ann");
    c_object_record* record = scene.attach_peer_character(session, 4, vx_vec3d(0.0, floor_top + 2.83, 0.0));
    ASSERT_NE(record, nullptr);
    c_scene_object_character& character = live(*record);
    record->without_player = 1;
    character.without_player = 1;
    character_physics_rebind(scene.physics, *record, false);
    const vx_vec3d placed = character.transform.translation();

    EXPECT_EQ(rest_offline_characters(scene, {}), 1u);
    EXPECT_TRUE(character.offline_asleep);
    EXPECT_EQ(character.capsule_body, nullptr);
    run(60);
    EXPECT_EQ(character.transform.translation(), placed);
    // Still nobody near: nothing changes.
    EXPECT_EQ(rest_offline_characters(scene, {}), 0u);

    const streaming_peer near{5, true, placed + vx_vec3d(100.0, 0.0, 0.0), 0, 0};
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 1u);
    EXPECT_FALSE(character.offline_asleep);
    ASSERT_NE(character.capsule_body, nullptr);
    EXPECT_EQ(character.capsule_body->collision_flags, 0);
    run(150);
    EXPECT_NEAR(character.transform.translation().y, floor_top + 0.83, 0.01);

    // Still but not on the ground (the character's step, which this fixture does not run, finds
    // that): it stays awake.
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    run(60);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    ASSERT_NE(character.capsule_body, nullptr);

    // Once it stood still on the ground over three checks it sleeps beside the player, and stays
    // asleep there; but asleep it is synced no more, so it first waits, awake and the paced sync's
    // next object, until a sync since the last check told the player where it rests.
    character.is_grounded = 1;
    record->last_sync_tick = 400;
    run(60);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    run(60);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    ASSERT_NE(character.capsule_body, nullptr);
    EXPECT_EQ(record->last_sync_tick, 0u);
    run(60);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    EXPECT_FALSE(character.offline_asleep);
    // The paced sync sends it.
    record->last_sync_tick = 520;
    run(60);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 1u);
    EXPECT_TRUE(character.offline_asleep);
    EXPECT_EQ(character.capsule_body, nullptr);
    const vx_vec3d stood = record->position();
    run(60);
    EXPECT_EQ(character.capsule_body, nullptr);
    EXPECT_EQ(rest_offline_characters(scene, std::span<const streaming_peer>(&near, 1)), 0u);
    EXPECT_EQ(record->position(), stood);
}

// A player's character spawned from its record (a save read after a restart) is a proxy only
// while a player plays it; one whose player left stands and falls by itself.
TEST_F(SceneCharacterBodies, ASpawnedPlayersCharacterWalksOnceItsPlayerLeft)
{
    struct spawn_case
    {
        const char* what;
        std::uint32_t without_player;
        std::int32_t flags;
    };
    const spawn_case cases[] = {
        {"played", 0, 6},
        {"its player left", 1, 0},
    };
    double x = 0.0;
    for (const spawn_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        vx_mat4d at;
        at.set_translation(vx_vec3d(x, floor_top + 0.83 + 1.0, 0.0));
        x += 3.0;
        c_object_record& record = scene.objects.create_character_record(at, {}, 0);
        record.without_player = c.without_player;
        scene.objects.spawn_object(record);
        ASSERT_TRUE(record.live_object);
        c_scene_object_character& character = live(record);
        EXPECT_EQ(character.without_player, c.without_player);
        ASSERT_NE(character.capsule_body, nullptr);
        EXPECT_EQ(character.capsule_body->collision_flags, c.flags);
    }
}

TEST_F(SceneCharacterBodies, APlayersShotsPassThroughEveryObjectOfItsOwnCharacterOnly)
{
    session.add(4, "Ann");
    session.add(5, "Bob");
    c_object_record* ann = scene.attach_peer_character(session, 4, vx_vec3d(0.0, floor_top + 0.83, 0.0));
    c_object_record* bob = scene.attach_peer_character(session, 5, vx_vec3d(3.0, floor_top + 0.83, 0.0));
    ASSERT_TRUE(ann != nullptr && bob != nullptr && ann != bob);
    run(1);
    const c_scene_object_character& own = live(*ann);
    std::vector<const vx_physics_scene_object*> objects{own.capsule_body, own.second_body, own.third_body,
                                                        own.ghost_overlap, own.ghost_ground};
    for (const vx_physics_scene_object* ghost : own.bone_hit_bodies)
    {
        if (ghost != nullptr)
            objects.push_back(ghost);
    }
    ASSERT_EQ(objects.size(), 9u);
    for (const vx_physics_scene_object* object : objects)
    {
        EXPECT_TRUE(scene.world_services.is_peer_character(4, *object));
        EXPECT_FALSE(scene.world_services.is_peer_character(5, *object));
    }
    // A ray down through Ann hits one of her objects, which her own shot passes.
    vx_vec3d point;
    vx_physics_scene_object* hit = nullptr;
    ASSERT_TRUE(scene.physics.ray_cast_closest({{0.0, floor_top + 3.0, 0.0}, {0.0, floor_top - 1.0, 0.0}},
                                               point, hit, -1, -1));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(scene.world_services.is_peer_character(4, *hit));
    EXPECT_FALSE(scene.world_services.is_peer_character(5, *hit));
}

TEST_F(SceneCharacterBodies, TheBodiesGoLimpAndRecoverOnceEach)
{
    session.add(4, "Ann");
    c_object_record* player = scene.attach_peer_character(session, 4, vx_vec3d(0.0, floor_top + 0.83, 0.0));
    c_object_record& mission = spawn(3.0, 2);
    ASSERT_NE(player, nullptr);
    for (c_object_record* record : {player, &mission})
    {
        SCOPED_TRACE(record == player ? "proxy" : "mission character");
        c_scene_object_character& character = live(*record);
        const std::int32_t standing = character.capsule_body->collision_flags;

        // Twice limp is one ragdoll.
        character_set_limp(scene.physics, character, true);
        character_set_limp(scene.physics, character, true);
        run(2);
        EXPECT_EQ(character.ragdoll_started, 1);
        EXPECT_EQ(character.ragdoll_bones.size(), 4u);
        EXPECT_EQ(character.bone_hit_bodies[0], nullptr);
        EXPECT_EQ(character.capsule_body->collision_flags, 6);

        character_set_limp(scene.physics, character, false);
        character_set_limp(scene.physics, character, false);
        run(2);
        EXPECT_EQ(character.ragdoll_started, 0);
        EXPECT_TRUE(character.ragdoll_bones.empty());
        EXPECT_NE(character.bone_hit_bodies[0], nullptr);
        // Both characters: two ghosts and four hit ghosts each, none lost or left over.
        EXPECT_EQ(scene.physics.registry().list<e_physics_list::ghosts>().size(), 12u);
        // A proxy stays kinematic; the mission character walks again.
        EXPECT_EQ(character.capsule_body->collision_flags, standing);
    }
}

} // namespace
