#pragma once
// Sparse maps from integer cells to payloads, kept as complete-depth trees over the cube
// (octree, vx_vec3i cells) or square (quadtree, vx_vec2i cells) -E .. E-1 on every axis.
// Only the paths to stored cells exist; a lookup costs one step per level.
//
// Child index: bit 0 = x, bit 1 = y, bit 2 = z (set on the upper half of the node).
// Cells outside -E .. E-1 are refused by every operation that takes a cell.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/core/vx_owned_ptr.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// What a tree does with the payload of a leaf on remove and clear.
enum class vx_cell_payload : std::uint8_t
{
    owned,    // the tree owns the record: destroyed and freed with the leaf
    borrowed, // owned elsewhere: left alone
    none,     // set form: leaves carry no payload, only presence
};

// The holder of one payload: what insert returns.
template <typename T, vx_cell_payload P>
struct vx_cell_leaf;

template <typename T>
struct vx_cell_leaf<T, vx_cell_payload::owned>
{
    vx_owned_ptr<T> payload;
    T* get() const { return payload.get(); }
    void release() { payload.destroy(); }
};

template <typename T>
struct vx_cell_leaf<T, vx_cell_payload::borrowed>
{
    T* payload = nullptr;
    T* get() const { return payload; }
    void release() { payload = nullptr; }
};

template <typename T>
struct vx_cell_leaf<T, vx_cell_payload::none>
{
    void release() {}
};

// What the debug drawing of a tree of cell groups needs of each group.
struct vx_cell_group_bounds
{
    vx_vec3d min;
    vx_vec3d max;
    bool bodies_built = false; // the collision bodies of the group's members exist
};

namespace vx_cell_detail
{
template <int Fan, bool Counted>
struct inner_node
{
    std::array<void*, Fan> child{};
};

template <int Fan>
struct inner_node<Fan, true>
{
    std::array<void*, Fan> child{};
    std::uint32_t count = 0; // leaves below
};

// A node of edge 2: its slots are the leaves themselves, with a bit per present leaf.
template <int Fan, typename Leaf, bool Counted>
struct bottom_node
{
    std::array<Leaf, Fan> leaf{};
    std::uint8_t mask = 0;
};

template <int Fan, typename Leaf>
struct bottom_node<Fan, Leaf, true>
{
    std::array<Leaf, Fan> leaf{};
    std::uint8_t mask = 0;
    std::uint32_t count = 0;
};

// Nodes of one type, carved from chunks that double in size (16 nodes first, 4096 at most) and
// recycled through a free list, so a tree makes few heap allocations and keeps its nodes close
// together. Chunks are released only by release_all, after every node has been destroyed.
template <typename Node>
class node_pool
{
public:
    node_pool() = default;
    node_pool(const node_pool&) = delete;
    node_pool& operator=(const node_pool&) = delete;
    node_pool(node_pool&& other) noexcept
        : chunks_(std::exchange(other.chunks_, nullptr)), free_(std::exchange(other.free_, nullptr)),
          next_(std::exchange(other.next_, 0)), left_(std::exchange(other.left_, 0)),
          chunk_nodes_(std::exchange(other.chunk_nodes_, first_chunk))
    {
    }
    node_pool& operator=(node_pool&& other) noexcept
    {
        if (this != &other)
        {
            release_all();
            chunks_ = std::exchange(other.chunks_, nullptr);
            free_ = std::exchange(other.free_, nullptr);
            next_ = std::exchange(other.next_, 0);
            left_ = std::exchange(other.left_, 0);
            chunk_nodes_ = std::exchange(other.chunk_nodes_, first_chunk);
        }
        return *this;
    }
    ~node_pool() { release_all(); }

    Node* create()
    {
        void* place;
        if (free_)
        {
            place = free_;
            free_ = free_->next;
        }
        else
        {
            if (left_ == 0)
                add_chunk();
            place = reinterpret_cast<std::byte*>(chunks_) + next_;
            next_ += slot_size;
            --left_;
        }
        return ::new (place) Node();
    }

