#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

e_vehicle_component_type c_scene_vehicle_component_oil_rig::get_type() const
{
    return e_vehicle_component_type::oil_rig;
}

c_scene_vehicle_component_oil_rig* c_scene_vehicle_component_oil_rig::as_oil_rig()
{
    return this;
}

void c_scene_vehicle_component_oil_rig::apply_rod_constraints(const drill_rod_constraints& rod)
{
    rod_joints = rod.joints;
}

void c_scene_vehicle_component_oil_rig::update_drill_rod_constraints(vx_physics_scene* /*physics*/,
                                                                     std::uint32_t rod_id,
                                                                     const drill_rod_constraints& rod,
                                                                     const drill_rod_joint& joint)
{
    held_rod_id = rod_id;
    rod_joints = rod.joints;
    for (const drill_rod_joint& kept : rod_joints)
    {
        if (kept.same_place(joint))
            return;
    }
    if (rod_joints.size() < drill_rod_constraints::joint_limit)
        rod_joints.push_back(joint);
}

void c_scene_vehicle_component_oil_rig::remove_drill_rod_constraints(vx_physics_scene* /*physics*/,
                                                                     std::uint32_t rod_id)
{
    if (held_rod_id != rod_id)
        return;
    held_rod_id = 0;
    rod_joints.clear();
}

void c_scene_vehicle_component_oil_rig::release_drill_rod_links(vx_physics_scene* /*physics*/,
                                                                vx_physics_scene_object* /*body*/)
{
    held_rod_id = 0;
    rod_joints.clear();
}
