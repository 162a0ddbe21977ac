// The compartment rebuild of c_vehicle_compartment_set: outer walk, interior scan, compartment
// walks from the seeds, water and reactor assignment and the solid fill.

#include "definitions/c_component_definition.h"
#include "engine/core/rate_limited_log.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_opening_seal.h"
#include "vehicle/geometry/hull_sample_keys.h"
#include "vehicle/geometry/rebuild/surface_face_entries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Entries whose area in a surface sample tells the interior scan where air starts and ends.
constexpr std::int32_t up_sides[] = {4, 10, 16, 22, 28};
constexpr std::int32_t down_sides[] = {5, 11, 17, 23, 29};
constexpr std::int32_t down_cuts[] = {30, 34, 35, 38, 42, 43, 48, 49, 52, 53, 54, 55};
constexpr std::int32_t up_cuts[] = {32, 36, 40, 41, 44, 45, 46, 47, 50, 51, 56, 57};

template <std::size_t N>
constexpr std::uint64_t entries_mask(const std::int32_t (&entries)[N])
{
    std::uint64_t m = 0;
    for (const std::int32_t e : entries)
    {
        m |= piece_mask_bit(e);
    }
    return m;
}

constexpr std::uint64_t up_side_mask = entries_mask(up_sides);
constexpr std::uint64_t down_side_mask = entries_mask(down_sides);
constexpr std::uint64_t down_cut_mask = entries_mask(down_cuts);
constexpr std::uint64_t up_cut_mask = entries_mask(up_cuts);

// The entries of a surface leaf with an area.
std::uint64_t area_mask(const hull_surface_node& leaf)
{
    std::uint64_t m = 0;
    for (std::int32_t e = 0; e < voxel_orientation_entry_count; ++e)
    {
        m |= leaf.area[static_cast<std::size_t>(e)] > 0.0f ? piece_mask_bit(e) : 0;
    }
    return m;
}

// The entries whose claim gives a leaf an area.
std::uint64_t entries_with_area()
{
    static const std::uint64_t mask = []
    {
        std::uint64_t m = 0;
        for (std::int32_t e = 0; e < voxel_orientation_entry_count; ++e)
        {
            m |= voxel_entry_area(e) > 0.0f ? piece_mask_bit(e) : 0;
        }
        return m;
    }();
    return mask;
}

// Leaves of the surface sample tree with their cells (leaves are cells of edge 1) and the
// entries they hold with an area.
template <typename Leaf>
void collect_leaves(const hull_surface_node& node, const vx_vec3i& corner, std::uint32_t edge,
                    std::vector<Leaf>& out)
{
    if (edge <= 1)
    {
        out.push_back({corner, area_mask(node)});
        return;
    }
    const auto h = static_cast<std::int32_t>(edge / 2);
    for (int k = 0; k < 8; ++k)
    {
        if (!node.child[k])
        {
            continue;
        }
        const vx_vec3i child((k & 4) ? corner.x + h : corner.x, (k & 2) ? corner.y + h : corner.y,
                             (k & 1) ? corner.z + h : corner.z);
        collect_leaves(*node.child[k], child, edge / 2, out);
    }
}

// The body's up axis of a component, turned by its mirror in y.
vx_vec3i component_up(const c_scene_vehicle_component_base& component)
{
    vx_vec3i d = component.orientation.column(1);
    if (component.definition != nullptr && (component.definition->mirror_flags & 2u) != 0)
    {
        d = vx_vec3i(-d.x, -d.y, -d.z);
    }
    return d;
}

std::uint64_t now_ns()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::string body_text(const vehicle_surface_walk_context& context)
{
    return "vehicle " + std::to_string(context.vehicle_id) + " body " + std::to_string(context.body_id);
}

bool water_type_seeds(std::int32_t type)
{
    return type == 0 || type == 1 || type == 7;
}

