/*
 * Checks sparse trees over integer cells, in 2D and 3D and in plain, counted and set forms,
 * against hand-worked cases and brute-force models. The stored payload counts its own destruction,
 * which shows whether the tree or the caller released it. For the query tests a tree and a plain
 * map are filled with the same cells, and the tree's answer is compared with a scan of the map.
 * Where order matters, a cell is turned into a number that sorts the way the tree walks. Typed
 * suites run one test body over several sizes and both dimensions.
 */
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_ring_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A stored record that knows its cell, counts its destruction and tests segments against its cube.
struct cell_record
{
    vx_vec3i cell;
    int id = 0;
    // Null for records whose release is not under test. Otherwise the destructor writes through
    // it, so the counter must still exist when the record goes.
    int* destroyed = nullptr;

    cell_record(vx_vec3i c, int i, int* d = nullptr) : cell(c), id(i), destroyed(d) {}
    ~cell_record()
    {
        if (destroyed)
            ++*destroyed;
    }

    // Called by the tree's segment query for its candidates, and directly by the brute-force side
    // of the segment test, so both sides use the same geometry. The unnamed bool is the extra
    // argument the query passes along.
    void intersect_segment(const vx_aabbd& segment, std::vector<int>& hits, bool)
    {
        // Cells are centred on their integer coordinates, so cell 5 covers 4.5 to 5.5 on an axis,
        // not 5 to 6.
        const vx_aabbd cube(vx_vec3d(cell.x - 0.5, cell.y - 0.5, cell.z - 0.5),
                            vx_vec3d(cell.x + 0.5, cell.y + 0.5, cell.z + 0.5));
        vx_ray_hit hit;
        if (cube.intersect_segment(segment, hit))
            hits.push_back(id);
    }
};

// Lets one test body serve both dimensions: z is dropped for a quadtree. The choice has to be if
// constexpr, because a two-axis cell type could not be built from three values.
template <typename Tree>
typename Tree::cell_type make_cell(std::int32_t x, std::int32_t y, std::int32_t z)
{
    if constexpr (Tree::dimensions == 3)
        return {x, y, z};
    else
        return {x, y};
}

// Position of a cell in the range query's order: at every level from the top, x is the most
// significant bit and the last axis the least.
template <int D, std::int32_t E>
std::uint64_t range_key(const vx_vec3i& c)
{
    // Adding E moves the range -E .. E - 1 to 0 .. 2E - 1, so negative cells sort below positive
    // ones once the bits are compared as unsigned.
    const std::uint32_t u[3] = {static_cast<std::uint32_t>(c.x + E), static_cast<std::uint32_t>(c.y + E),
                                static_cast<std::uint32_t>(c.z + E)};
    std::uint64_t key = 0;
    // Eleven bits per axis are enough, as the shifted value is at most 1023 for E = 512, and three
    // axes fill 33 of the 64 bits. Levels above the tree's top give zeros for cells in range and
    // leave the order alone.
    for (int bit = 10; bit >= 0; --bit)
        for (int a = 0; a < D; ++a)
            key = (key << 1) | ((u[a] >> bit) & 1u);
    // Example in 3D: (0, 1, 0) and (1, 0, 0) differ only at the lowest level, where they add 010 =
    // 2 and 100 = 4, so (0, 1, 0) comes first.
    return key;
}

// Position of a cell in index order (bit 0 = x): x is the least significant bit at every level.
template <std::int32_t E>
std::uint64_t index_key(const vx_vec3i& c)
{
    const std::uint32_t u[3] = {static_cast<std::uint32_t>(c.x + E), static_cast<std::uint32_t>(c.y + E),
                                static_cast<std::uint32_t>(c.z + E)};
    std::uint64_t key = 0;
    // The axes are taken z, y, x, the reverse of range_key. At the lowest level (1, 0, 0) now adds
    // 001 = 1 and (0, 1, 0) adds 010 = 2, so here (1, 0, 0) comes first.
    for (int bit = 10; bit >= 0; --bit)
        for (int a = 2; a >= 0; --a)
            key = (key << 1) | ((u[a] >> bit) & 1u);
    return key;
}

// Typed cases are named by their tree: "Octree256" is an octree of cells -256 .. 255.
struct tree_names
{
    template <typename Tree>
    static std::string GetName(int)
    {
        return (Tree::dimensions == 3 ? "Octree" : "Quadtree") + std::to_string(Tree::half_extent);
    }
};

// Empty fixture; it exists only to carry the tree type into the typed tests as TypeParam.
template <typename Tree>
class CellTreeEdges : public ::testing::Test
{
};

using edge_trees = ::testing::Types<vx_cell_octree<cell_record, 256>, vx_cell_octree<cell_record, 512>,
                                    vx_cell_quadtree<cell_record, 128>, vx_cell_quadtree<cell_record, 256>>;
