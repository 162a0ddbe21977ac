#pragma once
// The PID controllers: the PID controller (23) with its gains as settings and the advanced one
// (39) with its gains as inputs. One step per evaluation, with no time step; the integral is not
// limited, the derivative acts on the error, and the first active evaluation has none. A NaN input
// stays in the error sum until Active goes off.
//
// Records, after the base: "in1".."in3" (advanced "in1".."in6"), "out1", then (PID controller
// only, design pass) "kp", "ki", "kd" (numeric property elements, left as they were when absent),
// then (state pass) "te" (error sum), "pe" (previous error), "pes" (previous error set).

#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

// The controller state both blocks keep.
struct microprocessor_pid_state
{
    float error_sum = 0.0f;
    float previous_error = 0.0f;
    bool previous_error_set = false;

    // One step: the output for these inputs, or 0 (and a cleared state) when not active.
    [[nodiscard]] float step(bool active, float setpoint, float process, float kp, float ki, float kd);
    // "te", "pe", "pes" in the state pass.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
};

class c_microprocessor_component_pid_controller final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_pid_controller();
    [[nodiscard]] std::uint32_t get_type() const override { return 23; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_f32 in_setpoint;
    c_microprocessor_logic_node_input_f32 in_process;
    c_microprocessor_logic_node_input_bool in_active;
    c_microprocessor_logic_node_output_f32 out;
    numeric_property kp = numeric_property::from_value(0.0f);
    numeric_property ki = numeric_property::from_value(0.0f);
    numeric_property kd = numeric_property::from_value(0.0f);
    microprocessor_pid_state state;
};

class c_microprocessor_component_advanced_pid final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_advanced_pid();
    [[nodiscard]] std::uint32_t get_type() const override { return 39; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_f32 in_setpoint;
    c_microprocessor_logic_node_input_f32 in_process;
    c_microprocessor_logic_node_input_f32 in_kp;
    c_microprocessor_logic_node_input_f32 in_ki;
    c_microprocessor_logic_node_input_f32 in_kd;
    c_microprocessor_logic_node_input_bool in_active;
    c_microprocessor_logic_node_output_f32 out;
    microprocessor_pid_state state;
};
