#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

void expect_near(const vx_mat4& a, const vx_mat4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

vx_quat about_z(float angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

// A chain root -> arm -> hand, two clips ("bend" turns the arm about z over the cycle, "lift"
// moves the hand up) and one part of one triangle in three vertex colours.
anim_mesh_description arm_mesh()
{
    anim_mesh_description mesh;
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    part.render_kind = 0x10001;
    const vx_color colours[3] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
    const vx_vec3 positions[3] = {{-1, 0, 0}, {2, 3, 0}, {0, 0, -4}};
    for (int v = 0; v < 3; ++v)
        anim_put_vertex(part.vertex_bytes, positions[v], colours[v], {0, 1, 0}, {1, 1, 0, 0});
    part.indices = {0, 1, 2};
    for (const char* name : {"root", "arm", "hand"})
        mesh.bones.emplace_back().name = name;
    mesh.bones[0].children = {1};
    mesh.bones[1].children = {2};
    mesh.bones[1].translation = {0, 1, 0};
    mesh.bones[2].translation = {1, 0, 0};
    mesh.clips.resize(2);
    anim_mesh_description::clip& bend = mesh.clips[0];
    bend.name = "bend";
    anim_mesh_description::clip& lift = mesh.clips[1];
    lift.name = "lift";
    for (std::uint32_t b = 0; b < 3; ++b)
    {
        bend.tracks.push_back({b, {}, {}});
        lift.tracks.push_back({b, {}, {}});
    }
    bend.tracks[1].rotations = {{1000, about_z(0.0f)}, {3000, about_z(1.0f)}};
    bend.tracks[1].positions = {{1000, {0, 0, 0}}, {3000, {2, 0, 0}}};
    lift.tracks[2].positions = {{0, {0, 0.5f, 0}}};
    lift.tracks[2].rotations = {{0, about_z(0.5f)}};
    return mesh;
}

class SkinnedMeshInstance : public ::testing::Test
{
protected:
    void TearDown() override
    {
        instance.release(&resources);
        resources.discard_all(gpu);
    }

    void build(const anim_mesh_description& mesh, c_resource_manager_deferred* manager)
    {
        std::string reason;
        ASSERT_TRUE(instance.build(manager, anim_file_write(mesh), reason)) << reason;
    }

    // Queued events of each kind: create, vertex update, index update, destroy.
    std::array<int, 4> queued_kinds() const
    {
        std::array<int, 4> kinds{};
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& e)
            {
                kinds[0] += dynamic_cast<const c_resource_manager_deferred::event_create_object_geometry*>(
                                &e) != nullptr;
                kinds[1] +=
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(
                        &e) != nullptr;
                kinds[2] +=
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_index*>(
                        &e) != nullptr;
                kinds[3] +=
                    dynamic_cast<const c_resource_manager_deferred::event_destroy_object*>(&e) != nullptr;
            });
        return kinds;
    }

    // The colour bytes of each vertex of the last queued vertex update.
    std::vector<vx_color> queued_colours() const
    {
        std::vector<vx_color> colours;
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& e)
            {
                const auto* update =
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(&e);
                if (update == nullptr)
                    return;
                EXPECT_EQ(update->vertex_size, 52u);
                colours.clear();
                for (std::uint32_t v = 0; v < update->vertex_count; ++v)
                {
                    vx_color c;
                    std::memcpy(&c, update->vertex_bytes.data() + v * 52 + 12, 4);
                    colours.push_back(c);
                }
            });
        return colours;
    }

    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    c_skinned_mesh_instance instance;
};

TEST(SkinnedMeshTrack, SamplesKeysAndBetween)
{
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(anim_file_write(arm_mesh()), reason)) << reason;
    c_skinned_mesh_instance instance;
    instance.build(nullptr, data);
    const c_skinned_mesh_instance::track& track = instance.animations().at(0).tracks.at(1);
    vx_mat4 first;
    vx_mat4 last;
    about_z(1.0f).to_mat4_rotation(last);
    last.set_translation({2, 0, 0});
    vx_mat4 middle;
    about_z(0.5f).to_mat4_rotation(middle);
    middle.set_translation({1, 0, 0});
    struct sample_case
    {
        std::uint16_t frame;
        vx_mat4 expected;
    };
    for (const sample_case& c : {sample_case{1000, first}, sample_case{0, first}, sample_case{3000, last},
                                 sample_case{65535, last}, sample_case{2000, middle}})
    {
        SCOPED_TRACE(c.frame);
        expect_near(track.sample(c.frame), c.expected);
    }
    // A track without keys is the identity.
    EXPECT_EQ(instance.animations().at(0).tracks.at(0).sample(500), vx_mat4());
}

