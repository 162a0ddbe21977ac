#pragma once
// The function blocks: a formula typed by the player over the block's inputs, bound in pin order
// to x, y, z, w, a, b, c, d (variables without a pin are 0 or false).
//
//   type 10  f(x, y, z)                  three numbers; evaluates only when an input changed
//   type 36  f(x, y, z, w, a, b, c, d)   eight numbers
//   type 45  f(x)                        one number
//   type 46  Boolean f(x,y,z,w)          four on/off inputs
//   type 47  Boolean f(x,y,z,w,a,b,c,d)  eight on/off inputs
//
// The formula is compiled (with the character filter) and checked once by evaluating it with
// every variable 0 when the properties are rebuilt; a block whose formula fails either keeps its
// output and stays inert. A valid formula never fails later, whatever the inputs.
//
// Records, after the base: the pins "in1".."in<n>" and "out1" (each dropped when empty), then "e"
// (the formula, design pass; omitted when empty); the three-input block then "p1", "p2", "p3"
// (its inputs at the last evaluation, state pass, each omitted at 0).

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "vehicle/microcontroller/expression/expression_evaluator.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <array>
#include <cstdint>
#include <limits>

// The family, over the value type (float or bool) and the number of inputs.
template <typename Value, std::uint32_t InputCount>
class c_microprocessor_component_function_block : public c_microprocessor_component_base
{
public:
    using input_pin = typename microprocessor_pin_classes<Value>::input;
    using output_pin = typename microprocessor_pin_classes<Value>::output;
    static constexpr std::uint32_t input_count = InputCount;

    c_microprocessor_component_function_block();
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    // Compiles and checks the formula, then sets the output once from the present inputs (the
    // one-input block with x = 0). An invalid formula leaves the output as it was.
    void rebuild_from_properties() override;
    void evaluate(microprocessor_tick_args& args) override;
    [[nodiscard]] bool has_properties() const override { return true; }
    // "expression": the formula as typed.
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override;

    std::array<input_pin, InputCount> in;
    output_pin out;
    // The postfix form; evaluated only while `valid`.
    expression_token_list compiled;
    bool valid = false;
    vx_string expression;

protected:
    // Evaluates the compiled formula into the output with the pins' values (x replaced by
    // `first_override` when given).
    void evaluate_into_output(const Value* first_override);
};

extern template class c_microprocessor_component_function_block<float, 3>;
extern template class c_microprocessor_component_function_block<float, 8>;
extern template class c_microprocessor_component_function_block<float, 1>;
extern template class c_microprocessor_component_function_block<bool, 4>;
extern template class c_microprocessor_component_function_block<bool, 8>;

class c_microprocessor_component_function final : public c_microprocessor_component_function_block<float, 3>
{
public:
    // Larger than any input, so the first evaluation always runs.
    static constexpr float never_evaluated = std::numeric_limits<float>::max();

    [[nodiscard]] std::uint32_t get_type() const override { return 10; }
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) override;
    void evaluate(microprocessor_tick_args& args) override;

    // in1..in3 at the last evaluation.
    std::array<float, 3> last_inputs{never_evaluated, never_evaluated, never_evaluated};
};

class c_microprocessor_component_function_8_inputs final
    : public c_microprocessor_component_function_block<float, 8>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 36; }
};

class c_microprocessor_component_function_1_input final
    : public c_microprocessor_component_function_block<float, 1>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 45; }
};

class c_microprocessor_component_function_bool_4_inputs final
    : public c_microprocessor_component_function_block<bool, 4>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 46; }
};

class c_microprocessor_component_function_bool_8_inputs final
    : public c_microprocessor_component_function_block<bool, 8>
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 47; }
};
