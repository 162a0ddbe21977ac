// The frame after the shadow maps on the recording GL table: which programs draw into which targets,
// the state around light meshes, the stage switches of post-processing, the frame's end state on
// every path, and the pure maths of flares and weather particles.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "game/states/c_game_render_assets.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"
#include "render/pipeline/render_frame.h"
#include "render/queue/c_render_queue.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// The GL constants are 64-bit here to match the recorder's arguments, which they are compared
// with.
constexpr std::int64_t gl_framebuffer = 0x8D40;
constexpr std::int64_t gl_depth_test = 0x0B71;
constexpr std::int64_t gl_blend = 0x0BE2;
constexpr std::int64_t gl_front = 0x404;
constexpr std::int64_t gl_back = 0x405;

// One draw as the record shows it: the program in use, the framebuffer bound and the last depth-test
// and cull-face settings before it.
struct traced_draw
{
    std::int64_t program = 0;
    std::int64_t framebuffer = 0;
    bool depth_test = false;
    std::int64_t cull_face = gl_back;
    // The draw's index in the recorded calls, for tests that walk through the calls before it.
    std::size_t at = 0;
};

// Replays the calls once, keeping the current state in now, and stores a copy of it at each draw.
// State set before the recording began is not seen, so a draw shows only what its own frame set.
std::vector<traced_draw> trace(const std::vector<gl_call>& calls)
{
    std::vector<traced_draw> out;
    traced_draw now;
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        const gl_call& call = calls[i];
        if (call.name == "glUseProgram")
            now.program = call.args[0];
        else if (call.name == "glBindFramebuffer" && call.args[0] == gl_framebuffer)
            now.framebuffer = call.args[1];
        else if ((call.name == "glEnable" || call.name == "glDisable") && call.args[0] == gl_depth_test)
            now.depth_test = call.name == "glEnable";
        else if (call.name == "glCullFace")
            now.cull_face = call.args[0];
        else if (call.name == "glDrawElements" || call.name == "glDrawArrays" ||
                 call.name == "glDrawElementsInstanced")
        {
            now.at = i;
            out.push_back(now);
        }
    }
    return out;
}

