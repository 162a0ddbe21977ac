#pragma once
// check_sound_name: the one test of a sound file name that comes from data (definition files,
// logic audio objects, add-ons). A name is a path below the data root that begins "audio/" and
// ends ".ogg", at most 255 bytes long.

#include <cstddef>
#include <string_view>

inline constexpr std::size_t sound_name_max_bytes = 255;

enum class e_sound_name_check
{
    ok,
    unsafe_path, // check_relative_path refuses it (zero byte, absolute, drive, "..")
    not_audio,   // does not begin "audio/"
    not_ogg,     // does not end ".ogg"
    too_long,    // more than sound_name_max_bytes bytes
};

[[nodiscard]] e_sound_name_check check_sound_name(std::string_view name);
// A short text for the result, for console lines.
[[nodiscard]] const char* sound_name_check_text(e_sound_name_check result);
