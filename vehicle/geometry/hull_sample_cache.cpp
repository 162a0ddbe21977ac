/*
 * Flattens the two hull trees into arrays that can be walked by index, with a whole subtree
 * skipped by jumping to its end. build refills the arrays from the roots and records both
 * generation numbers, and refresh calls it when either number differs. Arrays built elsewhere come
 * in through adopt, which leaves the recorded generations as they were; mark_current then ties
 * them to the trees.
 */
#include "vehicle/geometry/hull_sample_cache.h"

#include <utility>

bool hull_sample_cache::is_current(const hull_volume_tree& volume, const hull_surface_tree& surface) const
{
    return m_built && m_volume_generation == volume.generation() &&
           m_surface_generation == surface.generation();
}

void hull_sample_cache::build(const hull_volume_tree& volume, const hull_surface_tree& surface)
{
    volume_nodes.clear();
    surface_nodes.clear();
    faces.clear();
    add_volume(volume.root());
    add_surface(surface.root());
    m_built = true;
    m_volume_generation = volume.generation();
    m_surface_generation = surface.generation();
}

void hull_sample_cache::adopt(std::vector<hull_flat_volume_node>&& flat_volume,
                              std::vector<hull_flat_surface_node>&& flat_surface,
                              std::vector<hull_flat_face>&& flat_faces)
{
    volume_nodes = std::move(flat_volume);
    surface_nodes = std::move(flat_surface);
    faces = std::move(flat_faces);
    m_built = true;
}

void hull_sample_cache::mark_current(const hull_volume_tree& volume, const hull_surface_tree& surface)
{
    m_built = true;
    m_volume_generation = volume.generation();
    m_surface_generation = surface.generation();
}

void hull_sample_cache::refresh(const hull_volume_tree& volume, const hull_surface_tree& surface)
{
    if (!is_current(volume, surface))
    {
        build(volume, surface);
    }
}

// Depth first, children in child-index order. Recursion is bounded by the tree's depth (11
// levels for the hull trees).
void hull_sample_cache::add_volume(const hull_volume_node& node)
{
    // Written as negated comparisons so that a NaN radius or weight is dropped too.
    if (!(node.extent > 0.0f) || !(node.weight > 0.0f))
    {
        return;
    }
    const auto index = static_cast<std::uint32_t>(volume_nodes.size());
    // The end is a placeholder until the children are in. A root with two leaves gets end 3, and
    // the leaves at 1 and 2 get ends 2 and 3.
    volume_nodes.push_back({node.centre, node.extent, node.weight, 0});
    for (const auto& child : node.child)
    {
        if (child)
        {
            add_volume(*child);
        }
    }
    volume_nodes[index].end = static_cast<std::uint32_t>(volume_nodes.size());
}

void hull_sample_cache::add_surface(const hull_surface_node& node)
{
    if (!(node.extent > 0.0f))
    {
        return;
    }
    const auto index = static_cast<std::uint32_t>(surface_nodes.size());
    // This reference may dangle once a child grows the vector, so it is used up before the
    // recursion and the end is written through the index.
    hull_flat_surface_node& flat = surface_nodes.emplace_back();
    flat.centre = node.centre;
    flat.extent = node.extent;
    flat.first_face = static_cast<std::uint32_t>(faces.size());
    for (std::size_t j = 0; j < node.area.size(); ++j)
    {
        if (node.area[j] > face_area_floor)
        {
            // Skipped entries leave gaps, so each face carries its entry number: areas at entries
            // 2 and 7 become two adjacent faces.
            faces.push_back({node.centroid[j], node.area[j], static_cast<std::int32_t>(j)});
        }
    }
    flat.face_count = static_cast<std::uint32_t>(faces.size()) - flat.first_face;
    for (const auto& child : node.child)
    {
        if (child)
        {
            add_surface(*child);
        }
    }
    surface_nodes[index].end = static_cast<std::uint32_t>(surface_nodes.size());
}
