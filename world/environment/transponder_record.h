#pragma once
// transponder_record: a transponder on one body of a vehicle. The vehicle's registry record keeps
// it so that it goes on transmitting while the vehicle is not loaded; the world layers share it
// while it transmits.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct transponder_record
{
    std::uint32_t vehicle_global_id = 0;
    std::uint32_t body_id = 0;
    vx_vec3i voxel_position;
    bool is_transmitting = true;
    vx_vec3d position;

    // "vehicle_global_id", "body_id", "voxel_position", "is_transmitting", "position"; each left
    // out when zero. Binary 4, 4, 12, 1 and 24 bytes.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
