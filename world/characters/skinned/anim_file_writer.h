#pragma once
// anim_file_writer: ".anim" bytes from a mesh description, written through the skinned-mesh list
// serialisers. For the anim tool, which writes the project's own meshes, and for tests that build
// meshes in memory. The description is taken as it is: lists and names past the reader's limits
// make files the reader refuses.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/formats/skinned_mesh_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class c_skinned_mesh_data;

struct anim_mesh_description
{
    struct part
    {
        std::uint32_t reserved_value = 0;
        std::uint32_t render_kind = 0;
        std::string name;
        // Whole 52-byte vertices (see anim_put_vertex).
        std::vector<std::uint8_t> vertex_bytes;
        // Written as 32-bit values.
        std::vector<std::uint32_t> indices;
    };

    struct bone
    {
        std::string name;
        // Bind transform relative to the parent.
        vx_mat3 rotation;
        vx_vec3 translation;
        std::uint32_t value = 0;
        std::vector<std::uint32_t> children;
    };

    struct transform_set
    {
        std::string name;
        std::vector<skinned_mesh_transform> transforms;
    };

    struct track
    {
        std::uint32_t bone = 0;
        std::vector<skinned_mesh_position_key> positions;
        std::vector<skinned_mesh_rotation_key> rotations;
    };

    struct clip
    {
        std::string name;
        std::vector<track> tracks;
    };

    std::vector<part> parts;
    std::vector<bone> bones;
    std::vector<transform_set> transform_sets;
    std::vector<clip> clips;
    std::vector<skinned_mesh_joint> shapes;
};

// One 52-byte vertex: position, colour, 8 zero bytes, normal, four bone-weighting floats.
void anim_put_vertex(std::vector<std::uint8_t>& out, const vx_vec3& position, const vx_color& colour,
                     const vx_vec3& normal, const std::array<float, 4>& weighting);

// The file: "ANIM", 4 zero bytes, the five lists.
[[nodiscard]] std::vector<std::uint8_t> anim_file_write(const anim_mesh_description& mesh);

// The description of a record as read (16-bit indices widened back), so a read file can be
// changed and written again.
[[nodiscard]] anim_mesh_description anim_description_of(const c_skinned_mesh_data& data);
