/*
 * Builds the Bullet shapes of mesh bodies and the bounds around them. Convex pieces become hulls
 * under one compound; triangle soup becomes an indexed mesh with a bounding tree and edge
 * information. Bullet links these by plain pointer, so build() and the destructors keep to an
 * order in which the user of an object goes before the object. A mesh group collects finished
 * triangle meshes, joins their bounds and gives up their ownership in one move.
 */
#include "engine/physics/vx_physics_mesh.h"
#include "engine/core/math/vx_vec.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_world.h"

#include <cmath>
#include <utility>

namespace
{
// The caller must first set lo and hi from real geometry. Starting at the origin, a mesh spanning
// 5 to 6 on an axis would get bounds of 0 to 6.
void widen(vx_vec3d& lo, vx_vec3d& hi, const vx_vec3d& p)
{
    lo = vx_vec3d_min(lo, p);
    hi = vx_vec3d_max(hi, p);
}
} // namespace

vx_physics_scene_object_convex_mesh::vx_physics_scene_object_convex_mesh(const vx_vec3d& position,
                                                                         float mass_, std::int32_t group,
                                                                         std::int32_t mask)
    : vx_physics_scene_object(position, mass_, group, mask)
{
}

vx_physics_scene_object_convex_mesh::~vx_physics_scene_object_convex_mesh()
{
    // The body points at the compound and the compound at the hulls. The hulls are a member, so
    // they are freed after this body has run.
    body.destroy();
    shape.destroy();
}

void vx_physics_scene_object_convex_mesh::build()
{
    // Replacing the compound first means the old one is gone before the hulls it points at are
    // destroyed.
    shape = vx_make_owned<btCompoundShape>(true, 0);
    hulls.destroy();

    btTransform identity;
    identity.setIdentity();
    bool first = true;
    vx_array<double> points;
    for (const vx_physics_mesh_part& piece : pieces)
    {
        if (piece.vertex_count() == 0)
        {
            continue;
        }
        // The hull takes a flat array of doubles, three per point: vertex 2 fills places 6, 7 and
        // 8.
        points.set_count(3 * piece.vertex_count());
        for (std::uint32_t i = 0; i < piece.vertex_count(); ++i)
        {
            const vx_vec3& v = piece.vertices.at(i);
            points.at(3 * i) = v.x;
            points.at(3 * i + 1) = v.y;
            points.at(3 * i + 2) = v.z;
        }
        convex_hull* hull =
            hulls.push_back(vx_make_owned<convex_hull>(points.data(), piece.vertex_count(), nullptr)).get();

        btVector3 lo;
        btVector3 hi;
        // With the identity transform the box is in the mesh's own frame, not in the world. If all
        // pieces are empty, the bounds keep their previous values.
        hull->getAabb(identity, lo, hi);
        if (first)
        {
            bounds_min = vx_vec3d_from_bt(lo);
            bounds_max = vx_vec3d_from_bt(hi);
            first = false;
        }
        else
        {
            widen(bounds_min, bounds_max, vx_vec3d_from_bt(lo));
            widen(bounds_min, bounds_max, vx_vec3d_from_bt(hi));
        }
        // The compound does not own its children; the hulls list keeps them alive.
        shape->addChildShape(identity, hull);
    }
}

// Only the part's address is kept here. build() reads the vertices through it, so the part must
// still be in place then.
vx_physics_scene_object_triangle_mesh::vx_physics_scene_object_triangle_mesh(const vx_vec3d& position,
                                                                             float mass_, std::int32_t group,
                                                                             std::int32_t mask,
                                                                             const vx_physics_mesh_part* part)
    : vx_physics_scene_object(position, mass_, group, mask), source_part(part)
{
}

vx_physics_scene_object_triangle_mesh::~vx_physics_scene_object_triangle_mesh()
{
    body.destroy();
    shape.destroy();
    triangle_info_map.destroy();
    mesh.destroy();
}

