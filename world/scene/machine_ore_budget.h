#pragma once
// machine_ore_budget: the ore pieces the server's own machines (dispensers, the drilling pass) may
// queue as request 93 in one tick: machine_ore_requests_per_tick, the number the request handler
// takes of peer 0, so nothing queued is refused there. A piece refused here stays where it was
// (the dispenser's store, the rock) and is tried again; the first refusal of a tick is logged,
// rate-limited.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <cstdint>

class machine_ore_budget
{
public:
    // Logs to the console.
    machine_ore_budget();
    explicit machine_ore_budget(vx_log_output& log) : m_log(log) {}

    // Whether one more piece may be queued in the tick (any number that changes between ticks).
    bool take(std::uint64_t tick);

    // Pieces refused so far.
    [[nodiscard]] std::uint64_t refused() const { return m_refused; }

private:
    rate_limited_log m_log;
    std::uint64_t m_tick = ~std::uint64_t{0};
    std::uint32_t m_used = 0;
    bool m_logged = false;
    std::uint64_t m_refused = 0;
};
