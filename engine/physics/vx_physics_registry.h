#pragma once
// The records of the physics scene: one owning list per kind of body, rope, ghost, mesh group
// and joint, and the list work of their create and destroy commands (add to a list and build
// the Bullet side; take out of the world and delete). Each record knows its position in its
// list, and each object knows who ignores it, so a destroy costs the same in any size of world.
//
// Only the logic thread changes the lists, and only while no step runs (the commands run in
// the scene's execute_events); outside the physics code the lists are read-only.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_list.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <cstdint>

class vx_physics_scene;
class vx_physics_simulation;

// The scene's lists, in teardown order within each family.
enum class e_physics_list : std::uint8_t
{
    boxes,
    cylinders,
    spheres,
    // Characters, birds, ragdoll bones.
    capsules,
    // Tree trunks (static).
    capsule_trees,
    convex_meshes,
    // Static terrain and mesh objects.
    triangle_meshes,
    // Vehicle bodies and other compounds.
    compound_shapes,
    ropes,
    ghosts,
    mesh_groups,
    fixed_constraints,
    ball_socket_constraints,
    cone_twist_constraints,
    slider_constraints,
    hinge_constraints,
};

// The joint kinds of the scene.
enum class e_physics_constraint_kind
{
    fixed,
    ball_socket,
    cone_twist,
    slider,
    hinge,
};

// The record type of each list.
template <e_physics_list L>
struct physics_list_traits
{
    using type = vx_physics_constraint;
};
template <>
struct physics_list_traits<e_physics_list::boxes>
{
    using type = vx_physics_scene_object_box;
};
template <>
struct physics_list_traits<e_physics_list::cylinders>
{
    using type = vx_physics_scene_object_cylinder;
};
template <>
struct physics_list_traits<e_physics_list::spheres>
{
    using type = vx_physics_scene_object_sphere;
};
template <>
struct physics_list_traits<e_physics_list::capsules>
{
    using type = vx_physics_scene_object_capsule;
};
template <>
struct physics_list_traits<e_physics_list::capsule_trees>
{
    using type = vx_physics_scene_object_capsule;
};
template <>
struct physics_list_traits<e_physics_list::convex_meshes>
{
    using type = vx_physics_scene_object_convex_mesh;
};
template <>
struct physics_list_traits<e_physics_list::triangle_meshes>
{
    using type = vx_physics_scene_object_triangle_mesh;
};
template <>
struct physics_list_traits<e_physics_list::compound_shapes>
{
    using type = vx_physics_scene_object_compound_shape;
};
template <>
struct physics_list_traits<e_physics_list::ropes>
{
    using type = vx_physics_rope;
};
template <>
struct physics_list_traits<e_physics_list::ghosts>
{
    using type = vx_physics_ghost_object;
};
template <>
struct physics_list_traits<e_physics_list::mesh_groups>
{
    using type = vx_physics_mesh_group;
};

template <e_physics_list L>
using physics_record_t = typename physics_list_traits<L>::type;

// The joint kind kept in a constraint list.
template <e_physics_list L>
constexpr e_physics_constraint_kind physics_constraint_kind()
{
    static_assert(L >= e_physics_list::fixed_constraints, "not a constraint list");
    switch (L)
    {
    case e_physics_list::fixed_constraints:
        return e_physics_constraint_kind::fixed;
    case e_physics_list::ball_socket_constraints:
        return e_physics_constraint_kind::ball_socket;
    case e_physics_list::cone_twist_constraints:
        return e_physics_constraint_kind::cone_twist;
    case e_physics_list::slider_constraints:
        return e_physics_constraint_kind::slider;
    default:
        return e_physics_constraint_kind::hinge;
    }
}

class vx_physics_registry
{
public:
    // The fewest ghosts whose contacts are read side by side on the physics threads (fewer cost
    // less read in order than the threads' wake-up).
    static constexpr std::uint32_t ghosts_read_side_by_side = 512;
    // The fewest bodies (of all kinds) read back side by side on the physics threads.
    static constexpr std::uint32_t bodies_read_side_by_side = 512;

