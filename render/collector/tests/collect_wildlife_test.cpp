// The collector's wildlife section: the birds' distance and state rule, their kinds' scales, and
// fish drawn by their species' models with kinds outside the table skipped.

#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_wildlife.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/environment/wildlife/c_fish.h"
#include "world/environment/wildlife/c_scene_bird.h"
#include "world/environment/wildlife/fish_species.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// bird_is_drawn takes the squared distance, so the loop squares each row first: 199 m goes in as
// 39601 against a limit of 40000.
TEST(CollectBirds, BirdsWithinTwoHundredMetresBelowStateSixAreDrawn)
{
    struct row
    {
        std::int32_t state;
        double distance;
        bool drawn;
    };
    // The rows pin both edges. The distance limit is exclusive, as 200.0 itself is refused, and
    // state 5 is the last one drawn: at the same 10 m, state 6 fails.
    const row rows[] = {
        {2, 199.0, true}, {2, 201.0, false}, {2, 200.0, false}, {0, 0.0, true},
        {5, 10.0, true},  {6, 10.0, false},  {9, 10.0, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(bird_is_drawn(r.state, r.distance * r.distance), r.drawn) << r.state << " " << r.distance;

    // Kinds 0, 4 and 9 sample the valid range and its two ends. Kinds 10 and -1 lie just outside
    // it and give scale 0 instead of reading past the table.
    EXPECT_EQ(bird_root_scale(0), 3.0f);
    EXPECT_EQ(bird_root_scale(4), 4.5f);
    EXPECT_EQ(bird_root_scale(9), 3.0f);
    EXPECT_EQ(bird_root_scale(10), 0.0f) << "kinds outside 0-9 are never indexed";
    EXPECT_EQ(bird_root_scale(-1), 0.0f);
}

// Puts a two-part mesh into the process-wide species table and takes it out again after each test.
// The parts borrow the fixture's own geometry member, which the mesh must not keep once the
// fixture is gone.
class CollectFish : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table's shared pointer takes this allocation over in reset_new, so nothing here
        // deletes it by hand.
        auto* mesh = new c_resource_mesh(vx_string("fish"));
        mesh->parts.set_count(2);
        mesh->parts.at(0).geometry.object = &geometry;
        mesh->parts.at(1).geometry.object = &geometry;
        // Layer 2 marks the glowing part: it is the one expected a second time in the additive
        // list. Part 0 keeps the default layer and is expected once.
        mesh->parts.at(1).layer = 2;
        fish_species_table()[species].mesh.reset_new(mesh);
    }

    void TearDown() override
    {
        // A reference to the table's own slot, not a copy, so the reset below empties the row for
        // the next test.
        vx_shared_ptr<c_resource_mesh>& mesh = fish_species_table()[species].mesh;
        // The borrowed geometry pointers are cleared before the mesh is dropped, because the
        // geometry belongs to the fixture and is not the mesh's to manage.
        mesh->parts.at(0).geometry.object = nullptr;
        mesh->parts.at(1).geometry.object = nullptr;
        mesh.reset();
    }

    std::unique_ptr<c_render_queue> collect(std::int32_t kind)
    {
        // Each call starts with an empty queue, so the counts of one kind do not add to those of
        // another.
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = view_flag_world;
        render_collect_context ctx(inputs, *scene, *queue);
        // The frame values are set on the context before anything is collected. The other tests
        // here keep the same order.
        render_collect_frame_values(ctx);
        c_fish fish;
        fish.fish_type = kind;
        // A size of 2 should come out as a drawn scale of 2 x 5 = 10.
        fish.scale = 2.0f;
        fish.transform.set_translation({4.0, -3.0, 2.0});
        collect_fish(ctx, fish);
        return queue;
    }

    // The row that SetUp fills, also used as the fish's kind. Row 8 must stay without a mesh,
    // since a test draws kind 8 and expects nothing.
    static constexpr std::size_t species = 7;
    // One scene for the whole suite, so a test that adds objects to it has to remove them before
    // it ends.
    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_object_geometry geometry;
    render_collect_inputs inputs;
};

