#pragma once
// c_creature_sound_bank: the sounds of creatures and animals, one entry per sound, and the
// names they were registered under.

#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/root/vx_audio_state.h"

#include <array>
#include <cstdint>

class c_creature_sound_bank
{
public:
    static constexpr std::uint32_t entry_count = 499;

    // Points every entry at its sample through the platform's audio state; the server holds
    // state only, so no file is read.
    void load(vx_audio_state& audio);
    [[nodiscard]] bool loaded() const { return m_loaded; }

    std::array<vx_shared_ptr<vx_audio_sample>, entry_count> entries;
    c_sound_bank list;
    // The name of the bank's ambience set, copied by the tree manager.
    vx_string ambience_name;

private:
    bool m_loaded = false;
};
