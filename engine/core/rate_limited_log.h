#pragma once
// rate_limited_log: console lines an outside event can cause, at most a few per topic and
// interval. Lines over the budget are counted and summed up in the next line let through, so a
// flood shows in the log without filling it. Safe on every thread.

#include "engine/core/vx_log_output.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class rate_limited_log
{
public:
    static constexpr std::uint32_t default_lines_per_interval = 5;
    static constexpr std::uint64_t default_interval_ms = 10000;

    explicit rate_limited_log(vx_log_output& sink,
                              std::uint32_t lines_per_interval = default_lines_per_interval,
                              std::uint64_t interval_ms = default_interval_ms)
        : m_sink(sink), m_lines(lines_per_interval), m_interval_ms(interval_ms)
    {
    }

    // Writes `line` (a line end is added) unless `topic` used its budget in this interval; gives
    // whether it was written. `now_ms` is any millisecond clock that does not go back.
    bool write(std::string_view topic, std::string_view line, std::uint64_t now_ms);
    // The same on the process's monotonic clock.
    bool write(std::string_view topic, std::string_view line);

    // Lines held back so far, over every topic.
    [[nodiscard]] std::uint64_t suppressed() const;

private:
    struct topic_state
    {
        std::uint64_t interval_start = 0;
        std::uint32_t written = 0;
        std::uint64_t held_back = 0;
    };

    vx_log_output& m_sink;
    std::uint32_t m_lines;
    std::uint64_t m_interval_ms;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, topic_state> m_topics;
    std::uint64_t m_suppressed = 0;
};

// One rate-limited log over the console, shared by code that was given no log of its own (topics
// keep their own budgets).
[[nodiscard]] rate_limited_log& console_rate_limited_log();
// `log` when there is one, else that shared log.
[[nodiscard]] inline rate_limited_log& rate_limited_log_or_console(rate_limited_log* log)
{
    return log != nullptr ? *log : console_rate_limited_log();
}
