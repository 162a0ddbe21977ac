/*
 * Pins down how the render queue stores, shifts, sorts and frees its entries, by filling real
 * queues and reading their lists back. Two helpers write and read sort keys directly, so the sort
 * tests need no scene or camera. The skinned add methods take the current bones from a scratch
 * store shared through render_scratch_bones::get(), so a test that writes there has to put it
 * back. Three ways of emptying a queue are told apart by what they leave: construct() and
 * destroy() leave no capacity, while reset() keeps each checked block for refilling.
 */
#include "render/queue/c_render_queue.h"
#include "render/queue/render_scratch_bones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
vx_mat4d at_position(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Appends glass entries with the given keys straight to the list.
void fill_keys(vx_ring_array<c_render_queue::mesh_entry>& list, const std::vector<float>& keys)
{
    // Only the key is set, past the queue's add methods, so the expected order follows from the
    // numbers written in the test.
    for (const float key : keys)
    {
        list.emplace_back().sort_distance = key;
    }
}

// Reads from the front through the list's own iterators, so a ring that wraps round its block
// still gives its keys in list order.
std::vector<float> keys_of(const vx_ring_array<c_render_queue::mesh_entry>& list)
{
    std::vector<float> keys;
    for (const c_render_queue::mesh_entry& entry : list)
    {
        keys.push_back(entry.sort_distance);
    }
    return keys;
}
} // namespace

TEST(RenderQueue, StartsEmptyWithTheFrameDefaults)
{
    auto queue = std::make_unique<c_render_queue>();
    EXPECT_EQ(queue->origin, vx_vec3d{});
    for (const std::uint32_t size : queue->list_sizes())
    {
        EXPECT_EQ(size, 0u);
    }
    // A capacity of 0 shows that a new queue holds no block for these lists until something is
    // added.
    EXPECT_EQ(queue->sky_meshes.capacity(), 0u);
    EXPECT_EQ(queue->name_plates.capacity(), 0u);
    EXPECT_EQ(queue->interpolation, 1.0f);
    EXPECT_EQ(queue->far_distance, 8000.0f);
    EXPECT_EQ(queue->rain_area_size, 75.0f);
    EXPECT_EQ(queue->sun_rotation, vx_mat3());
    EXPECT_EQ(queue->rain_rotation, vx_mat3());
    EXPECT_EQ(queue->fog_factor, 1.0f);
    EXPECT_EQ(queue->water_color_rgba, 0xFFFFFFFFu);
    EXPECT_EQ(queue->scene_values.fog_density, 0.0005f);
    EXPECT_EQ(queue->scene_values.light_scattering, 0.15f);
    EXPECT_EQ(queue->scene_values.sky_value, 240);
    EXPECT_EQ(queue->tonemap_parameters.exposure, 3.0f);
    EXPECT_EQ(queue->tonemap_parameters.vignette_distance_threshold, 0.8f);
    EXPECT_EQ(queue->tonemap_parameters.vignette_color, 0xFFFFFFFFu);
    EXPECT_EQ(queue->aspect_ratio, 1.0f);
    EXPECT_EQ(queue->output_target, nullptr);
    EXPECT_EQ(queue->camera.transform, vx_mat4d());
    EXPECT_EQ(queue->camera.transform_2, vx_mat4d());
    EXPECT_EQ(queue->camera.scale, 1.0f);

    // construct() on a used queue gives the same.
    queue->origin = {1, 2, 3};
    queue->interpolation = 0.25f;
    queue->camera.scale = 4.0f;
    // Gives one list an entry and a block, so the size and capacity checks after construct() have
    // something to detect.
    queue->add_heat_source({}, 1.0f);
    queue->construct();
    EXPECT_EQ(queue->origin, vx_vec3d{});
    EXPECT_EQ(queue->heat_sources.size(), 0u);
    EXPECT_EQ(queue->heat_sources.capacity(), 0u);
    EXPECT_EQ(queue->interpolation, 1.0f);
    EXPECT_EQ(queue->camera.scale, 1.0f);
    // Starts at 9s so that the zero found afterwards must have been written by get_origin, which
    // also returns its argument for use inside an expression.
    vx_vec3d out{9, 9, 9};
    EXPECT_EQ(&queue->get_origin(out), &out);
    EXPECT_EQ(out, vx_vec3d{});
}

