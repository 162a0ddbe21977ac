#include "vehicle/components/c_scene_vehicle_component_camera.h"

e_vehicle_component_type c_scene_vehicle_component_camera::get_type() const
{
    return e_vehicle_component_type::camera;
}

c_scene_vehicle_component_camera* c_scene_vehicle_component_camera::as_camera()
{
    return this;
}
