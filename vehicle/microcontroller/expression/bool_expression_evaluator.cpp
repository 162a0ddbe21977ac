/*
 * Turns a formula of eight variables, true, false and the operators !, &, | and ^ into a bool. The
 * shared tokeniser cuts the text and calls back into the classifier here for the kind of each
 * piece; the tokens are then converted to postfix and evaluated against the eight inputs.
 * bool_traits gives the shared templates this language's rules for those last two steps.
 * Conversion has to succeed before its list is evaluated, and one converted list serves many
 * evaluations with different inputs.
 */
#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"
#include "vehicle/microcontroller/expression/expression_postfix.h"

#include <array>
#include <string_view>

namespace
{

// Relies on the enum keeping the variables, true, false and value together as 0 to 10; a kind
// inserted in that range becomes an operand.
bool bool_is_operand(std::int32_t kind)
{
    return kind >= bool_expression_token_x && kind <= bool_expression_token_value;
}

bool bool_is_binary(std::int32_t kind)
{
    return kind == bool_expression_token_and || kind == bool_expression_token_or ||
           kind == bool_expression_token_xor;
}

// A higher rank binds tighter: not, then ^, then &, then |. So x|y&z^w reads as x|(y&(z^w)),
// unlike C, where & binds tighter than ^.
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

// A variable's kind doubles as its index into inputs. What is neither a variable nor a literal
// word is read from its stored value, nonzero meaning true, which fits the 1 and 0 that apply
// returns.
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

// The bool language for the shared conversion and evaluator.
struct bool_traits
{
    using value_type = bool;
    // Filled by position, so the order has to follow the fields of expression_kinds.
    static constexpr expression_detail::expression_kinds kinds{
        bool_expression_token_unknown, bool_expression_token_blank, bool_expression_token_open,
        bool_expression_token_close,   bool_expression_token_comma, bool_expression_token_value};

    static bool is_operand(std::int32_t kind) { return bool_is_operand(kind); }
    static bool is_stacked(std::int32_t kind)
    {
        return kind == kinds.open || kind == bool_expression_token_not;
    }
    static bool is_function(std::int32_t) { return false; }
    static std::int32_t precedence(std::int32_t kind) { return bool_precedence(kind); }
    static bool is_right_grouping(std::int32_t) { return false; }
    static bool is_operation(std::int32_t kind)
    {
        return bool_is_binary(kind) || kind == bool_expression_token_not;
    }
    static std::int32_t arity(std::int32_t kind) { return kind == bool_expression_token_not ? 1 : 2; }
    static bool resolve(const expression_token& entry, const std::array<bool, 8>& inputs)
    {
        return bool_resolve(entry, inputs);
    }
    // Both operands arrive already evaluated, so & and | do not short-circuit. Not uses just the
    // first argument and takes the default branch, as is_operation admits no other kind beyond the
    // three cases.
    static float apply(std::int32_t kind, const std::array<bool, 3>& arguments)
    {
        const bool left = arguments[0];
        const bool right = arguments[1];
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
        return result ? 1.0f : 0.0f;
    }
};

// The preceding kind is dropped because no boolean symbol changes its meaning with what stands
// before it, unlike the numeric minus.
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
    // The false selects the boolean operator characters and turns off the joining of a digit to a
    // name.
    expression_detail::tokenise(text, tokens, filter, false, bool_expression_token_blank,
                                bool_classify_adapter);
}

void bool_expression_classify_token(e_expression_char_class char_class, const vx_string& text,
                                    expression_token& token)
{
    const std::string_view word = text.view();
    token.value = 0.0f;
    // Unknown stands unless a branch below recognises the text. A run such as xy arrives as one
    // word, matches no name and stays unknown.
    token.kind = bool_expression_token_unknown;
    switch (char_class)
    {
    case e_expression_char_class::letter:
    {
        static constexpr std::array<std::string_view, 8> variables{"x", "y", "z", "w", "a", "b", "c", "d"};
        // The array position becomes the token kind, so this order has to match the enum and the
        // input list built in bool_expression_evaluate.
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
        // Neighbouring commas arrive as one piece, so a double comma fails this test and stays
        // unknown.
        if (word == ",")
        {
            token.kind = bool_expression_token_comma;
        }
        return;
    case e_expression_char_class::blank:
        token.kind = bool_expression_token_blank;
        return;
    // The language has no numerals: 1 and 0 stay unknown, and true and false have to be spelled
    // out.
    case e_expression_char_class::number:
    case e_expression_char_class::other:
        return;
    }
}

bool bool_expression_to_postfix(const expression_token_list& tokens, expression_token_list& compiled)
{
    return expression_detail::to_postfix<bool_traits>(bool_expression_evaluator_shared(), tokens, compiled);
}

bool bool_expression_evaluate(expression_evaluator_state& state, const expression_token_list& compiled,
                              bool& out, bool x, bool y, bool z, bool w, bool a, bool b, bool c, bool d)
{
    return expression_detail::evaluate<bool_traits>(state, compiled, out, {x, y, z, w, a, b, c, d});
}

bool bool_expression_evaluate_shared(const expression_token_list& compiled, bool& out, bool x, bool y, bool z,
                                     bool w, bool a, bool b, bool c, bool d)
{
    return bool_expression_evaluate(bool_expression_evaluator_shared(), compiled, out, x, y, z, w, a, b, c,
                                    d);
}
