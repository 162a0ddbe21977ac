/*
 * Owns the records of one physics scene, a list for each kind, and carries them from adding
 * through the copy back after a step to removal and teardown. A record and its Bullet counterpart
 * are tied by raw pointers in both directions, and objects also keep back references to the
 * joints, ropes and ignore lists that name them. Removal therefore runs in a fixed order: out of
 * the Bullet world, out of the other records, then the Bullet object is destroyed, and last the
 * record leaves its list through bury. The read-back methods copy from Bullet into the records'
 * cached fields, and the body and ghost copies are split over worker threads when there are enough
 * of them.
 */
#include "engine/physics/vx_physics_registry.h"

#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_read_back.h"
#include "engine/physics/vx_physics_simulation.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_physics_world.h"

#include <algorithm>

namespace
{
// Only builds the joint; the caller adds it to the world. Both bodies must outlive the result,
// since Bullet keeps references to them.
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
    // A ball socket uses the two pivots alone, so the record's frames have no effect on it.
    case e_physics_constraint_kind::ball_socket:
        return vx_make_owned<btPoint2PointConstraint>(body_a, body_b, to_bt(record.pivot_a),
                                                      to_bt(record.pivot_b));
    case e_physics_constraint_kind::cone_twist:
        return vx_make_owned<btConeTwistConstraint>(body_a, body_b, frame_a, frame_b);
    // read_back_constraints casts this list's constraints to btSliderConstraint, so the class made
    // here must stay derived from it.
    case e_physics_constraint_kind::slider:
        return vx_make_owned<vx_physics_slider_constraint>(body_a, body_b, frame_a, frame_b, true);
    case e_physics_constraint_kind::hinge:
        // The false also settles the sign of the angle that read_back_constraints stores: with
        // true, Bullet reports the same angle negated.
        return vx_make_owned<btHingeConstraint>(body_a, body_b, frame_a, frame_b, false);
    }
    // Reached only by a value outside the five kinds; the result is then an empty pointer.
    return {};
}

// Takes the record's Bullet constraint out of the world, deletes it and unlinks the record.
void drop_constraint(btDynamicsWorld& world, vx_physics_constraint& record)
{
    // Empty when the joint was never built for want of a body, or when detach_joints already took
    // it apart and unlinked the record. Both cases need nothing more.
    if (record.constraint)
    {
        // The world holds a raw pointer to the constraint, so it has to let go before the
        // deletion.
        world.removeConstraint(record.constraint.get());
        record.constraint.destroy();
        record.destroy();
    }
}
} // namespace

vx_physics_registry::vx_physics_registry(vx_physics_scene& scene, vx_physics_simulation& simulation)
    : m_scene(scene), m_simulation(simulation)
{
}

vx_physics_registry::~vx_physics_registry()
{
    destroy();
}

// ---- Adding ----

template <e_physics_list L>
vx_physics_scene_object_capsule*
vx_physics_registry::add_capsule(vx_owned_ptr<vx_physics_scene_object_capsule> object)
{
    // The list takes ownership here, and the raw pointer is kept because `object` is moved from.
    vx_physics_scene_object_capsule* capsule = adopt<L>(std::move(object));
    capsule->build_shape(m_simulation.world());
    return capsule;
}
// The template's body is visible only here, so the two lists that may hold capsules are
// instantiated by hand.
template vx_physics_scene_object_capsule*
    vx_physics_registry::add_capsule<e_physics_list::capsules>(vx_owned_ptr<vx_physics_scene_object_capsule>);
template vx_physics_scene_object_capsule* vx_physics_registry::add_capsule<e_physics_list::capsule_trees>(
    vx_owned_ptr<vx_physics_scene_object_capsule>);

// Lists the record first and builds its Bullet joint second, so the caller gets a handle in either
// case. A handle without a joint is passed over by the read-back and can be removed like any
// other.
template <e_physics_list L>
vx_physics_constraint* vx_physics_registry::add_constraint(vx_owned_ptr<vx_physics_constraint> record)
{
    vx_physics_constraint* handle = adopt<L>(std::move(record));
    vx_physics_scene_object* object_a = handle->object_a;
    vx_physics_scene_object* object_b = handle->object_b;
    // A joint needs both bodies; without them the record stays listed, holding nothing.
    if (object_a == nullptr || object_b == nullptr || !object_a->body || !object_b->body)
    {
        return handle;
    }
    // detach_joints finds joints through each object's own list, so the record has to be linked
    // before a live joint can refer to the bodies.
    handle->link_objects();
    handle->constraint =
        make_bullet_constraint(physics_constraint_kind<L>(), *handle, *object_a->body, *object_b->body);
    // The second argument is Bullet's switch for collisions between the two joined bodies: any
    // nonzero flag stops them from colliding with each other.
    m_simulation.world().addConstraint(handle->constraint.get(), handle->disable_collisions != 0);
    return handle;
}