// A renderer with every program built on the recorder, bloom, motion blur, SSAO and light volumes on;
// one quad geometry, a spot shadow target and the asset set's light sphere and spot cone; the camera
// 20 m off the origin looking along +z.
class RenderFramePasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the renderer's setup so that relative paths resolve from the source tree.
        std::filesystem::current_path(MV_SOURCE_DIR);
        c_persistent_data_graphics::data graphics;
        graphics.shadow_resolution = 0;
        graphics.antialiasing_mode = 0;
        graphics.graphics_flags =
            c_persistent_data_graphics::data::flag_bloom | c_persistent_data_graphics::data::flag_motion_blur;
        // The view is 64 x 48, the same size and 4:3 aspect that frame() passes as the window.
        renderer->setup(application, manager, graphics, 64, 48);
        manager.load_pending(lock);
        // Four vertices of 28 bytes and six indices make two triangles. Only the first 12 bytes of
        // each vertex, the position, are written here.
        vx_geometry_data<28> data(4, 6);
        const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        for (int c = 0; c < 4; ++c)
            std::memcpy(data.vertex_bytes.data() + c * 28, corners[c], 12);
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(data.indices(), indices, sizeof(indices));
        geometry_object.resource = manager.create_geometry();
        geometry_object.resource->set_data(data);
        spot_object.resource = manager.create_target(32, 32, render_target_format_rgba8,
                                                     render_target_format_depth_compare, vx_string("spot"));
        manager.load_pending(lock);
        manager.mark_dirty(e_resource_store::geometries, geometry_object.resource);
        manager.release_all(lock);
        geometry.object = &geometry_object;
        spot_target.object = &spot_object;
        // The sphere uses the same quad geometry as everything else, since the tests look at which
        // draws happen and not at their shape. Its object is made with new, and TearDown doesn't
        // empty this handle by itself, unlike those that point at fixture members.
        auto* sphere_object = new c_resource_object_geometry;
        sphere_object->resource = geometry_object.resource;
        auto* sphere = new c_resource_mesh(vx_string("sphere"));
        sphere->parts.set_count(1);
        sphere->parts.at(0).geometry.object = sphere_object;
        assets->mesh_sky_sphere.reset_new(sphere);
        assets->geometry_spot_cone.object = &geometry_object;
        camera.transform.set_translation({0.0, 1.0, -20.0});
        camera.field_of_view = 1.2f;
        camera.update(4.0f / 3.0f);
        // These two switches are set on the finished targets, as the graphics settings above do
        // not turn them on.
        renderer->main_targets.ssao_enabled = 1;
        renderer->main_targets.light_volumes = 1;
        // The flag outlives a renderer and the first temporal frame clears it, so it is set again
        // here to keep the tests independent of their order.
        first_temporal_frame = 1;
    }

    // Handles that point at fixture members are emptied before anything is destroyed, so that none
    // is left pointing at an object it does not own. The renderer gives its resources back last,
    // while the manager still exists.
    void TearDown() override
    {
        assets->geometry_spot_cone.object = nullptr;
        assets->mesh_sky_sphere.reset();
        geometry.object = nullptr;
        spot_target.object = nullptr;
        renderer->release(manager);
    }

    // Clears the record first, so the trace and later looks at recorder.calls describe this one
    // frame. Queue, targets and renderer switches carry over from call to call.
    std::vector<traced_draw> frame()
    {
        recorder.calls.clear();
        render_frame(*renderer, {64, 48, 4.0f / 3.0f}, *queue, assets.get(), renderer->main_targets, camera,
                     camera, camera);
        return trace(recorder.calls);
    }

    // Draws are identified by GL program name, so two materials can be told apart only when their
    // programs differ.
    static std::int64_t program_of(const vx_material& material) { return material.program->program(); }

    static std::size_t draws_by(const std::vector<traced_draw>& draws, const vx_material& material)
    {
        return static_cast<std::size_t>(std::count_if(draws.begin(), draws.end(),
                                                      [&](const traced_draw& d)
                                                      { return d.program == program_of(material); }));
    }

    // Looks for a bind anywhere in the last recorded frame, so a target that was bound and cleared
    // but not drawn into counts as well.
    [[nodiscard]] bool bound(std::int64_t framebuffer) const
    {
        for (const gl_call& call : recorder.calls)
            if (call.name == "glBindFramebuffer" &&
                call.args == std::vector<std::int64_t>{gl_framebuffer, framebuffer})
                return true;
        return false;
    }

    // Both positions are the same, so interpolation between frames leaves the light where the test
    // put it. The reference returned lets a test set further fields, such as flare.
    c_render_queue::omni_light_entry& add_omni(const vx_vec3& at, float radius, const vx_vec3& colour)
    {
        c_render_queue::omni_light_entry& light = queue->omni_lights.emplace_back();
        light.position = at;
        light.position_prev = at;
        light.radius = radius;
        light.color = colour;
        return light;
    }

    // A lamp 10 up that shines straight down with a range of 20, complete with shadow target and
    // volumetric flag, so that the passes for shadowed and volumetric spots have something to
    // draw.
    void add_spot()
    {
        c_render_queue::spot_light_entry& spot = queue->spot_lights.emplace_back();
        spot.camera.field_of_view = 1.0f;
        spot.camera.near_plane = 0.1f;
        spot.camera.far_plane = 50.0f;
        spot.transform.set_translation({0.0f, 10.0f, 0.0f});
        // Copied after the translation is set, so the previous and current transforms agree.
        spot.transform_prev = spot.transform;
        spot.range = 20.0f;
        spot.angle = 0.5f;
        spot.direction = {0.0f, -1.0f, 0.0f};
        spot.color = {1.0f, 1.0f, 1.0f};
        spot.shadow_target = &spot_target;
        spot.volumetric = 1;
    }

    // Works on any queue list whose entries have a geometry handle. Each entry gets the shared
    // quad, and the caller changes other fields through the reference.
    template <typename Entry>
    Entry& add_mesh(vx_ring_array<Entry>& list)
    {
        Entry& entry = list.emplace_back();
        entry.geometry = &geometry;
        return entry;
    }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the
    // manager and the renderer, which may still make GL calls as they go.
    gl_recorder recorder;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    c_application_data application;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    c_resource_object_geometry geometry_object;
    c_resource_object_target spot_object;
    c_resource_handle geometry;
    c_resource_handle spot_target;
    vx_camera_perspective camera;
};

} // namespace

