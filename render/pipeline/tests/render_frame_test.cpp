/*
 * Plays whole frames into a recorder of GL calls and checks which draws, clears and uniforms come
 * out. A test picks a shadow quality with build, fills the queue, then calls draws, which renders
 * one frame and returns the number of indexed draws ahead of the g-buffer. The queue and renderer
 * keep their state between frames, so a test can add an entry or change a flag and draw again to
 * see the difference. The last test leaves the frame out and calls the caster drawing directly,
 * comparing two recordings of the same view.
 */
#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "game/states/c_game_render_assets.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/render_frame.h"
#include "render/queue/c_render_queue.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{

// A renderer set up on the recorder with every program built, one 2 m box caster at the origin and
// the camera 20 m off looking at it.
class RenderFrame : public ::testing::Test
{
protected:
    // The working directory belongs to the whole process; it is moved before build runs so that
    // relative paths resolve against the source tree.
    void SetUp() override { std::filesystem::current_path(MV_SOURCE_DIR); }

    // Called by each test rather than by SetUp, because the shadow quality has to be known when
    // the renderer is set up. The caster and spot entries point at the handles filled here, so
    // build comes before any draw.
    void build(std::uint32_t shadow_quality)
    {
        c_persistent_data_graphics::data graphics;
        graphics.shadow_quality = shadow_quality;
        graphics.shadow_resolution = 0;
        renderer->setup(application, manager, graphics, 64, 48);
        manager.load_pending(lock);
        vx_geometry_data<28> data(4, 6);
        const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // Only the position is written, three floats at the start of each 28-byte vertex: corner 2
        // lands at byte 56 and fills 12 bytes. The six indices then join the four corners into two
        // triangles.
        for (int c = 0; c < 4; ++c)
            std::memcpy(data.vertex_bytes.data() + c * 28, corners[c], 12);
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(data.indices(), indices, sizeof(indices));
        geometry_object.resource = manager.create_geometry();
        geometry_object.resource->set_data(data);
        spot_object.resource = manager.create_target(32, 32, render_target_format_none,
                                                     render_target_format_depth_compare, vx_string("spot"));
        // A second load is needed because the geometry and the spot target were created after the
        // first one.
        manager.load_pending(lock);
        manager.mark_dirty(e_resource_store::geometries, geometry_object.resource);
        manager.release_all(lock);
        // The handles point at fixture members that they did not allocate, which is why TearDown
        // sets them back to null.
        geometry.object = &geometry_object;
        spot_target.object = &spot_object;
        camera.transform.set_translation({0.0, 1.0, -20.0});
        camera.field_of_view = 1.2f;
        // Runs after the position and field of view are set, with the 4:3 aspect of the 64 by 48
        // frame.
        camera.update(4.0f / 3.0f);
    }

    void add_caster()
    {
        c_render_queue::depth_entry& caster = queue->shadow_casters.emplace_back();
        caster.geometry = &geometry;
        caster.bounds = vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
    }

    void add_spot()
    {
        // The light stands 10 units above the origin and is turned a quarter circle about x to
        // look at the caster, well inside its 0.1 to 50 range. With the previous transform equal
        // to the current one, the light has not moved since the last frame.
        c_render_queue::spot_light_entry& spot = queue->spot_lights.emplace_back();
        spot.camera.field_of_view = 1.0f;
        spot.camera.near_plane = 0.1f;
        spot.camera.far_plane = 50.0f;
        spot.transform.set_translation({0.0f, 10.0f, 0.0f});
        spot.transform.set_rotation_x(1.5707963f);
        spot.transform_prev = spot.transform;
        spot.shadow_target = &spot_target;
    }

