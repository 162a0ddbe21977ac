#pragma once
// vx_network_object_host: one listening endpoint of the authority. Accepts connections over a
// p2p_datagram_service, runs each connection's reliable channels and raises transport events.
// Pumped once per pass of the network thread; the game side reaches it only through its two
// queues and its two flags.

#include "net/transport/p2p_datagram_service.h"
#include "net/transport/transport_events.h"
#include "net/transport/transport_link.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_ring_array.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Milliseconds of the engine clock (wrapping at 2^32); tests pass a virtual one.
using transport_clock = std::function<std::uint32_t()>;
[[nodiscard]] transport_clock transport_default_clock();

// A 64-bit random token, all of it drawn from the system's secure random source. Never 0, which
// stands for "no token yet" on the wire.
[[nodiscard]] std::uint64_t transport_random_token();

inline constexpr std::uint32_t transport_ping_interval_ms = 1000;
inline constexpr std::uint32_t transport_time_out_ms = 60000;
inline constexpr std::uint32_t transport_closing_ms = 1000;
inline constexpr std::uint32_t transport_pending_data_ms = 3000;
// Peer ids run 1 .. 16382, so that the channels 4k + 4 .. 4k + 7 stay within 16 bits.
inline constexpr std::uint16_t transport_max_peer_id = 16382;

// An address is unproven until a datagram carrying the token the host chose for it comes back
// from it. Toward an unproven address the host sends one accept per connect request and nothing
// else; unproven connections wait in a small table of their own and are dropped after 10 s.
inline constexpr std::uint32_t transport_unproven_ms = 10000;
// Up to this many unproven connections are read every pass; more, every few milliseconds.
inline constexpr std::uint32_t transport_unproven_every_pass = 16;
inline constexpr std::uint32_t transport_unproven_read_ms = 4;

// Writes a link's next control or data datagram where the service sends it from.
class transport_link_writer final : public p2p_datagram_writer
{
public:
    transport_link_writer(transport_link& link, std::uint32_t now, std::uint64_t token, bool control)
        : m_link(link), m_now(now), m_token(token), m_control(control)
    {
    }
    std::uint32_t write(std::span<std::uint8_t> out) override
    {
        return m_control ? m_link.write_control_datagram(out, m_now, m_token)
                         : m_link.write_data_datagram(out, m_now, m_token);
    }

private:
    transport_link& m_link;
    std::uint32_t m_now;
    std::uint64_t m_token;
    bool m_control;
};

struct host_settings
{
    // Proven connections at most; the proof of a connection over it is not taken.
    std::uint32_t max_connections = 256;
    // Unproven connections at most; a newcomer over it takes the place of the oldest.
    std::uint32_t max_unproven = 256;
    // Unproven connections from one address at most; a newcomer over it takes the place of that
    // address's oldest.
    std::uint32_t max_per_address = 16;
    // A proven connection whose handshake is not admitted within this long is closed, its slot
    // freed at once.
    std::uint32_t unadmitted_ms = 10000;
    // A connection not yet admitted that is let go after pending data (a refused handshake) is
    // freed once that data is acknowledged, or this long after the last refusal at the latest, so
    // that the refusal reaches the client; until then it may send another handshake.
    std::uint32_t refusal_ms = 2000;
    // Connect requests that may make an unproven connection, per address: a token bucket of this
    // many a second with room for a burst. A request over it is dropped before anything is looked
    // up or kept, so a flood of requests from one address costs a counter.
    std::uint32_t connect_requests_per_second = 8;
    std::uint32_t connect_request_burst = 16;
    // A closing connection whose disconnect is not acknowledged is freed after this long (the
    // disconnect has been sent four times by then), so that peers gone without a word do not
    // hold slots until the time-out.
    std::uint32_t closing_ms = 4000;
    // Proven connections not yet admitted from one address at most. A proof over it takes the
    // place of the address's oldest connection that has not sent a handshake; when every one has,
    // the proof is not taken (the address stays unproven). Admitted connections from one address
    // are not limited (players may share one).
    std::uint32_t max_unadmitted_per_address = 16;
    // Slots kept for connections that are admitted or about to be (at least the most players,
    // 32, and 4): once only these are free, a newcomer's proof takes the place of the oldest
    // connection not yet admitted.
    std::uint32_t reserved_connections = 36;
    // Bytes of memory a connection's receive lists may hold for reassembly (their slots, see
    // transport_channel::received_bytes): before its handshake is admitted (a handshake fits in a
    // few KiB), once admitted (one largest message and a window, about 12 MiB in slots, and room
    // for the other channels), and all connections of one address together. A connection over
    // its cap is closed.
    std::uint32_t pending_receive_bytes = 64u << 10;
    std::uint32_t admitted_receive_bytes = 13u << 20;
    std::uint32_t address_receive_bytes = 2u * (13u << 20);
    // A connection whose queued sends pass this many bytes, or whose oldest unacknowledged data
    // was first sent this long ago, is closed.
    std::uint32_t send_backlog_bytes = 16u << 20;
    std::uint32_t send_backlog_ms = 30000;
    // Bytes of a connection's transport events (its delivered messages above all) that the game
    // side has not taken yet, counted as host_event_cost. A connection over it is closed and gets
    // no more messages delivered, so a game side that stops taking (a stalled tick) holds at most
    // this much per connection. Above one largest message.
    std::uint32_t untaken_event_bytes = 16u << 20;
    // Where refusals, drops and disconnects for a cap are told; null: nowhere.
    rate_limited_log* log = nullptr;
};

