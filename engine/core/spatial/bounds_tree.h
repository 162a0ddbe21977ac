#pragma once
// Loose trees of items with boxes (octree, double precision) or rectangles (quadtree, single
// precision) for overlap queries. Each item lives in one node, chosen by its centre at the level
// that matches its size; every node keeps the exact union of the boxes at and below it, so
// queries prune by real bounds. The tree owns the items and their data.
//
// Child index: bit 0 = x, bit 1 = y, bit 2 = z (set on the upper side of the level centre).

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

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

// The node walks both trees share: a node has `child` (owned nodes) and `items` (owned items).

template <typename Node, typename List>
void collect_subtree(Node& n, List& result)
{
    for (auto& c : n.child)
        if (c)
            collect_subtree(*c, result);
    for (auto& it : n.items)
        result.push_back(it.get());
}

template <typename Tree>
void free_children(typename Tree::node& n)
{
    for (auto& c : n.child)
    {
        if (c)
        {
            free_children<Tree>(*c);
            Tree::delete_items(c->items);
            c.destroy();
        }
    }
    Tree::delete_items(n.items);
    n.bounds_empty = 1;
}

// Appends every item at or below the node that `outside` does not reject: a node it rejects is
// skipped whole, a node `inside` accepts is taken whole; otherwise children in index order, then
// the node's own items.
template <typename Node, typename List, typename Outside, typename Inside>
void query_subtree(Node& n, List& result, const Outside& outside, const Inside& inside)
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
} // namespace vx_bounds_detail

template <typename T>
class vx_bounds_octree
{
public:
    struct node;

    // An indexed item; its address is its handle until removal or clearing.
    struct item
    {
        vx_vec3d min;
        vx_vec3d max;
        typename vx_bounds_octree::node* node = nullptr;
        vx_owned_ptr<T> data;
    };

    struct node
    {
        vx_vec3d min; // union of every item box at or below the node
        vx_vec3d max;
        node* parent = nullptr;
        std::array<vx_owned_ptr<node>, 8> child{};
        vx_ring_array<vx_owned_ptr<item>> items; // insertion order
        std::uint8_t bounds_empty = 1;           // 1 while min and max hold nothing valid

        bool has_children() const
        {
            for (const auto& c : child)
                if (c)
                    return true;
            return false;
        }
    };

    // The size, centre and minimum item size of an item on its way down.
    struct item_description
    {
        vx_vec3d min;
        vx_vec3d max;
        vx_vec3 centre;
        float size = 0.0f;
    };

    vx_bounds_octree(const vx_vec3& centre, float size, float min_item_size)
        : centre_(centre), size_(vx_bounds_detail::usable_size(size)),
          min_item_size_(vx_bounds_detail::usable_min_item_size(min_item_size))
    {
    }
    ~vx_bounds_octree() { free_children(root_); }

    vx_bounds_octree(const vx_bounds_octree&) = delete;
    vx_bounds_octree& operator=(const vx_bounds_octree&) = delete;

    node& root() { return root_; }
    const node& root() const { return root_; }
    const vx_vec3& centre() const { return centre_; }
    float size() const { return size_; }
    float min_item_size() const { return min_item_size_; }

    // Stores an item with box [min, max] in the node chosen by its centre and size.
    item* insert(const vx_vec3d& min, const vx_vec3d& max, vx_owned_ptr<T> data)
    {
        const float ex = static_cast<float>(max.x - min.x);
        const float ey = static_cast<float>(max.y - min.y);
        const float ez = static_cast<float>(max.z - min.z);
        float edge = ex > ey ? ex : ey;
        edge = edge > ez ? edge : ez;
        item_description d;
        d.min = min;
        d.max = max;
        d.size = vx_bounds_detail::item_size(edge, min_item_size_);
        d.centre = vx_vec3(static_cast<float>(max.x + min.x) * 0.5f, static_cast<float>(max.y + min.y) * 0.5f,
                           static_cast<float>(max.z + min.z) * 0.5f);
        return insert_at(d, std::move(data), root_, centre_, size_ * 0.25f);
    }

    // The descent of insert from a node with its level centre and level size (a quarter of its edge).
    static item* insert_at(const item_description& d, vx_owned_ptr<T> data, node& start, vx_vec3 level_centre,
                           float level_size)
    {
        node* n = &start;
        vx_vec3& l = level_centre;
        float a = level_size;
        while (vx_bounds_detail::descend_further(a, d.size))
        {
            widen(*n, d.min, d.max);
            const int k =
                (d.centre.x >= l.x ? 1 : 0) + (d.centre.y >= l.y ? 2 : 0) + (d.centre.z >= l.z ? 4 : 0);
            vx_owned_ptr<node>& slot = n->child[k];
            if (!slot)
            {
                slot = vx_make_owned<node>();
                slot->parent = n;
                slot->min = d.min;
                slot->max = d.max;
            }
            l.x = l.x > d.centre.x ? l.x - a : l.x + a;
            l.y = l.y > d.centre.y ? l.y - a : l.y + a;
            l.z = l.z > d.centre.z ? l.z - a : l.z + a;
            n->bounds_empty = 0;
            n = slot.get();
            a *= 0.5f;
        }
        return node_add_item(*n, d.min, d.max, std::move(data));
    }

