// Characters as live objects of the world container: made and completed when their record goes
// live, released on every path that drops them.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/live_objects/object_sync_records.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Records each load and loads nothing, as a server without the mesh files would.
class counting_meshes final : public character_mesh_library
{
public:
    bool load(c_character_part_mesh&, c_resource_manager_deferred*, const vx_string& name) override
    {
        // The name is copied into a std::string, so an entry outlives the vx_string the caller
        // passed in.
        names.emplace_back(name.view());
        return false;
    }
    std::vector<std::string> names;
};

// Google Test builds a fresh fixture for each TEST_F, so every test starts with its own scene and
// an empty list of loaded names.
class SceneLiveCharacters : public ::testing::Test
{
protected:
    // The scene holds only a pointer to the recorder, set here so that it is in place before a
    // test spawns its first character.
    SceneLiveCharacters() { scene.live_objects.meshes = &meshes; }

    // Counts by address how often the character's own radio_link stands in scene.radios. A count
    // tells a double listing (2) from a correct one (1), which a plain found or not found would
    // hide.
    std::uint32_t listed(const c_scene_object_character* character) const
    {
        std::uint32_t count = 0;
        for (const link_endpoint* link : scene.radios)
            count += link == &character->radio_link ? 1u : 0u;
        return count;
    }

    // Declared before the scene and so destroyed after it: the scene's pointer to the recorder
    // stays valid through the scene's own teardown.
    counting_meshes meshes;
    c_scene scene{c_scene::without_workers};
};

TEST_F(SceneLiveCharacters, MissionCharacterGoesLiveListedOnceWithoutTargetAndIsReleased)
{
    vx_mat4d at;
    at.set_translation(vx_vec3d(3.0, 1.0, -2.0));
    c_object_record& record = scene.objects.create_character_record(at, {}, 1);
    // Set before spawn_object, so whatever spawning reads from the record already includes it.
    record.char_tail_offset = vx_vec3(0.0f, 0.0f, 1.0f);
    scene.objects.spawn_object(record);

    // An ASSERT rather than an EXPECT, because the next line goes through live_object and must not
    // run when there is none.
    ASSERT_TRUE(record.live_object);
    c_scene_object_character* character = record.live_object->as_character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->owner_record, &record);
    // The character refers back to its record in two places, and both must name the same one.
    EXPECT_EQ(character->owner_tag.owner, &record);
    EXPECT_EQ(character->render_target.object, nullptr);
    EXPECT_EQ(listed(character), 1u);
    EXPECT_EQ(character->replicated_position.position, vx_vec3d(3.0, 1.0, -2.0));
    ASSERT_FALSE(meshes.names.empty());
    // The record is created without choosing a sex, so either mesh is accepted as the first load.
    EXPECT_TRUE(meshes.names[0] == "meshes/survivor_male.anim" ||
                meshes.names[0] == "meshes/survivor_female.anim");
    // No peer: no sound names.
    EXPECT_TRUE(character->footstep_sounds[0].is_empty());

    // The record and its character are not to be used after this call, so only the list is
    // checked.
    scene.objects.destroy_record(record, scene.physics);
    // The list holds pointers to links inside the characters, so an entry left behind would point
    // into a destroyed object.
    EXPECT_TRUE(scene.radios.empty());
}

TEST_F(SceneLiveCharacters, OtherRecordsStayPlainAndHigherTypesAreNotListed)
{
    c_object_record& crate =
        scene.objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(2));
    scene.objects.spawn_object(crate);
    ASSERT_TRUE(crate.live_object);
    EXPECT_EQ(crate.live_object->as_character(), nullptr);

    // The last argument is 2 here and 1 in the other tests. That alone decides the listing: this
    // record still gets a live character, yet scene.radios stays empty.
    c_object_record& mission = scene.objects.create_character_record(vx_mat4d{}, {}, 2);
    scene.objects.spawn_object(mission);
    ASSERT_NE(mission.live_object->as_character(), nullptr);
    EXPECT_TRUE(scene.radios.empty());
}

