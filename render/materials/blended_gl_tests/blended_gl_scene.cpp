/*
 * Builds the quads, camera and target state for a blended draw and reads the result back. A test
 * makes a geometry, calls blended_begin, draws with a material, then hands the same target to
 * blended_read. Blending and depth writes are shared GL state: blended_begin turns blending on and
 * depth writes off, and blended_read reverses both.
 */
#include "render/materials/blended_gl_tests/blended_gl_scene.h"

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <cstring>

blended_quad blended_rectangle(float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    blended_quad quad;
    // Each row is x, y, u, v.
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        quad[i].position = {corners[i][0], corners[i][1], 0.0f};
        quad[i].uv = {corners[i][2], corners[i][3]};
        quad[i].colour = colour;
    }
    return quad;
}

namespace
{
template <std::uint32_t V>
vx_resource_geometry* blended_geometry_of(const std::vector<blended_quad>& quads,
                                          const blended_layout& layout)
{
    vx_geometry_data<V> data(static_cast<std::uint32_t>(quads.size() * 4),
                             static_cast<std::uint32_t>(quads.size() * 6));
    for (std::size_t q = 0; q < quads.size(); ++q)
    {
        for (std::size_t c = 0; c < 4; ++c)
        {
            const blended_vertex& v = quads[q][c];
            // Vertices are packed V bytes apart: with V = 28, corner 2 of quad 1 is vertex 6 and
            // starts at byte 168.
            std::uint8_t* bytes = data.vertex_bytes.data() + (q * 4 + c) * V;
            std::memcpy(bytes, &v.position, 12);
            // Offset 0 can mean "not kept" because the position occupies it.
            if (layout.colour != 0)
                std::memcpy(bytes + layout.colour, &v.colour, 4);
            if (layout.uv != 0)
                std::memcpy(bytes + layout.uv, &v.uv, 8);
            if (layout.normal != 0)
                std::memcpy(bytes + layout.normal, &v.normal, 12);
        }
        // Indices are 16 bits wide, so one geometry holds at most 16384 quads: the last has base
        // 65532 and ends at vertex 65535. Quad 1 gives 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t indices[6] = {
            base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
            base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
        std::memcpy(data.indices() + q * 6, indices, sizeof(indices));
    }
    vx_resource_manager& manager = materials_gl::manager();
    vx_resource_geometry* geometry = manager.create_geometry();
    geometry->set_data(data);
    // Resources are processed once after the data is set and again after the dirty mark, so the
    // geometry can be drawn on return. The caller releases it.
    materials_gl::process_resources();
    manager.mark_dirty(e_resource_store::geometries, geometry);
    materials_gl::process_resources();
    return geometry;
}
} // namespace

vx_resource_geometry* blended_geometry(const std::vector<blended_quad>& quads, const blended_layout& layout)
{
    // The stride is a template argument, so each supported size needs its own case. Any other
    // stride is built with 28-byte vertices, and the layout's offsets must fit in those.
    switch (layout.stride)
    {
    case 16:
        return blended_geometry_of<16>(quads, layout);
    case 24:
        return blended_geometry_of<24>(quads, layout);
    case 36:
        return blended_geometry_of<36>(quads, layout);
    default:
        return blended_geometry_of<28>(quads, layout);
    }
}

vx_camera_orthographic blended_camera(float side)
{
    vx_camera_orthographic camera;
    camera.near_plane = 1.0f;
    camera.far_plane = 400.0f;
    // With side = 64 the eye sits at (32, 32, 200) and the extents are -32 to 32, so x and y run
    // from 0 to 64, one unit per pixel on a 64-pixel target. The plane z = 0 lies 200 in front of
    // the eye, between near 1 and far 400.
    camera.set_extents(-side / 2.0f, side / 2.0f, -side / 2.0f, side / 2.0f);
    // Columns: right, up, forward, eye.
    const double columns[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {side / 2.0, side / 2.0, 200.0}};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            camera.transform.m[c * 4 + r] = columns[c][r];
        camera.transform.m[c * 4 + 3] = c == 3 ? 1.0 : 0.0;
    }
    camera.update(1.0f);
    return camera;
}

void blended_begin(const vx_resource_target& target, std::uint32_t clear_colour, gl_enum source,
                   gl_enum destination)
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.viewport(0, 0, static_cast<gl_sizei>(target.width()), static_cast<gl_sizei>(target.height()));
    g.disable(gl_const::cull_face);
    // A depth clear obeys the depth mask, so writes must be on here; an earlier blended_begin may
    // have left them off.
    g.depth_mask(gl_const::true_value);
    target.bind_and_clear(clear_colour, true);
    g.disable(gl_const::depth_test);
    g.depth_mask(gl_const::false_value);
    g.enable(gl_const::blend);
    g.blend_func(source, destination);
}

material_picture blended_read(const vx_resource_target& target)
{
    const int side = static_cast<int>(target.width());
    // The height is taken to equal the width, so the target must be square.
    material_picture picture{side, std::vector<rgba_pixel>(static_cast<std::size_t>(side * side))};
    const vx_gl_table& g = gl();
    g.disable(gl_const::blend);
    g.depth_mask(gl_const::true_value);
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.read_buffer(gl_const::color_attachment0);
    // Rows are read without padding, matching the tightly packed pixel vector; the first row is
    // the bottom one.
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::rgba, gl_const::unsigned_byte, picture.pixels.data());
    return picture;
}
