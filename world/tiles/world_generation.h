#pragma once
// The world layout from the seed: fixed home tiles, numbered region sets, coastal cells, the arctic
// group, the railway, ring-placed islands, the volcano group, seabed tiles, 256 fillers, wind
// turbines and ice shelves. Every draw comes from a generator state the caller holds, re-seeded
// from the world seed plus a constant of its own, so one seed and one set of tile files always
// give one layout. The members of c_world_tiles that do it live in world_generation.cpp.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

class vx_log_output;

struct world_generation_settings
{
    std::uint32_t seed = 0;
    // The configuration's "base_island": a catalogue path only, never opened as a file. Empty:
    // "data/tiles/island12.xml".
    vx_string base_island;
    bool new_world = true;
    // For the existence checks of the numbered region files; without it none are placed.
    vx_fair_mutex* file_lock = nullptr;
    vx_log_output* log = nullptr;
    // A loaded world: every cell here whose tile exists is marked bought.
    const vx_ring_array<vx_vec2i>* purchased_tiles = nullptr;
};

struct world_generation_result
{
    vx_vec2i arctic_centre;
    // Where "data/tiles/oil_rig_playerbase.xml" went; (0, 0) when it found no cell.
    vx_vec2i oil_rig_playerbase;
    vx_vec2i volcano_centre;
};

// The base island when the configuration names none.
inline constexpr std::string_view default_base_island = "data/tiles/island12.xml";
// Passes of the filler step before it gives up (a full region would never end it).
inline constexpr std::uint32_t filler_pass_limit = 1u << 20;

struct fixed_tile
{
    std::string_view path;
    vx_vec2i cell;
};

struct ring_tile
{
    std::string_view path;
    std::int32_t min_distance = 0;
    std::int32_t max_distance = 0;
    std::uint32_t seed_constant = 0;
};

struct region_set
{
    std::string_view prefix;
    std::int32_t i_last = 0;
    std::int32_t j_last = 0;
    // Cell = (i, j) + offset.
    vx_vec2i offset;
};

// Table A: the fixed home tiles.
inline constexpr std::array<fixed_tile, 19> home_tiles{{
    {"data/tiles/island_33_tile_11.xml", {-21, -3}},    {"data/tiles/island_33_tile_12.xml", {-20, -3}},
    {"data/tiles/island_33_tile_13.xml", {-19, -3}},    {"data/tiles/island_33_tile_21.xml", {-21, -4}},
    {"data/tiles/island_33_tile_22.xml", {-20, -4}},    {"data/tiles/island_33_tile_23.xml", {-19, -4}},
    {"data/tiles/island_33_tile_31.xml", {-21, -5}},    {"data/tiles/island_33_tile_32.xml", {-20, -5}},
    {"data/tiles/island_33_tile_33.xml", {-19, -5}},    {"data/tiles/island_33_tile_03.xml", {-19, -2}},
    {"data/tiles/island_33_tile_04.xml", {-18, -2}},    {"data/tiles/island_33_tile_05.xml", {-17, -2}},
    {"data/tiles/island_33_tile_06.xml", {-16, -2}},    {"data/tiles/island_33_tile_07.xml", {-15, -2}},
    {"data/tiles/island_33_tile_08.xml", {-14, -2}},    {"data/tiles/island_33_tile_09.xml", {-13, -2}},
    {"data/tiles/island_33_tile_end.xml", {-13, -3}},   {"data/tiles/island_33_tile_end_1.xml", {-12, -3}},
    {"data/tiles/island_33_tile_end_2.xml", {-12, -4}},
}};

// Table B: the numbered region sets, i outer and j inner.
inline constexpr std::array<region_set, 3> region_sets{{
    {"data/tiles/mega_island_", 20, 10, {-8, -12}},
    {"data/tiles/arid_island_", 30, 15, {-24, -40}},
    {"data/tiles/volcanic_", 30, 15, {-28, -25}},
}};

// Table C: the arctic group around the arctic centre.
inline constexpr std::array<fixed_tile, 10> arctic_tiles{{
    {"data/tiles/arctic_tile_11.xml", {-1, 1}},
    {"data/tiles/arctic_tile_12_oilrig.xml", {0, 1}},
    {"data/tiles/arctic_tile_13.xml", {1, 1}},
    {"data/tiles/arctic_tile_21.xml", {-1, 0}},
    {"data/tiles/arctic_tile_22.xml", {0, 0}},
    {"data/tiles/arctic_tile_23.xml", {1, 0}},
    {"data/tiles/arctic_tile_31.xml", {-1, -1}},
    {"data/tiles/arctic_tile_32.xml", {0, -1}},
    {"data/tiles/arctic_tile_33.xml", {1, -1}},
    {"data/tiles/arctic_island_playerbase.xml", {-2, 1}},
}};

