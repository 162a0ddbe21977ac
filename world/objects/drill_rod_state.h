#pragma once
// c_drill_rod_state: one drill-rod string of the world ("drill_rod_data"/"d" of "env_data"). The
// world layers list it and a drill-rod record holds the same entry while it exists, so either
// side sees the other's changes: the world layers' drill-rod logic sets `destroy`, the record's
// upkeep writes the ends, length, body and carried flag each tick, and a live record whose entry
// is destroyed removes itself.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

class vx_physics_scene_object;

// One tie of a rod to a vehicle's component ("vehicle_constraints"/"c").
struct drill_rod_vehicle_constraint
{
    vx_vec3i voxel_position;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    bool invert_alignment = false;
    bool storage_constraint = false;

    void serialise(vx_archive& archive, vx_xml_node* node);
};

struct c_drill_rod_state
{
    // The most segments a saved rod keeps; more read as this.
    static constexpr std::uint32_t segment_limit = 4096;
    // The most ties a saved rod keeps; a read stops there.
    static constexpr std::uint32_t constraint_limit = 256;

    // The record's object id (-1 until a record takes the entry).
    std::uint32_t pseudo_id = 0xffffffffu;
    bool removed = false;
    // Set by the drill-rod logic: the string is gone and its record removes itself.
    bool destroy = false;
    std::uint8_t flags = 0;
    // Set on the authority when the record was deleted while removed.
    bool record_deleted = false;
    // Copied each tick from the live rod's carried flag.
    bool is_carried = false;
    // The rod's ends in the world ("p1", "p2"): its transform applied to (0, 0, -+5 x segments).
    vx_vec3d lower_end;
    vx_vec3d upper_end;
    std::int32_t segments = 1;
    vx_ring_array<drill_rod_vehicle_constraint> vehicle_constraints;
    // The live rod's body; null while the record is stored.
    vx_physics_scene_object* body = nullptr;

    // "removed", "destroy", "pseudo_id", "p1", "p2", "segments" and "vehicle_constraints", each
    // value left out when 0. Ends read that are not finite read 0; segments read 1..segment_limit.
    void serialise(vx_archive& archive, vx_xml_node* node);
    // The saved fields and the constraint list; the run-time fields stay.
    void copy(const c_drill_rod_state& other);
};

using drill_rod_record = c_drill_rod_state;
