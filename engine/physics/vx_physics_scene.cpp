/*
 * Turns calls of game code into queued commands and runs the tick that carries them out. A create
 * call makes its handle at once and hands it to a command, so callers hold a pointer before the
 * Bullet side has caught up; destroy and set calls push the raw handle. execute_events then
 * applies the queue between steps, the simulation steps, and read_back refreshes the handles. The
 * three tick functions differ only in where they put those stages, and execute_events and
 * read_back both need the step to be over.
 */
#include "engine/physics/vx_physics_scene.h"

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_read_back.h"
#include "engine/physics/vx_physics_step_task.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_physics_world.h"

#include <algorithm>
#include <cassert>
#include <utility>

void vx_physics_event::execute(vx_physics_scene&) {}

vx_physics_scene::vx_physics_scene() = default;

vx_physics_scene::~vx_physics_scene()
{
    // Teardown order: the step ends, then the records leave the world, then the queued commands
    // go; the world itself goes with the simulation, last.
    m_simulation.wait_for_step();
    m_registry.destroy();
    // A create command was handed the owning pointer of its object, so a create that never ran
    // still holds it here, outside the registry's lists.
    m_events.clear();
    // This pointer owns nothing, and its box went with the lists or the queue above.
    m_default_box = nullptr;
}

vx_physics_scene_object_box* vx_physics_scene::init_world(void* owner,
                                                          vx_physics_substep_handler substep_handler)
{
    m_simulation.init_world(owner, substep_handler);
    // Half extents of 0.5 give sides of 2 * 0.5 = 1, and mass 0 is what Bullet takes as static.
    // The box is only queued here: the returned handle has to wait for the next execute_events
    // like that of any other create call.
    m_default_box = create_box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    return m_default_box;
}

void vx_physics_scene::execute_events()
{
    m_simulation.assert_no_step();
    assert(m_simulation.has_world() && "init_world first");
    // The assert is gone when NDEBUG is defined, so the test is repeated; without a world the
    // queue stays as it is and can run after init_world.
    if (!m_simulation.has_world())
    {
        return;
    }
    // The threads are only asked for (and so made) by a queue long enough to share out.
    vx_worker_pool* pool = m_events.size() >= vx_physics_event_lanes::least_run
                               ? m_simulation.world().threads().pool()
                               : nullptr;
    m_events.execute_events(*this, pool);
    // Comes after the whole queue because commands hold raw handles: one pushed later may still
    // name an object that an earlier one in the same pass destroyed.
    m_registry.release_dying();
}

void vx_physics_scene::tick_begin_overlapped()
{
    // When this answers false, nothing is executed or read back, and the queued commands wait for
    // tick_end_overlapped. When it answers true, the commands run before the read-back, so the
    // handles are filled from the world as the commands left it.
    if (wait_for_step())
    {
        execute_events();
        read_back();
    }
}

// Must follow tick_begin_overlapped in the tick, since execute_events asserts that no step is
// left. Nothing is read back here: the results of the step posted now reach the handles at the
// next tick_begin_overlapped, one tick later.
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
        // Waits only for a step that was really posted; the read-back below runs either way.
        if (post_step(*worker, rate, authority))
        {
            wait_for_step();
        }
    }
    else
    {
        // With no worker the step runs inside this call, as one tick, so there is nothing to wait
        // for.
        step(rate, 1, authority);
    }
    read_back();
}

vx_worker_pool* vx_physics_scene::idle_threads()
{
    // The world is tested first because the pool is reached through it.
    if (!m_simulation.has_world() || m_simulation.step_pending())
        return nullptr;
    return m_simulation.world().threads().pool();
}

void vx_physics_scene::read_back()
{
    m_simulation.assert_no_step();
    // vx_physics_rope::get_node_position works from the cached transforms of the anchored objects,
    // so it follows the new state only once the bodies are read.
    m_registry.read_back_bodies();
    m_registry.read_back_ropes();
    m_registry.read_back_constraints();
    m_registry.read_back_ghosts();
    m_registry.read_back_body_contacts();
}

// ---- Push operations: bodies ----

vx_physics_scene_object_box* vx_physics_scene::create_box(const vx_vec3d& position,
                                                          const vx_vec3& half_extents, float mass,
                                                          std::int32_t group, std::int32_t mask,
                                                          bool no_forces, bool keep_awake)
{
    // The returned handle can go straight into further calls. Commands run in push order, so with
    // create_box, set_friction and destroy_box in one tick the create has run before the other two
    // use the object.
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
    // The three literals are no_forces, keep_awake and axis; axis 0 is y.
    return push_create<event_create_capsule_tree>(vx_make_owned<vx_physics_scene_object_capsule>(
        position, radius, height, mass, group, mask, false, false, 0));
}

