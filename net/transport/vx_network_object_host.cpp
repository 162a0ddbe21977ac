#include "net/transport/vx_network_object_host.h"

#include "engine/core/clock.h"

#include <sodium.h>

#include <algorithm>
#include <bit>
#include <utility>

transport_clock transport_default_clock()
{
    return [] { return time_now_ms(); };
}

std::uint64_t transport_random_token()
{
    for (;;)
    {
        std::uint64_t token = 0;
        randombytes_buf(&token, sizeof token);
        if (token != 0)
        {
            return token;
        }
    }
}

namespace
{

bool is_control(const transport_packet_view& packet)
{
    return packet.channel == transport_control_channel;
}

} // namespace

vx_network_object_host::vx_network_object_host(p2p_datagram_service& service, transport_clock clock,
                                               host_settings settings)
    : m_service(service), m_clock(std::move(clock)), m_settings(settings),
      m_bucket_key(transport_random_token())
{
    if (m_settings.max_connections > transport_max_peer_id)
    {
        m_settings.max_connections = transport_max_peer_id;
    }
}

// ---- game side ----

void vx_network_object_host::push_command(host_send_command command)
{
    m_commands.push(std::move(command));
    if (m_command_signal)
    {
        m_command_signal();
    }
}

void vx_network_object_host::request_shutdown()
{
    push_command(make_host_command(e_host_command::shut_down));
}

void vx_network_object_host::send_to_peer(std::uint16_t peer_id, vx_array<std::uint8_t> block,
                                          std::uint32_t sub_channel)
{
    host_send_command command = make_host_command(e_host_command::send, peer_id);
    command.data = std::move(block);
    command.sub_channel = sub_channel;
    push_command(std::move(command));
}

void vx_network_object_host::disconnect_peer(std::uint16_t peer_id, bool after_pending_data)
{
    host_send_command command = make_host_command(e_host_command::disconnect, peer_id);
    command.after_pending_data = after_pending_data;
    push_command(std::move(command));
}

void vx_network_object_host::verify_peer(std::uint16_t peer_id)
{
    push_command(make_host_command(e_host_command::verify, peer_id));
}

void vx_network_object_host::admit_peer(std::uint16_t peer_id)
{
    push_command(make_host_command(e_host_command::admit, peer_id));
}

bool vx_network_object_host::close_requested() const
{
    std::lock_guard lock(m_mutex);
    return m_close_requested;
}

bool vx_network_object_host::set_close_requested()
{
    std::lock_guard lock(m_mutex);
    return !std::exchange(m_close_requested, true);
}

bool vx_network_object_host::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void vx_network_object_host::set_finished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

// ---- connections ----

std::uint32_t vx_network_object_host::connection_count() const
{
    std::uint32_t n = 0;
    for (const host_connection& c : m_connections)
    {
        n += c.removed ? 0 : 1;
    }
    return n;
}

const vx_network_object_host::host_connection*
vx_network_object_host::find_connection(std::uint16_t peer_id) const
{
    return const_cast<vx_network_object_host*>(this)->find_live(peer_id);
}

vx_network_object_host::host_connection* vx_network_object_host::find_live(std::uint16_t peer_id)
{
    // A caller's id past the largest names no connection.
    if (peer_id >= m_connection_index.size())
    {
        return nullptr;
    }
    const std::uint32_t index = m_connection_index[peer_id];
    if (index == no_connection)
    {
        return nullptr;
    }
    host_connection& c = m_connections.at(index);
    return !c.removed && c.peer_id == peer_id ? &c : nullptr;
}

vx_network_object_host::host_connection& vx_network_object_host::push_connection(host_connection c)
{
    const std::uint16_t peer_id = c.peer_id;
    host_connection& d = m_connections.push_back(std::move(c));
    m_connection_index[peer_id] = m_connections.size() - 1;
    touch(d);
    const std::uint32_t at = time_out_at(d);
    if (!m_time_out_check_set || static_cast<std::int32_t>(at - m_time_out_check) < 0)
    {
        m_time_out_check = at;
        m_time_out_check_set = true;
    }
    return d;
}

std::uint32_t vx_network_object_host::time_out_at(const host_connection& c) const
{
    const std::uint32_t heard = c.last_answer_time + transport_time_out_ms;
    if (c.admitted && c.closing == 0)
    {
        return heard;
    }
    const std::uint32_t limit =
        c.closing != 0 ? c.closing_since + m_settings.closing_ms : c.proven_at + m_settings.unadmitted_ms;
    return static_cast<std::int32_t>(limit - heard) < 0 ? limit : heard;
}