TYPED_TEST_SUITE(CellTreeEdges, edge_trees, tree_names);

struct edge_case
{
    std::int64_t x, y, z; // relative to E where marked below
    // Holds for three axes. The test works out its own answer for 2D, where a case that is outside
    // only on z becomes an ordinary inside cell.
    bool inside;
};

// Cells at the corners of the range and just outside them. Coordinates are given with E as the
// unit where |value| is 1000+: 1000 = E, -1000 = -E, 999 = E - 1, 1005 = E + 5, -1001 = -E - 1.
const std::vector<edge_case> edge_cases = {
    {-1000, -1000, -1000, true},  {999, 999, 999, true},   {-1000, 999, 0, true},  {999, -1000, -1000, true},
    {-1, -1, -1, true},           {0, 0, 0, true},         {1000, 0, 0, false},    {-1001, 0, 0, false},
    {0, 1005, 0, false},          {0, -1001, 0, false},    {0, 0, INT_MIN, false}, {INT_MAX, 0, 0, false},
    {INT_MIN, INT_MIN, 0, false}, {999, 1000, 999, false}, {0, 0, 1000, false},
};

// Turns a table value into a coordinate for half extent e. With e = 256, 999 gives 255, 1005 gives
// 261, -1000 gives -256 and -1001 gives -257; values from -999 to 998 pass through unchanged.
std::int32_t resolve(std::int64_t v, std::int32_t e)
{
    // Has to come first: the extremes also satisfy the comparisons below, which would shift them
    // inwards and lose the very limits of the type.
    if (v == INT_MIN || v == INT_MAX)
        return static_cast<std::int32_t>(v);
    if (v >= 999)
        return static_cast<std::int32_t>(e + (v - 1000));
    if (v <= -1000)
        return static_cast<std::int32_t>(-e + (v + 1000));
    return static_cast<std::int32_t>(v);
}

TYPED_TEST(CellTreeEdges, InsertFindRemoveAtAndBeyondTheEdges)
{
    using tree_type = TypeParam;
    constexpr std::int32_t e = tree_type::half_extent;
    for (const edge_case& c : edge_cases)
    {
        const std::int32_t x = resolve(c.x, e);
        const std::int32_t y = resolve(c.y, e);
        const std::int32_t z = resolve(c.z, e);
        // The last axis of a case does not exist in 2D; such a case is an inside cell there.
        const bool inside = tree_type::dimensions == 3 ? c.inside : (x >= -e && x < e && y >= -e && y < e);
        SCOPED_TRACE(::testing::Message() << "cell " << x << ", " << y << ", " << z);

        int destroyed = 0; // before the tree, which counts into it as it goes
        tree_type tree;
        const auto cell = make_cell<tree_type>(x, y, z);
        EXPECT_EQ(tree.find(cell), nullptr);
        EXPECT_FALSE(tree.contains(cell));
        EXPECT_EQ(tree_type::in_range(cell), inside);

        auto payload = vx_make_owned<cell_record>(vx_vec3i(x, y, z), 1, &destroyed);
        // Kept because an accepted insert takes the record out of payload, and the address is
        // needed afterwards to show that the tree stores this same object.
        cell_record* raw = payload.get();
        auto* leaf = tree.insert(std::move(payload), cell);
        if (!inside)
        {
            EXPECT_EQ(leaf, nullptr);
            // Moving into insert is only an offer: the handle is emptied when the cell is accepted
            // and left untouched when it is refused.
            EXPECT_EQ(payload.get(), raw) << "a refused payload stays with the caller";
            EXPECT_EQ(tree.find(cell), nullptr);
            EXPECT_FALSE(tree.contains(cell));
            EXPECT_TRUE(tree.empty());
            EXPECT_EQ(tree.count(), 0u);
            // Removing a cell outside the range has to be a harmless no-op; the refused record is
            // still alive in payload, so the counter stays at 0.
            tree.remove(cell);
            EXPECT_EQ(destroyed, 0);
            continue;
        }
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->get(), raw);
        EXPECT_EQ(tree.find(cell), raw);
        EXPECT_TRUE(tree.contains(cell));
        EXPECT_EQ(tree.count(), 1u);

        tree.remove(cell);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(tree.find(cell), nullptr);
        EXPECT_TRUE(tree.empty()) << "every emptied node is pruned, down from the root child";
        EXPECT_EQ(tree.count(), 1u) << "removal leaves the count of created leaves";
    }
}

