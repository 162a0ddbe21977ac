/*
 * Declares operations on a physics scene as objects: the constructor only stores the arguments,
 * and the effect comes when execute is called with the scene. Create commands own their object
 * until adopt or the registry takes it. Destroy and set commands carry bare pointers that own
 * nothing, so the record has to outlive the wait until the command runs. Destroying a body needs
 * no code beyond the template, since the list given as its argument fixes both the record type and
 * the place to look.
 */
#pragma once
// Commands that create and destroy the scene's bodies, ropes and ghosts, and act on ropes and
// ghosts. Each holds its target first, then its payload; the push operations of
// vx_physics_scene build them, and game code may build and push them itself.

#include "engine/physics/vx_physics_scene.h"

#include <utility>

// Base of the create commands: owns the object until the command runs, then the scene's list
// of the object's kind owns it. A command deleted without having run deletes its object.
template <typename T>
class vx_physics_create_event : public vx_physics_scene::event
{
public:
    // Takes the pointer by value, so the caller must move its ownership in and can't keep a second
    // owner.
    explicit vx_physics_create_event(vx_owned_ptr<T> object) : object(std::move(object)) {}

    // The object while the command holds it, else null.
    [[nodiscard]] T* target() const { return object.get(); }

protected:
    // Takes the object out of the command and appends it to the scene's list L.
    template <e_physics_list L>
    T* adopt(vx_physics_scene& scene)
    {
        // Leaves the command's pointer empty, so target() returns null from here on and execute
        // has nothing to give on a second run. Code that goes on working with the object must use
        // the returned pointer.
        return scene.registry().adopt<L>(std::move(object));
    }

    vx_owned_ptr<T> object;
};

// Base of the destroy commands of bodies: removes the object from the scene's list L and
// deletes it; an object not in that list is left alone.
template <e_physics_list L>
class vx_physics_destroy_event : public vx_physics_scene::event
{
public:
    using record_type = physics_record_t<L>;

    // Stores the pointer without reading through it; the lookup happens in execute.
    explicit vx_physics_destroy_event(record_type* object) : object(object) {}
    void execute(vx_physics_scene& scene) override { scene.registry().remove_object<L>(object); }

    // Not owned by the command: dropping the command without running it leaves the object in the
    // scene.
    record_type* object;
};

// Carries no settings of its own; size, no_forces and keep_awake are read from the box record when
// the command runs.
class vx_physics_scene::event_create_box final : public vx_physics_create_event<vx_physics_scene_object_box>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// The record builds its own shape from the world it is given, so execute makes no separate
// create_rigid_body call.
class vx_physics_scene::event_create_cylinder final
    : public vx_physics_create_event<vx_physics_scene_object_cylinder>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_create_sphere final
    : public vx_physics_create_event<vx_physics_scene_object_sphere>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// Enters the scene through the registry's add_capsule and not through adopt.
class vx_physics_scene::event_create_capsule final
    : public vx_physics_create_event<vx_physics_scene_object_capsule>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// Holds the same record type as event_create_capsule, so the compiler can't tell a mix-up of the
// two; only the target list differs. The matching destroy command is event_destroy_capsule_tree.
class vx_physics_scene::event_create_capsule_tree final
    : public vx_physics_create_event<vx_physics_scene_object_capsule>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// The shape is built when the command runs, not when it is pushed.
class vx_physics_scene::event_create_convex_mesh final
    : public vx_physics_create_event<vx_physics_scene_object_convex_mesh>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// Expects the shape to be in the record already, since execute builds none. A record without a
// shape is listed but gets no body.
class vx_physics_scene::event_create_triangle_mesh_prebuilt final
    : public vx_physics_create_event<vx_physics_scene_object_triangle_mesh>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override;
};

// The compound's shape must be ready in the record before the command runs.
class vx_physics_scene::event_create_compound_shape final
    : public vx_physics_create_event<vx_physics_scene_object_compound_shape>
{
public:
    // In the initializer list `object` means the parameter, which is moved into the base.
    event_create_compound_shape(vx_owned_ptr<vx_physics_scene_object_compound_shape> object, bool no_forces,
                                bool keep_awake)
        : vx_physics_create_event(std::move(object)), no_forces(no_forces), keep_awake(keep_awake)
    {
    }
    void execute(vx_physics_scene& scene) override;

    // Handed to create_rigid_body along with keep_awake when the command runs.
    bool no_forces;
    bool keep_awake;
};

class vx_physics_scene::event_destroy_box final : public vx_physics_destroy_event<e_physics_list::boxes>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

class vx_physics_scene::event_destroy_cylinder final
    : public vx_physics_destroy_event<e_physics_list::cylinders>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

class vx_physics_scene::event_destroy_sphere final : public vx_physics_destroy_event<e_physics_list::spheres>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

class vx_physics_scene::event_destroy_capsule final
    : public vx_physics_destroy_event<e_physics_list::capsules>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

// Searches the capsule_trees list only; a capsule created with event_create_capsule is not found
// there and stays.
class vx_physics_scene::event_destroy_capsule_tree final
    : public vx_physics_destroy_event<e_physics_list::capsule_trees>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

class vx_physics_scene::event_destroy_convex_mesh final
    : public vx_physics_destroy_event<e_physics_list::convex_meshes>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

class vx_physics_scene::event_destroy_compound_shape final
    : public vx_physics_destroy_event<e_physics_list::compound_shapes>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

