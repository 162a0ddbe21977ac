/*
 * Checks compressed user files end to end: each test works in a temporary user folder and compares
 * what the read and write functions return and leave on disk. The expected layout is a 16-byte MD5
 * of the stream, a four-byte little-endian size of the plain text, then the zlib stream at offset
 * 20. The helpers build and take apart that layout on their own, so a mistake shared by the reader
 * and the writer would still show.
 */
#include "engine/core/bin_file.h"

#include "engine/core/md5.h"
#include "engine/core/text_util.h"
#include "temp_user_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{

vx_string text_of(const std::string& s)
{
    vx_string t;
    string_assign_bytes(t, s.data(), static_cast<std::uint32_t>(s.size()));
    return t;
}

// Lowest byte first: 09 02 00 00 gives 0x209, or 521. The string must have four bytes from `at`
// on. Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
// higher bits.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

std::string md5_raw(const std::string& data)
{
    std::uint8_t d[16];
    md5_digest(data.data(), static_cast<std::uint32_t>(data.size()), d);
    return {reinterpret_cast<const char*>(d), 16};
}

// n goes in as the room for output and comes back as the inflated length. A stream that inflates
// to more than size bytes gives Z_BUF_ERROR; a shorter one leaves a shorter string for the caller
// to compare.
std::string inflate_all(const std::string& stream, std::size_t size)
{
    std::string out(size + 1, '\0');
    uLongf n = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    out.resize(n);
    return out;
}

std::string zlib_of(const std::string& text)
{
    uLongf n = compressBound(text.size());
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    out.resize(n);
    return out;
}

// A file in the compressed layout with a correct digest over `stream`.
std::string bin_file_of(const std::string& stream, std::uint32_t size)
{
    std::string file = md5_raw(stream);
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>(size >> (8 * i));
    return file + stream;
}

using CompressedFile = temp_user_folder;

const vx_string vehicle_name("working_server/vehicles/17.xml");

TEST_F(CompressedFile, LayoutIsDigestSizeAndZlibStream)
{
    const std::string text = "<vehicle>\n" + std::string(500, 'b') + "\n</vehicle>";
    put(user("working_server/vehicles/17.xml"), "stale plain file");
    ASSERT_TRUE(write_user_file_compressed(file_lock(), vehicle_name, text_of(text)));

    const std::string file = contents(user("working_server/vehicles/17.xml.bin"));
    ASSERT_GT(file.size(), 20u);
    const std::string stream = file.substr(20);
    EXPECT_EQ(file.substr(0, 16), md5_raw(stream));
    EXPECT_EQ(le32(file, 16), text.size());
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78) << "zlib header";
    EXPECT_EQ(inflate_all(stream, text.size()), text);
    EXPECT_EQ(stream, zlib_of(text)) << "the default level";
    EXPECT_FALSE(exists(user("working_server/vehicles/17.xml"))) << "the plain file is removed";
}

TEST_F(CompressedFile, RoundTrips)
{
    // The product wraps at 32 bits and its top byte is kept: 0, then 0x9E, then 0x3C. The 300000
    // bytes are the same in every run.
    std::string varied;
    for (int i = 0; i < 300000; ++i)
        varied += static_cast<char>((i * 2654435761u) >> 24);
    const std::string texts[] = {"", "a", std::string("zero\0bytes\0", 11), varied};
    for (const auto& t : texts)
    {
        ASSERT_TRUE(write_user_file_compressed(file_lock(), vehicle_name, text_of(t)));
        vx_string back("previous");
        ASSERT_TRUE(read_user_file_compressed(file_lock(), vehicle_name, back)) << t.size();
        EXPECT_EQ(back.view(), t);
    }
    // An empty text still gets a full header and a zlib stream; a bare 20-byte header counts as
    // damage in the next test.
    ASSERT_TRUE(write_user_file_compressed(file_lock(), vehicle_name, vx_string()));
    const std::string empty_file = contents(user("working_server/vehicles/17.xml.bin"));
    EXPECT_EQ(le32(empty_file, 16), 0u);
    EXPECT_EQ(empty_file.substr(20), zlib_of(""));
}

