#pragma once
// c_scene_object_fire: a fire of a tile ("fires"); the file holds it unlit or lit by its magnitude.

#include "engine/core/vx_shared_ptr.h"
#include "world/objects/tile/c_scene_object_keyed.h"
#include "world/objects/world_fire_node.h"

class c_scene_object_fire final : public c_scene_object_keyed<c_scene_object_fire>
{
public:
    c_scene_object_fire* as_fire() override { return this; }

    static std::span<const tile_key<c_scene_object_fire>> tile_keys();

    // The keys ("size" absent reads 0, not the constructor's 1); values that are not finite are
    // written and read as 0. Binary: each 4 bytes, skipped when fewer are left.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    // Makes both values finite (0 otherwise).
    void make_finite();

    float magnitude = 0.0f;
    float size = 1.0f;

    // Not in the file: the fire as the tile last wrote it, the world fire layer's node held while
    // its tile is in the world, and whether a physics object owns (and updates) the fire.
    world_fire_node node;
    vx_shared_ptr<world_fire_node> layer_node;
    bool node_added = false;
    bool owned_by_physics = false;
    bool armed = false;

    // The magnitude's 32 bits when 4 bytes are there, so a fire burns on after its tile reloads;
    // a value that is not finite travels and reads as 0.
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override;
};
