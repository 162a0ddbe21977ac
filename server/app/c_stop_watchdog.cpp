/*
 * Waits on a pipe in its own thread and calls the expire function if a poke is not followed by a
 * finish within the grace time. Both messages are single bytes on that pipe, which lets one poll
 * wait for either of them and for the deadline.
 */
#include "server/app/c_stop_watchdog.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{

constexpr char watchdog_poke = 's';
constexpr char watchdog_finish = 'f';

// The next byte of the pipe, waiting at most `wait_ms` (-1: without limit); 0 when none came.
char watchdog_read(int fd, int wait_ms)
{
    pollfd entry{fd, POLLIN, 0};
    while (true)
    {
        const int ready = poll(&entry, 1, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        // A failed poll or read, or a closed pipe, counts as finish, so the thread ends without
        // expiring instead of spinning.
        if (ready < 0)
            return watchdog_finish;
        if (ready == 0)
            return 0;
        char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1 ? byte : watchdog_finish;
    }
}

} // namespace

c_stop_watchdog::c_stop_watchdog(std::chrono::milliseconds grace, std::function<void()> expire)
    : m_grace(grace), m_expire(std::move(expire))
{
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_read_fd = fds[0];
    m_write_fd = fds[1];
    // A full pipe never blocks the signal handler.
    (void)fcntl(m_write_fd, F_SETFL, O_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

c_stop_watchdog::~c_stop_watchdog()
{
    // The thread must be joined before the descriptors are closed, since it still polls the read
    // end.
    finish();
    if (m_read_fd >= 0)
        close(m_read_fd);
    if (m_write_fd >= 0)
        close(m_write_fd);
}

void c_stop_watchdog::poke() const
{
    if (m_write_fd >= 0)
        (void)!write(m_write_fd, &watchdog_poke, 1);
}

void c_stop_watchdog::finish()
{
    // Covers a pipe that could not be made and a second call, such as the destructor's after an
    // explicit finish.
    if (!m_thread.joinable())
        return;
    // The finish byte must arrive: wait for room rather than drop it.
    while (write(m_write_fd, &watchdog_finish, 1) < 0 && (errno == EINTR || errno == EAGAIN))
        usleep(1000);
    m_thread.join();
}

void c_stop_watchdog::run()
{
    char byte = 0;
    do
        byte = watchdog_read(m_read_fd, -1);
    while (byte != watchdog_poke && byte != watchdog_finish);
    if (byte == watchdog_finish)
        return;
    // The deadline is fixed once, so further pokes only wake the loop and do not extend the grace.
    const auto deadline = std::chrono::steady_clock::now() + m_grace;
    while (true)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // The cast above drops fractions: 4999.7 ms left becomes 4999, and the added 1 keeps the
        // wait from ending short of the deadline.
        if (watchdog_read(m_read_fd, static_cast<int>(left.count()) + 1) == watchdog_finish)
            return;
    }
    if (m_expire)
        m_expire();
}
