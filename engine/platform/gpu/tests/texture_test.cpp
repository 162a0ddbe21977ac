/*
 * Builds texture files byte by byte and follows them through two stages: parsing into an image,
 * and upload to GL through the resource manager. The parse and read functions return true when a
 * file is rejected, so the expectations read the other way round from what one might assume. The
 * upload tests write the bytes to a temporary file, have the manager load it and compare the GL
 * calls captured by a recorder. Pixels handed over directly, without a file, take the same path
 * from load_pending on.
 */
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_texture.h"

#include "gl_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// Appends the bytes of the value as they lie in memory, so the file gets the byte order of the
// machine. The type of the argument sets the field's width in the file, and T must be trivially
// copyable.
template <typename T>
void put(bytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// The defaults describe a file that parses: 4 by 4 pixels of 4 bytes need 64 bytes, the length of
// the one block. Tests change a field or two, so that a rejection has a known cause.
struct txtr_fields
{
    std::uint32_t version = 3;
    std::int32_t format = texture_format_rgba8;
    std::uint8_t srgb = 0;
    std::uint16_t width = 4;
    std::uint16_t height = 4;
    // Byte length of each block.
    std::vector<std::uint32_t> blocks = {64};
};

// The fields are written one by one without padding: 4 bytes of magic, 4 of version, 4 of format,
// 1 of srgb and 2 each for width, height and block count, 19 in total. Then comes each block, with
// its length in front.
bytes make_txtr(const txtr_fields& s)
{
    bytes out = {'T', 'X', 'T', 'R'};
    put(out, s.version);
    put(out, s.format);
    put(out, s.srgb);
    put(out, s.width);
    put(out, s.height);
    put(out, static_cast<std::uint16_t>(s.blocks.size()));
    for (std::uint32_t length : s.blocks)
    {
        put(out, length);
        out.insert(out.end(), length, std::uint8_t{7});
    }
    return out;
}

// DXT5 block lengths of a square mip chain from `side` down, `levels` of them.
std::vector<std::uint32_t> dxt5_chain(std::uint32_t side, int levels)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i<levels; ++i, side = side> 1 ? side / 2 : 1)
    {
        // DXT5 stores 4 by 4 pixels in 16 bytes and a level takes at least one such unit. From
        // side 16 with 5 levels the lengths are 256, 64, 16, 16 and 16; the side stops at 1 and
        // does not reach 0.
        out.push_back(static_cast<std::uint32_t>(dxt5_level_size(side, side)));
    }
    return out;
}

// Passes on the result of the parser: true means that the file was rejected.
bool parse(const bytes& b, vx_texture_image& image)
{
    return texture_file_parse(image, {b.data(), b.size()});
}

} // namespace

TEST(TextureFile, AcceptsAndRejectsFiles)
{
    struct case_t
    {
        const char* name;
        bytes file;
        bool rejected;
    };
    // Applies one change to the valid defaults and builds the file from the result.
    const auto with = [](auto change)
    {
        txtr_fields s;
        change(s);
        return make_txtr(s);
    };
    bytes bad_magic = make_txtr({});
    bad_magic[0] = 'X';
    bytes cut_header = make_txtr({});
    // The 19-byte header is cut after 14 bytes, in the middle of the width.
    cut_header.resize(14);
    bytes cut_block = make_txtr({});
    // The block still claims 64 bytes but 63 are left.
    cut_block.pop_back();

    // The rows 256x128 and 100x100 carry blocks of the full length, so the size itself must cause
    // the rejection: the first is not square, and the second is square but not a power of two. The
    // short rows are one byte below the need, 63 of 64 for rgba and 15 of 16 for r8.
    const std::vector<case_t> cases = {
        {"4x4 rgba", make_txtr({}), false},
        {"256x128", with([](txtr_fields& s) { s.width = 256, s.height = 128, s.blocks = {256 * 128 * 4}; }),
         true},
        {"100x100", with([](txtr_fields& s) { s.width = 100, s.height = 100, s.blocks = {100 * 100 * 4}; }),
         true},
        {"0x0", with([](txtr_fields& s) { s.width = 0, s.height = 0; }), true},
        {"format 0", with([](txtr_fields& s) { s.format = 0; }), true},
        {"format 6", with([](txtr_fields& s) { s.format = 6; }), true},
        {"format 4 needs no bytes", with([](txtr_fields& s) { s.format = 4, s.blocks = {0}; }), false},
        {"version 2", with([](txtr_fields& s) { s.version = 2; }), true},
        {"bad magic", bad_magic, true},
        {"zero blocks", with([](txtr_fields& s) { s.blocks = {}; }), true},
        {"cut header", cut_header, true},
        {"empty file", bytes{}, true},
        {"block cut by the end of the file", cut_block, true},
        {"short first block rgba", with([](txtr_fields& s) { s.blocks = {63}; }), true},
        {"short first block r8", with([](txtr_fields& s) { s.format = 1, s.blocks = {15}; }), true},
        {"r8", with([](txtr_fields& s) { s.format = 1, s.blocks = {16}; }), false},
        {"short first block float", with([](txtr_fields& s) { s.format = 5, s.blocks = {255}; }), true},
        {"float",
         with(
             [](txtr_fields& s) {
                 // Format 5 takes 16 bytes a pixel, so 4 by 4 needs 256. The second block holds a
                 // single byte and the file still passes: outside DXT5 the later blocks are not
                 // measured against the size.
                 s.format = 5, s.blocks = {256, 1};
             }),
         false},
        {"dxt5 chain",
         with([](txtr_fields& s) { s.format = 3, s.width = s.height = 16, s.blocks = dxt5_chain(16, 5); }),
         false},
        {"dxt5 short mip",
         with(
             [](txtr_fields& s)
             {
                 s.format = 3, s.width = s.height = 16, s.blocks = dxt5_chain(16, 5);
                 // The third level is 4 by 4 and needs 16 bytes, but gets 15. The first level is
                 // complete, so this row fails only if the smaller levels are measured too. The
                 // row after it shows that a chain may also end early.
                 s.blocks[2] -= 1;
             }),
         true},
        {"dxt5 first level only",
         with([](txtr_fields& s) { s.format = 3, s.width = s.height = 8, s.blocks = {64}; }), false},
    };
    for (const case_t& c : cases)
    {
        vx_texture_image image;
        EXPECT_EQ(parse(c.file, image), c.rejected) << c.name;
    }
}

