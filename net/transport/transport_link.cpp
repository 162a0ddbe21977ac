/*
 * Routes packets between a connection's channels and its datagrams. Entry 0 of m_channels is the
 * control channel for pings and disconnects, and sub-channel n is entry 1 + n; the ranges passed
 * to for_each_used and write_datagram are in these entries, both ends included. Outgoing messages
 * are cut into fragments and wait in their channel until a datagram write picks up what is due.
 * Incoming packets go through receive_packet, which settles acknowledgements, stores data and
 * queues the answer that a later write carries.
 */
#include "net/transport/transport_link.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

transport_packet packet_of_kind(e_transport_packet_kind kind, std::uint8_t channel)
{
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(kind);
    packet.channel = channel;
    return packet;
}

} // namespace

// Null for a number that is neither the control channel nor below transport_sub_channel_count, so
// callers must test the result. Number 3 gives entry 4.
transport_channel* transport_link::channel(std::uint8_t number)
{
    if (number == transport_control_channel)
    {
        return &m_channels[0];
    }
    return number < transport_sub_channel_count ? &sub_channel(number) : nullptr;
}

const transport_channel* transport_link::channel(std::uint8_t number) const
{
    if (number == transport_control_channel)
    {
        return &m_channels[0];
    }
    return number < transport_sub_channel_count ? &m_channels[1 + number] : nullptr;
}

// An unknown sub-channel or an empty block queues nothing, and the caller is not told.
void transport_link::queue_message(std::span<const std::uint8_t> block, std::uint32_t sub_channel)
{
    // Must precede the narrowing to 8 bits below, where 257 would turn into 1.
    if (sub_channel >= transport_sub_channel_count)
    {
        return;
    }
    const std::size_t size = block.size();
    if (size == 0)
    {
        return;
    }
    transport_channel& target = this->sub_channel(sub_channel);
    // Rounds up: two full fragments and one byte more give 3, the last fragment holding that
    // single byte.
    const auto count =
        static_cast<std::uint32_t>((size + transport_fragment_size - 1) / transport_fragment_size);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::size_t begin = std::size_t{i} * transport_fragment_size;
        const std::size_t end = std::min(begin + transport_fragment_size, size);
        target.queue_fragment(static_cast<std::uint8_t>(sub_channel), i, count,
                              block.subspan(begin, end - begin));
    }
}

// Call after clear_send_lists when both are wanted, since clearing would delete the queued
// disconnect too.
void transport_link::queue_disconnect()
{
    control_channel().queue_numbered(
        packet_of_kind(e_transport_packet_kind::disconnect, transport_control_channel));
}

// The returned id is the one the peer's acknowledgement will carry on the control channel.
std::uint16_t transport_link::queue_ping()
{
    return control_channel().queue_numbered(
        packet_of_kind(e_transport_packet_kind::ping, transport_control_channel));
}

void transport_link::clear_send_lists()
{
    for (transport_channel& c : m_channels)
    {
        c.clear_send_list();
    }
}

void transport_link::clear_receive_lists()
{
    for (transport_channel& c : m_channels)
    {
        c.clear_receive_list();
    }
}

std::uint64_t transport_link::queued_bytes() const
{
    std::uint64_t total = 0;
    for_each_used(0, transport_sub_channel_count,
                  [&](std::uint32_t i) { total += m_channels[i].queued_bytes(); });
    return total;
}

std::uint64_t transport_link::received_bytes() const
{
    std::uint64_t total = 0;
    for_each_used(0, transport_sub_channel_count,
                  [&](std::uint32_t i) { total += m_channels[i].received_bytes(); });
    return total;
}

// The soonest channel decides: quiet times of 400 and 120 give 120, and a channel that may write
// now gives 0. With no used channel the result is the cap, 2^30.
std::int64_t transport_link::quiet_for(std::uint32_t now) const
{
    std::int64_t quiet = std::int64_t{1} << 30;
    for_each_used(0, transport_sub_channel_count,
                  [&](std::uint32_t i)
                  {
                      const std::int64_t q = m_channels[i].quiet_for(now);
                      quiet = q < quiet ? q : quiet;
                  });
    return quiet;
}

// Starts at entry 1, so a ping or disconnect still awaiting its acknowledgement does not count as
// data.
bool transport_link::has_unacknowledged_data() const
{
    bool any = false;
    for_each_used(1, transport_sub_channel_count,
                  [&](std::uint32_t i) { any = any || m_channels[i].has_awaiting(); });
    return any;
}

