#pragma once
// The railway network: seven routes of track tiles between fixed and drawn stations, found by a
// randomised walk over the tile cells with backtracking. A route that meets an earlier track joins
// it through a fork. Every draw comes from the caller's state (world seed + 7192).
//
// Direction index k and its cell step: 0 (0, +1), 1 (+1, +1), 2 (+1, 0), 3 (+1, -1), 4 (0, -1),
// 5 (-1, -1), 6 (-1, 0), 7 (-1, +1); k + 4 (mod 8) is the opposite one.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class c_world_tiles;
struct tile_catalogue_entry;

struct track_piece
{
    // "data/tiles/" + name + ".xml" in the catalogue; null when it has none.
    tile_catalogue_entry* definition = nullptr;
    // Bit k: the rail leaves the cell in direction k.
    std::uint32_t connections = 0;
    vx_string name;
    std::uint8_t is_track = 0;
    // 0: only for cells with z <= 70.
    std::uint8_t allowed_north = 0;
    std::uint8_t adds_tile = 0;
    std::int32_t weight = 0;
};

struct track_cell
{
    const track_piece* piece = nullptr;
    vx_vec2i cell;
};

using track_cell_map = vx_cell_quadtree<track_cell, 128, vx_cell_payload::owned>;

struct track_piece_row
{
    std::string_view name;
    std::uint32_t connections = 0;
    std::int32_t weight = 0;
    std::uint8_t is_track = 0;
    std::uint8_t allowed_north = 0;
    std::uint8_t adds_tile = 0;
};

// The piece table, in the order lookups and the weighted choice walk it.
inline constexpr std::array<track_piece_row, 58> track_piece_rows{{
    {"track_straight", 17, 6, 1, 1, 1},
    {"track_bridge_straight", 17, 2, 1, 1, 1},
    {"track_straight_horizontal", 68, 6, 1, 1, 1},
    {"track_bridge_straight_horizontal", 68, 2, 1, 1, 1},
    {"track_diagonal_right", 34, 6, 1, 1, 1},
    {"track_bridge_diagonal_right", 34, 2, 1, 1, 1},
    {"track_diagonal_left", 136, 6, 1, 1, 1},
    {"track_bridge_diagonal_left", 136, 2, 1, 1, 1},
    {"track_curve_left_diagonal_rot_0", 144, 8, 1, 1, 1},
    {"track_curve_left_diagonal_rot_1", 66, 8, 1, 1, 1},
    {"track_curve_left_diagonal_rot_2", 9, 8, 1, 1, 1},
    {"track_curve_left_diagonal_rot_3", 36, 8, 1, 1, 1},
    {"track_curve_right_diagonal_rot_0", 18, 8, 1, 1, 1},
    {"track_curve_right_diagonal_rot_1", 72, 8, 1, 1, 1},
    {"track_curve_right_diagonal_rot_2", 33, 8, 1, 1, 1},
    {"track_curve_right_diagonal_rot_3", 132, 8, 1, 1, 1},
    {"track_curve_right_diagonal_variant_rot_0", 18, 1, 1, 0, 1},
    {"track_curve_right_diagonal_variant_rot_1", 72, 1, 1, 0, 1},
    {"track_curve_right_diagonal_variant_rot_2", 33, 1, 1, 0, 1},
    {"track_curve_right_diagonal_variant_rot_3", 132, 1, 1, 0, 1},
    {"track_diagonal_left_fork_straight_rot_0", 137, 8, 1, 1, 1},
    {"track_diagonal_left_fork_straight_rot_1", 38, 8, 1, 1, 1},
    {"track_diagonal_left_fork_straight_rot_2", 152, 8, 1, 1, 1},
    {"track_diagonal_left_fork_straight_rot_3", 98, 8, 1, 1, 1},
    {"track_diagonal_right_fork_straight_rot_0", 35, 8, 1, 1, 1},
    {"track_diagonal_right_fork_straight_rot_1", 140, 8, 1, 1, 1},
    {"track_diagonal_right_fork_straight_rot_2", 50, 8, 1, 1, 1},
    {"track_diagonal_right_fork_straight_rot_3", 200, 8, 1, 1, 1},
    {"track_diagonal_variant_rot_0", 136, 1, 1, 0, 1},
    {"track_diagonal_variant_rot_1", 34, 1, 1, 0, 1},
    {"track_diagonal_variant_rot_2", 136, 1, 1, 0, 1},
    {"track_diagonal_variant_rot_3", 34, 1, 1, 0, 1},
    {"track_straight_fork_left_rot_0", 145, 1, 1, 1, 1},
    {"track_straight_fork_left_rot_1", 70, 1, 1, 1, 1},
    {"track_straight_fork_left_rot_2", 25, 1, 1, 1, 1},
    {"track_straight_fork_left_rot_3", 100, 1, 1, 1, 1},
    {"track_straight_fork_right_rot_0", 19, 1, 1, 1, 1},
    {"track_straight_fork_right_rot_1", 76, 1, 1, 1, 1},
    {"track_straight_fork_right_rot_2", 49, 1, 1, 1, 1},
    {"track_straight_fork_right_rot_3", 196, 1, 1, 1, 1},
    {"track_straight_variant_rot_0", 17, 1, 1, 0, 1},
    {"track_straight_variant_rot_1", 68, 1, 1, 0, 1},
    {"track_straight_variant_rot_2", 17, 1, 1, 0, 1},
    {"track_straight_variant_rot_3", 68, 1, 1, 0, 1},
    {"arctic_tile_32", 16, 0, 0, 1, 0},
    {"island_33_tile_04", 1, 0, 0, 0, 0},
    {"island_41_underwater_mining", 32, 0, 0, 1, 1},
    {"island_37_container_depot", 8, 0, 0, 1, 1},
    {"arctic_island_oil_refinery", 32, 0, 0, 1, 1},
    {"arctic_island_shipbreaking", 17, 0, 0, 1, 1},
    {"mega_island_0_4", 64, 0, 0, 0, 0},
    {"mega_island_8_0", 16, 0, 0, 0, 0},
    {"arid_island_21_15", 1, 0, 0, 0, 0},
    {"island_33_tile_end_2", 16, 0, 0, 0, 0},
    {"track_bridge_straight", 17, 4, 1, 1, 1},
    {"track_bridge_straight_horizontal", 68, 4, 1, 1, 1},
    {"track_bridge_diagonal_right", 34, 4, 1, 1, 1},
    {"track_bridge_diagonal_left", 136, 4, 1, 1, 1},
}};