TEST_F(RenderFramePasses, LightVolumesSkyHeatAndFlaresFollowTheirSwitches)
{
    c_render_target_set& targets = renderer->main_targets;
    add_omni({0.0f, 1.0f, 0.0f}, 3.0f, {1.0f, 0.5f, 0.2f}).flare = 1;
    add_spot();
    add_mesh(queue->sky_meshes);

    // Light volumes on: the volume target is cleared and drawn into, and composited.
    std::vector<traced_draw> draws = frame();
    EXPECT_TRUE(bound(targets.volume->framebuffer()));
    EXPECT_EQ(draws_by(draws, renderer->light_spot_volume_composite), 1u);
    // At least two: one flare for the omni light and one or more for the spot. The loop below
    // takes the spot's away and finds one left.
    EXPECT_GE(draws_by(draws, renderer->light_spot_flare), 2u);

    // A spot flare whose cone denominator tan(angle / 2) x 2 x a is 0 or not finite is skipped; the
    // omni light's flare stays.
    for (const float angle : {0.0f, std::numeric_limits<float>::infinity()})
    {
        // An angle of 0 gives tan(0) = 0 and an infinite angle gives NaN, so these are the two
        // ways the division can go wrong.
        queue->spot_lights.at(0).angle = angle;
        EXPECT_EQ(draws_by(frame(), renderer->light_spot_flare), 1u) << angle;
    }
    queue->spot_lights.at(0).angle = 0.5f;

    // With the workaround the volume target is never bound; omni and spot lights still draw.
    renderer->vendor_workaround = 1;
    // The workaround stays on for the rest of the test, and this trace is read again further down.
    draws = frame();
    EXPECT_FALSE(bound(targets.volume->framebuffer()));
    EXPECT_EQ(draws_by(draws, renderer->light_spot_volume_composite), 0u);
    EXPECT_EQ(draws_by(draws, renderer->light_spot_flare), 0u);
    // Without the volume target the lights themselves still draw once each; only the volumes and
    // their flares disappear.
    EXPECT_EQ(draws_by(draws, renderer->light_omni), 1u);
    EXPECT_EQ(draws_by(draws, renderer->light_spot), 1u);

    // The sky mesh needs the velocity buffer: motion blur on or temporal anti-aliasing.
    EXPECT_EQ(draws_by(draws, renderer->sky), 1u);
    // With motion blur off and no temporal pass, nothing reads the sky's velocity. Mode 2 then
    // brings the sky back while motion blur stays off, which shows that either switch is enough.
    targets.motion_blur = 0;
    EXPECT_EQ(draws_by(frame(), renderer->sky), 0u);
    targets.aa_mode = 2;
    EXPECT_EQ(draws_by(frame(), renderer->sky), 1u);

    // No visible heat source: the heat map is never bound and the glow is not applied.
    EXPECT_FALSE(bound(targets.heat_map->framebuffer()));
    // draws is still the workaround frame's trace, which had no heat source either.
    EXPECT_EQ(draws_by(draws, renderer->light_heatmap_apply), 0u);
    c_render_queue::heat_source_entry& heat = queue->heat_sources.emplace_back();
    heat.radius = 2.0f;
    queue->heat_visible = 1;
    // Both the entry and heat_visible are set. The one source is drawn once into the heat map, and
    // the glow is applied once.
    draws = frame();
    EXPECT_TRUE(bound(targets.heat_map->framebuffer()));
    EXPECT_EQ(draws_by(draws, renderer->light_omni_heatmap), 1u);
    EXPECT_EQ(draws_by(draws, renderer->light_heatmap_apply), 1u);

    // A black omni light gets no flare; the coloured one does.
    EXPECT_EQ(draws_by(draws, renderer->light_flare), 1u);
    // The black light is added beside the coloured one, so a count that stays at 1 shows that it
    // alone was left out.
    add_omni({2.0f, 1.0f, 0.0f}, 3.0f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(draws_by(frame(), renderer->light_flare), 1u);
}

TEST_F(RenderFramePasses, FoliageTakesTreeMeshesOnlyForKindsAndLevelsZeroToTwo)
{
    c_resource_object_instance_buffer instances_object{64};
    instances_object.resource = manager.create_instance_buffer(64, 64);
    manager.load_pending(lock);
    c_resource_handle instances;
    instances.object = &instances_object;
    // Every slot gets a tree that can be drawn, so a missing draw can only come from the kind or
    // level being refused.
    for (auto& slot : assets->meshes_foliage)
    {
        slot = vx_make_shared<c_resource_mesh>(vx_string("tree"));
        slot->parts.set_count(1);
        slot->parts.at(0).geometry.object = &geometry_object;
    }
    // (kind, level of detail, drawn)
    const std::vector<std::array<std::int32_t, 3>> cases = {{0, 0, 1},  {2, 2, 1}, {3, 0, 0},
                                                            {-1, 0, 0}, {0, 3, 0}, {1, -1, 0}};
    for (const auto& [kind, lod, drawn] : cases)
    {
        // A fresh queue for each case, so that an entry from an earlier case can't produce the
        // draw.
        queue = std::make_unique<c_render_queue>();
        c_render_queue::foliage_entry& entry = queue->foliage_instances.emplace_back();
        entry.instances = &instances;
        entry.instance_count = 4;
        entry.kind = kind;
        entry.lod = lod;
        // Tests only whether anything was drawn, as one entry may be drawn in more than one pass.
        EXPECT_EQ(draws_by(frame(), renderer->foliage_wind) > 0, drawn != 0) << kind << " " << lod;
    }
    // The parts point at the fixture's geometry object and instances at a local one, so the
    // handles are emptied before the meshes and the buffer go away.
    for (auto& slot : assets->meshes_foliage)
    {
        slot->parts.at(0).geometry.object = nullptr;
        slot.reset();
    }
    instances.object = nullptr;
    manager.release(e_resource_store::buffers, instances_object.resource);
}

TEST_F(RenderFramePasses, OmniLightSphereIsEnteredBelowTheSquaredRadiusTimesOnePointOne)
{
    // (distance as a multiple of the radius, inside)
    const std::vector<std::pair<float, bool>> cases = {{1.04f, true}, {1.05f, false}, {3.0f, false}};
    // The limit is on squares: 1.04 squared is 1.0816, below 1.1, and 1.05 squared is 1.1025,
    // above it. With a radius of 4 that is 17.31 and 17.64 against 16 x 1.1 = 17.6.
    for (const auto& [multiple, inside] : cases)
    {
        queue = std::make_unique<c_render_queue>();
        // The camera is at (0, 1, -20), so the light lies straight ahead at exactly multiple x
        // radius.
        add_omni({0.0f, 1.0f, -20.0f + 4.0f * multiple}, 4.0f, {1.0f, 1.0f, 1.0f});
        const std::vector<traced_draw> draws = frame();
        const auto omni =
            std::find_if(draws.begin(), draws.end(),
                         [&](const traced_draw& d) { return d.program == program_of(renderer->light_omni); });
        ASSERT_NE(omni, draws.end()) << multiple;
        // Inside the sphere the light is drawn without a depth test and with back faces culled;
        // outside, with the depth test and front faces culled.
        EXPECT_EQ(omni->depth_test, !inside) << multiple;
        EXPECT_EQ(omni->cull_face, inside ? gl_back : gl_front) << multiple;
    }
}

TEST_F(RenderFramePasses, GbufferListsDrawInStepOrderAndTheWireframeByteIsTheEntrysOwn)
{
    // The intensity is set to show that it does not turn on the wireframe by itself.
    add_mesh(queue->opaque_meshes).intensity = 7.0f;
    add_mesh(queue->opaque_dither_meshes);
    add_mesh(queue->opaque_clip_meshes);
    add_mesh(queue->opaque_meshes_late);
    add_mesh(queue->damaged_meshes);
    std::vector<vx_mat4> bones(2);
    c_render_queue::skinned_mesh_entry& skinned = add_mesh(queue->opaque_anim_meshes);
    // Both palettes are filled to match bone_count, for the current and the previous frame.
    skinned.bone_palette.assign(bones.data(), 2);
    skinned.bone_palette_prev.assign(bones.data(), 2);
    skinned.bone_count = 2;
    add_mesh(queue->animated_vertex_meshes);
    add_mesh(queue->fish_meshes);
    add_mesh(queue->weather_particles);
    add_mesh(queue->smoke_meshes);
    add_mesh(queue->depth_particle_batches);
    add_mesh(queue->smoke_particle_batches);
    add_mesh(queue->bubble_particle_batches);
    add_mesh(queue->fire_particle_batches);
    add_mesh(queue->flare_particle_batches);
    add_mesh(queue->rain_splashes);
    add_mesh(queue->sky_meshes);
    const std::int64_t gbuffer = renderer->main_targets.gbuffer->framebuffer();
    std::vector<std::int64_t> order;
    // Only draws into the g-buffer are kept, as the same meshes may also be drawn into other
    // targets.
    for (const traced_draw& draw : frame())
        if (draw.framebuffer == gbuffer)
            order.push_back(draw.program);
    const c_renderer& r = *renderer;
    // There is one program for each list above. opaque appears twice, for the normal and the late
    // list, and smoke_disolve twice, for the depth and the smoke particles. Comparing whole lists
    // catches a missing, extra or misplaced draw.
    const std::vector<std::int64_t> expected = {program_of(r.opaque),
                                                program_of(r.opaque_dither),
                                                program_of(r.opaque_clip),
                                                program_of(r.opaque),
                                                program_of(r.opaque_damaged),
                                                program_of(r.opaque_anim),
                                                program_of(r.opaque_animated_vertices),
                                                program_of(r.fish_opaque),
                                                program_of(r.weather_particle),
                                                program_of(r.smoke),
                                                program_of(r.smoke_disolve),
                                                program_of(r.smoke_disolve),
                                                program_of(r.bubbles),
                                                program_of(r.fire),
                                                program_of(r.flare),
                                                program_of(r.rain_splash),
                                                program_of(r.sky)};
    EXPECT_EQ(order, expected);
    // intensity set, wireframe 0: one draw, no polygon mode; wireframe 1 draws the lines again.
    EXPECT_EQ(recorder.count("glPolygonMode"), 0u);
    queue->opaque_meshes.at(0).wireframe = 1;
    std::size_t opaque = 0;
    for (const traced_draw& draw : frame())
        opaque += draw.framebuffer == gbuffer && draw.program == program_of(renderer->opaque) ? 1 : 0;
    // Three draws: the first mesh solid, the same mesh again as lines, and the late mesh, whose
    // wireframe byte is still 0.
    EXPECT_EQ(opaque, 3u);
    EXPECT_GT(recorder.count("glPolygonMode"), 0u);
}

TEST_F(RenderFramePasses, TexturedQuadsFollowTheGlowingListsWithTheirOwnTextureAlphaOneAndWhite)
{
    vx_resource_texture texture_resource(0, vx_string(), 0x2601, 0x2601, 0x812F);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    texture_resource.set_pixels(2, 1, 1, texel);
    // This texture is made on the GPU directly and not through the manager, so the test releases
    // it by hand at the end.
    texture_resource.create_gpu_object(lock);
    c_resource_object_texture texture_object;
    texture_object.resource = &texture_resource;
    c_resource_handle texture;
    texture.object = &texture_object;
    const c_resource_handle empty;
    const std::int64_t texture_name = texture_resource.name();
    // A name of 0 would mean no texture, and the binding check below would prove nothing.
    ASSERT_NE(texture_name, 0);
    // Finds a uniform's location by name in the material's program, or -1 when the program has no
    // such uniform.
    const auto uniform = [&](const char* name)
    {
        const vx_resource_program& program = *renderer->basic_texture.program;
        for (std::uint32_t i = 0; i < program.uniform_count(); ++i)
            if (std::strcmp(program.uniform(i).name, name) == 0)
                return static_cast<std::int64_t>(program.uniform(i).location);
        return std::int64_t{-1};
    };
    const std::int64_t world_at = uniform("mat_world");
    const std::int64_t alpha_at = uniform("alpha");
    const std::int64_t multiply_at = uniform("multiply_color");
    ASSERT_GE(world_at, 0);

    struct quad_case
    {
        const char* what;
        const c_resource_handle* geometry;
        const c_resource_handle* texture;
        bool drawn;
    };
    // The second and third cases differ in how the mesh is missing: a null pointer to the handle,
    // and a handle that is there but holds no object.
    const std::vector<quad_case> cases = {
        {"mesh and texture", &geometry, &texture, true},
        {"no mesh handle", nullptr, &texture, false},
        {"mesh handle holding nothing", &empty, &texture, false},
        {"texture not loaded", &geometry, &empty, false},
    };
    for (const quad_case& c : cases)
    {
        queue = std::make_unique<c_render_queue>();
        queue->interpolation = 0.25f;
        // The glowing mesh is complete in every case, so the quad always has a known draw to come
        // after.
        add_mesh(queue->additive_textured_meshes).texture = &texture;
        c_render_queue::textured_entry& quad = queue->basic_textured_meshes.emplace_back();
        quad.geometry = c.geometry;
        quad.texture = c.texture;
        // The previous and current transforms differ on each axis, which makes the interpolated
        // position tell the axes apart.
        quad.transform_prev.set_translation({0.0f, 0.0f, 0.0f});
        quad.transform.set_translation({4.0f, 8.0f, -12.0f});
        // Factor and colour are set to values other than 1, so they would show in the uniforms if
        // the material used them.
        quad.additive_factor = 0.3f;
        quad.color = {0.1f, 0.2f, 0.3f};
        const std::vector<traced_draw> draws = frame();
        ASSERT_EQ(draws_by(draws, renderer->basic_texture), c.drawn ? 1u : 0u) << c.what;
        // The material begins and ends even when it draws nothing.
        const std::int64_t program = program_of(renderer->basic_texture);
        // The size of the record stands for not found. The loop stops at the first use of the
        // program, from which texture and uniform calls are counted.
        std::size_t begin = recorder.calls.size();
        for (std::size_t i = 0; i < recorder.calls.size() && begin == recorder.calls.size(); ++i)
            if (recorder.calls[i].name == "glUseProgram" && recorder.calls[i].args[0] == program)
                begin = i;
        ASSERT_LT(begin, recorder.calls.size()) << c.what;
        if (!c.drawn)
            continue;
        const auto quad_draw = std::find_if(draws.begin(), draws.end(),
                                            [&](const traced_draw& d) { return d.program == program; });
        // Right after the glowing textured list, into the lit image.
        ASSERT_NE(quad_draw, draws.begin());
        EXPECT_EQ(std::prev(quad_draw)->program, program_of(renderer->additive_textured));
        EXPECT_EQ(quad_draw->framebuffer, renderer->main_targets.hdr_a->framebuffer());
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // calls were really made.
        bool culling = true;
        bool offset_fill = false;
        std::int64_t unit = -1;
        std::int64_t bound_texture = -1;
        std::vector<double> world;
        std::vector<std::int64_t> alpha;
        std::vector<std::int64_t> multiply;
        for (std::size_t i = 0; i < quad_draw->at; ++i)
        {
            const gl_call& call = recorder.calls[i];
            const bool toggle = call.name == "glEnable" || call.name == "glDisable";
            if (toggle && call.args[0] == 0x0B44)
                culling = call.name == "glEnable";
            if (toggle && call.args[0] == 0x8037)
                offset_fill = call.name == "glEnable";
            // Culling and offset are followed from the start of the frame, because they carry over
            // between programs. Uniform locations belong to one program, so calls before this
            // one's first use are ignored: the same number could mean another uniform.
            if (i < begin)
                continue;
            // Subtracting the constant of the first unit turns the argument into an index, so unit
            // 0 is recognised as 0.
            if (call.name == "glActiveTexture")
                unit = call.args[0] - 0x84C0;
            else if (call.name == "glBindTexture" && unit == 0)
                bound_texture = call.args[1];
            else if (call.name == "glUniformMatrix4fv" && call.args[0] == world_at)
                world = call.values;
            else if (call.name == "glUniform1f" && call.args[0] == alpha_at)
                alpha = call.args;
            else if (call.name == "glUniform4f" && call.args[0] == multiply_at)
                multiply = call.args;
        }
        EXPECT_FALSE(culling);
        EXPECT_TRUE(offset_fill);
        EXPECT_EQ(bound_texture, texture_name);
        // The entry's previous transform a quarter of the way toward its current one; its colour and
        // factor do not reach this material.
        ASSERT_EQ(world.size(), 16u);
        // A quarter of the way from the origin to (4, 8, -12) is (1, 2, -3); elements 12 to 14
        // hold the translation.
        EXPECT_NEAR(world[12], 1.0, 1e-6);
        EXPECT_NEAR(world[13], 2.0, 1e-6);
        EXPECT_NEAR(world[14], -3.0, 1e-6);
        // The recorder keeps float arguments in thousandths, so 1.0 is 1000. Had the entry's
        // colour been used, its 0.1 would show as 100.
        EXPECT_EQ(alpha, (std::vector<std::int64_t>{alpha_at, 1000}));
        EXPECT_EQ(multiply, (std::vector<std::int64_t>{multiply_at, 1000, 1000, 1000, 1000}));
    }
    texture.object = nullptr;
    texture_resource.release_gpu_object();
}

TEST_F(RenderFramePasses, PostProcessingWritesTheOutputOnlyFromItsLastPass)
{
    c_render_target_set& targets = renderer->main_targets;
    c_resource_object_target output_object;
    output_object.resource = manager.create_target(32, 32, render_target_format_rgba8,
                                                   render_target_format_depth, vx_string("output"));
    manager.load_pending(lock);
    c_resource_handle output;
    output.object = &output_object;
    queue->output_target = &output;
    const std::int64_t output_fb = output_object.resource->framebuffer();
    struct post_case
    {
        std::int32_t aa_mode;
        const vx_material* writer;
    };
    // Tone mapping writes the output in modes 0 and 2. In mode 1 it draws into hdr_b, and FXAA is
    // the one to write.
    const std::vector<post_case> cases = {
        {0, &renderer->tonemap}, {1, &renderer->fxaa}, {2, &renderer->tonemap}};
    for (const post_case& c : cases)
    {
        targets.aa_mode = c.aa_mode;
        std::vector<std::int64_t> writers;
        for (const traced_draw& draw : frame())
            if (draw.framebuffer == output_fb)
                writers.push_back(draw.program);
        // Comparing with a list of one entry also fails if an earlier pass draws into the output
        // or the writer draws twice.
        EXPECT_EQ(writers, std::vector<std::int64_t>{program_of(*c.writer)}) << c.aa_mode;
        // The window is never touched with an output target.
        EXPECT_FALSE(bound(0)) << c.aa_mode;
    }
    // Studio lighting skips motion blur even with the setting on.
    targets.aa_mode = 0;
    // Two draws are one run of the effect, there and back between the HDR targets.
    EXPECT_EQ(draws_by(frame(), renderer->motion_blur), 2u);
    // editor_scene is what makes the frame a studio one here, while the motion blur setting stays
    // on.
    queue->draw_options.editor_scene = 1;
    EXPECT_EQ(draws_by(frame(), renderer->motion_blur), 0u);
    output.object = nullptr;
    queue->output_target = nullptr;
    manager.release(e_resource_store::targets, output_object.resource);
}

TEST_F(RenderFramePasses, TemporalHistoryIsTheImageItselfOnlyOnTheProgramsFirstTemporalFrame)
{
    c_render_target_set& targets = renderer->main_targets;
    targets.aa_mode = 2;
    // The texture bound on unit 3 (the history) while the temporal program is in use.
    const auto history_texture = [&]()
    {
        const std::vector<traced_draw> draws = frame();
        const auto taa = std::find_if(draws.begin(), draws.end(),
                                      [&](const traced_draw& d)
                                      { return d.program == program_of(renderer->temporal_aa); });
        std::int64_t unit = 0;
        std::int64_t texture = -1;
        for (std::size_t i = 0; taa != draws.end() && i < taa->at; ++i)
        {
            const gl_call& call = recorder.calls[i];
            if (call.name == "glActiveTexture")
                unit = call.args[0] - 0x84C0;
            else if (call.name == "glBindTexture" && unit == 3)
                texture = call.args[1];
        }
        return texture;
    };
    // The first frame reads its own image and clears the flag, so the second, with nothing else
    // changed, reads the history that the first one filled.
    EXPECT_EQ(history_texture(), targets.hdr_a->colour().texture);
    EXPECT_EQ(first_temporal_frame, 0);
    EXPECT_EQ(history_texture(), targets.history->colour().texture);
}

TEST_F(RenderFramePasses, DebugViewShowsItsModeModuloSixAndMonitorsWithoutFlagGetAlphaZero)
{
    // 7 modulo 6 is 1, the mode searched for below.
    renderer->debug_view = 7;
    std::vector<traced_draw> draws = frame();
    ASSERT_EQ(draws_by(draws, renderer->debug), 1u);
    EXPECT_EQ(draws_by(draws, renderer->tonemap), 0u);
    const std::int64_t mode_location = renderer->debug.uniforms[8]->location;
    bool mode_one = false;
    // Other programs may set a uniform at the same location, so it is enough that one call carries
    // the value 1.
    for (const gl_call& call : recorder.only("glUniform1i"))
        mode_one = mode_one || (call.args[0] == mode_location && call.args[1] == 1);
    EXPECT_TRUE(mode_one);

    // A negative value brings back the normal frame, in which the monitors are drawn.
    renderer->debug_view = -1;
    c_render_queue::monitor_entry& monitor = queue->monitor_screens.emplace_back();
    monitor.texture = &spot_target;
    monitor.texture_2 = &spot_target;
    monitor.value = 0.5f;
    const std::int64_t alpha_location = renderer->additive_monitor.uniforms[5]->location;
    for (const std::uint8_t flag : {0, 1})
    {
        monitor.flag = flag;
        (void)frame();
        std::vector<std::int64_t> alphas;
        for (const gl_call& call : recorder.only("glUniform1f"))
            if (call.args[0] == alpha_location)
                alphas.push_back(call.args[1]);
        // One alpha per frame: 1000, meaning 1.0, with the flag and 0 without. The monitor's value
        // of 0.5 would show as 500 and is not expected.
        EXPECT_EQ(alphas, std::vector<std::int64_t>{flag != 0 ? 1000 : 0}) << int(flag);
    }
}

TEST_F(RenderFramePasses, EveryPathEndsWithDepthAndBlendingOnAndErrorsCounted)
{
    add_mesh(queue->opaque_meshes);
    // The paths run in order on the same renderer, and each step undoes the one before it. The
    // broken camera comes last because nothing repairs it.
    const std::vector<std::pair<std::string, std::function<void()>>> paths = {
        {"normal", [] {}},
        {"debug view", [&] { renderer->debug_view = 2; }},
        {"stop stage",
         [&]
         {
             renderer->debug_view = -1;
             renderer->debug_stop_stage = 2;
         }},
        {"camera not finite",
         [&]
         {
             renderer->debug_stop_stage = 0;
             camera.transform.m[12] = std::numeric_limits<double>::quiet_NaN();
         }},
    };
    for (const auto& [what, set] : paths)
    {
        set();
        (void)frame();
        // All three start as off, so a path passes only if its own calls turn them on, with the
        // last call deciding.
        bool depth = false;
        bool blend = false;
        std::int64_t depth_mask = 0;
        for (const gl_call& call : recorder.calls)
        {
            if ((call.name == "glEnable" || call.name == "glDisable") && call.args[0] == gl_depth_test)
                depth = call.name == "glEnable";
            if ((call.name == "glEnable" || call.name == "glDisable") && call.args[0] == gl_blend)
                blend = call.name == "glEnable";
            if (call.name == "glDepthMask")
                depth_mask = call.args[0];
        }
        EXPECT_TRUE(depth) << what;
        EXPECT_TRUE(blend) << what;
        EXPECT_EQ(depth_mask, 1) << what;
    }
    // The camera is still not finite, so this also shows that errors are counted on the path that
    // gives up early.
    recorder.pending_errors = 3;
    (void)frame();
    EXPECT_EQ(renderer->gl_error_count, 3u);
}

TEST(FramePassMaths, OmniFlaresNeverTakeABadLogarithmOrDivideByNoReach)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct flare_case
    {
        const char* what;
        vx_vec3 colour;
        float radius;
        float far_distance;
        bool flare;
    };
    // With colour (1, 0.5, 0.5) and radius -1, the largest component times the radius is -1, and
    // ln(1 - 1) has no finite value. A reach of 0 would be a division by 0 in the size.
    const std::vector<flare_case> cases = {
        {"plain white", {1.0f, 1.0f, 1.0f}, 5.0f, 8000.0f, true},
        {"black", {0.0f, 0.0f, 0.0f}, 5.0f, 8000.0f, false},
        {"colour not finite", {nan, 1.0f, 1.0f}, 5.0f, 8000.0f, false},
        {"radius not finite", {1.0f, 1.0f, 1.0f}, inf, 8000.0f, false},
        {"m x radius at -1", {1.0f, 0.5f, 0.5f}, -1.0f, 8000.0f, false},
        {"no reach", {1.0f, 1.0f, 1.0f}, 5.0f, 0.0f, false},
        {"negative reach", {1.0f, 1.0f, 1.0f}, 5.0f, -10.0f, false},
    };
    for (const flare_case& c : cases)
    {
        frame_pass::omni_flare out;
        EXPECT_EQ(frame_pass::omni_flare_of(c.colour, c.radius, 0.0005f, c.far_distance, 30.0f, out), c.flare)
            << c.what;
        if (c.flare)
        {
            // k = ln(1 + 5) above 1: the colour normalised; reach = k x 0.25 x (1 - 0.00025) x 8000.
            const float k = std::log(6.0f);
            const float reach = k * 0.25f * (1.0f - 0.5f * 0.0005f) * 8000.0f;
            // With k = 1.792 the reach is about 3583, and the size (30 - 900 / 3583) x 0.0125 x
            // 1.792 = 0.666.
            EXPECT_NEAR(out.size, (30.0f - 900.0f / reach) * 0.0125f * k, 1e-4f);
            EXPECT_NEAR(out.colour.x, 1.0f / std::sqrt(3.0f), 1e-5f);
        }
    }
}

