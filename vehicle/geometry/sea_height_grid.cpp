// Optimised under the sanitizers: every hull sample asks the grid its water height every tick.
#include "vehicle/geometry/sea_height_grid.h"

#include "engine/core/rate_limited_log.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// Cells along one axis: the spaced count, at most max_cells (then wider cells keep the extent).
// The count is reckoned in floating point and limited before it becomes an integer.
void sea_grid_axis(float bound_min, float bound_max, float& origin, std::uint32_t& count, float& cell)
{
    constexpr float step = sea_height_grid::base_cell;
    origin = std::floor((bound_min - sea_height_grid::margin) / step) * step;
    const float end = std::ceil((bound_max + sea_height_grid::margin) / step);
    float spaced = std::floor((end * step - origin) / step + 0.5f);
    if (!(spaced >= 1.0f))
    {
        spaced = 1.0f;
    }
    cell = step;
    if (spaced > static_cast<float>(sea_height_grid::max_cells))
    {
        cell = spaced / static_cast<float>(sea_height_grid::max_cells) * step;
        spaced = static_cast<float>(sea_height_grid::max_cells);
    }
    count = static_cast<std::uint32_t>(spaced);
}

// Makes the array exactly n long, keeping its block where it can.
template <typename T>
void sea_grid_resize(vx_ring_array<T>& array, std::uint32_t n)
{
    while (array.size() > n)
    {
        array.pop_back();
    }
    while (array.size() < n)
    {
        array.emplace_back();
    }
}

// Finite, and within single precision with room for the grid arithmetic.
bool sea_grid_finite(const vx_aabbd& bounds)
{
    constexpr double limit = 1.0e30;
    for (const double value :
         {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z})
    {
        if (!(std::abs(value) < limit))
        {
            return false;
        }
    }
    return true;
}

} // namespace

void sea_grid_triangle::construct(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c, const vx_vec3& va,
                                  const vx_vec3& vb, const vx_vec3& vc)
{
    corners = {a, b, c};
    velocities = {va, vb, vc};
    mean_velocity = (va + vb + vc) / 3.0f;
    plane = vx_plane_from_points(a, b, c);
}

void sea_height_grid::build(const vehicle_ocean* ocean, const vx_aabbd& bounds, rate_limited_log* log)
{
    flat = false;
    min_height = 0.0f;
    max_height = 0.0f;
    if (!sea_grid_finite(bounds))
    {
        // A flat still sea at 0 over an empty grid: nothing is sampled at a point that is not one.
        flat = true;
        flat_velocity = {};
        origin_x = origin_z = 0.0f;
        count_x = count_z = 1;
        cell_x = cell_z = base_cell;
        sea_grid_resize(points, 0);
        sea_grid_resize(velocities, 0);
        if (!m_logged_not_finite && log != nullptr)
        {
            log->write("sea_height_grid",
                       "[WARNING] Body bounds are not finite: the sea under it is flat at 0");
        }
        m_logged_not_finite = true;
        return;
    }

    sea_grid_axis(static_cast<float>(bounds.min.x), static_cast<float>(bounds.max.x), origin_x, count_x,
                  cell_x);
    sea_grid_axis(static_cast<float>(bounds.min.z), static_cast<float>(bounds.max.z), origin_z, count_z,
                  cell_z);

    m_reciprocals = {cell_x, cell_z, 1.0 / static_cast<double>(cell_x), 1.0 / static_cast<double>(cell_z)};
    const std::uint32_t row = count_z + 1;
    sea_grid_resize(points, (count_x + 1) * row);
    sea_grid_resize(velocities, (count_x + 1) * row);
    for (std::uint32_t i = 0; i <= count_x; ++i)
    {
        for (std::uint32_t j = 0; j <= count_z; ++j)
        {
            const double x = static_cast<double>(i) * cell_x + origin_x;
            const double z = static_cast<double>(j) * cell_z + origin_z;
            const ocean_surface_sample sample = ocean_get_surface(ocean, {x, 0.0, z});
            // The sea's height there (waves scaled by the world's map, with the rogue wave or
            // whirlpool); one that is not a number reads as the still sea.
            const float height = std::isfinite(sample.wave_height) ? sample.wave_height : 0.0f;
            const std::uint32_t index = i * row + j;
            points.at(index) = {x, static_cast<double>(height), z};
            velocities.at(index) = sample.water_velocity;
            if (index == 0)
            {
                min_height = max_height = height;
            }
            else
            {
                min_height = std::min(min_height, height);
                max_height = std::max(max_height, height);
            }
        }
    }

    // The first build takes the largest block a grid can need, so a body's grid allocates once.
    triangles.reserve(max_triangles);
    triangles.resize(triangle_count());
    for (std::uint32_t i = 0; i < count_x; ++i)
    {
        for (std::uint32_t j = 0; j < count_z; ++j)
        {
            const std::uint32_t k = (i * count_z + j) * 2;
            const std::uint32_t p00 = i * row + j;
            const std::uint32_t p10 = (i + 1) * row + j;
            const std::uint32_t p01 = i * row + j + 1;
            const std::uint32_t p11 = (i + 1) * row + j + 1;
            triangles[k].construct(points.at(p10), points.at(p01), points.at(p11), velocities.at(p10),
                                   velocities.at(p01), velocities.at(p11));
            triangles[k + 1].construct(points.at(p01), points.at(p10), points.at(p00), velocities.at(p01),
                                       velocities.at(p10), velocities.at(p00));
        }
    }
}

