#pragma once
// scene_animals: the scene's side of live animals. An animal record's live object is made and set
// up here (kinds 2 and 3 get none and leave at the next streaming pass; wild animals are discarded
// when they unload), ticked in the record upkeep with the transform and bounds copied back into
// the record, and moved to its body after each physics step.

#include "engine/core/vx_owned_ptr.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/objects/c_scene_object_movable.h"

#include <cstdint>

class c_object_record;
class c_scene;
class c_scene_object;
class c_vehicle_local_container;
class vehicle_water_index;

// Flooded compartments of the scene's loaded vehicles, for animals and loose props. With an index
// (rebuilt this tick) only the vehicles near the point are tried.
class scene_animal_water final : public animal_vehicle_water, public movable_vehicle_water
{
public:
    explicit scene_animal_water(const c_vehicle_local_container& vehicles,
                                const vehicle_water_index* index = nullptr)
        : m_vehicles(vehicles), m_index(index)
    {
    }
    bool flooded_at(const vx_vec3d& point, double& level, vx_vec3& velocity) const override;

private:
    const c_vehicle_local_container& m_vehicles;
    const vehicle_water_index* m_index;
};

// The live object of an animal record, set up with the scene's physics and meshes.
[[nodiscard]] vx_owned_ptr<c_scene_object> scene_make_animal(c_scene& scene, c_object_record& record,
                                                             animal_mesh_library* meshes);
// The local bounds of a live animal: x and z within +-0.19 s, y within +-2.625 s.
[[nodiscard]] vx_aabbd animal_local_bounds(const c_scene_object_animal& animal);
// Every live animal's tick, its transform and bounds copied into its record.
void scene_tick_animals(c_scene& scene, std::uint32_t tick);
// After a physics step: every live animal follows its body.
void scene_sync_animals(c_scene& scene, bool authority);