void vx_network_object_host::touch(host_connection& c)
{
    c.quiet = false;
    m_any_touched = true;
}

std::uint16_t vx_network_object_host::next_peer_id()
{
    for (std::uint32_t tries = 0; tries < transport_max_peer_id; ++tries)
    {
        m_connection_counter = m_connection_counter >= transport_max_peer_id ? 1 : m_connection_counter + 1;
        const auto id = static_cast<std::uint16_t>(m_connection_counter);
        if (!m_ids_in_use[id])
        {
            return id;
        }
    }
    return 0;
}

vx_network_object_host::host_connection&
vx_network_object_host::add_connection(const p2p_peer& remote, std::uint64_t client_token, std::uint32_t now)
{
    host_connection c;
    c.peer_id = next_peer_id();
    m_ids_in_use[c.peer_id] = true;
    c.client_token = client_token;
    c.own_token = transport_random_token();
    c.remote = remote;
    c.last_answer_time = now;
    c.last_ping_time = now;
    c.proven_at = now;
    c.send_channel = static_cast<std::uint16_t>(4u * c.peer_id + 5u);
    c.receive_channel = static_cast<std::uint16_t>(4u * c.peer_id + 4u);
    return push_connection(std::move(c));
}

void vx_network_object_host::remove_connection(std::uint16_t peer_id)
{
    push_event(e_host_event::disconnected, peer_id);
    if (host_connection* c = find_live(peer_id))
    {
        m_service.close(c->remote);
        c->removed = true;
        m_any_removed = true;
        m_ids_in_use[c->peer_id] = false;
    }
}

void vx_network_object_host::take_out_removed()
{
    if (!std::exchange(m_any_removed, false))
    {
        return;
    }
    bool any = false;
    for (std::uint32_t i = 0; i < m_connections.size();)
    {
        if (m_connections.at(i).removed)
        {
            // Its entry may name a later position (earlier erases moved it down) or a newer
            // connection with the id; the live ones are indexed again below.
            m_connection_index[m_connections.at(i).peer_id] = no_connection;
            (void)m_connections.erase_at(i);
            any = true;
        }
        else
        {
            ++i;
        }
    }
    if (any)
    {
        for (std::uint32_t i = 0; i < m_connections.size(); ++i)
        {
            m_connection_index[m_connections.at(i).peer_id] = i;
        }
    }
}

void vx_network_object_host::close_connection(host_connection& c)
{
    if (!c.admitted && m_state == e_state::listening)
    {
        end_unadmitted(c);
        return;
    }
    c.link.clear_send_lists();
    c.link.queue_disconnect();
    c.closing = 1;
    c.closing_since = m_pass_time;
    c.draining = false;
    touch(c);
    if (m_state == e_state::listening)
    {
        const std::uint32_t at = time_out_at(c);
        if (!m_time_out_check_set || static_cast<std::int32_t>(at - m_time_out_check) < 0)
        {
            m_time_out_check = at;
            m_time_out_check_set = true;
        }
    }
}

void vx_network_object_host::close_connection_of(const p2p_peer& remote)
{
    for (std::uint32_t i = 0; i < m_unproven.size(); ++i)
    {
        if (m_unproven[i].remote == remote)
        {
            drop_unproven(i);
            break;
        }
    }
    for (host_connection& c : m_connections)
    {
        if (!c.removed && c.closing == 0 && c.remote == remote)
        {
            close_connection(c);
            return;
        }
    }
}

void vx_network_object_host::close(std::uint32_t value)
{
    for (const host_connection& c : m_connections)
    {
        m_service.close(c.remote);
    }
    while (!m_unproven.empty())
    {
        drop_unproven(static_cast<std::uint32_t>(m_unproven.size() - 1));
    }
    host_transport_event event;
    event.kind = e_host_event::closed;
    event.value = value;
    push_event(std::move(event));
    set_finished();
}

void vx_network_object_host::push_event(e_host_event kind, std::uint16_t peer_id)
{
    host_transport_event event;
    event.kind = kind;
    event.peer_id = peer_id;
    push_event(std::move(event));
}

void vx_network_object_host::push_event(host_transport_event event)
{
    m_untaken[untaken_slot(event.peer_id)].fetch_add(host_event_cost(event), std::memory_order_relaxed);
    m_events.push(vx_make_owned<host_transport_event>(std::move(event)));
}

