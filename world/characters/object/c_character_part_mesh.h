#pragma once
// c_character_part_mesh: one of a character's worn meshes: the skinned mesh instance, whether it
// holds a mesh and which. The colour keys set before each load and the bone references looked up
// by name live on the instance; references live as long as the part and follow each new skeleton
// by name; a name the skeleton lacks resolves to bone 0.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>
#include <string_view>

class c_resource_manager_deferred;

// A bone found by name on a part's instance; it follows every new skeleton.
using character_bone_reference = c_skinned_mesh_instance::bone_reference;

class c_character_part_mesh
{
public:
    // The part gives back its GPU objects and counts as not loaded; bones and clips stay, so
    // references keep their bones until the next load.
    void release(c_resource_manager_deferred* resources);
    // A key already set takes the new colour; a key mapped to itself is removed (the instance's
    // colour map).
    void set_colour_mapping(const vx_color& key, const vx_color& colour)
    {
        instance.set_colour_mapping(key, colour);
    }
    // A reference to the bone of that name, resolved at once and again at every build of the
    // instance.
    character_bone_reference* add_bone_reference(std::string_view name)
    {
        return instance.add_bone_reference(vx_string(name));
    }
    // The instance took a mesh of this name.
    void mark_loaded(const vx_string& name);

    [[nodiscard]] bool is_loaded() const { return m_loaded; }
    [[nodiscard]] const vx_string& mesh_name() const { return m_name; }
    [[nodiscard]] const vx_ring_array<c_skinned_mesh_instance::colour_mapping>& colour_keys() const
    {
        return instance.colour_map();
    }
    [[nodiscard]] std::size_t bone_reference_count() const { return instance.bone_references().size(); }
    [[nodiscard]] std::uint32_t bone_count() const
    {
        return static_cast<std::uint32_t>(instance.bones().size());
    }
    [[nodiscard]] std::uint32_t release_count() const { return m_release_count; }

    c_skinned_mesh_instance instance;

private:
    bool m_loaded = false;
    vx_string m_name;
    std::uint32_t m_release_count = 0;
};
