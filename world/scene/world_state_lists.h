#pragma once
// Element lists of the world's records as the save, the join data and the add-on data files
// carry them. Each list is generic over its record, which brings its own serialise routine (with
// or without the serialise context); a list holds its records by value or as owned objects.
//
// XML: list element (kept even when empty) with one item element per record; reading appends to
// what the list holds. Binary: a count and the records; reading empties the list first (wire:
// u16 count, 1 to 32768 read; snapshot: u32 count).
//
//     serialise_volcano_list(archive, node, scene.volcanoes);
//     serialise_rope_list(archive, node, "active_ropes", ropes.active);

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/formats/xml_attribute_name.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

template <xml_attribute_name List, xml_attribute_name Entry>
struct world_state_list
{
    static constexpr const char* list_name = List.text;
    static constexpr const char* entry_name = Entry.text;

    template <typename T>
    requires vx_archive_record<vx_list_record_t<T>>
    void operator()(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list) const
    {
        archive.serialise_list(parent, List.text, Entry.text, list);
    }
    template <typename T>
    requires vx_context_record<vx_list_record_t<T>>
    void operator()(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                    vx_ring_array<T>& list) const
    {
        archive.serialise_list(context, parent, List.text, Entry.text, list);
    }
};

inline constexpr world_state_list<"vehicle_data", "vehicle"> serialise_vehicle_data;
inline constexpr world_state_list<"active_transponders", "transponder"> serialise_active_transponders;
inline constexpr world_state_list<"volcanos", "volcano"> serialise_volcano_list;
inline constexpr world_state_list<"fish", "f"> serialise_fish_list;
inline constexpr world_state_list<"minerals", "r"> serialise_minerals;
inline constexpr world_state_list<"addon_nodes", "node"> serialise_addon_nodes;
inline constexpr world_state_list<"inventories", "i"> serialise_inventories;
inline constexpr world_state_list<"var", "v"> serialise_script_vars;
inline constexpr world_state_list<"table", "t"> serialise_script_tables;

// The two rope lists ("active_ropes", "inactive_ropes"), named by the caller; items "r".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_rope_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                         vx_ring_array<T>& list)
{
    archive.serialise_list(parent, list_name, "r", list);
}

// Object records travel only in binary form (the registry writes its XML form itself); an XML
// archive leaves the list alone.
template <typename T>
requires vx_context_record<vx_list_record_t<T>>
void serialise_object_records(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                              vx_ring_array<T>& list)
{
    if (archive.is_binary())
        archive.serialise_list(context, parent, "", "", list);
}

// Tile coordinates ("discovered_tiles", "purchased_tiles"): items "tile" holding child "value";
// the tile (0, 0) is an empty "tile" element. Binary: 8 bytes per tile.
void serialise_tile_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                         vx_ring_array<vx_vec2i>& list);

// Add-on node links: items "l" with attribute "index"; the link 0xFFFFFFFF (none) is an empty
// "l" element. Binary: 4 bytes per link.
void serialise_node_links(vx_archive& archive, vx_xml_node* parent, vx_ring_array<std::uint32_t>& list);

// ---- single children, dropped again when they end empty

// A tile's workbench: its inventory list in "workbench".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_child_workbench(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& inventories)
{
    archive.serialise_child(parent, "workbench",
                            [&](vx_xml_node* node) { serialise_inventories(archive, node, inventories); });
}

// A rope's anchor in the element the rope names ("anchor_a", "anchor_b").
template <vx_archive_record Anchor>
void serialise_child_rope_anchor(vx_archive& archive, vx_xml_node* parent, const char* name, Anchor& anchor)
{
    archive.serialise_child(parent, name, anchor);
}

// A character's attachment set in "attach_state".
template <vx_archive_record Attachments>
void serialise_child_attach_state(vx_archive& archive, vx_xml_node* parent, Attachments& attachments)
{
    archive.serialise_child(parent, "attach_state", attachments);
}
