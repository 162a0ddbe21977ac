#include "vehicle/geometry/c_vehicle_compartment.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// The +z side and its quarters, found below a cell: the cell has a floor.
constexpr std::uint64_t floor_mask = piece_mask_bit(4) | piece_mask_quarters_of_side(4);
// The -z side and its quarters, found above a cell: the cell has a ceiling.
constexpr std::uint64_t ceiling_mask = piece_mask_bit(5) | piece_mask_quarters_of_side(5);

constexpr std::uint64_t mask_of(std::initializer_list<std::int32_t> entries)
{
    std::uint64_t m = 0;
    for (const std::int32_t entry : entries)
    {
        m |= piece_mask_bit(entry);
    }
    return m;
}

// Slopes and corner triangles facing down (the cell's air ends above them) and up (air starts).
constexpr std::uint64_t down_cut_mask = mask_of({30, 34, 35, 38, 42, 43, 48, 49, 52, 53, 54, 55});
constexpr std::uint64_t up_cut_mask = mask_of({32, 36, 40, 41, 44, 45, 46, 47, 50, 51, 56, 57});

// Volume of a whole voxel in hundredths of a cubic metre.
constexpr float whole_voxel_volume = 0.015625f * 100.0f;

std::uint64_t present_at(const vx_cell_octree<c_vehicle_face_piece_node, 256>& map, const vx_vec3i& cell)
{
    const c_vehicle_face_piece_node* node = map.find(cell);
    return node != nullptr ? node->present : 0;
}

} // namespace

c_vehicle_compartment::c_vehicle_compartment(bool with_meshes_)
    : temperature_blend(20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power), with_meshes(with_meshes_)
{
    contents.init();
    contents.temp = 20.0f;
    temperature_blend.degree = 2;
    temperature_blend.overshoot = 1.7f;
}

void c_vehicle_compartment::add_face_piece(const vx_vec3i& cell, std::int32_t entry)
{
    c_vehicle_face_piece_node* node = face_map.find(cell);
    if (node == nullptr)
    {
        if (!face_map.in_range(cell))
        {
            return;
        }
        if (face_map.empty())
        {
            bounds_min = cell;
            bounds_max = cell;
        }
        auto fresh = vx_make_owned<c_vehicle_face_piece_node>();
        fresh->cell = cell;
        node = face_map.insert(std::move(fresh), cell)->get();
        bounds_min = vx_vec3i(std::min(bounds_min.x, cell.x), std::min(bounds_min.y, cell.y),
                              std::min(bounds_min.z, cell.z));
        bounds_max = vx_vec3i(std::max(bounds_max.x, cell.x), std::max(bounds_max.y, cell.y),
                              std::max(bounds_max.z, cell.z));
    }
    node->add(entry);
    if (with_meshes)
    {
        face_mesh_rows_append(mesh, cell, entry);
    }
}

void c_vehicle_compartment::scan_column(vehicle_compartment_index_map& index_map, std::int32_t index,
                                        std::int32_t x, std::int32_t y)
{
    scan_column_from(&index_map, index, x, y, bounds_min.z - 2, bounds_max.z);
}

void c_vehicle_compartment::scan_column_from(vehicle_compartment_index_map* index_map, std::int32_t index,
                                             std::int32_t x, std::int32_t y, std::int32_t first,
                                             std::int32_t top)
{
    // Each cell looks at the one below and the one above: slide the three masks up the column.
    const std::int32_t last = bounds_max.z + 1;
    std::uint64_t below = present_at(face_map, {x, y, first - 1});
    std::uint64_t here = present_at(face_map, {x, y, first});
    bool inside = false;
    for (std::int32_t z = first; z <= last; ++z)
    {
        // Above the column's pieces only air that goes on weighs anything.
        if (z > top + 1 && !inside)
        {
            break;
        }
        const std::uint64_t above = present_at(face_map, {x, y, z + 1});
        const bool floor = (below & floor_mask) != 0;
        const bool down_cut = (here & down_cut_mask) != 0;
        const bool up_cut = (here & up_cut_mask) != 0;
        const bool ceiling = (above & ceiling_mask) != 0;
        const bool lower = inside || floor;
        const bool upper = up_cut || (lower && !down_cut);
        const float w = 0.5f * static_cast<float>(lower) + 0.5f * static_cast<float>(upper);
        inside = upper && !ceiling;
        if (w > 0.0f)
        {
            const vx_vec3i cell(x, y, z);
            // Without a map only the whole cells are listed; the sums are left as they are.
            if (index_map != nullptr)
            {
                volume += w * whole_voxel_volume;
                const float scale = 0.25f * 0.015625f * w * 100.0f;
                centroid += vx_vec3(static_cast<float>(x) * scale, static_cast<float>(y) * scale,
                                    static_cast<float>(z) * scale);
                if (std::int32_t* stored = index_map->find(cell))
                {
                    *stored = index;
                }
            }
            if (w > 0.99f && (record_full_cells || index_map == nullptr))
            {
                full_cells.push_back(cell);
            }
        }
        below = here;
        here = above;
    }
}

void c_vehicle_compartment::for_each_column(
    const std::function<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>& scan) const
{
    // The range query gives the cells in x, y, z order; keep that order whatever happens.
    struct cell_list
    {
        std::vector<vx_vec3i> cells;
        void push_back(const c_vehicle_face_piece_node* node) { cells.push_back(node->cell); }
    } found;
    found.cells.reserve(face_map.count());
    face_map.query_box(found, bounds_min, bounds_max);
    std::vector<vx_vec3i>& cells = found.cells;
    const auto order = [](const vx_vec3i& a, const vx_vec3i& b)
    { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); };
    if (!std::is_sorted(cells.begin(), cells.end(), order))
    {
        std::sort(cells.begin(), cells.end(), order);
    }
    // One walk per column, from its lowest piece.
    for (std::size_t i = 0; i < cells.size();)
    {
        std::size_t j = i;
        while (j + 1 < cells.size() && cells[j + 1].x == cells[i].x && cells[j + 1].y == cells[i].y)
        {
            ++j;
        }
        scan(cells[i].x, cells[i].y, cells[i].z, cells[j].z);
        i = j + 1;
    }
}

void c_vehicle_compartment::scan_volume(vehicle_compartment_index_map& index_map, std::int32_t index)
{
    volume = 0.0f;
    centroid = vx_vec3();
    if (face_map.empty())
    {
        return;
    }
    for_each_column([&](std::int32_t x, std::int32_t y, std::int32_t first, std::int32_t top)
                    { scan_column_from(&index_map, index, x, y, first, top); });
    if (volume > 0.0f)
    {
        centroid = centroid / volume;
    }
}

void c_vehicle_compartment::collect_full_cells()
{
    full_cells.destroy();
    if (face_map.empty())
    {
        return;
    }
    for_each_column([&](std::int32_t x, std::int32_t y, std::int32_t first, std::int32_t top)
                    { scan_column_from(nullptr, -1, x, y, first, top); });
}