// Compares ages, not times. With now = 100, a packet sent at 4294967290 (before the wrap) has age
// 106 and beats one sent at 50 with age 50. Starting from `now`, age 0, makes `now` the result
// when nothing waits.
std::uint32_t transport_link::oldest_unacknowledged_time(std::uint32_t now) const
{
    std::uint32_t oldest = now;
    for_each_used(1, transport_sub_channel_count,
                  [&](std::uint32_t i)
                  {
                      const std::uint32_t t = m_channels[i].oldest_unacknowledged_time(now);
                      // Unsigned ages keep working across the wrap of the clock.
                      if (now - t > now - oldest)
                      {
                          oldest = t;
                      }
                  });
    return oldest;
}

// True only when a data fragment was newly stored, the case in which a message may have become
// complete. Pings and disconnects are acknowledged here but still give false.
bool transport_link::receive_packet(const transport_packet_view& packet)
{
    transport_channel* target = channel(packet.channel);
    if (target == nullptr)
    {
        return false;
    }
    if (packet.is(e_transport_packet_kind::acknowledgement))
    {
        // The acknowledgement names the channel and id of the packet it answers; a repeated one
        // finds nothing to remove and is harmless.
        target->remove_acked(packet.id);
        return false;
    }
    if (!packet.awaits_ack())
    {
        return false;
    }
    // The control channel keeps nothing: the connection acts on pings and disconnects.
    const bool taken = packet.channel != transport_control_channel && target->take_received(packet);
    // Queued even when the packet was not taken: a duplicate often means the earlier
    // acknowledgement was lost, and without a new one the peer would keep resending.
    target->queue_ack(packet.id, packet.channel);
    return taken;
}

std::uint32_t transport_link::write_datagram(transport_datagram& buffer, std::uint32_t now,
                                             std::uint64_t token, std::uint32_t first, std::uint32_t last,
                                             std::uint32_t budget)
{
    if (!may_write(now, first, last))
    {
        // Leaves no bytes of an earlier datagram behind when there is nothing to send.
        buffer.clear();
        return 0;
    }
    buffer.resize(transport_datagram_size);
    const std::uint32_t length = write_datagram(std::span(buffer), now, token, first, last, budget);
    // Also empties the buffer when the write gave 0, since may_write can be true without any
    // packet being written.
    buffer.resize(length);
    return length;
}

std::uint32_t transport_link::write_datagram(std::span<std::uint8_t> out, std::uint32_t now,
                                             std::uint64_t token, std::uint32_t first, std::uint32_t last,
                                             std::uint32_t budget)
{
    if (!may_write(now, first, last) || out.size() < transport_datagram_size)
    {
        return 0;
    }
    // Exactly one datagram's room: packets are packed by the room left.
    out = out.first(transport_datagram_size);
    // The token leads the datagram, so packets start right after it.
    std::memcpy(out.data(), &token, transport_token_size);
    std::uint32_t position = transport_token_size;
    std::uint32_t running_total = 0;
    std::uint32_t packet_count = 0;
    bool go_on = true;
    // Position and running total carry over from channel to channel, so the budget covers the
    // whole datagram. Once one channel reports false the later ones are not asked, which gives
    // lower entries precedence.
    for_each_used(first, last,
                  [&](std::uint32_t c) {
                      go_on = go_on && m_channels[c].write_packets(out, position, now, budget, running_total,
                                                                   packet_count);
                  });
    // A token with no packet behind it counts as nothing to send, although `out` has been written
    // to by then.
    return packet_count > 0 ? position : 0;
}

std::uint32_t transport_link::write_control_datagram(transport_datagram& buffer, std::uint32_t now,
                                                     std::uint64_t token)
{
    // The control channel, then sub-channel 0.
    return write_datagram(buffer, now, token, 0, 1, transport_control_budget);
}

// Entry 2 is sub-channel 1; sub-channel 0 leaves with the control datagram, so the two calls
// together cover every channel.
std::uint32_t transport_link::write_data_datagram(transport_datagram& buffer, std::uint32_t now,
                                                  std::uint64_t token)
{
    // Sub-channels 1 to 7.
    return write_datagram(buffer, now, token, 2, transport_sub_channel_count, transport_data_budget);
}

std::uint32_t transport_link::write_control_datagram(std::span<std::uint8_t> out, std::uint32_t now,
                                                     std::uint64_t token)
{
    return write_datagram(out, now, token, 0, 1, transport_control_budget);
}

std::uint32_t transport_link::write_data_datagram(std::span<std::uint8_t> out, std::uint32_t now,
                                                  std::uint64_t token)
{
    return write_datagram(out, now, token, 2, transport_sub_channel_count, transport_data_budget);
}
