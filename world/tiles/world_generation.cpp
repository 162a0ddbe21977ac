/*
 * Builds a world's tile map in a fixed sequence of steps, and also lists tile paths, feeds a
 * tile's trees to a callback and picks a start island. generate_world hands one run object to the
 * step functions, which place tiles mostly through place_tile_near, and that function takes only
 * free cells on the map. Earlier steps therefore win contested cells, so reordering steps changes
 * the world. Random draws share one state that each placement re-seeds, which keeps one
 * placement's draws independent of how many another one used. Centres found by early steps, above
 * all the arctic one, are passed on to later steps.
 */
#include "world/tiles/world_generation.h"

#include "engine/core/clock.h"
#include "engine/core/data_file.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/railway_generation.h"
#include "world/tiles/tile_instances.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>

namespace
{

void generation_log_line(vx_log_output* log, const std::string& line)
{
    // The log is optional: with a null log the message is dropped and generation carries on.
    if (log != nullptr)
    {
        log->write((line + "\n").c_str());
    }
}

vx_vec2i add(const vx_vec2i& a, const vx_vec2i& b)
{
    return {a.x + b.x, a.y + b.y};
}

std::uint32_t draw(std::uint32_t& state)
{
    return random_lcg_next(state);
}

} // namespace

std::string_view filler_tile_name(std::int32_t z, std::uint32_t a, std::uint32_t b)
{
    // z alone picks the table: -22 still gives a northern name, -23 a southern one. Callers supply
    // both indices and one goes unused; the modulo keeps either within its table, whatever value
    // is passed.
    return z >= -22 ? northern_fillers.at(a % northern_fillers.size())
                    : southern_fillers.at(b % southern_fillers.size());
}

// Collects each path once, in order of first appearance, from the tables and literal names the
// generation steps use. Names built from region sets, or set as the base island in the settings,
// are not included.
vx_ring_array<vx_string> world_generation_tile_paths()
{
    vx_ring_array<vx_string> paths;
    const auto add_path = [&](std::string_view path)
    {
        // A string_view need not end in a null character, so it goes through a std::string before
        // c_str() is taken.
        const vx_string text(std::string(path).c_str());
        if (!paths.contains(text))
        {
            paths.push_back(text);
        }
    };
    add_path(default_base_island);
    add_path("data/tiles/island11.xml");
    add_path("data/tiles/arctic_island_survey.xml");
    add_path(volcano_centre_tile);
    add_path("data/tiles/wind_turbine.xml");
    for (const fixed_tile& tile : home_tiles)
        add_path(tile.path);
    for (const fixed_tile& tile : arctic_tiles)
        add_path(tile.path);
    for (const ring_tile& tile : archipelago_tiles)
        add_path(tile.path);
    for (const fixed_tile& tile : volcano_tiles)
        add_path(tile.path);
    for (const ring_tile& tile : seabed_tiles)
        add_path(tile.path);
    for (const std::string_view name : northern_fillers)
        add_path(name);
    for (const std::string_view name : southern_fillers)
        add_path(name);
    for (const track_piece_row& row : track_piece_rows)
        add_path("data/tiles/" + std::string(row.name) + ".xml");
    // Must produce the same names as place_ice_shelves: numbers 1 to 12 padded to two digits, each
    // with turns 0 to 3, 48 in all. For n = 3 and q = 1 the name is
    // data/tiles/ice_shelf_03_rot_1.xml.
    for (std::uint32_t n = 1; n <= 12; ++n)
    {
        for (std::uint32_t q = 0; q < 4; ++q)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "data/tiles/ice_shelf_%02u_rot_%u.xml", n, q);
            add_path(name);
        }
    }
    return paths;
}

