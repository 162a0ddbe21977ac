/*
 * Passes a type id to the component factory and returns its result unchanged, null included.
 */
#include "vehicle/components/testing/component_of_type.h"

#include "vehicle/components/component_factory.h"

std::unique_ptr<c_scene_vehicle_component_base> make_component_of_type(std::uint32_t type)
{
    return create_component_by_type(type);
}
