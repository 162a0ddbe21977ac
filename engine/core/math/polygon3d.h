#pragma once
// Convex polygons in 3D as a fixed list of corners (no heap): clipping to a half space, areas,
// and a random point drawn from the calling thread's 15-bit generator.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

struct polygon3d
{
    // Clipping a convex polygon adds at most one corner per plane; corners past this are dropped.
    static constexpr std::uint32_t max_corners = 32;

    void clear() { count = 0; }
    void push(const vx_vec3d& p)
    {
        if (count < max_corners)
        {
            corners[count++] = p;
        }
    }
    [[nodiscard]] const vx_vec3d& operator[](std::uint32_t i) const { return corners[i]; }

    std::array<vx_vec3d, max_corners> corners{};
    std::uint32_t count = 0;
};

// ½ · |e1| · |e2| · sin(angle between them); 0 for a degenerate edge.
inline double triangle3d_area(const vx_vec3d& p0, const vx_vec3d& p1, const vx_vec3d& p2)
{
    const vx_vec3d e1 = p1 - p0;
    const vx_vec3d e2 = p2 - p0;
    const double l1 = e1.length();
    const double l2 = e2.length();
    if (!(l1 > 0.0) || !(l2 > 0.0))
    {
        return 0.0;
    }
    const double cosine = std::clamp(e1.dot(e2) / (l1 * l2), -1.0, 1.0);
    return 0.5 * l1 * l2 * std::sin(std::acos(cosine));
}

// The sum of the fan triangles from the first corner; 0 below three corners.
inline double polygon3d_area(const polygon3d& polygon)
{
    double area = 0.0;
    for (std::uint32_t i = 2; i < polygon.count; ++i)
    {
        area += triangle3d_area(polygon[0], polygon[i - 1], polygon[i]);
    }
    return area;
}

// The part of `in` where p · n ≤ d, walking the edges from the last corner; an edge's crossing
// point is added only when the edge is not parallel to the plane.
inline polygon3d polygon3d_clip_half_space(const polygon3d& in, const vx_vec3d& n, double d)
{
    polygon3d out;
    if (in.count == 0)
    {
        return out;
    }
    vx_vec3d previous = in[in.count - 1];
    double previous_side = previous.dot(n) - d;
    for (std::uint32_t i = 0; i < in.count; ++i)
    {
        const vx_vec3d& current = in[i];
        const double current_side = current.dot(n) - d;
        const bool previous_in = previous_side <= 0.0;
        const bool current_in = current_side <= 0.0;
        if (previous_in != current_in)
        {
            const vx_vec3d edge = current - previous;
            const double along = n.dot(edge);
            if (std::fabs(along) > 1.1920929e-7)
            {
                const double t = (d - previous.dot(n)) / along;
                out.push(previous + edge * t);
            }
        }
        if (current_in)
        {
            out.push(current);
        }
        previous = current;
        previous_side = current_side;
    }
    return out;
}

// A uniform value in 0..1 from the calling thread's 15-bit generator.
inline double polygon3d_uniform_draw()
{
    return static_cast<double>(random_next() & 0x7fff) / 32767.0;
}

// A random point of the polygon: none when empty, the corner itself for one, a point of the
// segment for two, else a point of a fan triangle picked by area.
inline std::optional<vx_vec3d> polygon3d_random_point(const polygon3d& polygon)
{
    if (polygon.count == 0)
    {
        return std::nullopt;
    }
    if (polygon.count == 1)
    {
        return polygon[0];
    }
    if (polygon.count == 2)
    {
        const double t = polygon3d_uniform_draw();
        return polygon[0] + (polygon[1] - polygon[0]) * t;
    }
    const double total = polygon3d_area(polygon);
    double pick = polygon3d_uniform_draw() * total;
    std::uint32_t triangle = polygon.count - 1;
    for (std::uint32_t i = 2; i < polygon.count; ++i)
    {
        const double area = triangle3d_area(polygon[0], polygon[i - 1], polygon[i]);
        if (pick < area)
        {
            triangle = i;
            break;
        }
        pick -= area;
    }
    const double u = polygon3d_uniform_draw();
    const double v = polygon3d_uniform_draw();
    double s = v;
    double t = u;
    if (u + v > 1.0)
    {
        s = 1.0 - u;
        t = 1.0 - v;
    }
    const vx_vec3d& p0 = polygon[0];
    const vx_vec3d& p1 = polygon[triangle - 1];
    const vx_vec3d& p2 = polygon[triangle];
    return p0 + (p1 - p0) * s + (p2 - p0) * t;
}
