/*
 * Opens one window with its GL context before the first test and closes it after the last, and
 * gives tests the means to draw, read back and compare pixels. Everything shared sits in one
 * window_state, which the accessors dereference, so they are valid only between the environment's
 * SetUp and TearDown. A test usually calls process_resources, begin_target, its own drawing and
 * read_target, builds the expected picture with fill and paint_text, and passes both to
 * same_in_rect.
 */
#include "engine/platform/dev_ui/gl_tests/dev_ui_gl_window.h"

#include "engine/core/png_image.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/window/gl_epoxy_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace
{

// The platform's window layer over the test's window (the platform holds no window pointer).
class forwarding_layer final : public vx_window_layer
{
public:
    [[nodiscard]] bool joystick_present(std::int32_t) override { return false; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return {}; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return {}; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override
    {
        // The platform exists before the window is opened and after it is closed; in those spans
        // the size is zero.
        return target != nullptr ? target->window_size(target->window()) : vx_window_extent{};
    }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override
    {
        return target != nullptr ? target->framebuffer_size(target->window()) : vx_window_extent{};
    }
    void process_events() override
    {
        if (target != nullptr)
            target->process_events();
    }

    // Not owned. Set once the window is open and cleared before it is destroyed.
    vx_window_glfw* target = nullptr;
};

// Members are destroyed in reverse order, so the layer, declared first, outlives the platform
// built on it.
struct window_state
{
    forwarding_layer layer;
    std::unique_ptr<vx_platform_api> platform;
    std::unique_ptr<vx_window_glfw> window;
    std::string title;
    std::unique_ptr<vx_resource_manager> manager;
    vx_resource_target* target = nullptr;
};

window_state& state()
{
    static window_state s;
    return s;
}

// Red ends up in the lowest byte: the bytes 20 30 60 FF (hex) become 0xFF603020, the form in which
// the tests write colours. Widening before the shift keeps the top byte out of a signed int's sign
// bit.
std::uint32_t packed(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

dev_ui_picture read_pixels(int width, int height)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    const vx_gl_table& g = gl();
    // Rows are packed without padding, so pixel i starts at byte i * 4.
    g.pixel_storei(gl_const::pack_alignment, 1);
    // Reads from whichever framebuffer is bound, so callers bind theirs first.
    g.read_pixels(0, 0, width, height, gl_const::rgba, gl_const::unsigned_byte, bytes.data());
    dev_ui_picture picture{width, height,
                           std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = packed(bytes.data() + i * 4);
    return picture;
}

class window_environment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Relative paths, such as the font files in small_font, start from the source tree.
        std::filesystem::current_path(MV_SOURCE_DIR);
        window_state& s = state();
        s.platform = std::make_unique<vx_platform_api>(s.layer);
        // The process id keeps titles apart when several test programs run at once; the typed test
        // finds its window by this title.
        s.title = "marlinvale dev ui test " + std::to_string(::getpid());
        vx_window_options options;
        options.width = dev_ui_gl::window_width;
        options.height = dev_ui_gl::window_height;
        options.title = s.title.c_str();
        std::string error;
        s.window = vx_window_glfw::open(options, s.platform->input(), error);
        // A failed assertion only leaves SetUp, so the manager stays null and TearDown has to cope
        // with that.
        ASSERT_NE(s.window, nullptr) << "GL tests need a display and an OpenGL 3.3 context: " << error;
        // The layer needs its window before get_window_size, which would otherwise see a zero
        // size.
        s.layer.target = s.window.get();
        s.platform->get_window_size();
        gl_install(&gl_epoxy_table());
        s.manager = std::make_unique<vx_resource_manager>();
        s.target =
            s.manager->create_target(dev_ui_gl::target_side, dev_ui_gl::target_side,
                                     render_target_format_rgba8, render_target_format_none, "dev ui test");
        dev_ui_gl::process_resources();
    }

    void TearDown() override
    {
        window_state& s = state();
        if (s.manager)
        {
            // GPU objects are released while the GL table and the window's context still exist,
            // hence before the steps below.
            s.manager->release_gpu_objects();
            s.manager.reset();
        }
        gl_install(nullptr);
        s.layer.target = nullptr;
        s.window.reset();
        // The window was opened with the platform's input, so the platform goes after it.
        s.platform.reset();
    }
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object.
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new window_environment);

} // namespace

// Nothing is clipped: an x beyond the width would land in the next row, so the rectangle has to
// lie inside the picture.
void dev_ui_picture::fill(int x0, int y0, int w, int h, std::uint32_t colour)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            set(x, y, colour);
}

