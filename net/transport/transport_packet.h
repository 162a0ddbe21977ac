#pragma once
// transport_packet: one packet of the reliable transport, and the datagram it travels in.
//
// Wire form of a packet (little-endian, no padding):
//   u16 length (payload size + 14), u8 kind, u8 channel, u16 id, u32 fragment index,
//   u32 fragment count, then length - 14 payload bytes.
// A datagram is a u64 token followed by packets back to back, at most 1200 bytes.

#include "engine/core/vx_array.h"
#include "engine/serialise/vx_binary_stream.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

enum class e_transport_packet_kind : std::uint8_t
{
    acknowledgement = 1,
    connect_request = 2,
    accept = 3,
    ping = 4,
    disconnect = 5,
    data_fragment = 6,
};

inline constexpr std::uint8_t transport_control_channel = 255;
inline constexpr std::uint32_t transport_sub_channel_count = 8;
inline constexpr std::uint32_t transport_header_size = 14;
inline constexpr std::uint32_t transport_datagram_size = 1200;
inline constexpr std::uint32_t transport_token_size = 8;
inline constexpr std::uint32_t transport_max_packet_size = transport_datagram_size - transport_token_size;
// Room a write must leave behind the packet, so that a datagram stops early.
inline constexpr std::uint32_t transport_write_spare = 256;
inline constexpr std::uint32_t transport_fragment_size = 256;
// The largest message block (the size of the message-list buffer) in whole fragments.
inline constexpr std::uint32_t transport_max_message_size = 10485760;
inline constexpr std::uint32_t transport_max_fragment_count =
    transport_max_message_size / transport_fragment_size;
inline constexpr std::uint32_t transport_connect_payload_size = 8;
inline constexpr std::uint32_t transport_accept_payload_size = 10;

// The bytes of one datagram; a writer fills it up to transport_datagram_size.
using transport_datagram = std::vector<std::uint8_t>;

// A packet's payload. Up to one fragment's bytes lie inline in the record, so that a ring slot
// holds its fragment next to its header; a longer payload (a whole message, a control packet
// read whole) lies in a heap block, which the record keeps for reuse.
class transport_payload
{
public:
    static constexpr std::uint32_t inline_size = transport_fragment_size;

    transport_payload() = default;
    transport_payload(const transport_payload& other) { assign(other.data(), other.size()); }
    transport_payload(transport_payload&& other) noexcept { take(other); }
    transport_payload& operator=(const transport_payload& other)
    {
        if (this != &other)
        {
            assign(other.data(), other.size());
        }
        return *this;
    }
    transport_payload& operator=(transport_payload&& other) noexcept
    {
        if (this != &other)
        {
            take(other);
        }
        return *this;
    }
    // Takes a whole block as the payload.
    transport_payload& operator=(vx_array<std::uint8_t>&& block) noexcept
    {
        m_heap = std::move(block);
        m_count = m_heap.size();
        m_on_heap = true;
        return *this;
    }
    ~transport_payload() = default;

    // Sets the size; the bytes are then undefined until written.
    void set_count(std::uint32_t n)
    {
        m_on_heap = n > inline_size;
        if (m_on_heap && m_heap.size() < n)
        {
            m_heap.set_count(n);
        }
        m_count = n;
    }
    // The payload becomes a copy of these bytes.
    void assign(const std::uint8_t* bytes, std::uint32_t n)
    {
        set_count(n);
        if (n != 0)
        {
            std::memcpy(data(), bytes, n);
        }
    }
    // Gives the bytes away as a block of their size and leaves the payload empty.
    [[nodiscard]] vx_array<std::uint8_t> release_block()
    {
        vx_array<std::uint8_t> block;
        if (m_on_heap && m_heap.size() == m_count)
        {
            block = std::move(m_heap);
        }
        else
        {
            block.set_count(m_count);
            if (m_count != 0)
            {
                std::memcpy(block.data(), data(), m_count);
            }
        }
        m_count = 0;
        m_on_heap = false;
        return block;
    }

    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] std::uint8_t* data() { return m_on_heap ? m_heap.data() : m_inline.data(); }
    [[nodiscard]] const std::uint8_t* data() const { return m_on_heap ? m_heap.data() : m_inline.data(); }
    [[nodiscard]] std::uint8_t* begin() { return data(); }
    [[nodiscard]] std::uint8_t* end() { return data() + m_count; }
    [[nodiscard]] const std::uint8_t* begin() const { return data(); }
    [[nodiscard]] const std::uint8_t* end() const { return data() + m_count; }
    [[nodiscard]] std::uint8_t& at(std::uint32_t i)
    {
        assert(i < m_count);
        return data()[i];
    }
    [[nodiscard]] const std::uint8_t& at(std::uint32_t i) const
    {
        assert(i < m_count);
        return data()[i];
    }

private:
    void take(transport_payload& other)
    {
        if (other.m_on_heap)
        {
            // Blocks trade places, so that neither side loses one.
            std::swap(m_heap, other.m_heap);
            m_count = other.m_count;
            m_on_heap = true;
        }
        else
        {
            assign(other.m_inline.data(), other.m_count);
        }
        other.m_count = 0;
        other.m_on_heap = false;
    }

    std::uint32_t m_count = 0;
    bool m_on_heap = false;
    std::array<std::uint8_t, inline_size> m_inline;
    vx_array<std::uint8_t> m_heap;
};

