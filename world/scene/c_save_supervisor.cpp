#include "world/scene/c_save_supervisor.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/safe_path.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_save_snapshots.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <cstring>
#include <optional>
#include <string>

namespace
{

void push_notification(c_save_supervisor_context& context, const char* title)
{
    auto event = vx_make_owned<c_event_logic_to_game_notification>();
    event->title = title;
    event->text = "You may be out of disk space.";
    event->kind = 10;
    context.events.push(std::move(event));
}

void supervisor_print(c_save_supervisor_context& context, const std::string& line)
{
    if (context.log != nullptr)
        context.log->write((line + "\n").c_str());
}

// The binary snapshot of one record under its element name.
template <typename Record>
bool snapshot_of(Record& record, const char* name, vx_array<std::uint8_t>& out)
{
    vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
    archive.serialise_child(archive.root(), name, record);
    return archive.copy_output(out);
}

} // namespace

c_save_supervisor::~c_save_supervisor()
{
    // The task's own destructor waits while a worker holds it.
    save_task.destroy();
}

bool c_save_supervisor::is_saving() const
{
    return is_autosave_pending || queued_world || queued_name.has_value() ||
           (save_task && save_task->state() == e_task_state::pending);
}

bool c_save_supervisor::start_save(c_save_supervisor_context& context, const vx_string& name)
{
    // Rogue mode without a rogue save: no save.
    if (game_settings_difficulty().rogue_mode && context.scene.game_data.rogue_mode_save.is_empty())
        return false;
    const e_save_name_check check = check_save_name(name.view());
    if (check != e_save_name_check::ok && check != e_save_name_check::empty)
    {
        supervisor_print(context, "[ERROR] Save \"" + std::string(name.view()) +
                                      "\" refused: " + save_name_check_text(check));
        return false;
    }
    if (save_task)
    {
        if (name.is_empty())
            queued_world = true;
        else
            queued_name = name;
        return true;
    }
    return post_save(context, name);
}

std::optional<vx_string> c_save_supervisor::target_name(c_save_supervisor_context& context,
                                                        const vx_string& name)
{
    const c_scene& scene = context.scene;
    if (game_settings_difficulty().rogue_mode)
    {
        // The rogue name comes from a save file: checked like a typed one.
        const vx_string& rogue = scene.game_data.rogue_mode_save;
        if (rogue.is_empty())
            return std::nullopt;
        const e_save_name_check check = check_save_name(rogue.view());
        if (check != e_save_name_check::ok)
        {
            supervisor_print(context, "[ERROR] Save \"" + std::string(rogue.view()) +
                                          "\" refused: " + save_name_check_text(check));
            return std::nullopt;
        }
        return rogue;
    }
    // The world's own save unless a name is given; the task's default without either.
    if (!name.is_empty())
        return name;
    if (!scene.save_name.is_empty())
        return scene.save_name;
    return vx_string();
}

bool c_save_supervisor::post_save(c_save_supervisor_context& context, const vx_string& name)
{
    c_scene& scene = context.scene;
    const std::optional<vx_string> target = target_name(context, name);
    if (!target)
        return false;
    auto task = vx_make_owned<c_game_save_thread_task>();
    task->file_system = &context.file_lock;
    task->definitions = &scene.definitions;
    task->log = context.log;
    // Vehicles discarded from now on may take their files away while the task copies them.
    scene.vehicle_registry.discarded->clear();
    task->discarded_vehicles = scene.vehicle_registry.discarded;
    if (!target->is_empty())
        task->save_name = *target;

    // The simulating tiles' state files, and those a failed write left, are written now.
    scene.tiles.write_unwritten_tile_states(context.file_lock, context.log);

    bool whole = true;
    {
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
        const vx_serialise_context serialise_context(&scene.definitions, &scene.physics,
                                                     serialise_flags_full);
        serialise_child_scene(archive, serialise_context, archive.root(), "scene", scene);
        whole = archive.copy_output(task->scene_snapshot);
    }
    // The copy of the world the task reads back keeps the add-ons' saved lists.
    if (scene.addons != nullptr)
        task->addon_records = scene.addons->make_save_copy();
    scene.write_tree_states(task->tree_state);
    scene.write_oil_spill_state(task->oil_spill_state);
    // The simulating tiles' object states, from their cached state; the task writes the files.
    for (c_pseudo_data_tile* tile : scene.tiles.tiles)
    {
        if (!tile->is_simulating() || !tile->data)
            continue;
        vx_array<std::uint8_t> bytes = tile->data->state_file_bytes();
        if (bytes.empty())
            continue;
        auto file = vx_make_owned<save_file_record>();
        file->path = tile_state_file_path(tile->x, tile->z);
        file->bytes = std::move(bytes);
        task->tile_states.push_back(std::move(file));
    }
    // Every vehicle in the scene: its snapshot and its state text. The others keep the files
    // the working folder already holds.
    {
        vx_string reason;
        if (!take_vehicle_save_snapshots(scene.vehicles, &scene.definitions, task->vehicle_snapshots,
                                         task->vehicle_states, reason))
        {
            supervisor_print(context, "[ERROR] Save: " + std::string(reason.view()));
            whole = false;
        }
        task->state_gate = scene.streaming.state_files.gate();
        for (const vx_owned_ptr<vehicle_snapshot_record>& state : task->vehicle_states)
            state->generation = scene.streaming.state_files.posted_generation(state->vehicle_id);
    }
    // Every add-on script's saved data, named by its id in decimal. Data the walk refuses is not
    // written: the working folder keeps the script's last good file.
    if (scene.addons != nullptr)
        scene.addons->collect_script_data(
            task->script_data,
            [&context](std::string_view path, const std::string& report)
            {
                supervisor_print(context, "[ERROR] Add-on \"" + std::string(path) + "\": " + report);
                if (context.chat != nullptr)
                    context.chat->send_server_chat(std::string(path).c_str(), report.c_str());
            });
    if (!whole)
    {
        supervisor_print(context, "[ERROR] Save \"" + std::string(task->save_name.view()) +
                                      "\" failed: the world snapshot could not be taken whole");
        push_notification(context, "SAVE FAILED");
        return false;
    }

    // The after-save work asked for until now belongs to this save, unless it is a named one.
    running_after_save = {};
    if (name.is_empty())
    {
        running_after_save = {scene.copy_save_after_save, scene.reload_scripts_after_save};
        scene.copy_save_after_save = false;
        scene.reload_scripts_after_save = false;
    }

    save_task = std::move(task);
    if (!scene.streaming_worker || !scene.streaming_worker->post(save_task.get()))
    {
        save_task->run();
        save_task->set_state(e_task_state::done);
    }
    return true;
}