    // The draws of the passes up to the spot shadows (the g-buffer's first bind ends them).
    std::size_t draws()
    {
        // Dropping the old record makes every count taken after this call belong to one frame. The
        // record still holds the passes after shadow_end, so tests that search it directly see the
        // whole frame.
        recorder.calls.clear();
        render_frame(*renderer, {64, 48, 4.0f / 3.0f}, *queue, nullptr, renderer->main_targets, camera,
                     camera, camera);
        // Starts at the end of the record, so a frame that stops before binding the g-buffer has
        // all its draws counted.
        shadow_end = recorder.calls.size();
        const std::int64_t gbuffer = renderer->main_targets.gbuffer->framebuffer();
        for (std::size_t i = 0; i < recorder.calls.size(); ++i)
        {
            const gl_call& call = recorder.calls[i];
            // 0x8D40 is GL_FRAMEBUFFER, the target that binds for both drawing and reading. Both
            // arguments must match, so binds of the shadow targets are passed over.
            if (call.name == "glBindFramebuffer" && call.args == std::vector<std::int64_t>{0x8D40, gbuffer})
            {
                shadow_end = i;
                break;
            }
        }
        return static_cast<std::size_t>(std::count_if(
            recorder.calls.begin(), recorder.calls.begin() + static_cast<std::ptrdiff_t>(shadow_end),
            [](const gl_call& c) { return c.name == "glDrawElements"; }));
    }

    void TearDown() override
    {
        // The handles are emptied while the objects they point at still exist, and the renderer
        // gives its resources back while the manager is alive.
        geometry.object = nullptr;
        spot_target.object = nullptr;
        renderer->release(manager);
    }

    // Members are destroyed in reverse order of declaration, so the recorder, being first,
    // outlives the manager, renderer and resource objects, and GL calls made during their
    // destruction still have somewhere to go.
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    c_application_data application;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    c_resource_object_geometry geometry_object;
    c_resource_object_target spot_object;
    c_resource_handle geometry;
    c_resource_handle spot_target;
    vx_camera_perspective camera;
    // Where the shadow passes' calls end in the last frame's record.
    std::size_t shadow_end = 0;
};

} // namespace

TEST_F(RenderFrame, ShadowQualityZeroOnlyClearsTheAtlasAndSpotShadowsStillDraw)
{
    build(0);
    add_caster();
    // The rain map's caster and the water surface's far cap, no cascade.
    EXPECT_EQ(draws(), 2u);
    // The caster is still queued from the first frame, so the spot view adds exactly one draw: 2 +
    // 1 = 3.
    add_spot();
    EXPECT_EQ(draws(), 3u);
    EXPECT_EQ(renderer->pass_labels.size(), c_renderer::pass_label_count);
    EXPECT_EQ(renderer->pass_labels_pending, 0);
    // The atlas cleared white with depth once per frame (cascade 0 only).
    std::size_t white_clears = 0;
    // Stops at shadow_end so that a white clear in a later pass cannot be counted. The recorder
    // holds clear colours as 0 to 255, so white with full alpha reads as four times 255.
    for (std::size_t i = 0; i < shadow_end; ++i)
        if (const gl_call& call = recorder.calls[i]; call.name == "glClearColor" && call.args.size() == 4 &&
                                                     call.args[0] == 255 && call.args[1] == 255 &&
                                                     call.args[2] == 255 && call.args[3] == 255)
            ++white_clears;
    EXPECT_EQ(white_clears, 1u);
}

TEST_F(RenderFrame, CascadesDrawTheCasterAndFarCascadesSeeItToo)
{
    build(3);
    add_caster();
    const std::size_t with_cascades = draws();
    // Rain map, far cap and every cascade whose box holds the caster (at least the nearest).
    EXPECT_GE(with_cascades, 3u);
    // Two draws come from the rain map and the far cap, so the limit leaves room for the caster in
    // at most four cascades.
    EXPECT_LE(with_cascades, 6u);
    // Transparent casters reach only the rain map.
    queue->shadow_casters.at(0).transparent = 1;
    EXPECT_EQ(draws(), 2u);
}

TEST_F(RenderFrame, DebugStopsEndTheFrameAndAnIndexPastTheListRunsOn)
{
    build(3);
    add_caster();
    const std::size_t full = draws();
    // Stage 4 has no entry at index 7, so the stop never triggers and the count equals the full
    // frame. The index stays at 7 for the next check, where only the stage changes.
    renderer->debug_stop_stage = 4;
    renderer->debug_stop_index = 7;
    EXPECT_EQ(draws(), full);
    renderer->debug_stop_stage = 1;
    // The rain map's caster, then the stencil view's seven tinted quads instead of the cascades.
    EXPECT_EQ(draws(), 1u + 7u);
}

