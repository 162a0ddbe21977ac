/*
 * Holds the values that composite and audio links carry: on/off bits with number channels, and a
 * sample buffer with its count. The audio methods keep the buffer and count in step, with no
 * buffer when the count is 0.
 */
#include "vehicle/components/c_vehicle_logic_data.h"

#include <algorithm>

void c_vehicle_logic_data_composite::clear()
{
    bools = 0;
    channels.fill(0.0f);
}

bool c_vehicle_logic_data_composite::get_bool(std::uint32_t channel) const
{
    // The range test comes first, so a channel past the end reads false without reaching the
    // shift.
    return channel < channel_count && ((bools >> channel) & 1u) != 0;
}

void c_vehicle_logic_data_composite::set_bool(std::uint32_t channel, bool on)
{
    if (channel >= channel_count)
    {
        return;
    }
    const std::uint32_t bit = 1u << channel;
    bools = on ? (bools | bit) : (bools & ~bit);
}

void c_vehicle_logic_data_audio::assign(const c_vehicle_logic_data_audio& other)
{
    if (this == &other)
    {
        return;
    }
    // Equal counts reuse the existing buffer, so only a change of length allocates.
    if (other.m_sample_count != m_sample_count)
    {
        m_samples.reset();
        m_sample_count = other.m_sample_count;
        if (m_sample_count != 0)
        {
            m_samples = std::make_unique<float[]>(m_sample_count);
        }
    }
    if (m_sample_count != 0)
    {
        std::copy_n(other.m_samples.get(), m_sample_count, m_samples.get());
    }
    wide = other.wide;
    word = other.word;
}

void c_vehicle_logic_data_audio::clear()
{
    m_samples.reset();
    m_sample_count = 0;
    wide = {};
    word = 0;
}

void c_vehicle_logic_data_audio::resize(std::uint32_t count)
{
    m_samples.reset();
    m_sample_count = count;
    if (count != 0)
    {
        // The new samples are all 0; the old ones are not kept.
        m_samples = std::make_unique<float[]>(count);
    }
}
