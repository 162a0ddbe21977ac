#pragma once
// Pieces of the component record shared by the three component bases: colour texts, the rotation
// and surface-colour texts, the long-key layout of version 0, and the kept keys of classes that
// do not read their own keys yet.
//
// Colour text: a colour (bytes R, G, B, A in memory) as the number RGBA printed "%X", the last two
// characters (alpha) dropped unless the text has one character. Version 3 reads the text with
// "FF" appended, its first 8 characters as hexadecimal; versions 1 and 2 read the whole text as
// hexadecimal (empty: 0).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>
#include <string_view>

// The most surface colours a record gives a component (the archive's list limit).
inline constexpr std::uint32_t component_record_surface_colour_limit = 32768;
// The default rotation text and its orientation.
inline constexpr std::string_view component_record_default_rotation = "0,0,1,-1,0,0,0,-1,0";

[[nodiscard]] vx_string component_colour_text(std::uint32_t colour);
[[nodiscard]] std::uint32_t component_colour_from_text(std::string_view text, std::uint32_t version);

// Nine integers "%d" joined with ",", in memory order; reading takes element k (decimal, empty
// or missing 0) as entry k.
[[nodiscard]] vx_string component_rotation_text(const vx_mat3i& orientation);
[[nodiscard]] vx_mat3i component_rotation_from_text(std::string_view text);

// "sc": the count alone when every entry equals `color_base`, else the count and every entry
// (white as "x").
[[nodiscard]] vx_string component_surface_colours_text(const vx_array<std::uint32_t>& colours,
                                                       std::uint32_t color_base);
// Reads "sc": at most 32,768 entries, no more than `cap` (the component's surface count) and, when
// entries are listed, no more than are listed; a count alone paints every entry `color_base`.
void component_surface_colours_from_text(std::string_view text, std::uint32_t version,
                                         std::uint32_t color_base, vx_array<std::uint32_t>& colours,
                                         std::uint32_t cap = component_record_surface_colour_limit);

// The version-0 configuration (read only): "rotation", "voxel_position", the four colours and
// "surface_colors".
void read_component_record_v0(vx_archive& archive, vx_xml_node* element, vx_mat3i& orientation,
                              vx_vec3i& voxel_position, std::uint32_t (&colours)[4],
                              vx_array<std::uint32_t>& surface_colours);

// Which base wrote the record: the keys each reads.
enum class e_component_record_base : std::uint32_t
{
    base = 0,     // every layout's base keys
    dynamic = 1,  // and "custom_name"
    extended = 2, // and "logic_slots"
};
[[nodiscard]] bool is_component_record_key(std::string_view name, e_component_record_base base);

// Keys of the record that no base read, kept as XML text: reading keeps every attribute and child
// of the element not named in `known`; writing puts them back after the base's keys. XML only:
// the binary record has no such block, so a binary snapshot leaves them out and reads none.
void serialise_component_kept_keys(vx_archive& archive, vx_xml_node* element, vx_array<std::uint8_t>& kept,
                                   e_component_record_base base);
