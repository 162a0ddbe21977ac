#pragma once
// vehicle_logic_limits: what a vehicle's microcontrollers may hold and evaluate. A load refuses a
// vehicle with a chip over `chip_blocks` blocks or over `vehicle_blocks` in all its chips (its
// files kept). A vehicle whose chips hold more than `tick_share` blocks steps each chip once every
// ceil(blocks / tick_share) ticks, the chips in turn, so that no tick takes them all.

#include <cstdint>

inline constexpr std::uint32_t vehicle_logic_chip_blocks_default = 16384;
inline constexpr std::uint32_t vehicle_logic_vehicle_blocks_default = 32768;
inline constexpr std::uint32_t vehicle_logic_tick_share_default = 8192;

struct vehicle_logic_limits
{
    std::uint32_t chip_blocks = vehicle_logic_chip_blocks_default;
    std::uint32_t vehicle_blocks = vehicle_logic_vehicle_blocks_default;
    std::uint32_t tick_share = vehicle_logic_tick_share_default;
};

// The ticks between two logic steps of a vehicle whose chips hold `blocks`: at least 1.
[[nodiscard]] inline std::uint32_t vehicle_logic_step_interval(std::uint64_t blocks, std::uint32_t tick_share)
{
    if (tick_share == 0 || blocks <= tick_share)
        return 1;
    return static_cast<std::uint32_t>((blocks + tick_share - 1) / tick_share);
}
