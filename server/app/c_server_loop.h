#pragma once
// c_server_loop: the counters and the pacing of the server's main loop, apart from what one
// iteration does (c_server_loop_hooks), so that tests run it on a fake clock.
//
// One step: the hooks' iteration; count it; pace to a 16 ms grid (sleep until the frame anchor
// when the clock is behind it; the anchor then advances by 16 ms but never to more than 100 ms
// past the clock); once a second the loop rate and the traffic; every 36000 iterations (or the
// configured count) the periodic save; every 60 iterations the panel moment.
//
// Idle (no player connected or connecting), the iterations run in groups of four back to back
// and the loop sleeps once per group, to the same grid: each tick's results and the rate stay
// as they are, and the work runs on a warm cache. The group's sleep is the hooks' idle wait.
//
// Unpaced (a test aid), the loop never sleeps: the iterations run back to back. A shorter frame
// (another test aid) paces it to that grid in place of 16 ms.
//
// The clock is 64-bit milliseconds, so neither the grid nor the uptime wraps.

#include <cstdint>

class c_server_loop_clock
{
public:
    virtual ~c_server_loop_clock() = default;
    [[nodiscard]] virtual std::uint64_t now_ms() = 0;
    virtual void sleep_ms(std::uint32_t ms) = 0;
};

// The system's monotonic clock and sleep.
[[nodiscard]] c_server_loop_clock& server_loop_system_clock();

class c_server_loop_hooks
{
public:
    virtual ~c_server_loop_hooks() = default;
    // The work of one iteration (callbacks, server-browser data, the per-frame update).
    virtual void iterate() = 0;
    // Once a second, after the loop rate was measured.
    virtual void second_passed(std::uint32_t loop_rate) = 0;
    // Every 36000 iterations: rewrite the configuration and ask the logic for a save.
    virtual void periodic_save() = 0;
    // Every 60 iterations: game tags and panel.
    virtual void panel_moment(std::uint64_t iteration_count) = 0;
    // True while nothing outside waits on the timing of each tick.
    [[nodiscard]] virtual bool idle() { return false; }
    // The sleep that ends an idle group: `ms` of `clock`, answering meanwhile what cannot wait.
    virtual void idle_wait(c_server_loop_clock& clock, std::uint32_t ms) { clock.sleep_ms(ms); }
};

class c_server_loop
{
public:
    static constexpr std::uint32_t frame_ms = 16;
    static constexpr std::uint32_t max_lead_ms = 100;
    static constexpr std::uint32_t second_ms = 1000;
    static constexpr std::uint64_t save_interval = 36000;
    static constexpr std::uint64_t panel_interval = 60;
    static constexpr std::uint32_t idle_group = 4;

    // Reads the clock for the second mark, then once more for the frame anchor and the start time.
    // `save_every` iterations between periodic saves; 0: save_interval. `frame` is the grid in ms
    // (1 to frame_ms; anything else: frame_ms).
    c_server_loop(c_server_loop_clock& clock, c_server_loop_hooks& hooks, std::uint64_t save_every = 0,
                  bool paced = true, std::uint32_t frame = frame_ms);

    void step();

    [[nodiscard]] std::uint64_t iteration_count() const { return m_iteration_count; }
    [[nodiscard]] std::uint32_t loop_rate() const { return m_loop_rate; }
    [[nodiscard]] std::uint64_t frame_anchor() const { return m_frame_anchor; }
    [[nodiscard]] std::uint64_t uptime_ms() { return m_clock.now_ms() - m_start_time; }

private:
    // Sleeps to the grid from `t` (the clock after the iteration), or not yet within an idle group.
    void sleep_to_grid(std::uint64_t t);

    c_server_loop_clock& m_clock;
    c_server_loop_hooks& m_hooks;
    std::uint64_t m_iteration_count = 0;
    std::uint32_t m_second_count = 0;
    std::uint32_t m_loop_rate = 0;
    std::uint64_t m_second_mark = 0;
    std::uint64_t m_frame_anchor = 0;
    std::uint64_t m_start_time = 0;
    std::uint64_t m_save_interval = save_interval;
    std::uint32_t m_frame_ms = frame_ms;
    std::uint32_t m_grouped = 0;
    bool m_paced = true;
};
