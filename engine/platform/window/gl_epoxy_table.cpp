#include "engine/platform/window/gl_epoxy_table.h"

#include <epoxy/gl.h>

namespace
{

// Each entry forwards to libepoxy's pointer of the same GL function (the GL names are its macros).
const vx_gl_table epoxy_table = {
    .gen_buffers = [](gl_sizei n, gl_uint* names) { glGenBuffers(n, names); },
    .delete_buffers = [](gl_sizei n, const gl_uint* names) { glDeleteBuffers(n, names); },
    .bind_buffer = [](gl_enum target, gl_uint name) { glBindBuffer(target, name); },
    .buffer_data = [](gl_enum target, gl_sizeiptr size, const void* data, gl_enum usage)
    { glBufferData(target, size, data, usage); },
    .buffer_sub_data = [](gl_enum target, gl_intptr offset, gl_sizeiptr size, const void* data)
    { glBufferSubData(target, offset, size, data); },
    .get_error = []() -> gl_enum { return glGetError(); },
    .gen_textures = [](gl_sizei n, gl_uint* names) { glGenTextures(n, names); },
    .delete_textures = [](gl_sizei n, const gl_uint* names) { glDeleteTextures(n, names); },
    .active_texture = [](gl_enum unit) { glActiveTexture(unit); },
    .bind_texture = [](gl_enum target, gl_uint name) { glBindTexture(target, name); },
    .tex_parameteri = [](gl_enum target, gl_enum name, gl_int value)
    { glTexParameteri(target, name, value); },
    .pixel_storei = [](gl_enum name, gl_int value) { glPixelStorei(name, value); },
    .tex_image_2d = [](gl_enum target, gl_int level, gl_int internal_format, gl_sizei width, gl_sizei height,
                       gl_int border, gl_enum format, gl_enum type, const void* pixels)
    { glTexImage2D(target, level, internal_format, width, height, border, format, type, pixels); },
    .tex_sub_image_2d = [](gl_enum target, gl_int level, gl_int x, gl_int y, gl_sizei width, gl_sizei height,
                           gl_enum format, gl_enum type, const void* pixels)
    { glTexSubImage2D(target, level, x, y, width, height, format, type, pixels); },
    .compressed_tex_image_2d = [](gl_enum target, gl_int level, gl_enum internal_format, gl_sizei width,
                                  gl_sizei height, gl_int border, gl_sizei size, const void* data)
    { glCompressedTexImage2D(target, level, internal_format, width, height, border, size, data); },
    .generate_mipmap = [](gl_enum target) { glGenerateMipmap(target); },
    .create_shader = [](gl_enum type) -> gl_uint { return glCreateShader(type); },
    .delete_shader = [](gl_uint shader) { glDeleteShader(shader); },
    .shader_source = [](gl_uint shader, gl_sizei count, const gl_char* const* texts, const gl_int* lengths)
    { glShaderSource(shader, count, texts, lengths); },
    .compile_shader = [](gl_uint shader) { glCompileShader(shader); },
    .get_shaderiv = [](gl_uint shader, gl_enum name, gl_int* value) { glGetShaderiv(shader, name, value); },
    .get_shader_info_log = [](gl_uint shader, gl_sizei capacity, gl_sizei* length, gl_char* log)
    { glGetShaderInfoLog(shader, capacity, length, log); },
    .create_program = []() -> gl_uint { return glCreateProgram(); },
    .delete_program = [](gl_uint program) { glDeleteProgram(program); },
    .attach_shader = [](gl_uint program, gl_uint shader) { glAttachShader(program, shader); },
    .link_program = [](gl_uint program) { glLinkProgram(program); },
    .get_programiv = [](gl_uint program, gl_enum name, gl_int* value)
    { glGetProgramiv(program, name, value); },
    .get_program_info_log = [](gl_uint program, gl_sizei capacity, gl_sizei* length, gl_char* log)
    { glGetProgramInfoLog(program, capacity, length, log); },
    .get_uniform_location = [](gl_uint program, const gl_char* name) -> gl_int
    { return glGetUniformLocation(program, name); },
    .get_attrib_location = [](gl_uint program, const gl_char* name) -> gl_int
    { return glGetAttribLocation(program, name); },
    .gen_framebuffers = [](gl_sizei n, gl_uint* names) { glGenFramebuffers(n, names); },
    .delete_framebuffers = [](gl_sizei n, const gl_uint* names) { glDeleteFramebuffers(n, names); },
    .bind_framebuffer = [](gl_enum target, gl_uint name) { glBindFramebuffer(target, name); },
    .framebuffer_texture_2d =
        [](gl_enum target, gl_enum attachment, gl_enum texture_target, gl_uint texture, gl_int level)
    { glFramebufferTexture2D(target, attachment, texture_target, texture, level); },
    .check_framebuffer_status = [](gl_enum target) -> gl_enum { return glCheckFramebufferStatus(target); },
    .draw_buffer = [](gl_enum buffer) { glDrawBuffer(buffer); },
    .read_buffer = [](gl_enum buffer) { glReadBuffer(buffer); },
    .draw_buffers = [](gl_sizei n, const gl_enum* buffers) { glDrawBuffers(n, buffers); },
    .blit_framebuffer = [](gl_int src_x0, gl_int src_y0, gl_int src_x1, gl_int src_y1, gl_int dst_x0,
                           gl_int dst_y0, gl_int dst_x1, gl_int dst_y1, gl_bitfield mask, gl_enum filter)
    { glBlitFramebuffer(src_x0, src_y0, src_x1, src_y1, dst_x0, dst_y0, dst_x1, dst_y1, mask, filter); },
    .clear_color = [](gl_float r, gl_float g, gl_float b, gl_float a) { glClearColor(r, g, b, a); },
    .color_mask = [](gl_boolean r, gl_boolean g, gl_boolean b, gl_boolean a) { glColorMask(r, g, b, a); },
    .depth_mask = [](gl_boolean flag) { glDepthMask(flag); },
    .stencil_mask = [](gl_uint mask) { glStencilMask(mask); },
    .clear_stencil = [](gl_int value) { glClearStencil(value); },
    .viewport = [](gl_int x, gl_int y, gl_sizei width, gl_sizei height) { glViewport(x, y, width, height); },
    .clear = [](gl_bitfield mask) { glClear(mask); },
    .enable = [](gl_enum capability) { glEnable(capability); },
    .disable = [](gl_enum capability) { glDisable(capability); },
    .cull_face = [](gl_enum mode) { glCullFace(mode); },
    .depth_func = [](gl_enum func) { glDepthFunc(func); },
    .stencil_func = [](gl_enum func, gl_int reference, gl_uint mask)
    { glStencilFunc(func, reference, mask); },
    .stencil_op_separate = [](gl_enum face, gl_enum stencil_fail, gl_enum depth_fail, gl_enum pass)
    { glStencilOpSeparate(face, stencil_fail, depth_fail, pass); },
    .blend_func = [](gl_enum source, gl_enum destination) { glBlendFunc(source, destination); },
    .polygon_offset = [](gl_float factor, gl_float units) { glPolygonOffset(factor, units); },
    .use_program = [](gl_uint program) { glUseProgram(program); },
    .enable_vertex_attrib_array = [](gl_uint index) { glEnableVertexAttribArray(index); },
    .disable_vertex_attrib_array = [](gl_uint index) { glDisableVertexAttribArray(index); },
    .vertex_attrib_pointer = [](gl_uint index, gl_int size, gl_enum type, gl_boolean normalised,
                                gl_sizei stride, const void* offset)
    { glVertexAttribPointer(index, size, type, normalised, stride, offset); },
    .uniform_1i = [](gl_int location, gl_int value) { glUniform1i(location, value); },
    .uniform_1f = [](gl_int location, gl_float value) { glUniform1f(location, value); },
    .uniform_4f = [](gl_int location, gl_float x, gl_float y, gl_float z, gl_float w)
    { glUniform4f(location, x, y, z, w); },
    .uniform_matrix_4fv = [](gl_int location, gl_sizei count, gl_boolean transpose, const gl_float* values)
    { glUniformMatrix4fv(location, count, transpose, values); },
    .draw_elements = [](gl_enum mode, gl_sizei count, gl_enum type, const void* offset)
    { glDrawElements(mode, count, type, offset); },
    .draw_arrays = [](gl_enum mode, gl_int first, gl_sizei count) { glDrawArrays(mode, first, count); },
    .uniform_2f = [](gl_int location, gl_float x, gl_float y) { glUniform2f(location, x, y); },
    .uniform_3f = [](gl_int location, gl_float x, gl_float y, gl_float z) { glUniform3f(location, x, y, z); },
    .uniform_4fv = [](gl_int location, gl_sizei count, const gl_float* values)
    { glUniform4fv(location, count, values); },
    .uniform_3fv = [](gl_int location, gl_sizei count, const gl_float* values)
    { glUniform3fv(location, count, values); },
    .draw_elements_instanced =
        [](gl_enum mode, gl_sizei count, gl_enum type, const void* offset, gl_sizei instances)
    { glDrawElementsInstanced(mode, count, type, offset, instances); },
    .get_uniform_block_index = [](gl_uint program, const gl_char* name) -> gl_uint
    { return glGetUniformBlockIndex(program, name); },
    .uniform_block_binding = [](gl_uint program, gl_uint block, gl_uint binding)
    { glUniformBlockBinding(program, block, binding); },
    .bind_buffer_range = [](gl_enum target, gl_uint index, gl_uint buffer, gl_intptr offset, gl_sizeiptr size)
    { glBindBufferRange(target, index, buffer, offset, size); },
    .bind_frag_data_location = [](gl_uint program, gl_uint colour, const gl_char* name)
    { glBindFragDataLocation(program, colour, name); },
    .polygon_mode = [](gl_enum face, gl_enum mode) { glPolygonMode(face, mode); },
    .read_pixels = [](gl_int x, gl_int y, gl_sizei width, gl_sizei height, gl_enum format, gl_enum type,
                      void* pixels) { glReadPixels(x, y, width, height, format, type, pixels); },
    .get_string = [](gl_enum name) -> const std::uint8_t* { return glGetString(name); },
    .get_uniformfv = [](gl_uint program, gl_int location, gl_float* values)
    { glGetUniformfv(program, location, values); },
    .get_uniformiv = [](gl_uint program, gl_int location, gl_int* values)
    { glGetUniformiv(program, location, values); },
    .get_frag_data_location = [](gl_uint program, const gl_char* name) -> gl_int
    { return glGetFragDataLocation(program, name); },
    .matrix_mode = [](gl_enum mode) { glMatrixMode(mode); },
    .load_matrixf = [](const gl_float* values) { glLoadMatrixf(values); },
    .line_width = [](gl_float width) { glLineWidth(width); },
    .color_4f = [](gl_float r, gl_float g, gl_float b, gl_float a) { glColor4f(r, g, b, a); },
    .begin = [](gl_enum mode) { glBegin(mode); },
    .vertex_3d = [](double x, double y, double z) { glVertex3d(x, y, z); },
    .end = []() { glEnd(); },
};

} // namespace

const vx_gl_table& gl_epoxy_table()
{
    return epoxy_table;
}
