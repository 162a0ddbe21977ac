/*
 * Computes MD5 digests, either in steps on a state the caller keeps or in one call on a shared
 * state behind a lock. md5_update gathers input into 64-byte blocks and passes each full one to
 * md5_transform, which mixes it into the four chaining words. md5_final pads a copy of the
 * leftover bytes, and md5_hex turns its result into text.
 */
#include "engine/core/md5.h"

#include <cstring>
#include <mutex>

namespace
{

constexpr std::uint32_t k_table[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int k_shift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

std::uint32_t rotate_left(std::uint32_t x, int n)
{
    // n must be 1 to 31, as the k_shift entries are: n = 0 would shift right by 32, which is
    // undefined.
    return (x << n) | (x >> (32 - n));
}

void put_le32(std::uint8_t* out, std::uint32_t v)
{
    // Written byte by byte, low byte first, so the result does not depend on the machine's byte
    // order: 0x12345678 gives 78 56 34 12.
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::mutex& digest_mutex()
{
    static std::mutex m;
    return m;
}

md5_state g_state;

} // namespace

void md5_transform(md5_state& state, const std::uint8_t block[64])
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[i * 4]) | static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 |
               static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    std::uint32_t a = state.a, b = state.b, c = state.c, d = state.d;
    for (int i = 0; i < 64; ++i)
    {
        std::uint32_t f;
        // Index of the message word for this step; each round of 16 steps uses every word once, in
        // its own order. Step 16 takes (5 * 16 + 1) % 16 = 1, step 32 takes 5 and step 48 takes 0.
        int g;
        if (i < 16)
            f = (b & c) | (~b & d), g = i;
        else if (i < 32)
            f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
        else if (i < 48)
            f = b ^ c ^ d, g = (3 * i + 5) % 16;
        else
            f = c ^ (b | ~d), g = (7 * i) % 16;
        const std::uint32_t next = b + rotate_left(a + f + k_table[i] + x[g], k_shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state.a += a;
    state.b += b;
    state.c += c;
    state.d += d;
}

void md5_update(md5_state& state, const void* data, std::uint64_t size)
{
    // Returns before data is touched, so a null pointer is fine with size 0.
    if (size == 0)
        return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (state.buffered > 0)
    {
        // Tops up a partial block first. With 60 bytes waiting and 10 arriving, 4 complete the
        // block and the last 6 start the next one.
        const std::uint64_t room = 64 - state.buffered;
        const std::uint64_t take = size < room ? size : room;
        std::memcpy(state.buffer + state.buffered, p, take);
        state.buffered += take;
        p += take;
        size -= take;
        if (state.buffered < 64)
            return;
        md5_transform(state, state.buffer);
        // Counted here and not in md5_transform, so the padding blocks of md5_final do not enter
        // the message length.
        state.block_bytes += 64;
        state.buffered = 0;
    }
    while (size >= 64)
    {
        md5_transform(state, p);
        state.block_bytes += 64;
        p += 64;
        size -= 64;
    }
    if (size > 0)
    {
        std::memcpy(state.buffer, p, size);
        state.buffered = size;
    }
}

void md5_final(md5_state& state, std::uint8_t out[16])
{
    const std::uint64_t bits = (state.block_bytes + state.buffered) * 8;
    std::uint8_t tail[128] = {};
    std::memcpy(tail, state.buffer, state.buffered);
    tail[state.buffered] = 0x80;
    // The 0x80 byte and the 8-byte length need 9 bytes: 55 waiting bytes still fit in one block,
    // 56 need a second.
    const std::size_t blocks = state.buffered < 56 ? 1 : 2;
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));

    // Saved because the padding blocks run through the live state. Putting the words back lets a
    // second md5_final or md5_hex give the same digest.
    const std::uint32_t a = state.a, b = state.b, c = state.c, d = state.d;
    for (std::size_t i = 0; i < blocks; ++i)
        md5_transform(state, tail + i * 64);
    put_le32(out, state.a);
    put_le32(out + 4, state.b);
    put_le32(out + 8, state.c);
    put_le32(out + 12, state.d);
    state.a = a;
    state.b = b;
    state.c = c;
    state.d = d;
}

std::string md5_hex(md5_state& state)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::uint8_t digest[16];
    md5_final(state, digest);
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        text[i * 2] = digits[digest[i] >> 4];
        text[i * 2 + 1] = digits[digest[i] & 0x0F];
    }
    return text;
}

void md5_digest(const void* data, std::uint32_t size, std::uint8_t out[16])
{
    // Held to the end because all threads share g_state; the reset below clears what the previous
    // call left.
    std::lock_guard lock(digest_mutex());
    g_state = md5_state{};
    md5_update(g_state, data, size);
    md5_final(g_state, out);
}