    // `scene` is handed to destroy listeners; `simulation` holds the world the records enter.
    vx_physics_registry(vx_physics_scene& scene, vx_physics_simulation& simulation);
    // Tears down whatever is still listed (destroy).
    ~vx_physics_registry();
    vx_physics_registry(const vx_physics_registry&) = delete;
    vx_physics_registry& operator=(const vx_physics_registry&) = delete;

    // The list of kind L, read-only.
    template <e_physics_list L>
    [[nodiscard]] const vx_physics_list<physics_record_t<L>>& list() const
    {
        return const_cast<vx_physics_registry*>(this)->mutable_list<L>();
    }

    // ---- Adding ----
    // Appends the record to list L and returns it; its Bullet side is the caller's to make.
    template <e_physics_list L>
    physics_record_t<L>* adopt(vx_owned_ptr<physics_record_t<L>> record)
    {
        return mutable_list<L>().push_back(std::move(record));
    }
    // Appends the capsule (plain or tree list) and builds its shape and body in the world.
    template <e_physics_list L>
    vx_physics_scene_object_capsule* add_capsule(vx_owned_ptr<vx_physics_scene_object_capsule> object);
    // Appends the record; when both objects have a body, links it to them and adds a Bullet
    // constraint of the list's kind to the world.
    template <e_physics_list L>
    vx_physics_constraint* add_constraint(vx_owned_ptr<vx_physics_constraint> record);

    // ---- Removing (a record not in its list is left alone) ----
    // Runs the object's destroy listeners, takes its body and joints out of the world and
    // deletes it; the last object moves into its place.
    template <e_physics_list L>
    void remove_object(physics_record_t<L>* object);
    // Takes the record out of the list (the last record moves into its place), removes and
    // deletes its Bullet constraint, unlinks it and deletes it.
    template <e_physics_list L>
    void remove_constraint(vx_physics_constraint* record);
    // Unhooks the rope from its anchored objects, takes its soft body out of the world, deletes it.
    void remove_rope(vx_physics_rope* rope);
    // Takes the ghost out of the world and of every ignore list and deletes it.
    void remove_ghost(vx_physics_ghost_object* ghost);
    // Deletes the group record (not its objects), keeping the order of the other groups; false
    // when it is not listed.
    bool remove_mesh_group(vx_physics_mesh_group* group);
    // Runs the destroy listeners of every object of list L in order and takes the bodies out of
    // the world, then deletes every object and releases the list.
    template <e_physics_list L>
    void destroy_object_list();

    // ---- Ignore lists ----
    // `object`'s Bullet object skips (on) or again considers (off, one entry) `other`'s.
    void set_ignore_collision_check(vx_physics_scene_object& object, vx_physics_scene_object& other, bool on);
    // Empties `object`'s ignore list.
    void clear_ignore_collision_checks(vx_physics_scene_object& object);
    // Takes a dying object, already out of the world, out of every ignore list that names it, and
    // forgets its own list, so that no list keeps its address for a later object to reuse.
    void forget_in_ignore_lists(vx_physics_scene_object& object);
    // A dying body first loses the constraints and rope anchors that still hold it, so that
    // Bullet keeps no pointer to it; then it leaves the ignore lists.
    void detach_joints(vx_physics_scene_object& object);

    // ---- After a step ----
    // Cached transforms and velocities of the moving bodies; each object writes only its own, so
    // many are read side by side.
    void read_back_bodies();
    // Node and link states of the ropes.
    void read_back_ropes();
    // Slider positions, hinge angles, ball-socket impulses.
    void read_back_constraints();
    // The ghosts' contacts.
    void read_back_ghosts();
    // The contact points of the bodies that asked for them, each list refilled up to its cap.
    void read_back_body_contacts();

    // ---- Contact read-back ----
    // From the next read-back on, the body keeps up to `capacity` (at most
    // physics_body_contact_limit) contact points per step; 0 stops it and empties its list. A
    // record without a body is left alone. The list's storage is reserved here, not per step.
    void set_contact_read_back(vx_physics_scene_object& object, std::uint32_t capacity);
    // Points dropped over a body's cap since the world was made.
    [[nodiscard]] std::uint64_t body_contacts_dropped() const { return m_body_contacts_dropped; }

