#pragma once
// c_skinned_mesh_instance: one loaded animated model. This first form keeps what the server uses
// of a ".anim" file (skeleton, named clips, bone shapes, the parts' render kinds and counts) and
// makes no GPU geometry; posing, blending and the renderer's geometry build on it.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_string.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <cstdint>
#include <string>
#include <vector>

class c_resource_manager_deferred;

class c_skinned_mesh_instance
{
public:
    struct bone
    {
        std::string name;
        // -1 for bone 0 and for bones no child list reaches.
        std::int32_t parent = -1;
        // Rotation columns 0, 1, 2, then translation, relative to the parent.
        std::array<float, 12> bind{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        // The bone's capsule, when a shape names it (the last such shape wins).
        bool has_shape = false;
        c_skinned_mesh_data::bone_shape_record shape;
    };

    struct clip
    {
        std::string name;
        // The track of bone b at position b.
        std::vector<c_skinned_mesh_data::track_record> tracks;
    };

    struct part
    {
        std::uint32_t render_kind = 0;
        std::uint32_t vertex_count = 0;
        std::uint32_t triangle_count = 0;
    };

    // Reads "data/" + path below "rom/" under the file lock. A file that cannot be read or is
    // refused leaves the instance as it was and gives false, with the reason in `reason`. No
    // geometry is made when `resources` is null (the server).
    bool load(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, const vx_string& path,
              std::string& reason);
    // Empties the instance.
    void release();

    [[nodiscard]] bool is_loaded() const { return m_loaded; }
    [[nodiscard]] const vx_string& path() const { return m_path; }
    [[nodiscard]] const std::vector<bone>& bones() const { return m_bones; }
    [[nodiscard]] const std::vector<clip>& clips() const { return m_clips; }
    [[nodiscard]] const std::vector<part>& parts() const { return m_parts; }
    // The clip's index by its name, A to Z folded; -1 when none matches.
    [[nodiscard]] std::int32_t find_clip(std::string_view name) const;

    // Takes a parsed record over (the load's second half, also for meshes built in memory).
    void build(c_skinned_mesh_data& data);

private:
    bool m_loaded = false;
    vx_string m_path;
    std::vector<bone> m_bones;
    std::vector<clip> m_clips;
    std::vector<part> m_parts;
};
