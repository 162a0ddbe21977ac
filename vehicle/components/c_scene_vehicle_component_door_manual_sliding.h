#pragma once
// c_scene_vehicle_component_door_manual_sliding: the sliding door players open and close (type
// 51): the powered door's sliding leaf, driven by `is_open` at full force without power; the
// logic input locks it as it locks the hinged manual door.
//
// Record, after the extended base's keys:
//   run-time  child "input_bool"; attributes "is_on", "is_open"
//   physics   child "door_physics", only with a leaf

#include "vehicle/components/c_scene_vehicle_component_door.h"

class c_scene_vehicle_component_door_manual_sliding : public c_scene_vehicle_component_door
{
public:
    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{
        e_vehicle_component_type::door_manual_sliding};
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    [[nodiscard]] bool can_interact() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;

    vx_physics_constraint* hinge = nullptr;
    vx_vec3d world_centre;
    bool is_open = false;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_door_manual_sliding, c_scene_vehicle_component_door>);

inline c_scene_vehicle_component_door_manual_sliding* c_scene_vehicle_component_base::as_door_manual_sliding()
{
    return component_cast<c_scene_vehicle_component_door_manual_sliding>(this);
}