// ---- Removing ----

template <e_physics_list L>
void vx_physics_registry::remove_object(physics_record_t<L>* object)
{
    vx_physics_list<physics_record_t<L>>& records = mutable_list<L>();
    const std::uint32_t i = records.find(object);
    // find gives the list's size for an object it does not hold, so removing an unknown object
    // changes nothing.
    if (i == records.size())
    {
        return;
    }
    // Runs while the body, the joints and the list entry still exist, so that the object can take
    // its leave of the scene and the world.
    object->notify_destroy(m_scene, m_simulation.world());
    // Must come before the body is destroyed: it compares rope anchors with the body's address and
    // needs the collision object to clean the ignore lists.
    detach_joints(*object);
    // A capacity above zero means the object is in m_contact_readers. A pointer left there would
    // be followed by the next read_back_body_contacts.
    if (object->contact_capacity > 0)
    {
        physics_list_erase_first(m_contact_readers, static_cast<vx_physics_scene_object*>(object));
        object->contact_capacity = 0;
    }
    // The body goes now: nothing may reach it through the dying object.
    object->body.destroy();
    // Ownership passes from the list to bury, so the record is not deleted by this line itself.
    // Indices into the list do not stay valid across a removal.
    bury(records.take_swap_last(i));
}

// Also the end of a handle whose joint detach_joints took away earlier: drop_constraint then finds
// nothing to do and only the record goes.
template <e_physics_list L>
void vx_physics_registry::remove_constraint(vx_physics_constraint* record)
{
    vx_physics_list<vx_physics_constraint>& records = mutable_list<L>();
    const std::uint32_t i = records.find(record);
    if (i == records.size())
    {
        return;
    }
    drop_constraint(m_simulation.world(), *record);
    bury(records.take_swap_last(i));
}

// For teardown only. It does not detach joints, ropes or ignore lists one by one as remove_object
// does, so the joints must be gone already; destroy() sees to that. Every object is notified
// before the first one is deleted.
template <e_physics_list L>
void vx_physics_registry::destroy_object_list()
{
    vx_physics_list<physics_record_t<L>>& records = mutable_list<L>();
    for (const vx_owned_ptr<physics_record_t<L>>& object : records)
    {
        object->notify_destroy(m_scene, m_simulation.world());
    }
    records.delete_all();
}

// Every list of objects and joints gets its operations made here.
#define VX_PHYSICS_OBJECT_LIST(L)                                                                            \
    template void vx_physics_registry::remove_object<L>(physics_record_t<L>*);                               \
    template void vx_physics_registry::destroy_object_list<L>();
#define VX_PHYSICS_CONSTRAINT_LIST(L)                                                                        \
    template vx_physics_constraint* vx_physics_registry::add_constraint<L>(                                  \
        vx_owned_ptr<vx_physics_constraint>);                                                                \
    template void vx_physics_registry::remove_constraint<L>(vx_physics_constraint*);
// A new list needs its line here, or its remove and destroy operations fail to link when used from
// another source file.
VX_PHYSICS_OBJECT_LIST(e_physics_list::boxes)
VX_PHYSICS_OBJECT_LIST(e_physics_list::cylinders)
VX_PHYSICS_OBJECT_LIST(e_physics_list::spheres)
VX_PHYSICS_OBJECT_LIST(e_physics_list::capsules)
VX_PHYSICS_OBJECT_LIST(e_physics_list::capsule_trees)
VX_PHYSICS_OBJECT_LIST(e_physics_list::convex_meshes)
VX_PHYSICS_OBJECT_LIST(e_physics_list::triangle_meshes)
VX_PHYSICS_OBJECT_LIST(e_physics_list::compound_shapes)
VX_PHYSICS_CONSTRAINT_LIST(e_physics_list::fixed_constraints)
VX_PHYSICS_CONSTRAINT_LIST(e_physics_list::ball_socket_constraints)
VX_PHYSICS_CONSTRAINT_LIST(e_physics_list::cone_twist_constraints)
VX_PHYSICS_CONSTRAINT_LIST(e_physics_list::slider_constraints)
VX_PHYSICS_CONSTRAINT_LIST(e_physics_list::hinge_constraints)
#undef VX_PHYSICS_OBJECT_LIST
#undef VX_PHYSICS_CONSTRAINT_LIST

