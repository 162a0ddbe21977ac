#include "scripting/addon_files.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

const char* check_addon_playlist_path(std::int32_t kind, std::string_view path)
{
    switch (check_relative_path(path))
    {
    case e_path_check::ok:
        break;
    case e_path_check::nul_byte:
        return "zero byte in path";
    case e_path_check::absolute:
    case e_path_check::drive_prefix:
        return "absolute path";
    case e_path_check::parent_reference:
        return "path leaves its folder";
    }
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::string_view prefix;
    if (kind == data_location_rom || kind == data_location_user)
        prefix = "data/missions/";
    else if (kind == data_location_path || kind == data_location_rooted_path)
        prefix = "rom/data/missions/";
    else
        return "location kind not allowed";
    if (!std::string_view(normal).starts_with(prefix) || normal.size() == prefix.size())
        return kind == data_location_path || kind == data_location_rooted_path
                   ? "path not below rom/data/missions/"
                   : "path not below data/missions/";
    return nullptr;
}

vx_string addon_path_slashes(std::string_view path)
{
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    return vx_string(std::string_view(normal));
}

vx_string addon_resolved_path(std::int32_t kind, const vx_string& path)
{
    if (kind == data_location_user || kind < 0 || kind > 255)
        return path;
    vx_string resolved;
    resolve_data_path(static_cast<std::uint8_t>(kind), path, resolved);
    return resolved;
}

e_addon_read addon_read_text(vx_fair_mutex& lock, std::int32_t kind, const vx_string& path, vx_string& out,
                             std::size_t max_bytes)
{
    out = vx_string();
    if (kind < 0 || kind > data_location_user || path.is_empty())
        return e_addon_read::missing;
    vx_string full;
    if (kind == data_location_user)
        full = vx_string_concat(user_data_folder(), path);
    else
        resolve_data_path(static_cast<std::uint8_t>(kind), path, full);
    auto guard = lock.lock();
    std::error_code error;
    const std::filesystem::path file(std::string(full.view()));
    if (!std::filesystem::is_regular_file(file, error))
        return e_addon_read::missing;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return e_addon_read::missing;
    if (size > max_bytes)
        return e_addon_read::too_large;
    vx_array<std::uint8_t> bytes;
    if (read_file_bytes(full.c_str(), bytes))
        return e_addon_read::missing;
    if (bytes.size() > max_bytes)
        return e_addon_read::too_large;
    out.assign_bytes(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    return e_addon_read::ok;
}

std::string_view addon_cut_utf8(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the sequence the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end);
}