TEST(RenderQueue, ListsGrowTo32ThenDouble)
{
    c_render_queue queue;
    queue.add_stars(nullptr, vx_mat4d(), 1.0f);
    EXPECT_EQ(queue.stars.capacity(), 32u);
    // Adds entries 2 to 32, which fill the first block exactly; the 33rd, after the loop, is the
    // one that doubles it.
    for (int i = 1; i < 32; ++i)
    {
        queue.add_stars(nullptr, vx_mat4d(), 1.0f);
    }
    EXPECT_EQ(queue.stars.capacity(), 32u);
    queue.add_stars(nullptr, vx_mat4d(), 1.0f);
    EXPECT_EQ(queue.stars.capacity(), 64u);
    // Position 35 is where list_sizes() reports the stars, so changing the order of the lists
    // there means changing this index too.
    EXPECT_EQ(queue.list_sizes()[35], 33u);
}

TEST(RenderQueue, TransformsBoxesAndPointsAreShiftedByTheOrigin)
{
    c_render_queue queue;
    // The origin is added, not subtracted: x becomes 2100.5 - 2000 = 100.5 and z becomes -1000.25
    // + 1000 = -0.25. These values are exact in a float, which is why the translation can be
    // compared for equality, and the rotation passes through unshifted.
    queue.origin = {-2000, 0, 1000};
    vx_mat4d t = at_position(2100.5, 3, -1000.25);
    t.set_rotation_y(0.5);
    const vx_mat4 stored = queue.relative_transform(t);
    EXPECT_EQ(stored.translation(), (vx_vec3{100.5f, 3.0f, -0.25f}));
    EXPECT_FLOAT_EQ(stored.m[0], static_cast<float>(std::cos(0.5)));

    // Boxes stay in doubles after the shift, both corners moving alike: z runs from -1000 + 1000 =
    // 0 to -999.5 + 1000 = 0.5.
    const vx_aabbd box = queue.relative_box({{2000.25, -1, -1000}, {2001, 1, -999.5}});
    EXPECT_EQ(box.min, (vx_vec3d{0.25, -1, 0}));
    EXPECT_EQ(box.max, (vx_vec3d{1, 1, 0.5}));
    EXPECT_EQ(queue.relative_point({2000.5, 7, -1001}), (vx_vec3{0.5f, 7.0f, -1.0f}));
    // The sort distance is taken before the shift.
    EXPECT_EQ(c_render_queue::sort_distance({2100.5, 7, -1000.25}, t), 16.0f);
}

TEST(RenderQueueSort, TransparentListsSortAscending)
{
    c_render_queue queue;
    // A list of one entry has nothing to compare; the index_start of 42 shows that the entry comes
    // through untouched.
    fill_keys(queue.glass_meshes, {7});
    queue.glass_meshes.at(0).index_start = 42;
    queue.sort_transparent();
    EXPECT_EQ(queue.glass_meshes.at(0).index_start, 42u);

    // Empties the lists first, otherwise the key 7 would still stand in front of the three new
    // ones.
    queue.construct();
    fill_keys(queue.glass_meshes, {5, 1, 3});
    // Marks the entry with key 5, so that it can be recognised at position 2 after sorting.
    queue.glass_meshes.at(0).index_start = 5;
    fill_keys(queue.additive_meshes, {2, 9, 4, 4, 0});
    fill_keys(queue.lava_meshes, {3, 2, 1});
    queue.sort_transparent();
    EXPECT_EQ(keys_of(queue.glass_meshes), (std::vector<float>{1, 3, 5}));
    // Whole entries move with their key.
    EXPECT_EQ(queue.glass_meshes.at(2).index_start, 5u);
    EXPECT_EQ(keys_of(queue.additive_meshes), (std::vector<float>{0, 2, 4, 4, 9}));
    // Only the two transparent lists are sorted.
    EXPECT_EQ(keys_of(queue.lava_meshes), (std::vector<float>{3, 2, 1}));
}

TEST(RenderQueueSort, SortsARangeOfAWrappedRing)
{
    // Entries pushed at the front make the list wrap round its block.
    vx_ring_array<c_render_queue::mesh_entry> list;
    // Back pushes give 6, 2, 9; the front pushes that follow each go before the last, giving 5, 1,
    // 8, 6, 2, 9.
    for (const float key : {6.0f, 2.0f, 9.0f})
    {
        list.emplace_back().sort_distance = key;
    }
    for (const float key : {8.0f, 1.0f, 5.0f})
    {
        list.push_front().sort_distance = key;
    }
    // A head at 0 would mean the entries lie in plain block order, and the test would then say
    // nothing about sorting across the wrap.
    ASSERT_NE(list.head(), 0u);
    // Positions 1..4 only: 1, 8, 6, 2 of 5, 1, 8, 6, 2, 9.
    render_queue_sort(list, 1, 4);
    // Both bounds are inclusive. Positions 1 to 4 become 1, 2, 6, 8, while 5 stays in front
    // although it is larger than 1, because position 0 is outside the range.
    EXPECT_EQ(keys_of(list), (std::vector<float>{5, 1, 2, 6, 8, 9}));
}

