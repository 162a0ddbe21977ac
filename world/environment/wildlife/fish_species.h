#pragma once
// fish_species: the fixed table of the 43 fish species (mesh, body length, where each lives) and
// the 10 x 10 grid over north-south position and depth from which new fish draw their species.

#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"

#include <array>
#include <cstdint>

inline constexpr std::int32_t fish_species_count = 43;

struct fish_species
{
    std::int32_t index = 0;
    vx_string display_name;
    vx_string mesh_path;
    // Metres at scale 1.
    float body_length = 1.0f;
    // 0 at z = -25000 m, 1 at z = +25000 m.
    float north_south = 0.0f;
    // 0 at the surface, 1 at 500 m.
    float depth = 0.0f;
    // Set by the wildlife manager where meshes exist; empty on the server.
    vx_shared_ptr<c_resource_mesh> mesh;
};

void fish_species_init(fish_species& row, std::int32_t index, const char* display_name, const char* mesh_path,
                       float body_length, float north_south, float depth);
// Drops the mesh handle and both strings.
void fish_species_destroy(fish_species& row);

// Whether the species index names a row; every lookup goes through it.
[[nodiscard]] constexpr bool fish_species_valid(std::int32_t species)
{
    return species >= 0 && species < fish_species_count;
}

// The table, filled at first use. Index only with a valid species.
[[nodiscard]] std::array<fish_species, fish_species_count>& fish_species_table();
// The body length of a valid species, 1 m for any other value.
[[nodiscard]] float fish_species_body_length(std::int32_t species);

// Cell (i, j) at index 10i + j: bit k for species k, the count of set bits in bits 58..63.
class fish_species_grid
{
public:
    static constexpr std::uint32_t side = 10;
    static constexpr std::uint32_t count_shift = 58;

    // Folds the table: species k fits cell (i, j) when |i/10 - north_south| < 0.5 and
    // |j/10 - depth| < 0.2.
    void build();
    [[nodiscard]] std::uint64_t cell(std::uint32_t i, std::uint32_t j) const { return m_cells[side * i + j]; }
    [[nodiscard]] static std::uint32_t count_of(std::uint64_t cell)
    {
        return static_cast<std::uint32_t>(cell >> count_shift);
    }
    // The cell of a position: i from z, j from the depth (y), each at most 8.
    static void cell_of(double y, double z, std::uint32_t& i, std::uint32_t& j);
    // The species of the four cells (i, j), (i, j+1), (i+1, j), (i+1, j+1) for a draw `value`;
    // -1 when the four hold none.
    [[nodiscard]] std::int32_t draw(std::uint32_t i, std::uint32_t j, std::uint32_t value) const;

private:
    std::array<std::uint64_t, side * side> m_cells{};
};
