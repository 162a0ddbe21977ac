/*
 * Carries test images to the GPU and back around a full-screen pass. A test uploads an hdr_image
 * into a float target, begins a pass on another target, draws the quad of post_screen with a
 * material and reads the result back as floats or bytes. Resources are processed inside the
 * creating helpers, so the GL names exist before an upload or draw uses them.
 */
#include "render/materials/post_gl_tests/post_gl_scene.h"

#include "engine/platform/gpu/gl.h"

#include <algorithm>
#include <array>

hdr_image post_flat_image(int width, int height, float value)
{
    hdr_image image{width, height, std::vector<float>(static_cast<std::size_t>(width * height * 4), value)};
    // Starting at 3 and stepping by 4 touches alpha alone, so it is 1 whatever the value, as
    // hdr_image::set also leaves it.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 1.0f;
    return image;
}

vx_resource_target* post_hdr_target(int width, int height, const char* name)
{
    vx_resource_target* target = materials_gl::manager().create_target(
        static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), render_target_format_rgba16f,
        render_target_format_depth, name);
    materials_gl::process_resources();
    return target;
}

// The image should match the target's size: a smaller one leaves the remaining texels as they
// were, a larger one is a GL error.
void post_upload(const vx_resource_target& target, const hdr_image& image)
{
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, target.colour().texture);
    g.pixel_storei(gl_const::unpack_alignment, 1);
    g.tex_sub_image_2d(gl_const::texture_2d, 0, 0, 0, image.width, image.height, gl_const::rgba,
                       gl_const::float_type, image.rgba.data());
    g.bind_texture(gl_const::texture_2d, 0);
}

hdr_image post_read(const vx_resource_target& target)
{
    const int w = static_cast<int>(target.width());
    const int h = static_cast<int>(target.height());
    hdr_image image{w, h, std::vector<float>(static_cast<std::size_t>(w * h * 4))};
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.read_buffer(gl_const::color_attachment0);
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, w, h, gl_const::rgba, gl_const::float_type, image.rgba.data());
    return image;
}

// The width serves as both sides, so the target must be square. Float channels are clamped on
// conversion: 2.0 reads as 255.
material_picture post_read_bytes(const vx_resource_target& target)
{
    const int side = static_cast<int>(target.width());
    material_picture picture{side, std::vector<rgba_pixel>(static_cast<std::size_t>(side * side))};
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.read_buffer(gl_const::color_attachment0);
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::rgba, gl_const::unsigned_byte, picture.pixels.data());
    return picture;
}

void post_screen::make()
{
    quad.create_buffers(materials_gl::manager());
    // Each row is x, y, z, u, v. Under the identity camera x and y are already clip coordinates,
    // and (0, 0) lands bottom left, matching the bottom-first rows of hdr_image.
    const std::array<std::array<float, 5>, 4> corners{
        {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}}};
    for (std::size_t i = 0; i < 4; ++i)
        quad.vertex_buffer->vertices()[i] = {{corners[i][0], corners[i][1], corners[i][2]},
                                             {corners[i][3], corners[i][4]}};
    materials_gl::process_resources();
    camera.view_projection = vx_mat4();
}

void post_screen::release()
{
    quad.release_buffers(materials_gl::manager());
}

void post_begin_pass(const vx_resource_target_base& target)
{
    // The clear is opaque magenta, so pixels a pass fails to cover stand out.
    target.bind_and_clear(0xFFFF00FFu, true);
    const vx_gl_table& g = gl();
    // These states stay off afterwards; a later depth-tested draw has to enable its test again.
    g.disable(gl_const::depth_test);
    g.disable(gl_const::blend);
    g.disable(gl_const::cull_face);
}

double post_curve(double hdr, double exposure)
{
    const auto filmic = [](double x) { return x * (1.8 * x + 0.12) / (x * (1.8 * x + 0.9) + 0.3); };
    // Dividing by filmic(16) puts white at 16, and the clamp holds brighter input at 255. For hdr
    // 0.2 at exposure 3, x is 0.6, filmic gives 0.484, the division 0.497, and the result is about
    // 126.8, left unrounded.
    const double value = std::clamp(filmic(hdr * exposure) / filmic(16.0), 0.0, 1.0);
    return value * 255.0;
}
