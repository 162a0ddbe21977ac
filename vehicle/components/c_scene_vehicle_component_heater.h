#pragma once
// c_scene_vehicle_component_heater: the heater component (type 39). While its on/off input is on
// it draws a little power; its heat level moves toward the share it is served (full in 5 s, cold
// from full in 20 s) and while the level is above 0.01 it holds one heat source of 10 m in the
// world layers. A lightly damaged heater flickers; a heavily damaged one stays off.
//
// Record, after the extended base's keys:
//   run-time  children "input_on_off", "electric", then "heat_factor" (clamped 0..1),
//             "value_bool", "damage_counter"
// A non-finite heat factor read from a record reads 0.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <memory>

class vehicle_heat_source;

class c_scene_vehicle_component_heater : public c_scene_vehicle_component_extended_base
{
public:
    // What an on heater asks of its network each tick.
    static constexpr float power_draw = 0.001f;
    // The heat source's radius in metres.
    static constexpr float heat_radius = 10.0f;
    // Above this heat level the heater holds a heat source.
    static constexpr float source_threshold = 0.01f;

    c_scene_vehicle_component_heater();
    ~c_scene_vehicle_component_heater() override;

    // Binds the ports and sets the flicker phase from the voxel position.
    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::heater};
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
    [[nodiscard]] bool holds_heat_source() const { return heat_source != nullptr; }

    c_vehicle_logic_slot_input_bool input_on_off;
    c_vehicle_electric_slot electric;

    // The on/off state of the last tick.
    bool is_on = false;
    // The flicker counter of a lightly damaged heater.
    std::uint32_t damage_counter = 0;
    // 0..29, spreads the flicker of neighbouring heaters.
    std::uint32_t flicker_phase = 0;
    // The heat level, 0..1.
    float heat_factor = 0.0f;
    // Held exactly while the heat level is above the threshold.
    std::shared_ptr<vehicle_heat_source> heat_source;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_heater, c_scene_vehicle_component_extended_base>);