namespace dev_ui_gl
{

vx_platform_api& platform()
{
    return *state().platform;
}

vx_window_glfw& window()
{
    return *state().window;
}

const std::string& window_title()
{
    return state().title;
}

vx_resource_manager& manager()
{
    return *state().manager;
}

void process_resources()
{
    state().manager->load_pending(state().platform->file_lock());
    state().manager->release_all(state().platform->file_lock());
}

// The target is still bound on return, so the test's drawing lands in it until read_target binds
// framebuffer 0 again.
void begin_target(std::uint32_t clear_colour)
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, state().target->framebuffer());
    g.viewport(0, 0, target_side, target_side);
    state().target->bind_and_clear(clear_colour, false);
}

dev_ui_picture read_target()
{
    gl().bind_framebuffer(gl_const::framebuffer, state().target->framebuffer());
    dev_ui_picture picture = read_pixels(target_side, target_side);
    gl().bind_framebuffer(gl_const::framebuffer, 0);
    return picture;
}

dev_ui_picture read_back_buffer()
{
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, 0);
    // The read buffer is a setting of the bound framebuffer, so the window's has to be bound
    // first.
    g.read_buffer(gl_const::back_buffer);
    return read_pixels(window_width, window_height);
}

std::string write_png(const std::string& name, const dev_ui_picture& picture)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(picture.width),
                      static_cast<std::uint16_t>(picture.height));
    // On a little-endian machine the packed pixels already lie in memory as R, G, B, A, so they
    // are copied whole, with rows still bottom first.
    std::memcpy(bitmap.pixels.data(), picture.pixels.data(), picture.pixels.size() * 4);
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    const std::string path = std::string(MV_GL_TEST_OUTPUT) + "/" + name + ".png";
    EXPECT_TRUE(platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size())) << path;
    return path;
}

bool same_in_rect(const std::string& name, const dev_ui_picture& got, const dev_ui_picture& expected, int x0,
                  int y0, int w, int h)
{
    // Counts every difference before reporting, so the message gives the full number; the files
    // show the whole pictures, not just the rectangle.
    int differing = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            differing += got.at(x, y) != expected.at(x, y) ? 1 : 0;
    if (differing == 0)
        return true;
    const std::string got_path = write_png(name + "_got", got);
    const std::string expected_path = write_png(name + "_expected", expected);
    ADD_FAILURE() << name << ": " << differing << " pixels differ in [" << x0 << ", " << x0 + w << ") x ["
                  << y0 << ", " << y0 + h << "); see " << got_path << " and " << expected_path;
    return false;
}

const font_files& small_font()
{
    // Read once, on the first call, which has to come after SetUp has set the working folder.
    static const font_files files = []
    {
        font_files f;
        vx_fair_mutex lock;
        f.font.read_xml(lock, 1, "graphics/fonts/small.xml");
        vx_texture_image image;
        // Texels are taken only when the read returns false and there is a first block; otherwise
        // they stay empty and the sizes 0.
        if (!texture_file_read(image, lock, 1, "graphics/fonts/small_0.txtr") &&
            image.first_block() != nullptr)
        {
            const vx_array<std::uint8_t>& block = *image.first_block();
            f.texels.assign(block.begin(), block.end());
            f.texture_width = image.width;
            f.texture_height = image.height;
        }
        return f;
    }();
    return files;
}

int paint_text(dev_ui_picture& picture, std::string_view text, int pen_x, int top_edge, std::uint32_t colour)
{
    const font_files& files = small_font();
    const vx_font& font = files.font;
    // Tests require a minimum count, so a font that painted nothing cannot pass as a match.
    int painted = 0;
    std::uint32_t previous = 0;
    for (const char c : text)
    {
        // Going through unsigned char keeps bytes above 127 in 128..255 where char is signed.
        const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(c));
        const vx_glyph* g = font.find_glyph(code);
        // A character without a glyph neither moves the pen nor counts as the previous one for
        // kerning.
        if (g == nullptr)
            continue;
        pen_x += font.get_kerning(previous, code);
        previous = code;
        const int tx = static_cast<int>(std::lround(g->u_left * font.scale_width));
        // v runs upwards, so 1 - v_top is the distance from the page's top: v_top 0.75 on a page
        // 256 high gives ty 64. Rounding removes the float error of the fractions.
        const int ty = static_cast<int>(std::lround((1.0f - g->v_top) * font.scale_height));
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
            {
                // ty counts from the top but the texels start with the bottom row: for height 256,
                // ty 64 and y 0 this is row 191. The + 3 below picks the alpha byte.
                const int row = files.texture_height - 1 - (ty + y);
                const std::size_t at = static_cast<std::size_t>((row * files.texture_width + tx + x) * 4 + 3);
                // Only fully opaque texels count as ink; partly transparent ones are left
                // unpainted.
                if (files.texels[at] == 255)
                {
                    // Glyph rows go down while picture rows go up: with top_edge 242 and yoffset
                    // 2, the first glyph row lands in row 239.
                    picture.set(pen_x + g->xoffset + x, top_edge - 1 - g->yoffset - y, colour);
                    ++painted;
                }
            }
        pen_x += g->xadvance;
    }
    return painted;
}

} // namespace dev_ui_gl
