#pragma once
// Lists of the world's simulation layers carried by a save and by the join data: meteors,
// fallout, oil, drill rods (each holding its vehicle constraints) and tornados.
//
// The entry records belong to the environment; any record with
// `serialise(vx_archive&, vx_xml_node*)` or `serialise(const vx_serialise_context&, vx_archive&,
// vx_xml_node*)` fits. XML: list element with one entry element per record, reading appends.
// Binary: u16 count and the records; reading empties the list first and accepts 1 to 32768.
//
//     serialise_drill_rod_list(archive, node, drill_rods);

#include "engine/core/vx_ring_array.h"
#include "engine/serialise/formats/xml_attribute_name.h"
#include "engine/serialise/vx_archive.h"

template <xml_attribute_name List, xml_attribute_name Entry>
struct world_layer_list
{
    static constexpr const char* list_name = List.text;
    static constexpr const char* entry_name = Entry.text;

    template <vx_archive_record T>
    void operator()(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list) const
    {
        archive.serialise_list(parent, List.text, Entry.text, list);
    }
    template <vx_context_record T>
    void operator()(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                    vx_ring_array<T>& list) const
    {
        archive.serialise_list(context, parent, List.text, Entry.text, list);
    }
};

inline constexpr world_layer_list<"meteors", "m"> serialise_meteor_list;
inline constexpr world_layer_list<"fallout_data", "f"> serialise_fallout_list;
inline constexpr world_layer_list<"oil_data", "o"> serialise_oil_list;
inline constexpr world_layer_list<"drill_rod_data", "d"> serialise_drill_rod_list;
inline constexpr world_layer_list<"vehicle_constraints", "c"> serialise_vehicle_constraint_list;
inline constexpr world_layer_list<"tornados", "tornado"> serialise_tornado_list;
