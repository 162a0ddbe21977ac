/*
 * Budgets lines per topic in windows that start with a line, not on a fixed clock grid. The mutex
 * guards the topic map and the total; the finished text goes to the sink after the lock is
 * released.
 */
#include "engine/core/rate_limited_log.h"

#include "engine/core/clock.h"

bool rate_limited_log::write(std::string_view topic, std::string_view line, std::uint64_t now_ms)
{
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        // Topics are a fixed set chosen by the code, so the map stays small.
        topic_state& state = m_topics[std::string(topic)];
        // With an interval of 10000, a window opened at 500 lasts through 10499, and a line at
        // 10500 opens the next.
        if (state.written == 0 || now_ms - state.interval_start >= m_interval_ms)
        {
            state.interval_start = now_ms;
            state.written = 0;
        }
        if (state.written >= m_lines)
        {
            ++state.held_back;
            ++m_suppressed;
            return false;
        }
        ++state.written;
        text.assign(line);
        if (state.held_back != 0)
        {
            // The count outlives its window, so a later window's first line may report it.
            text += " (" + std::to_string(state.held_back) + " similar lines held back)";
            state.held_back = 0;
        }
        text += '\n';
    }
    m_sink.write(text.c_str());
    return true;
}

bool rate_limited_log::write(std::string_view topic, std::string_view line)
{
    return write(topic, line, time_now_ns() / 1000000u);
}

std::uint64_t rate_limited_log::suppressed() const
{
    std::lock_guard lock(m_mutex);
    return m_suppressed;
}

rate_limited_log& console_rate_limited_log()
{
    static rate_limited_log log(console_log());
    return log;
}
