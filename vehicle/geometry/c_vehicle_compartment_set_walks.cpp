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

const voxel_face_edge* walk_edge(std::int32_t id)
{
    if (id < 0 || id >= voxel_face_edge_count)
    {
        return nullptr;
    }
    return voxel_orientation_table_get().edge_by_id[static_cast<std::size_t>(id)];
}

bool same_edge(const c_vehicle_surface_loop_node* node, std::int32_t edge, const vx_vec3i& cell)
{
    return node->edge == edge && node->cell == cell;
}

// Takes x out of its circle and the walk's index and frees it; gives its successor, or null when x
// was alone.
c_vehicle_surface_loop_node* unlink(vehicle_surface_loop_list& walk, c_vehicle_surface_loop_node* x)
{
    walk.erase(x);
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
    c_vehicle_surface_loop_node* node = owned.release();
    node->edge = edge;
    node->cell = cell;
    node->loop = after->loop;
    node->previous = after;
    node->next = after->next;
    after->next->previous = node;
    after->next = node;
    walk.insert(node);
    return node;
}

void set_loop_tag(c_vehicle_surface_loop_node* head, std::uint32_t tag)
{
    c_vehicle_surface_loop_node* node = head;
    do
    {
        node->loop = tag;
        node = node->next;
    } while (node != head);
}

// Walks the loops of a and b side by side and gives the one that closes first (the shorter; a
// on a tie), so that retagging costs the shorter loop only.
c_vehicle_surface_loop_node* shorter_loop(c_vehicle_surface_loop_node* a, c_vehicle_surface_loop_node* b)
{
    c_vehicle_surface_loop_node* x = a->next;
    c_vehicle_surface_loop_node* y = b->next;
    while (x != a && y != b)
    {
        x = x->next;
        y = y->next;
    }
    return x == a ? a : b;
}

// Frees n and m, the two cancelling nodes, out of the walk's index.
void free_pair(vehicle_surface_loop_list& walk, c_vehicle_surface_loop_node* n,
               c_vehicle_surface_loop_node* m)
{
    walk.erase(n);
    walk.erase(m);
    std::unique_ptr<c_vehicle_surface_loop_node> free_m(m);
    std::unique_ptr<c_vehicle_surface_loop_node> free_n(n);
}

// m lies further on in n's loop: p ... n s ... m ... p falls apart into {p, m.next ...}, appended
// as a new loop, and {s ... m.previous}, which stays at `index`.
void split_loop(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                c_vehicle_surface_loop_node* m)
{
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    c_vehicle_surface_loop_node* m_next = m->next;
    c_vehicle_surface_loop_node* m_previous = m->previous;
    p->next = m_next;
    m_next->previous = p;
    m_previous->next = s;
    s->previous = m_previous;
    free_pair(walk, n, m);
    if (walk.is_indexed())
    {
        set_loop_tag(shorter_loop(s, p), walk.new_tag());
    }
    walk.at(index) = s;
    walk.note_head(index);
    walk.push_back(p);
}

// m lies in loop j, another loop: n's predecessor runs on into m's successor, m's predecessor into
// n's successor, and loop j is removed.
void join_loops(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                std::uint32_t j, c_vehicle_surface_loop_node* m)
{
    if (walk.is_indexed())
    {
        c_vehicle_surface_loop_node* shorter = shorter_loop(n, m);
        set_loop_tag(shorter, shorter == n ? m->loop : n->loop);
    }
    c_vehicle_surface_loop_node* a = n->previous;
    c_vehicle_surface_loop_node* b = n->next;
    c_vehicle_surface_loop_node* c = m->previous;
    c_vehicle_surface_loop_node* d = m->next;
    c_vehicle_surface_loop_node* joined = nullptr;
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
        a->next = d;
        d->previous = a;
        c->next = b;
        b->previous = c;
        joined = b;
    }
    free_pair(walk, n, m);
    walk.at(index) = joined;
    walk.note_head(index);
    walk.erase_at(j);
}

