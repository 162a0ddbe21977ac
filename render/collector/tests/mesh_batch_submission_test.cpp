/*
 * Feeds small hand-made meshes through the submit functions and checks which render queue lists
 * they land in, and with which bounds, colours, glow and shadow casters. batch_of builds static
 * batches and skinned_of builds animated instances, both from a list of part kinds, so a test can
 * predict list sizes from the kinds alone. The submits append to the queue they are given, so a
 * test takes a fresh queue wherever earlier entries would disturb a count. The last two tests
 * leave the queue and check asset lookups, cone bounds, rotation blending and the init, copy and
 * release helpers of plain records.
 */
#include "render/collector/mesh_batch_submission.h"

#include "render/queue/render_scratch_bones.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A batch whose part k has the given kind and the unit box moved k metres along x.
render_mesh_batch_handle batch_of(std::initializer_list<std::uint16_t> kinds)
{
    // The kind goes into layer, by which the submits choose a list: 0 opaque, 1 glass, 2 additive,
    // 3 lava. Each part's box starts at its own x, so an entry made from the wrong part shows up
    // as wrong bounds: part 3 spans x 3 to 4.
    render_mesh_batch_handle batch = vx_make_shared<render_mesh_batch>(vx_string("meshes/fixture.mesh"));
    batch->parts.set_count(static_cast<std::uint32_t>(kinds.size()));
    std::uint32_t k = 0;
    for (const std::uint16_t kind : kinds)
    {
        c_resource_mesh_part& part = batch->parts.at(k);
        part.layer = kind;
        part.bounds = {{double(k), 0, 0}, {double(k) + 1, 1, 1}};
        ++k;
    }
    return batch;
}

