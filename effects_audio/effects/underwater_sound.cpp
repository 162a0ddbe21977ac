/*
 * Compares the water flag with the one kept from the previous update and so tells four cases
 * apart: going under, staying under, coming up and staying above. A crossing draws a random number
 * and empties a one-shot handle. The fader gets its new target only from the update after a
 * crossing.
 */
#include "effects_audio/effects/underwater_sound.h"

#include "effects_audio/effects/c_audio_context.h"
#include "effects_audio/effects/sound_fader.h"
#include "effects_audio/sound_bank/sound_table.h"
#include "engine/core/random.h"

void underwater_sound::construct()
{
    for (vx_string& name : submerge_files)
        name = vx_string();
    for (vx_string& name : emerge_files)
        name = vx_string();
    loop_file = vx_string();
    under_water = false;
    positional_manager = nullptr;
    loop_handle.construct();
    emerge_handle.construct();
    submerge_handle.construct();
    fader = sound_fader_make(fade_steps);
    listener_position = {};
}

void underwater_sound::bind_names(c_audio_positional_manager* manager, const c_audio_context& context)
{
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // The ids run in sequence, 42 to 44 for submerging and 45 to 47 for emerging.
        submerge_files[i] = sound_table_get_name(context.table, first_submerge_id + i);
        emerge_files[i] = sound_table_get_name(context.table, first_emerge_id + i);
    }
    loop_file = sound_table_get_name(context.table, loop_id);
    positional_manager = manager;
}

void underwater_sound::update(const vx_vec3d& listener, bool now_under_water)
{
    if (now_under_water && !under_water)
    {
        // One of the three submerge variants; a sound output would play it here.
        (void)random_next();
        submerge_handle.construct();
    }
    else if (now_under_water)
    {
        loop_handle.construct();
        sound_fader_retarget(fader, 1.0f);
    }
    else if (under_water)
    {
        (void)random_next();
        emerge_handle.construct();
    }
    else
    {
        sound_fader_retarget(fader, 0.0f);
    }
    // Runs in each case, so on a crossing the fader still takes a step towards its old target.
    sound_fader_step(fader);
    // Must come after the branches, which need the previous value to notice a crossing.
    under_water = now_under_water;
    listener_position = listener;
}

void underwater_sound::release()
{
    sound_handle_reset(loop_handle);
    sound_handle_reset(emerge_handle);
    sound_handle_reset(submerge_handle);
}
