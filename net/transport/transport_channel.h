#pragma once
// transport_channel: one reliable, ordered channel of a connection. Pings, disconnects and
// data fragments wait in the send list until acknowledged and are resent at 500, 1000,
// 2000 ... ms; at most 256 of them are in flight. Received packets wait in the receive list,
// each in the slot of its id (counted from the next to deliver), until their message is
// complete and delivered.
//
// Ids are 16-bit and wrap; "window order" compares them within 256 of a base.

#include "net/transport/transport_packet.h"
#include "net/transport/transport_packet_ring.h"

#include "engine/core/vx_owned_ptr.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint32_t transport_window = 256;
inline constexpr std::uint32_t transport_first_resend_ms = 500;
// Most slots a receive list spans: one largest message and a window ahead of it.
inline constexpr std::uint32_t transport_receive_list_max = transport_max_fragment_count + transport_window;
// Most bytes a receive list allocates: that many slots in blocks, the first block partly used,
// and the list of blocks.
inline constexpr std::uint32_t transport_receive_list_max_bytes =
    ((transport_receive_list_max + transport_packet_ring::block_slots - 1) /
         transport_packet_ring::block_slots +
     1) *
    (transport_packet_ring::block_slots * static_cast<std::uint32_t>(sizeof(transport_packet)) +
     static_cast<std::uint32_t>(2 * sizeof(void*)));

// Rough cost of one queued packet besides its payload, for the send backlog cap.
inline constexpr std::uint32_t transport_packet_overhead = 64;
// What a queued packet counts against the send backlog cap.
[[nodiscard]] std::uint32_t transport_stored_cost(const transport_packet& packet);

// The packets of a send or receive list in order, for looking at (see send_list()).
using transport_packet_list = std::vector<const transport_packet*>;

class transport_channel
{
public:
    transport_channel() = default;
    transport_channel(transport_channel&&) noexcept = default;
    transport_channel& operator=(transport_channel&&) noexcept = default;
    ~transport_channel() = default;

    // Deletes every packet waiting to be sent or acknowledged; receiving state stays.
    void clear_send_list();
    // Deletes every received packet not yet delivered (the channel takes no more after this).
    void clear_receive_list();
    // Puts an acknowledgement of `id` on channel `channel_number` at the front of the send
    // list, so that it leaves before anything else.
    void queue_ack(std::uint16_t id, std::uint8_t channel_number);
    // Deletes the first packet awaiting an acknowledgement (a ping, disconnect or data
    // fragment) with this id; false when there is none. O(1) for packets queued with
    // queue_numbered.
    bool remove_acked(std::uint16_t id);
    // Appends a packet at the back of the send list.
    void queue_packet(transport_packet packet);
    // Appends a ping, disconnect or fragment with the next send id; gives the id.
    std::uint16_t queue_numbered(transport_packet packet);
    // Appends a data fragment with the next send id and these bytes, in a reused slot.
    std::uint16_t queue_fragment(std::uint8_t sub_channel, std::uint32_t index, std::uint32_t count,
                                 std::span<const std::uint8_t> bytes);

    // Writes the due packets of the send list into a datagram. Every packet looked at adds
    // its length to `running_total`; false once that passes `budget` or the datagram is
    // full, true at the end of the list or of the window. Written packets add to
    // `packet_count`.
    bool write_packets(std::span<std::uint8_t> out, std::uint32_t& position, std::uint32_t now,
                       std::uint32_t budget, std::uint32_t& running_total, std::uint32_t& packet_count);
    // Whether write_packets may write anything at `now` (false only when it surely would not).
    [[nodiscard]] bool may_write(std::uint32_t now) const;
    // Milliseconds from `now` during which write_packets surely writes nothing unless the
    // channel is changed (0: it may write now); at most 2^30.
    [[nodiscard]] std::int64_t quiet_for(std::uint32_t now) const;

    // Stores a received ping, disconnect or fragment in the slot of its id when it lies inside
    // the window, is no duplicate and has sound fragment fields; false when it was not taken.
    // Slots between it and the back wait empty for their packets, so that any order of arrival
    // costs the same per packet.
    bool take_received(transport_packet&& packet) { return take_received(transport_packet_view(packet)); }
    // The same for a packet read in place; its payload is copied into the receive list.
    bool take_received(const transport_packet_view& packet);
    // Hands the next complete message (one packet, fragments joined) to the holder, whose
    // previous packet is deleted; false when the next message is not complete yet.
    bool take_message(vx_owned_ptr<transport_packet>& holder);

    // The packet awaiting an acknowledgement with this id, or null.
    [[nodiscard]] const transport_packet* find_awaiting(std::uint16_t id) const;
    // Whether any packet waits for an acknowledgement.
    [[nodiscard]] bool has_awaiting() const;
    // Whether packets never sent wait for room in the window (as the last write found it): an
    // acknowledgement may let them leave.
    [[nodiscard]] bool window_full() const { return m_window_full; }