TYPED_TEST(CellTreeEdges, CellBeyondTheEdgeDoesNotReplaceTheEdgeCell)
{
    using tree_type = TypeParam;
    constexpr std::int32_t e = tree_type::half_extent;
    // Pairs of a valid edge cell and an outside cell that clamping would turn into it. With e =
    // 256, 261 would clamp to 255 and -257 to -256. A tree that clamped instead of refusing would
    // overwrite or remove the edge cell.
    const std::vector<std::tuple<vx_vec3i, vx_vec3i>> folds = {
        {{e - 1, 0, 0}, {e + 5, 0, 0}},
        {{-e, 0, 0}, {-e - 1, 0, 0}},
        {{0, e - 1, 0}, {0, INT_MAX, 0}},
        {{-e, -e, -e}, {INT_MIN, INT_MIN, INT_MIN}},
    };
    for (const auto& [edge, beyond] : folds)
    {
        int destroyed = 0; // before the tree, which counts into it as it goes
        tree_type tree;
        const auto edge_cell = make_cell<tree_type>(edge.x, edge.y, edge.z);
        const auto beyond_cell = make_cell<tree_type>(beyond.x, beyond.y, beyond.z);
        // The result of insert is dereferenced without a check, which relies on the edge cell
        // being in range; a refused insert returns null.
        cell_record* kept = tree.insert(vx_make_owned<cell_record>(edge, 1, &destroyed), edge_cell)->get();

        auto intruder = vx_make_owned<cell_record>(beyond, 2, &destroyed);
        EXPECT_EQ(tree.insert(std::move(intruder), beyond_cell), nullptr);
        EXPECT_EQ(tree.find(edge_cell), kept);
        EXPECT_EQ(tree.find(beyond_cell), nullptr);
        // Removal needs its own range check: a clamped coordinate here would release the kept
        // record and raise the counter to 1.
        tree.remove(beyond_cell);
        EXPECT_EQ(tree.find(edge_cell), kept);
        EXPECT_EQ(destroyed, 0);
        // The refused record still belongs to this test, so it is released here, after the counter
        // has been compared with 0.
        intruder.destroy();
    }
}

TEST(CellOctree, OwnedPayloadsAreReleasedByRemoveReplaceAndClear)
{
    int destroyed = 0;
    {
        vx_cell_octree<cell_record, 256> tree;
        for (int i = 0; i < 10; ++i)
            tree.insert(vx_make_owned<cell_record>(vx_vec3i(i, -i, i), i, &destroyed), {i, -i, i});
        tree.remove({3, -3, 3});
        // The second removal finds nothing, so the record is released once and not twice.
        tree.remove({3, -3, 3});
        EXPECT_EQ(destroyed, 1);

        // Storing over a stored cell releases the record that was there.
        tree.insert(vx_make_owned<cell_record>(vx_vec3i(4, -4, 4), 40, &destroyed), {4, -4, 4});
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(tree.find({4, -4, 4})->id, 40);
        // In this form count goes up with each accepted insert and is not lowered by remove: ten
        // inserts and one store over a held cell make 11, though only nine cells are held.
        EXPECT_EQ(tree.count(), 11u);

        tree.clear();
        // Two records were already gone and the nine still held go now, which makes 11.
        EXPECT_EQ(destroyed, 11);
        EXPECT_EQ(tree.count(), 0u);
        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(tree.find({0, 0, 0}), nullptr);

        // Left in the tree on purpose, so that the end of the scope has one record to release.
        tree.insert(vx_make_owned<cell_record>(vx_vec3i(1, 1, 1), 1, &destroyed), {1, 1, 1});
    }
    EXPECT_EQ(destroyed, 12) << "the destructor clears";
}