TEST(TextureFile, ReadsTheHeaderFieldsAndBlocks)
{
    txtr_fields s;
    s.format = texture_format_dxt5;
    s.srgb = 1;
    s.width = s.height = 256;
    // Nine levels lead from side 256 down to 1. The first has 64 by 64 units of 16 bytes, which is
    // 65536, and the last still takes one whole unit of 16.
    s.blocks = dxt5_chain(256, 9);
    vx_texture_image image;
    ASSERT_FALSE(parse(make_txtr(s), image));
    EXPECT_EQ(image.format, texture_format_dxt5);
    EXPECT_EQ(image.srgb, 1);
    EXPECT_EQ(image.width, 256);
    ASSERT_EQ(image.blocks.size(), 9u);
    EXPECT_EQ(image.blocks.at(0)->size(), 65536u);
    EXPECT_EQ(image.blocks.at(8)->size(), 16u);

    // Any srgb byte but 1 is false.
    s = {};
    s.srgb = 2;
    // The image still holds the earlier result with srgb 1, so the 0 below shows that parsing
    // writes the field anew.
    ASSERT_FALSE(parse(make_txtr(s), image));
    EXPECT_EQ(image.srgb, 0);
}

TEST(TextureFile, HeaderReadsEachFieldOnlyWhenItsBytesAreThere)
{
    // The magic is complete, but two of the four version bytes are missing.
    const std::uint8_t six[] = {'T', 'X', 'T', 'R', 3, 0};
    texture_file_header header;
    // A marker value. If it is still 9 after reading, the two bytes that were there have not been
    // put together into a version.
    header.version = 9;
    vx_binary_stream stream{std::span<const std::uint8_t>(six)};
    header.serialise(stream);
    EXPECT_EQ(std::memcmp(header.magic, "TXTR", 4), 0);
    EXPECT_EQ(header.version, 9u);
    EXPECT_FALSE(header.is_valid());

    std::vector<std::uint8_t> written;
    // The magic was filled in by the read above, so the version is all that has to be set before
    // writing. The same serialise now produces 8 bytes, with the low byte of the version first.
    header.version = 3;
    vx_binary_stream writer(vx_binary_output{written});
    header.serialise(writer);
    EXPECT_EQ(written, (std::vector<std::uint8_t>{'T', 'X', 'T', 'R', 3, 0, 0, 0}));
}

TEST(TextureFile, ReadsFromADataFile)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("mv_txtr_" + std::to_string(getpid()))).string();
    {
        const bytes file = make_txtr({});
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    vx_fair_mutex lock;
    vx_texture_image image;
    EXPECT_FALSE(texture_file_read(image, lock, 2, vx_string(path.c_str())));
    EXPECT_EQ(image.width, 4);
    std::filesystem::remove(path);
    // The same call now returns true, because the file is gone.
    EXPECT_TRUE(texture_file_read(image, lock, 2, vx_string(path.c_str())));
}

