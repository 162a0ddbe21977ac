/*
 * Takes a world's add-ons from start through ticks and script phases to saving and release. The
 * add-on list is built first, and on a new world the script list is then filled from it; both live
 * in the holder and are shared by the methods. The paused flag is set by start, cleared by reload,
 * and keeps scripts from being started, run or asked for their data. The log and session pointers
 * that scripts hold belong to others, so forget has to be called before those objects go away.
 */
#include "scripting/scene_addon_holder.h"

#include "engine/core/vx_log_output.h"
#include "scripting/c_scene_addon_locations.h"
#include "settings/c_application_data.h"
#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/c_scene.h"

#include <string>

void scene_addon_holder::bind_http(vx_worker_thread* worker, const vx_http_port_policy& ports,
                                   vx_log_output* log)
{
    scripts.http.bind(worker, ports, log);
}

void scene_addon_holder::release()
{
    scripts.release();
    scripts.http.release();
}

// The configured add-ons of a new world: found by the scan, one script per configured path and
// matching add-on (ids in configuration order), started, their environment mods placed, onCreate.
void scene_addon_holder::start_configured(c_scene& scene, const scene_addon_start& start,
                                          const addon_load_context& files,
                                          const addon_script_context& context)
{
    playlists.build_by_scan(files, scene.game_data.active_playlists);
    playlists.pending_paths.destroy();
    scripts.release();
    scripts.scripts.destroy();
    // Ids start again from 0 along with the emptied list. They matter beyond this run of the list,
    // since collect_script_data names each data record by its id.
    scripts.next_script_id = 0;
    for (const c_server_playlist& entry : start.application.playlists)
    {
        // There is no early exit: a path configured twice gives two scripts, and a configured path
        // that matches no add-on gives none.
        for (const vx_owned_ptr<c_playlist>& playlist : playlists.playlists)
        {
            if (playlist->resolved_path().view() == entry.path.view())
                (void)scripts.add_from_playlist(playlist->script, playlist->file_store);
        }
    }
    // When paused, the script records already exist but nothing is started, and the environment
    // mods are not placed either.
    if (paused)
        return;
    scripts.start_all(context, true, scene.save_name);
    const addon_spawn_context addons{start.file_lock, true, start.log};
    spawn_env_mod_locations(scene, addons, start.application.playlists);
    // Comes last so that onCreate runs with the scripts started and the environment mods already
    // placed.
    scripts.on_create_all(true);
}

void scene_addon_holder::start(c_scene& scene, const scene_addon_start& start, bool loaded)
{
    const addon_load_context files{start.file_lock, start.log};
    const addon_script_context context{start.file_lock, &start.application, scene.script_operators, start.log,
                                       scene.script_session};
    paused = start.application.addons_paused;
    if (!loaded)
    {
        start_configured(scene, start, files, context);
        return;
    }
    // A loaded world takes its add-ons from the saved paths and adds no scripts here. The script
    // list is the one serialise_scripts has read, so that must have happened before start.
    playlists.build_from_paths(files, scene.game_data.active_playlists);
    if (paused)
        return;
    scripts.start_all(context, false, scene.save_name);
    scripts.on_create_all(false);
}

void scene_addon_holder::reload(c_scene& scene, const scene_addon_start& start, const vx_string& save_name)
{
    const addon_load_context files{start.file_lock, start.log};
    playlists.build_from_paths(files, scene.game_data.active_playlists);
    const addon_script_context context{start.file_lock, &start.application, scene.script_operators, start.log,
                                       scene.script_session};
    // A reload runs the scripts again, paused or not.
    paused = false;
    scripts.reload_all(context, save_name);
}

// Runs while paused too. Without a tile file lock the add-on list cannot get its load context, so
// only the forest fires are tracked.
void scene_addon_holder::tick(c_scene& scene)
{
    if (scene.tile_file_lock != nullptr)
    {
        // Made once and then kept: the log chosen on the first such tick stays in use, even if the
        // scene's tile_log changes later.
        if (!playlist_tick_log)
            playlist_tick_log.emplace(log_or_console(scene.tile_log));
        playlists.tick(addon_load_context{*scene.tile_file_lock, &*playlist_tick_log}, &scene.trees,
                       &scripts);
    }
    else
    {
        playlists.track_forest_fires(scene.trees, &scripts);
    }
}

void scene_addon_holder::run_script_phase(c_scene& scene, rate_limited_log* log, script_chat_sink* session,
                                          std::int64_t clock_rate)
{
    if (paused || scripts.scripts.empty() || scene.tile_file_lock == nullptr)
    {
        // Nobody would hear them.
        scripts.script_events.destroy();
        return;
    }
    const addon_script_context context{*scene.tile_file_lock, nullptr, scene.script_operators, log, session};
    scripts.run_script_phase(context, clock_rate);
}

// Clears only pointers equal to the ones passed in, so a script already given another session
// keeps it. A null argument skips that half.
void scene_addon_holder::forget(const script_chat_sink* session, const rate_limited_log* log)
{
    for (vx_owned_ptr<playlist_script>& script : scripts.scripts)
    {
        if (session != nullptr && script->host.host.session == session)
            script->host.host.session = nullptr;
    }
    if (log != nullptr && scripts.log == log)
        scripts.log = nullptr;
}

bool scene_addon_holder::spawn_location(c_scene& scene, const addon_spawn_context& context,
                                        const c_event_game_to_logic_spawn_addon_location& event)
{
    return handle_spawn_addon_location_event(scene, *this, context, event);
}

void scene_addon_holder::collect_script_data(
    vx_ring_array<vx_owned_ptr<script_data_record>>& out,
    const std::function<void(std::string_view path, const std::string& report)>& refused)
{
    // Data the walk refuses is not written: the working folder keeps the script's last good file.
    // Paused scripts hold none: each keeps its last.
    if (paused)
        return;
    for (const vx_owned_ptr<playlist_script>& script : scripts.scripts)
    {
        auto data = vx_make_owned<script_data_record>();
        std::string failure;
        if (!script->host.save_data_text(data->bytes, failure))
        {
            if (refused)
                refused(script->path.view(), "g_savedata not saved: " + failure);
            // The record made for this script is freed here, and the remaining scripts are still
            // collected.
            continue;
        }
        data->name = vx_string(std::string_view(std::to_string(script->script_id)));
        out.push_back(std::move(data));
    }
}

void scene_addon_holder::serialise_tracked_fires(vx_archive& archive, vx_xml_node* parent)
{
    serialise_tracked_fire_list(archive, parent, playlists.tracked_fires);
}

void scene_addon_holder::serialise_scripts(vx_archive& archive, vx_xml_node* parent)
{
    serialise_addon_script_list(archive, parent, scripts.scripts);
}

// Gives an empty holder; none of the lists are copied here.
vx_owned_ptr<scene_addons> scene_addon_holder::make_save_copy() const
{
    return vx_make_owned<scene_addon_holder>();
}

scene_addon_holder* scene_addon_holder_of(c_scene* world)
{
    // The cast also yields null when the world has no add-ons object or one of another type.
    return world != nullptr ? dynamic_cast<scene_addon_holder*>(world->addons) : nullptr;
}

void scene_addon_holder::on_fire_extinguished(const vx_vec3d& position)
{
    scripts.playlists_on_fire_extinguished(position);
}
