#pragma once
// Checks of relative paths that come from outside (saves, scripts, peers, chat) before they are joined
// to a data root or to the user data folder: the result must stay below that folder.

#include "engine/core/vx_string.h"

#include <cstddef>
#include <string_view>

enum class e_path_check
{
    ok,
    nul_byte,         // a zero byte would cut the path short at the system call
    absolute,         // starts at the file system's root ("/x", or "\x" once backslashes are separators)
    drive_prefix,     // starts with a drive letter and a colon ("C:", "c:/x")
    parent_reference, // a ".." component (also written with backslashes) climbs out of the folder
};

// Judges a path relative to a root folder; '\' counts as a separator, as file functions turn it into '/'.
// The empty path names the root folder itself and is accepted.
[[nodiscard]] e_path_check check_relative_path(std::string_view path);

// True when the relative path stays below its root folder.
[[nodiscard]] bool is_safe_relative_path(std::string_view path);
[[nodiscard]] bool is_safe_relative_path(const vx_string& path);

// True when a relative path names its root folder itself: "", ".", "./", ".\\." and the like.
[[nodiscard]] bool names_root_folder(std::string_view path);

// Longest save name, in bytes.
inline constexpr std::size_t save_name_max_bytes = 64;

enum class e_save_name_check
{
    ok,
    empty,       // no name: the caller's default save
    too_long,    // more than save_name_max_bytes bytes
    separator,   // more than one path component
    unsafe,      // check_relative_path refuses it
    root_folder, // names the saves folder itself (".", ...)
    reserved,    // a name the folder swap keeps for its own siblings
};

// The one check of a save name from outside (configuration, chat): a single path component that
// check_relative_path accepts and names_root_folder does not flag, of at most 64 bytes, and not
// a name of the folder swap's hidden siblings.
[[nodiscard]] e_save_name_check check_save_name(std::string_view name);
// A short text for the result, for console lines and chat answers.
[[nodiscard]] const char* save_name_check_text(e_save_name_check result);
