/*
 * Joins checked user-relative paths to the user data folder and runs whole-file reads, atomic
 * writes, deletions, listings and tree copies through the platform layer. A public function that
 * takes a relative path checks it first, then takes the file lock, then builds the full path with
 * user_path. Writes of single files and of copied trees all end in write_file_outside_lock, which
 * gives the lock up while the data goes to disk. The helpers that make folders or remove trees
 * take no lock themselves, and the tree copy releases its own guard before it calls a function
 * that locks again.
 */
#include "engine/core/folders.h"

#include "engine/core/data_file.h"
#include "engine/core/safe_path.h"
#include "engine/core/text_util.h"
#include "engine/platform/files.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Longest folder path, in UTF-16 units, that listings and tree removal accept.
constexpr std::size_t max_folder_path_units = 257;

// Lengths are compared in UTF-16 units, not bytes: "é" takes two bytes in UTF-8 but counts as one
// unit.
std::size_t utf16_length(const vx_string& s)
{
    return to_wide(s).size();
}

// The user data folder followed by the relative path, whose '\' count as separators as well.
vx_string user_path(const vx_string& relative)
{
    // No separator is added, so the folder has to end in '/': "/data/" and "saves\a.xml" give
    // "/data/saves/a.xml". Only the relative part has its '\' replaced.
    return vx_string_concat(user_data_folder(), replace_all(relative, "\\", "/"));
}

vx_string string_of(std::string_view text)
{
    vx_string s;
    string_assign_bytes(s, text.data(), static_cast<std::uint32_t>(text.size()));
    return s;
}

// "a/b//" becomes "a/b", and a path of slashes alone becomes empty. The shortened text is built as
// a new string first, because the view still points into the path that is being assigned.
void strip_trailing_slashes(vx_string& path)
{
    std::string_view v = path.view();
    while (!v.empty() && v.back() == '/')
        v.remove_suffix(1);
    if (v.size() != path.length())
        path = string_of(v);
}

// A relative path below the user data folder that does not name the folder itself.
bool is_user_entry_path(const vx_string& path)
{
    // Reading and listing ask only for the first test. Writes, deletions and copy targets need
    // both, since a path naming the root would let a tree removal take all the user data.
    return is_safe_relative_path(path) && !names_root_folder(path.view());
}

// Replaces the file at a full path atomically. Entered with the file lock held (guard), which covers the
// folder chain and the creation of the temporary; the data is written and synced without it, and it is
// taken again only for the rename. The folder sync runs after the lock is released again.
bool write_file_outside_lock(vx_fair_mutex& lock, vx_fair_mutex::guard& guard, const vx_string& full,
                             const void* data, std::size_t n, std::size_t piece_size)
{
    // A folder that cannot be made is not reported here; it shows as a failed create of the
    // temporary below.
    create_directories(full);
    platform::atomic_file_write file;
    if (!file.create(full.c_str()))
        return false;
    // The guard belongs to the caller, who must not count on its state afterwards: it is still
    // held when the create failed and released on every later return.
    guard.unlock();
    file.remove_stale_siblings();
    if (!file.write(data, n, piece_size))
        return false;
    // The rename is the moment at which other threads can see the new content under the file's
    // name, so it is done under the lock again.
    guard = lock.lock();
    const bool published = file.publish();
    guard.unlock();
    // The folder sync makes the renamed entry durable, so it has to follow the rename. The result
    // given back is that of the rename alone.
    if (published)
        file.sync_folder();
    return published;
}

} // namespace

vx_string& user_data_folder_override()
{
    // A function-local static is constructed on first use, so the override can be used even while
    // other files' static objects are still being set up.
    static vx_string override_folder;
    return override_folder;
}

vx_string user_data_folder()
{
    // The folder is worked out anew on each call, so a path built after the override was set uses
    // it, while full paths built earlier keep the old folder.
    const vx_string& override_folder = user_data_folder_override();
    if (!override_folder.is_empty())
        return override_folder;
    return vx_string(platform::default_user_data_folder().c_str());
}

bool user_file_exists(vx_fair_mutex& lock, const vx_string& path)
{
    if (!is_safe_relative_path(path))
        return false;
    auto guard = lock.lock();
    return platform::file_readable(user_path(path).c_str());
}

