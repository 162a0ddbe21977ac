#pragma once
// c_microprocessor_node: one node of a chip, the port through which the design talks to the
// vehicle: its logic node definition followed by its own id, its bridge in the design's root group
// and that bridge's id.
//
// Record (entry "n" of "nodes"): child "node" (the logic node definition), "id",
// "component_id" (u32, default 0), "built_slot_index" (s32, default 0). Binary: the definition,
// then the three as 4 bytes each.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>

class c_microprocessor_component_base;

class c_microprocessor_node : public c_definition_logic_node
{
public:
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* element);

    // The node's own id.
    std::uint32_t id = 0;
    // This node's bridge among the root group's bridges (not owned); null until linked.
    c_microprocessor_component_base* bridge = nullptr;
    // The bridge's id; 0 while the node has none.
    std::uint32_t component_id = 0;
    // Stored and restored only.
    std::int32_t built_slot_index = 0;
};
