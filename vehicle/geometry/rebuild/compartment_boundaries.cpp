// Boundary collection of c_vehicle_compartment_set: a body's component surfaces, buoy pipes,
// opening rectangles and seals as face pieces, and the seed of the outer walk.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_opening_seal.h"
#include "vehicle/geometry/rebuild/surface_face_entries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

std::int32_t dot(const vx_vec3i& a, const vx_vec3i& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The entry in [first, last] whose direction equals `normal`, or -1.
std::int32_t entry_facing(std::int32_t first, std::int32_t last, const vx_vec3i& normal)
{
    // Both ends are included, and the lowest matching entry wins. The compare is exact on
    // integers, so callers must pass a normal already rounded to whole components.
    for (std::int32_t e = first; e <= last; ++e)
    {
        if (voxel_entry_direction(e) == normal)
        {
            return e;
        }
    }
    return -1;
}

// The cell of a piece's twin: across the side for entries 0..29, the same cell otherwise.
vx_vec3i twin_cell(const vx_vec3i& cell, std::int32_t entry)
{
    return entry < 30 ? cell + voxel_entry_direction(entry) : cell;
}

// Buoy-pipe sides in the order -x, -y, -z, +x, +y, +z.
vx_vec3i pipe_side(std::int32_t bit)
{
    // Bit 4, for instance, gives sign 1 and axis 1, which is +y. Opposite sides are three bits
    // apart.
    const std::int32_t sign = bit < 3 ? -1 : 1;
    const std::int32_t axis = bit % 3;
    return vx_vec3i(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
}

bool is_unit_axis(const vx_vec3i& v)
{
    // On integers a sum of 1 leaves one component at 1 or -1 and the others at 0: (0, -1, 0)
    // passes, while (1, 1, 0) sums to 2 and the zero vector to 0.
    return std::abs(v.x) + std::abs(v.y) + std::abs(v.z) == 1 &&
           (std::abs(v.x) == 1 || std::abs(v.y) == 1 || std::abs(v.z) == 1);
}

vx_vec3i scaled(const vx_vec3i& v, std::int32_t k)
{
    return vx_vec3i(v.x * k, v.y * k, v.z * k);
}

// A rectangle is blocked when an edge end of a piece at one of its cells or the cells in front
// lies strictly inside its box (half-voxel units).
bool rect_blocked(const vehicle_face_piece_map& face_map, const c_vehicle_opening_rect& rect)
{
    const vx_vec3i& o = rect.base;
    // The extents are inclusive and the normal adds one cell, so the box runs from the centre of
    // the base cell to the centre of the far corner's front cell. The rectangle's own rim, half a
    // cell further out, stays outside it. A rectangle one cell wide along side or up gives a flat
    // box, which has no strict inside, so it is never blocked.
    const vx_vec3i far =
        o + scaled(rect.side, rect.side_extent) + scaled(rect.up, rect.up_extent) + rect.normal;
    // The directions may point down an axis, which puts the far corner below the base, so each
    // axis is sorted on its own.
    const vx_vec3i lo(std::min(2 * o.x, 2 * far.x), std::min(2 * o.y, 2 * far.y),
                      std::min(2 * o.z, 2 * far.z));
    const vx_vec3i hi(std::max(2 * o.x, 2 * far.x), std::max(2 * o.y, 2 * far.y),
                      std::max(2 * o.z, 2 * far.z));
    const auto strictly_inside = [&](const vx_vec3i& p)
    { return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z; };
    const voxel_orientation_table& table = voxel_orientation_table_get();
    for (std::int32_t j = 0; j <= rect.side_extent; ++j)
    {
        for (std::int32_t k = 0; k <= rect.up_extent; ++k)
        {
            const vx_vec3i x = o + scaled(rect.side, j) + scaled(rect.up, k);
            // Both sides of the opening plane are searched, since a piece reaching into the box
            // may be stored in either cell.
            for (const vx_vec3i& cell : {x, x + rect.normal})
            {
                const c_vehicle_face_piece_node* node = face_map.find(cell);
                if (node == nullptr)
                {
                    continue;
                }
                // Edge ends are offsets from the cell centre in half voxels, hence the doubled
                // cell.
                const vx_vec3i twice = scaled(cell, 2);
                for (std::int32_t entry = 0; entry < voxel_orientation_entry_count; ++entry)
                {
                    if ((node->present & piece_mask_bit(entry)) == 0)
                    {
                        continue;
                    }
                    for (const voxel_face_edge& edge : table.entries[static_cast<std::size_t>(entry)].edges)
                    {
                        if (strictly_inside(twice + edge.start) || strictly_inside(twice + edge.end))
                        {
                            return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

} // namespace

// Entries 0 to 5 are the full sides of a voxel. A direction that is not one of the six gives -1,
// which callers must test before using it as an entry.
std::int32_t full_side_entry(const vx_vec3i& direction)
{
    return entry_facing(0, 5, direction);
}

// Translates a surface shape and its turned normal into face entries. The return value is the
// number of entries to use, 0 to 2; `second` is written only when it is 2, and with 0 `first` may
// hold -1. An unlisted shape gives 0, so such a surface adds no boundary.
std::int32_t surface_face_entries(const vx_mat3i& orientation, std::int32_t shape, const vx_vec3i& normal,
                                  std::int32_t& first, std::int32_t& second)
{
    switch (shape)
    {
    case 1:
    case 4:
    case 5:
        first = full_side_entry(normal);
        return first >= 0 ? 1 : 0;
    case 2:
    {
        const std::int32_t c = full_side_entry(normal);
        if (c < 0)
        {
            return 0;
        }
        // Shape 2 covers half a side, stored as two neighbouring quarters of side c. The quarters
        // are numbered 6 + c, 12 + c, 18 + c and 24 + c round the side, and the surface's turn
        // against the side's own z axis picks the pair. With c = 3, along = 1 gives 9 and 15, and
        // along = -1 gives 21 and 27.
        const vx_vec3i z = voxel_orientation_entry_matrix(c).column(2);
        const std::int32_t along = dot(orientation.column(2), z);
        if (along == 1)
        {
            first = 6 + c;
            second = 12 + c;
        }
        else if (along == -1)
        {
            first = 18 + c;
            second = 24 + c;
        }
        else if (-dot(orientation.column(0), z) == 1)
        {
            first = 12 + c;
            second = 18 + c;
        }
        else
        {
            first = 24 + c;
            second = 6 + c;
        }
        return 2;
    }
    case 6:
        first = entry_facing(30, 41, normal);
        return first >= 0 ? 1 : 0;
    case 7:
        first = entry_facing(42, 49, normal);
        return first >= 0 ? 1 : 0;
    case 8:
        first = entry_facing(50, 57, normal);
        return first >= 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Turns one definition surface into the body's grid and stores it as a piece plus its twin, so the
// same face can be met from either side. A surface with no matching entry adds nothing.
void c_vehicle_compartment_set::add_surface(const c_scene_vehicle_component_base& component,
                                            const c_definition_surface& surface)
{
    const vx_mat3i& turn = component.orientation;
    const vx_mat3i orientation = turn * surface.matrix;
    const vx_vec3 local = surface.unit_normal();
    float v[3] = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 3; ++row)
    {
        v[row] = static_cast<float>(turn.at(row, 0)) * local.x +
                 static_cast<float>(turn.at(row, 1)) * local.y +
                 static_cast<float>(turn.at(row, 2)) * local.z;
    }
    // Scales a slanted unit normal so that its first fractional component becomes 1 or -1. About
    // (0.408, 0.408, 0.816) becomes (1, 1, 2), where rounding alone would give (0, 0, 1). Axis
    // normals hold just 0 and 1 in size and pass unchanged. The magnitude is copied before the
    // array is overwritten, and the break keeps the scaling to a single pass.
    for (const float part : v)
    {
        const float magnitude = std::fabs(part);
        if (magnitude > 0.0f && magnitude < 1.0f)
        {
            for (float& w : v)
            {
                w /= magnitude;
            }
            break;
        }
    }
    // Adding a half before the floor rounds to the nearest integer for negative parts too: -1.0
    // becomes -0.5, then -1. This removes float error ahead of the exact direction compare.
    const vx_vec3i normal(static_cast<std::int32_t>(std::floor(v[0] + 0.5f)),
                          static_cast<std::int32_t>(std::floor(v[1] + 0.5f)),
                          static_cast<std::int32_t>(std::floor(v[2] + 0.5f)));
    const vx_vec3i cell = component.voxel_position + turn * surface.position;
    std::int32_t entries[2] = {-1, -1};
    const std::int32_t count =
        surface_face_entries(orientation, surface.shape, normal, entries[0], entries[1]);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t e = entries[i];
        add_face_piece(cell, e, false, nullptr);
        add_face_piece(twin_cell(cell, e), voxel_entry_opposite(e), false, nullptr);
    }
}

namespace
{

// The voxel's buoy pipes, turned with its component, join the pipe bits of its cell.
void add_pipe_bits(c_vehicle_compartment_set& set, const c_scene_vehicle_component_base& component,
                   const c_definition_voxel& voxel)
{
    const vx_vec3i cell = component.voxel_position + component.orientation * voxel.position;
    if (!set.pipe_map.in_range(cell))
    {
        return;
    }
    // Several voxels can share a cell, so an existing entry is extended and a new one starts with
    // no bits.
    std::int32_t* bits = set.pipe_map.find(cell);
    if (bits == nullptr)
    {
        bits = set.pipe_map.insert(vx_make_owned<std::int32_t>(0), cell)->get();
    }
    for (std::int32_t d = 0; d < 6; ++d)
    {
        if ((voxel.buoy_pipes & (1u << d)) == 0)
        {
            continue;
        }
        // The side is turned as a vector and then looked up again as a bit. Under a quarter turn
        // that takes +x to +y, bit 3 becomes bit 4.
        const vx_vec3i turned = component.orientation * pipe_side(d);
        for (std::int32_t d2 = 0; d2 < 6; ++d2)
        {
            if (pipe_side(d2) == turned)
            {
                *bits |= 1 << d2;
            }
        }
    }
}

// A component's surfaces and buoy pipes (a microprocessor's own, else its definition's); its
// voxels are counted.
void add_component_boundaries(c_vehicle_compartment_set& set, const c_scene_vehicle_component_base& component,
                              std::uint64_t& voxel_count)
{
    const vx_ring_array<vx_owned_ptr<c_definition_surface>>* surfaces = nullptr;
    const vx_ring_array<c_definition_voxel>* voxels = nullptr;
    // The cast is needed because the component is const here while as_microprocessor is called on
    // a non-const object.
    auto* chip = const_cast<c_scene_vehicle_component_base&>(component).as_microprocessor();
    if (chip != nullptr)
    {
        surfaces = &chip->get_buoyancy_surfaces();
        voxels = &chip->get_voxels();
    }
    else if (component.definition != nullptr)
    {
        surfaces = &component.definition->buoyancy_surfaces;
        voxels = &component.definition->voxels;
    }
    else
    {
        return;
    }
    for (const vx_owned_ptr<c_definition_surface>& surface : *surfaces)
    {
        set.add_surface(component, *surface);
    }
    for (const c_definition_voxel& voxel : *voxels)
    {
        // Counted for voxels without pipes as well, since the total sets the reference area.
        ++voxel_count;
        if ((voxel.buoy_pipes & 0x3Fu) != 0)
        {
            add_pipe_bits(set, component, voxel);
        }
    }
}

// An opening rectangle's faces, both ways, unless it is empty, blocked or not axis-aligned. Its
// last build's mesh rows and opening are dropped either way.
void add_opening_rect(c_vehicle_compartment_set& set, c_vehicle_opening_rect& rect)
{
    rect.mesh_rows.delete_all();
    // The last build's opening is gone: no pointer into it survives.
    rect.group = nullptr;
    // Extents count from zero and include the last cell: 0 is one cell, and extents of 2 and 1
    // make 3 x 2 = 6 cells, so 12 pieces with the twins.
    if (rect.side_extent < 0 || rect.up_extent < 0)
    {
        return;
    }
    // Reads the pieces collected so far, so the component surfaces must already be in the face
    // map.
    if (rect.check_blocking && rect_blocked(set.face_map, rect))
    {
        return;
    }
    const std::int32_t e = full_side_entry(rect.normal);
    if (!is_unit_axis(rect.normal) || e < 0)
    {
        return;
    }
    for (std::int32_t j = 0; j <= rect.side_extent; ++j)
    {
        for (std::int32_t k = 0; k <= rect.up_extent; ++k)
        {
            const vx_vec3i x = rect.base + scaled(rect.side, j) + scaled(rect.up, k);
            set.add_face_piece(x, e, true, &rect);
            set.add_face_piece(x + rect.normal, voxel_entry_opposite(e), true, &rect);
        }
    }
}

// A seal is closed when every cell of the panel holds the full side of its normal.
void test_seal(const c_vehicle_compartment_set& set, c_vehicle_opening_seal& seal)
{
    // A panel with no cells has nothing left to close and counts as sealed.
    if (seal.side_extent < 0)
    {
        seal.sealed = true;
        return;
    }
    // A zero mask starts the test as open, so neither loop runs and the seal is not marked.
    const std::uint64_t bit = piece_mask_bit(full_side_entry(seal.normal));
    bool closed = bit != 0;
    for (std::int32_t j = 0; closed && j <= seal.side_extent; ++j)
    {
        for (std::int32_t k = 0; closed && k <= seal.up_extent; ++k)
        {
            const c_vehicle_face_piece_node* node =
                set.face_map.find(seal.min_cell + scaled(seal.side, j) + scaled(seal.up, k));
            closed = node != nullptr && (node->present & bit) != 0;
        }
    }
    if (closed)
    {
        seal.sealed = true;
    }
}

// A full side beside a diagonal edge gives way to its quarters.
void reconcile_diagonal_edges(c_vehicle_compartment_set& set)
{
    for (const vehicle_diagonal_edge& diagonal : set.diagonal_edges)
    {
        for (const voxel_face_edge_link& link : diagonal.edge->links)
        {
            // Only links to quarter entries matter here; full sides (0 to 5) and the pieces inside
            // a cell (30 and up) are left alone.
            if (link.entry < 6 || link.entry > 29)
            {
                continue;
            }
            if (c_vehicle_face_piece_node* node = set.face_map.find(diagonal.cell + link.offset))
            {
                node->normalise(link.entry);
            }
        }
    }
    set.diagonal_edges.destroy();
}

// The outer walk starts on the lowest downward piece of the first downward piece's column.
void seed_outer_walk(c_vehicle_compartment_set& set)
{
    if (!set.has_first_down)
    {
        return;
    }
    // The first downward piece collected may be the underside of a deck above a room. Scanning its
    // column from the bottom up finds the piece met first from below the body, so the walk begins
    // on the outside.
    for (std::int32_t z = set.bounds_min.z; z <= set.bounds_max.z; ++z)
    {
        const vx_vec3i cell(set.first_down_cell.x, set.first_down_cell.y, z);
        c_vehicle_face_piece_node* node = set.face_map.find(cell);
        if (node == nullptr)
        {
            continue;
        }
        for (std::int32_t k = 0; k < voxel_orientation_entry_count; ++k)
        {
            if ((node->present & piece_mask_bit(k)) != 0 && piece_entry_is_downward(k))
            {
                // The seed is marked as claimed along with its loop, so that the walk treats it as
                // already taken when it comes back to it. One seed is enough, hence the return.
                c_vehicle_compartment_set::start_loop(set.loops, cell, k);
                node->claimed |= piece_mask_bit(k);
                set.claim_outer_face(cell, k);
                return;
            }
        }
    }
}

} // namespace

// Gathers the boundaries in a fixed order: component surfaces, then opening rectangles, which may
// be blocked by those surfaces, then seals, diagonal edges and the outer seed. Null entries in the
// lists are skipped.
void c_vehicle_compartment_set::collect_boundaries(
    const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>>& components,
    const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& opening_rects,
    const vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>>& seals)
{
    reset();

    // Component surfaces and buoy pipes.
    std::uint64_t voxel_count = 0;
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& owned : components)
    {
        const c_scene_vehicle_component_base* component = owned.get();
        // A component without a valid orientation adds neither surfaces nor pipes, and its voxels
        // are left out of the count.
        if (component != nullptr && component->has_valid_orientation())
        {
            add_component_boundaries(*this, *component, voxel_count);
        }
    }

    // 0.9 x 6 x (cube root of m x 0.25)^2.
    const double m = voxel_count >= 3 ? static_cast<double>(voxel_count - 2) : 1.0;
    // With 1,002 voxels m is 1,000, the side 10 x 0.25 = 2.5 and the area 0.9 x 6 x 6.25 = 33.75.
    // Fewer than three voxels use m = 1, which keeps the area at 0.3375 and the unsigned
    // subtraction from wrapping.
    const float side = static_cast<float>(std::cbrt(m)) * 0.25f;
    reference_area = 0.9f * 6.0f * side * side;

    for (const vx_owned_ptr<c_vehicle_opening_rect>& owned : opening_rects)
    {
        if (c_vehicle_opening_rect* rect = owned.get())
        {
            add_opening_rect(*this, *rect);
        }
    }
    for (const vx_owned_ptr<c_vehicle_opening_seal>& owned : seals)
    {
        if (c_vehicle_opening_seal* seal = owned.get())
        {
            test_seal(*this, *seal);
        }
    }
    // Must follow the seal test, which looks for full-side bits that this step can replace by
    // quarters, and must precede the seed, which has to start on a piece that is still present.
    reconcile_diagonal_edges(*this);
    seed_outer_walk(*this);
}
