#pragma once
// microprocessor_script_settings: the microcontroller scripts' HTTP ports and time budget.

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

    static constexpr std::uint32_t min_budget_ms = 1;
    static constexpr std::uint32_t max_budget_ms = 1000;
};
