/*
 * Checks the octree and quadtree that sort boxes into levels by size. Chosen boxes have a known
 * depth and child; random boxes are queried and the answers held against a plain scan over a list
 * of the same boxes. expect_nested walks an octree and checks the links and boxes that insertion,
 * removal and refilling must keep intact. The trees own the records, and the item pointers that
 * insert returns serve to remove an item or to read its node and data, so they must not be read
 * through once the item is gone.
 */
#include "engine/core/math/vx_vec.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_ring_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Payload whose destructor bumps a counter, so a test can see when the tree lets go of a record;
// with a null counter nothing is counted.
struct bounds_record
{
    int id = 0;
    int* destroyed = nullptr;

    explicit bounds_record(int i, int* d = nullptr) : id(i), destroyed(d) {}
    ~bounds_record()
    {
        if (destroyed)
            ++*destroyed;
    }
};

using bounds_octree = vx_bounds_octree<bounds_record>;
using bounds_quadtree = vx_bounds_quadtree<bounds_record>;

// Steps up to the root, which has no parent and counts as depth 0.
int depth_of(const bounds_octree::node* n)
{
    int d = 0;
    for (; n->parent; n = n->parent)
        ++d;
    return d;
}

// Keeps the order of the result, so comparing two of these lists also compares traversal order;
// wrap them in sorted where order does not matter.
std::vector<int> ids_of(const vx_ring_array<bounds_octree::item*>& items)
{
    std::vector<int> ids;
    for (const bounds_octree::item* it : items)
        ids.push_back(it->data->id);
    return ids;
}

std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Boxes are apart when one starts beyond the other's end on some axis. The comparisons are strict,
// so boxes that touch, such as 1 to 3 and 3 to 10, overlap.
bool overlaps(const vx_aabbd& a, const vx_aabbd& b)
{
    return !(a.min.x > b.max.x || a.min.y > b.max.y || a.min.z > b.max.z || b.min.x > a.max.x ||
             b.min.y > a.max.y || b.min.z > a.max.z);
}

// Node boxes must hold their items and their children; checked over the whole tree.
void expect_nested(const bounds_octree::node& n)
{
    const auto inside = [&](const vx_vec3d& lo, const vx_vec3d& hi)
    {
        return lo.x >= n.min.x && lo.y >= n.min.y && lo.z >= n.min.z && hi.x <= n.max.x && hi.y <= n.max.y &&
               hi.z <= n.max.z;
    };
    for (const auto& it : n.items)
    {
        EXPECT_EQ(it->node, &n);
        EXPECT_TRUE(inside(it->min, it->max));
    }
    for (const auto& c : n.child)
    {
        if (!c)
            continue;
        EXPECT_EQ(c->parent, &n);
        // Checked for children alone: an emptied tree keeps its root, with bounds_empty set and no
        // items.
        EXPECT_EQ(c->bounds_empty, 0);
        EXPECT_TRUE(c->has_children() || !c->items.empty()) << "an empty node is pruned";
        EXPECT_TRUE(inside(c->min, c->max));
        expect_nested(*c);
    }
}

TEST(BoundsOctree, ItemLevelFollowsItsSize)
{
    struct level_case
    {
        vx_vec3d min;
        vx_vec3d max;
        int depth; // size 1024, minimum item size 4: level sizes 256, 128, ... 4 at depth 6
    };
    // An item goes down while its size is below the level size. Length 255 passes 256 and stops at
    // 128, depth 1; 8 stops at 8, depth 5; 7.9 passes 8 and stops at 4, depth 6. Sizes under 4 get
    // no deeper than that.
    const std::vector<level_case> cases = {
        {{0, 0, 0}, {256, 1, 1}, 0}, // size / 4: stays in the root
        {{-900, 0, 0}, {900, 0, 0}, 0},
        {{0, 0, 0}, {255, 0, 0}, 1},
        {{0, 0, 0}, {0.5, 0.5, 0.5}, 6}, // tiny: down to a level size of 4
        {{10, 10, 10}, {10, 10, 10}, 6}, // a point
        {{0, 0, 0}, {4, 0, 0}, 6},
        {{0, 0, 0}, {7.9, 0, 0}, 6},
        {{0, 0, 0}, {8, 0, 0}, 5},
        {{5000, 5000, 5000}, {5001, 5001, 5001}, 6}, // far outside: still descends
    };
    for (const level_case& c : cases)
    {
        bounds_octree tree({0, 0, 0}, 1024, 4);
        const bounds_octree::item* it = tree.insert(c.min, c.max, vx_make_owned<bounds_record>(1));
        EXPECT_EQ(depth_of(it->node), c.depth);
        EXPECT_EQ(it->min, c.min);
        EXPECT_EQ(it->max, c.max);
        EXPECT_EQ(tree.root().min, c.min) << "an empty root takes the first box";
        EXPECT_EQ(tree.root().max, c.max);
        expect_nested(tree.root());
    }
}