TEST(CellOctree, BorrowedPayloadsAreLeftAlone)
{
    int destroyed = 0;
    // Declared outside the tree's scope, since a borrowing tree keeps only the pointer and the
    // record has to outlive it.
    cell_record a({1, 2, 3}, 1, &destroyed);
    {
        vx_cell_octree<cell_record, 512, vx_cell_payload::borrowed> tree;
        tree.insert(&a, {1, 2, 3});
        EXPECT_EQ(tree.find({1, 2, 3}), &a);
        tree.remove({1, 2, 3});
        tree.insert(&a, {1, 2, 3});
        tree.clear();
        // The same record has now left the tree by remove and by clear; this last insert leaves it
        // to the destructor. None of the three may destroy it.
        tree.insert(&a, {1, 2, 3});
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(CellOctree, MovedTreeKeepsItsCells)
{
    vx_cell_octree<cell_record, 256> a;
    a.insert(vx_make_owned<cell_record>(vx_vec3i(5, 6, 7), 9), {5, 6, 7});
    vx_cell_octree<cell_record, 256> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.find({5, 6, 7})->id, 9);
    // Assigning back into the moved-from tree shows that it can still be used, not merely
    // destroyed.
    a = std::move(b);
    EXPECT_EQ(a.find({5, 6, 7})->id, 9);
}

// Random cells with a fixed seed, compared with a brute-force scan of a plain map.
template <typename Tree>
struct random_cells
{
    static constexpr std::int32_t e = Tree::half_extent;
    Tree tree;
    // The reference model: cell to id. Quadtree cells are held with z = 0, so one key type serves
    // both dimensions. A test that removes a cell from the tree has to erase it here too.
    std::map<std::tuple<int, int, int>, int> cells;

    explicit random_cells(std::uint32_t seed, int n, int spread)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> near(-spread, spread - 1);
        std::uniform_int_distribution<int> anywhere(-e, e - 1);
        for (int i = 0; i < n; ++i)
        {
            // Mostly a cluster, a few anywhere (the corners of the range included).
            const bool far = i % 10 == 0;
            vx_vec3i c(far ? anywhere(rng) : near(rng), far ? anywhere(rng) : near(rng),
                       Tree::dimensions == 3 ? (far ? anywhere(rng) : near(rng)) : 0);
            // The first eight rounds are replaced by the corners of the range, with bits 0, 1 and
            // 2 of i choosing the upper end on x, y and z. With e = 256, i = 5 gives (255, -256,
            // 255). In 2D bit 2 has no effect, so rounds 4 to 7 repeat the first four corners.
            if (i < 8)
                c = vx_vec3i(i & 1 ? e - 1 : -e, i & 2 ? e - 1 : -e,
                             Tree::dimensions == 3 ? ((i & 4) ? e - 1 : -e) : 0);
            const auto key = std::make_tuple(c.x, c.y, c.z);
            // A repeated cell is skipped on both sides. Inserting it would replace the record in
            // the tree, and count would no longer match the number of cells. It also means that
            // fewer than n cells may be stored.
            if (cells.count(key))
                continue;
            cells[key] = i;
            tree.insert(vx_make_owned<cell_record>(c, i), make_cell<Tree>(c.x, c.y, c.z));
        }
    }

    // Ids of the stored cells inside [lo, hi], in the range query's order.
    std::vector<int> scan(const vx_vec3i& lo, const vx_vec3i& hi) const
    {
        std::vector<std::pair<std::uint64_t, int>> found;
        for (const auto& [key, id] : cells)
        {
            const auto [x, y, z] = key;
            if (x < lo.x || x > hi.x || y < lo.y || y > hi.y)
                continue;
            // The z limits are ignored in 2D, where the stored z is 0 and a box such as z = 5 .. 9
            // would otherwise reject every cell.
            if (Tree::dimensions == 3 && (z < lo.z || z > hi.z))
                continue;
            found.emplace_back(range_key<Tree::dimensions, e>({x, y, z}), id);
        }
        // Distinct cells have distinct keys, so the sort depends on the key alone and the id
        // merely travels with it.
        std::sort(found.begin(), found.end());
        std::vector<int> ids;
        for (const auto& f : found)
            ids.push_back(f.second);
        return ids;
    }
};

// Runs the range query that fits the tree's dimension and returns the ids in the order the tree
// delivered them. Nothing is sorted here, so a comparison with scan checks the order as well as
// the content.
template <typename Tree>
std::vector<int> query_ids(const Tree& tree, const vx_vec3i& lo, const vx_vec3i& hi)
{
    vx_ring_array<cell_record*> result;
    if constexpr (Tree::dimensions == 3)
        tree.query_box(result, lo, hi);
    else
        tree.query_rect(result, vx_vec2i(lo.x, lo.y), vx_vec2i(hi.x, hi.y));
    std::vector<int> ids;
    for (cell_record* r : result)
        ids.push_back(r->id);
    return ids;
}

template <typename Tree>
class CellTreeRandom : public ::testing::Test
{
};
using random_trees = ::testing::Types<vx_cell_octree<cell_record, 512>, vx_cell_octree<cell_record, 256>,
                                      vx_cell_quadtree<cell_record, 128>>;
TYPED_TEST_SUITE(CellTreeRandom, random_trees, tree_names);

