#pragma once
// c_scene_object_physics_mesh_static: unmoving collision geometry of a tile built from the
// triangle pieces of a physics mesh file, one triangle-mesh body per piece ("physics_meshes");
// optionally lava, marked volcanic or not.

#include "engine/core/vx_fair_mutex.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/tile/c_scene_object_keyed.h"

struct tile_inventory;

class c_scene_object_physics_mesh_static final
    : public c_scene_object_keyed<c_scene_object_physics_mesh_static>
{
public:
    c_scene_object_physics_mesh_static* as_physics_mesh_static() override { return this; }

    static std::span<const tile_key<c_scene_object_physics_mesh_static>> tile_keys();

    // Reads the file into a new group of triangle-mesh bodies, one per piece (mass 0, group 2,
    // mask all), placed at the transform's translation and not yet in the world. True when the
    // file could not be read: the object then has no collision.
    bool build_shapes(vx_fair_mutex& file_lock);
    // Queues the group's bodies into the scene with the transform and flags (1, or 6 with the
    // lava tag), keeping the group in the scene.
    void add_to_physics(vx_physics_scene& physics);
    // Queues the destroy of the group's bodies.
    void remove_from_physics(vx_physics_scene& physics);

    // The translation, then each body whose cached transform differs.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    // The rotation, then the bodies as set_position does.
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;
    // State record: transform, then transform_local; a read moves the bodies.
    void sync_state(vx_physics_scene& physics, vx_binary_stream& stream) override;

    vx_physics_scene* physics_scene = nullptr;
    // The group the scene keeps once added; null without one.
    vx_physics_mesh_group* mesh_group = nullptr;
    // Built by build_shapes and owned here until added.
    vx_owned_ptr<vx_physics_mesh_group> pending_group;
    vx_string file_name;
    std::uint32_t physics_material = 0;
    std::int32_t surface_tag = 0;
    bool is_volcanic = false;

    // The slot of its tile's mesh index that names the group too (not owned); emptied when the
    // group leaves the scene.
    vx_physics_mesh_group** tile_slot = nullptr;
    // Not in the file: the stock of its tile while placed, set on volcanic lava meshes; not owned.
    tile_inventory* inventory = nullptr;
};
