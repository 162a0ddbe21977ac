/*
 * Checks add-on paths, resolves them against the root of their location kind and reads whole text
 * files below the folder of add-ons. A path is first judged by check_addon_playlist_path, whose
 * null result means accepted; the readers repeat only a range and emptiness test, so the check has
 * to come first. Both addon_read_text and addon_file_is_link open through open_addon_file while
 * holding the caller's lock, so they agree on what counts as a link.
 */
#include "scripting/addon_files.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"
#include "engine/platform/files.h"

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
    // The prefix test is written with '/', so "data\missions\a" has to become "data/missions/a"
    // before it is compared.
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::string_view prefix;
    if (kind == data_location_rom || kind == data_location_user)
        prefix = "data/missions/";
    else if (kind == data_location_path || kind == data_location_rooted_path)
        prefix = "rom/data/missions/";
    else
        return "location kind not allowed";
    // The prefix alone is refused too, since it names the folder of all add-ons and not one of
    // them: "data/missions/" fails, "data/missions/a" passes. The comparison is case-sensitive.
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
    // The range test comes before the narrowing cast: 256 would wrap to 0 and resolve as another
    // kind.
    if (kind == data_location_user || kind < 0 || kind > 255)
        return path;
    vx_string resolved;
    resolve_data_path(static_cast<std::uint8_t>(kind), path, resolved);
    return resolved;
}

namespace
{

// The folder that holds the add-on folders, as it appears in a resolved path.
constexpr std::string_view addon_folders_part = "data/missions/";

} // namespace

namespace
{

// The file of the path opened with nothing below "data/missions/" followed.
platform::e_open_below open_addon_file(platform::file_reader& file, std::int32_t kind, const vx_string& path)
{
    vx_string full;
    if (kind == data_location_user)
        full = vx_string_concat(user_data_folder(), path);
    else
        resolve_data_path(static_cast<std::uint8_t>(kind), path, full);
    const std::string whole(full.view());
    // Splits at the first match, which leaves the longest remainder to the link check.
    // "x/data/missions/a/script.lua" opens "a/script.lua" below "x/data/missions"; the minus one
    // drops the slash that ends the folder part.
    const std::size_t below = whole.find(addon_folders_part);
    if (below == std::string::npos)
        return file.open(whole.c_str()) ? platform::e_open_below::ok : platform::e_open_below::missing;
    return file.open_below(whole.substr(0, below + addon_folders_part.size() - 1).c_str(),
                           std::string_view(whole).substr(below + addon_folders_part.size()));
}

} // namespace

bool addon_file_is_link(vx_fair_mutex& lock, std::int32_t kind, const vx_string& path)
{
    // This range keeps the cast to one byte in open_addon_file from changing the kind.
    if (kind < 0 || kind > data_location_user || path.is_empty())
        return false;
    auto guard = lock.lock();
    platform::file_reader file;
    return open_addon_file(file, kind, path) == platform::e_open_below::link;
}

e_addon_read addon_read_text(vx_fair_mutex& lock, std::int32_t kind, const vx_string& path, vx_string& out,
                             std::size_t max_bytes)
{
    // Cleared before the first return, so no failure leaves earlier text in the result.
    out = vx_string();
    if (kind < 0 || kind > data_location_user || path.is_empty())
        return e_addon_read::missing;
    // Below the folder of add-on folders nothing is followed: an add-on folder, a folder in it or
    // the file that is a link is refused.
    auto guard = lock.lock();
    platform::file_reader file;
    const platform::e_open_below opened = open_addon_file(file, kind, path);
    if (opened == platform::e_open_below::link)
        return e_addon_read::link;
    if (opened != platform::e_open_below::ok)
        return e_addon_read::missing;
    // The size is compared before the buffer is allocated, so the cap also bounds memory. A file
    // of exactly max_bytes is still read.
    if (file.size() > max_bytes)
        return e_addon_read::too_large;
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    const std::size_t got = file.read(bytes.data(), bytes.size());
    // A short read fails as a whole; the partial bytes stay in the local buffer and never reach
    // the caller.
    if (got != bytes.size())
        return e_addon_read::missing;
    out.assign_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return e_addon_read::ok;
}

std::string_view addon_cut_utf8(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // With "a" followed by the three bytes E2 82 AC and a limit of 3, the cut falls on AC, steps
    // back over 82 and stops at E2, giving "a". Indexing at the limit is valid because the text is
    // longer than that here.
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the sequence the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end);
}
