// Surface walks of c_vehicle_compartment_set: the outer walk, compartment walks and the search
// along buoy pipes.

#include "engine/core/rate_limited_log.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/hull_sample_keys.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>

namespace
{

// Looks the edge up by its id in the orientation table. An id outside the table gives null, which
// walk_step reports as a step without progress instead of indexing past the end.
const voxel_face_edge* walk_edge(std::int32_t id)
{
    if (id < 0 || id >= voxel_face_edge_count)
    {
        return nullptr;
    }
    return voxel_orientation_table_get().edge_by_id[static_cast<std::size_t>(id)];
}

// An open node is identified by its edge id together with its cell; the same edge id in another
// cell is another edge.
bool same_edge(const c_vehicle_surface_loop_node* node, std::int32_t edge, const vx_vec3i& cell)
{
    return node->edge == edge && node->cell == cell;
}

// Takes x out of its circle and the walk's index and frees it; gives its successor, or null when x
// was alone.
c_vehicle_surface_loop_node* unlink(vehicle_surface_loop_list& walk, c_vehicle_surface_loop_node* x)
{
    // The index must let x go while x is still whole: erase reads its edge, cell and tree links.
    walk.erase(x);
    // Owned from here on, so both returns free x. The return value is read from x before the owner
    // is destroyed.
    std::unique_ptr<c_vehicle_surface_loop_node> owned(x);
    if (x->next == x)
    {
        return nullptr;
    }
    x->previous->next = x->next;
    x->next->previous = x->previous;
    return x->next;
}

// Inserts a new node of after's loop after `after` and gives it.
c_vehicle_surface_loop_node* insert_after(vehicle_surface_loop_list& walk, c_vehicle_surface_loop_node* after,
                                          std::int32_t edge, const vx_vec3i& cell)
{
    auto owned = std::make_unique<c_vehicle_surface_loop_node>();
    // Ownership passes to the circle; the node lives until unlink, free_pair or the destruction of
    // the whole loop frees it.
    c_vehicle_surface_loop_node* node = owned.release();
    node->edge = edge;
    node->cell = cell;
    node->previous = after;
    node->next = after->next;
    after->next->previous = node;
    after->next = node;
    walk.insert(node, after);
    return node;
}

// Frees n and m, the two cancelling nodes, once the walk's index has let them go.
void free_pair(c_vehicle_surface_loop_node* n, c_vehicle_surface_loop_node* m)
{
    std::unique_ptr<c_vehicle_surface_loop_node> free_m(m);
    std::unique_ptr<c_vehicle_surface_loop_node> free_n(n);
}

// m lies further on in n's loop: p ... n s ... m ... p falls apart into {p, m.next ...}, appended
// as a new loop, and {s ... m.previous}, which stays in `slot`.
void split_loop(vehicle_surface_loop_list& walk, std::uint32_t slot, c_vehicle_surface_loop_node* n,
                c_vehicle_surface_loop_node* m)
{
    // The index is cut first, while n and m are still alive: it erases their keys and cuts their
    // tree at both. The circle's links are read only afterwards.
    walk.split(n, m, slot);
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    c_vehicle_surface_loop_node* m_next = m->next;
    c_vehicle_surface_loop_node* m_previous = m->previous;
    // Closing both circles also works for a part of one node. When m.next is p, for example, p
    // ends up linked to itself.
    p->next = m_next;
    m_next->previous = p;
    m_previous->next = s;
    s->previous = m_previous;
    free_pair(n, m);
    // s is a safe choice of head because the old head may have been n, m or a node now in the
    // other circle. It is stored before push_back, which may move the slot records.
    walk.head_in(slot) = s;
    // p's nodes are already in the index, so push_back only gives them a slot and tags their tree.
    walk.push_back(p);
}

// m lies in the loop of slot j, another loop: n's predecessor runs on into m's successor, m's
// predecessor into n's successor, and slot j is removed.
void join_loops(vehicle_surface_loop_list& walk, std::uint32_t slot, c_vehicle_surface_loop_node* n,
                std::uint32_t j, c_vehicle_surface_loop_node* m)
{
    // As in split_loop, the index works on n and m before they are freed. It leaves one tree,
    // tagged with `slot`.
    walk.join(n, m, slot);
    c_vehicle_surface_loop_node* a = n->previous;
    c_vehicle_surface_loop_node* b = n->next;
    c_vehicle_surface_loop_node* c = m->previous;
    c_vehicle_surface_loop_node* d = m->next;
    c_vehicle_surface_loop_node* joined = nullptr;
    // A node linked to itself is alone in its loop and has no neighbours to hand over, hence the
    // four cases. When both are alone nothing is left: the slot keeps a null head, which walk_step
    // later removes.
    if (a == n && c == m)
    {
        joined = nullptr;
    }
    else if (a == n)
    {
        c->next = d;
        d->previous = c;
        joined = d;
    }
    else if (c == m)
    {
        a->next = b;
        b->previous = a;
        joined = b;
    }
    else
    {
        // With a n b and c m d, the joined circle runs a d ... c b ... and back to a. Either loop
        // may be just two nodes, so that a equals b or c equals d, and the four links still close.
        a->next = d;
        d->previous = a;
        c->next = b;
        b->previous = c;
        joined = b;
    }
    free_pair(n, m);
    walk.head_in(slot) = joined;
    walk.erase_slot(j);
}

// The open node (edge, cell) by searching: further on in n's loop (j = slot), else the first other
// loop holding it. Null when none.
c_vehicle_surface_loop_node* search_loops(vehicle_surface_loop_list& walk, std::uint32_t slot,
                                          c_vehicle_surface_loop_node* n, std::int32_t edge,
                                          const vx_vec3i& cell, std::uint32_t& j)
{
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    // The caller has already tested p and s, so the search runs strictly between them. In a loop
    // of three nodes s.next is p and there is nothing to look at.
    if (p != n && s != n && p != s)
    {
        for (c_vehicle_surface_loop_node* m = s->next; m != p; m = m->next)
        {
            if (same_edge(m, edge, cell))
            {
                j = slot;
                return m;
            }
        }
    }
    // j ends as no_slot when no loop holds the edge.
    for (j = walk.first_slot(); j != vehicle_surface_loop_list::no_slot; j = walk.slot_after(j))
    {
        c_vehicle_surface_loop_node* other = walk.head_in(j);
        if (j == slot || other == nullptr)
        {
            continue;
        }
        c_vehicle_surface_loop_node* m = other;
        do
        {
            if (same_edge(m, edge, cell))
            {
                return m;
            }
            m = m->next;
        } while (m != other);
    }
    return nullptr;
}

// Climbs to the top of the node's tree. Two nodes lie in the same loop exactly when their roots
// are equal, which spares a walk round the circle.
const c_vehicle_surface_loop_node* tree_root(const c_vehicle_surface_loop_node* x)
{
    while (x->parent != nullptr)
    {
        x = x->parent;
    }
    return x;
}

// The same through the walk's index: the node, then the slot of its loop.
c_vehicle_surface_loop_node* find_indexed(vehicle_surface_loop_list& walk, std::uint32_t slot,
                                          c_vehicle_surface_loop_node* n, std::int32_t edge,
                                          const vx_vec3i& cell, std::uint32_t& j)
{
    c_vehicle_surface_loop_node* m = walk.find(edge, cell);
    // n itself, its neighbours (checked before) and nodes no listed loop holds are never found.
    if (m == nullptr || m == n || m == n->previous || m == n->next)
    {
        return nullptr;
    }
    const c_vehicle_surface_loop_node* root = tree_root(m);
    // One root means one loop, so m splits n's loop; the caller tells the two cases apart by j ==
    // slot.
    if (root == tree_root(n))
    {
        j = slot;
        return m;
    }
    // The root's tag normally names the loop at once. slot_of checks the tag against the slot's
    // head and gives no_slot when the two do not agree.
    j = walk.slot_of(m);
    if (j != vehicle_surface_loop_list::no_slot && j != slot)
    {
        return m;
    }
    // Without a usable tag the loops are compared by root, one after another. The search is noted
    // because its cost grows with the number of loops.
    walk.note_loop_search();
    for (j = walk.first_slot(); j != vehicle_surface_loop_list::no_slot; j = walk.slot_after(j))
    {
        const c_vehicle_surface_loop_node* other = walk.head_in(j);
        if (j != slot && other != nullptr && tree_root(other) == root)
        {
            return m;
        }
    }
    return nullptr;
}

// Loop trees: a treap per loop in circle order (cut anywhere). Nodes keep no subtree sizes: a new
// node is hung beside its predecessor and rotated up, a leaving node is replaced by its two
// subtrees merged, and both touch only a few nodes on average; cuts climb from the node.
void set_parent(c_vehicle_surface_loop_node* child, c_vehicle_surface_loop_node* parent)
{
    if (child != nullptr)
    {
        child->parent = parent;
    }
}

// Concatenates a and b (roots) down a's right edge and b's left edge, without recursion; the
// result's parent is left to the caller.
c_vehicle_surface_loop_node* tree_merge(c_vehicle_surface_loop_node* a, c_vehicle_surface_loop_node* b)
{
    c_vehicle_surface_loop_node* root = nullptr;
    // The node the next winner hangs from, and on which side.
    c_vehicle_surface_loop_node* hang = nullptr;
    bool hang_right = false;
    const auto attach = [&](c_vehicle_surface_loop_node* t)
    {
        if (hang == nullptr)
        {
            root = t;
        }
        else
        {
            (hang_right ? hang->right : hang->left) = t;
        }
        set_parent(t, hang);
    };
    while (a != nullptr && b != nullptr)
    {
        // The higher priority goes on top, and reading left to right still gives all of a and then
        // all of b. Example: a is 9 with right child 4, b is a lone 7. 9 becomes the root, 7 beats
        // 4 and hangs on its right, and 4 ends as 7's left child, giving 9, 4, 7.
        if (a->priority > b->priority)
        {
            // a stays on top with its left side; its right side merges on with b.
            attach(a);
            hang = a;
            hang_right = true;
            a = a->right;
        }
        else
        {
            attach(b);
            hang = b;
            hang_right = false;
            b = b->left;
        }
    }
    // At most one side still has nodes, and they hang on as they are. With both sides empty this
    // stores null, which also clears the child link that the last winner still had.
    attach(a != nullptr ? a : b);
    return root;
}

// Detaches t from whatever it hung from; null passes through, so empty parts need no test by the
// callers.
c_vehicle_surface_loop_node* as_root(c_vehicle_surface_loop_node* t)
{
    set_parent(t, nullptr);
    return t;
}

// x's tree cut around x: the nodes before it and those after it, as two roots (x itself left out).
// The loop's tag, held by the old root, is the caller's to place.
void tree_cut(c_vehicle_surface_loop_node* x, c_vehicle_surface_loop_node*& before,
              c_vehicle_surface_loop_node*& after)
{
    // The climb collects two trees. Example: x is p's left child and p is g's right child. First p
    // takes x's right side as its left and becomes `after`; then g takes x's left side as its
    // right and becomes `before`. Priorities stay in order, since an ancestor outranks what was
    // below it.
    before = x->left;
    after = x->right;
    for (c_vehicle_surface_loop_node* at = x; at->parent != nullptr; at = at->parent)
    {
        c_vehicle_surface_loop_node* p = at->parent;
        if (at == p->left)
        {
            // p and its right side come after x.
            p->left = after;
            set_parent(after, p);
            after = p;
        }
        else
        {
            p->right = before;
            set_parent(before, p);
            before = p;
        }
    }
    as_root(before);
    as_root(after);
    // x is cleared last: the first step of the climb still reads its parent.
    x->parent = nullptr;
    x->left = nullptr;
    x->right = nullptr;
}

// Whether a comes before b in their tree's order (a != b, one tree).
bool tree_before(const c_vehicle_surface_loop_node* a, const c_vehicle_surface_loop_node* b)
{
    // Depths, then both climbed to the same depth and on to their lowest common ancestor.
    const auto depth = [](const c_vehicle_surface_loop_node* x)
    {
        std::uint32_t d = 0;
        for (; x->parent != nullptr; x = x->parent)
        {
            ++d;
        }
        return d;
    };
    std::uint32_t da = depth(a);
    std::uint32_t db = depth(b);
    const c_vehicle_surface_loop_node* below_a = nullptr;
    const c_vehicle_surface_loop_node* below_b = nullptr;
    // The deeper node climbs alone first. Only one of these two loops runs, and a below_* that
    // stays null through the climb marks that node as the common ancestor itself.
    for (; da > db; --da)
    {
        below_a = a;
        a = a->parent;
    }
    for (; db > da; --db)
    {
        below_b = b;
        b = b->parent;
    }
    while (a != b)
    {
        below_a = a;
        below_b = b;
        a = a->parent;
        b = b->parent;
    }
    // a is the common ancestor; below_* is the child each came up through (null: the ancestor).
    if (below_a == nullptr)
    {
        // A node comes before its right subtree and after its left one, so a is first only if b
        // came up through a's right child.
        return below_b == a->right;
    }
    if (below_b == nullptr)
    {
        return below_a == a->left;
    }
    // Both came up through different children of the ancestor, and the one from the left is first.
    return below_a == a->left;
}

// Index keys: the edge and the cell, each coordinate within +-2^17.
constexpr std::int32_t loop_key_limit = 1 << 17;

// Gives false for an edge or cell that does not fit the key. Within the limits the packing is one
// to one, so equal keys mean the same open edge and no second comparison is needed after a lookup.
bool loop_key(std::int32_t edge, const vx_vec3i& c, std::uint64_t& key)
{
    const auto inside = [](std::int32_t v) { return v >= -loop_key_limit && v < loop_key_limit; };
    if (edge < 0 || edge >= 512 || !inside(c.x) || !inside(c.y) || !inside(c.z))
    {
        return false;
    }
    // Nine bits of edge and three times eighteen bits of coordinate, 63 in all. The limit is added
    // to make coordinates non-negative: -131072 becomes 0 and 131071 becomes 262143, the largest
    // value of eighteen bits.
    key = static_cast<std::uint64_t>(edge) << 54 | static_cast<std::uint64_t>(c.x + loop_key_limit) << 36 |
          static_cast<std::uint64_t>(c.y + loop_key_limit) << 18 |
          static_cast<std::uint64_t>(c.z + loop_key_limit);
    return true;
}

// Pipe bits in the order -x, -y, -z, +x, +y, +z.
vx_vec3i pipe_direction(std::int32_t bit)
{
    // Bits 0 to 2 are the negative directions and 3 to 5 the positive ones. Bit 4, for example,
    // has sign 1 and axis 1, which is +y.
    const std::int32_t sign = bit < 3 ? -1 : 1;
    const std::int32_t axis = bit % 3;
    return vx_vec3i(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
}

// The inverse of pipe_direction. A vector that is not a unit step along one axis gives -1, which
// callers must test before shifting by it.
std::int32_t pipe_bit(const vx_vec3i& d)
{
    for (std::int32_t bit = 0; bit < 6; ++bit)
    {
        if (pipe_direction(bit) == d)
        {
            return bit;
        }
    }
    return -1;
}

// Packs the low 21 bits of each coordinate into one key. The cast to unsigned keeps the two's
// complement bits of negative values, so keys are distinct for coordinates from -2^20 to 2^20 - 1.
std::uint64_t cell_key(const vx_vec3i& c)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x) & 0x1FFFFFu) << 42) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.y) & 0x1FFFFFu) << 21) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.z) & 0x1FFFFFu));
}

