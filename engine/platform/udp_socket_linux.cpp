#include "engine/platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

sockaddr_in to_sockaddr(udp_address a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.ip);
    s.sin_port = htons(a.port);
    return s;
}

} // namespace

udp_socket::~udp_socket()
{
    close();
}

udp_socket::udp_socket(udp_socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

udp_socket& udp_socket::operator=(udp_socket&& other) noexcept
{
    if (this != &other)
    {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool udp_socket::open(udp_address bind_to)
{
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in s = to_sockaddr(bind_to);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&s), sizeof s) != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void udp_socket::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

void udp_socket::set_buffer_sizes(std::uint32_t bytes)
{
    if (m_fd < 0)
        return;
    const int size = static_cast<int>(bytes);
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

udp_address udp_socket::local_address() const
{
    sockaddr_in s{};
    socklen_t len = sizeof s;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&s), &len) != 0)
        return {};
    return {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
}

bool udp_socket::send_to(udp_address to, std::span<const std::uint8_t> bytes)
{
    if (m_fd < 0)
        return false;
    const sockaddr_in s = to_sockaddr(to);
    ssize_t sent = -1;
    do
    {
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&s),
                        sizeof s);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::ptrdiff_t udp_socket::receive(std::span<std::uint8_t> buffer, udp_address& from)
{
    if (m_fd < 0)
        return -1;
    for (;;)
    {
        sockaddr_in s{};
        socklen_t len = sizeof s;
        // MSG_TRUNC reports the real length of a datagram longer than the buffer.
        const ssize_t got =
            ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &len);
        if (got >= 0)
        {
            from = {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
            return got;
        }
        // Errors queued by earlier sends (an unreachable port) say nothing about this read.
        if (errno == EINTR || errno == ECONNREFUSED)
            continue;
        return -1;
    }
}

bool udp_socket::wait_readable(std::uint32_t ms, wake_signal* wake)
{
    if (m_fd < 0)
        return false;
    pollfd p[2] = {{m_fd, POLLIN, 0}, {wake != nullptr ? wake->native_handle() : -1, POLLIN, 0}};
    const int r = ::poll(p, wake != nullptr ? 2 : 1, static_cast<int>(ms));
    if (r > 0 && wake != nullptr && (p[1].revents & POLLIN) != 0)
        (void)wake->clear();
    return r > 0 && (p[0].revents & POLLIN) != 0;
}

wake_signal::wake_signal() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

wake_signal::~wake_signal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void wake_signal::raise()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter is still raised; nothing else can fail here.
    (void)!::write(m_fd, &one, sizeof one);
}

bool wake_signal::clear()
{
    if (m_fd < 0)
        return false;
    std::uint64_t count = 0;
    return ::read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

} // namespace platform
