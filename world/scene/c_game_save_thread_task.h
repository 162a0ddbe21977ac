#pragma once
// c_game_save_thread_task: the worker's half of a save. The save start fills it on the tick thread
// with snapshots of the world and posts it on the scene's "streaming" worker; run() turns the
// snapshots into the files of "working_server" and then replaces "saves/<name>/" with a copy of
// that folder. It touches only its own data, a temporary scene and files.
//
// Every file write is checked: the first that fails ends the task without touching "saves/",
// with a console line naming the file and the system's reason. The old save folder is replaced
// only by a complete, verified copy (replace_user_folder_with_copy).

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "world/scene/discarded_vehicle_ids.h"
#include "world/scene/scene_addons.h"

#include <cstdint>
#include <memory>

class c_component_definition_library;
class vehicle_state_file_gate;

// Snapshot bytes of one vehicle, or one vehicle's state, by vehicle id.
struct vehicle_snapshot_record
{
    vx_array<std::uint8_t> bytes;
    std::uint32_t vehicle_id = 0;
    // A state's: the number of the vehicle's last state file write posted by an unload when the
    // state was taken.
    std::uint64_t generation = 0;
};

// The saved data of one add-on script, by the script's name.
struct script_data_record
{
    vx_array<std::uint8_t> bytes;
    vx_string name;
};

// A file of "working_server" taken on the tick thread: a tile's state file.
struct save_file_record
{
    vx_string path;
    vx_array<std::uint8_t> bytes;
};

enum class e_save_task_result : std::uint8_t
{
    pending,
    succeeded,
    write_failed, // a file of "working_server" could not be written; "saves/" untouched
    copy_failed,  // the copy into "saves/<name>/" failed; the old save folder untouched
};

class c_game_save_thread_task final : public vx_thread_task
{
public:
    c_game_save_thread_task() = default;
    ~c_game_save_thread_task() override;

    // The worker's part: steps in order, stopping at the first failure.
    void run() override;

    // The scene in binary snapshot form under "scene", flags 5.
    vx_array<std::uint8_t> scene_snapshot;
    vx_array<std::uint8_t> tree_state;
    // The oil map's two buffers, raw; written in the compressed ".bin" form.
    vx_array<std::uint8_t> oil_spill_state;
    // Vehicle definition texts and state texts.
    vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> vehicle_snapshots;
    vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> vehicle_states;
    // A state is written only while no unload has written the vehicle's file since it was taken;
    // null: always.
    std::shared_ptr<vehicle_state_file_gate> state_gate;
    vx_fair_mutex* file_system = nullptr;
    c_component_definition_library* definitions = nullptr;
    // Checked by the save start; never empty.
    vx_string save_name{"autosave_server"};
    vx_ring_array<vx_owned_ptr<script_data_record>> script_data;
    // The add-ons' saved lists of the scene read back from the snapshot; null: the world had none.
    vx_owned_ptr<scene_addons> addon_records;
    // The simulating tiles' state files, written first, in order.
    vx_ring_array<vx_owned_ptr<save_file_record>> tile_states;
    // Where the console line of a failure goes; null for none.
    vx_log_output* log = nullptr;
    // The vehicles the world let go of since the save began: a working file of one of them that
    // is gone when the copy opens it is left out, with a console line. Null: none is.
    std::shared_ptr<const discarded_vehicle_ids> discarded_vehicles;

    // True once run() finished with the copy made. Read after the task is done.
    bool succeeded = false;
    e_save_task_result result = e_save_task_result::pending;
    // The failure's text: the file and the system's reason.
    vx_string error;

    // Step 10 on its own: "saves/<name>/" becomes a copy of "working_server".
    bool copy_to_save_folder();

private:
    bool write_file(const vx_string& path, const vx_array<std::uint8_t>& bytes);
    // The oil map's two buffers, compressed.
    bool write_oil_spill_file();
    bool fail(e_save_task_result why, const vx_string& text);
};
