#pragma once
// shadow_caster_grid: one frame's shadow casters of one queue list sorted into cells of the ground
// plane (x and z of their boxes' centres), each cell with the box around all of its casters, so that
// a shadow view passes over whole cells instead of testing every caster.
//
// A cell whose box lies wholly behind one of the view's planes holds only casters that lie wholly
// behind that plane too (the box test's sums only grow with the box), so the casters the grid marks
// are exactly those `frustum_box_outside` keeps. Boxes that are not finite are tested one by one.
//
// Built per frame by the frame's entry and cleared at its end (storage kept): outside a frame a
// caller finds it not ready and tests every caster.

#include "render/pipeline/view_culling.h"

#include <cstdint>
#include <vector>

// Whether the box lies wholly behind one of the planes (vx_aabbd_outside_plane's sums, inlined).
[[nodiscard]] inline bool frustum_box_outside(const frustum_planes& planes, const vx_aabbd& box)
{
    for (const vx_plane& plane : planes)
    {
        const double nx = plane.normal.x;
        const double ny = plane.normal.y;
        const double nz = plane.normal.z;
        const double cx = plane.normal.x > 0.0f ? box.max.x : box.min.x;
        const double cy = plane.normal.y > 0.0f ? box.max.y : box.min.y;
        const double cz = plane.normal.z > 0.0f ? box.max.z : box.min.z;
        if (plane.distance > nx * cx + ny * cy + nz * cz)
            return true;
    }
    return false;
}

class shadow_caster_grid
{
public:
    static constexpr std::uint32_t most_cells_a_side = 16;

    // Empties the grid: not ready until the next `finish`.
    void clear();
    // The casters' boxes, in list order.
    void add(const vx_aabbd& box);
    void finish();
    [[nodiscard]] bool ready_for(std::uint32_t count) const { return m_ready && m_boxes.size() == count; }

    // One bit per caster (bit i of word i / 64), set for each caster not wholly behind a plane.
    void mark_visible(const frustum_planes& planes, std::vector<std::uint64_t>& visible) const;

private:
    [[nodiscard]] std::uint32_t cell_axis(double v, double low) const;

    std::vector<vx_aabbd> m_boxes;
    bool m_ready = false;
    std::uint32_t m_side = 1;
    double m_low_x = 0.0;
    double m_low_z = 0.0;
    double m_width = 1.0;
    // Per cell: where its casters start in `m_members` (one more at the end) and the box around them.
    std::vector<std::uint32_t> m_offsets;
    std::vector<std::uint32_t> m_members;
    std::vector<vx_aabbd> m_cell_boxes;
    std::vector<std::uint32_t> m_cell_of;
    // Casters whose boxes are not finite.
    std::vector<std::uint32_t> m_loose;
};