bool vx_network_object_host::pop_transport_event(vx_owned_ptr<host_transport_event>& holder)
{
    if (!m_events.pop(holder))
    {
        return false;
    }
    m_untaken[untaken_slot(holder->peer_id)].fetch_sub(host_event_cost(*holder), std::memory_order_relaxed);
    return true;
}

std::uint64_t vx_network_object_host::untaken_event_bytes(std::uint16_t peer_id) const
{
    return m_untaken[untaken_slot(peer_id)].load(std::memory_order_relaxed);
}

bool vx_network_object_host::check_untaken_cap(host_connection& c)
{
    if (untaken_event_bytes(c.peer_id) <= m_settings.untaken_event_bytes)
    {
        return false;
    }
    if (c.closing == 0)
    {
        note("untaken_cap", "Disconnected " + describe(c.peer_id, c.remote) +
                                ": messages not taken by the game over " +
                                std::to_string(m_settings.untaken_event_bytes) + " bytes");
        c.link.clear_receive_lists();
        close_connection(c);
    }
    return true;
}

void vx_network_object_host::send_control(host_connection& c, std::uint32_t now, std::uint16_t channel)
{
    if (c.link.may_write_control(now))
    {
        (void)send_from_link(c, now, true, channel);
    }
}

void vx_network_object_host::flush(host_connection& c, std::uint32_t now)
{
    // The service is called only while the link may have something to write.
    while (c.link.may_write_control(now) && send_from_link(c, now, true, c.send_channel) != 0)
    {
    }
    while (c.link.may_write_data(now) && send_from_link(c, now, false, c.send_channel + 2u) != 0)
    {
    }
}

// ---- the pump ----

bool vx_network_object_host::update()
{
    const std::uint32_t now = m_clock();
    m_pass_time = now;
    if (m_state == e_state::idle)
    {
        return update_idle();
    }
    m_in_pass = true;
    const bool go_on = m_state == e_state::listening ? update_listening(now) : update_shutting_down(now);
    m_in_pass = false;
    // A pass that sent nothing leaves the service's batch alone.
    if (std::exchange(m_send_batch_open, false))
    {
        m_service.end_send_batch();
    }
    return go_on;
}

std::uint32_t vx_network_object_host::wait_ms(std::uint32_t now, std::uint32_t most) const
{
    if (m_commands.size() != 0)
    {
        return 1;
    }
    if (m_state != e_state::listening || !m_unproven.empty())
    {
        // Shutting down, or unproven connections to read and expire: every millisecond.
        return m_state == e_state::idle ? most : 1;
    }
    std::int64_t wait = most;
    auto until = [&](std::uint32_t at)
    {
        const std::int64_t left = static_cast<std::int32_t>(at - now);
        wait = left < wait ? left : wait;
    };
    if (m_any_touched)
    {
        return 1;
    }
    if (!m_connections.empty())
    {
        // The walk runs once now reaches m_next_visit.
        until(m_next_visit);
    }
    if (m_time_out_check_set)
    {
        // Time-outs are checked once now passes m_time_out_check.
        until(m_time_out_check + 1);
    }
    return wait < 1 ? 1 : static_cast<std::uint32_t>(wait);
}

void vx_network_object_host::send_datagram(std::uint32_t channel, std::uint32_t length, const p2p_peer& to)
{
    if (m_in_pass && !m_send_batch_open)
    {
        m_service.begin_send_batch();
        m_send_batch_open = true;
    }
    m_service.send(channel, std::span(m_buffer.data(), length), to);
}

std::uint32_t vx_network_object_host::send_from_link(host_connection& c, std::uint32_t now, bool control,
                                                     std::uint32_t channel)
{
    transport_link_writer writer(c.link, now, c.client_token, control);
    if (m_in_pass && !m_send_batch_open)
    {
        // A pass that sends nothing opens no batch, so its first datagram is written aside.
        const std::uint32_t length = writer.write(m_first_datagram);
        if (length != 0)
        {
            m_service.begin_send_batch();
            m_send_batch_open = true;
            m_service.send(channel, std::span(m_first_datagram.data(), length), c.remote);
        }
        return length;
    }
    return m_service.send_written(channel, c.remote, writer);
}