// Also the way to remove a mesh that was listed without a body, since the search goes by list
// entry.
class vx_physics_scene::event_destroy_triangle_mesh final
    : public vx_physics_destroy_event<e_physics_list::triangle_meshes>
{
public:
    using vx_physics_destroy_event::vx_physics_destroy_event;
};

// ---- Ropes ----

class vx_physics_scene::event_create_rope final : public vx_physics_create_event<vx_physics_rope>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    // Attaches the anchors, enters the soft body into the world and then passes the rope to the
    // scene.
    void execute(vx_physics_scene& scene) override;
};

// Ropes have a removal function of their own in the registry, so this doesn't use the list-based
// destroy template.
class vx_physics_scene::event_destroy_rope final : public vx_physics_scene::event
{
public:
    explicit event_destroy_rope(vx_physics_rope* rope) : rope(rope) {}
    void execute(vx_physics_scene& scene) override;

    vx_physics_rope* rope;
};

class vx_physics_scene::event_set_object_rope_rest_length final : public vx_physics_scene::event
{
public:
    event_set_object_rope_rest_length(vx_physics_rope* rope, float length) : rope(rope), length(length) {}
    void execute(vx_physics_scene& scene) override;

    vx_physics_rope* rope;
    // Passed to the rope's set_rest_length as given; no range is checked on the way.
    float length;
};

class vx_physics_scene::event_set_object_rope_node_impulse final : public vx_physics_scene::event
{
public:
    event_set_object_rope_node_impulse(vx_physics_rope* rope, std::int32_t node, const vx_vec3& force)
        : rope(rope), node(node), force(force)
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_physics_rope* rope;
    // Signed, so that a negative index can be recognised and refused together with one past the
    // last node.
    std::int32_t node;
    // Goes into Bullet's force accumulator for the node, so commands run before the same step add
    // up: (0, 1, 0) twice acts as (0, 2, 0).
    vx_vec3 force;
};

// Restores a saved simulation state of a rope; a half whose count differs from the soft
// body's, or that holds a value that is not a finite number, is skipped.
class vx_physics_scene::event_set_object_rope_node_link_data final : public vx_physics_scene::event
{
public:
    // The arrays are taken by value and moved in, so the command doesn't depend on the caller's
    // data while it waits.
    event_set_object_rope_node_link_data(vx_physics_rope* rope, vx_array<vx_physics_rope_node> nodes,
                                         vx_array<vx_physics_rope_link> links)
        : rope(rope), nodes(std::move(nodes)), links(std::move(links))
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_physics_rope* rope;
    // Entry i belongs to node i of the soft body; links pair up with the soft body's links in the
    // same way.
    vx_array<vx_physics_rope_node> nodes;
    vx_array<vx_physics_rope_link> links;
};

// ---- Ghosts ----

class vx_physics_scene::event_create_ghost final : public vx_physics_create_event<vx_physics_ghost_object>
{
public:
    event_create_ghost(vx_owned_ptr<vx_physics_ghost_object> ghost, std::int32_t group, std::int32_t mask)
        : vx_physics_create_event(std::move(ghost)), group(group), mask(mask)
    {
    }
    void execute(vx_physics_scene& scene) override;

    // The group and mask are bit sets given to Bullet as the ghost enters the world.
    std::int32_t group;
    std::int32_t mask;
};

class vx_physics_scene::event_destroy_ghost final : public vx_physics_scene::event
{
public:
    explicit event_destroy_ghost(vx_physics_ghost_object* ghost) : ghost(ghost) {}
    void execute(vx_physics_scene& scene) override;

    vx_physics_ghost_object* ghost;
};

class vx_physics_scene::event_set_transform_ghost final : public vx_physics_scene::event
{
public:
    event_set_transform_ghost(vx_physics_ghost_object* ghost, const vx_mat4d& transform)
        : ghost(ghost), transform(transform)
    {
    }
    void execute(vx_physics_scene& scene) override;
    // Names the ghost as this command's target. The other ghost commands here leave the base's
    // answer in place.
    [[nodiscard]] const void* own_target() const override { return ghost; }

    vx_physics_ghost_object* ghost;
    // A copy, so later changes to the caller's matrix don't reach a waiting command.
    vx_mat4d transform;
};

// For a ghost and an object with a body. A ghost given as `other` would compile, but it would be
// tested for a body; event_set_object_ghost_ignore_collisions_ghost is the one for two ghosts.
class vx_physics_scene::event_set_object_ghost_ignore_collisions final : public vx_physics_scene::event
{
public:
    event_set_object_ghost_ignore_collisions(vx_physics_ghost_object* ghost, vx_physics_scene_object* other,
                                             bool on)
        : ghost(ghost), other(other), on(on)
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_physics_ghost_object* ghost;
    vx_physics_scene_object* other;
    // Passed straight to the registry's set_ignore_collision_check as the new state of the pair.
    bool on;
};

class vx_physics_scene::event_set_object_ghost_ignore_collisions_ghost final : public vx_physics_scene::event
{
public:
    event_set_object_ghost_ignore_collisions_ghost(vx_physics_ghost_object* ghost,
                                                   vx_physics_ghost_object* other, bool on)
        : ghost(ghost), other(other), on(on)
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_physics_ghost_object* ghost;
    vx_physics_ghost_object* other;
    bool on;
};
