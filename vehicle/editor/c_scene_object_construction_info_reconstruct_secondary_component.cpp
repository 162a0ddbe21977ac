/*
 * Copies the colours out of a component, so the record doesn't depend on it afterwards. The array
 * gets the source's size first and is then filled by index; no surfaces give an empty array.
 */
#include "vehicle/editor/c_scene_object_construction_info_reconstruct_secondary_component.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"

c_scene_object_construction_info_reconstruct_secondary_component::
    c_scene_object_construction_info_reconstruct_secondary_component(
        const c_scene_vehicle_component_base& secondary)
    : color_base(secondary.color_base), color_base_2(secondary.color_base_2),
      color_base_3(secondary.color_base_3), surface_colors(secondary.surface_colors.size())
{
    for (std::uint32_t i = 0; i < surface_colors.size(); ++i)
    {
        surface_colors.at(i) = secondary.surface_colors.at(i);
    }
}