bool vx_network_object_host::update_idle()
{
    vx_owned_ptr<host_send_command> command;
    while (pop_send_command(command))
    {
        if (command->kind == e_host_command::start_listening)
        {
            m_send_channel = 1;
            m_receive_channel = 0;
            m_buffer.reserve(transport_datagram_size);
            m_state = e_state::listening;
        }
        else if (command->kind == e_host_command::shut_down)
        {
            set_finished();
            return false;
        }
    }
    return true;
}

bool vx_network_object_host::update_listening(std::uint32_t now)
{
    run_commands(now);
    if (m_state != e_state::listening)
    {
        // The disconnects go out from the shut-down passes.
        return true;
    }
    expire_unproven(now);
    m_service.read_all(*this);
    send_and_deliver(now);
    time_out(now);
    take_out_removed();
    return true;
}

void vx_network_object_host::run_commands(std::uint32_t now)
{
    // One lock takes every command queued so far.
    m_commands.take_all(m_taken_commands);
    for (host_send_command& taken : m_taken_commands)
    {
        host_send_command* const command = &taken;
        switch (command->kind)
        {
        case e_host_command::shut_down:
            m_state = e_state::shutting_down;
            for (host_connection& c : m_connections)
            {
                if (!c.removed && c.closing == 0)
                {
                    close_connection(c);
                }
            }
            while (!m_unproven.empty())
            {
                drop_unproven(static_cast<std::uint32_t>(m_unproven.size() - 1));
            }
            m_shut_down_time = now;
            break;
        case e_host_command::send:
            // A connection waiting to close takes nothing new, but a refused one is still
            // answered (it may send another handshake until it is freed).
            if (host_connection* c = find_live(command->peer_id);
                c != nullptr && (!c->draining || !c->admitted) && c->closing == 0)
            {
                touch(*c);
                c->link.queue_message(std::span(command->data.data(), command->data.size()),
                                      command->sub_channel);
            }
            break;
        case e_host_command::disconnect:
            if (host_connection* c = find_live(command->peer_id))
            {
                touch(*c);
                if (!command->after_pending_data)
                {
                    if (c->closing == 0)
                    {
                        close_connection(*c);
                    }
                }
                else if (c->closing == 0 && (!c->draining || !c->admitted))
                {
                    // A refusal's wait starts again with each refusal.
                    c->draining = true;
                    c->drain_start = now;
                }
            }
            break;
        case e_host_command::verify:
            if (host_connection* c = find_live(command->peer_id))
            {
                m_service.verify(c->remote);
                // Only the verified peer speaks for the id now.
                for (host_connection& other : m_connections)
                {
                    if (!other.removed && other.closing == 0 && &other != c &&
                        other.remote.id == c->remote.id && other.remote.address != c->remote.address)
                    {
                        close_connection(other);
                    }
                }
                for (std::uint32_t i = 0; i < m_unproven.size();)
                {
                    if (m_unproven[i].remote.id == c->remote.id)
                    {
                        drop_unproven(i);
                    }
                    else
                    {
                        ++i;
                    }
                }
            }
            break;
        case e_host_command::admit:
            if (host_connection* c = find_live(command->peer_id))
            {
                // A handshake after a refusal may be admitted: the connection stays.
                c->admitted = true;
                c->draining = false;
                touch(*c);
            }
            break;
        case e_host_command::start_listening:
            break;
        }
    }
    host_command_queue::clear(m_taken_commands);
}

bool vx_network_object_host::on_datagram(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                                         const p2p_peer& from)
{
    const std::uint32_t now = m_pass_time;
    // Connect requests come on channel 0 (and 2); a connection's datagrams on 4k + 4 and 4k + 6
    // for peer id k. Other channels are not the host's.
    if (channel == m_receive_channel || channel == m_receive_channel + 2u)
    {
        if (m_state == e_state::listening)
        {
            take_connect_datagram(bytes, from, now);
        }
        return true;
    }
    if (channel < 4 || (channel & 1u) != 0 || channel > 4u * transport_max_peer_id + 6u)
    {
        return false;
    }
    const auto peer_id = static_cast<std::uint16_t>((channel - 4u) / 4u);
    if (host_connection* c = find_live(peer_id))
    {
        if (m_state == e_state::shutting_down)
        {
            take_closing_datagram(*c, bytes, from);
        }
        // The token must come from the peer it was given to.
        else if (c->remote == from && bytes.size() > transport_token_size &&
                 transport_datagram_token(bytes) == c->own_token)
        {
            take_datagram(*c, bytes, now);
        }
        return true;
    }
    if (m_state == e_state::listening)
    {
        take_unproven_datagram(peer_id, bytes, from, now);
    }
    return true;
}

