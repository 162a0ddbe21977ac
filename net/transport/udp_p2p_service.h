#pragma once
// udp_p2p_service: the peer-to-peer service over one UDP socket. Every datagram travels in an
// envelope (p2p_envelope.h) that names its P2P channel and its sender id.
//
// Bindings: an (address, port) is bound to the sender id of its first datagram; a later datagram
// from that address with another id is dropped. Nothing proves the id until the peer's auth
// ticket verifies it (verify()), so a binding is tentative until then:
// - tentative bindings never keep another address from claiming the same id; they end with
//   their session, after 30 s without a verified ticket, or, when the table or the address's
//   share of it is full, oldest first, to make room for a newcomer;
// - a verified binding is the only one for its id: datagrams of other addresses claiming it are
//   dropped and their tentative bindings end, while it has traffic (see verified_quiet_ms). It
//   ends when its session is closed, when a ticket verifies the id elsewhere, or after 120 s
//   without traffic, and is never evicted.
// read_all hands each datagram straight to its reader, taken off the socket in batches; for
// read(), received datagrams wait in bounded per-channel queues, and datagrams for channels
// nobody has read lately are dropped (or, while a read_all reader is about, set aside for it in
// a bounded queue). Sends between begin_send_batch and end_send_batch leave in batches.

#include "engine/platform/udp_socket.h"
#include "net/transport/p2p_datagram_service.h"
#include "net/transport/p2p_envelope.h"
#include "net/transport/vx_network_object_host.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

struct udp_service_statistics
{
    std::uint64_t received = 0;
    std::uint64_t dropped_envelope = 0;
    std::uint64_t dropped_binding = 0;
    std::uint64_t dropped_queue = 0;
    std::uint64_t evicted_bindings = 0;
    std::uint64_t sent = 0;
};

struct udp_service_limits
{
    // Bindings at most, and the tentative ones one source IP may hold.
    std::uint32_t bindings = 4096;
    std::uint32_t bindings_per_ip = 64;
    // A verified binding keeps other addresses claiming its id out while its peer sent something
    // this recently. Quiet longer, its player may be back from a new address (a client that
    // crashed): that address is let in, and only a ticket that verifies there ends the old binding.
    std::uint32_t verified_quiet_ms = 5000;
};

class udp_p2p_service final : public p2p_datagram_service
{
public:
    static constexpr std::uint32_t binding_idle_ms = 120000;
    static constexpr std::uint32_t tentative_binding_ms = 30000;
    // A tentative binding whose address sent nothing for this long gives way to a datagram of
    // another id from that address: a connection being set up is never that quiet (its client
    // repeats its connect request every second), so only a binding that outlived its connection
    // (a late datagram after the close) is taken over, and the next player the port is handed to
    // is not kept out for the rest of the 30 s.
    static constexpr std::uint32_t tentative_quiet_ms = 3000;
    static constexpr std::uint32_t channel_idle_ms = 2000;
    static constexpr std::uint32_t queue_limit = 256;
    // Callbacks kept for the main thread at most; they are hints, the rest is dropped.
    static constexpr std::uint32_t callback_limit = 256;
    // Datagrams taken from the socket per read or read_all at most.
    static constexpr std::uint32_t drain_limit = 512;
    // Datagrams per system call of a batch read or send.
    static constexpr std::uint32_t batch_size = 64;
    static constexpr std::uint32_t first_batch_size = 16;
    static constexpr std::uint32_t socket_buffer_bytes = 4u << 20;

    explicit udp_p2p_service(transport_clock clock = transport_default_clock(),
                             udp_service_limits limits = {})
        : m_clock(std::move(clock)), m_limits(limits)
    {
    }

