#pragma once
// The user data folder and folder services: whole-file reading, writing, copying and deleting below it,
// folder chains, tree removal, listings and the copy of a folder tree into it.
//
// Results: reads, writes, the existence test and copies give false for failure; deletions and listings
// report nothing. Every operation that takes the file lock holds it for its whole body.
//
// User-relative paths may come from outside; they are checked (safe_path.h) and a path that would leave
// the user data folder fails without touching the disk. Full paths (list_directory, delete_path, ...)
// are for internal callers and are used as given.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

// One entry of a listing.
struct c_file_directory_entry
{
    // The listed folder's path (with the '/' the listing appends) followed by the entry's name.
    vx_string path;
    // Last write time in whole seconds since 1970-01-01 UTC.
    std::uint64_t modified = 0;
    // 0 when listed; for the callers' own use.
    std::uint8_t flag = 0;
    std::uint8_t is_directory = 0;
};

// The process-wide override of the user data folder: empty unless the server's start-up set it (from
// "+server_dir", with '/' separators and a trailing '/'), before other threads run.
[[nodiscard]] vx_string& user_data_folder_override();

// The override when set, else $XDG_DATA_HOME/Marlinvale/ (default ~/.local/share/Marlinvale/), else
// empty (user paths then resolve against the working directory). User paths are joined to it as they
// are, without an added separator.
[[nodiscard]] vx_string user_data_folder();

// Under the file lock: true when the user file is a file that can be opened for reading.
[[nodiscard]] bool user_file_exists(vx_fair_mutex& lock, const vx_string& path);

// Under the file lock: reads the whole user file. False when it cannot be opened, is empty (the array
// is then unchanged) or cannot be read whole (the array then has the file's size, with zeros behind
// the bytes that arrived).
[[nodiscard]] bool read_user_file(vx_fair_mutex& lock, const vx_string& path, vx_array<std::uint8_t>& out);

enum class e_user_read_result
{
    ok,
    missing, // nothing exists at the path
    empty,
    failed, // present but not readable whole, or a path that leaves the user data folder
};
// read_user_file that tells why a read failed.
[[nodiscard]] e_user_read_result read_user_file_checked(vx_fair_mutex& lock, const vx_string& path,
                                                        vx_array<std::uint8_t>& out);

// read_user_file as text, byte for byte. On failure the text is empty.
[[nodiscard]] bool read_user_text(vx_fair_mutex& lock, const vx_string& path, vx_string& out);

// Creates the missing folders of the path and replaces the whole file atomically (written in pieces of
// at most 4096 bytes). On failure the old file is left as it was.
//
// The file lock is held for the folder chain and the creation of a hidden temporary beside the file,
// and again for the rename over the file; the data is written and synced to disk without it, so a
// large save does not hold up every other file access. Stale temporaries of the file that interrupted
// writes left are removed on the way. Writes of one file from several threads at once take effect in
// the order in which they finish.
[[nodiscard]] bool write_user_file(vx_fair_mutex& lock, const vx_string& path,
                                   const vx_array<std::uint8_t>& bytes);
// write_user_file for a full path, used as given (for internal callers): the file is replaced
// atomically, with a temporary beside it.
[[nodiscard]] bool write_file_at_path(vx_fair_mutex& lock, const vx_string& full,
                                      const vx_array<std::uint8_t>& bytes);
// Start-up: under the file lock, removes the temporaries that interrupted writes left anywhere below
// the user data folder. A temporary that a live writer holds, in this process or another, is kept. The
// server's start calls it once, after the user data folder override is set and before the world is
// loaded. Does nothing without a user data folder. Gives the number removed.
std::uint32_t sweep_user_temporaries(vx_fair_mutex& lock);

[[nodiscard]] bool write_user_file_copy(vx_fair_mutex& lock, const vx_string& path,
                                        const vx_array<std::uint8_t>& bytes);

// Existence test, read and write in turn (the lock is taken for each); a missing, empty or unreadable
// source never creates or changes the target.
[[nodiscard]] bool copy_user_file(vx_fair_mutex& lock, const vx_string& source, const vx_string& target);

// Creates every missing folder of the folder part (before the last '/') of a file path.
void create_directories(vx_string path);
// Creates a folder and, where needed, its missing parents.
void create_directory_recursive(const vx_string& path);
[[nodiscard]] vx_string path_backslashes_to_slashes(vx_string path);

// Deletes one file, or a folder with its contents (for good; there is no recycle bin). True on success.
bool delete_path(vx_string path, bool is_folder);
// Under the file lock: delete_path below the user data folder. The user data folder itself is never
// deleted this way.
void delete_user_path(vx_fair_mutex& lock, const vx_string& path, bool is_folder);

// Deletes every file and sub-folder below a folder of 1 to 257 UTF-16 units, then the folder. Links are
// removed, never followed. What cannot be deleted stays, with its folders. The caller holds the lock.
void remove_directory_tree(vx_string path);
// Under the file lock: '\' becomes '/', then remove_directory_tree.
void remove_directory_tree_locked(vx_fair_mutex& lock, vx_string path);
// remove_directory_tree_locked below the user data folder; never the user data folder itself.
void delete_user_directory(vx_fair_mutex& lock, const vx_string& path);

// Under the file lock: appends to `entries` the folder's entries that pass the filters, in the system's
// order. The temporaries of writes in progress are never listed. Folders only with include_directories, and
// then not those whose names begin with '.'. A non-empty extension ("xml", no dot) must equal the text after
// the last '.' of the entry's path exactly. A folder path (with its appended '/') longer than 257 UTF-16
// units lists nothing.
void list_directory(vx_fair_mutex& lock, vx_string folder, vx_ring_array<c_file_directory_entry>& entries,
                    const vx_string& extension, bool include_directories);
// list_directory below the user data folder.
void list_user_directory(vx_fair_mutex& lock, const vx_string& folder,
                         vx_ring_array<c_file_directory_entry>& entries, const vx_string& extension,
                         bool include_directories);

// Comparator for the ring array's sort: newer entries first.
[[nodiscard]] e_sort_compare_result compare_directory_entries_newest_first(const c_file_directory_entry& a,
                                                                           const c_file_directory_entry& b);

// Replaces the target folder (relative to the user data folder) by a copy of every non-empty file below
// the source folder of the given location kind. A missing source, or a source at or inside the target,
// leaves the target untouched and gives false. False also when the source tree could not be walked
// whole (what was found is copied).
[[nodiscard]] bool copy_directory_to_user_data(vx_fair_mutex& lock, const vx_string& source,
                                               const vx_string& target, std::uint8_t kind);
