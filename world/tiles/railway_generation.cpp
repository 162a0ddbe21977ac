/*
 * Plans the railway in a cell map of its own and turns the result into world tiles only at the
 * end, so abandoned attempts leave the tile grid untouched. Each attempt clears the map, sets the
 * fixed stations, draws cells for four more and then walks the routes between them one after
 * another. Map cells point into a piece table built once beforehand, so the table has to outlive
 * the map and stay unchanged while it is in use. One random state runs through all the draws, so
 * adding, dropping or reordering a draw changes the network a seed gives.
 */
#include "world/tiles/railway_generation.h"

#include "engine/core/random.h"
#include "world/tiles/c_world_tiles.h"

#include <bit>
#include <cmath>
#include <string>

namespace
{

// Odd indices are the diagonals and neighbouring entries lie 45 degrees apart; the crossing test
// and the direction cone below rely on both.
constexpr std::array<vx_vec2i, 8> direction_steps{
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

vx_vec2i cell_add(const vx_vec2i& a, const vx_vec2i& b)
{
    return {a.x + b.x, a.y + b.y};
}

bool connects(const track_piece* piece, std::uint32_t k)
{
    // The mask wraps the index, so callers can pass sums such as n + 6 directly.
    return piece != nullptr && (piece->connections & (1u << (k & 7u))) != 0;
}

// The map's piece at the cell; null when none (or the cell lies beyond the map).
const track_piece* piece_at(const track_cell_map& map, const vx_vec2i& cell)
{
    const track_cell* entry = map.find(cell);
    return entry != nullptr ? entry->piece : nullptr;
}

// The map takes ownership of the cell entry but merely borrows the piece. False means the map
// returned null for the insertion.
bool insert_piece(track_cell_map& map, const track_piece* piece, const vx_vec2i& cell)
{
    auto entry = vx_make_owned<track_cell>();
    entry->piece = piece;
    entry->cell = cell;
    return map.insert(std::move(entry), cell) != nullptr;
}

// Where the walk stands: the last cell reached and the side by which the next step leaves it.
struct walker_state
{
    std::uint32_t direction = 0;
    vx_vec2i cell;
};

} // namespace

vx_vec2i track_direction_step(std::uint32_t k)
{
    return direction_steps.at(k & 7u);
}

void build_track_piece_table(const c_world_tiles& grid, vx_ring_array<track_piece>& table)
{
    for (const track_piece_row& row : track_piece_rows)
    {
        track_piece& piece = table.emplace_back();
        const std::string path = "data/tiles/" + std::string(row.name) + ".xml";
        // A piece whose entry is null stays in the table and can still be drawn for a route; it
        // just adds no tile at the end.
        piece.definition = grid.find_catalogue_entry(path);
        piece.connections = row.connections;
        piece.name = vx_string(std::string(row.name).c_str());
        piece.is_track = row.is_track;
        piece.allowed_north = row.allowed_north;
        piece.adds_tile = row.adds_tile;
        piece.weight = row.weight;
    }
}

const track_piece* find_track_piece(const vx_ring_array<track_piece>& table, std::string_view name)
{
    for (const track_piece& piece : table)
    {
        if (piece.name.view() == name)
        {
            return &piece;
        }
    }
    return nullptr;
}

// Takes the largest dot product between the unit vector and the eight unit steps. For (3, -5) that
// is about (0.51, -0.86): index 3 scores 0.97 and index 4 scores 0.86, so the result is 3.
std::uint32_t nearest_direction_index(const vx_vec2i& v)
{
    float x = static_cast<float>(v.x);
    float z = static_cast<float>(v.y);
    const float length = std::sqrt(x * x + z * z);
    if (length > 0.0f)
    {
        x /= length;
        z /= length;
    }
    else
    {
        x = 1.0f;
        z = 0.0f;
    }
    std::uint32_t best = 0;
    float best_dot = 0.0f;
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        const vx_vec2i step = direction_steps.at(k);
        // Diagonal steps have length sqrt(2) and must be scaled down, or they would win too often:
        // for (10, 1), index 1 would score 1.09 against 0.99 for index 2.
        const float scale = step.x != 0 && step.y != 0 ? 1.0f / std::sqrt(2.0f) : 1.0f;
        const float dot = (static_cast<float>(step.x) * x + static_cast<float>(step.y) * z) * scale;
        if (k == 0 || dot > best_dot)
        {
            best = k;
            best_dot = dot;
        }
    }
    return best;
}