std::string cell_text(const vx_vec3i& c)
{
    // Three coordinates of eleven characters each, the punctuation and the ending zero take 40
    // bytes at most.
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.x, c.y, c.z);
    return text;
}

} // namespace

// Counts by going once round the circle, so the cost grows with the loop; a null head is an empty
// loop with 0 nodes.
std::uint32_t surface_loop_size(const c_vehicle_surface_loop_node* head)
{
    if (head == nullptr)
    {
        return 0;
    }
    std::uint32_t n = 1;
    for (const c_vehicle_surface_loop_node* node = head->next; node != head; node = node->next)
    {
        ++n;
    }
    return n;
}

// Removes open node n together with the node for (edge, cell), the same edge seen from the
// neighbouring piece. Neighbours in the circle are tried first because they leave the loop whole;
// otherwise the loop splits or two loops join. Gives false, with the walk unchanged, when no
// listed loop holds the partner.
bool surface_loop_cancel(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                         std::int32_t edge, const vx_vec3i& cell)
{
    // The slot is used from here on because it stays the same while loops are added and removed;
    // the position `index` may not.
    const std::uint32_t slot = walk.slot_at(index);
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    if (p != n && same_edge(p, edge, cell))
    {
        unlink(walk, p);
        // The head is whatever follows n. If the loop was just p and n, n is alone by now, unlink
        // gives null and the slot is left empty.
        walk.head_in(slot) = unlink(walk, n);
        return true;
    }
    if (s != n && same_edge(s, edge, cell))
    {
        // The head points at s only until the next line, which removes s as well and moves the
        // head past it.
        walk.head_in(slot) = unlink(walk, n);
        walk.head_in(slot) = unlink(walk, s);
        return true;
    }
    std::uint32_t j = 0;
    c_vehicle_surface_loop_node* m = walk.is_indexed() ? find_indexed(walk, slot, n, edge, cell, j)
                                                       : search_loops(walk, slot, n, edge, cell, j);
    if (m == nullptr)
    {
        return false;
    }
    if (j == slot)
    {
        split_loop(walk, slot, n, m);
    }
    else
    {
        join_loops(walk, slot, n, j, m);
    }
    return true;
}

