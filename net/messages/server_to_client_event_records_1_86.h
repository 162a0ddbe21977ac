#pragma once
// Element records of the list fields of server-to-client events 1 to 86, and the field views that
// send the existing map and island records through their own serialisers.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/map_label_record.h"
#include "engine/serialise/formats/network_lists.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/message_body.h"

#include <cstdint>

// ---- field views -----------------------------------------------------------------------------
// An island position list (tile cell, map coordinates, sea floor height: 20 bytes each).
struct island_position_list_field
{
    vx_ring_array<c_island_position_entry>& list;
};
[[nodiscard]] inline island_position_list_field
as_island_positions(vx_ring_array<c_island_position_entry>& list)
{
    return {list};
}
inline void serialise_body_field(vx_binary_stream& stream, island_position_list_field field)
{
    serialise_island_position_list(stream, field.list);
}

// A list of full map labels: position, text, kind, then the second value.
struct map_label_list_field
{
    vx_ring_array<map_label_record>& list;
};
[[nodiscard]] inline map_label_list_field as_map_labels(vx_ring_array<map_label_record>& list)
{
    return {list};
}
inline void serialise_body_field(vx_binary_stream& stream, map_label_list_field field)
{
    stream.serialise_list(field.list,
                          [&stream](map_label_record& label) { map_label_record_serialise(stream, label); });
}

// A list of map data labels: position, text and kind only (the second value is not sent).
struct map_data_label_list_field
{
    vx_ring_array<map_label_record>& list;
};
[[nodiscard]] inline map_data_label_list_field as_map_data_labels(vx_ring_array<map_label_record>& list)
{
    return {list};
}
inline void serialise_body_field(vx_binary_stream& stream, map_data_label_list_field field)
{
    stream.serialise_list(field.list,
                          [&stream](map_label_record& label) { map_data_label_serialise(stream, label); });
}

// A list of map markers (33 bytes each).
struct map_marker_list_field
{
    vx_ring_array<map_data_position_entry>& list;
};
[[nodiscard]] inline map_marker_list_field as_map_markers(vx_ring_array<map_data_position_entry>& list)
{
    return {list};
}
inline void serialise_body_field(vx_binary_stream& stream, map_marker_list_field field)
{
    serialise_map_data_position_list(stream, field.list);
}

// ---- element records -------------------------------------------------------------------------
// A tile the client has already revealed on its map: 8 bytes.
struct c_revealed_tile_entry
{
    auto fields() { return body_fields(tile_x, tile_z); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// One island of the map data: its name (the tile definition, may be empty), its tile, two point
// lists, a flag and a carried value, its labels and its markers. Each of the four lists is read
// by the list rule on its own, so an empty list goes straight on to the next field.
struct c_map_island_entry
{
    auto fields()
    {
        return body_fields(name, tile_x, tile_z, points_a, points_b, flag, value, as_map_data_labels(labels),
                           as_map_markers(markers));
    }

    vx_string name;
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    vx_ring_array<vx_vec3d> points_a;
    vx_ring_array<vx_vec3d> points_b;
    bool flag = false;
    vx_x32 value;
    // Position, text and kind (first_value); second_value is not carried here.
    vx_ring_array<map_label_record> labels;
    vx_ring_array<map_data_position_entry> markers;
};
