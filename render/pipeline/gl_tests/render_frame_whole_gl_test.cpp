// A whole frame on a real context: a hand-made queue (a floor, a box and a pole casting shadows, an
// omni light, a bright additive bar, a water patch and a glass pane under a two-colour sky) drawn by
// render_frame into a 256 x 144 output target with main targets of that size, AA 0, bloom and SSAO
// on. The picture is written as render_frame_sampler.png and checked by its figures. The same scene
// then shows a textured quad's colours, and every anti-aliasing path and the debug view drawing
// without a GL error.

#include "engine/core/math/vx_mat.h"
#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "game/states/c_game_render_assets.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/frame_pass.h"
#include "render/pipeline/frame_setup.h"
#include "render/pipeline/render_frame.h"
#include "render/pipeline/render_targets.h"
#include "render/queue/c_render_queue.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace whole_frame
{

// The targets, the read-back buffer, the projection's aspect and the pixel checks all take their
// size from these two numbers. Some checks count in pixels (the top ten rows, 6 px above the bar),
// so another size changes what they cover.
constexpr std::uint32_t width = 256;
constexpr std::uint32_t height = 144;

// One vertex of the 28-byte layout: position, colour (red in the low byte), normal.
struct lit_vertex
{
    // The fields add up to 12 + 4 + 12 = 28 bytes, but make_geometry copies them one by one to
    // fixed offsets, so the struct itself need not match the GPU layout.
    std::array<float, 3> position;
    std::uint32_t colour;
    std::array<float, 3> normal;
};

// A box from `low` to `high`, each face its own normal, wound as the renderer's meshes are.
std::vector<lit_vertex> box(const std::array<float, 3>& low, const std::array<float, 3>& high,
                            std::uint32_t colour)
{
    std::vector<lit_vertex> out;
    // A row holds a face's normal and then its two in-plane axes, u and v, ordered so that
    // cross(u, v) is the normal. With the sign order below the first edge runs along v and the
    // second along u. Swapping the axes of one row would flip that face's winding, and culling
    // would then treat it unlike the other five.
    const std::array<std::array<int, 9>, 6> faces = {{{1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                      {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                                                      {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                                      {0, -1, 0, 1, 0, 0, 0, 0, 1},
                                                      {0, 0, 1, 1, 0, 0, 0, 1, 0},
                                                      {0, 0, -1, 0, 1, 0, 1, 0, 0}}};
    const std::array<std::array<int, 2>, 4> signs = {{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
    for (const auto& f : faces)
        for (const auto& sign : signs)
        {
            lit_vertex v{{}, colour, {float(f[0]), float(f[1]), float(f[2])}};
            for (int a = 0; a < 3; ++a)
            {
                // For a given axis exactly one of the three terms is non-zero, so s is 1 or -1 and
                // picks the high or the low bound. First face with signs (-1, 1): x gives 1, y
                // gives -1, z gives 1, hence the corner (high x, low y, high z).
                const int s = f[a] + sign[0] * f[3 + a] + sign[1] * f[6 + a];
                v.position[static_cast<std::size_t>(a)] =
                    s > 0 ? high[static_cast<std::size_t>(a)] : low[static_cast<std::size_t>(a)];
            }
            out.push_back(v);
        }
    return out;
}

// Quads of four vertices each into a geometry of `stride` bytes (position at 0; colour at 12 and normal
// at 16 for 28 bytes, normal at 20 for the 32-byte water layout).
vx_resource_geometry* make_geometry(const std::vector<lit_vertex>& vertices, std::uint32_t stride)
{
    // Vertices past the last whole quad are dropped. Indices are 16 bits wide, so a geometry can
    // hold at most 16384 quads; the sphere, the largest here, has 320.
    const auto quads = static_cast<std::uint32_t>(vertices.size() / 4);
    vx_resource_geometry* geometry = materials_gl::manager().create_geometry();
    // A generic lambda, because the 28 and 32 byte containers are two different types. It also
    // calls set_data, so the upload is handed over while the local container is still alive.
    auto fill = [&](auto& data)
    {
        for (std::uint32_t v = 0; v < quads * 4; ++v)
        {
            // The stride must be 28 or 32: it sets the step through the bytes here, while the
            // branch below picks the container type. In the 32-byte layout bytes 12 to 19 are not
            // written, and render_ocean binds just the position and the normal.
            std::uint8_t* at = data.vertex_bytes.data() + v * stride;
            std::memcpy(at, vertices[v].position.data(), 12);
            if (stride == 28)
            {
                std::memcpy(at + 12, &vertices[v].colour, 4);
                std::memcpy(at + 16, vertices[v].normal.data(), 12);
            }
            else
                std::memcpy(at + 20, vertices[v].normal.data(), 12);
        }
        for (std::uint32_t q = 0; q < quads; ++q)
        {
            // Quad 0 becomes 0 1 2, 0 2 3 and quad 1 becomes 4 5 6, 4 6 7. Both triangles keep the
            // corner order of the quad, so the winding set by the caller survives.
            const auto b = static_cast<std::uint16_t>(q * 4);
            const std::uint16_t indices[6] = {
                b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
            std::memcpy(data.indices() + q * 6, indices, sizeof(indices));
        }
        geometry->set_data(data);
    };
    if (stride == 28)
    {
        vx_geometry_data<28> data(quads * 4, quads * 6);
        fill(data);
    }
    else
    {
        vx_geometry_data<32> data(quads * 4, quads * 6);
        fill(data);
    }
    vx_resource_manager& manager = materials_gl::manager();
    // The textured quad test sends its own geometry through the same three calls in the same order
    // after set_data. The pointer stays in use after release_all: it is returned, drawn from and
    // passed to release in TearDown.
    manager.load_pending(materials_gl::file_lock());
    manager.mark_dirty(e_resource_store::geometries, geometry);
    manager.release_all(materials_gl::file_lock());
    return geometry;
}

// A sphere of radius 1 in latitude and longitude quads, each quad in both windings (the light sphere
// then draws whichever faces the frame keeps).
std::vector<lit_vertex> sphere()
{
    constexpr int rings = 10;
    constexpr int segments = 16;
    const auto point = [](int ring, int segment)
    {
        // Ring 0 is the pole (0, 1, 0) and ring 10 the opposite one, so a quad that touches a pole
        // has two coinciding corners and one triangle without area. With radius 1 the position can
        // serve as the normal too.
        const float a = std::numbers::pi_v<float> * float(ring) / float(rings);
        const float b = 2.0f * std::numbers::pi_v<float> * float(segment) / float(segments);
        const std::array<float, 3> p{std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
        return lit_vertex{p, 0xFFFFFFFFu, p};
    };
    std::vector<lit_vertex> out;
    for (int r = 0; r < rings; ++r)
        for (int g = 0; g < segments; ++g)
        {
            // Ten rings by sixteen segments, two quads of four vertices at each place, give 1280
            // vertices and 1920 indices.
            const std::array<lit_vertex, 4> quad = {point(r, g), point(r + 1, g), point(r + 1, g + 1),
                                                    point(r, g + 1)};
            out.insert(out.end(), quad.begin(), quad.end());
            out.insert(out.end(), quad.rbegin(), quad.rend());
        }
    return out;
}

// Holds the bytes as draw reads them, RGBA with the bottom row first. Only at() flips the rows,
// which is why write_picture can copy the buffer unchanged.
struct picture
{
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(width * height * 4);
    // (x, y) with y = 0 the top row.
    [[nodiscard]] const std::uint8_t* at(int x, int y) const
    {
        // There is no range check, so x must be within 0 to 255 and y within 0 to 143. at(0, 0) is
        // byte 143 * 256 * 4 = 146432 and at(0, 143) is byte 0.
        return rgba.data() + (static_cast<std::size_t>(height - 1 - static_cast<std::uint32_t>(y)) * width +
                              static_cast<std::size_t>(x)) *
                                 4;
    }
    [[nodiscard]] float luminance(int x, int y) const
    {
        const std::uint8_t* p = at(x, y);
        // The weights add up to 1 and work on the stored bytes, so the result runs from 0 to 255.
        // The margins in the tests are in these units.
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    [[nodiscard]] float mean_luminance(int x, int y, int r) const
    {
        float sum = 0.0f;
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
            {
                // The window has (2r + 1) squared samples: 9 for r = 1, 25 for r = 2. Clamping
                // repeats border pixels, so a point projected outside the picture reads its
                // nearest edge and not memory beyond the buffer.
                sum +=
                    luminance(std::clamp(x + dx, 0, int(width) - 1), std::clamp(y + dy, 0, int(height) - 1));
                ++n;
            }
        return sum / static_cast<float>(n);
    }
};

void write_picture(const std::string& name, const picture& got)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, width, height);
    // Rows as GL reads them, bottom first, as the bitmap keeps them.
    std::memcpy(bitmap.pixels.data(), got.rgba.data(), got.rgba.size());
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    // The result of the write is discarded: a picture that cannot be stored does not fail the
    // test, because the checks use the bytes in memory.
    const std::string path = std::string(MV_GL_TEST_OUTPUT) + "/" + name + ".png";
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
}

// Window pixel (y = 0 the top row) of a world point.
std::array<int, 2> pixel_of(const vx_mat4& m, const vx_vec3& p)
{
    // A column-major product without the z row, as only the window position is wanted. With x / q
    // = 0 and y / q = 0.5 the pixel is (128, 144 - 108) = (128, 36). The point must be in view of
    // the camera, since nothing guards the division by q, and the result is not clamped to the
    // picture.
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    const float q = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    return {static_cast<int>((x / q + 1.0f) * 0.5f * float(width)),
            static_cast<int>(float(height) - (y / q + 1.0f) * 0.5f * float(height))};
}

// GoogleTest builds a new fixture for each test, so the renderer, queue and targets start afresh
// and a test may alter the queue without putting it back for the next one.
class RenderFrameWholeGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c_persistent_data_graphics::data graphics;
        graphics.shadow_resolution = 2;
        graphics.shadow_quality = 3;
        graphics.antialiasing_mode = 0;
        graphics.graphics_flags = c_persistent_data_graphics::data::flag_bloom;
        renderer->setup(application, manager(), graphics, width, height);
        // The two sets differ in bloom alone, so a difference between their pictures comes from
        // bloom and not from another setting.
        for (const bool bloom : {true, false})
        {
            render_target_settings s;
            s.width = width;
            s.height = height;
            s.shadow_resolution = 2;
            s.shadow_quality = 3;
            s.bloom = bloom;
            s.ssao_enabled = true;
            s.ssao_level = 2;
            s.light_volumes = true;
            render_targets_create(bloom ? with_bloom : without_bloom, manager(), s);
        }
        output_object.resource = manager().create_target(width, height, render_target_format_rgba8,
                                                         render_target_format_depth, vx_string("output"));
        materials_gl::process_resources();
        output.object = &output_object;
        auto* sphere_object = new c_resource_object_geometry;
        sphere_object->resource = make_geometry(sphere(), 28);
        auto* sphere_mesh = new c_resource_mesh(vx_string("sphere"));
        sphere_mesh->parts.set_count(1);
        // The sphere is stored where frame_pass::sky_sphere_of finds it. The omni light volumes
        // are drawn with it, scaled by the light's radius, which is why it has to be a unit
        // sphere.
        sphere_mesh->parts.at(0).geometry.object = sphere_object;
        assets->mesh_sky_sphere.reset_new(sphere_mesh);
        build_scene();
    }

    void TearDown() override
    {
        // The geometry is released while the mesh still exists, because sky_sphere_of reaches it
        // through that mesh; after the reset below there would be no way to it. The cast is needed
        // since the lookup returns a const pointer.
        manager().release(e_resource_store::geometries,
                          frame_pass::sky_sphere_of(assets.get()) != nullptr
                              ? const_cast<vx_resource_geometry*>(frame_pass::sky_sphere_of(assets.get()))
                              : nullptr);
        assets->mesh_sky_sphere.reset();
        // This loop also covers the quad that the textured test adds to the same list. The handles
        // point at these objects, so they are cleared before the objects themselves go away with
        // the fixture.
        for (auto& object : objects)
            manager().release(e_resource_store::geometries, object->resource);
        handles.clear();
        output.object = nullptr;
        manager().release(e_resource_store::targets, output_object.resource);
        render_targets_release(with_bloom, manager());
        render_targets_release(without_bloom, manager());
        renderer->release(manager());
        materials_gl::process_resources();
    }

    static vx_resource_manager& manager() { return materials_gl::manager(); }

    const c_resource_handle* add_geometry(const std::vector<lit_vertex>& vertices, std::uint32_t stride = 28)
    {
        // Objects and handles are held by unique_ptr so that their addresses stay put when the
        // vectors grow. The queue entries keep the raw handle pointer returned here.
        auto& object = objects.emplace_back(std::make_unique<c_resource_object_geometry>());
        object->resource = make_geometry(vertices, stride);
        auto& handle = handles.emplace_back(std::make_unique<c_resource_handle>());
        handle->object = object.get();
        return handle.get();
    }

    void add_solid(const std::vector<lit_vertex>& vertices, const vx_aabbd& bounds)
    {
        // One geometry serves two lists: the opaque entry makes it visible and the caster entry
        // gives it a shadow. The bounds are not derived from the vertices, so the caller must pass
        // a box that encloses them.
        const c_resource_handle* geometry = add_geometry(vertices);
        c_render_queue::mesh_entry& mesh = queue->opaque_meshes.emplace_back();
        mesh.geometry = geometry;
        mesh.bounds = bounds;
        c_render_queue::depth_entry& caster = queue->shadow_casters.emplace_back();
        caster.geometry = geometry;
        caster.bounds = bounds;
    }

    void build_scene()
    {
        constexpr std::uint32_t grey = 0xFFB0B0B0u;
        add_solid(box({-30.0f, -0.1f, -30.0f}, {30.0f, 0.0f, 30.0f}, grey),
                  vx_aabbd({-30, -0.1, -30}, {30, 0, 30}));
        // With red in the low byte, 0xFF3060C0 is red 192, green 96, blue 48: an orange box that
        // stands apart from the grey floor and the blue sky.
        add_solid(box({-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}, 0xFF3060C0u),
                  vx_aabbd({-1, 0, -1}, {1, 2, 1}));
        add_solid(box({3.8f, 0.0f, 3.8f}, {4.2f, 4.0f, 4.2f}, 0xFF40A040u),
                  vx_aabbd({3.8, 0, 3.8}, {4.2, 4, 4.2}));

        // An intensity of 40 makes the bar far brighter than the rest, which gives bloom something
        // to spread. It is put in the additive list alone, so it casts no shadow that could
        // disturb the floor samples.
        c_render_queue::mesh_entry& bar = queue->additive_meshes.emplace_back();
        bar.geometry = add_geometry(box({-5.0f, 2.9f, 0.0f}, {-3.0f, 3.1f, 0.2f}, 0xFFFFFFFFu));
        bar.intensity = 40.0f;

        c_render_queue::mesh_entry& pane = queue->glass_meshes.emplace_back();
        pane.geometry = add_geometry(box({5.0f, 0.0f, -6.0f}, {7.0f, 2.0f, -5.95f}, 0xFFFFFFFFu));
        pane.override_color[0] = 0x80FF8040u;

        // The vertices carry colour 0 because the 32-byte layout has no place for it. The patch
        // lies 5 cm above the floor's top at y = 0, so the two surfaces do not share a depth.
        c_render_queue::water_surface_entry& water = queue->water_surfaces.emplace_back();
        water.geometry = add_geometry({{{-9.0f, 0.05f, -8.0f}, 0, {0, 1, 0}},
                                       {{-9.0f, 0.05f, -2.0f}, 0, {0, 1, 0}},
                                       {{-4.0f, 0.05f, -2.0f}, 0, {0, 1, 0}},
                                       {{-4.0f, 0.05f, -8.0f}, 0, {0, 1, 0}}},
                                      32);
        water.bounds = vx_aabbd({-9, 0.05, -8}, {-4, 0.05, -2});

        add_omni_light();

        // The field names differ from their use: render_ocean reads light_color as the zenith,
        // light_color_2 as the horizon, fog_color as the light, fog_factor as its global strength
        // and sun_color as the underwater colour. Blue minus red is 0.75 at the zenith and 0.2 at
        // the horizon, the slope the sky check looks for.
        queue->light_color = {0.15f, 0.35f, 0.9f};
        queue->light_color_2 = {0.55f, 0.6f, 0.75f};
        queue->fog_color = {1.0f, 0.95f, 0.85f};
        queue->fog_factor = 1.0f;
        queue->water_color_rgba = 0xFF303030u;
        queue->water_color_rgba_2 = 0xFF505050u;
        queue->sun_color = {0.0f, 0.2f, 0.3f};
        queue->output_target = &output;

        // A sun 30 degrees high, shining toward the camera and a little to its right.
        queue->view_flags = 1u << 2;
        queue->sun_rotation =
            vx_mat3_rotation_x(std::numbers::pi_v<float> - 0.5236f) * vx_mat3_rotation_y(0.3f);

        camera.transform.set_rotation_x(0.25f);
        camera.transform.set_translation({0.0, 4.0, -14.0});
        camera.field_of_view = 1.2f;
        // The update follows the transform and the field of view, the order draw_spot_volumes also
        // keeps before it reads view_projection.
        camera.update(float(width) / float(height));
    }

    void add_omni_light()
    {
        c_render_queue::omni_light_entry& light = queue->omni_lights.emplace_back();
        light.position = {5.0f, 0.8f, -2.0f};
        // The passes blend the previous and current positions by the queue's interpolation. With
        // both equal the light stays in place whatever that value is.
        light.position_prev = light.position;
        light.radius = 4.0f;
        light.color = {3.0f, 2.0f, 1.0f};
    }

    picture draw(c_render_target_set& targets)
    {
        // The same camera is passed three times, so the frame contains no camera movement. The
        // picture ends up in the queue's output target, which is read back below.
        render_frame(*renderer, {width, height, float(width) / float(height)}, *queue, assets.get(), targets,
                     camera, camera, camera);
        picture got;
        const vx_gl_table& g = gl();
        g.bind_framebuffer(gl_const::framebuffer, output_object.resource->framebuffer());
        // Rows are packed without padding, so the byte count matches the picture's buffer for
        // whatever width is set.
        g.pixel_storei(gl_const::pack_alignment, 1);
        g.read_pixels(0, 0, width, height, gl_const::rgba, gl_const::unsigned_byte, got.rgba.data());
        g.bind_framebuffer(gl_const::framebuffer, 0);
        return got;
    }

    c_application_data application;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    // The entries hold raw pointers to the handles below and to the output, so those must outlive
    // the last draw.
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    c_render_target_set with_bloom;
    c_render_target_set without_bloom;
    c_resource_object_target output_object;
    c_resource_handle output;
    std::vector<std::unique_ptr<c_resource_object_geometry>> objects;
    std::vector<std::unique_ptr<c_resource_handle>> handles;
    vx_camera_perspective camera;
};

TEST_F(RenderFrameWholeGl, SkyShadowBloomAndNoOutputGreyOnAHandMadeScene)
{
    // Stopping here keeps a shader that failed to build from showing up as a puzzling colour
    // difference further down.
    ASSERT_EQ(renderer->failed_program_count(), 0u);
    const picture frame = draw(with_bloom);
    write_picture("render_frame_sampler", frame);
    render_frame_cameras cameras;
    // The setup runs on a scratch renderer, so computing the matrices for pixel_of leaves the
    // state of the renderer under test alone.
    auto scratch = std::make_unique<c_renderer>();
    ASSERT_TRUE(render_frame_setup(cameras, *scratch, *queue, with_bloom, float(width) / float(height), width,
                                   height, camera, camera, camera));
    const vx_mat4& view_projection = cameras.camera.view_projection;

    // Sky: blue above red by 20 in the top ten rows, the rows running from the horizon's colour
    // toward the zenith's going up (blue minus red growing, within one level of rounding).
    std::array<float, 10> row_blue_over_red{};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < int(width); ++x)
        {
            const std::uint8_t* p = frame.at(x, y);
            EXPECT_GE(int(p[2]) - int(p[0]), 20) << x << "," << y;
            row_blue_over_red[static_cast<std::size_t>(y)] += float(int(p[2]) - int(p[0])) / float(width);
        }
    for (int y = 1; y < 10; ++y)
        EXPECT_GE(row_blue_over_red[static_cast<std::size_t>(y - 1)] + 1.0f,
                  row_blue_over_red[static_cast<std::size_t>(y)])
            << y;

    // The box's shadow: the ray from the sun through the box's axis at 1.5 m (the middle of the
    // shadow's part in front of the box) meets the floor there.
    const vx_vec3& sun = cameras.sun.axis_z;
    // The axis must point downward, or the division below would give a point behind the ray's
    // start or none at all. With sun.y = -0.5, t is 3 and the ray from (0, 1.5, 0) reaches the
    // floor at (3 * sun.x, 0, 3 * sun.z).
    ASSERT_LT(sun.y, 0.0f);
    const float t = -1.5f / sun.y;
    const vx_vec3 shadow{sun.x * t, 0.0f, sun.z * t};
    const auto in_shadow = pixel_of(view_projection, shadow);
    // The lit sample sits at the same z, so its distance is similar, and 2.5 m to the side, clear
    // of a box that reaches 1 m from its axis.
    const auto lit = pixel_of(view_projection, {shadow.x - 2.5f, 0.0f, shadow.z});
    const float shadowed = frame.mean_luminance(in_shadow[0], in_shadow[1], 1);
    const float floor = frame.mean_luminance(lit[0], lit[1], 1);
    EXPECT_LE(shadowed, 0.7f * floor)
        << "shadow at " << in_shadow[0] << "," << in_shadow[1] << " lit at " << lit[0] << "," << lit[1];

    // Bloom: 6 px above the bar is brighter than in the frame drawn without bloom.
    const picture plain = draw(without_bloom);
    write_picture("render_frame_sampler_no_bloom", plain);
    // The middle of the bar's top front edge. Picture rows count downward, so subtracting 6 from
    // the row moves up into the dark around the bar.
    const auto bar = pixel_of(view_projection, {-4.0f, 3.1f, 0.0f});
    EXPECT_GE(frame.luminance(bar[0], bar[1] - 6), plain.luminance(bar[0], bar[1] - 6) + 8.0f)
        << "bar top at " << bar[0] << "," << bar[1];

    // The output's clear grey shows nowhere.
    int grey = 0;
    for (int y = 0; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
        {
            const std::uint8_t* p = frame.at(x, y);
            grey += p[0] == 170 && p[1] == 170 && p[2] == 170 ? 1 : 0;
        }
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(renderer->gl_error_count, 0u);
    std::printf("render_frame_sampler: shadow %.1f of lit floor %.1f (%.0f %%); 6 px above the bar %.1f with "
                "bloom, %.1f without; top row blue over red %.1f\n",
                shadowed, floor, 100.0f * shadowed / floor, frame.luminance(bar[0], bar[1] - 6),
                plain.luminance(bar[0], bar[1] - 6), row_blue_over_red[0]);
}

TEST_F(RenderFrameWholeGl, AnOmniLightBrightensTheFloorUnderIt)
{
    render_frame_cameras cameras;
    auto scratch = std::make_unique<c_renderer>();
    ASSERT_TRUE(render_frame_setup(cameras, *scratch, *queue, with_bloom, float(width) / float(height), width,
                                   height, camera, camera, camera));
    // The floor point straight below the light, which hangs 0.8 m up with a radius of 4 and so
    // reaches it easily.
    const auto under = pixel_of(cameras.camera.view_projection, {5.0f, 0.0f, -2.0f});
    const picture lit = draw(with_bloom);
    // The light is blackened rather than removed, so both frames go through the same list of
    // lights and differ in its colour alone.
    queue->omni_lights.at(0).color = {0.0f, 0.0f, 0.0f};
    const picture dark = draw(with_bloom);
    EXPECT_GE(lit.mean_luminance(under[0], under[1], 2), dark.mean_luminance(under[0], under[1], 2) + 10.0f)
        << "under the light at " << under[0] << "," << under[1];
    EXPECT_EQ(renderer->gl_error_count, 0u);
}

TEST_F(RenderFrameWholeGl, ATexturedQuadAddsItsTextureOverTheScene)
{
    // A 2 x 1 m quad standing 3 m in front of the box, over its front face, textured red on its left
    // half and green on its right (a 2 x 1 texture sampled nearest).
    vx_resource_texture texture_resource(0, vx_string(), 0x2600, 0x2600, 0x812F);
    const std::uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    texture_resource.set_pixels(texture_format_rgba8, 2, 1, texels);
    // This texture is created directly and not through the manager, so TearDown knows nothing of
    // it; the matching release is at the end of the test.
    texture_resource.create_gpu_object(materials_gl::file_lock());
    ASSERT_NE(texture_resource.name(), 0u);
    c_resource_object_texture texture_object;
    texture_object.resource = &texture_resource;
    c_resource_handle texture;
    texture.object = &texture_object;
    vx_geometry_data<24> data(4, 6);
    data.set_quad_position(0, -1.0f, 1.0f, -0.5f, 0.5f);
    data.set_quad_uv(0, 0.0f, 1.0f, 0.0f, 1.0f);
    data.set_colour(0xFFFFFFFFu);
    data.fill_quad_indices(1);
    // Adding the object to the fixture's list leaves the release of its geometry to TearDown. The
    // handle below is a local of the test.
    auto& quad_object = objects.emplace_back(std::make_unique<c_resource_object_geometry>());
    quad_object->resource = manager().create_geometry();
    quad_object->resource->set_data(data);
    manager().load_pending(materials_gl::file_lock());
    manager().mark_dirty(e_resource_store::geometries, quad_object->resource);
    manager().release_all(materials_gl::file_lock());
    c_resource_handle quad_geometry;
    quad_geometry.object = quad_object.get();

    render_frame_cameras cameras;
    auto scratch = std::make_unique<c_renderer>();
    ASSERT_TRUE(render_frame_setup(cameras, *scratch, *queue, with_bloom, float(width) / float(height), width,
                                   height, camera, camera, camera));
    const picture before = draw(with_bloom);
    c_render_queue::textured_entry& quad = queue->basic_textured_meshes.emplace_back();
    quad.geometry = &quad_geometry;
    quad.texture = &texture;
    quad.transform.set_translation({0.0f, 1.0f, -4.0f});
    quad.transform_prev = quad.transform;
    const picture after = draw(with_bloom);
    write_picture("render_frame_textured_quad", after);

    // (world point on the quad, channel its half adds, the other channel)
    struct sample
    {
        // The point at x = -0.5 is the middle of the red half, so channel 0 should gain and
        // channel 1 stay nearly as it was; at x = 0.5 the two swap.
        vx_vec3 at;
        int gains;
        int keeps;
    };
    for (const sample& s : {sample{{-0.5f, 1.0f, -4.0f}, 0, 1}, sample{{0.5f, 1.0f, -4.0f}, 1, 0}})
    {
        const auto p = pixel_of(cameras.camera.view_projection, s.at);
        // at() does not check its range, so the test stops here if a sample falls outside the
        // picture or within 2 px of its edge.
        ASSERT_TRUE(p[0] >= 2 && p[0] < int(width) - 2 && p[1] >= 2 && p[1] < int(height) - 2);
        const int gain = int(after.at(p[0], p[1])[s.gains]) - int(before.at(p[0], p[1])[s.gains]);
        const int other = int(after.at(p[0], p[1])[s.keeps]) - int(before.at(p[0], p[1])[s.keeps]);
        EXPECT_GE(gain, 40) << "at " << p[0] << "," << p[1];
        // Bloom carries a little of the other half's colour over.
        EXPECT_LE(other, gain / 3) << "at " << p[0] << "," << p[1] << ": gain " << gain;
    }
    // Away from the quad (the floor right of the pole) the picture is unchanged.
    const auto away = pixel_of(cameras.camera.view_projection, {6.0f, 0.0f, -9.0f});
    EXPECT_NEAR(after.luminance(away[0], away[1]), before.luminance(away[0], away[1]), 3.0f);
    EXPECT_EQ(renderer->gl_error_count, 0u);

    // The queue entry points at handles on this test's stack, so it is taken out first, then the
    // handles let go of their objects, and the texture is released last.
    queue->basic_textured_meshes.pop_back();
    quad_geometry.object = nullptr;
    texture.object = nullptr;
    texture_resource.release_gpu_object();
}

TEST_F(RenderFrameWholeGl, EveryAntiAliasingPathAndTheDebugViewDrawTwoFramesWithoutAGlError)
{
    struct path_case
    {
        const char* what;
        std::int32_t aa_mode;
        bool motion_blur;
        std::int32_t debug_view;
    };
    // Two frames each: temporal anti-aliasing reads the image itself first, then its history.
    const std::vector<path_case> cases = {
        {"motion blur", 0, true, -1},
        {"FXAA", 1, false, -1},
        {"temporal", 2, false, -1},
        {"debug view (colour)", 0, false, 8},
    };
    for (const path_case& c : cases)
    {
        // Every case gets its own targets, because the anti-aliasing mode and motion blur are
        // settings of the target set; the renderer itself stays set up with mode 0.
        render_target_settings s;
        s.width = width;
        s.height = height;
        s.shadow_quality = 3;
        s.bloom = true;
        s.motion_blur = c.motion_blur;
        s.aa_mode = c.aa_mode;
        s.ssao_enabled = true;
        s.ssao_level = 2;
        s.light_volumes = true;
        c_render_target_set targets;
        render_targets_create(targets, manager(), s);
        materials_gl::process_resources();
        renderer->debug_view = c.debug_view;
        // Set again for each case, so that the first of its two frames counts as one without
        // history and does not read what the previous case left.
        first_temporal_frame = 1;
        picture got;
        for (int frame = 0; frame < 2; ++frame)
            got = draw(targets);
        EXPECT_EQ(renderer->gl_error_count, 0u) << c.what;
        int grey = 0;
        for (int y = 0; y < int(height); ++y)
            for (int x = 0; x < int(width); ++x)
            {
                const std::uint8_t* p = got.at(x, y);
                grey += p[0] == 170 && p[1] == 170 && p[2] == 170 ? 1 : 0;
            }
        EXPECT_EQ(grey, 0) << c.what;
        render_targets_release(targets, manager());
        materials_gl::process_resources();
    }
    // The value -1 is what the cases without a debug view use.
    renderer->debug_view = -1;
}

} // namespace whole_frame