bool water_type_samples(std::int32_t type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 7:
    case 9:
    case 12:
    case 15:
    case 19:
    case 23:
    case 26:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace
{

// Entry directions, looked up once.
const std::array<vx_vec3i, 6>& side_directions()
{
    static const std::array<vx_vec3i, 6> directions = []
    {
        std::array<vx_vec3i, 6> d;
        for (std::int32_t j = 0; j < 6; ++j)
        {
            d[static_cast<std::size_t>(j)] = voxel_entry_direction(j);
        }
        return d;
    }();
    return directions;
}

// Pieces come in twin pairs: a piece facing a cell has its twin in that cell, so a cell without
// a node of its own faces no piece. Cells at the map's edge, whose twins may have been dropped,
// are looked at in full.
bool has_twin_or_edge(const c_vehicle_compartment_set& set, const vx_vec3i& cell)
{
    constexpr std::int32_t edge = vehicle_face_piece_map::half_extent - 1;
    const bool at_edge = cell.x <= -edge || cell.y <= -edge || cell.z <= -edge || cell.x >= edge - 1 ||
                         cell.y >= edge - 1 || cell.z >= edge - 1;
    return at_edge || set.face_map.find(cell) != nullptr;
}

struct column_leaf
{
    vx_vec3i cell;
    // The entries of the surface sample with an area.
    std::uint64_t mask = 0;
};

// One column of the interior scan; `leaf_at(z)` gives the entries with an area of the column's
// surface sample at z (0 without one).
// False when the cell cap was reached.
template <typename LeafAt>
bool scan_column(c_vehicle_compartment_set& set, const vehicle_voxel_occupied& voxel_map,
                 vx_ring_array<compartment_seed>& seeds, std::int32_t x, std::int32_t y, LeafAt&& leaf_at)
{
    bool inside = false;
    std::uint64_t below = leaf_at(set.bounds_min.z - 3);
    std::uint64_t here = leaf_at(set.bounds_min.z - 2);
    for (std::int32_t z = set.bounds_min.z - 2; z <= set.bounds_max.z + 1; ++z)
    {
        const vx_vec3i cell(x, y, z);
        const std::uint64_t above = leaf_at(z + 1);
        const bool up_below = (below & up_side_mask) != 0;
        const bool down_slope = (here & down_cut_mask) != 0;
        const bool up_slope = (here & up_cut_mask) != 0;
        const bool down_above = (above & down_side_mask) != 0;
        if (up_below)
        {
            inside = false;
        }
        else if (inside && !down_slope && !up_slope && !down_above && has_twin_or_edge(set, cell) &&
                 !voxel_map(cell))
        {
            for (std::int32_t j = 0; j < 6; ++j)
            {
                const vx_vec3i wall = cell - side_directions()[static_cast<std::size_t>(j)];
                const c_vehicle_face_piece_node* node = set.face_map.find(wall);
                if (node != nullptr && (node->present & piece_mask_bit(j)) != 0)
                {
                    seeds.push_back({j, wall, cell});
                }
            }
        }
        const bool lower_on = (down_slope || inside) && !up_slope;
        const float weight = (inside ? 0.5f : 0.0f) + (lower_on ? 0.5f : 0.0f);
        inside = down_above || lower_on;
        if (weight > 0.0f)
        {
            if (set.interior_cells >= set.interior_cell_cap)
            {
                return false;
            }
            ++set.interior_cells;
            set.add_interior_sample(cell, weight);
            if (set.voxel_compartment_map.in_range(cell) && set.voxel_compartment_map.find(cell) == nullptr)
            {
                set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(-1), cell);
            }
        }
        below = here;
        here = above;
    }
    return true;
}

} // namespace

namespace
{

// Interior samples: hull_sample_key, then one bit for a whole cell.
constexpr std::int32_t sample_levels = hull_sample_levels;

// The volume tree's nodes in the sample cache's walk order, made from the sorted samples with the
// sums the tree's finalise makes (children in index order), without a node record per cell.
class flat_volume_builder
{
public:
    struct node_sums
    {
        vx_vec3d min;
        vx_vec3d max;
        vx_vec3d centre;
        float weight = 0.0f;
        float extent = 0.0f;
    };

    flat_volume_builder(const std::vector<std::uint32_t>& samples, std::vector<hull_flat_volume_node>& out)
        : m_samples(samples), m_out(out)
    {
    }