TEST(BoundsOctree, ItemsOnEitherSideOfTheCentreLandInDifferentChildren)
{
    bounds_octree tree({0, 0, 0}, 1024, 4);
    const bounds_octree::item* a = tree.insert({-3, -3, -3}, {-1, -1, -1}, vx_make_owned<bounds_record>(1));
    const bounds_octree::item* b = tree.insert({1, 1, 1}, {3, 3, 3}, vx_make_owned<bounds_record>(2));
    // A child's index has one bit per axis, set on the upper side: 0 is below the centre on all
    // three axes, 7 above on all three.
    ASSERT_TRUE(tree.root().child[0]);
    ASSERT_TRUE(tree.root().child[7]);
    EXPECT_EQ(depth_of(a->node), 6);
    // Climbs to the child just below the root. The start must lie below the root, which has no
    // parent to climb to.
    const auto root_child_of = [&](const bounds_octree::node* n)
    {
        while (n->parent != &tree.root())
            n = n->parent;
        return n;
    };
    EXPECT_EQ(root_child_of(a->node), tree.root().child[0].get());
    EXPECT_EQ(root_child_of(b->node), tree.root().child[7].get());

    // A query box touching a face returns the item.
    vx_ring_array<bounds_octree::item*> result;
    tree.query(result, vx_aabbd({3, -10, -10}, {10, 10, 10}));
    EXPECT_EQ(ids_of(result), std::vector<int>{2});
}

TEST(BoundsOctree, WholeTreeQueryListsChildrenBeforeTheirParent)
{
    bounds_octree tree({0, 0, 0}, 1024, 4);
    // Extent 1000 is above the root's level size of 256, so the item stays there.
    tree.insert({-500, -500, -500}, {500, 500, 500}, vx_make_owned<bounds_record>(1)); // root
    tree.insert({100, 100, 100}, {101, 101, 101}, vx_make_owned<bounds_record>(2));    // child 7
    tree.insert({-100, -100, -100}, {-99, -99, -99}, vx_make_owned<bounds_record>(3)); // child 0
    tree.insert({-100, 100, -100}, {-99, 101, -99}, vx_make_owned<bounds_record>(4));  // child 2
    tree.insert({-110, -110, -110}, {-100, -100, -100},
                vx_make_owned<bounds_record>(5)); // on 3's path, higher

    vx_ring_array<bounds_octree::item*> result;
    tree.query(result, vx_aabbd({-1e6, -1e6, -1e6}, {1e6, 1e6, 1e6}));
    // Children come in index order, and along a path the deeper node comes first: child 0 gives 3
    // then 5, child 2 gives 4, child 7 gives 2, and the root's own item ends the list.
    EXPECT_EQ(ids_of(result), (std::vector<int>{3, 5, 4, 2, 1}));

    vx_ring_array<bounds_octree::item*> collected;
    bounds_octree::collect_subtree(tree.root(), collected);
    EXPECT_EQ(ids_of(collected), ids_of(result));
}

// Random boxes with a fixed seed, compared with a brute-force scan.
struct random_boxes
{
    bounds_octree tree{{0, 0, 0}, 1024, 4};
    // The pointers refer to items the tree owns; an entry has to be dropped when its item is
    // removed.
    std::vector<std::pair<vx_aabbd, bounds_octree::item*>> items;
    int destroyed = 0;

    explicit random_boxes(std::uint32_t seed, int n)
    {
        // The distributions and the order of the three draws inside one call can differ between
        // standard libraries and compilers. The comparisons do not depend on the exact boxes, as
        // list and tree get the same ones.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(-700.0, 700.0);
        // The mean side is 1 / 0.05 = 20: many small boxes and a few large ones, which spreads
        // them over the levels.
        std::exponential_distribution<double> size(0.05);
        for (int i = 0; i < n; ++i)
        {
            const vx_vec3d lo(pos(rng), pos(rng), pos(rng));
            const vx_vec3d hi(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng));
            items.push_back(
                {vx_aabbd(lo, hi), tree.insert(lo, hi, vx_make_owned<bounds_record>(i, &destroyed))});
        }
    }

    // Reads ids through the item pointers, so the listed items must still be in the tree.
    std::vector<int> scan(const vx_aabbd& q) const
    {
        std::vector<int> ids;
        for (const auto& [box, it] : items)
            if (overlaps(box, q))
                ids.push_back(it->data->id);
        return sorted(ids);
    }
};

