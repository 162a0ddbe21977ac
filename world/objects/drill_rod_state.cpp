/*
 * Moves a drill-rod string's saved part through an archive and copies it between entries. Values
 * that were read are brought into range before anyone uses them, while writing leaves the entry
 * untouched.
 */
#include "world/objects/drill_rod_state.h"

#include "engine/serialise/formats/world_layer_lists.h"
#include "engine/serialise/vx_archive.h"

#include <algorithm>
#include <cmath>

namespace
{

vx_vec3d finite_or_zero(const vx_vec3d& value)
{
    return {std::isfinite(value.x) ? value.x : 0.0, std::isfinite(value.y) ? value.y : 0.0,
            std::isfinite(value.z) ? value.z : 0.0};
}

} // namespace

void c_drill_rod_state::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_bool(node, "removed", removed, false);
    archive.serialise_bool(node, "destroy", destroy, false);
    archive.serialise_u32(node, "pseudo_id", pseudo_id, 0);
    archive.serialise_vec3d(node, "p1", lower_end, {});
    archive.serialise_vec3d(node, "p2", upper_end, {});
    // A negative count is raised to 0 before the cast; -1 would otherwise be written as
    // 4294967295.
    auto count = static_cast<std::uint32_t>(std::max(segments, 0));
    archive.serialise_u32(node, "segments", count, 0);
    serialise_vehicle_constraint_list(archive, node, vehicle_constraints);
    if (archive.is_writing())
        return;
    lower_end = finite_or_zero(lower_end);
    upper_end = finite_or_zero(upper_end);
    // A missing count reads as 0 and becomes 1, so a string that was read has at least one
    // segment.
    segments = static_cast<std::int32_t>(std::clamp<std::uint32_t>(count, 1, segment_limit));
    while (vehicle_constraints.size() > constraint_limit)
        vehicle_constraints.pop_back();
}

void c_drill_rod_state::copy(const c_drill_rod_state& other)
{
    pseudo_id = other.pseudo_id;
    removed = other.removed;
    destroy = other.destroy;
    flags = other.flags;
    lower_end = other.lower_end;
    upper_end = other.upper_end;
    segments = other.segments;
    vehicle_constraints.destroy();
    for (drill_rod_vehicle_constraint constraint : other.vehicle_constraints)
    {
        // The component pointer belongs to the source's links, so the copied constraint starts
        // unlinked and has to be linked again.
        constraint.component = nullptr;
        vehicle_constraints.push_back(constraint);
    }
}
