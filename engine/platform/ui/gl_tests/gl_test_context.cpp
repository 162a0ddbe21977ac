/*
 * Sets up one GL context for the whole test program and lends it to the tests through free
 * functions over a shared state. The GoogleTest environment fills that state before the first test
 * and empties it after the last, so the functions work only in between. A picture test calls
 * begin_target, draws, takes the pixels with read_target and passes them to same_or_written.
 */
#include "engine/platform/ui/gl_tests/gl_test_context.h"

#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/gl.h"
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
    // Declared before the window, which is opened with a reference to it, so it is destroyed after
    // the window.
    vx_platform_input input;
    std::unique_ptr<vx_window_glfw> window;
    vx_fair_mutex file_lock;
    std::unique_ptr<vx_resource_manager> manager;
    vx_resource_target* target = nullptr;
};

context_state& state()
{
    static context_state s;
    return s;
}

class gl_environment final : public ::testing::Environment
{
public:
    // A failed ASSERT returns from here at once, which leaves the manager and the target null. The
    // GL table must be installed before the manager makes the target's GL objects.
    void SetUp() override
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        std::string error;
        vx_window_options options;
        options.width = 64;
        options.height = 64;
        options.visible = false;
        state().window = vx_window_glfw::open(options, state().input, error);
        ASSERT_NE(state().window, nullptr) << "GL tests need a display and an OpenGL 3.3 context: " << error;
        gl_install(&gl_epoxy_table());
        state().manager = std::make_unique<vx_resource_manager>();
        state().target =
            state().manager->create_target(gl_test::target_side, gl_test::target_side,
                                           render_target_format_rgba8, render_target_format_none, "gl test");
        gl_test::process_resources();
    }

    // Runs even when SetUp failed, hence the test for a manager. The GL objects go first, while
    // the table and the window's context still exist.
    void TearDown() override
    {
        if (state().manager)
        {
            state().manager->release_gpu_objects();
            state().manager.reset();
        }
        gl_install(nullptr);
        state().window.reset();
    }
};

// The initialiser registers the environment before main runs. GoogleTest owns the object and
// deletes it.
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new gl_environment);

void write_png(const std::string& path, const gl_picture& picture)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(picture.width),
                      static_cast<std::uint16_t>(picture.height));
    // Copies four bytes per pixel in the picture's own row order, without a flip.
    std::memcpy(bitmap.pixels.data(), picture.pixels.data(), picture.pixels.size() * 4);
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
}

} // namespace

namespace gl_test
{

vx_fair_mutex& file_lock()
{
    return state().file_lock;
}

vx_resource_manager& manager()
{
    return *state().manager;
}

void process_resources()
{
    state().manager->load_pending(state().file_lock);
    state().manager->release_all(state().file_lock);
}

void begin_target(std::uint32_t clear_colour)
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, state().target->framebuffer());
    g.viewport(0, 0, target_side, target_side);
    state().target->bind_and_clear(clear_colour, false);
}

gl_picture read_target()
{
    gl_picture picture{target_side, target_side, std::vector<rgba_pixel>(target_side * target_side)};
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, state().target->framebuffer());
    // Rows are packed without padding, as the vector of pixels expects.
    g.pixel_storei(gl_const::pack_alignment, 1);
    g.read_pixels(0, 0, target_side, target_side, gl_const::rgba, gl_const::unsigned_byte,
                  picture.pixels.data());
    g.bind_framebuffer(gl_const::framebuffer, 0);
    return picture;
}

vx_camera_orthographic pixel_camera()
{
    vx_camera_orthographic camera;
    camera.near_plane = -1.0f;
    camera.far_plane = 1.0f;
    // Both axes span 0 to 64 over a 64-pixel viewport, so one unit is one pixel and whole
    // coordinates fall on pixel edges.
    camera.set_extents(0.0f, static_cast<float>(target_side), 0.0f, static_cast<float>(target_side));
    camera.update(1.0f);
    return camera;
}

// The comparison is exact, with no tolerance, so expected pictures must avoid pixels whose value
// depends on the rasteriser.
bool same_or_written(const std::string& name, const gl_picture& got, const gl_picture& expected)
{
    if (got.pixels == expected.pixels)
    {
        return true;
    }
    const std::string base = std::string(MV_GL_TEST_OUTPUT) + "/" + name;
    write_png(base + "_got.png", got);
    write_png(base + "_expected.png", expected);
    ADD_FAILURE() << name << ": the picture differs; see " << base << "_got.png and " << base
                  << "_expected.png";
    return false;
}

} // namespace gl_test
