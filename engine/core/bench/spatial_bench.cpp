// Cell trees and the bounds octree against a hash map keyed by packed cell coordinates,
// on the same data in the same run.

#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/spatial/vx_cell_tree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

struct cell_record
{
    std::int32_t id = 0;
};

using cell_tree = vx_cell_octree<const cell_record, 512, vx_cell_payload::borrowed>;
using cell_map = std::unordered_map<std::uint64_t, const cell_record*>;

// Each axis gets its own 21-bit field, z lowest and x highest, after adding 512 so that small
// negative coordinates become non-negative: (-1, 0, 2) gives the fields 511, 512 and 514.
// Coordinates must lie from -512 up to 2^21 - 513; outside that a field can spill into its
// neighbour, and two cells may share a key.
std::uint64_t pack(const vx_vec3i& c)
{
    return (std::uint64_t{static_cast<std::uint32_t>(c.x + 512)} << 42) |
           (std::uint64_t{static_cast<std::uint32_t>(c.y + 512)} << 21) |
           std::uint64_t{static_cast<std::uint32_t>(c.z + 512)};
}

// n distinct random cells filling about half of a cube centred on the origin (a body's voxels),
// in random order, with their records.
struct cell_set
{
    // cells[i] and records[i] belong together by index. Trees and maps are filled with the
    // addresses of the records, so the vector must not be resized after construction.
    std::vector<vx_vec3i> cells;
    std::vector<cell_record> records;
    std::int32_t side = 0;

    explicit cell_set(std::size_t n)
    {
        // The cube has room for at least 2n cells: 100,000 gives cbrt(200,000) = 58.5 and a side
        // of 59, 1,000,000 gives a side of 126.
        side = static_cast<std::int32_t>(std::ceil(std::cbrt(2.0 * static_cast<double>(n))));
        std::mt19937 rng(12345);
        // Both ends are inclusive, so the range holds exactly `side` values: -29..29 for 59 and
        // -63..62 for 126, well inside what pack can encode.
        std::uniform_int_distribution<std::int32_t> coord(-side / 2, side - side / 2 - 1);
        std::unordered_set<std::uint64_t> seen;
        // A repeated cell is drawn again until n distinct ones exist. As no more than half of the
        // cube gets filled, at least about every second draw is new; a cube of fewer than n cells
        // would keep this loop running forever.
        while (cells.size() < n)
        {
            const vx_vec3i c(coord(rng), coord(rng), coord(rng));
            if (seen.insert(pack(c)).second)
                cells.push_back(c);
        }
        records.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            records[i].id = static_cast<std::int32_t>(i);
    }

    // Random query boxes of edge `edge` inside the occupied cube.
    std::vector<std::pair<vx_vec3i, vx_vec3i>> boxes(std::int32_t edge, std::size_t count) const
    {
        std::mt19937 rng(777);
        // The upper end leaves room for the whole box: with side 59 and edge 16 the low corner is
        // at most 14 and the high corner at most 14 + 15 = 29, the last cell of the cube. The edge
        // must not exceed the side, or the distribution gets an inverted range.
        std::uniform_int_distribution<std::int32_t> coord(-side / 2, side - side / 2 - edge);
        std::vector<std::pair<vx_vec3i, vx_vec3i>> out;
        for (std::size_t i = 0; i < count; ++i)
        {
            const vx_vec3i lo(coord(rng), coord(rng), coord(rng));
            out.push_back({lo, {lo.x + edge - 1, lo.y + edge - 1, lo.z + edge - 1}});
        }
        return out;
    }
};

