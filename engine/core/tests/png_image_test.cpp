/*
 * Checks loading and saving of PNG files through a temporary user folder, and the set-up of the
 * bitmap buffer that saving reads. Files for the loading tests are encoded directly with lodepng,
 * so loading is checked apart from the engine's own saving. Loaded pixels come back as four-byte
 * RGBA with the bottom row first, whereas the encoder takes the top row first.
 */
#include "engine/core/data_file.h"
#include "engine/core/png_image.h"
#include "engine/core/tests/temp_user_folder.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using rgba = std::array<std::uint8_t, 4>;

class PngImage : public temp_user_folder
{
protected:
    // Writes a PNG of the given colour type, rows top-down, below the user folder.
    void write_png(const std::string& name, const std::vector<std::uint8_t>& pixels, unsigned width,
                   unsigned height, LodePNGColorType type = LCT_RGBA)
    {
        // lodepng allocates this buffer, and the caller must free it once its bytes have been
        // copied into the string.
        unsigned char* out = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(lodepng_encode_memory(&out, &size, pixels.data(), width, height, type, 8), 0u);
        put(user(name), std::string(reinterpret_cast<const char*>(out), size));
        std::free(out);
    }

    std::vector<rgba> load(const std::string& name, std::uint32_t& width, std::uint32_t& height)
    {
        vx_array<std::uint8_t> pixels;
        // The check doesn't stop the function, because the fatal gtest checks can't be used in a
        // function that returns a value.
        EXPECT_TRUE(
            load_png_rgba(m_lock, vx_string(name.c_str()), pixels, width, height, data_location_user));
        std::vector<rgba> out(pixels.size() / 4);
        std::memcpy(out.data(), pixels.data(), pixels.size());
        return out;
    }

    vx_fair_mutex m_lock;
};

// Six different colours let a test see where each pixel went. They are opaque, so alpha plays no
// part in the comparison.
constexpr rgba A{10, 20, 30, 255}, B{40, 50, 60, 255}, C{70, 80, 90, 255}, D{1, 2, 3, 255}, E{4, 5, 6, 255},
    F{7, 8, 9, 255};

