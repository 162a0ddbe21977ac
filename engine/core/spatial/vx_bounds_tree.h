#pragma once
// Loose trees of items with boxes (octree, double precision) or rectangles (quadtree, single
// precision) for overlap queries. Each item lives in one node, chosen by its centre at the level
// that matches its size; every node keeps the exact union of the boxes at and below it, so
// queries prune by real bounds. The tree owns the items and their data.
//
// Child index: bit 0 = x, bit 1 = y, bit 2 = z (set on the upper side of the level centre).
//
// One tree serves both: vx_bounds_tree over a space that names the box fields of nodes and
// items and the arithmetic of the descent.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace vx_bounds_detail
{
// A usable root edge: positive and finite (anything else would never end the descent).
inline float usable_size(float size)
{
    return size > 0.0f && std::isfinite(size) ? size : std::numeric_limits<float>::max();
}
// The smallest item size: positive (a zero would send point items down to the float limit).
inline float usable_min_item_size(float size)
{
    return size > 0.0f ? size : std::numeric_limits<float>::min();
}
// The descent goes on while the level size exceeds the item size. A level size that is not a
// positive finite number (a hand-made description or start level) ends it, so it always stops.
inline bool descend_further(float level_size, float item_size)
{
    return level_size > item_size && level_size > 0.0f && level_size <= std::numeric_limits<float>::max();
}
// Item size: the largest edge, at least the minimum (a box that is not a number counts as the minimum).
inline float item_size(float edge, float min_item_size)
{
    return edge > min_item_size ? edge : min_item_size;
}

} // namespace vx_bounds_detail

// A rectangle of the bounds quadtree.
struct vx_bounds_rect
{
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;
};

// Boxes in double precision, descended with single-precision centres: the octree.
struct vx_bounds_space_3d
{
    using box = vx_aabbd;
    using point = vx_vec3;
    static constexpr int children = 8;

    // The largest edge, each difference in double precision then narrowed.
    static float edge(const box& b)
    {
        const float ex = static_cast<float>(b.max.x - b.min.x);
        const float ey = static_cast<float>(b.max.y - b.min.y);
        const float ez = static_cast<float>(b.max.z - b.min.z);
        const float exy = ex > ey ? ex : ey;
        return exy > ez ? exy : ez;
    }
    // Each sum in double precision, narrowed, then halved.
    static point centre(const box& b)
    {
        return {static_cast<float>(b.max.x + b.min.x) * 0.5f, static_cast<float>(b.max.y + b.min.y) * 0.5f,
                static_cast<float>(b.max.z + b.min.z) * 0.5f};
    }
    static int child_index(const point& c, const point& l)
    {
        return (c.x >= l.x ? 1 : 0) + (c.y >= l.y ? 2 : 0) + (c.z >= l.z ? 4 : 0);
    }
    // The level centre moves a step towards the item centre on each axis.
    static void step(point& l, const point& c, float a)
    {
        for (int i = 0; i < 3; ++i)
        {
            l[i] = l[i] > c[i] ? l[i] - a : l[i] + a;
        }
    }
    static void set(box& dst, const box& src)
    {
        dst.min = src.min;
        dst.max = src.max;
    }
    // Component-wise: the smaller (larger) of the two, src's when dst's is not a number.
    static void widen(box& dst, const box& src)
    {
        const vx_vec3d& a = dst.min;
        const vx_vec3d& b = src.min;
        dst.min = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
        const vx_vec3d& c = dst.max;
        const vx_vec3d& d = src.max;
        dst.max = {c.x > d.x ? c.x : d.x, c.y > d.y ? c.y : d.y, c.z > d.z ? c.z : d.z};
    }
    // Boxes that touch overlap.
    static bool apart(const box& a, const box& q)
    {
        return a.min.x > q.max.x || a.min.y > q.max.y || a.min.z > q.max.z || a.max.x < q.min.x ||
               a.max.y < q.min.y || a.max.z < q.min.z;
    }
    static bool inside(const box& b, const box& q)
    {
        return b.min.x >= q.min.x && b.min.y >= q.min.y && b.min.z >= q.min.z && b.max.x <= q.max.x &&
               b.max.y <= q.max.y && b.max.z <= q.max.z;
    }
};

// Rectangles in single precision: the quadtree.
struct vx_bounds_space_2d
{
    using box = vx_bounds_rect;
    using point = vx_vec2;
    static constexpr int children = 4;