const track_piece* choose_track_piece(const vx_ring_array<track_piece>& table, std::uint32_t required,
                                      std::uint32_t count, const vx_vec2i& to_target, const vx_vec2i& cell,
                                      std::uint32_t& state)
{
    const std::uint32_t g = nearest_direction_index(to_target);
    // The target's direction and its two neighbours, wrapping at 0 and 7. A target due south (g =
    // 4) gives bits 3, 4 and 5, which is 56.
    const std::uint32_t cone = (1u << ((g + 7) & 7u)) | (1u << g) | (1u << ((g + 1) & 7u));
    const auto candidate = [&](const track_piece& piece)
    {
        // Required sides are exempt from the cone, since the side the rail came in by usually
        // points away from the target. With required 1, count 2 and cone 56, the connections 17, 9
        // and 33 qualify.
        return (piece.connections & required) == required &&
               static_cast<std::uint32_t>(std::popcount(piece.connections)) == count &&
               (piece.connections & ~required & ~cone) == 0 &&
               (cell.y <= track_variant_z_limit || piece.allowed_north != 0);
    };
    std::int64_t total = 0;
    bool any = false;
    for (const track_piece& piece : table)
    {
        if (candidate(piece))
        {
            any = true;
            total += piece.weight;
        }
    }
    if (!any || total == 0)
    {
        return nullptr;
    }
    const auto w = static_cast<std::uint16_t>(total);
    // The draw runs from 0 to the total inclusive, so a first candidate of weight 6 wins on 0 to
    // 6. After that r is at least 1, which keeps a later piece of weight 0, such as the
    // shipbreaking station with connections 17, from being picked.
    std::int64_t r = random_lcg_next(state) % (static_cast<std::uint32_t>(w) + 1u);
    for (const track_piece& piece : table)
    {
        if (!candidate(piece))
        {
            continue;
        }
        if (piece.weight >= r)
        {
            return &piece;
        }
        r -= piece.weight;
    }
    return nullptr;
}

std::optional<vx_vec2i> find_station_cell(const c_world_tiles& grid, const track_cell_map& map,
                                          const vx_vec2i& centre, std::int32_t radius, std::uint32_t& state)
{
    vx_ring_array<c_pseudo_data_tile*> tiles;
    vx_ring_array<track_cell*> tracks;
    for (std::uint32_t attempt = 0; attempt < 1000; ++attempt)
    {
        vx_vec2i offset{0, 0};
        if (radius > 0)
        {
            // The remainder reaches radius + 1, so radius 4 gives offsets from -5 to 5 on each
            // axis. Sizes are drawn before signs; a radius of 0 draws nothing and tests the centre
            // itself.
            const auto span = static_cast<std::uint32_t>(radius) + 2u;
            const auto tx = static_cast<std::int32_t>(random_lcg_next(state) % span);
            const auto tz = static_cast<std::int32_t>(random_lcg_next(state) % span);
            offset.x = (random_lcg_next(state) & 1u) != 0 ? tx : -tx;
            offset.y = (random_lcg_next(state) & 1u) != 0 ? tz : -tz;
        }
        const vx_vec2i p = cell_add(centre, offset);
        if (!track_cell_map::in_range(p) || grid.tile_map.find(p) != nullptr || map.find(p) != nullptr)
        {
            continue;
        }
        // The emptiness test below must see hits of this attempt alone, not those of a rejected
        // one.
        tiles.destroy();
        tracks.destroy();
        grid.tile_map.query_rect(tiles, {p.x - 2, p.y - 2}, {p.x + 2, p.y + 2});
        map.query_rect(tracks, {p.x - 2, p.y - 2}, {p.x + 2, p.y + 2});
        if (tiles.empty() && tracks.empty())
        {
            return p;
        }
    }
    return std::nullopt;
}