void load_tile_tree_instances(vx_fair_mutex& file_lock, const vx_string& instances_path,
                              const std::function<void(const vx_vec3d&, float, std::uint64_t)>& add_tree,
                              const vx_vec2i& cell)
{
    // Without a callback the instance file is not even read.
    if (!add_tree)
    {
        return;
    }
    vx_ring_array<vx_vec4> trees;
    tile_instances_load(file_lock, instances_path, trees);
    // The tile origin as single-precision products, widened.
    const auto origin_x = static_cast<double>(1000.0f * static_cast<float>(cell.x));
    const auto origin_z = static_cast<double>(1000.0f * static_cast<float>(cell.y));
    const std::uint64_t key = make_tile_key(cell.x, cell.y);
    for (const vx_vec4& tree : trees)
    {
        // Only x and z are shifted by the tile origin; y is passed on as stored. Cell (2, -1)
        // moves a tree at x 10, z 20 to 2010, -980. Each tree of the tile carries the same key.
        add_tree({origin_x + tree.x, static_cast<double>(tree.y), origin_z + tree.z}, tree.w, key);
    }
}

// Tries cells around the centre until one is on the map, free and, with a margin, clear of
// neighbours, then adds the tile there. The returned cell does not tell whether the name was
// known, because the result of add_tile_by_name is not looked at. {0, 0} is returned when no
// attempt succeeds, which looks the same as a real placement at the origin.
vx_vec2i c_world_tiles::place_tile_near(const tile_add_context& context, std::string_view path,
                                        const vx_vec2i& centre, std::int32_t min_distance,
                                        std::int32_t max_distance, std::uint32_t seed_value,
                                        std::uint32_t& state, std::int32_t margin, bool new_world)
{
    // The caller's state is overwritten, not continued, so anything that must survive this call
    // has to be kept in another variable.
    state = seed_value;
    // Without draws every attempt looks at the same cell: one look decides.
    const std::uint32_t attempts = max_distance > 0 ? 1000 : 1;
    // A minimum beyond the ring would leave nothing to draw from.
    const std::int32_t m =
        max_distance > 0 && min_distance > max_distance + 1 ? max_distance + 1 : min_distance;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt)
    {
        std::int32_t dx = 0;
        std::int32_t dz = 0;
        if (max_distance > 0)
        {
            // Draws an offset from a square ring. Each axis reaches max_distance + 1, and when the
            // first axis falls below the minimum the second is forced up to it, so the larger of
            // the two is at least m. With minimum 4 and maximum 10, span is 12: t = 2 gives s from
            // 4 to 11, while t = 7 allows s from 0 to 11. Capping m at max_distance + 1 keeps span
            // - u at 1 or more, so the modulo never divides by zero.
            const std::int32_t span = max_distance + 2;
            const auto t = static_cast<std::int32_t>(draw(state) % static_cast<std::uint32_t>(span));
            const std::int32_t u = t < m ? m : 0;
            const std::int32_t s =
                u + static_cast<std::int32_t>(draw(state) % static_cast<std::uint32_t>(span - u));
            // The signs take two further draws, even for a zero offset, so an attempt uses four
            // draws whatever it yields. Changing their number or order moves the tiles of existing
            // seeds.
            dx = (draw(state) & 1u) != 0 ? t : -t;
            dz = (draw(state) & 1u) != 0 ? s : -s;
        }
        const vx_vec2i cell{centre.x + dx, centre.y + dz};
        // A cell beyond the map is as good as taken.
        if (!decltype(tile_map)::in_range(cell) || tile_map.find(cell) != nullptr)
        {
            continue;
        }
        if (margin > 0)
        {
            vx_ring_array<c_pseudo_data_tile*> near;
            // A margin of 2 asks for the rectangle from two cells below to two cells above on both
            // axes; a tile found in it rejects the cell.
            tile_map.query_rect(near, {cell.x - margin, cell.y - margin}, {cell.x + margin, cell.y + margin});
            if (!near.empty())
            {
                continue;
            }
        }
        add_tile_by_name(context, cell.x, cell.y, path, new_world);
        return cell;
    }
    return {0, 0};
}

