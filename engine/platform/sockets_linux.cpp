/*
 * Implements the TCP seam with Linux system calls; descriptors are opened and accepted
 * non-blocking and close-on-exec. An outgoing connection starts in connect_start, which may leave
 * it pending, and is settled by connect_finished, which looks once per call. After that send_some
 * and receive_some move bytes, and wait lets a caller sleep after would_block. A descriptor of -1
 * marks an empty socket or listener, and close returns to that state, so repeating it is harmless.
 */
#include "engine/platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

sockaddr_in make_address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// Setting both flags in the socket call leaves no moment in which another thread's fork and exec
// could inherit the descriptor.
int open_stream_socket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

} // namespace

bool parse_ipv4(const char* text, std::uint32_t& address)
{
    if (text == nullptr)
        return false;
    // inet_pton takes exactly four decimal parts; no octal, hex or shortened forms.
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1)
        return false;
    // Written only on success; a failed parse leaves the caller's value as it was.
    address = ntohl(a.s_addr);
    return true;
}

std::string socket_error_text(const char* call, int error_number)
{
    char buffer[256] = {};
    // This is the GNU strerror_r: it may return a static string and leave the buffer unused, so
    // the returned pointer is what counts.
    const char* description = strerror_r(error_number, buffer, sizeof buffer);
    std::string text = call;
    text += ": ";
    text += description != nullptr ? description : "unknown error";
    return text;
}

// ---- tcp_socket

tcp_socket::~tcp_socket()
{
    close();
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
tcp_socket::tcp_socket(tcp_socket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_connecting(std::exchange(other.m_connecting, false))
{
}

tcp_socket& tcp_socket::operator=(tcp_socket&& other) noexcept
{
    // Without this check a self-move would close the descriptor it is meant to keep.
    if (this != &other)
    {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_connecting = std::exchange(other.m_connecting, false);
    }
    return *this;
}

void tcp_socket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connecting = false;
}

bool tcp_socket::connect_start(std::uint32_t address, std::uint16_t port, std::string& error)
{
    close();
    m_fd = open_stream_socket();
    if (m_fd < 0)
    {
        error = socket_error_text("socket", errno);
        return false;
    }
    const sockaddr_in a = make_address(address, port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return true;
    // EINPROGRESS is the normal answer of a non-blocking connect, and after EINTR the handshake
    // also goes on in the background; both are left to connect_finished.
    if (errno == EINPROGRESS || errno == EINTR)
    {
        m_connecting = true;
        return true;
    }
    // The text is built before close, which may change errno.
    error = socket_error_text("connect", errno);
    close();
    return false;
}

bool tcp_socket::connect_finished(std::string& error)
{
    if (m_fd < 0)
        return false;
    if (!m_connecting)
        return true;
    // The zero time-out makes this a mere query. A socket turns writable when its connect ends,
    // whether it succeeded or failed.
    pollfd p{m_fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0)
    {
        if (errno == EINTR)
            return false;
        error = socket_error_text("poll", errno);
        return false;
    }
    if (ready == 0)
        return false;
    // SO_ERROR tells the two outcomes apart: 0 is success, while ECONNREFUSED becomes "connect:
    // Connection refused".
    int socket_error = 0;
    socklen_t length = sizeof socket_error;
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &socket_error, &length) != 0)
    {
        error = socket_error_text("getsockopt", errno);
        return false;
    }
    if (socket_error != 0)
    {
        error = socket_error_text("connect", socket_error);
        return false;
    }
    m_connecting = false;
    return true;
}

e_socket_io tcp_socket::send_some(const void* data, std::size_t n, std::size_t& sent, std::string& error)
{
    sent = 0;
    // MSG_NOSIGNAL turns the SIGPIPE of a closed peer into an EPIPE error. The count may be below
    // n, so the caller resumes after the bytes taken.
    const ssize_t r = ::send(m_fd, data, n, MSG_NOSIGNAL);
    if (r >= 0)
    {
        sent = static_cast<std::size_t>(r);
        return e_socket_io::ok;
    }
    // An interrupted call moved nothing, so it is reported like a full buffer and the caller tries
    // again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return e_socket_io::would_block;
    error = socket_error_text("send", errno);
    return e_socket_io::failed;
}

e_socket_io tcp_socket::receive_some(void* out, std::size_t n, std::size_t& received, std::string& error)
{
    received = 0;
    const ssize_t r = ::recv(m_fd, out, n, 0);
    if (r > 0)
    {
        received = static_cast<std::size_t>(r);
        return e_socket_io::ok;
    }
    // Zero means end of stream only when n is above 0, since an empty request also reads 0.
    if (r == 0)
        return e_socket_io::closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return e_socket_io::would_block;
    error = socket_error_text("recv", errno);
    return e_socket_io::failed;
}

bool tcp_socket::wait(int events, std::uint32_t timeout_ms)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, 0, 0};
    if ((events & static_cast<int>(e_socket_wait::read)) != 0)
        p.events |= POLLIN;
    if ((events & static_cast<int>(e_socket_wait::write)) != 0)
        p.events |= POLLOUT;
    // poll takes a signed int and waits forever on a negative one, so 0xFFFFFFFF is capped at
    // 0x7FFFFFFF instead of becoming -1.
    const int timeout = timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(timeout_ms);
    // poll also counts POLLERR and POLLHUP, so true can mean that the next send or receive will
    // report a failure.
    return ::poll(&p, 1, timeout) > 0;
}

void tcp_socket::shutdown_send()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

// ---- tcp_listener

tcp_listener::~tcp_listener()
{
    close();
}

void tcp_listener::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

bool tcp_listener::open_loopback(std::uint16_t port, std::string& error)
{
    close();
    m_fd = open_stream_socket();
    if (m_fd < 0)
    {
        error = socket_error_text("socket", errno);
        return false;
    }
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = make_address(INADDR_LOOPBACK, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
    {
        error = socket_error_text("bind", errno);
        close();
        return false;
    }
    if (::listen(m_fd, 16) != 0)
    {
        error = socket_error_text("listen", errno);
        close();
        return false;
    }
    // For port 0 the system chooses the number, so the bound address is read back to learn it.
    socklen_t length = sizeof a;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    {
        error = socket_error_text("getsockname", errno);
        close();
        return false;
    }
    m_port = ntohs(a.sin_port);
    return true;
}

tcp_socket tcp_listener::accept(std::uint32_t timeout_ms)
{
    if (m_fd < 0)
        return {};
    pollfd p{m_fd, POLLIN, 0};
    const int timeout = timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(timeout_ms);
    if (::poll(&p, 1, timeout) <= 0)
        return {};
    // Linux does not pass the listener's flags on to accepted sockets, so they are given again. A
    // failed accept yields -1, which makes an empty tcp_socket.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return tcp_socket(fd);
}

} // namespace platform
