#pragma once
// addon_node: a node of the add-on path network that the scripts lay over the sea; the ocean path
// graph links it in. Saved in the "tiles" element of the scene.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct addon_node
{
    // x and z in metres.
    vx_vec2 position;
    // Indices of the linked nodes; 0xFFFFFFFF is no node.
    vx_ring_array<std::uint32_t> links;
    vx_string tags;

    // "pos" (left out at (0, 0)), "links" (items "l" with "index"), "tags" (left out when empty).
    // Binary: 8 bytes, u16 count and 4 bytes per link, u16 length and the bytes.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