// Looks through a square of cells, not a circle: the radius sets how many whole cells are searched
// each way, and a match in a corner counts even if it lies farther off than the radius. The
// distance returned is squared.
std::optional<c_world_tiles::nearest_tile>
c_world_tiles::find_nearest_tile_by_name(const vx_vec3d& position, float radius, std::string_view path,
                                         const vx_ring_array<vx_vec2i>* excluded) const
{
    const std::optional<vx_vec2i> centre = tile_cell_at(position);
    if (!centre || !std::isfinite(radius) || !std::isfinite(position.y))
    {
        return std::nullopt;
    }
    // The square, clipped to the map before any loop runs over it.
    const double reach = std::trunc(std::fabs(static_cast<double>(radius) / 1000.0));
    // Limits are applied while the value is still a double, since converting a huge radius
    // straight to an integer would be undefined.
    const auto clip = [](double v)
    { return static_cast<std::int32_t>(v < -128.0 ? -128.0 : (v > 127.0 ? 127.0 : v)); };
    const std::int32_t x_first = clip(centre->x - reach);
    const std::int32_t x_last = clip(centre->x + reach);
    const std::int32_t z_first = clip(centre->y - reach);
    const std::int32_t z_last = clip(centre->y + reach);
    // A square wholly off the map has to be turned away here, as clipping would squash it onto the
    // border. Columns 295 to 305, for instance, would both clip to 127 and search the edge column.
    if (centre->x - reach > 127.0 || centre->x + reach < -128.0 || centre->y - reach > 127.0 ||
        centre->y + reach < -128.0)
    {
        return std::nullopt;
    }
    c_pseudo_data_tile* best = nullptr;
    float best_distance = 0.0f;
    for (std::int32_t x = x_first; x <= x_last; ++x)
    {
        for (std::int32_t z = z_first; z <= z_last; ++z)
        {
            c_pseudo_data_tile* tile = tile_map.find(vx_vec2i{x, z});
            if (tile == nullptr || tile->file_name.view() != path)
            {
                continue;
            }
            if (excluded != nullptr && excluded->contains(vx_vec2i{x, z}))
            {
                continue;
            }
            // The subtraction is done in double and only the difference is narrowed, which keeps
            // precision far from the origin.
            const auto dx = static_cast<float>(position.x - 1000.0 * x);
            const auto dz = static_cast<float>(position.z - 1000.0 * z);
            const float s = dx * dx + dz * dz;
            // The strict comparison keeps the first of equally near tiles, in order of x and then
            // z. Height is left out here because it adds the same amount to every candidate.
            if (best == nullptr || s < best_distance)
            {
                best = tile;
                best_distance = s;
            }
        }
    }
    if (best == nullptr)
    {
        return std::nullopt;
    }
    const auto py = static_cast<float>(position.y);
    const auto dx = static_cast<float>(1000.0 * best->x - position.x);
    const auto dz = static_cast<float>(1000.0 * best->z - position.z);
    // The height term treats the tile as lying at y = 0.
    return nearest_tile{best, py * py + dx * dx + dz * dz};
}

std::optional<vx_vec3d> c_world_tiles::purchase_start_island(const vx_vec3d& position,
                                                             std::string_view base_island,
                                                             vx_ring_array<vx_vec2i>& purchased_tiles)
{
    if (base_island.empty())
    {
        base_island = default_base_island;
    }
    c_pseudo_data_tile* tile = nullptr;
    if (const std::optional<nearest_tile> found =
            find_nearest_tile_by_name(position, 200000.0f, base_island, nullptr))
    {
        tile = found->tile;
    }
    else
    {
        // With no island of that name in reach, the tile under the position is taken instead,
        // whatever its name.
        tile = find_tile_at_position(position);
    }
    if (tile == nullptr)
    {
        return std::nullopt;
    }
    // The purchase is recorded before a spawn point is looked for, so an empty result can still
    // mean that a tile was bought. The first point of kind 6 supplies the position.
    tile->purchased = true;
    tile_add_purchased(purchased_tiles, {tile->x, tile->z});
    for (const tile_spawn_point& point : tile->spawn_points)
    {
        if (point.kind == 6)
        {
            return point.transform.translation();
        }
    }
    return std::nullopt;
}

