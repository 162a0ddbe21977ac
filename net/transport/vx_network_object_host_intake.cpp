// The host's intake: connect requests and the unproven connections they make, the proof that
// turns one into a connection, and the byte caps a connection is held to.

#include "net/transport/vx_network_object_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

void vx_network_object_host::drop_unproven(std::uint32_t index)
{
    m_ids_in_use[m_unproven[index].peer_id] = false;
    m_unproven.erase(m_unproven.begin() + index);
}

void vx_network_object_host::note(std::string_view topic, const std::string& line)
{
    if (m_settings.log != nullptr)
    {
        (void)m_settings.log->write(topic, line);
    }
}

std::string vx_network_object_host::describe(std::uint16_t peer_id, const p2p_peer& remote) const
{
    return "peer " + std::to_string(peer_id) + " (" + m_service.address_text(remote) + ")";
}

void vx_network_object_host::take_connect_datagram(std::span<const std::uint8_t> bytes, const p2p_peer& from,
                                                   std::uint32_t now)
{
    std::uint64_t client_token = 0;
    bool is_request = false;
    // One datagram is one request at most, so it draws one answer at most.
    transport_read_datagram_views(
        bytes,
        [&](const transport_packet_view& packet)
        {
            is_request = packet.is(e_transport_packet_kind::connect_request) && packet.id == 0 &&
                         packet.payload.size() == transport_connect_payload_size;
            if (is_request)
            {
                std::memcpy(&client_token, packet.payload.data(), sizeof client_token);
            }
            return false;
        });
    if (is_request)
    {
        take_connect_request(from, client_token, now);
    }
}

void vx_network_object_host::send_accept(const p2p_peer& to, std::uint64_t client_token,
                                         std::uint64_t own_token, std::uint16_t peer_id)
{
    transport_link once;
    once.control_channel().queue_packet(
        transport_packet::accept(own_token, static_cast<std::uint16_t>(4u * peer_id + 4u)));
    if (const std::uint32_t length = once.write_control_datagram(m_buffer, m_clock(), client_token))
    {
        send_datagram(m_send_channel, length, to);
    }
}

bool vx_network_object_host::take_connect_token(const p2p_peer& from, std::uint32_t now)
{
    const std::uint64_t address = m_service.address_key(from);
    if (address == 0 || m_settings.connect_requests_per_second == 0)
    {
        return true;
    }
    // A keyed hash: which addresses share a bucket cannot be chosen from outside.
    std::uint64_t h = (address ^ m_bucket_key) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    connect_bucket& bucket = m_connect_buckets[static_cast<std::uint32_t>(h) % connect_bucket_count];
    const std::uint64_t full = std::uint64_t{m_settings.connect_request_burst} * 1000u;
    if (!bucket.used)
    {
        bucket.used = true;
        bucket.tokens = static_cast<std::uint32_t>(full);
        bucket.refilled_at = now;
    }
    // Each millisecond adds rate thousandths of a request; a long pause fills the bucket.
    const std::uint64_t added =
        std::uint64_t{now - bucket.refilled_at} * m_settings.connect_requests_per_second;
    bucket.tokens = static_cast<std::uint32_t>(std::min(full, bucket.tokens + added));
    bucket.refilled_at = now;
    if (bucket.tokens < 1000u)
    {
        return false;
    }

    bucket.tokens -= 1000u;
    return true;
}

void vx_network_object_host::take_connect_request(const p2p_peer& from, std::uint64_t client_token,
                                                  std::uint32_t now)
{
    if (!take_connect_token(from, now))
    {
        return;
    }
    // A repeated request gets the same accept again, and only that.
    for (const host_connection& c : m_connections)
    {
        if (!c.removed && c.remote == from && c.client_token == client_token)
        {
            if (c.closing == 0 && !c.draining)
            {
                send_accept(from, client_token, c.own_token, c.peer_id);
            }
            return;
        }
    }
    for (const unproven_connection& u : m_unproven)
    {
        if (u.remote == from && u.client_token == client_token)
        {
            send_accept(from, client_token, u.own_token, u.peer_id);
            return;
        }
    }

    // A newcomer takes the place of the oldest unproven connection of its address, or of all,
    // when the share or the table is full: an address that proves itself does so within a
    // round trip, so only connections that never will are pushed out.
    const std::uint64_t address = m_service.address_key(from);
    std::uint32_t same_address = 0;
    std::uint32_t oldest_of_address = 0;
    for (std::uint32_t i = 0; i < m_unproven.size(); ++i)
    {
        if (address != 0 && m_service.address_key(m_unproven[i].remote) == address)
        {
            oldest_of_address = same_address == 0 ? i : oldest_of_address;
            ++same_address;
        }
    }
    if (same_address >= m_settings.max_per_address && same_address != 0)
    {
        note("unproven_share", "Connect requests from " + m_service.address_text(from) +
                                   " over its share of unproven connections: the oldest was dropped");
        drop_unproven(oldest_of_address);
    }
    if (m_unproven.size() >= m_settings.max_unproven && !m_unproven.empty())
    {
        note("unproven_table", "Unproven connections full: the oldest (" +
                                   m_service.address_text(m_unproven.front().remote) + ") was dropped");
        drop_unproven(0);
    }
    if (m_settings.max_unproven == 0 || m_settings.max_per_address == 0)
    {
        return;
    }
    const std::uint16_t peer_id = next_peer_id();
    if (peer_id == 0)
    {
        note("peer_ids",
             "No free peer id: a connect request from " + m_service.address_text(from) + " was dropped");
        return;
    }
    m_ids_in_use[peer_id] = true;
    unproven_connection u;
    u.remote = from;
    u.client_token = client_token;
    u.own_token = transport_random_token();
    u.peer_id = peer_id;
    u.created = now;
    m_unproven.push_back(u);
    send_accept(from, client_token, u.own_token, u.peer_id);
}

