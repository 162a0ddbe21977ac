#pragma once
// A bone entry of the binary skinned-mesh data (binary only): name (u16 length and bytes), a
// 36-byte rotation (nine floats, column-major), a 12-byte translation, a 4-byte value and a list
// of 32-bit values (u32 count and the values). What the blocks mean is the mesh loader's.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

struct skinned_mesh_data_entry
{
    vx_string name;
    vx_mat3 rotation;
    vx_vec3 translation;
    std::uint32_t value = 0;
    vx_array<std::uint32_t> values;
};

// The name, each block when it fits (else skipped, keeping its contents when reading), then the
// value list through vx_binary_stream::serialise_u32_array.
void skinned_mesh_data_entry_serialise(vx_binary_stream& stream, skinned_mesh_data_entry& entry);
