#pragma once
// collect_tiles: the static world's row of the scene collector: the loaded tiles with their
// static meshes, lights, sea-floor meshes and seabed rocks, the far view of the other tiles, the
// tree groups, the single felled trees and the mineral deposits. Runs only with the world flag.
//
// Written back unless the view is frozen: the previous transforms of static meshes, spot lights
// and the sea floor, the previous positions of omni lights and the spot lights' cameras.

#include "render/collector/render_collect_context.h"

#include <cstdint>
#include <optional>
#include <span>

class c_pseudo_data_tile;
class c_simulating_tile;
class c_tree_manager;
struct tree_group;

// The whole row: tiles, tree groups, single trees, deposits.
void collect_tiles(render_collect_context& ctx);

// ---- the row's parts, in the order collect_tiles runs them
// A simulating tile with loaded content: its objects and sea floor; any other tile: its far view.
void collect_tile(render_collect_context& ctx, c_pseudo_data_tile& tile);
void collect_tree_groups(render_collect_context& ctx);
void collect_single_trees(render_collect_context& ctx);
void collect_deposits(render_collect_context& ctx);

// A seabed rock of a tile: its model kind (seven big rocks 0-6, five medium 7-11) and where it lies.
struct seabed_rock_instance
{
    std::int32_t kind = 0;
    vx_mat4d transform;
};
// Every part of each rock's model that reaches the camera's side of every clip plane goes to the
// opaque list and casts a shadow. A kind outside 0-11, or one whose model is not loaded, adds
// nothing.
void collect_seabed_rocks(render_collect_context& ctx, std::span<const seabed_rock_instance> rocks,
                          std::span<const vx_plane> planes);

// ---- values the row derives, for its tests
// The deposit stage of an amount in percent: none for 0 or an amount that is not a finite number
// above 0, 0 (low) below 30, 1 (mid) below 60, else 2 (full).
[[nodiscard]] std::optional<std::uint32_t> render_deposit_stage(double amount);
// The asset slot 3 x kind + stage; none for a kind outside 0-5 or a stage past 2.
[[nodiscard]] std::optional<std::size_t> render_deposit_slot(std::int32_t kind, std::uint32_t stage);
// Snow on trees: the christmas flag of the seasonal word, or a snow amount above 0.5.
[[nodiscard]] bool render_trees_snowy(std::uint32_t seasonal_flags, float snow_amount);
// The single tree's foliage slot: level + 3 when burnt, else level + 6 when snowy, else the level;
// a level outside 0-2 is held to it.
[[nodiscard]] std::size_t render_single_tree_slot(std::int32_t level, bool burnt, bool snowy);
