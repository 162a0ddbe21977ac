#pragma once
// c_vehicle_spawner: what the request handler needs of the world to spawn a vehicle from a file;
// the world's vehicle registry implements it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_vehicle_spawner
{
public:
    virtual ~c_vehicle_spawner() = default;

    // A new registry record for the vehicle file (a path below "data/" of "rom/") asked for by the
    // peer; gives its id, also when the file was refused or unreadable (the record is then marked
    // for removal); 0 when no record was made (the placement refused, no vehicle in the file, or
    // every vehicle id handed out).
    virtual std::uint32_t spawn_vehicle_file(vx_string path, const vx_mat4d& transform,
                                             std::uint16_t peer_id) = 0;
};
