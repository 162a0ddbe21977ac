#include "net/transport/transport_channel.h"

#include <cstring>
#include <utility>

namespace
{

// Fragment fields that delivery could never get past or that would make a message larger
// than the largest one: a count of 0, an index not below the count, more fragments than
// the largest message holds, or a payload longer than one fragment.
bool fragment_fields_sound(const transport_packet& packet)
{
    return packet.fragment_count != 0 && packet.fragment_index < packet.fragment_count &&
           packet.fragment_count <= transport_max_fragment_count &&
           packet.payload.size() <= transport_fragment_size;
}

} // namespace

std::uint32_t transport_stored_cost(const transport_packet& packet)
{
    return packet.payload.size() + transport_packet_overhead;
}

bool transport_resend_due(std::uint32_t send_count, std::uint32_t last_send_time, std::uint32_t now)
{
    if (send_count == 0)
    {
        return true;
    }
    // Past 2^32 ms no unsigned 32-bit difference can exceed the interval.
    const std::uint32_t doublings = send_count - 1;
    if (doublings >= 24)
    {
        return false;
    }
    const std::uint64_t interval = std::uint64_t{transport_first_resend_ms} << doublings;
    return std::uint64_t{now - last_send_time} > interval;
}

void transport_channel::clear_send_list()
{
    m_send_list.destroy();
    m_send_bytes = 0;
}

void transport_channel::clear_receive_list()
{
    m_receive_list.destroy();
    m_receive_bytes = 0;
}

std::uint32_t transport_channel::oldest_unacknowledged_time(std::uint32_t now) const
{
    for (const vx_owned_ptr<transport_packet>& packet : m_send_list)
    {
        if (packet->awaits_ack())
        {
            return packet->send_count == 0 ? now : packet->first_send_time;
        }
    }
    return now;
}

void transport_channel::queue_ack(std::uint16_t id, std::uint8_t channel_number)
{
    auto ack = vx_make_owned<transport_packet>();
    ack->kind = static_cast<std::uint8_t>(e_transport_packet_kind::acknowledgement);
    ack->channel = channel_number;
    ack->id = id;
    m_send_bytes += transport_stored_cost(*ack);
    m_send_list.push_front(std::move(ack));
}

bool transport_channel::remove_acked(std::uint16_t id)
{
    for (std::uint32_t i = 0; i < m_send_list.size(); ++i)
    {
        const transport_packet& packet = *m_send_list.at(i);
        if (packet.id == id && packet.awaits_ack())
        {
            m_send_bytes -= transport_stored_cost(packet);
            if (i == 0)
            {
                m_send_list.pop_front();
            }
            else
            {
                m_send_list.erase_at(i);
            }
            return true;
        }
    }
    return false;
}

void transport_channel::queue_packet(transport_packet packet)
{
    m_send_bytes += transport_stored_cost(packet);
    m_send_list.push_back(vx_make_owned<transport_packet>(std::move(packet)));
}

std::uint16_t transport_channel::queue_numbered(transport_packet packet)
{
    const std::uint16_t id = m_next_send_id++;
    packet.id = id;
    queue_packet(std::move(packet));
    return id;
}

const transport_packet* transport_channel::find_awaiting(std::uint16_t id) const
{
    for (const vx_owned_ptr<transport_packet>& packet : m_send_list)
    {
        if (packet->id == id && packet->awaits_ack())
        {
            return packet.get();
        }
    }
    return nullptr;
}

bool transport_channel::write_packets(vx_binary_stream& stream, std::uint32_t now, std::uint32_t budget,
                                      std::uint32_t& running_total, std::uint32_t& packet_count)
{
    // The window starts at the oldest packet awaiting an acknowledgement. Only those are
    // held by it: acknowledgements and handshake packets carry ids of another space.
    // Writing removes none of them, so the base holds for the whole walk.
    const transport_packet* first_awaiting = nullptr;
    for (const vx_owned_ptr<transport_packet>& packet : m_send_list)
    {
        if (packet->awaits_ack())
        {
            first_awaiting = packet.get();
            break;
        }
    }
    const std::uint16_t window_base = first_awaiting != nullptr ? first_awaiting->id : 0;

    std::uint32_t i = 0;
    while (i < m_send_list.size())
    {
        transport_packet& packet = *m_send_list.at(i);
        running_total += packet.wire_length();
        if (running_total > budget)
        {
            return false;
        }
        if (packet.awaits_ack() &&
            transport_window_offset(packet.id, window_base) >= std::uint32_t{window_base} + transport_window)
        {
            return true;
        }
        if (!transport_resend_due(packet.send_count, packet.last_send_time, now))
        {
            ++i;
            continue;
        }
        if (!packet.write(stream))
        {
            return false;
        }
        if (packet.send_count == 0)
        {
            packet.first_send_time = now;
        }
        ++packet.send_count;
        packet.last_send_time = now;
        ++packet_count;
        if (packet.awaits_ack())
        {
            ++i;
            continue;
        }
        m_send_bytes -= transport_stored_cost(packet);
        if (i == 0)
        {
            m_send_list.pop_front();
        }
        else
        {
            m_send_list.erase_at(i);
        }
    }
    return true;
}

