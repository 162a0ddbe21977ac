/*
 * Runs a player-written expression over a block's input pins, in a number or an on/off language
 * chosen by the value type. The text is compiled once to a postfix list in
 * rebuild_from_properties, which also makes a trial run and records the result in the valid flag;
 * evaluations then run only the compiled list. Serialising moves the text alone, so a rebuild has
 * to follow before a newly read expression takes effect. The three-input number block also
 * remembers its last inputs and skips evaluations where they are unchanged.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"

#include <type_traits>

namespace
{

// These are record keys as well as pin names: changing one would stop existing records from
// matching. Eight is the upper limit for InputCount, here and in the variable array.
constexpr const char* function_pin_names[8] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8"};

// Compiles `text` into `compiled` in the block's language; true when it converted.
template <typename Value>
bool function_compile(const vx_string& text, expression_token_list& compiled)
{
    expression_token_list tokens;
    if constexpr (std::is_same_v<Value, bool>)
    {
        bool_expression_tokenise(text, tokens, true);
        return bool_expression_to_postfix(tokens, compiled);
    }
    else
    {
        numeric_expression_tokenise(text, tokens, true);
        return numeric_expression_to_postfix(tokens, compiled);
    }
}

// Both evaluators take eight variables whatever the block's size, so callers pass a full array
// with the spare slots at zero or false.
template <typename Value>
bool function_evaluate(const expression_token_list& compiled, Value& out, const std::array<Value, 8>& v)
{
    if constexpr (std::is_same_v<Value, bool>)
    {
        return bool_expression_evaluate_shared(compiled, out, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    else
    {
        return numeric_expression_evaluate_shared(compiled, out, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                  v[7]);
    }
}

} // namespace

template <typename Value, std::uint32_t InputCount>
c_microprocessor_component_function_block<Value, InputCount>::c_microprocessor_component_function_block()
{
    for (input_pin& pin : in)
    {
        register_input(pin);
    }
    register_output(out);
}

template <typename Value, std::uint32_t InputCount>
void c_microprocessor_component_function_block<Value, InputCount>::serialise(
    const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    for (std::uint32_t i = 0; i < InputCount; ++i)
    {
        serialise_child_node_input(archive, context, node, function_pin_names[i], in[i], true);
    }
    serialise_child_node_output(archive, context, node, "out1", out);
    if (context.test_flag(serialise_flag_configuration))
    {
        archive.serialise_string(node, "e", expression, "");
    }
}

// In a block with three inputs, slots 3 to 7 keep their zero from the initialisation, so the
// result never depends on leftover values. The override replaces only the first variable and
// leaves the pin itself untouched.
template <typename Value, std::uint32_t InputCount>
void c_microprocessor_component_function_block<Value, InputCount>::evaluate_into_output(
    const Value* first_override)
{
    std::array<Value, 8> variables{};
    for (std::uint32_t i = 0; i < InputCount; ++i)
    {
        variables[i] = in[i].value;
    }
    if (first_override != nullptr)
    {
        variables[0] = *first_override;
    }
    // A valid list does not fail: the check at rebuild ran the same list.
    (void)function_evaluate<Value>(compiled, out.value, variables);
}

// An expression must both convert and survive a trial run with all variables zero or false. The
// trial writes to a local value, so a rejected expression leaves the output pin as it was, and
// evaluate then leaves it alone too.
template <typename Value, std::uint32_t InputCount>
void c_microprocessor_component_function_block<Value, InputCount>::rebuild_from_properties()
{
    valid = function_compile<Value>(expression, compiled);
    if (valid)
    {
        Value check{};
        valid = function_evaluate<Value>(compiled, check, std::array<Value, 8>{});
    }
    if (!valid)
    {
        return;
    }
    // A single-input block starts from the result for zero, not from its pin: for an expression
    // that adds 1 to its variable, a pin at 5 still gives 1 here, and 6 at the next evaluation.
    // Larger blocks use their current pin values.
    if constexpr (InputCount == 1)
    {
        const Value zero{};
        evaluate_into_output(&zero);
    }
    else
    {
        evaluate_into_output(nullptr);
    }
}

template <typename Value, std::uint32_t InputCount>
void c_microprocessor_component_function_block<Value, InputCount>::evaluate(microprocessor_tick_args&)
{
    if (valid)
    {
        evaluate_into_output(nullptr);
    }
}

template <typename Value, std::uint32_t InputCount>
void c_microprocessor_component_function_block<Value, InputCount>::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("expression"), expression});
}

// The template bodies are defined in this source file, so a new combination of value type and
// input count needs its own line here to link.
template class c_microprocessor_component_function_block<float, 3>;
template class c_microprocessor_component_function_block<float, 8>;
template class c_microprocessor_component_function_block<float, 1>;
template class c_microprocessor_component_function_block<bool, 4>;
template class c_microprocessor_component_function_block<bool, 8>;

void c_microprocessor_component_function::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                    vx_xml_node* node)
{
    c_microprocessor_component_function_block<float, 3>::serialise(context, archive, node);
    // The remembered inputs follow the base items, so the next evaluation after a load can tell
    // whether the inputs really changed.
    if (context.test_flag(serialise_flag_runtime_state))
    {
        archive.serialise_float(node, "p1", last_inputs[0], 0.0f);
        archive.serialise_float(node, "p2", last_inputs[1], 0.0f);
        archive.serialise_float(node, "p3", last_inputs[2], 0.0f);
    }
}

// Unchanged inputs leave the output from the rebuild or an earlier evaluation in place. An input
// that is not a number never equals itself, so it forces a new evaluation each time, while a
// change from 0.0 to -0.0 goes unnoticed.
void c_microprocessor_component_function::evaluate(microprocessor_tick_args&)
{
    if (in[0].value == last_inputs[0] && in[1].value == last_inputs[1] && in[2].value == last_inputs[2])
    {
        return;
    }
    // Stored even when the expression is invalid; a later rebuild computes the output itself and
    // does not wait for an input to change.
    last_inputs = {in[0].value, in[1].value, in[2].value};
    if (valid)
    {
        evaluate_into_output(nullptr);
    }
}
