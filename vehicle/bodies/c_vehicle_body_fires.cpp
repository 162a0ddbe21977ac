/*
 * Keeps the fires of one vehicle body as cells on a voxel grid, each cell holding nodes for its
 * burning surfaces, in one outer map plus a list of compartment maps. Igniting adds nodes to the
 * maps and to a shared list of active nodes; the tick ages that list, spreads fire along surfaces,
 * records burnt components and feeds the flame effects, stopping and resuming as its budget
 * allows. Putting out parks active nodes on a leaving list, which has to be settled before the
 * active list is walked again. Compartment maps mirror their cells into one index for box queries,
 * and the state is saved and loaded as binary or XML.
 */
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "engine/serialise/xml_library.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{

// The most compartment maps a read makes.
constexpr std::uint32_t fire_map_list_limit = vehicle_fire_map_limit;

// Corners of the box that all_cells asks for to list a whole map. A cell outside it would be
// missed by saving, collecting and reindexing, so the limit tested in fire_in_body_grid has to
// stay within these bounds.
constexpr std::int32_t fire_tree_min = -512;
constexpr std::int32_t fire_tree_max = 511;
// Bytes of the smallest cell and node in the binary form.
constexpr std::uint32_t binary_cell_bytes = 2 + 12;
// A 4-byte type, a 4-byte timer and one byte for the active flag, matching the order in
// c_vehicle_fire_node::serialise. A field added there has to be added here, or the room tests on
// reading let a cut-off node through.
constexpr std::uint32_t binary_node_bytes = 4 + 4 + 1;
// A map without cells is just its 32-bit cell count.
constexpr std::uint32_t binary_map_bytes = 4;

// The limit itself still counts as inside, on both sides of zero. Igniting and reading both go
// through this test before a cell is made.
bool fire_in_body_grid(const vx_vec3i& v)
{
    return std::abs(v.x) <= vehicle_fire_voxel_limit && std::abs(v.y) <= vehicle_fire_voxel_limit &&
           std::abs(v.z) <= vehicle_fire_voxel_limit;
}

// Asks for the cube reaching `radius` steps from the centre along each axis. `out` is emptied
// first, so callers can hand in the same list for one map after another.
void fire_query_cells(const c_vehicle_fire_map& map, const vx_vec3i& centre, std::int32_t radius,
                      vx_ring_array<c_vehicle_fire_cell*>& out)
{
    out.destroy();
    map.cells.query_box(out, {centre.x - radius, centre.y - radius, centre.z - radius},
                        {centre.x + radius, centre.y + radius, centre.z + radius});
}

// The side kind (0..5) whose direction is the unit axis vector, or -1.
std::int32_t fire_side_kind_of(const vx_vec3i& axis)
{
    for (std::int32_t k = 0; k < 6; ++k)
    {
        if (voxel_entry_direction(k) == axis)
        {
            return k;
        }
    }
    return -1;
}

bool fire_is_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool fire_is_finite(const vx_mat4d& m)
{
    for (double value : m.m)
    {
        if (!std::isfinite(value))
        {
            return false;
        }
    }
    return true;
}

// Index 3 gives "active_fire3"; parse_active_fire_index turns it back into 3.
std::string active_fire_name(std::uint32_t i)
{
    return "active_fire" + std::to_string(i);
}

// The index of an "active_fireN" name, or false.
bool parse_active_fire_index(std::string_view name, std::uint32_t& index)
{
    constexpr std::string_view prefix = "active_fire";
    // One to ten characters have to follow the prefix. Ten digits are enough for the largest
    // 32-bit index, 4294967295, and can't overflow the 64-bit sum below.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
        name.size() > prefix.size() + 10)
    {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : name.substr(prefix.size()))
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still reach 9999999999, so "active_fire4294967296" is refused here instead of
    // wrapping round to 0.
    if (value > 0xFFFFFFFFu)
    {
        return false;
    }
    index = static_cast<std::uint32_t>(value);
    return true;
}

// Reads one cell's nodes into `cell`, dropping unknown and repeated kinds.
void fire_adopt_node(c_vehicle_fire_cell& cell, c_vehicle_fire_node& node, vehicle_fire_read_report& report)
{
    // The range test matters beyond the file format: spread_node uses the type to index the
    // orientation table. The repeat test keeps a cell at one node per kind, the first one read.
    if (node.type < 0 || node.type >= vehicle_fire_surface_kinds || cell.find_node(node.type) != nullptr)
    {
        ++report.bad_nodes;
        return;
    }
    // The back pointer can be set before the cell is in a map, since moving the owning pointer
    // later leaves the cell itself at the same address.
    auto owned = vx_make_owned<c_vehicle_fire_node>(node);
    owned->cell = &cell;
    cell.nodes.push_back(std::move(owned));
}

// Inserts a read cell; positions outside the grid and repeated ones are dropped.
void fire_adopt_cell(c_vehicle_fire_map& map, vx_owned_ptr<c_vehicle_fire_cell> cell,
                     vehicle_fire_read_report& report)
{
    if (!fire_in_body_grid(cell->pos))
    {
        ++report.outside_grid;
        return;
    }
    if (map.cells.find(cell->pos) != nullptr)
    {
        ++report.repeated_cells;
        return;
    }
    // Copied out first: the arguments of the call may be evaluated in either order, so cell->pos
    // could otherwise be read through a pointer that has already been moved from.
    const vx_vec3i pos = cell->pos;
    (void)map.insert_cell(std::move(cell), pos);
}

