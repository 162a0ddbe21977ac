#pragma once
// Drawing one indexed geometry many times, the per-instance data read by the program's uniform block
// "instance_data" from ranges of an instance buffer, at most 1000 instances per draw.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_geometry.h"

#include <cstdint>

// What one instanced draw reads: the program with its position attribute and the location of its
// four-component offset uniform; the geometry's buffers and index count; the instance buffer with
// its stride (bytes per instance) and the number of instances it holds.
struct instanced_geometry_record
{
    gl_uint program = 0;
    gl_int position_attribute = -1;
    gl_int offset_uniform = -1;
    gl_uint vertex_buffer = 0;
    gl_uint index_buffer = 0;
    std::uint32_t index_count = 0;
    gl_uint instance_buffer = 0;
    std::uint32_t instance_stride = 0;
    std::uint32_t instance_capacity = 0;
    // Byte offset of the first instance in the instance buffer (the ranges start there).
    std::uint64_t first_instance_byte = 0;
    // Further attributes of the 28-byte vertices, pointed when not -1: the colour (four normalised
    // bytes at 12) and the normal (three floats at 16).
    gl_int colour_attribute = -1;
    gl_int normal_attribute = -1;
};

inline constexpr std::uint32_t instanced_batch_size = 1000;

// The record of a program's handles, an uploaded geometry and an instance buffer.
[[nodiscard]] instanced_geometry_record instanced_record(gl_uint program, gl_int position_attribute,
                                                         gl_int offset_uniform,
                                                         const vx_resource_geometry& geometry,
                                                         const vx_resource_buffer_instance& instances);

// Sets the offset uniform to (offset, 0), binds the buffers, points the position at three floats of
// 28-byte vertices, binds "instance_data" to binding point 0 and draws the index range (0: the
// geometry's whole count) instanced, in batches of at most 1000 instances, each batch reading its own
// range of the instance buffer; then unbinds the three buffers.
//
// At most the instances the buffer holds from its first instance byte on are drawn (a larger count is cut,
// logged); a stride of 0 or an empty geometry draws nothing and makes no GL call; an index range is cut to
// the geometry's indices. A count of 0 draws nothing but still sets the uniform and the bindings.
void draw_instanced_batches(const instanced_geometry_record& record, std::uint32_t first_index,
                            std::uint32_t index_count, std::uint32_t instance_count, const vx_vec3& offset);