    // The node over samples [lo, hi) whose children split on key bit group `level` (the root's
    // is sample_levels - 1; -1 is a leaf, one sample). Appends the node and its subtree unless
    // the cache would leave them out.
    node_sums build(std::size_t lo, std::size_t hi, std::int32_t level)
    {
        node_sums node;
        const auto index = static_cast<std::uint32_t>(m_out.size());
        if (level < 0)
        {
            const std::uint32_t sample = m_samples[lo];
            hull_volume_leaf_geometry(hull_sample_cell(sample >> 1), node.min, node.max, node.centre,
                                      node.extent);
            node.weight = ((sample & 1u) != 0 ? 1.0f : 0.5f) * 0.015625f;
        }
        else
        {
            m_out.emplace_back();
            hull_volume_sum sum;
            const auto shift = static_cast<std::uint32_t>(3 * level + 1);
            for (std::size_t i = lo; i < hi;)
            {
                const std::uint32_t child = (m_samples[i] >> shift) & 7u;
                std::size_t end = i;
                while (end < hi && ((m_samples[end] >> shift) & 7u) == child)
                {
                    ++end;
                }
                const node_sums c = build(i, end, level - 1);
                sum.add(c.min, c.max, c.centre, c.weight);
                i = end;
            }
            sum.finish(node.weight, node.min, node.max, node.centre, node.extent);
        }
        if (!(node.extent > 0.0f) || !(node.weight > 0.0f))
        {
            m_out.resize(index);
            return node;
        }
        if (level < 0)
        {
            m_out.emplace_back();
        }
        hull_flat_volume_node& flat = m_out[index];
        flat.centre = node.centre;
        flat.extent = node.extent;
        flat.weight = node.weight;
        flat.end = static_cast<std::uint32_t>(m_out.size());
        return node;
    }

private:
    const std::vector<std::uint32_t>& m_samples;
    std::vector<hull_flat_volume_node>& m_out;
};

} // namespace

void c_vehicle_compartment_set::add_interior_sample(const vx_vec3i& cell, float weight)
{
    if (keep_sample_trees)
    {
        volume_tree.insert(cell, weight * 0.015625f);
        return;
    }
    // The tree stores no cell outside its cube.
    if (hull_sample_cell_inside(cell))
    {
        interior_samples.push_back(hull_sample_key(cell) << 1 | (weight > 0.75f ? 1u : 0u));
    }
}

void c_vehicle_compartment_set::finish_interior_samples()
{
    if (keep_sample_trees)
    {
        volume_tree.finalise();
        return;
    }
    // Each cell is scanned once, so the keys are unique.
    std::sort(interior_samples.begin(), interior_samples.end());
    flat_volume.clear();
    hull_volume_node& root = volume_tree.root();
    root.count = static_cast<std::uint32_t>(interior_samples.size());
    if (interior_samples.empty())
    {
        hull_volume_sum().finish(root.weight, root.min, root.max, root.centre, root.extent);
    }
    else
    {
        // The nodes of a level are the distinct key prefixes of the level: reserved exactly, so
        // the array is never grown or copied.
        std::size_t nodes = interior_samples.size();
        for (std::int32_t level = 0; level < sample_levels; ++level)
        {
            const auto shift = static_cast<std::uint32_t>(3 * level + 4);
            std::size_t distinct = 0;
            for (std::size_t i = 0; i < interior_samples.size(); ++i)
            {
                distinct +=
                    i == 0 || (interior_samples[i] >> shift) != (interior_samples[i - 1] >> shift) ? 1 : 0;
            }
            nodes += distinct;
        }
        flat_volume.reserve(nodes);
        flat_volume_builder builder(interior_samples, flat_volume);
        const flat_volume_builder::node_sums sums =
            builder.build(0, interior_samples.size(), sample_levels - 1);
        root.weight = sums.weight;
        root.min = sums.min;
        root.max = sums.max;
        root.centre = sums.centre;
        root.extent = sums.extent;
    }
    interior_samples = {};
}

namespace
{

// The surface tree's nodes in the sample cache's walk order (faces of a node before those of its
// children), made from the outer cells sorted by key with the sums the tree's finalise makes.
class flat_surface_builder
{
public:
    flat_surface_builder(const std::vector<c_vehicle_compartment_set::outer_cell>& cells,
                         std::vector<hull_flat_surface_node>& nodes, std::vector<hull_flat_face>& faces)
        : m_cells(cells), m_nodes(nodes), m_faces(faces)
    {
    }