// Grows the loop over a newly claimed piece: open node n is replaced by the piece's other edges,
// in the piece's own order, beginning after the edge shared with n. This keeps the loop the border
// of what has been claimed.
void surface_loop_claim(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                        std::int32_t entry, std::int32_t edge, const vx_vec3i& cell)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    const auto& edges = table.entries[static_cast<std::size_t>(entry)].edges;
    const std::uint32_t count = edges.size();
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (edges.at(i).id == edge)
        {
            at = i;
            break;
        }
    }
    c_vehicle_surface_loop_node* after = n;
    for (std::uint32_t k = 1; k < count; ++k)
    {
        // Goes round the piece's edges from the shared one. With four edges and at = 2 the edges
        // at 3, 0 and 1 are inserted in that order, each behind the last.
        after = insert_after(walk, after, edges.at((at + k) % count).id, cell);
    }
    // n leaves only now, since it was the anchor for the insertions. If the piece had a single
    // edge and n was alone, the loop is empty and next is null.
    c_vehicle_surface_loop_node* next = unlink(walk, n);
    c_vehicle_surface_loop_node*& head = walk.at(index);
    if (head == n)
    {
        head = next;
    }
}

// Gives a slot for a loop, the most recently freed one if there is one, else a new one at the end.
// It is counted here, but linking it into the list is left to push_back and push_front.
std::uint32_t vehicle_surface_loop_list::take_slot(c_vehicle_surface_loop_node* head)
{
    std::uint32_t slot = 0;
    if (!free_slots.empty())
    {
        slot = free_slots.back();
        free_slots.pop_back();
    }
    else
    {
        slot = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[slot] = {head, no_slot, no_slot};
    ++count;
    return slot;
}

void vehicle_surface_loop_list::push_back(c_vehicle_surface_loop_node* head)
{
    // The loop has to be in the index before its root can be tagged, and the tag needs the slot
    // number, hence indexing first and tagging last.
    index_loop(head);
    const std::uint32_t slot = take_slot(head);
    // List links are slot numbers, not pointers, so they stay valid when the slot table grows.
    slots[slot].previous = last;
    (last != no_slot ? slots[last].next : first) = slot;
    last = slot;
    tag_root(head, slot);
}

void vehicle_surface_loop_list::push_front(c_vehicle_surface_loop_node* head)
{
    index_loop(head);
    const std::uint32_t slot = take_slot(head);
    slots[slot].next = first;
    (first != no_slot ? slots[first].previous : last) = slot;
    first = slot;
    tag_root(head, slot);
}

// Takes the last loop out of the list, which must not be empty. Its nodes are not freed.
void vehicle_surface_loop_list::pop_back()
{
    erase_slot(last);
}

// Unlinks the slot from the list and makes it reusable. The nodes of the loop stay alive and
// indexed; the caller has moved, joined or freed them.
void vehicle_surface_loop_list::erase_slot(std::uint32_t slot)
{
    slot_record& record = slots[slot];
    (record.previous != no_slot ? slots[record.previous].next : first) = record.next;
    (record.next != no_slot ? slots[record.next].previous : last) = record.previous;
    // The null head lets slot_of reject a tree that still carries this slot number as its tag.
    record = {nullptr, no_slot, no_slot};
    free_slots.push_back(slot);
    --count;
}

// Turns a position in the list into its slot, stepping from the nearer end. walk_step asks for the
// last position, which takes no steps at all. A position past the end gives no_slot.
std::uint32_t vehicle_surface_loop_list::slot_at(std::uint32_t i) const
{
    if (i >= count)
    {
        return no_slot;
    }
    if (i >= count / 2)
    {
        std::uint32_t slot = last;
        for (std::uint32_t k = count - 1; k > i; --k)
        {
            slot = slots[slot].previous;
        }
        return slot;
    }
    std::uint32_t slot = first;
    for (std::uint32_t k = 0; k < i; ++k)
    {
        slot = slots[slot].next;
    }
    return slot;
}

// Resets the list for another walk. The nodes are not freed here, so free_walk destroys the loops
// first.
void vehicle_surface_loop_list::destroy()
{
    // A small index left empty (every walk that closed) is kept for the next walk as it is.
    constexpr std::size_t kept_entries = 1024;
    const bool keep = nodes_used == 0 && nodes.size() <= kept_entries;
    if (slots.capacity() > kept_entries)
    {
        slots = {};
        free_slots = {};
    }
    slots.clear();
    free_slots.clear();
    first = no_slot;
    last = no_slot;
    count = 0;
    if (!keep)
    {
        nodes = {};
        // nodes_bits has to go with the table: home shifts by it, and a kept table needs its old
        // value.
        nodes_bits = 0;
    }
    nodes_used = 0;
    // Restarting from the same seed gives each walk the same priorities. The seed must not be
    // zero, as xorshift turns zero into zero for good.
    priority_state = 0x9E3779B9u;
    searches = 0;
    // A walk that had to give up its index starts the next time with the wanted setting again.
    indexed = wanted;
}

std::uint32_t vehicle_surface_loop_list::next_priority()
{
    // xorshift32: a fixed sequence, so that the trees are the same on every run.
    priority_state ^= priority_state << 13;
    priority_state ^= priority_state >> 17;
    priority_state ^= priority_state << 5;
    return priority_state;
}

// Stores the loop's slot on the root of its tree only. Whatever changes the root must therefore
// carry the tag over, as insert, erase, split and join do.
void vehicle_surface_loop_list::tag_root(c_vehicle_surface_loop_node* head, std::uint32_t slot)
{
    if (head != nullptr && indexed)
    {
        c_vehicle_surface_loop_node* root = head;
        while (root->parent != nullptr)
        {
            root = root->parent;
        }
        root->loop = slot;
    }
}

std::uint32_t vehicle_surface_loop_list::slot_of(const c_vehicle_surface_loop_node* node) const
{
    if (!indexed)
    {
        return no_slot;
    }
    const c_vehicle_surface_loop_node* root = tree_root(node);
    const std::uint32_t slot = root->loop;
    // A tag can outlive its slot, or the slot may have been given to another loop. It counts only
    // if the slot's head hangs in the very same tree.
    if (slot >= slots.size() || slots[slot].head == nullptr || tree_root(slots[slot].head) != root)
    {
        return no_slot;
    }
    return slot;
}

std::size_t vehicle_surface_loop_list::home(std::uint64_t key) const
{
    // Multiplicative hashing: the top nodes_bits bits of the product are the place. With 4 bits
    // the shift is 60 and the result lies in 0 to 15. The table must not be empty, since a shift
    // by 64 is undefined.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - nodes_bits));
}

c_vehicle_surface_loop_node* vehicle_surface_loop_list::find(std::int32_t edge, const vx_vec3i& cell) const
{
    std::uint64_t key = 0;
    if (!indexed || nodes.empty() || !loop_key(edge, cell, key))
    {
        return nullptr;
    }
    const std::size_t mask = nodes.size() - 1;
    // Linear probing ends at the key or at the first empty entry, whose null node is then the
    // answer. At least half of the table is empty, so the loop terminates.
    for (std::size_t i = home(key);; i = (i + 1) & mask)
    {
        const index_entry& entry = nodes[i];
        if (entry.node == nullptr || entry.key == key)
        {
            return entry.node;
        }
    }
}

void vehicle_surface_loop_list::grow_index()
{
    std::vector<index_entry> old = std::move(nodes);
    // Starts with 16 entries and doubles from there. The size stays a power of two, which the
    // masks rely on, and nodes_bits must be updated before home is used below.
    nodes_bits = nodes_bits == 0 ? 4 : nodes_bits + 1;
    nodes.assign(std::size_t{1} << nodes_bits, index_entry{});
    const std::size_t mask = nodes.size() - 1;
    for (const index_entry& entry : old)
    {
        if (entry.node != nullptr)
        {
            std::size_t i = home(entry.key);
            // The keys in the old table are distinct, so only an empty entry has to be found.
            while (nodes[i].node != nullptr)
            {
                i = (i + 1) & mask;
            }
            nodes[i] = entry;
        }
    }
}

// Enters the node under its key. A key that does not fit, or one already present, cannot be
// represented, and the index is then given up for the rest of the walk: false is returned and
// partners are found by searching the loops.
bool vehicle_surface_loop_list::hash_insert(c_vehicle_surface_loop_node* node)
{
    std::uint64_t key = 0;
    if (loop_key(node->edge, node->cell, key))
    {
        // Keeps the table at most half full. With 16 entries the eighth node still fits and the
        // ninth doubles the table; the first insertion makes a table out of none.
        if ((static_cast<std::size_t>(nodes_used) + 1) * 2 > nodes.size())
        {
            grow_index();
        }
        const std::size_t mask = nodes.size() - 1;
        std::size_t i = home(key);
        while (nodes[i].node != nullptr && nodes[i].key != key)
        {
            i = (i + 1) & mask;
        }
        if (nodes[i].node == nullptr)
        {
            nodes[i] = {key, node};
            ++nodes_used;
            return true;
        }
    }
    // Clearing `indexed` turns the tree operations into no-ops, so links left in the nodes are not
    // followed any more.
    indexed = false;
    nodes = {};
    nodes_used = 0;
    nodes_bits = 0;
    return false;
}

void vehicle_surface_loop_list::hash_erase(const c_vehicle_surface_loop_node* node)
{
    std::uint64_t key = 0;
    if (nodes.empty() || !loop_key(node->edge, node->cell, key))
    {
        return;
    }
    const std::size_t mask = nodes.size() - 1;
    std::size_t i = home(key);
    while (nodes[i].node != nullptr && nodes[i].key != key)
    {
        i = (i + 1) & mask;
    }
    // Erases only this very node; an entry that is empty or holds another node is left alone.
    if (nodes[i].node != node)
    {
        return;
    }
    // Entries further on in the run move back over the hole unless their home lies after it.
    for (std::size_t j = (i + 1) & mask; nodes[j].node != nullptr; j = (j + 1) & mask)
    {
        const std::size_t k = home(nodes[j].key);
        // An entry may stay if its home lies after the hole i and not beyond j, counted round the
        // table's end. With 16 entries, i = 14 and j = 1, home 15 stays, while home 13 moves back
        // into 14; otherwise a lookup would stop at the hole.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!stays)
        {
            nodes[i] = nodes[j];
            i = j;
        }
    }
    nodes[i] = {};
    --nodes_used;
}

// Adds a node to the index and to the tree of `after`, directly behind it in circle order. `after`
// must already be in the tree.
void vehicle_surface_loop_list::insert(c_vehicle_surface_loop_node* node, c_vehicle_surface_loop_node* after)
{
    if (!indexed || !hash_insert(node))
    {
        return;
    }
    node->left = nullptr;
    node->right = nullptr;
    node->priority = next_priority();
    // Hung as after's successor: its right child, or the leftmost of its right side's left edge.
    c_vehicle_surface_loop_node* at = after;
    if (at->right == nullptr)
    {
        at->right = node;
    }
    else
    {
        at = at->right;
        while (at->left != nullptr)
        {
            at = at->left;
        }
        at->left = node;
    }
    // As a leaf it is in the right place by order; only its priority may still be wrong, which the
    // rotations mend without changing the order.
    node->parent = at;
    // Rotated up while it outranks its parent; the root's tag moves with the root.
    while (node->parent != nullptr && node->priority > node->parent->priority)
    {
        c_vehicle_surface_loop_node* p = node->parent;
        c_vehicle_surface_loop_node* g = p->parent;
        if (node == p->left)
        {
            // The side of node that faces p changes over to p and p becomes node's child on that
            // side, so reading left to right gives the same sequence as before.
            p->left = node->right;
            set_parent(p->left, p);
            node->right = p;
        }
        else
        {
            p->right = node->left;
            set_parent(p->right, p);
            node->left = p;
        }
        p->parent = node;
        node->parent = g;
        // At the top, node is the new root and takes the loop's tag along; otherwise the
        // grandparent's link is turned from p to node.
        if (g == nullptr)
        {
            node->loop = p->loop;
        }
        else
        {
            (g->left == p ? g->left : g->right) = node;
        }
    }
}

// Takes the node out of the table and its tree. It must run before the node is freed; the node's
// own links are left as they were.
void vehicle_surface_loop_list::erase(c_vehicle_surface_loop_node* node)
{
    if (!indexed)
    {
        return;
    }
    hash_erase(node);
    // Its two subtrees merged take its place.
    c_vehicle_surface_loop_node* parent = node->parent;
    // The left subtree comes before the right one, so merging them in this order keeps the circle
    // order. Both rank below the parent, so the result can hang there without rotations.
    c_vehicle_surface_loop_node* merged = tree_merge(node->left, node->right);
    set_parent(merged, parent);
    if (parent == nullptr)
    {
        // Without a parent the node was the root and held the tag. If nothing is left of the loop
        // the tag goes with it.
        if (merged != nullptr)
        {
            merged->loop = node->loop;
        }
        return;
    }
    (parent->left == node ? parent->left : parent->right) = merged;
}

void vehicle_surface_loop_list::split(c_vehicle_surface_loop_node* n, c_vehicle_surface_loop_node* m,
                                      std::uint32_t slot)
{
    if (!indexed)
    {
        return;
    }
    hash_erase(n);
    hash_erase(m);
    // The tree is the circle cut at an arbitrary place, so m may stand before n although it lies
    // further on in the loop.
    const bool n_first = tree_before(n, m);
    // x [first] y [second] z: y is the part between the two going on from the first.
    c_vehicle_surface_loop_node* x = nullptr;
    c_vehicle_surface_loop_node* rest = nullptr;
    c_vehicle_surface_loop_node* y = nullptr;
    c_vehicle_surface_loop_node* z = nullptr;
    tree_cut(n_first ? n : m, x, rest);
    tree_cut(n_first ? m : n, y, z);
    // Example with n first: a n b c m d gives x = a, y = b c and z = d. The part around is a d,
    // which is right because the circle closes from the tree's end to its start.
    c_vehicle_surface_loop_node* around = as_root(tree_merge(x, z));
    // From n on to m is y when n comes first, else the part around.
    c_vehicle_surface_loop_node* kept = n_first ? y : around;
    // Only the part that stays in the slot is tagged here; split_loop's push_back tags the other
    // one.
    if (kept != nullptr)
    {
        kept->loop = slot;
    }
}

void vehicle_surface_loop_list::join(c_vehicle_surface_loop_node* n, c_vehicle_surface_loop_node* m,
                                     std::uint32_t slot)
{
    if (!indexed)
    {
        return;
    }
    hash_erase(n);
    hash_erase(m);
    c_vehicle_surface_loop_node* before_n = nullptr;
    c_vehicle_surface_loop_node* after_n = nullptr;
    c_vehicle_surface_loop_node* before_m = nullptr;
    c_vehicle_surface_loop_node* after_m = nullptr;
    // The trees are different, so the two cuts do not disturb each other. A node alone in its loop
    // gives two empty parts.
    tree_cut(n, before_n, after_n);
    tree_cut(m, before_m, after_m);
    // ... n's predecessor, m's successor ... m's predecessor, n's successor ...
    c_vehicle_surface_loop_node* joined =
        as_root(tree_merge(tree_merge(before_n, after_m), tree_merge(before_m, after_n)));
    if (joined != nullptr)
    {
        joined->loop = slot;
    }
}

// Enters a whole loop into the table and builds its tree node by node. If the head is already
// indexed, the loop came from a split or is being moved within the list, and its tree is kept as
// it is.
void vehicle_surface_loop_list::index_loop(c_vehicle_surface_loop_node* head)
{
    if (head == nullptr || !indexed || find(head->edge, head->cell) == head)
    {
        return;
    }
    c_vehicle_surface_loop_node* root = nullptr;
    c_vehicle_surface_loop_node* node = head;
    do
    {
        // A node that cannot be entered ends the index for the whole walk, so the half-built tree
        // is simply left.
        if (!hash_insert(node))
        {
            return;
        }
        node->parent = nullptr;
        node->left = nullptr;
        node->right = nullptr;
        node->priority = next_priority();
        // A single node merged on the right becomes the last in order, so the tree follows the
        // circle starting from head.
        root = as_root(tree_merge(root, node));
        node = node->next;
    } while (node != head);
}

// Opens a loop of the piece's own edges and appends it to the walk, where walk_step takes it up
// next. An entry outside the table gives an empty loop, which walk_step drops again.
void c_vehicle_compartment_set::start_loop(vehicle_surface_loop_list& walk, const vx_vec3i& cell,
                                           std::int32_t entry)
{
    c_vehicle_surface_loop_node* head = nullptr;
    if (entry >= 0 && entry < voxel_orientation_entry_count)
    {
        for (const voxel_face_edge& edge :
             voxel_orientation_table_get().entries[static_cast<std::size_t>(entry)].edges)
        {
            surface_loop_append(head, edge.id, cell);
        }
    }
    walk.push_back(head);
}

void c_vehicle_compartment_set::free_walk(vehicle_surface_loop_list& walk)
{
    for (c_vehicle_surface_loop_node*& head : walk)
    {
        surface_loop_destroy(head);
        // The slots must not keep pointers to destroyed nodes, and destroy only resets the tables.
        head = nullptr;
    }
    walk.destroy();
}

// Adds up the set bits of the present masks, one for each piece of a face node.
std::uint64_t c_vehicle_compartment_set::present_piece_count() const
{
    std::uint64_t pieces = 0;
    for (const c_vehicle_face_piece_node* node : face_nodes)
    {
        pieces += static_cast<std::uint64_t>(std::popcount(node->present));
    }
    return pieces;
}

// One step on the last loop. Its head is an open edge, and the first linked piece that is present
// decides: an unclaimed piece is claimed and the loop grows round it, a claimed one should have
// the same edge open, and the two cancel. Gives false when neither worked. A closed surface ends
// with no open edges and an empty walk.
bool c_vehicle_compartment_set::walk_step(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment)
{
    const std::uint32_t index = walk.size() - 1;
    c_vehicle_surface_loop_node* n = walk.at(index);
    if (n == nullptr)
    {
        // An empty loop is finished; taking it off the list counts as progress.
        walk.pop_back();
        return true;
    }
    const voxel_face_edge* edge = walk_edge(n->edge);
    if (edge == nullptr)
    {
        return false;
    }
    for (const voxel_face_edge_link& link : edge->links)
    {
        // A copy, since the claim below frees n and the cell is still needed after it.
        const vx_vec3i cell = n->cell + link.offset;
        c_vehicle_face_piece_node* node = face_map.find(cell);
        const std::uint64_t bit = piece_mask_bit(link.entry);
        if (node == nullptr || (node->present & bit) == 0)
        {
            continue;
        }
        if ((node->claimed & bit) != 0)
        {
            return surface_loop_cancel(walk, index, n, link.edge, cell);
        }
        surface_loop_claim(walk, index, n, link.entry, link.edge, cell);
        // Marked before the pipes are followed, as that search skips claimed pieces and might
        // otherwise claim this one again.
        node->claimed |= bit;
        if (compartment != nullptr)
        {
            compartment->add_face_piece(cell, link.entry);
            // This may append loops for pieces at the far ends of pipes, so the next step can work
            // on another loop than this one.
            follow_buoy_pipes(cell, link.entry, false, walk, compartment);
            record_contact(cell, link.entry, compartment);
        }
        else
        {
            claim_outer_face(cell, link.entry);
        }
        return true;
    }
    return false;
}

// Gives true once the outer walk has no loops left. While it gives false, `progressed`, which may
// be null, tells whether the step moved or is stuck at its open edge.
bool c_vehicle_compartment_set::outer_walk_step(bool* progressed)
{
    if (loops.empty())
    {
        if (progressed != nullptr)
        {
            *progressed = false;
        }
        return true;
    }
    const bool moved = walk_step(loops, nullptr);
    if (progressed != nullptr)
    {
        *progressed = moved;
    }
    return false;
}

// Gives false both for a finished walk and for a stuck one; the caller tells them apart by whether
// the walk is empty.
bool c_vehicle_compartment_set::compartment_walk_step(vehicle_surface_loop_list& walk,
                                                      c_vehicle_compartment& compartment)
{
    return !walk.empty() && walk_step(walk, &compartment);
}

void c_vehicle_compartment_set::claim_outer_face(const vx_vec3i& cell, std::int32_t entry)
{
    follow_buoy_pipes(cell, entry, true, loops, nullptr);
    const c_vehicle_face_piece_node* opening = opening_face_map.find(cell);
    // A piece that belongs to an opening is meshed by mesh_opening_face in place of the outer
    // mesh, but still counts for samples and area below.
    if (opening != nullptr && (opening->present & piece_mask_bit(entry)) != 0)
    {
        mesh_opening_face(cell, entry);
    }
    else if (with_meshes)
    {
        face_mesh_rows_append(outer_mesh, cell, entry);
    }
    add_outer_sample(cell, entry);
    outer_area += voxel_entry_area(entry);
    record_contact(cell, entry, nullptr);
}

void c_vehicle_compartment_set::add_outer_sample(const vx_vec3i& cell, std::int32_t entry)
{
    const bool with_area = entry >= 0 && entry < voxel_orientation_entry_count;
    if (!keep_sample_trees)
    {
        if (hull_sample_cell_inside(cell))
        {
            // The entry sits in the low six bits under the cell's key, with 63 for a piece that
            // has no area. Entry 5, for example, gives key * 64 + 5.
            outer_claims.push_back(std::uint64_t{hull_sample_key(cell)} << 6 |
                                   static_cast<std::uint64_t>(with_area ? entry : 63));
        }
        return;
    }
    surface_tree.insert(cell);
    if (hull_surface_node* leaf = surface_tree.find(cell); leaf != nullptr && with_area)
    {
        hull_surface_leaf_set(*leaf, cell, entry);
    }
}

// Carries a walk through pipes. From the cell behind the piece it searches breadth first along
// connected pipes, and where one ends at a face cell it claims the pieces facing the pipe and
// opens a loop for each in the same walk, so surfaces joined only by a pipe are walked together.
void c_vehicle_compartment_set::follow_buoy_pipes(const vx_vec3i& cell, std::int32_t entry, bool outer,
                                                  vehicle_surface_loop_list& walk,
                                                  c_vehicle_compartment* compartment)
{
    if (entry < 0 || entry >= 30)
    {
        return;
    }
    struct pipe_step
    {
        vx_vec3i cell;
        vx_vec3i direction;
        std::uint32_t depth = 0;
    };
    const vx_vec3i n = voxel_entry_direction(entry);
    // Nearly every piece has no pipe behind it.
    if (pipe_map.find(cell + n) == nullptr)
    {
        return;
    }
    std::deque<pipe_step> queue;
    std::unordered_set<std::uint64_t> visited;
    // A step holds the cell reached and the direction it was entered in, which decides the side
    // facing back.
    queue.push_back({cell + n, n, 0});
    visited.insert(cell_key(cell + n));
    while (!queue.empty())
    {
        const pipe_step r = queue.front();
        queue.pop_front();
        // The cell directly behind the starting piece is read as a pipe even if it also has a face
        // node; only cells reached further on can be the far end.
        c_vehicle_face_piece_node* node = r.depth > 0 ? face_map.find(r.cell) : nullptr;
        if (node != nullptr)
        {
            // The full side facing back, then its quarters by number.
            const vx_vec3i back = vx_vec3i(-r.direction.x, -r.direction.y, -r.direction.z);
            std::int32_t side = -1;
            for (std::int32_t s = 0; s < 6; ++s)
            {
                if (voxel_entry_direction(s) == back)
                {
                    side = s;
                }
            }
            // Entries come in groups of six, one for each side. Side 2, for example, checks
            // entries 2, 8, 14, 20 and 26.
            for (const std::int32_t e : {side, 6 + side, 12 + side, 18 + side, 24 + side})
            {
                const std::uint64_t bit = piece_mask_bit(e);
                if (side < 0 || (node->present & bit) == 0 || (node->claimed & bit) != 0)
                {
                    continue;
                }
                start_loop(walk, r.cell, e);
                node->claimed |= bit;
                if (compartment != nullptr)
                {
                    compartment->add_face_piece(r.cell, e);
                }
                if (outer)
                {
                    if (with_meshes)
                    {
                        face_mesh_rows_append(outer_mesh, r.cell, e);
                    }
                    add_outer_sample(r.cell, e);
                    outer_area += voxel_entry_area(e);
                    record_contact(r.cell, e, nullptr);
                }
            }
            // A face cell ends this branch; the search does not go on through it.
            continue;
        }
        const std::int32_t* bits = pipe_map.find(r.cell);
        const std::int32_t entering = pipe_bit(vx_vec3i(-r.direction.x, -r.direction.y, -r.direction.z));
        // Two pipe cells connect only if the entered one is open towards where the step came from.
        // Moving along +x needs bit 0, for -x; a mask of 9 has bits 0 and 3, so the step then
        // leaves along +x.
        if (bits == nullptr || entering < 0 || (*bits & (1 << entering)) == 0)
        {
            continue;
        }
        for (std::int32_t i = 0; i < 6; ++i)
        {
            if (i == entering || (*bits & (1 << i)) == 0)
            {
                continue;
            }
            const vx_vec3i next = r.cell + pipe_direction(i);
            // Cells are marked when queued, not when taken out, so one reached by two branches is
            // queued once and pipes in a ring come to an end.
            if (visited.insert(cell_key(next)).second)
            {
                queue.push_back({next, pipe_direction(i), r.depth + 1});
            }
        }
    }
}

// Tells whether time is up, reading the clock only now and then. Without a deadline the counter is
// not touched.
bool vehicle_surface_walk_context::past_deadline()
{
    // Once set this holds for later walks with the same context as well.
    if (timed_out)
    {
        return true;
    }
    if (!deadline || steps_to_clock-- != 0)
    {
        return false;
    }
    // With walk_clock_steps at 4 the counter restarts at 3: three calls only count down and the
    // fourth reads the clock.
    steps_to_clock = walk_clock_steps - 1;
    timed_out = std::chrono::steady_clock::now() > *deadline;
    return timed_out;
}

// Steps a walk until no loop is left and gives true. When the time or the steps run out, or the
// walk cannot close, the walk is freed and false is returned; pieces claimed up to then stay
// claimed.
bool c_vehicle_compartment_set::run_walk(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment,
                                         vehicle_surface_walk_context& context)
{
    std::uint32_t idle = 0;
    std::uint32_t open_nodes = 0;
    while (!walk.empty())
    {
        if (context.past_deadline())
        {
            free_walk(walk);
            return false;
        }
        // The budget belongs to the context, so walks run with the same context draw on it
        // together.
        if (context.steps_left == 0)
        {
            ++context.budget_ends;
            if (context.log != nullptr)
            {
                context.log->write("compartment_walk_budget",
                                   "vehicle " + std::to_string(context.vehicle_id) + " body " +
                                       std::to_string(context.body_id) +
                                       ": compartment rebuild ran out of walk steps; the walk is ended");
            }
            free_walk(walk);
            return false;
        }
        --context.steps_left;
        const bool progressed = walk_step(walk, compartment);
        if (progressed)
        {
            idle = 0;
            continue;
        }
        // Counted only at the start of a run of failures. A failed step changes no loop, so the
        // number holds until the next progress.
        if (idle == 0)
        {
            open_nodes = 0;
            for (const c_vehicle_surface_loop_node* head : walk)
            {
                open_nodes += surface_loop_size(head);
            }
        }
        ++idle;
        c_vehicle_surface_loop_node* head = walk.back();
        // Loops of 4 and 3 nodes, for example, end the walk at the seventh failure in a row. Any
        // progress in between starts the count again.
        if (idle >= open_nodes)
        {
            ++context.stalled_walks;
            if (context.log != nullptr)
            {
                const vx_vec3i cell = head != nullptr ? head->cell : vx_vec3i();
                const std::int32_t edge = head != nullptr ? head->edge : -1;
                context.log->write("compartment_walk_stall",
                                   "vehicle " + std::to_string(context.vehicle_id) + " body " +
                                       std::to_string(context.body_id) + ": " +
                                       (compartment != nullptr ? "compartment" : "outer") +
                                       " walk cannot close at cell " + cell_text(cell) + " edge " +
                                       std::to_string(edge) + "; the walk is ended");
            }
            free_walk(walk);
            return false;
        }
        // Another open edge is tried next. head is not null here, since walk_step fails only on a
        // loop that has nodes.
        walk.back() = head->next;
        if (walk.size() > 1)
        {
            // With several loops the stuck one goes to the front, so the next step works on a
            // different loop. Its nodes stay linked and indexed; only its place in the list
            // changes.
            walk.pop_back();
            walk.push_front(head->next);
        }
    }
    return true;
}
