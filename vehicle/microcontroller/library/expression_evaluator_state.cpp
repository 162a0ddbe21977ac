#include "vehicle/microcontroller/library/expression_evaluator_state.h"

namespace
{

expression_evaluator_state make_state()
{
    expression_evaluator_state state;
    // Each slot starts at kind 8 with an empty text and value 0.
    state.tokens.set_count(expression_evaluator_state::token_slot_count);
    return state;
}

} // namespace

expression_evaluator_state& expression_evaluator_shared()
{
    thread_local expression_evaluator_state state = make_state();
    return state;
}