    // Widens the node by the box and appends a new item to its list.
    static item* node_add_item(node& n, const vx_vec3d& min, const vx_vec3d& max, vx_owned_ptr<T> data)
    {
        widen(n, min, max);
        auto& added = n.items.emplace_back(vx_make_owned<item>());
        added->min = min;
        added->max = max;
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
        const auto add = [&](const vx_vec3d& min, const vx_vec3d& max)
        {
            if (first)
            {
                n.min = min;
                n.max = max;
                first = false;
                return;
            }
            n.min = vx_vec3d_min(n.min, min);
            n.max = vx_vec3d_max(n.max, max);
        };
        for (const auto& c : n.child)
            if (c)
                add(c->min, c->max);
        for (const auto& it : n.items)
            add(it->min, it->max);
    }

    // Appends every item whose box overlaps the query box (boxes that touch overlap).
    template <typename List>
    void query(List& result, const vx_aabbd& box)
    {
        query_node(root_, result, box);
    }

    // Appends every item whose box lies behind none of the planes (view culling).
    template <typename List>
    void query_planes(List& result, std::span<const vx_plane> planes)
    {
        query_planes_node(root_, result, planes);
    }

    // Appends every item at or below the node: children in index order first, then its own items.
    template <typename List>
    static void collect_subtree(node& n, List& result)
    {
        vx_bounds_detail::collect_subtree(n, result);
    }

    // Deletes every node below, with their items, and the node's own items. The node's box is
    // left as it was, flagged empty.
    static void free_children(node& n) { vx_bounds_detail::free_children<vx_bounds_octree>(n); }

    // Deletes every item of the list with its data, then frees the list.
    static void delete_items(vx_ring_array<vx_owned_ptr<item>>& items) { items.destroy(); }

    // Empties the tree: free_children of the root.
    void clear() { free_children(root_); }

private:
    static void widen(node& n, const vx_vec3d& min, const vx_vec3d& max)
    {
        if (n.bounds_empty)
        {
            n.min = min;
            n.max = max;
        }
        else
        {
            n.min = vx_vec3d_min(n.min, min);
            n.max = vx_vec3d_max(n.max, max);
        }
        n.bounds_empty = 0;
    }

    bool owns(const node& n) const
    {
        const node* p = &n;
        while (p->parent)
            p = p->parent;
        return p == &root_;
    }

    static bool apart(const vx_vec3d& amin, const vx_vec3d& amax, const vx_vec3d& bmin, const vx_vec3d& bmax)
    {
        return amin.x > bmax.x || amin.y > bmax.y || amin.z > bmax.z || amax.x < bmin.x || amax.y < bmin.y ||
               amax.z < bmin.z;
    }

    template <typename List>
    static void query_node(node& n, List& result, const vx_aabbd& q)
    {
        vx_bounds_detail::query_subtree(
            n, result, [&](const auto& box) { return apart(box.min, box.max, q.min, q.max); },
            [&](const node& b)
            {
                return b.min.x >= q.min.x && b.min.y >= q.min.y && b.min.z >= q.min.z && b.max.x <= q.max.x &&
                       b.max.y <= q.max.y && b.max.z <= q.max.z;
            });
    }

    static bool behind_any(const vx_vec3d& min, const vx_vec3d& max, std::span<const vx_plane> planes)
    {
        const vx_aabbd box(min, max);
        for (const vx_plane& p : planes)
            if (vx_aabbd_outside_plane(box, p))
                return true;
        return false;
    }

    template <typename List>
    static void query_planes_node(node& n, List& result, std::span<const vx_plane> planes)
    {
        vx_bounds_detail::query_subtree(
            n, result, [&](const auto& box) { return behind_any(box.min, box.max, planes); },
            [](const node&) { return false; });
    }

    node root_;
    vx_vec3 centre_;
    float size_;
    float min_item_size_;
};

// A rectangle of the bounds quadtree.
struct vx_bounds_rect
{
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;
};

template <typename T>
class vx_bounds_quadtree
{
public:
    struct node;

    struct item
    {
        float min_x = 0.0f;
        float min_y = 0.0f;
        float max_x = 0.0f;
        float max_y = 0.0f;
        typename vx_bounds_quadtree::node* node = nullptr;
        vx_owned_ptr<T> data;
    };

    struct node
    {
        float min_x = 0.0f; // union of every item rectangle at or below the node
        float min_y = 0.0f;
        float max_x = 0.0f;
        float max_y = 0.0f;
        node* parent = nullptr;
        std::array<vx_owned_ptr<node>, 4> child{};
        vx_ring_array<vx_owned_ptr<item>> items;
        std::uint8_t bounds_empty = 1;
    };

