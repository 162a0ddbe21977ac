/*
 * Turns a body's tracked wheels into closed tread loops. Wheels that agree in type, axes and plane
 * are gathered into a row, projected to integer coordinates relative to the row's first wheel, and
 * wrapped in a convex outline that runs clockwise when x points right and y up. The outline order
 * fixes the rest: index k means the same vertex, and the edge leaving it, in the loop's parallel
 * lists. Edge lengths come first, the link count and scale are derived from their sum, and vertex
 * frames come last because they need both neighbours.
 */
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

using tread_point = std::array<std::int32_t, 2>;

// The wheel member is an index into the caller's wheel list; it travels through the sort so that
// an outline point can be traced back to its wheel.
struct tread_row_point
{
    tread_point point{};
    std::uint32_t wheel = 0;
};

std::int64_t tread_dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return static_cast<std::int64_t>(a.x) * b.x + static_cast<std::int64_t>(a.y) * b.y +
           static_cast<std::int64_t>(a.z) * b.z;
}

// Cosine of the direction from the pivot; a point on the pivot gives 1.
double tread_pivot_cosine(const tread_point& point, const tread_point& pivot)
{
    const double x = point[0] - pivot[0];
    const double y = point[1] - pivot[1];
    const double length = std::sqrt(x * x + y * y);
    return length == 0.0 ? 1.0 : x / length;
}

// The convex outline of the row's points, starting at the lowest (then leftmost, then first)
// point; collinear points stay on it.
vx_ring_array<tread_row_point> tread_outline(vx_ring_array<tread_row_point>& points)
{
    std::uint32_t pivot_index = 0;
    for (std::uint32_t i = 1; i < points.size(); ++i)
    {
        const tread_point& p = points.at(i).point;
        const tread_point& best = points.at(pivot_index).point;
        if (p[1] < best[1] || (p[1] == best[1] && p[0] < best[0]))
        {
            pivot_index = i;
        }
    }
    const tread_row_point pivot = points.at(pivot_index);
    vx_ring_array<tread_row_point> rest;
    for (std::uint32_t i = 0; i < points.size(); ++i)
    {
        if (i != pivot_index)
        {
            rest.push_back(points.at(i));
        }
    }
    // Ascending cosine; a stable sort keeps equal keys in row order, as the neighbour swaps do.
    std::vector<std::pair<double, tread_row_point>> sorted;
    sorted.reserve(rest.size());
    for (const tread_row_point& p : rest)
    {
        // The pivot is the lowest point, so the directions to the others span only 0 to 180
        // degrees and the cosine alone orders them, from left (-1) to right (1).
        sorted.emplace_back(tread_pivot_cosine(p.point, pivot.point), p);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    vx_ring_array<tread_row_point> outline;
    outline.push_back(pivot);
    for (const auto& [key, q] : sorted)
    {
        while (outline.size() >= 2)
        {
            const tread_point& a = outline.at(outline.size() - 2).point;
            const tread_point& b = outline.back().point;
            // Twice the signed area of a, b, q. Above 0 the path bends left at b, which means b
            // lies inside the outline: a (0,4), b (1,2), q (4,4) gives 1*0 - 4*(-2) = 8, so b is
            // dropped. Zero keeps wheels on a straight run.
            const std::int64_t turn = static_cast<std::int64_t>(b[0] - a[0]) * (q.point[1] - a[1]) -
                                      static_cast<std::int64_t>(q.point[0] - a[0]) * (b[1] - a[1]);
            if (turn <= 0)
            {
                break;
            }
            outline.pop_back();
        }
        outline.push_back(q);
    }
    return outline;
}

vx_vec3d tread_unit_or_x(const vx_vec3d& v)
{
    const double length = v.length();
    if (!(length > 0.0) || !std::isfinite(length))
    {
        return {1.0, 0.0, 0.0};
    }
    return v / length;
}

void tread_fill_loop(c_vehicle_tread_loop& loop, const vx_ring_array<vehicle_tread_wheel>& wheels,
                     const vx_ring_array<tread_row_point>& outline, const vehicle_tread_wheel& first,
                     const vx_vec3& centre_of_mass)
{
    loop.frame = first.orientation;
    loop.origin = first.position;
    loop.y_axis = first.y_axis;
    loop.x_axis = first.x_axis;
    loop.axle = first.axle;
    const std::uint32_t n = outline.size();
    vx_ring_array<double> edge_lengths;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const tread_point& p = outline.at(k).point;
        // The index wraps, so the last edge leads back to point 0; with two points the tread runs
        // there and back.
        const tread_point& q = outline.at((k + 1) % n).point;
        loop.wheels.push_back(wheels.at(outline.at(k).wheel).wheel);
        loop.hull_points.push_back(p);
        const double dx = static_cast<double>(q[0]) - p[0];
        const double dy = static_cast<double>(q[1]) - p[1];
        const double length = std::sqrt(dx * dx + dy * dy);
        edge_lengths.push_back(length);
        // Two wheels can project to the same point; a fixed normal avoids dividing by zero.
        if (length == 0.0)
        {
            loop.edge_normals_2d.push_back({0.0f, 1.0f});
        }
        else
        {
            // With the outline clockwise, turning the edge a quarter turn left points outwards:
            // edge (0,4) on the left side gives (-1,0).
            loop.edge_normals_2d.push_back(
                {static_cast<float>(-dy / length), static_cast<float>(dx / length)});
        }
    }

    double perimeter = 0.0;
    for (const double length : edge_lengths)
    {
        // Voxels are 0.25 m, so the sum is in metres.
        perimeter += length * 0.25;
    }
    loop.perimeter = static_cast<float>(perimeter);
    const float link_length = wheels.at(outline.at(0).wheel).link_length;
    // No links for a length that is not above 0 (or not a number), and none for a zero perimeter.
    std::int32_t links = 0;
    if (link_length > 0.0f && std::isfinite(link_length) && loop.perimeter > 0.0f)
    {
        // Rounds to the nearest whole link; the cap keeps the cast within 32 bits. Two wheels 8
        // voxels apart give a perimeter of 4 m, and with 1.25 m links 3.2 becomes 3.
        const double count = std::floor(loop.perimeter / link_length + 0.5);
        links = static_cast<std::int32_t>(std::min(count, 1.0e6));
    }
    // The scale makes a whole number of links fit exactly: 3 * 1.25 / 4 = 0.9375 in that example.
    loop.link_scale = links > 0 ? static_cast<float>(links) * link_length / loop.perimeter : 1.0f;
    loop.link_count_plus_8 = links + 8;

    const vx_vec3 u = first.x_axis.to_vec3();
    const vx_vec3 v = first.y_axis.to_vec3();
    const vx_vec3 origin = first.position.to_vec3();
    for (std::uint32_t k = 0; k < n; ++k)
    {
        // When there are links, the edge counts add up to their number, apart from rounding: two
        // edges of 2 m give 2 * 0.9375 / 1.25 = 1.5 each.
        const float along =
            link_length > 0.0f && std::isfinite(link_length)
                ? static_cast<float>(edge_lengths.at(k) * 0.25) * loop.link_scale / link_length
                : 0.0f;
        loop.edge_link_counts.push_back(along);
        const tread_point& p = loop.hull_points.at(k);
        const vx_vec3 position =
            (origin + u * static_cast<float>(p[0]) + v * static_cast<float>(p[1])) * 0.25f - centre_of_mass;
        loop.vertex_positions.push_back(vx_vec3d_from_vec3(position));
        const std::array<float, 2>& normal = loop.edge_normals_2d.at(k);
        loop.vertex_normals.push_back(vx_vec3d_from_vec3(u * normal[0] + v * normal[1]));
    }
    // A second pass, since a vertex reads the normal before it and the position after it.
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const vx_vec3d& normal = loop.vertex_normals.at(k);
        const vx_vec3d& previous = loop.vertex_normals.at((k + n - 1) % n);
        // Rounding can push the dot product of unit normals just past 1, where acos gives NaN,
        // hence the clamp.
        loop.vertex_angles.push_back(
            static_cast<float>(std::acos(std::clamp(normal.dot(previous), -1.0, 1.0))));
        const vx_vec3d edge =
            tread_unit_or_x(loop.vertex_positions.at((k + 1) % n) - loop.vertex_positions.at(k));
        const vx_vec3d binormal = tread_unit_or_x(vx_vec3d_cross(normal, edge));
        loop.vertex_binormals.push_back(binormal);
        vx_mat3 frame;
        frame.set_column(0, vx_vec3_from_vec3d(edge));
        frame.set_column(1, vx_vec3_from_vec3d(binormal));
        frame.set_column(2, vx_vec3_from_vec3d(-normal));
        loop.vertex_frames.push_back(frame);
    }
}

} // namespace