// Slot of a node pointer in the open-addressed table (its size a power of two).
std::size_t fire_leaving_slot(const c_vehicle_fire_node* node, std::size_t mask)
{
    // Drops the low four bits, which are mostly alike in heap addresses, multiplies to mix the
    // rest, and takes the slot from higher bits of the product, because its lowest bits depend on
    // few bits of the address. `mask` is the table size less one, so the result is a valid slot.
    const auto bits = reinterpret_cast<std::uintptr_t>(node);
    return static_cast<std::size_t>((static_cast<std::uint64_t>(bits) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
           mask;
}

} // namespace

// ---- node and cell ------------------------------------------------------------------------

void c_vehicle_fire_node::serialise(vx_archive& archive, vx_xml_node* element)
{
    // The same calls write the fields or fill them, depending on the archive's direction, so their
    // order is the binary layout.
    archive.serialise_s32(element, "type", type, 0);
    archive.serialise_u32(element, "timer", timer, 0);
    if (archive.is_binary())
    {
        // The binary form holds the flag as a byte, and a value other than 1 reads as inactive.
        // When writing, the assignment back leaves the flag as it was.
        std::uint8_t byte = active ? 1 : 0;
        archive.serialise_u8(element, "active", byte, 0);
        active = byte == 1;
        return;
    }
    archive.serialise_bool(element, "active", active, false);
}

// A plain walk is enough because igniting and reading both keep a cell to one node per kind. Null
// means that this surface of the voxel has not been lit.
c_vehicle_fire_node* c_vehicle_fire_cell::find_node(std::int32_t type) const
{
    for (const auto& node : nodes)
    {
        if (node->type == type)
        {
            return node.get();
        }
    }
    return nullptr;
}

// Gives false when a binary read runs out of room among the nodes; the position is then unread and
// the cell can't be used. The binary order is node count, nodes, position.
bool c_vehicle_fire_cell::serialise(vx_archive& archive, vx_xml_node* element,
                                    vehicle_fire_read_report& report)
{
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        auto node_count = static_cast<std::uint16_t>(nodes.size());
        stream.serialise_value(node_count);
        if (archive.is_writing())
        {
            for (auto& node : nodes)
            {
                node->serialise(archive, nullptr);
            }
        }
        else if (node_count != 0 && node_count <= 32768)
        {
            // A count of 0 or above 32768 reads no nodes, and the position is taken from the bytes
            // right after the count. Otherwise each round needs 21 bytes left: 9 for a node and 12
            // for the position.
            for (std::uint32_t n = 0; n < node_count; ++n)
            {
                // Each node, and the position after them, must still fit.
                if (stream.bytes_left() < binary_node_bytes + 12)
                {
                    ++report.cut_short;
                    return false;
                }
                c_vehicle_fire_node node;
                node.serialise(archive, nullptr);
                // A node that is refused here has already used up its bytes, so the stream stays
                // in step for the next one.
                fire_adopt_node(*this, node, report);
            }
        }
        // When no node was read, the room for these twelve bytes was covered by the map's test
        // against binary_cell_bytes.
        stream.serialise_value(pos.x);
        stream.serialise_value(pos.y);
        stream.serialise_value(pos.z);
        return true;
    }
    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        vx_xml_node* list = document.append_element(element, "nodes");
        for (auto& node : nodes)
        {
            node->serialise(archive, document.append_element(list, "f"));
        }
    }
    else
    {
        vx_xml_node* list = vx_xml_document::first_child(element, "nodes");
        for (vx_xml_node* f = vx_xml_document::first_child(list, "f"); f != nullptr;
             f = vx_xml_document::next_sibling(f, "f"))
        {
            c_vehicle_fire_node node;
            node.serialise(archive, f);
            fire_adopt_node(*this, node, report);
        }
    }
    archive.serialise_vec3i(element, "pos", pos, vx_vec3i());
    return true;
}

// ---- map index ----------------------------------------------------------------------------

void vehicle_fire_map_index::add(const vx_vec3i& voxel, std::uint32_t map)
{
    // An entry keeps one map in `first` and further ones in `more`, so a voxel burning in a single
    // map needs no list. Adding a pair that is already there changes nothing.
    entry* e = m_cells.find(voxel);
    if (e == nullptr)
    {
        auto fresh = vx_make_owned<entry>();
        fresh->voxel = voxel;
        fresh->first = map;
        (void)m_cells.insert_counted(std::move(fresh), voxel);
        return;
    }
    if (e->first == map || std::find(e->more.begin(), e->more.end(), map) != e->more.end())
        return;
    e->more.push_back(map);
}

// Drops the entry together with its last map; otherwise the front of `more` moves up. With first 2
// and more {5, 7}, removing 2 leaves first 5 and more {7}. A voxel or map that isn't listed is
// ignored.
void vehicle_fire_map_index::remove(const vx_vec3i& voxel, std::uint32_t map)
{
    entry* e = m_cells.find(voxel);
    if (e == nullptr)
        return;
    if (e->first == map)
    {
        if (e->more.empty())
        {
            m_cells.remove_counted(voxel);
            return;
        }
        e->first = e->more.front();
        e->more.erase(e->more.begin());
        return;
    }
    if (const auto it = std::find(e->more.begin(), e->more.end(), map); it != e->more.end())
        e->more.erase(it);
}

// ---- map ----------------------------------------------------------------------------------

c_vehicle_fire_cell& c_vehicle_fire_map::insert_cell(vx_owned_ptr<c_vehicle_fire_cell> cell,
                                                     const vx_vec3i& voxel)
{
    // Taken before the move, after which `cell` no longer owns anything. Callers make sure
    // beforehand that the voxel has no cell yet.
    c_vehicle_fire_cell& inserted = *cell;
    (void)cells.insert_counted(std::move(cell), voxel);
    // A map without an index skips this. Cells read before the map is linked are added later by
    // reindex_compartment_maps.
    if (index != nullptr)
        index->add(voxel, index_slot);
    return inserted;
}

// The voxel is passed by value on purpose: extinguish_around hands in the position stored in the
// very cell that is removed, and a reference to it would dangle once the cell is gone. Active
// nodes have to be taken out with take_leaving_nodes first, or the active list keeps pointers to
// destroyed nodes.
void c_vehicle_fire_map::remove_cell(const vx_vec3i voxel)
{
    if (index != nullptr && cells.find(voxel) != nullptr)
        index->remove(voxel, index_slot);
    cells.remove_counted(voxel);
}

// Keeps the list's storage, so a caller going over many maps with one list avoids fresh
// allocations. The pointers stay owned by the map and hold until their cell is removed.
void c_vehicle_fire_map::all_cells(vx_ring_array<c_vehicle_fire_cell*>& out) const
{
    out.clear_keeping_storage();
    cells.query_box(out, {fire_tree_min, fire_tree_min, fire_tree_min},
                    {fire_tree_max, fire_tree_max, fire_tree_max});
}

// True means that a new node was made. A surface that already has a node gives false and is left
// as it is, so lighting it again neither resets its timer nor wakes a node that has finished
// spreading.
bool c_vehicle_fire_map::ignite(const vx_vec3i& voxel, std::int32_t type,
                                vx_ring_array<c_vehicle_fire_node*>& active_list)
{
    if (type < 0 || type >= vehicle_fire_surface_kinds || !fire_in_body_grid(voxel))
    {
        return false;
    }
    c_vehicle_fire_cell* cell = cells.find(voxel);
    if (cell == nullptr)
    {
        auto fresh = vx_make_owned<c_vehicle_fire_cell>();
        fresh->pos = voxel;
        cell = &insert_cell(std::move(fresh), voxel);
    }
    if (cell->find_node(type) != nullptr)
    {
        return false;
    }
    auto node = vx_make_owned<c_vehicle_fire_node>();
    node->type = type;
    node->cell = cell;
    node->active = true;
    // The list gets a raw pointer while the cell takes ownership on the next line. The node stays
    // at its address when the owner moves, so the pointer is good until the node is destroyed.
    active_list.push_back(node.get());
    cell->nodes.push_back(std::move(node));
    return true;
}

// A changed count replaces every holder, so running effects are not carried over even if the count
// grows by one; the same count leaves them alone. The old holders are unlinked before their memory
// goes.
void vehicle_fire_holders::resize(std::uint32_t count)
{
    if (count == m_count)
        return;
    for (std::uint32_t i = 0; i < m_count; ++i)
        m_holders[i].unlink();
    m_holders.reset();
    m_count = 0;
    if (count == 0)
        return;
    m_holders = std::make_unique<c_particle_effect_fire_object[]>(count);
    m_count = count;
}