struct transport_packet
{
    std::uint8_t kind = 0;
    std::uint8_t channel = transport_control_channel;
    std::uint16_t id = 0;
    std::uint32_t fragment_index = 0;
    std::uint32_t fragment_count = 1;
    // Not on the wire: how often and when (time_now_ms) the packet was written.
    std::uint32_t send_count = 0;
    std::uint32_t last_send_time = 0;
    std::uint32_t first_send_time = 0;
    transport_payload payload;

    [[nodiscard]] bool is(e_transport_packet_kind k) const { return kind == static_cast<std::uint8_t>(k); }
    // Pings, disconnects and data fragments stay queued until acknowledged.
    [[nodiscard]] bool awaits_ack() const;
    // Payload size plus header, kept to 16 bits as the length field holds it.
    [[nodiscard]] std::uint16_t wire_length() const;

    // Writes the packet when its length plus 256 spare bytes fit the room left; otherwise
    // writes nothing and gives false.
    bool write(vx_binary_stream& stream) const;
    // The same into `out` at `position`, which moves past the packet.
    bool write(std::span<std::uint8_t> out, std::uint32_t& position) const;
    // Reads one packet into this record, which starts over from a new packet's values.
    // False for a length above 1192 (the header is consumed, the bytes after it are the
    // next packet) and for a packet cut by the end of the input (the rest of the input is
    // consumed, so the datagram ends there).
    bool read(vx_binary_stream& stream);

    // Packets of the connection handshake: the client's token; the accepted connection's
    // token and its channel base.
    [[nodiscard]] static transport_packet connect_request(std::uint64_t token);
    [[nodiscard]] static transport_packet accept(std::uint64_t token, std::uint16_t channel_base);
    // The fields of a connect request or an accept; false when the payload is not that size.
    [[nodiscard]] bool read_connect_request(std::uint64_t& token) const;
    [[nodiscard]] bool read_accept(std::uint64_t& token, std::uint16_t& channel_base) const;
};

// A packet read in place: its header and its payload within the datagram, which must outlive
// the view.
struct transport_packet_view
{
    std::uint8_t kind = 0;
    std::uint8_t channel = transport_control_channel;
    std::uint16_t id = 0;
    std::uint32_t fragment_index = 0;
    std::uint32_t fragment_count = 1;
    std::span<const std::uint8_t> payload;

    transport_packet_view() = default;
    // The view of a whole packet record.
    explicit transport_packet_view(const transport_packet& packet)
        : kind(packet.kind), channel(packet.channel), id(packet.id), fragment_index(packet.fragment_index),
          fragment_count(packet.fragment_count), payload(packet.payload.data(), packet.payload.size())
    {
    }

    [[nodiscard]] bool is(e_transport_packet_kind k) const { return kind == static_cast<std::uint8_t>(k); }
    [[nodiscard]] bool awaits_ack() const
    {
        return is(e_transport_packet_kind::ping) || is(e_transport_packet_kind::disconnect) ||
               is(e_transport_packet_kind::data_fragment);
    }
};

// Reads the packet at `offset` of `bytes` the way transport_packet::read does and moves
// `offset` past what it consumed; false for a packet that did not read (see there).
bool transport_read_packet_view(std::span<const std::uint8_t> bytes, std::size_t& offset,
                                transport_packet_view& out);

// transport_read_datagram without copies: each packet is handed over as a view into the
// datagram. on_packet gives false to drop the rest of the datagram.
template <typename OnPacket>
void transport_read_datagram_views(std::span<const std::uint8_t> datagram, OnPacket&& on_packet)
{
    if (datagram.size() <= transport_token_size || datagram.size() > transport_datagram_size)
    {
        return;
    }
    std::size_t offset = transport_token_size;
    transport_packet_view view;
    while (offset < datagram.size())
    {
        if (transport_read_packet_view(datagram, offset, view) && !on_packet(view))
        {
            return;
        }
    }
}

// The token a datagram starts with; 0 when it is shorter than a token.
[[nodiscard]] std::uint64_t transport_datagram_token(std::span<const std::uint8_t> datagram);

// Reads the packets behind the token of a datagram in order and hands each one that reads
// to `on_packet` (a fresh record each time, to be moved from or dropped). on_packet gives
// false to drop the rest of the datagram. A datagram with nothing after its token, or
// longer than a datagram buffer, holds no packets.
template <typename OnPacket>
void transport_read_datagram(std::span<const std::uint8_t> datagram, OnPacket&& on_packet)
{
    if (datagram.size() <= transport_token_size || datagram.size() > transport_datagram_size)
    {
        return;
    }
    vx_binary_stream stream(datagram.subspan(transport_token_size));
    while (stream.bytes_left() > 0)
    {
        transport_packet packet;
        if (packet.read(stream) && !on_packet(packet))
        {
            return;
        }
    }
}
