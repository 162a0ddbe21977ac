#pragma once
// The shunting-yard conversion and the stack evaluator shared by the numeric and the bool
// expression languages. A language gives its token kinds and rules as a traits type:
//   value_type; kinds (expression_kinds); is_operand(kind); is_stacked(kind) (pushed as it comes: "(", unary
//   operators, functions); is_function(kind) (output when its ")" closes); precedence(kind);
//   is_right_grouping(kind); is_operation(kind); arity(kind) (1 to 3); resolve(entry, inputs);
//   apply(kind, arguments) (the result as the entry's float value).

#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace expression_detail
{

// The token kinds the conversion and the evaluator treat alike in both languages; `result` is the
// kind of a computed stack entry.
struct expression_kinds
{
    std::int32_t unknown;
    std::int32_t blank;
    std::int32_t open;
    std::int32_t close;
    std::int32_t comma;
    std::int32_t result;
};

// Infix tokens to postfix; false (with the state's message) on an unknown symbol or unmatched
// parentheses.
template <typename traits>
bool to_postfix(expression_evaluator_state& state, const expression_token_list& tokens,
                expression_token_list& compiled)
{
    compiled.destroy();
    // The operator stack holds positions in `tokens`.
    vx_ring_array<std::uint32_t> stack;
    const auto top_kind = [&]() { return tokens.at(stack.back()).kind; };
    const auto pop_to_output = [&]()
    {
        compiled.push_back(tokens.at(stack.back()));
        stack.pop_back();
    };
    const auto pop_to_open = [&]()
    {
        while (!stack.empty() && top_kind() != traits::kinds.open)
        {
            pop_to_output();
        }
    };
    for (std::uint32_t i = 0; i < tokens.size(); ++i)
    {
        const expression_token& token = tokens.at(i);
        const std::int32_t kind = token.kind;
        if (kind == traits::kinds.unknown)
        {
            set_error(state, "unknown symbol '", token.text.view(), "'");
            return false;
        }
        if (kind == traits::kinds.blank)
        {
            continue;
        }
        if (traits::is_operand(kind))
        {
            compiled.push_back(token);
        }
        else if (traits::is_stacked(kind))
        {
            stack.push_back(i);
        }
        else if (kind == traits::kinds.comma)
        {
            pop_to_open();
        }
        else if (kind == traits::kinds.close)
        {
            pop_to_open();
            if (stack.empty())
            {
                set_error(state, "unexpected ')'", {}, "");
                return false;
            }
            stack.pop_back();
            if (!stack.empty() && traits::is_function(top_kind()))
            {
                pop_to_output();
            }
        }
        else
        {
            const std::int32_t precedence = traits::precedence(kind);
            const bool right = traits::is_right_grouping(kind);
            while (!stack.empty() && (right ? traits::precedence(top_kind()) > precedence
                                            : traits::precedence(top_kind()) >= precedence))
            {
                pop_to_output();
            }
            stack.push_back(i);
        }
    }
    for (const std::uint32_t position : stack)
    {
        if (tokens.at(position).kind == traits::kinds.open)
        {
            set_error(state, "missing ')'", {}, "");
            return false;
        }
    }
    while (!stack.empty())
    {
        pop_to_output();
    }
    return true;
}

// Runs compiled postfix tokens on the state's stack (at most stack_size entries); false (with the
// state's message) on a full stack, an unknown operation, too few arguments or a stack not left
// with one value.
template <typename traits>
bool evaluate(expression_evaluator_state& state, const expression_token_list& compiled,
              typename traits::value_type& out, const std::array<typename traits::value_type, 8>& inputs)
{
    using value_t = typename traits::value_type;
    state.top = -1;
    out = value_t{};
    for (const expression_token& token : compiled)
    {
        const std::int32_t kind = token.kind;
        if (traits::is_operand(kind))
        {
            if (state.top + 1 >= static_cast<std::int32_t>(expression_evaluator_state::stack_size))
            {
                set_error(state, "stack size exceeded (32)", {}, "");
                return false;
            }
            ++state.top;
            expression_token& entry = state.stack.at(static_cast<std::uint32_t>(state.top));
            entry.kind = kind;
            entry.value = token.value;
            continue;
        }
        if (!traits::is_operation(kind))
        {
            set_error(state, "unhandled operation '", token.text.view(), "'");
            return false;
        }
        const std::int32_t arity = traits::arity(kind);
        if (state.top + 1 < arity)
        {
            set_error(state, "too few args for '", token.text.view(), "'");
            return false;
        }
        const std::int32_t first = state.top - arity + 1;
        std::array<value_t, 3> arguments{};
        for (std::int32_t k = 0; k < arity; ++k)
        {
            arguments[static_cast<std::size_t>(k)] =
                traits::resolve(state.stack.at(static_cast<std::uint32_t>(first + k)), inputs);
        }
        expression_token& result = state.stack.at(static_cast<std::uint32_t>(first));
        result.kind = traits::kinds.result;
        result.value = traits::apply(kind, arguments);
        state.top = first;
    }
    if (state.top != 0)
    {
        set_error(state, "invalid end reached", {}, "");
        return false;
    }
    out = traits::resolve(state.stack.at(0), inputs);
    return true;
}

} // namespace expression_detail