e_save_task_result c_save_supervisor::wait_for_save()
{
    if (!save_task)
        return e_save_task_result::pending;
    save_task->wait();
    const e_save_task_result result = save_task->result;
    save_task.destroy();
    return result;
}

void c_save_supervisor::tick(c_save_supervisor_context& context)
{
    // 1: the pending autosave, once every vehicle is ready.
    if (is_autosave_pending)
    {
        if (save_task || !context.authority)
        {
            is_autosave_pending = false;
        }
        else
        {
            bool ready = true;
            for (const vx_owned_ptr<vehicle_local_entry>& entry : context.scene.vehicles.entries)
            {
                if (entry->state != 5)
                {
                    ready = false;
                    break;
                }
            }
            if (ready)
            {
                start_save(context, vx_string());
                is_autosave_pending = false;
            }
        }
    }

    // 2-3: the poll, and the completion of a finished save.
    if (save_task && save_task->state() != e_task_state::pending)
    {
        complete(context);
        if (queued_world)
        {
            queued_world = false;
            post_save(context, vx_string());
        }
        else if (queued_name)
        {
            const vx_string name = *queued_name;
            queued_name.reset();
            post_save(context, name);
        }
    }

    // 4: the saving indicator.
    auto indicator = vx_make_owned<c_event_logic_to_game_set_is_saving_game>();
    indicator->is_saving = is_saving();
    context.events.push(std::move(indicator));
}

void c_save_supervisor::complete(c_save_supervisor_context& context)
{
    c_scene& scene = context.scene;
    const e_save_task_result result = save_task->result;
    // A failed copy leaves "working_server" whole; only the save folder is behind.
    const char* failure = nullptr;
    if (result == e_save_task_result::copy_failed)
        failure = save_chat_text_copy_failed;
    else if (result != e_save_task_result::succeeded)
        failure = save_chat_text_failed;
    if (failure != nullptr)
        push_notification(context, failure);

    const vx_string saved_name = save_task->save_name;
    auto resume = vx_make_owned<c_event_logic_to_game_set_resume_save_name>();
    if (game_settings_difficulty().rogue_mode && !scene.game_data.rogue_mode_save.is_empty())
        resume->save_name = scene.game_data.rogue_mode_save;
    else
        resume->save_name = saved_name;
    context.events.push(std::move(resume));

    save_task.destroy();
    context.events.push(vx_make_owned<c_event_logic_to_game_save_persistent_data>());

    const after_save work = running_after_save;
    running_after_save = {};
    if (work.reload_scripts && scene.addons != nullptr)
    {
        // Every "playlist.xml" is read again, then each script restarts from its folder's
        // "script.lua" with the data of the save just written.
        std::optional<rate_limited_log> lines;
        if (context.log != nullptr)
            lines.emplace(*context.log);
        scene.addons->reload(
            scene, scene_addon_start{context.file_lock, context.application, lines ? &*lines : nullptr},
            saved_name);
    }
    if (!work.copy)
    {
        // The console has the reason from the save itself; the admins hear of it in chat.
        if (failure != nullptr && context.chat != nullptr)
            context.chat->send_admin_chat(save_chat_sender, save_chat_text_admins_failed);
        return;
    }

    // "?save": the task already put the world into "saves/<name>/"; the current save name changes
    // only on success.
    if (failure == nullptr)
        context.application.save_name = saved_name;
    if (context.chat != nullptr)
        context.chat->send_server_chat(save_chat_sender, failure != nullptr ? failure : save_chat_text_saved);
}