    void destroy(Node* n) noexcept
    {
        n->~Node();
        free_ = ::new (static_cast<void*>(n)) free_slot{free_};
    }

    // Releases every chunk; the nodes in them must have been destroyed.
    void release_all() noexcept
    {
        while (chunks_)
        {
            chunk_header* c = chunks_;
            chunks_ = c->previous;
            ::operator delete (static_cast<void*>(c), std::align_val_t{slot_align});
        }
        free_ = nullptr;
        next_ = 0;
        left_ = 0;
        chunk_nodes_ = first_chunk;
    }

private:
    struct free_slot
    {
        free_slot* next;
    };
    struct chunk_header
    {
        chunk_header* previous;
    };

    static constexpr std::size_t slot_align = alignof(Node) > 64 ? alignof(Node) : 64;
    // Every slot holds either a node or a free-list link, so it is aligned for both.
    static constexpr std::size_t item_align = alignof(Node) > alignof(free_slot) ? alignof(Node)
                                                                                 : alignof(free_slot);
    static constexpr std::size_t slot_size =
        ((sizeof(Node) > sizeof(free_slot) ? sizeof(Node) : sizeof(free_slot)) + item_align - 1) /
        item_align * item_align;
    static constexpr std::size_t header_size = slot_align;
    static constexpr std::uint32_t first_chunk = 16;
    static constexpr std::uint32_t last_chunk = 4096;

    void add_chunk()
    {
        void* raw = ::operator new (header_size + slot_size * chunk_nodes_, std::align_val_t{slot_align});
        chunks_ = ::new (raw) chunk_header{chunks_};
        next_ = header_size;
        left_ = chunk_nodes_;
        if (chunk_nodes_ < last_chunk)
            chunk_nodes_ *= 2;
    }

    chunk_header* chunks_ = nullptr; // newest first
    free_slot* free_ = nullptr;
    std::size_t next_ = 0; // byte offset of the next unused slot in the newest chunk
    std::uint32_t left_ = 0;
    std::uint32_t chunk_nodes_ = first_chunk;
};

// Child visiting order of the range queries: x slowest, the last axis fastest, lower half first.
template <int D>
inline constexpr std::array<int, (1 << D)> range_order = {0, 2, 1, 3};
template <>
inline constexpr std::array<int, 8> range_order<3> = {0, 4, 2, 6, 1, 5, 3, 7};

template <typename T, typename Hits>
concept segment_tested = requires(T& payload, const vx_aabbd& segment, Hits& hits, bool flag)
{
    payload.intersect_segment(segment, hits, flag);
};
} // namespace vx_cell_detail

template <int D, typename T, std::int32_t E, vx_cell_payload P, bool Counted>
class vx_cell_tree
{
    static_assert(D == 2 || D == 3, "quadtree or octree");
    static_assert(E == 128 || E == 256 || E == 512, "half extent of 128, 256 or 512");
    static_assert(!Counted || (D == 3 && P == vx_cell_payload::owned),
                  "the counted form is an owning octree");

public:
    static constexpr int dimensions = D;
    static constexpr std::int32_t half_extent = E;
    static constexpr int fan = 1 << D;
    using cell_type = std::conditional_t<D == 3, vx_vec3i, vx_vec2i>;
    using leaf_type = vx_cell_leaf<T, P>;
    using payload_type = T;

    vx_cell_tree() = default;
    ~vx_cell_tree() { clear(); }

    vx_cell_tree(const vx_cell_tree&) = delete;
    vx_cell_tree& operator=(const vx_cell_tree&) = delete;

