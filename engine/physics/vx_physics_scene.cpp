#include "engine/physics/vx_physics_scene.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_read_back.h"
#include "engine/physics/vx_physics_scene_events.h"
#include "engine/physics/vx_physics_step_task.h"

#include <algorithm>
#include <cassert>
#include <utility>

void vx_physics_scene::event::execute(vx_physics_scene&) {}

vx_physics_scene::vx_physics_scene() : step_task(vx_make_owned<vx_physics_step_task>(*this)) {}

vx_physics_scene::~vx_physics_scene()
{
    wait_for_step();
    destroy();
}

vx_physics_scene_object_box* vx_physics_scene::init_world(void* owner,
                                                          vx_physics_substep_handler substep_handler)
{
    assert(!world && "init_world runs once");
    gContactAddedCallback = &vx_physics_scene::on_contact_added;

    btDefaultCollisionConstructionInfo info;
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;
    collision_configuration = vx_make_owned<btDefaultCollisionConfiguration>(info);

    dispatcher = vx_make_owned<btCollisionDispatcher>(collision_configuration.get());
    dispatcher->setNearCallback(&vx_physics_scene::near_callback);
    solver = vx_make_owned<btSequentialImpulseConstraintSolver>();
    broadphase = vx_make_owned<btDbvtBroadphase>(nullptr);
    world = vx_make_owned<vx_physics_world>(dispatcher.get(), broadphase.get(), solver.get(),
                                            collision_configuration.get());

    const btVector3 gravity(0, -10, 0);
    world->setGravity(gravity);
    // Only active objects get their bounds refreshed by a step.
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_linearSlop = btScalar(0.05f);
    world->setInternalTickCallback(substep_handler, owner, false);
    // Ghosts learn of their pairs through this callback; it must be in place before a ghost is
    // added, or the pairs found when it enters the broadphase would never reach it.
    ghost_pair_callback = vx_make_owned<btGhostPairCallback>();
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_pair_callback.get());

    soft_body_world_info = vx_make_owned<btSoftBodyWorldInfo>();
    soft_body_world_info->air_density = 1.2;
    soft_body_world_info->water_density = 0;
    soft_body_world_info->water_offset = 0;
    soft_body_world_info->m_maxDisplacement = 1000;
    soft_body_world_info->water_normal = btVector3(0, 0, 0);
    soft_body_world_info->m_broadphase = broadphase.get();
    soft_body_world_info->m_dispatcher = dispatcher.get();
    soft_body_world_info->m_gravity = gravity;
    soft_body_world_info->m_sparsesdf.Initialize(2383, 256 * 1024);

    default_box = create_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    return default_box;
}

void vx_physics_scene::assert_no_step() const
{
    assert(!step_pending() &&
           "the physics scene was touched while a step may run; call wait_for_step() first");
}

void vx_physics_scene::push_event(vx_owned_ptr<event> command)
{
    event_queue.push_back(std::move(command));
}

void vx_physics_scene::execute_events()
{
    assert_no_step();
    assert(world && "init_world first");
    // The count is read again before every command: commands queued by a command run too.
    for (std::uint32_t i = 0; i < event_queue.size(); ++i)
    {
        event* command = event_queue.at(i).get();
        command->execute(*this);
    }
    event_queue.destroy();
}

// ---- Step protocol ----

int vx_physics_scene::step(std::uint32_t rate, std::uint32_t tick_count, bool authority)
{
    const std::uint32_t substep_rate = rate != 0 ? rate : ticks_per_second;
    const float time_step = static_cast<float>(tick_count) / static_cast<float>(ticks_per_second);
    const float substep =
        authority ? 1.0f / static_cast<float>(substep_rate) : 1.0f / static_cast<float>(ticks_per_second);
    last_step_substeps = world->stepSimulation(time_step, max_substeps, substep);
    return last_step_substeps;
}