// An admitted peer may send one largest message while its other channels keep their slots.
static_assert(host_settings{}.admitted_receive_bytes >=
              transport_receive_list_max_bytes + (transport_sub_channel_count - 1) *
                                                     transport_packet_ring::kept_slots *
                                                     sizeof(transport_packet));

// What one transport event counts against its connection's untaken bytes.
inline constexpr std::uint32_t host_event_overhead = 64;
[[nodiscard]] inline std::uint64_t host_event_cost(const host_transport_event& event)
{
    return host_event_overhead + std::uint64_t{event.data.size()};
}

class vx_network_object_host : private p2p_datagram_sink
{
public:
    struct host_connection
    {
        // What a pass reads of every connection comes first: whether to visit it at all, then
        // what a visit reads besides the link.
        // Taken out at the end of the pass that removed it.
        bool removed = false;
        // Nothing has touched the connection since its last visit and none of its timers is due
        // before quiet_until: send_and_deliver passes it over until then.
        bool quiet = false;
        // An acknowledgement came since its quiet time was set: the time is set again.
        bool requiet = false;
        std::uint8_t closing = 0;
        // An "after pending data" disconnect is waiting since this time.
        bool draining = false;
        std::uint32_t quiet_until = 0;
        std::uint16_t peer_id = 0;
        std::uint16_t send_channel = 0;
        std::uint32_t last_ping_time = 0;
        std::uint32_t drain_start = 0;
        std::uint64_t client_token = 0;
        // Who the connection was made for: the claimed id and the address it came from.
        p2p_peer remote;
        std::uint64_t own_token = 0;
        std::uint32_t round_trip = 0;
        std::uint32_t last_answer_time = 0;
        std::uint16_t receive_channel = 0;
        // The session admitted the peer's handshake: it may send messages up to the largest.
        bool admitted = false;
        // A whole message (before admission, its handshake) was delivered to the session: the
        // connection is kept ahead of those of its address that sent none.
        bool handshake_sent = false;
        // When the address proved itself (the connection was made), and when it began closing.
        std::uint32_t proven_at = 0;
        std::uint32_t closing_since = 0;
        transport_link link;
    };

    // A connection whose address has not yet proven itself: no link, no slot, no event.
    struct unproven_connection
    {
        p2p_peer remote;
        std::uint64_t client_token = 0;
        std::uint64_t own_token = 0;
        std::uint16_t peer_id = 0;
        std::uint32_t created = 0;
    };

    enum class e_state : std::uint32_t
    {
        idle = 0,
        listening = 1,
        shutting_down = 2,
    };

    vx_network_object_host(p2p_datagram_service& service, transport_clock clock, host_settings settings = {});
    vx_network_object_host(const vx_network_object_host&) = delete;
    vx_network_object_host& operator=(const vx_network_object_host&) = delete;
    ~vx_network_object_host() override = default;

    // One pump pass on the network thread; false once the object is finished.
    bool update();
    // Milliseconds the network thread may sleep after a pass before a timer of this object is
    // due (at least 1, at most `most`); a datagram or a command ends the sleep sooner.
    [[nodiscard]] std::uint32_t wait_ms(std::uint32_t now, std::uint32_t most) const;

    // A proven connection (tests make them directly).
    host_connection& add_connection(const p2p_peer& remote, std::uint64_t client_token, std::uint32_t now);
    void remove_connection(std::uint16_t peer_id);
    void close(std::uint32_t value);
    // Puts the live connection of this peer into closing, or drops its unproven one (a connect
    // failure).
    void close_connection_of(const p2p_peer& remote);

