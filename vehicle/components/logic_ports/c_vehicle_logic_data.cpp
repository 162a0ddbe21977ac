/*
 * Implements the composite and audio payloads: clearing, channel access, copying and the
 * composite's record. A composite goes through the binary stream when the archive has one and
 * through the XML document otherwise, and both paths zero non-finite channels on reading only.
 * Audio owns its sample buffer, and assign, clear and resize each set buffer and count together.
 */
#include "vehicle/components/logic_ports/c_vehicle_logic_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void c_vehicle_logic_data_composite::clear()
{
    bools = 0;
    channels.fill(0.0f);
}

bool c_vehicle_logic_data_composite::get_bool(std::uint32_t channel) const
{
    // The range test comes first because shifting a 32-bit word by 32 or more is undefined;
    // channel 32 reads false.
    return channel < channel_count && ((bools >> channel) & 1u) != 0;
}

void c_vehicle_logic_data_composite::set_bool(std::uint32_t channel, bool on)
{
    if (channel >= channel_count)
    {
        return;
    }
    const std::uint32_t bit = 1u << channel;
    // For channel 3 the bit is 8: switching it off in bools 10 leaves 2, switching it on in 2
    // gives 10.
    bools = on ? (bools | bit) : (bools & ~bit);
}

void c_vehicle_logic_data_audio::assign(const c_vehicle_logic_data_audio& other)
{
    if (this == &other)
    {
        return;
    }
    if (other.m_sample_count != m_sample_count)
    {
        // The old buffer goes before the new one is allocated, so the two never exist together; a
        // count of 0 leaves the pointer null.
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
        // make_unique zeroes the array; earlier samples are lost even when the count is unchanged.
        m_samples = std::make_unique<float[]>(count);
    }
}

void c_vehicle_logic_data_composite::serialise(vx_archive& archive, vx_xml_node* node)
{
    if (vx_binary_stream* stream = archive.get_stream())
    {
        stream->serialise_value(bools);
        for (float& channel : channels)
        {
            stream->serialise_value(channel);
            if (!stream->is_writing() && !std::isfinite(channel))
            {
                channel = 0.0f;
            }
        }
        return;
    }
    serialise_xml(*archive.get_document(), node);
}

void c_vehicle_logic_data_composite::serialise_xml(vx_xml_document& document, vx_xml_node* node)
{
    document.serialise_attr_u32(node, "bools", bools, 0);
    for (std::uint32_t i = 0; i < channel_count; ++i)
    {
        char name[4];
        // i = 0 gives "01" and i = 31 gives "32"; the modulo caps the name at two digits, which
        // fit the buffer with the terminator.
        std::snprintf(name, sizeof(name), "%02u", (i + 1) % 100);
        document.serialise_attr_float(node, name, channels[i], 0.0f);
        if (!document.is_writing() && !std::isfinite(channels[i]))
        {
            channels[i] = 0.0f;
        }
    }
}
