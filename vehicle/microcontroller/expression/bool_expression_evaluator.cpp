#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"

#include <array>
#include <string_view>

namespace
{

bool bool_is_operand(std::int32_t kind)
{
    return kind >= bool_expression_token_x && kind <= bool_expression_token_value;
}

bool bool_is_binary(std::int32_t kind)
{
    return kind == bool_expression_token_and || kind == bool_expression_token_or ||
           kind == bool_expression_token_xor;
}

std::int32_t bool_precedence(std::int32_t kind)
{
    switch (kind)
    {
    case bool_expression_token_and:
        return 3;
    case bool_expression_token_or:
        return 2;
    case bool_expression_token_xor:
        return 4;
    case bool_expression_token_not:
        return 5;
    default:
        return 1;
    }
}

bool bool_resolve(const expression_token& entry, const std::array<bool, 8>& inputs)
{
    if (entry.kind >= bool_expression_token_x && entry.kind <= bool_expression_token_d)
    {
        return inputs[static_cast<std::size_t>(entry.kind)];
    }
    switch (entry.kind)
    {
    case bool_expression_token_true:
        return true;
    case bool_expression_token_false:
        return false;
    default:
        return entry.value != 0.0f;
    }
}

void bool_classify_adapter(std::int32_t, e_expression_char_class char_class, const vx_string& text,
                           expression_token& token)
{
    bool_expression_classify_token(char_class, text, token);
}

} // namespace

expression_evaluator_state& bool_expression_evaluator_shared()
{
    thread_local expression_evaluator_state state;
    return state;
}

void bool_expression_tokenise(const vx_string& text, expression_token_list& tokens, bool filter)
{
    expression_detail::tokenise(text, tokens, filter, false, bool_expression_token_blank,
                                bool_classify_adapter);
}

void bool_expression_classify_token(e_expression_char_class char_class, const vx_string& text,
                                    expression_token& token)
{
    const std::string_view word = text.view();
    token.value = 0.0f;
    token.kind = bool_expression_token_unknown;
    switch (char_class)
    {
    case e_expression_char_class::letter:
    {
        static constexpr std::array<std::string_view, 8> variables{"x", "y", "z", "w", "a", "b", "c", "d"};
        for (std::size_t i = 0; i < variables.size(); ++i)
        {
            if (word == variables[i])
            {
                token.kind = static_cast<std::int32_t>(i);
            }
        }
        if (word == "true")
        {
            token.kind = bool_expression_token_true;
        }
        else if (word == "false")
        {
            token.kind = bool_expression_token_false;
        }
        return;
    }
    case e_expression_char_class::parenthesis:
        token.kind = word == "(" ? bool_expression_token_open : bool_expression_token_close;
        return;
    case e_expression_char_class::operator_symbol:
        if (word == "!")
        {
            token.kind = bool_expression_token_not;
        }
        else if (word == "&")
        {
            token.kind = bool_expression_token_and;
        }
        else if (word == "|")
        {
            token.kind = bool_expression_token_or;
        }
        else if (word == "^")
        {
            token.kind = bool_expression_token_xor;
        }
        return;
    case e_expression_char_class::comma:
        if (word == ",")
        {
            token.kind = bool_expression_token_comma;
        }
        return;
    case e_expression_char_class::blank:
        token.kind = bool_expression_token_blank;
        return;
    case e_expression_char_class::number:
    case e_expression_char_class::other:
        return;
    }
}