void build_tread_loops(const vx_ring_array<vehicle_tread_wheel>& wheels, const vx_vec3& centre_of_mass,
                       vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>>& loops)
{
    loops.delete_all();
    vx_ring_array<bool> taken;
    for (std::uint32_t i = 0; i < wheels.size(); ++i)
    {
        taken.push_back(false);
    }
    for (std::uint32_t f = 0; f < wheels.size(); ++f)
    {
        if (taken.at(f))
        {
            continue;
        }
        taken.at(f) = true;
        const vehicle_tread_wheel& first = wheels.at(f);
        // Equal projections on the axle mean the same plane; the integer test is exact.
        const std::int64_t plane = tread_dot(first.axle, first.position);
        vx_ring_array<tread_row_point> row;
        row.push_back({{0, 0}, f});
        for (std::uint32_t g = f + 1; g < wheels.size(); ++g)
        {
            const vehicle_tread_wheel& other = wheels.at(g);
            if (taken.at(g) || other.wheel_type != first.wheel_type || other.axle != first.axle ||
                other.x_axis != first.x_axis || other.y_axis != first.y_axis ||
                tread_dot(first.axle, other.position) != plane)
            {
                continue;
            }
            taken.at(g) = true;
            const vx_vec3i d = other.position - first.position;
            row.push_back({{static_cast<std::int32_t>(tread_dot(first.x_axis, d)),
                            static_cast<std::int32_t>(tread_dot(first.y_axis, d))},
                           g});
        }
        const vx_ring_array<tread_row_point> outline = tread_outline(row);
        // A lone wheel has nothing to wrap and gets no loop.
        if (outline.size() < 2)
        {
            continue;
        }
        auto loop = vx_make_owned<c_vehicle_tread_loop>();
        tread_fill_loop(*loop, wheels, outline, first, centre_of_mass);
        loops.push_back(std::move(loop));
    }
}