    vx_cell_tree(vx_cell_tree&& other) noexcept
        : root_(std::exchange(other.root_, {})), count_(std::exchange(other.count_, 0)),
          root_count_(std::exchange(other.root_count_, 0)), inner_pool_(std::move(other.inner_pool_)),
          bottom_pool_(std::move(other.bottom_pool_))
    {
    }
    vx_cell_tree& operator=(vx_cell_tree&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            root_ = std::exchange(other.root_, {});
            count_ = std::exchange(other.count_, 0);
            root_count_ = std::exchange(other.root_count_, 0);
            inner_pool_ = std::move(other.inner_pool_);
            bottom_pool_ = std::move(other.bottom_pool_);
        }
        return *this;
    }

    // Leaves created since the last clear (the counted form lowers it on removal).
    std::uint32_t count() const { return count_; }
    // Counted form: leaves below the root level.
    std::uint32_t root_count() const requires Counted { return root_count_; }
    // True when no cell is stored.
    bool empty() const
    {
        for (void* c : root_)
            if (c)
                return false;
        return true;
    }

    static bool in_range(const cell_type& cell)
    {
        offset o;
        return to_offset(cell, o);
    }

    // ---- lookups -------------------------------------------------------------------------

    // The payload of a stored cell, or null (absent cell, or a cell outside the tree).
    T* find(const cell_type& cell) const requires(P != vx_cell_payload::none)
    {
        offset o;
        if (!to_offset(cell, o))
            return nullptr;
        const bottom* b = find_bottom(o);
        // An absent leaf holds no payload, so the presence bits need not be read.
        return b ? b->leaf[index_at(o, 0)].get() : nullptr;
    }

    // True when the leaf of the cell exists.
    bool contains(const cell_type& cell) const
    {
        offset o;
        if (!to_offset(cell, o))
            return false;
        const bottom* b = find_bottom(o);
        return b && ((b->mask >> index_at(o, 0)) & 1u);
    }

    // ---- plain form ----------------------------------------------------------------------

    // Stores the payload at the cell and returns its leaf; `count` + 1. A payload already stored
    // there is replaced (and released when the tree owns it): look the cell up first. A cell
    // outside the tree is refused: the result is null and the payload stays with the caller.
    leaf_type* insert(vx_owned_ptr<T>&& payload,
                      const cell_type& cell) requires(P == vx_cell_payload::owned && !Counted)
    {
        return insert_leaf(std::move(payload), cell);
    }
    leaf_type* insert(T* payload, const cell_type& cell) requires(P == vx_cell_payload::borrowed && !Counted)
    {
        return insert_leaf(payload, cell);
    }

    // Set form: marks the cell when it is not marked. False when the cell is outside the tree.
    bool insert_unique(const cell_type& cell) requires(P == vx_cell_payload::none)
    {
        offset o;
        if (!to_offset(cell, o))
            return false;
        bottom& b = make_path(o, nullptr);
        const auto bit = static_cast<std::uint8_t>(1u << index_at(o, 0));
        if (!(b.mask & bit))
        {
            b.mask |= bit;
            ++count_;
        }
        return true;
    }

    // Removes the leaf of the cell (releasing an owned payload) and frees the emptied nodes above
    // it. `count` is unchanged. Nothing happens for an absent cell.
    void remove(const cell_type& cell) requires(!Counted) { remove_leaf(cell); }

    // ---- counted form --------------------------------------------------------------------

    // insert of the counted form: every node on the path counts the new leaf. Storing over a
    // stored cell replaces its payload and counts nothing.
    leaf_type* insert_counted(vx_owned_ptr<T>&& payload, const cell_type& cell) requires Counted
    {
        return insert_leaf(std::move(payload), cell);
    }

    // remove of the counted form: destroys the payload, lowers the counts on the path and frees
    // the emptied nodes. An absent cell changes nothing.
    void remove_counted(const cell_type& cell) requires Counted { remove_leaf(cell); }

    // Selects the n-th stored cell (index order 0..7 at every level), or a dense region on the way:
    // a node holding more than a quarter of its cube's cells gives its centre and edge. On
    // success n is negative and the cell and size are written; otherwise n is lowered by the
    // number of stored cells and the outputs are left as they were.
    bool pick_cell(std::int32_t& n, vx_vec3i& out_cell, std::int32_t& out_size) const requires Counted
    {
        constexpr std::uint32_t threshold = static_cast<std::uint32_t>(E) * E * E;
        for (int k = 0; k < fan && n >= 0; ++k)
        {
            if (root_[k])
                pick_node(root_[k], root_corner(k), log_e, threshold, n, out_cell, out_size);
        }
        return n < 0;
    }

    // ---- queries -------------------------------------------------------------------------

    // f(cell, payload) for every stored cell, in the range queries' order.
    template <typename F>
    void for_each_cell(F&& f) const requires(P != vx_cell_payload::none)
    {
        each_root([&](const void* p, const offset& m) { visit_node(p, m, log_e, f); });
    }

    // Appends the payload of every stored cell in [min, max] (inclusive) to the result list.
    template <typename List>
    void query_box(List& result, const vx_vec3i& min, const vx_vec3i& max) const
        requires(D == 3 && P != vx_cell_payload::none)
    {
        query_range(result, {min.x, min.y, min.z}, {max.x, max.y, max.z});
    }

    template <typename List>
    void query_rect(List& result, const vx_vec2i& min, const vx_vec2i& max) const
        requires(D == 2 && P != vx_cell_payload::none)
    {
        query_range(result, {min.x, min.y}, {max.x, max.y});
    }

    // The smallest box of cells holding every stored cell; false when none is stored.
    bool occupied_bounds(vx_vec3i& out_min, vx_vec3i& out_max) const requires(D == 3)
    {
        if (empty())
            return false;
        std::array<std::uint32_t, D> lo;
        std::array<std::uint32_t, D> hi;
        lo.fill(2u * E);
        hi.fill(0u);
        each_root([&](const void* p, const offset& m) { bounds_node(p, m, log_e, lo, hi); });
        out_min = vx_vec3i(to_cell(lo[0]), to_cell(lo[1]), to_cell(lo[2]));
        out_max = vx_vec3i(to_cell(hi[0]), to_cell(hi[1]), to_cell(hi[2]));
        return true;
    }

    // Offers the payload of every leaf near the segment (cell units, min = start, max = end) to
    // the payload's own test: payload.intersect_segment(segment, hits, flag).
    template <typename Hits>
    void query_segment(const vx_aabbd& segment, Hits& hits, bool flag) const
        requires(D == 3 && P != vx_cell_payload::none && vx_cell_detail::segment_tested<T, Hits>)
    {
        // The root level is a node of edge 2E; each child is tested against a box of twice its edge.
        const double e = 2.0 * E;
        each_root(
            [&](const void* p, const offset& c)
            {
                if (segment_hits(segment, c, e))
                    segment_node(p, c, log_e, segment, hits, flag);
            });
    }

    // ---- teardown and drawing ------------------------------------------------------------

    // Frees every node (and the owned payloads); `count` = 0.
    void clear()
    {
        for (void*& c : root_)
        {
            if (c)
            {
                clear_node(c, log_e);
                c = nullptr;
            }
        }
        count_ = 0;
        root_count_ = 0;
        inner_pool_.release_all();
        bottom_pool_.release_all();
    }

    // Draws every stored 500 m cell (x, z) as a light grey quad, then its group's box: orange
    // when the group's collision bodies exist, else dark orange. group_bounds(payload) gives
    // the group's vx_cell_group_bounds.
    template <typename GroupBounds>
    void draw_debug(vx_debug_drawer& drawer, GroupBounds&& group_bounds) const
        requires(D == 2 && P != vx_cell_payload::none)
    {
        for (int k = 0; k < fan; ++k)
        {
            if (root_[k])
                draw_node(root_[k], root_corner(k), log_e, drawer, group_bounds);
        }
    }