void vx_physics_registry::remove_rope(vx_physics_rope* rope)
{
    const std::uint32_t i = m_ropes.find(rope);
    if (i == m_ropes.size())
    {
        return;
    }
    // Takes the rope out of the list of each object that holds it, one entry for each anchor.
    // Otherwise a later detach_joints on that object would follow a pointer to a dead rope.
    for (const vx_physics_rope_anchor& anchor : rope->anchors)
    {
        if (anchor.object != nullptr)
        {
            physics_list_erase_first(anchor.object->anchored_ropes, rope);
        }
    }
    rope->anchors.destroy();
    if (rope->body)
    {
        // The world refers to the soft body by raw pointer, so it is taken out before it is
        // destroyed.
        m_simulation.world().removeSoftBody(rope->body.get());
        rope->body.destroy();
    }
    bury(m_ropes.take_swap_last(i));
}

void vx_physics_registry::remove_ghost(vx_physics_ghost_object* ghost)
{
    const std::uint32_t i = m_ghosts.find(ghost);
    if (i == m_ghosts.size())
    {
        return;
    }
    // The steps inside depend on their order: forget_in_ignore_lists reads the ghost's collision
    // object, so it has to run before that is destroyed.
    if (ghost->ghost)
    {
        m_simulation.world().removeCollisionObject(ghost->ghost.get());
        forget_in_ignore_lists(*ghost);
        ghost->ghost.destroy();
    }
    // The shape goes after the ghost object, which points to it.
    ghost->shape.destroy();
    bury(m_ghosts.take_swap_last(i));
}

bool vx_physics_registry::remove_mesh_group(vx_physics_mesh_group* group)
{
    const std::uint32_t i = m_mesh_groups.find(group);
    if (i == m_mesh_groups.size())
    {
        return false;
    }
    // Unlike the other removals, this one keeps the remaining groups in their order.
    bury(m_mesh_groups.take_keep_order(i));
    return true;
}

// ---- Ignore lists ----

void vx_physics_registry::set_ignore_collision_check(vx_physics_scene_object& object,
                                                     vx_physics_scene_object& other, bool on)
{
    // Keeps two lists in step: Bullet's list on `object` names what it ignores, and m_ignored_by
    // on `other` names who ignores it. The second is what lets a dying object be struck from lists
    // it cannot see itself.
    btCollisionObject* own = object.collision_object();
    btCollisionObject* ignored = other.collision_object();
    if (own == nullptr || ignored == nullptr)
    {
        return;
    }
    if (on)
    {
        // Bullet appends without looking for duplicates, and so does the record. Switched on twice
        // and off once, a pair still has one entry on each side and is still ignored.
        own->setIgnoreCollisionCheck(ignored, true);
        other.m_ignored_by.push_back(&object);
        return;
    }
    // Switching off a pair that was never on leaves Bullet's count as it was, say 2 before and 2
    // after. The record is then left alone too, so both sides keep equal numbers of entries.
    const int before = own->getNumObjectsWithoutCollision();
    own->setIgnoreCollisionCheck(ignored, false);
    if (own->getNumObjectsWithoutCollision() < before)
    {
        physics_list_erase_first(other.m_ignored_by, &object);
    }
}

void vx_physics_registry::clear_ignore_collision_checks(vx_physics_scene_object& object)
{
    btCollisionObject* own = object.collision_object();
    if (own == nullptr)
    {
        return;
    }
    // Each pass removes the entry at index 0, so the count falls by one until the list is empty.
    // Entries without a scene object have no record to correct.
    while (own->getNumObjectsWithoutCollision() > 0)
    {
        const btCollisionObject* ignored = own->getObjectWithoutCollision(0);
        if (vx_physics_scene_object* other = vx_physics_scene_object::from_bullet(ignored))
        {
            physics_list_erase_first(other->m_ignored_by, &object);
        }
        own->setIgnoreCollisionCheck(ignored, false);
    }
}

