#pragma once
// The logic blocks of a design: the six gates, the constant on signal and the three number
// comparisons (greater than, less than, equal within a tolerance). Pins follow the block
// catalogue's entries; evaluation reads the latched inputs and writes the outputs in place.
//
// Records, after the base: the input pins "in1", "in2", the output "out1" (each dropped when
// empty); the equal block then its tolerance as child "e" (a numeric property, design pass only).

#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

class c_microprocessor_component_not final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_not();
    [[nodiscard]] std::uint32_t get_type() const override { return 0; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_bool in_a;
    c_microprocessor_logic_node_output_bool out;
};

// Two on/off inputs and one on/off output.
class c_microprocessor_component_gate : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_gate();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    c_microprocessor_logic_node_input_bool in_a;
    c_microprocessor_logic_node_input_bool in_b;
    c_microprocessor_logic_node_output_bool out;
};

class c_microprocessor_component_and final : public c_microprocessor_component_gate
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 1; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_or final : public c_microprocessor_component_gate
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 2; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_xor final : public c_microprocessor_component_gate
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 3; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_nand final : public c_microprocessor_component_gate
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 4; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_nor final : public c_microprocessor_component_gate
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 5; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_constant_bool final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_constant_bool();
    [[nodiscard]] std::uint32_t get_type() const override { return 16; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_output_bool out;
};

// Two number inputs and one on/off output.
class c_microprocessor_component_compare : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_compare();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    c_microprocessor_logic_node_input_f32 in_a;
    c_microprocessor_logic_node_input_f32 in_b;
    c_microprocessor_logic_node_output_bool out;
};

class c_microprocessor_component_greater_than final : public c_microprocessor_component_compare
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 17; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_less_than final : public c_microprocessor_component_compare
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 18; }
    void evaluate(microprocessor_tick_args& args) override;
};

// On while the inputs differ by less than epsilon (a difference equal to it is not equal).
class c_microprocessor_component_equal final : public c_microprocessor_component_compare
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 42; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    // ("epsilon", the tolerance with "%f").
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    numeric_property epsilon = numeric_property::from_value(0.0001f);
};
