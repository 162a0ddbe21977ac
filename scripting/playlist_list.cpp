/*
 * Turns the configured add-on paths into loaded playlists. Both builds empty the list and copy the
 * active paths first, then append one playlist for each folder that loads. The tick later matches
 * pending paths against that same copy, so until a build has run it loads none of them. Loading
 * goes through one append step that undoes itself on failure, which keeps failed folders from
 * taking up an add-on index.
 */
#include "scripting/playlist_list.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/rate_limited_log.h"
#include "scripting/addon_files.h"

#include <array>
#include <string>

namespace
{

// The order is the priority: the first kind that is both accepted and loads wins, so a user data
// folder hides a rom folder of the same path.
constexpr std::array<std::int32_t, 3> playlist_path_kinds{data_location_user, data_location_rooted_path,
                                                          data_location_rom};

// True when the folder check accepts the path for one of the kinds a configured path is tried
// as; otherwise prints one line naming the path and the first reason.
bool playlist_path_accepted(const addon_load_context& context, const vx_string& configured)
{
    const vx_string path = addon_path_slashes(configured.view());
    const char* first_refusal = nullptr;
    for (const std::int32_t kind : playlist_path_kinds)
    {
        const char* refusal = check_addon_playlist_path(kind, path.view());
        if (refusal == nullptr)
            return true;
        if (first_refusal == nullptr)
            first_refusal = refusal;
    }
    // Reached only when all three kinds refused, so first_refusal is set here and can be joined to
    // the string.
    if (context.log != nullptr)
        (void)context.log->write("addon_load", "[ERROR] Add-on \"" + std::string(configured.view()) +
                                                   "\" (kinds 4, 3, 1) refused: " + first_refusal);
    return false;
}

} // namespace

void playlist_list::reset(const vx_ring_array<vx_string>& active)
{
    // The old paths go before the new ones are copied, so the argument must not be active_paths
    // itself. Pending paths and tracked fires are left alone.
    playlists.destroy();
    active_paths.destroy();
    for (const vx_string& path : active)
        active_paths.push_back(path);
}

bool playlist_list::is_active(std::string_view path) const
{
    for (const vx_string& active : active_paths)
    {
        // Compares the exact text; neither case nor slashes are folded here.
        if (active.view() == path)
            return true;
    }
    return false;
}

bool playlist_list::append_loaded(const addon_load_context& context, std::string_view path, std::int32_t kind)
{
    // The playlist loads in place at the end of the list, so on failure pop_back takes off this
    // one and the indexes before it do not move.
    vx_owned_ptr<c_playlist>& slot = playlists.push_back(vx_make_owned<c_playlist>());
    if (slot->load_folder(context, path, kind))
        return true;
    playlists.pop_back();
    return false;
}

void playlist_list::build_from_paths(const addon_load_context& context,
                                     const vx_ring_array<vx_string>& active)
{
    reset(active);
    for (const vx_string& configured : active_paths)
    {
        if (!playlist_path_accepted(context, configured))
            continue;
        const vx_string path = addon_path_slashes(configured.view());
        for (const std::int32_t kind : playlist_path_kinds)
        {
            // The check is repeated for each kind because acceptance above needs just one of them.
            // A kind that is accepted but fails to load falls through to the next, and the break
            // keeps a path from being loaded twice.
            if (check_addon_playlist_path(kind, path.view()) == nullptr &&
                append_loaded(context, path.view(), kind))
                break;
        }
    }
}

void playlist_list::build_by_scan(const addon_load_context& context, const vx_ring_array<vx_string>& active)
{
    reset(active);
    // A configured path no kind accepts is named once; the scan reads only its own folders.
    for (const vx_string& configured : active_paths)
        (void)playlist_path_accepted(context, configured);
    // Needed below to cut listed user paths down to the form in which active paths are compared.
    const vx_string user_folder = user_data_folder();
    for (const std::int32_t kind : {std::int32_t{data_location_user}, std::int32_t{data_location_rom}})
    {
        vx_ring_array<c_file_directory_entry> entries;
        if (kind == data_location_user)
            list_user_directory(context.file_lock, vx_string("data/missions"), entries, vx_string(), true);
        else
            list_directory(context.file_lock, vx_string("rom/data/missions"), entries, vx_string(), true);
        for (const c_file_directory_entry& entry : entries)
        {
            if (entry.is_directory == 0)
                continue;
            std::string_view path = entry.path.view();
            const std::size_t slash = path.rfind('/');
            // "data/missions/abc" gives "abc"; a path without a slash is taken whole.
            const std::string_view folder_name =
                slash == std::string_view::npos ? path : path.substr(slash + 1);
            if (folder_name.empty() || folder_name.front() == '.')
                continue;
            // With a user folder of "U/", the entry "U/data/missions/abc" becomes
            // "data/missions/abc". The size test keeps the path from becoming empty. folder_name
            // is a separate view of the same text and is unaffected.
            if (kind == data_location_user && path.starts_with(user_folder.view()) &&
                path.size() > user_folder.view().size())
                path.remove_prefix(user_folder.view().size());
            if (!is_active(path))
                continue;
            // Rebuilt from the folder name, so the load gets a path relative to its kind whatever
            // form the listing returned.
            const std::string folder = "data/missions/" + std::string(folder_name);
            (void)append_loaded(context, addon_path_slashes(folder).view(), kind);
        }
    }
}

void playlist_list::tick(const addon_load_context& context, const c_tree_manager* trees,
                         playlist_script_list* scripts)
{
    if (!pending_paths.empty())
    {
        for (const vx_string& pending : pending_paths)
        {
            const vx_string path = addon_path_slashes(pending.view());
            if (is_active(path.view()))
                (void)append_loaded(context, path.view(), data_location_rooted_path);
        }
        // Emptied whatever the outcome, so a path that was inactive or failed to load is not tried
        // again on the next tick.
        pending_paths.destroy();
    }
    if (trees != nullptr)
        track_forest_fires(*trees, scripts);
}
