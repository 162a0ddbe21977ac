#pragma once
// The one seam between the engine and OpenGL: a table of the entry points the GPU resources call.
//
// Every resource calls GL through gl(), the installed table. The default table does nothing: names
// come back 0, glGetError reports no error and look-ups give -1, so the dedicated server, which never
// makes a graphics object, links no GL library. The client installs the table its GL loader filled;
// tests install a recording fake.
//
// Members are named after the GL entry points in lower case (glBufferData: buffer_data), not after
// the GL names themselves, so this header can sit beside a loader header that defines those as macros.

#include <cstddef>
#include <cstdint>

using gl_enum = std::uint32_t;
using gl_uint = std::uint32_t;
using gl_int = std::int32_t;
using gl_sizei = std::int32_t;
using gl_sizeiptr = std::ptrdiff_t;
using gl_intptr = std::ptrdiff_t;
using gl_bitfield = std::uint32_t;
using gl_boolean = std::uint8_t;
using gl_float = float;
using gl_char = char;

// The GL constants the resources use.
namespace gl_const
{
inline constexpr gl_enum no_error = 0;
inline constexpr gl_enum none = 0;
inline constexpr gl_boolean true_value = 1;

inline constexpr gl_enum array_buffer = 0x8892;
inline constexpr gl_enum element_array_buffer = 0x8893;
inline constexpr gl_enum uniform_buffer = 0x8A11;
inline constexpr gl_enum static_draw = 0x88E4;

inline constexpr gl_enum texture_2d = 0x0DE1;
inline constexpr gl_enum texture0 = 0x84C0;
inline constexpr gl_enum texture_mag_filter = 0x2800;
inline constexpr gl_enum texture_min_filter = 0x2801;
inline constexpr gl_enum texture_wrap_s = 0x2802;
inline constexpr gl_enum texture_wrap_t = 0x2803;
inline constexpr gl_enum texture_max_level = 0x813D;
inline constexpr gl_enum texture_compare_mode = 0x884C;
inline constexpr gl_enum texture_compare_func = 0x884D;
inline constexpr gl_enum compare_ref_to_texture = 0x884E;
inline constexpr gl_enum lequal = 0x0203;
inline constexpr gl_enum nearest = 0x2600;
inline constexpr gl_enum linear = 0x2601;
inline constexpr gl_enum linear_mipmap_nearest = 0x2701;
inline constexpr gl_enum linear_mipmap_linear = 0x2703;
inline constexpr gl_enum repeat = 0x2901;
inline constexpr gl_enum clamp_to_edge = 0x812F;
inline constexpr gl_enum unpack_alignment = 0x0CF5;

inline constexpr gl_enum red = 0x1903;
inline constexpr gl_enum rgba = 0x1908;
inline constexpr gl_enum rg = 0x8227;
inline constexpr gl_enum r8 = 0x8229;
inline constexpr gl_enum r16f = 0x822D;
inline constexpr gl_enum rg16f = 0x822F;
inline constexpr gl_enum rgba16f = 0x881A;
inline constexpr gl_enum rgba32f = 0x8814;
inline constexpr gl_enum srgb8_alpha8 = 0x8C43;
inline constexpr gl_enum depth_component = 0x1902;
inline constexpr gl_enum depth_stencil = 0x84F9;
inline constexpr gl_enum depth24_stencil8 = 0x88F0;
inline constexpr gl_enum unsigned_byte = 0x1401;
inline constexpr gl_enum unsigned_int = 0x1405;
inline constexpr gl_enum unsigned_int_24_8 = 0x84FA;
inline constexpr gl_enum float_type = 0x1406;
inline constexpr gl_enum compressed_rgba_s3tc_dxt5 = 0x83F3;
inline constexpr gl_enum compressed_srgb_alpha_s3tc_dxt5 = 0x8C4F;

inline constexpr gl_enum vertex_shader = 0x8B31;
inline constexpr gl_enum fragment_shader = 0x8B30;
inline constexpr gl_enum geometry_shader = 0x8DD9;
inline constexpr gl_enum compile_status = 0x8B81;
inline constexpr gl_enum link_status = 0x8B82;

inline constexpr gl_enum framebuffer = 0x8D40;
inline constexpr gl_enum read_framebuffer = 0x8CA8;
inline constexpr gl_enum draw_framebuffer = 0x8CA9;
inline constexpr gl_enum color_attachment0 = 0x8CE0;
inline constexpr gl_enum depth_attachment = 0x8D00;
inline constexpr gl_enum depth_stencil_attachment = 0x821A;

inline constexpr gl_bitfield depth_buffer_bit = 0x00000100;
inline constexpr gl_bitfield stencil_buffer_bit = 0x00000400;
inline constexpr gl_bitfield color_buffer_bit = 0x00004000;

inline constexpr gl_enum cull_face = 0x0B44;
inline constexpr gl_enum depth_test = 0x0B71;
inline constexpr gl_enum stencil_test = 0x0B90;
inline constexpr gl_enum blend = 0x0BE2;
inline constexpr gl_enum polygon_offset_fill = 0x8037;
inline constexpr gl_enum depth_clamp = 0x864F;

inline constexpr gl_enum front = 0x0404;
inline constexpr gl_enum back = 0x0405;

inline constexpr gl_enum never = 0x0200;
inline constexpr gl_enum always = 0x0207;

inline constexpr gl_enum keep = 0x1E00;
inline constexpr gl_enum replace = 0x1E01;
inline constexpr gl_enum incr_wrap = 0x8507;
inline constexpr gl_enum decr_wrap = 0x8508;

inline constexpr gl_enum zero = 0;
inline constexpr gl_enum one = 1;
inline constexpr gl_enum src_color = 0x0300;
inline constexpr gl_enum one_minus_src_color = 0x0301;
inline constexpr gl_enum src_alpha = 0x0302;
inline constexpr gl_enum one_minus_src_alpha = 0x0303;
inline constexpr gl_enum dst_alpha = 0x0304;
inline constexpr gl_enum one_minus_dst_alpha = 0x0305;
inline constexpr gl_enum dst_color = 0x0306;
inline constexpr gl_enum one_minus_dst_color = 0x0307;

inline constexpr gl_enum triangles = 0x0004;
inline constexpr gl_enum triangle_fan = 0x0006;
inline constexpr gl_enum unsigned_short = 0x1403;
inline constexpr gl_boolean false_value = 0;
inline constexpr gl_enum pack_alignment = 0x0D05;
inline constexpr gl_enum color_attachment0_buffer = 0x8CE0;
inline constexpr gl_enum back_buffer = 0x0405;
inline constexpr gl_enum framebuffer_complete = 0x8CD5;
inline constexpr gl_enum vendor = 0x1F00;
inline constexpr gl_enum renderer = 0x1F01;
inline constexpr gl_enum version = 0x1F02;

// Debug drawing: lines, the depth comparisons of its passes and the fixed-function matrix stacks.
inline constexpr gl_enum lines = 0x0001;
inline constexpr gl_enum less = 0x0201;
inline constexpr gl_enum modelview = 0x1700;
inline constexpr gl_enum front_and_back = 0x0408;
inline constexpr gl_enum fill = 0x1B02;
inline constexpr gl_enum line = 0x1B01;
inline constexpr gl_uint invalid_index = 0xFFFFFFFFu;
inline constexpr gl_enum projection = 0x1701;
} // namespace gl_const

