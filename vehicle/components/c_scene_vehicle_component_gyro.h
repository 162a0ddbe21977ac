#pragma once
// c_scene_vehicle_component_gyro: the flight stabiliser (type 14). It applies no force: each
// powered tick it reads its body's motion in the body's own axes, mixes it with four commands
// (roll, pitch, yaw, climb) and writes roll, pitch, yaw and throttle to four number outputs. An
// on/off input holds the body's horizontal velocity by tilting. A gyro with damage 1 works
// intermittently, one with more damage puts out zeros.
//
// Record, after the extended base's keys:
//   configuration  "throttle_min" (0.01), "throttle_max" (1), "delta_damping" (1, 1, 1)
//   run-time       the four inputs, the four outputs, "input_bool_value", "electric",
//                  "axis_value" (0, 0, 0, 1), "vel_value", "damage_counter"
// A non-finite number read from a record reads its default.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>
#include <vector>

struct logic_gate_panel_row;

class c_scene_vehicle_component_gyro : public c_scene_vehicle_component_extended_base
{
public:
    // What the gyro asks of its network each tick, and the share below which it is unpowered.
    static constexpr float power_draw = 0.001f;
    static constexpr float power_threshold = 0.01f;

    c_scene_vehicle_component_gyro();

    // Binds the ports, zeroes the outputs and sets the fault phase from the voxel position.
    void bind_ports() override;
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::gyro};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }

    // The error tooltip's lines; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The property panel's five sliders after the dynamic base's rows.
    [[nodiscard]] std::vector<logic_gate_panel_row> panel_rows() const;

    // x roll, y pitch, z yaw, w climb.
    std::array<c_vehicle_logic_slot_input_f32, 4> inputs;
    c_vehicle_logic_slot_input_bool input_bool_value;
    // Roll, pitch, yaw in -1..1; throttle in throttle_min..throttle_max.
    std::array<c_vehicle_logic_slot_output_f32, 4> outputs;
    c_vehicle_electric_slot electric;
    // Gains of roll, pitch and yaw.
    vx_vec3 delta_damping{1.0f, 1.0f, 1.0f};
    // The four commands of the last powered tick after clamping.
    vx_vec4 axis_value;
    // The body-local linear velocity of the last powered tick.
    vx_vec3 vel_value;
    float throttle_min = 0.01f;
    float throttle_max = 1.0f;
    std::uint32_t damage_counter = 0;
    // 0..29, from the voxel position.
    std::uint32_t fault_phase = 0;

private:
    void zero_outputs();
};

static_assert(component_types_nest<c_scene_vehicle_component_gyro, c_scene_vehicle_component_extended_base>);