    // The node over cells [lo, hi) whose children split on key bit group `level` (-1: a leaf,
    // one cell) into `node`; appends it and its subtree unless the cache would leave them out.
    void build(std::size_t lo, std::size_t hi, std::int32_t level, hull_surface_node& node)
    {
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        const auto faces_start = static_cast<std::uint32_t>(m_faces.size());
        if (level < 0)
        {
            const vx_vec3i cell = hull_sample_cell(m_cells[lo].key);
            for (std::int32_t e = 0; e < voxel_orientation_entry_count; ++e)
            {
                if ((m_cells[lo].mask & piece_mask_bit(e)) != 0)
                {
                    hull_surface_leaf_set(node, cell, e);
                }
            }
            hull_volume_leaf_geometry(cell, node.min, node.max, node.centre, node.extent);
            m_nodes.emplace_back();
        }
        else
        {
            m_nodes.emplace_back();
            node.begin_sums();
            bool any_child = false;
            const auto shift = static_cast<std::uint32_t>(3 * level);
            for (std::size_t i = lo; i < hi;)
            {
                const std::uint32_t child = (m_cells[i].key >> shift) & 7u;
                std::size_t end = i;
                while (end < hi && ((m_cells[end].key >> shift) & 7u) == child)
                {
                    ++end;
                }
                hull_surface_node sums;
                build(i, end, level - 1, sums);
                node.add_child_sums(sums);
                any_child = true;
                i = end;
            }
            node.end_sums(any_child);
        }
        if (!(node.extent > 0.0f))
        {
            m_nodes.resize(index);
            m_faces.resize(faces_start);
            return;
        }
        // The node's faces, then moved in front of its children's.
        const auto children_end = static_cast<std::uint32_t>(m_faces.size());
        for (std::size_t j = 0; j < node.area.size(); ++j)
        {
            if (node.area[j] > hull_sample_cache::face_area_floor)
            {
                m_faces.push_back({node.centroid[j], node.area[j], static_cast<std::int32_t>(j)});
            }
        }
        const auto own = static_cast<std::uint32_t>(m_faces.size()) - children_end;
        if (own > 0 && children_end > faces_start)
        {
            std::rotate(m_faces.begin() + faces_start, m_faces.begin() + children_end, m_faces.end());
            for (std::size_t i = index + 1; i < m_nodes.size(); ++i)
            {
                m_nodes[i].first_face += own;
            }
        }
        hull_flat_surface_node& flat = m_nodes[index];
        flat.centre = node.centre;
        flat.extent = node.extent;
        flat.end = static_cast<std::uint32_t>(m_nodes.size());
        flat.first_face = faces_start;
        flat.face_count = own;
    }

private:
    const std::vector<c_vehicle_compartment_set::outer_cell>& m_cells;
    std::vector<hull_flat_surface_node>& m_nodes;
    std::vector<hull_flat_face>& m_faces;
};

} // namespace

void c_vehicle_compartment_set::finish_outer_samples()
{
    if (keep_sample_trees)
    {
        surface_tree.finalise();
        return;
    }
    std::sort(outer_claims.begin(), outer_claims.end());
    outer_cells.clear();
    for (const std::uint64_t claim : outer_claims)
    {
        const auto key = static_cast<std::uint32_t>(claim >> 6);
        if (outer_cells.empty() || outer_cells.back().key != key)
        {
            outer_cells.push_back({key, 0});
        }
        const auto entry = static_cast<std::int32_t>(claim & 63u);
        outer_cells.back().mask |= entry < voxel_orientation_entry_count ? piece_mask_bit(entry) : 0;
    }
    hull_surface_node& root = surface_tree.root();
    root.count = static_cast<std::uint32_t>(outer_claims.size());
    outer_claims = {};
    flat_surface.clear();
    flat_faces.clear();
    hull_surface_node sums;
    if (outer_cells.empty())
    {
        sums.begin_sums();
        sums.end_sums(false);
    }
    else
    {
        flat_surface_builder builder(outer_cells, flat_surface, flat_faces);
        builder.build(0, outer_cells.size(), hull_sample_levels - 1, sums);
        flat_surface.shrink_to_fit();
        flat_faces.shrink_to_fit();
    }
    root.min = sums.min;
    root.max = sums.max;
    root.centre = sums.centre;
    root.extent = sums.extent;
    root.area = sums.area;
    root.centroid = sums.centroid;
}

void c_vehicle_compartment_set::settle_sample_trees()
{
    if (keep_sample_trees)
    {
        return;
    }
    sample_cache.adopt(std::move(flat_volume), std::move(flat_surface), std::move(flat_faces));
    flat_volume = {};
    flat_surface = {};
    flat_faces = {};
    outer_cells = {};
    surface_tree.clear();
    volume_tree.clear();
    sample_cache.mark_current(volume_tree, surface_tree);
}

