/*
 * Links are worked out afresh on every call: each listener scans the whole list for its strongest
 * eligible source, then takes that source's inputs into its own outputs, or has its outputs
 * cleared when no strength is above 0. The work therefore grows with the square of the list's
 * length. The video flag decides which signal outputs are touched, each output pointer may be
 * null, and the strength output is written for either kind.
 */
#include "vehicle/components/radio_links_update.h"

#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// The float a payload word holds, scaled in place.
void scale_word(std::uint32_t& word, float scale)
{
    // The word stores a float's bits, so it is reinterpreted, multiplied and stored back; scaling
    // the integer itself would garble the value.
    word = std::bit_cast<std::uint32_t>(std::bit_cast<float>(word) * scale);
}

void clear_outputs(const link_endpoint& endpoint)
{
    if ((endpoint.flags & link_endpoint_flag_video) != 0)
    {
        if (endpoint.video_output != nullptr)
        {
            endpoint.video_output->value.clear();
            endpoint.video_output->value.flags[1] = 1;
        }
    }
    else
    {
        if (endpoint.audio_output != nullptr)
            endpoint.audio_output->value.clear();
        if (endpoint.composite_output != nullptr)
            endpoint.composite_output->value.clear();
    }
    if (endpoint.strength_output != nullptr)
        endpoint.strength_output->value = 0.0f;
}

void receive(const link_endpoint& listener, const link_endpoint& source, float strength)
{
    // Signals keep full scale down to a strength of 0.5 and fade linearly below it: 0.2 gives a
    // scale of 0.4.
    const float scale = std::clamp(strength * 2.0f, 0.0f, 1.0f);
    if ((listener.flags & link_endpoint_flag_video) != 0)
    {
        if (listener.video_output != nullptr)
        {
            if (source.video_input != nullptr)
                listener.video_output->value = source.video_input->value;
            else
                listener.video_output->value.clear();
            // Set after the copy or clear, since the copy replaces the whole value, flags
            // included.
            listener.video_output->value.flags[1] = 1;
            scale_word(listener.video_output->value.words[1], scale);
        }
    }
    else
    {
        if (listener.audio_output != nullptr)
        {
            if (source.audio_input != nullptr)
                listener.audio_output->value.assign(source.audio_input->value);
            else
                listener.audio_output->value.clear();
            scale_word(listener.audio_output->value.word, scale);
        }
        if (listener.composite_output != nullptr)
        {
            if (source.composite_input != nullptr)
                listener.composite_output->value = source.composite_input->value;
            else
                listener.composite_output->value.clear();
        }
    }
    if (listener.strength_output != nullptr)
        listener.strength_output->value = strength;
}

} // namespace

bool link_endpoint_is_listener(const link_endpoint& endpoint)
{
    // With both flags set an endpoint is listener and source at once; with neither, `transmitting`
    // alone decides.
    return (endpoint.flags & link_endpoint_flag_receiver) != 0 || endpoint.transmitting == 0;
}

bool link_endpoint_is_source(const link_endpoint& endpoint)
{
    return (endpoint.flags & link_endpoint_flag_transmitter) != 0 || endpoint.transmitting == 1;
}

namespace
{

// A range that is not finite reads 0; power is held to 0..1 (not a number: 0).
float usable_range(float range)
{
    return std::isfinite(range) ? range : 0.0f;
}

float usable_power(float power)
{
    return power > 0.0f ? std::min(power, 1.0f) : 0.0f;
}

} // namespace

float link_endpoint_strength(const link_endpoint& listener, const link_endpoint& source)
{
    // Ranges 1000 and 500 with powers 1 and 0.5 reach 1500 x 1 x 0.5 = 750, and an unpowered end
    // brings the reach to 0.
    const float r = (usable_range(listener.range) + usable_range(source.range)) *
                    usable_power(listener.power) * usable_power(source.power);
    // No reach: no link, and no division by it.
    if (!(r > 0.0f) || !std::isfinite(r))
        return 0.0f;
    const double low = std::min(listener.position.y, source.position.y);
    const double high = std::max(listener.position.y, source.position.y);
    // Sea level is y = 0. Ends at -30 and 10 give 30 / 40 = 0.75; two ends above water clamp to 0,
    // two at least 1 below it clamp to 1. The divisor of at least 1 keeps a level path from
    // dividing by zero.
    const float w = std::clamp(static_cast<float>((0.0 - low) / std::max(1.0, high - low)), 0.0f, 1.0f);
    const double dx = listener.position.x - source.position.x;
    const double dy = listener.position.y - source.position.y;
    const double dz = listener.position.z - source.position.z;
    const auto d = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // Water shrinks the reach to a quarter at most. With r = 1000 and d = 250 the strength is 0.75
    // in air and 0 fully under water; beyond the reach it turns negative.
    const float strength = 1.0f - d / ((r * 0.25f - r) * w + r);
    return std::isfinite(strength) ? strength : 0.0f;
}

void radio_links_update(const vx_ring_array<link_endpoint*>& endpoints)
{
    constexpr std::uint32_t kind_bits = link_endpoint_flag_video | link_endpoint_flag_class;
    for (const link_endpoint* q : endpoints)
    {
        if (q == nullptr)
            continue;
        if (!link_endpoint_is_listener(*q))
        {
            clear_outputs(*q);
            continue;
        }
        const link_endpoint* best = nullptr;
        float best_strength = 0.0f;
        for (const link_endpoint* s : endpoints)
        {
            if (s == nullptr || s == q || !link_endpoint_is_source(*s) || s->channel != q->channel)
                continue;
            // Differing in both kind bits rules the pair out.
            if (((q->flags ^ s->flags) & kind_bits) == kind_bits)
                continue;
            const float strength = link_endpoint_strength(*q, *s);
            // Starting from 0 with a strict comparison refuses sources out of reach, and on a tie
            // the earlier one in the list wins.
            if (strength > best_strength)
            {
                best_strength = strength;
                best = s;
            }
        }
        if (best != nullptr)
            receive(*q, *best, best_strength);
        else
            clear_outputs(*q);
    }
}