TEST_F(CollectFish, EveryPartOfTheSpeciesModelIsDrawnAndGlowingPartsTwice)
{
    const auto queue = collect(static_cast<std::int32_t>(species));
    ASSERT_EQ(queue->fish_meshes.size(), 2u);
    EXPECT_EQ(queue->fish_additive_meshes.size(), 1u);
    const c_render_queue::fish_entry& entry = queue->fish_meshes.at(0);
    // The entry holds floats while the fish holds doubles. The values 4, -3 and 2 are exact in
    // both, so plain equality works.
    EXPECT_EQ(entry.transform.translation(), (vx_vec3{4.0f, -3.0f, 2.0f}));
    // The entry gets the same transform for both frames, so it carries no motion.
    EXPECT_EQ(entry.transform, entry.transform_prev);
    // Scaled by the size x 5.
    EXPECT_NEAR(vx_vec3(entry.transform.column3(0)).length(), 10.0f, 1e-4f);
    // The box stays one unit wide although the fish is scaled by 10: it does not follow the scale.
    EXPECT_EQ(entry.bounds.max.x - entry.bounds.min.x, 1.0) << "the unit box around the fish";

    // The kind equal to the species count is the first one past the table and -1 the last one
    // before it, so both bounds are tested at their edge.
    for (const std::int32_t kind : {-1, fish_species_count, 1000})
    {
        const auto skipped = collect(kind);
        EXPECT_EQ(skipped->fish_meshes.size() + skipped->fish_additive_meshes.size(), 0u) << kind;
    }
    EXPECT_EQ(collect(static_cast<std::int32_t>(species) + 1)->fish_meshes.size(), 0u)
        << "a species without a mesh";
}

// A one-bone model with one opaque triangle.
std::vector<std::uint8_t> one_bone_model_bytes()
{
    // The model is written to memory in the animation file's format, so build reads it as it would
    // a file and the tests need no data folder.
    anim_mesh_description mesh;
    mesh.bones.emplace_back().name = "root";
    auto& part = mesh.parts.emplace_back();
    part.name = "body";
    for (int v = 0; v < 3; ++v)
        anim_put_vertex(part.vertex_bytes, {float(v), 0, 0}, {255, 255, 255, 255}, {0, 1, 0}, {1, 0, 0, 0});
    part.indices = {0, 1, 2};
    return anim_file_write(mesh);
}

std::unique_ptr<c_skinned_mesh_instance> one_bone_bird()
{
    auto instance = std::make_unique<c_skinned_mesh_instance>();
    std::string reason;
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed build is reported
    // with its reason and the instance is returned all the same.
    EXPECT_TRUE(instance->build(nullptr, one_bone_model_bytes(), reason)) << reason;
    return instance;
}

// The schools are drawn without the world flag, each as the herring with its root scaled by 30;
// a school whose transform is not finite, or a set without the herring, draws nothing.
TEST_F(CollectFish, SchoolsAreTheHerringScaledAtTheirPlaceWhateverTheFlags)
{
    auto assets = std::make_unique<c_game_render_assets>();
    vx_mat4d at;
    at.set_translation({5.0, -2.0, 3.0});
    vx_mat4d broken = at;
    // A single NaN is enough to make the copy unusable. The rest equals the good school, so a
    // missing check would show as two entries instead of one.
    broken.m[0] = std::nan("");
    scene->fish_schools.push_back({at, 0});
    scene->fish_schools.push_back({broken, 0});
    // Hides the fixture's collect of the same name. It captures by reference, so the second call
    // sees the herring built after the first.
    const auto collect = [&]
    {
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = 0;
        // The assets are lent for this one collection and cleared below, since they are local to
        // the test while the inputs belong to the fixture.
        inputs.assets = assets.get();
        render_collect_context ctx(inputs, *scene, *queue);
        render_collect_frame_values(ctx);
        collect_fish_schools(ctx);
        inputs.assets = nullptr;
        return queue;
    };
    EXPECT_EQ(collect()->opaque_anim_meshes.size(), 0u) << "no herring loaded";
    std::string reason;
    ASSERT_TRUE(assets->anim_fish_herring.build(nullptr, one_bone_model_bytes(), reason)) << reason;
    const auto queue = collect();
    ASSERT_EQ(queue->opaque_anim_meshes.size(), 1u);
    const c_render_queue::skinned_mesh_entry& entry = queue->opaque_anim_meshes.at(0);
    EXPECT_EQ(entry.transform.translation(), (vx_vec3{5.0f, -2.0f, 3.0f}));
    EXPECT_EQ(entry.transform, entry.transform_prev);
    // The box is 4 units wide although the root is scaled by 30, so the scale shows in the bone
    // palette and not in the bounds.
    EXPECT_EQ(entry.bounds.max.x - entry.bounds.min.x, 4.0);
    ASSERT_EQ(entry.bone_palette.size(), 1u);
    // The length of the matrix's first column is its scale along x, whatever the rotation.
    EXPECT_NEAR(vx_vec3(entry.bone_palette.at(0).column3(0)).length(), fish_school_root_scale, 1e-4f);
    ASSERT_EQ(entry.bone_palette_prev.size(), 1u);
    EXPECT_EQ(entry.bone_palette_prev.at(0), entry.bone_palette.at(0)) << "the scratch palette as previous";
    // The scene outlives this test, so schools left in it would still be there for the next one.
    scene->fish_schools.destroy();
    assets->anim_fish_herring.destroy();
}

