/*
 * Gives the material GL tests one hidden window, one resource manager and two render targets,
 * shared by the whole test program. A global test environment makes them before the first test and
 * releases them after the last; the functions of materials_gl reach them through state(). A test
 * usually clears a target with begin, draws, reads pixels or floats back, and may compare the
 * picture with a stored reference. State persists between tests, so begin resets the GL settings a
 * draw depends on.
 */
#include "render/materials/gl_tests/materials_gl_context.h"

#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/window/gl_epoxy_table.h"
#include "engine/platform/window/vx_window_glfw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace
{

// The manager is declared after the window, so it would also be destroyed first if TearDown had
// not already released both. The two target pointers are borrowed from the manager and dangle once
// it is reset.
struct context_state
{
    vx_platform_input input;
    std::unique_ptr<vx_window_glfw> window;
    vx_fair_mutex file_lock;
    std::unique_ptr<vx_resource_manager> manager;
    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target* depth = nullptr;
};

context_state& state()
{
    // A function-local static is built on first use, so it exists whenever it is asked for, even
    // during the start-up of other globals.
    static context_state s;
    return s;
}

class materials_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Relative asset paths, such as those of shaders and textures, resolve against the source
        // tree wherever the test program is started.
        std::filesystem::current_path(MV_SOURCE_DIR);
        std::string error;
        vx_window_options options;
        options.width = materials_gl::side;
        options.height = materials_gl::side;
        options.visible = false;
        state().window = vx_window_glfw::open(options, state().input, error);
        // A failed assertion returns from SetUp at once, leaving the manager null; TearDown tests
        // for that.
        ASSERT_NE(state().window, nullptr) << "GL tests need a display and an OpenGL 3.3 context: " << error;
        // Has to follow the window, which supplies the context, and precede the first call made
        // through gl().
        gl_install(&gl_epoxy_table());
        state().manager = std::make_unique<vx_resource_manager>();
        vx_resource_target_multiple* gbuffer =
            state().manager->create_target_multiple(materials_gl::side, materials_gl::side, "g-buffer");
        // The order fixes the attachment numbers: colour pictures at 0 and 1, and velocity at 2,
        // which read_velocity relies on.
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rgba8);
        gbuffer->add_attachment(render_target_format_rg16f);
        state().gbuffer = gbuffer;
        state().depth =
            state().manager->create_target(materials_gl::side, materials_gl::side, render_target_format_rgba8,
                                           render_target_format_depth, "depth");
        materials_gl::process_resources();
    }

    void TearDown() override
    {
        if (state().manager)
        {
            // GPU objects go while the window and the function table still exist; releasing them
            // later would call GL without a context.
            state().manager->release_gpu_objects();
            state().manager.reset();
        }
        gl_install(nullptr);
        state().window.reset();
    }
};

// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new materials_environment);

} // namespace

namespace materials_gl
{

vx_fair_mutex& file_lock()
{
    return state().file_lock;
}

vx_resource_manager& manager()
{
    return *state().manager;
}

// Call this after requesting programs, textures or targets and before using them: it loads what is
// pending, then runs the manager's release step under the same lock.
void process_resources()
{
    state().manager->load_pending(state().file_lock);
    state().manager->release_all(state().file_lock);
}

vx_resource_target_multiple& gbuffer()
{
    return *state().gbuffer;
}

vx_resource_target& depth_target()
{
    return *state().depth;
}

void begin(const vx_resource_target_base& target, std::uint32_t clear_colour)
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.viewport(0, 0, side, side);
    g.disable(gl_const::blend);
    g.disable(gl_const::cull_face);
    g.clear_stencil(0);
    // glClear obeys the stencil write mask, so a mask left by an earlier draw would let old
    // stencil values survive the clear.
    g.stencil_mask(0xFF);
    target.bind_and_clear(clear_colour, true);
    g.clear(gl_const::stencil_buffer_bit);
    g.enable(gl_const::depth_test);
    g.depth_func(gl_const::less);
    g.depth_mask(gl_const::true_value);
}

// Returns 8-bit RGBA pixels of the chosen colour attachment, counted from 0. GL delivers the
// bottom row first, so pixel (x, y) is at y * side + x with y counted upwards.
material_picture read_colour(const vx_resource_target_base& target, std::uint32_t index)
{
    material_picture picture{side, std::vector<rgba_pixel>(side * side)};
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.read_buffer(gl_const::color_attachment0 + index);
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::rgba, gl_const::unsigned_byte, picture.pixels.data());
    return picture;
}

// Two floats per pixel, so the pair for (x, y) starts at 2 * (y * side + x); GL converts the half
// floats of the attachment on the way out.
std::vector<float> read_velocity()
{
    std::vector<float> values(side * side * 2);
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, state().gbuffer->framebuffer());
    g.read_buffer(gl_const::color_attachment0 + 2);
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::rg, gl_const::float_type, values.data());
    return values;
}

std::vector<float> read_depth()
{
    std::vector<float> values(side * side);
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, state().depth->framebuffer());
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::depth_component, gl_const::float_type, values.data());
    return values;
}

// One world unit is one pixel: x = 0 falls on the left edge, x = side on the right. The planes at
// -1 and 1 keep geometry at z = 0 inside the view. update comes last, after the planes and extents
// it works from.
vx_camera_orthographic pixel_camera()
{
    vx_camera_orthographic camera;
    camera.near_plane = -1.0f;
    camera.far_plane = 1.0f;
    camera.set_extents(0.0f, static_cast<float>(side), 0.0f, static_cast<float>(side));
    camera.update(1.0f);
    return camera;
}

// The side is narrowed to 16 bits, so it must not exceed 65535. The path comes back whether or not
// the write succeeded.
std::string write_png(const std::string& name, const material_picture& picture)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(picture.side),
                      static_cast<std::uint16_t>(picture.side));
    std::memcpy(bitmap.pixels.data(), picture.pixels.data(), picture.pixels.size() * 4);
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    const std::string path = std::string(MV_GL_TEST_OUTPUT) + "/" + name + ".png";
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
    return path;
}

bool same_as_reference(const std::string& name, const material_picture& got, int tolerance)
{
    vx_array<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const bool read =
        load_png_rgba(state().file_lock, vx_string(fixture(name + ".png").c_str()), pixels, width, height, 2);
    // The size is compared before the copy, so a reference of another size is never read past its
    // end.
    bool same = read && width == static_cast<std::uint32_t>(got.side) &&
                height == static_cast<std::uint32_t>(got.side);
    material_picture expected{got.side, std::vector<rgba_pixel>(got.pixels.size())};
    if (same)
    {
        std::memcpy(expected.pixels.data(), pixels.data(), expected.pixels.size() * 4);
        for (std::size_t i = 0; i < got.pixels.size() && same; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                same = same && std::abs(int(got.pixels[i][c]) - int(expected.pixels[i][c])) <= tolerance;
    }
    if (same)
    {
        return true;
    }
    const std::string got_path = write_png(name + "_got", got);
    const std::string expected_path = read ? write_png(name + "_expected", expected) : "(no reference)";
    // Records a non-fatal failure, so the test carries on and the caller can act on the returned
    // false.
    ADD_FAILURE() << name << ": the picture differs from fixtures/" << name << ".png; see " << got_path
                  << " and " << expected_path;
    return false;
}

std::string fixture(const std::string& name)
{
    return std::string(MV_SOURCE_DIR) + "/render/materials/gl_tests/fixtures/" + name;
}

} // namespace materials_gl
