#pragma once
// The vehicles' part of a world save. On the tick thread every vehicle in the scene is taken as
// an in-process snapshot with its state text; a vehicle still loading or waiting to enter the
// scene, or whose load failed, keeps the files the working folder holds. On the save worker each snapshot is
// read back into a vehicle of its own and its definition text written, compressed, to the working folder.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

class vx_fair_mutex;
class c_component_definition_library;
class c_vehicle_local_container;
struct vehicle_snapshot_record;

// Appends one snapshot and one state text per saved vehicle. False, with the reason naming the
// vehicle, when a snapshot or a state could not be taken whole: the save must fail.
[[nodiscard]] bool
take_vehicle_save_snapshots(c_vehicle_local_container& vehicles, c_component_definition_library* definitions,
                            vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>>& snapshots,
                            vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>>& states, vx_string& reason);

enum class e_vehicle_definition_write : std::uint8_t
{
    written,
    // Its text would be over what a load reads back: the file it has stays as it was.
    kept,
    failed,
};

// The snapshot read back and its definition text written to make_vehicle_file_path(id) in the
// compressed form, only when a load can read it back (`limit`, vehicle_file_text_limit). Kept or failed
// come with the reason: the vehicle's line, or why it does not read whole or cannot be written.
[[nodiscard]] e_vehicle_definition_write
write_vehicle_definition_file(vx_fair_mutex& file_lock, c_component_definition_library* definitions,
                              const vehicle_snapshot_record& snapshot, vx_string& reason,
                              std::uint32_t limit = binary_write_limit);
