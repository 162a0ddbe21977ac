#pragma once
// c_skinned_mesh_data: one ".anim" animated mesh file as read: parts, bones, transform sets,
// animations and bone shapes, in file order.
//
// File: 4 tag bytes, 4 skipped bytes, then the five lists, each a u32 count and its entries.
// The file is outside input: serialise refuses it whole (with a one-line reason) when a count,
// length, index or number is out of bounds or the child lists do not form a tree below bone 0,
// checking every count against the bytes left before anything is sized, so reading costs time
// and memory in proportion to the file.

#include "engine/core/vx_array.h"
#include "engine/serialise/formats/skinned_mesh_data_entry.h"
#include "engine/serialise/formats/skinned_mesh_records.h"

#include <cstdint>
#include <span>
#include <string>

class c_skinned_mesh_data
{
public:
    // Most entries of one list, and most bytes of one string.
    static constexpr std::uint32_t max_list_count = skinned_mesh_list_max;
    static constexpr std::uint32_t max_string_bytes = 8192;
    static constexpr std::uint32_t vertex_bytes = 52;
    static constexpr std::uint32_t bone_shape_bytes = skinned_mesh_joint_bytes;

    // After reading, a part's index bytes hold 16-bit indices, three per triangle.
    using part_record = skinned_mesh_part;
    // Rotation columns and translation of the bind transform relative to the parent; `values`
    // holds the child bone indices.
    using bone_record = skinned_mesh_data_entry;
    using transform_set_record = skinned_mesh_pose;
    using animation_record = skinned_mesh_animation;
    using track_record = skinned_mesh_channel;
    using position_key = skinned_mesh_position_key;
    using rotation_key = skinned_mesh_rotation_key;
    using bone_shape_record = skinned_mesh_joint;

    vx_array<part_record> parts;
    vx_array<bone_record> bones;
    vx_array<transform_set_record> transform_sets;
    vx_array<animation_record> animations;
    vx_array<bone_shape_record> bone_shapes;

    // Reads a whole file. On refusal the record is left empty and `reason` says why.
    [[nodiscard]] bool serialise(std::span<const std::uint8_t> bytes, std::string& reason);

    // Whole 52-byte vertices of a part (a block's tail shorter than one vertex is kept, not counted).
    [[nodiscard]] static std::uint32_t vertex_count(const part_record& part)
    {
        return part.vertex_bytes.size() / vertex_bytes;
    }
    // 16-bit indices of a part as read.
    [[nodiscard]] static std::uint32_t index_count(const part_record& part)
    {
        return part.index_bytes.size() / 2;
    }
    [[nodiscard]] static std::uint16_t index_at(const part_record& part, std::uint32_t i);

    void clear();
};