// Clears both directions of the ignore relation for an object about to lose its Bullet object,
// which must still exist here for its address to be found.
void vx_physics_registry::forget_in_ignore_lists(vx_physics_scene_object& object)
{
    btCollisionObject* own = object.collision_object();
    // Moved into a local list, so the object's own record is empty from here on, even when the
    // method returns early.
    vx_ring_array<vx_physics_scene_object*> ignorers(std::move(object.m_ignored_by));
    if (own == nullptr)
    {
        return;
    }
    // Out of the lists that name it: one entry per record.
    for (vx_physics_scene_object* ignorer : ignorers)
    {
        if (btCollisionObject* list_owner = ignorer->collision_object())
        {
            list_owner->setIgnoreCollisionCheck(own, false);
        }
    }
    // Its own list goes with it: the objects it names no longer have it as an ignorer.
    for (int k = 0; k < own->getNumObjectsWithoutCollision(); ++k)
    {
        // Bullet's list on `own` is only read, not emptied, because the callers destroy `own` soon
        // afterwards.
        if (vx_physics_scene_object* other =
                vx_physics_scene_object::from_bullet(own->getObjectWithoutCollision(k)))
        {
            physics_list_erase_first(other->m_ignored_by, &object);
        }
    }
}

// Cuts every tie other records have to the object: joints, rope anchors, then ignore lists. The
// object's body must still be alive.
void vx_physics_registry::detach_joints(vx_physics_scene_object& object)
{
    // Moved out first, because handle->destroy() unlinks the record from its objects and the loop
    // must not run over a list that changes under it.
    vx_ring_array<vx_physics_constraint*> held(std::move(object.constraints));
    for (vx_physics_constraint* handle : held)
    {
        if (handle->constraint)
        {
            m_simulation.world().removeConstraint(handle->constraint.get());
            handle->constraint.destroy();
        }
        // The handle stays listed until its own destroy command; it no longer names this object.
        handle->destroy();
        // The two sides are tested separately, so a joint that names the object on both sides
        // loses both pointers.
        if (handle->object_a == &object)
        {
            handle->object_a = nullptr;
        }
        if (handle->object_b == &object)
        {
            handle->object_b = nullptr;
        }
    }

    vx_ring_array<vx_physics_rope*> anchored(std::move(object.anchored_ropes));
    for (vx_physics_rope* rope : anchored)
    {
        // Runs backwards so that erasing does not skip an entry: with matches at 1 and 2, erasing
        // 2 leaves 1 where it was.
        for (std::uint32_t i = rope->anchors.size(); i-- > 0;)
        {
            if (rope->anchors.at(i).object == &object)
            {
                rope->anchors.erase_at(i);
            }
        }
        if (!rope->body || !object.body)
        {
            continue;
        }
        // The rope stays in the world, no longer held at the nodes this body held.
        btSoftBody& soft = *rope->body;
        // Backwards here as well, since Bullet fills the gap with the last anchor. Removing index
        // 0 of three moves the former index 2 there, and that one has already been checked.
        for (int a = soft.m_anchors.size(); a-- > 0;)
        {
            if (soft.m_anchors[a].m_body == object.body.get())
            {
                soft.m_anchors[a].m_node->m_battach = 0;
                soft.m_anchors.removeAtIndex(a);
            }
        }
        for (int a = 0; a < soft.m_anchors.size(); ++a)
        {
            // A node can be held by several anchors. If one went with this body and another
            // remains, the loop above has cleared the node's flag, so the flag is set again for
            // every anchor still present.
            soft.m_anchors[a].m_node->m_battach = 1;
        }
    }

    forget_in_ignore_lists(object);
}

// ---- After a step ----

void vx_physics_registry::read_back_bodies()
{
    // Tree capsules and triangle meshes are static. The lists are read as one run of indices.
    auto for_each_list = [&](auto&& each)
    {
        each(m_boxes);
        each(m_cylinders);
        each(m_spheres);
        each(m_capsules);
        each(m_convex_meshes);
        each(m_compound_shapes);
    };
    // The lists are laid end to end and numbered through, so that one split serves them all and
    // short lists share a chunk.
    std::uint32_t total = 0;
    for_each_list([&](const auto& list) { total += list.size(); });
    auto read = [&](std::uint32_t begin, std::uint32_t end)
    {
        std::uint32_t first = 0;
        for_each_list(
            [&](const auto& list)
            {
                // Maps the global range to this list's own indices. With 10 boxes and 100
                // cylinders, the range 64 to 128 misses the boxes (0 to 10) and meets the
                // cylinders (10 to 110), reading their indices 54 to 100.
                const std::uint32_t past = first + list.size();
                if (begin < past && first < end)
                    read_back_object_range(list, std::max(begin, first) - first, std::min(end, past) - first);
                first = past;
            });
    };
    constexpr std::uint32_t chunk = 64;
    vx_worker_pool* pool =
        total >= bodies_read_side_by_side ? m_simulation.world().threads().pool() : nullptr;
    // The ranges write to different objects, so they need no lock. The lists must not change while
    // this runs, and `read` refers to locals of this method.
    m_body_split.run(pool, total, chunk, read);
}

