#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include "engine/core/data_file.h"

#include <algorithm>
#include <utility>

namespace
{

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool names_match(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

} // namespace

bool c_skinned_mesh_instance::load(vx_fair_mutex& file_lock, c_resource_manager_deferred* /*resources*/,
                                   const vx_string& path, std::string& reason)
{
    vx_array<std::uint8_t> bytes;
    vx_string full("data/");
    full.append(path);
    if (read_data_file(file_lock, data_location_rom, full, bytes))
    {
        reason = "the file cannot be read";
        return false;
    }
    c_skinned_mesh_data data;
    if (!data.serialise({bytes.data(), bytes.size()}, reason))
        return false;
    build(data);
    m_path = path;
    return true;
}

void c_skinned_mesh_instance::build(c_skinned_mesh_data& data)
{
    release();
    m_bones.resize(data.bones.size());
    for (std::size_t i = 0; i < data.bones.size(); ++i)
    {
        c_skinned_mesh_data::bone_record& source = data.bones[i];
        bone& target = m_bones[i];
        target.name = std::move(source.name);
        std::copy(source.rotation.begin(), source.rotation.end(), target.bind.begin());
        std::copy(source.translation.begin(), source.translation.end(), target.bind.begin() + 9);
        for (std::uint32_t child : source.children)
            m_bones[child].parent = static_cast<std::int32_t>(i);
    }
    for (const c_skinned_mesh_data::bone_shape_record& shape : data.bone_shapes)
    {
        // Shapes naming no bone match none.
        if (shape.bone < 0 || static_cast<std::size_t>(shape.bone) >= m_bones.size())
            continue;
        bone& target = m_bones[static_cast<std::size_t>(shape.bone)];
        target.has_shape = true;
        target.shape = shape;
    }
    m_clips.resize(data.animations.size());
    for (std::size_t i = 0; i < data.animations.size(); ++i)
    {
        c_skinned_mesh_data::animation_record& source = data.animations[i];
        clip& target = m_clips[i];
        target.name = std::move(source.name);
        target.tracks.resize(source.tracks.size());
        for (c_skinned_mesh_data::track_record& track : source.tracks)
            target.tracks[track.bone] = std::move(track);
    }
    m_parts.reserve(data.parts.size());
    for (const c_skinned_mesh_data::part_record& source : data.parts)
    {
        m_parts.push_back({source.render_kind & 0xFFFFu, source.vertex_count(),
                           static_cast<std::uint32_t>(source.indices.size() / 3)});
    }
    data.clear();
    m_loaded = true;
}

void c_skinned_mesh_instance::release()
{
    m_loaded = false;
    m_path.clear();
    m_bones.clear();
    m_bones.shrink_to_fit();
    m_clips.clear();
    m_clips.shrink_to_fit();
    m_parts.clear();
    m_parts.shrink_to_fit();
}

std::int32_t c_skinned_mesh_instance::find_clip(std::string_view name) const
{
    for (std::size_t i = 0; i < m_clips.size(); ++i)
    {
        if (names_match(m_clips[i].name, name))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}