struct vx_gl_table
{
    // Buffers and errors.
    void (*gen_buffers)(gl_sizei n, gl_uint* names);
    void (*delete_buffers)(gl_sizei n, const gl_uint* names);
    void (*bind_buffer)(gl_enum target, gl_uint name);
    void (*buffer_data)(gl_enum target, gl_sizeiptr size, const void* data, gl_enum usage);
    void (*buffer_sub_data)(gl_enum target, gl_intptr offset, gl_sizeiptr size, const void* data);
    gl_enum (*get_error)();

    // Textures.
    void (*gen_textures)(gl_sizei n, gl_uint* names);
    void (*delete_textures)(gl_sizei n, const gl_uint* names);
    void (*active_texture)(gl_enum unit);
    void (*bind_texture)(gl_enum target, gl_uint name);
    void (*tex_parameteri)(gl_enum target, gl_enum name, gl_int value);
    void (*pixel_storei)(gl_enum name, gl_int value);
    void (*tex_image_2d)(gl_enum target, gl_int level, gl_int internal_format, gl_sizei width,
                         gl_sizei height, gl_int border, gl_enum format, gl_enum type, const void* pixels);
    void (*tex_sub_image_2d)(gl_enum target, gl_int level, gl_int x, gl_int y, gl_sizei width,
                             gl_sizei height, gl_enum format, gl_enum type, const void* pixels);
    void (*compressed_tex_image_2d)(gl_enum target, gl_int level, gl_enum internal_format, gl_sizei width,
                                    gl_sizei height, gl_int border, gl_sizei size, const void* data);
    void (*generate_mipmap)(gl_enum target);

