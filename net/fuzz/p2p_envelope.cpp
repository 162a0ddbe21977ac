// Fuzz target: the envelope of the stand-in's datagrams. A datagram that parses has the header's
// magic, version and reserved byte, a length between a header with a token and the largest, and a
// payload that is exactly the rest of the input; writing the parsed envelope gives the input back.
// A datagram that is refused breaks one of those rules.

#include "net/transport/p2p_envelope.h"

#include "cmake/fuzz_require.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> datagram(data, size);
    p2p_envelope envelope;
    const bool sound_header = size >= p2p_envelope_header_size && data[0] == 'M' && data[1] == 'V' &&
                              data[2] == p2p_envelope_version && data[3] == 0;
    const bool sound_size = size >= p2p_envelope_header_size + 8 && size <= p2p_envelope_max_size;
    if (!p2p_envelope_parse(datagram, envelope))
    {
        fuzz_require(!sound_header || !sound_size);
        return 0;
    }
    fuzz_require(sound_header && sound_size);
    fuzz_require(envelope.payload.data() == data + p2p_envelope_header_size);
    fuzz_require(envelope.payload.size() == size - p2p_envelope_header_size);
    std::uint32_t channel = 0;
    std::uint64_t sender = 0;
    std::memcpy(&channel, data + 4, 4);
    std::memcpy(&sender, data + 8, 8);
    fuzz_require(envelope.channel == channel && envelope.sender == sender);

    std::array<std::uint8_t, p2p_envelope_max_size> out{};
    const std::uint32_t length = p2p_envelope_write(out, envelope.channel, envelope.sender, envelope.payload);
    fuzz_require(length == size && std::memcmp(out.data(), data, size) == 0);
    return 0;
}