TYPED_TEST(CellTreeRandom, RangeQueriesMatchABruteForceScanInOrder)
{
    using tree_type = TypeParam;
    constexpr std::int32_t e = tree_type::half_extent;
    random_cells<tree_type> data(1234, 3000, 24);

    std::mt19937 rng(99);
    std::uniform_int_distribution<int> corner(-40, 39);
    std::uniform_int_distribution<int> extent(0, 30);
    std::vector<std::pair<vx_vec3i, vx_vec3i>> boxes = {
        {{-e, -e, -e}, {e - 1, e - 1, e - 1}},                      // the whole range
        {{INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX}}, // beyond it on every side
        {{e, 0, 0}, {e + 100, 10, 10}},                             // wholly outside
        {{-e - 50, -e - 50, -e - 50}, {-e, -e, -e}},                // touching a corner
        {{5, 5, 5}, {4, 40, 40}},                                   // min > max on x
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (int i = 0; i < 300; ++i)
    {
        const vx_vec3i lo(corner(rng), corner(rng), corner(rng));
        // Both ends are inclusive, so an extent of 0 is one cell wide. Corners from -40 to 39
        // against a cluster of -24 .. 23 give boxes that cover, cut or miss it.
        boxes.push_back({lo, {lo.x + extent(rng), lo.y + extent(rng), lo.z + extent(rng)}});
    }
    for (const auto& [lo, hi] : boxes)
    {
        SCOPED_TRACE(::testing::Message()
                     << lo.x << "," << lo.y << "," << lo.z << " .. " << hi.x << "," << hi.y << "," << hi.z);
        EXPECT_EQ(query_ids(data.tree, lo, hi), data.scan(lo, hi));
    }
}

TYPED_TEST(CellTreeRandom, RemovingHalfKeepsTheRestFindable)
{
    using tree_type = TypeParam;
    random_cells<tree_type> data(77, 2000, 16);
    int n = 0;
    for (auto it = data.cells.begin(); it != data.cells.end();)
    {
        const auto [x, y, z] = it->first;
        // Removes every second cell in the map's sorted order, so neighbours of removed cells
        // remain and shared nodes have to survive losing part of their content.
        if (n++ % 2 == 0)
        {
            data.tree.remove(make_cell<tree_type>(x, y, z));
            it = data.cells.erase(it);
        }
        else
        {
            ++it;
        }
    }
    constexpr std::int32_t e = tree_type::half_extent;
    // The scan may use e as its upper end where the query uses e - 1: no stored cell has the
    // coordinate e, so both describe the whole range.
    EXPECT_EQ(query_ids(data.tree, {-e, -e, -e}, {e - 1, e - 1, e - 1}), data.scan({-e, -e, -e}, {e, e, e}));
    for (const auto& [key, id] : data.cells)
    {
        const auto [x, y, z] = key;
        const cell_record* r = data.tree.find(make_cell<tree_type>(x, y, z));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->id, id);
    }
}

TEST(CellOctree, SegmentQueryFindsEveryCubeTheSegmentCrosses)
{
    random_cells<vx_cell_octree<cell_record, 512>> data(4321, 4000, 12);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-16.0, 16.0);
    // Here a vx_aabbd carries the two end points of a segment, not an ordered box: in the first
    // one z runs from 0.2 down to -0.1.
    std::vector<vx_aabbd> segments = {
        vx_aabbd(vx_vec3d(-600.3, 0.1, 0.2), vx_vec3d(600.7, 0.3, -0.1)), // across the whole range
        vx_aabbd(vx_vec3d(-511.9, -511.8, -511.7), vx_vec3d(-509.2, -510.1, -511.3)), // at the lower corner
        vx_aabbd(vx_vec3d(2.1, 2.2, 2.3), vx_vec3d(2.1, 2.2, 2.3)),                   // a point
    };
    for (int i = 0; i < 200; ++i)
        segments.emplace_back(vx_vec3d(coord(rng), coord(rng), coord(rng)),
                              vx_vec3d(coord(rng), coord(rng), coord(rng)));

    for (const vx_aabbd& s : segments)
    {
        std::vector<int> expected;
        for (const auto& [key, id] : data.cells)
        {
            const auto [x, y, z] = key;
            cell_record probe({x, y, z}, id);
            // The expected ids come from testing all stored cells one by one with the same cube
            // test, so a difference means that the tree skipped a cell or reported one too often.
            probe.intersect_segment(s, expected, false);
        }
        std::vector<int> hits;
        data.tree.query_segment(s, hits, false);
        // Hit order is not part of this check, so both lists are sorted. Duplicates survive
        // sorting, so a record reported twice still fails.
        std::sort(expected.begin(), expected.end());
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(hits, expected);
    }
}

TEST(CellOctree, OccupiedBounds)
{
    vx_cell_octree<cell_record, 512> tree;
    vx_vec3i lo(7, 7, 7);
    vx_vec3i hi(7, 7, 7);
    EXPECT_FALSE(tree.occupied_bounds(lo, hi));

    tree.insert(vx_make_owned<cell_record>(vx_vec3i(-3, 8, 100), 1), {-3, 8, 100});
    ASSERT_TRUE(tree.occupied_bounds(lo, hi));
    // The bounds are inclusive cell coordinates, so a single cell gives equal corners.
    EXPECT_EQ(lo, vx_vec3i(-3, 8, 100));
    EXPECT_EQ(hi, vx_vec3i(-3, 8, 100));

    tree.insert(vx_make_owned<cell_record>(vx_vec3i(-512, 511, 0), 2), {-512, 511, 0});
    tree.insert(vx_make_owned<cell_record>(vx_vec3i(40, -7, -512), 3), {40, -7, -512});
    ASSERT_TRUE(tree.occupied_bounds(lo, hi));
    // Each axis takes its extremes independently: x from -512 to 40, y from -7 to 511, z from -512
    // to 100. No single stored cell lies at either corner.
    EXPECT_EQ(lo, vx_vec3i(-512, -7, -512));
    EXPECT_EQ(hi, vx_vec3i(40, 511, 100));

    // Once every cell is removed the tree reports no bounds (not an inverted box).
    tree.remove({-3, 8, 100});
    tree.remove({-512, 511, 0});
    tree.remove({40, -7, -512});
    // The count is still above zero although nothing is stored, so occupied_bounds cannot rely on
    // it to recognise an empty tree.
    EXPECT_GT(tree.count(), 0u);
    EXPECT_FALSE(tree.occupied_bounds(lo, hi));
}

