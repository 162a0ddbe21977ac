/*
 * Fills each name with the string the bank returns for the file at the same index.
 */
#include "vehicle/bodies/body_sound_names.h"

#include "effects_audio/sound_bank/sound_table.h"

void body_sound_names_intern(sound_table& table, body_sound_names& sounds)
{
    for (std::size_t i = 0; i < sounds.names.size(); ++i)
        sounds.names[i] = sound_bank_get_or_add(table, vx_string(body_sound_names::files[i]));
}
