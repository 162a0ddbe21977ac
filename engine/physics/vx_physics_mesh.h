#pragma once
// Mesh bodies of the physics scene: compounds of convex hulls, static triangle meshes and the
// groups in which prebuilt triangle meshes arrive. Their Bullet shapes are only named here
// (vx_physics_convex_hull.h and vx_bullet.h hold them).

#include "engine/core/vx_array.h"
#include "engine/physics/vx_physics_hull_plane.h"
#include "engine/physics/vx_physics_list.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <cstdint>

class btBvhTriangleMeshShape;
class btCompoundShape;
class btTriangleMesh;
struct btTriangleInfoMap;

// One part of a physics mesh: in a triangle mesh every three consecutive vertices form one
// triangle; in a convex mesh the vertices are the points of one convex piece. The indices
// (triangles of a convex piece) serve drawing only.
struct vx_physics_mesh_part
{
    vx_array<vx_vec3> vertices;
    vx_array<std::uint32_t> indices;

    [[nodiscard]] std::uint32_t vertex_count() const { return vertices.size(); }
};

class vx_physics_scene_object_convex_mesh final : public vx_physics_scene_object
{
public:
    using convex_hull = vx_physics_convex_hull;

    vx_physics_scene_object_convex_mesh(const vx_vec3d& position, float mass, std::int32_t group,
                                        std::int32_t mask);
    ~vx_physics_scene_object_convex_mesh() override;

    // The compound of one hull per non-empty piece, and the bounds over them. The body, if any,
    // must be out of the world: its shape is replaced.
    void build();

    vx_owned_ptr<btCompoundShape> shape;
    vx_ring_array<vx_owned_ptr<convex_hull>> hulls;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    vx_array<vx_physics_mesh_part> pieces;
};

class vx_physics_scene_object_triangle_mesh final : public vx_physics_scene_object
{
public:
    // Parts up to this many vertices are stored with 16-bit indices.
    static constexpr std::uint32_t max_16bit_vertices = 65536;

    vx_physics_scene_object_triangle_mesh(const vx_vec3d& position, float mass, std::int32_t group,
                                          std::int32_t mask, const vx_physics_mesh_part* source_part);
    ~vx_physics_scene_object_triangle_mesh() override;

    // Triangle mesh, tree shape and triangle info map of the source part (normally on a worker
    // thread, before the object is handed to the scene). A part without a whole triangle gets
    // no shape, and its body is never made. Returns whether a shape was made.
    bool build();

    vx_owned_ptr<btTriangleMesh> mesh;
    vx_owned_ptr<btBvhTriangleMeshShape> shape;
    vx_owned_ptr<btTriangleInfoMap> triangle_info_map;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    // Not owned: a part of the object's mesh group.
    const vx_physics_mesh_part* source_part = nullptr;
};

// Prebuilt triangle meshes that enter the scene together. The group owns its objects until it
// is handed to the scene (create_triangle_meshes_prebuilt), whose commands take them over.
class vx_physics_mesh_group : public vx_physics_list_entry
{
public:
    vx_physics_mesh_group() = default;
    ~vx_physics_mesh_group();
    vx_physics_mesh_group(const vx_physics_mesh_group&) = delete;
    vx_physics_mesh_group& operator=(const vx_physics_mesh_group&) = delete;

    // Appends an object (usually one per part) and keeps it until the group is handed over.
    vx_physics_scene_object_triangle_mesh*
    add_object(vx_owned_ptr<vx_physics_scene_object_triangle_mesh> object);
    // Gives up the objects not yet handed over, in list order.
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_triangle_mesh>> take_pending_objects();

    // Bounds = union of the objects' bounds.
    void update_bounds();

    vx_array<vx_physics_mesh_part> parts;
    // Not owned once handed over: the scene's triangle mesh list owns them then.
    vx_ring_array<vx_physics_scene_object_triangle_mesh*> objects;
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;

private:
    vx_ring_array<vx_owned_ptr<vx_physics_scene_object_triangle_mesh>> pending;
};
