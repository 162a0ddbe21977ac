#pragma once
// c_scene_object_construction_info_vehicle_component: everything needed to build one component
// again: definition, placement, orientation, its configuration bytes, body ids and the wires
// that ended on it. The secondary info is shared between an info and its copies.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/editor/c_scene_object_construction_info.h"
#include "vehicle/editor/c_scene_object_construction_info_reconstruct_secondary_component.h"

#include <cstdint>

class c_component_definition;
class c_scene_vehicle_component_base;

// A wire of the component, as the editor records it.
struct vehicle_logic_link_record
{
    vx_vec3i voxel_pos_0;
    vx_vec3i voxel_pos_1;
    std::int32_t type = 0;
};

class c_scene_object_construction_info_vehicle_component final : public c_scene_object_construction_info
{
public:
    // Configuration only.
    static constexpr std::uint32_t configuration_flags = 1;
    // The definition flag of components with a secondary part.
    static constexpr std::uint32_t secondary_part_flag = 0x40;

    c_scene_object_construction_info_vehicle_component() = default;
    // Copies every member; the configuration into a new buffer; the secondary info is shared.
    c_scene_object_construction_info_vehicle_component(
        const c_scene_object_construction_info_vehicle_component& other);
    c_scene_object_construction_info_vehicle_component&
    operator=(c_scene_object_construction_info_vehicle_component&&) = default;

    // Takes definition, placement, orientation and body id of the component, the secondary
    // part's info when it has one, and its configuration. A null component leaves the info
    // empty. False, with no bytes kept, when the configuration could not be written whole.
    bool construct_from_component(c_scene_vehicle_component_base* component);
    // Reads the configuration bytes back into a component made from the definition; false when
    // they do not read whole.
    bool apply_configuration(c_scene_vehicle_component_base& component) const;

    vx_shared_ptr<c_scene_object_construction_info_reconstruct_secondary_component> secondary_info;
    c_component_definition* definition = nullptr;
    c_vehicle_component_placement placement;
    vx_mat3i orientation;
    vx_array<std::uint8_t> configuration;
    std::int32_t body_id = 0;
    // 0 without a secondary part.
    std::int32_t secondary_body_id = 0;
    vx_ring_array<vehicle_logic_link_record> links;
};
