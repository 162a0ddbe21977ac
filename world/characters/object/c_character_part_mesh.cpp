#include "world/characters/object/c_character_part_mesh.h"

#include <algorithm>

namespace
{

// The index of the skeleton's bone named `name`; bone 0 when none is.
std::int32_t bone_index_of(const c_skinned_mesh_instance& instance, std::string_view name)
{
    const auto& bones = instance.bones();
    for (std::uint32_t i = 0; i < bones.size(); ++i)
    {
        if (bones.at(i).name.view() == name)
            return static_cast<std::int32_t>(i);
    }
    return 0;
}

} // namespace

void c_character_part_mesh::release(c_resource_manager_deferred* /*resources*/)
{
    // The instance makes no GPU geometry yet, so there is nothing to queue.
    m_loaded = false;
    m_name = vx_string();
    ++m_release_count;
}

void c_character_part_mesh::set_colour_mapping(const vx_color& key, const vx_color& colour)
{
    auto found = std::find_if(m_colour_keys.begin(), m_colour_keys.end(),
                              [&](const std::pair<vx_color, vx_color>& entry) { return entry.first == key; });
    if (key == colour)
    {
        if (found != m_colour_keys.end())
            m_colour_keys.erase(found);
        return;
    }
    if (found != m_colour_keys.end())
        found->second = colour;
    else
        m_colour_keys.emplace_back(key, colour);
}

character_bone_reference* c_character_part_mesh::add_bone_reference(std::string_view name)
{
    character_bone_reference& reference = m_bone_references.emplace_back();
    reference.name.assign(name);
    reference.bone = bone_index_of(instance, name);
    return &reference;
}

void c_character_part_mesh::resolve_bone_references()
{
    for (character_bone_reference& reference : m_bone_references)
        reference.bone = bone_index_of(instance, reference.name);
}

void c_character_part_mesh::mark_loaded(const vx_string& name)
{
    m_loaded = true;
    m_name = name;
    resolve_bone_references();
}