// The open node (edge, cell) by searching: further on in n's loop (j = index), else the first other
// loop holding it. Null when none.
c_vehicle_surface_loop_node* search_loops(const vehicle_surface_loop_list& walk, std::uint32_t index,
                                          c_vehicle_surface_loop_node* n, std::int32_t edge,
                                          const vx_vec3i& cell, std::uint32_t& j)
{
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    if (p != n && s != n && p != s)
    {
        for (c_vehicle_surface_loop_node* m = s->next; m != p; m = m->next)
        {
            if (same_edge(m, edge, cell))
            {
                j = index;
                return m;
            }
        }
    }
    for (j = 0; j < walk.size(); ++j)
    {
        c_vehicle_surface_loop_node* other = walk.at(j);
        if (j == index || other == nullptr)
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

// The same through the walk's index: the node, then its loop's place in the list.
c_vehicle_surface_loop_node* find_indexed(const vehicle_surface_loop_list& walk, std::uint32_t index,
                                          c_vehicle_surface_loop_node* n, std::int32_t edge,
                                          const vx_vec3i& cell, std::uint32_t& j)
{
    c_vehicle_surface_loop_node* m = walk.find(edge, cell);
    // n itself, its neighbours (checked before) and nodes no listed loop holds are never found.
    if (m == nullptr || m == n || m == n->previous || m == n->next)
    {
        return nullptr;
    }
    if (m->loop == n->loop)
    {
        j = index;
        return m;
    }
    if (const std::optional<std::uint32_t> slot = walk.slot_of(m->loop); slot && *slot != index)
    {
        j = *slot;
        return m;
    }
    for (j = 0; j < walk.size(); ++j)
    {
        const c_vehicle_surface_loop_node* other = walk.at(j);
        if (j != index && other != nullptr && other->loop == m->loop)
        {
            return m;
        }
    }
    return nullptr;
}

// Index keys: the edge and the cell, each coordinate within +-2^17.
constexpr std::int32_t loop_key_limit = 1 << 17;

bool loop_key(std::int32_t edge, const vx_vec3i& c, std::uint64_t& key)
{
    const auto inside = [](std::int32_t v) { return v >= -loop_key_limit && v < loop_key_limit; };
    if (edge < 0 || edge >= 512 || !inside(c.x) || !inside(c.y) || !inside(c.z))
    {
        return false;
    }
    key = static_cast<std::uint64_t>(edge) << 54 | static_cast<std::uint64_t>(c.x + loop_key_limit) << 36 |
          static_cast<std::uint64_t>(c.y + loop_key_limit) << 18 |
          static_cast<std::uint64_t>(c.z + loop_key_limit);
    return true;
}

// Pipe bits in the order -x, -y, -z, +x, +y, +z.
vx_vec3i pipe_direction(std::int32_t bit)
{
    const std::int32_t sign = bit < 3 ? -1 : 1;
    const std::int32_t axis = bit % 3;
    return vx_vec3i(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
}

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

std::uint64_t cell_key(const vx_vec3i& c)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x) & 0x1FFFFFu) << 42) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.y) & 0x1FFFFFu) << 21) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.z) & 0x1FFFFFu));
}

std::string cell_text(const vx_vec3i& c)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.x, c.y, c.z);
    return text;
}

} // namespace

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

bool surface_loop_cancel(vehicle_surface_loop_list& walk, std::uint32_t index, c_vehicle_surface_loop_node* n,
                         std::int32_t edge, const vx_vec3i& cell)
{
    c_vehicle_surface_loop_node* p = n->previous;
    c_vehicle_surface_loop_node* s = n->next;
    if (p != n && same_edge(p, edge, cell))
    {
        unlink(walk, p);
        walk.at(index) = unlink(walk, n);
        return true;
    }
    if (s != n && same_edge(s, edge, cell))
    {
        walk.at(index) = unlink(walk, n);
        walk.at(index) = unlink(walk, s);
        return true;
    }
    std::uint32_t j = 0;
    c_vehicle_surface_loop_node* m = walk.is_indexed() ? find_indexed(walk, index, n, edge, cell, j)
                                                       : search_loops(walk, index, n, edge, cell, j);
    if (m == nullptr)
    {
        return false;
    }
    if (j == index)
    {
        split_loop(walk, index, n, m);
    }
    else
    {
        join_loops(walk, index, n, j, m);
    }
    return true;
}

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
        after = insert_after(walk, after, edges.at((at + k) % count).id, cell);
    }
    c_vehicle_surface_loop_node* next = unlink(walk, n);
    if (walk.at(index) == n)
    {
        walk.at(index) = next;
    }
}

void vehicle_surface_loop_list::push_back(c_vehicle_surface_loop_node* head)
{
    index_loop(head);
    heads.push_back(head);
    slot_tags.push_back(no_tag);
    note_head(heads.size() - 1);
}

void vehicle_surface_loop_list::push_front(c_vehicle_surface_loop_node* head)
{
    index_loop(head);
    heads.push_front(head);
    slot_tags.push_front(no_tag);
    --first;
    note_head(0);
}

void vehicle_surface_loop_list::pop_back()
{
    heads.pop_back();
    slot_tags.pop_back();
}

c_vehicle_surface_loop_node* vehicle_surface_loop_list::erase_at(std::uint32_t i)
{
    c_vehicle_surface_loop_node* removed = heads.erase_at(i);
    (void)slot_tags.erase_at(i);
    // The slots behind it moved one place down.
    for (std::uint32_t k = i; k < slot_tags.size(); ++k)
    {
        if (const std::uint32_t tag = slot_tags.at(k); tag != no_tag)
        {
            tag_positions[tag] = first + k;
        }
    }
    return removed;
}

void vehicle_surface_loop_list::destroy()
{
    heads.destroy();
    slot_tags.destroy();
    tag_positions = {};
    first = 0;
    nodes = {};
    next_tag = 0;
    indexed = wanted;
}

