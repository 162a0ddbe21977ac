#pragma once
// transport_link: the nine reliable channels of one connection: the control channel
// (number 255), then sub-channels 0 to 7. No socket, thread or clock: the caller passes
// the time and the datagram buffer. Used by the network thread only.
//
// Datagrams: a control datagram carries the control channel and sub-channel 0 (a budget of
// 32768 bytes of queued packets looked at per datagram); a data datagram carries
// sub-channels 1 to 7 (131072 bytes). Callers write datagrams until 0 comes back.

#include "net/transport/transport_channel.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>

inline constexpr std::uint32_t transport_control_budget = 32768;
inline constexpr std::uint32_t transport_data_budget = 131072;

class transport_link
{
public:
    transport_link() = default;
    transport_link(transport_link&&) noexcept = default;
    transport_link& operator=(transport_link&&) noexcept = default;
    ~transport_link() = default;

    // Cuts a message block into fragments of 256 bytes on sub-channel 0 to 7; an empty
    // block or another channel queues nothing.
    void queue_message(std::span<const std::uint8_t> block, std::uint32_t sub_channel);
    // Queues a disconnect on the control channel. Callers empty the send lists first.
    void queue_disconnect();
    // Queues a ping on the control channel; gives its id.
    std::uint16_t queue_ping();
    void clear_send_lists();
    void clear_receive_lists();
    // Bytes held by every channel's send lists, and by its receive lists (reassembly).
    [[nodiscard]] std::uint64_t queued_bytes() const;
    [[nodiscard]] std::uint64_t received_bytes() const;
    // When the oldest data (sub-channel packet) still unacknowledged was first sent; `now` when
    // none is.
    [[nodiscard]] std::uint32_t oldest_unacknowledged_time(std::uint32_t now) const;

    // Takes in one received packet: acknowledgements remove what they acknowledge; pings,
    // disconnects and fragments are acknowledged, and those of sub-channels stored for
    // delivery. Other channels and kinds are ignored. True when a receive list took the packet
    // (the received bytes grew).
    bool receive_packet(transport_packet&& packet) { return receive_packet(transport_packet_view(packet)); }
    bool receive_packet(const transport_packet_view& packet);
    // Milliseconds from `now` during which no channel writes anything unless changed (0: one
    // may write now).
    [[nodiscard]] std::int64_t quiet_for(std::uint32_t now) const;
    // Whether write_control_datagram or write_data_datagram may write anything at `now` (false
    // only when it surely would not).
    [[nodiscard]] bool may_write_control(std::uint32_t now) const { return may_write(now, 0, 1); }
    [[nodiscard]] bool may_write_data(std::uint32_t now) const
    {
        return may_write(now, 2, transport_sub_channel_count);
    }
    // Whether the channel of this number holds packets back for room in its window (see
    // transport_channel::window_full); false when there is no such channel.
    [[nodiscard]] bool window_full(std::uint8_t number) const
    {
        const transport_channel* c = channel(number);
        return c != nullptr && c->window_full();
    }
    // Whether a sub-channel still holds a packet the other side has not acknowledged.
    [[nodiscard]] bool has_unacknowledged_data() const;

    // Fill `buffer` with one datagram led by `token` and give its length, or 0 when no
    // packet was due.
    std::uint32_t write_control_datagram(transport_datagram& buffer, std::uint32_t now, std::uint64_t token);
    std::uint32_t write_data_datagram(transport_datagram& buffer, std::uint32_t now, std::uint64_t token);
    // The same into the first transport_datagram_size bytes of `out` (at least that long), which
    // the writer neither clears nor sizes: bytes past the length are left as they were.
    std::uint32_t write_control_datagram(std::span<std::uint8_t> out, std::uint32_t now, std::uint64_t token);
    std::uint32_t write_data_datagram(std::span<std::uint8_t> out, std::uint32_t now, std::uint64_t token);

    // The channel of a channel number (255 or 0 to 7), or null.
    // Changing access marks the channel used (see used_sub_channels()).
    [[nodiscard]] transport_channel* channel(std::uint8_t number);
    [[nodiscard]] const transport_channel* channel(std::uint8_t number) const;
    [[nodiscard]] transport_channel& control_channel() { return m_channels[0]; }
    [[nodiscard]] transport_channel& sub_channel(std::uint32_t s)
    {
        m_used |= 2u << s;
        return m_channels[1 + s];
    }
    // Bit s is set once sub-channel s was queued on, received on or handed out for changing;
    // the others are empty, and the link's walks over its channels pass them over.
    [[nodiscard]] std::uint32_t used_sub_channels() const { return m_used >> 1; }

private:
    // Calls f(index) for each used channel (0 is the control channel) from first to last.
    template <typename F>
    void for_each_used(std::uint32_t first, std::uint32_t last, F&& f) const
    {
        for (std::uint32_t bits = m_used & ((2u << last) - (1u << first)); bits != 0; bits &= bits - 1)
        {
            f(static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
    }

    [[nodiscard]] bool may_write(std::uint32_t now, std::uint32_t first, std::uint32_t last) const
    {
        bool any = false;
        for_each_used(first, last, [&](std::uint32_t c) { any = any || m_channels[c].may_write(now); });
        return any;
    }
    std::uint32_t write_datagram(transport_datagram& buffer, std::uint32_t now, std::uint64_t token,
                                 std::uint32_t first, std::uint32_t last, std::uint32_t budget);
    std::uint32_t write_datagram(std::span<std::uint8_t> out, std::uint32_t now, std::uint64_t token,
                                 std::uint32_t first, std::uint32_t last, std::uint32_t budget);

    // Bit i: m_channels[i] may hold something; the control channel always counts as used.
    // Ahead of the channels, so that it shares a cache line with the control channel's first
    // fields, which every visit reads too.
    std::uint32_t m_used = 1;
    std::array<transport_channel, 1 + transport_sub_channel_count> m_channels;
};
