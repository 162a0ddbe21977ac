/*
 * Runs one client connection as a state machine that update() steps once per pass: idle takes a
 * connect command, connecting repeats the request until an accept comes, connected carries
 * messages, and closing waits for the disconnect to be acknowledged. Each reading state calls
 * read_pass, and the service hands the datagrams back through on_datagram, which picks the take_
 * method by m_reader and m_state. The game side shares only the command and event queues and the
 * flags under m_mutex. Every ending goes through close(), which queues the last event and marks
 * the object finished, after which update() returns false.
 */
#include "net/transport/vx_network_object_client.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace
{

// The proof after a repeated accept acknowledges nothing: a new connection's pings are far from
// this id.
constexpr std::uint16_t proof_ack_id = 0xFFFF;

} // namespace

vx_network_object_client::vx_network_object_client(p2p_datagram_service& service, transport_clock clock)
    : m_service(service), m_clock(std::move(clock))
{
}

void vx_network_object_client::push_command(client_send_command command)
{
    // Queued before the signal, so that the thread it wakes finds the command.
    m_commands.push(std::move(command));
    if (m_command_signal)
    {
        m_command_signal();
    }
}

void vx_network_object_client::queue_send(vx_array<std::uint8_t> block, std::uint32_t sub_channel)
{
    client_send_command command = make_client_command(e_client_command::send);
    command.data = std::move(block);
    command.sub_channel = sub_channel;
    push_command(std::move(command));
}

void vx_network_object_client::request_disconnect()
{
    push_command(make_client_command(e_client_command::disconnect));
}

bool vx_network_object_client::close_requested() const
{
    std::lock_guard lock(m_mutex);
    return m_close_requested;
}

bool vx_network_object_client::set_close_requested()
{
    std::lock_guard lock(m_mutex);
    // exchange returns the old value, so only the first call gives true; the owner relies on this
    // to ask for the disconnect once.
    return !std::exchange(m_close_requested, true);
}

bool vx_network_object_client::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void vx_network_object_client::set_finished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

// Only queues the request; the next pass sends it from update_connecting. Both times start at now:
// m_time_mark limits the whole attempt, m_last_request_time spaces the repeats.
void vx_network_object_client::begin_connect(std::uint64_t server_id, std::uint32_t now)
{
    m_server = {server_id, 0};
    m_send_channel = connect_channel;
    m_receive_channel = accept_channel;
    m_own_token = transport_random_token();
    m_link.control_channel().queue_packet(transport_packet::connect_request(m_own_token));
    m_state = e_state::connecting;
    m_time_mark = now;
    m_last_request_time = now;
}

void vx_network_object_client::close(std::uint32_t reason)
{
    client_transport_event event;
    event.kind = e_client_event::disconnected;
    event.reason = reason;
    // The event goes in before set_finished(), so whoever sees finished() return true can still
    // pop the reason.
    m_events.push(vx_make_owned<client_transport_event>(std::move(event)));
    m_service.close(m_server);
    set_finished();
}

void vx_network_object_client::send_control(std::uint32_t now)
{
    transport_link_writer writer(m_link, now, m_remote_token, true);
    // Sends one datagram at most. Before the accept the token is still 0 and the channel is the
    // connect channel; take_accept replaces both, so a call later in the same pass already uses
    // the new ones.
    if (m_link.may_write_control(now))
    {
        (void)m_service.send_written(m_send_channel, m_server, writer);
    }
}

bool vx_network_object_client::update()
{
    m_service.begin_send_batch();
    const bool go_on = update_state();
    m_service.end_send_batch();
    return go_on;
}

std::uint32_t vx_network_object_client::wait_ms(std::uint32_t now, std::uint32_t most) const
{
    if (m_state == e_state::idle || m_commands.size() != 0)
    {
        // Commands left for a later pass (those pushed before the connection) are taken next.
        return m_commands.size() != 0 ? 1 : most;
    }
    if (m_state != e_state::connected)
    {
        // Connecting and closing are short: every millisecond.
        return 1;
    }
    std::int64_t wait = m_link.quiet_for(now);
    if (m_waiting)
    {
        // The same rule as in ask_again: one second after the later of the two times. With 3500
        // and 2000 at now = 4300 this gives 200 ms. The signed cast makes an overdue time negative
        // instead of huge, and the return raises it to 1.
        const std::int64_t ask = static_cast<std::int32_t>(std::max(m_waiting_since, m_last_request_time) +
                                                           transport_connect_repeat_ms - now);
        wait = ask < wait ? ask : wait;
    }
    // The time-out is checked once more than transport_time_out_ms has passed.
    const std::int64_t time_out = static_cast<std::int32_t>(m_time_mark + transport_time_out_ms + 1 - now);
    wait = time_out < wait ? time_out : wait;
    wait = wait < most ? wait : most;
    return wait < 1 ? 1 : static_cast<std::uint32_t>(wait);
}