TEST_F(SceneLiveCharacters, EveryDropPathEmptiesTheList)
{
    // Both passes use the same scene: pass 0 drops everything with clear, pass 1 takes the records
    // down one at a time.
    for (int path = 0; path < 2; ++path)
    {
        SCOPED_TRACE(path);
        for (int i = 0; i < 3; ++i)
        {
            c_object_record& record = scene.objects.create_character_record(vx_mat4d{}, {}, 1);
            scene.objects.spawn_object(record);
        }
        // Three on the second pass as well, which holds only if the first pass left nothing
        // behind.
        ASSERT_EQ(scene.radios.size(), 3u);
        if (path == 0)
        {
            scene.objects.clear(scene.physics);
        }
        else
        {
            // The streaming unload's step: each record loses its live object and leaves the list.
            while (!scene.objects.live_records().empty())
            {
                // Takes the front record each time, since remove_live shortens the list being
                // walked; an index counting upwards would skip records.
                c_object_record& record = *scene.objects.live_records().at(0);
                scene.objects.release_live_object(record, &scene.physics);
                (void)scene.objects.remove_live(record);
            }
        }
        EXPECT_TRUE(scene.radios.empty());
        // On pass 0 this is a second clear in a row, so it also runs on an already emptied
        // container.
        scene.objects.clear(scene.physics);
    }
}

TEST_F(SceneLiveCharacters, PeerBindingUpdatesTheLiveCharacter)
{
    // The roles are shared beyond this scene, so they are reset first, against what an earlier
    // test left, and again at the end for the tests that follow.
    network_roles_reset_for_tests();
    set_network_roles(true, false);
    c_object_record& record = scene.objects.create_character_record(vx_mat4d{}, {}, 1);
    scene.objects.spawn_object(record);
    c_scene_object_character* character = record.live_object->as_character();
    ASSERT_NE(character, nullptr);
    // 0xFFFF is the id a character carries while no peer is bound to it; the binding below
    // replaces it with 4.
    ASSERT_EQ(character->char_network_peer_id, 0xFFFF);

    fake_session session;
    session.add(4, "Ann", std::nullopt);
    c_object_record* bound = scene.attach_peer_character(session, 4, vx_vec3d());
    // The peer takes over the existing record instead of getting a new one.
    ASSERT_EQ(bound, &record);
    // The live object is updated in place, so pointers to it taken before the binding stay good.
    ASSERT_EQ(record.live_object->as_character(), character);
    EXPECT_EQ(character->char_type, 0);
    EXPECT_EQ(character->char_network_peer_id, 4);
    network_roles_reset_for_tests();
}

TEST_F(SceneLiveCharacters, DuringHalloweenEachCharacterWearsTheCostumeOfItsIdAndKeepsItsSavedLook)
{
    // A full copy, not a reference: the next line changes the shared settings, and the last line
    // of the test puts this copy back.
    const c_game_settings saved_settings = game_settings_get();
    game_settings_get().seasonal_flags = seasonal_flag_halloween;
    // Four records in a row: the costume's hat goes round four choices by id.
    std::vector<c_object_record*> records;
    for (int i = 0; i < 4; ++i)
    {
        c_object_record& record = scene.objects.create_character_record(vx_mat4d{}, {}, 1);
        record.char_outfit = 3;
        record.char_color_seed = 77;
        record.visual_data.is_male = true;
        records.push_back(&record);
    }
    std::vector<std::int32_t> hats;
    for (c_object_record* record : records)
    {
        SCOPED_TRACE(record->id);
        scene.objects.spawn_object(*record);
        ASSERT_TRUE(record->live_object);
        const c_scene_object_character* character = record->live_object->as_character();
        ASSERT_NE(character, nullptr);
        // The same seed gives every record the same saved look; only the id picks the costume.
        c_character_visual_data costume = record->visual_data;
        // The expected look is built by hand: the costume for this id put on a copy of the saved
        // look.
        costume.apply_halloween_costume(record->id);
        // The character points at the record's live_visual_data, a separate field from
        // visual_data, so the costume never overwrites the saved look.
        ASSERT_EQ(character->visual_data, &record->live_visual_data);
        EXPECT_EQ(*character->visual_data, costume);
        EXPECT_NE(*character->visual_data, record->visual_data) << "the costume is worn";
        EXPECT_EQ(record->visual_data, records.front()->visual_data) << "the saved look stays";
        hats.push_back(character->visual_data->hat_mesh);
    }
    // std::unique only drops neighbours that are equal, so the hats are sorted first. With four
    // different hats it returns end(); one repeated hat would make it return end() - 1.
    std::sort(hats.begin(), hats.end());
    EXPECT_EQ(std::unique(hats.begin(), hats.end()), hats.end()) << "four ids, four hats";
    scene.objects.clear(scene.physics);
    game_settings_get() = saved_settings;
}

