#pragma once
// c_physics_rate_chooser: the substep rate of the authority's physics step, chosen from how long
// the tick thread waited for the previous steps.
//
// The rate starts at 180. A countdown of 1800 posts, then 900 after every judgement, runs down at
// each post; when it runs out, the mean of the last 120 waits decides: above 1 ms the rate falls
// one level (180 → 120 → 60), below 0.5 ms it rises one level. With no wait recorded the rate
// stays. A fixed setting of 60, 120 or 180 is used as it is and the countdown stands still.

#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_physics_rate_chooser
{
public:
    static constexpr std::uint32_t sample_capacity = 120;
    static constexpr std::uint32_t start_rate = 180;
    static constexpr std::int32_t first_countdown = 1800;
    static constexpr std::int32_t later_countdown = 900;

    // One wait for a posted step, in nanoseconds; the oldest goes beyond the capacity.
    void add_wait_sample(std::uint64_t nanoseconds);
    // The rate of the step about to be posted. `fixed_setting` is the configured time step:
    // 60, 120 or 180 fixes the rate; anything else (0 by default) lets it adapt.
    std::uint32_t choose(float fixed_setting);

    // True for the settings that fix the rate.
    [[nodiscard]] static bool is_fixed_setting(float setting);

    // The adaptive rate, whatever a fixed setting says.
    [[nodiscard]] std::uint32_t rate() const { return m_rate; }
    [[nodiscard]] std::int32_t countdown() const { return m_countdown; }
    [[nodiscard]] const vx_ring_array<std::uint64_t>& samples() const { return m_samples; }
    // Mean of the samples in milliseconds; 0 without samples.
    [[nodiscard]] double mean_wait_ms() const;

private:
    void judge();

    vx_ring_array<std::uint64_t> m_samples;
    std::uint32_t m_rate = start_rate;
    std::int32_t m_countdown = first_countdown;
};
