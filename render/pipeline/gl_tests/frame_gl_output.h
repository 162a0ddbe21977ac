#pragma once
// A frame drawn off screen on the materials' GL test context: the renderer set up for a small
// window, its target sets, an RGBA output target, and the output read back as a picture
// (written to the test output folder for a look).

#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/render_targets.h"
#include "settings/c_application_data.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Pixels as GL reads them, bottom row first.
struct frame_gl_picture
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // (x, y) with y = 0 the top row.
    [[nodiscard]] const std::uint8_t* at(int x, int y) const
    {
        return rgba.data() + (static_cast<std::size_t>(height - 1 - static_cast<std::uint32_t>(y)) * width +
                              static_cast<std::size_t>(x)) *
                                 4;
    }
};

// The picture as "<name>.png" in the test output folder.
inline void write_frame_gl_picture(const std::string& name, const frame_gl_picture& got)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, got.width, got.height);
    std::memcpy(bitmap.pixels.data(), got.rgba.data(), got.rgba.size());
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    const std::string path = std::string(MV_GL_TEST_OUTPUT) + "/" + name + ".png";
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
}

// The renderer, its targets at shadow resolution 2 and quality 3 without anti-aliasing, and the
// output target a queue draws into (`output`).
class frame_gl_output
{
public:
    void set_up(c_renderer& renderer, std::uint32_t width, std::uint32_t height)
    {
        m_width = width;
        m_height = height;
        c_persistent_data_graphics::data graphics;
        graphics.shadow_resolution = 2;
        graphics.shadow_quality = 3;
        graphics.antialiasing_mode = 0;
        renderer.setup(m_application, manager(), graphics, width, height);
        render_target_settings s;
        s.width = width;
        s.height = height;
        s.shadow_resolution = 2;
        s.shadow_quality = 3;
        render_targets_create(targets, manager(), s);
        m_output_object.resource = manager().create_target(width, height, render_target_format_rgba8,
                                                           render_target_format_depth, vx_string("output"));
        output.object = &m_output_object;
    }

    void release(c_renderer& renderer)
    {
        output.object = nullptr;
        manager().release(e_resource_store::targets, m_output_object.resource);
        render_targets_release(targets, manager());
        renderer.release(manager());
        materials_gl::process_resources();
    }

    // The output target's pixels.
    [[nodiscard]] frame_gl_picture read() const
    {
        frame_gl_picture got{m_width, m_height,
                             std::vector<std::uint8_t>(std::size_t{m_width} * m_height * 4)};
        const vx_gl_table& g = gl();
        g.bind_framebuffer(gl_const::framebuffer, m_output_object.resource->framebuffer());
        g.pixel_storei(gl_const::pack_alignment, 1);
        g.read_pixels(0, 0, m_width, m_height, gl_const::rgba, gl_const::unsigned_byte, got.rgba.data());
        g.bind_framebuffer(gl_const::framebuffer, 0);
        return got;
    }

    static vx_resource_manager& manager() { return materials_gl::manager(); }

    c_render_target_set targets;
    c_resource_handle output;

private:
    c_application_data m_application;
    c_resource_object_target m_output_object;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};