TEST(CellOctree, OccupiedBoundsOfRandomCellsMatchesAScan)
{
    random_cells<vx_cell_octree<cell_record, 256>> data(8, 500, 60);
    // Starts inverted so that the first cell scanned sets both corners on all axes.
    vx_vec3i lo(INT_MAX, INT_MAX, INT_MAX);
    vx_vec3i hi(INT_MIN, INT_MIN, INT_MIN);
    // Drop the far corners so that the bounds come from the cluster too.
    for (int i = 0; i < 8; ++i)
    {
        const std::int32_t e = 256;
        // Repeats the corner formula of random_cells, and has to stay in step with it for the
        // removals to hit stored cells.
        const vx_vec3i c(i & 1 ? e - 1 : -e, i & 2 ? e - 1 : -e, (i & 4) ? e - 1 : -e);
        data.tree.remove(c);
        data.cells.erase({c.x, c.y, c.z});
    }
    for (const auto& [key, id] : data.cells)
    {
        const auto [x, y, z] = key;
        lo = vx_vec3i(std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, z));
        hi = vx_vec3i(std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, z));
    }
    vx_vec3i got_lo;
    vx_vec3i got_hi;
    ASSERT_TRUE(data.tree.occupied_bounds(got_lo, got_hi));
    EXPECT_EQ(got_lo, lo);
    EXPECT_EQ(got_hi, hi);
}

TEST(CellTreeVisit, EveryStoredCellOnceWithItsPayloadInRangeOrder)
{
    random_cells<vx_cell_octree<cell_record, 256>> octree(3, 400, 40);
    // A removed cell is not visited.
    octree.tree.remove({-256, -256, -256});
    octree.cells.erase({-256, -256, -256});
    std::vector<std::pair<std::uint64_t, int>> visited;
    octree.tree.for_each_cell(
        [&](const vx_vec3i& cell, const cell_record* record)
        {
            // A failed ASSERT leaves only this lambda, not the test; the skipped push then shows
            // up in the size comparison that follows.
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->cell, cell);
            visited.emplace_back(range_key<3, 256>(cell), record->id);
        });
    // Equal sizes, together with finding each expected pair below, prove that each cell was
    // visited exactly once.
    ASSERT_EQ(visited.size(), octree.cells.size());
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
    for (const auto& [key, id] : octree.cells)
    {
        const auto [x, y, z] = key;
        EXPECT_NE(std::find(visited.begin(), visited.end(), std::make_pair(range_key<3, 256>({x, y, z}), id)),
                  visited.end());
    }

    random_cells<vx_cell_quadtree<cell_record, 128>> quadtree(4, 300, 30);
    std::size_t count = 0;
    quadtree.tree.for_each_cell(
        [&](const vx_vec2i& cell, const cell_record* record)
        {
            EXPECT_EQ(record->cell, vx_vec3i(cell.x, cell.y, 0));
            ++count;
        });
    EXPECT_EQ(count, quadtree.cells.size());
}

// ---- counted form ------------------------------------------------------------------------

class CountedOctree : public ::testing::Test
{
protected:
    vx_cell_octree_counted<cell_record, 512> tree;
    int destroyed = 0;

    void add(const vx_vec3i& c, int id = 0)
    {
        tree.insert_counted(vx_make_owned<cell_record>(c, id, &destroyed), c);
    }

    struct pick
    {
        bool found;
        vx_vec3i cell;
        std::int32_t size;
        std::int32_t n;
    };
    // Wraps pick_cell, whose arguments are written back. The cell and size start at values no pick
    // produces, so untouched outputs are easy to recognise, and p.n shows what became of the
    // index.
    pick pick_at(std::int32_t n)
    {
        pick p{false, {-9999, -9999, -9999}, -1, n};
        // The index counts down past stored cells. With three cells, n = 2 ends at -1 on the third
        // one and is found, while n = 3 ends at 0 with nothing left to pick.
        p.found = tree.pick_cell(p.n, p.cell, p.size);
        return p;
    }
};