std::uint32_t vehicle_surface_loop_list::new_tag()
{
    tag_positions.push_back(-1);
    return next_tag++;
}

void vehicle_surface_loop_list::note_head(std::uint32_t i)
{
    const c_vehicle_surface_loop_node* head = heads.at(i);
    const std::uint32_t tag =
        head != nullptr && indexed && head->loop < tag_positions.size() ? head->loop : no_tag;
    slot_tags.at(i) = tag;
    if (tag != no_tag)
    {
        tag_positions[tag] = first + i;
    }
}

std::optional<std::uint32_t> vehicle_surface_loop_list::slot_of(std::uint32_t tag) const
{
    if (tag >= tag_positions.size())
    {
        return std::nullopt;
    }
    const std::int64_t slot = tag_positions[tag] - first;
    if (slot < 0 || slot >= static_cast<std::int64_t>(heads.size()))
    {
        return std::nullopt;
    }
    const auto i = static_cast<std::uint32_t>(slot);
    const c_vehicle_surface_loop_node* head = heads.at(i);
    if (head == nullptr || head->loop != tag || slot_tags.at(i) != tag)
    {
        return std::nullopt;
    }
    return i;
}

c_vehicle_surface_loop_node* vehicle_surface_loop_list::find(std::int32_t edge, const vx_vec3i& cell) const
{
    std::uint64_t key = 0;
    if (!indexed || !loop_key(edge, cell, key))
    {
        return nullptr;
    }
    const auto found = nodes.find(key);
    return found != nodes.end() ? found->second : nullptr;
}

void vehicle_surface_loop_list::insert(c_vehicle_surface_loop_node* node)
{
    if (!indexed)
    {
        return;
    }
    std::uint64_t key = 0;
    if (!loop_key(node->edge, node->cell, key) || !nodes.emplace(key, node).second)
    {
        indexed = false;
        nodes = {};
    }
}

void vehicle_surface_loop_list::erase(const c_vehicle_surface_loop_node* node)
{
    std::uint64_t key = 0;
    if (!indexed || !loop_key(node->edge, node->cell, key))
    {
        return;
    }
    if (const auto found = nodes.find(key); found != nodes.end() && found->second == node)
    {
        nodes.erase(found);
    }
}

void vehicle_surface_loop_list::index_loop(c_vehicle_surface_loop_node* head)
{
    if (head == nullptr || !indexed || find(head->edge, head->cell) == head)
    {
        return;
    }
    const std::uint32_t tag = new_tag();
    c_vehicle_surface_loop_node* node = head;
    do
    {
        node->loop = tag;
        insert(node);
        node = node->next;
    } while (indexed && node != head);
}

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
        head = nullptr;
    }
    walk.destroy();
}

std::uint64_t c_vehicle_compartment_set::present_piece_count() const
{
    std::uint64_t pieces = 0;
    for (const c_vehicle_face_piece_node* node : face_nodes)
    {
        pieces += static_cast<std::uint64_t>(std::popcount(node->present));
    }
    return pieces;
}

bool c_vehicle_compartment_set::walk_step(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment)
{
    const std::uint32_t index = walk.size() - 1;
    c_vehicle_surface_loop_node* n = walk.at(index);
    if (n == nullptr)
    {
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
        node->claimed |= bit;
        if (compartment != nullptr)
        {
            compartment->add_face_piece(cell, link.entry);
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

bool c_vehicle_compartment_set::compartment_walk_step(vehicle_surface_loop_list& walk,
                                                      c_vehicle_compartment& compartment)
{
    return !walk.empty() && walk_step(walk, &compartment);
}

void c_vehicle_compartment_set::claim_outer_face(const vx_vec3i& cell, std::int32_t entry)
{
    follow_buoy_pipes(cell, entry, true, loops, nullptr);
    const c_vehicle_face_piece_node* opening = opening_face_map.find(cell);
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
    queue.push_back({cell + n, n, 0});
    visited.insert(cell_key(cell + n));
    while (!queue.empty())
    {
        const pipe_step r = queue.front();
        queue.pop_front();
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
            continue;
        }
        const std::int32_t* bits = pipe_map.find(r.cell);
        const std::int32_t entering = pipe_bit(vx_vec3i(-r.direction.x, -r.direction.y, -r.direction.z));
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
            if (visited.insert(cell_key(next)).second)
            {
                queue.push_back({next, pipe_direction(i), r.depth + 1});
            }
        }
    }
}

bool vehicle_surface_walk_context::past_deadline()
{
    if (timed_out)
    {
        return true;
    }
    if (!deadline || steps_to_clock-- != 0)
    {
        return false;
    }
    steps_to_clock = walk_clock_steps - 1;
    timed_out = std::chrono::steady_clock::now() > *deadline;
    return timed_out;
}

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
        walk.back() = head->next;
        if (walk.size() > 1)
        {
            walk.pop_back();
            walk.push_front(head->next);
        }
    }
    return true;
}
