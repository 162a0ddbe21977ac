/*
 * Adds capsules and joints to the scene, removes joints and drops cached contacts. A new record
 * enters its owning list first and gets its Bullet side afterwards, through the plain pointer the
 * list hands back. Joint removal runs the other way: out of the world, then the Bullet constraint,
 * then the list entry. The world only borrows constraints, so it must let go of one before that
 * one is destroyed.
 */
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_scene.h"

namespace
{
// The ball socket is placed by the record's two pivots alone, the other kinds by the two frames. A
// Bullet constraint keeps references to both bodies, so they must outlive it.
vx_owned_ptr<btTypedConstraint> make_bullet_constraint(e_physics_constraint_kind kind,
                                                       const vx_physics_constraint& record,
                                                       btRigidBody& body_a, btRigidBody& body_b)
{
    const btTransform frame_a = mat4d_to_bt_transform(record.frame_a);
    const btTransform frame_b = mat4d_to_bt_transform(record.frame_b);
    switch (kind)
    {
    case e_physics_constraint_kind::fixed:
        return vx_make_owned<btFixedConstraint>(body_a, body_b, frame_a, frame_b);
    case e_physics_constraint_kind::ball_socket:
        return vx_make_owned<btPoint2PointConstraint>(body_a, body_b, to_bt(record.pivot_a),
                                                      to_bt(record.pivot_b));
    case e_physics_constraint_kind::cone_twist:
        return vx_make_owned<btConeTwistConstraint>(body_a, body_b, frame_a, frame_b);
    case e_physics_constraint_kind::slider:
        return vx_make_owned<vx_physics_slider_constraint>(body_a, body_b, frame_a, frame_b, true);
    case e_physics_constraint_kind::hinge:
        return vx_make_owned<btHingeConstraint>(body_a, body_b, frame_a, frame_b, false);
    }
    return {};
}
} // namespace

vx_physics_scene_object_capsule*
vx_physics_scene::add_capsule(vx_ring_array<vx_owned_ptr<vx_physics_scene_object_capsule>>& list,
                              vx_owned_ptr<vx_physics_scene_object_capsule> object)
{
    vx_physics_scene_object_capsule* capsule = list.push_back(std::move(object)).get();
    capsule->build_shape(*world);
    return capsule;
}

// Frees the collision algorithms, and with them the cached manifolds, of every pair either object
// is in, not just the pair they form together. The pairs themselves stay in the cache, and the
// next dispatch gives them fresh algorithms. Does nothing unless both objects have a body.
void vx_physics_scene::clear_contact_pairs(vx_physics_scene_object* object_a,
                                           vx_physics_scene_object* object_b)
{
    if (object_a == nullptr || object_b == nullptr || !object_a->body || !object_b->body)
    {
        return;
    }
    btOverlappingPairCache* pairs = broadphase->getOverlappingPairCache();
    for (const vx_physics_scene_object* object : {object_a, object_b})
    {
        // A body that is not in the world has no broadphase proxy, hence no pairs to clean.
        if (btBroadphaseProxy* proxy = object->body->getBroadphaseHandle())
        {
            pairs->cleanProxyFromPairs(proxy, dispatcher.get());
        }
    }
}

vx_physics_constraint* vx_physics_scene::add_constraint(constraint_list& list,
                                                        vx_owned_ptr<vx_physics_constraint> record,
                                                        e_physics_constraint_kind kind)
{
    vx_physics_constraint* handle = list.push_back(std::move(record)).get();
    vx_physics_scene_object* object_a = handle->object_a;
    vx_physics_scene_object* object_b = handle->object_b;
    // A joint needs both bodies; without them the record stays listed, holding nothing.
    if (object_a == nullptr || object_b == nullptr || !object_a->body || !object_b->body)
    {
        return handle;
    }
    handle->link_objects();
    handle->constraint = make_bullet_constraint(kind, *handle, *object_a->body, *object_b->body);
    // The second argument makes Bullet skip collisions between the two joined bodies; each still
    // collides with everything else.
    world->addConstraint(handle->constraint.get(), handle->disable_collisions != 0);
    return handle;
}

void vx_physics_scene::remove_constraint(constraint_list& list, vx_physics_constraint* record)
{
    // The search compares addresses only, so a record that is not in this list is never read.
    const std::uint32_t i = physics_list_find(list, record);
    if (i == list.size())
    {
        return;
    }
    // A record that was added without both bodies has no constraint, so only its list entry has to
    // go.
    if (record->constraint)
    {
        world->removeConstraint(record->constraint.get());
        record->constraint.destroy();
        record->destroy();
    }
    // The last record moves into the gap, so positions are not stable: taking out index 1 of 4
    // puts the former index 3 there.
    list.erase_swap_last(i);
}
