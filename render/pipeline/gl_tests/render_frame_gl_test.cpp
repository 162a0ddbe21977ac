// The frame's first passes on a real context: a flat water patch at height 0, a 4 m box half under
// it as stencil volume and shadow caster, the camera 7 m off and the sun at its default angles. The
// water surface's stencil, the cascade atlas and the water height map are read back, and the atlas's
// first quadrant is written beside the stencil mask as render_frame_shadow_maps.png.

#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_setup.h"
#include "render/pipeline/render_frame.h"
#include "render/queue/c_render_queue.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The glReadPixels format that returns stencil values, one byte per pixel with the unsigned byte
// type used below.
constexpr gl_enum stencil_index = 0x1901;
// 128 by 96 is 4:3, matching the aspect handed to the camera, to render_frame and to
// render_frame_setup; change them together.
constexpr std::uint32_t width = 128;
constexpr std::uint32_t height = 96;

// V is the vertex size in bytes. Only the first 12 bytes of each vertex, its position, are filled
// in here. Corners are taken in groups of four and a rest of fewer than four is dropped. The
// geometry belongs to the manager, so the caller gives it back through manager.release.
template <std::uint32_t V>
vx_resource_geometry* make_geometry(const std::vector<std::array<float, 3>>& corners)
{
    const auto quads = static_cast<std::uint32_t>(corners.size() / 4);
    vx_geometry_data<V> data(quads * 4, quads * 6);
    for (std::uint32_t v = 0; v < quads * 4; ++v)
        std::memcpy(data.vertex_bytes.data() + v * V, corners[v].data(), 12);
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        // Quad 1 starts at vertex 4 and gets the triangles 4, 5, 6 and 4, 6, 7. The indices have
        // 16 bits, which limits a mesh to 16384 quads.
        const auto b = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t indices[6] = {
            b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
            b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
        std::memcpy(data.indices() + q * 6, indices, sizeof(indices));
    }
    vx_resource_manager& manager = materials_gl::manager();
    vx_resource_geometry* geometry = manager.create_geometry();
    geometry->set_data(data);
    manager.load_pending(materials_gl::file_lock());
    manager.mark_dirty(e_resource_store::geometries, geometry);
    manager.release_all(materials_gl::file_lock());
    return geometry;
}

