#pragma once
// MD5 message digest (RFC 1321): the integrity check of compressed files, not a security measure.

#include <cstdint>
#include <string>

struct md5_state
{
    // Bytes already compressed into the chaining words, in whole 64-byte blocks.
    std::uint64_t block_bytes = 0;
    // Bytes waiting in the block buffer (0 to 63).
    std::uint64_t buffered = 0;
    std::uint8_t buffer[64] = {};
    std::uint32_t a = 0x67452301u;
    std::uint32_t b = 0xEFCDAB89u;
    std::uint32_t c = 0x98BADCFEu;
    std::uint32_t d = 0x10325476u;
};

// Resets the process-wide state, feeds the bytes and writes the 16-byte digest, all under a process-wide
// lock; safe from any thread.
void md5_digest(const void* data, std::uint32_t size, std::uint8_t out[16]);

// Feeds bytes into a state.
void md5_update(md5_state& state, const void* data, std::uint64_t size);
// The compression function on one 64-byte block.
void md5_transform(md5_state& state, const std::uint8_t block[64]);
// Pads and writes the digest; the chaining words keep their values from before the call, so the state
// is reset before it is fed again.
void md5_final(md5_state& state, std::uint8_t out[16]);
// The digest of the state's bytes as 32 lower-case hexadecimal characters.
std::string md5_hex(md5_state& state);
