#pragma once
// c_scene_object_interactable: an interactable box of a tile ("interactables").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_interactable final : public c_scene_object_keyed<c_scene_object_interactable>
{
public:
    c_scene_object_interactable* as_interactable() override { return this; }

    // Builds an object from its item element (reading) and reads the element into it.
    static vx_owned_ptr<c_scene_object_interactable> construct_from_tile_xml(vx_xml_document& document,
                                                                             vx_xml_node* node)
    {
        auto object = vx_make_owned<c_scene_object_interactable>();
        object->sync_tile_xml(document, node);
        return object;
    }

    static std::span<const tile_key<c_scene_object_interactable>> tile_keys();

    vx_vec3 size;
    vx_string target_object_id;
    vx_string label;
    std::int32_t use_case = 0;
    std::int32_t interact_type = 0;
    bool is_purchased = false;
    bool is_ignore_purchased = false;

    // Not in the file: cleared when the island it sells is bought.
    bool is_for_sale = true;

    // State record: "is_purchased", then is_for_sale.
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override
    {
        stream.serialise_bool(is_purchased);
        stream.serialise_bool(is_for_sale);
    }
};