    // Deletes the records taken out since the last call. Records leave the world and their
    // lists at once, but are deleted only after the batch of commands that took them out, so a
    // later command of the same batch that names one finds it unlisted and does nothing.
    void release_dying() noexcept { m_dying.destroy(); }

    // Teardown: joints, bodies, ropes and ghosts out of the world and deleted; groups and every
    // list freed. The world itself stays.
    void destroy();

private:
    template <e_physics_list L>
    vx_physics_list<physics_record_t<L>>& mutable_list();

    // Out of its list and of the world; deleted by release_dying.
    void bury(vx_owned_ptr<vx_physics_list_entry> record) { m_dying.push_back(std::move(record)); }

    vx_physics_scene& m_scene;
    vx_physics_simulation& m_simulation;
    vx_ring_array<vx_owned_ptr<vx_physics_list_entry>> m_dying;
    // Not owned: the bodies that keep their contact points (contact_capacity > 0).
    vx_ring_array<vx_physics_scene_object*> m_contact_readers;
    std::uint64_t m_read_backs = 0;
    std::uint64_t m_body_contacts_dropped = 0;
    // Dropped points not yet told, and the read-back of the last line about them.
    std::uint64_t m_dropped_untold = 0;
    std::uint64_t m_last_drop_line = 0;
    bool m_drop_told = false;
    // The ghosts' contacts are read side by side on the physics threads when there are many.
    vx_pool_split m_ghost_split;
    vx_pool_split m_body_split;

    vx_physics_list<vx_physics_scene_object_box> m_boxes;
    vx_physics_list<vx_physics_scene_object_cylinder> m_cylinders;
    vx_physics_list<vx_physics_scene_object_sphere> m_spheres;
    vx_physics_list<vx_physics_scene_object_capsule> m_capsules;
    vx_physics_list<vx_physics_scene_object_capsule> m_capsule_trees;
    vx_physics_list<vx_physics_scene_object_convex_mesh> m_convex_meshes;
    vx_physics_list<vx_physics_scene_object_triangle_mesh> m_triangle_meshes;
    vx_physics_list<vx_physics_scene_object_compound_shape> m_compound_shapes;
    vx_physics_list<vx_physics_rope> m_ropes;
    vx_physics_list<vx_physics_ghost_object> m_ghosts;
    vx_physics_list<vx_physics_mesh_group> m_mesh_groups;
    vx_physics_list<vx_physics_constraint> m_fixed_constraints;
    vx_physics_list<vx_physics_constraint> m_ball_socket_constraints;
    vx_physics_list<vx_physics_constraint> m_cone_twist_constraints;
    vx_physics_list<vx_physics_constraint> m_slider_constraints;
    vx_physics_list<vx_physics_constraint> m_hinge_constraints;
};

template <e_physics_list L>
vx_physics_list<physics_record_t<L>>& vx_physics_registry::mutable_list()
{
    using enum e_physics_list;
    if constexpr (L == boxes)
        return m_boxes;
    else if constexpr (L == cylinders)
        return m_cylinders;
    else if constexpr (L == spheres)
        return m_spheres;
    else if constexpr (L == capsules)
        return m_capsules;
    else if constexpr (L == capsule_trees)
        return m_capsule_trees;
    else if constexpr (L == convex_meshes)
        return m_convex_meshes;
    else if constexpr (L == triangle_meshes)
        return m_triangle_meshes;
    else if constexpr (L == compound_shapes)
        return m_compound_shapes;
    else if constexpr (L == ropes)
        return m_ropes;
    else if constexpr (L == ghosts)
        return m_ghosts;
    else if constexpr (L == mesh_groups)
        return m_mesh_groups;
    else if constexpr (L == fixed_constraints)
        return m_fixed_constraints;
    else if constexpr (L == ball_socket_constraints)
        return m_ball_socket_constraints;
    else if constexpr (L == cone_twist_constraints)
        return m_cone_twist_constraints;
    else if constexpr (L == slider_constraints)
        return m_slider_constraints;
    else
        return m_hinge_constraints;
}