namespace
{

// The surface samples by column (x, then y) and height: from the kept tree's leaves, or from the
// outer walk's cells.
std::vector<column_leaf> column_leaves(const c_vehicle_compartment_set& set)
{
    std::vector<column_leaf> leaves;
    if (set.keep_sample_trees)
    {
        collect_leaves(set.surface_tree.root(), set.surface_tree.root_corner(), set.surface_tree.edge(),
                       leaves);
    }
    else
    {
        leaves.reserve(set.outer_cells.size());
        for (const c_vehicle_compartment_set::outer_cell& c : set.outer_cells)
        {
            leaves.push_back({hull_sample_cell(c.key), c.mask & entries_with_area()});
        }
    }
    std::sort(leaves.begin(), leaves.end(),
              [](const column_leaf& a, const column_leaf& b)
              { return std::tie(a.cell.x, a.cell.y, a.cell.z) < std::tie(b.cell.x, b.cell.y, b.cell.z); });
    return leaves;
}

} // namespace

bool c_vehicle_compartment_set::scan_hull_interior(const vehicle_voxel_occupied& voxel_map,
                                                   vx_ring_array<compartment_seed>& seeds)
{
    interior_cells = 0;
    scanned_columns = 0;
    // Each column reads its own list in order.
    std::vector<column_leaf> leaves = column_leaves(*this);
    outer_cells = {};
    bool whole = true;
    for (std::size_t i = 0; whole && i < leaves.size();)
    {
        std::size_t end = i;
        while (end < leaves.size() && leaves[end].cell.x == leaves[i].cell.x &&
               leaves[end].cell.y == leaves[i].cell.y)
        {
            ++end;
        }
        const std::int32_t x = leaves[i].cell.x;
        const std::int32_t y = leaves[i].cell.y;
        if (x >= bounds_min.x && x <= bounds_max.x && y >= bounds_min.y && y <= bounds_max.y)
        {
            ++scanned_columns;
            std::size_t at = i;
            const auto leaf_at = [&](std::int32_t z) -> std::uint64_t
            {
                // Heights are asked for in rising order.
                while (at < end && leaves[at].cell.z < z)
                {
                    ++at;
                }
                return at < end && leaves[at].cell.z == z ? leaves[at].mask : 0;
            };
            whole = scan_column(*this, voxel_map, seeds, x, y, leaf_at);
        }
        i = end;
    }
    finish_interior_samples();
    return whole;
}

bool c_vehicle_compartment_set::scan_hull_interior_full_box(const vehicle_voxel_occupied& voxel_map,
                                                            vx_ring_array<compartment_seed>& seeds)
{
    interior_cells = 0;
    scanned_columns = 0;
    const std::vector<column_leaf> leaves = column_leaves(*this);
    outer_cells = {};
    bool whole = true;
    for (std::int32_t x = bounds_min.x; whole && x <= bounds_max.x; ++x)
    {
        for (std::int32_t y = bounds_min.y; whole && y <= bounds_max.y; ++y)
        {
            ++scanned_columns;
            whole = scan_column(*this, voxel_map, seeds, x, y,
                                [&](std::int32_t z) -> std::uint64_t
                                {
                                    const column_leaf key{vx_vec3i(x, y, z), 0};
                                    const auto found =
                                        std::lower_bound(leaves.begin(), leaves.end(), key,
                                                         [](const column_leaf& a, const column_leaf& b) {
                                                             return std::tie(a.cell.x, a.cell.y, a.cell.z) <
                                                                    std::tie(b.cell.x, b.cell.y, b.cell.z);
                                                         });
                                    return found != leaves.end() && found->cell == key.cell ? found->mask : 0;
                                });
        }
    }
    finish_interior_samples();
    return whole;
}

