/*
 * Computes sea floor heights from layered noise and island heights. A world position is resolved
 * to a 250 m lattice square, lattice values are taken at its four corners, and the blend
 * interpolates between them. The two offsets of 150 belong together: on an island's own point the
 * lattice value is h + 300 - 150, and the blend's -150 brings it back to h.
 */
#include "world/tiles/sea_floor_lattice.h"

#include "engine/core/math/noise.h"
#include "world/tiles/c_sea_floor_cell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

// The layered noise at a lattice point.
double floor_noise(double x, double z)
{
    const auto n = [&](std::uint32_t k)
    {
        return static_cast<double>(
            gradient_noise_2d_seed0({k, k}, static_cast<float>(x), static_cast<float>(z)));
    };
    return 0.8 * n(32) + 0.9 * n(16) + 1.2 * n(4);
}

// std::floor without the library call: exact for every finite value (the sign of a zero result
// aside, which no caller keeps).
double floor_of(double v)
{
    // The negated test also sends NaN to the library. Below 2^52 the integer cast cannot overflow;
    // from there on every double is already whole.
    if (!(std::abs(v) < 4503599627370496.0))
        return std::floor(v);
    const auto t = static_cast<double>(static_cast<std::int64_t>(v));
    // The cast truncates toward zero: -2.5 becomes -2, which is greater, so the result is -3.
    return t > v ? t - 1.0 : t;
}

} // namespace

double sea_floor_lattice_value(double x, double z, std::span<const sea_floor_island> islands)
{
    std::array<double, 16> local{};
    std::vector<double> many;
    double* influence = local.data();
    if (islands.size() > local.size())
    {
        many.resize(islands.size());
        influence = many.data();
    }
    double strongest = 0.0;
    for (std::size_t i = 0; i < islands.size(); ++i)
    {
        // (d / 16)^1.5
        const double dx = x - islands[i].x;
        const double dz = z - islands[i].z;
        const double t = std::sqrt(dx * dx + dz * dz) * (1.0 / sea_floor_island_radius);
        influence[i] = std::clamp(1.0 - t * std::sqrt(t), 0.0, 1.0);
        strongest = std::max(strongest, influence[i]);
    }
    double weight_sum = 0.0;
    double weighted = 0.0;
    for (std::size_t i = 0; i < islands.size(); ++i)
    {
        // Each island's influence is cut by the others': 0.5 and 0.25 give weights 0.375 and
        // 0.125, so the heights mix 3 to 1.
        double w = influence[i];
        for (std::size_t k = 0; k < islands.size() && w > 0.0; ++k)
        {
            if (k != i)
                w *= 1.0 - influence[k];
        }
        weight_sum += w;
        weighted += w * islands[i].height;
    }
    const double h = weight_sum > 0.0 ? weighted / weight_sum : 0.0;
    // Noise keeps its full strength until the strongest influence passes 0.9; at 0.95 half of it
    // is left.
    return (h + 300.0) * strongest + std::min(1.0, (1.0 - strongest) * 10.0) * floor_noise(x, z) - 150.0;
}

sea_floor_square locate_sea_floor_square(double x, double z)
{
    sea_floor_square square;
    const double tile_x = floor_of(x / 1000.0 + 0.5);
    const double tile_z = floor_of(z / 1000.0 + 0.5);
    // This must precede the integer casts below, which are undefined for NaN or values out of
    // range.
    if (!std::isfinite(tile_x) || !std::isfinite(tile_z) || std::abs(tile_x) > c_sea_floor_cell::tile_range ||
        std::abs(tile_z) > c_sea_floor_cell::tile_range)
    {
        square.far = true;
        return square;
    }
    const double fx = std::clamp((x - 1000.0 * tile_x + 500.0) / 1000.0, 0.0, 1.0) * 2.0;
    const double fz = std::clamp((z - 1000.0 * tile_z + 500.0) / 1000.0, 0.0, 1.0) * 2.0;
    // fx, fz, sx and sz lie in 0..2: truncation is their floor.
    const int cell_x = std::min(static_cast<int>(fx), 1);
    const int cell_z = std::min(static_cast<int>(fz), 1);
    // For x = 300: tile 0, fx 1.6, cell 1, a = 0, sx 1.2, so x0 = 1 and u = 0.2.
    square.a = 4 * static_cast<std::int32_t>(tile_x) - 2 + 2 * cell_x;
    square.b = 4 * static_cast<std::int32_t>(tile_z) - 2 + 2 * cell_z;
    const double sx = (fx - cell_x) * 2.0;
    const double sz = (fz - cell_z) * 2.0;
    const int i = std::min(static_cast<int>(sx), 1);
    const int j = std::min(static_cast<int>(sz), 1);
    square.x0 = square.a + i;
    square.z0 = square.b + j;
    square.u = std::clamp(sx - i, 0.0, 1.0);
    square.v = std::clamp(sz - j, 0.0, 1.0);
    return square;
}

float blend_sea_floor_square(const sea_floor_square& square, double v00, double v10, double v01, double v11)
{
    if (square.far)
        return c_sea_floor_cell::far_sea_height;
    const double near_row = v00 + (v10 - v00) * square.u;
    const double far_row = v01 + (v11 - v01) * square.u;
    return static_cast<float>(near_row + (far_row - near_row) * square.v - 150.0);
}