void vx_network_object_host::expire_unproven(std::uint32_t now)
{
    // Under a flood of connect requests the table is swept every few milliseconds, not every pass.
    if (m_unproven.size() > transport_unproven_every_pass &&
        now - m_last_unproven_read < transport_unproven_read_ms)
    {
        return;
    }
    m_last_unproven_read = now;
    for (std::uint32_t i = 0; i < m_unproven.size();)
    {
        if (now - m_unproven[i].created > transport_unproven_ms)
        {
            drop_unproven(i);
        }
        else
        {
            ++i;
        }
    }
}

void vx_network_object_host::take_unproven_datagram(std::uint16_t peer_id,
                                                    std::span<const std::uint8_t> bytes, const p2p_peer& from,
                                                    std::uint32_t now)
{
    std::uint32_t i = 0;
    while (i < m_unproven.size() && m_unproven[i].peer_id != peer_id)
    {
        ++i;
    }
    if (i == m_unproven.size())
    {
        return;
    }
    const unproven_connection u = m_unproven[i];
    // The proof: the token chosen for the address comes back from it.
    if (now - u.created > transport_unproven_ms || from != u.remote || bytes.size() <= transport_token_size ||
        transport_datagram_token(bytes) != u.own_token)
    {
        return;
    }
    if (!make_room_for_proof(u))
    {
        // The address stays unproven until it expires.
        return;
    }
    m_unproven.erase(m_unproven.begin() + i);
    host_connection c;
    c.peer_id = u.peer_id;
    c.client_token = u.client_token;
    c.own_token = u.own_token;
    c.remote = u.remote;
    c.last_answer_time = now;
    c.last_ping_time = now;
    c.proven_at = now;
    c.send_channel = static_cast<std::uint16_t>(4u * c.peer_id + 5u);
    c.receive_channel = static_cast<std::uint16_t>(4u * c.peer_id + 4u);
    host_connection& d = push_connection(std::move(c));
    host_transport_event event;
    event.kind = e_host_event::connected;
    event.peer_id = d.peer_id;
    event.remote_id = d.remote.id;
    event.host_token = d.own_token;
    event.client_token = d.client_token;
    event.address = m_service.address_text(d.remote);
    push_event(std::move(event));
    take_datagram(d, bytes, now);
}

bool vx_network_object_host::make_room_for_proof(const unproven_connection& u)
{
    const std::uint64_t address = m_service.address_key(u.remote);
    std::uint32_t live = 0;
    std::uint32_t unadmitted_of_address = 0;
    // The list keeps the order of the proofs: the first one met is the oldest. Those that sent a
    // handshake go last.
    host_connection* oldest_unadmitted = nullptr;
    host_connection* oldest_silent = nullptr;
    host_connection* oldest_silent_of_address = nullptr;
    for (host_connection& c : m_connections)
    {
        if (c.removed)
        {
            continue;
        }
        ++live;
        if (c.admitted || c.closing != 0)
        {
            continue;
        }
        const bool same_address = address != 0 && m_service.address_key(c.remote) == address;
        oldest_unadmitted = oldest_unadmitted == nullptr ? &c : oldest_unadmitted;
        if (!c.handshake_sent)
        {
            oldest_silent = oldest_silent == nullptr ? &c : oldest_silent;
            if (same_address && oldest_silent_of_address == nullptr)
            {
                oldest_silent_of_address = &c;
            }
        }
        unadmitted_of_address += same_address ? 1 : 0;
    }
    if (unadmitted_of_address >= m_settings.max_unadmitted_per_address)
    {
        if (oldest_silent_of_address == nullptr)
        {
            note("unadmitted_share",
                 "Proof from " + m_service.address_text(u.remote) + " not taken: its address holds " +
                     std::to_string(unadmitted_of_address) + " connections waiting for their handshakes");
            return false;
        }
        // The address's share goes round: a newcomer takes the place of its oldest connection
        // that never sent a handshake, so one player behind an address that floods it still gets
        // in by handshaking in time.
        note("unadmitted_share",
             "Proof from " + m_service.address_text(u.remote) +
                 " over its share of connections not yet admitted: " +
                 describe(oldest_silent_of_address->peer_id, oldest_silent_of_address->remote) +
                 ", without a handshake, was closed");
        end_unadmitted(*oldest_silent_of_address);
        return true;
    }
    const std::uint32_t free = live < m_settings.max_connections ? m_settings.max_connections - live : 0;
    host_connection* const pushed_out = oldest_silent != nullptr ? oldest_silent : oldest_unadmitted;
    if (free <= m_settings.reserved_connections && pushed_out != nullptr)
    {
        note("unadmitted_table", "Connections not yet admitted fill the table: the oldest, " +
                                     describe(pushed_out->peer_id, pushed_out->remote) + ", was closed");
        end_unadmitted(*pushed_out);
        return true;
    }
    if (free == 0)
    {
        note("connections_full", "Connections full: " + describe(u.peer_id, u.remote) + " was not taken");
        return false;
    }
    return true;
}