e_user_read_result read_user_file_checked(vx_fair_mutex& lock, const vx_string& path,
                                          vx_array<std::uint8_t>& out)
{
    if (!is_safe_relative_path(path))
        return e_user_read_result::failed;
    auto guard = lock.lock();
    const vx_string full = user_path(path);
    platform::file_reader file;
    // A failed open is split in two: something that exists but will not open, such as a file
    // without read permission, is failed, and only a path with nothing there is missing.
    if (!file.open(full.c_str()))
        return platform::path_exists(full.c_str()) ? e_user_read_result::failed : e_user_read_result::missing;
    // Tested before the narrowing cast, which would wrap: a file of 4 GiB plus 1 byte would
    // otherwise pass as a file of 1 byte.
    if (file.size() > std::numeric_limits<std::uint32_t>::max())
        return e_user_read_result::failed;
    const auto size = static_cast<std::uint32_t>(file.size());
    if (size == 0)
        return e_user_read_result::empty;
    if (out.size() != size)
        out.set_count(size);
    const std::size_t got = file.read(out.data(), size);
    if (got == size)
        return e_user_read_result::ok;
    // An array that already had the right size still holds its earlier content, so the part that
    // did not arrive is cleared: with 60 of 100 bytes read, bytes 60 to 99 become zero.
    std::memset(out.data() + got, 0, size - got);
    return e_user_read_result::failed;
}

bool read_user_file(vx_fair_mutex& lock, const vx_string& path, vx_array<std::uint8_t>& out)
{
    return read_user_file_checked(lock, path, out) == e_user_read_result::ok;
}

bool read_user_text(vx_fair_mutex& lock, const vx_string& path, vx_string& out)
{
    // The bytes go into a local array first, so a partly read file never reaches the text.
    vx_array<std::uint8_t> bytes;
    const bool ok = read_user_file(lock, path, bytes);
    if (ok)
        string_assign_bytes(out, bytes.data(), bytes.size());
    else
        out.clear();
    return ok;
}

bool write_user_file(vx_fair_mutex& lock, const vx_string& path, const vx_array<std::uint8_t>& bytes)
{
    if (!is_user_entry_path(path))
        return false;
    auto guard = lock.lock();
    return write_file_outside_lock(lock, guard, user_path(path), bytes.data(), bytes.size(), 4096);
}

bool write_file_at_path(vx_fair_mutex& lock, const vx_string& full, const vx_array<std::uint8_t>& bytes)
{
    auto guard = lock.lock();
    return write_file_outside_lock(lock, guard, full, bytes.data(), bytes.size(), 4096);
}

std::uint32_t sweep_user_temporaries(vx_fair_mutex& lock)
{
    const vx_string folder = user_data_folder();
    // Without a user data folder user paths resolve against the working directory, which is not ours
    // to sweep.
    if (folder.is_empty())
        return 0;
    auto guard = lock.lock();
    return platform::remove_stale_temporaries(folder.c_str());
}

bool write_user_file_copy(vx_fair_mutex& lock, const vx_string& path, const vx_array<std::uint8_t>& bytes)
{
    // The copy is taken before the wait for the lock, so the file gets the bytes as they were at
    // the call.
    vx_array<std::uint8_t> copy;
    copy.assign_bytes(bytes);
    return write_user_file(lock, path, copy);
}

bool copy_user_file(vx_fair_mutex& lock, const vx_string& source, const vx_string& target)
{
    // The lock is free between the steps, so the source can still vanish after this test; the read
    // then fails and the target has not been touched. The target path is checked last, by the
    // write.
    if (!user_file_exists(lock, source))
        return false;
    vx_array<std::uint8_t> bytes;
    if (!read_user_file(lock, source, bytes))
        return false;
    return write_user_file(lock, target, bytes);
}

vx_string path_backslashes_to_slashes(vx_string path)
{
    return replace_all(path, "\\", "/");
}

void create_directories(vx_string path)
{
    const vx_string slashed = path_backslashes_to_slashes(std::move(path));
    // Only the part before the last '/' is made: "a/b/c.txt" and "a/b/" both give "a/b". A path
    // without '/' or with its only '/' in front needs no folder.
    const std::int32_t last = slashed.find_last("/", 0);
    if (last < 0)
        return;
    create_directory_recursive(slashed.substring(0, last));
}

