// Every add operation of the queue: the list it appends to, the fields it stores shifted by the
// origin (or not), and its fixed values.
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/queue/c_render_queue.h"
#include "render/queue/render_scratch_bones.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Both transforms of a case differ only in translation, so reading back translation() is enough to
// tell the current from the previous one and a shifted from an unshifted one.
vx_mat4d translated(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// The queue adds this to world positions: 2100.5 - 2000 = 100.5 and -1000.25 + 1000 = -0.25. The
// fractions are sums of powers of two, so the results are exact and can be compared with
// EXPECT_EQ. Its y is 0, so the y values of these cases stay the same with or without the shift;
// the edge case test below uses a y of -1000 for that.
const vx_vec3d origin{-2000, 0, 1000};
// World values and what they become in the queue.
const vx_mat4d world_t = translated(2100.5, 3, -1000.25);
// Differs from shifted_p in x, y and z, so an entry whose current and previous transform are
// swapped fails in expect_transforms.
const vx_vec3 shifted_t{100.5f, 3.0f, -0.25f};
const vx_mat4d world_p = translated(2000, 1, -1000);
const vx_vec3 shifted_p{0.0f, 1.0f, 0.0f};
const vx_aabbd world_box{{2000, 0, -1000}, {2010, 5, -990}};
// The box moves as a whole: 2000 - 2000 = 0 and 2010 - 2000 = 10 in x, -1000 + 1000 = 0 and -990 +
// 1000 = 10 in z. Its size is unchanged.
const vx_aabbd shifted_box{{0, 0, 0}, {10, 5, 10}};
// 16 from world_t's translation.
const vx_vec3d view{2100.5, 7, -1000.25};
// Three different values, so an add that takes a whole set of colors has to keep each in its own
// place.
const render_override_colors colors{0x11u, 0x22u, 0x33u};
// What an add taking a single color is expected to store: the given value first and
// render_no_color in the other two places.
const render_override_colors first_only{0x44u, render_no_color, render_no_color};
// The normal points along y and the origin has no y part, so the distance of 2.5 is the same in
// world and in shifted space.
const render_clip_plane plane{{2.5, {0.0f, 1.0f, 0.0f}}, 0.75f};

// The handles stay as constructed. The tests compare only their addresses, so what they refer to
// plays no part, and at namespace scope they outlive every queue that points to them.
c_resource_handle geometry_handle;
c_resource_handle texture_handle;
c_resource_handle other_handle;
// Three distinct addresses, so an add that mixes up its geometry, texture and instance or shadow
// target arguments stores a pointer that fails the comparison.
const c_resource_handle* const g = &geometry_handle;
const c_resource_handle* const tex = &texture_handle;
const c_resource_handle* const other = &other_handle;

// A bone matrix with a recognisable translation, used for the previous palette. It is compared
// whole and no origin is applied to it.
vx_mat4 translated_float()
{
    vx_mat4 m;
    m.set_translation({1.0f, 9.0f, 2.0f});
    return m;
}

// A template because the lists hold different entry types that share only field names. It fits
// entries whose add was given world_t as the current and world_p as the previous transform.
template <typename Entry>
void expect_transforms(const Entry& e)
{
    EXPECT_EQ(e.transform.translation(), shifted_t);
    EXPECT_EQ(e.transform_prev.translation(), shifted_p);
}

// For adds that also take world_box. Adds without a box are checked with expect_transforms and a
// default vx_aabbd instead. Every entry checked here has to start out with visible set to 1.
template <typename Entry>
void expect_placed(const Entry& e)
{
    expect_transforms(e);
    EXPECT_EQ(e.bounds, shifted_box);
    EXPECT_EQ(e.visible, 1);
}

// Adds that take no index range are checked with 0 and 0.
template <typename Entry>
void expect_mesh_head(const Entry& e, std::uint32_t start, std::uint32_t count)
{
    EXPECT_EQ(e.geometry, g);
    EXPECT_EQ(e.index_start, start);
    EXPECT_EQ(e.index_count, count);
}

// One row of a table: run_cases calls add on an empty queue, finds out which list grew, then hands
// the same queue to check. The list numbers are positions in list_sizes(), so reordering the lists
// there means renumbering the rows. Together the four tables cover 0 to 47, with 7 used twice.
struct add_case
{
    const char* name;
    // The list (table index) that takes the entry.
    std::size_t list;
    // Runs after the function that built the table has returned, so the lambdas may use only
    // namespace-scope objects, statics and their own locals.
    std::function<void(c_render_queue&)> add;
    // Reads entry 0 with at(), which is why run_cases calls it only if the expected list holds
    // exactly one entry.
    std::function<void(const c_render_queue&)> check;
};

std::vector<add_case> mesh_cases()
{
    return {
        {"opaque", 11,
         [](c_render_queue& q) {
             // All five flags are true, so this case shows that each one reaches the entry, and
             // the late variant below shows which ones stay off when they cannot be passed.
             q.add_opaque_mesh(g, 3, 6, world_t, world_p, world_box, 0.5f, colors, true, true, true, true,
                               true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.opaque_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             EXPECT_EQ(e.light_factor, 0.5f);
             EXPECT_EQ(e.override_color, colors);
             EXPECT_TRUE(e.is_preview && e.is_force_color && e.decal && e.cull_front &&
                         e.is_disable_color_replace);
             // This add gets no view position, so there is nothing to measure from and the
             // distance stays 0.
             EXPECT_EQ(e.sort_distance, 0.0f);
         }},
        {"opaque late", 14,
         [](c_render_queue& q)
         { q.add_opaque_mesh_late(g, 3, 6, world_t, world_p, world_box, 0.5f, colors, true, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.opaque_meshes_late.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             EXPECT_EQ(e.override_color, colors);
             EXPECT_TRUE(e.cull_front && e.is_disable_color_replace);
             // The late add has parameters for two flags only. The three it cannot set must stay
             // false, not pick up a neighbouring argument.
             EXPECT_FALSE(e.is_preview || e.is_force_color || e.decal);
         }},
        {"damaged", 15,
         [](c_render_queue& q) { q.add_damaged_mesh(g, 3, 6, world_t, world_p, world_box, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.damaged_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             // Light factor and colors are not parameters of this add, so the fixed values 1 and
             // render_no_colors are expected. Only one flag is passed, yet both decal and
             // cull_front must be 1.
             EXPECT_EQ(e.light_factor, 1.0f);
             EXPECT_EQ(e.decal, 1);
             EXPECT_EQ(e.cull_front, 1);
             EXPECT_EQ(e.override_color, render_no_colors);
         }},
        {"animated vertices", 18,
         [](c_render_queue& q) { q.add_animated_vertex_mesh(g, 3, 6, world_t, world_p, 0.5f, 0x44u, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.animated_vertex_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_transforms(e);
             // No box is passed, so the bounds stay default constructed. Shifting an empty box by
             // the origin would make this comparison fail.
             EXPECT_EQ(e.bounds, vx_aabbd());
             EXPECT_EQ(e.override_color, first_only);
             EXPECT_EQ(e.cull_front, 1);
         }},
        {"sky", 0, [](c_render_queue& q) { q.add_sky_mesh(g, world_t, world_p, 0.5f, 0x44u); },
         [](const c_render_queue& q)
         {
             const auto& e = q.sky_meshes.at(0);
             // The sky add takes no index range, so both numbers are 0 although the geometry is
             // set.
             expect_mesh_head(e, 0, 0);
             expect_transforms(e);
             EXPECT_EQ(e.bounds, vx_aabbd());
             EXPECT_EQ(e.override_color, first_only);
         }},
        {"glass", 19,
         [](c_render_queue& q)
         { q.add_glass_mesh(view, g, 3, 6, world_t, world_p, world_box, 0.5f, 0x44u, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.glass_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             EXPECT_EQ(e.override_color, first_only);
             // The squared distance from view to the translation of world_t, both before the
             // shift: only y differs, 7 - 3 = 4, and 4 x 4 = 16. Measuring the unshifted view
             // against the shifted translation would give 2000² + 4² + 1000² = 5000016.
             EXPECT_EQ(e.sort_distance, 16.0f);
         }},
        {"additive", 21,
         [](c_render_queue& q)
         { q.add_additive_mesh(view, g, 3, 6, world_t, world_p, world_box, 0.5f, 0x44u, 2.5f, true, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.additive_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             EXPECT_EQ(e.intensity, 2.5f);
             EXPECT_TRUE(e.cull_front && e.is_force_color);
             EXPECT_EQ(e.sort_distance, 16.0f);
         }},
        {"lava", 22,
         [](c_render_queue& q) { q.add_lava_mesh(view, g, world_t, world_p, world_box, 0.5f, 0x44u, 3.0f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.lava_meshes.at(0);
             expect_mesh_head(e, 0, 0);
             expect_placed(e);
             EXPECT_EQ(e.intensity, 3.0f);
             // The lava add shares the intensity and sort distance of the additive one but takes
             // no flags, so both have to stay off.
             EXPECT_FALSE(e.cull_front || e.is_force_color);
             EXPECT_EQ(e.sort_distance, 16.0f);
         }},
        {"dither", 12,
         [](c_render_queue& q)
         { q.add_opaque_dither_mesh(g, world_t, world_p, world_box, 0.5f, 0x44u, 0.3f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.opaque_dither_meshes.at(0);
             expect_mesh_head(e, 0, 0);
             expect_placed(e);
             // Passed last, after light factor and color. A different number from the 0.5 light
             // factor makes a swap of the two visible.
             EXPECT_EQ(e.dither_opacity, 0.3f);
             EXPECT_EQ(e.override_color, first_only);
         }},
        {"opaque clip", 13,
         [](c_render_queue& q)
         {
             q.add_opaque_clip_mesh(g, 3, 6, world_t, world_p, world_box, 0.5f, 0x44u, true, true, true,
                                    plane, true, true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.opaque_clip_meshes.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             // The clip entries hold one color value, not a set of three, so the comparison is
             // with 0x44 itself and not with first_only.
             EXPECT_EQ(e.override_color, 0x44u);
             EXPECT_EQ(e.clip_plane.plane.distance, 2.5);
             EXPECT_EQ(e.clip_plane.plane.normal, (vx_vec3{0.0f, 1.0f, 0.0f}));
             EXPECT_EQ(e.clip_plane.extra, 0.75f);
             EXPECT_TRUE(e.is_preview && e.is_force_color && e.decal && e.cull_front &&
                         e.is_disable_color_replace);
         }},
        {"glass clip", 23,
         [](c_render_queue& q)
         { q.add_glass_clip_mesh(view, g, 3, 6, world_t, world_p, world_box, 0.5f, 0x44u, plane, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.glass_clip_meshes.at(0);
             expect_placed(e);
             // The extra value travels with the plane, so the entry has to take over the whole
             // render_clip_plane and not just its normal and distance.
             EXPECT_EQ(e.clip_plane.extra, 0.75f);
             EXPECT_EQ(e.sort_distance, 16.0f);
         }},
        {"additive clip", 24,
         [](c_render_queue& q)
         {
             q.add_additive_clip_mesh(view, g, 3, 6, world_t, world_p, world_box, 0.5f, 0x44u, 2.0f, plane,
                                      true, true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.additive_clip_meshes.at(0);
             expect_placed(e);
             EXPECT_EQ(e.intensity, 2.0f);
             EXPECT_TRUE(e.is_force_color && e.cull_front);
             EXPECT_EQ(e.sort_distance, 16.0f);
         }},
    };
}

std::vector<add_case> skinned_and_depth_cases()
{
    // Static, so the lambdas below can name it without a capture and it still exists when
    // run_cases calls them after this function has returned.
    static const std::vector<vx_mat4> previous(3, translated_float());
    return {
        {"opaque anim", 16,
         [](c_render_queue& q) {
             q.add_opaque_anim_mesh(g, world_t, world_p, world_box, 0.5f, 0x44u, true, previous, 3, 7, 0.25f);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.opaque_anim_meshes.at(0);
             expect_mesh_head(e, 0, 0);
             expect_placed(e);
             EXPECT_EQ(e.is_force_color, 1);
             EXPECT_FALSE(e.is_preview || e.cull_front);
             EXPECT_EQ(e.bone_count, 3u);
             // The last of the three matrices, so a copy that stops one bone early is noticed.
             // These are the previous bones; the current ones are not an argument.
             EXPECT_EQ(e.bone_palette_prev.at(2), previous[2]);
             EXPECT_EQ(e.bone_clip_index, 7);
             EXPECT_EQ(e.bone_clip_weight, 0.25f);
         }},
        {"glass anim", 20,
         [](c_render_queue& q)
         { q.add_glass_anim_mesh(view, g, world_t, world_p, world_box, 0.5f, previous, 3, 0x44u, 7, 0.25f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.glass_anim_meshes.at(0);
             expect_placed(e);
             EXPECT_EQ(e.override_color, first_only);
             EXPECT_EQ(e.sort_distance, 16.0f);
             // Only the previous bones are passed in, yet the current palette must hold three
             // matrices too: its length follows the bone count of 3.
             EXPECT_EQ(e.bone_palette.size(), 3u);
         }},
        {"additive anim", 17,
         [](c_render_queue& q)
         { q.add_additive_anim_mesh(g, world_t, world_p, 0.5f, 0x44u, true, previous, 3, 2.0f, 7, 0.25f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.additive_anim_meshes.at(0);
             expect_transforms(e);
             // Unlike the opaque and glass versions this add takes no box, so default bounds are
             // expected.
             EXPECT_EQ(e.bounds, vx_aabbd());
             EXPECT_EQ(e.intensity, 2.0f);
             EXPECT_EQ(e.is_force_color, 1);
         }},
        {"foliage, lod 5", 9,
         [](c_render_queue& q)
         { q.add_foliage_instances(1, 5, false, other, 12, world_t, world_p, world_box, 0.5f, 0x44u); },
         [](const c_render_queue& q)
         {
             const auto& e = q.foliage_instances.at(0);
             // Foliage is chosen by kind and lod, so there is no geometry pointer. The handle that
             // is passed is the instance data and goes to instances.
             EXPECT_EQ(e.geometry, nullptr);
             EXPECT_EQ(e.kind, 1);
             // Level 5 is limited to 2, the highest one. Kind and lod together select one of nine
             // meshes, so a larger level would select a mesh of another kind or none at all.
             EXPECT_EQ(e.lod, 2);
             EXPECT_EQ(e.instances, other);
             EXPECT_EQ(e.instance_start, 0u);
             EXPECT_EQ(e.instance_count, 12u);
             expect_placed(e);
         }},
        {"foliage, static", 10,
         [](c_render_queue& q)
         { q.add_foliage_instances(2, 1, true, other, 12, world_t, world_p, world_box, 0.5f, 0x44u); },
         [](const c_render_queue& q) { EXPECT_EQ(q.foliage_instances_static.at(0).lod, 1); }},
        {"shadow caster", 27,
         [](c_render_queue& q) { q.add_shadow_caster(g, 3, 6, world_t, world_p, world_box, true, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.shadow_casters.at(0);
             expect_mesh_head(e, 3, 6);
             expect_placed(e);
             EXPECT_TRUE(e.cull_front && e.transparent);
         }},
        {"instanced caster, lod 9", 28,
         [](c_render_queue& q)
         { q.add_shadow_caster_instanced(0, 9, other, 4, world_t, world_p, world_box); },
         [](const c_render_queue& q)
         {
             const auto& e = q.shadow_casters_instanced.at(0);
             // Same limit as for foliage: 9 becomes 2.
             EXPECT_EQ(e.lod, 2);
             EXPECT_EQ(e.instance_count, 4u);
             EXPECT_EQ(e.geometry, nullptr);
             expect_placed(e);
             EXPECT_FALSE(e.cull_front || e.transparent);
         }},
        {"skinned caster", 29,
         [](c_render_queue& q) { q.add_shadow_caster_skinned(g, world_t, world_p, world_box, 3, true); },
         [](const c_render_queue& q)
         {
             const auto& e = q.shadow_casters_skinned.at(0);
             expect_mesh_head(e, 0, 0);
             expect_placed(e);
             EXPECT_EQ(e.transparent, 1);
             // The bone count is the only bone argument here. The matrices come from the scratch
             // array, as the test of the skinned casters further down shows.
             EXPECT_EQ(e.bone_count, 3u);
         }},
        {"stencil volume", 30,
         [](c_render_queue& q) { q.add_stencil_volume(g, world_t, world_p, world_box); },
         [](const c_render_queue& q) { expect_placed(q.stencil_volumes.at(0)); }},
        {"stencil-only volume", 31,
         [](c_render_queue& q) { q.add_stencil_only_volume(g, world_t, world_p, world_box); },
         [](const c_render_queue& q) { expect_placed(q.stencil_only_volumes.at(0)); }},
        {"height volume", 32,
         [](c_render_queue& q) { q.add_height_volume(g, world_t, world_p, world_box, 12.5f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.height_volumes.at(0);
             EXPECT_EQ(e.bounds.min, shifted_box.min);
             // The given height replaces the maximum y of the box: 12.5 instead of 5. The rest of
             // the box is shifted as usual, so x and z end at 10.
             EXPECT_EQ(e.bounds.max, (vx_vec3d{10, 12.5, 10}));
         }},
    };
}

std::vector<add_case> particle_and_effect_cases()
{
    return {
        {"foam batch", 1, [](c_render_queue& q) { q.add_foam_particle_batch(g, 60, world_t); },
         [](const c_render_queue& q)
         {
             const auto& e = q.foam_particle_batches.at(0);
             EXPECT_EQ(e.index_count, 60u);
             EXPECT_EQ(e.transform.translation(), shifted_t);
             // The foam add has no color parameter and stores all bits set; the bubble add below
             // is given its color.
             EXPECT_EQ(e.color, 0xFFFFFFFFu);
         }},
        {"depth batch", 2, [](c_render_queue& q) { q.add_depth_particle_batch(g, 60, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.depth_particle_batches.at(0).index_count, 60u); }},
        {"smoke batch", 3, [](c_render_queue& q) { q.add_smoke_particle_batch(g, 60, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.smoke_particle_batches.at(0).geometry, g); }},
        {"bubble batch", 4,
         [](c_render_queue& q) { q.add_bubble_particle_batch(g, 60, world_t, 0x80402010u); },
         [](const c_render_queue& q) { EXPECT_EQ(q.bubble_particle_batches.at(0).color, 0x80402010u); }},
        {"fire batch", 5, [](c_render_queue& q) { q.add_fire_particle_batch(g, 60, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.fire_particle_batches.at(0).index_start, 0u); }},
        {"flare batch", 6, [](c_render_queue& q) { q.add_flare_particle_batch(g, 60, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.flare_particle_batches.at(0).visible, 1); }},
        {"weather", 7, [](c_render_queue& q) { q.add_weather_particles(g, 30, world_t, 0.5f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.weather_particles.at(0);
             EXPECT_EQ(e.value, 0.5f);
             // Both weather adds append to list 7, and only this flag tells their entries apart: 0
             // here, 1 for the flagged add, which takes no value.
             EXPECT_EQ(e.flag, 0);
             EXPECT_EQ(e.transform.translation(), shifted_t);
         }},
        {"weather flagged", 7, [](c_render_queue& q) { q.add_weather_particles_flagged(g, 30, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.weather_particles.at(0).flag, 1); }},
        {"rain splashes", 8, [](c_render_queue& q) { q.add_rain_splashes(g, 30, world_t); },
         [](const c_render_queue& q) { EXPECT_EQ(q.rain_splashes.at(0).index_count, 30u); }},
        {"stars", 35, [](c_render_queue& q) { q.add_stars(g, world_t, 0.7f); },
         [](const c_render_queue& q)
         {
             // Stars are given no index count and store 0, the same as the mesh adds without a
             // range.
             EXPECT_EQ(q.stars.at(0).index_count, 0u);
             EXPECT_EQ(q.stars.at(0).value, 0.7f);
         }},
        {"wind lines", 34, [](c_render_queue& q) { q.add_wind_lines(tex, g, 90); },
         [](const c_render_queue& q)
         {
             const auto& e = q.wind_lines.at(0);
             EXPECT_EQ(e.texture, tex);
             EXPECT_EQ(e.index_count, 90u);
             // No transform is passed, so the entry keeps a default matrix, without the origin in
             // it.
             EXPECT_EQ(e.transform, vx_mat4());
         }},
        {"additive textured", 25,
         [](c_render_queue& q) {
             q.add_additive_textured_mesh(g, tex, world_t, {0.1f, 0.2f, 0.3f});
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.additive_textured_meshes.at(0);
             EXPECT_EQ(e.texture, tex);
             EXPECT_EQ(e.transform.translation(), shifted_t);
             // With a single transform as argument the shifted matrix serves as both current and
             // previous.
             EXPECT_EQ(e.transform_prev, e.transform);
             EXPECT_EQ(e.additive_factor, 1.0f);
             EXPECT_EQ(e.color, (vx_vec3{0.1f, 0.2f, 0.3f}));
         }},
        {"basic textured", 26,
         [](c_render_queue& q) {
             q.add_basic_textured_mesh(g, tex, world_t, {0.1f, 0.2f, 0.3f});
         },
         [](const c_render_queue& q) { EXPECT_EQ(q.basic_textured_meshes.at(0).geometry, g); }},
        {"water surface", 33, [](c_render_queue& q) { q.add_water_surface(g, world_t, world_box, 4); },
         [](const c_render_queue& q)
         {
             const auto& e = q.water_surfaces.at(0);
             EXPECT_EQ(e.transform.translation(), shifted_t);
             EXPECT_EQ(e.bounds, shifted_box);
             EXPECT_EQ(e.lod, 4u);
         }},
        {"smoke mesh", 42, [](c_render_queue& q) { q.add_smoke_mesh(g, world_p, world_t, 0x12345678u); },
         [](const c_render_queue& q)
         {
             // The smoke add takes the previous transform first: the call passes world_p, then
             // world_t. The usual order in the call would swap the two and fail here.
             expect_transforms(q.smoke_meshes.at(0));
             EXPECT_EQ(q.smoke_meshes.at(0).color, 0x12345678u);
         }},
        {"volcanic ash", 39,
         [](c_render_queue& q)
         {
             q.add_volcanic_ash(tex, g, world_t, world_box, 0.25f, 0.5f, {2000, 1, -1000}, {2001, 2, -1001},
                                3.0f, 4.0f);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.volcanic_ash.at(0);
             EXPECT_EQ(e.texture, tex);
             EXPECT_EQ(e.bounds, shifted_box);
             EXPECT_EQ(e.point_a, (vx_vec3{0, 1, 0}));
             // Both points are shifted like a translation: 2001 - 2000 = 1 and -1001 + 1000 = -1.
             // y stays 2.
             EXPECT_EQ(e.point_b, (vx_vec3{1, 2, -1}));
             EXPECT_EQ(e.value_prev, 0.25f);
             // The last argument, 4, belongs at index 1, after the 3 passed before it.
             EXPECT_EQ(e.material_values[1], 4.0f);
         }},
        {"tornado", 38,
         [](c_render_queue& q) {
             q.add_tornado(g, {2000, 0, -1000}, {2000, 300, -1000}, 1.5f, 2.5f, 0x11u, world_box);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.tornadoes.at(0);
             // The second point keeps its height of 300, since the origin moves x and z only.
             EXPECT_EQ(e.point_b, (vx_vec3{0, 300, 0}));
             EXPECT_EQ(e.value_2, 2.5f);
             EXPECT_EQ(e.color, 0x11u);
             EXPECT_EQ(e.bounds, shifted_box);
         }},
        {"shockwave", 37,
         [](c_render_queue& q) {
             q.add_shockwave({2010, 0, -1000}, {2000, 0, -1000}, 8.0f, 1.0f);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.shockwaves.at(0);
             // The current position comes first in the call and the previous one second. x tells
             // them apart: 2010 becomes 10 and 2000 becomes 0.
             EXPECT_EQ(e.position, (vx_vec3{10, 0, 0}));
             EXPECT_EQ(e.position_prev, (vx_vec3{0, 0, 0}));
             EXPECT_EQ(e.value, 8.0f);
         }},
        {"fish", 40,
         [](c_render_queue& q) {
             q.add_fish_mesh(g, world_t, world_p, world_box, {1, 2, 3, 4});
         },
         [](const c_render_queue& q)
         {
             expect_placed(q.fish_meshes.at(0));
             EXPECT_EQ(q.fish_meshes.at(0).material_values[3], 4.0f);
         }},
        {"fish additive", 41,
         [](c_render_queue& q) {
             q.add_fish_additive_mesh(g, world_t, world_p, world_box, {1, 2, 3, 4});
         },
         [](const c_render_queue& q) { expect_placed(q.fish_additive_meshes.at(0)); }},
    };
}

std::vector<add_case> light_and_overlay_cases()
{
    return {
        {"monitor", 36,
         [](c_render_queue& q)
         { q.add_monitor_screen(world_t, world_p, translated(0.5, 0.25, 0), tex, other, true, true, 0.9f); },
         [](const c_render_queue& q)
         {
             const auto& e = q.monitor_screens.at(0);
             expect_transforms(e);
             // The screen's own transform is not shifted.
             EXPECT_EQ(e.local_transform.translation(), (vx_vec3{0.5f, 0.25f, 0.0f}));
             // Two different handles are passed, so the order of the two textures matters: tex
             // first, other second.
             EXPECT_EQ(e.texture_2, other);
             EXPECT_TRUE(e.flag && e.cull_front);
             EXPECT_EQ(e.value, 0.9f);
         }},
        {"omni light", 43,
         [](c_render_queue& q) {
             q.add_omni_light({2000, 5, -1000}, {2001, 5, -1000}, {1, 0.5f, 0}, 20.0f, true, 0.1f, 0.2f,
                              true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.omni_lights.at(0);
             EXPECT_EQ(e.position, (vx_vec3{0, 5, 0}));
             // The previous position gets the same shift as the current one. Shifting only one of
             // them would make a resting light appear to move by the whole origin.
             EXPECT_EQ(e.position_prev, (vx_vec3{1, 5, 0}));
             EXPECT_EQ(e.radius, 20.0f);
             EXPECT_EQ(e.material_values[0], 0.1f);
             EXPECT_TRUE(e.flag && e.flare);
         }},
        {"spot light", 44,
         [](c_render_queue& q)
         {
             // Camera and matrix are locals of this lambda and are gone when check runs, so the
             // entry has to hold copies of them.
             vx_camera_perspective camera;
             camera.field_of_view = 0.8f;
             camera.far_plane = 30.0f;
             vx_mat4 light_matrix;
             // A value unlike its neighbours at one place, enough to see that the matrix itself
             // was taken over.
             light_matrix.m[5] = 3.0f;
             q.add_spot_light({2000, 2, -1000}, {0, -1, 0}, camera, world_t, world_p, world_box, light_matrix,
                              {1, 1, 1}, 30.0f, 0.4f, tex, other, true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.spot_lights.at(0);
             expect_placed(e);
             // The angle is kept twice, as a field of its own and inside the camera copy, and the
             // two must agree.
             EXPECT_EQ(e.field_of_view, 0.8f);
             EXPECT_EQ(e.camera.field_of_view, 0.8f);
             EXPECT_EQ(e.camera.far_plane, 30.0f);
             EXPECT_EQ(e.light_matrix.m[5], 3.0f);
             EXPECT_EQ(e.position, (vx_vec3{0, 2, 0}));
             // A direction is not a place, so it is stored as given. Adding the origin would turn
             // it into (-2000, -1, 1000).
             EXPECT_EQ(e.direction, (vx_vec3{0, -1, 0}));
             EXPECT_EQ(e.ies_texture, tex);
             // Has to be a real pointer in this case, because an add without a shadow target
             // leaves no entry to check.
             EXPECT_EQ(e.shadow_target, other);
             EXPECT_EQ(e.volumetric, 1);
         }},
        {"tube light", 45,
         [](c_render_queue& q) {
             q.add_tube_light(translated(2000, 0, -1000), 2.0f, 0.1f, {1, 1, 1});
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.tube_lights.at(0);
             // The entry stores end points worked out from the transform: half the length, 2 / 2 =
             // 1, to each side along z from the shifted centre (0, 0, 0). End a is the one at
             // negative z.
             EXPECT_EQ(e.end_a, (vx_vec3{0, 0, -1}));
             EXPECT_EQ(e.end_b, (vx_vec3{0, 0, 1}));
             EXPECT_EQ(e.length, 2.0f);
             EXPECT_EQ(e.radius, 0.1f);
         }},
        {"heat source", 46,
         [](c_render_queue& q) {
             q.add_heat_source({2000, 3, -999}, 4.0f);
         },
         [](const c_render_queue& q)
         {
             EXPECT_EQ(q.heat_sources.at(0).position, (vx_vec3{0, 3, 1}));
             EXPECT_EQ(q.heat_sources.at(0).radius, 4.0f);
         }},
        {"name plate", 47,
         [](c_render_queue& q) {
             q.add_name_plate(9, {1000000.123456789, 2, -1000000.987654321}, {-3000000.5, 0, 0}, true);
         },
         [](const c_render_queue& q)
         {
             const auto& e = q.name_plates.at(0);
             EXPECT_EQ(e.peer_id, 9);
             // Doubles, not shifted: exact a million metres away.
             EXPECT_EQ(e.position, (vx_vec3d{1000000.123456789, 2, -1000000.987654321}));
             EXPECT_EQ(e.position_prev, (vx_vec3d{-3000000.5, 0, 0}));
             EXPECT_EQ(e.flag, 1);
         }},
    };
}

// Runs every row on a queue of its own, so entries of one case cannot hide a missing or misplaced
// one of the next. The EXPECT checks carry on after a failure, so one broken add does not stop the
// rest of the table.
void run_cases(const std::vector<add_case>& cases)
{
    for (const add_case& c : cases)
    {
        // Puts the case name into each failure message, since the same lines run for all rows.
        SCOPED_TRACE(c.name);
        auto queue = std::make_unique<c_render_queue>();
        // Set before the add, because the entries hold values that are already shifted. A later
        // change reaches only entries added after it.
        queue->origin = origin;
        c.add(*queue);
        const auto sizes = queue->list_sizes();
        for (std::size_t list = 0; list < sizes.size(); ++list)
        {
            // Looks at all lists, not just the expected one, so an add that also appends to a
            // second list fails as well.
            EXPECT_EQ(sizes[list], list == c.list ? 1u : 0u) << "list " << list;
        }
        // If the entry went elsewhere, the loop has already reported it. Running check then would
        // only make at(0) fail on an empty list.
        if (sizes[c.list] == 1)
        {
            c.check(*queue);
        }
    }
}
} // namespace

TEST(RenderQueueAdds, MeshEntries)
{
    run_cases(mesh_cases());
}

TEST(RenderQueueAdds, SkinnedAndDepthEntries)
{
    run_cases(skinned_and_depth_cases());
}

TEST(RenderQueueAdds, ParticleAndEffectEntries)
{
    run_cases(particle_and_effect_cases());
}

TEST(RenderQueueAdds, LightAndOverlayEntries)
{
    run_cases(light_and_overlay_cases());
}

TEST(RenderQueueAdds, EdgeCasesOfTheFixedValues)
{
    c_render_queue queue;
    // Glass sort distance from the unshifted values.
    queue.add_glass_mesh({0, 0, 0}, g, 0, 0, translated(3, 4, 0), translated(3, 4, 0), {}, 1.0f,
                         render_no_color, false);
    // Squared, not the plain length: 3 x 3 + 4 x 4 = 25, where the length would be 5.
    EXPECT_EQ(queue.glass_meshes.at(0).sort_distance, 25.0f);
    // The height replaces the shifted maximum y as it is.
    queue.origin = {0, -1000, 0};
    // Added with an origin that does move y. The box's maximum of 520 would become -480, but the
    // height is expected unshifted at 12.5, while the minimum is shifted: 500 - 1000 = -500.
    queue.add_height_volume(g, vx_mat4d(), vx_mat4d(), {{0, 500, 0}, {1, 520, 1}}, 12.5f);
    EXPECT_EQ(queue.height_volumes.at(0).bounds.max.y, 12.5);
    EXPECT_EQ(queue.height_volumes.at(0).bounds.min.y, -500.0);
    // No shadow target, no spot light.
    queue.add_spot_light({}, {}, vx_camera_perspective(), vx_mat4d(), vx_mat4d(), {}, vx_mat4(), {}, 1.0f,
                         1.0f, tex, nullptr, false);
    // The ies texture is given and only the shadow target is null, which alone is enough to drop
    // the light.
    EXPECT_EQ(queue.spot_lights.size(), 0u);
}

// One scratch array serves all skinned models in turn, so the queue must copy the bones at the
// time of the call. An entry that merely pointed to the array would show the bones of whichever
// model came last.
TEST(RenderQueueAdds, SkinnedCastersCopyTheScratchArrayAtTheCall)
{
    render_scratch_bones& bones = render_scratch_bones::get();
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // Marks the first three bones with 1, 2 and 3 so that each can be recognised in the
        // palette.
        bones.skinning[i].m[12] = static_cast<float>(i + 1);
    }
    c_render_queue queue;
    queue.add_shadow_caster_skinned(g, vx_mat4d(), vx_mat4d(), {}, 3, false);
    // The next model is posed into the array.
    for (vx_mat4& bone : bones.skinning)
    {
        // Overwrites the whole array with a value used nowhere else. A palette still tied to it
        // would read -5 below instead of 1 and 3.
        bone.m[12] = -5.0f;
    }
    const auto& palette = queue.shadow_casters_skinned.at(0).bone_palette;
    // ASSERT, because the two reads below need all three entries. The palette is as long as the
    // bone count passed, not as long as the scratch array.
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette.at(0).m[12], 1.0f);
    EXPECT_EQ(palette.at(2).m[12], 3.0f);
    for (vx_mat4& bone : bones.skinning)
    {
        // The array is shared by the whole process, so it is put back to default matrices for the
        // tests that run after this one.
        bone = vx_mat4();
    }
}

// Instanced foliage and casters of an unknown kind or a negative level add nothing, so the
// pipeline's mesh index 3 x kind + lod never leaves the nine foliage meshes.
TEST(RenderQueueAdds, InstancesOfAnUnknownKindAreNotAdded)
{
    // kind and lod are signed, so negative values can be passed in and have to be turned away by
    // the adds themselves.
    struct kind_case
    {
        std::int32_t kind;
        std::int32_t lod;
        bool added;
    };
    // The limits of both values: kinds run from 0 to 2, so 5, -1 and 3 are refused. A level of -1
    // is refused too, but one that is too high is lowered to 2 and the entry is added, as {2, 7}
    // shows. Kind 3 with lod 2 would give index 3 x 3 + 2 = 11.
    for (const kind_case c : {kind_case{5, 0, false}, kind_case{-1, 0, false}, kind_case{0, -1, false},
                              kind_case{3, 2, false}, kind_case{2, 7, true}, kind_case{0, 0, true}})
    {
        // A new queue for each pair, so the sizes below count only what this pair added.
        c_render_queue queue;
        queue.add_foliage_instances(c.kind, c.lod, false, other, 1, vx_mat4d(), vx_mat4d(), {}, 1.0f, 0);
        queue.add_shadow_caster_instanced(c.kind, c.lod, other, 1, vx_mat4d(), vx_mat4d(), {});
        EXPECT_EQ(queue.foliage_instances.size(), c.added ? 1u : 0u) << c.kind << " " << c.lod;
        EXPECT_EQ(queue.shadow_casters_instanced.size(), c.added ? 1u : 0u) << c.kind << " " << c.lod;
        if (c.added)
        {
            const auto& e = queue.foliage_instances.at(0);
            // Kind 2 with level 7 reaches the last mesh: 3 x 2 + 2 = 8. Stored unlimited, the
            // level would give 3 x 2 + 7 = 13.
            EXPECT_LE(3 * e.kind + e.lod, 8);
        }
    }
}
