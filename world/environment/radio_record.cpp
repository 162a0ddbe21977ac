/*
 * Rebuilds each receiver's voices from scratch on every call, in transmitter list order, so the
 * earlier transmitters win when the limit is reached.
 */
#include "world/environment/radio_record.h"

#include "engine/core/vx_shared_ptr.h"

void radio_records_update(vx_ring_array<vx_shared_ptr<radio_record>>& receivers,
                          const vx_ring_array<vx_shared_ptr<radio_record>>& transmitters)
{
    for (vx_shared_ptr<radio_record>& handle : receivers)
    {
        radio_record* receiver = handle.get();
        if (receiver == nullptr)
            continue;
        // Cleared before the checks below, so a receiver switched off or without signal drops its
        // old voices.
        receiver->voices.clear_keeping_storage();
        // The negated comparison also turns away a NaN signal.
        if (receiver->channel < 0 || !(receiver->signal > 0.0f))
            continue;
        for (const vx_shared_ptr<radio_record>& other : transmitters)
        {
            const radio_record* transmitter = other.get();
            if (transmitter == nullptr || !transmitter->transmitting ||
                transmitter->channel != receiver->channel)
                continue;
            for (const std::uint32_t voice : transmitter->voices)
            {
                // Ends only this transmitter's loop; later ones find the list still full.
                if (receiver->voices.size() >= radio_voice_limit)
                    break;
                if (!receiver->voices.contains(voice))
                    receiver->voices.push_back(voice);
            }
        }
    }
}
