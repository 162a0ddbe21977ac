#pragma once
// Sound definitions of a component type: named sound data ("sfx_data") with a range, a
// priority, an underwater flag and intensity layers ("sfx_layer"), each layer naming a start, a
// loop and an end file with its gain, loop timing and fade speeds. Layers run from the lowest
// intensity (first) to the highest (last).

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

// What one definition keeps at most: further "sfx_data" and "sfx_layer" elements are skipped
// when read (and counted, for the definition's console line).
inline constexpr std::uint32_t sfx_data_max_count = 64;
inline constexpr std::uint32_t sfx_layer_max_count = 16;

struct sfx_layer
{
    vx_string filename_start;
    vx_string filename_loop;
    vx_string filename_end;
    float gain = 1.0f;
    float loop_start_time = 0.75f;
    // Counted in fader steps.
    float loop_blend_duration = 10.0f;
    float volume_fade_speed = 1.0f;
    float pitch_fade_speed = 1.0f;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

struct sfx_data
{
    vx_string name;
    float range_inner = 1.0f;
    float range_outer = 10.0f;
    float priority = 0.5f;
    bool is_underwater_affected = true;
    vx_ring_array<sfx_layer> layers;
    // "sfx_layer" elements skipped past sfx_layer_max_count when read; not saved.
    std::uint32_t skipped_layers = 0;

    void serialise(vx_archive& archive, vx_xml_node* element);
};

// Reading: a float that is not finite reads as its default.
// "sfx_filename_start", "sfx_filename_loop", "sfx_filename_end", "sfx_gain",
// "sfx_loop_start_time", "sfx_loop_blend_duration", "sfx_volume_fade_speed",
// "sfx_pitch_fade_speed", in that order.
void sfx_layer_serialise(sfx_layer& record, vx_archive& archive, vx_xml_node* element);
// "sfx_name", "sfx_range_inner", "sfx_range_outer", "sfx_priority",
// "sfx_is_underwater_affected", then the layer list.
void sfx_data_serialise(sfx_data& record, vx_archive& archive, vx_xml_node* element);
// The list element "sfx_layers" with one "sfx_layer" per layer (written even when empty);
// reading appends a layer per element up to sfx_layer_max_count (the rest are counted in
// `skipped`) and leaves the list unchanged when the element is absent.
void serialise_sfx_layers(vx_archive& archive, vx_xml_node* parent, vx_ring_array<sfx_layer>& layers,
                          std::uint32_t& skipped);
// The list element "sfx_datas" of a definition, as serialise_sfx_layers; reading keeps the list at
// most sfx_data_max_count long and adds the elements it skips to `skipped`.
void serialise_sfx_datas(vx_archive& archive, vx_xml_node* parent, vx_ring_array<sfx_data>& list,
                         std::uint32_t& skipped);
