#pragma once
// Platform seam: files and folders. Paths are UTF-8 text with '/' separators.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class e_open_below : std::uint8_t
{
    ok,
    missing, // absent, unreadable or no regular file
    link,    // a folder of the path below the base, or the file, is a link
};

// A file opened for reading bytes; closed by the destructor.
class file_reader
{
public:
    file_reader() = default;
    ~file_reader();
    file_reader(const file_reader&) = delete;
    file_reader& operator=(const file_reader&) = delete;

    // Opens a regular file (a folder does not open). Closes any file opened before.
    bool open(const char* path);
    // Opens the regular file `relative` ('/'-separated, no "." or ".." parts) below the folder
    // `base` without following a link below `base`: each folder is opened from the one above it
    // and, like the file, refused when it is a link. `base` itself may be reached through links.
    e_open_below open_below(const char* base, std::string_view relative);
    bool is_open() const { return fd_ >= 0; }
    // Size of the open file in bytes.
    std::uint64_t size() const { return size_; }
    // Reads up to n bytes; gives the number read (fewer only at the end or on an error).
    std::size_t read(void* out, std::size_t n);
    void close();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// True when the path names a regular file that can be opened for reading.
bool file_readable(const char* path);

// True when anything (file, folder, link) exists at the path.
bool path_exists(const char* path);

// True when the path names a folder (or a link to one).
bool is_folder(const char* path);

// True when entries can be made and removed in the folder, which this proves by making and removing a
// probe file ".write_check" there (what the file's permission bits say is not enough: they do not bind
// root, and a read-only or full file system ignores them). False, with errno, when the folder is
// missing, is no folder or either step fails.
bool folder_is_writable(const char* path);

// One atomic replacement of a file, in steps, so that the slow part (writing the data and syncing it
// to disk) can run outside a lock that only the quick parts (creating the temporary, the rename) need.
//
// The temporary is a hidden sibling of the target, ".<name>.<pid>-<n>.tmp". Its writer holds an
// exclusive flock on it from creation until the rename (the system drops it when the writer dies), so a
// sweep tells a live writer's temporary (locked) from one an interrupted write left behind (unlocked),
// in this process or any other.
class atomic_file_write
{
public:
    atomic_file_write() = default;
    // Removes a temporary that was not published.
    ~atomic_file_write();
    atomic_file_write(const atomic_file_write&) = delete;
    atomic_file_write& operator=(const atomic_file_write&) = delete;

    // Creates and locks the temporary beside the target (the folder must exist), with the permissions
    // of the file it replaces. False when the path ends in '/' or the temporary cannot be created.
    bool create(const char* path);
    // Gives the temporary (and so the published file) mode 0600, for secrets (after create).
    bool make_owner_only();
    // Removes the temporaries of earlier writes to the same target that no live writer holds. Gives
    // the number removed.
    std::uint32_t remove_stale_siblings() const;
    // Writes n bytes in pieces of at most piece_size bytes and syncs them to disk. On failure the
    // temporary is removed and the result is false.
    bool write(const void* data, std::size_t n, std::size_t piece_size = 4096);
    // write() in several calls: append() adds bytes without syncing, finish() syncs them. On failure
    // the temporary is removed and the result is false.
    bool append(const void* data, std::size_t n, std::size_t piece_size = 4096);
    bool finish();
    // Renames the written temporary over the target. On failure the temporary is removed, the old
    // file stays as it was and the result is false.
    bool publish();
    // Syncs the target's folder so that the rename survives a crash (after publish).
    void sync_folder() const;

private:
    void discard();

