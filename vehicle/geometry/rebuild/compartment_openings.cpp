// The grouping of openings of c_vehicle_compartment_set: the contacts the walks made are grouped
// into openings by walks over the opening faces, and each opening's far side is settled.

#include "engine/core/rate_limited_log.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

std::string opening_walk_body_text(const vehicle_surface_walk_context& context)
{
    return "vehicle " + std::to_string(context.vehicle_id) + " body " + std::to_string(context.body_id);
}

} // namespace

// The contacts not yet grouped, in order, found by (node, entry) in constant time: the last one,
// the first one of a face, and removal keeping the order of the rest.
class compartment_contact_queue
{
public:
    void append(const c_vehicle_compartment_contact& contact)
    {
        const auto index = static_cast<std::uint32_t>(list.size());
        list.push_back(contact);
        alive.push_back(1);
        by_face[face_key(contact.node, contact.entry)].push_back(index);
        last = list.size();
    }

    [[nodiscard]] bool empty()
    {
        while (last > 0 && alive[last - 1] == 0)
        {
            --last;
        }
        return last == 0;
    }

    // The last contact; the queue is not empty.
    [[nodiscard]] const c_vehicle_compartment_contact& back() { return list[last - 1]; }
    void pop_back() { alive[last - 1] = 0; }

    // Takes out the first contact of the face; false when there is none.
    bool take_first(const c_vehicle_face_piece_node* node, std::int32_t entry,
                    c_vehicle_compartment_contact* out)
    {
        const auto found = by_face.find(face_key(node, entry));
        if (found == by_face.end())
        {
            return false;
        }
        std::deque<std::uint32_t>& indices = found->second;
        while (!indices.empty() && alive[indices.front()] == 0)
        {
            indices.pop_front();
        }
        if (indices.empty())
        {
            return false;
        }
        const std::uint32_t index = indices.front();
        indices.pop_front();
        alive[index] = 0;
        if (out != nullptr)
        {
            *out = list[index];
        }
        return true;
    }

    static std::uint64_t face_key(const c_vehicle_face_piece_node* node, std::int32_t entry)
    {
        return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) << 6) ^
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry) & 63u);
    }

private:
    std::vector<c_vehicle_compartment_contact> list;
    std::vector<std::uint8_t> alive;
    std::unordered_map<std::uint64_t, std::deque<std::uint32_t>> by_face;
    std::size_t last = 0;
};

namespace
{

// One step of an opening walk on the last loop of `walk`, over the opening faces only: the
// piece across the head's edge is claimed (its first contact taken into the opening's near
// faces) or, when claimed already, the two edges cancel. True when the step progressed.
bool opening_walk_step(c_vehicle_compartment_set& set, vehicle_surface_loop_list& walk,
                       c_vehicle_compartment_opening& o, compartment_contact_queue& queue)
{
    const std::uint32_t index = walk.size() - 1;
    c_vehicle_surface_loop_node* n = walk.at(index);
    if (n == nullptr)
    {
        walk.pop_back();
        return false;
    }
    if (n->edge < 0 || n->edge >= voxel_face_edge_count)
    {
        return false;
    }
    const voxel_orientation_table& table = voxel_orientation_table_get();
    const voxel_face_edge& edge = *table.edge_by_id[static_cast<std::size_t>(n->edge)];
    const std::uint32_t link_count = edge.links.size();
    const voxel_face_edge_link* found = nullptr;
    c_vehicle_face_piece_node* node = nullptr;
    for (std::uint32_t i = 0; link_count > 1 && i + 1 < link_count; ++i)
    {
        const voxel_face_edge_link& link = edge.links.at(i);
        c_vehicle_face_piece_node* candidate = set.opening_face_map.find(n->cell + link.offset);
        if (candidate != nullptr && (candidate->present & piece_mask_bit(link.entry)) != 0)
        {
            found = &link;
            node = candidate;
            break;
        }
    }
    if (found == nullptr || found->entry != edge.entry)
    {
        return false;
    }
    const vx_vec3i cell = n->cell + found->offset;
    const std::uint64_t bit = piece_mask_bit(found->entry);
    if ((node->claimed & bit) != 0)
    {
        return surface_loop_cancel(walk, index, n, found->edge, cell);
    }
    c_vehicle_compartment_contact taken;
    if (queue.take_first(node, found->entry, &taken))
    {
        o.near_faces.push_back(taken);
    }
    surface_loop_claim(walk, index, n, found->entry, found->edge, cell);
    node->claimed |= bit;
    return true;
}

// An opening walk that stalled with more than the rectangle's rim open: counted and logged.
void note_opening_walk_stall(const vehicle_surface_loop_list& walk, vehicle_surface_walk_context& context)
{
    ++context.stalled_walks;
    if (context.log != nullptr)
    {
        const c_vehicle_surface_loop_node* head = walk.back();
        const vx_vec3i cell = head != nullptr ? head->cell : vx_vec3i();
        context.log->write("compartment_walk_stall",
                           opening_walk_body_text(context) + ": opening walk left " +
                               std::to_string(walk.size()) + " loops open at cell (" +
                               std::to_string(cell.x) + ", " + std::to_string(cell.y) + ", " +
                               std::to_string(cell.z) + ") edge " +
                               std::to_string(head != nullptr ? head->edge : -1) + "; the walk is ended");
    }
}

} // namespace