void vx_physics_registry::read_back_ropes()
{
    for (const vx_owned_ptr<vx_physics_rope>& rope : m_ropes)
    {
        if (!rope->body)
        {
            continue;
        }
        const btSoftBody& body = *rope->body;
        // The smaller count bounds the copy, so neither array is read or written past its end if
        // the record and the soft body differ in size.
        const std::uint32_t node_count =
            std::min(rope->nodes.size(), static_cast<std::uint32_t>(body.m_nodes.size()));
        for (std::uint32_t j = 0; j < node_count; ++j)
        {
            const btSoftBody::Node& node = body.m_nodes[static_cast<int>(j)];
            vx_physics_rope_node& state = rope->nodes.at(j);
            state.position = vx_vec3d_from_bt(node.m_x);
            // m_q is the node's position before the last step, the partner of m_x.
            state.previous_position = vx_vec3d_from_bt(node.m_q);
            state.normal = vx_vec3_from_bt(node.m_n);
            state.velocity = vx_vec3_from_bt(node.m_v);
        }
        const std::uint32_t link_count =
            std::min(rope->links.size(), static_cast<std::uint32_t>(body.m_links.size()));
        for (std::uint32_t j = 0; j < link_count; ++j)
        {
            const btSoftBody::Link& link = body.m_links[static_cast<int>(j)];
            // Filled by position, so the order of the values must match the order of the link
            // record's fields.
            rope->links.at(j) = {static_cast<float>(link.m_rl), static_cast<float>(link.m_c0),
                                 static_cast<float>(link.m_c1), static_cast<float>(link.m_c2),
                                 vx_vec3_from_bt(link.m_c3)};
        }
    }
}

void vx_physics_registry::read_back_constraints()
{
    for (const vx_owned_ptr<vx_physics_constraint>& slider : m_slider_constraints)
    {
        // A slider without a joint keeps the position it had last.
        if (slider->constraint)
        {
            slider->position = static_cast<float>(
                static_cast<btSliderConstraint*>(slider->constraint.get())->getLinearPos());
        }
    }
    for (const vx_owned_ptr<vx_physics_constraint>& hinge : m_hinge_constraints)
    {
        if (hinge->constraint)
        {
            // In radians. Bullet works the angle out from the bodies' present transforms, whereas
            // the slider's position is a value the constraint stored earlier.
            hinge->position =
                static_cast<float>(static_cast<btHingeConstraint*>(hinge->constraint.get())->getHingeAngle());
        }
    }
    // The solver leaves in the feedback each body's force of the last substep, summed over the
    // three rows; times that substep it is the impulse. A body with locked axes sees less of it,
    // so the larger side counts.
    const btScalar substep = m_simulation.world().getSolverInfo().m_timeStep;
    for (const vx_owned_ptr<vx_physics_constraint>& ball : m_ball_socket_constraints)
    {
        const btJointFeedback* feedback = ball->constraint ? ball->constraint->getJointFeedback() : nullptr;
        // The applied impulse is refreshed only for joints that have a feedback buffer and ask for
        // it; the others keep their old value.
        if (feedback != nullptr && ball->constraint->needsFeedback())
        {
            const btScalar force =
                std::max(feedback->m_appliedForceBodyA.length(), feedback->m_appliedForceBodyB.length());
            // For example, a force of 600 over a substep of 1/60 s is an impulse of 10.
            ball->applied_impulse = static_cast<float>(force * substep);
        }
    }
}