TEST_F(SceneLiveCharacters, TheAuthoritysSyncRecordOfACharacterMovesTheClientsCopy)
{
    c_scene client{c_scene::without_workers};
    client.live_objects.meshes = &meshes;
    // Set before anything is spawned, so the client's record and character are made on the
    // receiving side from the start.
    client.objects.is_authority = false;
    scene.physics.init_world();
    client.physics.init_world();
    vx_mat4d at;
    at.set_translation(vx_vec3d(3.0, 1.0, -2.0));
    c_object_record& record = scene.objects.create_character_record(at, {}, 1);
    c_object_record& mirror = client.objects.create_character_record(at, {}, 1);
    // The sync record is applied by id, so the two scenes must have given their first character
    // the same one.
    ASSERT_EQ(mirror.id, record.id);
    scene.objects.spawn_object(record);
    client.objects.spawn_object(mirror);
    // Physics changes are queued until execute_events, so the capsule bodies are looked at only
    // after this has run in both scenes.
    scene.physics.execute_events();
    client.physics.execute_events();
    c_scene_object_character* character = record.live_object->as_character();
    c_scene_object_character* copy = mirror.live_object->as_character();
    ASSERT_NE(character, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(character->capsule_body, nullptr);
    ASSERT_NE(copy->capsule_body, nullptr);

    // On the authority the character was hurt, sat down and moved.
    vx_mat4d moved;
    moved.set_rotation_y(0.5);
    moved.set_translation(vx_vec3d(8.0, 2.0, -6.0));
    scene.physics.set_transform(character->capsule_body, moved);
    scene.physics.set_linear_velocity(character->capsule_body, {1.0f, 0.0f, 2.0f});
    // The move and the speed must be carried out before the record is written from this physics
    // scene.
    scene.physics.execute_events();
    // These fields change on the authority alone and after both spawns, so the mirror can get them
    // only through the bytes.
    record.pseudo_health = 42.0f;
    record.attach_state.vehicle_seat = {7, 1, {2, 0, 3}, true};
    record.attach_state.carrying_object = {55, true};

    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(write_object_sync_record(scene.physics, record, bytes));
    // Cut short, it changes nothing.
    client.objects.apply_physics_state(client.physics, mirror.id, {bytes.data(), bytes.size() / 2});
    client.physics.execute_events();
    EXPECT_NE(copy->capsule_body->transform.translation(), vx_vec3d(8.0, 2.0, -6.0));

    // The same bytes at full length, so the cut is the only difference from the call that had no
    // effect.
    client.objects.apply_physics_state(client.physics, mirror.id, {bytes.data(), bytes.size()});
    client.physics.execute_events();
    EXPECT_EQ(mirror.pseudo_health, 42.0f);
    EXPECT_EQ(mirror.attach_state, record.attach_state);
    const vx_mat4d& got = copy->capsule_body->transform;
    // All 16 matrix elements are compared, rotation included, with 1e-6 of room for rounding on
    // the way.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], moved[i], 1e-6) << i;
    EXPECT_EQ(copy->capsule_body->linear_velocity, vx_vec3(1.0f, 0.0f, 2.0f));

    // Each scene clears its objects with its own physics scene, which holds their bodies.
    scene.objects.clear(scene.physics);
    client.objects.clear(client.physics);
}

} // namespace
