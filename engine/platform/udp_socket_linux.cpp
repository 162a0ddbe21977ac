#include "engine/platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/epoll.h>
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

udp_socket::udp_socket() = default;

udp_socket::~udp_socket()
{
    close();
}

udp_socket::udp_socket(udp_socket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_segments_refused(other.m_segments_refused),
      m_receive_headers(std::move(other.m_receive_headers)), m_events(std::exchange(other.m_events, -1)),
      m_events_socket(other.m_events_socket.exchange(false)), m_events_wake(other.m_events_wake.exchange(0))
{
}

udp_socket& udp_socket::operator=(udp_socket&& other) noexcept
{
    if (this != &other)
    {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_segments_refused = other.m_segments_refused;
        m_receive_headers = std::move(other.m_receive_headers);
        m_events = std::exchange(other.m_events, -1);
        m_events_socket = other.m_events_socket.exchange(false);
        m_events_wake = other.m_events_wake.exchange(0);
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
    // Without an event set, waits poll the socket. The socket joins the set at its first wait.
    m_events = ::epoll_create1(EPOLL_CLOEXEC);
    return true;
}

void udp_socket::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (m_events >= 0)
        ::close(std::exchange(m_events, -1));
    m_events_socket = false;
    m_events_wake = 0;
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

struct udp_socket::batch_headers
{
    static constexpr std::size_t most = 64;
    mmsghdr messages[most];
    iovec vectors[most];
    sockaddr_in addresses[most];
    // Headers the system may have written since they were set (it writes only those it filled).
    std::size_t written = most;

    // Header i reads into the buffer, its address into its own slot.
    void set(std::size_t i, void* data, std::size_t size)
    {
        vectors[i] = {data, size};
        messages[i].msg_hdr = {};
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_name = &addresses[i];
        messages[i].msg_hdr.msg_namelen = sizeof addresses[i];
        messages[i].msg_len = 0;
    }
};

std::size_t udp_socket::receive_batch(std::span<udp_batch_entry> entries)
{
    if (m_fd < 0 || entries.empty())
        return 0;
    if (!m_receive_headers)
    {
        m_receive_headers = std::make_unique<batch_headers>();
        for (std::size_t i = 0; i < batch_headers::most; ++i)
            m_receive_headers->set(i, nullptr, 0);
        m_receive_headers->written = 0;
    }
    batch_headers& h = *m_receive_headers;
    const std::size_t n = entries.size() < batch_headers::most ? entries.size() : batch_headers::most;
    // Only headers whose buffer moved or that the last call filled are set again: a pass that
    // finds a few datagrams touches little memory.
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::span<std::uint8_t> buffer = entries[i].buffer;
        if (i < h.written || h.vectors[i].iov_base != buffer.data() || h.vectors[i].iov_len != buffer.size())
            h.set(i, buffer.data(), buffer.size());
    }
    if (h.written > n)
    {
        // Headers past this call's were filled by an earlier one: set them when next used.
        for (std::size_t i = n; i < h.written; ++i)
            h.vectors[i] = {nullptr, 0};
    }
    h.written = 0;
    for (;;)
    {
        const int got = ::recvmmsg(m_fd, h.messages, static_cast<unsigned>(n), MSG_DONTWAIT, nullptr);
        if (got >= 0)
        {
            // The system wrote the headers it filled (and may have looked at the next one).
            h.written = static_cast<std::size_t>(got) + 1 < n ? static_cast<std::size_t>(got) + 1 : n;
            for (int i = 0; i < got; ++i)
            {
                udp_batch_entry& e = entries[static_cast<std::size_t>(i)];
                const sockaddr_in& a = h.addresses[i];
                e.address = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
                // A cut datagram reads as one byte longer than the buffer.
                e.size = (h.messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0 ? e.buffer.size() + 1
                                                                            : h.messages[i].msg_len;
            }
            return static_cast<std::size_t>(got);
        }
        // Errors queued by earlier sends (an unreachable port) say nothing about this read.
        if (errno == EINTR || errno == ECONNREFUSED)
            continue;
        // A failed call may have written any of them.
        h.written = n;
        return 0;
    }
}

std::size_t udp_socket::send_batch(std::span<const udp_batch_entry> entries)
{
    // Up to `most` datagrams a call. A run of datagrams of one size to one address (the last may
    // be shorter) goes to the system as one segmented send, which it splits into the same
    // datagrams at a fraction of the per-datagram cost.
    constexpr std::size_t most = 64;
    constexpr std::size_t most_run_bytes = 60000;
    struct segment_control
    {
        alignas(cmsghdr) unsigned char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
    };
    std::size_t done = 0;
    std::size_t taken = 0;
    while (m_fd >= 0 && done < entries.size())
    {
        const std::size_t n = entries.size() - done < most ? entries.size() - done : most;
        // Only the entries sent are set up: a batch of a few datagrams touches little memory.
        mmsghdr messages[most];
        iovec vectors[most];
        sockaddr_in addresses[most];
        segment_control controls[most];
        std::size_t run_sizes[most];
        std::size_t message_count = 0;
        for (std::size_t i = 0; i < n;)
        {
            const udp_batch_entry& first = entries[done + i];
            std::size_t run = 1;
            std::size_t bytes = first.size;
            if (!m_segments_refused)
            {
                while (i + run < n)
                {
                    const udp_batch_entry& next = entries[done + i + run];
                    const udp_batch_entry& last = entries[done + i + run - 1];
                    if (last.size != first.size || next.address != first.address || next.size > first.size ||
                        bytes + next.size > most_run_bytes)
                        break;
                    bytes += next.size;
                    ++run;
                }
            }
            const std::size_t m = message_count++;
            for (std::size_t k = 0; k < run; ++k)
                vectors[i + k] = {entries[done + i + k].buffer.data(), entries[done + i + k].size};
            addresses[m] = to_sockaddr(first.address);
            messages[m].msg_hdr = {};
            messages[m].msg_len = 0;
            messages[m].msg_hdr.msg_iov = &vectors[i];
            messages[m].msg_hdr.msg_iovlen = run;
            messages[m].msg_hdr.msg_name = &addresses[m];
            messages[m].msg_hdr.msg_namelen = sizeof addresses[m];
            if (run > 1)
            {
                messages[m].msg_hdr.msg_control = controls[m].bytes;
                messages[m].msg_hdr.msg_controllen = sizeof controls[m].bytes;
                cmsghdr* c = CMSG_FIRSTHDR(&messages[m].msg_hdr);
                c->cmsg_level = SOL_UDP;
                c->cmsg_type = UDP_SEGMENT;
                c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
                const auto segment = static_cast<std::uint16_t>(first.size);
                std::memcpy(CMSG_DATA(c), &segment, sizeof segment);
            }
            run_sizes[m] = run;
            i += run;
        }
        int sent = -1;
        do
        {
            sent = ::sendmmsg(m_fd, messages, static_cast<unsigned>(message_count), MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent <= 0)
        {
            if (run_sizes[0] > 1 &&
                (errno == EIO || errno == EINVAL || errno == ENOPROTOOPT || errno == EOPNOTSUPP))
            {
                // No segmented sends here: the same datagrams go one by one.
                m_segments_refused = true;
                continue;
            }
            // The first datagram was refused: it counts as lost, the rest is tried.
            ++done;
            continue;
        }
        for (int m = 0; m < sent; ++m)
        {
            done += run_sizes[m];
            taken += run_sizes[m];
        }
    }
    return taken;
}

bool udp_socket::register_wake(wake_signal& wake)
{
    const std::uint64_t serial = wake.serial();
    if (m_events_wake.load(std::memory_order_acquire) == serial)
        return true;
    std::lock_guard lock(m_register);
    const std::uint64_t current = m_events_wake.load(std::memory_order_relaxed);
    if (current != 0 || wake.native_handle() < 0)
        return current == serial;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = 1;
    if (::epoll_ctl(m_events, EPOLL_CTL_ADD, wake.native_handle(), &e) != 0)
        return false;
    m_events_wake.store(serial, std::memory_order_release);
    return true;
}

bool udp_socket::register_socket()
{
    if (m_events_socket.load(std::memory_order_acquire))
        return true;
    std::lock_guard lock(m_register);
    if (m_events_socket.load(std::memory_order_relaxed))
        return true;
    // What arrived before is reported at once: the set is level-triggered.
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = 0;
    if (::epoll_ctl(m_events, EPOLL_CTL_ADD, m_fd, &e) != 0)
        return false;
    m_events_socket.store(true, std::memory_order_release);
    return true;
}

bool udp_socket::wait_readable(std::uint32_t ms, wake_signal* wake)
{
    if (m_fd < 0)
        return false;
    // The event set holds the socket and at most one wake signal: a wait with another signal,
    // or with none while one is registered, polls.
    const bool use_events =
        m_events >= 0 && register_socket() &&
        (wake != nullptr ? register_wake(*wake) : m_events_wake.load(std::memory_order_acquire) == 0);
    if (!use_events)
        return poll_readable(ms, wake);
    epoll_event ready[2];
    const int n = ::epoll_wait(m_events, ready, 2, static_cast<int>(ms));
    bool readable = false;
    for (int i = 0; i < n; ++i)
    {
        if (ready[i].data.u64 == 1 && wake != nullptr)
            (void)wake->clear();
        else
            readable = (ready[i].events & EPOLLIN) != 0;
    }
    return readable;
}

bool udp_socket::poll_readable(std::uint32_t ms, wake_signal* wake)
{
    pollfd p[2] = {{m_fd, POLLIN, 0}, {wake != nullptr ? wake->native_handle() : -1, POLLIN, 0}};
    const int r = ::poll(p, wake != nullptr ? 2 : 1, static_cast<int>(ms));
    if (r > 0 && wake != nullptr && (p[1].revents & POLLIN) != 0)
        (void)wake->clear();
    return r > 0 && (p[0].revents & POLLIN) != 0;
}

namespace
{

std::atomic<std::uint64_t> next_wake_serial{1};

} // namespace

wake_signal::wake_signal()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_serial(next_wake_serial.fetch_add(1))
{
}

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
