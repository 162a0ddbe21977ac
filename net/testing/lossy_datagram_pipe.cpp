/*
 * Simulates an unreliable two-way link: sending may drop, delay or duplicate a datagram, and
 * receiving yields it once the pipe's elapsed time reaches its arrival time. Each destination end
 * has its own heap of datagrams in flight. All random choices draw from one seeded generator, so a
 * repeatable run needs the same calls in the same order.
 */
#include "net/testing/lossy_datagram_pipe.h"

#include <algorithm>

lossy_datagram_pipe::lossy_datagram_pipe(std::uint64_t seed, const lossy_pipe_settings& settings,
                                         std::uint32_t start_ms)
    : m_random(seed), m_settings(settings), m_start(start_ms)
{
}

bool lossy_datagram_pipe::chance(double p)
{
    // A disabled effect returns before drawing, so it uses up no random number.
    if (p <= 0.0)
    {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p;
}

std::uint64_t lossy_datagram_pipe::arrival_time()
{
    std::uint64_t delay = m_settings.delay_ms;
    if (m_settings.jitter_ms > 0)
    {
        delay += std::uniform_int_distribution<std::uint32_t>(0, m_settings.jitter_ms)(m_random);
    }
    // With a delay of 50, a jitter draw of 7 and a reorder delay of 100, a datagram sent at 1000
    // arrives at 1157, and later sends can overtake it.
    if (chance(m_settings.reorder))
    {
        delay += m_settings.reorder_delay_ms;
    }
    return m_elapsed + delay;
}

void lossy_datagram_pipe::enqueue(e_pipe_end to, std::span<const std::uint8_t> datagram)
{
    std::vector<flight>& queue = m_queues[index(to)];
    queue.push_back({arrival_time(), m_sequence++, {datagram.begin(), datagram.end()}});
    std::push_heap(queue.begin(), queue.end(), later{});
}

bool lossy_datagram_pipe::send(e_pipe_end from, std::span<const std::uint8_t> datagram)
{
    if (datagram.empty() || datagram.size() > m_settings.max_datagram)
    {
        return false;
    }
    ++m_statistics.sent;
    if (chance(m_settings.drop))
    {
        ++m_statistics.dropped;
        // A drop still reports success; false means only an empty or oversized datagram.
        return true;
    }
    const e_pipe_end to = other_end(from);
    enqueue(to, datagram);
    if (chance(m_settings.duplicate))
    {
        ++m_statistics.duplicated;
        // The copy draws its own arrival time, so it may arrive before the first.
        enqueue(to, datagram);
    }
    return true;
}

bool lossy_datagram_pipe::receive(e_pipe_end at, std::vector<std::uint8_t>& datagram)
{
    std::vector<flight>& queue = m_queues[index(at)];
    if (queue.empty() || queue.front().arrival > m_elapsed)
    {
        return false;
    }
    // pop_heap moves the front entry to the back, where it can be moved out and removed.
    std::pop_heap(queue.begin(), queue.end(), later{});
    datagram = std::move(queue.back().bytes);
    queue.pop_back();
    ++m_statistics.delivered;
    m_statistics.bytes_delivered += datagram.size();
    return true;
}
