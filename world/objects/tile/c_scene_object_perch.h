#pragma once
// c_scene_object_perch: a resting point for birds in a tile ("perches").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_perch final : public c_scene_object_keyed<c_scene_object_perch>
{
public:
    // The only kind of `perch_type`.
    static constexpr std::int32_t perch_bird = 0;

    c_scene_object_perch* as_perch() override { return this; }

    static std::span<const tile_key<c_scene_object_perch>> tile_keys();

    // The base, then "type"; binary 4 bytes, and reading a stream with fewer left gives 0.
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    // The type's name ("bird"); null for any other value (which is kept as read).
    [[nodiscard]] static const char* perch_label(std::int32_t type);

    std::int32_t unused = 0;
    std::int32_t perch_type = perch_bird;
    // Not in the file: a bird sits here or heads for it.
    bool occupied = false;
};
