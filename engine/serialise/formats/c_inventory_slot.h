#pragma once
// c_inventory_slot: one item carried by a character or held in an inventory component.
//
// XML (attributes left out at their defaults): "item" and "uses" (signed 32-bit), "oxygen"
// (float), "is_active" and "is_surpressed" ("true"/"false"), "vehicle_inventory_id" (u32) and
// the colour as child element "color" ("r", "g", "b", "a"; left out when opaque white).
// Binary: the fields in order, 22 bytes: item 4, oxygen 4, uses 4, is_active 1, color 4,
// vehicle_inventory_id 4, is_surpressed 1.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct c_inventory_slot
{
    static constexpr std::uint32_t binary_size = 22;

    // Item type; 0 is an empty slot.
    std::int32_t item = 0;
    float oxygen = 0.0f;
    std::int32_t uses = 0;
    bool is_active = false;
    vx_color color{255, 255, 255, 255};
    std::uint32_t vehicle_inventory_id = 0;
    bool is_surpressed = false;

    // The empty slot with this item kind.
    [[nodiscard]] static constexpr c_inventory_slot construct_item(std::int32_t kind)
    {
        c_inventory_slot slot;
        slot.item = kind;
        return slot;
    }

    // Either archive mode, either direction; binary mode goes through serialise_binary.
    void serialise(vx_archive& archive, vx_xml_node* node);
    // Each field's bytes when they fit. Reading a slot whose item is cut off makes it empty
    // (item 0); the first field that does not fit ends the slot, and it and every later field
    // keep their values.
    void serialise_binary(vx_binary_stream& stream);

    friend bool operator==(const c_inventory_slot&, const c_inventory_slot&) = default;
};

// A character's item under "character_item_1" to "character_item_10", or an object record's
// under "item_data": a child element of that name, removed again when it ends empty; reading a
// missing element leaves the slot as it was. The slot needs nothing from the context, which is
// taken so that every record child of a character is called alike.
void serialise_child_character_item(vx_archive& archive, const vx_serialise_context& context,
                                    vx_xml_node* parent, const char* name, c_inventory_slot& slot);
// An inventory component's stored item: the same under the element "item_data".
void serialise_child_item_data(vx_archive& archive, vx_xml_node* parent, c_inventory_slot& slot);