private:
    static constexpr int log_e = std::countr_zero(static_cast<std::uint32_t>(E));
    using inner = vx_cell_detail::inner_node<fan, Counted>;
    using bottom = vx_cell_detail::bottom_node<fan, leaf_type, Counted>;
    // Cell coordinates shifted by E: 0 .. 2E-1 inside the tree. A node of edge 2^k has a corner
    // that is a multiple of 2^k, so its child index is bit k-1 of each coordinate.
    using offset = std::array<std::uint32_t, D>;

    static bool to_offset(const cell_type& cell, offset& o)
    {
        o[0] = static_cast<std::uint32_t>(cell.x) + static_cast<std::uint32_t>(E);
        o[1] = static_cast<std::uint32_t>(cell.y) + static_cast<std::uint32_t>(E);
        if constexpr (D == 3)
            o[2] = static_cast<std::uint32_t>(cell.z) + static_cast<std::uint32_t>(E);
        bool inside = true;
        for (std::uint32_t v : o)
            inside &= v < 2u * static_cast<std::uint32_t>(E);
        return inside;
    }

    static std::int32_t to_cell(std::uint32_t v) { return static_cast<std::int32_t>(v) - E; }

    static int index_at(const offset& o, int shift)
    {
        int k = 0;
        for (int a = 0; a < D; ++a)
            k |= static_cast<int>((o[a] >> shift) & 1u) << a;
        return k;
    }

    static offset root_corner(int k)
    {
        offset c;
        for (int a = 0; a < D; ++a)
            c[a] = (k >> a) & 1 ? static_cast<std::uint32_t>(E) : 0u;
        return c;
    }

    static offset child_corner(const offset& m, int k, std::uint32_t h)
    {
        offset c;
        for (int a = 0; a < D; ++a)
            c[a] = (k >> a) & 1 ? m[a] + h : m[a];
        return c;
    }

    // The walks of the range queries, in their child order (vx_cell_detail::range_order):
    // f(child, corner) for each present child of an inner node of corner m and edge 2h, ...
    template <typename F>
    static void each_child(const inner* n, const offset& m, std::uint32_t h, F&& f)
    {
        for (int i : vx_cell_detail::range_order<D>)
            if (n->child[i])
                f(static_cast<const void*>(n->child[i]), child_corner(m, i, h));
    }
    // ... and for each present root child.
    template <typename F>
    void each_root(F&& f) const
    {
        for (int k : vx_cell_detail::range_order<D>)
            if (root_[k])
                f(static_cast<const void*>(root_[k]), root_corner(k));
    }

    const bottom* find_bottom(const offset& o) const
    {
        void* p = root_[index_at(o, log_e)];
        for (int k = log_e; k > 1 && p; --k)
            p = static_cast<inner*>(p)->child[index_at(o, k - 1)];
        return static_cast<const bottom*>(p);
    }

    // Creates the missing nodes down to the cell's bottom node; the inner nodes of the path are
    // written to `path` (root child first) when it is given.
    bottom& make_path(const offset& o, inner** path)
    {
        void** slot = &root_[index_at(o, log_e)];
        for (int k = log_e; k > 1; --k)
        {
            if (!*slot)
                *slot = inner_pool_.create();
            inner* n = static_cast<inner*>(*slot);
            if (path)
                *path++ = n;
            slot = &n->child[index_at(o, k - 1)];
        }
        if (!*slot)
            *slot = bottom_pool_.create();
        return *static_cast<bottom*>(*slot);
    }

    template <typename Payload>
    leaf_type* insert_leaf(Payload&& payload, const cell_type& cell)
    {
        offset o;
        if (!to_offset(cell, o))
            return nullptr;
        std::array<inner*, log_e> path{};
        bottom& b = make_path(o, path.data());
        const int i = index_at(o, 0);
        const auto bit = static_cast<std::uint8_t>(1u << i);
        const bool fresh = !(b.mask & bit);
        b.leaf[i].payload = std::forward<Payload>(payload);
        b.mask |= bit;
        if constexpr (Counted)
        {
            if (!fresh)
                return &b.leaf[i];
            ++b.count;
            for (int k = 0; k < log_e - 1; ++k)
                ++path[k]->count;
            ++root_count_;
        }
        ++count_;
        return &b.leaf[i];
    }

    void remove_leaf(const cell_type& cell)
    {
        offset o;
        if (!to_offset(cell, o))
            return;
        // Slots of the path from the root child down to the bottom node.
        std::array<void**, log_e> slots{};
        void** slot = &root_[index_at(o, log_e)];
        for (int k = log_e; k > 1; --k)
        {
            if (!*slot)
                return;
            slots[log_e - k] = slot;
            slot = &static_cast<inner*>(*slot)->child[index_at(o, k - 1)];
        }
        if (!*slot)
            return;
        slots[log_e - 1] = slot;
        bottom* b = static_cast<bottom*>(*slot);
        const int i = index_at(o, 0);
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(b->mask & bit))
            return;
        b->leaf[i].release();
        b->mask &= static_cast<std::uint8_t>(~bit);
        if constexpr (Counted)
        {
            --b->count;
            for (int k = 0; k < log_e - 1; ++k)
                --static_cast<inner*>(*slots[k])->count;
            --root_count_;
            --count_;
        }
        if (b->mask != 0)
            return;
        bottom_pool_.destroy(b);
        *slots[log_e - 1] = nullptr;
        for (int k = log_e - 2; k >= 0; --k)
        {
            inner* n = static_cast<inner*>(*slots[k]);
            for (void* c : n->child)
                if (c)
                    return;
            inner_pool_.destroy(n);
            *slots[k] = nullptr;
        }
    }

    void clear_node(void* p, int k)
    {
        if (k == 1)
        {
            bottom_pool_.destroy(static_cast<bottom*>(p));
            return;
        }
        inner* n = static_cast<inner*>(p);
        for (void*& c : n->child)
        {
            if (c)
            {
                clear_node(c, k - 1);
                c = nullptr;
            }
        }
        inner_pool_.destroy(n);
    }

    static void pick_node(const void* p, const offset& m, int k, std::uint32_t threshold, std::int32_t& n,
                          vx_vec3i& out_cell, std::int32_t& out_size)
    {
        const std::uint32_t c =
            k == 1 ? static_cast<const bottom*>(p)->count : static_cast<const inner*>(p)->count;
        if (std::int64_t{c} <= n)
        {
            n -= static_cast<std::int32_t>(c);
            return;
        }
        const std::uint32_t e = 1u << k;
        if (std::uint64_t{c} * 4u > threshold)
        {
            out_cell = vx_vec3i(to_cell(m[0] + e / 2), to_cell(m[1] + e / 2), to_cell(m[2] + e / 2));
            out_size = static_cast<std::int32_t>(e);
            n = -1;
            return;
        }
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i = 0; i < fan && n >= 0; ++i)
            {
                if (!((b->mask >> i) & 1u))
                    continue;
                if (n == 0)
                {
                    const offset c1 = child_corner(m, i, 1);
                    out_cell = vx_vec3i(to_cell(c1[0]), to_cell(c1[1]), to_cell(c1[2]));
                    out_size = 1;
                }
                --n;
            }
            return;
        }
        const inner* node = static_cast<const inner*>(p);
        for (int i = 0; i < fan && n >= 0; ++i)
        {
            if (node->child[i])
                pick_node(node->child[i], child_corner(m, i, e / 2), k - 1, threshold >> 3, n, out_cell,
                          out_size);
        }
    }

    using range = std::array<std::int64_t, D>;

    template <typename List>
    void query_range(List& result, const range& min, const range& max) const
    {
        range lo;
        range hi;
        for (int a = 0; a < D; ++a)
        {
            lo[a] = min[a] + E;
            hi[a] = max[a] + E;
            if (hi[a] < 0 || lo[a] >= 2 * E)
                return;
        }
        each_root([&](const void* p, const offset& m) { query_node(p, m, log_e, lo, hi, result); });
    }

    // Node of edge 2^k and corner m, known to exist.
    template <typename List>
    static void query_node(const void* p, const offset& m, int k, const range& lo, const range& hi,
                           List& result)
    {
        const std::uint32_t e = 1u << k;
        bool inside = true;
        for (int a = 0; a < D; ++a)
        {
            if (hi[a] < m[a] || lo[a] >= std::int64_t{m[a]} + e)
                return;
            inside &= lo[a] <= m[a] && hi[a] >= std::int64_t{m[a]} + e - 1;
        }
        if (inside)
        {
            collect_node(p, k, result);
            return;
        }
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i : vx_cell_detail::range_order<D>)
            {
                if (!((b->mask >> i) & 1u))
                    continue;
                bool in = true;
                for (int a = 0; a < D; ++a)
                {
                    const std::int64_t v = m[a] + ((i >> a) & 1);
                    in &= v >= lo[a] && v <= hi[a];
                }
                if (in)
                    result.push_back(b->leaf[i].get());
            }
            return;
        }
        each_child(static_cast<const inner*>(p), m, e / 2,
                   [&](const void* c, const offset& cm) { query_node(c, cm, k - 1, lo, hi, result); });
    }

    template <typename F>
    static void visit_node(const void* p, const offset& m, int k, F& f)
    {
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i : vx_cell_detail::range_order<D>)
            {
                if ((b->mask >> i) & 1u)
                {
                    const offset o = child_corner(m, i, 1);
                    if constexpr (D == 3)
                        f(cell_type(to_cell(o[0]), to_cell(o[1]), to_cell(o[2])), b->leaf[i].get());
                    else
                        f(cell_type(to_cell(o[0]), to_cell(o[1])), b->leaf[i].get());
                }
            }
            return;
        }
        each_child(static_cast<const inner*>(p), m, 1u << (k - 1),
                   [&](const void* c, const offset& cm) { visit_node(c, cm, k - 1, f); });
    }

    // Every payload below a node, in the range query's order.
    template <typename List>
    static void collect_node(const void* p, int k, List& result)
    {
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i : vx_cell_detail::range_order<D>)
            {
                if ((b->mask >> i) & 1u)
                    result.push_back(b->leaf[i].get());
            }
            return;
        }
        const inner* n = static_cast<const inner*>(p);
        for (int i : vx_cell_detail::range_order<D>)
        {
            if (n->child[i])
                collect_node(n->child[i], k - 1, result);
        }
    }

    static void bounds_node(const void* p, const offset& m, int k, offset& lo, offset& hi)
    {
        const std::uint32_t e = 1u << k;
        bool covered = true;
        for (int a = 0; a < D; ++a)
            covered &= m[a] >= lo[a] && m[a] + e - 1 <= hi[a];
        if (covered)
            return;
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i : vx_cell_detail::range_order<D>)
            {
                if (!((b->mask >> i) & 1u))
                    continue;
                for (int a = 0; a < D; ++a)
                {
                    const std::uint32_t v = m[a] + ((i >> a) & 1u);
                    lo[a] = v < lo[a] ? v : lo[a];
                    hi[a] = v > hi[a] ? v : hi[a];
                }
            }
            return;
        }
        each_child(static_cast<const inner*>(p), m, e / 2,
                   [&](const void* c, const offset& cm) { bounds_node(c, cm, k - 1, lo, hi); });
    }

    // The segment against the box (corner - 0.5) .. (corner - 0.5 + e) on every axis.
    static bool segment_hits(const vx_aabbd& segment, const offset& corner, double e)
    {
        const vx_vec3d lo(to_cell(corner[0]) - 0.5, to_cell(corner[1]) - 0.5, to_cell(corner[2]) - 0.5);
        const vx_aabbd box(lo, vx_vec3d(lo.x + e, lo.y + e, lo.z + e));
        vx_ray_hit hit;
        return box.intersect_segment(segment, hit);
    }

    // Node of edge 2^k and corner m whose loose box the segment hits.
    template <typename Hits>
    static void segment_node(const void* p, const offset& m, int k, const vx_aabbd& segment, Hits& hits,
                             bool flag)
    {
        const std::uint32_t h = 1u << (k - 1);
        const double e = static_cast<double>(1u << k);
        if (k == 1)
        {
            const bottom* b = static_cast<const bottom*>(p);
            for (int i : vx_cell_detail::range_order<D>)
            {
                if ((b->mask >> i) & 1u && segment_hits(segment, child_corner(m, i, h), e))
                    b->leaf[i].get()->intersect_segment(segment, hits, flag);
            }
            return;
        }
        each_child(static_cast<const inner*>(p), m, h,
                   [&](const void* c, const offset& cm)
                   {
                       if (segment_hits(segment, cm, e))
                           segment_node(c, cm, k - 1, segment, hits, flag);
                   });
    }

    template <typename GroupBounds>
    static void draw_node(const void* p, const offset& m, int k, vx_debug_drawer& drawer,
                          GroupBounds& group_bounds)
    {
        const std::uint32_t h = 1u << (k - 1);
        if (k > 1)
        {
            const inner* n = static_cast<const inner*>(p);
            for (int i = 0; i < fan; ++i)
            {
                if (n->child[i])
                    draw_node(n->child[i], child_corner(m, i, h), k - 1, drawer, group_bounds);
            }
            return;
        }
        const bottom* b = static_cast<const bottom*>(p);
        const vx_mat4d identity;
        for (int i = 0; i < fan; ++i)
        {
            if (!((b->mask >> i) & 1u) || !b->leaf[i].get())
                continue;
            const offset c = child_corner(m, i, 1);
            const double x = 500.0 * to_cell(c[0]);
            const double z = 500.0 * to_cell(c[1]);
            drawer.draw_quad(identity, vx_vec3d(x - 250.0, 0.0, z - 250.0),
                             vx_vec3d(x + 250.0, 0.0, z - 250.0), vx_vec3d(x + 250.0, 0.0, z + 250.0),
                             vx_vec3d(x - 250.0, 0.0, z + 250.0), vx_color(200, 200, 200, 255));
            const vx_cell_group_bounds g = group_bounds(*b->leaf[i].get());
            drawer.draw_box_min_max(identity, g.min, g.max,
                                    g.bodies_built ? vx_color(255, 128, 0, 255) : vx_color(128, 64, 0, 255));
        }
    }

    std::array<void*, fan> root_{};
    std::uint32_t count_ = 0;
    std::uint32_t root_count_ = 0;
    vx_cell_detail::node_pool<inner> inner_pool_;
    vx_cell_detail::node_pool<bottom> bottom_pool_;
};

// Octree of cells -E .. E-1 (E = 256 or 512) holding owned or borrowed payloads.
template <typename T, std::int32_t E, vx_cell_payload P = vx_cell_payload::owned>
using vx_cell_octree = vx_cell_tree<3, T, E, P, false>;

// Counted octree: every node keeps the number of leaves below it (insert_counted,
// remove_counted, pick_cell). Payloads are owned.
template <typename T, std::int32_t E>
using vx_cell_octree_counted = vx_cell_tree<3, T, E, vx_cell_payload::owned, true>;

// Quadtree of cells -E .. E-1 (E = 128 or 256).
template <typename T, std::int32_t E, vx_cell_payload P = vx_cell_payload::owned>
using vx_cell_quadtree = vx_cell_tree<2, T, E, P, false>;

// Quadtree set form: presence only (insert_unique, contains, remove).
template <std::int32_t E>
using vx_cell_quadtree_set = vx_cell_tree<2, void, E, vx_cell_payload::none, false>;