void vx_physics_scene::post_step(vx_worker_thread& worker, std::uint32_t rate, bool authority)
{
    assert(!step_pending() && "a posted step must be waited for before the next one");
    step_task->rate = rate;
    step_task->tick_count = 1;
    step_task->authority = authority;
    stepping.store(true, std::memory_order_release);
    worker.post(step_task.get());
}

bool vx_physics_scene::wait_for_step()
{
    if (!step_pending())
    {
        return false;
    }
    step_task->wait();
    stepping.store(false, std::memory_order_release);
    return true;
}

void vx_physics_scene::tick_begin_overlapped()
{
    if (wait_for_step())
    {
        execute_events();
        read_back();
    }
}

void vx_physics_scene::tick_end_overlapped(vx_worker_thread& worker, std::uint32_t rate, bool authority)
{
    execute_events();
    post_step(worker, rate, authority);
}

void vx_physics_scene::tick_synchronous(vx_worker_thread* worker, std::uint32_t rate, bool authority)
{
    execute_events();
    if (worker != nullptr)
    {
        post_step(*worker, rate, authority);
        wait_for_step();
    }
    else
    {
        step(rate, 1, authority);
    }
    read_back();
}

// ---- Read-back ----

void vx_physics_scene::read_back()
{
    assert_no_step();
    read_back_bodies();
    read_back_ropes();
    read_back_constraints();
    for (vx_owned_ptr<vx_physics_ghost_object>& ghost : ghosts)
    {
        ghost->collect_contacts(*world);
    }
}

void vx_physics_scene::read_back_bodies()
{
    // Tree capsules and triangle meshes are static.
    read_back_object_list(boxes);
    read_back_object_list(cylinders);
    read_back_object_list(spheres);
    read_back_object_list(capsules);
    read_back_object_list(convex_meshes);
    read_back_object_list(compound_shapes);
}

void vx_physics_scene::read_back_ropes()
{
    for (vx_owned_ptr<vx_physics_rope>& rope : ropes)
    {
        if (!rope->body)
        {
            continue;
        }
        const btSoftBody& body = *rope->body;
        const std::uint32_t node_count =
            std::min(rope->nodes.size(), static_cast<std::uint32_t>(body.m_nodes.size()));
        for (std::uint32_t j = 0; j < node_count; ++j)
        {
            const btSoftBody::Node& node = body.m_nodes[static_cast<int>(j)];
            vx_physics_rope_node& state = rope->nodes.at(j);
            state.position = vx_vec3d_from_bt(node.m_x);
            state.previous_position = vx_vec3d_from_bt(node.m_q);
            state.normal = vx_vec3_from_bt(node.m_n);
            state.velocity = vx_vec3_from_bt(node.m_v);
        }
        const std::uint32_t link_count =
            std::min(rope->links.size(), static_cast<std::uint32_t>(body.m_links.size()));
        for (std::uint32_t j = 0; j < link_count; ++j)
        {
            const btSoftBody::Link& link = body.m_links[static_cast<int>(j)];
            rope->links.at(j) = {static_cast<float>(link.m_rl), static_cast<float>(link.m_c0),
                                 static_cast<float>(link.m_c1), static_cast<float>(link.m_c2),
                                 vx_vec3_from_bt(link.m_c3)};
        }
    }
}

void vx_physics_scene::read_back_constraints()
{
    for (vx_owned_ptr<vx_physics_constraint>& slider : slider_constraints)
    {
        if (slider->constraint)
        {
            slider->position = static_cast<float>(
                static_cast<btSliderConstraint*>(slider->constraint.get())->getLinearPos());
        }
    }
    for (vx_owned_ptr<vx_physics_constraint>& hinge : hinge_constraints)
    {
        if (hinge->constraint)
        {
            hinge->position =
                static_cast<float>(static_cast<btHingeConstraint*>(hinge->constraint.get())->getHingeAngle());
        }
    }
    for (vx_owned_ptr<vx_physics_constraint>& ball : ball_socket_constraints)
    {
        if (ball->constraint && ball->constraint->needsFeedback())
        {
            ball->applied_impulse = static_cast<float>(ball->constraint->getAppliedImpulse());
        }
    }
}