namespace
{

// One run of the world's generation: where it places and the state its placements draw from.
struct world_generation_run
{
    c_world_tiles& tiles;
    const tile_add_context& context;
    const world_generation_settings& settings;
    bool new_world = false;
    std::uint32_t world_seed = 0;
    // Holds whatever the last placement left behind. A step that draws from it directly must seed
    // it first.
    std::uint32_t state = 0;

    // Places at the cell when it is free; the state is re-seeded with 0 and not drawn from.
    void place_at(std::string_view path, const vx_vec2i& cell)
    {
        // Both distances are 0, so exactly one cell is looked at; if it is taken or off the map,
        // nothing is placed and nothing is reported.
        tiles.place_tile_near(context, path, cell, 0, 0, 0, state, 0, new_world);
    }
};

// 2. Base island, at (0, 0) without a free check.
void place_base_island(world_generation_run& run)
{
    const std::string_view base =
        run.settings.base_island.is_empty() ? default_base_island : run.settings.base_island.view();
    if (run.tiles.add_tile_by_name(run.context, 0, 0, base, run.new_world) == nullptr)
    {
        generation_log_line(run.settings.log, "Base island \"" + std::string(base) +
                                                  "\" is not a known tile; nothing placed at (0, 0)");
    }
}

// 4. Numbered region sets: the files that exist below "rom/".
void place_region_sets(world_generation_run& run)
{
    // The lock is needed to look for files, so without one the region sets are skipped.
    if (run.settings.file_lock == nullptr)
    {
        return;
    }
    for (const region_set& set : region_sets)
    {
        for (std::int32_t i = 0; i <= set.i_last; ++i)
        {
            for (std::int32_t j = 0; j <= set.j_last; ++j)
            {
                // The indices serve as both file name and cell: i = 3, j = 0 ends the name in
                // 3_0.xml and lands at (3, 0) plus the set's offset. Both last indices are
                // included.
                const std::string name =
                    std::string(set.prefix) + std::to_string(i) + "_" + std::to_string(j) + ".xml";
                if (!data_file_missing(*run.settings.file_lock, data_location_rom, vx_string(name.c_str())))
                {
                    run.place_at(name, add({i, j}, set.offset));
                }
            }
        }
    }
}

// 5. Coastal cells: empty cells of the home region with a tile within 20 cells.
void find_coastal_cells(c_world_tiles& tiles)
{
    vx_ring_array<c_pseudo_data_tile*> near;
    for (std::int32_t i = 0; i <= 50; ++i)
    {
        for (std::int32_t j = 0; j <= 35; ++j)
        {
            // Covers x from -38 to 12 and z from -35 to 0.
            const vx_vec2i p{i - 38, j - 35};
            // The array is reused, so it is emptied to let the test below see only this cell's
            // neighbourhood.
            near.destroy();
            tiles.tile_map.query_rect(near, {p.x - 20, p.y - 20}, {p.x + 20, p.y + 20});
            if (!near.empty() && tiles.tile_map.find(p) == nullptr)
            {
                tiles.coastal_ocean_cells.push_back(p);
            }
        }
    }
}

// 6. The arctic centre (the state is 0 here, so it is always (-29, 90)) and its group.
vx_vec2i place_arctic(world_generation_run& run)
{
    run.state = 0;
    // dz is drawn before dx; swapping the lines would move the centre. The fixed centre (-29, 90)
    // corresponds to dx = -9 and dz = 0.
    const std::int32_t arctic_dz = random_lcg_i16_range(run.state, -5, 5);
    const std::int32_t arctic_dx = random_lcg_i16_range(run.state, -20, 20);
    const vx_vec2i arctic{-20 + arctic_dx, 90 + arctic_dz};
    for (const fixed_tile& tile : arctic_tiles)
    {
        run.place_at(tile.path, add(arctic, tile.cell));
    }
    run.tiles.place_tile_near(run.context, "data/tiles/arctic_island_survey.xml", arctic, 0, 5,
                              run.world_seed + arctic_survey_seed, run.state, 2, run.new_world);
    run.place_at("data/tiles/island11.xml", {0, -1});
    return arctic;
}

// The tiles of a ring table around the archipelago's centre, each from its own seed; the cell of
// the player base on the oil rig when the table holds it.
vx_vec2i place_ring_tiles(world_generation_run& run, std::span<const ring_tile> ring_tiles)
{
    vx_vec2i oil_rig_playerbase;
    for (const ring_tile& tile : ring_tiles)
    {
        // Since every row has its own seed, an added row does not shift the draws of the others;
        // it can affect them only by occupying a cell they would have taken.
        const vx_vec2i cell = run.tiles.place_tile_near(
            run.context, tile.path, archipelago_centre, tile.min_distance, tile.max_distance,
            run.world_seed + tile.seed_constant, run.state, 0, run.new_world);
        if (tile.path == "data/tiles/oil_rig_playerbase.xml")
        {
            oil_rig_playerbase = cell;
        }
    }
    return oil_rig_playerbase;
}

// 9. The volcano group; around (0, 0) when its centre found no cell.
vx_vec2i place_volcano(world_generation_run& run, const vx_vec2i& arctic)
{
    // The larger offset from the arctic centre is 4 to 11 cells, and the margin of 1 also keeps
    // the centre tile away from neighbours already placed.
    const vx_vec2i volcano =
        run.tiles.place_tile_near(run.context, volcano_centre_tile, arctic, 4, 10,
                                  run.world_seed + volcano_seed, run.state, 1, run.new_world);
    for (const fixed_tile& tile : volcano_tiles)
    {
        run.place_at(tile.path, add(volcano, tile.cell));
    }
    return volcano;
}

// 11. Fillers: 256 placements at free cells (a name the catalogue lacks still counts, so the
// step ends); capped in case the region has no free cell left.
void place_fillers(world_generation_run& run)
{
    run.state = run.world_seed + filler_seed;
    std::uint32_t placed = 0;
    std::uint32_t passes = 0;
    while (placed < 256)
    {
        if (++passes > filler_pass_limit)
        {
            generation_log_line(run.settings.log, "World generation placed " + std::to_string(placed) +
                                                      " of 256 filler islands: no free cell found");
            break;
        }
        // All four values are drawn before the cell is tested, so a taken cell uses up as many as
        // a free one, and both name indices are drawn though only one is used.
        const std::int32_t x = random_lcg_i16_range(run.state, -63, 64);
        const std::int32_t z = random_lcg_i16_range(run.state, -63, 64);
        const std::int32_t a = random_lcg_u16_range(run.state, 0, 9);
        const std::int32_t b = random_lcg_u16_range(run.state, 0, 14);
        if (run.tiles.tile_map.find(vx_vec2i{x, z}) != nullptr)
        {
            continue;
        }
        run.tiles.add_tile_by_name(
            run.context, x, z,
            filler_tile_name(z, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)), run.new_world);
        ++placed;
    }
}