void vx_physics_scene::create_convex_mesh(vx_owned_ptr<vx_physics_scene_object_convex_mesh> object)
{
    // No handle comes back, so a caller that needs the object later must keep its raw pointer
    // before moving it in.
    push<event_create_convex_mesh>(std::move(object));
}

vx_physics_mesh_group*
vx_physics_scene::create_triangle_meshes_prebuilt(vx_owned_ptr<vx_physics_mesh_group> group)
{
    // The group is listed now, not by a command, so destroy_triangle_meshes finds it even before
    // any of its creates has run.
    vx_physics_mesh_group* kept = m_registry.adopt<e_physics_list::mesh_groups>(std::move(group));
    // Ownership of each object passes from the group to its own command: a group of 3 queues 3
    // creates.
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
    // Unlike for a box, the two flags travel in the command and not through the object's
    // constructor.
    return push_create<event_create_compound_shape>(
        vx_make_owned<vx_physics_scene_object_compound_shape>(position, mass, group, mask), no_forces,
        keep_awake);
}

namespace
{
template <typename E, typename T>
void push_destroy(vx_physics_scene& scene, T* object)
{
    // Code that meets the object before the destroy runs sees a null user_data instead of an owner
    // that may be gone. A null object skips only this clearing; the command is still queued.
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

// Both capsule kinds share one handle type, so the compiler can't tell them apart: pair this call
// with create_capsule_tree.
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
    // A group that is not listed is left alone, so a second call for a group already removed
    // queues nothing.
    if (!m_registry.list<e_physics_list::mesh_groups>().contains(group))
    {
        return;
    }
    // The destroys are queued before the group is removed, because the loop reads the group's own
    // object list. The objects outlive the group until their commands run.
    for (vx_physics_scene_object_triangle_mesh* object : group->objects)
    {
        push_destroy<event_destroy_triangle_mesh>(*this, object);
    }
    m_registry.remove_mesh_group(group);
}

// ---- Push operations: ropes ----

vx_physics_rope* vx_physics_scene::create_rope(const vx_vec3d& start, const vx_vec3& start_velocity,
                                               const vx_vec3d& end, const vx_vec3& end_velocity,
                                               std::uint32_t segments, float mass,
                                               vx_ring_array<vx_physics_rope_anchor>& anchors,
                                               float rest_length)
{
    assert(m_simulation.has_world() && "init_world first");
    auto rope = vx_make_owned<vx_physics_rope>();
    // A rope needs the world's soft body info to be built. Without a world it is queued with its
    // anchors but with no body, nodes or links.
    if (!m_simulation.has_world())
    {
        rope->anchors.swap(anchors);
        return push_create<event_create_rope>(std::move(rope));
    }
    // Unlike the other create calls, the Bullet object is made here and not by the command. For 10
    // segments build makes 12 nodes.
    rope->build(m_simulation.soft_body_world_info(), start, start_velocity, end, end_velocity, segments, mass,
                rest_length);
    // The new rope's anchor list is empty, so the swap is what leaves the caller's list empty.
    rope->anchors.swap(anchors);
    return push_create<event_create_rope>(std::move(rope));
}

void vx_physics_scene::destroy_rope(vx_physics_rope* rope)
{
    // Pushed directly, without push_destroy: no field of the rope changes at the call.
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
    // The arrays arrive by value and move into the command, so the caller may change or drop its
    // own while the command waits.
    push<event_set_object_rope_node_link_data>(rope, std::move(nodes), std::move(links));
}

// ---- Push operations: ghosts ----

vx_physics_ghost_object* vx_physics_scene::create_ghost(vx_owned_ptr<btConvexShape> shape, std::int32_t group,
                                                        std::int32_t mask, bool forms_pairs)
{
    auto ghost = vx_make_owned<vx_physics_ghost_object>(std::move(shape));
    // Set before the push, which moves the ghost into its command; group and mask go with the
    // command instead.
    ghost->forms_pairs = forms_pairs;
    return push_create<event_create_ghost>(std::move(ghost), group, mask);
}

void vx_physics_scene::destroy_ghost(vx_physics_ghost_object* ghost)
{
    push_destroy<event_destroy_ghost>(*this, ghost);
}

void vx_physics_scene::set_transform_ghost(vx_physics_ghost_object* ghost, const vx_mat4d& transform)
{
    if (ghost != nullptr)
    {
        // Readers see the new transform at once, while Bullet gets it when the command runs. Two
        // calls before that leave the second transform cached and queue two commands, the second
        // running last.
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
