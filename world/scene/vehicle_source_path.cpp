/*
 * Turns a location kind and a path into a place to read from, in rom or in the user data folder,
 * or into a refusal with its reason. The path first passes check_relative_path, then gets uniform
 * separators, then loses its "rom/" where the kind calls for it, and must at last lie below
 * "data/". vehicle_file_size takes a kind and path in that final form and looks up the size on
 * disk.
 */
#include "world/scene/vehicle_source_path.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace
{

vehicle_source_path refused(const char* reason)
{
    vehicle_source_path result;
    result.refusal = reason;
    return result;
}

} // namespace

vehicle_source_path check_vehicle_source_path(std::uint8_t kind, std::string_view path)
{
    switch (check_relative_path(path))
    {
    case e_path_check::ok:
        break;
    case e_path_check::nul_byte:
        return refused("zero byte in path");
    case e_path_check::absolute:
    case e_path_check::drive_prefix:
        return refused("absolute path");
    case e_path_check::parent_reference:
        return refused("path leaves its folder");
    }
    std::string normal(path);
    for (char& c : normal)
    {
        if (c == '\\')
            c = '/';
    }
    std::string_view rest = normal;
    std::uint8_t read_kind = kind;
    // With data_location_path, "rom/data/missions/a.xml" becomes "data/missions/a.xml" read as
    // data_location_rom. Given with data_location_rom itself, the same path is refused further
    // down, as it does not start with "data/".
    if (kind == data_location_path || kind == data_location_rooted_path)
    {
        // Add-on folders are configured as "rom/data/missions/...": read below "rom/".
        constexpr std::string_view rom = "rom/";
        if (!rest.starts_with(rom))
            return refused("path not below rom/data/");
        rest.remove_prefix(rom.size());
        read_kind = data_location_rom;
    }
    else if (kind != data_location_rom && kind != data_location_user)
    {
        return refused("location kind not allowed");
    }
    constexpr std::string_view data = "data/";
    // The bare folder "data/" names no file, so it is refused too.
    if (!rest.starts_with(data) || rest.size() == data.size())
        return refused("path not below data/");
    vehicle_source_path result;
    result.kind = read_kind;
    // rest only views the local string, so its bytes are copied into the result.
    result.path.assign_bytes(rest.data(), static_cast<std::uint32_t>(rest.size()));
    return result;
}

bool vehicle_file_size(std::uint8_t kind, const vx_string& path, std::uint64_t& size)
{
    const auto size_of = [&](const std::string& full)
    {
        std::error_code error;
        const std::uintmax_t found = std::filesystem::file_size(full, error);
        if (error)
            return false;
        // Set only on success; a failed look-up leaves the caller's value as it was.
        size = found;
        return true;
    };
    if (kind == data_location_user)
    {
        const std::string full = std::string(user_data_folder().view()) + std::string(path.view());
        return size_of(full + ".bin") || size_of(full);
    }
    vx_string full;
    resolve_data_path(kind, path, full);
    return size_of(std::string(full.view()));
}
