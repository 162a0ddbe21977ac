#include "engine/core/data_file.h"

#include "engine/core/safe_path.h"
#include "engine/core/text_util.h"
#include "engine/platform/files.h"

#include <cstring>
#include <limits>
#include <utility>

namespace
{

// Kinds 0 and 1 join text that may come from outside to a root; it must stay below the root.
bool path_allowed(std::uint8_t kind, const vx_string& path)
{
    if (kind == data_location_system || kind == data_location_rom)
        return is_safe_relative_path(path);
    return true;
}

} // namespace

void resolve_data_path(std::uint8_t kind, const vx_string& path, vx_string& out)
{
    if (kind == data_location_system)
        out = vx_string_concat(vx_string("system/"), path);
    else if (kind == data_location_rom)
        out = vx_string_concat(vx_string("rom/"), path);
    else if (kind == data_location_path || kind == data_location_rooted_path)
        out = path;
    out = replace_all(out, "\\", "/");
}

bool data_file_missing(vx_fair_mutex& lock, std::uint8_t kind, vx_string path)
{
    if (kind > data_location_rooted_path || !path_allowed(kind, path))
        return true;
    auto guard = lock.lock();
    vx_string resolved;
    resolve_data_path(kind, path, resolved);
    return !platform::file_readable(resolved.c_str());
}

bool read_file_bytes(const char* path, vx_array<std::uint8_t>& out)
{
    platform::file_reader file;
    if (!file.open(path))
        return true;
    // Sizes are 32-bit here; larger files are not read.
    if (file.size() > std::numeric_limits<std::uint32_t>::max())
        return true;
    const auto size = static_cast<std::uint32_t>(file.size());
    if (size != out.size())
        out.set_count(size);
    if (size == 0)
        return false;
    const std::size_t got = file.read(out.data(), size);
    if (got == size)
        return false;
    // A short read leaves zeros, never stale heap bytes, behind what arrived.
    std::memset(out.data() + got, 0, size - got);
    return true;
}

bool read_data_file(vx_fair_mutex& lock, std::uint8_t kind, vx_string path, vx_array<std::uint8_t>& out)
{
    if (path.is_empty() || kind > data_location_rooted_path || !path_allowed(kind, path))
        return true;
    auto guard = lock.lock();
    vx_string resolved;
    resolve_data_path(kind, path, resolved);
    return read_file_bytes(resolved.c_str(), out);
}

bool read_data_text(vx_fair_mutex& lock, std::uint8_t kind, vx_string path, vx_string& out)
{
    vx_array<std::uint8_t> bytes;
    if (read_data_file(lock, kind, std::move(path), bytes))
        return true;
    string_assign_bytes(out, bytes.data(), bytes.size());
    return false;
}