TEST_F(SkinnedMeshInstance, BlendsTwoClipsByWeight)
{
    build(arm_mesh(), nullptr);
    const c_skinned_mesh_instance::animation* bend = instance.animation_at(0);
    const c_skinned_mesh_instance::animation* lift = instance.animation_at(1);
    // Each clip alone: bind x key of each bone.
    std::array<vx_mat4, 3> only_a{};
    std::array<vx_mat4, 3> only_b{};
    for (std::uint32_t b = 0; b < 3; ++b)
    {
        only_a[b] = vx_mat4_multiply(instance.bones().at(b).bind, bend->tracks.at(b).sample(2000));
        only_b[b] = vx_mat4_multiply(instance.bones().at(b).bind, lift->tracks.at(b).sample(0));
    }
    std::array<vx_mat4, 3> pose{};
    // The same clip twice gives B's time whatever the weight.
    ASSERT_TRUE(instance.blend_pose(bend, bend, 0.3f, 9, 2000, pose));
    EXPECT_EQ(pose, only_a);
    // Weight 0.999 gives clip B at B's time exactly.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.999f, 2000, 0, pose));
    EXPECT_EQ(pose, only_b);
    // Weight 0 gives clip A at A's time.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.0f, 2000, 0, pose));
    for (int b = 0; b < 3; ++b)
        expect_near(pose[b], only_a[b]);
    // Half way: halfway translations, and pose_bone agrees with blend_pose.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.5f, 2000, 0, pose));
    EXPECT_NEAR(pose[2].translation().y, 0.25f, 1e-6f);
    vx_mat4 hand;
    instance.pose_bone(2, bend, lift, 0.5f, 2000, 0, hand);
    EXPECT_EQ(hand, pose[2]);
    vx_mat4 untouched;
    instance.pose_bone(3, bend, lift, 0.5f, 2000, 0, untouched);
    EXPECT_EQ(untouched, vx_mat4());
}

TEST_F(SkinnedMeshInstance, NoClipOrMismatchedClipsGiveBindPoseAndIdentitySkinning)
{
    // A clip of two tracks against the three of "bend".
    anim_mesh_description other = arm_mesh();
    other.clips[0].tracks.pop_back();
    c_skinned_mesh_instance short_clips;
    std::string reason;
    ASSERT_TRUE(short_clips.build(nullptr, anim_file_write(other), reason)) << reason;

    build(arm_mesh(), nullptr);
    const c_skinned_mesh_instance::animation* bend = instance.animation_at(0);
    for (const c_skinned_mesh_instance::animation* b :
         {static_cast<const c_skinned_mesh_instance::animation*>(nullptr), instance.animation_at(2),
          short_clips.animation_at(0)})
    {
        std::array<vx_mat4, 3> pose{};
        std::array<vx_mat4, 3> skin{};
        std::array<vx_mat4, 3> world{};
        ASSERT_TRUE(instance.blend_pose(bend, b, 0.5f, 2000, 2000, pose));
        std::uint32_t count = 0;
        ASSERT_TRUE(instance.get_bone_matrices(pose, skin, world, count));
        EXPECT_EQ(count, 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(pose[i], instance.bones().at(i).bind);
            expect_near(skin[i], vx_mat4());
        }
        EXPECT_EQ(world[2].translation(), vx_vec3(1, 1, 0));
    }
}

TEST_F(SkinnedMeshInstance, WorldPoseFollowsTheTreeAndShortSpansAreRefused)
{
    build(arm_mesh(), nullptr);
    std::array<vx_mat4, 3> pose{};
    ASSERT_TRUE(instance.blend_pose(instance.animation_at(1), instance.animation_at(1), 1.0f, 0, 0, pose));
    std::array<vx_mat4, 3> world{};
    vx_mat4 parent;
    parent.set_translation({10, 0, 0});
    ASSERT_TRUE(instance.compute_world_pose(1, pose, world, parent));
    EXPECT_EQ(world[0], vx_mat4());
    EXPECT_EQ(world[1].translation(), vx_vec3(10, 1, 0));
    EXPECT_EQ(world[2], vx_mat4_multiply(world[1], pose[2]));
    EXPECT_FALSE(instance.compute_world_pose(3, pose, world, parent));

    // A 20-bone mesh against the character's arrays cut to 16.
    anim_mesh_description twenty;
    twenty.bones.resize(20);
    for (std::uint32_t b = 0; b + 1 < 20; ++b)
        twenty.bones[b].children = {b + 1};
    build(twenty, nullptr);
    std::array<vx_mat4, 20> full{};
    std::array<vx_mat4, 16> sixteen{};
    sixteen[0].set_translation({7, 7, 7});
    const std::array<vx_mat4, 16> before = sixteen;
    std::uint32_t count = 99;
    EXPECT_FALSE(instance.blend_pose(nullptr, nullptr, 0.0f, 0, 0, sixteen));
    EXPECT_FALSE(instance.get_bone_matrices(full, sixteen, full, count));
    EXPECT_FALSE(instance.get_bone_matrices(full, full, sixteen, count));
    EXPECT_FALSE(instance.compute_world_pose(0, full, sixteen, vx_mat4()));
    EXPECT_EQ(sixteen, before);
    EXPECT_EQ(count, 99u);
}

