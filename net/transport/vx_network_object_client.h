#pragma once
// vx_network_object_client: one connection from a client to a server over a
// p2p_datagram_service. Pumped once per pass of the network thread; the game side reaches it
// only through its two queues and its two flags.

#include "net/transport/vx_network_object_host.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A repeated connect request while no accept has come, so that one lost datagram does not
// cost the whole connect time; and after an accept while the server has answered nothing the
// client sent, since the host may have let its unproven connection go before the proof came.
inline constexpr std::uint32_t transport_connect_repeat_ms = 1000;

class vx_network_object_client : private p2p_datagram_sink
{
public:
    enum class e_state : std::uint32_t
    {
        idle = 0,
        connecting = 1,
        connected = 2,
        closing = 3,
    };

    vx_network_object_client(p2p_datagram_service& service, transport_clock clock);
    vx_network_object_client(const vx_network_object_client&) = delete;
    vx_network_object_client& operator=(const vx_network_object_client&) = delete;
    ~vx_network_object_client() override = default;

    // One pump pass on the network thread; false once the object is finished.
    bool update();
    // Milliseconds the network thread may sleep after a pass before a timer of this object is
    // due (at least 1, at most `most`); a datagram or a command ends the sleep sooner.
    [[nodiscard]] std::uint32_t wait_ms(std::uint32_t now, std::uint32_t most) const;
    // `server_id` is where the connect request goes; the server's own id, taken from the
    // envelope of its accept, replaces it.
    void begin_connect(std::uint64_t server_id, std::uint32_t now);
    void close(std::uint32_t reason);

    // Game side.
    void push_command(client_send_command command);
    // Called whenever a command is pushed (the network thread's wake-up).
    void set_command_signal(std::function<void()> signal) { m_command_signal = std::move(signal); }
    void queue_send(vx_array<std::uint8_t> block, std::uint32_t sub_channel);
    void request_disconnect();
    bool pop_transport_event(vx_owned_ptr<client_transport_event>& holder) { return m_events.pop(holder); }
    bool pop_send_command(vx_owned_ptr<client_send_command>& holder) { return m_commands.pop(holder); }

    [[nodiscard]] bool close_requested() const;
    bool set_close_requested();
    [[nodiscard]] bool finished() const;

    [[nodiscard]] std::uint32_t queued_commands() const { return m_commands.size(); }
    [[nodiscard]] e_state state() const { return m_state; }
    [[nodiscard]] std::uint64_t server_id() const { return m_server.id; }
    [[nodiscard]] std::uint64_t own_token() const { return m_own_token; }
    [[nodiscard]] std::uint64_t remote_token() const { return m_remote_token; }
    [[nodiscard]] std::uint32_t time_mark() const { return m_time_mark; }
    // The channel the connection sends on (the accept's channel base); 0 before the accept.
    [[nodiscard]] std::uint16_t send_channel() const { return m_send_channel; }

private:
    bool update_state();
    bool update_connecting(std::uint32_t now);
    bool update_connected(std::uint32_t now);
    bool update_closing(std::uint32_t now);
    // What the datagrams of a read pass are taken as: the update that reads them.
    enum class e_reader : std::uint8_t
    {
        connecting,
        connected,
        closing,
    };
    // Reads the pass's datagrams as `reader`; false once one of them ended the reading (the
    // object closed, or the disconnect was acknowledged).
    bool read_pass(e_reader reader, std::uint32_t now);
    bool on_datagram(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                     const p2p_peer& from) override;
    void take_accept(std::span<const std::uint8_t> bytes, const p2p_peer& from);
    // Connected, but nothing the client sent since the accept was answered: the connect request
    // again, every transport_connect_repeat_ms.
    void ask_again(std::uint32_t now, bool sent);
    // Sends one datagram of a link made for it (a connect request, or a proof after an accept).
    void send_once(transport_link& once, std::uint32_t channel, std::uint64_t token, std::uint32_t now);
    void take_connected(std::span<const std::uint8_t> bytes);
    void take_closing(std::span<const std::uint8_t> bytes);
    void send_control(std::uint32_t now);
    // Raises a message event for each complete message received, in order.
    void deliver_messages();
    void set_finished();

    // Where connect requests go and accepts come from.
    static constexpr std::uint16_t connect_channel = 0;
    static constexpr std::uint16_t accept_channel = 1;

    p2p_datagram_service& m_service;
    transport_clock m_clock;
    e_state m_state = e_state::idle;
    std::uint32_t m_time_mark = 0;
    std::uint32_t m_last_request_time = 0;
    // Something came from the server since its (last) accept.
    bool m_heard = false;
    // Since when what the client sent after the accept waits for an answer (when m_waiting).
    bool m_waiting = false;
    std::uint32_t m_waiting_since = 0;
    std::uint64_t m_remote_token = 0;
    std::uint64_t m_own_token = 0;
    // The server: its id and, once its accept came, the address it answers from.
    p2p_peer m_server;
    std::uint16_t m_send_channel = 0;
    std::uint16_t m_receive_channel = 0;
    transport_link m_link;
    e_reader m_reader = e_reader::connecting;
    std::uint32_t m_read_time = 0;
    bool m_read_ended = false;
    mutable std::mutex m_mutex;
    bool m_close_requested = false;
    bool m_finished = false;
    client_event_queue m_events;
    client_command_queue m_commands;
    std::function<void()> m_command_signal;
    // The commands of the pass under way (kept for its block).
    std::vector<client_send_command> m_taken_commands;
};