void c_vehicle_fire_map::emit_particles(c_particle_effect_fire_object& effect, const vx_mat4d& body_transform,
                                        const vx_vec3& linear_velocity, const vx_vec3& angular_velocity,
                                        const vx_vec3& centre_of_mass)
{
    const std::uint32_t count = cell_count();
    // Each call adds the cell count and each emission takes off 60 times the edge. With 30 cells
    // and edge 1, starting from 0, the values run 30, emit, -30, then 0 with no emission, then 30
    // and emit again: one emission every second call. With 120 cells there are two per call.
    emission_accumulator += static_cast<std::int32_t>(std::min<std::uint32_t>(count, 0x7FFFFFFF));
    // No cell, nothing to pick: a map that burnt out keeps its remainder for later.
    while (count > 0 && emission_accumulator > 0)
    {
        std::int32_t k = static_cast<std::int32_t>(random_next() % count);
        vx_vec3i point;
        std::int32_t edge = 1;
        // A failed pick ends the emissions for this call and keeps the remainder; going round
        // again would not lower the accumulator.
        if (!cells.pick_cell(k, point, edge))
        {
            break;
        }
        // A voxel is 0.25 units wide. Subtracting the centre of mass gives the point in the frame
        // that body_transform works in; vehicle_fire_world_to_voxel goes the opposite way.
        const vx_vec3 p =
            vx_vec3(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)) *
                0.25f -
            centre_of_mass;
        if (centre_set)
        {
            // The light's place moves by a thousandth of the gap per emission, so it drifts
            // towards the middle of the fire instead of jumping to each random point. The first
            // emission sets it directly.
            smoothed_centre = smoothed_centre + (p - smoothed_centre) * 0.001f;
        }
        else
        {
            smoothed_centre = p;
            centre_set = true;
        }
        // The velocity is that of the point on the turning body: the linear part plus the cross
        // product of the angular velocity and the offset. The size is 0.33 per edge step but at
        // least 1, so edge 3 still gives 1 and edge 4 gives 1.32.
        effect.emit(vx_mat4d_transform_point(body_transform, vx_vec3d_from_vec3(p)),
                    (linear_velocity + vx_vec3_cross(angular_velocity, p)) / 60.0f,
                    std::max(0.33f * static_cast<float>(edge), 1.0f), 1.0f, 0.1f, true);
        emission_accumulator -= 60 * edge;
    }
    // Done on each call, even one without an emission, so the light follows the body as it moves.
    if (centre_set && effect.effect != nullptr)
    {
        effect.effect->light_position =
            vx_mat4d_transform_point(body_transform, vx_vec3d_from_vec3(smoothed_centre));
        effect.effect->light_flag = true;
    }
}

// Appends to the list without clearing it, so several maps can be gathered one after another.
// Nodes that have finished spreading stay in their cells but are not listed.
void c_vehicle_fire_map::collect_active_nodes(vx_ring_array<c_vehicle_fire_node*>& active_list)
{
    vx_ring_array<c_vehicle_fire_cell*> list;
    all_cells(list);
    for (c_vehicle_fire_cell* cell : list)
    {
        for (auto& node : cell->nodes)
        {
            node->cell = cell;
            if (node->active)
            {
                active_list.push_back(node.get());
            }
        }
    }
}

// Fills or writes the cells alone: reading does not touch the active list, which the body rebuilds
// with collect_active_nodes once its maps are in place. Cells that were read go through
// fire_adopt_cell, so the grid and repeat tests are the same for both forms.
void c_vehicle_fire_map::serialise(vx_archive& archive, vx_xml_node* element,
                                   vehicle_fire_read_report& report)
{
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        if (archive.is_writing())
        {
            vx_ring_array<c_vehicle_fire_cell*> list;
            all_cells(list);
            // Counted from the list that is written out, so the number matches the cells that
            // follow.
            std::uint32_t count = list.size();
            stream.serialise_value(count);
            for (c_vehicle_fire_cell* cell : list)
            {
                cell->serialise(archive, nullptr, report);
            }
            return;
        }
        std::uint32_t count = 0;
        stream.serialise_value(count);
        for (std::uint32_t i = 0; i < count && !archive.overrun(); ++i)
        {
            // Ends the loop for a count larger than the data: a cell needs at least 14 bytes, two
            // for its node count and twelve for its position.
            if (stream.bytes_left() < binary_cell_bytes)
            {
                ++report.cut_short;
                break;
            }
            auto cell = vx_make_owned<c_vehicle_fire_cell>();
            // A cell broken off part-way is thrown away with the nodes it had got, and the cells
            // read before it are kept.
            if (!cell->serialise(archive, nullptr, report) || archive.overrun())
            {
                ++report.cut_short;
                return;
            }
            fire_adopt_cell(*this, std::move(cell), report);
        }
        return;
    }

    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        vx_ring_array<c_vehicle_fire_cell*> list;
        all_cells(list);
        // The elements are named by their place in this list, so the indices run from 0 to count -
        // 1, which is the range the reader accepts.
        std::uint32_t count = list.size();
        archive.serialise_u32(element, "count", count, 0);
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            list.at(i)->serialise(archive, document.append_element(element, active_fire_name(i).c_str()),
                                  report);
        }
        return;
    }
    std::uint32_t count = 0;
    archive.serialise_u32(element, "count", count, 0);
    // Walk the children present: a count never sizes the loop.
    std::uint32_t found = 0;
    for (vx_xml_node* child = element != nullptr ? element->first_node() : nullptr; child != nullptr;
         child = child->next_sibling())
    {
        std::uint32_t index = 0;
        if (child->type() != rapidxml::node_element ||
            !parse_active_fire_index(std::string_view(child->name(), child->name_size()), index) ||
            index >= count)
        {
            continue;
        }
        // Counts matching elements, even if their cell is then dropped. With a count of 3 and
        // children active_fire0 and active_fire7, the second is past the count and skipped, so one
        // is found and the rule for missing elements below applies.
        ++found;
        auto cell = vx_make_owned<c_vehicle_fire_cell>();
        cell->serialise(archive, child, report);
        fire_adopt_cell(*this, std::move(cell), report);
    }
    // A missing element stands for an empty cell at the origin (only one can be held there).
    if (found < count && cells.find(vx_vec3i()) == nullptr)
    {
        (void)insert_cell(vx_make_owned<c_vehicle_fire_cell>(), vx_vec3i());
    }
}

// ---- body fires ---------------------------------------------------------------------------

c_vehicle_body_fires::c_vehicle_body_fires() = default;

bool c_vehicle_body_fires::ignite_surface(const c_vehicle_compartment_set& compartments,
                                          const vx_vec3i& voxel, std::int32_t kind)
{
    bool made = false;
    // The compartment index is checked against the list because the map list and the compartment
    // set are sized separately; a voxel whose index doesn't fit burns in the outer map alone.
    if (const std::int32_t* index = compartments.voxel_compartment_map.find(voxel); index != nullptr)
    {
        if (*index >= 0 && static_cast<std::uint32_t>(*index) < compartment_maps.size())
        {
            made |=
                compartment_maps.at(static_cast<std::uint32_t>(*index))->ignite(voxel, kind, active_nodes);
        }
    }
    // The outer map is tried whether or not a compartment took the fire, so one surface can have a
    // node in both maps. The result is true if either of them made one.
    made |= outer_map.ignite(voxel, kind, active_nodes);
    return made;
}

