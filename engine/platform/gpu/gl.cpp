/*
 * Routes GL calls through a table of function pointers that can be swapped at run time. It starts
 * with a table of stand-still entries, so code calling gl() works before a real table is installed
 * and without a GL context. One atomic pointer shared by all threads names the current table;
 * gl_table_scope swaps it for a block and then puts the former one back.
 */
#include "engine/platform/gpu/gl.h"

#include <atomic>

namespace
{

// Writes name 0, which GL never generates and which the upload code treats as having no GL object.
// With n at 3, names[0] to names[2] become 0; a zero or negative n writes nothing.
void no_names(gl_sizei n, gl_uint* names)
{
    for (gl_sizei i = 0; names != nullptr && i < n; ++i)
    {
        names[i] = 0;
    }
}

// Results say that nothing was made: object names and status values are 0, locations are -1, and
// get_string returns null. get_error reports no error, so the drain loops end at once.
// read_pixels, get_uniformfv and get_uniformiv leave the caller's memory as it was. Captureless
// lambdas convert to plain function pointers, which lets the table be a compile-time constant.
constexpr vx_gl_table no_op_table = {
    .gen_buffers = no_names,
    .delete_buffers = [](gl_sizei, const gl_uint*) {},
    .bind_buffer = [](gl_enum, gl_uint) {},
    .buffer_data = [](gl_enum, gl_sizeiptr, const void*, gl_enum) {},
    .buffer_sub_data = [](gl_enum, gl_intptr, gl_sizeiptr, const void*) {},
    .get_error = []() -> gl_enum { return gl_const::no_error; },
    .gen_textures = no_names,
    .delete_textures = [](gl_sizei, const gl_uint*) {},
    .active_texture = [](gl_enum) {},
    .bind_texture = [](gl_enum, gl_uint) {},
    .tex_parameteri = [](gl_enum, gl_enum, gl_int) {},
    .pixel_storei = [](gl_enum, gl_int) {},
    .tex_image_2d = [](gl_enum, gl_int, gl_int, gl_sizei, gl_sizei, gl_int, gl_enum, gl_enum, const void*) {},
    .tex_sub_image_2d = [](gl_enum, gl_int, gl_int, gl_int, gl_sizei, gl_sizei, gl_enum, gl_enum,
                           const void*) {},
    .compressed_tex_image_2d = [](gl_enum, gl_int, gl_enum, gl_sizei, gl_sizei, gl_int, gl_sizei,
                                  const void*) {},
    .generate_mipmap = [](gl_enum) {},
    .create_shader = [](gl_enum) -> gl_uint { return 0; },
    .delete_shader = [](gl_uint) {},
    .shader_source = [](gl_uint, gl_sizei, const gl_char* const*, const gl_int*) {},
    .compile_shader = [](gl_uint) {},
    .get_shaderiv = [](gl_uint, gl_enum, gl_int* value) { *value = 0; },
    .get_shader_info_log =
        [](gl_uint, gl_sizei capacity, gl_sizei* length, gl_char* log)
    {
        if (length != nullptr)
        {
            *length = 0;
        }
        // Leaves an empty, terminated string for callers that print the log; a capacity of 0 has
        // no room for the terminator.
        if (log != nullptr && capacity > 0)
        {
            log[0] = '\0';
        }
    },
    .create_program = []() -> gl_uint { return 0; },
    .delete_program = [](gl_uint) {},
    .attach_shader = [](gl_uint, gl_uint) {},
    .link_program = [](gl_uint) {},
    .get_programiv = [](gl_uint, gl_enum, gl_int* value) { *value = 0; },
    .get_program_info_log =
        [](gl_uint, gl_sizei capacity, gl_sizei* length, gl_char* log)
    {
        if (length != nullptr)
        {
            *length = 0;
        }
        if (log != nullptr && capacity > 0)
        {
            log[0] = '\0';
        }
    },
    .get_uniform_location = [](gl_uint, const gl_char*) -> gl_int { return -1; },
    .get_attrib_location = [](gl_uint, const gl_char*) -> gl_int { return -1; },
    .gen_framebuffers = no_names,
    .delete_framebuffers = [](gl_sizei, const gl_uint*) {},
    .bind_framebuffer = [](gl_enum, gl_uint) {},
    .framebuffer_texture_2d = [](gl_enum, gl_enum, gl_enum, gl_uint, gl_int) {},
    .check_framebuffer_status = [](gl_enum) -> gl_enum { return 0; },
    .draw_buffer = [](gl_enum) {},
    .read_buffer = [](gl_enum) {},
    .draw_buffers = [](gl_sizei, const gl_enum*) {},
    .blit_framebuffer = [](gl_int, gl_int, gl_int, gl_int, gl_int, gl_int, gl_int, gl_int, gl_bitfield,
                           gl_enum) {},
    .clear_color = [](gl_float, gl_float, gl_float, gl_float) {},
    .color_mask = [](gl_boolean, gl_boolean, gl_boolean, gl_boolean) {},
    .depth_mask = [](gl_boolean) {},
    .stencil_mask = [](gl_uint) {},
    .clear_stencil = [](gl_int) {},
    .viewport = [](gl_int, gl_int, gl_sizei, gl_sizei) {},
    .clear = [](gl_bitfield) {},
    .enable = [](gl_enum) {},
    .disable = [](gl_enum) {},
    .cull_face = [](gl_enum) {},
    .depth_func = [](gl_enum) {},
    .stencil_func = [](gl_enum, gl_int, gl_uint) {},
    .stencil_op_separate = [](gl_enum, gl_enum, gl_enum, gl_enum) {},
    .blend_func = [](gl_enum, gl_enum) {},
    .polygon_offset = [](gl_float, gl_float) {},
    .use_program = [](gl_uint) {},
    .enable_vertex_attrib_array = [](gl_uint) {},
    .disable_vertex_attrib_array = [](gl_uint) {},
    .vertex_attrib_pointer = [](gl_uint, gl_int, gl_enum, gl_boolean, gl_sizei, const void*) {},
    .uniform_1i = [](gl_int, gl_int) {},
    .uniform_1f = [](gl_int, gl_float) {},
    .uniform_4f = [](gl_int, gl_float, gl_float, gl_float, gl_float) {},
    .uniform_matrix_4fv = [](gl_int, gl_sizei, gl_boolean, const gl_float*) {},
    .draw_elements = [](gl_enum, gl_sizei, gl_enum, const void*) {},
    .draw_arrays = [](gl_enum, gl_int, gl_sizei) {},
    .uniform_2f = [](gl_int, gl_float, gl_float) {},
    .uniform_3f = [](gl_int, gl_float, gl_float, gl_float) {},
    .uniform_4fv = [](gl_int, gl_sizei, const gl_float*) {},
    .uniform_3fv = [](gl_int, gl_sizei, const gl_float*) {},
    .draw_elements_instanced = [](gl_enum, gl_sizei, gl_enum, const void*, gl_sizei) {},
    .get_uniform_block_index = [](gl_uint, const gl_char*) -> gl_uint { return gl_const::invalid_index; },
    .uniform_block_binding = [](gl_uint, gl_uint, gl_uint) {},
    .bind_buffer_range = [](gl_enum, gl_uint, gl_uint, gl_intptr, gl_sizeiptr) {},
    .bind_frag_data_location = [](gl_uint, gl_uint, const gl_char*) {},
    .polygon_mode = [](gl_enum, gl_enum) {},
    .read_pixels = [](gl_int, gl_int, gl_sizei, gl_sizei, gl_enum, gl_enum, void*) {},
    .get_string = [](gl_enum) -> const std::uint8_t* { return nullptr; },
    .get_uniformfv = [](gl_uint, gl_int, gl_float*) {},
    .get_uniformiv = [](gl_uint, gl_int, gl_int*) {},
    .get_frag_data_location = [](gl_uint, const gl_char*) -> gl_int { return -1; },
    .matrix_mode = [](gl_enum) {},
    .load_matrixf = [](const gl_float*) {},
    .line_width = [](gl_float) {},
    .color_4f = [](gl_float, gl_float, gl_float, gl_float) {},
    .begin = [](gl_enum) {},
    .vertex_3d = [](double, double, double) {},
    .end = []() {},
};

// Never null, since gl() dereferences it unchecked. Its constant initial address makes it usable
// even during static initialisation.
std::atomic<const vx_gl_table*> installed{&no_op_table};

} // namespace