// ---- Detaching a dying body ----

void vx_physics_scene::detach_joints(vx_physics_scene_object& object)
{
    vx_ring_array<vx_physics_constraint*> held(std::move(object.constraints));
    for (vx_physics_constraint* handle : held)
    {
        if (handle->constraint)
        {
            world->removeConstraint(handle->constraint.get());
            handle->constraint.destroy();
        }
        // The handle stays listed until its own destroy command; it no longer names this object.
        handle->destroy();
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
            soft.m_anchors[a].m_node->m_battach = 1;
        }
    }

    if (object.body)
    {
        forget_in_ignore_lists(object.body.get());
    }
}

void vx_physics_scene::forget_in_ignore_lists(const btCollisionObject* object)
{
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        btCollisionObject& other = *objects[i];
        int entries = 0;
        for (int k = 0; k < other.getNumObjectsWithoutCollision(); ++k)
        {
            entries += other.getObjectWithoutCollision(k) == object ? 1 : 0;
        }
        for (; entries > 0; --entries)
        {
            other.setIgnoreCollisionCheck(object, false);
        }
    }
}

// ---- Teardown ----

void vx_physics_scene::destroy()
{
    if (world)
    {
        for_each_constraint_list(*this,
                                 [this](vx_ring_array<vx_owned_ptr<vx_physics_constraint>>& list)
                                 {
                                     for (vx_owned_ptr<vx_physics_constraint>& handle : list)
                                     {
                                         if (handle->constraint)
                                         {
                                             world->removeConstraint(handle->constraint.get());
                                             handle->constraint.destroy();
                                             handle->destroy();
                                         }
                                     }
                                     list.destroy();
                                 });

        destroy_object_list(boxes);
        destroy_object_list(cylinders);
        destroy_object_list(spheres);
        destroy_object_list(capsules);
        destroy_object_list(capsule_trees);
        destroy_object_list(convex_meshes);
        destroy_object_list(triangle_meshes);
        destroy_object_list(compound_shapes);

        for (vx_owned_ptr<vx_physics_rope>& rope : ropes)
        {
            if (rope->body)
            {
                world->removeSoftBody(rope->body.get());
                rope->body.destroy();
            }
        }
        for (vx_owned_ptr<vx_physics_ghost_object>& ghost : ghosts)
        {
            if (ghost->ghost)
            {
                world->removeCollisionObject(ghost->ghost.get());
                ghost->ghost.destroy();
            }
            ghost->shape.destroy();
        }
    }
    ghosts.destroy();
    ropes.destroy();
    mesh_groups.destroy();
    event_queue.destroy();
    default_box = nullptr;

    if (broadphase)
    {
        broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    }
    soft_body_world_info.destroy();
    world.destroy();
    solver.destroy();
    broadphase.destroy();
    dispatcher.destroy();
    collision_configuration.destroy();
    ghost_pair_callback.destroy();
}

// ---- Bullet hooks ----

