/*
 * Keeps the base data of a body's compartment set: it builds and frees the circular edge loops,
 * empties the set for a rebuild and stores each boundary piece in the maps and working lists. A
 * rebuild starts from reset, then add_face_piece fills the maps. record_contact and
 * mesh_opening_face only look up what add_face_piece stored, so they find nothing for pieces not
 * yet inserted. Maps, loops and compartments own their data, while the working lists hold bare
 * pointers into it.
 */
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include "engine/physics/vx_physics_commands_state.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace
{

// The node of the cell, made when missing; null for a cell outside the map.
c_vehicle_face_piece_node* find_or_make(vehicle_face_piece_map& map, const vx_vec3i& cell, bool& made)
{
    made = false;
    if (c_vehicle_face_piece_node* node = map.find(cell))
    {
        return node;
    }
    // Checked before the insertion because its result is dereferenced at once below.
    if (!map.in_range(cell))
    {
        return nullptr;
    }
    auto fresh = vx_make_owned<c_vehicle_face_piece_node>();
    fresh->cell = cell;
    made = true;
    return map.insert(std::move(fresh), cell)->get();
}

// Two end points that differ in exactly two coordinates: the edge runs across a face diagonally.
bool is_diagonal(const voxel_face_edge& edge)
{
    // (0,0,0) to (1,1,0) differs in two coordinates and counts; (0,0,0) to (1,0,0) gives 1 and
    // does not.
    const std::int32_t differing = (edge.start.x != edge.end.x ? 1 : 0) +
                                   (edge.start.y != edge.end.y ? 1 : 0) +
                                   (edge.start.z != edge.end.z ? 1 : 0);
    return differing == 2;
}

// Sets only the fields both trees' roots share; reset sets the weight, area and centroid itself.
template <typename Node>
void reset_root(Node& root)
{
    root.count = 0;
    root.depth = 0;
    root.min = vx_vec3d();
    root.max = vx_vec3d();
    root.centre = vx_vec3d();
    root.extent = 1.0f;
}

} // namespace

c_vehicle_surface_loop_node* surface_loop_append(c_vehicle_surface_loop_node*& head, std::int32_t edge,
                                                 const vx_vec3i& cell)
{
    auto owned = std::make_unique<c_vehicle_surface_loop_node>();
    c_vehicle_surface_loop_node* node = owned.release();
    node->edge = edge;
    node->cell = cell;
    if (head == nullptr)
    {
        // A lone node is its own neighbour on both sides, so head->previous is the tail from the
        // first append on.
        node->previous = node;
        node->next = node;
        head = node;
        return node;
    }
    // The tail is read before head->previous is overwritten. Appending C to A, B links B to C and
    // C back to A, with A still the head.
    c_vehicle_surface_loop_node* last = head->previous;
    node->previous = last;
    node->next = head;
    last->next = node;
    head->previous = node;
    return node;
}

void surface_loop_destroy(c_vehicle_surface_loop_node* head)
{
    if (head == nullptr)
    {
        return;
    }
    // Open the circle, then free along it (a half-built chain ends at a null next).
    if (head->previous != nullptr)
    {
        // In a loop of one node this clears the node's own next, so the walk below ends after it.
        head->previous->next = nullptr;
    }
    for (c_vehicle_surface_loop_node* node = head; node != nullptr;)
    {
        std::unique_ptr<c_vehicle_surface_loop_node> owned(node);
        // Steps on before `owned` goes out of scope and deletes the node.
        node = node->next;
    }
}

c_vehicle_compartment_set::c_vehicle_compartment_set(bool with_meshes_)
    : last_impulse(shared_vec3_create()), with_meshes(with_meshes_)
{
}

c_vehicle_compartment_set::~c_vehicle_compartment_set()
{
    delete_loops();
}

void c_vehicle_compartment_set::delete_loops()
{
    for (c_vehicle_surface_loop_node*& head : loops)
    {
        surface_loop_destroy(head);
        head = nullptr;
    }
    // Must come before destroy, which turns the index on or off by this wish.
    loops.want_index(indexed_walks);
    loops.destroy();
}

