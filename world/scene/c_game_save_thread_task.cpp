/*
 * Writes the snapshots held by the task into "working_server" one kind at a time, then copies that
 * folder over the save. run() drives the order: tile states, scene, tree and oil data, vehicle
 * definitions, vehicle states, script data, copy. The write helpers and the copy step report
 * through fail(), which stores the outcome and returns false, so run() only has to return. Nothing
 * written to "working_server" before a failure is undone.
 */
#include "world/scene/c_game_save_thread_task.h"

#include "engine/core/bin_file.h"
#include "engine/core/folder_replace.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"
#include "engine/core/text_util.h"
#include "settings/c_game_settings.h"
#include "vehicle/scene/vehicle_file_paths.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_save_snapshots.h"
#include "world/scene/vehicle_state_file_writer.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{

// Zero means no system call left a reason, and strerror(0) would put a text such as "Success" into
// a failure message.
std::string reason_of(int system_error)
{
    return system_error != 0 ? std::strerror(system_error) : "unknown error";
}

} // namespace

// Waiting has to happen here: once this body ends the members are destroyed, and run() on the
// worker may still be reading them.
c_game_save_thread_task::~c_game_save_thread_task()
{
    wait_while_in_flight();
}

// The constant false lets a bool step record its failure and leave in one statement. run() returns
// nothing, so it ignores the value and returns by itself.
bool c_game_save_thread_task::fail(e_save_task_result why, const vx_string& text)
{
    result = why;
    succeeded = false;
    error = text;
    if (log != nullptr)
    {
        const std::string line = "[ERROR] Save \"" + std::string(save_name.view()) +
                                 "\" failed: " + std::string(text.view()) + "\n";
        log->write(line.c_str());
    }
    return false;
}

bool c_game_save_thread_task::write_file(const vx_string& path, const vx_array<std::uint8_t>& bytes)
{
    // Successful calls do not reset errno, so an old value would otherwise be reported as the
    // reason for this failure.
    errno = 0;
    if (write_user_file(*file_system, path, bytes))
        return true;
    return fail(e_save_task_result::write_failed,
                vx_string("cannot write " + std::string(path.view()) + ": " + reason_of(errno)));
}

bool c_game_save_thread_task::write_oil_spill_file()
{
    // The compressed form, "oil_spill_state.bin".
    vx_string bytes;
    // The length is passed along because raw data may contain zero bytes.
    string_assign_bytes(bytes, oil_spill_state.data(), oil_spill_state.size());
    errno = 0;
    if (write_user_file_compressed(*file_system, vx_string("working_server/oil_spill_state"), bytes))
        return true;
    return fail(e_save_task_result::write_failed,
                vx_string("cannot write working_server/oil_spill_state.bin: " + reason_of(errno)));
}

// Checks neither file_system nor save_name, as run() does both beforehand; a caller using this
// step alone must have set them. Success is only returned, while succeeded and result are left to
// run().
bool c_game_save_thread_task::copy_to_save_folder()
{
    // The tick thread deletes a discarded vehicle's files at any time; one that went after the
    // listing went with its vehicle, which the saved world no longer needs.
    const auto went_with_its_vehicle = [this](std::string_view relative_path)
    {
        std::uint32_t id = 0;
        // The order matters: the null test guards the list, and id means something only after the
        // path has been recognised as a vehicle's file.
        if (!discarded_vehicles || !vehicle_id_of_working_file(relative_path, id) ||
            !discarded_vehicles->contains(id))
            return false;
        if (log != nullptr)
        {
            const std::string line = "Save \"" + std::string(save_name.view()) + "\": vehicle " +
                                     std::to_string(id) + " was removed during the copy; " +
                                     std::string(relative_path) + " left out\n";
            log->write(line.c_str());
        }
        return true;
    };
    vx_string copy_error;
    if (!replace_user_folder_with_copy(*file_system, "working_server",
                                       vx_string_concat(vx_string("saves/"), save_name), &copy_error,
                                       went_with_its_vehicle))
        return fail(e_save_task_result::copy_failed, copy_error);
    return true;
}

