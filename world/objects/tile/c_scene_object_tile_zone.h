#pragma once
// c_scene_object_tile_zone: a mission zone of a tile ("mission_zones").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_tile_zone final : public c_scene_object_keyed<c_scene_object_tile_zone>
{
public:
    c_scene_object_tile_zone* as_tile_zone() override { return this; }

    // The keys, then (reading) the derived values.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override
    {
        c_scene_object_keyed::sync_tile_xml(document, node);
        if (!document.is_writing())
        {
            update_bounds();
        }
    }
    void update_bounds() { inverse_transform = transform.inverse(); }

    static std::span<const tile_key<c_scene_object_tile_zone>> tile_keys();

    vx_vec3 size;
    vx_vec3 outer_scale;
    vx_vec3 outer_offset;
    std::int32_t zone_type = 0;
    float audio_reverb_gain = 0.0f;
    float audio_reverb_amount = 0.0f;
    // Not in the file: derived from the transform after each read.
    vx_mat4d inverse_transform;
};