std::int32_t sea_height_grid::divided_index(double dx, double dz) const
{
    // Rounding can put a point just below the far edge into the cell past it.
    const auto i = std::min(static_cast<std::uint32_t>(dx / cell_x), count_x - 1);
    const auto j = std::min(static_cast<std::uint32_t>(dz / cell_z), count_z - 1);
    const auto k = static_cast<std::int32_t>((i * count_z + j) * 2);
    const double fx = (dx - i * static_cast<double>(cell_x)) / cell_x;
    const double fz = (dz - j * static_cast<double>(cell_z)) / cell_z;
    return fx + fz >= 1.0 ? k : k + 1;
}

namespace
{

// Products by a reciprocal stay within a few units of the last place of the quotients (at most
// five cells a side); a product this far from a whole number or from 1 decides as they do.
constexpr double sea_grid_undecided = 1.0e-12;

// The whole cells of a product that decides, or nothing where it lies too near an edge.
std::optional<std::uint32_t> sea_grid_whole_cells(double product)
{
    const auto whole = static_cast<std::uint32_t>(product);
    const double rest = product - static_cast<double>(whole);
    if (rest < sea_grid_undecided || rest > 1.0 - sea_grid_undecided)
        return std::nullopt;
    return whole;
}

} // namespace

std::int32_t sea_height_grid::triangle_index_at(const vx_vec3d& point) const
{
    if (count_x == 0 || count_z == 0 || points.empty())
    {
        return -1;
    }
    const double dx = point.x - static_cast<double>(origin_x);
    const double dz = point.z - static_cast<double>(origin_z);
    const double width = static_cast<double>(count_x) * cell_x;
    const double depth = static_cast<double>(count_z) * cell_z;
    // Written so that not-a-number falls outside.
    if (!(dx > 0.0 && dx < width && dz > 0.0 && dz < depth))
    {
        return -1;
    }
    if (m_reciprocals.cell_x != cell_x || m_reciprocals.cell_z != cell_z)
        return divided_index(dx, dz);
    const std::optional<std::uint32_t> whole_x = sea_grid_whole_cells(dx * m_reciprocals.x);
    const std::optional<std::uint32_t> whole_z = sea_grid_whole_cells(dz * m_reciprocals.z);
    if (!whole_x || !whole_z)
        return divided_index(dx, dz);
    const auto i = std::min(*whole_x, count_x - 1);
    const auto j = std::min(*whole_z, count_z - 1);
    const double fx = (dx - i * static_cast<double>(cell_x)) * m_reciprocals.x;
    const double fz = (dz - j * static_cast<double>(cell_z)) * m_reciprocals.z;
    const double side = fx + fz;
    if (std::abs(side - 1.0) < sea_grid_undecided)
        return divided_index(dx, dz);
    const auto k = static_cast<std::int32_t>((i * count_z + j) * 2);
    return side >= 1.0 ? k : k + 1;
}

namespace
{

float sea_grid_plane_height(const vx_plane& plane, const vx_vec3d& point)
{
    const vx_vec3& n = plane.normal;
    return static_cast<float>((plane.distance - n.x * point.x - n.z * point.z) / n.y);
}

} // namespace

bool sea_height_grid::height_at(const vx_vec3d& point, float& height) const
{
    if (flat)
    {
        height = max_height;
        return true;
    }
    const std::int32_t index = triangle_index_at(point);
    if (index < 0)
    {
        height = 0.0f;
        return false;
    }
    height = sea_grid_plane_height(triangles[static_cast<std::size_t>(index)].plane, point);
    return true;
}

bool height_grid_query(const sea_height_grid& grid, const vx_vec3d& point, float& height, vx_vec3& normal,
                       vx_vec3& velocity)
{
    if (grid.flat)
    {
        normal = {0.0f, 1.0f, 0.0f};
        velocity = grid.flat_velocity;
        height = grid.max_height;
        return true;
    }
    const std::int32_t index = grid.triangle_index_at(point);
    if (index < 0)
    {
        height = 0.0f;
        return false;
    }
    const sea_grid_triangle& triangle = grid.triangles[static_cast<std::size_t>(index)];
    normal = triangle.plane.normal;
    velocity = triangle.mean_velocity;
    height = sea_grid_plane_height(triangle.plane, point);
    return true;
}