    // Binds the socket (port 0 = ephemeral) and sets the id this side sends as.
    bool open(platform::udp_address bind_to, std::uint64_t own_id);
    [[nodiscard]] platform::udp_address local_address() const { return m_socket.local_address(); }
    [[nodiscard]] std::uint64_t own_id() const { return m_own_id; }
    // Where datagrams for an id without a known address go (the server a client connects to).
    void add_route(std::uint64_t id, platform::udp_address address);

    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) override;
    std::uint32_t send_written(std::uint32_t channel, const p2p_peer& to,
                               p2p_datagram_writer& writer) override;
    bool read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from) override;
    void read_all(p2p_datagram_sink& sink) override;
    void begin_send_batch() override;
    void end_send_batch() override;
    void close(const p2p_peer& peer) override;
    void verify(const p2p_peer& peer) override;
    void run_callbacks(p2p_service_listener& listener) override;
    [[nodiscard]] std::uint64_t address_key(const p2p_peer& peer) const override;
    [[nodiscard]] std::string address_text(const p2p_peer& peer) const override;
    // Sleeps up to `ms` until a datagram waits or wake() is called; returns at once when wake()
    // was called since the last wait began.
    void wait(std::uint32_t ms) override;
    // Writes the wake signal only while the waiting thread sleeps or is about to: a call while
    // it is awake, or after another call, only marks that it has work.
    void wake() override;
    // Times the wake signal was written.
    [[nodiscard]] std::uint64_t wake_writes() const { return m_wake_writes.load(std::memory_order_relaxed); }

    // The peer of the address an id is bound to (verified first, else the newest tentative
    // binding); false when none is.
    [[nodiscard]] bool bound_peer(std::uint64_t id, p2p_peer& out) const;
    [[nodiscard]] std::uint32_t binding_count() const;
    [[nodiscard]] udp_service_statistics statistics() const;

    static std::uint64_t key_of(platform::udp_address a) { return (std::uint64_t{a.ip} << 16) | a.port; }
    static platform::udp_address address_of(std::uint64_t key)
    {
        return {static_cast<std::uint32_t>(key >> 16), static_cast<std::uint16_t>(key & 0xFFFF)};
    }