// Tries the folder itself first and climbs only when that fails. With just "a" present, "a/b/c"
// fails, the call for "a/b" succeeds, and the second try then makes "a/b/c". Nothing is returned,
// so callers learn of a failure when they use the folder.
void create_directory_recursive(const vx_string& path)
{
    if (path.is_empty())
        return;
    if (platform::make_folder(path.c_str()) != platform::e_make_folder_result::failed)
        return;
    const std::int32_t last = path.find_last("/", 0);
    if (last < 0)
        return;
    // Each step goes to a shorter path, so a parent that cannot be made ends the chain.
    create_directory_recursive(path.substring(0, last));
    platform::make_folder(path.c_str());
}

bool delete_path(vx_string path, bool is_folder)
{
    // The folder case goes to the platform's own tree deletion and has no length check here,
    // unlike remove_directory_tree.
    if (is_folder)
        return platform::delete_folder_tree(path.c_str());
    return platform::delete_file(path.c_str());
}

void delete_user_path(vx_fair_mutex& lock, const vx_string& path, bool is_folder)
{
    if (!is_user_entry_path(path))
        return;
    auto guard = lock.lock();
    delete_path(user_path(path), is_folder);
}

void remove_directory_tree(vx_string path)
{
    const std::size_t units = utf16_length(path);
    // An empty path must stop here, because the base built below would become "/" and the children
    // would be looked up from the file system's root. The check runs again at each level, so a
    // sub-folder beyond 257 units stays, and its parents with it.
    if (units < 1 || units > max_folder_path_units)
        return;
    // The entries are collected before anything is deleted, so the folder does not change while it
    // is being listed.
    std::vector<platform::folder_entry> entries;
    const bool listed = platform::list_folder_no_follow(path.c_str(), [&](const platform::folder_entry& e)
                                                        { entries.push_back(e); });
    const std::string base = std::string(path.view()) + (path.view().ends_with('/') ? "" : "/");
    for (const auto& e : entries)
    {
        const std::string child = base + e.name;
        if (e.is_directory)
            remove_directory_tree(vx_string(child.c_str()));
        else
            platform::delete_file(child.c_str());
    }
    // After an incomplete listing some entries were never seen, so the folder is left alone.
    if (listed)
        platform::remove_empty_folder(path.c_str());
}

void remove_directory_tree_locked(vx_fair_mutex& lock, vx_string path)
{
    auto guard = lock.lock();
    remove_directory_tree(path_backslashes_to_slashes(std::move(path)));
}

void delete_user_directory(vx_fair_mutex& lock, const vx_string& path)
{
    if (!is_user_entry_path(path))
        return;
    remove_directory_tree_locked(lock, user_path(path));
}

void list_directory(vx_fair_mutex& lock, vx_string folder, vx_ring_array<c_file_directory_entry>& entries,
                    const vx_string& extension, bool include_directories)
{
    if (folder.is_empty())
        return;
    // The slash is added before the length test and so counts towards the 257 units.
    if (!folder.view().ends_with('/'))
        folder = vx_string_concat_text(folder, "/");
    auto guard = lock.lock();
    if (utf16_length(folder) > max_folder_path_units)
        return;
    platform::list_folder(folder.c_str(),
                          [&](const platform::folder_entry& e)
                          {
                              // Skipping folders that begin with '.' also hides the
                              // ".<name>.replace-new" and ".<name>.replace-old" siblings of a
                              // folder replace. Files that begin with '.' are not dropped by this
                              // test.
                              if (e.is_directory && (!include_directories || e.name.starts_with('.')))
                                  return;
                              // A write in progress is not an entry yet.
                              if (!e.is_directory && platform::is_write_temporary_name(e.name))
                                  return;
                              vx_string path = vx_string_concat_text(folder, e.name.c_str());
                              if (!extension.is_empty())
                              {
                                  // The search runs over the whole path, so a name without a dot
                                  // can pick up one from a folder: "/data/my.saves/readme" gives
                                  // "saves/readme", which does not match "xml". Folders pass
                                  // through this filter too.
                                  const std::string_view whole = path.view();
                                  const auto dot = whole.find_last_of('.');
                                  const std::string_view ext =
                                      dot == std::string_view::npos ? whole : whole.substr(dot + 1);
                                  if (ext != extension.view())
                                      return;
                              }
                              // The entry is added only after the last filter, so a rejected one
                              // leaves no blank element behind.
                              auto& entry = entries.emplace_back();
                              entry.path = std::move(path);
                              entry.modified = e.modified;
                              entry.flag = 0;
                              entry.is_directory = e.is_directory ? 1 : 0;
                          });
}