// The six faces of a cube of half side s about the origin, wound as this renderer's meshes are (clockwise
// seen from outside).
std::vector<std::array<float, 3>> cube(float s)
{
    std::vector<std::array<float, 3>> out;
    // Each row holds a face's normal and two edge directions, and a corner is s times the normal
    // plus or minus both edges. The first row with s = 2 and signs -1, -1 gives (2, -2, -2). In
    // each row the first edge crossed with the second equals the normal; swapping the two would
    // reverse the winding.
    const std::array<std::array<int, 9>, 6> faces = {{{1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                      {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                                                      {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                                      {0, -1, 0, 1, 0, 0, 0, 0, 1},
                                                      {0, 0, 1, 1, 0, 0, 0, 1, 0},
                                                      {0, 0, -1, 0, 1, 0, 1, 0, 0}}};
    for (const auto& f : faces)
    {
        // The signs walk around the face, so neighbouring corners share an edge and make_geometry
        // can split the quad along its diagonal.
        const std::array<std::array<int, 2>, 4> signs = {{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
        for (const auto& sign : signs)
        {
            std::array<float, 3> p{};
            for (int a = 0; a < 3; ++a)
                p[a] = s * static_cast<float>(f[a] + sign[0] * f[3 + a] + sign[1] * f[6 + a]);
            out.push_back(p);
        }
    }
    return out;
}

// Window pixel of a world point through a view-projection.
std::array<int, 2> pixel_of(const vx_mat4& m, const vx_vec3& p, int w, int h)
{
    // Column-major product without the depth row, which is not needed here. The point must lie in
    // front of the camera, since x and y are divided by q. An x / q of 0 lands on pixel 64 of 128,
    // and y counts from the bottom, as the rows read back from GL do.
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    const float q = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    return {static_cast<int>((x / q + 1.0f) * 0.5f * static_cast<float>(w)),
            static_cast<int>((y / q + 1.0f) * 0.5f * static_cast<float>(h))};
}

} // namespace

TEST(RenderFrameGl, WaterStencilCascadeAtlasAndWaterHeightOfAHandMadeQueue)
{
    vx_resource_manager& manager = materials_gl::manager();
    c_application_data application;
    c_persistent_data_graphics::data graphics;
    graphics.shadow_resolution = 0;
    graphics.shadow_quality = 3;
    auto renderer = std::make_unique<c_renderer>();
    renderer->setup(application, manager, graphics, width, height);
    materials_gl::process_resources();
    // Stops here if a shader program did not build, because the image checks below would then fail
    // for a reason they do not show.
    ASSERT_EQ(renderer->failed_program_count(), 0u);

    c_resource_object_geometry box_object;
    box_object.resource = make_geometry<28>(cube(2.0f));
    c_resource_object_geometry water_object;
    water_object.resource = make_geometry<32>(
        {{-100.0f, 0.0f, -100.0f}, {100.0f, 0.0f, -100.0f}, {100.0f, 0.0f, 100.0f}, {-100.0f, 0.0f, 100.0f}});
    // The queue entries point to these handles, the handles to the objects above, and those to the
    // resources, so all of them have to stay alive while the queue is drawn.
    c_resource_handle box;
    box.object = &box_object;
    c_resource_handle water;
    water.object = &water_object;

    auto queue = std::make_unique<c_render_queue>();
    c_render_queue::water_surface_entry& patch = queue->water_surfaces.emplace_back();
    patch.geometry = &water;
    patch.bounds = vx_aabbd({-100.0, 0.0, -100.0}, {100.0, 0.0, 100.0});
    // The same box goes into both lists: one entry marks the water's stencil, the other casts the
    // shadow. The bounds are written by hand and have to enclose cube(2.0f).
    for (auto* list : {&queue->stencil_volumes, &queue->shadow_casters})
    {
        c_render_queue::depth_entry& entry = list->emplace_back();
        entry.geometry = &box;
        entry.bounds = vx_aabbd({-2.0, -2.0, -2.0}, {2.0, 2.0, 2.0});
    }
    vx_camera_perspective camera;
    // Pitched down by 0.4 from a height of 3, the centre ray meets the water 3 / tan(0.4) = 7.1
    // ahead, at z = 0.1, so the box's water line sits in the middle of the picture.
    camera.transform.set_rotation_x(0.4f);
    camera.transform.set_translation({0.0, 3.0, -7.0});
    camera.field_of_view = 1.2f;
    camera.update(4.0f / 3.0f);

    c_render_target_set& targets = renderer->main_targets;
    // One camera serves as the current, previous and next one, so the frame has no camera motion.
    render_frame(*renderer, {width, height, 4.0f / 3.0f}, *queue, nullptr, targets, camera, camera, camera);

    // The cascades this frame used, for the footprint.
    auto scratch = std::make_unique<c_renderer>();
    // render_frame_setup writes view-projections into the renderer it is given, so a scratch one
    // takes them. The same queue, targets and camera are used to get the matrices that the pixel
    // checks project with.
    render_frame_cameras cameras;
    ASSERT_TRUE(render_frame_setup(cameras, *scratch, *queue, targets, 4.0f / 3.0f, width, height, camera,
                                   camera, camera));

    const vx_gl_table& g = gl();
    std::vector<std::uint8_t> stencil(width * height);
    g.bind_framebuffer(gl_const::framebuffer, targets.water_surface->framebuffer());
    // Removes padding at the row ends, so y * width + x finds a pixel whatever the width.
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, width, height, stencil_index, gl_const::unsigned_byte, stencil.data());
    // The four cascades share the atlas as two by two quadrants, and the first lies at the origin.
    const int q = static_cast<int>(targets.shadow_atlas->width() / 2);
    std::vector<float> atlas(static_cast<std::size_t>(q * q));
    g.bind_framebuffer(gl_const::framebuffer, targets.shadow_atlas->framebuffer());
    g.read_pixels(0, 0, q, q, gl_const::depth_component, gl_const::float_type, atlas.data());
    // Starts far from the expected (100 - 20) / (200 - 20) = 0.444, so a read that delivers
    // nothing fails the check.
    float water_depth = 0.0f;
    g.bind_framebuffer(gl_const::framebuffer, targets.water_height->framebuffer());
    g.read_pixels(512, 512, 1, 1, gl_const::depth_component, gl_const::float_type, &water_depth);
    g.bind_framebuffer(gl_const::framebuffer, 0);

    // The water's height map: the patch at height 0 seen from 100 m up, depth over 20..200 m.
    EXPECT_NEAR(water_depth, 80.0f / 180.0f, 0.01f);

    // Stencil: 1 where the water surface lies inside the box, 0 on the open water.
    const vx_mat4& view_projection = cameras.camera.view_projection;
    const auto inside = pixel_of(view_projection, {0.0f, 0.0f, 0.0f}, width, height);
    const auto open = pixel_of(view_projection, {8.0f, 0.0f, 6.0f}, width, height);
    // The open point has to be on screen before it may index the stencil array. The inside point
    // needs no such test, as the camera looks almost straight at it.
    ASSERT_TRUE(open[0] >= 0 && open[0] < static_cast<int>(width) && open[1] >= 0 &&
                open[1] < static_cast<int>(height));
    EXPECT_EQ(stencil[static_cast<std::size_t>(inside[1] * static_cast<int>(width) + inside[0])], 1);
    EXPECT_EQ(stencil[static_cast<std::size_t>(open[1] * static_cast<int>(width) + open[0])], 0);
    // Each pixel is compared with a grid of points on the water plane. A set pixel must lie within
    // 2 pixels of the square reaching to 2.6, and a pixel hit by a point within 1.9 must hold 1.
    // Pixels between these limits may go either way, which tolerates rasterisation at the box's
    // edge.
    int outline_misses = 0;
    for (int y = 0; y < static_cast<int>(height); ++y)
    {
        for (int x = 0; x < static_cast<int>(width); ++x)
        {
            // The box's section at the water line, |x| and |z| below 2, seen from the camera.
            const std::uint8_t got = stencil[static_cast<std::size_t>(y * static_cast<int>(width) + x)];
            bool near_section = false;
            bool in_section = false;
            // A step of 0.05 is about half a pixel at the box's centre. The grid has roughly 105
            // by 105 points for each of the 12288 pixels, so a larger picture or a finer step soon
            // makes the test slow.
            for (float wx = -2.6f; wx <= 2.6f; wx += 0.05f)
                for (float wz = -2.6f; wz <= 2.6f; wz += 0.05f)
                {
                    const auto p = pixel_of(view_projection, {wx, 0.0f, wz}, width, height);
                    if (std::abs(p[0] - x) <= 2 && std::abs(p[1] - y) <= 2)
                        near_section = true;
                    if (p[0] == x && p[1] == y && std::abs(wx) < 1.9f && std::abs(wz) < 1.9f)
                        in_section = true;
                }
            if ((got != 0 && !near_section) || (in_section && got != 1))
                ++outline_misses;
        }
    }
    EXPECT_EQ(outline_misses, 0);

    // Atlas quadrant 0: the box's shadow footprint below 0.99, white depth 1 beyond it grown by 4.
    const vx_mat4& light = cameras.cascades[0].light_camera.view_projection;
    // An empty rectangle, with the minimum above the maximum, so the first corner sets all four
    // sides. The box is convex, so its projected corners bound the whole shadow.
    int x0 = q, y0 = q, x1 = -1, y1 = -1;
    for (const auto& c : cube(2.0f))
    {
        const auto p = pixel_of(light, {c[0], c[1], c[2]}, q, q);
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
    int shadowed = 0;
    int stray = 0;
    for (int y = 0; y < q; ++y)
        for (int x = 0; x < q; ++x)
        {
            const float d = atlas[static_cast<std::size_t>(y * q + x)];
            const bool grown = x >= x0 - 4 && x <= x1 + 4 && y >= y0 - 4 && y <= y1 + 4;
            shadowed += d < 0.99f && grown ? 1 : 0;
            // Comparing with exactly 1 works because untouched texels keep the clear value. The
            // wide water patch is not in the caster list, so depth from it would be counted as
            // stray.
            stray += !grown && d != 1.0f ? 1 : 0;
        }
    // A lower bound only: it shows that the box was drawn into the quadrant, not that its outline
    // is exact.
    EXPECT_GE(shadowed, 200);
    EXPECT_EQ(stray, 0);

    // The picture: the quadrant in grey on the left, the stencil mask twice as large on the right.
    material_picture picture;
    picture.side = 2 * q;
    picture.pixels.assign(static_cast<std::size_t>(picture.side * picture.side), rgba_pixel{0, 0, 0, 255});
    for (int y = 0; y < q; ++y)
        for (int x = 0; x < q; ++x)
        {
            // Clamped first, because converting a float outside the byte's range is undefined.
            const auto grey = static_cast<std::uint8_t>(
                std::clamp(atlas[static_cast<std::size_t>(y * q + x)], 0.0f, 1.0f) * 255.0f);
            picture.pixels[static_cast<std::size_t>(y * picture.side + x)] = {grey, grey, grey, 255};
        }
    // Halving the coordinates repeats each stencil pixel in a 2 by 2 block, so x = 5 reads column
    // 2. The extra limits keep the mask inside the right half when the quadrant is smaller than
    // the doubled mask.
    for (int y = 0; y < 2 * static_cast<int>(height) && y < picture.side; ++y)
        for (int x = 0; x < 2 * static_cast<int>(width) && x < q; ++x)
        {
            const bool set =
                stencil[static_cast<std::size_t>((y / 2) * static_cast<int>(width) + x / 2)] != 0;
            picture.pixels[static_cast<std::size_t>(y * picture.side + q + x)] =
                set ? rgba_pixel{255, 255, 255, 255} : rgba_pixel{40, 40, 80, 255};
        }
    materials_gl::write_png("render_frame_shadow_maps", picture);

    // The handles let go of the local objects first, so no geometry can be reached through them
    // once it is released.
    box.object = nullptr;
    water.object = nullptr;
    manager.release(e_resource_store::geometries, box_object.resource);
    manager.release(e_resource_store::geometries, water_object.resource);
    // The manager is shared and outlives this test, so the renderer's resources go back to it too,
    // and process_resources runs after the last release.
    renderer->release(manager);
    materials_gl::process_resources();
}
