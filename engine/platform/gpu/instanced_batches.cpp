/*
 * Packs the handles of a program, a geometry and an instance buffer into a plain record, and turns
 * such a record into a run of instanced GL draws. The drawing function checks the record, cuts the
 * index and instance counts to what the buffers hold, sets the shared state once and then loops,
 * so only the uniform range and its instance count change between batches. The program must
 * already be in use, because the offset uniform is written to the current program. Attribute
 * arrays are pointed here but not enabled.
 */
#include "engine/platform/gpu/instanced_batches.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <algorithm>
#include <string>

namespace
{

rate_limited_log& instancing_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

const void* byte_offset(std::uint64_t bytes)
{
    // With a buffer bound, GL reads this pointer argument as a byte offset into that buffer, not
    // as an address.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

} // namespace

instanced_geometry_record instanced_record(gl_uint program, gl_int position_attribute, gl_int offset_uniform,
                                           const vx_resource_geometry& geometry,
                                           const vx_resource_buffer_instance& instances)
{
    // Filled by position, so the order must follow the record's fields. The first instance byte
    // and the colour and normal attributes keep their defaults (0, -1, -1) until the caller sets
    // them.
    return {program,
            position_attribute,
            offset_uniform,
            geometry.vertex_buffer_name(),
            geometry.index_buffer_name(),
            geometry.uploaded_index_count(),
            instances.name(),
            instances.element_size(),
            instances.uploaded_count()};
}

void draw_instanced_batches(const instanced_geometry_record& record, std::uint32_t first_index,
                            std::uint32_t index_count, std::uint32_t instance_count, const vx_vec3& offset)
{
    // Has to come first: a zero stride would divide by zero below, and a first index past the end
    // would wrap the subtraction.
    if (record.instance_stride == 0 || record.vertex_buffer == 0 || record.index_buffer == 0 ||
        first_index >= record.index_count)
    {
        return;
    }
    const std::uint32_t left = record.index_count - first_index;
    // With 36 indices, a first index of 30 and a count of 12, 6 are left and 6 are drawn.
    const std::uint32_t indices = index_count == 0 || index_count > left ? left : index_count;
    const std::uint64_t buffer_bytes = std::uint64_t{record.instance_capacity} * record.instance_stride;
    // Ten instances of 64 bytes make 640; starting at byte 128 leaves (640 - 128) / 64 = 8. The
    // comparison keeps the unsigned subtraction from wrapping.
    const std::uint64_t held = record.first_instance_byte >= buffer_bytes
                                   ? 0
                                   : (buffer_bytes - record.first_instance_byte) / record.instance_stride;
    if (instance_count > held)
    {
        instancing_log().write("instances", "instanced draw: " + std::to_string(instance_count) +
                                                " instances asked, the buffer holds " + std::to_string(held));
        instance_count = static_cast<std::uint32_t>(held);
    }
    const vx_gl_table& g = gl();
    if (record.offset_uniform >= 0)
    {
        g.uniform_4f(record.offset_uniform, offset.x, offset.y, offset.z, 0.0f);
    }
    // An attribute pointer captures the array buffer bound at the time of the call, so this bind
    // must precede the pointers.
    g.bind_buffer(gl_const::array_buffer, record.vertex_buffer);
    g.bind_buffer(gl_const::element_array_buffer, record.index_buffer);
    g.bind_buffer(gl_const::uniform_buffer, record.instance_buffer);
    if (record.position_attribute >= 0)
    {
        g.vertex_attrib_pointer(static_cast<gl_uint>(record.position_attribute), 3, gl_const::float_type,
                                gl_const::false_value, 28, nullptr);
    }
    if (record.colour_attribute >= 0)
    {
        g.vertex_attrib_pointer(static_cast<gl_uint>(record.colour_attribute), 4, gl_const::unsigned_byte,
                                gl_const::true_value, 28, byte_offset(12));
    }
    if (record.normal_attribute >= 0)
    {
        g.vertex_attrib_pointer(static_cast<gl_uint>(record.normal_attribute), 3, gl_const::float_type,
                                gl_const::false_value, 28, byte_offset(16));
    }
    const gl_uint block = g.get_uniform_block_index(record.program, "instance_data");
    if (block != gl_const::invalid_index)
    {
        g.uniform_block_binding(record.program, block, 0);
    }
    // 2500 instances draw as 1000, 1000 and 500, with ranges starting at instances 0, 1000 and
    // 2000.
    for (std::uint32_t first = 0; first < instance_count; first += instanced_batch_size)
    {
        const std::uint32_t n = std::min(instanced_batch_size, instance_count - first);
        // GL requires this offset to be a multiple of the context's uniform buffer offset
        // alignment, so the first instance byte and the stride must suit it.
        g.bind_buffer_range(gl_const::uniform_buffer, 0, record.instance_buffer,
                            static_cast<gl_intptr>(record.first_instance_byte +
                                                   std::uint64_t{first} * record.instance_stride),
                            static_cast<gl_sizeiptr>(std::uint64_t{n} * record.instance_stride));
        // Indices are 16-bit, so first index 30 starts at byte 60.
        g.draw_elements_instanced(gl_const::triangles, static_cast<gl_sizei>(indices),
                                  gl_const::unsigned_short, byte_offset(std::uint64_t{first_index} * 2u),
                                  static_cast<gl_sizei>(n));
    }
    g.bind_buffer(gl_const::uniform_buffer, 0);
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_buffer(gl_const::element_array_buffer, 0);
}
