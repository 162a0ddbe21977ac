#pragma once
// Replacing a folder below the user data folder by a copy of another, so that a crash at any
// moment leaves either the old folder or the complete new one in place, never a mix or nothing.
//
// The copy goes into a hidden sibling of the target (".<name>.replace-new"); every file is
// synced and read back, every folder synced; then the sibling and the target swap places in one
// step, and the old folder, now under the sibling's name, is deleted. Where the system cannot swap,
// two renames do it and the old folder waits as ".<name>.replace-old" in between: a target missing
// beside such a folder is taken back from it (recover_folder_replace, and every replace first).
// Other siblings that a crash leaves behind are removed by the next replace in the same folder and
// are never a valid target name (check_save_name).
//
// The file lock guards the names other threads may use: the parent folder's entries (the leftover
// sweep, the staging folder's creation, the swap) and the source, which is read under it one piece
// (1 MiB) at a time. The staging folder is the replace's own: its writes, syncs and read-back run
// without the lock, as do the final sync and the removal of the old folder.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <functional>
#include <string_view>

// Asked about a file the listing of the source found but that is gone when the copy opens it,
// with its path relative to the source folder: true leaves it out of the copy, false fails the
// replace.
using vanished_file_check = std::function<bool(std::string_view relative_path)>;

// True for the names of the hidden siblings the replace keeps beside its targets.
[[nodiscard]] bool is_folder_replace_sibling_name(std::string_view name);

// Replaces the folder `target` (relative to the user data folder, e.g. "saves/abc") with a copy
// of every file below `source` (relative too), the temporaries of writes in progress left out,
// and those that went away after the listing when `may_leave_out` allows it.
// On failure the target is untouched, the result is false and `error` (when given) names the
// file and the system's reason.
[[nodiscard]] bool replace_user_folder_with_copy(vx_fair_mutex& lock, const vx_string& source,
                                                 const vx_string& target, vx_string* error = nullptr,
                                                 const vanished_file_check& may_leave_out = {});

// Takes the target back from its ".<name>.replace-old" sibling when the target is missing (a swap
// by two renames was cut between them). True when it did.
bool recover_folder_replace(vx_fair_mutex& lock, const vx_string& target);

// Deletes the siblings that interrupted replaces left in the folder (relative to the user data
// folder), except an old folder whose target is missing, which takes the target's name back.
// Gives the number removed; `removed`, when given, hears the name of each.
std::uint32_t remove_folder_replace_leftovers(vx_fair_mutex& lock, const vx_string& folder,
                                              const std::function<void(std::string_view)>& removed = {});