    static float edge(const box& b)
    {
        const float ex = b.max_x - b.min_x;
        const float ey = b.max_y - b.min_y;
        return ex > ey ? ex : ey;
    }
    static point centre(const box& b) { return {(b.max_x + b.min_x) * 0.5f, (b.max_y + b.min_y) * 0.5f}; }
    static int child_index(const point& c, const point& l)
    {
        return (c.x >= l.x ? 1 : 0) + (c.y >= l.y ? 2 : 0);
    }
    static void step(point& l, const point& c, float a)
    {
        l.x = l.x > c.x ? l.x - a : l.x + a;
        l.y = l.y > c.y ? l.y - a : l.y + a;
    }
    static void set(box& dst, const box& src)
    {
        dst.min_x = src.min_x;
        dst.min_y = src.min_y;
        dst.max_x = src.max_x;
        dst.max_y = src.max_y;
    }
    static void widen(box& dst, const box& src)
    {
        dst.min_x = src.min_x < dst.min_x ? src.min_x : dst.min_x;
        dst.min_y = src.min_y < dst.min_y ? src.min_y : dst.min_y;
        dst.max_x = src.max_x > dst.max_x ? src.max_x : dst.max_x;
        dst.max_y = src.max_y > dst.max_y ? src.max_y : dst.max_y;
    }
    static bool apart(const box& a, const box& q)
    {
        return a.min_x > q.max_x || a.min_y > q.max_y || a.max_x < q.min_x || a.max_y < q.min_y;
    }
    static bool inside(const box& b, const box& q)
    {
        return b.min_x >= q.min_x && b.min_y >= q.min_y && b.max_x <= q.max_x && b.max_y <= q.max_y;
    }
};

template <typename T, typename Space>
class vx_bounds_tree
{
public:
    using box = typename Space::box;
    using point = typename Space::point;
    struct node;

    // An indexed item (its box first); its address is its handle until removal or clearing.
    struct item : box
    {
        typename vx_bounds_tree::node* node = nullptr;
        vx_owned_ptr<T> data;
    };

    struct node : box // the union of every item box at or below the node
    {
        node* parent = nullptr;
        std::array<vx_owned_ptr<node>, Space::children> child{};
        vx_ring_array<vx_owned_ptr<item>> items; // insertion order
        std::uint8_t bounds_empty = 1;           // 1 while the box holds nothing valid

        bool has_children() const
        {
            for (const auto& c : child)
                if (c)
                    return true;
            return false;
        }
    };

    // An item's box, centre and size on its way down.
    struct item_description : box
    {
        point centre;
        float size = 0.0f;
    };

    vx_bounds_tree(const point& centre, float size, float min_item_size)
        : centre_(centre), size_(vx_bounds_detail::usable_size(size)),
          min_item_size_(vx_bounds_detail::usable_min_item_size(min_item_size))
    {
    }
    ~vx_bounds_tree() { free_children(root_); }

    vx_bounds_tree(const vx_bounds_tree&) = delete;
    vx_bounds_tree& operator=(const vx_bounds_tree&) = delete;

    node& root() { return root_; }
    const node& root() const { return root_; }
    const point& centre() const { return centre_; }
    float size() const { return size_; }
    float min_item_size() const { return min_item_size_; }

    // Stores an item in the node chosen by its centre and size.
    item* insert(const box& b, vx_owned_ptr<T> data)
    {
        item_description d;
        Space::set(d, b);
        d.size = vx_bounds_detail::item_size(Space::edge(b), min_item_size_);
        d.centre = Space::centre(b);
        return insert_at(d, std::move(data), root_, centre_, size_ * 0.25f);
    }

    // The descent of insert from a node with its level centre and level size (a quarter of its edge).
    static item* insert_at(const item_description& d, vx_owned_ptr<T> data, node& start, point level_centre,
                           float level_size)
    {
        node* n = &start;
        float a = level_size;
        while (vx_bounds_detail::descend_further(a, d.size))
        {
            widen(*n, d);
            vx_owned_ptr<node>& slot = n->child[Space::child_index(d.centre, level_centre)];
            if (!slot)
            {
                slot = vx_make_owned<node>();
                slot->parent = n;
                Space::set(*slot, d);
            }
            Space::step(level_centre, d.centre, a);
            n->bounds_empty = 0;
            n = slot.get();
            a *= 0.5f;
        }
        return node_add_item(*n, d, std::move(data));
    }