// Table D: the main archipelago around (0, -15).
inline constexpr std::array<ring_tile, 24> archipelago_tiles{{
    {"data/tiles/island_15.xml", 4, 18, 3911},
    {"data/tiles/test_tile.xml", 2, 18, 8520},
    {"data/tiles/island_13.xml", 1, 18, 9032},
    {"data/tiles/wind_turbine.xml", 3, 18, 7509},
    {"data/tiles/oil_rig.xml", 1, 18, 997},
    {"data/tiles/island_17.xml", 1, 18, 3657},
    {"data/tiles/island_18.xml", 3, 18, 1880},
    {"data/tiles/island_24.xml", 4, 18, 7531},
    {"data/tiles/island_25.xml", 3, 18, 218},
    {"data/tiles/island_26_fishing.xml", 3, 18, 7915},
    {"data/tiles/island_27_airbase.xml", 3, 18, 9626},
    {"data/tiles/island_28_windfarm.xml", 4, 18, 337},
    {"data/tiles/island_29_playerbase_submarine.xml", 4, 18, 591},
    {"data/tiles/island_30_playerbase_boat.xml", 4, 18, 1564},
    {"data/tiles/island_31_playerbase_combo.xml", 4, 18, 6792},
    {"data/tiles/island_32_playerbase_heli.xml", 4, 18, 6333},
    {"data/tiles/oil_rig_playerbase.xml", 4, 18, 3701},
    {"data/tiles/island_34_military.xml", 4, 18, 1830},
    {"data/tiles/island_35_seafort.xml", 4, 18, 5531},
    {"data/tiles/island_36_oil_refinery.xml", 4, 18, 305},
    {"data/tiles/island_38_lighthouse.xml", 4, 18, 6304},
    {"data/tiles/island_39_observatory.xml", 4, 18, 4254},
    {"data/tiles/oil_rig_medium.xml", 4, 18, 5072},
    {"data/tiles/island_43_multiplayer_base.xml", 4, 18, 3236},
}};

// Table E: the volcano group around its centre tile.
inline constexpr std::string_view volcano_centre_tile = "data/tiles/island_42_volcano_tile_22.xml";
inline constexpr std::array<fixed_tile, 8> volcano_tiles{{
    {"data/tiles/island_42_volcano_tile_11.xml", {-1, 1}},
    {"data/tiles/island_42_volcano_tile_12.xml", {0, 1}},
    {"data/tiles/island_42_volcano_tile_13.xml", {1, 1}},
    {"data/tiles/island_42_volcano_tile_21.xml", {-1, 0}},
    {"data/tiles/island_42_volcano_tile_23.xml", {1, 0}},
    {"data/tiles/island_42_volcano_tile_31.xml", {-1, -1}},
    {"data/tiles/island_42_volcano_tile_32.xml", {0, -1}},
    {"data/tiles/island_42_volcano_tile_33.xml", {1, -1}},
}};

// Table F: the seabed tiles around (0, -15), m 4 and M 8.
inline constexpr std::array<ring_tile, 10> seabed_tiles{{
    {"data/tiles/seabed_island_14.xml", 4, 8, 9913},
    {"data/tiles/seabed_island_19.xml", 4, 8, 9095},
    {"data/tiles/seabed_island_20.xml", 4, 8, 5505},
    {"data/tiles/seabed_island_21.xml", 4, 8, 4270},
    {"data/tiles/seabed_island_22.xml", 4, 8, 8606},
    {"data/tiles/seabed_island_23.xml", 4, 8, 7521},
    {"data/tiles/seabed_island_38.xml", 4, 8, 7430},
    {"data/tiles/seabed_cave_system.xml", 4, 8, 714},
    {"data/tiles/seabed_shipwreck.xml", 4, 8, 6889},
    {"data/tiles/seabed_shipwreck_02.xml", 4, 8, 923},
}};

// Table G: the filler lists, northern for z >= -22, southern below.
inline constexpr std::array<std::string_view, 10> northern_fillers{{
    "data/tiles/island_2.xml",
    "data/tiles/island_4.xml",
    "data/tiles/island_14.xml",
    "data/tiles/island_16.xml",
    "data/tiles/island_19.xml",
    "data/tiles/island_20.xml",
    "data/tiles/island_21.xml",
    "data/tiles/island_22.xml",
    "data/tiles/island_23.xml",
    "data/tiles/wind_turbine.xml",
}};
inline constexpr std::array<std::string_view, 15> southern_fillers{{
    "data/tiles/wind_turbine.xml",
    "data/tiles/arid_01.xml",
    "data/tiles/arid_02.xml",
    "data/tiles/arid_03.xml",
    "data/tiles/arid_04.xml",
    "data/tiles/arid_05.xml",
    "data/tiles/arid_06.xml",
    "data/tiles/arid_07.xml",
    "data/tiles/arid_08.xml",
    "data/tiles/arid_09.xml",
    "data/tiles/arid_10.xml",
    "data/tiles/arid_11.xml",
    "data/tiles/arid_12.xml",
    "data/tiles/arid_13.xml",
    "data/tiles/arid_14.xml",
}};

// Seed constants of the other steps.
inline constexpr std::uint32_t arctic_survey_seed = 9067;
inline constexpr std::uint32_t railway_seed = 7192;
inline constexpr std::uint32_t volcano_seed = 7362;
inline constexpr std::uint32_t filler_seed = 194;
inline constexpr std::uint32_t wind_turbine_seed = 6116;
inline constexpr std::uint32_t ice_shelf_seed = 6923;
inline constexpr vx_vec2i archipelago_centre{0, -15};

// The filler of a cell: northern[a] for z >= -22, else southern[b] (indices wrap into the lists).
[[nodiscard]] std::string_view filler_tile_name(std::int32_t z, std::uint32_t a, std::uint32_t b);

// Every tile path the generation and the railway can name, except the numbered region files
// (which it looks for on disk): for catalogues made in code.
[[nodiscard]] vx_ring_array<vx_string> world_generation_tile_paths();

// Reads the tile's instances file below "rom/" and adds each tree at (1000 x + px, py, 1000 z + pz)
// with its value; a missing or unreadable file adds none.
void load_tile_tree_instances(vx_fair_mutex& file_lock, const vx_string& instances_path,
                              const std::function<void(const vx_vec3d&, float, std::uint64_t)>& add_tree,
                              const vx_vec2i& cell);