bool vx_network_object_host::handle_packet(host_connection& c, const transport_packet_view& packet,
                                           std::uint32_t now, bool& drop_rest)
{
    const bool control = is_control(packet);
    if (c.closing != 0)
    {
        if (!control || !packet.is(e_transport_packet_kind::acknowledgement))
        {
            return false;
        }
        const transport_packet* acked = c.link.control_channel().find_awaiting(packet.id);
        if (acked != nullptr && acked->is(e_transport_packet_kind::disconnect))
        {
            remove_connection(c.peer_id);
            drop_rest = true;
        }
        else if (acked != nullptr)
        {
            c.link.control_channel().remove_acked(packet.id);
        }
        return false;
    }
    if (packet.is(e_transport_packet_kind::disconnect))
    {
        // Only the control channel ends a connection.
        if (control)
        {
            c.link.clear_send_lists();
            c.link.control_channel().queue_ack(packet.id, transport_control_channel);
            send_control(c, now, c.send_channel);
            remove_connection(c.peer_id);
            drop_rest = true;
        }
        return false;
    }
    if (control && packet.is(e_transport_packet_kind::acknowledgement))
    {
        const transport_packet* acked = c.link.control_channel().find_awaiting(packet.id);
        if (acked != nullptr && acked->is(e_transport_packet_kind::ping))
        {
            c.round_trip = now - acked->last_send_time;
            c.last_answer_time = now;
            host_transport_event event;
            event.kind = e_host_event::round_trip;
            event.peer_id = c.peer_id;
            event.round_trip_ms = c.round_trip;
            push_event(std::move(event));
        }
    }
    return c.link.receive_packet(packet);
}

void vx_network_object_host::send_and_deliver(std::uint32_t now)
{
    // With no connection touched since the last walk, none needs a visit before the earliest
    // quiet time that walk saw.
    if (!m_any_touched && !m_any_requiet && static_cast<std::int32_t>(now - m_next_visit) < 0)
    {
        return;
    }
    m_any_touched = false;
    m_any_requiet = false;
    std::int64_t next_visit = std::int64_t{1} << 30;
    for (std::uint32_t i = 0; i < m_connections.size(); ++i)
    {
        host_connection& c = m_connections.at(i);
        if (c.removed)
        {
            continue;
        }
        if (c.requiet && c.quiet && static_cast<std::int32_t>(now - c.quiet_until) < 0)
        {
            // Only its quiet time is set again; due now after all, it is visited below.
            set_quiet_time(c, now, c.closing == 0 ? c.link.oldest_unacknowledged_time(now) : now);
        }
        if (c.quiet && static_cast<std::int32_t>(now - c.quiet_until) < 0)
        {
            next_visit = std::min<std::int64_t>(next_visit, static_cast<std::int32_t>(c.quiet_until - now));
            continue;
        }
        // Unsigned differences keep working across the wrap of the clock.
        if (now - c.last_ping_time > transport_ping_interval_ms)
        {
            c.last_ping_time = now;
            c.link.queue_ping();
        }
        // A refused connection that sent another handshake waits for the session's answer to it.
        if (c.draining && !c.admitted && deliver_messages(c))
        {
            c.draining = false;
        }
        if (c.draining && (!c.link.has_unacknowledged_data() || now - c.drain_start > drain_limit(c)))
        {
            close_connection(c);
        }
        if (c.removed)
        {
            continue;
        }
        // Writing changes no first-send time the backlog looks at: one look serves the visit.
        const std::uint32_t oldest = c.closing == 0 ? c.link.oldest_unacknowledged_time(now) : now;
        check_send_backlog(c, now, oldest);
        flush(c, now);
        (void)deliver_messages(c);
        set_quiet_time(c, now, oldest);
        next_visit = std::min<std::int64_t>(
            next_visit, c.quiet ? static_cast<std::int32_t>(c.quiet_until - now) : std::int64_t{0});
    }
    m_next_visit = now + static_cast<std::uint32_t>(next_visit);
}