// Both sets are built on the first call, whichever size is asked for, and live until the program
// ends, so containers may keep pointers into them. A size other than 100,000 gets the large set.
const cell_set& cells_of(std::size_t n)
{
    static const cell_set small(100'000);
    static const cell_set large(1'000'000);
    return n == small.cells.size() ? small : large;
}

void fill(cell_tree& tree, const cell_set& s)
{
    for (std::size_t i = 0; i < s.cells.size(); ++i)
        tree.insert(&s.records[i], s.cells[i]);
}

void fill(cell_map& map, const cell_set& s)
{
    // Reserving avoids rehashing while the map fills; in the insert benchmark this allocation is
    // part of the measured time. The packed keys are distinct, so no emplace is dropped.
    map.reserve(s.cells.size());
    for (std::size_t i = 0; i < s.cells.size(); ++i)
        map.emplace(pack(s.cells[i]), &s.records[i]);
}

// f(cell) for every cell of [lo, hi] (inclusive), x slowest.
template <typename F>
void for_each_cell(const vx_vec3i& lo, const vx_vec3i& hi, F&& f)
{
    for (std::int32_t x = lo.x; x <= hi.x; ++x)
        for (std::int32_t y = lo.y; y <= hi.y; ++y)
            for (std::int32_t z = lo.z; z <= hi.z; ++z)
                f(vx_vec3i(x, y, z));
}

// One query per iteration, over the boxes in turn: query(result, box) fills the emptied result
// list. Items processed: the results found.
template <typename Result, typename Box, typename Query>
void run_queries(benchmark::State& state, const std::vector<Box>& boxes, Query&& query)
{
    // The list lives outside the loop because clear() keeps its capacity: once it has grown, the
    // timing shows the query and not the allocation of the result. The boxes must not be empty,
    // since boxes[0] is read first.
    std::vector<Result> result;
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state)
    {
        result.clear();
        query(result, boxes[i]);
        found += static_cast<std::int64_t>(result.size());
        benchmark::DoNotOptimize(result.data());
        i = (i + 1) % boxes.size();
    }
    state.SetItemsProcessed(found);
}

// ---- insert --------------------------------------------------------------------------------