    // Shaders and programs.
    gl_uint (*create_shader)(gl_enum type);
    void (*delete_shader)(gl_uint shader);
    void (*shader_source)(gl_uint shader, gl_sizei count, const gl_char* const* texts, const gl_int* lengths);
    void (*compile_shader)(gl_uint shader);
    void (*get_shaderiv)(gl_uint shader, gl_enum name, gl_int* value);
    void (*get_shader_info_log)(gl_uint shader, gl_sizei capacity, gl_sizei* length, gl_char* log);
    gl_uint (*create_program)();
    void (*delete_program)(gl_uint program);
    void (*attach_shader)(gl_uint program, gl_uint shader);
    void (*link_program)(gl_uint program);
    void (*get_programiv)(gl_uint program, gl_enum name, gl_int* value);
    void (*get_program_info_log)(gl_uint program, gl_sizei capacity, gl_sizei* length, gl_char* log);
    gl_int (*get_uniform_location)(gl_uint program, const gl_char* name);
    gl_int (*get_attrib_location)(gl_uint program, const gl_char* name);

    // Framebuffers.
    void (*gen_framebuffers)(gl_sizei n, gl_uint* names);
    void (*delete_framebuffers)(gl_sizei n, const gl_uint* names);
    void (*bind_framebuffer)(gl_enum target, gl_uint name);
    void (*framebuffer_texture_2d)(gl_enum target, gl_enum attachment, gl_enum texture_target,
                                   gl_uint texture, gl_int level);
    gl_enum (*check_framebuffer_status)(gl_enum target);
    void (*draw_buffer)(gl_enum buffer);
    void (*read_buffer)(gl_enum buffer);
    void (*draw_buffers)(gl_sizei n, const gl_enum* buffers);
    void (*blit_framebuffer)(gl_int src_x0, gl_int src_y0, gl_int src_x1, gl_int src_y1, gl_int dst_x0,
                             gl_int dst_y0, gl_int dst_x1, gl_int dst_y1, gl_bitfield mask, gl_enum filter);

    // Clearing and viewport.
    void (*clear_color)(gl_float r, gl_float g, gl_float b, gl_float a);
    void (*color_mask)(gl_boolean r, gl_boolean g, gl_boolean b, gl_boolean a);
    void (*depth_mask)(gl_boolean flag);
    void (*stencil_mask)(gl_uint mask);
    void (*clear_stencil)(gl_int value);
    void (*viewport)(gl_int x, gl_int y, gl_sizei width, gl_sizei height);
    void (*clear)(gl_bitfield mask);

    // Render state: capabilities, face culling, depth, stencil, blending and polygon offset.
    void (*enable)(gl_enum capability);
    void (*disable)(gl_enum capability);
    void (*cull_face)(gl_enum mode);
    void (*depth_func)(gl_enum func);
    void (*stencil_func)(gl_enum func, gl_int reference, gl_uint mask);
    void (*stencil_op_separate)(gl_enum face, gl_enum stencil_fail, gl_enum depth_fail, gl_enum pass);
    void (*blend_func)(gl_enum source, gl_enum destination);
    void (*polygon_offset)(gl_float factor, gl_float units);