void c_vehicle_body_fires::ignite_component(const c_vehicle_compartment_set& compartments,
                                            const c_scene_vehicle_component_base& component)
{
    // Without a valid orientation or a definition there are no surfaces that can be placed on the
    // grid.
    if (!component.has_valid_orientation() || component.definition == nullptr)
    {
        return;
    }
    const vx_mat3i& r = component.orientation;
    for (const auto& surface : component.definition->surfaces)
    {
        if (surface->shape <= 0)
        {
            continue;
        }
        // The outward direction turned by the component, scaled so a slope gives whole steps.
        const vx_vec3 n = r.to_mat3() * surface->unit_normal();
        // The first component strictly between 0 and 1 in size becomes the divisor. A slope with
        // normal (0, 0.7071, -0.7071) is divided by 0.7071 and gives (0, 1, -1); a flat normal
        // such as (0, 0, -1) has no such component and keeps the divisor 1.
        float divisor = 1.0f;
        for (float c : {n.x, n.y, n.z})
        {
            if (std::abs(c) > 0.0f && std::abs(c) < 1.0f)
            {
                divisor = std::abs(c);
                break;
            }
        }
        // Adding a half and taking the floor rounds to the nearest whole number for negative
        // values too: -1 becomes floor(-0.5), which is -1. A plain cast would turn -0.9999 into 0.
        const vx_vec3i direction(static_cast<std::int32_t>(std::floor(n.x / divisor + 0.5f)),
                                 static_cast<std::int32_t>(std::floor(n.y / divisor + 0.5f)),
                                 static_cast<std::int32_t>(std::floor(n.z / divisor + 0.5f)));
        // The sides the surface faces: one for a flat face, two for a slope.
        std::int32_t faces[2] = {-1, -1};
        std::uint32_t face_count = 0;
        // Axes are tried in the order x, y, z and the loop stops after two sides. The direction
        // (0, 1, -1) gives the sides towards +y and -z.
        for (int axis = 0; axis < 3 && face_count < 2; ++axis)
        {
            const std::int32_t c = axis == 0 ? direction.x : (axis == 1 ? direction.y : direction.z);
            if (c == 0)
            {
                continue;
            }
            vx_vec3i unit;
            (axis == 0 ? unit.x : (axis == 1 ? unit.y : unit.z)) = c > 0 ? 1 : -1;
            if (const std::int32_t kind = fire_side_kind_of(unit); kind >= 0)
            {
                faces[face_count++] = kind;
            }
        }
        // The surface's position is given in the component's own frame, so it is turned before the
        // component's voxel is added.
        const vx_vec3i voxel = component.voxel_position + vx_mat3i_transform(r, surface->position);
        for (std::uint32_t f = 0; f < face_count; ++f)
        {
            const std::int32_t kind = faces[f];
            ignite_surface(compartments, voxel, kind);
            if (kind < 30)
            {
                // Lights the facing side of the neighbouring voxel as well, so both sides of the
                // shared boundary burn. For a side towards +x at (2, 0, 0) that is the side
                // towards -x at (3, 0, 0).
                ignite_surface(compartments, voxel + voxel_entry_direction(kind), voxel_entry_opposite(kind));
            }
        }
    }
}

// Tries to carry the fire over each edge of the node's surface. Each edge has a chain of candidate
// places, walked until a wall is found to light, a closed opening stops it or the chain ends. The
// node's timer doubles as the result: 0 afterwards tells tick_step that a closed opening was met
// and that the node has to try again.
void c_vehicle_body_fires::spread_node(c_vehicle_fire_node& node,
                                       const c_vehicle_compartment_set& compartments)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    if (node.type < 0 || node.type >= vehicle_fire_surface_kinds)
    {
        return;
    }
    const vx_vec3i origin = node.cell->pos;
    for (const voxel_face_edge& path : table.entries[static_cast<std::size_t>(node.type)].edges)
    {
        if (path.links.size() <= 1)
        {
            continue;
        }
        // The loop stops before the last link, which is why paths with fewer than two links are
        // skipped above.
        for (std::uint32_t s = 0; s + 1 < path.links.size(); ++s)
        {
            const voxel_face_edge_link& step = path.links.at(s);
            const vx_vec3i position = origin + step.offset;
            // `present` has one bit per surface kind, so a single lookup per voxel tells whether
            // this surface exists there. With no such surface the walk goes on to the next link.
            const std::uint64_t bit = std::uint64_t{1} << step.entry;
            const c_vehicle_face_piece_node* wall = compartments.face_map.find(position);
            if (wall == nullptr || (wall->present & bit) == 0)
            {
                continue;
            }
            const c_vehicle_face_piece_node* opening = compartments.opening_face_map.find(position);
            // A wall that isn't an opening takes the fire and ends this path; the places further
            // along lie behind it.
            if (opening == nullptr || (opening->present & bit) == 0)
            {
                ignite_surface(compartments, position, step.entry);
                break;
            }
            bool closed = false;
            // Finds whether a shut opening covers this surface. A matching face without a rect
            // counts as open.
            for (const vehicle_opening_face& face : compartments.opening_faces)
            {
                if (face.cell == position && face.entry == step.entry && face.rect != nullptr &&
                    !face.rect->open)
                {
                    closed = true;
                    break;
                }
            }
            if (closed)
            {
                // Sends the node back to the start of its delay, so it tries again later and can
                // spread once the opening has been opened. The remaining edges are still walked in
                // this call.
                node.timer = 0;
                break;
            }
            // An open opening lets the walk carry on to the next link, unless an earlier edge has
            // already met a closed one and set the timer to 0.
            if (node.timer == 0)
            {
                break;
            }
        }
    }
}

// Runs with a budget large enough to get through the whole step in one call. A step that tick_step
// left half done is finished rather than started anew.
void c_vehicle_body_fires::tick(const vehicle_fire_tick_inputs& inputs,
                                vx_ring_array<vehicle_fire_partner>& partners)
{
    vehicle_tick_budget whole(0xFFFFFFFFu);
    (void)tick_step(inputs, partners, whole);
}

