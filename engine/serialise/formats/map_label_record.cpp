/*
 * Both label forms share one head routine, so their common bytes stay identical; only the full
 * form adds the second value.
 */
#include "engine/serialise/formats/map_label_record.h"

namespace
{

void serialise_label_head(vx_binary_stream& stream, map_label_record& label)
{
    stream.serialise_value(label.position);
    stream.serialise_string(label.text);
    // The stream leaves a value alone on short input, so a reused label would otherwise keep its
    // old number.
    if (!stream.is_writing() && stream.bytes_left() < sizeof(label.first_value))
    {
        label.first_value = 0;
    }
    stream.serialise_value(label.first_value);
}

} // namespace

void map_label_record_serialise(vx_binary_stream& stream, map_label_record& label)
{
    serialise_label_head(stream, label);
    stream.serialise_value(label.second_value);
}

void map_data_label_serialise(vx_binary_stream& stream, map_label_record& label)
{
    serialise_label_head(stream, label);
}
