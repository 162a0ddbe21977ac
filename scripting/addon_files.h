#pragma once
// Reading the files of an add-on folder: the one path check every add-on path passes before a
// file is read, and whole-file reads with a size cap.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Largest "playlist.xml" or "script.lua" read; a larger file fails its read.
inline constexpr std::size_t addon_file_max_bytes = 4u * 1024u * 1024u;

// The add-on folder check: kinds 1 and 4 below "data/missions/", kinds 2 and 3 only as
// "rom/data/missions/...", every path through check_relative_path ('\' counts as '/'). Null when
// accepted, else a short reason.
[[nodiscard]] const char* check_addon_playlist_path(std::int32_t kind, std::string_view path);

// The path with every '\' turned into '/'.
[[nodiscard]] vx_string addon_path_slashes(std::string_view path);

// The path a kind resolves to: the path itself for kind 4, else the kind's root and the path.
[[nodiscard]] vx_string addon_resolved_path(std::int32_t kind, const vx_string& path);

enum class e_addon_read : std::uint8_t
{
    ok,
    missing,   // absent or unreadable
    too_large, // above the size cap
    link,      // the add-on folder, a folder in it or the file is a link
};

// Reads the file at `path` of the kind (4: below the user data folder, 0-3 as data files) whole
// into `out`, under the file lock, refusing a file above `max_bytes`. Nothing below
// "data/missions/" is followed when it is a link (the add-on folder, its folders, the file). The
// caller has checked the path. On failure `out` is empty.
// Whether the file at `path` of the kind, or a folder of it below "data/missions/", is a link
// (looked at under the file lock). A missing file is no link.
[[nodiscard]] bool addon_file_is_link(vx_fair_mutex& lock, std::int32_t kind, const vx_string& path);

e_addon_read addon_read_text(vx_fair_mutex& lock, std::int32_t kind, const vx_string& path, vx_string& out,
                             std::size_t max_bytes = addon_file_max_bytes);

// The longest start of `text` of at most `limit` bytes that does not split a UTF-8 sequence.
[[nodiscard]] std::string_view addon_cut_utf8(std::string_view text, std::size_t limit);
