/*
 * Walks the two input records in wire order: the axes are declared second but travel last, so the
 * order of calls here, not the struct, decides the layout.
 */
#include "net/messages/character_input_state.h"

void serialise_input_state(c_character_input_state& input, vx_binary_stream& stream)
{
    stream.serialise_value(input.buttons[0]);
    stream.serialise_value(input.buttons[1]);
    stream.serialise_value(input.move);
    stream.serialise_value(input.look);
    stream.serialise_bool(input.mode);
    for (float& axis : input.axes)
    {
        stream.serialise_value(axis);
    }
}

void serialise_ai_input_state(c_character_ai_input_state& input, vx_binary_stream& stream)
{
    for (bool& value : input.values)
    {
        stream.serialise_bool(value);
    }
}