// A run uses up its input, starting with the tile states, so a task is good for one run.
void c_game_save_thread_task::run()
{
    if (file_system == nullptr)
    {
        fail(e_save_task_result::write_failed, vx_string("no file system"));
        return;
    }
    // The name becomes part of the target path, so it is checked before the first write; a refused
    // name leaves "working_server" unchanged too.
    if (check_save_name(save_name.view()) != e_save_name_check::ok)
    {
        fail(e_save_task_result::write_failed,
             vx_string(std::string("refused the name: ") +
                       save_name_check_text(check_save_name(save_name.view()))));
        return;
    }

    // The tile state files, before the scene that goes with them.
    for (const vx_owned_ptr<save_file_record>& file : tile_states)
    {
        if (!write_file(file->path, file->bytes))
            return;
    }
    tile_states.destroy();

    // 1-3: a temporary scene read from the snapshot and printed as XML.
    vx_array<std::uint8_t> scene_text;
    {
        // The scene lives only in this block; just the printed text in scene_text outlasts it.
        auto scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The snapshot's settings go into a copy of this thread's own.
        c_game_settings settings;
        scene->game_data.settings = &settings;
        // Active ropes are saved as active.
        scene->ropes.keeps_written_lists = true;
        scene->addons = addon_records.get();
        const vx_serialise_context context(definitions, &scene->physics, serialise_flags_full);
        vx_archive reader(e_archive_mode::binary, false, e_binary_format::snapshot);
        if (!reader.load_input(scene_snapshot))
        {
            fail(e_save_task_result::write_failed, vx_string("the scene snapshot cannot be loaded"));
            return;
        }
        serialise_child_scene(reader, context, reader.root(), "scene", *scene);
        // The read returns no status, so it is judged afterwards. Without this test a half-filled
        // scene would be printed over scene.xml.
        if (reader.overrun() || scene->version != 4)
        {
            fail(e_save_task_result::write_failed, vx_string("the scene snapshot is cut short"));
            return;
        }
        vx_archive writer(e_archive_mode::xml, true);
        // The same function reads and prints; the archive decides the direction.
        serialise_child_scene(writer, context, writer.root(), "scene", *scene);
        if (!writer.copy_output(scene_text))
        {
            fail(e_save_task_result::write_failed, vx_string("the scene cannot be printed"));
            return;
        }
    }

    // 4: the scene and its side files.
    if (!write_file("working_server/scene.xml", scene_text) ||
        !write_file("working_server/tree_state.bin", tree_state) || !write_oil_spill_file())
        return;

    // 6-7: each vehicle's definition text, stored compressed. A vehicle whose text is over what a
    // load reads back keeps both its files as they were.
    std::unordered_set<std::uint32_t> kept;
    for (const vx_owned_ptr<vehicle_snapshot_record>& snapshot : vehicle_snapshots)
    {
        vx_string reason;
        const e_vehicle_definition_write written =
            write_vehicle_definition_file(*file_system, definitions, *snapshot, reason);
        if (written == e_vehicle_definition_write::failed)
        {
            fail(e_save_task_result::write_failed, reason);
            return;
        }
        if (written == e_vehicle_definition_write::kept)
        {
            // For example, if vehicle 12 is kept, the loop below skips 12_state.xml, so the old
            // state stays beside the old definition. The save itself carries on and can still
            // succeed.
            kept.insert(snapshot->vehicle_id);
            if (log != nullptr)
                log->write(reason.c_str());
        }
    }

    // 8-9: vehicle states and script data as they are.
    for (const vx_owned_ptr<vehicle_snapshot_record>& state : vehicle_states)
    {
        if (kept.contains(state->vehicle_id))
            continue;
        // Wrapped as a callable so that the gate can run the write itself. It captures by
        // reference and is valid only within this iteration.
        const auto write = [&]
        {
            return write_file(
                vx_string("working_server/vehicles/" + std::to_string(state->vehicle_id) + "_state.xml"),
                state->bytes);
        };
        if (!(state_gate ? state_gate->write_if_current(state->vehicle_id, state->generation, write)
                         : write()))
            return;
    }
    for (const vx_owned_ptr<script_data_record>& data : script_data)
    {
        if (!write_file(vx_string("working_server/script_data/" + std::string(data->name.view()) + ".xml"),
                        data->bytes))
            return;
    }

    // 10: the save folder becomes a complete copy, or stays as it was.
    if (!copy_to_save_folder())
        return;

    // 11: what the worker no longer needs.
    scene_snapshot.destroy();
    vehicle_snapshots.destroy();
    script_data.destroy();
    // Set only after the copy, so every earlier return leaves succeeded false.
    succeeded = true;
    result = e_save_task_result::succeeded;
}
