#include "net/transport/transport_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
    std::vector<pending_ack>().swap(m_acks);
    std::vector<transport_packet>().swap(m_ack_records);
    m_send_list.release();
    m_send_live = 0;
    std::vector<std::uint64_t>().swap(m_numbered);
    reset_numbered();
    m_send_dropped = 0;
    m_unnumbered_awaiting = 0;
    m_send_bytes = 0;
    m_first_unsent = 0;
    m_sent_wire = 0;
    m_resend_check_set = false;
    m_window_full = false;
}

void transport_channel::clear_receive_list()
{
    m_receive_list.release();
}

transport_packet transport_channel::ack_packet(const pending_ack& ack)
{
    // Default-initialised: the inline payload bytes of an empty packet are never read.
    transport_packet packet;
    packet.kind = static_cast<std::uint8_t>(e_transport_packet_kind::acknowledgement);
    packet.channel = ack.channel;
    packet.id = ack.id;
    return packet;
}

transport_packet_list transport_channel::send_list() const
{
    transport_packet_list list;
    m_ack_records.resize(m_acks.size());
    for (std::size_t i = 0; i < m_acks.size(); ++i)
    {
        transport_packet& record = m_ack_records[i];
        record = ack_packet(m_acks[m_acks.size() - 1 - i]);
        list.push_back(&record);
    }
    for (std::uint32_t i = 0; i < m_send_list.size(); ++i)
    {
        if (m_send_list.at(i).kind != removed_kind)
        {
            list.push_back(&m_send_list.at(i));
        }
    }
    return list;
}

transport_packet_list transport_channel::receive_list() const
{
    transport_packet_list list;
    for (std::uint32_t i = 0; i < m_receive_list.size(); ++i)
    {
        if (m_receive_list.at(i).kind != empty_kind)
        {
            list.push_back(&m_receive_list.at(i));
        }
    }
    return list;
}

std::uint32_t transport_channel::oldest_unacknowledged_time(std::uint32_t now) const
{
    for (std::uint32_t i = 0; i < m_send_list.size(); ++i)
    {
        const transport_packet& packet = m_send_list.at(i);
        if (packet.awaits_ack())
        {
            return packet.send_count == 0 ? now : packet.first_send_time;
        }
    }
    return now;
}

bool transport_channel::has_awaiting() const
{
    for (std::uint32_t i = 0; i < m_send_list.size(); ++i)
    {
        if (m_send_list.at(i).awaits_ack())
        {
            return true;
        }
    }
    return false;
}

void transport_channel::queue_ack(std::uint16_t id, std::uint8_t channel_number)
{
    m_acks.push_back({id, channel_number});
    m_send_bytes += ack_stored_cost;
}

transport_packet& transport_channel::push_send_slot()
{
    ++m_send_live;
    return m_send_list.push_back();
}

void transport_channel::drop_removed_front()
{
    while (!m_send_list.empty() && m_send_list.front().kind == removed_kind)
    {
        m_send_list.pop_front();
        ++m_send_dropped;
    }
    if (m_first_unsent < m_send_dropped)
    {
        m_first_unsent = m_send_dropped;
    }
    if (m_send_list.empty())
    {
        // Nothing left to find: the ids of later packets start a new run.
        reset_numbered();
        m_unnumbered_awaiting = 0;
        m_sent_wire = 0;
        m_resend_check_set = false;
        return;
    }
    drop_numbered_front();
}

void transport_channel::reset_numbered()
{
    m_numbered.clear();
    m_numbered_listed = false;
    m_numbered_start = 0;
    m_numbered_head = 0;
    m_numbered_end = 0;
}

void transport_channel::push_numbered(std::uint16_t id)
{
    const std::uint64_t position = m_send_dropped + m_send_list.size();
    if (m_numbered_head == m_numbered_end)
    {
        reset_numbered();
        m_numbered_start = position;
        m_first_numbered_id = id;
    }
    if (!m_numbered_listed && position != m_numbered_start + m_numbered_end)
    {
        // Another packet came between: every entry is listed from now on.
        m_numbered.resize(m_numbered_end);
        for (std::uint32_t k = 0; k < m_numbered_end; ++k)
        {
            m_numbered[k] = m_numbered_start + k;
        }
        m_numbered_listed = true;
    }
    if (m_numbered_listed)
    {
        m_numbered.push_back(position);
    }
    ++m_numbered_end;
}