// Builds a pure translation; the default matrix supplies the rest, and the x offset is read back
// as m[12].
vx_mat4d moved(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Red sits in the lowest byte and alpha in the highest, so this is opaque red.
constexpr render_rgba8 red = 0xFF0000FFu;

// Counts are given by position in the braces of the test cases, so the order here, the order in
// sizes_of and each expected row must change together.
struct sizes
{
    std::uint32_t opaque, late, dither, glass, additive, lava, shadows;
};

sizes sizes_of(const c_render_queue& q)
{
    return {q.opaque_meshes.size(), q.opaque_meshes_late.size(), q.opaque_dither_meshes.size(),
            q.glass_meshes.size(),  q.additive_meshes.size(),    q.lava_meshes.size(),
            q.shadow_casters.size()};
}

void expect_sizes(const sizes& got, const sizes& want)
{
    EXPECT_EQ(got.opaque, want.opaque);
    EXPECT_EQ(got.late, want.late);
    EXPECT_EQ(got.dither, want.dither);
    EXPECT_EQ(got.glass, want.glass);
    EXPECT_EQ(got.additive, want.additive);
    EXPECT_EQ(got.lava, want.lava);
    EXPECT_EQ(got.shadows, want.shadows);
}

// The batch holds one part of each kind, so each list gets 0 or 1 entries and only the casters add
// up. Additive parts cast no shadow. Lava keeps its caster when glow 0 drops its drawn entry,
// giving opaque + glass + lava = 3, but the faded submit drops lava altogether, giving 2.
TEST(MeshBatchSubmission, EachKindGoesToItsListWithItsShadowCaster)
{
    const render_mesh_batch_handle batch = batch_of({0, 1, 2, 3});
    const struct
    {
        const char* name;
        float glow;
        bool late;
        bool faded;
        sizes want;
    } cases[] = {
        {"glow 0: additive and lava skipped, the lava caster stays",
         0.0f,
         false,
         false,
         {1, 0, 0, 1, 0, 0, 3}},
        {"glowing", 2.0f, false, false, {1, 0, 0, 1, 1, 1, 3}},
        {"late opaque", 2.0f, true, false, {0, 1, 0, 1, 1, 1, 3}},
        {"faded: dithered opaque, no lava", 2.0f, false, true, {0, 0, 1, 1, 1, 0, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto queue = std::make_unique<c_render_queue>();
        // The faded submit takes an opacity, 0.25, and has no late flag, so no case combines
        // fading with the late list.
        if (c.faded)
            render_mesh_batch_submit_faded(batch, {0, 0, 0}, moved(10, 0, 0), moved(9, 0, 0), 0.5f, c.glow,
                                           *queue, 0.25f, red, true);
        else
            render_mesh_batch_submit(batch, {0, 0, 0}, moved(10, 0, 0), moved(9, 0, 0), 0.5f, c.glow, *queue,
                                     c.late, red, true);
        expect_sizes(sizes_of(*queue), c.want);
        // Casters: opaque (0, 0) first, then glass and lava (0, 1).
        for (std::uint32_t i = 0; i < queue->shadow_casters.size(); ++i)
        {
            const auto& caster = queue->shadow_casters.at(i);
            EXPECT_EQ(caster.cull_front, 0);
            EXPECT_EQ(caster.transparent, i == 0 ? 0 : 1);
            // Additive part 2 leaves no caster, so caster 2 belongs to part 3. In the faded case
            // the loop ends at caster 1.
            EXPECT_EQ(caster.geometry, &batch->parts.at(i == 2 ? 3 : i).geometry);
        }
    }
}

TEST(MeshBatchSubmission, EntriesCarryTheirPartsBoundsColoursAndGlow)
{
    const render_mesh_batch_handle batch = batch_of({0, 1, 2, 3});
    auto queue = std::make_unique<c_render_queue>();
    // The present and previous transforms differ by a metre, 10 against 9, so that swapping them
    // would show.
    render_mesh_batch_submit(batch, {0, 0, 0}, moved(10, 0, 0), moved(9, 0, 0), 0.5f, 3.0f, *queue, false,
                             red, true);
    const auto& opaque = queue->opaque_meshes.at(0);
    EXPECT_EQ(opaque.geometry, &batch->parts.at(0).geometry);
    // The part's box is moved by the present transform: x 0..1 plus 10 gives 10..11, while y and z
    // stay 0..1.
    EXPECT_EQ(opaque.bounds, vx_aabbd({10, 0, 0}, {11, 1, 1}));
    EXPECT_EQ(opaque.transform_prev.m[12], 9.0f);
    EXPECT_EQ(opaque.light_factor, 0.5f);
    EXPECT_EQ(opaque.override_color, (render_override_colors{red, red, red}));
    // Glass is black with alpha 127 whatever the caller's colour.
    EXPECT_EQ(queue->glass_meshes.at(0).override_color[0], render_glass_colour);
    // Part 1 starts at x 1, hence 1 + 10 = 11; lava part 3 below likewise starts at 13.
    EXPECT_EQ(queue->glass_meshes.at(0).bounds, vx_aabbd({11, 0, 0}, {12, 1, 1}));
    EXPECT_EQ(queue->additive_meshes.at(0).intensity, 3.0f);
    EXPECT_EQ(queue->additive_meshes.at(0).is_force_color, 1);
    EXPECT_EQ(queue->lava_meshes.at(0).intensity, 3.0f);
    EXPECT_EQ(queue->lava_meshes.at(0).bounds, vx_aabbd({13, 0, 0}, {14, 1, 1}));

    auto faded = std::make_unique<c_render_queue>();
    render_mesh_batch_submit_faded(batch, {0, 0, 0}, moved(10, 0, 0), moved(9, 0, 0), 0.5f, 3.0f, *faded,
                                   0.25f, red, false);
    // The opacity goes to the dithered opaque entry, while glass keeps its fixed colour when faded
    // too.
    EXPECT_EQ(faded->opaque_dither_meshes.at(0).dither_opacity, 0.25f);
    EXPECT_EQ(faded->glass_meshes.at(0).override_color[0], render_glass_colour);
}

TEST(MeshBatchSubmission, StaticAndSkyVariantsAndTheEmptyHandle)
{
    // A glass part stands between the two opaque ones, which shows that the static submit filters
    // by kind and does not merely take the leading parts.
    const render_mesh_batch_handle batch = batch_of({0, 1, 0, 2, 3});
    auto queue = std::make_unique<c_render_queue>();
    render_mesh_batch_submit_static(batch, moved(5, 0, 0), moved(4, 0, 0), *queue);
    // Stops the test when the count is wrong, as the lines below index entry 1.
    ASSERT_EQ(queue->smoke_meshes.size(), 2u) << "only opaque parts";
    EXPECT_EQ(queue->smoke_meshes.at(1).geometry, &batch->parts.at(2).geometry);
    EXPECT_EQ(queue->smoke_meshes.at(0).transform.m[12], 5.0f);
    EXPECT_EQ(queue->smoke_meshes.at(0).transform_prev.m[12], 4.0f);
    EXPECT_EQ(queue->smoke_meshes.at(0).color, 0xFFFFFFFFu);

    // The same queue can serve again because sky entries go to a list of their own.
    render_mesh_batch_submit_sky(batch, moved(1, 0, 0), moved(2, 0, 0), 0.75f, *queue);
    ASSERT_EQ(queue->sky_meshes.size(), 5u) << "every kind alike";
    // Entry 4 is the last part, of the lava kind, so the sky submit also reaches kinds that the
    // static one leaves out.
    EXPECT_EQ(queue->sky_meshes.at(4).light_factor, 0.75f);
    EXPECT_EQ(queue->sky_meshes.at(4).override_color[0], 0xFFFFFFFFu);

    // An empty handle and a batch without parts add nothing.
    auto empty = std::make_unique<c_render_queue>();
    const render_mesh_batch_handle none;
    const render_mesh_batch_handle no_parts = batch_of({});
    // The loop goes over addresses, since an initializer list of handles would hold copies.
    for (const render_mesh_batch_handle* handle : {&none, &no_parts})
    {
        // Glow and opacity are 1, so nothing is dropped for want of glow and the empty lists can
        // only come from the missing parts.
        render_mesh_batch_submit(*handle, {}, {}, {}, 1, 1, *empty, false, red, false);
        render_mesh_batch_submit_faded(*handle, {}, {}, {}, 1, 1, *empty, 1, red, false);
        render_mesh_batch_submit_static(*handle, {}, {}, *empty);
        render_mesh_batch_submit_sky(*handle, {}, {}, 1, *empty);
    }
    for (const std::uint32_t size : empty->list_sizes())
        EXPECT_EQ(size, 0u);
}

// An animated mesh of one bone whose parts have the given kinds.
std::unique_ptr<c_skinned_mesh_instance> skinned_of(std::initializer_list<std::uint32_t> kinds)
{
    anim_mesh_description mesh;
    mesh.bones.emplace_back().name = "root";
    for (const std::uint32_t kind : kinds)
    {
        auto& part = mesh.parts.emplace_back();
        part.render_kind = kind;
        part.name = "part";
        // Three vertices on the x axis and one triangle over them are the whole geometry; the
        // tests compare handles and counts, not shapes.
        for (int v = 0; v < 3; ++v)
            anim_put_vertex(part.vertex_bytes, {float(v), 0, 0}, {255, 255, 255, 255}, {0, 1, 0},
                            {1, 0, 0, 0});
        part.indices = {0, 1, 2};
    }
    auto instance = std::make_unique<c_skinned_mesh_instance>();
    std::string reason;
    // The description is written to file bytes and built from those, so the submits get parts that
    // came through the same reader as a file's contents.
    const std::vector<std::uint8_t> bytes = anim_file_write(mesh);
    // EXPECT is used because ASSERT needs a function returning void; after a failed build, the
    // caller's check of the part count stops the test.
    EXPECT_TRUE(instance->build(nullptr, bytes, reason)) << reason;
    return instance;
}

TEST(SkinnedMeshSubmission, KindsPalettesAndTheGlowPart)
{
    const auto instance = skinned_of({0, 1, 2, 3});
    ASSERT_EQ(instance->parts().size(), 4u);
    // The palette holds 10 matrices for a mesh of one bone. Its length, not the mesh's own bone
    // count, caps the bone counts of the entries below.
    const std::vector<vx_mat4> previous(10);
    const vx_aabbd bounds{{-1, -1, -1}, {1, 1, 1}};
    for (const float glow : {0.0f, 1.5f})
    {
        SCOPED_TRACE(glow);
        auto queue = std::make_unique<c_render_queue>();
        // 100 bones asked: held to the caller's palette of 10.
        skinned_mesh_submit(*instance, {0, 0, 0}, moved(3, 0, 0), moved(2, 0, 0), bounds, 0.5f, glow,
                            previous, 100, *queue, 1, red, 7, 0.25f);
        // Kinds 0 and 3 draw opaque; glass always; additive with a glow.
        ASSERT_EQ(queue->opaque_anim_meshes.size(), 2u);
        ASSERT_EQ(queue->glass_anim_meshes.size(), 1u);
        EXPECT_EQ(queue->additive_anim_meshes.size(), glow > 0 ? 1u : 0u);
        const auto& opaque = queue->opaque_anim_meshes.at(0);
        EXPECT_EQ(opaque.bone_count, 10u);
        EXPECT_EQ(opaque.bone_clip_index, 7);
        EXPECT_EQ(opaque.bone_clip_weight, 0.25f);
        EXPECT_EQ(opaque.is_force_color, 1);
        EXPECT_EQ(opaque.override_color[0], red);
        // The box is stored as given: the transform's 3 metres are not added, unlike the batch
        // submit, which moves its parts' boxes.
        EXPECT_EQ(opaque.bounds, bounds);
        EXPECT_EQ(queue->glass_anim_meshes.at(0).override_color[0], render_glass_colour);
        // Three opaque and glass entries are drawn, but they leave only two casters, one of them
        // transparent.
        ASSERT_EQ(queue->shadow_casters_skinned.size(), 2u) << "opaque and glass parts cast";
        EXPECT_EQ(queue->shadow_casters_skinned.at(0).transparent, 0);
        EXPECT_EQ(queue->shadow_casters_skinned.at(1).transparent, 1);
        // The caster's bone count is only held to 64 at most here, not matched to the 10 of the
        // drawn entry.
        EXPECT_LE(queue->shadow_casters_skinned.at(0).bone_count, 64u);
    }
    auto glow = std::make_unique<c_render_queue>();
    // The glow submit draws part 0 as an additive entry although its kind is opaque, and holds the
    // 200 bones asked for to the palette's 10.
    skinned_mesh_submit_glow(*instance, moved(3, 0, 0), moved(2, 0, 0), 1.0f, previous, 200, *glow, 4.0f, -1,
                             0.0f, 0, red);
    ASSERT_EQ(glow->additive_anim_meshes.size(), 1u);
    EXPECT_EQ(glow->additive_anim_meshes.at(0).geometry, &instance->parts().at(0).handle);
    EXPECT_EQ(glow->additive_anim_meshes.at(0).intensity, 4.0f);
    EXPECT_EQ(glow->additive_anim_meshes.at(0).bone_count, 10u);
    // An instance without parts adds nothing.
    c_skinned_mesh_instance empty;
    skinned_mesh_submit_glow(empty, {}, {}, 1.0f, previous, 1, *glow, 4.0f, -1, 0.0f, 0, red);
    // The queue still holds the entry from above, so unchanged means 1, not 0.
    EXPECT_EQ(glow->additive_anim_meshes.size(), 1u);
}

// Types 0 to 78 index the item tables, and two of the types tried read the variant. Type 33 uses
// its table slot for variant 1 and the unloaded meshes for 0 and -4. Type 28 picks a resource
// item, up to 11, and gives the same slot stowed and held. Type 67 ignores its variant 9.
TEST(AssetItemMeshes, LookupsByTypeAndVariantStayInTheTables)
{
    auto assets = std::make_unique<c_game_render_assets>();
    const struct
    {
        std::int32_t type;
        std::int32_t variant;
        const c_game_render_assets::mesh_slot* stowed;
        const c_game_render_assets::mesh_slot* held;
    } cases[] = {
        {0, 0, &assets->meshes_item_stowed[0], &assets->meshes_item_held[0]},
        {33, 1, &assets->meshes_item_stowed[33], &assets->meshes_item_held[33]},
        {33, 0, &assets->mesh_speargun_unloaded, &assets->mesh_speargun_unloaded_held},
        {33, -4, &assets->mesh_speargun_unloaded, &assets->mesh_speargun_unloaded_held},
        {28, 3, &assets->meshes_resource_items[3], &assets->meshes_resource_items[3]},
        {28, 11, &assets->meshes_resource_items[11], &assets->meshes_resource_items[11]},
        {67, 9, &assets->meshes_item_stowed[67], &assets->meshes_item_held[67]},
        {78, 0, &assets->meshes_item_stowed[78], &assets->meshes_item_held[78]},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.variant));
        // Addresses are compared, so the slots can be empty and still prove which one was picked.
        EXPECT_EQ(asset_item_stowed_mesh(*assets, {c.type, c.variant}), c.stowed);
        EXPECT_EQ(asset_item_held_mesh(*assets, {c.type, c.variant}), c.held);
    }
    // Outside the tables: one empty slot, never an element past a table.
    const render_item_slot bad[] = {{79, 0}, {-1, 0}, {1 << 30, 0}, {28, 12}, {28, -1}, {28, 1 << 30}};
    for (const render_item_slot& slot : bad)
    {
        SCOPED_TRACE(std::to_string(slot.item_type) + "/" + std::to_string(slot.variant));
        for (const auto* found : {asset_item_stowed_mesh(*assets, slot), asset_item_held_mesh(*assets, slot)})
        {
            ASSERT_NE(found, nullptr);
            EXPECT_FALSE(*found);
            // The range runs from the first stowed slot to the last deposit slot, so this relies
            // on the order in which the tables are declared in the assets; moving them changes
            // what it proves.
            EXPECT_TRUE(found < &assets->meshes_item_stowed[0] || found > &assets->meshes_deposits.back());
        }
    }
}

TEST(CollectorUtilities, ConeBoundsRotationBlendAndRecords)
{
    vx_aabbd box;
    // The angle is the full opening, a quarter turn, so half of it has tangent 1. The box is
    // centred on the cone's far end at z 10 and reaches 2 x 1 x 10 = 20 each way: x and y -20..20,
    // z -10..30.
    spot_cone_bounds(box, {0, 0, 0}, {0, 0, 1}, 10.0f, 1.5707963f);
    EXPECT_NEAR(box.min.x, -20.0, 1e-4);
    EXPECT_NEAR(box.max.y, 20.0, 1e-4);
    EXPECT_NEAR(box.min.z, -10.0, 1e-4);
    EXPECT_NEAR(box.max.z, 30.0, 1e-4);
    // A narrow cone's box grows to hold its apex.
    spot_cone_bounds(box, {5, 5, 5}, {1, 0, 0}, 10.0f, 0.1f);
    // By the same rule the box reaches 2 x tan(0.05) x 10, about 1, around x 15 and would begin
    // near 14; it is stretched back to the apex at 5.
    EXPECT_EQ(box.min.x, 5.0);
    EXPECT_NEAR(box.max.x, 15.0 + 2.0 * std::tan(0.05) * 10.0, 1e-4);

    // Halfway from identity to a quarter turn about z is an eighth turn, without translation.
    vx_mat4 a;
    // The translation is there so that a blend which carried it through would show in m[12] and
    // m[14].
    a.set_translation({7, 8, 9});
    vx_mat4 b;
    // Elements 0 and 1 hold the image of the x axis, 4 and 5 that of y, so this turns x onto y and
    // y onto -x.
    b.m[0] = 0;
    b.m[1] = 1;
    b.m[4] = -1;
    b.m[5] = 0;
    vx_mat4 out;
    mat4_rotation_slerp(out, a, b, 0.5f);
    // The square root of 0.5 is both the sine and the cosine of 45 degrees.
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(out.m[0], s, 1e-5);
    EXPECT_NEAR(out.m[1], s, 1e-5);
    EXPECT_NEAR(out.m[4], -s, 1e-5);
    EXPECT_NEAR(out.m[10], 1.0f, 1e-5);
    EXPECT_EQ(out.m[12], 0.0f);
    EXPECT_EQ(out.m[14], 0.0f);
    EXPECT_EQ(out.m[15], 1.0f);

    render_camera_record record;
    render_camera_record_init(record);
    record.field_of_view = 1.25f;
    record.flags[6] = 3;
    record.transform.set_translation({1, 2, 3});
    render_camera_record copy;
    render_camera_record_copy(copy, record);
    EXPECT_EQ(copy.field_of_view, 1.25f);
    EXPECT_EQ(copy.flags, record.flags);
    EXPECT_EQ(copy.transform, record.transform);

    forest_fire_entry entry;
    entry.transform.set_translation({4, 5, 6});
    // The handle counts its owners: one here, two after the copy, one again after the release. The
    // release must both empty the copied handle and give up its share.
    entry.effect = vx_make_shared<c_particle_effect_forest_fire_object>();
    forest_fire_entry copied;
    forest_fire_entry_copy(copied, entry);
    EXPECT_EQ(entry.effect.count(), 2u);
    EXPECT_EQ(copied.transform, entry.transform);
    forest_fire_entry_release(copied);
    EXPECT_FALSE(copied.effect);
    EXPECT_EQ(entry.effect.count(), 1u);

    render_batch_arrays arrays;
    render_batch_arrays_init(arrays);
    arrays.flag = 1;
    arrays.draw_items.emplace_back();
    arrays.lasers.emplace_back();
    // Freeing has to empty the arrays, and a second init has to return the flag to 0, so that the
    // struct can be filled again.
    render_batch_arrays_free(arrays);
    EXPECT_TRUE(arrays.draw_items.empty() && arrays.lasers.empty() && arrays.monitors.empty());
    render_batch_arrays_init(arrays);
    EXPECT_EQ(arrays.flag, 0);

    ocean_patch_node node;
    ocean_patch_node_make(node, {3, -4}, 16);
    // Resizing leaves the corner where make put it, negative coordinate included.
    ocean_patch_node_set_size(node, 8);
    EXPECT_EQ(node.corner.x, 3);
    EXPECT_EQ(node.corner.y, -4);
    EXPECT_EQ(node.size, 8);
}

} // namespace