    // Widens the node by the box and appends a new item to its list.
    static item* node_add_item(node& n, const box& b, vx_owned_ptr<T> data)
    {
        widen(n, b);
        auto& added = n.items.emplace_back(vx_make_owned<item>());
        Space::set(*added, b);
        added->node = &n;
        added->data = std::move(data);
        return added.get();
    }

    // Deletes the item and its data, then re-fits the nodes above and frees those left empty
    // (never the root). An item of another tree (or null) is left alone.
    void remove(item* x)
    {
        if (!x || !owns(*x->node))
            return;
        node* n = x->node;
        for (std::uint32_t i = 0; i < n->items.size(); ++i)
        {
            if (n->items.at(i).get() == x)
            {
                n->items.erase_at(i);
                break;
            }
        }
        n->bounds_empty = !n->has_children() && n->items.empty() ? 1 : 0;
        for (;;)
        {
            refit_node(*n);
            node* p = n->parent;
            if (!p)
                break;
            if (n->bounds_empty)
            {
                for (auto& c : p->child)
                {
                    if (c.get() == n)
                    {
                        c.destroy();
                        break;
                    }
                }
                p->bounds_empty = !p->has_children() && p->items.empty() ? 1 : 0;
            }
            n = p;
        }
    }

    // The box of a (non-empty) node becomes the union of its children's and items' boxes.
    static void refit_node(node& n)
    {
        if (n.bounds_empty)
            return;
        bool first = true;
        const auto add = [&](const box& b)
        {
            if (first)
                Space::set(n, b);
            else
                Space::widen(n, b);
            first = false;
        };
        for (const auto& c : n.child)
            if (c)
                add(*c);
        for (const auto& it : n.items)
            add(*it);
    }

    // Appends every item whose box overlaps the query box (boxes that touch overlap).
    template <typename List>
    void query(List& result, const box& q)
    {
        query_subtree(
            root_, result, [&](const box& b) { return Space::apart(b, q); },
            [&](const node& b) { return Space::inside(b, q); });
    }

    // Appends every item at or below the node: children in index order first, then its own items.
    template <typename List>
    static void collect_subtree(node& n, List& result)
    {
        for (auto& c : n.child)
            if (c)
                collect_subtree(*c, result);
        for (auto& it : n.items)
            result.push_back(it.get());
    }

    // Deletes every node below, with their items, and the node's own items. The node's box is
    // left as it was, flagged empty.
    static void free_children(node& n)
    {
        for (auto& c : n.child)
        {
            if (c)
            {
                free_children(*c);
                delete_items(c->items);
                c.destroy();
            }
        }
        delete_items(n.items);
        n.bounds_empty = 1;
    }

    // Deletes every item of the list with its data, then frees the list.
    static void delete_items(vx_ring_array<vx_owned_ptr<item>>& items) { items.destroy(); }

    // Empties the tree: free_children of the root.
    void clear() { free_children(root_); }

    // Empties the tree but keeps its nodes, items and item data as spares for insert_reusing, so
    // a tree rebuilt each tick to the same size takes no new blocks.
    void clear_keeping_storage()
    {
        keep_children(root_);
        root_.bounds_empty = 1;
    }

    // insert that takes spare nodes and items first and copies the value into a kept data block;
    // the tree it builds is the one insert would build.
    item* insert_reusing(const box& b, const T& value)
    {
        item_description d;
        Space::set(d, b);
        d.size = vx_bounds_detail::item_size(Space::edge(b), min_item_size_);
        d.centre = Space::centre(b);
        node* n = &root_;
        point level_centre = centre_;
        float a = size_ * 0.25f;
        while (vx_bounds_detail::descend_further(a, d.size))
        {
            widen(*n, d);
            vx_owned_ptr<node>& slot = n->child[Space::child_index(d.centre, level_centre)];
            if (!slot)
            {
                slot = take_spare(spare_nodes_);
                slot->parent = n;
                Space::set(*slot, d);
            }
            Space::step(level_centre, d.centre, a);
            n->bounds_empty = 0;
            n = slot.get();
            a *= 0.5f;
        }
        widen(*n, d);
        auto& added = n->items.emplace_back(take_spare(spare_items_));
        Space::set(*added, d);
        added->node = n;
        if (added->data)
            *added->data = value;
        else
            added->data = vx_make_owned<T>(value);
        return added.get();
    }

protected:
    // Appends every item at or below the node that `outside` does not reject: a node it rejects is
    // skipped whole, a node `inside` accepts is taken whole; otherwise children in index order, then
    // the node's own items.
    template <typename List, typename Outside, typename Inside>
    static void query_subtree(node& n, List& result, const Outside& outside, const Inside& inside)
    {
        if (outside(n))
            return;
        if (inside(n))
        {
            collect_subtree(n, result);
            return;
        }
        for (auto& c : n.child)
            if (c)
                query_subtree(*c, result, outside, inside);
        for (auto& it : n.items)
        {
            if (!outside(*it))
                result.push_back(it.get());
        }
    }

private:
    static void widen(node& n, const box& b)
    {
        if (n.bounds_empty)
            Space::set(n, b);
        else
            Space::widen(n, b);
        n.bounds_empty = 0;
    }