namespace
{

// A hull too large for the interior scan keeps no interior: no cells, samples or contacts.
void drop_interior(c_vehicle_compartment_set& set)
{
    set.voxel_compartment_map.clear();
    set.volume_tree.clear();
    set.volume_tree.root().weight = 0.0f;
    set.volume_tree.root().count = 0;
    set.flat_volume = {};
    set.contacts.destroy();
}

// Water parts of the seeding types start a compartment above them, after the scan's seeds.
void add_water_seeds(const vx_ring_array<c_scene_vehicle_component_dynamic_base*>& dynamic_components,
                     vx_ring_array<compartment_seed>& seeds)
{
    for (const c_scene_vehicle_component_dynamic_base* dynamic : dynamic_components)
    {
        auto* component = const_cast<c_scene_vehicle_component_dynamic_base*>(dynamic);
        if (component == nullptr || component->as_water() == nullptr || component->definition == nullptr ||
            component->definition->buoyancy_surfaces.empty() ||
            !water_type_seeds(component->definition->water_component_type) ||
            !component->has_valid_orientation())
        {
            continue;
        }
        const vx_vec3i d = component_up(*component);
        const std::int32_t entry = full_side_entry(d);
        if (entry >= 0)
        {
            seeds.push_back({entry, component->voxel_position, component->voxel_position + d});
        }
    }
}

// Each seed on an unclaimed present piece whose air cell is free starts a compartment and walks it.
void walk_from_seeds(c_vehicle_compartment_set& set, const vx_ring_array<compartment_seed>& seeds,
                     vehicle_surface_walk_context& walk_context)
{
    // One list for every walk: an emptied list keeps its storage for the next.
    vehicle_surface_loop_list walk(set.indexed_walks);
    for (const compartment_seed& seed : seeds)
    {
        if (walk_context.timed_out)
        {
            return;
        }
        c_vehicle_face_piece_node* node = set.face_map.find(seed.wall_cell);
        const std::uint64_t bit = piece_mask_bit(seed.entry);
        if (node == nullptr || (node->present & bit) == 0 || (node->claimed & bit) != 0)
        {
            continue;
        }
        // A room the index map cannot hold would be a compartment nothing can find.
        if (!set.voxel_compartment_map.in_range(seed.air_cell))
        {
            continue;
        }
        const auto index = static_cast<std::int32_t>(set.compartments.size());
        if (std::int32_t* stored = set.voxel_compartment_map.find(seed.air_cell))
        {
            if (*stored != -1)
            {
                continue;
            }
            *stored = index;
        }
        else
        {
            set.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(index), seed.air_cell);
        }
        c_vehicle_compartment& compartment = set.add_compartment();
        walk.destroy();
        c_vehicle_compartment_set::start_loop(walk, seed.wall_cell, seed.entry);
        node->claimed |= bit;
        compartment.add_face_piece(seed.wall_cell, seed.entry);
        set.record_contact(seed.wall_cell, seed.entry, &compartment);
        set.follow_buoy_pipes(seed.wall_cell, seed.entry, false, walk, &compartment);
        set.run_walk(walk, &compartment, walk_context);
        compartment.scan_volume(set.voxel_compartment_map, index);
    }
}

// The compartment holding the cell, with its index; null outside every compartment.
c_vehicle_compartment* compartment_at(c_vehicle_compartment_set& set, const vx_vec3i& cell,
                                      std::int32_t& index)
{
    const std::int32_t* stored = set.voxel_compartment_map.find(cell);
    if (stored == nullptr || *stored < 0 || static_cast<std::uint32_t>(*stored) >= set.compartments.size())
    {
        return nullptr;
    }
    index = *stored;
    return set.compartments.at(static_cast<std::uint32_t>(*stored)).get();
}

// Which compartment a water part or reactor samples: the water part at its definition's
// sample point (mirrored), else a reactor above itself. Water type 19 fills it solid.
void assign_sampled_compartment(c_vehicle_compartment_set& set,
                                c_scene_vehicle_component_dynamic_base& component)
{
    // The last build's compartments are gone: no pointer into them survives.
    if (c_scene_vehicle_component_water* water = component.as_water())
    {
        water->compartment_index = -1;
        water->compartment = nullptr;
    }
    if (c_scene_vehicle_component_nuclear* reactor = component.as_nuclear())
    {
        reactor->compartment_index = -1;
        reactor->compartment = nullptr;
    }
    if (component.definition == nullptr || !component.has_valid_orientation())
    {
        return;
    }
    const c_component_definition& definition = *component.definition;
    if (c_scene_vehicle_component_water* water = component.as_water();
        water != nullptr && water_type_samples(definition.water_component_type))
    {
        vx_vec3i s = definition.compartment_sample_pos;
        if ((definition.mirror_flags & 1u) != 0)
        {
            s.x = -s.x;
        }
        if ((definition.mirror_flags & 2u) != 0)
        {
            s.y = -s.y;
        }
        if ((definition.mirror_flags & 4u) != 0)
        {
            s.z = -s.z;
        }
        std::int32_t index = -1;
        if (c_vehicle_compartment* found =
                compartment_at(set, component.voxel_position + component.orientation * s, index))
        {
            water->compartment_index = index;
            water->compartment = found;
            if (definition.water_component_type == 19)
            {
                found->solid_filled = true;
            }
            return;
        }
    }
    if (c_scene_vehicle_component_nuclear* reactor = component.as_nuclear())
    {
        std::int32_t index = -1;
        if (c_vehicle_compartment* found =
                compartment_at(set, component.voxel_position + component_up(component), index))
        {
            reactor->compartment_index = index;
            reactor->compartment = found;
            if (definition.water_component_type == 19)
            {
                found->solid_filled = true;
            }
        }
    }
}

