/*
 * Moves one bone entry between memory and the stream; both directions share this field order, so
 * moving a call changes the binary layout.
 */
#include "engine/serialise/formats/skinned_mesh_data_entry.h"

static_assert(sizeof(vx_mat3) == 36 && sizeof(vx_vec3) == 12, "a bone entry's blocks are 36 and 12 bytes");

void skinned_mesh_data_entry_serialise(vx_binary_stream& stream, skinned_mesh_data_entry& entry)
{
    stream.serialise_string(entry.name);
    stream.serialise_value(entry.rotation);
    stream.serialise_value(entry.translation);
    stream.serialise_value(entry.value);
    stream.serialise_u32_array(entry.values);
}