TEST_F(CompressedFile, DamagedFilesFailWithoutTouchingTheText)
{
    const std::string text = "<vehicle data_version=\"3\">" + std::string(2000, 'x') + "</vehicle>";
    ASSERT_TRUE(write_user_file_compressed(file_lock(), vehicle_name, text_of(text)));
    const std::string good = contents(user("working_server/vehicles/17.xml.bin"));
    const std::string stream = good.substr(20);

    struct case_t
    {
        const char* what;
        std::function<std::string()> damage;
    };
    // The three flipped bytes break the digest. The cases built with bin_file_of carry a matching
    // digest, so they get past that check and must fail on the size or on the stream itself.
    const std::vector<case_t> cases = {
        {"flipped digest byte",
         [&]
         {
             auto f = good;
             f[3] ^= 0x01;
             return f;
         }},
        {"flipped stream byte",
         [&]
         {
             auto f = good;
             // The middle of the file lies in the stream as long as the file has at least 40
             // bytes.
             f[f.size() / 2] ^= 0x10;
             return f;
         }},
        {"flipped trailer byte",
         [&]
         {
             auto f = good;
             f.back() ^= 0x80;
             return f;
         }},
        {"size one too large", [&] { return bin_file_of(stream, text.size() + 1); }},
        {"size one too small", [&] { return bin_file_of(stream, text.size() - 1); }},
        {"size above the limit", [&] { return bin_file_of(stream, bin_file_max_size + 1); }},
        {"size of all bits", [&] { return bin_file_of(stream, 0xFFFFFFFFu); }},
        {"stream cut short, digest matching",
         [&] { return bin_file_of(stream.substr(0, stream.size() / 2), text.size()); }},
        {"not a zlib stream, digest matching", [&] { return bin_file_of(std::string(40, 'j'), 40); }},
        {"bytes behind the stream, digest matching",
         [&] { return bin_file_of(stream + "tail", text.size()); }},
        {"header only", [&] { return good.substr(0, 20); }},
        {"shorter than the header", [&] { return good.substr(0, 19); }},
    };
    // A plain file must not be consulted when the compressed one is damaged.
    put(user("working_server/vehicles/17.xml"), "stale plain file");
    for (const auto& c : cases)
    {
        put(user("working_server/vehicles/17.xml.bin"), c.damage());
        // A failed read must leave this text alone, so a reader that clears or partly fills its
        // output before its checks is caught.
        vx_string out("unchanged");
        EXPECT_FALSE(read_user_file_compressed(file_lock(), vehicle_name, out)) << c.what;
        EXPECT_EQ(out.view(), "unchanged") << c.what;
    }
}

// Walks through the fallback in order. With no file, or an empty plain one, the read fails and
// clears the text. A plain file with content is read when the compressed one is absent or empty. A
// compressed entry that cannot be read fails and leaves the text as it was.
TEST_F(CompressedFile, PlainFileIsUsedOnlyWithoutACompressedFile)
{
    vx_string out("unchanged");
    EXPECT_FALSE(read_user_file_compressed(file_lock(), vehicle_name, out));
    EXPECT_TRUE(out.is_empty()) << "neither file: the empty text";

    put(user("working_server/vehicles/17.xml"), "");
    out = "unchanged";
    EXPECT_FALSE(read_user_file_compressed(file_lock(), vehicle_name, out));
    EXPECT_TRUE(out.is_empty());

    put(user("working_server/vehicles/17.xml"), "<plain/>");
    EXPECT_TRUE(read_user_file_compressed(file_lock(), vehicle_name, out));
    EXPECT_EQ(out.view(), "<plain/>");

    put(user("working_server/vehicles/17.xml.bin"), "");
    EXPECT_TRUE(read_user_file_compressed(file_lock(), vehicle_name, out)) << "an empty compressed file";
    EXPECT_EQ(out.view(), "<plain/>");

    // Present but unreadable: not a reason to fall back to the plain file.
    std::filesystem::remove(user("working_server/vehicles/17.xml.bin"));
    // A directory under that name exists but cannot be read as a file, whatever rights the test
    // runs with.
    std::filesystem::create_directory(user("working_server/vehicles/17.xml.bin"));
    out = "unchanged";
    EXPECT_FALSE(read_user_file_compressed(file_lock(), vehicle_name, out));
    EXPECT_EQ(out.view(), "unchanged");
}

TEST_F(CompressedFile, FailedWriteKeepsBothOldFiles)
{
    ASSERT_TRUE(write_user_file_compressed(file_lock(), vehicle_name, text_of("version one")));
    put(user("working_server/vehicles/17.xml"), "plain");
    // The write below is checked with EXPECT, which carries on to the reset; ASSERT would return
    // from the test with the fault still set.
    platform::set_write_fault_for_tests(platform::e_write_fault::before_rename);
    EXPECT_FALSE(write_user_file_compressed(file_lock(), vehicle_name, text_of("version two")));
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_EQ(contents(user("working_server/vehicles/17.xml")), "plain");
    vx_string out;
    // The plain file says something else, so this text can only come from the old compressed file.
    EXPECT_TRUE(read_user_file_compressed(file_lock(), vehicle_name, out));
    EXPECT_EQ(out.view(), "version one");
}

// A refused name differs from a missing file: the text stays as it was instead of being cleared.
// The refused write neither removes the plain file nor leaves a .bin beside it.
TEST_F(CompressedFile, NamesThatLeaveTheUserFolderAreRefused)
{
    put(m_root + "/outside.xml", "outside");
    vx_string out("unchanged");
    EXPECT_FALSE(read_user_file_compressed(file_lock(), vx_string("../outside.xml"), out));
    EXPECT_EQ(out.view(), "unchanged");
    EXPECT_FALSE(write_user_file_compressed(file_lock(), vx_string("../outside.xml"), vx_string("x")));
    EXPECT_EQ(contents(m_root + "/outside.xml"), "outside");
    EXPECT_FALSE(exists(m_root + "/outside.xml.bin"));
}

} // namespace
