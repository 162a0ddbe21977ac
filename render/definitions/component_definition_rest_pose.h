#pragma once
// The rest pose of a component's part meshes by kind: which of mesh_0, mesh_1 and mesh_2 are
// drawn, at which local transform (inside the part matrix), and the few that take colours of
// their own. component_definition_render draws what it lists.

#include "engine/core/math/vx_mat_types.h"
#include "render/queue/render_queue_entries.h"

#include <array>
#include <cstdint>
#include <optional>

class c_component_definition;
class c_component_mesh;

struct component_rest_pose
{
    struct part
    {
        const c_component_mesh* mesh = nullptr;
        vx_mat4d local;
        // All three slots in this colour instead of the caller's.
        std::optional<render_rgba8> color;
    };

    static constexpr std::uint32_t part_limit = 8;

    std::array<part, part_limit> parts;
    std::uint32_t count = 0;

    void add(const c_component_mesh& mesh, const vx_mat4d& local, std::optional<render_rgba8> color = {});
};

// The parts of `variant` at rest; the meshes are variant 0's (`first`).
[[nodiscard]] component_rest_pose component_rest_pose_of(const c_component_definition& variant,
                                                         const c_component_definition& first);
