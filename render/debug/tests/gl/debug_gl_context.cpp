/*
 * One process-wide state holds the window, platform and targets, which a registered test
 * environment builds before the first test and takes down after the last. Tests then go through
 * the debug_gl functions: begin_target binds and clears, the test draws, read_target copies the
 * pixels out, and write_png keeps them for a look. The functions dereference that state without
 * checking, so they may be called only between set-up and tear-down.
 */
#include "render/debug/tests/gl/debug_gl_context.h"

#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/window/gl_epoxy_table.h"
#include "engine/platform/window/vx_window_glfw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace
{

struct context_state
{
    vx_platform_input input;
    std::unique_ptr<vx_window_glfw> window;
    vx_fair_mutex file_lock;
    std::unique_ptr<vx_platform_api> platform;
    std::unique_ptr<vx_resource_manager> manager;
    // Plain pointers that are not deleted here; they must not be used once the manager is reset.
    vx_resource_target* small = nullptr;
    vx_resource_target* large = nullptr;
};

context_state& state()
{
    // Built on first use, so it doesn't depend on the initialisation order of the globals.
    static context_state s;
    return s;
}

vx_resource_target& target(int side)
{
    // Any side other than 128 gets the 256 target, so callers must pass one of those two.
    return side == 128 ? *state().small : *state().large;
}

class debug_gl_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        std::string error;
        vx_window_options options;
        options.width = 256;
        options.height = 256;
        options.visible = false;
        state().window = vx_window_glfw::open(options, state().input, error);
        ASSERT_NE(state().window, nullptr) << "GL tests need a display and an OpenGL 3.3 context: " << error;
        // The table has to be installed before the platform makes its line resources, since GL
        // calls go through it.
        gl_install(&gl_epoxy_table());
        state().platform = std::make_unique<vx_platform_api>(*state().window);
        ASSERT_TRUE(state().platform->create_line_resources(state().file_lock))
            << "the line program did not link";
        state().manager = std::make_unique<vx_resource_manager>();
        state().small = state().manager->create_target(128, 128, render_target_format_rgba8,
                                                       render_target_format_depth, "debug 128");
        state().large = state().manager->create_target(256, 256, render_target_format_rgba8,
                                                       render_target_format_depth, "debug 256");
        state().manager->load_pending(state().file_lock);
    }

    void TearDown() override
    {
        // Set-up leaves early when an assertion fails, so each part is checked before it is
        // released. The GL table goes only after the objects released through it.
        if (state().manager)
        {
            state().manager->release_gpu_objects();
            state().manager.reset();
        }
        if (state().platform)
        {
            state().platform->release_line_resources();
            state().platform.reset();
        }
        gl_install(nullptr);
        state().window.reset();
    }
};

// GoogleTest takes ownership of the environment. Initialising this global registers it before main
// runs.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new debug_gl_environment);

} // namespace

namespace debug_gl
{

vx_platform_api& platform()
{
    return *state().platform;
}

void begin_target(int side, std::uint32_t clear_colour)
{
    vx_resource_target& t = target(side);
    gl().bind_framebuffer(gl_const::framebuffer, t.framebuffer());
    t.bind_and_clear(clear_colour, true);
}

debug_picture read_target(int side)
{
    debug_picture picture{side, std::vector<rgba_pixel>(static_cast<std::size_t>(side * side))};
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target(side).framebuffer());
    // No padding between rows, which the y * side + x lookup of debug_picture relies on.
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, side, side, gl_const::rgba, gl_const::unsigned_byte, picture.pixels.data());
    // The target is unbound afterwards, so another begin_target is needed before drawing into it
    // again.
    g.bind_framebuffer(gl_const::framebuffer, 0);
    return picture;
}

std::string write_png(const std::string& name, const debug_picture& picture)
{
    // Bottom row first, as the encoder takes it.
    vx_bitmap bitmap;
    const auto side = static_cast<std::uint16_t>(picture.side);
    image_buffer_init(bitmap, bitmap_format_rgba, side, side);
    std::memcpy(bitmap.pixels.data(), picture.pixels.data(), picture.pixels.size() * 4);
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    const std::string path = std::string(MV_GL_TEST_OUTPUT) + "/" + name;
    // A failed write fails the test but doesn't stop it; the path is returned either way.
    EXPECT_TRUE(platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size())) << path;
    return path;
}

} // namespace debug_gl
