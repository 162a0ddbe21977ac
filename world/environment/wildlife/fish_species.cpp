/*
 * Holds the fixed list of fish species and answers which of them can live at a given place. The
 * constant rows feed both the shared run-time table, whose mesh slots start empty, and a grid over
 * latitude and depth. Building the grid stores in each cell a bit mask of the species that suit
 * it, with their number in the high bits. To choose a fish, a world position is turned into a cell
 * index, and a random value then picks among the species of that cell and its three neighbours.
 * The grid must be built before anything is drawn from it.
 */
#include "world/environment/wildlife/fish_species.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// north_south and depth are preferences on the grid's 0 to 1 scales: north_south 1 is the z =
// 25000 end, depth 0 is y = 0 and depth 1 is y = -500 or lower.
struct species_row
{
    const char* name;
    const char* mesh;
    float length;
    float north_south;
    float depth;
};

// A row's position is its species number, which is also its bit in the grid cells and the number
// carried by spawn events. Inserting or reordering rows changes what existing numbers mean.
constexpr std::array<species_row, fish_species_count> species_rows{{
    {"Anchovie", "meshes/fish/animal_fish_anchovie.mesh", 0.25f, 0.3f, 1.0f},
    {"Anglerfish", "meshes/fish/animal_fish_anglerfish.mesh", 0.83f, 0.5f, 1.0f},
    {"Arctic Char", "meshes/fish/animal_fish_arctic_char.mesh", 0.73f, 0.9f, 0.0f},
    {"Ballan Lizardfish", "meshes/fish/animal_fish_ballan_lizardfish.mesh", 1.15f, 0.5f, 0.5f},
    {"Ballan Wrasse", "meshes/fish/animal_fish_ballan_wrasse.mesh", 0.7f, 0.4f, 0.3f},
    {"Barreleye Fish", "meshes/fish/animal_fish_barreleye_fish.mesh", 0.25f, 0.3f, 0.8f},
    {"Black Bream", "meshes/fish/animal_fish_black_bream.mesh", 0.3f, 0.5f, 0.5f},
    {"Black Dragonfish", "meshes/fish/animal_fish_black_dragonfish.mesh", 0.51f, 0.5f, 1.0f},
    {"Clownfish", "meshes/fish/animal_fish_clown_fish.mesh", 0.25f, 0.0f, 0.2f},
    {"Cod", "meshes/fish/animal_fish_cod.mesh", 1.0f, 1.0f, 0.4f},
    {"Dolphinfish", "meshes/fish/animal_fish_dolphinfish.mesh", 0.65f, 0.0f, 0.3f},
    {"Gulper Eel", "meshes/fish/animal_fish_gulper_eel.mesh", 3.0f, 0.5f, 0.7f},
    {"Haddock", "meshes/fish/animal_fish_haddock.mesh", 0.32f, 0.5f, 0.4f},
    {"Hake", "meshes/fish/animal_fish_hake.mesh", 0.28f, 0.3f, 0.7f},
    {"Herring", "meshes/fish/animal_fish_herring.mesh", 0.25f, 0.4f, 0.3f},
    {"John Dory", "meshes/fish/animal_fish_john_dory.mesh", 0.66f, 0.1f, 0.1f},
    {"Labrus", "meshes/fish/animal_fish_labrus.mesh", 0.3f, 0.0f, 0.2f},
    {"Lanternfish", "meshes/fish/animal_fish_lanternfish.mesh", 0.25f, 0.5f, 0.3f},
    {"Mackerel", "meshes/fish/animal_fish_mackerel.mesh", 0.29f, 0.2f, 0.2f},
    {"Midshipman", "meshes/fish/animal_fish_midshipman.mesh", 0.37f, 0.5f, 0.5f},
    {"Perch", "meshes/fish/animal_fish_perch.mesh", 0.51f, 0.5f, 0.1f},
    {"Pike", "meshes/fish/animal_fish_pike.mesh", 1.01f, 0.5f, 0.0f},
    {"Pinecone Fish", "meshes/fish/animal_fish_pinecone_fish.mesh", 0.25f, 0.2f, 0.3f},
    {"Pollack", "meshes/fish/animal_fish_pollack.mesh", 0.61f, 0.5f, 0.3f},
    {"Red Mullet", "meshes/fish/animal_fish_red_mullet.mesh", 0.3f, 0.4f, 0.1f},
    {"Rockfish", "meshes/fish/animal_fish_rockfish.mesh", 0.52f, 0.6f, 0.3f},
    {"Sablefish", "meshes/fish/animal_fish_sablefish.mesh", 0.84f, 1.0f, 0.9f},
    {"Salmon", "meshes/fish/animal_fish_salmon.mesh", 1.2f, 0.7f, 0.0f},
    {"Sardine", "meshes/fish/animal_fish_sardine.mesh", 0.15f, 0.1f, 0.1f},
    {"Scad", "meshes/fish/animal_fish_scad.mesh", 0.27f, 0.4f, 0.4f},
    {"Sea Bream", "meshes/fish/animal_fish_sea_bream.mesh", 0.34f, 0.5f, 0.0f},
    {"Sea Halibut", "meshes/fish/animal_fish_sea_halibut.mesh", 1.31f, 0.8f, 0.1f},
    {"Sea Piranha", "meshes/fish/animal_fish_sea_piranha.mesh", 0.42f, 0.1f, 1.0f},
    {"Seabass", "meshes/fish/animal_fish_seabass.mesh", 0.69f, 0.3f, 0.2f},
    {"Slimehead", "meshes/fish/animal_fish_slimehead.mesh", 0.6f, 0.2f, 1.0f},
    {"Snapper", "meshes/fish/animal_fish_snapper.mesh", 0.42f, 0.2f, 0.3f},
    {"Golden Snapper", "meshes/fish/animal_fish_snapper_gold.mesh", 0.6f, 0.2f, 0.3f},
    {"Snook", "meshes/fish/animal_fish_snook.mesh", 0.78f, 0.3f, 0.1f},
    {"Spadefish", "meshes/fish/animal_fish_spadefish.mesh", 0.84f, 0.1f, 0.1f},
    {"Trout", "meshes/fish/animal_fish_trout.mesh", 0.23f, 0.6f, 0.2f},
    {"Tubeshoulders Fish", "meshes/fish/animal_fish_tubeshoulders_fish.mesh", 0.3f, 0.5f, 0.6f},
    {"Viperfish", "meshes/fish/animal_fish_viperfish.mesh", 0.27f, 0.2f, 1.0f},
    {"Yellowfin Tuna", "meshes/fish/animal_fish_yellowfin_tuna.mesh", 0.81f, 0.2f, 0.5f},
}};

} // namespace

