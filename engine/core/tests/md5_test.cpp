/*
 * Checks the MD5 code against known digests, both in one call and through a state fed piece by
 * piece. Helpers turn a digest into lowercase hex and build repeatable input, and one shared table
 * of cases serves the plain and the threaded test. Input lengths cluster around the 64-byte block,
 * where padding and buffering change course.
 */
#include "engine/core/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::string hex_of(const std::uint8_t digest[16])
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i)
    {
        // The high half of the byte comes first, so 0xD4 is written as "d4".
        s += digits[digest[i] >> 4];
        s += digits[digest[i] & 15];
    }
    return s;
}

std::string digest_hex(const std::string& data)
{
    std::uint8_t out[16];
    md5_digest(data.data(), static_cast<std::uint32_t>(data.size()), out);
    return hex_of(out);
}

// Bytes (i * 7 + 3) mod 256, so that every block differs from the next.
std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

struct vector_case
{
    std::string input;
    const char* digest;
};

std::vector<vector_case> rfc_and_boundary_cases()
{
    // Padding adds one marker byte and an 8-byte length. 55 + 9 = 64 just fills one block, while
    // 56 bytes already spill into a second.
    return {
        // The test suite of RFC 1321.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding boundaries: one block, a second padding block, exact blocks.
        {pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b"},
        {pattern(56), "46c9907fc908ee68b1e7b8e71286a518"},
        {pattern(63), "a62f6d59e837867693f042f5b8f5a236"},
        {pattern(64), "7160b8fb5e9e4023d549c3971fbaeead"},
        {pattern(65), "70bd662e7aefbda85a0f7244167b7897"},
        {pattern(1000), "10046f077f2082ac19676b8079f1cb1a"},
    };
}

TEST(Md5, KnownDigests)
{
    for (const auto& c : rfc_and_boundary_cases())
        EXPECT_EQ(digest_hex(c.input), c.digest) << "input of " << c.input.size() << " bytes";
}

TEST(Md5, FeedingInPiecesGivesTheSameDigest)
{
    const std::string data = pattern(1000);
    // The sizes sit below, at and above one block, so pieces end at changing places inside it. The
    // last piece may be short: with 64 it holds 1000 - 960 = 40 bytes.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u})
    {
        md5_state state;
        for (std::size_t at = 0; at < data.size(); at += piece)
            md5_update(state, data.data() + at, std::min(piece, data.size() - at));
        EXPECT_EQ(md5_hex(state), "10046f077f2082ac19676b8079f1cb1a") << "pieces of " << piece;
    }
}

TEST(Md5, FinalKeepsTheChainingWords)
{
    md5_state state;
    md5_update(state, "abc", 3);
    EXPECT_EQ(md5_hex(state), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5_hex(state), "900150983cd24fb0d6963f7d28e17f72");
    // This is MD5's starting value for the first word. Three bytes don't fill a block, so it must
    // still be there, which shows that finishing twice left the state alone.
    EXPECT_EQ(state.a, 0x67452301u);
}

TEST(Md5, ConcurrentDigestsAreEachCorrect)
{
    const auto cases = rfc_and_boundary_cases();
    std::vector<std::thread> threads;
    // Each thread writes only its own counter, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    // Thread t starts at case t, so the threads tend to hash different inputs at
                    // the same moment, and any working memory shared between calls could mix them
                    // up.
                    const auto& c = cases[(round + t) % cases.size()];
                    if (digest_hex(c.input) != c.digest)
                        ++failures[t];
                }
            });
    // The counters may be read only after every thread has ended.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