// Walks cell by cell, drawing a piece for each step, and undoes the latest cells when a step is
// blocked. On failure the cells still laid stay in the map; the caller clears it before the next
// attempt.
bool build_track_route(const c_world_tiles& grid, const vx_vec2i& start, std::uint32_t direction,
                       const vx_vec2i& target, const vx_ring_array<track_piece>& table, track_cell_map& map,
                       std::uint32_t& state)
{
    walker_state walker{direction & 7u, start};
    // The cells placed by this route and the walker before each step.
    vx_ring_array<vx_vec2i> placed;
    vx_ring_array<walker_state> earlier;
    for (std::uint32_t iteration = 0; iteration < track_route_iteration_limit; ++iteration)
    {
        const std::uint32_t n = walker.direction;
        const vx_vec2i p = cell_add(walker.cell, track_direction_step(n));
        const std::uint32_t back = (n + 4) & 7u;
        const vx_vec2i to_target{target.x - walker.cell.x, target.y - walker.cell.y};
        // The walk may not go below the target's z, from where it would have to turn back.
        bool blocked = p.y < target.y;
        // A diagonal may not cross a diagonal of the other orientation.
        if (!blocked && (n & 1u) != 0)
        {
            // From (0, 0) heading 1 to (1, 1), the cells beside the step are (0, 1) and (1, 0). A
            // rail leaving the first in direction 3 or the second in direction 7 would cross it.
            const vx_vec2i a = cell_add(walker.cell, track_direction_step(n + 7));
            const vx_vec2i b = cell_add(walker.cell, track_direction_step(n + 1));
            blocked = connects(piece_at(map, a), n + 2) || connects(piece_at(map, b), n + 6);
        }
        if (!blocked)
        {
            if (const track_cell* existing = map.find(p))
            {
                // Touching the target is not enough; it must have a rail on the side of arrival. A
                // hub with connections 17 accepts a step heading 4 (back 0) but not one heading 5
                // (back 1).
                if (connects(existing->piece, back) && p == target)
                {
                    return true;
                }
                if (existing->piece != nullptr && existing->piece->is_track != 0)
                {
                    // The fork keeps the old track's sides and adds the arrival side. Meeting
                    // connections 17 with back 1 requires 19, which a straight fork provides. A
                    // track that already has three other sides would need four, so no piece fits
                    // and the step is blocked.
                    const track_piece* fork = choose_track_piece(
                        table, existing->piece->connections | (1u << back), 3, to_target, p, state);
                    if (fork != nullptr)
                    {
                        // The map owns the old entry, so its connections must be read for the
                        // choice above before it is removed here.
                        map.remove(p);
                        insert_piece(map, fork, p);
                        return true;
                    }
                }
                blocked = true;
            }
            else if (!track_cell_map::in_range(p) || grid.tile_map.find(p) != nullptr)
            {
                blocked = true;
            }
            else
            {
                // Null when no piece with the arrival side leads on within the cone; the step then
                // counts as blocked.
                const track_piece* piece = choose_track_piece(table, 1u << back, 2, to_target, p, state);
                if (piece == nullptr || !insert_piece(map, piece, p))
                {
                    blocked = true;
                }
                else
                {
                    // The two lists grow and shrink together: entry i of one is the cell laid,
                    // entry i of the other the walker as it stood before laying it.
                    placed.push_back(p);
                    earlier.push_back(walker);
                    walker.cell = p;
                    // Leave by the lowest other side of the piece.
                    for (std::uint32_t k = 0; k < 8; ++k)
                    {
                        // The piece has two sides, so the one that is not back is the exit.
                        // Heading 4 onto connections 9 (bits 0 and 3) turns the walk to 3.
                        if (k != back && connects(piece, k))
                        {
                            walker.direction = k;
                            break;
                        }
                    }
                }
            }
        }
        if (blocked)
        {
            // Undoing several cells gives the walk room to go round an obstacle, and the advanced
            // random state lets it draw other pieces. With fewer than ten cells laid it returns to
            // the start; blocked steps there still use up iterations, so the loop ends.
            for (std::uint32_t popped = 0; popped < track_backtrack_depth && !placed.empty(); ++popped)
            {
                map.remove(placed.at(placed.size() - 1));
                placed.pop_back();
                walker = earlier.at(earlier.size() - 1);
                earlier.pop_back();
            }
        }
    }
    return false;
}

