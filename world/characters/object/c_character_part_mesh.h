#pragma once
// c_character_part_mesh: one of a character's worn meshes. It holds the skinned mesh instance with
// the two things the character asks of it beyond loading: the colour keys set before each load and
// the bone references looked up by name. References live as long as the part and follow each new
// skeleton by name; a name the skeleton lacks resolves to bone 0.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class c_resource_manager_deferred;

struct character_bone_reference
{
    std::string name;
    std::int32_t bone = 0;
};

class c_character_part_mesh
{
public:
    // The part gives back its GPU objects and counts as not loaded; bones and clips stay, so
    // references keep their bones until the next load.
    void release(c_resource_manager_deferred* resources);
    // A key already set takes the new colour; a key mapped to itself is removed.
    void set_colour_mapping(const vx_color& key, const vx_color& colour);
    // A reference to the bone of that name, resolved at once and again after every load.
    character_bone_reference* add_bone_reference(std::string_view name);
    // Called once the instance holds a new skeleton.
    void resolve_bone_references();
    // The instance took a mesh of this name.
    void mark_loaded(const vx_string& name);

    [[nodiscard]] bool is_loaded() const { return m_loaded; }
    [[nodiscard]] const vx_string& mesh_name() const { return m_name; }
    [[nodiscard]] const std::vector<std::pair<vx_color, vx_color>>& colour_keys() const
    {
        return m_colour_keys;
    }
    [[nodiscard]] std::size_t bone_reference_count() const { return m_bone_references.size(); }
    [[nodiscard]] std::uint32_t bone_count() const
    {
        return static_cast<std::uint32_t>(instance.bones().size());
    }
    [[nodiscard]] std::uint32_t release_count() const { return m_release_count; }

    c_skinned_mesh_instance instance;

private:
    bool m_loaded = false;
    vx_string m_name;
    std::vector<std::pair<vx_color, vx_color>> m_colour_keys;
    // A deque keeps the references where they are while more are added.
    std::deque<character_bone_reference> m_bone_references;
    std::uint32_t m_release_count = 0;
};
