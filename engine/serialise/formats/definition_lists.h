#pragma once
// Element lists that nest the parts of a component definition file, the integer-coordinate and
// colour-list children of a component's saved state.
//
// The list entries belong to the subsystems that own them (surfaces, couplings, logic nodes,
// sound data, voxels); the lists take any entry record with `serialise(vx_archive&, vx_xml_node*)`.
// XML: a list element (written even when empty) holding one entry element per entry; reading
// appends one entry per entry element, with the record's own defaults, and ignores children of
// other names; a missing list element leaves the list unchanged. Binary: a u16 count and the
// entries, reading replaces the list.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"

// Integer voxel coordinates: "x", "y", "z" as 32-bit signed attributes, default 0 (zeros are not
// written). Binary: each value as 4 raw bytes while 4 bytes are left.
void vx_vec3i_serialise(vx_vec3i& value, vx_archive& archive, vx_xml_node* node);

// A single child element holding integer coordinates ("voxel_position", "vp"); removed again
// when written empty.
void serialise_child_vec3i(vx_archive& archive, vx_xml_node* parent, const char* name, vx_vec3i& value);

// The colour lists of a component's state: "surface_colors" with "color" entries, and the
// instrument panel's "col_extra" with "c" entries ("size" attribute, entries default white).
void serialise_surface_colors(vx_archive& archive, vx_xml_node* parent, vx_array<vx_color>& colors);
void serialise_col_extra(vx_archive& archive, vx_xml_node* parent, vx_array<vx_color>& colors);

// One connection point of a jet engine: child elements "pos" and "normal", default (0, 0, 0).
struct jet_engine_connection
{
    vx_vec3i pos;
    vx_vec3i normal;

    void serialise(vx_archive& archive, vx_xml_node* node);

    friend bool operator==(const jet_engine_connection&, const jet_engine_connection&) = default;
};

// "sfx_datas" of "sfx_data".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_sfx_datas(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list)
{
    archive.serialise_list(parent, "sfx_datas", "sfx_data", list);
}

// "surfaces" or "buoyancy_surfaces" (the caller's name) of "surface".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_surfaces(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                        vx_ring_array<T>& list)
{
    archive.serialise_list(parent, list_name, "surface", list);
}

// "logic_nodes" of "logic_node"; each new entry starts as the record's default construction.
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_logic_nodes(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list)
{
    archive.serialise_list(parent, "logic_nodes", "logic_node", list);
}

// "couplings" of "coupling".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_couplings(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list)
{
    archive.serialise_list(parent, "couplings", "coupling", list);
}

// "voxels" of "voxel".
template <typename T>
requires vx_archive_record<vx_list_record_t<T>>
void serialise_voxels(vx_archive& archive, vx_xml_node* parent, vx_ring_array<T>& list)
{
    archive.serialise_list(parent, "voxels", "voxel", list);
}

// "jet_engine_connections_prev" or "jet_engine_connections_next" (the caller's name) of "j".
void serialise_jet_engine_connections(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                                      vx_ring_array<jet_engine_connection>& list);