void BM_cell_tree_insert(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        cell_tree tree;
        fill(tree, s);
        benchmark::DoNotOptimize(tree.count());
        // Emptying the tree is kept out of the timing, and the destructor, which runs after
        // ResumeTiming, then finds an empty tree.
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_hash_map_insert(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        cell_map map;
        fill(map, s);
        benchmark::DoNotOptimize(map.size());
        state.PauseTiming();
        // Assigning a fresh map frees the nodes while the clock is stopped, which leaves next to
        // nothing for the timed destructor.
        map = cell_map();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- find (stored cells, in an order unrelated to their position) -----------------------

// One lookup per iteration, over the stored cells in a shuffled order: find(cell).
template <typename Find>
void run_lookups(benchmark::State& state, const cell_set& s, Find&& find)
{
    std::vector<vx_vec3i> order = s.cells;
    std::mt19937 rng(99);
    std::shuffle(order.begin(), order.end(), rng);
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(find(order[i]));
        // A compare wraps the index without the division that % would add to each timed lookup.
        i = i + 1 == order.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_cell_tree_find(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    cell_tree tree;
    fill(tree, s);
    run_lookups(state, s, [&](const vx_vec3i& cell) { return tree.find(cell); });
}

void BM_hash_map_find(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    cell_map map;
    fill(map, s);
    // Packing the coordinates is timed as part of the lookup, being work the map needs for each
    // cell. The cells asked for are all stored, so the null result does not occur here.
    run_lookups(state, s,
                [&](const vx_vec3i& cell)
                {
                    const auto it = map.find(pack(cell));
                    return it == map.end() ? nullptr : it->second;
                });
}

// ---- range query: boxes of 16^3 cells inside the occupied cube ---------------------------

constexpr std::int32_t range_edge = 16;

void BM_cell_tree_range(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    cell_tree tree;
    fill(tree, s);
    // The boxes come from a fixed seed, so the three range benchmarks get the same 256 queries for
    // the same set. About half of the 4,096 cells in a box are stored, roughly 2,000 results per
    // query.
    run_queries<const cell_record*>(state, s.boxes(range_edge, 256),
                                    [&](auto& result, const auto& box)
                                    { tree.query_box(result, box.first, box.second); });
}

// Per-cell lookups over the box: the fair form for boxes far smaller than the stored set.
void BM_hash_map_range_lookup(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    cell_map map;
    fill(map, s);
    const auto query = [&](std::vector<const cell_record*>& result, const std::pair<vx_vec3i, vx_vec3i>& box)
    {
        // This makes 16 * 16 * 16 = 4,096 probes per query however many cells the map holds, while
        // the cost of the scan below grows with the map.
        for_each_cell(box.first, box.second,
                      [&](const vx_vec3i& cell)
                      {
                          const auto it = map.find(pack(cell));
                          if (it != map.end())
                              result.push_back(it->second);
                      });
    };
    run_queries<const cell_record*>(state, s.boxes(range_edge, 256), query);
}

// A scan of every entry: the other way to answer a range on a hash map.
void BM_hash_map_range_scan(benchmark::State& state)
{
    const cell_set& s = cells_of(static_cast<std::size_t>(state.range(0)));
    cell_map map;
    fill(map, s);
    const auto query = [&](std::vector<const cell_record*>& result, const std::pair<vx_vec3i, vx_vec3i>& box)
    {
        // The corners carry the same offset as the keys, so comparing unsigned fields keeps the
        // order of the signed coordinates. A box with z from -5 to 10 has the fields 507 to 522; a
        // cell at z = 3 has 515 and passes.
        const std::uint64_t lo = pack(box.first);
        const std::uint64_t hi = pack(box.second);
        const std::uint64_t field = (std::uint64_t{1} << 21) - 1;
        for (const auto& [key, record] : map)
        {
            bool in = true;
            // Shifts 0, 21 and 42 pick z, y and x. Each axis needs its own test: comparing whole
            // keys would let x decide first and admit cells whose y or z lies outside the box.
            for (int shift = 0; shift <= 42; shift += 21)
            {
                const std::uint64_t v = (key >> shift) & field;
                in &= v >= ((lo >> shift) & field) && v <= ((hi >> shift) & field);
            }
            if (in)
                result.push_back(record);
        }
    };
    run_queries<const cell_record*>(state, s.boxes(range_edge, 256), query);
}

// The sizes here must be the ones cells_of knows. Another value would run on the million-cell set,
// while the insert benchmarks would still count range(0) items.
BENCHMARK(BM_cell_tree_insert)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hash_map_insert)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cell_tree_find)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_hash_map_find)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_cell_tree_range)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_hash_map_range_lookup)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_hash_map_range_scan)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// ---- bounds octree: 10^4 boxes of about 10 m, overlap queries of 60 m ---------------------

struct box_set
{
    std::vector<vx_aabbd> items;
    std::vector<vx_aabbd> queries;

