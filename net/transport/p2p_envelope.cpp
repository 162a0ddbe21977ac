/*
 * Packs and unpacks the fixed header in front of a transport datagram, keeping no state between
 * calls. Parsing checks the size and the leading bytes before it sets any field; writing a whole
 * envelope checks both lengths before it touches the output. Both directions share little-endian
 * helpers, so the layout is the same on any host.
 */
#include "net/transport/p2p_envelope.h"

#include <bit>
#include <cstring>

namespace
{

// Shifts byte i up by 8 * i, so the bytes 34 12 (hex) give 0x1234 at any alignment.
template <typename T>
T read_le(const std::uint8_t* p)
{
    T value{};
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
        value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    }
    return value;
}

template <typename T>
void write_le(std::uint8_t* p, T value)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        // One store where the layout is already the wire's.
        std::memcpy(p, &value, sizeof(T));
    }
    else
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
        {
            p[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
}

} // namespace

bool p2p_envelope_parse(std::span<const std::uint8_t> datagram, p2p_envelope& out)
{
    if (datagram.size() < p2p_envelope_header_size + transport_token_size ||
        datagram.size() > p2p_envelope_max_size)
    {
        return false;
    }
    if (datagram[0] != 'M' || datagram[1] != 'V' || datagram[2] != p2p_envelope_version || datagram[3] != 0)
    {
        return false;
    }
    out.channel = read_le<std::uint32_t>(datagram.data() + 4);
    out.sender = read_le<std::uint64_t>(datagram.data() + 8);
    // A view into the datagram, not a copy: it lasts only as long as the caller's buffer.
    out.payload = datagram.subspan(p2p_envelope_header_size);
    return true;
}

// Checks no size: `out` must hold at least 16 bytes.
void p2p_envelope_write_header(std::span<std::uint8_t> out, std::uint32_t channel, std::uint64_t sender)
{
    out[0] = 'M';
    out[1] = 'V';
    out[2] = p2p_envelope_version;
    out[3] = 0;
    write_le(out.data() + 4, channel);
    write_le(out.data() + 8, sender);
}

std::uint32_t p2p_envelope_write(std::span<std::uint8_t> out, std::uint32_t channel, std::uint64_t sender,
                                 std::span<const std::uint8_t> payload)
{
    if (payload.size() > transport_datagram_size || out.size() < p2p_envelope_header_size + payload.size())
    {
        return 0;
    }
    p2p_envelope_write_header(out, channel, sender);
    // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!payload.empty())
    {
        std::memcpy(out.data() + p2p_envelope_header_size, payload.data(), payload.size());
    }
    return static_cast<std::uint32_t>(p2p_envelope_header_size + payload.size());
}