// Attempts of the whole network, iterations of one route, cells popped per backtrack.
inline constexpr std::uint32_t railway_attempt_limit = 127;
inline constexpr std::uint32_t track_route_iteration_limit = 2048;
inline constexpr std::uint32_t track_backtrack_depth = 10;
// Variant pieces only up to this z.
inline constexpr std::int32_t track_variant_z_limit = 70;

[[nodiscard]] vx_vec2i track_direction_step(std::uint32_t k);

// Appends the 58 pieces, each with its catalogue entry.
void build_track_piece_table(const c_world_tiles& grid, vx_ring_array<track_piece>& table);
// The first entry of that name; null if none.
[[nodiscard]] const track_piece* find_track_piece(const vx_ring_array<track_piece>& table,
                                                  std::string_view name);

// The direction 0..7 nearest the vector (zero counts as (1, 0)); the lowest on ties.
[[nodiscard]] std::uint32_t nearest_direction_index(const vx_vec2i& v);

// A weighted draw among the pieces that hold every bit of `required`, have exactly `count`
// connections, add only connections within one step of the direction of `to_target`, and are
// allowed at the cell's z. Null, without drawing, when there is none or their weights sum to 0.
[[nodiscard]] const track_piece* choose_track_piece(const vx_ring_array<track_piece>& table,
                                                    std::uint32_t required, std::uint32_t count,
                                                    const vx_vec2i& to_target, const vx_vec2i& cell,
                                                    std::uint32_t& state);

// A station cell around the centre: free in the grid and the map with no tile or track within 2
// cells; none after 1000 rejections.
[[nodiscard]] std::optional<vx_vec2i> find_station_cell(const c_world_tiles& grid, const track_cell_map& map,
                                                        const vx_vec2i& centre, std::int32_t radius,
                                                        std::uint32_t& state);

// Lays a route from the start station (leaving it in `direction`) to the target; true when it
// reached the target from a side the target connects, or joined an earlier track.
bool build_track_route(const c_world_tiles& grid, const vx_vec2i& start, std::uint32_t direction,
                       const vx_vec2i& target, const vx_ring_array<track_piece>& table, track_cell_map& map,
                       std::uint32_t& state);
