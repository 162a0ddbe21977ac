/*
 * Converts between a plain description of an animated mesh, held in standard containers, and the
 * engine's skinned mesh types. Writing first copies the description into engine arrays, then
 * passes these to the serialise functions on an output stream that fills a byte vector. The order
 * of those calls is the file layout: header, parts, bones, transform sets, animations, shapes. The
 * reverse function starts from mesh data already in memory, not from file bytes. Vertex bytes pass
 * through both ways unchanged, and a separate helper packs them one vertex at a time.
 */
#include "world/characters/skinned/anim_file_writer.h"

#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <cstring>
#include <string_view>

namespace
{

template <typename T>
void copy_into(vx_array<T>& out, const std::vector<T>& in)
{
    // The array must have its full size first, since the loop assigns to existing elements and
    // does not append.
    out.set_count(static_cast<std::uint32_t>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        out.at(static_cast<std::uint32_t>(i)) = in[i];
}

template <typename T>
std::vector<T> copy_of(const vx_array<T>& in)
{
    return {in.begin(), in.end()};
}

void copy_bytes(vx_array<std::uint8_t>& out, const std::vector<std::uint8_t>& in)
{
    out.set_count(static_cast<std::uint32_t>(in.size()));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!in.empty())
        std::memcpy(out.data(), in.data(), in.size());
}

// Appends the float's four bytes as they lie in memory, so the byte order is that of the machine.
void put_f32(std::vector<std::uint8_t>& out, float value)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace

// Appends one vertex of 52 bytes: position at 0, colour at 12, eight zero bytes at 16, normal at
// 24 and weighting at 36. Two calls on an empty vector leave 104 bytes. Changing the order or size
// of a field shifts all that follow it.
void anim_put_vertex(std::vector<std::uint8_t>& out, const vx_vec3& position, const vx_color& colour,
                     const vx_vec3& normal, const std::array<float, 4>& weighting)
{
    for (float value : {position.x, position.y, position.z})
        put_f32(out, value);
    out.insert(out.end(), {colour.r, colour.g, colour.b, colour.a});
    out.insert(out.end(), 8, 0);
    for (float value : {normal.x, normal.y, normal.z})
        put_f32(out, value);
    for (float value : weighting)
        put_f32(out, value);
}

// Returns the complete file as bytes. An empty description still yields the header and the section
// counts written here, each zero.
std::vector<std::uint8_t> anim_file_write(const anim_mesh_description& mesh)
{
    vx_array<skinned_mesh_part> parts(static_cast<std::uint32_t>(mesh.parts.size()));
    for (std::uint32_t i = 0; i < parts.size(); ++i)
    {
        const anim_mesh_description::part& from = mesh.parts[i];
        skinned_mesh_part& part = parts.at(i);
        part.reserved_value = from.reserved_value;
        part.render_kind = from.render_kind;
        part.name = vx_string(std::string_view(from.name));
        copy_bytes(part.vertex_bytes, from.vertex_bytes);
        // Indices are stored as raw bytes, four to an index: three indices take 12 bytes.
        part.index_bytes.set_count(static_cast<std::uint32_t>(from.indices.size() * 4));
        if (!from.indices.empty())
            std::memcpy(part.index_bytes.data(), from.indices.data(), from.indices.size() * 4);
    }
    vx_array<skinned_mesh_pose> sets(static_cast<std::uint32_t>(mesh.transform_sets.size()));
    for (std::uint32_t i = 0; i < sets.size(); ++i)
    {
        sets.at(i).name = vx_string(std::string_view(mesh.transform_sets[i].name));
        copy_into(sets.at(i).transforms, mesh.transform_sets[i].transforms);
    }
    vx_array<skinned_mesh_animation> animations(static_cast<std::uint32_t>(mesh.clips.size()));
    for (std::uint32_t i = 0; i < animations.size(); ++i)
    {
        const anim_mesh_description::clip& from = mesh.clips[i];
        skinned_mesh_animation& animation = animations.at(i);
        animation.name = vx_string(std::string_view(from.name));
        animation.channels.set_count(static_cast<std::uint32_t>(from.tracks.size()));
        for (std::uint32_t t = 0; t < animation.channels.size(); ++t)
        {
            animation.channels.at(t).bone = from.tracks[t].bone;
            copy_into(animation.channels.at(t).positions, from.tracks[t].positions);
            copy_into(animation.channels.at(t).rotations, from.tracks[t].rotations);
        }
    }
    vx_array<skinned_mesh_joint> shapes;
    copy_into(shapes, mesh.shapes);

    std::vector<std::uint8_t> bytes;
    // Room for the largest file the reader takes.
    vx_binary_stream out(vx_binary_output{bytes, 0xFFFFFFFFu});
    // Four letters followed by four zero bytes, written raw ahead of the first section.
    std::uint8_t header[8] = {'A', 'N', 'I', 'M', 0, 0, 0, 0};
    out.serialise_raw(header, sizeof(header));
    skinned_mesh_part_list_serialise(out, parts);
    // The cast fixes the count at 32 bits, as for the engine arrays' counts; a vector's own size
    // type is wider on 64-bit platforms.
    auto bone_count = static_cast<std::uint32_t>(mesh.bones.size());
    out.serialise_value(bone_count);
    for (const anim_mesh_description::bone& from : mesh.bones)
    {
        skinned_mesh_data_entry bone;
        bone.name = vx_string(std::string_view(from.name));
        bone.rotation = from.rotation;
        bone.translation = from.translation;
        bone.value = from.value;
        // The description's children go into the engine bone's values; the reverse function copies
        // them back the same way.
        copy_into(bone.values, from.children);
        skinned_mesh_data_entry_serialise(out, bone);
    }
    auto set_count = sets.size();
    out.serialise_value(set_count);
    for (skinned_mesh_pose& set : sets)
    {
        out.serialise_string(set.name);
        skinned_mesh_transform_list_serialise(out, set.transforms);
    }
    auto animation_count = animations.size();
    out.serialise_value(animation_count);
    for (skinned_mesh_animation& animation : animations)
    {
        out.serialise_string(animation.name);
        skinned_mesh_channel_list_serialise(out, animation.channels);
    }
    auto shape_count = shapes.size();
    out.serialise_value(shape_count);
    for (skinned_mesh_joint& shape : shapes)
        shape.serialise(out);
    return bytes;
}

// Rebuilds a description from loaded data, keeping the order of each list, so that it can be
// changed and passed to the writer again.
anim_mesh_description anim_description_of(const c_skinned_mesh_data& data)
{
    anim_mesh_description mesh;
    for (const skinned_mesh_part& from : data.parts)
    {
        anim_mesh_description::part& part = mesh.parts.emplace_back();
        part.reserved_value = from.reserved_value;
        part.render_kind = from.render_kind;
        part.name = from.name.view();
        part.vertex_bytes.assign(from.vertex_bytes.begin(), from.vertex_bytes.end());
        // The part holds its indices as bytes, so they are decoded one by one through the mesh
        // data's own helpers.
        for (std::uint32_t i = 0; i < c_skinned_mesh_data::index_count(from); ++i)
            part.indices.push_back(c_skinned_mesh_data::index_at(from, i));
    }
    // The values are matched to the description's members by position, so reordering that struct's
    // members means changing this list as well.
    for (const skinned_mesh_data_entry& from : data.bones)
        mesh.bones.push_back({std::string(from.name.view()), from.rotation, from.translation, from.value,
                              copy_of(from.values)});
    for (const skinned_mesh_pose& from : data.transform_sets)
        mesh.transform_sets.push_back({std::string(from.name.view()), copy_of(from.transforms)});
    for (const skinned_mesh_animation& from : data.animations)
    {
        anim_mesh_description::clip& clip = mesh.clips.emplace_back();
        clip.name = from.name.view();
        // Also filled by position: bone, positions, rotations.
        for (const skinned_mesh_channel& channel : from.channels)
            clip.tracks.push_back({channel.bone, copy_of(channel.positions), copy_of(channel.rotations)});
    }
    mesh.shapes = copy_of(data.bone_shapes);
    return mesh;
}