    struct item_description
    {
        vx_bounds_rect rect;
        vx_vec2 centre;
        float size = 0.0f;
    };

    vx_bounds_quadtree(const vx_vec2& centre, float size, float min_item_size)
        : centre_(centre), size_(vx_bounds_detail::usable_size(size)),
          min_item_size_(vx_bounds_detail::usable_min_item_size(min_item_size))
    {
    }
    ~vx_bounds_quadtree() { free_children(root_); }

    vx_bounds_quadtree(const vx_bounds_quadtree&) = delete;
    vx_bounds_quadtree& operator=(const vx_bounds_quadtree&) = delete;

    node& root() { return root_; }
    const node& root() const { return root_; }
    const vx_vec2& centre() const { return centre_; }
    float size() const { return size_; }
    float min_item_size() const { return min_item_size_; }

    item* insert(const vx_bounds_rect& r, vx_owned_ptr<T> data)
    {
        const float ex = r.max_x - r.min_x;
        const float ey = r.max_y - r.min_y;
        item_description d;
        d.rect = r;
        d.size = vx_bounds_detail::item_size(ex > ey ? ex : ey, min_item_size_);
        d.centre = vx_vec2((r.max_x + r.min_x) * 0.5f, (r.max_y + r.min_y) * 0.5f);
        return insert_at(d, std::move(data), root_, centre_, size_ * 0.25f);
    }

    static item* insert_at(const item_description& d, vx_owned_ptr<T> data, node& start, vx_vec2 level_centre,
                           float level_size)
    {
        node* n = &start;
        vx_vec2& l = level_centre;
        float a = level_size;
        while (vx_bounds_detail::descend_further(a, d.size))
        {
            widen(*n, d.rect);
            const int k = (d.centre.x >= l.x ? 1 : 0) + (d.centre.y >= l.y ? 2 : 0);
            vx_owned_ptr<node>& slot = n->child[k];
            if (!slot)
            {
                slot = vx_make_owned<node>();
                slot->parent = n;
                set_box(*slot, d.rect);
            }
            l.x = l.x > d.centre.x ? l.x - a : l.x + a;
            l.y = l.y > d.centre.y ? l.y - a : l.y + a;
            n->bounds_empty = 0;
            n = slot.get();
            a *= 0.5f;
        }
        return node_add_item(*n, d.rect, std::move(data));
    }

    static item* node_add_item(node& n, const vx_bounds_rect& r, vx_owned_ptr<T> data)
    {
        widen(n, r);
        auto& added = n.items.emplace_back(vx_make_owned<item>());
        added->min_x = r.min_x;
        added->min_y = r.min_y;
        added->max_x = r.max_x;
        added->max_y = r.max_y;
        added->node = &n;
        added->data = std::move(data);
        return added.get();
    }

    // Appends every item whose rectangle overlaps the query rectangle (touching counts).
    template <typename List>
    void query(List& result, const vx_bounds_rect& r)
    {
        query_node(root_, result, r);
    }

    template <typename List>
    static void collect_subtree(node& n, List& result)
    {
        vx_bounds_detail::collect_subtree(n, result);
    }

    static void free_children(node& n) { vx_bounds_detail::free_children<vx_bounds_quadtree>(n); }

    static void delete_items(vx_ring_array<vx_owned_ptr<item>>& items) { items.destroy(); }

    void clear() { free_children(root_); }

private:
    static void set_box(node& n, const vx_bounds_rect& r)
    {
        n.min_x = r.min_x;
        n.min_y = r.min_y;
        n.max_x = r.max_x;
        n.max_y = r.max_y;
    }

    static void widen(node& n, const vx_bounds_rect& r)
    {
        if (n.bounds_empty)
        {
            set_box(n, r);
        }
        else
        {
            n.min_x = r.min_x < n.min_x ? r.min_x : n.min_x;
            n.min_y = r.min_y < n.min_y ? r.min_y : n.min_y;
            n.max_x = r.max_x > n.max_x ? r.max_x : n.max_x;
            n.max_y = r.max_y > n.max_y ? r.max_y : n.max_y;
        }
        n.bounds_empty = 0;
    }

    template <typename Box>
    static bool apart(const Box& a, const vx_bounds_rect& q)
    {
        return a.min_x > q.max_x || a.min_y > q.max_y || a.max_x < q.min_x || a.max_y < q.min_y;
    }

    template <typename List>
    static void query_node(node& n, List& result, const vx_bounds_rect& q)
    {
        vx_bounds_detail::query_subtree(
            n, result, [&](const auto& box) { return apart(box, q); },
            [&](const node& b)
            { return b.min_x >= q.min_x && b.min_y >= q.min_y && b.max_x <= q.max_x && b.max_y <= q.max_y; });
    }

    node root_;
    vx_vec2 centre_;
    float size_;
    float min_item_size_;
};
