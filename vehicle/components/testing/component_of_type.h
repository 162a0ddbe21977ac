#pragma once
// Construction of the component class of a type id for tests, through the component factory.

#include "vehicle/components/c_scene_vehicle_component_base.h"

#include <cstdint>
#include <memory>

// A new component of the class of the id; null for 15, 23 and ids above 59.
[[nodiscard]] std::unique_ptr<c_scene_vehicle_component_base> make_component_of_type(std::uint32_t type);
