#pragma once
// c_mineral_rock: a rock of the world that can be mined for ore; the save keeps it in the
// "mineral_manager" element's "minerals" list (items "r").

#include "engine/core/math/vx_mat_types.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

class c_mineral_rock
{
public:
    c_mineral_rock() = default;
    virtual ~c_mineral_rock() = default;
    c_mineral_rock(const c_mineral_rock&) = default;
    c_mineral_rock& operator=(const c_mineral_rock&) = default;

    // "transform", "type", "count" (default 100), "cooldown" (default 120); binary 128, 4, 4 and
    // 4 bytes. A cooldown that is not finite is written and read as 120.
    virtual void serialise(vx_archive& archive, vx_xml_node* node);

    // Identity when made.
    vx_mat4d transform;
    std::int32_t type = 0;
    // Kept as read from a save; regrowth stops at 100 and drilling at 0.
    std::uint32_t count = 100;
    float cooldown = 120.0f;
};