void c_vehicle_compartment_set::reset()
{
    assert_idle();
    // Prepared openings point into the compartments about to go.
    water_list_empty(prepared_openings);
    physics_object = nullptr;
    surface_depth_limit = 8;
    volume_tree.clear();
    reset_root(volume_tree.root());
    volume_tree.root().weight = 0.0f;
    interior_samples = {};
    flat_volume = {};
    outer_claims = {};
    outer_cells = {};
    flat_surface = {};
    flat_faces = {};
    surface_tree.clear();
    reset_root(surface_tree.root());
    surface_tree.root().area.fill(0.0f);
    surface_tree.root().centroid.fill(vx_vec3());
    compartments.delete_all();
    openings.delete_all();
    delete_loops();
    face_map.clear();
    opening_face_map.clear();
    pipe_map.clear();
    voxel_compartment_map.clear();
    outer_mesh.delete_all();
    // These lists point at nodes, rectangles and compartments they do not own, so stale entries
    // must not outlive the clearing above.
    face_nodes.destroy();
    opening_faces.destroy();
    diagonal_edges.destroy();
    contacts.destroy();
    outer_area = 0.0f;
    has_first_down = false;
}

void c_vehicle_compartment_set::add_face_piece(const vx_vec3i& cell, std::int32_t entry, bool is_opening,
                                               c_vehicle_opening_rect* rect)
{
    // Read before the insertion, which would make the map non-empty.
    const bool was_empty = face_map.empty();
    bool made = false;
    c_vehicle_face_piece_node* node = find_or_make(face_map, cell, made);
    if (node == nullptr)
    {
        return;
    }
    if (made)
    {
        // The bounds still hold the previous build's values, so the first cell replaces them. With
        // (5,2,0) then (3,4,0) they become (3,2,0) and (5,4,0).
        if (was_empty)
        {
            bounds_min = cell;
            bounds_max = cell;
        }
        // Only a new node is listed, so a cell with several pieces appears once.
        face_nodes.push_back(node);
        bounds_min = vx_vec3i(std::min(bounds_min.x, cell.x), std::min(bounds_min.y, cell.y),
                              std::min(bounds_min.z, cell.z));
        bounds_max = vx_vec3i(std::max(bounds_max.x, cell.x), std::max(bounds_max.y, cell.y),
                              std::max(bounds_max.z, cell.z));
    }
    node->add(entry);

    if (entry >= 0 && entry < voxel_orientation_entry_count)
    {
        const voxel_orientation_table& table = voxel_orientation_table_get();
        for (const voxel_face_edge& edge : table.entries[static_cast<std::size_t>(entry)].edges)
        {
            if (is_diagonal(edge))
            {
                // Points at the edge inside the orientation table. A piece inserted twice lists
                // its diagonal edges twice.
                diagonal_edges.push_back({cell, &edge});
            }
        }
    }
    if (!has_first_down && piece_entry_is_downward(entry))
    {
        first_down_cell = cell;
        has_first_down = true;
    }
    if (is_opening)
    {
        bool opening_made = false;
        if (c_vehicle_face_piece_node* opening = find_or_make(opening_face_map, cell, opening_made))
        {
            opening->add(entry);
        }
    }
    if (rect != nullptr)
    {
        opening_faces.push_back({rect, cell, entry});
    }
}

void c_vehicle_compartment_set::record_contact(const vx_vec3i& cell, std::int32_t entry,
                                               c_vehicle_compartment* compartment)
{
    c_vehicle_face_piece_node* node = opening_face_map.find(cell);
    // The cell may hold other pieces too, so this entry's own bit decides.
    if (node != nullptr && (node->present & piece_mask_bit(entry)) != 0)
    {
        contacts.push_back({node, entry, compartment});
    }
}

void c_vehicle_compartment_set::mesh_opening_face(const vx_vec3i& cell, std::int32_t entry)
{
    if (!with_meshes)
    {
        return;
    }
    // Counts down so that the latest insertion wins; with three faces it tries 2, 1, 0, and with
    // none it never enters.
    for (std::uint32_t i = opening_faces.size(); i-- > 0;)
    {
        const vehicle_opening_face& face = opening_faces.at(i);
        if (face.cell == cell && face.entry == entry)
        {
            face_mesh_rows_append(face.rect->mesh_rows, cell, entry);
            return;
        }
    }
}

c_vehicle_compartment& c_vehicle_compartment_set::add_compartment()
{
    assert_idle();
    compartments.push_back(vx_make_owned<c_vehicle_compartment>(with_meshes));
    // Whole cells are listed only for the rooms the rebuild fills solid.
    compartments.back()->record_full_cells = false;
    // The list holds owning pointers, so the reference stays good as more compartments are
    // appended, until reset deletes them.
    return *compartments.back();
}