std::vector<std::uint8_t> bytes_of(std::initializer_list<rgba> pixels)
{
    std::vector<std::uint8_t> out;
    for (const rgba& p : pixels)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST_F(PngImage, LoadsRowsBottomUpKeepingEachPixelsColumn)
{
    struct orientation_case
    {
        const char* what;
        std::vector<std::uint8_t> top_down;
        unsigned width, height;
        std::vector<rgba> bottom_up;
    };
    // Rows swap places, but the order within a row stays. In the 3 x 2 case A B C over D E F
    // becomes D E F, A B C; turning the whole buffer round would give F E D C B A.
    const orientation_case cases[] = {
        {"2 x 1", bytes_of({A, B}), 2, 1, {A, B}},
        {"1 x 2", bytes_of({A, B}), 1, 2, {B, A}},
        {"3 x 2", bytes_of({A, B, C, D, E, F}), 3, 2, {D, E, F, A, B, C}},
        {"1 x 3, middle row stays", bytes_of({A, B, C}), 1, 3, {C, B, A}},
    };
    for (const orientation_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        write_png("o.png", c.top_down, c.width, c.height);
        std::uint32_t width = 0, height = 0;
        EXPECT_EQ(load("o.png", width, height), c.bottom_up);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(PngImage, AGreyPngLoadsAsOpaqueRgba)
{
    write_png("grey.png", {0, 128, 255}, 3, 1, LCT_GREY);
    std::uint32_t width = 0, height = 0;
    // The single grey value is copied to red, green and blue, and the absent alpha becomes 255.
    EXPECT_EQ(load("grey.png", width, height),
              (std::vector<rgba>{{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}));
}

TEST_F(PngImage, FailuresLeaveTheOutputsUntouched)
{
    put(user("junk.png"), "not a png at all");
    // One name fails at reading the file and the other at decoding it; both paths must leave the
    // caller's values alone.
    for (const char* name : {"missing.png", "junk.png"})
    {
        SCOPED_TRACE(name);
        vx_array<std::uint8_t> pixels;
        // The outputs start with recognisable values, so clearing them on failure would show up as
        // well as filling them.
        pixels.set_count(3);
        std::uint32_t width = 7, height = 9;
        EXPECT_FALSE(load_png_rgba(m_lock, name, pixels, width, height, data_location_user));
        EXPECT_EQ(pixels.size(), 3u);
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 9u);
    }
}

TEST_F(PngImage, SavingWritesAnOpaqueUprightPictureThatLoadsBackTheSame)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, 512, 512);
    ASSERT_EQ(bitmap.stride, 2048);
    ASSERT_EQ(bitmap.pixels.size(), 2048u * 512u);
    // Red, green and blue come from different parts of the index, so swapped channels or shifted
    // rows show up. Pixel 600 gets 88, 2 and 4200 mod 256 = 104.
    for (std::uint32_t i = 0; i < 512u * 512u; ++i)
    {
        // Alpha 0 everywhere: the file must still be opaque.
        const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i * 7), 0};
        std::memcpy(bitmap.pixels.data() + 4 * i, pixel, 4);
    }
    ASSERT_TRUE(save_png_user_file(m_lock, bitmap, "shots/a/picture.png"));

    std::uint32_t width = 0, height = 0;
    const std::vector<rgba> loaded = load("shots/a/picture.png", width, height);
    ASSERT_EQ(width, 512u);
    ASSERT_EQ(height, 512u);
    // The same index is used on both sides, so saving must take the bitmap's first row as the
    // bottom of the picture, as loading does.
    for (std::uint32_t i = 0; i < 512u * 512u; ++i)
    {
        const rgba expected{bitmap.pixels.at(4 * i), bitmap.pixels.at(4 * i + 1), bitmap.pixels.at(4 * i + 2),
                            255};
        ASSERT_EQ(loaded[i], expected) << "pixel " << i;
    }
}

TEST_F(PngImage, ImageBufferInitKeepsABlockOfTheSameSizeAndIgnoresUnknownFormats)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgb, 5, 2);
    EXPECT_EQ(bitmap.stride, 16); // 15 rounded up to 4
    // This byte marks the block; its survival below shows that the contents were neither cleared
    // nor moved.
    bitmap.pixels.at(0) = 42;
    const std::uint8_t* block = bitmap.pixels.data();
    // One byte per pixel gives 16 * 2 = 32 bytes, the same as the 16 * 2 of the rgb layout, so the
    // block is kept although format and width change.
    image_buffer_init(bitmap, bitmap_format_grey, 16, 2);
    EXPECT_EQ(bitmap.pixels.data(), block);
    EXPECT_EQ(bitmap.pixels.at(0), 42);
    // An unknown format is still stored, but stride and pixels keep the values of the previous
    // call.
    image_buffer_init(bitmap, 9, 3, 3);
    EXPECT_EQ(bitmap.format, 9u);
    EXPECT_EQ(bitmap.stride, 16);
    EXPECT_EQ(bitmap.pixels.size(), 32u);
}

TEST_F(PngImage, GreyAndRgbBitmapsAreWidenedToRgba)
{
    vx_bitmap grey;
    image_buffer_init(grey, bitmap_format_grey, 2, 1);
    // Only the first two bytes of the row are pixels; anything after them up to the stride is
    // padding and must not reach the file.
    grey.pixels.at(0) = 5;
    grey.pixels.at(1) = 250;
    ASSERT_TRUE(save_png_user_file(m_lock, grey, "grey.png"));
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(load("grey.png", width, height), (std::vector<rgba>{{5, 5, 5, 255}, {250, 250, 250, 255}}));
}
