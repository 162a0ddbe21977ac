#pragma once
// radio_record: a hand-held radio's transmitter or receiver as the world layers list it: where it
// is, its channel (-1 off), whether it transmits, the signal it receives and the voices (peer ids)
// it carries. A transmitter carries the voice of the player talking into it; a receiver carries
// those of the transmitters on its channel while it has a signal.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

// A receiver carries at most this many voices.
inline constexpr std::uint32_t radio_voice_limit = 16;

struct radio_record
{
    vx_vec3d position;
    std::int32_t channel = -1;
    bool transmitting = false;
    // 0..1: what the receiver hears, as the radio's link reports it.
    float signal = 0.0f;
    vx_ring_array<std::uint32_t> voices;
};

// Each receiver's voices: those of every transmitting transmitter on its channel while its signal
// is above 0, each peer once, at most radio_voice_limit; none without a channel or signal.
void radio_records_update(vx_ring_array<vx_shared_ptr<radio_record>>& receivers,
                          const vx_ring_array<vx_shared_ptr<radio_record>>& transmitters);
