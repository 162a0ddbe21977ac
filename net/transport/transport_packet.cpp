/*
 * Turns packet records into wire bytes and back, through a stream or straight in a byte span; both
 * ways share one layout and must change together. A write checks length and room before it touches
 * its output, so a refused packet leaves nothing half written. A read takes the header, then the
 * payload, nothing more or the whole rest of the input, and that decides where the datagram loops
 * go on.
 */
#include "net/transport/transport_packet.h"

#include <cstring>

namespace
{

// Copies n payload bytes through the stream, eight at a time while they last.
template <typename Byte>
void transfer_bytes(vx_binary_stream& stream, Byte* bytes, std::uint32_t n)
{
    // A payload of 20 bytes goes as two 8-byte words and four single bytes. With a const Byte the
    // copy back is compiled out, so the writing side stores nothing into the payload.
    std::uint32_t done = 0;
    for (; done + 8 <= n; done += 8)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + done, 8);
        stream.serialise_value(word);
        if constexpr (!std::is_const_v<Byte>)
        {
            std::memcpy(bytes + done, &word, 8);
        }
    }
    for (; done < n; ++done)
    {
        std::uint8_t byte = bytes[done];
        stream.serialise_value(byte);
        if constexpr (!std::is_const_v<Byte>)
        {
            bytes[done] = byte;
        }
    }
}

// Reads and drops whatever is left of the input.
void skip_rest(vx_binary_stream& stream)
{
    while (stream.bytes_left() >= 8)
    {
        std::uint64_t word = 0;
        stream.serialise_value(word);
    }
    while (stream.bytes_left() > 0)
    {
        std::uint8_t byte = 0;
        stream.serialise_value(byte);
    }
}

