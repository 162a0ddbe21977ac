#pragma once
// component_factory: the one table of component classes by type id, used by the loader (type id
// read from a file) and by the editor's factory (a definition with a placement).

#include "engine/core/math/vx_vec_types.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"

#include <cstdint>
#include <memory>

class c_component_definition;
class c_scene_vehicle_body;

// Where a new component goes: its origin voxel in the body, and the body (not owned).
struct c_vehicle_component_placement
{
    vx_vec3i voxel_position;
    c_scene_vehicle_body* body = nullptr;
};

// A new component of the class of the id, with its constructor's defaults only; null for 15, 23
// and any id above 59.
[[nodiscard]] std::unique_ptr<c_scene_vehicle_component_base> create_component_by_type(std::uint32_t type);

// A ready-to-place component of the definition's class: placed, given the definition and body id,
// ports bound, surface colours sized and every colour unset, dynamic ports registered and parts
// built. Null (nothing else done) for an unassigned or unknown type.
[[nodiscard]] std::unique_ptr<c_scene_vehicle_component_base>
create_component(c_component_definition& definition, const c_vehicle_component_placement& placement,
                 std::uint32_t body_id);
