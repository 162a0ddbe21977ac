#pragma once
// hull_sample_cache: the hull's two sample trees copied into flat arrays in walk order, for the
// water walks of every tick. The trees hold a thousand bytes per surface node and scatter their
// nodes over the heap; the walks only read a node's centre, radius, weight and the faces with
// area, so those go into small records, children right after their parent. Made again whenever
// either tree changed since (the trees' generation numbers).
//
// Walk order is the trees' own (children in child-index order, faces in entry order), so a walk
// over the cache adds the same records in the same order as a walk over the trees. Nodes the
// walks would leave at once (radius not above 0, or a volume node of weight not above 0) are left
// out with everything below them.

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/geometry/hull_sample_nodes.h"

#include <cstdint>
#include <vector>

struct hull_flat_volume_node
{
    vx_vec3d centre;
    float extent = 0.0f;
    float weight = 0.0f;
    // One past the last node of this node's subtree; its first child, if any, is the next node.
    std::uint32_t end = 0;
};

struct hull_flat_surface_node
{
    vx_vec3d centre;
    float extent = 0.0f;
    std::uint32_t end = 0;
    // The node's faces with area: faces[first_face .. first_face + face_count).
    std::uint32_t first_face = 0;
    std::uint32_t face_count = 0;
};

// One orientation entry of a surface node whose area is above the walks' floor.
struct hull_flat_face
{
    vx_vec3 centroid;
    float area = 0.0f;
    std::int32_t entry = 0;
};

class hull_sample_cache
{
public:
    // Areas at or below this count as no face, as the walks have always read them.
    static constexpr float face_area_floor = 1e-5f;

    // True when the arrays were made from these trees as they stand.
    [[nodiscard]] bool is_current(const hull_volume_tree& volume, const hull_surface_tree& surface) const;
    // Remakes the arrays from the trees (finalised: centres and radii read as they are).
    void build(const hull_volume_tree& volume, const hull_surface_tree& surface);
    // Remakes the arrays only when a tree changed since the last build.
    void refresh(const hull_volume_tree& volume, const hull_surface_tree& surface);
    // Arrays a builder made in walk order, from trees that hold only their roots.
    void adopt(std::vector<hull_flat_volume_node>&& flat_volume,
               std::vector<hull_flat_surface_node>&& flat_surface, std::vector<hull_flat_face>&& flat_faces);
    // The arrays stand for the trees as they are now: their nodes below the roots may be freed.
    void mark_current(const hull_volume_tree& volume, const hull_surface_tree& surface);

    std::vector<hull_flat_volume_node> volume_nodes;
    std::vector<hull_flat_surface_node> surface_nodes;
    std::vector<hull_flat_face> faces;

private:
    void add_volume(const hull_volume_node& node);
    void add_surface(const hull_surface_node& node);

    bool m_built = false;
    std::uint64_t m_volume_generation = 0;
    std::uint64_t m_surface_generation = 0;
};
