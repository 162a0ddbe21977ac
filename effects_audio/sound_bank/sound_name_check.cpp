/*
 * Tests a sound name in a fixed order and returns the first rule it breaks: length, path form, the
 * "audio/" start, then the ".ogg" end. Letter case counts, so "Audio/x.ogg" gives not_audio.
 */
#include "effects_audio/sound_bank/sound_name_check.h"

#include "engine/core/safe_path.h"

e_sound_name_check check_sound_name(std::string_view name)
{
    if (name.size() > sound_name_max_bytes)
        return e_sound_name_check::too_long;
    if (check_relative_path(name) != e_path_check::ok)
        return e_sound_name_check::unsafe_path;
    if (!name.starts_with("audio/"))
        return e_sound_name_check::not_audio;
    if (!name.ends_with(".ogg"))
        return e_sound_name_check::not_ogg;
    return e_sound_name_check::ok;
}

const char* sound_name_check_text(e_sound_name_check result)
{
    switch (result)
    {
    case e_sound_name_check::ok:
        return "ok";
    case e_sound_name_check::unsafe_path:
        return "not a path below the data folder";
    case e_sound_name_check::not_audio:
        return "not below \"audio/\"";
    case e_sound_name_check::not_ogg:
        return "not an \".ogg\" file";
    case e_sound_name_check::too_long:
        return "longer than 255 bytes";
    }
    // Reached only by a value outside the enumerators, since each of those returns above.
    return "refused";
}