TEST(TextureUnit, OneToTenPickTheirUnitEverythingElseUnitZero)
{
    // Slot 1 maps to unit 1, not unit 0. Unit 0 is left as the fallback for values outside 1 to
    // 10.
    EXPECT_EQ(gl_texture_unit(1), gl_const::texture0 + 1);
    EXPECT_EQ(gl_texture_unit(10), gl_const::texture0 + 10);
    for (std::int32_t slot : {0, 11, -1})
    {
        EXPECT_EQ(gl_texture_unit(slot), gl_const::texture0) << slot;
    }
}

namespace
{

// Shared set-up for the upload tests. The recorder is declared before the manager and so outlives
// it. A test may call create_from several times: the path is the same each time, but the file is
// removed before the call returns.
class TextureUpload : public ::testing::Test
{
protected:
    // A file texture with the given options, created from the bytes through a temporary file.
    vx_resource_texture* create_from(const bytes& file, std::int32_t mag, std::int32_t min, std::int32_t wrap)
    {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), file.size());
        vx_resource_texture* texture = manager.get_texture(2, vx_string(m_path.c_str()), mag, min, wrap);
        // The file has to stay in place until this call is done, since the request alone does not
        // promise that it has been read.
        manager.load_pending(lock);
        std::filesystem::remove(m_path);
        return texture;
    }

    // Gives the values set for one texture parameter, in call order. An empty result means that it
    // was never set, which a single value could not tell apart from a setting of 0.
    std::vector<std::int64_t> parameter(gl_enum name) const
    {
        std::vector<std::int64_t> values;
        for (const gl_call& call : gl_calls.only("glTexParameteri"))
        {
            if (call.args[1] == name)
            {
                values.push_back(call.args[2]);
            }
        }
        return values;
    }

    gl_recorder gl_calls;
    vx_fair_mutex lock;
    vx_resource_manager manager;
    std::string m_path =
        (std::filesystem::temp_directory_path() / ("mv_texture_" + std::to_string(getpid()))).string();
};

TEST_F(TextureUpload, Dxt5ChainUploadsEveryLevelHalvingTheSides)
{
    txtr_fields s;
    s.format = texture_format_dxt5;
    s.width = s.height = 256;
    s.blocks = dxt5_chain(256, 9);
    vx_resource_texture* texture = create_from(make_txtr(s), 1, 2, 0);
    EXPECT_EQ(texture->width(), 256);
    const auto levels = gl_calls.only("glCompressedTexImage2D");
    ASSERT_EQ(levels.size(), 9u);
    std::int64_t side = 256;
    // The side halves with the level, from 256 at level 0 to 1 at level 8. Argument 6 is the byte
    // length of the level and must match the block in the file.
    for (std::size_t i = 0; i < levels.size(); ++i, side /= 2)
    {
        EXPECT_EQ(levels[i].args[1], static_cast<std::int64_t>(i));
        EXPECT_EQ(levels[i].args[2], gl_const::compressed_rgba_s3tc_dxt5);
        EXPECT_EQ(levels[i].args[3], side);
        EXPECT_EQ(levels[i].args[4], side);
        EXPECT_EQ(levels[i].args[6], s.blocks[i]);
    }
    // A compressed chain brings its own levels.
    EXPECT_EQ(gl_calls.count("glGenerateMipmap"), 0u);
}

TEST_F(TextureUpload, FiltersWrapAndFormats)
{
    // Expected settings are lists because a parameter may be left unset: {} means no call and {0}
    // means one call with the value 0.
    struct case_t
    {
        std::int32_t format;
        std::uint8_t srgb;
        std::int32_t mag, min, wrap;
        std::vector<std::int64_t> mag_param, min_param, max_level, wrap_param;
        std::int64_t internal_format;
        std::size_t mipmaps;
    };
    // A min value of 2 asks for mipmaps: they are generated and the maximum level is left alone.
    // The other min values set the maximum level to 0, which makes the texture complete with one
    // level. The unknown filter value 7 sets no filter, and wrap 5 falls back to repeat just as 0
    // does.
    const std::vector<case_t> cases = {
        {2,
         0,
         1,
         2,
         0,
         {gl_const::linear},
         {gl_const::linear_mipmap_linear},
         {},
         {gl_const::repeat},
         gl_const::rgba,
         1},
        {2,
         1,
         1,
         2,
         1,
         {gl_const::linear},
         {gl_const::linear_mipmap_linear},
         {},
         {gl_const::clamp_to_edge},
         gl_const::srgb8_alpha8,
         1},
        {1, 0, 0, 1, 5, {gl_const::nearest}, {gl_const::linear}, {0}, {gl_const::repeat}, gl_const::red, 0},
        {5,
         0,
         2,
         0,
         0,
         {gl_const::nearest},
         {gl_const::nearest},
         {0},
         {gl_const::repeat},
         gl_const::rgba16f,
         0},
        {2, 0, 7, 7, 0, {}, {}, {0}, {gl_const::repeat}, gl_const::rgba, 0},
    };
    for (const case_t& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mag " << c.mag << " min " << c.min);
        gl_calls.calls.clear();
        txtr_fields s;
        s.format = c.format;
        s.srgb = c.srgb;
        // The exact length for 4 by 4 pixels: 16 bytes for format 1, 64 for format 2 and 256 for
        // format 5.
        s.blocks = {4 * 4 * texture_format_pixel_size(c.format)};
        vx_resource_texture* texture = create_from(make_txtr(s), c.mag, c.min, c.wrap);
        EXPECT_NE(texture->name(), 0u);
        EXPECT_EQ(parameter(gl_const::texture_mag_filter), c.mag_param);
        EXPECT_EQ(parameter(gl_const::texture_min_filter), c.min_param);
        EXPECT_EQ(parameter(gl_const::texture_max_level), c.max_level);
        EXPECT_EQ(parameter(gl_const::texture_wrap_t), c.wrap_param);
        const auto images = gl_calls.only("glTexImage2D");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].args[2], c.internal_format);
        // The recorder stores 1 for a pixel pointer that is not null.
        EXPECT_EQ(images[0].args[8], 1) << "pixels given";
        EXPECT_EQ(gl_calls.count("glGenerateMipmap"), c.mipmaps);
        EXPECT_EQ(gl_calls.calls.back().name, "glBindTexture");
    }
}