TEST_F(RenderFrame, ANonFiniteCameraOnlyEndsTheFrame)
{
    build(3);
    add_caster();
    // Element 12 is the x translation of the column-major matrix. It is spoiled after build has
    // updated the camera, so the bad value reaches render_frame without another update.
    camera.transform.m[12] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(draws(), 0u);
    EXPECT_EQ(recorder.count("glClear"), 1u);
}

TEST_F(RenderFrame, StencilVolumesCountFacesBehindTheWaterAndTheFarCapSitsAheadOfTheCamera)
{
    build(3);
    c_render_queue::depth_entry& volume = queue->stencil_volumes.emplace_back();
    volume.geometry = &geometry;
    volume.bounds = vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
    (void)draws();
    // GL values for front face, back face, keep, and increment and decrement with wrap. The call
    // takes the face, then the operations for stencil fail, depth fail and depth pass, so only a
    // face hidden behind the stored depth changes the count.
    constexpr std::int64_t front = 0x404, back = 0x405, keep = 0x1E00, incr_wrap = 0x8507, decr_wrap = 0x8508;
    const std::vector<gl_call> ops = recorder.only("glStencilOpSeparate");
    const auto has = [&](std::vector<std::int64_t> args)
    { return std::any_of(ops.begin(), ops.end(), [&](const gl_call& c) { return c.args == args; }); };
    // With water inside the box only the back face lies behind it, giving +1. With water in front
    // of the box both faces lie behind it and cancel, +1 - 1 = 0; with water beyond the box
    // neither does. Wrapping keeps the sum right when the front face is drawn first and takes the
    // count below zero.
    EXPECT_TRUE(has({back, keep, incr_wrap, keep}));
    EXPECT_TRUE(has({front, keep, decr_wrap, keep}));

    // The far cap: the camera's rotation scaled by 3 x far, 0.9 x far ahead of it.
    const double far = 20100.0;
    bool found = false;
    for (const gl_call& call : recorder.only("glUniformMatrix4fv"))
    {
        // The cap's matrix is recognised by its x scale, 3 x 20100 = 60300, which no ordinary
        // transform here comes near. The size check skips uploads of several matrices at once.
        if (call.values.size() != 16 || std::abs(call.values[0] - 3.0 * far) > 1.0)
            continue;
        found = true;
        EXPECT_NEAR(call.values[12], 0.0, 0.5);
        EXPECT_NEAR(call.values[13], 1.0, 0.5);
        // The camera stands at z = -20 and looks along +z, so the cap is centred at -20 + 18090 =
        // 18070; x and y stay at the camera's 0 and 1.
        EXPECT_NEAR(call.values[14], -20.0 + 0.9 * far, 2.0);
    }
    EXPECT_TRUE(found);
}