// Goes through memcpy because a payload offset need not be aligned for T. There is no bounds
// check: callers compare the payload size first.
template <typename T>
T read_at(const transport_payload& payload, std::uint32_t offset)
{
    T value{};
    std::memcpy(&value, payload.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void write_at(transport_payload& payload, std::uint32_t offset, T value)
{
    std::memcpy(payload.data() + offset, &value, sizeof(T));
}

} // namespace

// The list matches transport_packet_view::awaits_ack; a kind added to one belongs in the other, or
// a packet and its view would disagree.
bool transport_packet::awaits_ack() const
{
    return is(e_transport_packet_kind::ping) || is(e_transport_packet_kind::disconnect) ||
           is(e_transport_packet_kind::data_fragment);
}

// The cast wraps from 65522 payload bytes on (65522 + 14 = 65536 gives 0), so both write methods
// check the sum before they call this.
std::uint16_t transport_packet::wire_length() const
{
    return static_cast<std::uint16_t>(payload.size() + transport_header_size);
}

bool transport_packet::write(vx_binary_stream& stream) const
{
    // A payload whose length does not fit the 16-bit field cannot be framed.
    if (payload.size() + transport_header_size > 0xFFFF)
    {
        return false;
    }
    std::uint16_t length = wire_length();
    // A full fragment is 270 bytes long and needs 526 bytes of room. In a 1200-byte datagram,
    // fragments start at 8, 278 and 548; at 818 only 382 bytes are left and a fourth is refused.
    if (stream.bytes_left() < std::uint32_t{length} + transport_write_spare)
    {
        return false;
    }
    std::uint8_t k = kind;
    std::uint8_t c = channel;
    std::uint16_t i = id;
    std::uint32_t index = fragment_index;
    std::uint32_t count = fragment_count;
    stream.serialise_value(length);
    stream.serialise_value(k);
    stream.serialise_value(c);
    stream.serialise_value(i);
    stream.serialise_value(index);
    stream.serialise_value(count);
    transfer_bytes(stream, payload.data(), payload.size());
    return true;
}

bool transport_packet::write(std::span<std::uint8_t> out, std::uint32_t& position) const
{
    // The position is checked here because the subtraction below is unsigned and would wrap to a
    // huge room.
    if (payload.size() + transport_header_size > 0xFFFF || position > out.size())
    {
        return false;
    }
    const std::uint16_t length = wire_length();
    if (out.size() - position < std::size_t{length} + transport_write_spare)
    {
        return false;
    }
    std::uint8_t* at = out.data() + position;
    // Host byte order goes out as it is, which is the wire form on a little-endian machine. The
    // offsets are the ones transport_read_packet_view reads.
    std::memcpy(at, &length, 2);
    at[2] = kind;
    at[3] = channel;
    std::memcpy(at + 4, &id, 2);
    std::memcpy(at + 6, &fragment_index, 4);
    std::memcpy(at + 10, &fragment_count, 4);
    if (payload.size() != 0)
    {
        std::memcpy(at + transport_header_size, payload.data(), payload.size());
    }
    position += length;
    return true;
}

bool transport_packet::read(vx_binary_stream& stream)
{
    *this = transport_packet{};
    if (stream.bytes_left() < transport_header_size)
    {
        skip_rest(stream);
        return false;
    }
    std::uint16_t length = 0;
    stream.serialise_value(length);
    stream.serialise_value(kind);
    stream.serialise_value(channel);
    stream.serialise_value(id);
    stream.serialise_value(fragment_index);
    stream.serialise_value(fragment_count);
    // Lengths below 14 count as no payload too, so a packet with length 3 reads as a bare header.
    if (length <= transport_header_size)
    {
        return true;
    }
    // The 14 header bytes are consumed by now, so even a run of bad lengths moves the reader
    // forward and the datagram loop ends.
    if (length > transport_max_packet_size)
    {
        return false;
    }
    const std::uint32_t size = length - transport_header_size;
    if (stream.bytes_left() < size)
    {
        skip_rest(stream);
        return false;
    }
    payload.set_count(size);
    transfer_bytes(stream, payload.data(), size);
    return true;
}

transport_packet transport_packet::connect_request(std::uint64_t token)
{
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(e_transport_packet_kind::connect_request);
    packet.payload.set_count(transport_connect_payload_size);
    write_at(packet.payload, 0, token);
    return packet;
}

transport_packet transport_packet::accept(std::uint64_t token, std::uint16_t channel_base)
{
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(e_transport_packet_kind::accept);
    packet.payload.set_count(transport_accept_payload_size);
    write_at(packet.payload, 0, token);
    write_at(packet.payload, 8, channel_base);
    return packet;
}

// Goes by the payload size alone, so the kind is for the caller to check. On false the token keeps
// its old value.
bool transport_packet::read_connect_request(std::uint64_t& token) const
{
    if (payload.size() != transport_connect_payload_size)
    {
        return false;
    }
    token = read_at<std::uint64_t>(payload, 0);
    return true;
}

bool transport_packet::read_accept(std::uint64_t& token, std::uint16_t& channel_base) const
{
    if (payload.size() != transport_accept_payload_size)
    {
        return false;
    }
    token = read_at<std::uint64_t>(payload, 0);
    channel_base = read_at<std::uint16_t>(payload, 8);
    return true;
}

std::uint64_t transport_datagram_token(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() < transport_token_size)
    {
        return 0;
    }
    std::uint64_t token = 0;
    std::memcpy(&token, datagram.data(), sizeof(token));
    return token;
}

// `offset` must not lie past the end, or the room left wraps. After a false for a bad length,
// `out` keeps the header fields with an empty payload.
bool transport_read_packet_view(std::span<const std::uint8_t> bytes, std::size_t& offset,
                                transport_packet_view& out)
{
    out = transport_packet_view{};
    const std::size_t left = bytes.size() - offset;
    if (left < transport_header_size)
    {
        offset = bytes.size();
        return false;
    }
    const std::uint8_t* header = bytes.data() + offset;
    std::uint16_t length = 0;
    std::memcpy(&length, header, 2);
    out.kind = header[2];
    out.channel = header[3];
    std::memcpy(&out.id, header + 4, 2);
    std::memcpy(&out.fragment_index, header + 6, 4);
    std::memcpy(&out.fragment_count, header + 10, 4);
    offset += transport_header_size;
    if (length <= transport_header_size)
    {
        return true;
    }
    if (length > transport_max_packet_size)
    {
        return false;
    }
    const std::size_t size = length - transport_header_size;
    if (bytes.size() - offset < size)
    {
        offset = bytes.size();
        return false;
    }
    // With offset 22 after the header and a length of 270, the payload is bytes 22 to 277 and the
    // next packet starts at 278.
    out.payload = bytes.subspan(offset, size);
    offset += size;
    return true;
}
