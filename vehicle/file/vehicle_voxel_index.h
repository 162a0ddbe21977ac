#pragma once
// vehicle_voxel_index: which body of a vehicle holds a component voxel at a cell, for the whole
// vehicle at once. Built in one pass over the bodies' grids (a sorted list of cell and body), it
// answers in logarithmic time what a walk over every body answered before. The bodies' grids stay
// the authority: each hit is checked against its body, so a component removed after the build is
// not found. A component or body added after the build is not seen: build again then.
//
// Bodies are also grouped by their local translation, for the overlap check that places a cell of
// one body into the grid of each other body.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
struct c_vehicle_voxel;

class vehicle_voxel_index
{
public:
    explicit vehicle_voxel_index(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& bodies);

    // The index of the first body (in order) holding a component voxel at the cell (with
    // `with_component`, one whose voxel names its component), or `none`.
    [[nodiscard]] std::uint32_t body_at(const vx_vec3i& cell, bool with_component = false) const;
    // The component of the first body whose voxel at the cell names one, or null.
    [[nodiscard]] c_scene_vehicle_component_base* component_at(const vx_vec3i& cell) const;
    // Whether a body of the translation group other than `own` holds a voxel at the cell.
    [[nodiscard]] bool other_in_group_at(const vx_vec3i& cell, std::uint32_t group,
                                         const c_scene_vehicle_body* own) const;

    // The distinct local translations of the bodies, in order of first use.
    [[nodiscard]] const std::vector<vx_vec3>& group_translations() const { return m_groups; }

    static constexpr std::uint32_t none = 0xFFFFFFFFu;

private:
    struct entry
    {
        std::uint32_t key = 0;
        std::uint32_t body = 0;
        friend bool operator<(const entry& a, const entry& b)
        {
            return a.key != b.key ? a.key < b.key : a.body < b.body;
        }
    };

    // The first voxel at the cell of a body passing `accept`, with its body; null when none.
    template <typename Accept>
    c_vehicle_voxel* first_at(const vx_vec3i& cell, Accept&& accept, bool with_component,
                              std::uint32_t* body) const;

    const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& m_bodies;
    std::vector<entry> m_entries;
    std::vector<vx_vec3> m_groups;
    std::vector<std::uint32_t> m_group_of_body;
};