void fish_species_init(fish_species& row, std::int32_t index, const char* display_name, const char* mesh_path,
                       float body_length, float north_south, float depth)
{
    row.index = index;
    row.display_name = vx_string(display_name);
    row.mesh_path = vx_string(mesh_path);
    row.body_length = body_length;
    row.north_south = north_south;
    row.depth = depth;
    row.mesh = {};
}

// Drops the mesh and the strings; the index and the numeric values stay as they were.
void fish_species_destroy(fish_species& row)
{
    row.mesh = {};
    row.display_name = vx_string();
    row.mesh_path = vx_string();
}

std::array<fish_species, fish_species_count>& fish_species_table()
{
    // Built on the first call and shared from then on. Callers get a mutable reference, so a mesh
    // stored in a row is seen by everyone.
    static std::array<fish_species, fish_species_count> table = []
    {
        std::array<fish_species, fish_species_count> rows;
        for (std::int32_t k = 0; k < fish_species_count; ++k)
        {
            const species_row& r = species_rows[static_cast<std::size_t>(k)];
            fish_species_init(rows[static_cast<std::size_t>(k)], k, r.name, r.mesh, r.length, r.north_south,
                              r.depth);
        }
        return rows;
    }();
    return table;
}

// Reads the constant rows, so it does not depend on the run-time table. A species outside the
// table counts as 1.0 long.
float fish_species_body_length(std::int32_t species)
{
    if (!fish_species_valid(species))
        return 1.0f;
    return species_rows[static_cast<std::size_t>(species)].length;
}

