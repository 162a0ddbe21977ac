#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/tests/test_skeletons.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{

constexpr auto pose_kind = static_cast<c_scene_object_creature::e_creature_type>(0);
constexpr float pi = std::numbers::pi_v<float>;

// Root, a neck 0.5 up, a head 0.2 ahead of it (-z) and a jaw 0.1 ahead of the head.
c_skinned_mesh_instance head_skeleton()
{
    std::vector<test_bone> bones(4);
    bones[1] = {.parent = 0, .offset = {0.0f, 0.5f, 0.0f}};
    bones[2] = {.parent = 1, .offset = {0.0f, 0.0f, -0.2f}};
    bones[3] = {.parent = 2, .offset = {0.0f, 0.0f, -0.1f}};
    c_skinned_mesh_instance mesh;
    build_test_skeleton(mesh, bones);
    return mesh;
}

void expect_at(const vx_mat4& m, const vx_vec3& at, const char* what)
{
    EXPECT_NEAR(m.translation().x, at.x, 1e-5f) << what;
    EXPECT_NEAR(m.translation().y, at.y, 1e-5f) << what;
    EXPECT_NEAR(m.translation().z, at.z, 1e-5f) << what;
}

TEST(CreaturePose, LookingTurnsNeckThenHeadAndADraggingJawCloses)
{
    const c_skinned_mesh_instance mesh = head_skeleton();
    struct row
    {
        const char* name;
        bool looking;
        float yaw;
        bool dragging;
        std::uint32_t jaw;
        vx_vec3 head;
        vx_vec3 jaw_at;
        // The jaw frame's forward (-z column) in the world.
        vx_vec3 jaw_forward;
    };
    // A yaw of pi turns neck and head a quarter each: the head swings to -x, the jaw ahead of it
    // faces +z. Dragging closes the jaw's own rotation, so a jaw on the head bone keeps only the
    // neck's quarter turn.
    const row rows[] = {
        {"rest", false, 0.0f, false, 3, {0.0f, 0.5f, -0.2f}, {0.0f, 0.5f, -0.3f}, {0.0f, 0.0f, -1.0f}},
        {"looking", true, pi, false, 3, {-0.2f, 0.5f, 0.0f}, {-0.2f, 0.5f, 0.1f}, {0.0f, 0.0f, 1.0f}},
        {"looking, dragging",
         true,
         pi,
         true,
         2,
         {-0.2f, 0.5f, 0.0f},
         {-0.2f, 0.5f, 0.0f},
         {-1.0f, 0.0f, 0.0f}},
        {"not looking", false, pi, false, 3, {0.0f, 0.5f, -0.2f}, {0.0f, 0.5f, -0.3f}, {0.0f, 0.0f, -1.0f}},
    };
    c_scene_object_creature prey(nullptr, vx_mat4d(), pose_kind, 1.0f, 9);
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        c_scene_object_creature c(nullptr, vx_mat4d(), pose_kind, 1.0f, 8);
        c.size = 1.0f;
        c.neck_bone = 1;
        c.head_bone = 2;
        c.jaw_bone = r.jaw;
        c.looking = r.looking;
        c.head_yaw = r.yaw;
        c.dragged_object = r.dragging ? &prey : nullptr;
        c.compute_pose(mesh);
        c.capture_head_jaw(mesh);
        expect_at(c.head_matrix, r.head, "head");
        expect_at(c.jaw_matrix, r.jaw_at, "jaw");
        const vx_vec3 forward = c.jaw_matrix.transform_direction({0.0f, 0.0f, -1.0f});
        EXPECT_NEAR(forward.x, r.jaw_forward.x, 1e-5f);
        EXPECT_NEAR(forward.z, r.jaw_forward.z, 1e-5f);
    }
}

TEST(CreaturePose, TranslationsScaleWithSizeAndMissingBonesKeepTheirFrames)
{
    const c_skinned_mesh_instance mesh = head_skeleton();
    c_scene_object_creature c(nullptr, vx_mat4d(), pose_kind, 1.0f, 8);
    c.size = 2.0f;
    c.head_bone = 2;
    c.jaw_bone = 0;
    c.compute_rest_pose(mesh);
    c.capture_head_jaw(mesh);
    expect_at(c.head_matrix, {0.0f, 1.0f, -0.4f}, "head at twice the size");
    EXPECT_EQ(c.jaw_matrix, vx_mat4()) << "bone 0 means none";

    // More bones than the creature keeps: nothing is posed or captured.
    c_skinned_mesh_instance big;
    build_test_skeleton(big, test_chain(c_scene_object_creature::bone_matrix_count + 1));
    c_scene_object_creature d(nullptr, vx_mat4d(), pose_kind, 1.0f, 8);
    d.head_bone = 2;
    d.bone_matrices[1].set_translation({7.0f, 0.0f, 0.0f});
    d.compute_pose(big);
    d.capture_head_jaw(big);
    EXPECT_FLOAT_EQ(d.bone_matrices[1].translation().x, 7.0f);
    EXPECT_EQ(d.head_matrix, vx_mat4());
}

} // namespace
