#pragma once
// What the body build and attach need beside the body: its per-body load data, the drawing side
// (a render seam that does nothing on the headless server) and the compartment rebuild, reached
// through a function that does nothing until the program sets it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/body_render_chunks.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"

#include <cstdint>

class c_scene_vehicle_body;

// Prepared on the loading worker by the build, consumed by attach on the simulation thread.
struct vehicle_body_load_data
{
    // The collision-hull builder: pieces of every solid voxel, merged into hulls, and the box
    // shapes of box-shaped components.
    c_vehicle_block_shape_set hulls;
    // The compound's children made from `hulls` on the loading worker (prepare_physics_children),
    // which the attach takes whole; null when the attach is to make them itself.
    vx_owned_ptr<vx_physics_compound_children> children;
    // Per piece of `hulls`, the hull the children took from it (null for a box piece), for a
    // shape view drawn at the attach.
    vx_ring_array<const c_vehicle_convex_hull*> prepared_hulls;
    // The chunk meshes of the block and damage sets, made by the build's render step for the
    // attach to upload.
    body_chunk_prepared_list block_meshes;
    body_chunk_prepared_list damage_meshes;
};

// The drawing side of a body's build and attach. Every operation does nothing here; a client
// overrides them. Passing null means the same.
class vehicle_body_render_seam
{
public:
    virtual ~vehicle_body_render_seam() = default;

    // Build step 1, on the loading worker: writes only the load data and the body.
    virtual void rebuild_render_chunks(c_scene_vehicle_body&, vehicle_body_load_data&) {}
    // Attach steps 1-4: chunk upload, compartment and seal meshes, the quad geometry of 1024 quads
    // and the particle quads.
    virtual void upload_render_chunks(c_scene_vehicle_body&, vehicle_body_load_data&) {}
    virtual void upload_compartment_meshes(c_scene_vehicle_body&) {}
    virtual void create_quad_geometry(c_scene_vehicle_body&) {}
    virtual void create_particle_quads(c_scene_vehicle_body&) {}
    // Attach step 5, for a body that is not static.
    virtual void create_wake_geometry(c_scene_vehicle_body&, std::uint32_t /*capacity*/, float /*size*/) {}
    // Attach step 7: the shape view pieces are ready in the body.
    virtual void build_shape_view_mesh(c_scene_vehicle_body&) {}
    // Release and clear.
    virtual void release_door_seals(c_scene_vehicle_body&) {}
    virtual void release_body_resources(c_scene_vehicle_body&) {}
    // The damage set's chunk keyed `key` after fire, a collision or a repair changed it.
    virtual void rebuild_damage_chunk(c_scene_vehicle_body&, const vx_vec3i& /*key*/) {}
    // Every damage chunk of the body, after a state read changed damage levels.
    virtual void rebuild_all_damage_chunks(c_scene_vehicle_body&) {}
    // Whether shape view pieces are wanted (something draws them).
    [[nodiscard]] virtual bool draws_shape_view() const { return false; }
};

// Build step 7 in place of the body's own compartment rebuild (tests give fixture sets): finds
// the body's compartments and fills its compartment list for the components.
using vehicle_compartment_rebuild_fn = void (*)(c_scene_vehicle_body& body, c_vehicle_block_shape_set& hulls);

// Set before any load runs; null (the default) runs `rebuild_compartments`.
void set_vehicle_compartment_rebuild(vehicle_compartment_rebuild_fn rebuild);
[[nodiscard]] vehicle_compartment_rebuild_fn get_vehicle_compartment_rebuild();
