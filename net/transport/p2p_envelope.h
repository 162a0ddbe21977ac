#pragma once
// p2p_envelope: the header that carries one transport datagram in one UDP datagram
// (little-endian):
//   bytes 0-1 magic "MV", byte 2 version 1, byte 3 reserved 0, bytes 4-7 u32 P2P channel,
//   bytes 8-15 u64 sender id, then the transport datagram (u64 token + packets), at most
//   1200 bytes.

#include "net/transport/transport_packet.h"

#include <cstdint>
#include <span>

inline constexpr std::uint32_t p2p_envelope_header_size = 16;
inline constexpr std::uint32_t p2p_envelope_max_size = p2p_envelope_header_size + transport_datagram_size;
inline constexpr std::uint8_t p2p_envelope_version = 1;

struct p2p_envelope
{
    std::uint32_t channel = 0;
    std::uint64_t sender = 0;
    std::span<const std::uint8_t> payload;
};

// Reads an envelope; false (drop it) when it is shorter than a header and a token, longer
// than the largest, or has another magic, version or a reserved byte that is not 0.
[[nodiscard]] bool p2p_envelope_parse(std::span<const std::uint8_t> datagram, p2p_envelope& out);

// Writes the header alone into the first p2p_envelope_header_size bytes of `out` (the payload
// follows it there).
void p2p_envelope_write_header(std::span<std::uint8_t> out, std::uint32_t channel, std::uint64_t sender);
// Writes header and payload into `out` (at least p2p_envelope_max_size bytes); gives the
// length, or 0 when the payload is too long.
[[nodiscard]] std::uint32_t p2p_envelope_write(std::span<std::uint8_t> out, std::uint32_t channel,
                                               std::uint64_t sender, std::span<const std::uint8_t> payload);
