#pragma once
// c_scene_vehicle_component_no_sleep: a marker part (type 46) with no behaviour of its own; a
// vehicle that holds one keeps itself and its surroundings loaded without observers. Its record
// is the extended base's; it owns no port.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_no_sleep : public c_scene_vehicle_component_extended_base
{
public:
    c_scene_vehicle_component_no_sleep();

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::no_sleep};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Empties the port lists.
    void register_ports() override;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_no_sleep, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_no_sleep* c_scene_vehicle_component_base::as_no_sleep()
{
    return component_cast<c_scene_vehicle_component_no_sleep>(this);
}