void vx_physics_registry::read_back_ghosts()
{
    // Each ghost reads the world's pairs and manifolds and writes only its own list.
    constexpr std::uint32_t chunk = 32;
    vx_physics_world& world = m_simulation.world();
    // Few ghosts are collected without the pool; a null pointer tells the split so.
    vx_worker_pool* pool = m_ghosts.size() >= ghosts_read_side_by_side ? world.threads().pool() : nullptr;
    auto collect = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
            m_ghosts.at(i)->collect_contacts(world);
    };
    m_ghost_split.run(pool, m_ghosts.size(), chunk, collect);
}

namespace
{
// Keeps the point in the body's list; past the cap it takes the place of the weakest point when
// it is stronger. Gives whether a point was dropped.
bool keep_body_contact(vx_physics_scene_object& object, const vx_physics_body_contact& contact)
{
    // With a cap of 2 and impulses 5 and 3 in the list, a new 4 replaces the 3, while a new 2 is
    // discarded. Both give true, because one point is lost either way.
    vx_ring_array<vx_physics_body_contact>& list = object.body_contacts;
    if (list.size() < object.contact_capacity)
    {
        list.push_back(contact);
        return false;
    }
    std::uint32_t weakest = 0;
    for (std::uint32_t i = 1; i < list.size(); ++i)
    {
        if (list.at(i).impulse < list.at(weakest).impulse)
        {
            weakest = i;
        }
    }
    // Strictly weaker, so among equal impulses the point already kept stays. The emptiness test
    // covers a capacity of zero, where there is no entry to compare with.
    if (!list.empty() && list.at(weakest).impulse < contact.impulse)
    {
        list.at(weakest) = contact;
    }
    return true;
}

float rigid_mass(const btCollisionObject* object)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    // Zero stands for no finite mass: not a rigid body, or one with inverse mass zero such as a
    // static or kinematic body.
    if (body == nullptr || !(body->getInvMass() > 0))
    {
        return 0.0f;
    }
    // An inverse mass of 0.25 gives 4.
    return static_cast<float>(1.0 / body->getInvMass());
}

// One side of a manifold: the points as the reader `object` (body `own`) sees them.
std::uint64_t read_manifold_side(vx_physics_scene_object& object, const btCollisionObject& own,
                                 const btCollisionObject* other, const btPersistentManifold& manifold,
                                 bool own_is_a)
{
    std::uint64_t dropped = 0;
    const btTransform& frame = own.getWorldTransform();
    const float other_mass = rigid_mass(other);
    for (int p = 0; p < manifold.getNumContacts(); ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        // Points kept only within the breaking threshold carry no impulse and no touch.
        if (point.getDistance() > 0 && !(point.getAppliedImpulse() > 0))
        {
            // A point with a gap that did carry an impulse is kept, and so is a touching or
            // penetrating one without any.
            continue;
        }
        const btVector3& world = own_is_a ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
        vx_physics_body_contact contact;
        contact.point = vx_vec3d_from_bt(world);
        // The same point in the reader's body frame, so it stays attached to the body when that
        // moves on.
        contact.local_point = vx_vec3_from_bt(frame.invXform(world));
        // Bullet's normal points from B towards A. Negated for B, it points towards the reader on
        // either side.
        contact.normal = vx_vec3_from_bt(own_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        contact.impulse = static_cast<float>(point.getAppliedImpulse());
        contact.other_mass = other_mass;
        if (keep_body_contact(object, contact))
        {
            ++dropped;
        }
    }
    return dropped;
}
} // namespace

void vx_physics_registry::set_contact_read_back(vx_physics_scene_object& object, std::uint32_t capacity)
{
    if (!object.body)
    {
        return;
    }
    // Clamped before anything is stored, so the cached capacity is also the real cap of the list.
    capacity = std::min(capacity, physics_body_contact_limit);
    // Taken before the capacity is overwritten, because a nonzero old capacity is the only sign
    // that the object is already listed. It prevents a second entry in m_contact_readers.
    const bool listed = object.contact_capacity > 0;
    object.contact_capacity = capacity;
    // Each call throws away the points read so far, even when the capacity stays the same.
    object.body_contacts.destroy();
    if (capacity == 0)
    {
        if (listed)
        {
            physics_list_erase_first(m_contact_readers, &object);
        }
        return;
    }
    // Room for the full cap at once; keep_body_contact does not go beyond it, so the read-back
    // does not have to grow the list.
    object.body_contacts.set_capacity(capacity);
    if (!listed)
    {
        m_contact_readers.push_back(&object);
    }
}

