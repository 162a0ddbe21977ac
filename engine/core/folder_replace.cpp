#include "engine/core/folder_replace.h"

#include "engine/core/folders.h"
#include "engine/core/md5.h"
#include "engine/core/safe_path.h"
#include "engine/platform/files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::string_view new_suffix = ".replace-new";
constexpr std::string_view old_suffix = ".replace-old";

std::string trim_slashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

// Sets the error text: what failed, the path and the system's reason.
bool fail(vx_string* error, const char* what, const std::string& path, int system_error)
{
    if (error != nullptr)
    {
        std::string text = std::string(what) + " " + path;
        if (system_error != 0)
            text += ": " + std::string(std::strerror(system_error));
        *error = vx_string(text.c_str());
    }
    return false;
}

// Bytes moved per step of a copy or a read-back; the file lock is held for one step at most.
constexpr std::size_t copy_piece_bytes = std::size_t{1} << 20;

using digest = std::array<std::uint8_t, 16>;

// Reads a whole file piece by piece into a digest. False, with errno, when it cannot be read to
// its end.
bool digest_file(const std::string& path, std::vector<std::uint8_t>& piece, digest& out, std::uint64_t& size)
{
    platform::file_reader file;
    if (!file.open(path.c_str()))
        return false;
    md5_state state;
    size = 0;
    while (const std::size_t got = file.read(piece.data(), piece.size()))
    {
        md5_update(state, piece.data(), got);
        size += got;
    }
    md5_final(state, out.data());
    errno = EIO;
    return size == file.size();
}

enum class e_copy_failure : std::uint8_t
{
    none,
    vanished, // the source is gone since the listing
    read,     // the source
    write,    // the copy
};

// Copies one source file into the staging folder piece by piece: the lock is held for the opening
// and for each piece read from the source, never for the write or the sync of the copy, which only
// this replace sees. Gives the digest and size of what was read; errno tells why a step failed.
e_copy_failure copy_file(vx_fair_mutex& lock, const std::string& from, const std::string& to,
                         std::vector<std::uint8_t>& piece, digest& out, std::uint64_t& size)
{
    platform::file_reader file;
    {
        auto guard = lock.lock();
        if (!file.open(from.c_str()))
        {
            const int system_error = errno;
            guard.unlock();
            errno = system_error;
            return system_error == ENOENT ? e_copy_failure::vanished : e_copy_failure::read;
        }
    }
    create_directories(vx_string(to.c_str()));
    platform::atomic_file_write copy;
    if (!copy.create(to.c_str()))
        return e_copy_failure::write;
    md5_state state;
    size = 0;
    for (;;)
    {
        std::size_t got = 0;
        {
            auto guard = lock.lock();
            got = file.read(piece.data(), piece.size());
        }
        if (got == 0)
            break;
        md5_update(state, piece.data(), got);
        size += got;
        if (!copy.append(piece.data(), got, piece.size()))
            return e_copy_failure::write;
    }
    md5_final(state, out.data());
    if (size != file.size())
    {
        errno = EIO;
        return e_copy_failure::read;
    }
    return copy.finish() && copy.publish() ? e_copy_failure::none : e_copy_failure::write;
}

// The hidden siblings of a target: its copy in progress and its old folder during a swap.
struct sibling_paths
{
    std::string target;
    std::string parent;
    std::string name;
    std::string staging;
    std::string old;
};

sibling_paths siblings_of(const std::string& target_relative)
{
    const std::string root(user_data_folder().view());
    const std::size_t slash = target_relative.find_last_of('/');
    sibling_paths paths;
    paths.name = slash == std::string::npos ? target_relative : target_relative.substr(slash + 1);
    paths.target = root + target_relative;
    paths.parent = slash == std::string::npos ? trim_slashes(root) : root + target_relative.substr(0, slash);
    paths.staging = paths.parent + "/." + paths.name + std::string(new_suffix);
    paths.old = paths.parent + "/." + paths.name + std::string(old_suffix);
    return paths;
}

