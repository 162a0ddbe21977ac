#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"

e_vehicle_component_type c_scene_vehicle_component_microprocessor::get_type() const
{
    return e_vehicle_component_type::microprocessor;
}

c_scene_vehicle_component_microprocessor* c_scene_vehicle_component_microprocessor::as_microprocessor()
{
    return this;
}

const vx_ring_array<c_definition_voxel>& c_scene_vehicle_component_microprocessor::get_voxels() const
{
    static const vx_ring_array<c_definition_voxel> none;
    return definition != nullptr ? definition->voxels : none;
}

const vx_ring_array<vx_owned_ptr<c_definition_surface>>&
c_scene_vehicle_component_microprocessor::get_buoyancy_surfaces() const
{
    static const vx_ring_array<vx_owned_ptr<c_definition_surface>> none;
    return definition != nullptr ? definition->buoyancy_surfaces : none;
}

float c_scene_vehicle_component_microprocessor::design_mass() const
{
    return static_cast<float>(design.width) * static_cast<float>(design.length);
}
