/*
 * Runs the commands that bring bodies, ropes and ghosts into the physics world, and those that act
 * on ropes and ghosts or remove them. A body command first hands its object to the scene's
 * registry, then makes the Bullet body from the pointer it gets back, since the command's own
 * pointer has been moved from. Ropes and ghosts go the other way: they are set up and entered into
 * the Bullet world first and handed over last. The commands on existing ropes and ghosts check
 * their pointers before touching Bullet.
 */
#include "engine/physics/vx_physics_commands_create.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_world.h"

#include <cmath>

namespace
{
constexpr int disable_visualize_flag = btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT;
// Makes Bullet call the global contact-added callback for new contact points on the body.
constexpr int custom_material_flag = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;

// Adds to the flags the body already has, so bits set while it was created survive. The body must
// exist: call this after create_rigid_body.
void add_collision_flags(vx_physics_scene_object& object, int flags)
{
    object.body->setCollisionFlags(object.body->getCollisionFlags() | flags);
}

bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Saved states come from files and peers; a value that is not a finite number would spread
// through the soft body's solver and bounds.
bool finite(const vx_physics_rope_node& node)
{
    return finite(node.position) && finite(node.previous_position) && finite(node.normal) &&
           finite(node.velocity);
}
bool finite(const vx_physics_rope_link& link)
{
    // The solver constants are tested as well as the rest length, because they are restored as
    // saved and not computed again.
    return std::isfinite(link.rest_length) && std::isfinite(link.c0) && std::isfinite(link.c1) &&
           std::isfinite(link.c2) && finite(link.gradient);
}

// True when `states` is as long as the soft body's array (and not empty) and holds only finite
// values: only then is that half of a saved rope state restored.
template <typename S>
bool restorable(const vx_array<S>& states, int body_count)
{
    // The count must match exactly: 11 saved nodes for a soft body of 10 are refused, and so is an
    // empty array, even for an empty body.
    if (states.size() == 0 || static_cast<std::uint32_t>(body_count) != states.size())
    {
        return false;
    }
    // All elements are tested before the caller writes the first one, so a bad value near the end
    // can't leave a half-restored array.
    for (const S& state : states)
    {
        if (!finite(state))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// ---- Bodies ----

void vx_physics_scene::event_create_box::execute(vx_physics_scene& scene)
{
    vx_physics_scene_object_box* box = adopt<e_physics_list::boxes>(scene);
    // A Bullet body keeps a bare pointer to its shape, so the old body has to go before the shape
    // is replaced.
    box->drop_body(scene.simulation().world());
    // Bullet takes half extents too: (0.5, 1, 2) gives a box of 1 by 2 by 4.
    box->shape = vx_make_owned<btBoxShape>(to_bt(box->half_extents));
    box->create_rigid_body(scene.simulation().world(), box->shape.get(), box->no_forces, box->keep_awake);
}

void vx_physics_scene::event_create_cylinder::execute(vx_physics_scene& scene)
{
    adopt<e_physics_list::cylinders>(scene)->build_shape(scene.simulation().world());
}

void vx_physics_scene::event_create_sphere::execute(vx_physics_scene& scene)
{
    vx_physics_scene_object_sphere* sphere = adopt<e_physics_list::spheres>(scene);
    sphere->drop_body(scene.simulation().world());
    sphere->shape = vx_make_owned<btSphereShape>(sphere->radius);
    // A sphere passes a fixed false where the box passes its no_forces.
    sphere->create_rigid_body(scene.simulation().world(), sphere->shape.get(), false, sphere->keep_awake);
}

void vx_physics_scene::event_create_capsule::execute(vx_physics_scene& scene)
{
    scene.registry().add_capsule<e_physics_list::capsules>(std::move(object));
}

void vx_physics_scene::event_create_capsule_tree::execute(vx_physics_scene& scene)
{
    // Same record type as a plain capsule; the list given as template argument is what sets them
    // apart.
    scene.registry().add_capsule<e_physics_list::capsule_trees>(std::move(object));
}

void vx_physics_scene::event_create_convex_mesh::execute(vx_physics_scene& scene)
{
    vx_physics_scene_object_convex_mesh* mesh = adopt<e_physics_list::convex_meshes>(scene);
    mesh->drop_body(scene.simulation().world());
    // Has to come before create_rigid_body, which is given the mesh's shape.
    mesh->build();
    mesh->create_rigid_body(scene.simulation().world(), mesh->shape.get(), false, false);
    add_collision_flags(*mesh, disable_visualize_flag);
}

void vx_physics_scene::event_create_triangle_mesh_prebuilt::execute(vx_physics_scene& scene)
{
    vx_physics_scene_object_triangle_mesh* mesh = adopt<e_physics_list::triangle_meshes>(scene);
    // A part without a whole triangle has no shape: it stays listed, without a body.
    if (!mesh->shape)
    {
        return;
    }
    mesh->create_rigid_body(scene.simulation().world(), mesh->shape.get(), false, false);
    add_collision_flags(*mesh, disable_visualize_flag | custom_material_flag);
}

void vx_physics_scene::event_create_compound_shape::execute(vx_physics_scene& scene)
{
    vx_physics_scene_object_compound_shape* compound = adopt<e_physics_list::compound_shapes>(scene);
    // Unlike the box, the compound gets these two settings from the command and not from its
    // record.
    compound->create_rigid_body(scene.simulation().world(), compound->shape.get(), no_forces, keep_awake);
}

// ---- Ropes ----

void vx_physics_scene::event_create_rope::execute(vx_physics_scene& scene)
{
    // Stays valid after the adopt at the end, which moves the ownership and not the rope.
    vx_physics_rope* rope = object.get();
    for (const vx_physics_rope_anchor& anchor : rope->anchors)
    {
        if (anchor.object == nullptr)
        {
            continue;
        }
        // A node outside the rope or an object without a body gets no Bullet anchor.
        const bool node_ok =
            rope->body && anchor.node_index >= 0 && anchor.node_index < rope->body->m_nodes.size();
        if (node_ok && anchor.object->body)
        {
            // The point is in the object's own frame. With false the rope still collides with the
            // object it hangs on; 1.0 gives the anchor full influence.
            rope->body->appendAnchor(anchor.node_index, anchor.object->body.get(), to_bt(anchor.local_point),
                                     false, 1.0);
        }
        // Recorded even when no Bullet anchor was made, and once for each anchor: two anchors on
        // one object list the rope there twice.
        anchor.object->anchored_ropes.push_back(rope);
    }
    // A rope without a soft body skips the world but is still adopted by the scene.
    if (rope->body)
    {
        scene.simulation().world().addSoftBody(rope->body.get(), physics_dynamic_group, physics_all_groups);
    }
    adopt<e_physics_list::ropes>(scene);
}

void vx_physics_scene::event_destroy_rope::execute(vx_physics_scene& scene)
{
    scene.registry().remove_rope(rope);
}

void vx_physics_scene::event_set_object_rope_rest_length::execute(vx_physics_scene&)
{
    if (rope != nullptr)
    {
        rope->set_rest_length(length);
    }
}

void vx_physics_scene::event_set_object_rope_node_impulse::execute(vx_physics_scene&)
{
    // With 10 nodes the accepted indices are 0 to 9; anything else makes the command do nothing.
    if (rope == nullptr || !rope->body || node < 0 || node >= rope->body->m_nodes.size())
    {
        return;
    }
    // Bullet adds it only to nodes that are not pinned (inverse mass > 0).
    rope->body->addForce(to_bt(force), node);
}

void vx_physics_scene::event_set_object_rope_node_link_data::execute(vx_physics_scene&)
{
    if (rope == nullptr || !rope->body)
    {
        return;
    }
    btSoftBody& body = *rope->body;
    // Nodes and links are judged separately, so one half can be restored while the other is
    // skipped.
    if (restorable(nodes, body.m_nodes.size()))
    {
        for (std::uint32_t i = 0; i < nodes.size(); ++i)
        {
            btSoftBody::Node& node = body.m_nodes[static_cast<int>(i)];
            const vx_physics_rope_node& saved = nodes.at(i);
            node.m_x = to_bt(saved.position);
            node.m_q = to_bt(saved.previous_position);
            node.m_n = to_bt(saved.normal);
            node.m_v = to_bt(saved.velocity);
        }
    }
    if (restorable(links, body.m_links.size()))
    {
        for (std::uint32_t i = 0; i < links.size(); ++i)
        {
            btSoftBody::Link& link = body.m_links[static_cast<int>(i)];
            const vx_physics_rope_link& saved = links.at(i);
            // Bullet keeps the squared rest length in m_c1, 0.25 for a length of 0.5. The saved
            // values have to belong together, as nothing here derives one from another.
            link.m_rl = saved.rest_length;
            link.m_c0 = saved.c0;
            link.m_c1 = saved.c1;
            link.m_c2 = saved.c2;
            link.m_c3 = to_bt(saved.gradient);
        }
    }
}

// ---- Ghosts ----

void vx_physics_scene::event_create_ghost::execute(vx_physics_scene& scene)
{
    vx_physics_ghost_object* ghost = object.get();
    // The pair cache's ghost callback and pair filter are installed by init_world, before any
    // ghost exists; the filter reads the mark, so it is set before the ghost enters.
    if (!ghost->forms_pairs)
    {
        ghost->ghost->setUserIndex2(vx_physics_no_pairs_mark);
    }
    scene.simulation().world().addCollisionObject(ghost->ghost.get(), group, mask);
    // Added to the present flags: overlaps are still detected, but the solver pushes nothing apart
    // because of the ghost.
    ghost->ghost->setCollisionFlags(ghost->ghost->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Cast to the base before it becomes a void pointer, so code that reads it back must cast to
    // vx_physics_scene_object and not to the ghost type.
    ghost->ghost->setUserPointer(static_cast<vx_physics_scene_object*>(ghost));
    adopt<e_physics_list::ghosts>(scene);
}

void vx_physics_scene::event_destroy_ghost::execute(vx_physics_scene& scene)
{
    scene.registry().remove_ghost(ghost);
}

void vx_physics_scene::event_set_transform_ghost::execute(vx_physics_scene&)
{
    if (ghost != nullptr && ghost->ghost)
    {
        ghost->ghost->setWorldTransform(mat4d_to_bt_transform(transform));
    }
}

void vx_physics_scene::event_set_object_ghost_ignore_collisions::execute(vx_physics_scene& scene)
{
    // The other side is an ordinary object here and needs a body; for two ghosts the next command
    // tests the other's Bullet ghost instead.
    if (ghost != nullptr && ghost->ghost && other != nullptr && other->body)
    {
        scene.registry().set_ignore_collision_check(*ghost, *other, on);
    }
}

void vx_physics_scene::event_set_object_ghost_ignore_collisions_ghost::execute(vx_physics_scene& scene)
{
    if (ghost != nullptr && ghost->ghost && other != nullptr && other->ghost)
    {
        scene.registry().set_ignore_collision_check(*ghost, *other, on);
    }
}