const vx_gl_table& gl()
{
    // Pairs with the release store in gl_install: a thread that sees the new pointer also sees the
    // entries written into that table before it was installed.
    return *installed.load(std::memory_order_acquire);
}

const vx_gl_table& gl_no_op_table()
{
    return no_op_table;
}

void gl_install(const vx_gl_table* table)
{
    // Null brings the no-op table back. Only the pointer is kept, so the table must outlive its
    // installation.
    installed.store(table != nullptr ? table : &no_op_table, std::memory_order_release);
}

// The former table is noted before the body installs the new one. Nested scopes must end in
// reverse order to restore the right table, and other threads see the swap too.
gl_table_scope::gl_table_scope(const vx_gl_table& table) : m_previous(&gl())
{
    gl_install(&table);
}

gl_table_scope::~gl_table_scope()
{
    gl_install(m_previous);
}

std::uint32_t gl_drain_errors_counted()
{
    std::uint32_t count = 0;
    // The cap keeps the loop finite if get_error never returns no_error, so a result of 64 means
    // 64 or more. With two errors queued, the third call ends the loop and 2 is returned.
    while (count < 64 && gl().get_error() != gl_const::no_error)
        ++count;
    return count;
}

void gl_drain_errors()
{
    // Calls get_error at most 64 times, like the counted form, and drops the codes.
    for (int i = 0; i < 64 && gl().get_error() != gl_const::no_error; ++i)
    {
    }
}