// Does as much of one step as the budget allows: start, then the active nodes, then the emissions.
// False means the budget ran out; m_step keeps the place and the next call goes on from there.
// True means the step is complete.
bool c_vehicle_body_fires::tick_step(const vehicle_fire_tick_inputs& inputs,
                                     vx_ring_array<vehicle_fire_partner>& partners,
                                     vehicle_tick_budget& budget)
{
    // Has to come first: nodes put out since the last call are still in the active list, and their
    // cell pointers lead to cells that no longer exist.
    settle_active_list();
    if (!m_step.begun)
    {
        if (!budget.has_left())
        {
            return false;
        }
        const std::int32_t total = count_cells();
        // The request goes out on the step that first finds no cells after one that had some. The
        // end of the step sets previous_total to 0, so it isn't sent again until there has been a
        // new fire.
        if (previous_total > total && total == 0 && inputs.requests != nullptr)
        {
            inputs.requests->push_extinguish(inputs.vehicle_id, inputs.body_unique_id);
        }
        m_step = step_state{};
        m_step.begun = true;
        m_step.total = total;
        // Counting goes over every compartment map, so the charge grows with them: 200 maps cost 1
        // + 3 = 4 units.
        budget.spend(1 + compartment_maps.size() / 64);
    }

    // The size is read anew each round. Nodes lit by spreading are added at the end of the list
    // and so get their first timer count within this same step.
    while (m_step.node < active_nodes.size())
    {
        if (!budget.has_left())
        {
            return false;
        }
        budget.spend(1);
        const std::uint32_t i = m_step.node;
        c_vehicle_fire_node& node = *active_nodes.at(i);
        // A node that reaches the delay with this count goes on to spread in the same step; one
        // still short of it is done for now.
        if (node.timer < vehicle_fire_spread_delay)
        {
            ++node.timer;
            if (node.timer < vehicle_fire_spread_delay)
            {
                ++m_step.node;
                continue;
            }
        }
        // Once the limit is used up, ripe nodes keep their full timer and stay listed, so they get
        // another chance in the next step. Younger nodes further on are still aged.
        if (m_step.spreads >= vehicle_fire_spreads_per_tick)
        {
            ++m_step.node;
            continue;
        }
        ++m_step.spreads;
        if (inputs.compartments != nullptr)
        {
            spread_node(node, *inputs.compartments);
        }
        if (inputs.component_voxels != nullptr)
        {
            if (const c_vehicle_voxel* voxel = inputs.component_voxels->find(node.cell->pos);
                voxel != nullptr && voxel->component != nullptr)
            {
                c_scene_vehicle_component_base* component = voxel->component;
                // Nothing removes repeats here: several nodes can burn in one component's voxels,
                // and the component is listed for each of them.
                burnt_components.push_back(component);
                if (c_scene_vehicle_component_multibody* multibody = component->as_multibody();
                    multibody != nullptr)
                {
                    // The flag bit decides how the other half is found: with it set, through
                    // get_linked_part; without it, through primary_part. The partner is reported
                    // and marked burnt only while vehicle damage is on.
                    const bool secondary =
                        component->definition != nullptr && (component->definition->flags & 0x40u) != 0;
                    c_scene_vehicle_component_base* partner =
                        secondary ? multibody->get_linked_part() : multibody->primary_part;
                    if (partner != nullptr && inputs.vehicle_damage)
                    {
                        partners.push_back({partner, partner->body});
                        burnt_components.push_back(partner);
                    }
                }
            }
        }
        // A timer other than 0 means no closed opening held the fire back, so the node has
        // finished and leaves the list. It stays in its cell, which goes on burning. The step's
        // place isn't raised, because the next node moves into slot i.
        if (node.timer != 0)
        {
            node.active = false;
            active_nodes.erase_at(i);
            continue;
        }
        ++m_step.node;
    }

    // Flames are only fed through a fire list; without one (a dedicated server shows none) the
    // maps emit nothing, and their emission costs nothing.
    if (inputs.physics_object != nullptr && inputs.fire_effects != nullptr)
    {
        const vx_physics_scene_object& object = *inputs.physics_object;
        // Map 0 is the outer map and map m is compartment m - 1. The smaller of the two sizes
        // keeps both lookups below in range.
        const std::uint32_t maps = 1 + std::min(compartment_maps.size(), compartment_effects.size());
        while (m_step.map < maps)
        {
            if (!budget.has_left())
            {
                return false;
            }
            // Moved on before the emission, so a step that stops for budget resumes with the next
            // map and doesn't feed the same one twice.
            const std::uint32_t m = m_step.map++;
            c_vehicle_fire_map& map = m == 0 ? outer_map : *compartment_maps.at(m - 1);
            c_particle_effect_fire_object& effect = m == 0 ? outer_effect : compartment_effects.at(m - 1);
            if (effect.effect_list == nullptr)
                effect.effect_list = inputs.fire_effects;
            // A burning map's first emission makes its flame instance, whose allocations cost far
            // more than an emission: a body whose maps all begin burning at once makes them over
            // several ticks.
            const bool makes_effect =
                effect.effect == nullptr && effect.effect_list != nullptr && map.cell_count() != 0;
            budget.spend(makes_effect ? vehicle_fire_new_effect_units : 1);
            map.emit_particles(effect, object.transform, object.linear_velocity, object.angular_velocity,
                               inputs.centre_of_mass);
        }
    }
    // Stores the count from the start of the step; cells lit or put out since then show up in the
    // comparison of the next one.
    previous_total = m_step.total;
    m_step.begun = false;
    ++m_steps;
    return true;
}

// ---- water and sprays ---------------------------------------------------------------------

void c_vehicle_body_fires::collect_under_sea(const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea)
{
    // Only gathers positions from the outer map. The cells stay in place, so the list being walked
    // remains valid.
    vx_ring_array<c_vehicle_fire_cell*> list;
    outer_map.all_cells(list);
    for (c_vehicle_fire_cell* cell : list)
    {
        if (vehicle_fire_cell_under_sea(body_world, sea, cell->pos))
            extinguish_list.push_back(cell->pos);
    }
}

void c_vehicle_body_fires::collect_flooded(const c_vehicle_fire_map& map,
                                           const c_vehicle_compartment& compartment,
                                           const vx_mat4d& body_world)
{
    // A compartment whose flood level isn't usable adds nothing, and its cells are not even
    // listed.
    const vehicle_fire_flood_level flood = vehicle_fire_flood_level_of(compartment, body_world);
    if (!flood.usable)
        return;
    vx_ring_array<c_vehicle_fire_cell*> list;
    map.all_cells(list);
    for (c_vehicle_fire_cell* cell : list)
    {
        if (vehicle_fire_cell_flooded(flood, body_world, cell->pos))
            extinguish_list.push_back(cell->pos);
    }
}

// Moves the active nodes out of the cell so that they outlive it, because active_nodes still
// points to them until settle_active_list runs. This leaves empty owners in cell.nodes, so the
// caller has to remove the cell straight away.
void c_vehicle_body_fires::take_leaving_nodes(c_vehicle_fire_cell& cell)
{
    for (auto& node : cell.nodes)
    {
        if (node->active)
        {
            node->active = false;
            m_leaving.push_back(std::move(node));
        }
    }
}