TEST_F(RenderFrame, SkinnedCastersDrawTheWholeMeshForCountZeroAndCutTheirPalette)
{
    build(0);
    std::vector<vx_mat4> bones(100);
    c_render_queue::skinned_depth_entry& skinned = queue->shadow_casters_skinned.emplace_back();
    skinned.geometry = &geometry;
    skinned.bounds = vx_aabbd({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
    skinned.bone_palette.assign(bones.data(), 100);
    skinned.bone_count = 100;
    c_render_queue::skinned_depth_entry& no_palette = queue->shadow_casters_skinned.emplace_back();
    no_palette.geometry = &geometry;
    no_palette.bounds = skinned.bounds;
    // Claims three bones but is given no palette, so it must add nothing to the draw count.
    no_palette.bone_count = 3;
    // Rain map: the skinned caster with its whole six indices; far cap; the palette-less one skipped.
    EXPECT_EQ(draws(), 2u);
    // Argument 1 of glDrawElements is the index count. The rain map is drawn first, so the front
    // entry is the skinned caster.
    EXPECT_EQ(recorder.only("glDrawElements").front().args[1], 6);
    bool cut = false;
    // Argument 1 of glUniformMatrix4fv is the number of matrices: a palette of 100 bones has to
    // arrive as an upload of 64.
    for (const gl_call& call : recorder.only("glUniformMatrix4fv"))
        cut = cut || call.args[1] == 64;
    EXPECT_TRUE(cut);
}

TEST_F(RenderFrame, AHundredFramesMakeNoGpuObject)
{
    build(3);
    add_caster();
    add_spot();
    std::array<std::uint32_t, 5> before{};
    const std::array<e_resource_store, 5> stores = {e_resource_store::textures, e_resource_store::targets,
                                                    e_resource_store::buffers, e_resource_store::geometries,
                                                    e_resource_store::programs};
    for (std::size_t i = 0; i < stores.size(); ++i)
        before[i] = manager.store(stores[i]).live.size() + manager.store(stores[i]).pending.size();
    std::size_t made = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        (void)draws();
        // Added up inside the loop because each call to draws clears the record.
        made += recorder.count("glGenBuffers") + recorder.count("glGenTextures") +
                recorder.count("glGenFramebuffers");
    }
    EXPECT_EQ(made, 0u);
    for (std::size_t i = 0; i < stores.size(); ++i)
        EXPECT_EQ(manager.store(stores[i]).live.size() + manager.store(stores[i]).pending.size(), before[i])
            << i;
}

// A shadow view draws the same casters, in the same order with the same calls, whether the frame's
// grids hold the lists or every caster's box is tested on its own (as outside a frame).
TEST_F(RenderFrame, ShadowViewsDrawTheSameCastersThroughTheFramesGridsAsOneByOne)
{
    build(3);
    c_resource_object_instance_buffer instances_object{64};
    instances_object.resource = manager.create_instance_buffer(64, 64);
    manager.load_pending(lock);
    c_resource_handle instances;
    instances.object = &instances_object;
    auto assets = std::make_unique<c_game_render_assets>();
    for (auto& slot : assets->meshes_foliage)
    {
        slot = vx_make_shared<c_resource_mesh>(vx_string("foliage"));
        slot->parts.set_count(1);
        slot->parts.at(0).geometry.object = &geometry_object;
    }
    std::vector<vx_mat4> palette(4);
    // The fixed seed repeats the same scene on every run with the same standard library, so a
    // failing view can be reproduced.
    std::mt19937 random(7);
    const auto uniform = [&random](double low, double high)
    { return std::uniform_real_distribution<double>(low, high)(random); };
    const auto place = [&]()
    {
        const double x = uniform(-150.0, 150.0);
        const double z = uniform(-150.0, 150.0);
        const double half = uniform(0.5, 4.0);
        return vx_aabbd({x - half, -1.0, z - half}, {x + half, 2.0 * half, z + half});
    };
    for (int i = 0; i < 400; ++i)
    {
        c_render_queue::depth_entry& e = queue->shadow_casters.emplace_back();
        e.geometry = &geometry;
        e.bounds = place();
        // The periods 7 and 5 share no factor, so all four combinations of the two flags occur;
        // both are set at 0, 35, 70 and so on.
        e.transparent = static_cast<std::uint8_t>(i % 7 == 0);
        e.cull_front = static_cast<std::uint8_t>(i % 5 == 0);
        // All casters share one geometry, so the differing x translation is what lets a changed
        // order show up in the uniform values.
        e.transform.set_translation({static_cast<float>(i), 0.0f, 0.0f});
    }
    for (int i = 0; i < 60; ++i)
    {
        c_render_queue::instanced_depth_entry& e = queue->shadow_casters_instanced.emplace_back();
        e.geometry = &geometry;
        e.instances = &instances;
        e.instance_count = 1 + i;
        // Kinds 0, 1 and 2 take turns, and kind 3 appears exactly once, at entry 30, in the middle
        // of the list.
        e.kind = i == 30 ? 3 : i % 3;
        e.bounds = place();
    }
    for (int i = 0; i < 30; ++i)
    {
        c_render_queue::skinned_depth_entry& e = queue->shadow_casters_skinned.emplace_back();
        e.geometry = &geometry;
        e.bone_palette.assign(palette.data(), 4);
        e.bone_count = 4;
        e.bounds = place();
    }
    const auto record = [&](const vx_mat4& view_projection, const frustum_planes& planes)
    {
        // The record is returned as a copy, since the next recording clears it. The last argument
        // depends only on the planes, so both recordings of a view get the same value.
        recorder.calls.clear();
        render_shadow_casters(*renderer, assets.get(), view_projection, planes, *queue, {2.5f, 1.0f},
                              {0.0f, 0.0f}, 1, planes[0].distance > 0.0f);
        return recorder.calls;
    };
    std::size_t drawn = 0;
    for (int v = 0; v < 30; ++v)
    {
        SCOPED_TRACE(v);
        vx_camera_perspective light;
        light.transform.set_rotation_euler(static_cast<float>(uniform(-3.1, 3.1)),
                                           static_cast<float>(uniform(-1.5, -0.2)), 0.0f);
        light.transform.set_translation({uniform(-150.0, 150.0), uniform(5.0, 40.0), uniform(-150.0, 150.0)});
        light.field_of_view = 1.0f;
        light.near_plane = 0.1f;
        light.far_plane = 60.0f;
        // The view projection and the frustum planes are read after this update, once the
        // transform, angle and clip planes are final.
        light.update(1.0f);
        frustum_planes planes;
        camera_frustum_planes(planes, light, 1.0f);
        const vx_mat4 view_projection = light.view_projection;
        // The first recording must test each box on its own, so the static grid has to be empty
        // here; the clears at the end of the loop restore that for the next view.
        ASSERT_FALSE(renderer->static_caster_grid.ready_for(queue->shadow_casters.size()));
        const std::vector<gl_call> one_by_one = record(view_projection, planes);
        // The bounds and the grid are filled in queue order, so entry i in each stands for caster
        // i in the list. Each grid goes through clear, one add per entry, then finish.
        renderer->caster_bounds.clear();
        renderer->static_caster_grid.clear();
        for (const c_render_queue::depth_entry& e : queue->shadow_casters)
        {
            renderer->caster_bounds.push_back(e.bounds);
            renderer->static_caster_grid.add(e.bounds);
        }
        renderer->static_caster_grid.finish();
        renderer->instanced_caster_grid.clear();
        for (const c_render_queue::instanced_depth_entry& e : queue->shadow_casters_instanced)
            renderer->instanced_caster_grid.add(e.bounds);
        renderer->instanced_caster_grid.finish();
        renderer->skinned_caster_grid.clear();
        for (const c_render_queue::skinned_depth_entry& e : queue->shadow_casters_skinned)
            renderer->skinned_caster_grid.add(e.bounds);
        renderer->skinned_caster_grid.finish();
        const std::vector<gl_call> gridded = record(view_projection, planes);
        renderer->static_caster_grid.clear();
        renderer->instanced_caster_grid.clear();
        renderer->skinned_caster_grid.clear();
        // An assert rather than an expect: it leaves the test on a mismatch, so the loop below
        // cannot index past the shorter record.
        ASSERT_EQ(gridded.size(), one_by_one.size());
        for (std::size_t i = 0; i < gridded.size(); ++i)
        {
            EXPECT_EQ(gridded[i].name, one_by_one[i].name) << i;
            EXPECT_EQ(gridded[i].args, one_by_one[i].args) << i;
            EXPECT_EQ(gridded[i].values, one_by_one[i].values) << i;
        }
        drawn += static_cast<std::size_t>(std::count_if(
            gridded.begin(), gridded.end(), [](const gl_call& c) { return c.name == "glDrawElements"; }));
    }
    // Some views hold casters, and none holds them all.
    EXPECT_GT(drawn, 0u);
    // 400 static, 60 instanced and 30 skinned casters make 490 per view, or 14700 over the 30
    // views.
    EXPECT_LT(drawn, 30u * 490u);
    // The mesh parts and the instance handle point at objects they did not allocate, so they are
    // emptied before the locals are destroyed.
    for (auto& slot : assets->meshes_foliage)
        slot->parts.at(0).geometry.object = nullptr;
    instances.object = nullptr;
}
