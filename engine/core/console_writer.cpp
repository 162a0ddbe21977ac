#include "engine/core/console_writer.h"

#include "engine/platform/output_descriptor.h"
#include "engine/platform/threads.h"

#include <algorithm>
#include <utility>

namespace
{

// Room kept for the line that tells of drops.
constexpr std::size_t dropped_line_room = 96;
// How long one wait for the output lasts before a stop's deadline is looked at again.
constexpr std::uint32_t output_wait_slice_ms = 100;

} // namespace

console_writer::console_writer(int fd, limits caps) : m_fd(fd), m_caps(caps)
{
    m_thread = std::thread([this] { run(); });
}

console_writer::console_writer() : console_writer(platform::standard_output_descriptor, limits{}) {}

console_writer::~console_writer()
{
    stop();
}

std::string console_writer::dropped_line(std::uint64_t count)
{
    return "[WARNING] " + std::to_string(count) +
           " console lines were dropped while the output was not read\n";
}

bool console_writer::write(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    const std::size_t extra_entries = m_untold > 0 ? 1 : 0;
    if (m_stopping || m_queue.size() + 1 + extra_entries > m_caps.entries ||
        text.size() + dropped_line_room > m_caps.bytes - std::min(m_bytes, m_caps.bytes))
    {
        ++m_dropped;
        if (!m_stopping)
        {
            ++m_untold;
        }
        return false;
    }
    if (m_untold > 0)
    {
        queue_dropped_line();
    }
    m_queue.push_back({std::string(text), 0});
    m_bytes += text.size();
    ++m_queued;
    m_wake.notify_one();
    return true;
}

void console_writer::queue_dropped_line()
{
    const std::uint64_t count = std::exchange(m_untold, 0);
    std::string line = dropped_line(count);
    m_bytes += line.size();
    m_queue.push_back({std::move(line), count});
    ++m_queued;
}

bool console_writer::flush(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queued;
    const std::uint64_t lost = m_lost;
    while (true)
    {
        const std::uint64_t before = m_done;
        if (m_progress.wait_for(lock, limit, [&] { return m_done >= target; }))
        {
            return m_lost == lost;
        }
        if (m_done == before)
        {
            return false;
        }
    }
}

void console_writer::stop(std::chrono::milliseconds limit)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
        {
            return;
        }
        m_stopped = true;
        m_stopping = true;
        m_stop_deadline = std::chrono::steady_clock::now() + limit;
        m_wake.notify_one();
    }
    m_thread.join();
}

std::uint64_t console_writer::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void console_writer::run()
{
    (void)platform::set_current_thread_name("console");
    platform::block_broken_pipe_signal_on_this_thread();
    std::unique_lock lock(m_mutex);
    while (true)
    {
        const auto tell_drops = [&] { return m_queue.empty() && m_untold > 0 && m_reading && !m_given_up; };
        m_wake.wait(lock, [&] { return !m_queue.empty() || tell_drops() || m_stopping; });
        if (tell_drops())
        {
            // Everything before the drops is out and the output reads.
            queue_dropped_line();
        }
        if (m_queue.empty())
        {
            if (m_stopping)
            {
                return;
            }
            continue;
        }
        entry next = std::move(m_queue.front());
        m_queue.pop_front();
        const bool give_up = m_given_up;
        lock.unlock();
        const e_write_out result = give_up ? e_write_out::timed_out : write_out(next.text);
        lock.lock();
        m_reading = result == e_write_out::written;
        if (result == e_write_out::timed_out)
        {
            m_given_up = true;
        }
        if (result != e_write_out::written)
        {
            ++m_lost;
            if (next.tells > 0)
            {
                // The line of drops did not go out: the next one tells of them.
                m_untold += next.tells;
            }
            else
            {
                ++m_dropped;
                ++m_untold;
            }
        }
        m_bytes -= next.text.size();
        ++m_done;
        m_progress.notify_all();
    }
}

console_writer::e_write_out console_writer::write_out(std::string_view text)
{
    while (!text.empty())
    {
        std::size_t written = 0;
        switch (platform::write_when_ready(m_fd, text, output_wait_slice_ms, written))
        {
        case platform::e_output_result::written:
            text.remove_prefix(written);
            break;
        case platform::e_output_result::not_ready:
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && std::chrono::steady_clock::now() >= m_stop_deadline)
            {
                return e_write_out::timed_out;
            }
            break;
        }
        case platform::e_output_result::refused:
            return e_write_out::refused;
        }
    }
    return e_write_out::written;
}