void transport_channel::drop_numbered_front()
{
    // Entries of packets gone from the list.
    if (m_numbered_listed)
    {
        while (m_numbered_head < m_numbered_end && m_numbered[m_numbered_head] < m_send_dropped)
        {
            ++m_numbered_head;
            ++m_first_numbered_id;
        }
    }
    else if (m_numbered_head < m_numbered_end && m_numbered_start + m_numbered_head < m_send_dropped)
    {
        const auto head = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(m_send_dropped - m_numbered_start, m_numbered_end));
        m_first_numbered_id = static_cast<std::uint16_t>(m_first_numbered_id + (head - m_numbered_head));
        m_numbered_head = head;
    }
    if (m_numbered_head >= 4096 && m_numbered_head * 2 >= m_numbered_end)
    {
        if (m_numbered_listed)
        {
            m_numbered.erase(m_numbered.begin(), m_numbered.begin() + m_numbered_head);
        }
        else
        {
            m_numbered_start += m_numbered_head;
        }
        m_numbered_end -= m_numbered_head;
        m_numbered_head = 0;
    }
}

void transport_channel::remove_at(std::uint32_t position, bool pop_now)
{
    transport_packet& packet = m_send_list.at(position);
    m_send_bytes -= transport_stored_cost(packet);
    if (packet.send_count != 0)
    {
        m_sent_wire -= packet.wire_length();
    }
    packet.kind = removed_kind;
    --m_send_live;
    // The window may have moved.
    m_window_full = false;
    if (position == 0 && pop_now)
    {
        drop_removed_front();
    }
}

std::uint32_t transport_channel::find_position(std::uint16_t id) const
{
    const std::uint32_t size = m_send_list.size();
    if (m_unnumbered_awaiting == 0)
    {
        // The first of the numbered packets carrying this id (ids repeat every 65536).
        const std::size_t count = m_numbered_end - m_numbered_head;
        for (std::size_t k = static_cast<std::uint16_t>(id - m_first_numbered_id); k < count; k += 65536)
        {
            const std::uint64_t at = numbered_at(m_numbered_head + static_cast<std::uint32_t>(k));
            if (at < m_send_dropped)
            {
                continue;
            }
            const auto position = static_cast<std::uint32_t>(at - m_send_dropped);
            const transport_packet& packet = m_send_list.at(position);
            if (packet.id == id && packet.awaits_ack())
            {
                return position;
            }
        }
        return size;
    }
    for (std::uint32_t i = 0; i < size; ++i)
    {
        const transport_packet& packet = m_send_list.at(i);
        if (packet.id == id && packet.awaits_ack())
        {
            return i;
        }
    }
    return size;
}

bool transport_channel::remove_acked(std::uint16_t id)
{
    const std::uint32_t position = find_position(id);
    if (position == m_send_list.size())
    {
        return false;
    }
    remove_at(position, true);
    return true;
}

void transport_channel::queue_packet(transport_packet packet)
{
    // A packet of no numbered run may come before the window's end.
    m_window_full = false;
    m_send_bytes += transport_stored_cost(packet);
    m_unnumbered_awaiting += packet.awaits_ack() ? 1 : 0;
    push_send_slot() = std::move(packet);
}

std::uint16_t transport_channel::queue_numbered(transport_packet packet)
{
    const std::uint16_t id = m_next_send_id++;
    packet.id = id;
    push_numbered(id);
    m_send_bytes += transport_stored_cost(packet);
    push_send_slot() = std::move(packet);
    return id;
}

std::uint16_t transport_channel::queue_fragment(std::uint8_t sub_channel, std::uint32_t index,
                                                std::uint32_t count, std::span<const std::uint8_t> bytes)
{
    const std::uint16_t id = m_next_send_id++;
    push_numbered(id);
    transport_packet& fragment = push_send_slot();
    fragment.kind = static_cast<std::uint8_t>(e_transport_packet_kind::data_fragment);
    fragment.channel = sub_channel;
    fragment.id = id;
    fragment.fragment_index = index;
    fragment.fragment_count = count;
    fragment.payload.set_count(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty())
    {
        std::memcpy(fragment.payload.data(), bytes.data(), bytes.size());
    }
    m_send_bytes += transport_stored_cost(fragment);
    return id;
}

const transport_packet* transport_channel::find_awaiting(std::uint16_t id) const
{
    const std::uint32_t position = find_position(id);
    return position == m_send_list.size() ? nullptr : &m_send_list.at(position);
}

