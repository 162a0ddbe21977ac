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

// Takes x out of its circle and frees it; gives its successor, or null when x was alone.
c_vehicle_surface_loop_node* unlink(c_vehicle_surface_loop_node* x)
{
    std::unique_ptr<c_vehicle_surface_loop_node> owned(x);
    if (x->next == x)
    {
        return nullptr;
    }
    x->previous->next = x->next;
    x->next->previous = x->previous;
    return x->next;
}

// Inserts a new node after `after` and gives it.
c_vehicle_surface_loop_node* insert_after(c_vehicle_surface_loop_node* after, std::int32_t edge,
                                          const vx_vec3i& cell)
{
    auto owned = std::make_unique<c_vehicle_surface_loop_node>();
    c_vehicle_surface_loop_node* node = owned.release();
    node->edge = edge;
    node->cell = cell;
    node->previous = after;
    node->next = after->next;
    after->next->previous = node;
    after->next = node;
    return node;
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
        unlink(p);
        walk.at(index) = unlink(n);
        return true;
    }
    if (s != n && same_edge(s, edge, cell))
    {
        walk.at(index) = unlink(n);
        walk.at(index) = unlink(s);
        return true;
    }
    if (p != n && s != n && p != s)
    {
        for (c_vehicle_surface_loop_node* m = s->next; m != p; m = m->next)
        {
            if (!same_edge(m, edge, cell))
            {
                continue;
            }
            // p ... n s ... m ... p falls apart into {p, m.next ...} and {s ... m.previous}.
            c_vehicle_surface_loop_node* m_next = m->next;
            c_vehicle_surface_loop_node* m_previous = m->previous;
            p->next = m_next;
            m_next->previous = p;
            m_previous->next = s;
            s->previous = m_previous;
            {
                std::unique_ptr<c_vehicle_surface_loop_node> free_m(m);
                std::unique_ptr<c_vehicle_surface_loop_node> free_n(n);
            }
            walk.at(index) = s;
            walk.push_back(p);
            return true;
        }
    }
    for (std::uint32_t j = 0; j < walk.size(); ++j)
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
                break;
            }
            m = m->next;
        } while (m != other);
        if (!same_edge(m, edge, cell))
        {
            continue;
        }
        // Join: n's predecessor runs on into m's successor, m's predecessor into n's successor.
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
        {
            std::unique_ptr<c_vehicle_surface_loop_node> free_m(m);
            std::unique_ptr<c_vehicle_surface_loop_node> free_n(n);
        }
        walk.at(index) = joined;
        walk.erase_at(j);
        return true;
    }
    return false;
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
        after = insert_after(after, edges.at((at + k) % count).id, cell);
    }
    c_vehicle_surface_loop_node* next = unlink(n);
    if (walk.at(index) == n)
    {
        walk.at(index) = next;
    }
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

bool c_vehicle_compartment_set::run_walk(vehicle_surface_loop_list& walk, c_vehicle_compartment* compartment,
                                         vehicle_surface_walk_context& context)
{
    std::uint32_t idle = 0;
    std::uint32_t open_nodes = 0;
    while (!walk.empty())
    {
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
