#include "vehicle/geometry/hull_sample_nodes.h"

namespace
{

constexpr double unbounded = 1.7976931348623157e308;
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

void hull_volume_node::aggregate()
{
    reset_bounds(*this);
    weight = 0.0f;
    vx_vec3d weighted;
    for (const auto& c : child)
    {
        // A child of weight 0 holds no air; a guarded one sits at the origin and must not
        // widen the box towards it.
        if (!c || !(c->weight > 0.0f))
        {
            continue;
        }
        min = vx_vec3d_min(min, c->min);
        max = vx_vec3d_max(max, c->max);
        weight += c->weight;
        weighted += c->centre * static_cast<double>(c->weight);
    }
    // No weight to divide by: a NaN centre or unbounded box would reach the buoyancy.
    if (!(weight > 0.0f))
    {
        weight = 0.0f;
        zero_geometry(*this);
        return;
    }
    centre = weighted / static_cast<double>(weight);
    extent = half_diagonal(*this);
}

void hull_surface_node::aggregate()
{
    reset_bounds(*this);
    area.fill(0.0f);
    centroid.fill(vx_vec3());
    bool any_child = false;
    for (const auto& c : child)
    {
        if (!c)
        {
            continue;
        }
        any_child = true;
        min = vx_vec3d_min(min, c->min);
        max = vx_vec3d_max(max, c->max);
        for (std::size_t k = 0; k < area.size(); ++k)
        {
            if (c->area[k] > least_area)
            {
                area[k] += c->area[k];
                centroid[k] += c->centroid[k] * c->area[k];
            }
        }
    }
    if (!any_child)
    {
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
    centre = (min + max) * 0.5;
    extent = half_diagonal(*this);
}
