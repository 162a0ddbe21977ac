/*
 * Each load is logged first, then the part is marked as loaded and success is returned, whatever
 * the name. Set the character beforehand if the part number matters, because it is found by
 * comparing addresses with that character's parts. Tests then read the log directly or ask for a
 * part's latest entry.
 */
#pragma once
// A mesh library that records every load: which part, the name and the colour keys the part held.
// Bodies get a small skeleton of named bones.

#include "world/characters/object/c_character_part_mesh.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_mesh_library.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <string>
#include <utility>
#include <vector>

struct recorded_load
{
    // Stays -1 when no character is set or the part is not among its part meshes.
    std::int32_t part = -1;
    std::string name;
    std::vector<std::pair<vx_color, vx_color>> colour_keys;
};

class recording_mesh_library final : public character_mesh_library
{
public:
    // Bone names of loaded bodies; each bone's parent is the one before it (a chain).
    std::vector<std::string> body_bones{"root", "chest", "head", "right_hand"};
    std::vector<recorded_load> loads;
    const c_scene_object_character* character = nullptr;

    bool load(c_character_part_mesh& part, c_resource_manager_deferred*, const vx_string& name) override
    {
        recorded_load entry;
        if (character != nullptr)
        {
            for (std::uint32_t i = 0; i < c_scene_object_character::part_count; ++i)
            {
                if (&character->part_meshes[i] == &part)
                    entry.part = static_cast<std::int32_t>(i);
            }
        }
        entry.name = std::string(name.view());
        // Copied at this moment, so the record keeps the keys as they stood at the load even if
        // the part's keys change later.
        for (const c_skinned_mesh_instance::colour_mapping& mapping : part.colour_keys())
            entry.colour_keys.emplace_back(mapping.key, mapping.value);
        loads.push_back(entry);
        if (entry.name.find("survivor_male.anim") != std::string::npos ||
            entry.name.find("survivor_female.anim") != std::string::npos)
        {
            c_skinned_mesh_data data;
            const auto count = static_cast<std::uint32_t>(body_bones.size());
            data.bones.set_count(count);
            for (std::uint32_t i = 0; i < count; ++i)
            {
                data.bones.at(i).name = vx_string(std::string_view(body_bones[i]));
                if (i + 1 < count)
                {
                    data.bones.at(i).values.set_count(1);
                    // Links run from parent to child by index: with the four default bones 0 lists
                    // 1, 1 lists 2, 2 lists 3, and the last lists nothing.
                    data.bones.at(i).values.at(0) = i + 1;
                }
            }
            part.instance.build(nullptr, data);
        }
        part.mark_loaded(name);
        return true;
    }

    // Searches from the newest entry back, so a part loaded twice yields its second load; null if
    // it was never loaded. The pointer leads into the log, so a further load may invalidate it.
    [[nodiscard]] const recorded_load* last_of(std::int32_t part) const
    {
        for (auto it = loads.rbegin(); it != loads.rend(); ++it)
        {
            if (it->part == part)
                return &*it;
        }
        return nullptr;
    }
};