bool vx_network_object_host::deliver_messages(host_connection& c)
{
    bool any = false;
    if (check_untaken_cap(c))
    {
        return any;
    }
    vx_owned_ptr<transport_packet> holder;
    for (std::uint32_t used = c.link.used_sub_channels(); used != 0; used &= used - 1)
    {
        const auto s = static_cast<std::uint32_t>(std::countr_zero(used));
        while (c.link.sub_channel(s).take_message(holder))
        {
            if (!holder->is(e_transport_packet_kind::data_fragment))
            {
                continue;
            }
            any = true;
            c.handshake_sent = true;
            host_transport_event event;
            event.kind = e_host_event::message;
            event.peer_id = c.peer_id;
            event.data = holder->payload.release_block();
            push_event(std::move(event));
            if (check_untaken_cap(c))
            {
                return any;
            }
        }
    }
    return any;
}

void vx_network_object_host::set_quiet_time(host_connection& c, std::uint32_t now, std::uint32_t oldest) const
{
    // Milliseconds from now until the first timer is due (its condition is "more than the
    // interval has passed"); a far bound keeps clock differences in range.
    std::int64_t quiet_for = std::int64_t{1} << 30;
    auto until = [&](std::uint32_t since, std::uint32_t interval)
    {
        const std::int64_t left = std::int64_t{interval} + 1 - std::int64_t{now - since};
        quiet_for = left < quiet_for ? left : quiet_for;
    };
    until(c.last_ping_time, transport_ping_interval_ms);
    if (c.draining)
    {
        until(c.drain_start, drain_limit(c));
    }
    if (c.closing == 0)
    {
        until(oldest, m_settings.send_backlog_ms);
    }
    const std::int64_t writes = c.link.quiet_for(now);
    quiet_for = writes < quiet_for ? writes : quiet_for;
    c.requiet = false;
    c.quiet = !c.removed && quiet_for > 0;
    c.quiet_until = now + static_cast<std::uint32_t>(c.quiet ? quiet_for : 0);
}

void vx_network_object_host::time_out(std::uint32_t now)
{
    // Answer times only grow, so no connection times out before the earliest deadline of the
    // last walk.
    if (!m_time_out_check_set || static_cast<std::int32_t>(now - m_time_out_check) <= 0)
    {
        return;
    }
    m_time_out_check_set = false;
    for (std::uint32_t i = 0; i < m_connections.size(); ++i)
    {
        host_connection& c = m_connections.at(i);
        if (c.removed)
        {
            continue;
        }
        if (now - c.last_answer_time > transport_time_out_ms ||
            (c.closing != 0 && now - c.closing_since > m_settings.closing_ms))
        {
            remove_connection(c.peer_id);
            continue;
        }
        if (!c.admitted && c.closing == 0 && now - c.proven_at > m_settings.unadmitted_ms)
        {
            note("unadmitted", "Closed " + describe(c.peer_id, c.remote) + ": no handshake admitted within " +
                                   std::to_string(m_settings.unadmitted_ms / 1000) + " s");
            close_connection(c);
            continue;
        }
        const std::uint32_t at = time_out_at(c);
        if (!m_time_out_check_set || static_cast<std::int32_t>(at - m_time_out_check) < 0)
        {
            m_time_out_check = at;
            m_time_out_check_set = true;
        }
    }
}

void vx_network_object_host::take_closing_datagram(host_connection& c, std::span<const std::uint8_t> bytes,
                                                   const p2p_peer& from)
{
    if (c.removed || transport_datagram_token(bytes) != c.own_token || from != c.remote)
    {
        return;
    }
    transport_read_datagram_views(
        bytes,
        [&](const transport_packet_view& packet)
        {
            if (!is_control(packet) || !packet.is(e_transport_packet_kind::acknowledgement))
            {
                return true;
            }
            const transport_packet* acked = c.link.control_channel().find_awaiting(packet.id);
            if (acked != nullptr && acked->is(e_transport_packet_kind::disconnect))
            {
                push_event(e_host_event::disconnected, c.peer_id);
                c.removed = true;
                m_any_removed = true;
                m_ids_in_use[c.peer_id] = false;
                return false;
            }
            return true;
        });
}

bool vx_network_object_host::update_shutting_down(std::uint32_t now)
{
    m_service.read_all(*this);
    take_out_removed();
    for (std::uint32_t i = 0; i < m_connections.size(); ++i)
    {
        send_control(m_connections.at(i), now, m_connections.at(i).send_channel);
    }
    if (!m_connections.empty() && now - m_shut_down_time <= transport_closing_ms)
    {
        return true;
    }
    close(0);
    return false;
}