TEST(FramePassMaths, FishSwimPhaseRunsOverThirtyFramesPerUnitOfSpeed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (speed, frames, phase)
    const std::vector<std::array<float, 3>> cases = {{0.0f, 45.0f, 0.0f},
                                                     {-1.0f, 45.0f, 0.0f},
                                                     {nan, 45.0f, 0.0f},
                                                     {1.0f, 15.0f, std::numbers::pi_v<float>},
                                                     {1.0f, 45.0f, std::numbers::pi_v<float>},
                                                     {2.0f, 30.0f, 4.0f * std::numbers::pi_v<float>}};
    // At speed 1 the cycle is 30 frames, so frame 45 gives the same half cycle as frame 15. At
    // speed 2 it is 60 frames, so frame 30 has not wrapped. Zero, negative and NaN speeds have no
    // usable cycle and give 0.
    for (const auto& [speed, frames, phase] : cases)
        EXPECT_NEAR(frame_pass::fish_time_phase(speed, frames), phase, 1e-4f) << speed << " " << frames;
}

TEST(FramePassMaths, WeatherParticlesAreDarkGreyWhenFlaggedElseABlendTowardLightGrey)
{
    auto queue = std::make_unique<c_render_queue>();
    queue->fog_color = {0.2f, 0.4f, 0.6f};
    queue->fade_amount = 0.1f;
    c_render_queue::sprite_entry entry;
    entry.flag = 1;
    entry.value = 0.5f;
    const vx_vec3 flagged = frame_pass::weather_particle_colour(*queue, entry);
    // The flag gives a fixed 0.15, whatever the fog colour or the entry's value.
    EXPECT_FLOAT_EQ(flagged.x, 0.15f);
    EXPECT_FLOAT_EQ(flagged.z, 0.15f);
    entry.flag = 0;
    const vx_vec3 blend = frame_pass::weather_particle_colour(*queue, entry);
    // The blend starts at fog plus fade, 0.2 + 0.1 = 0.3, and goes half way to 0.8, which gives
    // 0.55. The other channels give 0.65 and 0.75.
    EXPECT_FLOAT_EQ(blend.x, 0.3f + (0.8f - 0.3f) * 0.5f);
    EXPECT_FLOAT_EQ(blend.y, 0.5f + (0.8f - 0.5f) * 0.5f);
    EXPECT_FLOAT_EQ(blend.z, 0.7f + (0.8f - 0.7f) * 0.5f);
}