TEST(RenderQueueSort, MatchesAnOrderedCopyForRandomKeys)
{
    // The fixed seed makes a failing set of keys come back on the next run.
    std::mt19937 random(7);
    for (const std::uint32_t n : {2u, 3u, 17u, 1000u})
    {
        // The narrow range forces duplicates: 17 entries draw from the 9 values 0 to 8, and 1000
        // entries from 501 values.
        std::uniform_int_distribution<int> key(0, static_cast<int>(n / 2));
        std::vector<float> keys(n);
        for (float& k : keys)
        {
            k = static_cast<float>(key(random));
        }
        vx_ring_array<c_render_queue::mesh_entry> list;
        fill_keys(list, keys);
        // The last position is inclusive, hence n - 1, which cannot wrap here as the smallest n is
        // 2.
        render_queue_sort(list, 0, n - 1);
        std::sort(keys.begin(), keys.end());
        // Only keys are compared, so the order among entries with equal keys is left open.
        EXPECT_EQ(keys_of(list), keys) << n;
    }
}

// 100,000 entries in reverse order, all equal, or with not-a-number keys among them: each sort
// finishes, and the ordered cases come out in order.
TEST(RenderQueueSort, HundredThousandEntriesFinish)
{
    constexpr std::uint32_t n = 100000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct sort_case
    {
        const char* name;
        float (*key)(std::uint32_t i);
        bool ordered;
    };
    // Static, because the key functions are plain function pointers: a lambda converts to one only
    // without captures, and could not read a local variable of this function.
    static float nan_key = nan;
    // Comparisons with not-a-number are false, so lists holding it have no proper order and are
    // marked as not ordered. The reverse case runs from 100000 down to 1.
    const sort_case cases[] = {
        {"reverse", [](std::uint32_t i) { return static_cast<float>(n - i); }, true},
        {"equal", [](std::uint32_t) { return 4.0f; }, true},
        {"all not-a-number", [](std::uint32_t) { return nan_key; }, false},
        {"every third not-a-number",
         [](std::uint32_t i) { return i % 3 == 0 ? nan_key : static_cast<float>(n - i); }, false},
        {"two values", [](std::uint32_t i) { return static_cast<float>(i % 2); }, true},
    };
    for (const sort_case& c : cases)
    {
        vx_ring_array<c_render_queue::mesh_entry> list;
        // Reserves room for all n entries up front, so that filling the list need not grow it step
        // by step.
        list.set_capacity(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            list.emplace_back().sort_distance = c.key(i);
        }
        render_queue_sort(list, 0, n - 1);
        // For the cases without an order, finishing with the count unchanged is all that is
        // checked.
        ASSERT_EQ(list.size(), n) << c.name;
        if (c.ordered)
        {
            const std::vector<float> keys = keys_of(list);
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << c.name;
        }
    }
}

TEST(RenderQueue, DestroyFreesEveryPalette)
{
    auto queue = std::make_unique<c_render_queue>();
    // As long as the bone count of 40 used below; a shorter one would cut the stored palettes
    // down.
    const std::vector<vx_mat4> previous(40);
    // Forty entries go past the 32 at which a list was seen to double, so palettes must also
    // survive their list moving to a larger block.
    for (int i = 0; i < 40; ++i)
    {
        queue->add_opaque_anim_mesh(nullptr, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_color, false,
                                    previous, 40, -1, 0.0f);
        queue->add_glass_anim_mesh({}, nullptr, vx_mat4d(), vx_mat4d(), {}, 1.0f, previous, 40,
                                   render_no_color, -1, 0.0f);
        queue->add_additive_anim_mesh(nullptr, vx_mat4d(), vx_mat4d(), 1.0f, render_no_color, false, previous,
                                      40, 1.0f, -1, 0.0f);
        queue->add_shadow_caster_skinned(nullptr, vx_mat4d(), vx_mat4d(), {}, 40, false);
    }
    EXPECT_EQ(queue->opaque_anim_meshes.at(39).bone_palette.size(), 40u);
    queue->destroy();
    for (const std::uint32_t size : queue->list_sizes())
    {
        EXPECT_EQ(size, 0u);
    }
    // The blocks go too, not just the entries, and the queue can still be filled again afterwards.
    EXPECT_EQ(queue->shadow_casters_skinned.capacity(), 0u);
    // Filled again and left to the destructor: the leak checker sees every palette go.
    queue->add_opaque_anim_mesh(nullptr, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_color, false, previous,
                                40, -1, 0.0f);
    queue->add_shadow_caster_skinned(nullptr, vx_mat4d(), vx_mat4d(), {}, 40, false);
}

