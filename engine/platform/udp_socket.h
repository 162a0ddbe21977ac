#pragma once
// Platform seam: one non-blocking IPv4 UDP socket. Addresses and ports are in host order.

#include "engine/platform/sockets.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace platform
{

// A signal one thread raises to end another's wait on a socket at once (an eventfd).
class wake_signal
{
public:
    wake_signal();
    ~wake_signal();
    wake_signal(const wake_signal&) = delete;
    wake_signal& operator=(const wake_signal&) = delete;

    // Raises the signal; any thread. A raised signal stays raised until cleared.
    void raise();
    // Lowers it again; gives whether it was raised.
    bool clear();
    [[nodiscard]] int native_handle() const { return m_fd; }
    // Distinct for every signal made in the process (an fd number is reused once closed).
    [[nodiscard]] std::uint64_t serial() const { return m_serial; }

private:
    int m_fd = -1;
    std::uint64_t m_serial = 0;
};

struct udp_address
{
    std::uint32_t ip = 0; // 0 = any; 0x7F000001 = loopback
    std::uint16_t port = 0;

    friend bool operator==(const udp_address&, const udp_address&) = default;
};

inline constexpr std::uint32_t udp_loopback = 0x7F000001u;

// One datagram of a batch: where to read it into or what to send, and its address. After a
// batch read, `size` is its length (more than the buffer when it was cut).
struct udp_batch_entry
{
    std::span<std::uint8_t> buffer;
    udp_address address;
    std::size_t size = 0;
};

class udp_socket
{
public:
    udp_socket();
    ~udp_socket();
    udp_socket(const udp_socket&) = delete;
    udp_socket& operator=(const udp_socket&) = delete;
    udp_socket(udp_socket&& other) noexcept;
    udp_socket& operator=(udp_socket&& other) noexcept;

    // Opens a socket bound to the address (port 0 = an ephemeral port). Closes any socket
    // opened before. False when the socket cannot be made or bound.
    bool open(udp_address bind_to);
    void close();
    // Asks for send and receive buffers of this many bytes (the system may give less).
    void set_buffer_sizes(std::uint32_t bytes);
    [[nodiscard]] bool is_open() const { return m_fd >= 0; }
    // The bound address (with the port the system chose).
    [[nodiscard]] udp_address local_address() const;

    // Sends one datagram; false when the system refused it.
    bool send_to(udp_address to, std::span<const std::uint8_t> bytes);
    // Receives one waiting datagram into `buffer` without blocking. Gives its size (a longer
    // datagram is cut to the buffer and reported longer than the buffer), or -1 when none waits.
    std::ptrdiff_t receive(std::span<std::uint8_t> buffer, udp_address& from);
    // Receives up to entries.size() waiting datagrams in one call without blocking; gives how
    // many (0 when none waits). The system's headers for the call are kept from one call to the
    // next, so calls on one socket must not overlap.
    std::size_t receive_batch(std::span<udp_batch_entry> entries);
    // Sends the first `size` bytes of each entry's buffer to its address in one call; gives how
    // many datagrams the system took (the rest counts as lost).
    std::size_t send_batch(std::span<const udp_batch_entry> entries);
    // Blocks up to `ms` milliseconds until a datagram waits or `wake` is raised (which the call
    // clears); true when a datagram waits. The first wake signal passed stays registered with
    // the socket's event set, so later waits with it cost one system call and no set-up.
    bool wait_readable(std::uint32_t ms, wake_signal* wake = nullptr);

private:
    bool poll_readable(std::uint32_t ms, wake_signal* wake);
    // Registers the wake signal in the event set once; false when it cannot be used there.
    bool register_wake(wake_signal& wake);
    // Adds the socket to its event set at its first wait: a socket nobody waits on keeps no
    // watcher, so a datagram arriving there wakes nothing. False when it cannot be added.
    bool register_socket();

    int m_fd = -1;
    // Set once the system refused a segmented send: later batches send datagram by datagram.
    bool m_segments_refused = false;
    // receive_batch's headers, set up once and then only where the system wrote or the entries
    // moved.
    struct batch_headers;
    std::unique_ptr<batch_headers> m_receive_headers;
    // The socket's event set (epoll), whether the socket is in it yet, and the serial of the
    // wake signal registered in it.
    int m_events = -1;
    std::atomic<bool> m_events_socket{false};
    std::atomic<std::uint64_t> m_events_wake{0};
    std::mutex m_register;
};

} // namespace platform