// With the lock held: a target missing while its old folder waits beside it (a swap by two renames
// was cut between them) takes the old folder back.
bool recover_locked(const sibling_paths& paths)
{
    if (platform::path_exists(paths.target.c_str()) || !platform::is_folder(paths.old.c_str()))
        return false;
    if (!platform::rename_path(paths.old.c_str(), paths.target.c_str()))
        return false;
    platform::sync_folder(paths.parent.c_str());
    return true;
}

} // namespace

bool is_folder_replace_sibling_name(std::string_view name)
{
    return name.size() > new_suffix.size() + 1 && name.front() == '.' &&
           (name.ends_with(new_suffix) || name.ends_with(old_suffix));
}

bool recover_folder_replace(vx_fair_mutex& lock, const vx_string& target)
{
    const std::string target_relative = trim_slashes(target.view());
    if (!is_safe_relative_path(target) || names_root_folder(target_relative))
        return false;
    const sibling_paths paths = siblings_of(target_relative);
    if (names_root_folder(paths.name) || is_folder_replace_sibling_name(paths.name))
        return false;
    auto guard = lock.lock();
    return recover_locked(paths);
}

std::uint32_t remove_folder_replace_leftovers(vx_fair_mutex& lock, const vx_string& folder,
                                              const std::function<void(std::string_view)>& removed_name)
{
    if (!is_safe_relative_path(folder))
        return 0;
    const std::string relative = trim_slashes(folder.view());
    const std::string full = trim_slashes(vx_string_concat(user_data_folder(), folder).view());
    std::vector<std::string> leftovers;
    auto guard = lock.lock();
    platform::list_folder_no_follow(full.c_str(),
                                    [&](const platform::folder_entry& entry)
                                    {
                                        if (is_folder_replace_sibling_name(entry.name))
                                            leftovers.push_back(entry.name);
                                    });
    std::uint32_t removed = 0;
    for (const std::string& leftover : leftovers)
    {
        // An old folder whose target is missing is the save itself: it goes back, not away.
        if (leftover.ends_with(old_suffix))
        {
            const std::string name = leftover.substr(1, leftover.size() - 1 - old_suffix.size());
            if (recover_locked(siblings_of(relative.empty() ? name : relative + "/" + name)))
                continue;
        }
        platform::delete_folder_tree((full + "/" + leftover).c_str());
        ++removed;
        if (removed_name)
            removed_name(leftover);
    }
    return removed;
}