TEST_F(CountedOctree, CountsFollowInsertsAndRemovals)
{
    struct step
    {
        bool insert;
        vx_vec3i cell;
        std::uint32_t leaves; // expected afterwards
    };
    const std::vector<step> steps = {
        {true, {0, 0, 0}, 1},          {true, {1, 0, 0}, 2},
        {true, {-512, -512, -512}, 3}, {true, {1, 0, 0}, 3}, // storing over a stored cell counts nothing
        {true, {512, 0, 0}, 3},                              // outside: refused
        {false, {2, 0, 0}, 3},                               // absent cell: nothing changes
        {false, {600, 0, 0}, 3},                             // outside
        {false, {1, 0, 0}, 2},         {false, {0, 0, 0}, 1},
        {false, {0, 0, 0}, 1},         {false, {-512, -512, -512}, 0},
    };
    for (const step& s : steps)
    {
        if (s.insert)
            add(s.cell);
        else
            tree.remove_counted(s.cell);
        // Unlike the plain form, the counted form lowers count on removal, so it agrees with the
        // root's own total after each step.
        EXPECT_EQ(tree.count(), s.leaves);
        EXPECT_EQ(tree.root_count(), s.leaves);
        // Every stored cell can still be picked, and no index past them.
        const pick past = pick_at(static_cast<std::int32_t>(s.leaves));
        EXPECT_FALSE(past.found);
        EXPECT_EQ(past.n, 0);
    }
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(destroyed, 5) << "four stored records and the refused one";
}

TEST_F(CountedOctree, PickCellWalksSparseCellsInIndexOrder)
{
    // Even cells only: no node holds more than a quarter of its cube.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> coord(-200, 200);
    // Keyed by index_key, so walking the map gives the order in which pick_cell numbers the cells.
    std::map<std::uint64_t, vx_vec3i> expected;
    for (int i = 0; i < 400; ++i)
    {
        const vx_vec3i c(coord(rng) * 2, coord(rng) * 2, coord(rng) * 2);
        if (tree.contains(c))
            continue;
        add(c, i);
        expected[index_key<512>(c)] = c;
    }
    ASSERT_EQ(tree.root_count(), expected.size());
    std::int32_t n = 0;
    for (const auto& [key, c] : expected)
    {
        const pick p = pick_at(n++);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(p.cell, c);
        EXPECT_EQ(p.size, 1);
        EXPECT_EQ(p.n, -1);
    }
}

TEST_F(CountedOctree, PickCellGivesTheCentreOfADenseNode)
{
    struct dense_case
    {
        std::vector<vx_vec3i> cells;
        // The index handed to pick_cell; the centre and size are what it should report for it.
        std::int32_t n;
        vx_vec3i centre;
        std::int32_t size;
    };
    std::vector<vx_vec3i> block;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z)
                block.emplace_back(x + 8, y, z);
    // A dense node answers for all its cells with its lower corner plus half its size: the 2-cube
    // at (-2, -2, -2) gives (-1, -1, -1). For the block, the 4-cube at (8, 0, 0) gives (10, 2, 2)
    // for the first index and the last. Its full 2-cubes are not reported, as the descent stops at
    // the larger node, while the 8-cube around it is only an eighth full.
    const std::vector<dense_case> cases = {
        {{{0, 0, 0}, {1, 0, 0}}, 1, {1, 0, 0}, 1},            // two of eight: not dense
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, {1, 1, 1}, 2}, // three of eight
        {{{-2, -2, -2}, {-1, -2, -2}, {-2, -1, -2}}, 2, {-1, -1, -1}, 2},
        {block, 0, {10, 2, 2}, 4}, // a full 4-cube
        {block, 63, {10, 2, 2}, 4},
    };
    for (const dense_case& c : cases)
    {
        tree.clear();
        for (const vx_vec3i& cell : c.cells)
            add(cell);
        const pick p = pick_at(c.n);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(p.cell, c.centre);
        EXPECT_EQ(p.size, c.size);
    }
}

TEST_F(CountedOctree, ClearEmptiesTheCounts)
{
    add({1, 2, 3});
    add({4, 5, 6});
    tree.clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(tree.count(), 0u);
    EXPECT_EQ(tree.root_count(), 0u);
    EXPECT_FALSE(pick_at(0).found);
}

// ---- quadtree forms ----------------------------------------------------------------------

TEST(CellQuadtreeSet, InsertUniqueMarksOnce)
{
    vx_cell_quadtree_set<128> set;
    EXPECT_FALSE(set.contains({3, -4}));
    EXPECT_TRUE(set.insert_unique({3, -4}));
    // True means that the cell is marked afterwards, not that it was new; false is left for cells
    // outside the range. The repeat adds nothing to the count, which is 2 below.
    EXPECT_TRUE(set.insert_unique({3, -4}));
    EXPECT_TRUE(set.insert_unique({-128, 127}));
    EXPECT_FALSE(set.insert_unique({128, 0}));
    EXPECT_EQ(set.count(), 2u);
    EXPECT_TRUE(set.contains({3, -4}));
    EXPECT_TRUE(set.contains({-128, 127}));
    // The refused (128, 0) must not have marked the nearest valid cell instead.
    EXPECT_FALSE(set.contains({127, 0}));
    set.remove({3, -4});
    EXPECT_FALSE(set.contains({3, -4}));
    set.clear();
    EXPECT_FALSE(set.contains({-128, 127}));
    EXPECT_TRUE(set.empty());
}