bool vx_physics_scene::on_contact_added(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                        const btCollisionObjectWrapper* object1, int, int)
{
    const btCollisionShape* shape = object1->getCollisionShape();
    if (shape->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
    {
        return false;
    }
    const btTriangleShape& triangle = *static_cast<const btTriangleShape*>(shape);
    const btVector3& a = triangle.m_vertices1[0];
    const btVector3& b = triangle.m_vertices1[1];
    const btVector3& c = triangle.m_vertices1[2];
    btVector3 face = (b - a).cross(c - a);
    if (face.length2() == btScalar(0))
    {
        return false;
    }
    face.normalize();
    face = object1->getWorldTransform().getBasis() * face;

    btVector3& normal = point.m_normalWorldOnB;
    const btScalar d = face.dot(normal);
    if (d <= btScalar(0))
    {
        normal -= btScalar(2) * d * face;
    }
    return false;
}

void vx_physics_scene::near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info)
{
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// ---- Push operations: bodies ----

vx_physics_scene_object_box* vx_physics_scene::create_box(const vx_vec3d& position,
                                                          const vx_vec3& half_extents, float mass,
                                                          std::int32_t group, std::int32_t mask,
                                                          bool no_forces, bool keep_awake)
{
    return push_create<event_create_box>(vx_make_owned<vx_physics_scene_object_box>(
        position, half_extents, mass, group, mask, no_forces, keep_awake));
}

vx_physics_scene_object_cylinder* vx_physics_scene::create_cylinder(const vx_vec3d& position, float length,
                                                                    float radius, float mass,
                                                                    std::int32_t group, std::int32_t mask,
                                                                    bool no_forces, std::int32_t axis)
{
    return push_create<event_create_cylinder>(vx_make_owned<vx_physics_scene_object_cylinder>(
        position, length, radius, mass, group, mask, no_forces, axis));
}

vx_physics_scene_object_sphere* vx_physics_scene::create_sphere(const vx_vec3d& position, float radius,
                                                                float mass, std::int32_t group,
                                                                std::int32_t mask, bool keep_awake)
{
    return push_create<event_create_sphere>(
        vx_make_owned<vx_physics_scene_object_sphere>(position, radius, mass, group, mask, keep_awake));
}

vx_physics_scene_object_capsule* vx_physics_scene::create_capsule(const vx_vec3d& position, float radius,
                                                                  float height, float mass,
                                                                  std::int32_t group, std::int32_t mask,
                                                                  bool no_forces, bool keep_awake,
                                                                  std::int32_t axis)
{
    return push_create<event_create_capsule>(vx_make_owned<vx_physics_scene_object_capsule>(
        position, radius, height, mass, group, mask, no_forces, keep_awake, axis));
}

vx_physics_scene_object_capsule* vx_physics_scene::create_capsule_tree(const vx_vec3d& position, float radius,
                                                                       float height, float mass,
                                                                       std::int32_t group, std::int32_t mask)
{
    return push_create<event_create_capsule_tree>(vx_make_owned<vx_physics_scene_object_capsule>(
        position, radius, height, mass, group, mask, false, false, 0));
}

void vx_physics_scene::create_convex_mesh(vx_owned_ptr<vx_physics_scene_object_convex_mesh> object)
{
    push<event_create_convex_mesh>(std::move(object));
}

vx_physics_mesh_group*
vx_physics_scene::create_triangle_meshes_prebuilt(vx_owned_ptr<vx_physics_mesh_group> group)
{
    vx_physics_mesh_group* kept = mesh_groups.push_back(std::move(group)).get();
    for (vx_owned_ptr<vx_physics_scene_object_triangle_mesh>& object : kept->take_pending_objects())
    {
        push<event_create_triangle_mesh_prebuilt>(std::move(object));
    }
    return kept;
}

vx_physics_scene_object_compound_shape*
vx_physics_scene::create_compound_shape(const vx_vec3d& position, float mass, std::int32_t group,
                                        std::int32_t mask, bool no_forces, bool keep_awake)
{
    return push_create<event_create_compound_shape>(
        vx_make_owned<vx_physics_scene_object_compound_shape>(position, mass, group, mask), no_forces,
        keep_awake);
}

namespace
{
template <typename E, typename T>
void push_destroy(vx_physics_scene& scene, T* object)
{
    if (object != nullptr)
    {
        object->user_data = nullptr;
    }
    scene.push<E>(object);
}
} // namespace

void vx_physics_scene::destroy_box(vx_physics_scene_object_box* object)
{
    push_destroy<event_destroy_box>(*this, object);
}

void vx_physics_scene::destroy_cylinder(vx_physics_scene_object_cylinder* object)
{
    push_destroy<event_destroy_cylinder>(*this, object);
}

void vx_physics_scene::destroy_sphere(vx_physics_scene_object_sphere* object)
{
    push_destroy<event_destroy_sphere>(*this, object);
}

void vx_physics_scene::destroy_capsule(vx_physics_scene_object_capsule* object)
{
    push_destroy<event_destroy_capsule>(*this, object);
}

void vx_physics_scene::destroy_capsule_tree(vx_physics_scene_object_capsule* object)
{
    push_destroy<event_destroy_capsule_tree>(*this, object);
}

void vx_physics_scene::destroy_convex_mesh(vx_physics_scene_object_convex_mesh* object)
{
    push_destroy<event_destroy_convex_mesh>(*this, object);
}

void vx_physics_scene::destroy_compound_shape(vx_physics_scene_object_compound_shape* object)
{
    push_destroy<event_destroy_compound_shape>(*this, object);
}

void vx_physics_scene::destroy_triangle_meshes(vx_physics_mesh_group* group)
{
    const std::uint32_t i = physics_list_find(mesh_groups, group);
    if (i == mesh_groups.size())
    {
        return;
    }
    for (vx_physics_scene_object_triangle_mesh* object : group->objects)
    {
        push_destroy<event_destroy_triangle_mesh>(*this, object);
    }
    mesh_groups.erase_at(i);
}

// ---- Push operations: ropes ----

vx_physics_rope* vx_physics_scene::create_rope(const vx_vec3d& start, const vx_vec3& start_velocity,
                                               const vx_vec3d& end, const vx_vec3& end_velocity,
                                               std::uint32_t segments, float mass,
                                               vx_ring_array<vx_physics_rope_anchor>& anchors,
                                               float rest_length)
{
    assert(soft_body_world_info && "init_world first");
    auto rope = vx_make_owned<vx_physics_rope>();
    rope->build(*soft_body_world_info, start, start_velocity, end, end_velocity, segments, mass, rest_length);
    rope->anchors.swap(anchors);
    return push_create<event_create_rope>(std::move(rope));
}

void vx_physics_scene::destroy_rope(vx_physics_rope* rope)
{
    push<event_destroy_rope>(rope);
}

void vx_physics_scene::set_rope_rest_length(vx_physics_rope* rope, float length)
{
    push<event_set_object_rope_rest_length>(rope, length);
}

void vx_physics_scene::set_rope_node_impulse(vx_physics_rope* rope, std::int32_t node, const vx_vec3& force)
{
    push<event_set_object_rope_node_impulse>(rope, node, force);
}

void vx_physics_scene::set_rope_node_link_data(vx_physics_rope* rope, vx_array<vx_physics_rope_node> nodes,
                                               vx_array<vx_physics_rope_link> links)
{
    push<event_set_object_rope_node_link_data>(rope, std::move(nodes), std::move(links));
}

// ---- Push operations: ghosts ----

vx_physics_ghost_object* vx_physics_scene::create_ghost(vx_owned_ptr<btConvexShape> shape, std::int32_t group,
                                                        std::int32_t mask)
{
    return push_create<event_create_ghost>(vx_make_owned<vx_physics_ghost_object>(std::move(shape)), group,
                                           mask);
}

void vx_physics_scene::destroy_ghost(vx_physics_ghost_object* ghost)
{
    push_destroy<event_destroy_ghost>(*this, ghost);
}

void vx_physics_scene::set_transform_ghost(vx_physics_ghost_object* ghost, const vx_mat4d& transform)
{
    if (ghost != nullptr)
    {
        ghost->transform = transform;
    }
    push<event_set_transform_ghost>(ghost, transform);
}

void vx_physics_scene::set_ghost_ignore_collisions(vx_physics_ghost_object* ghost,
                                                   vx_physics_scene_object* other, bool on)
{
    push<event_set_object_ghost_ignore_collisions>(ghost, other, on);
}

void vx_physics_scene::set_ghost_ignore_collisions_ghost(vx_physics_ghost_object* ghost,
                                                         vx_physics_ghost_object* other, bool on)
{
    push<event_set_object_ghost_ignore_collisions_ghost>(ghost, other, on);
}
