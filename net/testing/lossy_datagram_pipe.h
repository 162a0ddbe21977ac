#pragma once
// lossy_datagram_pipe: an in-memory stand-in for an unreliable datagram service between two
// endpoints, for tests. Whole datagrams of at most 1200 bytes go in; each is dropped,
// duplicated, delayed and reordered as a seeded generator decides, and comes out of the
// other endpoint once the pipe's virtual millisecond clock has reached its arrival time.
// The same seed and the same calls give the same deliveries.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

enum class e_pipe_end : std::uint32_t
{
    a = 0,
    b = 1,
};

[[nodiscard]] constexpr e_pipe_end other_end(e_pipe_end end)
{
    return end == e_pipe_end::a ? e_pipe_end::b : e_pipe_end::a;
}

struct lossy_pipe_settings
{
    double drop = 0.0;      // chance that a datagram is lost
    double duplicate = 0.0; // chance that a delivered datagram arrives a second time
    double reorder = 0.0;   // chance that a datagram is held back by reorder_delay_ms more
    std::uint32_t delay_ms = 0;
    std::uint32_t jitter_ms = 0; // added delay, uniform in 0 .. jitter_ms
    std::uint32_t reorder_delay_ms = 0;
    std::uint32_t max_datagram = 1200;
};

struct lossy_pipe_statistics
{
    std::uint64_t sent = 0;
    std::uint64_t dropped = 0;
    std::uint64_t duplicated = 0;
    std::uint64_t delivered = 0;
    std::uint64_t bytes_delivered = 0;
};

class lossy_datagram_pipe
{
public:
    // The clock starts at `start_ms` and wraps at 2^32 like the engine's millisecond clock.
    lossy_datagram_pipe(std::uint64_t seed, const lossy_pipe_settings& settings, std::uint32_t start_ms = 0);

    // Sends one datagram from `from` to the other endpoint. False (nothing sent) when it is
    // empty or longer than the largest datagram.
    bool send(e_pipe_end from, std::span<const std::uint8_t> datagram);
    // The next datagram that has arrived at `at` by now, oldest arrival first; false when none.
    bool receive(e_pipe_end at, std::vector<std::uint8_t>& datagram);

    void advance(std::uint32_t ms) { m_elapsed += ms; }
    [[nodiscard]] std::uint32_t now() const { return static_cast<std::uint32_t>(m_start + m_elapsed); }
    // Datagrams still travelling towards `to`.
    [[nodiscard]] std::size_t in_flight(e_pipe_end to) const { return m_queues[index(to)].size(); }
    [[nodiscard]] const lossy_pipe_statistics& statistics() const { return m_statistics; }
    void set_settings(const lossy_pipe_settings& settings) { m_settings = settings; }

private:
    struct flight
    {
        std::uint64_t arrival = 0;
        std::uint64_t sequence = 0;
        std::vector<std::uint8_t> bytes;
    };
    // Heap order: the earliest arrival (then the earliest sent) on top.
    struct later
    {
        bool operator()(const flight& x, const flight& y) const
        {
            return x.arrival != y.arrival ? x.arrival > y.arrival : x.sequence > y.sequence;
        }
    };

    static std::size_t index(e_pipe_end end) { return static_cast<std::size_t>(end); }
    bool chance(double p);
    std::uint64_t arrival_time();
    void enqueue(e_pipe_end to, std::span<const std::uint8_t> datagram);

    std::mt19937_64 m_random;
    lossy_pipe_settings m_settings;
    std::uint64_t m_start = 0;
    std::uint64_t m_elapsed = 0;
    std::uint64_t m_sequence = 0;
    std::vector<flight> m_queues[2];
    lossy_pipe_statistics m_statistics;
};