bool vx_network_object_client::update_state()
{
    const std::uint32_t now = m_clock();
    switch (m_state)
    {
    case e_state::idle:
    {
        vx_owned_ptr<client_send_command> command;
        // A send found ahead of any connect is popped and dropped here; commands behind the
        // connect stay queued.
        while (pop_send_command(command))
        {
            if (command->kind == e_client_command::connect)
            {
                begin_connect(command->remote_id, now);
                // Later commands wait for the connection.
                return true;
            }
            if (command->kind == e_client_command::disconnect)
            {
                close(client_reason_closed);
                return false;
            }
        }
        return true;
    }
    case e_state::connecting:
        return update_connecting(now);
    case e_state::connected:
        return update_connected(now);
    case e_state::closing:
        return update_closing(now);
    }
    return true;
}

bool vx_network_object_client::read_pass(e_reader reader, std::uint32_t now)
{
    // on_datagram gets only the channel, bytes and sender, so the reader and the pass time reach
    // it through these members, which must be set before read_all.
    m_reader = reader;
    m_read_time = now;
    m_read_ended = false;
    m_service.read_all(*this);
    return !m_read_ended;
}

bool vx_network_object_client::on_datagram(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                                           const p2p_peer& from)
{
    // Until the server answers, an accept may come again (on the channel of the first).
    const bool again = !m_heard && m_state == e_state::connected && channel == accept_channel;
    // With a channel base of 6 the client sends on 6 and 8 and listens on 7 and 9. Only a channel
    // outside its own gives false; a datagram ignored for another reason still gives true.
    if (channel != m_receive_channel && channel != m_receive_channel + 2u && !again)
    {
        return false;
    }
    // The own token ties a datagram to this connection, so one meant for another token is
    // swallowed. So is the rest of a pass in which the connection has ended.
    if (m_read_ended || transport_datagram_token(bytes) != m_own_token)
    {
        return true;
    }
    if (again)
    {
        if (m_reader != e_reader::closing)
        {
            take_accept(bytes, from);
        }
        return true;
    }
    switch (m_reader)
    {
    case e_reader::connecting:
        // The server's id is not known yet: the own token alone picks the accept out. What
        // follows the accept in the same pass is the connection's.
        if (m_state == e_state::connecting)
        {
            take_accept(bytes, from);
        }
        else if (from == m_server)
        {
            take_connected(bytes);
        }
        break;
    case e_reader::connected:
        if (from == m_server)
        {
            take_connected(bytes);
        }
        break;
    case e_reader::closing:
        if (from == m_server)
        {
            take_closing(bytes);
        }
        break;
    }
    return true;
}

void vx_network_object_client::take_accept(std::span<const std::uint8_t> bytes, const p2p_peer& from)
{
    bool accepted = false;
    transport_read_datagram_views(bytes,
                                  [&](const transport_packet_view& packet)
                                  {
                                      std::uint64_t token = 0;
                                      std::uint16_t base = 0;
                                      accepted = packet.is(e_transport_packet_kind::accept) &&
                                                 packet.payload.size() == transport_accept_payload_size;
                                      // The payload is 8 bytes of token, then 2 bytes of channel
                                      // base; memcpy reads them whatever their alignment. Members
                                      // are written only for a well-formed accept, so any other
                                      // datagram leaves the connection as it was.
                                      if (accepted)
                                      {
                                          std::memcpy(&token, packet.payload.data(), sizeof token);
                                          std::memcpy(&base, packet.payload.data() + 8, sizeof base);
                                          m_remote_token = token;
                                          m_send_channel = base;
                                          m_receive_channel = static_cast<std::uint16_t>(base + 1u);
                                      }
                                      // Only the first packet of the datagram is looked at.
                                      return false;
                                  });
    if (!accepted)
    {
        return;
    }
    m_server = from;
    // Each accept starts the question afresh whether the server hears this client, which is what
    // ask_again works from.
    m_heard = false;
    m_waiting = false;
    if (m_state == e_state::connected)
    {
        // An accept again (perhaps of a new connection): the new token goes out at once, so that
        // the address is proven without waiting for the next resend.
        transport_link once;
        once.control_channel().queue_ack(proof_ack_id, transport_control_channel);
        send_once(once, m_send_channel, m_remote_token, m_read_time);
        m_waiting = true;
        m_waiting_since = m_read_time;
        // The game side gets no second connected event, and m_time_mark is left alone, so repeated
        // accepts do not put off the time-out.
        return;
    }
    m_state = e_state::connected;
    m_time_mark = m_read_time;
    // What is left of the handshake is not for the connection.
    m_link.control_channel().clear_send_list();
    client_transport_event event;
    event.kind = e_client_event::connected;
    event.server_id = m_server.id;
    event.host_token = m_remote_token;
    event.client_token = m_own_token;
    m_events.push(vx_make_owned<client_transport_event>(std::move(event)));
}