    std::string m_target;
    std::string m_folder;
    std::string m_temp;
    int m_fd = -1;
    std::uint64_t m_appended = 0;
    bool m_written = false;
};

// Replaces the whole file at path by n bytes: all steps of atomic_file_write in turn, stale temporaries
// of the target included. On any failure the old file stays as it was and the result is false.
bool write_file_atomic(const char* path, const void* data, std::size_t n, std::size_t piece_size = 4096);

// True for a name that atomic_file_write gives its temporaries.
bool is_write_temporary_name(std::string_view name);

// Removes every temporary of atomic_file_write below the folder, at every level (links not followed),
// that no live writer holds. Gives the number removed.
std::uint32_t remove_stale_temporaries(const char* folder);

// Test hook: the failure point that write_file_atomic simulates.
enum class e_write_fault
{
    none,
    before_rename, // the temporary file is complete but the rename fails
    short_write,   // the first piece is written short
};
void set_write_fault_for_tests(e_write_fault fault);
// Test hook: the fault above strikes only writes whose target path contains this text (every write
// when empty, the default).
void set_write_fault_path_for_tests(std::string_view part);
// Test hook: called on the writing thread when atomic_file_write::write has written its data, before
// the sync. Null for none.
using write_hook = void (*)();
void set_write_hook_for_tests(write_hook hook);

enum class e_make_folder_result
{
    created,
    already_exists,
    failed,
};
// Creates one folder (its parent must exist).
e_make_folder_result make_folder(const char* path);

// Renames a file or folder within one file system, replacing an existing file (or empty folder) at
// the new path. True on success; errno tells why not.
bool rename_path(const char* from, const char* to);
// Swaps two existing entries of one file system in one step. False, with errno, when either is
// missing or the system cannot swap (ENOSYS or EINVAL where it is not supported).
bool exchange_paths(const char* a, const char* b);
// Syncs a folder's entries to disk. True on success.
bool sync_folder(const char* path);

// Deletes one file (or link). True on success.
bool delete_file(const char* path);
// Removes one empty folder. True on success.
bool remove_empty_folder(const char* path);
// Deletes a folder with everything below it, without following links. True when nothing is left.
bool delete_folder_tree(const char* path);

struct folder_entry
{
    std::string name;
    bool is_directory = false;
    // Last write time in whole seconds since 1970-01-01 UTC.
    std::uint64_t modified = 0;
};

// Calls visit for every entry of the folder except "." and ".." in the order the system gives them.
// A link is reported as what it points to (a broken link as a file). False when the folder cannot be
// opened or the enumeration fails part-way.
bool list_folder(const char* path, const std::function<void(const folder_entry&)>& visit);

// Like list_folder, but a link is reported as a file (never as a folder), so a walk never leaves the tree.
bool list_folder_no_follow(const char* path, const std::function<void(const folder_entry&)>& visit);

// True when `path` names the same place as `folder` or a place below it (links and "." / ".." resolved
// as far as the paths exist).
bool path_is_same_or_below(const char* path, const char* folder);

// Collects the paths of every entry below the folder that is not a folder, at every level, without
// following links to folders. False when the walk could not start or failed part-way.
bool walk_files(const char* path, std::vector<std::string>& out);

// The current user's application-data folder: $XDG_DATA_HOME when it is absolute, else
// ~/.local/share, without a trailing '/'. Empty when no home folder is known. Nothing is created.
std::string default_user_data_base();

// default_user_data_base(), created when missing, followed by "/Marlinvale/". Empty when it cannot
// be found or created.
std::string default_user_data_folder();

enum class e_folder_lock_result : std::uint8_t
{
    taken,
    held_elsewhere, // another open file description holds it (another process, or another lock here)
    failed,         // the lock file cannot be opened or locked (errno says why)
};

// An exclusive advisory lock (flock) on a lock file, held from take() until destruction; the system
// drops it when the process ends, however it ends. The file itself stays.
class folder_lock
{
public:
    folder_lock() = default;
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

    // Opens (creating it when missing, never through a link) and locks the file without waiting.
    e_folder_lock_result take(const char* path);

private:
    int m_fd = -1;
};

// Creates a fresh empty folder below the system's temporary folder; empty on failure.
std::string make_temp_folder(std::string_view prefix);

} // namespace platform