TEST(RenderQueue, ResetEmptiesTheListsAndKeepsTheirBlocks)
{
    auto queue = std::make_unique<c_render_queue>();
    const std::vector<vx_mat4> previous(8);
    // Gives these fields values other than their defaults, so that the checks after reset() show
    // each being restored.
    queue->origin = {-1000, 0, 2000};
    queue->cull_tested = 5;
    queue->far_distance = 100.0f;
    queue->camera.scale = 3.0f;
    for (int i = 0; i < 100; ++i)
    {
        queue->add_opaque_mesh(nullptr, 0, 0, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_colors, false,
                               false, false, false, false);
        queue->add_opaque_anim_mesh(nullptr, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_color, false,
                                    previous, 8, -1, 0.0f);
    }
    // Read before reset(), as the figure that both the emptied and the refilled list must match.
    const std::uint32_t kept = queue->opaque_meshes.capacity();
    queue->reset();
    for (const std::uint32_t size : queue->list_sizes())
        EXPECT_EQ(size, 0u);
    EXPECT_EQ(queue->opaque_meshes.capacity(), kept);
    EXPECT_EQ(queue->origin, vx_vec3d());
    EXPECT_EQ(queue->cull_tested, 0u);
    EXPECT_EQ(queue->far_distance, 8000.0f);
    EXPECT_EQ(queue->camera.scale, 1.0f);
    // Refilled to the same size: no list grows.
    for (int i = 0; i < 100; ++i)
        queue->add_opaque_mesh(nullptr, 0, 0, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_colors, false,
                               false, false, false, false);
    EXPECT_EQ(queue->opaque_meshes.capacity(), kept);
}

// Bone counts beyond 64 or beyond the caller's palette are held to what may be read; 0 adds the
// entry with empty palettes.
TEST(RenderQueue, BonePalettesNeverReadPastTheirSources)
{
    render_scratch_bones& bones = render_scratch_bones::get();
    for (std::uint32_t i = 0; i < render_scratch_bones::bone_limit; ++i)
    {
        // Current bones carry their index in element 12 and previous bones in element 13, so a
        // palette copied from the wrong source shows up.
        bones.skinning[i].m[12] = static_cast<float>(i);
    }
    std::vector<vx_mat4> previous(70);
    for (std::uint32_t i = 0; i < previous.size(); ++i)
    {
        previous[i].m[13] = static_cast<float>(i);
    }
    struct palette_case
    {
        std::uint32_t bone_count;
        std::size_t previous_length;
        std::uint32_t stored;
    };
    // 65 bones are held to 64; 40 bones with 10 previous ones give 10 in both palettes, as the
    // shorter source limits the two together; 0 and 12 are stored as asked.
    for (const palette_case c : {palette_case{65, 70, 64}, palette_case{40, 10, 10}, palette_case{0, 70, 0},
                                 palette_case{12, 70, 12}})
    {
        c_render_queue queue;
        queue.add_opaque_anim_mesh(nullptr, vx_mat4d(), vx_mat4d(), {}, 1.0f, render_no_color, false,
                                   std::span(previous.data(), c.previous_length), c.bone_count, -1, 0.0f);
        queue.add_shadow_caster_skinned(nullptr, vx_mat4d(), vx_mat4d(), {}, c.bone_count, false);
        ASSERT_EQ(queue.opaque_anim_meshes.size(), 1u);
        const c_render_queue::skinned_mesh_entry& entry = queue.opaque_anim_meshes.at(0);
        EXPECT_EQ(entry.bone_count, c.stored) << c.bone_count;
        EXPECT_EQ(entry.bone_palette.size(), c.stored);
        EXPECT_EQ(entry.bone_palette_prev.size(), c.stored);
        // With nothing stored, c.stored - 1 would wrap round to the largest unsigned value and
        // index far outside the palette.
        if (c.stored != 0)
        {
            EXPECT_EQ(entry.bone_palette.at(c.stored - 1).m[12], static_cast<float>(c.stored - 1));
            EXPECT_EQ(entry.bone_palette_prev.at(c.stored - 1).m[13], static_cast<float>(c.stored - 1));
        }
        // A shadow caster has no previous palette, so only the limit of 64 applies: the case of 40
        // bones with 10 previous ones stores 40 here and 10 above.
        const std::uint32_t caster = std::min<std::uint32_t>(c.bone_count, 64);
        EXPECT_EQ(queue.shadow_casters_skinned.at(0).bone_count, caster);
        EXPECT_EQ(queue.shadow_casters_skinned.at(0).bone_palette.size(), caster);
    }
    // The scratch bones outlive this test, so they go back to default matrices for tests that run
    // later in the same process.
    for (vx_mat4& bone : bones.skinning)
    {
        bone = vx_mat4();
    }
}
