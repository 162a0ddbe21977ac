#pragma once
// The arithmetic blocks of a design: add, subtract, multiply, divide, modulo, abs, clamp,
// threshold, the memory register, delta and the constant number. Number arithmetic is IEEE single
// precision; a comparison with NaN is false.
//
// Records, after the base: the pins "in1".."in3" and "out1", "out2" (each dropped when empty),
// then the block's own keys:
//   clamp, threshold  "min", "max" (numeric properties, design pass)
//   memory            "memory" (f32 in every pass, omitted at 0), then "r" (design pass)
//   constant number   "n" (design pass)
//   delta             state pass only: "vp" (f32, omitted at 0), "ip" (written only when true)

#include "engine/serialise/formats/numeric_property.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cstdint>

// Divide and modulo treat a divisor whose magnitude is at most this (or NaN) as zero.
inline constexpr float microprocessor_divide_epsilon = 0.000001f;

// Two number inputs and one number output.
class c_microprocessor_component_binary_number : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_binary_number();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    c_microprocessor_logic_node_input_f32 in_a;
    c_microprocessor_logic_node_input_f32 in_b;
    c_microprocessor_logic_node_output_f32 out;
};

class c_microprocessor_component_add final : public c_microprocessor_component_binary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 6; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_subtract final : public c_microprocessor_component_binary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 7; }
    void evaluate(microprocessor_tick_args& args) override;
};

class c_microprocessor_component_multiply final : public c_microprocessor_component_binary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 8; }
    void evaluate(microprocessor_tick_args& args) override;
};

// fmod(A, B); 0 for a divisor at most microprocessor_divide_epsilon in magnitude.
class c_microprocessor_component_modulo final : public c_microprocessor_component_binary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 38; }
    void evaluate(microprocessor_tick_args& args) override;
};

// A / B and "Divide By Zero": 0 and on for a divisor at most microprocessor_divide_epsilon.
class c_microprocessor_component_divide final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_divide();
    [[nodiscard]] std::uint32_t get_type() const override { return 9; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    c_microprocessor_logic_node_input_f32 in_a;
    c_microprocessor_logic_node_input_f32 in_b;
    c_microprocessor_logic_node_output_f32 out;
    c_microprocessor_logic_node_output_bool out_divide_by_zero;
};

// One number input and one number output.
class c_microprocessor_component_unary_number : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_unary_number();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;

    c_microprocessor_logic_node_input_f32 in_a;
    c_microprocessor_logic_node_output_f32 out;
};

// The input with its sign bit cleared.
class c_microprocessor_component_abs final : public c_microprocessor_component_unary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 14; }
    void evaluate(microprocessor_tick_args& args) override;
};

// The input minus the previous tick's input; 0 on the first evaluation.
class c_microprocessor_component_delta final : public c_microprocessor_component_unary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 35; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    bool has_previous = false;
    float previous = 0.0f;
};

// The input held between two bounds; the bounds order themselves.
class c_microprocessor_component_clamp final : public c_microprocessor_component_unary_number
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 11; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    numeric_property min = numeric_property::from_value(0.0f);
    numeric_property max = numeric_property::from_value(1.0f);
};

// On while the input lies within both bounds, bounds included.
class c_microprocessor_component_threshold final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_threshold();
    [[nodiscard]] std::uint32_t get_type() const override { return 12; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_f32 in_a;
    c_microprocessor_logic_node_output_bool out;
    numeric_property low = numeric_property::from_value(0.0f);
    numeric_property high = numeric_property::from_value(1.0f);
};

// Stores the number on Set, the reset value on Reset (Reset wins).
class c_microprocessor_component_memory final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_memory();
    [[nodiscard]] std::uint32_t get_type() const override { return 13; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    // The stored number becomes the reset value; the output keeps its value.
    void reset_state() override;
    // The output shows the stored number.
    void rebuild_from_properties() override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_input_bool in_set;
    c_microprocessor_logic_node_input_bool in_reset;
    c_microprocessor_logic_node_input_f32 in_value;
    c_microprocessor_logic_node_output_f32 out;
    float stored = 0.0f;
    numeric_property reset_value = numeric_property::from_value(0.0f);
};

class c_microprocessor_component_constant_number final : public c_microprocessor_component_base
{
public:
    c_microprocessor_component_constant_number();
    [[nodiscard]] std::uint32_t get_type() const override { return 15; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    c_microprocessor_logic_node_output_f32 out;
    numeric_property value = numeric_property::from_value(0.0f);
};