bool transport_channel::take_received(transport_packet&& packet)
{
    const std::uint16_t expected = m_next_expected_id;
    if (transport_window_offset(packet.id, expected) >= std::uint32_t{expected} + transport_window)
    {
        return false;
    }
    if (!fragment_fields_sound(packet) || m_receive_list.size() >= transport_receive_list_max)
    {
        return false;
    }

    m_receive_bytes += transport_stored_cost(packet);
    m_receive_list.push_back(vx_make_owned<transport_packet>(std::move(packet)));
    std::uint32_t position = m_receive_list.size() - 1;
    const std::uint16_t id = m_receive_list.at(position)->id;
    while (position > 0 && transport_sorts_before(id, m_receive_list.at(position - 1)->id))
    {
        using std::swap;
        swap(m_receive_list.at(position - 1), m_receive_list.at(position));
        --position;
    }
    if (position > 0 && m_receive_list.at(position - 1)->id == id)
    {
        m_receive_bytes -= transport_stored_cost(*m_receive_list.at(position));
        m_receive_list.erase_at(position);
        return false;
    }

    // Every id below the expected one has arrived and none at it had, so only this packet
    // can move it on; the ids that follow it in the list are in order behind it.
    for (; position < m_receive_list.size() && m_receive_list.at(position)->id == m_next_expected_id;
         ++position)
    {
        ++m_next_expected_id;
    }
    return true;
}

bool transport_channel::take_message(vx_owned_ptr<transport_packet>& holder)
{
    if (m_receive_list.empty())
    {
        return false;
    }
    transport_packet& first = *m_receive_list.at(0);
    if (first.id != m_next_delivery_id)
    {
        return false;
    }
    if (first.fragment_count == 1)
    {
        ++m_next_delivery_id;
        m_receive_bytes -= transport_stored_cost(first);
        holder = m_receive_list.pop_front();
        return true;
    }
    if (first.fragment_index != 0)
    {
        return false;
    }

    // Every id from the delivery id up to the expected one has arrived and none beyond it
    // follows without a gap, so a message longer than that stretch cannot be complete yet.
    const std::uint32_t count = first.fragment_count;
    const auto received = static_cast<std::uint16_t>(m_next_expected_id - m_next_delivery_id);
    if (received < count)
    {
        return false;
    }
    std::uint32_t run = 0;
    std::uint64_t total = 0;
    while (run < m_receive_list.size() && run < count)
    {
        const transport_packet& fragment = *m_receive_list.at(run);
        if (fragment.fragment_index != run || fragment.id != static_cast<std::uint16_t>(first.id + run))
        {
            break;
        }
        total += fragment.payload.size();
        ++run;
    }
    if (run != count)
    {
        return false;
    }

    vx_array<std::uint8_t> block(static_cast<std::uint32_t>(total));
    std::uint32_t offset = 0;
    for (std::uint32_t j = 0; j < count; ++j)
    {
        const vx_array<std::uint8_t>& part = m_receive_list.at(j)->payload;
        if (part.size() != 0)
        {
            std::memcpy(block.data() + offset, part.data(), part.size());
            offset += part.size();
        }
    }
    for (std::uint32_t j = 0; j < count; ++j)
    {
        m_receive_bytes -= transport_stored_cost(*m_receive_list.at(j));
    }
    vx_owned_ptr<transport_packet> message = m_receive_list.pop_front();
    for (std::uint32_t j = 1; j < count; ++j)
    {
        m_receive_list.pop_front();
    }
    message->payload = std::move(block);
    message->fragment_count = 1;
    m_next_delivery_id = static_cast<std::uint16_t>(m_next_delivery_id + count);
    holder = std::move(message);
    return true;
}
