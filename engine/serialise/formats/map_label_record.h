#pragma once
// A label on the world map as the map events carry it (binary only): position (vx_vec3d, 24
// bytes), text (u16 length and bytes), then one or two 32-bit values. A set-map-label event
// carries the full label, 24 + 2 + n + 8 bytes for a text of n bytes; the labels of the map data
// carry the first value only, 24 + 2 + n + 4 bytes.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

struct map_label_record
{
    vx_vec3d position;
    vx_string text;
    std::int32_t first_value = 0;
    std::int32_t second_value = 0;
};

// Position (when 24 bytes are left), text, first value (reading with fewer than 4 bytes left
// gives 0), second value (when 4 bytes are left; else it keeps its value).
void map_label_record_serialise(vx_binary_stream& stream, map_label_record& label);
// Position, text and first value as above; the second value is not stored.
void map_data_label_serialise(vx_binary_stream& stream, map_label_record& label);