void list_user_directory(vx_fair_mutex& lock, const vx_string& folder,
                         vx_ring_array<c_file_directory_entry>& entries, const vx_string& extension,
                         bool include_directories)
{
    if (!is_safe_relative_path(folder))
        return;
    list_directory(lock, user_path(folder), entries, extension, include_directories);
}

e_sort_compare_result compare_directory_entries_newest_first(const c_file_directory_entry& a,
                                                             const c_file_directory_entry& b)
{
    // The larger time sorts first, so 200 comes before 100; two entries written within the same
    // second are equal.
    if (a.modified > b.modified)
        return e_sort_compare_result::before;
    if (a.modified < b.modified)
        return e_sort_compare_result::after;
    return e_sort_compare_result::equal;
}

bool copy_directory_to_user_data(vx_fair_mutex& lock, const vx_string& source, const vx_string& target,
                                 std::uint8_t kind)
{
    if (!is_user_entry_path(target) || kind > data_location_user)
        return false;
    if ((kind == data_location_system || kind == data_location_rom || kind == data_location_user) &&
        !is_safe_relative_path(source))
        return false;

    // Stays empty if no path is filled in below, and an empty source path is refused before
    // anything is deleted.
    vx_string source_path;
    if (kind == data_location_user)
        source_path = path_backslashes_to_slashes(user_path(source));
    else
        resolve_data_path(kind, source, source_path);
    vx_string target_path = path_backslashes_to_slashes(user_path(target));
    // Copied before the slashes are stripped, because create_directories makes only what precedes
    // the last '/': "saves/abc/" makes the folder itself, "saves/abc" just its parent.
    const vx_string target_with_slash = target_path;
    strip_trailing_slashes(source_path);
    strip_trailing_slashes(target_path);

    // Nothing is deleted unless there is a source to copy from, and never the source itself.
    {
        auto guard = lock.lock();
        if (source_path.is_empty() || !platform::is_folder(source_path.c_str()) ||
            platform::path_is_same_or_below(source_path.c_str(), target_path.c_str()))
            return false;
        create_directories(target_with_slash);
    }
    delete_user_directory(lock, target);

    // The walk ends before the first file is written, so a target inside the source does not have
    // its new files copied again.
    std::vector<std::string> files;
    bool walked;
    {
        auto guard = lock.lock();
        walked = platform::walk_files(source_path.c_str(), files);
    }

    const std::string_view source_text = source_path.view();
    for (const auto& file : files)
    {
        // The prefix test protects the cut by source_text.size() below. For a file name without
        // '/', find_last_of gives npos and adding 1 wraps to 0, so the whole name is tested.
        if (!std::string_view(file).starts_with(source_text) ||
            platform::is_write_temporary_name(std::string_view(file).substr(file.find_last_of('/') + 1)))
            continue;
        auto guard = lock.lock();
        // With both folders free of trailing slashes the rest begins with '/': source "/data/a"
        // and file "/data/a/b/c.xml" leave "/b/c.xml", which goes straight behind the target.
        const std::string target_file = std::string(target_path.view()) + file.substr(source_text.size());
        vx_array<std::uint8_t> bytes;
        if (read_file_bytes(file.c_str(), bytes) || bytes.empty())
            continue;
        // The content goes out as one piece. Empty files were skipped above, so the piece size is
        // never zero. The lock is taken anew for each file, which lets other file accesses in
        // between.
        write_file_outside_lock(lock, guard, vx_string(target_file.c_str()), bytes.data(), bytes.size(),
                                bytes.size());
    }
    return walked;
}