void fish_species_grid::build()
{
    for (std::uint32_t i = 0; i < side; ++i)
    {
        for (std::uint32_t j = 0; j < side; ++j)
        {
            const float g = static_cast<float>(i) / 10.0f;
            const float h = static_cast<float>(j) / 10.0f;
            std::uint64_t cell = 0;
            for (std::int32_t k = 0; k < fish_species_count; ++k)
            {
                const species_row& r = species_rows[static_cast<std::size_t>(k)];
                // Both windows are strict. Cod (1.0, 0.4) enters cell (6, 4), as 0.4 < 0.5 and the
                // depth matches, but not (5, 4), where the difference is exactly 0.5.
                if (std::fabs(g - r.north_south) < 0.5f && std::fabs(h - r.depth) < 0.2f)
                    cell |= std::uint64_t{1} << k;
            }
            // The count is taken while the cell holds species bits only. Those bits must stay
            // below count_shift, or the count would overwrite them.
            cell |= static_cast<std::uint64_t>(std::popcount(cell)) << count_shift;
            m_cells[side * i + j] = cell;
        }
    }
}

void fish_species_grid::cell_of(double y, double z, std::uint32_t& i, std::uint32_t& j)
{
    // A value that is not finite becomes 0, since converting NaN to an unsigned integer is
    // undefined.
    const double north = std::isfinite(z) ? std::clamp((z + 25000.0) / 50000.0, 0.0, 1.0) : 0.0;
    const double deep = std::isfinite(y) ? 1.0 - std::clamp((y + 500.0) / 500.0, 0.0, 1.0) : 0.0;
    // Capped at 8 so that draw can also read cell i + 1; the far end of the scale would otherwise
    // give 10.
    i = std::min(static_cast<std::uint32_t>(std::floor(10.0 * north)), 8u);
    j = std::min(static_cast<std::uint32_t>(10.0 * deep), 8u);
}

// Picks evenly among all entries of the four cells around the position. A species present in
// several of them is counted once for each, so it comes up more often. Returns -1 for an index
// without a next neighbour or when all four cells are empty.
std::int32_t fish_species_grid::draw(std::uint32_t i, std::uint32_t j, std::uint32_t value) const
{
    if (i > side - 2 || j > side - 2)
        return -1;
    const std::array<std::uint64_t, 4> cells{cell(i, j), cell(i, j + 1), cell(i + 1, j), cell(i + 1, j + 1)};
    std::uint32_t total = 0;
    for (std::uint64_t c : cells)
        total += count_of(c);
    if (total == 0)
        return -1;
    // r is a position in the four cells laid end to end. With counts 3, 0, 2, 4 and value 13, r is
    // 4; the first cell takes off 3, the empty one nothing, and r = 1 selects the second species
    // of the third cell.
    std::uint32_t r = value % total;
    for (std::uint64_t c : cells)
    {
        const std::uint32_t n = count_of(c);
        if (r >= n)
        {
            r -= n;
            continue;
        }
        for (std::int32_t k = 0; k < fish_species_count; ++k)
        {
            if ((c & (std::uint64_t{1} << k)) == 0)
                continue;
            // Here r counts the set bits still to skip, in ascending species number.
            if (r == 0)
                return k;
            --r;
        }
    }
    // Reached only if a cell's stored count and its species bits disagree.
    return -1;
}