    // Game side.
    void push_command(host_send_command command);
    void request_shutdown();
    void send_to_peer(std::uint16_t peer_id, vx_array<std::uint8_t> block, std::uint32_t sub_channel);
    void disconnect_peer(std::uint16_t peer_id, bool after_pending_data);
    // The peer's auth ticket verified its id: the id's binding is verified and other connections
    // claiming the id from elsewhere are closed.
    void verify_peer(std::uint16_t peer_id);
    // The peer's handshake was admitted: it may send messages up to the largest.
    void admit_peer(std::uint16_t peer_id);
    // Called whenever a command is pushed (the network thread's wake-up).
    void set_command_signal(std::function<void()> signal) { m_command_signal = std::move(signal); }
    bool pop_transport_event(vx_owned_ptr<host_transport_event>& holder);
    // Bytes of the peer's transport events waiting for the game side (any thread).
    [[nodiscard]] std::uint64_t untaken_event_bytes(std::uint16_t peer_id) const;
    bool pop_send_command(vx_owned_ptr<host_send_command>& holder) { return m_commands.pop(holder); }

    // The two flags, read and written under the object's mutex.
    [[nodiscard]] bool close_requested() const;
    bool set_close_requested();
    [[nodiscard]] bool finished() const;

    [[nodiscard]] std::uint32_t queued_commands() const { return m_commands.size(); }
    [[nodiscard]] e_state state() const { return m_state; }
    // Proven connections not yet taken out (network thread, or tests between passes).
    [[nodiscard]] std::uint32_t connection_count() const;
    [[nodiscard]] std::uint32_t unproven_count() const
    {
        return static_cast<std::uint32_t>(m_unproven.size());
    }
    [[nodiscard]] const host_connection* find_connection(std::uint16_t peer_id) const;

private:
    bool update_idle();
    bool update_listening(std::uint32_t now);
    bool update_shutting_down(std::uint32_t now);
    void run_commands(std::uint32_t now);
    // Every datagram of the pass comes here, from the one read of the service; it goes to its
    // connection by the peer id its channel carries.
    bool on_datagram(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                     const p2p_peer& from) override;
    void take_connect_datagram(std::span<const std::uint8_t> bytes, const p2p_peer& from, std::uint32_t now);
    void take_connect_request(const p2p_peer& from, std::uint64_t client_token, std::uint32_t now);
    void take_unproven_datagram(std::uint16_t peer_id, std::span<const std::uint8_t> bytes,
                                const p2p_peer& from, std::uint32_t now);
    void take_closing_datagram(host_connection& c, std::span<const std::uint8_t> bytes, const p2p_peer& from);
    void expire_unproven(std::uint32_t now);
    void take_datagram(host_connection& c, std::span<const std::uint8_t> bytes, std::uint32_t now);
    void check_receive_caps(host_connection& c);
    // Whether a slot is free for the proof of `u`, making one by closing the oldest connection
    // not yet admitted when only reserved slots are left; false (logged) when the proof is not
    // taken.
    bool make_room_for_proof(const unproven_connection& u);
    // Takes one connect request from the address's bucket; false when it is empty.
    bool take_connect_token(const p2p_peer& from, std::uint32_t now);
    // Milliseconds a connection being let go waits for its pending data to be acknowledged.
    [[nodiscard]] std::uint32_t drain_limit(const host_connection& c) const
    {
        return c.admitted ? transport_pending_data_ms : m_settings.refusal_ms;
    }
    // Sends one disconnect, never resent, and frees the slot at once (a connection never
    // admitted is owed no more).
    void end_unadmitted(host_connection& c);
    // When the connection times out unless it is heard from (or, not yet admitted, admitted).
    [[nodiscard]] std::uint32_t time_out_at(const host_connection& c) const;
    // `oldest`: when the connection's oldest unacknowledged data was first sent.
    void check_send_backlog(host_connection& c, std::uint32_t now, std::uint32_t oldest);
    // Sends the accept of a connection as one datagram, outside any send list.
    void send_accept(const p2p_peer& to, std::uint64_t client_token, std::uint64_t own_token,
                     std::uint16_t peer_id);
    void drop_unproven(std::uint32_t index);
    void note(std::string_view topic, const std::string& line);
    [[nodiscard]] std::string describe(std::uint16_t peer_id, const p2p_peer& remote) const;
    // True when a receive list of the connection took the packet.
    bool handle_packet(host_connection& c, const transport_packet_view& packet, std::uint32_t now,
                       bool& drop_rest);
    void send_and_deliver(std::uint32_t now);
    // Hands the connection's complete messages to the session; true when there was one.
    bool deliver_messages(host_connection& c);
    // Sets when the connection next needs a visit with nothing touching it (`oldest` as for
    // check_send_backlog).
    void set_quiet_time(host_connection& c, std::uint32_t now, std::uint32_t oldest) const;
    // Something changed the connection outside send_and_deliver: it gets a visit this pass.
    void touch(host_connection& c);
    void time_out(std::uint32_t now);
    void take_out_removed();
    host_connection& push_connection(host_connection c);