void c_vehicle_compartment_set::run_opening_walk(const c_vehicle_compartment_contact& r,
                                                 c_vehicle_compartment_opening& o,
                                                 compartment_contact_queue& queue,
                                                 vehicle_surface_walk_context& context)
{
    vehicle_surface_loop_list walk(indexed_walks);
    start_loop(walk, r.node->cell, r.entry);
    r.node->claimed |= piece_mask_bit(r.entry);
    std::uint32_t idle = 0;
    std::uint32_t open_nodes = 0;
    while (!walk.empty() && !context.past_deadline())
    {
        if (context.steps_left == 0)
        {
            ++context.budget_ends;
            if (context.log != nullptr)
            {
                context.log->write("compartment_walk_budget",
                                   opening_walk_body_text(context) +
                                       ": compartment rebuild ran out of walk steps; "
                                       "the opening walk is ended");
            }
            break;
        }
        --context.steps_left;
        if (opening_walk_step(*this, walk, o, queue))
        {
            idle = 0;
            continue;
        }
        if (walk.empty())
        {
            break;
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
        if (idle >= open_nodes)
        {
            // One loop left is the rectangle's rim: the usual end. More are a ring of faces.
            if (walk.size() > 1)
            {
                note_opening_walk_stall(walk, context);
            }
            break;
        }
        c_vehicle_surface_loop_node* head = walk.back();
        if (head != nullptr)
        {
            walk.back() = head->next;
        }
        if (walk.size() > 1)
        {
            c_vehicle_surface_loop_node* moved = walk.back();
            walk.pop_back();
            walk.push_front(moved);
        }
    }
    free_walk(walk);
}

namespace
{

using opening_far_owners = std::unordered_map<std::uint64_t, c_vehicle_compartment_opening*>;
using opening_rect_index = std::unordered_map<std::uint64_t, c_vehicle_opening_rect*>;

// The set's new contacts join the queue in the order they were made.
void queue_new_contacts(c_vehicle_compartment_set& set, compartment_contact_queue& queue)
{
    for (const c_vehicle_compartment_contact& contact : set.contacts)
    {
        queue.append(contact);
    }
    set.contacts.destroy();
}

// The first rectangle each opening face was inserted with.
opening_rect_index index_opening_rects(const c_vehicle_compartment_set& set)
{
    opening_rect_index rect_of;
    for (const vehicle_opening_face& face : set.opening_faces)
    {
        if (const c_vehicle_face_piece_node* node = set.opening_face_map.find(face.cell))
        {
            rect_of.emplace(compartment_contact_queue::face_key(node, face.entry), face.rect);
        }
    }
    return rect_of;
}

// The opening takes the rectangle and its four corners (metres, in the body).
void take_opening_rect(c_vehicle_compartment_opening& o, c_vehicle_opening_rect& face_rect)
{
    o.rect = &face_rect;
    face_rect.group = &o;
    const vx_vec3 origin = face_rect.base.to_vec3();
    const vx_vec3 u = face_rect.side.to_vec3();
    const vx_vec3 v = face_rect.up.to_vec3();
    const float nu = static_cast<float>(face_rect.side_extent + 1);
    const float nv = static_cast<float>(face_rect.up_extent + 1);
    const vx_vec3 c0 = (origin - u * 0.5f - v * 0.5f) * 0.25f;
    o.corners[0] = c0;
    o.corners[1] = c0 + u * (nu * 0.25f);
    o.corners[2] = c0 + v * (nv * 0.25f);
    o.corners[3] = c0 + (u * nu + v * nv) * 0.25f;
}

// The faces across the opening's near faces become its far faces, each owned by the first
// opening that lists it.
void list_far_faces(c_vehicle_compartment_set& set, c_vehicle_compartment_opening& o,
                    opening_far_owners& far_owner)
{
    for (const c_vehicle_compartment_contact& near : o.near_faces)
    {
        const vx_vec3i cell =
            near.entry < 30 ? near.node->cell + voxel_entry_direction(near.entry) : near.node->cell;
        c_vehicle_face_piece_node* far_node = set.opening_face_map.find(cell);
        const std::int32_t far_entry = voxel_entry_opposite(near.entry);
        o.far_faces.push_back({far_node, far_entry, nullptr});
        if (far_node != nullptr)
        {
            far_owner.emplace(compartment_contact_queue::face_key(far_node, far_entry), &o);
        }
    }
}

// An opening no contact settled, by its first far face: the compartment behind it when that
// piece is claimed, else a new compartment walked from it. True when a walk ran.
bool settle_far_side(c_vehicle_compartment_set& set, c_vehicle_compartment_opening& o,
                     vehicle_surface_walk_context& context)
{
    const std::int32_t e = o.far_faces.at(0).entry;
    const vx_vec3i c = o.far_faces.at(0).node->cell;
    c_vehicle_face_piece_node* node = set.face_map.find(c);
    if (node != nullptr && (node->claimed & piece_mask_bit(e)) != 0)
    {
        const std::int32_t* index = set.voxel_compartment_map.find(c + voxel_entry_direction(e));
        if (index != nullptr && *index >= 0 && static_cast<std::uint32_t>(*index) < set.compartments.size())
        {
            c_vehicle_compartment* far = set.compartments.at(static_cast<std::uint32_t>(*index)).get();
            for (c_vehicle_compartment_contact& face : o.far_faces)
            {
                face.compartment = far;
            }
            o.far_compartment = far;
        }
        return false;
    }
    const auto index = static_cast<std::int32_t>(set.compartments.size());
    c_vehicle_compartment& w = set.add_compartment();
    for (c_vehicle_compartment_contact& face : o.far_faces)
    {
        face.compartment = &w;
    }
    o.far_compartment = &w;
    w.add_face_piece(c, e);
    if (node != nullptr)
    {
        vehicle_surface_loop_list walk(set.indexed_walks);
        c_vehicle_compartment_set::start_loop(walk, c, e);
        node->claimed |= piece_mask_bit(e);
        set.run_walk(walk, &w, context);
    }
    w.scan_volume(set.voxel_compartment_map, index);
    return true;
}

} // namespace

void c_vehicle_compartment_set::group_openings(vehicle_surface_walk_context& context)
{
    compartment_contact_queue queue;
    queue_new_contacts(*this, queue);
    // The first opening (in list order) holding a face among its far faces.
    opening_far_owners far_owner;
    const opening_rect_index rect_of = index_opening_rects(*this);
    std::uint32_t first_unresolved = 0;
    while (true)
    {
        while (!queue.empty())
        {
            const c_vehicle_compartment_contact r = queue.back();
            queue.pop_back();
            const auto owner = far_owner.find(compartment_contact_queue::face_key(r.node, r.entry));
            if (owner != far_owner.end())
            {
                c_vehicle_compartment_opening& matched = *owner->second;
                for (const c_vehicle_compartment_contact& far : matched.far_faces)
                {
                    queue.take_first(far.node, far.entry, nullptr);
                }
                matched.far_compartment = r.compartment;
                matched.resolved = true;
                continue;
            }
            openings.push_back(vx_make_owned<c_vehicle_compartment_opening>());
            c_vehicle_compartment_opening& o = *openings.back();
            o.near_compartment = r.compartment;
            o.near_faces.push_back(r);
            if (const auto rect = rect_of.find(compartment_contact_queue::face_key(r.node, r.entry));
                rect != rect_of.end())
            {
                take_opening_rect(o, *rect->second);
            }
            run_opening_walk(r, o, queue, context);
            list_far_faces(*this, o, far_owner);
        }

        while (first_unresolved < openings.size() && openings.at(first_unresolved)->resolved)
        {
            ++first_unresolved;
        }
        if (first_unresolved == openings.size())
        {
            return;
        }
        c_vehicle_compartment_opening& o = *openings.at(first_unresolved);
        o.resolved = true;
        if (o.far_faces.empty() || o.far_faces.at(0).node == nullptr)
        {
            continue;
        }
        if (settle_far_side(*this, o, context))
        {
            // The walk's contacts join the queue in the order they were made.
            queue_new_contacts(*this, queue);
        }
    }
}