void vx_network_object_host::end_unadmitted(host_connection& c)
{
    c.link.clear_send_lists();
    c.link.queue_disconnect();
    c.closing = 1;
    c.draining = false;
    send_control(c, m_pass_time, c.send_channel);
    remove_connection(c.peer_id);
}

void vx_network_object_host::take_datagram(host_connection& c, std::span<const std::uint8_t> bytes,
                                           std::uint32_t now)
{
    bool drop_rest = false;
    // Acknowledgements alone make nothing due sooner: they only take packets out of the send
    // lists, so the connection's quiet time stays an early bound, unless they move a full window
    // that holds packets back. What else arrives queues an acknowledgement or a delivery, and a
    // closing or draining connection may end on an acknowledgement: those get a visit this pass.
    bool visit = c.closing != 0 || c.draining;
    // The caps only need a look when the datagram added to what the connection holds.
    bool added = false;
    transport_read_datagram_views(bytes,
                                  [&](const transport_packet_view& packet)
                                  {
                                      visit = visit || !packet.is(e_transport_packet_kind::acknowledgement) ||
                                              c.link.window_full(packet.channel);
                                      added = handle_packet(c, packet, now, drop_rest) || added;
                                      return !drop_rest && !c.removed;
                                  });
    if (visit)
    {
        touch(c);
    }
    else if (c.quiet && c.quiet_until == m_next_visit)
    {
        // The acknowledgement may have taken out what the host's next visit was set for (a
        // resend): the quiet times are looked at again this pass, so the thread does not wake
        // for a visit that finds nothing to do.
        c.requiet = true;
        m_any_requiet = true;
    }
    if (added && !c.removed && c.closing == 0)
    {
        check_receive_caps(c);
    }
}

void vx_network_object_host::check_receive_caps(host_connection& c)
{
    const std::uint64_t held = c.link.received_bytes();
    const std::uint64_t cap =
        c.admitted ? m_settings.admitted_receive_bytes : m_settings.pending_receive_bytes;
    std::string reason;
    if (held > cap)
    {
        reason = "message over " + std::to_string(cap) + " bytes" + (c.admitted ? "" : " before admission");
    }
    else
    {
        const std::uint64_t address = m_service.address_key(c.remote);
        std::uint64_t total = 0;
        for (const host_connection& other : m_connections)
        {
            if (!other.removed && address != 0 && m_service.address_key(other.remote) == address)
            {
                total += other.link.received_bytes();
            }
        }
        if (total <= m_settings.address_receive_bytes)
        {
            return;
        }
        reason =
            "messages of its address over " + std::to_string(m_settings.address_receive_bytes) + " bytes";
    }
    note("receive_cap", "Disconnected " + describe(c.peer_id, c.remote) + ": " + reason);
    c.link.clear_receive_lists();
    close_connection(c);
}

void vx_network_object_host::check_send_backlog(host_connection& c, std::uint32_t now, std::uint32_t oldest)
{
    if (c.closing != 0)
    {
        return;
    }
    const std::uint64_t queued = c.link.queued_bytes();
    const std::uint32_t age = now - oldest;
    std::string reason;
    if (queued > m_settings.send_backlog_bytes)
    {
        reason = std::to_string(queued) + " bytes waiting to be sent";
    }
    else if (age > m_settings.send_backlog_ms)
    {
        reason = "data unacknowledged for " + std::to_string(age / 1000) + " s";
    }
    else
    {
        return;
    }
    note("send_backlog", "Disconnected " + describe(c.peer_id, c.remote) + ": " + reason);
    close_connection(c);
}
