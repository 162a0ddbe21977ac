/*
 * Runs the main loop one step at a time: work, count, pace, then the periodic hooks. Pacing
 * compares the clock with an anchor that moves one frame per step, so a late step is made up by
 * later ones that skip their sleep.
 */
#include "server/app/c_server_loop.h"

#include "engine/platform/time.h"

#include <algorithm>

namespace
{

class system_clock final : public c_server_loop_clock
{
public:
    std::uint64_t now_ms() override { return platform::monotonic_ns() / 1'000'000u; }
    void sleep_ms(std::uint32_t ms) override { platform::sleep_ms(ms); }
};

} // namespace

c_server_loop_clock& server_loop_system_clock()
{
    static system_clock clock;
    return clock;
}

c_server_loop::c_server_loop(c_server_loop_clock& clock, c_server_loop_hooks& hooks, std::uint64_t save_every,
                             bool paced, std::uint32_t frame)
    : m_clock(clock), m_hooks(hooks), m_save_interval(save_every != 0 ? save_every : save_interval),
      m_frame_ms(frame >= 1 && frame <= frame_ms ? frame : frame_ms), m_paced(paced)
{
    m_second_mark = m_clock.now_ms();
    m_frame_anchor = m_clock.now_ms();
    m_start_time = m_frame_anchor;
}

void c_server_loop::step()
{
    m_hooks.iterate();
    ++m_iteration_count;
    ++m_second_count;

    const std::uint64_t t = m_clock.now_ms();
    // With the anchor at 1000 and a 16 ms frame, finishing at 1005 sleeps 11 ms, while finishing
    // at 1050 sleeps not at all.
    if (m_paced && t < m_frame_anchor + m_frame_ms)
    {
        sleep_to_grid(t);
    }
    m_frame_anchor = std::min(m_frame_anchor + m_frame_ms, m_clock.now_ms() + max_lead_ms);

    if (t - m_second_mark >= second_ms)
    {
        m_second_mark = m_clock.now_ms();
        m_loop_rate = m_second_count;
        m_second_count = 0;
        m_hooks.second_passed(m_loop_rate);
    }
    // The constructor replaces an interval of 0, so this never divides by zero.
    if (m_iteration_count % m_save_interval == 0)
    {
        m_hooks.periodic_save();
    }
    if (m_iteration_count % panel_interval == 0)
    {
        m_hooks.panel_moment(m_iteration_count);
    }
}

void c_server_loop::sleep_to_grid(std::uint64_t t)
{
    const auto ms = static_cast<std::uint32_t>(m_frame_anchor + m_frame_ms - t);
    if (!m_hooks.idle())
    {
        m_grouped = 0;
        m_clock.sleep_ms(ms);
        return;
    }
    // The anchor moves on during the skipped sleeps, so the fourth step waits for the whole group,
    // up to about 64 ms.
    if (++m_grouped < idle_group)
    {
        return;
    }
    m_grouped = 0;
    m_hooks.idle_wait(m_clock, ms);
}
