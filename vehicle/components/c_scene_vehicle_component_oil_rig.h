#pragma once
// c_scene_vehicle_component_oil_rig: the oil rig component (type 59): its type, cast and the drill
// rod it holds with the rod's joints.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/drill_rod_constraints.h"

#include <cstdint>
#include <vector>

class vx_physics_scene;
class vx_physics_scene_object;

class c_scene_vehicle_component_oil_rig : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_oil_rig* as_oil_rig() override;

    // A new rig whose drill rods are still to be stored ("spawn_rod").
    bool spawn_rod = false;
    // The state byte of the drill-rod record it was last joined to, and how often it was joined.
    std::uint8_t drill_rod_state = 0;
    std::uint32_t drill_rod_joins = 0;

    // The drill rod the rig holds (its object id; 0 none) and the rod's joints as the rig keeps
    // them. The physics constraints over them are not built yet: these store the list only.
    std::uint32_t held_rod_id = 0;
    std::vector<drill_rod_joint> rod_joints;
    // Takes the rod's joint list.
    void apply_rod_constraints(const drill_rod_constraints& rod);
    // Holds the rod and takes its joints with this one (once).
    void update_drill_rod_constraints(vx_physics_scene* physics, std::uint32_t rod_id,
                                      const drill_rod_constraints& rod, const drill_rod_joint& joint);
    // Lets go of the rod when it is the one held.
    void remove_drill_rod_constraints(vx_physics_scene* physics, std::uint32_t rod_id);
    // Before the rig's vehicle goes: lets go of whatever rod it holds and the rod's joints. `body`
    // is the rig body's physics object (holding no joint of them yet).
    void release_drill_rod_links(vx_physics_scene* physics, vx_physics_scene_object* body);
};