// 12. A wind turbine near every tile of type 8, all from the same seed.
void place_wind_turbines(world_generation_run& run)
{
    vx_ring_array<c_pseudo_data_tile*> near;
    // The list is gathered before any turbine is placed, so the loop does not run over the map
    // while tiles are being added to it.
    run.tiles.tile_map.query_rect(near, {-63, -63}, {64, 64});
    for (const c_pseudo_data_tile* tile : near)
    {
        if (tile->tile_type == e_tile_type::brinkfield)
        {
            // Distances 1 and 2 give offsets of up to 3 cells and never the tile's own cell. With
            // a shared seed each such tile tries the same offsets in the same order, and they
            // differ only where cells are taken.
            run.tiles.place_tile_near(run.context, "data/tiles/wind_turbine.xml", {tile->x, tile->z}, 1, 2,
                                      run.world_seed + wind_turbine_seed, run.state, 0, run.new_world);
        }
    }
}

// 13. Ice shelves around the arctic centre from their own state.
void place_ice_shelves(world_generation_run& run, const vx_vec2i& arctic)
{
    // Kept apart from run.state because place_tile_near overwrites that on every pass, which would
    // break this sequence of draws.
    std::uint32_t ice = run.world_seed + ice_shelf_seed;
    for (std::uint32_t k = 0; k < 512; ++k)
    {
        const float r = random_float_lcg(ice, 1.0f, 6.0f);
        const float theta = random_float_lcg(ice, 0.0f, 6.2831855f);
        // Squaring turns the range 1 to 6 into distances of 1 to 36 cells: r = 2 gives 4 cells and
        // r = 5 gives 25.
        const float d = r * r;
        const vx_vec2i offset{round_to_int(d * std::cos(theta)), round_to_int(-d * std::sin(theta))};
        const std::uint32_t n = random_lcg_next(ice) % 12 + 1;
        const std::uint32_t q = random_lcg_next(ice) & 3u;
        char name[64];
        std::snprintf(name, sizeof(name), "data/tiles/ice_shelf_%02u_rot_%u.xml", n, q);
        // With a maximum distance of 0 the seed has no say in the cell. A taken or off-map cell is
        // skipped, so fewer than 512 shelves may result.
        run.tiles.place_tile_near(run.context, name, add(arctic, offset), 0, 0,
                                  run.world_seed + ice_shelf_seed + k, run.state, 0, run.new_world);
    }
}

} // namespace

