#pragma once
// c_skinned_mesh_data: one ".anim" animated mesh file as read: parts, bones, transform sets,
// clips and bone shapes, in file order. The file is outside input: serialise refuses it whole
// (with a reason) when a count, length, index or number is out of bounds, checking every count
// against the bytes left before anything is sized, so reading costs time and memory in proportion
// to the file.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class c_skinned_mesh_data
{
public:
    // Most entries of one list, and most bytes of one string.
    static constexpr std::uint32_t max_list_count = 32768;
    static constexpr std::uint32_t max_string_bytes = 8192;
    static constexpr std::uint32_t vertex_bytes = 52;
    static constexpr std::uint32_t bone_shape_bytes = 140;

    struct part_record
    {
        std::uint32_t reserved_value = 0;
        std::uint32_t render_kind = 0;
        std::string name;
        std::vector<std::uint8_t> vertex_bytes;
        // 16-bit after reading: three per triangle.
        std::vector<std::uint16_t> indices;
        [[nodiscard]] std::uint32_t vertex_count() const
        {
            return static_cast<std::uint32_t>(vertex_bytes.size() / c_skinned_mesh_data::vertex_bytes);
        }
    };

    struct bone_record
    {
        std::string name;
        // Rotation columns 0, 1, 2, then translation: the bind transform relative to the parent.
        std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<float, 3> translation{};
        std::uint32_t value = 0;
        std::vector<std::uint32_t> children;
    };

    struct transform_set_record
    {
        std::string name;
        std::vector<std::array<float, 12>> transforms;
    };

    struct position_key
    {
        std::uint16_t frame = 0;
        std::array<float, 3> position{};
    };

    struct rotation_key
    {
        std::uint16_t frame = 0;
        // x, y, z, w.
        std::array<float, 4> rotation{0, 0, 0, 1};
    };

    struct track_record
    {
        std::uint32_t bone = 0;
        std::vector<position_key> position_keys;
        std::vector<rotation_key> rotation_keys;
    };

    struct animation_record
    {
        std::string name;
        std::vector<track_record> tracks;
    };

    struct bone_shape_record
    {
        std::int32_t bone = 0;
        std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<float, 3> translation{};
        float radius = 0.0f;
        float height = 0.0f;
        std::array<float, 9> joint_frame_1{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<float, 9> joint_frame_2{1, 0, 0, 0, 1, 0, 0, 0, 1};
        float swing_limit = 0.0f;
        float twist_limit = 0.0f;
    };

    std::vector<part_record> parts;
    std::vector<bone_record> bones;
    std::vector<transform_set_record> transform_sets;
    std::vector<animation_record> animations;
    std::vector<bone_shape_record> bone_shapes;

    // Reads a whole file. On refusal the record is left empty and `reason` says why.
    [[nodiscard]] bool serialise(std::span<const std::uint8_t> bytes, std::string& reason);

    // The file bytes of this record (4 tag bytes "ANIM", 4 zero bytes, the five lists), indices
    // written as 32-bit values. Lists and strings past the reader's limits are the caller's fault.
    [[nodiscard]] std::vector<std::uint8_t> write() const;

    void clear();
};
