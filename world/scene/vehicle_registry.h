#pragma once
// vehicle_registry: every vehicle of the world, loaded or not, and the last vehicle id handed out
// ("vehicles").

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "world/scene/world_state_records.h"

#include <cstdint>

struct vehicle_registry_record
{
    vx_mat4d transform;
    std::uint32_t vehicle_id = 0;
    // Transponders of the vehicle, kept while it is not loaded.
    vx_ring_array<transponder_record> transponders;

    // "transform", "id" (left out when 0), then "active_transponders". Binary: 128 bytes, 4
    // bytes and the transponder list.
    void serialise(vx_archive& archive, vx_xml_node* node);
};

class vehicle_registry
{
public:
    vx_ring_array<vx_owned_ptr<vehicle_registry_record>> records;
    // The last vehicle id handed out; 0 in a new world, so the first id is 1.
    std::uint32_t vehicle_counter = 0;
};