bool vx_physics_scene_object_triangle_mesh::build()
{
    // Freed before the vertex check, so a rebuild that returns false leaves no stale shape behind.
    shape.destroy();
    triangle_info_map.destroy();
    mesh.destroy();

    const std::uint32_t count = source_part != nullptr ? source_part->vertex_count() : 0;
    if (count < 3)
    {
        return false;
    }
    // 16-bit indices would wrap past this many vertices and join the wrong corners.
    const bool wide_indices = count > max_16bit_vertices;
    // With 65536 vertices the highest index is 65535, which still fits; one more vertex would need
    // index 65536, which wraps to 0.
    if (wide_indices)
    {
        physics_log("physics: triangle mesh part of %u vertices is over the %u of 16-bit indices; "
                    "storing it with 32-bit indices\n",
                    count, max_16bit_vertices);
    }
    mesh = vx_make_owned<btTriangleMesh>(wide_indices, false);
    mesh->preallocateVertices(static_cast<int>(count));
    mesh->preallocateIndices(static_cast<int>(count));

    const vx_array<vx_vec3>& v = source_part->vertices;
    // One or two vertices left over at the end are ignored: 8 vertices give triangles at 0 and 3.
    // Corners are not merged (the final false of addTriangle), so the mesh holds one vertex per
    // index, as the preallocation and the index width assume.
    for (std::uint32_t i = 0; i + 2 < count; i += 3)
    {
        const vx_vec3d a = vx_vec3d_from_vec3(v.at(i));
        const vx_vec3d b = vx_vec3d_from_vec3(v.at(i + 1));
        const vx_vec3d c = vx_vec3d_from_vec3(v.at(i + 2));
        // Stored with the winding reversed.
        mesh->addTriangle(to_bt(a), to_bt(c), to_bt(b), false);
        if (i == 0)
        {
            bounds_min = a;
            bounds_max = a;
        }
        widen(bounds_min, bounds_max, a);
        widen(bounds_min, bounds_max, b);
        widen(bounds_min, bounds_max, c);
    }

    // The tree is built from the triangles at this point, so the mesh has to be complete. The
    // shape keeps pointing at it afterwards.
    shape = vx_make_owned<btBvhTriangleMeshShape>(mesh.get(), true, true);
    triangle_info_map = vx_make_owned<btTriangleInfoMap>();
    // Records how neighbouring triangles meet at their edges and attaches the map to the shape, so
    // the map must live as long as the shape.
    btGenerateInternalEdgeInfo(shape.get(), triangle_info_map.get());
    return true;
}

// Objects never handed over are freed here. As the last member, pending is destroyed before the
// parts its objects point into.
vx_physics_mesh_group::~vx_physics_mesh_group() = default;

vx_physics_scene_object_triangle_mesh*
vx_physics_mesh_group::add_object(vx_owned_ptr<vx_physics_scene_object_triangle_mesh> object)
{
    // The plain pointer is taken before the move empties the owning one.
    vx_physics_scene_object_triangle_mesh* added = object.get();
    objects.push_back(added);
    pending.push_back(std::move(object));
    return added;
}

vx_ring_array<vx_owned_ptr<vx_physics_scene_object_triangle_mesh>>
vx_physics_mesh_group::take_pending_objects()
{
    // The objects list still holds plain pointers, valid only while the new owner keeps the
    // objects alive.
    return std::move(pending);
}

void vx_physics_mesh_group::update_bounds()
{
    // The objects must be alive and already built, since their stored bounds are read. An empty
    // group keeps its old bounds.
    bool first = true;
    for (const vx_physics_scene_object_triangle_mesh* object : objects)
    {
        if (first)
        {
            bounds_min = object->bounds_min;
            bounds_max = object->bounds_max;
            first = false;
        }
        else
        {
            widen(bounds_min, bounds_max, object->bounds_min);
            widen(bounds_min, bounds_max, object->bounds_max);
        }
    }
}