// Takes all leaving nodes off the active list in a single pass and only then destroys them, so
// putting out many cells costs one walk instead of a search per node.
void c_vehicle_body_fires::settle_active_list()
{
    if (m_leaving.empty())
        return;
    // The leaving nodes by address in an open-addressed table at most half full: one look-up per
    // list entry, without reading the nodes.
    std::size_t size = 16;
    // For 20 leaving nodes the size goes 16, 32, 64, the first power of two that is at least 40. A
    // table no more than half full has empty slots, and those are what end the probing below.
    while (size < m_leaving.size() * 2)
        size *= 2;
    const std::size_t mask = size - 1;
    m_leaving_table.assign(size, nullptr);
    for (const auto& node : m_leaving)
    {
        // A taken slot moves the node on to the next one, and the mask wraps the search round to
        // the start of the table.
        std::size_t slot = fire_leaving_slot(node.get(), mask);
        while (m_leaving_table[slot] != nullptr)
            slot = (slot + 1) & mask;
        m_leaving_table[slot] = node.get();
    }
    const auto leaving = [&](const c_vehicle_fire_node* node)
    {
        // Probes in the same order as the insertion, so an empty slot proves that the node isn't
        // in the table. Only addresses are compared.
        for (std::size_t slot = fire_leaving_slot(node, mask);; slot = (slot + 1) & mask)
        {
            if (m_leaving_table[slot] == node)
                return true;
            if (m_leaving_table[slot] == nullptr)
                return false;
        }
    };
    // As each removal did one by one: the order kept, the step's place lowered by the entries
    // taken out before it.
    std::uint32_t kept = 0;
    std::uint32_t step_node = m_step.node;
    for (std::uint32_t i = 0; i < active_nodes.size(); ++i)
    {
        c_vehicle_fire_node* node = active_nodes.at(i);
        if (leaving(node))
        {
            // With the step at place 3 and entries 0 and 2 leaving, the place becomes 1, which is
            // still the same next node.
            step_node -= i < m_step.node ? 1 : 0;
            continue;
        }
        if (kept != i)
            active_nodes.at(kept) = node;
        ++kept;
    }
    m_step.node = step_node;
    while (active_nodes.size() > kept)
        active_nodes.pop_back();
    // Destroys the nodes, now that no entry of the active list points to them.
    m_leaving.clear();
    m_leaving_table.clear();
}

// Wakes a neighbour of a put-out cell so it can spread into the gap again. A cell that still has
// an active node is left alone; otherwise its first node starts a full delay from 0.
void c_vehicle_body_fires::reactivate_first_node(c_vehicle_fire_cell& cell)
{
    if (cell.nodes.empty())
    {
        return;
    }
    for (const auto& node : cell.nodes)
    {
        if (node->active)
        {
            return;
        }
    }
    c_vehicle_fire_node& first = *cell.nodes.at(0);
    first.active = true;
    first.timer = 0;
    active_nodes.push_back(&first);
}

// Put out and settled in one go. Code that puts out many cells can call put_out_cell for each and
// settle once at the end.
void c_vehicle_body_fires::extinguish_cell(c_vehicle_fire_map& map, const vx_vec3i& position)
{
    put_out_cell(map, position);
    settle_active_list();
}

// Acts on the one map given and leaves the settling to the caller. Cells one step away, diagonals
// included, are woken even when there was no cell at the position itself.
void c_vehicle_body_fires::put_out_cell(c_vehicle_fire_map& map, const vx_vec3i& position)
{
    vx_ring_array<c_vehicle_fire_cell*> found;
    fire_query_cells(map, position, 1, found);
    for (c_vehicle_fire_cell* cell : found)
    {
        if (cell->pos == position)
        {
            take_leaving_nodes(*cell);
            map.remove_cell(position);
        }
        else
        {
            reactivate_first_node(*cell);
        }
    }
}

void c_vehicle_body_fires::water_check(const c_vehicle_compartment_set& compartments,
                                       const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea)
{
    // Drops the place of a pass that was under way, so the whole body is checked afresh with the
    // sea and transform given here.
    water_pass.restart();
    vehicle_tick_budget whole(0xFFFFFFFFu);
    (void)water_pass.step(*this, compartments, body_world, sea, whole);
}

void c_vehicle_body_fires::extinguish_around(const vx_vec3i& voxel)
{
    vx_ring_array<c_vehicle_fire_cell*> found;
    auto put_out = [&](c_vehicle_fire_map& map)
    {
        // Asks one step further than it clears: cells up to 8 away on every axis go, and the shell
        // at 9 is woken so it can burn inwards again. An offset of (8, -3, 0) is put out, while
        // (9, 0, 0) is woken.
        fire_query_cells(map, voxel, 9, found);
        for (c_vehicle_fire_cell* cell : found)
        {
            const vx_vec3i d = cell->pos - voxel;
            if (std::abs(d.x) <= 8 && std::abs(d.y) <= 8 && std::abs(d.z) <= 8)
            {
                take_leaving_nodes(*cell);
                map.remove_cell(cell->pos);
            }
            else
            {
                reactivate_first_node(*cell);
            }
        }
    };
    // Only the maps with cells in reach do anything, in the order of the whole list.
    const vx_vec3i reach(9, 9, 9);
    // The list of maps is complete before anything is put out, since removing cells changes the
    // index it comes from.
    std::vector<vehicle_fire_map_count> maps;
    burning_maps_in_box(voxel - reach, voxel + reach, compartment_maps.size(), maps);
    for (const vehicle_fire_map_count& hit : maps)
    {
        put_out(*compartment_maps.at(hit.map));
    }
    // Handled on its own because the index covers the compartment maps and not the outer one.
    put_out(outer_map);
    settle_active_list();
}

// ---- queries ------------------------------------------------------------------------------

bool c_vehicle_body_fires::fire_near(const vx_vec3i& voxel) const
{
    // The box takes in the voxel itself and its direct neighbours, diagonals included. The
    // compartments are asked through the index first; the outer map is only searched when they
    // have nothing.
    std::vector<vehicle_fire_map_count> maps;
    burning_maps_in_box(voxel - vx_vec3i(1, 1, 1), voxel + vx_vec3i(1, 1, 1), compartment_maps.size(), maps);
    if (!maps.empty())
    {
        return true;
    }
    vx_ring_array<c_vehicle_fire_cell*> found;
    fire_query_cells(outer_map, voxel, 1, found);
    return !found.empty();
}

bool c_vehicle_body_fires::burning_at(const vx_vec3i& voxel) const
{
    if (outer_map.find(voxel) != nullptr)
        return true;
    // Asked per contact point: the voxel's own index entry, no list made.
    return m_map_index.any_at(
        voxel, [&](std::uint32_t map)
        { return map < compartment_maps.size() && compartment_maps.at(map)->find(voxel) != nullptr; });
}

// Gives one entry per map with cells in the box, sorted by map index, with the number of those
// cells. `limit` leaves out maps from that index on and is cut to the maps that exist.
void c_vehicle_body_fires::burning_maps_in_box(const vx_vec3i& low, const vx_vec3i& high, std::uint32_t limit,
                                               std::vector<vehicle_fire_map_count>& out) const
{
    out.clear();
    limit = std::min(limit, compartment_maps.size());
    m_map_index.each_in_box(low, high,
                            [&](const vx_vec3i& voxel, std::uint32_t map)
                            {
                                // Only cells the map holds count.
                                if (map < limit && compartment_maps.at(map)->find(voxel) != nullptr)
                                    out.push_back({map, 1});
                            });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.map < b.map; });
    // Folds the sorted hits in place: 1, 3, 3 becomes map 1 with one cell and map 3 with two.
    // `kept` can't overtake i, so no hit is overwritten before it is read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (kept > 0 && out[kept - 1].map == out[i].map)
            ++out[kept - 1].cells;
        else
            out[kept++] = out[i];
    }
    out.resize(kept);
}

bool c_vehicle_body_fires::empty() const
{
    if (outer_map.cell_count() != 0)
        return false;
    return std::none_of(compartment_maps.begin(), compartment_maps.end(),
                        [](const vx_owned_ptr<c_vehicle_fire_map>& map) { return map->cell_count() != 0; });
}