void vx_physics_registry::read_back_body_contacts()
{
    // Counts every call, including those that return early, because it serves as the clock for the
    // interval between log lines.
    ++m_read_backs;
    if (m_contact_readers.empty() || !m_simulation.has_world())
    {
        return;
    }
    for (vx_physics_scene_object* reader : m_contact_readers)
    {
        // Cleared for all readers before any manifold is read, so an object that touches nothing
        // ends up with an empty list instead of old points.
        reader->body_contacts.clear_keeping_storage();
    }
    std::uint64_t dropped = 0;
    btDispatcher& dispatcher = *m_simulation.world().getDispatcher();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        if (manifold.getNumContacts() == 0)
        {
            continue;
        }
        const btCollisionObject* a = manifold.getBody0();
        const btCollisionObject* b = manifold.getBody1();
        vx_physics_scene_object* object_a = vx_physics_scene_object::from_bullet(a);
        vx_physics_scene_object* object_b = vx_physics_scene_object::from_bullet(b);
        // The address test makes sure that the manifold belongs to the object's rigid body. A
        // manifold between two readers is read twice, once from each side.
        if (object_a != nullptr && object_a->contact_capacity > 0 && object_a->body.get() == a)
        {
            dropped += read_manifold_side(*object_a, *a, b, manifold, true);
        }
        if (object_b != nullptr && object_b->contact_capacity > 0 && object_b->body.get() == b)
        {
            dropped += read_manifold_side(*object_b, *b, a, manifold, false);
        }
    }
    if (dropped == 0)
    {
        return;
    }
    // Two counts: a running total, and the drops not yet reported, which go back to zero with each
    // log line.
    m_body_contacts_dropped += dropped;
    m_dropped_untold += dropped;
    // The first drop is reported at once. After that, if the interval were 600 and the last line
    // came at read-back 100, drops up to 699 would only add up, and the first drop from 700 on
    // would print the sum.
    if (!m_drop_told || m_read_backs - m_last_drop_line >= physics_contact_cap_log_interval)
    {
        physics_log("physics: %llu body contact points over their body's cap were dropped\n",
                    static_cast<unsigned long long>(m_dropped_untold));
        m_dropped_untold = 0;
        m_last_drop_line = m_read_backs;
        m_drop_told = true;
    }
}

// ---- Teardown ----

void vx_physics_registry::destroy()
{
    // Records removed earlier are released first, while the world they came from may still be
    // there.
    release_dying();
    if (m_simulation.has_world())
    {
        vx_physics_world& world = m_simulation.world();
        // Joints go before the objects, because a Bullet constraint keeps references to its two
        // bodies.
        for (vx_physics_list<vx_physics_constraint>* joints :
             {&m_fixed_constraints, &m_ball_socket_constraints, &m_cone_twist_constraints,
              &m_slider_constraints, &m_hinge_constraints})
        {
            for (const vx_owned_ptr<vx_physics_constraint>& handle : *joints)
            {
                drop_constraint(world, *handle);
            }
            joints->delete_all();
        }

        destroy_object_list<e_physics_list::boxes>();
        destroy_object_list<e_physics_list::cylinders>();
        destroy_object_list<e_physics_list::spheres>();
        destroy_object_list<e_physics_list::capsules>();
        destroy_object_list<e_physics_list::capsule_trees>();
        destroy_object_list<e_physics_list::convex_meshes>();
        destroy_object_list<e_physics_list::triangle_meshes>();
        destroy_object_list<e_physics_list::compound_shapes>();

        for (const vx_owned_ptr<vx_physics_rope>& rope : m_ropes)
        {
            if (rope->body)
            {
                // Taken out one by one while the world is still at hand; the records themselves
                // are deleted further down.
                world.removeSoftBody(rope->body.get());
                rope->body.destroy();
            }
        }
        for (const vx_owned_ptr<vx_physics_ghost_object>& ghost : m_ghosts)
        {
            if (ghost->ghost)
            {
                world.removeCollisionObject(ghost->ghost.get());
                ghost->ghost.destroy();
            }
            // As in remove_ghost, the shape outlives the ghost object that points to it.
            ghost->shape.destroy();
        }
    }
    m_ghosts.delete_all();
    m_ropes.delete_all();
    m_mesh_groups.delete_all();
    // These are borrowed pointers to objects from the lists above, so the list is emptied without
    // touching what they point to.
    m_contact_readers.destroy();
}