bool replace_user_folder_with_copy(vx_fair_mutex& lock, const vx_string& source, const vx_string& target,
                                   vx_string* error, const vanished_file_check& may_leave_out)
{
    const std::string target_relative = trim_slashes(target.view());
    const sibling_paths paths = siblings_of(target_relative);
    if (!is_safe_relative_path(source) || !is_safe_relative_path(target) ||
        names_root_folder(target.view()) || names_root_folder(paths.name) ||
        is_folder_replace_sibling_name(paths.name))
        return fail(error, "refused the folder", target_relative, 0);

    const std::string source_path = std::string(user_data_folder().view()) + trim_slashes(source.view());
    const std::string& staging = paths.staging;
    std::vector<std::string> files;
    {
        auto guard = lock.lock();
        if (!platform::is_folder(source_path.c_str()))
            return fail(error, "no folder at", source_path, ENOENT);
        create_directory_recursive(vx_string(paths.parent.c_str()));
        if (!platform::is_folder(paths.parent.c_str()))
            return fail(error, "cannot create", paths.parent, errno);
        // An old folder left between the two renames of a swap is the save: it goes back first.
        recover_locked(paths);
        // Other leftovers of interrupted replaces beside the target go.
        platform::list_folder_no_follow(paths.parent.c_str(),
                                        [&](const platform::folder_entry& entry)
                                        {
                                            if (is_folder_replace_sibling_name(entry.name))
                                                platform::delete_folder_tree(
                                                    (paths.parent + "/" + entry.name).c_str());
                                        });
        if (platform::make_folder(staging.c_str()) != platform::e_make_folder_result::created)
            return fail(error, "cannot create", staging, errno);
        if (!platform::walk_files(source_path.c_str(), files))
        {
            platform::delete_folder_tree(staging.c_str());
            return fail(error, "cannot list", source_path, errno);
        }
    }
    // The staging folder is this replace's own until the swap: it is filled, read back and
    // removed without the lock.
    const auto abandon = [&](const char* what, const std::string& path, int system_error)
    {
        platform::delete_folder_tree(staging.c_str());
        return fail(error, what, path, system_error);
    };

    // Copy, remembering what each file must hold.
    struct copied_file
    {
        std::string path;
        digest sum;
        std::uint64_t size;
    };
    std::vector<copied_file> copied;
    std::set<std::string> folders{staging};
    std::vector<std::uint8_t> piece(copy_piece_bytes);
    for (const std::string& file : files)
    {
        const std::string_view leaf = std::string_view(file).substr(file.find_last_of('/') + 1);
        if (!file.starts_with(source_path + "/") || platform::is_write_temporary_name(leaf))
            continue;
        const std::string destination = staging + file.substr(source_path.size());
        copied_file entry{destination, {}, 0};
        switch (copy_file(lock, file, destination, piece, entry.sum, entry.size))
        {
        case e_copy_failure::none:
            break;
        case e_copy_failure::vanished:
            if (may_leave_out && may_leave_out(std::string_view(file).substr(source_path.size() + 1)))
                continue;
            return abandon("cannot read", file, ENOENT);
        case e_copy_failure::read:
            return abandon("cannot read", file, errno);
        case e_copy_failure::write:
            return abandon("cannot write", destination, errno);
        }
        for (std::size_t at = destination.find_last_of('/'); at > staging.size();
             at = destination.find_last_of('/', at - 1))
            folders.insert(destination.substr(0, at));
        copied.push_back(std::move(entry));
    }

    // Every file must read back as it was written; every folder's entries must be on disk.
    for (const copied_file& file : copied)
    {
        digest sum{};
        std::uint64_t size = 0;
        if (!digest_file(file.path, piece, sum, size))
            return abandon("cannot read back", file.path, errno);
        if (size != file.size || sum != file.sum)
            return abandon("copy differs from its source:", file.path, 0);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    {
        if (!platform::sync_folder(it->c_str()))
            return abandon("cannot sync", *it, errno);
    }

    // The swap: the complete copy takes the target's name in one step.
    std::string previous;
    {
        auto guard = lock.lock();
        const std::string& target_path = paths.target;
        if (platform::is_folder(target_path.c_str()))
        {
            if (platform::exchange_paths(staging.c_str(), target_path.c_str()))
            {
                previous = staging;
            }
            else if (errno == ENOSYS || errno == EINVAL || errno == ENOTSUP)
            {
                // Until the second rename the save lives only under the old name; a start or the
                // next replace takes it back from there (recover_folder_replace).
                if (!platform::rename_path(target_path.c_str(), paths.old.c_str()))
                {
                    const int system_error = errno;
                    platform::delete_folder_tree(staging.c_str());
                    return fail(error, "cannot move aside", target_path, system_error);
                }
                if (!platform::rename_path(staging.c_str(), target_path.c_str()))
                {
                    const int system_error = errno;
                    platform::rename_path(paths.old.c_str(), target_path.c_str());
                    platform::delete_folder_tree(staging.c_str());
                    return fail(error, "cannot rename into", target_path, system_error);
                }
                previous = paths.old;
            }
            else
            {
                const int system_error = errno;
                platform::delete_folder_tree(staging.c_str());
                return fail(error, "cannot swap into", target_path, system_error);
            }
        }
        else if (!platform::rename_path(staging.c_str(), target_path.c_str()))
        {
            const int system_error = errno;
            platform::delete_folder_tree(staging.c_str());
            return fail(error, "cannot rename into", target_path, system_error);
        }
    }
    // The new name is made durable before the old folder goes; both steps touch only the parent
    // folder's entry and a sibling no one else reads.
    platform::sync_folder(paths.parent.c_str());
    if (!previous.empty())
        platform::delete_folder_tree(previous.c_str());
    return true;
}