std::int32_t c_vehicle_body_fires::count_cells() const
{
    // Summed in 64 bits and capped, so the signed result can't turn negative.
    std::uint64_t total = outer_map.cell_count();
    for (const auto& map : compartment_maps)
    {
        total += map->cell_count();
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(total, 0x7FFFFFFF));
}

bool c_vehicle_body_fires::cold() const
{
    // Says that a tick would have nothing to do. previous_total has to be 0 as well: after the
    // last cell goes, one more step is needed to send the extinguish request.
    return previous_total == 0 && !m_step.begun && active_nodes.empty() && m_leaving.empty() &&
           burnt_components.empty() && count_cells() == 0;
}

// ---- maps ---------------------------------------------------------------------------------

void c_vehicle_body_fires::extinguish_all()
{
    // Settled first, which also destroys the nodes that had already left their cells.
    settle_active_list();
    // The cells are cleared directly instead of through remove_cell, so the index and the active
    // list have to be emptied as a whole too. previous_total is left alone, so a later step still
    // sees the drop to zero.
    outer_map.cells.clear();
    for (auto& map : compartment_maps)
    {
        map->cells.clear();
    }
    m_map_index.clear();
    active_nodes.destroy();
    m_step.node = 0;
}

// Links each compartment map to the index under its place in the list and adds the cells it
// already holds. Needed whenever maps are added, removed or replaced, because the index knows a
// map only by that number.
void c_vehicle_body_fires::reindex_compartment_maps()
{
    m_map_index.clear();
    vx_ring_array<c_vehicle_fire_cell*> list;
    for (std::uint32_t i = 0; i < compartment_maps.size(); ++i)
    {
        c_vehicle_fire_map& map = *compartment_maps.at(i);
        map.index = &m_map_index;
        map.index_slot = i;
        map.all_cells(list);
        for (const c_vehicle_fire_cell* cell : list)
            m_map_index.add(cell->pos, i);
    }
}

// Takes a map's nodes off the active list, which has to happen before the map is destroyed or the
// list would keep dangling pointers.
void c_vehicle_body_fires::deactivate_map_nodes(const c_vehicle_fire_map& map)
{
    // Nodes of put-out cells have no cell to look at.
    settle_active_list();
    std::uint32_t kept = 0;
    std::uint32_t step_node = 0;
    for (std::uint32_t i = 0; i < active_nodes.size(); ++i)
    {
        c_vehicle_fire_node* node = active_nodes.at(i);
        // Compares the cell's address and not just the position, since the outer map and a
        // compartment can both have a cell at the same voxel.
        if (map.cells.find(node->cell->pos) == node->cell)
        {
            node->active = false;
            continue;
        }
        // The step in progress keeps its place among the nodes kept.
        step_node += i < m_step.node ? 1 : 0;
        active_nodes.at(kept++) = node;
    }
    m_step.node = step_node;
    while (active_nodes.size() > kept)
    {
        active_nodes.pop_back();
    }
}

// A changed count throws away every compartment fire and starts with empty maps; the outer fires
// stay. fit_compartment_maps is the variant that keeps the fires of the maps that remain.
void c_vehicle_body_fires::resize_compartments(std::uint32_t count)
{
    if (count == compartment_maps.size())
    {
        return;
    }
    water_pass.restart();
    for (const auto& map : compartment_maps)
    {
        deactivate_map_nodes(*map);
    }
    compartment_maps.destroy();
    compartment_effects.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        compartment_maps.push_back(vx_make_owned<c_vehicle_fire_map>());
    }
    reindex_compartment_maps();
}

void c_vehicle_body_fires::fit_compartment_maps(std::uint32_t count)
{
    if (count == compartment_maps.size())
    {
        return;
    }
    water_pass.restart();
    // Surplus maps go from the back, so the remaining ones keep their index and their cells.
    while (compartment_maps.size() > count)
    {
        deactivate_map_nodes(*compartment_maps.back());
        compartment_maps.pop_back();
    }
    while (compartment_maps.size() < count)
    {
        compartment_maps.push_back(vx_make_owned<c_vehicle_fire_map>());
    }
    // The flame holders are rebuilt even for maps that stay; those make new effects when they next
    // emit.
    compartment_effects.resize(count);
    reindex_compartment_maps();
}

void c_vehicle_body_fires::read_xml_compartment_maps(vx_archive& archive, vx_xml_node* list,
                                                     std::uint32_t map_cap, vehicle_fire_read_report& report)
{
    // Maps only for the "f" children present, never more than "size" or the cap; a size that is
    // not a whole number up to the list limit is no list at all and reads no map. Extra maps are
    // those present past what is read, never a count the size claims.
    std::uint32_t cap = 0;
    if (const vx_xml_attribute* declared = vx_xml_document::first_attribute(list, "size"))
    {
        const std::string_view text = vx_xml_document::value_of(declared);
        std::uint32_t size = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        // The whole text has to be digits: "12x" stops before the x, and an empty text, a sign or
        // a leading space is an error. The cap then stays 0 and each "f" child is counted as
        // extra.
        if (error != std::errc() || end != text.data() + text.size() || size > fire_map_list_limit)
        {
            report.bad_size = std::string(text.substr(0, 32));
        }
        else
        {
            cap = std::min(size, map_cap);
        }
    }
    // The old maps go in any case, so a list with a bad size leaves the body without compartment
    // maps.
    for (const auto& map : compartment_maps)
    {
        deactivate_map_nodes(*map);
    }
    compartment_maps.destroy();
    for (vx_xml_node* f = vx_xml_document::first_child(list, "f"); f != nullptr;
         f = vx_xml_document::next_sibling(f, "f"))
    {
        if (compartment_maps.size() >= cap)
        {
            ++report.extra_maps;
            continue;
        }
        // The map is added before its content is looked at, so an "f" without an inner element
        // becomes an empty map and the later ones keep their numbers.
        c_vehicle_fire_map& map = *compartment_maps.push_back(vx_make_owned<c_vehicle_fire_map>());
        if (vx_xml_node* inner = vx_xml_document::first_child(f, "f"))
        {
            map.serialise(archive, inner, report);
        }
    }
    compartment_effects.resize(compartment_maps.size());
}