void vx_network_object_client::take_connected(std::span<const std::uint8_t> bytes)
{
    const std::uint32_t now = m_read_time;
    // Any datagram that gets this far counts as an answer and stops the repeated connect requests.
    m_heard = true;
    m_waiting = false;
    transport_read_datagram_views(bytes,
                                  [&](const transport_packet_view& packet)
                                  {
                                      const bool control = packet.channel == transport_control_channel;
                                      if (packet.is(e_transport_packet_kind::disconnect) && control)
                                      {
                                          // What came complete before the disconnect (a
                                          // refusal, say) is still delivered.
                                          deliver_messages();
                                          // The lists are emptied first so that the
                                          // acknowledgement does not queue behind older packets.
                                          // It has to be sent before close(), which closes the
                                          // service's session with the server.
                                          m_link.clear_send_lists();
                                          m_link.control_channel().queue_ack(packet.id,
                                                                             transport_control_channel);
                                          send_control(now);
                                          close(client_reason_server_disconnected);
                                          m_read_ended = true;
                                          return false;
                                      }
                                      if (packet.is(e_transport_packet_kind::ping) && control)
                                      {
                                          // While connected, only a ping on the control channel
                                          // moves the mark; other traffic does not hold off the
                                          // time-out.
                                          m_time_mark = now;
                                      }
                                      m_link.receive_packet(packet);
                                      return true;
                                  });
}

void vx_network_object_client::take_closing(std::span<const std::uint8_t> bytes)
{
    transport_read_datagram_views(bytes,
                                  [&](const transport_packet_view& packet)
                                  {
                                      if (packet.channel != transport_control_channel ||
                                          !packet.is(e_transport_packet_kind::acknowledgement))
                                      {
                                          return true;
                                      }
                                      // Looked up before it is removed, because the
                                      // acknowledgement carries only an id and the packet's kind
                                      // decides whether closing is done.
                                      const transport_packet* acked =
                                          m_link.control_channel().find_awaiting(packet.id);
                                      if (acked != nullptr && acked->is(e_transport_packet_kind::disconnect))
                                      {
                                          m_read_ended = true;
                                          return false;
                                      }
                                      m_link.control_channel().remove_acked(packet.id);
                                      return true;
                                  });
}

// Reads first, because an accept turns the state to connected and the checks below then skip the
// repeat and the time-out. Commands are not taken here: a disconnect pushed meanwhile waits until
// the connection stands or the attempt times out.
bool vx_network_object_client::update_connecting(std::uint32_t now)
{
    if (!read_pass(e_reader::connecting, now))
    {
        return false;
    }
    if (m_state == e_state::connecting && now - m_last_request_time >= transport_connect_repeat_ms)
    {
        m_last_request_time = now;
        // The old request is dropped so that only one is queued. The token stays the same, so an
        // accept of any earlier request still matches.
        m_link.control_channel().clear_send_list();
        m_link.control_channel().queue_packet(transport_packet::connect_request(m_own_token));
    }
    send_control(now);
    if (m_state == e_state::connecting && now - m_time_mark > transport_time_out_ms)
    {
        close(client_reason_no_accept);
        return false;
    }
    return true;
}