    // Drawing: programs, attribute arrays, uniforms and draws (the materials).
    void (*use_program)(gl_uint program);
    void (*enable_vertex_attrib_array)(gl_uint index);
    void (*disable_vertex_attrib_array)(gl_uint index);
    void (*vertex_attrib_pointer)(gl_uint index, gl_int size, gl_enum type, gl_boolean normalised,
                                  gl_sizei stride, const void* offset);
    void (*uniform_1i)(gl_int location, gl_int value);
    void (*uniform_1f)(gl_int location, gl_float value);
    void (*uniform_4f)(gl_int location, gl_float x, gl_float y, gl_float z, gl_float w);
    void (*uniform_matrix_4fv)(gl_int location, gl_sizei count, gl_boolean transpose, const gl_float* values);
    void (*draw_elements)(gl_enum mode, gl_sizei count, gl_enum type, const void* offset);
    void (*draw_arrays)(gl_enum mode, gl_int first, gl_sizei count);
    void (*uniform_2f)(gl_int location, gl_float x, gl_float y);
    void (*uniform_3f)(gl_int location, gl_float x, gl_float y, gl_float z);
    void (*uniform_4fv)(gl_int location, gl_sizei count, const gl_float* values);
    void (*uniform_3fv)(gl_int location, gl_sizei count, const gl_float* values);
    void (*draw_elements_instanced)(gl_enum mode, gl_sizei count, gl_enum type, const void* offset,
                                    gl_sizei instances);
    // Uniform blocks and the buffer ranges they read.
    gl_uint (*get_uniform_block_index)(gl_uint program, const gl_char* name);
    void (*uniform_block_binding)(gl_uint program, gl_uint block, gl_uint binding);
    void (*bind_buffer_range)(gl_enum target, gl_uint index, gl_uint buffer, gl_intptr offset,
                              gl_sizeiptr size);
    // Fragment outputs bound by index before linking; fill or line drawing.
    void (*bind_frag_data_location)(gl_uint program, gl_uint colour, const gl_char* name);
    void (*polygon_mode)(gl_enum face, gl_enum mode);

    // Reading back: pixels of the read framebuffer (screenshots, tests) and the context's strings.
    void (*read_pixels)(gl_int x, gl_int y, gl_sizei width, gl_sizei height, gl_enum format, gl_enum type,
                        void* pixels);
    // The no-op table answers null.
    const std::uint8_t* (*get_string)(gl_enum name);
    // A uniform's current value (tests); the no-op table writes nothing.
    void (*get_uniformfv)(gl_uint program, gl_int location, gl_float* values);
    void (*get_uniformiv)(gl_uint program, gl_int location, gl_int* values);
    // The colour index an output was bound to; the no-op table answers -1.
    gl_int (*get_frag_data_location)(gl_uint program, const gl_char* name);

    // Immediate mode of the compatibility context (filled debug triangles): matrix stacks, line
    // width, current colour and begin/end with vertices in double precision.
    void (*matrix_mode)(gl_enum mode);
    void (*load_matrixf)(const gl_float* values);
    void (*line_width)(gl_float width);
    void (*color_4f)(gl_float r, gl_float g, gl_float b, gl_float a);
    void (*begin)(gl_enum mode);
    void (*vertex_3d)(double x, double y, double z);
    void (*end)();
};

// The installed table (the no-op table until one is installed).
[[nodiscard]] const vx_gl_table& gl();
// The table that does nothing.
[[nodiscard]] const vx_gl_table& gl_no_op_table();
// Installs a table the caller keeps alive while it is installed; null installs the no-op table.
// Install on the thread that owns the GL context, before any resource is processed.
void gl_install(const vx_gl_table* table);

// Installs a table for its lifetime and puts the previous one back afterwards.
class gl_table_scope
{
public:
    explicit gl_table_scope(const vx_gl_table& table);
    ~gl_table_scope();
    gl_table_scope(const gl_table_scope&) = delete;
    gl_table_scope& operator=(const gl_table_scope&) = delete;

private:
    const vx_gl_table* m_previous;
};

// Calls glGetError until it reports no error; errors are dropped. A table that keeps reporting
// errors (no current context) is asked at most 64 times.
void gl_drain_errors();
// As gl_drain_errors, returning how many errors it drained.
[[nodiscard]] std::uint32_t gl_drain_errors_counted();