    void close_connection(host_connection& c);
    void send_control(host_connection& c, std::uint32_t now, std::uint16_t channel);
    void flush(host_connection& c, std::uint32_t now);
    // Sends the first `length` bytes of m_buffer; inside a pass, the service's send batch opens
    // with the pass's first datagram and closes at its end.
    void send_datagram(std::uint32_t channel, std::uint32_t length, const p2p_peer& to);
    // Writes and sends the connection's next control (or data) datagram on `channel`; gives its
    // length, 0 when nothing was due. Inside a batch it is written straight into the service's.
    std::uint32_t send_from_link(host_connection& c, std::uint32_t now, bool control, std::uint32_t channel);
    [[nodiscard]] std::uint16_t next_peer_id();
    host_connection* find_live(std::uint16_t peer_id);
    void push_event(e_host_event kind, std::uint16_t peer_id);
    // Queues the event for the game side and counts it against its peer's untaken bytes.
    void push_event(host_transport_event event);
    // Closes a connection whose untaken events are over the cap; true when they are.
    bool check_untaken_cap(host_connection& c);
    void set_finished();

    p2p_datagram_service& m_service;
    transport_clock m_clock;
    host_settings m_settings;
    e_state m_state = e_state::idle;
    std::uint32_t m_connection_counter = 0;
    // Peer ids of connections not yet removed.
    std::vector<bool> m_ids_in_use = std::vector<bool>(transport_max_peer_id + 1u, false);
    vx_ring_array<host_connection> m_connections;
    // Peer id -> position in m_connections (no_connection: none); kept with the list.
    static constexpr std::uint32_t no_connection = 0xFFFFFFFFu;
    std::vector<std::uint32_t> m_connection_index =
        std::vector<std::uint32_t>(transport_max_peer_id + 1u, no_connection);
    // The time of the pass, for on_datagram.
    std::uint32_t m_pass_time = 0;
    // A connection was touched since send_and_deliver last walked; else the walk waits until
    // m_next_visit.
    bool m_any_touched = false;
    // A quiet connection that set m_next_visit got acknowledgements: the walk only sets quiet
    // times again.
    bool m_any_requiet = false;
    std::uint32_t m_next_visit = 0;
    // A connection was marked removed since take_out_removed last ran.
    bool m_any_removed = false;
    // No connection times out before m_time_out_check (when set).
    bool m_time_out_check_set = false;
    std::uint32_t m_time_out_check = 0;
    std::vector<unproven_connection> m_unproven;
    // Connect request buckets, found by a keyed hash of the address: a fixed table, so a flood
    // from many addresses makes nothing grow (addresses that meet share a bucket).
    struct connect_bucket
    {
        // Thousandths of a request.
        std::uint32_t tokens = 0;
        std::uint32_t refilled_at = 0;
        bool used = false;
    };
    static constexpr std::uint32_t connect_bucket_count = 4096;
    std::vector<connect_bucket> m_connect_buckets = std::vector<connect_bucket>(connect_bucket_count);
    std::uint64_t m_bucket_key = 0;
    std::uint32_t m_last_unproven_read = 0;
    std::function<void()> m_command_signal;
    std::uint16_t m_send_channel = 0;
    std::uint16_t m_receive_channel = 0;
    transport_datagram m_buffer;
    // The first datagram of a pass, written before the pass's send batch opens.
    std::array<std::uint8_t, transport_datagram_size> m_first_datagram{};
    bool m_in_pass = false;
    bool m_send_batch_open = false;
    std::uint32_t m_shut_down_time = 0;
    mutable std::mutex m_mutex;
    bool m_close_requested = false;
    bool m_finished = false;
    host_event_queue m_events;
    // Per peer id: host_event_cost of its events in m_events (pushed on the network thread,
    // taken on the game side). A reused id starts with what its previous connection left there.
    std::vector<std::atomic<std::uint64_t>> m_untaken =
        std::vector<std::atomic<std::uint64_t>>(transport_max_peer_id + 1u);
    // A game side's id past the last connection id shares the last slot.
    [[nodiscard]] static std::uint32_t untaken_slot(std::uint16_t peer_id)
    {
        return std::min<std::uint32_t>(peer_id, transport_max_peer_id);
    }
    host_command_queue m_commands;
    // The commands of the pass under way (kept for its block).
    std::vector<host_send_command> m_taken_commands;
};
