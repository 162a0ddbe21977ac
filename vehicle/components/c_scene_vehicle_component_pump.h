#pragma once
// c_scene_vehicle_component_pump: the electric fluid pump (type 25). While its on/off input is on
// it pushes fluid from its input port's network to its output port's, never back, boosted by the
// definition's "pump_pressure" times `max_force_scale` and the power it gets.
//
// Record, after the extended base's keys:
//   configuration  "max_force_scale" (always written; absent reads 1, not finite reads 1)
//   run-time       children "input_on_off", "input_water", "output_water", "input_electric",
//                  then "is_on"

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class c_scene_vehicle_component_pump : public c_scene_vehicle_component_extended_base
{
public:
    c_scene_vehicle_component_pump();

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::pump};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The boost of this tick: power factor x "pump_pressure" x `max_force_scale`.
    [[nodiscard]] float boost(const c_vehicle_tick_context& context) const;

    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_fluid_slot input_water;
    c_vehicle_fluid_slot output_water;
    c_vehicle_electric_slot input_electric;
    float max_force_scale = 1.0f;
    // The pump ran this tick.
    bool is_on = false;
};

static_assert(component_types_nest<c_scene_vehicle_component_pump, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_pump* c_scene_vehicle_component_base::as_pump()
{
    return component_cast<c_scene_vehicle_component_pump>(this);
}
