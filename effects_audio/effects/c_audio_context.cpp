/*
 * Constructs the name entries of the sound table, preloads the table when the scene is initialised
 * and destroys it with the context; the music pointer refers to program-wide state that the
 * context does not own.
 */
#include "effects_audio/effects/c_audio_context.h"

#include <cmath>

c_audio_context::c_audio_context() : music(&audio_music_state_get())
{
    for (vx_string& name : table.names)
        sound_table_construct_entry(name);
}

c_audio_context::~c_audio_context()
{
    sound_table_destroy(table);
}

void audio_context_initialise(c_audio_context& context, vx_audio_state* platform_store, float master_volume)
{
    sound_table_preload(context.table);
    context.state_words = {};
    context.platform_store = platform_store;
    context.flag = 0;
    context.master_volume_at_start = std::isfinite(master_volume) ? master_volume : 1.0f;
    context.trailing_word = 0;
}