    // The send list in the order it leaves (acknowledgements first, newest first), and the
    // receive list in id order: copies of the order, for looking at; O(n).
    [[nodiscard]] transport_packet_list send_list() const;
    [[nodiscard]] transport_packet_list receive_list() const;
    // Slots the receive list spans: its packets and the empty slots between them.
    [[nodiscard]] std::uint32_t receive_count() const { return m_receive_list.size(); }
    [[nodiscard]] std::uint16_t next_send_id() const { return m_next_send_id; }
    [[nodiscard]] std::uint16_t next_expected_id() const { return m_next_expected_id; }
    [[nodiscard]] std::uint16_t next_delivery_id() const { return m_next_delivery_id; }
    // Bytes the send list holds (payloads and a fixed cost per packet), and the bytes the
    // receive list has allocated (its slots, with their rounding; see
    // transport_packet_ring::allocated_bytes), which the reassembly caps count.
    [[nodiscard]] std::uint64_t queued_bytes() const { return m_send_bytes; }
    [[nodiscard]] std::uint64_t received_bytes() const { return m_receive_list.allocated_bytes(); }
    // When the oldest packet awaiting an acknowledgement was first sent; `now` when none was.
    [[nodiscard]] std::uint32_t oldest_unacknowledged_time(std::uint32_t now) const;

private:
    // The send list is the acknowledgements (written newest first, so the newest is at the
    // back), then the other packets in order. A removed packet stays in its slot with kind 0
    // until it reaches the front.
    static constexpr std::uint8_t removed_kind = 0;
    // A receive slot whose packet has not arrived yet.
    static constexpr std::uint8_t empty_kind = 0;
    transport_packet& push_send_slot();
    // Removes the packet at a position; the front leaves the list at once when pop_now.
    void remove_at(std::uint32_t position, bool pop_now);
    void drop_removed_front();
    // Position in the send list of the first packet awaiting an acknowledgement with this id;
    // the list's size when there is none.
    [[nodiscard]] std::uint32_t find_position(std::uint16_t id) const;

    // Numbered packets have consecutive ids in send-list order: entry k (m_numbered_head <= k <
    // m_numbered_end) is the position (counted since the list began, see m_send_dropped) of id
    // m_first_numbered_id + k - m_numbered_head. While no other packet was queued between them
    // the positions run on from m_numbered_start and nothing is stored; else m_numbered lists
    // every entry.
    [[nodiscard]] std::uint64_t numbered_at(std::uint32_t k) const
    {
        return m_numbered_listed ? m_numbered[k] : m_numbered_start + k;
    }
    // Adds the entry of the packet about to be pushed with this id.
    void push_numbered(std::uint16_t id);
    // Drops the entries of packets gone from the front of the list.
    void drop_numbered_front();
    void reset_numbered();

    // Acknowledgements waiting to leave, as the little that tells one from another.
    struct pending_ack
    {
        std::uint16_t id = 0;
        std::uint8_t channel = 0;
    };
    // The packet an acknowledgement leaves as; what it counts against the byte caps.
    [[nodiscard]] static transport_packet ack_packet(const pending_ack& ack);
    static constexpr std::uint32_t ack_stored_cost = transport_packet_overhead;

    // What a pass reads and changes of a used channel (queuing, writing, acknowledgements,
    // may_write, quiet_for, the byte counts, take_message) lies in the first 192 bytes: the send
    // list, then the numbers, then the receive list and the waiting acknowledgements.
    transport_packet_ring m_send_list;
    // Sent packets lead the list (resends aside, packets leave in list order): the first one
    // never sent is at position m_first_unsent - m_send_dropped (the end when there is none).
    // m_sent_wire is the wire length of the sent packets still listed; none of them is due
    // before m_resend_check when m_resend_check_set (an early bound is fine, a late one not).
    std::uint64_t m_first_unsent = 0;
    std::uint64_t m_send_dropped = 0;
    std::uint64_t m_send_bytes = 0;
    std::uint64_t m_sent_wire = 0;
    std::uint64_t m_numbered_start = 0;
    std::uint32_t m_numbered_head = 0;
    std::uint32_t m_numbered_end = 0;
    // Packets awaiting an acknowledgement queued with queue_packet: ids anywhere, so the list is
    // searched from the front while any may be there.
    std::uint32_t m_unnumbered_awaiting = 0;
    // Packets of the send list not removed.
    std::uint32_t m_send_live = 0;
    std::uint32_t m_resend_check = 0;
    std::uint16_t m_first_numbered_id = 0;
    std::uint16_t m_next_send_id = 0;
    std::uint16_t m_next_expected_id = 0;
    std::uint16_t m_next_delivery_id = 0;
    bool m_resend_check_set = false;
    bool m_numbered_listed = false;
    // The last walk stopped at a packet beyond the window, and nothing has been removed since:
    // until an acknowledgement moves the window, only resends may leave.
    bool m_window_full = false;
    transport_packet_ring m_receive_list;
    std::vector<pending_ack> m_acks;
    // The positions of numbered packets once they no longer run on (see numbered_at).
    std::vector<std::uint64_t> m_numbered;
    // send_list's records of the waiting acknowledgements, newest first.
    mutable std::vector<transport_packet> m_ack_records;
};

// Position of `id` counted from `base` in window terms: id itself when id >= base, else
// id + 65536.
[[nodiscard]] constexpr std::uint32_t transport_window_offset(std::uint16_t id, std::uint16_t base)
{
    return id >= base ? std::uint32_t{id} : std::uint32_t{id} + 65536u;
}

// Receive order: true when `b` comes before `a` (wrapping ids within 256 of each other).
[[nodiscard]] constexpr bool transport_sorts_before(std::uint16_t b, std::uint16_t a)
{
    const std::uint32_t ua = a;
    const std::uint32_t ub = b;
    return (ua > ub && ua < ub + transport_window) || (ua <= ub && ua + transport_window < ub);
}

// True when a packet written `send_count` times, last at `last_send_time`, is due at `now`:
// never written, or more than 500 * 2^(send_count - 1) ms ago (unsigned 32-bit difference).
[[nodiscard]] bool transport_resend_due(std::uint32_t send_count, std::uint32_t last_send_time,
                                        std::uint32_t now);
