/*
 * Reads and writes a rock by one routine, so the row order is also the binary layout.
 */
#include "world/objects/c_mineral_rock.h"

#include "engine/core/math/finite_or.h"

void c_mineral_rock::serialise(vx_archive& archive, vx_xml_node* node)
{
    cooldown = finite_or(cooldown, 120.0f);
    archive.serialise_mat4d(node, "transform", transform, vx_mat4d{});
    archive.serialise_s32(node, "type", type, 0);
    archive.serialise_u32(node, "count", count, 100);
    archive.serialise_float(node, "cooldown", cooldown, 120.0f);
    // Repeated because reading may have just replaced the value.
    cooldown = finite_or(cooldown, 120.0f);
}