void c_world_tiles::generate_railway(const tile_add_context& context, const vx_vec2i& arctic_centre,
                                     std::uint32_t& state, bool new_world)
{
    vx_ring_array<track_piece> table;
    build_track_piece_table(*this, table);
    track_cell_map map;
    const auto station = [&](std::string_view name, const vx_vec2i& cell)
    { insert_piece(map, find_track_piece(table, name), cell); };
    const vx_vec2i arctic_station = cell_add(arctic_centre, {0, -1});

    for (std::uint32_t attempt = 0; attempt < railway_attempt_limit; ++attempt)
    {
        map.clear();
        // The six fixed stations have adds_tile 0: they give routes a start, a target and a rail
        // side, but add no tile themselves.
        station("arctic_tile_32", arctic_station);
        station("island_33_tile_04", {-18, -2});
        station("mega_island_0_4", {-8, -9});
        station("mega_island_8_0", {0, -12});
        station("island_33_tile_end_2", {-12, -4});
        station("arid_island_21_15", {-3, -25});

        // The hub south of the arctic centre, then three stations around it. A station without a
        // cell fails the attempt before its routes run.
        const std::array<std::string_view, 4> names{
            "arctic_island_shipbreaking", "island_41_underwater_mining", "island_37_container_depot",
            "arctic_island_oil_refinery"};
        std::array<vx_vec2i, 4> cells{};
        bool stations_found = true;
        for (std::uint32_t i = 0; i < names.size(); ++i)
        {
            const vx_vec2i centre = i == 0 ? cell_add(arctic_centre, {0, -5}) : arctic_centre;
            const std::optional<vx_vec2i> cell = find_station_cell(*this, map, centre, i == 0 ? 4 : 5, state);
            if (!cell)
            {
                stations_found = false;
                break;
            }
            cells.at(i) = *cell;
            // Entered at once, so that the next station's search keeps its distance from this one.
            station(names.at(i), *cell);
        }
        if (!stations_found)
        {
            continue;
        }
        const vx_vec2i hub = cells.at(0);
        struct route
        {
            vx_vec2i start;
            std::uint32_t direction;
            vx_vec2i target;
        };
        // Each direction must be a side the start piece has, for example 5 for the mining station
        // with connections 32. Order matters too, as later routes can fork into the tracks of
        // earlier ones.
        const std::array<route, 7> routes{{
            {hub, 4, {-18, -2}},
            {arctic_station, 4, hub},
            {cells.at(1), 5, hub},
            {cells.at(2), 3, hub},
            {cells.at(3), 5, hub},
            {{0, -12}, 4, {-3, -25}},
            {{-12, -4}, 4, {-8, -9}},
        }};
        bool all = true;
        for (const route& r : routes)
        {
            // The call stands left of && so that the remaining routes run, and draw, even after
            // one has failed.
            all = build_track_route(*this, r.start, r.direction, r.target, table, map, state) && all;
        }
        if (all)
        {
            break;
        }
    }

    // Reached after a complete attempt or after the last one, whose map is used as it stands.
    vx_ring_array<track_cell*> entries;
    map.query_rect(entries, {-128, -128}, {127, 127});
    for (const track_cell* entry : entries)
    {
        if (entry->piece != nullptr && entry->piece->adds_tile != 0 && entry->piece->definition != nullptr)
        {
            add_tile(context, entry->cell.x, entry->cell.y, entry->piece->definition->path.view(),
                     &entry->piece->definition->definition, new_world);
        }
    }
}
