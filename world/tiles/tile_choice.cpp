// Tile choice for add-on locations: the far-region names, random open-ocean cells in a ring and
// the record count.

#include "engine/core/random.h"
#include "world/tiles/c_world_tiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

// The map's cells run from -128 to 127 on both axes.
constexpr std::int32_t choice_cell_first = -128;
constexpr std::int32_t choice_cell_last = 127;
// One side of the square bitmap: 127 - (-128) + 1 = 256 cells.
constexpr std::size_t choice_cell_span = 256;

// Packs a cell into one index, x first and z within it: (-128, -128) gives 0, (0, 0) gives 128 *
// 256 + 128 = 32896 and (127, 127) gives 65535. The cell must lie on the map, as a negative
// difference would wrap to a huge index.
std::size_t cell_bit(std::int32_t x, std::int32_t z)
{
    return static_cast<std::size_t>(x - choice_cell_first) * choice_cell_span +
           static_cast<std::size_t>(z - choice_cell_first);
}

} // namespace

// The two files are compared as whole paths, while the three words match anywhere in the path.
// Both tests are case-sensitive, and an empty path gives false.
bool tile_file_in_far_region(std::string_view path)
{
    constexpr std::array<std::string_view, 2> far_files{"data/tiles/island_41_underwater_mining.xml",
                                                        "data/tiles/island_37_container_depot.xml"};
    if (std::find(far_files.begin(), far_files.end(), path) != far_files.end())
        return true;
    constexpr std::array<std::string_view, 3> far_words{"arctic", "ice_shelf", "volcano"};
    return std::any_of(far_words.begin(), far_words.end(),
                       [path](std::string_view word) { return path.find(word) != std::string_view::npos; });
}

std::uint32_t c_world_tiles::tile_record_count() const
{
    return static_cast<std::uint32_t>(tiles.size());
}

// Walks the candidates twice with the same visitor: once to count them, then up to the drawn
// index. Distances run from `centre` to the cell's centre in x and z; `centre.y` plays no part.
// When the result is false, both outputs keep their old values.
bool c_world_tiles::pick_random_ocean_tile(const vx_vec3d& centre, float min_radius, float max_radius,
                                           vx_vec2i& out_tile, float& out_distance_squared,
                                           const vx_ring_array<vx_vec2i>* excluded) const
{
    // The finite tests are needed beside the comparisons: a NaN compares false everywhere and
    // would pass them.
    if (!std::isfinite(min_radius) || !std::isfinite(max_radius) || min_radius < 0.0f || max_radius < 0.0f ||
        min_radius > max_radius || !std::isfinite(centre.x) || !std::isfinite(centre.z))
    {
        return false;
    }
    // The square around the centre, clipped to the map before any loop runs over it.
    const double reach = std::ceil(static_cast<double>(max_radius) / 1000.0) + 1.0;
    // Cell centres lie on multiples of 1000, so this rounds to the nearest one: 1400 gives cell 1,
    // 1600 gives cell 2.
    const double cx = std::floor(centre.x * 0.001 + 0.5);
    const double cz = std::floor(centre.z * 0.001 + 0.5);
    // Clamped while still a double, because a huge radius would not fit the integer cast.
    const auto clip = [](double v)
    {
        return static_cast<std::int32_t>(
            std::clamp(v, static_cast<double>(choice_cell_first), static_cast<double>(choice_cell_last)));
    };
    // A square wholly off the map is refused here; clipping would turn it into a strip of border
    // cells.
    if (cx - reach > choice_cell_last || cx + reach < choice_cell_first || cz - reach > choice_cell_last ||
        cz + reach < choice_cell_first)
    {
        return false;
    }
    const std::int32_t x_first = clip(cx - reach);
    const std::int32_t x_last = clip(cx + reach);
    const std::int32_t z_first = clip(cz - reach);
    const std::int32_t z_last = clip(cz + reach);
    const double min_squared = static_cast<double>(min_radius) * min_radius;
    const double max_squared = static_cast<double>(max_radius) * max_radius;

    // The excluded cells of the map as one bit each, so a long list costs one pass.
    std::vector<bool> blocked;
    if (excluded != nullptr && !excluded->empty())
    {
        blocked.assign(choice_cell_span * choice_cell_span, false);
        for (const vx_vec2i& cell : *excluded)
        {
            // Cells off the map can't be candidates, and they would index outside the bitmap.
            if (cell.x >= choice_cell_first && cell.x <= choice_cell_last && cell.y >= choice_cell_first &&
                cell.y <= choice_cell_last)
                blocked[cell_bit(cell.x, cell.y)] = true;
        }
    }

    // Visits each candidate cell in a fixed order; stops when the visitor says so.
    const auto visit = [&](auto&& visitor)
    {
        for (std::int32_t x = x_first; x <= x_last; ++x)
        {
            for (std::int32_t z = z_first; z <= z_last; ++z)
            {
                const double dx = 1000.0 * x - centre.x;
                const double dz = 1000.0 * z - centre.z;
                const double s = dx * dx + dz * dz;
                // Both radii are inclusive, compared as squares to save the root.
                if (s < min_squared || s > max_squared)
                    continue;
                // Open ocean means no record at all, or a record with an empty file name.
                const c_pseudo_data_tile* tile = tile_map.find(vx_vec2i{x, z});
                if (tile != nullptr && !tile->file_name.is_empty())
                    continue;
                if (!blocked.empty() && blocked[cell_bit(x, z)])
                    continue;
                if (!visitor(vx_vec2i{x, z}, s))
                    return;
            }
        }
    };

    std::uint64_t count = 0;
    visit(
        [&count](const vx_vec2i&, double)
        {
            ++count;
            return true;
        });
    // Leaves before the random draw and before the modulo below, which needs a count above zero.
    if (count == 0)
        return false;
    // One draw gives 0..32767; above that many candidates two draws make 30 bits.
    std::uint64_t draw = random_next();
    if (count > 32768)
        draw = (draw << 15) | random_next();
    // The index is below the count and nothing changes between the walks, so the second walk
    // reaches it.
    std::uint64_t index = draw % count;
    visit(
        [&](const vx_vec2i& cell, double s)
        {
            // The test sees the value before the decrement: index 2 passes over two cells and
            // takes the third.
            if (index-- != 0)
                return true;
            out_tile = cell;
            out_distance_squared = static_cast<float>(s);
            return false;
        });
    return true;
}