private:
    struct binding
    {
        std::uint64_t id = 0;
        std::uint32_t created = 0;
        std::uint32_t last_traffic = 0;
        // Order of creation among tentative bindings; 0 once verified.
        std::uint64_t order = 0;
    };
    struct queued
    {
        p2p_peer sender;
        std::vector<std::uint8_t> bytes;
        std::uint32_t channel = 0;
        // When it was set aside for read_all.
        std::uint32_t time = 0;
    };
    struct accepted
    {
        std::uint32_t channel = 0;
        std::span<const std::uint8_t> payload;
        p2p_peer sender;
    };
    using envelope_buffer = std::array<std::uint8_t, p2p_envelope_max_size + 1>;
    struct channel_queue
    {
        std::uint32_t last_read = 0;
        std::deque<queued> datagrams;
    };

    static std::uint32_t ip_of(std::uint64_t address_key)
    {
        return static_cast<std::uint32_t>(address_key >> 16);
    }
    void drain(std::uint32_t now);
    void accept_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram,
                         std::uint32_t now);
    // Checks a datagram's envelope and binding; false when it is dropped.
    bool admit_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram, std::uint32_t now,
                        accepted& out);
    // Queues an admitted datagram for read(), or sets it aside for read_all (when allowed), or
    // drops it.
    void queue_for_read(const accepted& datagram, std::uint32_t now, bool may_set_aside);
    void flush_send_batch();
    // Where a datagram to `to` goes; false when nowhere is known.
    bool address_for(const p2p_peer& to, platform::udp_address& address) const;
    // Room for one more envelope at the end of the send batch, sending the batch first when full.
    std::span<std::uint8_t> batch_room();
    // Finds or makes the binding of an address for a datagram claiming `id`; null when the
    // datagram is to be dropped.
    binding* bind(std::uint64_t address_key, std::uint64_t id, std::uint32_t now);
    // The live binding of an address, ending it when it has outlived its time.
    binding* live_binding(std::uint64_t address_key, std::uint32_t now);
    void end_binding(std::uint64_t address_key, bool failed);
    void expire_bindings(std::uint32_t now);
    void note_failure(const p2p_peer& peer);

    transport_clock m_clock;
    udp_service_limits m_limits;
    platform::udp_socket m_socket;
    platform::wake_signal m_wake;
    // The waiting thread: may sleep (0), awake (1), awake with work signalled (2).
    static constexpr std::uint32_t wake_may_sleep = 0;
    static constexpr std::uint32_t wake_awake = 1;
    static constexpr std::uint32_t wake_signalled = 2;
    std::atomic<std::uint32_t> m_wake_state{wake_awake};
    std::atomic<std::uint64_t> m_wake_writes{0};
    std::uint64_t m_own_id = 0;
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, binding> m_bindings; // address key -> binding
    // Bindings found of late, in slots by a hash of their address key: a datagram from a known
    // address finds its binding here without the map's buckets. Map elements stay where they
    // are until erased (end_binding empties their slot).
    struct binding_hint
    {
        std::uint64_t key = 0;
        binding* at = nullptr;
    };
    static constexpr std::uint32_t binding_hint_count = 256;
    static std::uint32_t hint_slot(std::uint64_t address_key)
    {
        return static_cast<std::uint32_t>((address_key * 0x9E3779B97F4A7C15ull) >> 56);
    }
    std::array<binding_hint, binding_hint_count> m_binding_hints{};
    std::map<std::uint64_t, std::uint64_t> m_verified;  // id -> address key of its verified binding
    std::map<std::uint64_t, std::uint64_t> m_tentative; // creation order -> address key
    std::map<std::uint32_t, std::map<std::uint64_t, std::uint64_t>> m_tentative_by_ip; // ip -> order -> key
    std::uint64_t m_next_order = 1;
    std::uint32_t m_last_sweep = 0;
    std::map<std::uint64_t, platform::udp_address> m_routes;
    std::map<std::uint32_t, channel_queue> m_queues;
    std::vector<p2p_peer> m_session_requests;
    std::vector<p2p_peer> m_connect_failures;
    std::array<std::uint8_t, p2p_envelope_max_size + 1> m_in{};
    std::array<std::uint8_t, p2p_envelope_max_size> m_out{};
    // read_all: what read() set aside for it, when it last ran, and its batch buffers.
    std::deque<queued> m_set_aside;
    std::uint32_t m_last_read_all = 0;
    bool m_has_batch_reader = false;
    // Something was set aside since the last read_all began (wait() then returns at once).
    std::atomic<bool> m_set_aside_fresh{false};
    // The last wait ended with nothing to read.
    std::atomic<bool> m_socket_idle{false};
    // Datagrams waiting in m_queues for read() (wait() returns at once while any do).
    std::atomic<std::uint32_t> m_queued_for_read{0};
    // The read_all readers of late (compared, never called) and when each last read: what one
    // refuses is set aside only when another may take it.
    std::vector<std::pair<const p2p_datagram_sink*, std::uint32_t>> m_batch_readers;
    [[nodiscard]] bool has_other_reader(const p2p_datagram_sink& sink, std::uint32_t now) const;
    // The steps of read_all. Under the lock: the sweep and the reader's bookkeeping at the start
    // of a pass (true when another reader is about), taking what was set aside, the batch buffers.
    bool begin_read_all(const p2p_datagram_sink& sink, std::uint32_t now);
    bool note_batch_reader(const p2p_datagram_sink& sink, std::uint32_t now);
    void take_set_aside(std::vector<queued>& out);
    void prepare_batch_buffers();
    // Without the lock: hands what was set aside to the sink, setting aside again (or dropping)
    // what it refuses.
    void replay_set_aside(p2p_datagram_sink& sink, std::vector<queued>& set_aside, bool others);
    // Under the lock: one batch off the socket, its admitted datagrams in m_batch_accepted;
    // returns how many datagrams the socket gave.
    std::size_t receive_and_admit(std::uint32_t asked, std::uint32_t now);
    // Without the lock: m_batch_accepted to the sink, queueing what it refuses for other readers.
    void deliver_batch(p2p_datagram_sink& sink, bool others);
    // Batch reads until the socket runs dry or drain_limit; `lock` is held on entry when nothing
    // was set aside, and released on return (left as it was when the socket was idle).
    void receive_batches(p2p_datagram_sink& sink, std::unique_lock<std::mutex>& lock, std::uint32_t now,
                         bool others, bool socket_idle);
    std::vector<envelope_buffer> m_batch_in;
    std::vector<platform::udp_batch_entry> m_batch_entries;
    std::vector<accepted> m_batch_accepted;
    // Sends held for one batch.
    bool m_send_batching = false;
    // The envelopes of the batch back to back, and how many bytes of it they fill.
    std::vector<std::uint8_t> m_batch_out;
    std::size_t m_batch_used = 0;
    std::vector<platform::udp_batch_entry> m_batch_sends;
    udp_service_statistics m_statistics;
};
