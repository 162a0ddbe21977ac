#include "effects_audio/sound_bank/c_sound_bank.h"

#include <gtest/gtest.h>

namespace
{

TEST(SoundBank, NamesAreKeptOnceInFirstSeenOrder)
{
    c_sound_bank bank;
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/engine_loop.ogg"), "audio/engine_loop.ogg");
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/horn.ogg"), "audio/horn.ogg");
    EXPECT_EQ(sound_bank_get_or_add(bank, "audio/engine_loop.ogg"), "audio/engine_loop.ogg");
    ASSERT_EQ(bank.file_names.size(), 2u);
    EXPECT_EQ(bank.file_names.at(0), "audio/engine_loop.ogg");
    EXPECT_EQ(bank.file_names.at(1), "audio/horn.ogg");
    EXPECT_EQ(bank.find("audio/horn.ogg"), 1);
    EXPECT_EQ(bank.find("audio/missing.ogg"), -1);
}

TEST(SoundBank, AMatchNeedsTheSameLengthAndBytes)
{
    c_sound_bank bank;
    sound_bank_get_or_add(bank, "audio/a.ogg");
    // A prefix, a longer name and a different case are all other names.
    for (const char* other : {"audio/a.og", "audio/a.ogg2", "AUDIO/a.ogg"})
    {
        SCOPED_TRACE(other);
        EXPECT_EQ(sound_bank_get_or_add(bank, other), other);
    }
    EXPECT_EQ(bank.file_names.size(), 4u);
    // A name holding a zero byte differs from its leading part.
    vx_string with_zero;
    with_zero.assign_bytes("audio/a.ogg\0x", 13);
    sound_bank_get_or_add(bank, with_zero);
    EXPECT_EQ(bank.file_names.size(), 5u);
    EXPECT_EQ(bank.file_names.at(4).length(), 13u);
}

} // namespace