TEST_F(TextureUpload, MissingFileLeavesNoGlTexture)
{
    vx_resource_texture* texture = manager.get_texture(2, vx_string("/nonexistent/x.txtr"), 1, 2, 0);
    // The failed load must not generate a GL name. The texture keeps name 0 and width 1, and it
    // stays in the live store, so the pointer handed out is still known to the manager.
    manager.load_pending(lock);
    EXPECT_EQ(texture->name(), 0u);
    EXPECT_EQ(texture->width(), 1);
    EXPECT_EQ(gl_calls.count("glGenTextures"), 0u);
    EXPECT_TRUE(manager.store(e_resource_store::textures).live.contains(texture));
}

TEST_F(TextureUpload, PixelsAreCopiedNeverSrgbAndDroppedAfterUpload)
{
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 3);
    vx_resource_texture* texture = manager.get_texture(1, vx_string(""), 1, 1, 1);
    texture->set_pixels(texture_format_rgba8, 8, 8, pixels);
    ASSERT_NE(texture->pending_image(), nullptr);
    // 8 by 8 pixels of 4 bytes make 256. The image is held until load_pending has uploaded it and
    // is null afterwards.
    EXPECT_EQ(texture->pending_image()->blocks.at(0)->size(), 256u);
    EXPECT_EQ(texture->pending_image()->srgb, 0);
    manager.load_pending(lock);
    EXPECT_EQ(texture->pending_image(), nullptr);
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(gl_calls.only("glTexImage2D")[0].args[2], gl_const::rgba);

    // Too few bytes: no block is kept, and GL gets no pixel pointer.
    vx_resource_texture* short_one = manager.get_texture(1, vx_string(""), 1, 1, 1);
    // 8 by 8 pixels of one byte need 64, and the span gives 63.
    short_one->set_pixels(texture_format_r8, 8, 8, std::span<const std::uint8_t>(pixels.data(), 63));
    EXPECT_TRUE(short_one->pending_image()->blocks.empty());
    gl_calls.calls.clear();
    manager.load_pending(lock);
    // The image call is still made, so GL reserves the storage without being given contents.
    EXPECT_EQ(gl_calls.only("glTexImage2D")[0].args[8], 0);

    // Compressed pixels keep no bytes.
    vx_resource_texture* compressed = manager.get_texture(1, vx_string(""), 1, 1, 1);
    // The 256 bytes are more than the 64 that DXT5 needs at this size, so it is the format and not
    // the length that leaves the image without a block.
    compressed->set_pixels(texture_format_dxt5, 8, 8, pixels);
    EXPECT_TRUE(compressed->pending_image()->blocks.empty());
}

TEST_F(TextureUpload, FormatFourMakesATextureWithoutAnImage)
{
    txtr_fields s;
    s.format = texture_format_unused;
    // This format needs no bytes, so a block of length 0 passes the parser. A GL name is
    // generated, but neither kind of image call may follow.
    s.blocks = {0};
    vx_resource_texture* texture = create_from(make_txtr(s), 1, 2, 0);
    EXPECT_NE(texture->name(), 0u);
    EXPECT_EQ(gl_calls.count("glTexImage2D"), 0u);
    EXPECT_EQ(gl_calls.count("glCompressedTexImage2D"), 0u);
}

} // namespace