world_generation_result c_world_tiles::generate_world(const tile_add_context& context,
                                                      const world_generation_settings& settings)
{
    world_generation_result result;
    // The values follow the order of the run's fields, so a field added or moved there must be
    // matched here.
    world_generation_run run{*this, context, settings, settings.new_world, settings.seed, 0};

    // 1. Start.
    coastal_ocean_cells.destroy();
    seed = run.world_seed;
    run.state = 0;

    // 2.
    place_base_island(run);

    // 3. Fixed home tiles.
    for (const fixed_tile& tile : home_tiles)
    {
        run.place_at(tile.path, tile.cell);
    }

    // 4. and 5.
    place_region_sets(run);
    // Has to run before the arctic and later steps, so that only the base, home and region tiles
    // count as coast. The list is a snapshot: a filler may later occupy one of its cells.
    find_coastal_cells(*this);

    // 6.
    result.arctic_centre = place_arctic(run);

    // 7. The railway.
    run.state = run.world_seed + railway_seed;
    // The railway draws from the state seeded just above; the placements before it would otherwise
    // have left their own value there.
    generate_railway(context, result.arctic_centre, run.state, run.new_world);

    // 8. The main archipelago.
    result.oil_rig_playerbase = place_ring_tiles(run, archipelago_tiles);

    // 9.
    result.volcano_centre = place_volcano(run, result.arctic_centre);

    // 10. Seabed tiles.
    place_ring_tiles(run, seabed_tiles);

    // 11. to 13.
    place_fillers(run);
    place_wind_turbines(run);
    place_ice_shelves(run, result.arctic_centre);

    // 14. The island mask (no upload on a headless server) and the trade rates. A new world's
    // oil deposits; a loaded world's bought tiles.
    rebuild_island_mask(nullptr);
    update_trade_rates();
    // Needs both the arctic and the oil rig cells, so it can only follow steps 6 and 8.
    if (run.new_world)
        place_oil_deposits(oil_deposits, result.arctic_centre, result.oil_rig_playerbase);
    if (!run.new_world && settings.purchased_tiles != nullptr)
    {
        for (const vx_vec2i& cell : *settings.purchased_tiles)
        {
            // Saved cells that hold no tile in this world are passed over.
            if (c_pseudo_data_tile* tile = tile_map.find(cell))
            {
                tile->purchased = true;
            }
        }
    }
    return result;
}
