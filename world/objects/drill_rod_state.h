#pragma once
// c_drill_rod_state: one drill-rod string of the world ("drill_rod_data"/"d" of "env_data"). The
// world layers list it and a drill-rod record holds the same entry while it exists, so either
// side sees the other's changes: the world layers' drill-rod logic sets `destroy`, the record's
// upkeep writes the ends, length, body and carried flag each tick, and a live record whose entry
// is destroyed removes itself. What oil rigs read and link to is its string part.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/vehicle_drill_rod_strings.h"

#include <cstdint>

class vx_physics_scene_object;

struct c_drill_rod_state : public vehicle_drill_rod_string
{
    // Set by the drill-rod logic: the string is gone and its record removes itself.
    bool destroy = false;
    std::uint8_t flags = 0;
    // Set on the authority when the record was deleted while removed.
    bool record_deleted = false;

    // "removed", "destroy", "pseudo_id", "p1", "p2", "segments" and "vehicle_constraints", each
    // value left out when 0. Ends read that are not finite read 0; segments read 1..segment_limit.
    void serialise(vx_archive& archive, vx_xml_node* node);
    // The saved fields and the constraint list (without linked components); the run-time fields
    // stay.
    void copy(const c_drill_rod_state& other);
};

using drill_rod_record = c_drill_rod_state;
