/*
 * Polls a descriptor for room, writes one bounded chunk, and maps what happened onto the three
 * results. A caller with more text than one chunk calls again with the rest, moved on by
 * `written`.
 */
#include "engine/platform/output_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace platform
{

e_output_result write_when_ready(int fd, std::string_view bytes, std::uint32_t wait_ms, std::size_t& written)
{
    written = 0;
    if (bytes.empty())
    {
        return e_output_result::written;
    }
    pollfd entry{};
    entry.fd = fd;
    entry.events = POLLOUT;
    // poll takes a signed int and waits without end on a negative one; uncapped, 0xFFFFFFFF would
    // become -1.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::uint32_t>(wait_ms, 0x7FFFFFFF)));
    if (ready < 0)
    {
        return errno == EINTR ? e_output_result::not_ready : e_output_result::refused;
    }
    if (ready == 0)
    {
        return e_output_result::not_ready;
    }
    // An error without POLLOUT refuses here; with both set the write goes ahead and its errno
    // decides.
    if ((entry.revents & (POLLERR | POLLNVAL)) != 0 && (entry.revents & POLLOUT) == 0)
    {
        return e_output_result::refused;
    }
    const ssize_t count = ::write(fd, bytes.data(), std::min(bytes.size(), output_chunk_bytes));
    if (count < 0)
    {
        return errno == EINTR || errno == EAGAIN ? e_output_result::not_ready : e_output_result::refused;
    }
    written = static_cast<std::size_t>(count);
    return written > 0 ? e_output_result::written : e_output_result::not_ready;
}

void block_broken_pipe_signal_on_this_thread()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace platform