TEST_F(SkinnedMeshInstance, ColourMappingAppliesAtBuild)
{
    const vx_color skin{0, 0, 255, 255};
    const vx_color tan{200, 150, 100, 255};
    const vx_color chest{255, 0, 0, 255};
    instance.set_colour_mapping(skin, tan);
    instance.set_colour_mapping(chest, chest);
    ASSERT_EQ(instance.colour_map().size(), 2u);
    build(arm_mesh(), &resources);
    // The first equal key wins; mapping a key to itself changes nothing.
    EXPECT_EQ(queued_colours(), (std::vector<vx_color>{tan, chest, tan}));

    instance.set_colour_mapping(skin, chest);
    EXPECT_EQ(instance.colour_map().at(0).value, chest);
    instance.set_colour_mapping(skin, skin);
    ASSERT_EQ(instance.colour_map().size(), 1u);
    EXPECT_EQ(instance.colour_map().at(0).key, chest);
}

TEST_F(SkinnedMeshInstance, GeometryIsCreatedOnceRefilledAndReleased)
{
    build(arm_mesh(), &resources);
    ASSERT_TRUE(instance.is_loaded());
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{1, 1, 1, 0}));
    const c_skinned_mesh_instance::part& part = instance.parts().at(0);
    EXPECT_FALSE(part.handle.empty());
    EXPECT_EQ(part.render_kind, 1);
    EXPECT_EQ(part.vertex_count, 3u);
    EXPECT_EQ(part.bounds_min, vx_vec3d(-1, 0, -4));
    EXPECT_EQ(instance.bounds_max(), vx_vec3d(2, 3, 0));

    // Another file with the same part count: updates, no creates.
    resources.discard_all(gpu);
    anim_mesh_description other = arm_mesh();
    other.bones[1].name = "forearm";
    build(other, &resources);
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{0, 1, 1, 0}));

    // Release queues the destroy; bones and clips still pose.
    resources.discard_all(gpu);
    instance.release(&resources);
    EXPECT_FALSE(instance.is_loaded());
    EXPECT_TRUE(instance.parts().at(0).handle.empty());
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{0, 0, 0, 1}));
    std::array<vx_mat4, 3> pose{};
    EXPECT_TRUE(
        instance.blend_pose(instance.animation_at(0), instance.animation_at(0), 0.0f, 2000, 2000, pose));
    EXPECT_NE(pose[1], instance.bones().at(1).bind);

    // Another part count makes the list anew: nothing of the old list is left without a destroy.
    resources.discard_all(gpu);
    build(arm_mesh(), &resources);
    anim_mesh_description two_parts = arm_mesh();
    two_parts.parts.emplace_back();
    build(two_parts, &resources);
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{3, 3, 3, 1}));
}

TEST_F(SkinnedMeshInstance, WithoutAManagerNothingIsQueued)
{
    build(arm_mesh(), nullptr);
    EXPECT_TRUE(instance.is_loaded());
    EXPECT_TRUE(instance.parts().at(0).handle.empty());
    EXPECT_EQ(instance.parts().at(0).triangle_count, 1u);
    instance.release();
    EXPECT_EQ(resources.queued_count(), 0u);
}

TEST_F(SkinnedMeshInstance, BoneReferencesFollowNamesAcrossLoads)
{
    build(arm_mesh(), nullptr);
    c_skinned_mesh_instance::bone_reference* hand = instance.add_bone_reference("hand");
    c_skinned_mesh_instance::bone_reference* missing = instance.add_bone_reference("tail");
    c_skinned_mesh_instance::bone_reference* again = instance.add_bone_reference("hand");
    EXPECT_NE(hand, again);
    EXPECT_EQ(hand->bone_index, 2u);
    EXPECT_EQ(missing->bone_index, 0u);

    anim_mesh_description other = arm_mesh();
    other.bones[1].name = "hand";
    other.bones[2].name = "Hand";
    build(other, nullptr);
    EXPECT_EQ(hand->bone_index, 1u);
    EXPECT_EQ(again->bone_index, 1u);
    EXPECT_EQ(instance.bone_references().size(), 3u);
}

