/*
 * Turns the skinned-mesh records into binary fields and back, with one set of functions for both
 * directions. The public list functions hand a per-entry lambda to one template, which handles the
 * count, and a channel's lambda calls the two key-list functions, so lists nest. The order of
 * calls is the layout: no field carries a tag, so a field moved in one place shifts the ones after
 * it.
 */
#include "engine/serialise/formats/skinned_mesh_records.h"

static_assert(sizeof(vx_mat3) == 36 && sizeof(vx_vec3) == 12 && sizeof(vx_quat) == 16,
              "the skinned-mesh records' blocks are 36, 12 and 16 bytes");

namespace
{

// The shared list rule; `entry` reads or writes one element.
template <typename T, typename F>
void list_serialise(vx_binary_stream& stream, vx_array<T>& list, F entry)
{
    if (stream.is_writing())
    {
        std::uint32_t count = list.size();
        stream.serialise_value(count);
        for (T& element : list)
            entry(element);
        return;
    }
    // Emptied before the count is read, so a refused or unreadable count can't leave old entries
    // behind.
    list.destroy();
    // Starts at 0 so that a count the stream can't supply takes the empty path below.
    std::uint32_t count = 0;
    stream.serialise_value(count);
    if (count == 0 || count > skinned_mesh_list_max)
        return;
    // Sized before any entry is read: with a count of 3 and bytes for one entry, the list still
    // holds 3, the last two at their defaults.
    list.set_count(count);
    for (T& element : list)
        entry(element);
}

} // namespace

void skinned_mesh_joint_serialise(vx_binary_stream& stream, skinned_mesh_joint& joint)
{
    // With the whole joint present, radius starts at byte 52 (4 + 36 + 12) and joint_frame_1 at
    // byte 60.
    stream.serialise_value(joint.bone);
    stream.serialise_value(joint.rotation);
    stream.serialise_value(joint.translation);
    stream.serialise_value(joint.radius);
    stream.serialise_value(joint.height);
    stream.serialise_value(joint.joint_frame_1);
    stream.serialise_value(joint.joint_frame_2);
    stream.serialise_value(joint.swing_limit);
    stream.serialise_value(joint.twist_limit);
}

void skinned_mesh_joint::serialise(vx_binary_stream& stream)
{
    skinned_mesh_joint_serialise(stream, *this);
}

void skinned_mesh_part_list_serialise(vx_binary_stream& stream, vx_array<skinned_mesh_part>& parts)
{
    list_serialise(stream, parts,
                   [&](skinned_mesh_part& part)
                   {
                       stream.serialise_value(part.reserved_value);
                       stream.serialise_value(part.render_kind);
                       stream.serialise_string(part.name);
                       stream.serialise_bytes(part.vertex_bytes);
                       stream.serialise_bytes(part.index_bytes);
                   });
}

void skinned_mesh_transform_list_serialise(vx_binary_stream& stream,
                                           vx_array<skinned_mesh_transform>& transforms)
{
    list_serialise(stream, transforms,
                   [&](skinned_mesh_transform& transform)
                   {
                       stream.serialise_value(transform.rotation);
                       stream.serialise_value(transform.translation);
                   });
}

void skinned_mesh_position_key_list_serialise(vx_binary_stream& stream,
                                              vx_array<skinned_mesh_position_key>& keys)
{
    list_serialise(stream, keys,
                   [&](skinned_mesh_position_key& key)
                   {
                       // Field by field, a key takes 14 bytes (2 + 12), with no struct padding in
                       // the stream.
                       stream.serialise_value(key.frame);
                       stream.serialise_value(key.position);
                   });
}

void skinned_mesh_rotation_key_list_serialise(vx_binary_stream& stream,
                                              vx_array<skinned_mesh_rotation_key>& keys)
{
    list_serialise(stream, keys,
                   [&](skinned_mesh_rotation_key& key)
                   {
                       stream.serialise_value(key.frame);
                       stream.serialise_value(key.rotation);
                   });
}

void skinned_mesh_channel_list_serialise(vx_binary_stream& stream, vx_array<skinned_mesh_channel>& channels)
{
    list_serialise(stream, channels,
                   [&](skinned_mesh_channel& channel)
                   {
                       stream.serialise_value(channel.bone);
                       // Each key list brings its own count, so a channel without keys still takes
                       // 12 bytes: bone and two zero counts.
                       skinned_mesh_position_key_list_serialise(stream, channel.positions);
                       skinned_mesh_rotation_key_list_serialise(stream, channel.rotations);
                   });
}