bool bool_expression_to_postfix(const expression_token_list& tokens, expression_token_list& compiled)
{
    compiled.destroy();
    expression_evaluator_state& state = bool_expression_evaluator_shared();
    vx_ring_array<std::uint32_t> stack;
    const auto top_kind = [&]() { return tokens.at(stack.back()).kind; };
    const auto pop_to_output = [&]()
    {
        compiled.push_back(tokens.at(stack.back()));
        stack.pop_back();
    };
    for (std::uint32_t i = 0; i < tokens.size(); ++i)
    {
        const expression_token& token = tokens.at(i);
        const std::int32_t kind = token.kind;
        if (kind == bool_expression_token_unknown)
        {
            expression_detail::set_error(state, "unknown symbol '", token.text.view(), "'");
            return false;
        }
        if (kind == bool_expression_token_blank)
        {
            continue;
        }
        if (bool_is_operand(kind))
        {
            compiled.push_back(token);
        }
        else if (kind == bool_expression_token_open || kind == bool_expression_token_not)
        {
            stack.push_back(i);
        }
        else if (kind == bool_expression_token_comma)
        {
            while (!stack.empty() && top_kind() != bool_expression_token_open)
            {
                pop_to_output();
            }
        }
        else if (kind == bool_expression_token_close)
        {
            while (!stack.empty() && top_kind() != bool_expression_token_open)
            {
                pop_to_output();
            }
            if (stack.empty())
            {
                expression_detail::set_error(state, "unexpected ')'", {}, "");
                return false;
            }
            stack.pop_back();
        }
        else
        {
            const std::int32_t precedence = bool_precedence(kind);
            while (!stack.empty() && bool_precedence(top_kind()) >= precedence)
            {
                pop_to_output();
            }
            stack.push_back(i);
        }
    }
    for (const std::uint32_t position : stack)
    {
        if (tokens.at(position).kind == bool_expression_token_open)
        {
            expression_detail::set_error(state, "missing ')'", {}, "");
            return false;
        }
    }
    while (!stack.empty())
    {
        pop_to_output();
    }
    return true;
}

bool bool_expression_evaluate(expression_evaluator_state& state, const expression_token_list& compiled,
                              bool& out, bool x, bool y, bool z, bool w, bool a, bool b, bool c, bool d)
{
    const std::array<bool, 8> inputs{x, y, z, w, a, b, c, d};
    state.top = -1;
    out = false;
    for (const expression_token& token : compiled)
    {
        const std::int32_t kind = token.kind;
        if (bool_is_operand(kind))
        {
            if (state.top + 1 >= static_cast<std::int32_t>(expression_evaluator_state::stack_size))
            {
                expression_detail::set_error(state, "stack size exceeded (32)", {}, "");
                return false;
            }
            ++state.top;
            expression_token& entry = state.stack.at(static_cast<std::uint32_t>(state.top));
            entry.kind = kind;
            entry.value = token.value;
            continue;
        }
        if (!bool_is_binary(kind) && kind != bool_expression_token_not)
        {
            expression_detail::set_error(state, "unhandled operation '", token.text.view(), "'");
            return false;
        }
        const std::int32_t arity = kind == bool_expression_token_not ? 1 : 2;
        if (state.top + 1 < arity)
        {
            expression_detail::set_error(state, "too few args for '", token.text.view(), "'");
            return false;
        }
        const std::int32_t first = state.top - arity + 1;
        const bool left = bool_resolve(state.stack.at(static_cast<std::uint32_t>(first)), inputs);
        const bool right =
            arity == 2 ? bool_resolve(state.stack.at(static_cast<std::uint32_t>(first + 1)), inputs) : false;
        bool result = false;
        switch (kind)
        {
        case bool_expression_token_and:
            result = left && right;
            break;
        case bool_expression_token_or:
            result = left || right;
            break;
        case bool_expression_token_xor:
            result = left != right;
            break;
        default:
            result = !left;
            break;
        }
        expression_token& entry = state.stack.at(static_cast<std::uint32_t>(first));
        entry.kind = bool_expression_token_value;
        entry.value = result ? 1.0f : 0.0f;
        state.top = first;
    }
    if (state.top != 0)
    {
        expression_detail::set_error(state, "invalid end reached", {}, "");
        return false;
    }
    out = bool_resolve(state.stack.at(0), inputs);
    return true;
}

bool bool_expression_evaluate_shared(const expression_token_list& compiled, bool& out, bool x, bool y, bool z,
                                     bool w, bool a, bool b, bool c, bool d)
{
    return bool_expression_evaluate(bool_expression_evaluator_shared(), compiled, out, x, y, z, w, a, b, c,
                                    d);
}
