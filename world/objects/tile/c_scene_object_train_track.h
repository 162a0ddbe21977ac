#pragma once
// c_scene_object_train_track: a train track of a tile ("train_tracks").

#include "engine/core/vx_ring_array.h"
#include "world/objects/tile/c_scene_object_keyed.h"

// A link to a connected track: the runtime pointer (null until the tracks are linked) and
// the connected track's text id.
struct track_link
{
    class c_scene_object_train_track* track = nullptr;
    vx_string id;
};

class c_scene_object_train_track final : public c_scene_object_keyed<c_scene_object_train_track>
{
public:
    c_scene_object_train_track* as_train_track() override { return this; }

    // The shared keys, then "links" with one "link" ("id") per connected track.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override
    {
        sync_base_xml(document, node);
        document.serialise_list(node, "links", "link", links,
                                [&](track_link& link, vx_xml_node* element)
                                { document.serialise_attr_string(element, "id", link.id, ""); });
    }

    static std::span<const tile_key<c_scene_object_train_track>> tile_keys() { return {}; }

    vx_ring_array<track_link> links;
    // Not in the file: set when the tracks are linked.
    std::uint32_t node_index = 0;
};
