#pragma once
// sea_floor_lattice: the sea floor's value at a point of the 250 m lattice (layered noise blended
// with the heights of the islands around) and the lattice square under a world position, shared
// by the cell build, the plain height query and the cached one.

#include "world/tiles/island_floor_entry.h"

#include <cstdint>
#include <span>

// An island as a lattice value sees it: lattice position and "sea_floor_height".
struct sea_floor_island
{
    double x = 0.0;
    double z = 0.0;
    double height = 0.0;
};

// Islands further than this many lattice units from a point leave its value alone.
inline constexpr double sea_floor_island_radius = 16.0;

// The floor value at lattice point (x, z) before a cell's centring: noise far out, each island's
// own height on its footprint, blended between by the islands' weights. Islands beyond the
// radius may be listed or not: the value is the same either way, given the same order of the rest.
[[nodiscard]] double sea_floor_lattice_value(double x, double z, std::span<const sea_floor_island> islands);

// The lattice square holding a world position: its smaller corner (x0, z0), the fractions (u, v)
// across it, and the corner (a, b) of the tile quadrant it lies in. `far` marks a position that is
// not finite or beyond the tile range.
struct sea_floor_square
{
    bool far = false;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t x0 = 0;
    std::int32_t z0 = 0;
    double u = 0.0;
    double v = 0.0;
};

[[nodiscard]] sea_floor_square locate_sea_floor_square(double x, double z);
// The absolute floor height from the square's four lattice values (x0 z0, x0+1 z0, x0 z0+1,
// x0+1 z0+1).
[[nodiscard]] float blend_sea_floor_square(const sea_floor_square& square, double v00, double v10, double v01,
                                           double v11);
