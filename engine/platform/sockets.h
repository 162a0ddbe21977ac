#pragma once
// Platform seam: TCP sockets over IPv4. Sockets are non-blocking unless stated; failures carry the
// text "<call>: <system description>", for example "connect: Connection refused".

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// Parses a dotted IPv4 address of exactly four decimal parts ("127.0.0.1"); no name lookup. The
// result is in host byte order.
bool parse_ipv4(const char* text, std::uint32_t& address);

// True for an address of 127.0.0.0/8 (host byte order).
inline bool is_loopback_ipv4(std::uint32_t address)
{
    return (address >> 24) == 127;
}

// "<call>: <system description of the error number>".
std::string socket_error_text(const char* call, int error_number);

enum class e_socket_io
{
    ok,          // some bytes moved
    would_block, // nothing to do right now
    closed,      // the peer closed its side (reads only)
    failed,      // see the error text
};

enum class e_socket_wait
{
    read = 1,
    write = 2,
};

// One TCP connection; closed by the destructor.
class tcp_socket
{
public:
    tcp_socket() = default;
    explicit tcp_socket(int fd) : m_fd(fd) {}
    ~tcp_socket();
    tcp_socket(tcp_socket&& other) noexcept;
    tcp_socket& operator=(tcp_socket&& other) noexcept;
    tcp_socket(const tcp_socket&) = delete;
    tcp_socket& operator=(const tcp_socket&) = delete;

    [[nodiscard]] bool is_open() const { return m_fd >= 0; }
    void close();

    // Opens a non-blocking socket and starts connecting to address:port (host byte order). True when
    // the connection is made or under way; connect_finished tells which.
    bool connect_start(std::uint32_t address, std::uint16_t port, std::string& error);
    // Without blocking: true once the connection stands; false while it is under way or when it failed
    // (error is then set).
    bool connect_finished(std::string& error);

    // Sends up to n bytes; sent gets the number taken. A closed peer is a failure, never a signal.
    e_socket_io send_some(const void* data, std::size_t n, std::size_t& sent, std::string& error);
    // Receives up to n bytes; received gets the number read.
    e_socket_io receive_some(void* out, std::size_t n, std::size_t& received, std::string& error);

    // Waits up to timeout_ms until the socket can be read or written (a mask of e_socket_wait).
    // True when it can; false on time-out or error.
    bool wait(int events, std::uint32_t timeout_ms);

    // Closes the sending side; the peer reads the end of the stream.
    void shutdown_send();

private:
    int m_fd = -1;
    bool m_connecting = false;
};

// A listening socket on a loopback address with an ephemeral or given port; blocking accept with a
// time-out. Closed by the destructor.
class tcp_listener
{
public:
    tcp_listener() = default;
    ~tcp_listener();
    tcp_listener(const tcp_listener&) = delete;
    tcp_listener& operator=(const tcp_listener&) = delete;

    // Listens on 127.0.0.1 and the given port (0: the system picks one).
    bool open_loopback(std::uint16_t port, std::string& error);
    [[nodiscard]] std::uint16_t port() const { return m_port; }
    [[nodiscard]] bool is_open() const { return m_fd >= 0; }
    void close();

    // Waits up to timeout_ms for a connection; the accepted socket is non-blocking too. An empty socket
    // when none came.
    tcp_socket accept(std::uint32_t timeout_ms);

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace platform
