#pragma once
// A flat sea for the surface queries' tests: every cell of the grid holds the two triangles of
// its square at one height and water velocity, wound as the field's.

#include "world/environment/ocean_wave_field.h"

inline void fill_flat_ocean_grid(ocean_lookup_grid& grid, double height, const vx_vec3& velocity)
{
    grid.clear();
    for (std::uint32_t column = 0; column < ocean_grid_side; ++column)
    {
        for (std::uint32_t row = 0; row < ocean_grid_side; ++row)
        {
            const double x0 = -ocean_half_patch + column * ocean_grid_cell_size;
            const double z0 = -ocean_half_patch + row * ocean_grid_cell_size;
            const double x1 = x0 + ocean_grid_cell_size;
            const double z1 = z0 + ocean_grid_cell_size;
            const auto corner = [&](double x, double z) {
                return ocean_triangle_vertex{{x, height, z}, {0.0f, 1.0f, 0.0f}, velocity};
            };
            // a = (x0, z0), b = (x1, z0), c = (x0, z1), d = (x1, z1): (a, d, c) and (a, b, d).
            ocean_grid_cell& cell = grid.cell(column, row);
            (void)cell.append({{corner(x0, z0), corner(x1, z1), corner(x0, z1)}});
            (void)cell.append({{corner(x0, z0), corner(x1, z0), corner(x1, z1)}});
        }
    }
}
