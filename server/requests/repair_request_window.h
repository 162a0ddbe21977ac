#pragma once
// repair_request_window: the server ticks of a peer's newest relayed repairs, so that no more than
// a fixed number pass within any window of ticks.

#include <array>
#include <cstdint>

// A player's repairs relayed within one second (repair_window_ticks at the normal tick rate).
inline constexpr std::uint32_t repairs_per_window = 8;
inline constexpr std::uint32_t repair_window_ticks = 60;

struct repair_request_window
{
    // Ring of the ticks of the newest repairs; the entry at count % size is the oldest once full.
    std::array<std::uint32_t, repairs_per_window> ticks{};
    std::uint32_t count = 0;

    // Whether one more repair may pass at the tick; it is counted when it does.
    bool take(std::uint32_t tick)
    {
        std::uint32_t& oldest = ticks[count % repairs_per_window];
        if (count >= repairs_per_window && tick - oldest < repair_window_ticks)
            return false;
        oldest = tick;
        ++count;
        return true;
    }
};