TEST_F(CollectFish, BirdsAreDrawnNearTheViewScaledByKindAndKeepTheirPose)
{
    const auto model = one_bone_bird();
    struct row
    {
        double distance;
        std::int32_t kind;
        std::int32_t state;
        bool drawn;
    };
    // Each refused row fails for one reason only: 201 m for distance, kinds 10 and -2 for the
    // scale table, and 6 for the state.
    const row rows[] = {
        {199.0, 0, c_scene_bird::flying, true},   {201.0, 0, c_scene_bird::flying, false},
        {10.0, 4, c_scene_bird::resting, true},   {10.0, 10, c_scene_bird::resting, false},
        {10.0, -2, c_scene_bird::resting, false}, {10.0, 0, 6, false},
    };
    for (const row& r : rows)
    {
        // The bird is placed along x, with the default inputs as the viewpoint, so its x is its
        // distance from the view.
        c_scene_bird bird({r.distance, 0.0, 0.0});
        // The bird holds a plain pointer, so the model is declared outside the loop and outlives
        // each bird.
        bird.mesh = model.get();
        bird.kind = r.kind;
        bird.behaviour = r.state;
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = view_flag_world;
        render_collect_context ctx(inputs, *scene, *queue);
        render_collect_frame_values(ctx);
        collect_birds(ctx, bird);
        ASSERT_EQ(queue->opaque_anim_meshes.size(), r.drawn ? 1u : 0u) << r.distance << " " << r.kind;
        if (!r.drawn)
            continue;
        // The root bone carries the kind's scale into the stored skinning matrices.
        const float scale = r.kind == 4 ? 4.5f : 3.0f;
        EXPECT_NEAR(vx_vec3(bird.bones[0].column3(0)).length(), scale, 1e-4f);
        // Collecting also changes the bird: its previous transform is brought up to the current
        // one, ready for the next frame.
        EXPECT_EQ(bird.transform_previous, bird.transform);
        EXPECT_EQ(queue->opaque_anim_meshes.at(0).bounds.max.y - queue->opaque_anim_meshes.at(0).bounds.min.y,
                  4.0);
    }
}

// A flapping bird read from the data folder: each tick moves its clip time, and the pose the
// collector keeps for the renderer moves the wing bones with it.
TEST_F(CollectFish, AFlappingBirdsWingBonesMoveBetweenTicks)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/meshes/animal_bird_seagull.anim",
                     std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // vector rather than an error here.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    c_skinned_mesh_instance model;
    std::string reason;
    ASSERT_TRUE(model.build(nullptr, bytes, reason)) << reason;
    ASSERT_GE(model.find_clip("flapping"), 0);
    std::vector<std::uint32_t> wings;
    // Wing bones are found by name, and the search stops at bone_count because the indices are
    // used on the bird's fixed-size bone array.
    for (std::uint32_t i = 0; i < model.bones().size() && i < c_scene_bird::bone_count; ++i)
    {
        if (model.bones().at(i).name.view().find("wing") != std::string_view::npos)
            wings.push_back(i);
    }
    ASSERT_FALSE(wings.empty());

    c_scene_bird bird({10.0, 0.0, 0.0});
    // A constant in place of the random source makes each run take the same course.
    bird.random = [] { return std::uint32_t{16000}; };
    bird.setup(5, &model);
    // State and clip are set after setup, so they replace whatever setup chose.
    bird.behaviour = c_scene_bird::flying;
    bird.play(bird_animation_slot::flapping);
    // Past the blend from the slot before, so only the flapping clip shows.
    for (int i = 0; i < 16; ++i)
        bird.update(bird_world{});
    // The queue is thrown away after the count. What matters is the side effect: collect_birds
    // writes the new pose into bird.bones.
    const auto collect = [&]
    {
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = view_flag_world;
        render_collect_context ctx(inputs, *scene, *queue);
        render_collect_frame_values(ctx);
        collect_birds(ctx, bird);
        EXPECT_EQ(queue->opaque_anim_meshes.size(), 1u);
    };
    ASSERT_EQ(bird.animation, bird_animation_slot::flapping);
    collect();
    // A copy, because the next collection overwrites the bird's bones in place.
    const std::array<vx_mat4, c_scene_bird::bone_count> before = bird.bones;
    for (const std::uint32_t wing : wings)
        EXPECT_NE(before[wing], vx_mat4()) << "posed, not the identity of a new bird";
    const std::uint16_t time = bird.slots[bird_animation_slot::flapping]->time;
    for (int i = 0; i < 5; ++i)
        bird.update(bird_world{});
    // Tested as different, not larger, since a 16-bit clip time can also become smaller when it
    // starts over.
    EXPECT_NE(bird.slots[bird_animation_slot::flapping]->time, time);
    collect();
    bool moved = false;
    // One moved wing bone is enough, so a bone that happens to hold still over five ticks does not
    // fail the test.
    for (const std::uint32_t wing : wings)
        moved = moved || bird.bones[wing] != before[wing];
    EXPECT_TRUE(moved) << "the wings keep the pose of the tick before";
}

} // namespace
