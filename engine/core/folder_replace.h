#pragma once
// Replacing a folder below the user data folder by a copy of another, so that a crash at any
// moment leaves either the old folder or the complete new one in place, never a mix or nothing.
//
// The copy goes into a hidden sibling of the target (".<name>.replace-new"); every file is
// synced and read back, every folder synced; then the sibling and the target swap places in one
// step (two renames where the system cannot swap), and the old folder, now under the sibling's
// name (or ".<name>.replace-old"), is deleted. Siblings that a crash leaves behind are removed by
// the next replace in the same folder and are never a valid target name (check_save_name).

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"

#include <string_view>

// True for the names of the hidden siblings the replace keeps beside its targets.
[[nodiscard]] bool is_folder_replace_sibling_name(std::string_view name);

// Replaces the folder `target` (relative to the user data folder, e.g. "saves/abc") with a copy
// of every file below `source` (relative too), the temporaries of writes in progress left out.
// On failure the target is untouched, the result is false and `error` (when given) names the
// file and the system's reason. The file lock is taken for each file operation, never for the
// whole copy.
[[nodiscard]] bool replace_user_folder_with_copy(vx_fair_mutex& lock, const vx_string& source,
                                                 const vx_string& target, vx_string* error = nullptr);

// Deletes the siblings that interrupted replaces left in the folder (relative to the user data
// folder). Gives the number removed.
std::uint32_t remove_folder_replace_leftovers(vx_fair_mutex& lock, const vx_string& folder);
