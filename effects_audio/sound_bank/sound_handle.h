#pragma once
// sound_handle: a caller's reference to one playing voice and the tag the play operation gave
// with it; empty (null, 0) while nothing plays. The server has no sound output, so every voice
// stays empty. Owners keep handles by value and reset them when they replace or drop them.

#include "engine/core/vx_shared_ptr.h"

#include <cstdint>

// What a sound output would keep per playing voice; nothing here.
struct sound_voice
{
};

struct sound_handle
{
    vx_shared_ptr<sound_voice> voice;
    std::uint64_t tag = 0;

    // Null reference, tag 0. Inline: the players empty their handles every tick.
    sound_handle& construct()
    {
        voice.reset();
        tag = 0;
        return *this;
    }
    // Shares the source's voice and copies its tag.
    sound_handle& assign(const sound_handle& source);
};

// Drops the voice reference (the voice goes with its last one); the tag stays as it was.
void sound_handle_reset(sound_handle& handle);

// One of the positional manager's fixed channels: the voice reference alone.
struct sound_channel_slot
{
    vx_shared_ptr<sound_voice> voice;
};

sound_channel_slot& sound_channel_slot_construct(sound_channel_slot& slot);
