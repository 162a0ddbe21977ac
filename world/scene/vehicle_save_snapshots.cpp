/*
 * Saves vehicles in two stages that meet only in the snapshot bytes. The first walks the
 * container, appends a snapshot and a state text for each vehicle in the scene, and stops at the
 * first failure. The second takes one snapshot, rebuilds a separate vehicle from it and writes the
 * definition file from that copy, so the live vehicle is not read while its file is written. The
 * state texts are only collected here, not written to disk.
 */
#include "world/scene/vehicle_save_snapshots.h"

#include "engine/core/bin_file.h"
#include "engine/serialise/vx_binary_stream.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_file_paths.h"
#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/c_vehicle_local_container.h"

#include <cstring>
#include <string>

bool take_vehicle_save_snapshots(c_vehicle_local_container& vehicles,
                                 c_component_definition_library* definitions,
                                 vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>>& snapshots,
                                 vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>>& states,
                                 vx_string& reason)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        // A loaded vehicle not yet in the scene has not taken its state file: it keeps its files.
        if (!entry->is_ready() || !entry->vehicle || entry->vehicle->load_failed)
            continue;
        auto snapshot = vx_make_owned<vehicle_snapshot_record>();
        snapshot->vehicle_id = entry->vehicle_id;
        vx_string why;
        if (!entry->vehicle->write_binary_snapshot(definitions, snapshot->bytes, e_binary_format::snapshot,
                                                   &why))
        {
            reason =
                vx_string("vehicle " + std::to_string(entry->vehicle_id) + ": " + std::string(why.view()));
            return false;
        }
        auto state = vx_make_owned<vehicle_snapshot_record>();
        state->vehicle_id = entry->vehicle_id;
        if (!entry->vehicle->write_state_text(definitions, state->bytes))
        {
            reason =
                vx_string("vehicle " + std::to_string(entry->vehicle_id) + ": the state cannot be written");
            return false;
        }
        // Both are appended only once both are complete, so lists that start out equal in length
        // stay paired by index. After a failure the pairs of the earlier vehicles remain in the
        // lists, so a false result must not be taken as an empty one.
        snapshots.push_back(std::move(snapshot));
        states.push_back(std::move(state));
    }
    return true;
}

e_vehicle_definition_write write_vehicle_definition_file(vx_fair_mutex& file_lock,
                                                         c_component_definition_library* definitions,
                                                         const vehicle_snapshot_record& snapshot,
                                                         vx_string& reason, std::uint32_t limit)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle.vehicle_id = snapshot.vehicle_id;
    // Must name the same format that take_vehicle_save_snapshots wrote the bytes with.
    if (!vehicle.read_binary_snapshot(
            definitions, std::span<const std::uint8_t>(snapshot.bytes.data(), snapshot.bytes.size()),
            e_binary_format::snapshot))
    {
        reason = vx_string("the snapshot of vehicle " + std::to_string(snapshot.vehicle_id) +
                           " does not read back");
        return e_vehicle_definition_write::failed;
    }
    const vx_string path = make_vehicle_file_path(snapshot.vehicle_id);
    // Tells apart the two ways the save below can return false: over the limit gives kept, and
    // anything else gives failed.
    bool too_large = false;
    if (vehicle.save_definition_file(file_lock, path, definitions, true, &too_large, limit))
        return e_vehicle_definition_write::written;
    if (too_large)
    {
        // Unlike the other reasons, this one is a finished log line with its level and line end.
        reason = vx_string("[WARNING] Vehicle " + std::to_string(snapshot.vehicle_id) +
                           " keeps its last saved form: its file would be over the " + std::to_string(limit) +
                           " bytes a load reads back\n");
        return e_vehicle_definition_write::kept;
    }
    reason = vx_string("cannot write " + std::string(path.view()) + ".bin");
    return e_vehicle_definition_write::failed;
}
