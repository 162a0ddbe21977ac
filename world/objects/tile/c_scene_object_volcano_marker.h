#pragma once
// c_scene_object_volcano_marker: a volcano marker of a tile ("volcano_markers"): where the crater
// is (the translation of its transform), the cone, its height map, the reach of an eruption and
// the extra steam effect. The tile's first marker makes its volcano.

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_volcano_marker final : public c_scene_object_keyed<c_scene_object_volcano_marker>
{
public:
    c_scene_object_volcano_marker* as_volcano_marker() override { return this; }

    static std::span<const tile_key<c_scene_object_volcano_marker>> tile_keys();

    // The rows of the marker's fields in table order; the height map name is stored with its
    // letters A to Z in lower case.
    void build_property_panel(c_properties_panel& panel) override;

    float radius = 0.0f;
    float height = 0.0f;
    vx_string heightmap_filename;
    vx_vec3 heightmap_size;
    float eruption_radius = 0.0f;
    std::uint32_t particle_effect = 0;
    vx_vec3 particle_offset;
    float particle_radius = 0.0f;
};
