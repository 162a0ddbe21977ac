/*
 * Checks that complete_character fills a newly built character from its record, its looks and a
 * bundle of services, and that release_runtime undoes it. What gets filled depends on the peer id
 * in the record, the character type and whether there is a resource manager, so the first test
 * walks through the combinations of these three. The fixture owns the link list, the resource
 * manager and the recording mesh library, and the characters borrow them. A character therefore
 * has to be released before it is destroyed, or the list could keep a pointer to its radio_link.
 */
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/characters/character_sound_names.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_completion.h"
#include "world/characters/object/tests/recording_mesh_library.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

struct completion_case
{
    std::uint16_t peer;
    std::int32_t char_type;
    bool drawing;
};

// Holds what a character borrows. The characters are made inside the tests, so they are destroyed
// before the record, the link list and the sounds they point to.
class CharacterCompletion : public ::testing::Test
{
protected:
    CharacterCompletion()
    {
        vx_mat4d at;
        at.set_translation(vx_vec3d(4.0, 5.0, 6.0));
        record = std::make_unique<c_object_record>(7u, at, dynamic_object_type_character);
        // The first component is the yaw and the second the pitch. The signs and sizes differ, so
        // a swapped copy shows up.
        record->char_orientation = vx_vec2(0.25f, -0.5f);
        record->char_tail_offset = vx_vec3(0.0f, 0.0f, 1.0f);
        record->inventory_data.get_slot(10).color = vx_color(1, 2, 3, 255);
        sounds.footsteps[0] = vx_string("step");
        sounds.parachute_loop = vx_string("loop");
    }

    // The position comes from the record, as (4, 5, 6), so completion and construction start from
    // the same place.
    std::unique_ptr<c_scene_object_character> make(std::int32_t char_type)
    {
        return std::make_unique<c_scene_object_character>(record.get(), record->transform.translation(),
                                                          char_type);
    }

    // A null resource manager stands for a process that does not draw. The other services are
    // given either way, so only the drawing side varies.
    character_completion_services services(bool drawing)
    {
        character_completion_services s;
        s.resources = drawing ? &resources : nullptr;
        s.meshes = &library;
        s.radio_link_list = &links;
        s.sounds = &sounds;
        s.audio_context = &audio_context;
        return s;
    }

    std::unique_ptr<c_object_record> record;
    c_character_visual_data appearance;
    c_resource_manager_deferred resources;
    recording_mesh_library library;
    vx_ring_array<link_endpoint*> links;
    character_sound_names sounds;
    int audio_context = 0;
    vx_physics_scene physics;
};

TEST_F(CharacterCompletion, TargetLinkAndSoundsByPeerTypeAndDrawingSide)
{
    for (std::uint16_t peer : {std::uint16_t{3}, std::uint16_t{0xFFFF}})
    {
        for (std::int32_t char_type : {0, 1, 2})
        {
            for (bool drawing : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << "peer " << peer << " type " << char_type << " drawing " << drawing);
                record->char_network_peer_id = peer;
                auto character = make(char_type);
                library.character = character.get();
                // The manager is shared by the combinations and its queue keeps growing, so the
                // release is measured as a difference and not as a total.
                const std::uint32_t queued_before = resources.queued_count();
                complete_character(*character, *record, appearance, services(drawing));

                const bool has_peer = peer != 0xFFFF;
                EXPECT_EQ(character->char_network_peer_id, peer);
                EXPECT_EQ(character->render_target.object != nullptr, has_peer && drawing);
                std::uint32_t listed = 0;
                // Counts by address, so an endpoint listed twice would give 2 and fail.
                for (std::uint32_t i = 0; i < links.size(); ++i)
                    listed += links.at(i) == &character->radio_link ? 1u : 0u;
                EXPECT_EQ(listed, char_type <= 1 ? 1u : 0u);
                EXPECT_EQ(character->footstep_sounds[0].is_empty(), !has_peer);
                EXPECT_EQ(character->loop_sound.loop_name.is_empty(), !has_peer);

                character->release_runtime(drawing ? &resources : nullptr, &physics, &links);
                EXPECT_EQ(links.size(), 0u);
                EXPECT_EQ(character->render_target.object, nullptr);
                // Only a character that got a render target queues anything: peer 3 with drawing
                // adds 2, peer 0xFFFF or no drawing adds 0.
                EXPECT_EQ(resources.queued_count(), queued_before + (has_peer && drawing ? 2u : 0u));
            }
        }
    }
}

TEST_F(CharacterCompletion, OwnerValuesMeshesLooksAndPositions)
{
    record->is_local_player = true;
    record->char_network_peer_id = 0xFFFF;
    appearance.is_male = true;
    auto character = make(1);
    library.character = character.get();
    complete_character(*character, *record, appearance, services(false));

    EXPECT_EQ(character->is_local_player, 1);
    EXPECT_EQ(character->visual_data, &appearance);
    EXPECT_EQ(character->owner_tag.kind, 2);
    EXPECT_EQ(character->owner_tag.owner, record.get());
    // Stops here on an empty list, since the next lines index its first and last entries.
    ASSERT_FALSE(library.loads.empty());
    EXPECT_EQ(library.loads[0].part, 8);
    EXPECT_EQ(library.loads[0].name, "meshes/survivor_male.anim");
    EXPECT_EQ(library.loads.back().part, 18);
    EXPECT_TRUE(character->part_meshes[8].is_loaded());
    EXPECT_NE(character->named_bones[0], nullptr);
    // One pair in the record feeds several copies: the local and replicated looks, the AI's look
    // target and the logic state. If one were missed, the head would start by turning from zero.
    EXPECT_FLOAT_EQ(character->look_local.yaw, 0.25f);
    EXPECT_FLOAT_EQ(character->look_replicated.pitch, -0.5f);
    EXPECT_FLOAT_EQ(character->ai_control.look_target.yaw, 0.25f);
    EXPECT_FLOAT_EQ(character->logic_state.look_yaw, 0.25f);
    EXPECT_FLOAT_EQ(character->logic_state.look_pitch, -0.5f);
    EXPECT_EQ(character->facing, vx_vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(character->allow_free_swim, 1);
    // The current and the previous replicated position start equal, so there is no movement
    // between them at first.
    EXPECT_EQ(character->replicated_position.position, vx_vec3d(4.0, 5.0, 6.0));
    EXPECT_EQ(character->replicated_position_previous.position, vx_vec3d(4.0, 5.0, 6.0));
    character->release_runtime(nullptr, &physics, &links);
}

// Each component is checked by itself: (nan, 1, -inf) becomes (0, 1, 0), so one bad value does not
// discard the good one beside it.
TEST_F(CharacterCompletion, NonFiniteLookValuesCopyAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    record->char_orientation = vx_vec2(nan, inf);
    record->char_tail_offset = vx_vec3(nan, 1.0f, -inf);
    auto character = make(2);
    complete_character(*character, *record, appearance, services(false));
    EXPECT_EQ(character->look_local.yaw, 0.0f);
    EXPECT_EQ(character->look_local.pitch, 0.0f);
    EXPECT_EQ(character->facing, vx_vec3(0.0f, 1.0f, 0.0f));
    character->release_runtime(nullptr, &physics, &links);
}

} // namespace