// A set-form octree: its bottom nodes are an odd number of bytes, and removed nodes are recycled.
TEST(CellOctreeSet, RecycledNodesStayUsable)
{
    vx_cell_tree<3, void, 256, vx_cell_payload::none, false> set;
    std::vector<vx_vec3i> cells;
    for (int i = 0; i < 40; ++i)
        cells.emplace_back(i * 3 - 60, 255 - i * 7, -256 + i * 11);
    // Each round ends with an empty tree, so the second and third are built after nodes have been
    // given back. Stale marks in a reused node would show up as cells that should be absent.
    for (int round = 0; round < 3; ++round)
    {
        for (const vx_vec3i& c : cells)
            EXPECT_TRUE(set.insert_unique(c));
        for (const vx_vec3i& c : cells)
            EXPECT_TRUE(set.contains(c));
        // Even entries go first while the odd ones stay, which frees nodes in the middle of a tree
        // still in use.
        for (std::size_t i = 0; i < cells.size(); i += 2)
            set.remove(cells[i]);
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(set.contains(cells[i]), i % 2 == 1);
        for (std::size_t i = 1; i < cells.size(); i += 2)
            set.remove(cells[i]);
        EXPECT_TRUE(set.empty());
    }
}

// Stores the draw calls in order instead of drawing: four corner points for a quad, two for a box.
// The matrix is not recorded.
struct recording_drawer final : vx_debug_drawer
{
    struct call
    {
        bool quad;
        std::vector<vx_vec3d> points;
        vx_color colour;
    };
    std::vector<call> calls;

    void draw_quad(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c,
                   const vx_vec3d& d, const vx_color& colour) override
    {
        calls.push_back({true, {a, b, c, d}, colour});
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d& min, const vx_vec3d& max,
                          const vx_color& colour) override
    {
        calls.push_back({false, {min, max}, colour});
    }
};

struct tree_group
{
    vx_vec3d min;
    vx_vec3d max;
    bool bodies;
};

TEST(CellQuadtree, DrawDebugOutlinesEveryCellAndItsGroup)
{
    vx_cell_quadtree<tree_group, 256, vx_cell_payload::borrowed> groups;
    tree_group a{{1, 2, 3}, {4, 5, 6}, true};
    tree_group b{{-7, 0, 0}, {7, 1, 1}, false};
    groups.insert(&a, {0, 0});
    groups.insert(&b, {-1, 2});

    recording_drawer drawer;
    groups.draw_debug(drawer,
                      [](const tree_group& g) {
                          return vx_cell_group_bounds{g.min, g.max, g.bodies};
                      });
    // Two calls per stored cell, the cell's quad and then the box of its group.
    ASSERT_EQ(drawer.calls.size(), 4u);
    // (-1, 2) lies in root child 2, (0, 0) in root child 3.
    EXPECT_TRUE(drawer.calls[0].quad);
    // Cells are drawn 500 units apart and 500 wide, centred on their coordinate, with the cell's y
    // on the world z axis. Cell (-1, 2) is centred at (-500, 1000), so it spans -750 .. -250 and
    // 750 .. 1250.
    EXPECT_EQ(drawer.calls[0].points[0], vx_vec3d(-750, 0, 750));
    EXPECT_EQ(drawer.calls[0].points[1], vx_vec3d(-250, 0, 750));
    EXPECT_EQ(drawer.calls[0].points[2], vx_vec3d(-250, 0, 1250));
    EXPECT_EQ(drawer.calls[0].points[3], vx_vec3d(-750, 0, 1250));
    EXPECT_EQ(drawer.calls[0].colour, vx_color(200, 200, 200, 255));
    EXPECT_FALSE(drawer.calls[1].quad);
    EXPECT_EQ(drawer.calls[1].points[0], b.min);
    EXPECT_EQ(drawer.calls[1].points[1], b.max);
    // The box colour follows the bodies flag: b has it off and gets the darker colour, a has it on
    // and gets the brighter one in the last call.
    EXPECT_EQ(drawer.calls[1].colour, vx_color(128, 64, 0, 255));
    EXPECT_EQ(drawer.calls[2].points[0], vx_vec3d(-250, 0, -250));
    EXPECT_EQ(drawer.calls[3].colour, vx_color(255, 128, 0, 255));

    vx_debug_drawer_none none;
    groups.draw_debug(none, [](const tree_group& g) { return vx_cell_group_bounds{g.min, g.max, g.bodies}; });
}

} // namespace
