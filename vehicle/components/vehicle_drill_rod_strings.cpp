/*
 * Copies, moves, saves and tears down a drill-rod string without carrying its rig links to another
 * object. Both constructors hand over to their assignment operators, which keep the rule: fields
 * and entries travel, each entry's component ends up null, and holders are not transferred. The
 * destructor tells linked rigs through forget_string before the string is gone.
 */
#include "vehicle/components/vehicle_drill_rod_strings.h"

#include "engine/serialise/vx_archive.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

#include <utility>

// The component pointer is left out, so after a load an entry is known only by vehicle id, body id
// and voxel, the three values find_entry compares.
void drill_rod_vehicle_constraint::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_vec3i(node, "voxel_position", voxel_position, {});
    archive.serialise_u32(node, "vehicle_id", vehicle_id, 0);
    archive.serialise_u32(node, "body_id", body_id, 0);
    archive.serialise_bool(node, "invert_alignment", invert_alignment, false);
    archive.serialise_bool(node, "storage_constraint", storage_constraint, false);
}

vehicle_drill_rod_string::vehicle_drill_rod_string(const vehicle_drill_rod_string& other)
{
    *this = other;
}

vehicle_drill_rod_string& vehicle_drill_rod_string::operator=(const vehicle_drill_rod_string& other)
{
    // On self-assignment the clear below would empty the very list the loop then reads.
    if (this == &other)
        return *this;
    pseudo_id = other.pseudo_id;
    removed = other.removed;
    is_carried = other.is_carried;
    lower_end = other.lower_end;
    upper_end = other.upper_end;
    segments = other.segments;
    body = other.body;
    vehicle_constraints.clear_keeping_storage();
    // Taken by value, so nulling the link leaves the source's entry linked.
    for (drill_rod_vehicle_constraint entry : other.vehicle_constraints)
    {
        entry.component = nullptr;
        vehicle_constraints.push_back(entry);
    }
    return *this;
}

vehicle_drill_rod_string::vehicle_drill_rod_string(vehicle_drill_rod_string&& other) noexcept
{
    *this = std::move(other);
}

vehicle_drill_rod_string& vehicle_drill_rod_string::operator=(vehicle_drill_rod_string&& other) noexcept
{
    if (this == &other)
        return *this;
    pseudo_id = other.pseudo_id;
    removed = other.removed;
    is_carried = other.is_carried;
    lower_end = other.lower_end;
    upper_end = other.upper_end;
    segments = other.segments;
    body = other.body;
    // Entries move without their links; the rigs stay with the string they linked to.
    vehicle_constraints = std::move(other.vehicle_constraints);
    for (drill_rod_vehicle_constraint& entry : vehicle_constraints)
    {
        // The rig is given the source's address, since the link was made while the entry belonged
        // to that string.
        if (entry.component != nullptr)
            entry.component->forget_string(&other);
        entry.component = nullptr;
    }
    return *this;
}

vehicle_drill_rod_string::~vehicle_drill_rod_string()
{
    for (c_scene_vehicle_component_oil_rig* holder : holders)
    {
        if (holder != nullptr)
            holder->forget_string(this);
    }
    // Entries link to rigs separately from the holder slots, so both are walked.
    for (const drill_rod_vehicle_constraint& entry : vehicle_constraints)
    {
        if (entry.component != nullptr)
            entry.component->forget_string(this);
    }
}

drill_rod_vehicle_constraint*
vehicle_drill_rod_string::find_entry(std::uint32_t vehicle_id, std::uint32_t body_id, const vx_vec3i& voxel)
{
    // A voxel position alone can recur in another body, so all three must match; the first match
    // wins.
    for (drill_rod_vehicle_constraint& entry : vehicle_constraints)
    {
        if (entry.vehicle_id == vehicle_id && entry.body_id == body_id && entry.voxel_position == voxel)
            return &entry;
    }
    return nullptr;
}
