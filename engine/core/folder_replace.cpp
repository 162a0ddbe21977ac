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

// Reads a whole file; errno tells why not.
bool read_whole(const std::string& path, std::vector<std::uint8_t>& out)
{
    platform::file_reader file;
    if (!file.open(path.c_str()))
        return false;
    out.resize(static_cast<std::size_t>(file.size()));
    errno = EIO;
    return file.read(out.data(), out.size()) == out.size();
}

std::array<std::uint8_t, 16> digest_of(const std::vector<std::uint8_t>& bytes)
{
    std::array<std::uint8_t, 16> digest{};
    md5_digest(bytes.data(), static_cast<std::uint32_t>(bytes.size()), digest.data());
    return digest;
}

} // namespace

bool is_folder_replace_sibling_name(std::string_view name)
{
    return name.size() > new_suffix.size() + 1 && name.front() == '.' &&
           (name.ends_with(new_suffix) || name.ends_with(old_suffix));
}

std::uint32_t remove_folder_replace_leftovers(vx_fair_mutex& lock, const vx_string& folder)
{
    if (!is_safe_relative_path(folder))
        return 0;
    const std::string full = trim_slashes(vx_string_concat(user_data_folder(), folder).view());
    std::vector<std::string> leftovers;
    auto guard = lock.lock();
    platform::list_folder_no_follow(full.c_str(),
                                    [&](const platform::folder_entry& entry)
                                    {
                                        if (is_folder_replace_sibling_name(entry.name))
                                            leftovers.push_back(full + "/" + entry.name);
                                    });
    for (const std::string& path : leftovers)
        platform::delete_folder_tree(path.c_str());
    return static_cast<std::uint32_t>(leftovers.size());
}

bool replace_user_folder_with_copy(vx_fair_mutex& lock, const vx_string& source, const vx_string& target,
                                   vx_string* error)
{
    const std::string target_relative = trim_slashes(target.view());
    const std::size_t slash = target_relative.find_last_of('/');
    const std::string name = slash == std::string::npos ? target_relative : target_relative.substr(slash + 1);
    if (!is_safe_relative_path(source) || !is_safe_relative_path(target) ||
        names_root_folder(target.view()) || names_root_folder(name) || is_folder_replace_sibling_name(name))
        return fail(error, "refused the folder", target_relative, 0);

    const std::string root(user_data_folder().view());
    const std::string source_path = root + trim_slashes(source.view());
    const std::string target_path = root + target_relative;
    const std::string parent_path =
        slash == std::string::npos ? trim_slashes(root) : root + target_relative.substr(0, slash);
    const std::string staging = parent_path + "/." + name + std::string(new_suffix);
    const std::string old = parent_path + "/." + name + std::string(old_suffix);

    std::vector<std::string> files;
    {
        auto guard = lock.lock();
        if (!platform::is_folder(source_path.c_str()))
            return fail(error, "no folder at", source_path, ENOENT);
        create_directory_recursive(vx_string(parent_path.c_str()));
        if (!platform::is_folder(parent_path.c_str()))
            return fail(error, "cannot create", parent_path, errno);
        // Leftovers of interrupted replaces beside the target go first.
        platform::list_folder_no_follow(parent_path.c_str(),
                                        [&](const platform::folder_entry& entry)
                                        {
                                            if (is_folder_replace_sibling_name(entry.name))
                                                platform::delete_folder_tree(
                                                    (parent_path + "/" + entry.name).c_str());
                                        });
        if (platform::make_folder(staging.c_str()) != platform::e_make_folder_result::created)
            return fail(error, "cannot create", staging, errno);
        if (!platform::walk_files(source_path.c_str(), files))
        {
            platform::delete_folder_tree(staging.c_str());
            return fail(error, "cannot list", source_path, errno);
        }
    }
    const auto abandon = [&](const char* what, const std::string& path, int system_error)
    {
        auto guard = lock.lock();
        platform::delete_folder_tree(staging.c_str());
        return fail(error, what, path, system_error);
    };

    // Copy, remembering what each file must hold.
    struct copied_file
    {
        std::string path;
        std::array<std::uint8_t, 16> digest;
        std::size_t size;
    };
    std::vector<copied_file> copied;
    std::set<std::string> folders{staging};
    for (const std::string& file : files)
    {
        const std::string_view leaf = std::string_view(file).substr(file.find_last_of('/') + 1);
        if (!file.starts_with(source_path + "/") || platform::is_write_temporary_name(leaf))
            continue;
        const std::string destination = staging + file.substr(source_path.size());
        std::vector<std::uint8_t> bytes;
        {
            auto guard = lock.lock();
            if (!read_whole(file, bytes))
                return abandon("cannot read", file, errno);
            create_directories(vx_string(destination.c_str()));
        }
        if (!platform::write_file_atomic(destination.c_str(), bytes.data(), bytes.size()))
            return abandon("cannot write", destination, errno);
        for (std::size_t at = destination.find_last_of('/'); at > staging.size();
             at = destination.find_last_of('/', at - 1))
            folders.insert(destination.substr(0, at));
        copied.push_back({destination, digest_of(bytes), bytes.size()});
    }

    // Every file must read back as it was written; every folder's entries must be on disk.
    for (const copied_file& file : copied)
    {
        std::vector<std::uint8_t> bytes;
        if (!read_whole(file.path, bytes))
            return abandon("cannot read back", file.path, errno);
        if (bytes.size() != file.size || digest_of(bytes) != file.digest)
            return abandon("copy differs from its source:", file.path, 0);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    {
        if (!platform::sync_folder(it->c_str()))
            return abandon("cannot sync", *it, errno);
    }

    // The swap: the complete copy takes the target's name in one step.
    auto guard = lock.lock();
    std::string previous;
    if (platform::is_folder(target_path.c_str()))
    {
        if (platform::exchange_paths(staging.c_str(), target_path.c_str()))
        {
            previous = staging;
        }
        else if (errno == ENOSYS || errno == EINVAL || errno == ENOTSUP)
        {
            if (!platform::rename_path(target_path.c_str(), old.c_str()))
            {
                const int system_error = errno;
                platform::delete_folder_tree(staging.c_str());
                return fail(error, "cannot move aside", target_path, system_error);
            }
            if (!platform::rename_path(staging.c_str(), target_path.c_str()))
            {
                const int system_error = errno;
                platform::rename_path(old.c_str(), target_path.c_str());
                platform::delete_folder_tree(staging.c_str());
                return fail(error, "cannot rename into", target_path, system_error);
            }
            previous = old;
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
    platform::sync_folder(parent_path.c_str());
    if (!previous.empty())
        platform::delete_folder_tree(previous.c_str());
    return true;
}