// The cells of solid-filled compartments go on the block shapes' fill list; every compartment's
// full cells are freed.
void list_solid_fill(c_vehicle_compartment_set& set, c_vehicle_block_shape_set& block_shapes)
{
    for (vx_owned_ptr<c_vehicle_compartment>& compartment : set.compartments)
    {
        if (compartment->solid_filled)
        {
            if (!compartment->record_full_cells)
            {
                compartment->collect_full_cells();
            }
            for (const vx_vec3i& cell : compartment->full_cells)
            {
                block_shapes.fill_list.push_back(cell);
            }
        }
        compartment->full_cells.destroy();
    }
}

} // namespace

void c_vehicle_compartment_set::rebuild(
    const vx_ring_array<vx_owned_ptr<c_scene_vehicle_component_base>>& components,
    const vx_ring_array<c_scene_vehicle_component_dynamic_base*>& dynamic_components,
    const vehicle_voxel_occupied& voxel_map,
    const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& opening_rects,
    const vx_ring_array<vx_owned_ptr<c_vehicle_opening_seal>>& seals, c_vehicle_block_shape_set& block_shapes,
    vehicle_surface_walk_context& walk_context, compartment_rebuild_timing* timing)
{
    std::uint64_t mark = now_ns();
    const auto lap = [&](std::uint64_t compartment_rebuild_timing::*field)
    {
        const std::uint64_t t = now_ns();
        if (timing != nullptr)
        {
            timing->*field += t - mark;
        }
        mark = t;
    };

    collect_boundaries(components, opening_rects, seals);
    walk_context.steps_left = surface_walk_steps_per_piece * (present_piece_count() + 16);
    lap(&compartment_rebuild_timing::collection);

    run_walk(loops, nullptr, walk_context);
    finish_outer_samples();
    lap(&compartment_rebuild_timing::outer_walk);

    vx_ring_array<compartment_seed> seeds;
    bool whole = !walk_context.timed_out && scan_hull_interior(voxel_map, seeds);
    lap(&compartment_rebuild_timing::interior_scan);
    if (!whole && !walk_context.timed_out)
    {
        if (walk_context.log != nullptr)
        {
            walk_context.log->write("compartment_interior_cap", body_text(walk_context) +
                                                                    ": hull interior exceeds " +
                                                                    std::to_string(interior_cell_cap) +
                                                                    " cells; the body gets no compartments");
        }
        drop_interior(*this);
    }
    else if (whole)
    {
        add_water_seeds(dynamic_components, seeds);
        walk_from_seeds(*this, seeds, walk_context);
    }
    if (walk_context.timed_out)
    {
        // Past the deadline no walk closed for certain: the body keeps no interior, compartment or
        // opening (its load is abandoned).
        drop_interior(*this);
        compartments.destroy();
        whole = false;
    }
    lap(&compartment_rebuild_timing::compartment_walks);

    // Which compartment each water part and reactor samples.
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        if (component != nullptr)
        {
            assign_sampled_compartment(*this, *component);
        }
    }
    list_solid_fill(*this, block_shapes);

    if (whole)
    {
        group_openings(walk_context);
    }
    contacts.destroy();
    lap(&compartment_rebuild_timing::openings);

    for (const vx_vec3i& cell : block_shapes.fill_list)
    {
        block_shapes.set_full_block(cell);
    }
    block_shapes.fill_list.destroy();
    settle_sample_trees();
}