    // Moves every node below `n` and every item at or below it to the spares, emptied.
    void keep_children(node& n)
    {
        for (auto& c : n.child)
        {
            if (c)
            {
                keep_children(*c);
                c->parent = nullptr;
                c->bounds_empty = 1;
                spare_nodes_.push_back(std::move(c));
            }
        }
        for (auto& it : n.items)
        {
            it->node = nullptr;
            spare_items_.push_back(std::move(it));
        }
        n.items.clear_keeping_storage();
    }

    template <typename P>
    static vx_owned_ptr<P> take_spare(std::vector<vx_owned_ptr<P>>& spares)
    {
        if (spares.empty())
            return vx_make_owned<P>();
        vx_owned_ptr<P> taken = std::move(spares.back());
        spares.pop_back();
        return taken;
    }

    bool owns(const node& n) const
    {
        const node* p = &n;
        while (p->parent)
            p = p->parent;
        return p == &root_;
    }

    node root_;
    // Nodes and items kept by clear_keeping_storage (std::vector: popping never frees its block).
    std::vector<vx_owned_ptr<node>> spare_nodes_;
    std::vector<vx_owned_ptr<item>> spare_items_;
    point centre_;
    float size_;
    float min_item_size_;
};

// Items with boxes in double precision; the scene's object and path-edge indexes.
template <typename T>
class vx_bounds_octree : public vx_bounds_tree<T, vx_bounds_space_3d>
{
    using base = vx_bounds_tree<T, vx_bounds_space_3d>;

public:
    using base::base;
    using base::insert;
    using typename base::item;
    using typename base::node;

    // Stores an item with box [min, max].
    item* insert(const vx_vec3d& min, const vx_vec3d& max, vx_owned_ptr<T> data)
    {
        return base::insert(vx_aabbd(min, max), std::move(data));
    }

    // Appends every item whose box lies behind none of the planes (view culling). There is no
    // whole-subtree shortcut.
    template <typename List>
    void query_planes(List& result, std::span<const vx_plane> planes)
    {
        base::query_subtree(
            this->root(), result, [&](const vx_aabbd& b) { return behind_any(b, planes); },
            [](const node&) { return false; });
    }

    // Appends every item whose box overlaps the query box and comes within `radius` of `centre`
    // (the box's nearest point; touching counts). A node inside the box and wholly within the
    // radius is taken whole.
    template <typename List>
    void query_near(List& result, const vx_aabbd& q, const vx_vec3d& centre, double radius)
    {
        const double r2 = radius * radius;
        base::query_subtree(
            this->root(), result,
            [&](const vx_aabbd& b) { return vx_bounds_space_3d::apart(b, q) || nearest_sq(b, centre) > r2; },
            [&](const node& n) { return vx_bounds_space_3d::inside(n, q) && farthest_sq(n, centre) <= r2; });
    }

private:
    static double nearest_sq(const vx_aabbd& b, const vx_vec3d& p)
    {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            const double d = p[i] < b.min[i] ? b.min[i] - p[i] : (p[i] > b.max[i] ? p[i] - b.max[i] : 0.0);
            sum += d * d;
        }
        return sum;
    }
    static double farthest_sq(const vx_aabbd& b, const vx_vec3d& p)
    {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            const double d = std::max(std::fabs(p[i] - b.min[i]), std::fabs(b.max[i] - p[i]));
            sum += d * d;
        }
        return sum;
    }

    static bool behind_any(const vx_aabbd& box, std::span<const vx_plane> planes)
    {
        for (const vx_plane& p : planes)
            if (vx_aabbd_outside_plane(box, p))
                return true;
        return false;
    }
};

// Items with rectangles in single precision; the 2D indexes of the world tile grid and map.
template <typename T>
using vx_bounds_quadtree = vx_bounds_tree<T, vx_bounds_space_2d>;