    box_set()
    {
        std::mt19937 rng(4242);
        std::uniform_real_distribution<double> pos(-500.0, 500.0);
        std::uniform_real_distribution<double> size(2.0, 20.0);
        for (int i = 0; i < 10'000; ++i)
        {
            // Scaling y by 0.1 puts the low corners in a flat slab, 1,000 m wide in x and z but
            // only 100 m high.
            const vx_vec3d lo(pos(rng), pos(rng) * 0.1, pos(rng));
            items.emplace_back(lo, vx_vec3d(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        }
        for (int i = 0; i < 256; ++i)
        {
            const vx_vec3d lo(pos(rng), pos(rng) * 0.1, pos(rng));
            queries.emplace_back(lo, vx_vec3d(lo.x + 60.0, lo.y + 60.0, lo.z + 60.0));
        }
    }
};

const box_set& boxes()
{
    static const box_set set;
    return set;
}

// Two boxes are apart as soon as one ends before the other begins on some axis. The comparisons
// are strict, so boxes that just touch overlap: a.max.x = 10 with b.min.x = 10 gives true.
bool overlaps(const vx_aabbd& a, const vx_aabbd& b)
{
    return !(a.min.x > b.max.x || a.min.y > b.max.y || a.min.z > b.max.z || a.max.x < b.min.x ||
             a.max.y < b.min.y || a.max.z < b.min.z);
}

void BM_bounds_octree_query(benchmark::State& state)
{
    const box_set& b = boxes();
    vx_bounds_octree<std::int32_t> tree({0, 0, 0}, 1024, 4);
    // The payload is the index of the box. The tree is filled before the timed loop, so only
    // queries are measured.
    for (std::size_t i = 0; i < b.items.size(); ++i)
        tree.insert(b.items[i].min, b.items[i].max,
                    vx_make_owned<std::int32_t>(static_cast<std::int32_t>(i)));
    run_queries<vx_bounds_octree<std::int32_t>::item*>(
        state, b.queries, [&](auto& result, const vx_aabbd& q) { tree.query(result, q); });
}

// The same boxes in a hash grid of 32 m cells keyed by packed cell coordinates: each box is
// listed in every cell it touches; a query visits the cells of its box and drops repeats.
void BM_hash_grid_query(benchmark::State& state)
{
    const box_set& b = boxes();
    constexpr double cell = 32.0;
    const auto cell_of = [](const vx_vec3d& v)
    {
        // floor, not a plain cast, which would round towards zero and merge the cells on both
        // sides of the origin: -10 m belongs to cell -1, not 0.
        const auto axis = [](double c) { return static_cast<std::int32_t>(std::floor(c / cell)); };
        return vx_vec3i(axis(v.x), axis(v.y), axis(v.z));
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
    for (std::uint32_t i = 0; i < b.items.size(); ++i)
    {
        const vx_aabbd& box = b.items[i];
        // With edges of at most 20 m a box touches one or two cells per axis, so it is listed up
        // to eight times: x from -40 to -30 lies in cells -2 and -1.
        for_each_cell(cell_of(box.min), cell_of(box.max),
                      [&](const vx_vec3i& c) { grid[pack(c)].push_back(i); });
    }
    std::vector<std::uint32_t> stamp(b.items.size(), 0);
    // stamp[item] holds the number of the last query that saw the item, which saves clearing
    // 10,000 flags per query. Counting up before use makes the first query 1, so the initial zeros
    // mean "not seen".
    std::uint32_t query_stamp = 0;
    const auto query = [&](std::vector<std::uint32_t>& result, const vx_aabbd& q)
    {
        ++query_stamp;
        // A 60 m query spans two or three cells per axis, so 8 to 27 cells are visited.
        for_each_cell(cell_of(q.min), cell_of(q.max),
                      [&](const vx_vec3i& c)
                      {
                          // find leaves the grid unchanged, where operator[] would add an empty
                          // list for each vacant cell visited.
                          const auto it = grid.find(pack(c));
                          if (it == grid.end())
                              return;
                          for (std::uint32_t item : it->second)
                          {
                              if (stamp[item] == query_stamp)
                                  continue;
                              // Marked before the overlap test, so that an item rejected once is
                              // not tested again from another cell.
                              stamp[item] = query_stamp;
                              if (overlaps(b.items[item], q))
                                  result.push_back(item);
                          }
                      });
    };
    run_queries<std::uint32_t>(state, b.queries, query);
}

// Every box tested: what the index saves.
void BM_linear_scan_query(benchmark::State& state)
{
    const box_set& b = boxes();
    const auto query = [&](std::vector<std::uint32_t>& result, const vx_aabbd& q)
    {
        // Uses the same overlap test as the grid, so both find the same boxes, though in a
        // different order.
        for (std::uint32_t k = 0; k < b.items.size(); ++k)
        {
            if (overlaps(b.items[k], q))
                result.push_back(k);
        }
    };
    run_queries<std::uint32_t>(state, b.queries, query);
}

BENCHMARK(BM_bounds_octree_query)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_hash_grid_query)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_linear_scan_query)->Unit(benchmark::kMicrosecond);

} // namespace
