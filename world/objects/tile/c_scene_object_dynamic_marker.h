#pragma once
// c_scene_object_dynamic_marker: the place and pose of a loose item of a tile ("dynamic_markers").

#include "world/objects/tile/c_scene_object_keyed.h"

#include <span>

// One item kind: its value and the label the developer panel lists it by.
struct dynamic_marker_item_kind
{
    std::int32_t value;
    const char* label;
};

class c_scene_object_dynamic_marker final : public c_scene_object_keyed<c_scene_object_dynamic_marker>
{
public:
    c_scene_object_dynamic_marker* as_dynamic_marker() override { return this; }

    static std::span<const tile_key<c_scene_object_dynamic_marker>> tile_keys();

    // The 51 item kinds, in the panel's order.
    [[nodiscard]] static std::span<const dynamic_marker_item_kind> item_kinds();
    // The kind's label; null for a value without one (any value is kept as read).
    [[nodiscard]] static const char* item_label(std::int32_t value);

    std::int32_t item_type = 0;
};