namespace
{

// When a packet written at `last_send_time` for the `send_count`th time is next due (it is due
// once `now` is past this); intervals are capped at 2^30 ms, which only makes it early.
std::uint32_t resend_time(std::uint32_t send_count, std::uint32_t last_send_time)
{
    const std::uint32_t doublings = send_count - 1;
    const std::uint32_t interval =
        doublings >= 21 ? (1u << 30) : static_cast<std::uint32_t>(transport_first_resend_ms << doublings);
    return last_send_time + interval;
}

// The earlier of two times on the wrapping clock.
std::uint32_t earlier(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) < 0 ? a : b;
}

// A delivered message carries its first fragment's header as one whole fragment.
void take_message_header(transport_packet& message, const transport_packet& first)
{
    message.kind = first.kind;
    message.channel = first.channel;
    message.id = first.id;
    message.fragment_index = 0;
    message.fragment_count = 1;
    message.send_count = first.send_count;
    message.last_send_time = first.last_send_time;
    message.first_send_time = first.first_send_time;
}

} // namespace

bool transport_channel::may_write(std::uint32_t now) const
{
    if (!m_acks.empty())
    {
        return true;
    }
    if (m_send_list.empty())
    {
        return false;
    }
    if (m_first_unsent - m_send_dropped < m_send_list.size() && !m_window_full)
    {
        return true;
    }
    return !m_resend_check_set || static_cast<std::int32_t>(now - m_resend_check) > 0;
}

std::int64_t transport_channel::quiet_for(std::uint32_t now) const
{
    constexpr std::int64_t far = std::int64_t{1} << 30;
    if (!m_acks.empty())
    {
        return 0;
    }
    if (m_send_list.empty())
    {
        return far;
    }
    // Packets held back by the window wait, like the sent ones, for a resend or an
    // acknowledgement (which changes the channel).
    if ((m_first_unsent - m_send_dropped < m_send_list.size() && !m_window_full) || !m_resend_check_set)
    {
        return 0;
    }
    // may_write holds once now is past m_resend_check.
    const std::int64_t left = std::int64_t{static_cast<std::int32_t>(m_resend_check - now)} + 1;
    return left < 0 ? 0 : (left > far ? far : left);
}

bool transport_channel::write_packets(std::span<std::uint8_t> out, std::uint32_t& position, std::uint32_t now,
                                      std::uint32_t budget, std::uint32_t& running_total,
                                      std::uint32_t& packet_count)
{
    // Acknowledgements leave first, newest first, and once.
    while (!m_acks.empty())
    {
        const transport_packet ack = ack_packet(m_acks.back());
        running_total += ack.wire_length();
        if (running_total > budget || !ack.write(out, position))
        {
            return false;
        }
        ++packet_count;
        m_send_bytes -= ack_stored_cost;
        m_acks.pop_back();
    }
    if (m_send_list.empty())
    {
        return true;
    }

    // The window starts at the oldest packet awaiting an acknowledgement. Only those are
    // held by it: acknowledgements and handshake packets carry ids of another space.
    // Writing removes none of them, so the base holds for the whole walk.
    std::uint16_t window_base = 0;
    for (std::uint32_t i = 0; i < m_send_list.size(); ++i)
    {
        if (m_send_list.at(i).awaits_ack())
        {
            window_base = m_send_list.at(i).id;
            break;
        }
    }

    // With no resend due, the sent packets are passed over as a whole: they only add their
    // lengths. Positions hold during the walk: what it removes leaves the list at the end.
    const auto sent_end = static_cast<std::uint32_t>(m_first_unsent - m_send_dropped);
    std::uint32_t i = 0;
    if (sent_end > 0 && m_resend_check_set && static_cast<std::int32_t>(now - m_resend_check) <= 0)
    {
        running_total += static_cast<std::uint32_t>(m_sent_wire);
        if (running_total > budget)
        {
            return false;
        }
        i = sent_end;
    }
    const bool from_front = i == 0;
    m_window_full = false;
    bool next_set = false;
    std::uint32_t next = 0;
    auto finish = [&](bool result)
    {
        // A walk over every sent packet knows their next resend exactly; another one only
        // adds what it wrote.
        // Unset stands for "not known", which always walks.
        if (from_front && i >= sent_end)
        {
            m_resend_check_set = next_set;
            m_resend_check = next;
        }
        else if (m_resend_check_set && next_set)
        {
            m_resend_check = earlier(m_resend_check, next);
        }
        drop_removed_front();
        return result;
    };

    for (; i < m_send_list.size(); ++i)
    {
        transport_packet& packet = m_send_list.at(i);
        if (packet.kind == removed_kind)
        {
            continue;
        }
        running_total += packet.wire_length();
        if (running_total > budget)
        {
            return finish(false);
        }
        if (packet.awaits_ack() &&
            transport_window_offset(packet.id, window_base) >= std::uint32_t{window_base} + transport_window)
        {
            m_window_full = true;
            return finish(true);
        }
        if (!transport_resend_due(packet.send_count, packet.last_send_time, now))
        {
            const std::uint32_t due = resend_time(packet.send_count, packet.last_send_time);
            next = next_set ? earlier(next, due) : due;
            next_set = true;
            continue;
        }
        if (!packet.write(out, position))
        {
            return finish(false);
        }
        if (packet.send_count == 0)
        {
            packet.first_send_time = now;
            m_sent_wire += packet.wire_length();
            const std::uint64_t after = m_send_dropped + i + 1;
            m_first_unsent = after > m_first_unsent ? after : m_first_unsent;
        }
        ++packet.send_count;
        packet.last_send_time = now;
        ++packet_count;
        if (packet.awaits_ack())
        {
            const std::uint32_t due = resend_time(packet.send_count, now);
            next = next_set ? earlier(next, due) : due;
            next_set = true;
        }
        else
        {
            remove_at(i, false);
        }
    }
    return finish(true);
}

