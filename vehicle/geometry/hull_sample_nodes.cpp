/*
 * Computes bounds, centres, radii and sums for the nodes of both trees, each parent from children
 * that must already be finished. Volume nodes pass their children through hull_volume_sum, which
 * centres them by weight. Surface nodes run begin_sums, add_child_sums and end_sums in that order;
 * in between, centroid holds area-weighted sums rather than positions, so it must not be read
 * before end_sums has divided them.
 */
#include "vehicle/geometry/hull_sample_nodes.h"
#include "engine/core/math/vx_vec.h"

namespace
{

// The largest finite double; boxes start inside out with it, so the first child's bounds replace
// both corners.
constexpr double unbounded = 1.7976931348623157e308;
// Adding and dividing share this threshold, so an entry that received any area also gets its
// centroid divided.
constexpr float least_area = 1e-7f;

template <typename Node>
void reset_bounds(Node& node)
{
    node.min = vx_vec3d(unbounded, unbounded, unbounded);
    node.max = vx_vec3d(-unbounded, -unbounded, -unbounded);
}

// Bounds, centre and radius of a node that holds nothing.
template <typename Node>
void zero_geometry(Node& node)
{
    node.min = vx_vec3d();
    node.max = vx_vec3d();
    node.centre = vx_vec3d();
    node.extent = 0.0f;
}

template <typename Node>
float half_diagonal(const Node& node)
{
    return static_cast<float>((node.max - node.min).length() * 0.5);
}

} // namespace

hull_volume_sum::hull_volume_sum()
    : min(unbounded, unbounded, unbounded), max(-unbounded, -unbounded, -unbounded)
{
}

void hull_volume_sum::add(const vx_vec3d& child_min, const vx_vec3d& child_max, const vx_vec3d& child_centre,
                          float child_weight)
{
    // A child of weight 0 holds no air; a guarded one sits at the origin and must not widen the
    // box towards it.
    if (!(child_weight > 0.0f))
    {
        return;
    }
    min = vx_vec3d_min(min, child_min);
    max = vx_vec3d_max(max, child_max);
    // Float sums depend on their order in the last bits, so a builder that is to match aggregate()
    // must add children in the same order.
    weight += child_weight;
    weighted += child_centre * static_cast<double>(child_weight);
}

void hull_volume_sum::finish(float& out_weight, vx_vec3d& out_min, vx_vec3d& out_max, vx_vec3d& out_centre,
                             float& out_extent) const
{
    // No weight to divide by: a NaN centre or unbounded box would reach the buoyancy.
    if (!(weight > 0.0f))
    {
        out_weight = 0.0f;
        out_min = vx_vec3d();
        out_max = vx_vec3d();
        out_centre = vx_vec3d();
        out_extent = 0.0f;
        return;
    }
    out_weight = weight;
    out_min = min;
    out_max = max;
    // Weights 1 and 3 at x = 0 and x = 4 sum to 12, and 12 / 4 puts the centre at x = 3.
    out_centre = weighted / static_cast<double>(weight);
    out_extent = static_cast<float>((max - min).length() * 0.5);
}

void hull_volume_leaf_geometry(const vx_vec3i& cell, vx_vec3d& out_min, vx_vec3d& out_max,
                               vx_vec3d& out_centre, float& out_extent)
{
    const vx_vec3 p = vx_vec3_scale(cell.to_vec3(), 0.25f);
    out_centre = vx_vec3d_from_vec3(p);
    // Half a cell to each side: cell 3 has its centre at 0.75 and spans 0.625 to 0.875.
    out_min = vx_vec3d(out_centre.x - 0.125, out_centre.y - 0.125, out_centre.z - 0.125);
    out_max = vx_vec3d(out_centre.x + 0.125, out_centre.y + 0.125, out_centre.z + 0.125);
    // Half the cell's edge, not the half diagonal of about 0.217 that finish() would give for the
    // same box.
    out_extent = 0.125f;
}

void hull_volume_node::aggregate()
{
    hull_volume_sum sum;
    for (const auto& c : child)
    {
        if (c)
        {
            sum.add(c->min, c->max, c->centre, c->weight);
        }
    }
    sum.finish(weight, min, max, centre, extent);
}

void hull_surface_node::begin_sums()
{
    reset_bounds(*this);
    area.fill(0.0f);
    centroid.fill(vx_vec3());
}

void hull_surface_node::add_child_sums(const hull_surface_node& c)
{
    min = vx_vec3d_min(min, c.min);
    max = vx_vec3d_max(max, c.max);
    for (std::size_t k = 0; k < area.size(); ++k)
    {
        if (c.area[k] > least_area)
        {
            area[k] += c.area[k];
            // Scaled by area here and divided by the summed area in end_sums, so larger faces pull
            // the centroid harder.
            centroid[k] += c.centroid[k] * c.area[k];
        }
    }
}

void hull_surface_node::end_sums(bool any_child)
{
    if (!any_child)
    {
        // The box is still inside out at this point and would give a meaningless radius. Areas and
        // centroids are already zero from begin_sums.
        zero_geometry(*this);
        return;
    }
    for (std::size_t k = 0; k < area.size(); ++k)
    {
        if (area[k] > least_area)
        {
            centroid[k] = centroid[k] / area[k];
        }
    }
    // The middle of the box, unlike a volume node's centre, which follows the weights.
    centre = (min + max) * 0.5;
    extent = half_diagonal(*this);
}

void hull_surface_node::aggregate()
{
    begin_sums();
    bool any_child = false;
    for (const auto& c : child)
    {
        if (c)
        {
            any_child = true;
            add_child_sums(*c);
        }
    }
    end_sums(any_child);
}

void hull_surface_leaf_set(hull_surface_node& leaf, const vx_vec3i& cell, std::int32_t entry)
{
    const auto k = static_cast<std::size_t>(entry);
    // Sets this one entry and leaves the others alone, so a cell with several faces takes one call
    // per entry; repeating an entry overwrites it instead of adding.
    leaf.area[k] = voxel_entry_area(entry);
    leaf.centroid[k] = vx_vec3(static_cast<float>(cell.x) * 0.25f, static_cast<float>(cell.y) * 0.25f,
                               static_cast<float>(cell.z) * 0.25f) +
                       voxel_orientation_table_get().entries[k].centre_offset;
}
