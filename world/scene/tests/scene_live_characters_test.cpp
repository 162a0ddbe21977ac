// Characters as live objects of the world container: made and completed when their record goes
// live, released on every path that drops them.

#include "engine/physics/vx_physics_scene.h"
#include "net/messages/network_roles.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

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
        names.emplace_back(name.view());
        return false;
    }
    std::vector<std::string> names;
};

class SceneLiveCharacters : public ::testing::Test
{
protected:
    SceneLiveCharacters() { scene.live_objects.meshes = &meshes; }

    std::uint32_t listed(const c_scene_object_character* character) const
    {
        std::uint32_t count = 0;
        for (const link_endpoint* link : scene.radios)
            count += link == &character->radio_link ? 1u : 0u;
        return count;
    }

    counting_meshes meshes;
    c_scene scene{c_scene::without_workers};
};

TEST_F(SceneLiveCharacters, MissionCharacterGoesLiveListedOnceWithoutTargetAndIsReleased)
{
    vx_mat4d at;
    at.set_translation(vx_vec3d(3.0, 1.0, -2.0));
    c_object_record& record = scene.objects.create_character_record(at, {}, 1);
    record.char_tail_offset = vx_vec3(0.0f, 0.0f, 1.0f);
    scene.objects.spawn_object(record);

    ASSERT_TRUE(record.live_object);
    c_scene_object_character* character = record.live_object->as_character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->owner_record, &record);
    EXPECT_EQ(character->owner_tag.owner, &record);
    EXPECT_EQ(character->render_target.object, nullptr);
    EXPECT_EQ(listed(character), 1u);
    EXPECT_EQ(character->replicated_position.position, vx_vec3d(3.0, 1.0, -2.0));
    ASSERT_FALSE(meshes.names.empty());
    EXPECT_TRUE(meshes.names[0] == "meshes/survivor_male.anim" ||
                meshes.names[0] == "meshes/survivor_female.anim");
    // No peer: no sound names.
    EXPECT_TRUE(character->footstep_sounds[0].is_empty());

    scene.objects.destroy_record(record, scene.physics);
    EXPECT_TRUE(scene.radios.empty());
}

TEST_F(SceneLiveCharacters, OtherRecordsStayPlainAndHigherTypesAreNotListed)
{
    c_object_record& crate =
        scene.objects.create_object_record(vx_mat4d{}, static_cast<e_dynamic_object_type>(2));
    scene.objects.spawn_object(crate);
    ASSERT_TRUE(crate.live_object);
    EXPECT_EQ(crate.live_object->as_character(), nullptr);

    c_object_record& mission = scene.objects.create_character_record(vx_mat4d{}, {}, 2);
    scene.objects.spawn_object(mission);
    ASSERT_NE(mission.live_object->as_character(), nullptr);
    EXPECT_TRUE(scene.radios.empty());
}

TEST_F(SceneLiveCharacters, EveryDropPathEmptiesTheList)
{
    for (int path = 0; path < 2; ++path)
    {
        SCOPED_TRACE(path);
        for (int i = 0; i < 3; ++i)
        {
            c_object_record& record = scene.objects.create_character_record(vx_mat4d{}, {}, 1);
            scene.objects.spawn_object(record);
        }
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
                c_object_record& record = *scene.objects.live_records().at(0);
                scene.objects.release_live_object(record, &scene.physics);
                (void)scene.objects.remove_live(record);
            }
        }
        EXPECT_TRUE(scene.radios.empty());
        scene.objects.clear(scene.physics);
    }
}

TEST_F(SceneLiveCharacters, PeerBindingUpdatesTheLiveCharacter)
{
    network_roles_reset_for_tests();
    set_network_roles(true, false);
    c_object_record& record = scene.objects.create_character_record(vx_mat4d{}, {}, 1);
    scene.objects.spawn_object(record);
    c_scene_object_character* character = record.live_object->as_character();
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->char_network_peer_id, 0xFFFF);

    fake_session session;
    session.add(4, "Ann", std::nullopt);
    c_object_record* bound = scene.attach_peer_character(session, 4, vx_vec3d());
    ASSERT_EQ(bound, &record);
    ASSERT_EQ(record.live_object->as_character(), character);
    EXPECT_EQ(character->char_type, 0);
    EXPECT_EQ(character->char_network_peer_id, 4);
    network_roles_reset_for_tests();
}

} // namespace
