/*
 * Saves and loads a rope with its two anchors, using the same calls for both directions so that
 * names and defaults cannot drift apart. Numbers are repaired after reading, and a rope whose
 * holder has gone is marked here for the scene's tick to remove.
 */
#include "world/objects/ropes/rope_record.h"

#include <algorithm>
#include <cmath>

// The hook pointer is not stored; a read anchor has just the ids and voxel position to find it by.
void rope_anchor::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "vehicle_id", vehicle_id, 0);
    archive.serialise_u32(element, "body_id", body_id, 0);
    archive.serialise_vec3i(element, "voxel_pos", voxel_pos, {});
}

void rope_record::holder_gone()
{
    // The pointer is dropped at once, while the record stays in its list until the next update.
    held_by = nullptr;
    deferred_destroy_flag = true;
}

void rope_record::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "rope_type", rope_type, 0);
    archive.serialise_bool(element, "auto_spool", auto_spool, false);
    archive.serialise_float(element, "spool_slack", spool_slack, 0.0f);
    archive.serialise_float(element, "rope_length", rope_length, 0.0f);
    archive.serialise_bounds(element, "bounds", bounds, {});
    archive.serialise_color(element, "color", color, {255, 255, 255, 255});
    archive.serialise_bool(element, "deferred_destroy_flag", deferred_destroy_flag, false);
    archive.serialise_bool(element, "is_winch", is_winch, false);
    archive.serialise_u16(element, "character_peer_id", character_peer_id, 0);
    archive.serialise_child(element, "anchor_a", anchor_a);
    archive.serialise_child(element, "anchor_b", anchor_b);
    // Writing stops before the repairs below. On reading, a length of 0 or NaN becomes 10.
    if (archive.is_writing())
        return;
    // Saves, peers and vehicle files are not trusted with the physics rope's numbers.
    if (!std::isfinite(rope_length) || rope_length <= 0.0f)
        rope_length = 10.0f;
    else
        rope_length = std::clamp(rope_length, rope_length_shortest, rope_length_limit);
    if (!std::isfinite(spool_slack))
        spool_slack = 0.35f;
}
