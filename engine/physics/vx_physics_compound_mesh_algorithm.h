#pragma once
// Contacts of a compound body against a static triangle mesh.
//
// Bullet's compound algorithm walks the compound's children with the bounds of the whole other
// shape: against a large terrain mesh with high ground in it, every child gets its own child
// algorithm, manifold and tree query each step, wherever the compound is. This one first asks
// the mesh for the triangles near the compound and lets the compound algorithm walk only the
// children within reach of them (the mesh is shown to it through a stand-in shape bounded by
// those triangles, never wider than the mesh). A child out of reach would meet no triangle, and
// child algorithms are kept and dropped as before, so the contacts are the same. Once no triangle
// is near and no point is kept, no child algorithm is kept at all.
//
// Box children may meet the triangles through a box-triangle routine of our own (separating axes
// and clipping, up to four points a triangle) in place of GJK and EPA per triangle: the contacts
// are the same in normal and depth, more of them at once. Other children keep Bullet's algorithms.

#include "engine/core/vx_owned_ptr.h"

class btCollisionDispatcher;
struct btCollisionAlgorithmCreateFunc;

// The create functions for both orders of the pair; they must outlive the dispatcher's use.
class vx_physics_compound_mesh_dispatch
{
public:
    vx_physics_compound_mesh_dispatch();
    ~vx_physics_compound_mesh_dispatch();
    vx_physics_compound_mesh_dispatch(const vx_physics_compound_mesh_dispatch&) = delete;
    vx_physics_compound_mesh_dispatch& operator=(const vx_physics_compound_mesh_dispatch&) = delete;

    enum class box_children
    {
        own_contacts,    // the box-triangle routine
        bullet_contacts, // Bullet's convex-concave algorithm, as for any other child
    };

    // Registers the algorithm for compound against triangle mesh, in both orders, for contacts.
    void install(btCollisionDispatcher& dispatcher, box_children boxes = box_children::own_contacts);

    // Bytes one algorithm takes in the dispatcher's pool (its element size must be at least this).
    static int algorithm_size();

private:
    vx_owned_ptr<btCollisionAlgorithmCreateFunc> m_create;
    vx_owned_ptr<btCollisionAlgorithmCreateFunc> m_create_swapped;
    vx_owned_ptr<btCollisionAlgorithmCreateFunc> m_create_box;
    vx_owned_ptr<btCollisionAlgorithmCreateFunc> m_create_box_swapped;
};