TEST(BoundsOctree, QueriesMatchABruteForceScan)
{
    random_boxes data(2024, 3000);
    expect_nested(data.tree.root());
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-800.0, 800.0);
    std::uniform_real_distribution<double> size(0.0, 200.0);
    for (int i = 0; i < 300; ++i)
    {
        const vx_vec3d lo(pos(rng), pos(rng), pos(rng));
        const vx_aabbd q(lo, vx_vec3d(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        vx_ring_array<bounds_octree::item*> result;
        data.tree.query(result, q);
        EXPECT_EQ(sorted(ids_of(result)), data.scan(q));
    }
}

TEST(BoundsOctree, PlaneQueryMatchesABruteForceScan)
{
    random_boxes data(99, 2000);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dir(-1.0f, 1.0f);
    std::uniform_real_distribution<double> dist(-400.0, 400.0);
    for (int i = 0; i < 100; ++i)
    {
        std::vector<vx_plane> planes;
        for (int p = 0; p < 1 + i % 6; ++p)
        {
            vx_vec3 n(dir(rng), dir(rng), dir(rng));
            n.normalise();
            planes.emplace_back(dist(rng), n);
        }
        std::vector<int> expected;
        for (const auto& [box, it] : data.items)
        {
            // Being outside one plane is enough to drop a box, so the expected boxes are those
            // outside none of them.
            bool behind = false;
            for (const vx_plane& p : planes)
                behind |= vx_aabbd_outside_plane(box, p);
            if (!behind)
                expected.push_back(it->data->id);
        }
        vx_ring_array<bounds_octree::item*> result;
        data.tree.query_planes(result, planes);
        EXPECT_EQ(sorted(ids_of(result)), sorted(expected));
    }
}

TEST(BoundsOctree, RemovalRefitsAndPrunes)
{
    random_boxes data(555, 1500);
    std::mt19937 rng(11);
    // Removal in an order unrelated to insertion empties nodes in varying places along the way.
    std::shuffle(data.items.begin(), data.items.end(), rng);
    int removed = 0;
    while (!data.items.empty())
    {
        // This destroys the item, so its list entry goes right after and the pointer is not read
        // again.
        data.tree.remove(data.items.back().second);
        data.items.pop_back();
        ++removed;
        EXPECT_EQ(data.destroyed, removed);
        // The costly check runs at every hundredth removal, and not on an empty list, where front
        // would have no element to return: 1500 boxes give 14 checks.
        if (removed % 100 != 0 || data.items.empty())
            continue;
        // The root box is the exact union of what is left.
        vx_aabbd u = data.items.front().first;
        for (const auto& [box, it] : data.items)
        {
            u.min = vx_vec3d_min(u.min, box.min);
            u.max = vx_vec3d_max(u.max, box.max);
        }
        // Min and max pick existing coordinates without arithmetic, so exact equality can be asked
        // for; it holds only if removal shrinks the boxes all the way up to the root.
        EXPECT_EQ(data.tree.root().min, u.min);
        EXPECT_EQ(data.tree.root().max, u.max);
        expect_nested(data.tree.root());
        vx_ring_array<bounds_octree::item*> all;
        data.tree.query(all, vx_aabbd({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
        EXPECT_EQ(all.size(), data.items.size());
    }
    EXPECT_FALSE(data.tree.root().has_children());
    EXPECT_TRUE(data.tree.root().items.empty());
    EXPECT_EQ(data.tree.root().bounds_empty, 1);
}

TEST(BoundsOctree, RemovingTheOnlyDeepItemFreesItsNodesButNotTheRoot)
{
    bounds_octree tree({0, 0, 0}, 1024, 4);
    bounds_octree::item* it = tree.insert({1, 1, 1}, {2, 2, 2}, vx_make_owned<bounds_record>(1));
    ASSERT_EQ(depth_of(it->node), 6);
    tree.remove(it);
    EXPECT_FALSE(tree.root().has_children());
    EXPECT_EQ(tree.root().bounds_empty, 1);
    EXPECT_EQ(tree.root().min, vx_vec3d(1, 1, 1)) << "the root's box is left as it was";

    tree.insert({-9, -9, -9}, {-8, -8, -8}, vx_make_owned<bounds_record>(2));
    // With bounds_empty set, the next insert replaces the old box. Merging would have left the
    // maximum at 2.
    EXPECT_EQ(tree.root().min, vx_vec3d(-9, -9, -9));
    EXPECT_EQ(tree.root().max, vx_vec3d(-8, -8, -8));
}

TEST(BoundsOctree, RemoveOfAForeignItemIsIgnored)
{
    int destroyed = 0;
    bounds_octree a({0, 0, 0}, 1024, 4);
    bounds_octree b({0, 0, 0}, 1024, 4);
    a.insert({0, 0, 0}, {1, 1, 1}, vx_make_owned<bounds_record>(1, &destroyed));
    bounds_octree::item* foreign =
        b.insert({0, 0, 0}, {1, 1, 1}, vx_make_owned<bounds_record>(2, &destroyed));
    // Both trees hold a box with the same limits, so the refusal has to rest on which tree the
    // item belongs to.
    a.remove(foreign);
    a.remove(nullptr);
    EXPECT_EQ(destroyed, 0);
    vx_ring_array<bounds_octree::item*> result;
    b.query(result, vx_aabbd({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(ids_of(result), std::vector<int>{2});
}

TEST(BoundsOctree, FreeChildrenEmptiesTheTree)
{
    random_boxes data(8, 500);
    data.tree.clear();
    EXPECT_EQ(data.destroyed, 500);
    EXPECT_EQ(data.tree.root().bounds_empty, 1);
    vx_ring_array<bounds_octree::item*> result;
    data.tree.query(result, vx_aabbd({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
    EXPECT_TRUE(result.empty());

    const bounds_octree::item* it = data.tree.insert({1, 1, 1}, {2, 2, 2}, vx_make_owned<bounds_record>(1));
    EXPECT_EQ(depth_of(it->node), 6);
    data.tree.query(result, vx_aabbd({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
    EXPECT_EQ(result.size(), 1u);
}

// A tree emptied with its storage kept and filled again answers every query in the same order
// as a fresh tree of the same boxes, and a refill of no more items than before takes no new item.
TEST(BoundsOctree, ARefillOfKeptStorageMatchesAFreshTree)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(-600.0, 600.0);
    std::uniform_real_distribution<double> size(0.0, 40.0);
    const auto boxes = [&](int count)
    {
        std::vector<vx_aabbd> out;
        for (int i = 0; i < count; ++i)
        {
            const vx_vec3d lo(pos(rng), pos(rng), pos(rng));
            out.emplace_back(lo, vx_vec3d(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        }
        return out;
    };
    bounds_octree kept({}, 1024.0f, 4.0f);
    for (const vx_aabbd& b : boxes(400))
        kept.insert_reusing(b, bounds_record(0));
    // Addresses of the first 400 items, kept to recognise them later and not read through.
    std::vector<const bounds_octree::item*> before;
    {
        vx_ring_array<bounds_octree::item*> all;
        kept.query(all, vx_aabbd({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
        before.assign(all.begin(), all.end());
    }
    for (int round = 0; round < 2; ++round)
    {
        // 300 and then 350 boxes, both under the 400 of the first fill, so no item has to be
        // allocated.
        const std::vector<vx_aabbd> next = boxes(300 + 50 * round);
        kept.clear_keeping_storage();
        bounds_octree fresh({}, 1024.0f, 4.0f);
        // Both trees get the same boxes in the same order with the same ids, which the comparison
        // of result order below relies on.
        for (int i = 0; i < static_cast<int>(next.size()); ++i)
        {
            const bounds_octree::item* it = kept.insert_reusing(next[i], bounds_record(i));
            EXPECT_NE(std::find(before.begin(), before.end(), it), before.end()) << "a kept item is reused";
            fresh.insert(next[i], vx_make_owned<bounds_record>(i));
        }
        expect_nested(kept.root());
        for (int q = 0; q < 100; ++q)
        {
            const vx_vec3d lo(pos(rng), pos(rng), pos(rng));
            const vx_aabbd box(lo, vx_vec3d(lo.x + 100.0, lo.y + 100.0, lo.z + 100.0));
            vx_ring_array<bounds_octree::item*> a;
            vx_ring_array<bounds_octree::item*> b;
            kept.query(a, box);
            fresh.query(b, box);
            // Not sorted: the order has to agree as well.
            EXPECT_EQ(ids_of(a), ids_of(b));
        }
    }
}

TEST(BoundsOctree, BoxesThatAreNotNumbersStillEndTheDescent)
{
    bounds_octree tree({0, 0, 0}, 1024, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bounds_octree::item* it = tree.insert({nan, 0, 0}, {nan, 1, 1}, vx_make_owned<bounds_record>(1));
    // Ordered comparisons with NaN are false, so the exact depth is not pinned down, just its
    // limit.
    EXPECT_LE(depth_of(it->node), 6);
}

// The descent entered by hand with a level or item size that never ends the halving still stops.
TEST(BoundsOctree, HandMadeDescentsEnd)
{
    struct descent_case
    {
        float item_size;
        float level_size;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Half of infinity is infinity and half of NaN is NaN, and halving never takes 256 below an
    // item size of -1. A descent that waited for the level to reach the item size would not end.
    const std::vector<descent_case> cases = {
        {-1.0f, 256.0f}, // an item size below every level
        {0.0f, 256.0f},  {4.0f, inf}, {4.0f, std::numeric_limits<float>::quiet_NaN()},
        {4.0f, 256.0f}, // the ordinary case: down to a level size of 4
    };
    for (const descent_case& c : cases)
    {
        bounds_octree tree({0, 0, 0}, 1024, 4);
        // Filled by hand because insert_at takes the item size as given, while insert works from
        // the box.
        bounds_octree::item_description d;
        d.min = vx_vec3d(1, 1, 1);
        d.max = vx_vec3d(2, 2, 2);
        d.centre = vx_vec3(1.5f, 1.5f, 1.5f);
        d.size = c.item_size;
        const bounds_octree::item* it = bounds_octree::insert_at(d, vx_make_owned<bounds_record>(1),
                                                                 tree.root(), tree.centre(), c.level_size);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->data->id, 1);
        // The exact depth is claimed for the ordinary pair; the others need to stop and be found
        // by the query.
        if (c.item_size == 4.0f && c.level_size == 256.0f)
        {
            EXPECT_EQ(depth_of(it->node), 6);
        }
        vx_ring_array<bounds_octree::item*> result;
        tree.query(result, vx_aabbd({0, 0, 0}, {3, 3, 3}));
        EXPECT_EQ(result.size(), 1u);
    }
}

// ---- quadtree -----------------------------------------------------------------------------

TEST(BoundsQuadtree, QueriesMatchABruteForceScan)
{
    bounds_quadtree tree({0, 0}, 1024, 4);
    std::vector<std::pair<vx_bounds_rect, int>> items;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-600.0f, 600.0f);
    std::exponential_distribution<float> size(0.1f);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = pos(rng);
        const float y = pos(rng);
        const vx_bounds_rect r{x, y, x + size(rng), y + size(rng)};
        items.push_back({r, i});
        tree.insert(r, vx_make_owned<bounds_record>(i));
    }
    for (int i = 0; i < 300; ++i)
    {
        const float x = pos(rng);
        const float y = pos(rng);
        // Widths run 0, 100, 200, 300, so one query in four is a line with no width.
        const vx_bounds_rect q{x, y, x + 100.0f * (i % 4), y + 50.0f};
        std::vector<int> expected;
        // Scanned in id order, so expected is already ascending and the tree's result alone needs
        // sorting.
        for (const auto& [r, id] : items)
            if (!(r.min_x > q.max_x || r.min_y > q.max_y || q.min_x > r.max_x || q.min_y > r.max_y))
                expected.push_back(id);
        vx_ring_array<bounds_quadtree::item*> result;
        tree.query(result, q);
        std::vector<int> got;
        for (const bounds_quadtree::item* it : result)
            got.push_back(it->data->id);
        EXPECT_EQ(sorted(got), expected);
    }
}

TEST(BoundsQuadtree, LevelsAndClear)
{
    int destroyed = 0;
    bounds_quadtree tree({0, 0}, 1024, 4);
    // 600 wide, above the root's level size of 256, so it stays in the root; the half-unit box
    // goes down to level size 4, six halvings below.
    const bounds_quadtree::item* big =
        tree.insert({-300, -300, 300, 300}, vx_make_owned<bounds_record>(1, &destroyed));
    const bounds_quadtree::item* tiny =
        tree.insert({10, -10, 10.5f, -9.5f}, vx_make_owned<bounds_record>(2, &destroyed));
    EXPECT_EQ(big->node, &tree.root());
    int depth = 0;
    for (const bounds_quadtree::node* n = tiny->node; n->parent; n = n->parent)
        ++depth;
    EXPECT_EQ(depth, 6);
    ASSERT_TRUE(tree.root().child[1]) << "x upper, y lower";
    EXPECT_EQ(tree.root().min_x, -300.0f);

    vx_ring_array<bounds_quadtree::item*> result;
    bounds_quadtree::collect_subtree(tree.root(), result);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.at(0)->data->id, 2);

    // Destroys both items, so the pointers in result dangle until free_storage drops them.
    tree.clear();
    EXPECT_EQ(destroyed, 2);
    result.free_storage();
    tree.query(result, {-1e9f, -1e9f, 1e9f, 1e9f});
    EXPECT_TRUE(result.empty());
}

} // namespace
