#pragma once
// Hulls of our own for the water tests, filled by hand: a box of cells as the two sample trees,
// box compartments with their cells in the index map, and openings between them or to the sea.

#include "engine/core/math/vx_mat_types.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The full-side entry (0-5) whose normal is the unit axis.
inline std::int32_t hull_side_entry(const vx_vec3i& normal)
{
    for (std::int32_t j = 0; j < 6; ++j)
    {
        const vx_vec3 n = voxel_entry_unit_normal(j);
        if (std::lround(n.x) == normal.x && std::lround(n.y) == normal.y && std::lround(n.z) == normal.z)
        {
            return j;
        }
    }
    return 0;
}

// Every cell of the box (inclusive) is a volume sample of 0.015625 m^3, every outward face of the
// box a surface sample of 0.0625 m^2. Sets the first downward piece, outer_area and the reference
// area of a body of `voxel_count` voxels.
inline void fill_box_hull(c_vehicle_compartment_set& set, const vx_vec3i& lo, const vx_vec3i& hi,
                          std::uint32_t voxel_count)
{
    const vx_vec3i axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    float outer = 0.0f;
    for (std::int32_t x = lo.x; x <= hi.x; ++x)
        for (std::int32_t y = lo.y; y <= hi.y; ++y)
            for (std::int32_t z = lo.z; z <= hi.z; ++z)
            {
                const vx_vec3i cell(x, y, z);
                set.volume_tree.insert(cell, 0.015625f);
                for (const vx_vec3i& axis : axes)
                {
                    const vx_vec3i next = cell + axis;
                    const bool outside = next.x < lo.x || next.x > hi.x || next.y < lo.y || next.y > hi.y ||
                                         next.z < lo.z || next.z > hi.z;
                    if (!outside)
                        continue;
                    set.surface_tree.insert(cell);
                    hull_surface_node* leaf = set.surface_tree.find(cell);
                    const std::int32_t entry = hull_side_entry(axis);
                    leaf->area.at(static_cast<std::size_t>(entry)) = 0.0625f;
                    leaf->centroid.at(static_cast<std::size_t>(entry)) =
                        vx_vec3(static_cast<float>(x) * 0.25f + static_cast<float>(axis.x) * 0.125f,
                                static_cast<float>(y) * 0.25f + static_cast<float>(axis.y) * 0.125f,
                                static_cast<float>(z) * 0.25f + static_cast<float>(axis.z) * 0.125f);
                    outer += 0.0625f;
                }
            }
    set.volume_tree.finalise();
    set.surface_tree.finalise();
    set.has_first_down = true;
    set.first_down_cell = lo;
    set.bounds_min = lo;
    set.bounds_max = hi;
    set.outer_area = outer;
    const double m = voxel_count >= 3 ? voxel_count - 2.0 : 1.0;
    const auto side = static_cast<float>(std::cbrt(m)) * 0.25f;
    set.reference_area = 0.9f * 6.0f * side * side;
}

// A compartment holding the cells of the box, entered in the index map under its index.
inline c_vehicle_compartment& add_box_compartment(c_vehicle_compartment_set& set, const vx_vec3i& lo,
                                                  const vx_vec3i& hi)
{
    const auto index = static_cast<std::int32_t>(set.compartments.size());
    c_vehicle_compartment& compartment = set.add_compartment();
    compartment.bounds_min = lo;
    compartment.bounds_max = hi;
    const vx_vec3i span = hi - lo + vx_vec3i(1, 1, 1);
    compartment.volume = static_cast<float>(span.x * span.y * span.z) * 0.015625f * 100.0f;
    compartment.centroid =
        vx_vec3(static_cast<float>(lo.x + hi.x) * 0.125f, static_cast<float>(lo.y + hi.y) * 0.125f,
                static_cast<float>(lo.z + hi.z) * 0.125f);
    for (std::int32_t x = lo.x; x <= hi.x; ++x)
        for (std::int32_t y = lo.y; y <= hi.y; ++y)
            for (std::int32_t z = lo.z; z <= hi.z; ++z)
                set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(index), vx_vec3i(x, y, z));
    return compartment;
}

// An opening with its own rectangle (kept in `rects`) of the given stored extents, whose corners
// are the body-metre points given.
inline c_vehicle_compartment_opening& add_opening(c_vehicle_compartment_set& set,
                                                  std::vector<std::unique_ptr<c_vehicle_opening_rect>>& rects,
                                                  c_vehicle_compartment* near, c_vehicle_compartment* far,
                                                  std::int32_t side_extent, std::int32_t up_extent,
                                                  const std::array<vx_vec3, 4>& corners, bool open = true)
{
    rects.push_back(std::make_unique<c_vehicle_opening_rect>());
    c_vehicle_opening_rect& rect = *rects.back();
    rect.side_extent = side_extent;
    rect.up_extent = up_extent;
    rect.open = open;
    set.openings.push_back(vx_make_owned<c_vehicle_compartment_opening>());
    c_vehicle_compartment_opening& opening = *set.openings.back();
    opening.near_compartment = near;
    opening.far_compartment = far;
    opening.rect = &rect;
    opening.corners = corners;
    rect.group = &opening;
    return opening;
}

// A body transform placing the voxel origin so that the centre of mass (body metres `centre`)
// sits at `position`, unturned.
inline vx_mat4d hull_world_transform(const vx_vec3d& position, const vx_vec3& centre)
{
    vx_mat4d m;
    m.set_translation(position - vx_vec3d(centre.x, centre.y, centre.z));
    return m;
}
