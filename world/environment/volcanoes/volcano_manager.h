#pragma once
// volcano_manager: the world's volcanoes, one record per tile key; saved as "volcano_manager"
// ("volcanos"/"volcano") and sent in binary to joining players.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/volcanoes/volcano_record.h"

#include <cstdint>
#include <string_view>

// The settings of one volcano marker that a tile adds.
struct volcano_marker_settings
{
    vx_vec3 position_in_tile;
    float radius = 0.0f;
    vx_string heightmap_filename;
    vx_vec3 heightmap_size;
    float eruption_radius = 0.0f;
    std::uint32_t particle_effect = 0;
    vx_vec3 particle_offset;
    float particle_radius = 0.0f;
};

class volcano_manager
{
public:
    // The list holds at most this many records; further ones are dropped (logged).
    static constexpr std::uint32_t record_limit = 256;

    // The record of the tile key, or null.
    [[nodiscard]] volcano_record* find(std::uint64_t tile_key) const;
    // The tile's record, unchanged when it has one; else a new record from the marker with its
    // maps loaded. Null when the list is full (logged).
    volcano_record* add_volcano(const volcano_map_source& source, std::uint64_t tile_key,
                                const volcano_marker_settings& marker);
    // volcano_load_maps for every record.
    void reload_maps(const volcano_map_source& source);
    // "volcanos" with one "volcano" per record, or a u16 count and the records. Reading empties
    // the list first, makes each read value safe, drops records an old save left at their defaults
    // and keeps at most record_limit. `source` names the input in log lines.
    void serialise(vx_archive& archive, vx_xml_node* node, std::string_view source = "a save",
                   rate_limited_log* log = nullptr);
    // The first positive heat of the records in list order, else 0.
    [[nodiscard]] float volcanic_heat_at(const vx_vec3d& position) const;
    // The record whose position is nearest (squared distance; the first of equal ones), or null.
    [[nodiscard]] volcano_record* nearest(const vx_vec3d& position) const;
    // Every record lets go of its emitters and heat source, then the list is emptied.
    void clear();

    vx_ring_array<vx_owned_ptr<volcano_record>> records;
};
