/*
 * Builds a circle out of draw_line calls, so a drawer that overrides only draw_line gets circles
 * too, and one that leaves draw_line empty draws nothing here.
 */
#include "engine/core/vx_debug_drawer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// The circle's points in the plane of the two unit axes, joined by lines.
void draw_ring(vx_debug_drawer& drawer, const vx_mat4d& transform, const vx_vec3d& centre, double radius,
               std::int32_t segments, const vx_vec3d& u, const vx_vec3d& v, const vx_color& colour)
{
    // A NaN or infinite value would spread into the points, so nothing is drawn.
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
        !std::isfinite(centre.z))
        return;
    // Also keeps the division by count away from zero: 0 segments become 3, 1000 become 64.
    const std::int32_t count =
        std::clamp(segments, vx_debug_drawer::circle_segments_min, vx_debug_drawer::circle_segments_max);
    const auto point = [&](std::int32_t i)
    {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        const double c = std::cos(angle) * radius;
        const double s = std::sin(angle) * radius;
        return vx_vec3d{centre.x + u.x * c + v.x * s, centre.y + u.y * c + v.y * s,
                        centre.z + u.z * c + v.z * s};
    };
    vx_vec3d previous = point(0);
    // Runs to count inclusive, so the last line closes the ring at angle 2 pi; 4 segments give 4
    // lines.
    for (std::int32_t i = 1; i <= count; ++i)
    {
        const vx_vec3d next = point(i);
        drawer.draw_line(transform, previous, next, colour);
        previous = next;
    }
}

} // namespace

void vx_debug_drawer::draw_circle(const vx_mat4d& transform, const vx_vec3d& centre, double radius,
                                  std::int32_t segments, const vx_color& colour)
{
    draw_ring(*this, transform, centre, radius, segments, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, colour);
}
