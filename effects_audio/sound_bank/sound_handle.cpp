/*
 * Implements copying and resetting of voice references: assign takes voice and tag, while the two
 * free functions clear only the voice.
 */
#include "effects_audio/sound_bank/sound_handle.h"

sound_handle& sound_handle::assign(const sound_handle& source)
{
    voice.copy_from(source.voice);
    tag = source.tag;
    return *this;
}

void sound_handle_reset(sound_handle& handle)
{
    handle.voice.reset();
}

sound_channel_slot& sound_channel_slot_construct(sound_channel_slot& slot)
{
    slot.voice.reset();
    return slot;
}