TEST_F(SkinnedMeshInstance, RefusedFileKeepsTheEarlierContent)
{
    build(arm_mesh(), nullptr);
    anim_mesh_description cyclic = arm_mesh();
    cyclic.bones[2].children = {1};
    std::string reason;
    EXPECT_FALSE(instance.build(nullptr, anim_file_write(cyclic), reason));
    EXPECT_EQ(reason, "the bones' child lists hold a cycle");
    EXPECT_FALSE(instance.is_loaded());
    EXPECT_EQ(instance.bones().size(), 3u);
    EXPECT_EQ(instance.animations().size(), 2u);
}

TEST_F(SkinnedMeshInstance, DegenerateBoneGetsTheIdentityAsInverseBind)
{
    anim_mesh_description mesh = arm_mesh();
    mesh.bones[1].rotation = vx_mat3_scale_uniform(0.0f);
    build(mesh, nullptr);
    EXPECT_EQ(instance.degenerate_bone_count(), 2u);
    EXPECT_EQ(instance.bones().at(1).inverse_bind, vx_mat4());
    EXPECT_EQ(instance.bones().at(2).inverse_bind, vx_mat4());
    EXPECT_TRUE(transform_is_finite(instance.bones().at(0).inverse_bind));

    // Shapes: defaults without a record, the last of two records for one bone.
    EXPECT_FALSE(instance.bones().at(0).has_shape);
    EXPECT_EQ(instance.bones().at(0).shape_radius, 0.5f);
    mesh.shapes.resize(3);
    mesh.shapes[0].bone = 1;
    mesh.shapes[1].bone = 1;
    mesh.shapes[1].radius = 0.25f;
    mesh.shapes[1].translation = {0, 2, 0};
    mesh.shapes[2].bone = 7;
    build(mesh, nullptr);
    EXPECT_TRUE(instance.bones().at(1).has_shape);
    EXPECT_EQ(instance.bones().at(1).shape_radius, 0.25f);
    EXPECT_EQ(instance.bones().at(1).shape_transform.translation(), vx_vec3d(0, 2, 0));
}

// The project's own character meshes through the real load.
TEST(SkinnedMeshRom, SurvivorMeshesLoadWithTheCharactersBones)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(MV_SOURCE_DIR);
    vx_fair_mutex lock;
    for (const char* path : {"meshes/survivor_male.anim", "meshes/survivor_female.anim"})
    {
        SCOPED_TRACE(path);
        c_skinned_mesh_instance mesh;
        std::string reason;
        ASSERT_TRUE(mesh.load(lock, nullptr, path, reason)) << reason;
        const std::uint32_t bones = mesh.bones().size();
        EXPECT_LE(bones, 32u);
        for (const char* name :
             {"root", "right_hand", "head", "chest", "stomach", "right_shoulder", "right_elbow", "right_hand",
              "right_fingers", "right_fingers_2", "left_shoulder", "left_elbow", "left_hand", "left_fingers"})
        {
            const c_skinned_mesh_instance::bone_reference* reference = mesh.add_bone_reference(name);
            EXPECT_EQ(reference->bone_index == 0, std::string(name) == "root") << name;
        }
        for (const c_skinned_mesh_instance::bone& bone : mesh.bones())
            EXPECT_EQ(bone.has_shape, bone.name.view().find("fingers") == std::string_view::npos)
                << bone.name.c_str();
        // "idle" and "walk", then one clip for each name the character controller binds.
        ASSERT_EQ(mesh.animations().size(), 43u);
        EXPECT_EQ(mesh.find_clip("idle"), 0);
        EXPECT_EQ(mesh.find_clip("walk"), 1);
        for (const char* name :
             {"ground_idle", "ground_walk", "ground_jog", "jump", "emote_salute", "salute_idle"})
            EXPECT_GE(mesh.find_clip(name), 2) << name;
        for (const c_skinned_mesh_instance::animation& clip : mesh.animations())
            EXPECT_EQ(clip.tracks.size(), bones);
        ASSERT_EQ(mesh.parts().size(), 2u);
        EXPECT_EQ(mesh.parts().at(0).render_kind, 0);
        EXPECT_EQ(mesh.parts().at(1).render_kind, 1);
        std::array<vx_mat4, 32> pose{};
        std::array<vx_mat4, 32> skin{};
        std::array<vx_mat4, 32> world{};
        ASSERT_TRUE(mesh.blend_pose(mesh.animation_at(0), mesh.animation_at(0), 0.0f, 0, 0, pose));
        std::uint32_t count = 0;
        ASSERT_TRUE(mesh.get_bone_matrices(pose, skin, world, count));
        for (std::uint32_t b = 0; b < count; ++b)
            EXPECT_TRUE(transform_is_finite(skin[b])) << b;
        // Standing: the head above the hips, the feet near the ground.
        EXPECT_GT(world[mesh.add_bone_reference("head")->bone_index].translation().y, 1.2f);
    }
    std::filesystem::current_path(previous);
}

} // namespace
