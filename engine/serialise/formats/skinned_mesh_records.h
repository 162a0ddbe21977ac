#pragma once
// The records of the binary skinned-mesh block (".anim" files) and the serialisers of its lists.
// Every serialiser serves both directions (the stream's writing flag decides):
// - writing: the u32 count, then each entry, each field only when the stream has room for it;
// - reading: the list is emptied, the u32 count read (0 when it cannot be); a count of 0 or above
//   32768 leaves the list empty and reads nothing more, otherwise that many default entries are
//   made and read field by field, a field that cannot be read keeping its default.
// The ".anim" file reader does not use the reading half: it refuses files these rules would
// silently patch up (see c_skinned_mesh_data).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

inline constexpr std::uint32_t skinned_mesh_list_max = 32768;

// A drawable part: two values, a name and two byte blocks (52-byte vertices, 32-bit indices that
// the file reader narrows to 16 bits).
struct skinned_mesh_part
{
    std::uint32_t reserved_value = 0;
    std::uint32_t render_kind = 0;
    vx_string name;
    vx_array<std::uint8_t> vertex_bytes;
    vx_array<std::uint8_t> index_bytes;
};

struct skinned_mesh_transform
{
    vx_mat3 rotation;
    vx_vec3 translation;
};

struct skinned_mesh_pose
{
    vx_string name;
    vx_array<skinned_mesh_transform> transforms;
};

struct skinned_mesh_position_key
{
    std::uint16_t frame = 0;
    vx_vec3 position;
};

struct skinned_mesh_rotation_key
{
    std::uint16_t frame = 0;
    vx_quat rotation;
};

struct skinned_mesh_channel
{
    std::uint32_t bone = 0;
    vx_array<skinned_mesh_position_key> positions;
    vx_array<skinned_mesh_rotation_key> rotations;
};

struct skinned_mesh_animation
{
    vx_string name;
    vx_array<skinned_mesh_channel> channels;
};

// A bone's capsule and the joint to its parent: 140 bytes.
struct skinned_mesh_joint
{
    std::int32_t bone = 0;
    vx_mat3 rotation;
    vx_vec3 translation;
    float radius = 0.5f;
    float height = 0.5f;
    vx_mat3 joint_frame_1;
    vx_mat3 joint_frame_2;
    float swing_limit = 0.7853982f;
    float twist_limit = 0.7853982f;

    // skinned_mesh_joint_serialise.
    void serialise(vx_binary_stream& stream);
};

inline constexpr std::uint32_t skinned_mesh_joint_bytes = 140;

// Field by field: 4, 36, 12, 4, 4, 36, 36, 4 and 4 raw bytes, each only when the stream has room.
void skinned_mesh_joint_serialise(vx_binary_stream& stream, skinned_mesh_joint& joint);

void skinned_mesh_part_list_serialise(vx_binary_stream& stream, vx_array<skinned_mesh_part>& parts);
void skinned_mesh_transform_list_serialise(vx_binary_stream& stream,
                                           vx_array<skinned_mesh_transform>& transforms);
void skinned_mesh_channel_list_serialise(vx_binary_stream& stream, vx_array<skinned_mesh_channel>& channels);
void skinned_mesh_position_key_list_serialise(vx_binary_stream& stream,
                                              vx_array<skinned_mesh_position_key>& keys);
void skinned_mesh_rotation_key_list_serialise(vx_binary_stream& stream,
                                              vx_array<skinned_mesh_rotation_key>& keys);