// The order matters: commands come first so that their messages can leave in this pass, then
// reading, which may end the object, then writing, and last the delivery of what has arrived.
bool vx_network_object_client::update_connected(std::uint32_t now)
{
    // One lock takes every command queued so far.
    m_commands.take_all(m_taken_commands);
    for (const client_send_command& command : m_taken_commands)
    {
        if (command.kind == e_client_command::send)
        {
            // The span views the command's own block, which lives until the taken commands are
            // cleared after the loop.
            m_link.queue_message(std::span(command.data.data(), command.data.size()), command.sub_channel);
        }
        else if (command.kind == e_client_command::disconnect && m_state == e_state::connected)
        {
            // Sends taken earlier in this batch are dropped too, so the disconnect does not wait
            // behind them. The new mark starts the closing limit, and the state check above lets
            // only the first disconnect act.
            m_link.clear_send_lists();
            m_link.queue_disconnect();
            m_state = e_state::closing;
            m_time_mark = now;
        }
    }
    client_command_queue::clear(m_taken_commands);

    if (!read_pass(e_reader::connected, now))
    {
        return false;
    }

    // Written straight into the service's send batch.
    bool sent = false;
    transport_link_writer control(m_link, now, m_remote_token, true);
    // Control goes out before data, on its own channel. Either loop ends when the link has nothing
    // due or the service reports 0 for a write.
    while (m_link.may_write_control(now) && m_service.send_written(m_send_channel, m_server, control) != 0)
    {
        sent = true;
    }
    transport_link_writer data(m_link, now, m_remote_token, false);
    while (m_link.may_write_data(now) && m_service.send_written(m_send_channel + 2u, m_server, data) != 0)
    {
        sent = true;
    }
    // The state is checked again because a disconnect taken above may have begun the closing.
    if (!m_heard && m_state == e_state::connected)
    {
        ask_again(now, sent);
    }

    deliver_messages();

    // Unsigned subtraction stays right when the clock wraps: a mark of 4294967000 and a now of 200
    // give 496 ms.
    if (m_state == e_state::connected && now - m_time_mark > transport_time_out_ms)
    {
        close(client_reason_timed_out);
        return false;
    }
    return true;
}

void vx_network_object_client::ask_again(std::uint32_t now, bool sent)
{
    if (!m_waiting)
    {
        // The wait starts with the first pass that really sent something; until then there is
        // nothing the server could answer.
        m_waiting = sent;
        m_waiting_since = now;
        return;
    }
    // Both gaps must have passed. With data first sent at 3000 and the last request at 2500, the
    // next request goes out at 4000 and, if still unanswered, another at 5000.
    if (now - m_waiting_since < transport_connect_repeat_ms ||
        now - m_last_request_time < transport_connect_repeat_ms)
    {
        return;
    }
    m_last_request_time = now;
    transport_link once;
    once.control_channel().queue_packet(transport_packet::connect_request(m_own_token));
    // As before the accept: no token yet, on the connect channel.
    send_once(once, connect_channel, 0, now);
}

void vx_network_object_client::send_once(transport_link& once, std::uint32_t channel, std::uint64_t token,
                                         std::uint32_t now)
{
    // The link belongs to the caller and is gone after this one datagram, so a lost one is not
    // resent from it; ask_again provides the repeat.
    transport_link_writer writer(once, now, token, true);
    (void)m_service.send_written(channel, m_server, writer);
}

void vx_network_object_client::deliver_messages()
{
    vx_owned_ptr<transport_packet> holder;
    // Each set bit is a sub-channel in use, and used &= used - 1 clears the lowest one. A mask of
    // 10 (binary 1010) visits sub-channel 1, then 3. Order is kept within a sub-channel, not
    // across them.
    for (std::uint32_t used = m_link.used_sub_channels(); used != 0; used &= used - 1)
    {
        const auto s = static_cast<std::uint32_t>(std::countr_zero(used));
        while (m_link.sub_channel(s).take_message(holder))
        {
            // Packets of other kinds are taken off the sub-channel as well, but raise no event.
            if (!holder->is(e_transport_packet_kind::data_fragment))
            {
                continue;
            }
            client_transport_event event;
            event.kind = e_client_event::message;
            event.data = holder->payload.release_block();
            m_events.push(vx_make_owned<client_transport_event>(std::move(event)));
        }
    }
}

bool vx_network_object_client::update_closing(std::uint32_t now)
{
    // False usually means that the server has acknowledged the disconnect. The game side gets the
    // same reason whether that happens or the limit below runs out.
    if (!read_pass(e_reader::closing, now))
    {
        close(client_reason_closed);
        return false;
    }
    // Keeps the disconnect going out whenever the link allows it, until it is acknowledged or
    // transport_closing_ms has passed since the command was taken.
    send_control(now);
    if (now - m_time_mark > transport_closing_ms)
    {
        close(client_reason_closed);
        return false;
    }
    return true;
}