bool transport_channel::take_received(const transport_packet_view& packet)
{
    const std::uint16_t expected = m_next_expected_id;
    if (transport_window_offset(packet.id, expected) >= std::uint32_t{expected} + transport_window)
    {
        return false;
    }
    if (packet.kind == empty_kind || packet.fragment_count == 0 ||
        packet.fragment_index >= packet.fragment_count ||
        packet.fragment_count > transport_max_fragment_count ||
        packet.payload.size() > transport_fragment_size)
    {
        return false;
    }

    // Its slot, counted from the next id to deliver. Every id below the expected one has
    // arrived and the window ends 256 past it, so a slot past the list's largest span comes only
    // while the list waits on a message that never completes: it is not taken.
    const std::uint16_t id = packet.id;
    const auto position = static_cast<std::uint16_t>(id - m_next_delivery_id);
    if (position >= transport_receive_list_max)
    {
        return false;
    }
    while (m_receive_list.size() <= position)
    {
        // An empty slot: push_back gives it the kind of none.
        (void)m_receive_list.push_back();
    }
    transport_packet& slot = m_receive_list.at(position);
    if (slot.kind != empty_kind)
    {
        return false;
    }
    slot.kind = packet.kind;
    slot.channel = packet.channel;
    slot.id = id;
    slot.fragment_index = packet.fragment_index;
    slot.fragment_count = packet.fragment_count;
    slot.payload.set_count(static_cast<std::uint32_t>(packet.payload.size()));
    if (!packet.payload.empty())
    {
        std::memcpy(slot.payload.data(), packet.payload.data(), packet.payload.size());
    }

    // Only the packet at the expected id moves it on, past the packets that follow it without a
    // gap.
    if (id == m_next_expected_id)
    {
        for (std::uint32_t at = position;
             at < m_receive_list.size() && m_receive_list.at(at).kind != empty_kind; ++at)
        {
            ++m_next_expected_id;
        }
    }
    return true;
}

bool transport_channel::take_message(vx_owned_ptr<transport_packet>& holder)
{
    if (m_receive_list.empty())
    {
        return false;
    }
    transport_packet& first = m_receive_list.front();
    if (first.kind == empty_kind)
    {
        return false;
    }
    if (!holder)
    {
        holder = vx_make_owned<transport_packet>();
    }
    if (first.fragment_count == 1)
    {
        ++m_next_delivery_id;
        transport_packet& message = *holder;
        take_message_header(message, first);
        // A message is handed on as a block of its own.
        message.payload = vx_array<std::uint8_t>(first.payload.size());
        if (!first.payload.empty())
        {
            std::memcpy(message.payload.data(), first.payload.data(), first.payload.size());
        }
        m_receive_list.pop_front();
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
        const transport_packet& fragment = m_receive_list.at(run);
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
        const transport_payload& part = m_receive_list.at(j).payload;
        if (part.size() != 0)
        {
            std::memcpy(block.data() + offset, part.data(), part.size());
            offset += part.size();
        }
    }
    transport_packet& message = *holder;
    take_message_header(message, first);
    message.payload = std::move(block);
    for (std::uint32_t j = 0; j < count; ++j)
    {
        m_receive_list.pop_front();
    }
    m_next_delivery_id = static_cast<std::uint16_t>(m_next_delivery_id + count);
    return true;
}
