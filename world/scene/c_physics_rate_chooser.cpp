/*
 * Turns recorded waits into a substep rate: choose counts down and calls judge, which compares
 * mean_wait_ms with two thresholds and moves m_rate by at most one level.
 */
#include "world/scene/c_physics_rate_chooser.h"

void c_physics_rate_chooser::add_wait_sample(std::uint64_t nanoseconds)
{
    m_samples.push_back(nanoseconds);
    while (m_samples.size() > sample_capacity)
        m_samples.pop_front();
}

bool c_physics_rate_chooser::is_fixed_setting(float setting)
{
    return setting == 60.0f || setting == 120.0f || setting == 180.0f;
}

std::uint32_t c_physics_rate_chooser::choose(float fixed_setting)
{
    if (is_fixed_setting(fixed_setting))
        return static_cast<std::uint32_t>(fixed_setting);
    // Decrementing first makes the 1800th adaptive call the first to judge.
    if (--m_countdown <= 0)
    {
        m_countdown = later_countdown;
        judge();
    }
    return m_rate;
}

double c_physics_rate_chooser::mean_wait_ms() const
{
    if (m_samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const std::uint64_t sample : m_samples)
        sum += static_cast<double>(sample);
    return sum / static_cast<double>(m_samples.size()) / 1000000.0;
}

void c_physics_rate_chooser::judge()
{
    // A mean over no samples says nothing about the load.
    if (m_samples.empty())
        return;
    const double mean = mean_wait_ms();
    // A mean from 0.5 to 1.0 ms keeps the rate: waits of 400000 and 800000 ns average 0.6, so 120
    // stays 120.
    if (mean > 1.0)
    {
        // The else keeps one judgement from dropping 180 straight to 60.
        if (m_rate == 180)
            m_rate = 120;
        else if (m_rate == 120)
            m_rate = 60;
    }
    else if (mean < 0.5)
    {
        if (m_rate == 120)
            m_rate = 180;
        else if (m_rate == 60)
            m_rate = 120;
    }
}
