/*
 * Checks how a sound handle shares its reference-counted voice: assigning takes the count from one
 * owner to two, and resetting one handle brings it back to one while the other keeps the voice.
 */
#include "effects_audio/sound_bank/sound_handle.h"

#include <gtest/gtest.h>

namespace
{

TEST(SoundHandle, AssignSharesTheVoiceAndResetKeepsItForTheOther)
{
    sound_handle first;
    first.construct();
    EXPECT_EQ(first.voice.get(), nullptr);
    EXPECT_EQ(first.tag, 0u);
    first.voice.reset_new(new sound_voice);
    first.tag = 7;

    sound_handle second;
    second.construct().assign(first);
    EXPECT_EQ(second.voice.get(), first.voice.get());
    EXPECT_EQ(second.tag, 7u);
    EXPECT_EQ(first.voice.count(), 2u);

    sound_handle_reset(first);
    EXPECT_EQ(first.voice.get(), nullptr);
    EXPECT_EQ(first.tag, 7u) << "the tag is left as it was";
    EXPECT_NE(second.voice.get(), nullptr);
    EXPECT_EQ(second.voice.count(), 1u);

    sound_channel_slot slot;
    slot.voice.copy_from(second.voice);
    // Constructing a slot that already holds a voice must give up its share; one kept would show
    // as a count of 2.
    sound_channel_slot_construct(slot);
    EXPECT_EQ(slot.voice.get(), nullptr);
    EXPECT_EQ(second.voice.count(), 1u);
}

} // namespace
