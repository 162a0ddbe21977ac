#pragma once
// research_entry: one research in progress, kept by the host in active_research (saved with the
// world) and mirrored on every machine in local_research.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct research_item;

struct research_entry
{
    // e_research_item_kind as sent and saved: 0 tech (named by tech_id), 1 component (named by
    // component_name). Other values name nothing.
    std::int32_t type = 0;
    std::int32_t tech_id = 0;
    vx_string component_name;
    // Research ticks done so far.
    std::int32_t ticks = 0;
    // The item named, resolved on first use; not saved.
    research_item* item = nullptr;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// Reads or writes one entry: XML attributes "type", "tech_id", "component_name", "ticks", each
// left out at its default (0, -1, empty, 0); binary: type, tech id, string, ticks.
void research_entry_serialise(vx_archive& archive, vx_xml_node* element, research_entry& entry);

// The scene's "tech_tree" element holding "active_research" with one "r" per entry, in list
// order. Binary: u16 count and the entries. Reading appends new entries (binary empties the list
// first; a count above 32768 reads nothing).
void serialise_child_tech_tree(vx_archive& archive, vx_xml_node* parent,
                               vx_ring_array<vx_owned_ptr<research_entry>>& entries);