// Writes or reads the outer map and then the compartment maps. Reading also rebuilds what isn't
// stored: the index, the active list and the step's state. `map_cap` limits the XML form; the
// binary form is limited by the list limit and the bytes left.
void c_vehicle_body_fires::serialise(vx_archive& archive, vx_xml_node* body_element, vx_log_output* log,
                                     std::int32_t body_unique_id, std::uint32_t map_cap)
{
    vehicle_fire_read_report report;
    const bool reading = !archive.is_writing();
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        if (!reading && compartment_maps.size() > fire_map_list_limit)
        {
            // The reader would refuse the count: the write fails instead of a save that does not
            // read back.
            if (log != nullptr)
            {
                log->write(("vehicle body " + std::to_string(body_unique_id) + ": " +
                            std::to_string(compartment_maps.size()) + " fire maps, more than " +
                            std::to_string(fire_map_list_limit) + " cannot be written\n")
                               .c_str());
            }
            // Marking the stream is how the failure reaches the caller, as this method returns
            // nothing.
            stream.mark_overrun();
            return;
        }
        outer_map.serialise(archive, nullptr, report);
        std::uint16_t count = static_cast<std::uint16_t>(compartment_maps.size());
        stream.serialise_value(count);
        if (reading)
        {
            // Each map takes at least its count's bytes; a count above the list limit reads none.
            const std::uint32_t room = stream.bytes_left() / binary_map_bytes;
            if (count > fire_map_list_limit)
            {
                // What follows cannot be told apart from the maps: the read ends here.
                report.cut_short += count;
                count = 0;
                stream.mark_overrun();
            }
            else if (count > room)
            {
                // With 10 bytes left there is room for 2 maps at 4 bytes each, so a count of 5
                // reports 3 as cut short and makes only 2.
                report.cut_short += count - room;
                count = static_cast<std::uint16_t>(room);
            }
            // The active list still points into the old maps, so their nodes are taken off it
            // before the maps are destroyed.
            for (const auto& map : compartment_maps)
            {
                deactivate_map_nodes(*map);
            }
            compartment_maps.destroy();
            compartment_effects.resize(count);
            for (std::uint16_t i = 0; i < count; ++i)
            {
                compartment_maps.push_back(vx_make_owned<c_vehicle_fire_map>());
            }
        }
        for (std::uint32_t i = 0; i < count && !archive.overrun(); ++i)
        {
            compartment_maps.at(i)->serialise(archive, nullptr, report);
        }
    }
    else
    {
        vx_xml_document& document = *archive.get_document();
        if (!reading)
        {
            archive.serialise_child(body_element, "outer_compartment_fires",
                                    [&](vx_xml_node* element)
                                    { outer_map.serialise(archive, element, report); });
            vx_xml_node* list = document.append_element(body_element, "compartment_fires");
            // As many maps as the reader takes.
            std::uint32_t size = std::min<std::uint32_t>(compartment_maps.size(), fire_map_list_limit);
            archive.serialise_u32(list, "size", size, 0);
            for (std::uint32_t i = 0; i < size; ++i)
            {
                vx_xml_node* f = document.append_element(list, "f");
                archive.serialise_child(f, "f",
                                        [&](vx_xml_node* element)
                                        { compartment_maps.at(i)->serialise(archive, element, report); });
            }
        }
        else
        {
            if (vx_xml_node* outer = vx_xml_document::first_child(body_element, "outer_compartment_fires"))
            {
                outer_map.serialise(archive, outer, report);
            }
            if (vx_xml_node* list = vx_xml_document::first_child(body_element, "compartment_fires"))
            {
                read_xml_compartment_maps(archive, list, map_cap, report);
            }
        }
    }
    if (!reading)
    {
        return;
    }
    // Follows the reading of all maps, since the index numbers are their final places in the list.
    reindex_compartment_maps();
    m_leaving.clear();
    active_nodes.destroy();
    // A fresh state begins a fresh step.
    m_step = step_state{};
    // The active list isn't saved itself but gathered from the nodes' flags, outer map first, so
    // after a load the nodes can stand in a different order.
    outer_map.collect_active_nodes(active_nodes);
    for (auto& map : compartment_maps)
    {
        map->collect_active_nodes(active_nodes);
    }
    if ((report.total() > 0 || !report.bad_size.empty()) && log != nullptr)
    {
        char line[256];
        std::snprintf(line, sizeof(line),
                      "vehicle body %d: fire state items dropped (%u outside the grid, %u repeated cells, "
                      "%u bad nodes, %u extra maps, %u cut short)",
                      body_unique_id, report.outside_grid, report.repeated_cells, report.bad_nodes,
                      report.extra_maps, report.cut_short);
        std::string text = line;
        if (!report.bad_size.empty())
            text += "; the fire map count \"" + report.bad_size + "\" is not a whole number from 0 to " +
                    std::to_string(fire_map_list_limit) + ", so no compartment map is read";
        text += "\n";
        log->write(text.c_str());
    }
}

// ---- world queries ------------------------------------------------------------------------

bool vehicle_fire_world_to_voxel(const vx_mat4d& body_transform, const vx_vec3& centre_of_mass,
                                 const vx_vec3d& world_point, vx_vec3i& voxel)
{
    // Tested up front because a single NaN or infinity would spread through the transform into
    // every coordinate.
    if (!fire_is_finite(world_point) || !fire_is_finite(body_transform))
    {
        return false;
    }
    const vx_vec3d local =
        vx_mat4d_inverse_transform_point(body_transform, world_point) + vx_vec3d_from_vec3(centre_of_mass);
    const double limit = 511.0;
    // Four voxels make one unit, and adding a half before the floor picks the nearest voxel: 0.6
    // gives floor(2.9) = 2, and -0.3 gives floor(-0.7) = -1.
    const double x = std::floor(local.x * 4.0 + 0.5);
    const double y = std::floor(local.y * 4.0 + 0.5);
    const double z = std::floor(local.z * 4.0 + 0.5);
    // Written as a negated test so that a NaN fails it as well. It has to come before the casts,
    // since converting a double that doesn't fit an int is undefined.
    if (!(std::abs(x) <= limit && std::abs(y) <= limit && std::abs(z) <= limit))
    {
        return false;
    }
    voxel =
        vx_vec3i(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z));
    return true;
}

// Adjusts the caller's values and doesn't set them up: `heat` is only lowered and `near_fire` only
// raised to true. A point that maps to no voxel leaves both as they were.
void vehicle_body_fire_exposure(const c_vehicle_body_fires& fires, std::uint32_t compartment_count,
                                const vx_mat4d& body_transform, const vx_vec3& centre_of_mass,
                                const vx_vec3d& world_point, float& heat, bool& near_fire)
{
    vx_vec3i voxel;
    if (!vehicle_fire_world_to_voxel(body_transform, centre_of_mass, world_point, voxel))
    {
        return;
    }
    // The compartment maps by index, then the outer map; a map without cells within 5 takes
    // nothing off.
    std::vector<vehicle_fire_map_count> maps;
    fires.burning_maps_in_box(voxel - vx_vec3i(10, 10, 10), voxel + vx_vec3i(10, 10, 10), compartment_count,
                              maps);
    if (!maps.empty())
    {
        near_fire = true;
        // The smaller box lies inside the first one, so it is only worth asking when the first
        // found something.
        fires.burning_maps_in_box(voxel - vx_vec3i(5, 5, 5), voxel + vx_vec3i(5, 5, 5), compartment_count,
                                  maps);
        for (const vehicle_fire_map_count& hit : maps)
        {
            heat -= 0.1f * static_cast<float>(hit.cells);
        }
    }
    vx_ring_array<c_vehicle_fire_cell*> found;
    fire_query_cells(fires.outer_map, voxel, 10, found);
    if (!found.empty())
    {
        near_fire = true;
    }
    fire_query_cells(fires.outer_map, voxel, 5, found);
    // A voxel burning both in a compartment and in the outer map counts in each. Three compartment
    // cells and two outer cells within 5 lower the heat by 0.5 in total.
    heat -= 0.1f * static_cast<float>(found.size());
}
