#pragma once
// microprocessor_script_settings: the microcontroller scripts' HTTP ports, time budget and pause.

#include <cstdint>

// What the server's configuration sets.
struct microprocessor_script_settings
{
    // Script HTTP may reach 127.0.0.1 on these ports; a first of 0 or a first above the last turns
    // it off.
    std::int32_t http_port_first = 0;
    std::int32_t http_port_last = 0;
    // The Lua time all scripts of a world may take per tick, in ms (1..1000).
    std::uint32_t budget_ms = 5;
    // A safe start: no script is loaded or called (each keeps its saved values) until the next
    // start without it.
    bool paused = false;

    static constexpr std::uint32_t min_budget_ms = 1;
    static constexpr std::uint32_t max_budget_ms = 1000;
};
