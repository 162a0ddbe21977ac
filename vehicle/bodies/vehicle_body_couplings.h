#pragma once
// The couplings of a body's components and the machine islands built over them, in the order the
// vehicle load runs them per body: pair_couplings, build_modular_engine_islands,
// build_steam_islands, build_train_islands.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"

class c_scene_vehicle_body;
class c_scene_vehicle_component_base;
class c_definition_coupling;

// Where a coupling of a placed component lies in the body: its voxel, the voxel it faces and its
// alignment (zero when none is required), the definition's mirror flags applied before the turn.
struct vehicle_coupling_place
{
    vx_vec3i voxel;
    vx_vec3i neighbour;
    vx_vec3i alignment;
};
[[nodiscard]] vehicle_coupling_place coupling_place(const c_scene_vehicle_component_base& component,
                                                    const c_definition_coupling& coupling);

// Joins each unpaired coupling of the body's dynamic components to the first matching unpaired
// coupling of the component on its facing voxel (same type, genders 1-2 or either 0, facing each
// other, alignment as the definitions ask).
void pair_couplings(c_scene_vehicle_body& body);

// Coolant islands from every cooled engine part without one, then engine islands from every
// engine-starting part without one; the new islands are appended to the vehicle's lists.
void build_modular_engine_islands(c_scene_vehicle_body& body,
                                  vx_ring_array<vx_owned_ptr<c_vehicle_engine_island>>& engine_islands,
                                  vx_ring_array<vx_owned_ptr<c_vehicle_coolant_island>>& coolant_islands);

// Ore islands from steam parts of types 4 to 9, piston islands from parts of type 3.
void build_steam_islands(c_scene_vehicle_body& body,
                         vx_ring_array<vx_owned_ptr<c_vehicle_ore_island>>& ore_islands,
                         vx_ring_array<vx_owned_ptr<c_vehicle_piston_island>>& piston_islands);

// Rebuilds the body's train islands, leaders and end flags.
void build_train_islands(c_scene_vehicle_body& body);
