/*
 * Captureless lambdas fill one shared function table, and each of them appends a gl_call to the
 * recorder that s_current points at. A test creates a gl_recorder, sets the answers it wants in
 * the public fields, runs the code under test, then inspects calls directly or through names,
 * count and only. The lambdas can hold no state of their own, so everything they read or change
 * lives in the current recorder. That makes one live recorder at a time a rule: the constructor
 * sets the shared pointer and the destructor clears it without restoring an earlier one.
 */
#pragma once
// Test fake of the GL table: records every call with its integer arguments (and the text of shader
// sources and look-up names), hands out names 1, 2, 3 ..., and answers status queries as set.
// Polygon offset arguments are recorded in hundredths.

#include "engine/platform/gpu/gl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// One recorded GL call. Most entries fill only name and args; text and values stay empty unless
// the entry in the table sets them, so a test can compare args without looking at the other two.
struct gl_call
{
    std::string name;
    // Arguments in the order of the GL call, widened to 64 bits. Unsigned values keep their size
    // instead of turning negative: a mask of 0xFFFFFFFF is stored as 4294967295.
    std::vector<std::int64_t> args;
    std::string text;
    // Matrices of glUniformMatrix4fv and glLoadMatrixf, and the coordinates of glVertex3d.
    std::vector<double> values;
};

// Records into its own list while it is the current recorder. Copying is deleted because s_current
// holds the address of one particular object, and a copy would collect nothing.
class gl_recorder
{
public:
    // The member m_scope is built from the table before the body runs, so s_current is still null
    // at that moment. A GL entry called that early would dereference null; recording can begin
    // once the constructor has finished.
    gl_recorder() : m_scope(table()) { s_current = this; }
    // The pointer is cleared before m_scope is destroyed, since the destructor body runs ahead of
    // the member destructors. No table entry may be called from here on.
    ~gl_recorder() { s_current = nullptr; }
    gl_recorder(const gl_recorder&) = delete;
    gl_recorder& operator=(const gl_recorder&) = delete;

    // Calls in the order they were made. The list is public, so a test can clear it after the
    // set-up and look only at what follows.
    std::vector<gl_call> calls;
    // The answer to each glGetShaderiv. Set it to 0 before the code under test compiles in order
    // to play a failed compile.
    gl_int compile_status = 1;
    gl_int link_status = 1;
    // One counter serves buffers, textures, framebuffers, shaders and programs, so no two objects
    // share a name even when their kinds differ. After one buffer and one shader the names are 1
    // and 2, and a program made next gets 3.
    gl_uint next_name = 1;
    // The text glGetShaderInfoLog hands out.
    std::string info_log;
    // glGetError reports this many errors before GL_NO_ERROR.
    int pending_errors = 0;

    // Gives just the sequence of call names, for tests that check order and not arguments. The
    // result is a copy and does not grow with later calls.
    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const gl_call& call : calls)
        {
            out.push_back(call.name);
        }
        return out;
    }
    // Counts exact name matches. The look-up entries below also use it to number their answers, so
    // clearing calls restarts those numbers.
    [[nodiscard]] std::size_t count(const std::string& name) const
    {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const gl_call& c) { return c.name == name; }));
    }
    // Copies the matching calls in their original order, so index 0 is the first call of that name
    // and stays valid while recording goes on.
    [[nodiscard]] std::vector<gl_call> only(const std::string& name) const
    {
        std::vector<gl_call> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                     [&](const gl_call& c) { return c.name == name; });
        return out;
    }

private:
    // The single place where a record is appended. It needs a live recorder, because s_current is
    // used unchecked. The values list starts empty; entries that carry floats fill it afterwards
    // through calls.back().
    static void add(const char* name, std::vector<std::int64_t> args, std::string text = {})
    {
        s_current->calls.push_back({name, std::move(args), std::move(text), {}});
    }
    // Shared by the glGen entries. With next_name at 1 and n at 2 it writes 1 and 2 to out, leaves
    // next_name at 3 and records {2, 1}.
    static void gen(const char* name, gl_sizei n, gl_uint* out)
    {
        for (gl_sizei i = 0; i < n; ++i)
        {
            out[i] = s_current->next_name++;
        }
        // Recorded after the loop so that the first new name is known. Only that one is kept, as
        // the others follow it by steps of one; with n at 0 the array is not read and 0 stands in.
        add(name, {n, n > 0 ? out[0] : 0});
    }
    // Records the count and the first name only. A test that must see each deleted name needs the
    // code under test to delete them one by one, or has to extend this record.
    static void del(const char* name, gl_sizei n, const gl_uint* in) { add(name, {n, n > 0 ? in[0] : 0}); }

    static const vx_gl_table& table()
    {
        // Built on first use and then shared by every recorder, which works because the lambdas
        // capture nothing and go through s_current. Designated initialisers must follow the member
        // order of vx_gl_table, so a new entry has to be placed where the struct declares it.
        static const vx_gl_table t = {
            .gen_buffers = [](gl_sizei n, gl_uint* out) { gen("glGenBuffers", n, out); },
            .delete_buffers = [](gl_sizei n, const gl_uint* in) { del("glDeleteBuffers", n, in); },
            .bind_buffer =
                [](gl_enum target, gl_uint name) {
                    add("glBindBuffer", {target, name});
                },
            .buffer_data =
                [](gl_enum target, gl_sizeiptr size, const void* data, gl_enum usage) {
                    // The data itself is not kept, only 1 or 0 for whether a pointer was given.
                    // This lets a test tell allocating storage without content from uploading
                    // content.
                    add("glBufferData", {target, size, data != nullptr, usage});
                },
            .buffer_sub_data =
                [](gl_enum target, gl_intptr offset, gl_sizeiptr size, const void*) {
                    // Neither the bytes nor the pointer are recorded here, so tests can check
                    // where an update lands but not what it contains.
                    add("glBufferSubData", {target, offset, size});
                },
            .get_error = []() -> gl_enum
            {
                // The query is recorded whether or not an error is pending. A loop that drains
                // errors with pending_errors at 2 therefore leaves three glGetError records: two
                // with an error and the last with none.
                add("glGetError", {});
                if (s_current->pending_errors > 0)
                {
                    // Each query uses up one pending error. Without the decrement, code that loops
                    // until no error is left would never finish.
                    --s_current->pending_errors;
                    return 0x0500;
                }
                return gl_const::no_error;
            },
            .gen_textures = [](gl_sizei n, gl_uint* out) { gen("glGenTextures", n, out); },
            .delete_textures = [](gl_sizei n, const gl_uint* in) { del("glDeleteTextures", n, in); },
            .active_texture = [](gl_enum unit) { add("glActiveTexture", {unit}); },
            .bind_texture =
                [](gl_enum target, gl_uint name) {
                    add("glBindTexture", {target, name});
                },
            .tex_parameteri =
                [](gl_enum target, gl_enum name, gl_int value) {
                    add("glTexParameteri", {target, name, value});
                },
            .pixel_storei =
                [](gl_enum name, gl_int value) {
                    add("glPixelStorei", {name, value});
                },
            .tex_image_2d =
                [](gl_enum target, gl_int level, gl_int internal, gl_sizei w, gl_sizei h, gl_int border,
                   gl_enum format, gl_enum type, const void* pixels)
            {
                // The ninth argument is 1 or 0 for whether pixels were passed; the texels are not
                // copied.
                add("glTexImage2D", {target, level, internal, w, h, border, format, type, pixels != nullptr});
            },
            .tex_sub_image_2d =
                [](gl_enum target, gl_int level, gl_int x, gl_int y, gl_sizei w, gl_sizei h, gl_enum format,
                   gl_enum type, const void* pixels) {
                    add("glTexSubImage2D", {target, level, x, y, w, h, format, type, pixels != nullptr});
                },
            .compressed_tex_image_2d =
                [](gl_enum target, gl_int level, gl_enum internal, gl_sizei w, gl_sizei h, gl_int border,
                   gl_sizei size, const void*) {
                    add("glCompressedTexImage2D", {target, level, internal, w, h, border, size});
                },
            .generate_mipmap = [](gl_enum target) { add("glGenerateMipmap", {target}); },
            .create_shader = [](gl_enum type) -> gl_uint
            {
                // The name is taken before the call is recorded, so the record holds the type and
                // also the name that the caller receives. Later compile, attach and delete records
                // can be matched against it.
                const gl_uint name = s_current->next_name++;
                add("glCreateShader", {type, name});
                return name;
            },
            .delete_shader = [](gl_uint shader) { add("glDeleteShader", {shader}); },
            .shader_source =
                [](gl_uint shader, gl_sizei count, const gl_char* const* texts, const gl_int* lengths)
            {
                std::string text;
                for (gl_sizei i = 0; i < count; ++i)
                {
                    // Joins the pieces into one text, as the shader compiler would see them. With
                    // lengths given, each piece is cut to its own length: "ab" and "cd" with
                    // lengths 1 and 2 give "acd". Without lengths each piece must end in a zero
                    // byte.
                    text += lengths != nullptr ? std::string(texts[i], static_cast<std::size_t>(lengths[i]))
                                               : std::string(texts[i]);
                }
                add("glShaderSource", {shader, count}, text);
            },
            .compile_shader = [](gl_uint shader) { add("glCompileShader", {shader}); },
            .get_shaderiv =
                [](gl_uint shader, gl_enum name, gl_int* value)
            {
                *value = s_current->compile_status;
                // The queried name is recorded but does not affect the answer: the value written
                // is compile_status for any query.
                add("glGetShaderiv", {shader, name});
            },
            .get_shader_info_log =
                [](gl_uint shader, gl_sizei capacity, gl_sizei* length, gl_char* log)
            {
                const std::string& text = s_current->info_log;
                // One byte of the capacity is reserved for the terminating zero. A log of ten
                // characters and a capacity of 5 copy 4 characters and report a length of 4, which
                // leaves the zero out.
                const std::size_t n =
                    capacity > 0 ? std::min(text.size(), static_cast<std::size_t>(capacity - 1)) : 0;
                // std::string::copy adds no terminator, so the next statement has to write it.
                text.copy(log, n);
                log[n] = '\0';
                *length = static_cast<gl_sizei>(n);
                add("glGetShaderInfoLog", {shader, capacity});
            },
            .create_program = []() -> gl_uint
            {
                // Programs draw from the same counter as shaders, so a program name mixed up with
                // a shader name shows in the recorded arguments.
                const gl_uint name = s_current->next_name++;
                add("glCreateProgram", {name});
                return name;
            },
            .delete_program = [](gl_uint program) { add("glDeleteProgram", {program}); },
            .attach_shader =
                [](gl_uint program, gl_uint shader) {
                    add("glAttachShader", {program, shader});
                },
            .link_program = [](gl_uint program) { add("glLinkProgram", {program}); },
            .get_programiv =
                [](gl_uint program, gl_enum name, gl_int* value)
            {
                *value = s_current->link_status;
                // As with shaders, the answer is link_status whatever is asked, while the record
                // shows which query was made.
                add("glGetProgramiv", {program, name});
            },
            .get_program_info_log =
                [](gl_uint program, gl_sizei capacity, gl_sizei* length, gl_char* log)
            {
                *length = 0;
                // The program log is empty even when link_status reports a failure. Both length
                // and log are written without a check, so the caller must pass real pointers and
                // room for at least one byte.
                log[0] = '\0';
                add("glGetProgramInfoLog", {program, capacity});
            },
            .get_uniform_location = [](gl_uint program, const gl_char* name) -> gl_int
            {
                add("glGetUniformLocation", {program}, name);
                // The call was recorded just above and counts itself, so the first look-up answers
                // 101 and the second 102. Numbers follow the order of look-ups, not the names:
                // asking for one name twice gives two locations.
                return static_cast<gl_int>(s_current->count("glGetUniformLocation")) + 100;
            },
            .get_attrib_location = [](gl_uint program, const gl_char* name) -> gl_int
            {
                add("glGetAttribLocation", {program}, name);
                // Attribute locations start at 1 and also follow the look-up order. Their low
                // numbers keep them apart from uniform locations, which start above 100.
                return static_cast<gl_int>(s_current->count("glGetAttribLocation"));
            },
            .gen_framebuffers = [](gl_sizei n, gl_uint* out) { gen("glGenFramebuffers", n, out); },
            .delete_framebuffers = [](gl_sizei n, const gl_uint* in) { del("glDeleteFramebuffers", n, in); },
            .bind_framebuffer =
                [](gl_enum target, gl_uint name) {
                    add("glBindFramebuffer", {target, name});
                },
            .framebuffer_texture_2d =
                [](gl_enum target, gl_enum attachment, gl_enum texture_target, gl_uint texture, gl_int level)
            {
                add("glFramebufferTexture2D", {target, attachment, texture_target, texture, level});
            },
            .check_framebuffer_status = [](gl_enum target) -> gl_enum
            {
                add("glCheckFramebufferStatus", {target});
                // The same status comes back whatever is attached, so a test cannot make this
                // check fail through a field of the recorder.
                return 0x8CD5;
            },
            .draw_buffer = [](gl_enum buffer) { add("glDrawBuffer", {buffer}); },
            .read_buffer = [](gl_enum buffer) { add("glReadBuffer", {buffer}); },
            .draw_buffers =
                [](gl_sizei n, const gl_enum* buffers)
            {
                // The braces make a list with one element, the count n; parentheses would make n
                // zeros. Two buffers a and b end up as {2, a, b}.
                std::vector<std::int64_t> args{n};
                for (gl_sizei i = 0; i < n; ++i)
                {
                    args.push_back(buffers[i]);
                }
                add("glDrawBuffers", args);
            },
            .blit_framebuffer =
                [](gl_int sx0, gl_int sy0, gl_int sx1, gl_int sy1, gl_int dx0, gl_int dy0, gl_int dx1,
                   gl_int dy1, gl_bitfield mask, gl_enum filter) {
                    add("glBlitFramebuffer", {sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter});
                },
            .clear_color =
                [](gl_float r, gl_float g, gl_float b, gl_float a)
            {
                // Colours are stored as 0..255 steps, rounded by adding a half before the cast
                // cuts off the fraction: 0.5 becomes 127.5, then 128, and 1.0 becomes 255. The
                // rounding suits values from 0 up, and nothing is clamped.
                add("glClearColor", {static_cast<std::int64_t>(r * 255.0f + 0.5f),
                                     static_cast<std::int64_t>(g * 255.0f + 0.5f),
                                     static_cast<std::int64_t>(b * 255.0f + 0.5f),
                                     static_cast<std::int64_t>(a * 255.0f + 0.5f)});
            },
            .color_mask =
                [](gl_boolean r, gl_boolean g, gl_boolean b, gl_boolean a) {
                    add("glColorMask", {r, g, b, a});
                },
            .depth_mask = [](gl_boolean flag) { add("glDepthMask", {flag}); },
            .stencil_mask = [](gl_uint mask) { add("glStencilMask", {mask}); },
            .clear_stencil = [](gl_int value) { add("glClearStencil", {value}); },
            .viewport =
                [](gl_int x, gl_int y, gl_sizei w, gl_sizei h) {
                    add("glViewport", {x, y, w, h});
                },
            .clear = [](gl_bitfield mask) { add("glClear", {mask}); },
            .enable = [](gl_enum cap) { add("glEnable", {cap}); },
            .disable = [](gl_enum cap) { add("glDisable", {cap}); },
            .cull_face = [](gl_enum mode) { add("glCullFace", {mode}); },
            .depth_func = [](gl_enum func) { add("glDepthFunc", {func}); },
            .stencil_func =
                [](gl_enum func, gl_int ref, gl_uint mask) {
                    add("glStencilFunc", {func, ref, mask});
                },
            .stencil_op_separate =
                [](gl_enum face, gl_enum sfail, gl_enum dpfail, gl_enum dppass) {
                    add("glStencilOpSeparate", {face, sfail, dpfail, dppass});
                },
            .blend_func =
                [](gl_enum s, gl_enum d) {
                    add("glBlendFunc", {s, d});
                },
            .polygon_offset =
                [](gl_float factor, gl_float units) {
                    // std::lround rounds to the nearest whole number on both sides of zero, so a
                    // factor of -1.5 is stored as -150. A plain cast would cut towards zero and
                    // could miss by one.
                    add("glPolygonOffset", {std::lround(factor * 100.0f), std::lround(units * 100.0f)});
                },
            .use_program = [](gl_uint program) { add("glUseProgram", {program}); },
            .enable_vertex_attrib_array = [](gl_uint index) { add("glEnableVertexAttribArray", {index}); },
            .disable_vertex_attrib_array = [](gl_uint index) { add("glDisableVertexAttribArray", {index}); },
            .vertex_attrib_pointer =
                [](gl_uint index, gl_int size, gl_enum type, gl_boolean normalised, gl_sizei stride,
                   const void* offset)
            {
                // With a buffer bound, the pointer argument is really a byte offset. Casting it
                // back to an integer lets a test compare it directly, for instance 12 for a field
                // that starts after three floats.
                add("glVertexAttribPointer",
                    {index, size, type, normalised, stride,
                     static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(offset))});
            },
            .uniform_1i =
                [](gl_int location, gl_int value) {
                    add("glUniform1i", {location, value});
                },
            .uniform_1f =
                [](gl_int location, gl_float value) {
                    // Float uniforms are kept in thousandths, so 0.25 is stored as 250.
                    // Differences smaller than about half a thousandth vanish, which spares tests
                    // from comparing floats.
                    add("glUniform1f", {location, std::lround(value * 1000.0f)});
                },
            .uniform_4f =
                [](gl_int location, gl_float x, gl_float y, gl_float z, gl_float w)
            {
                add("glUniform4f", {location, std::lround(x * 1000.0f), std::lround(y * 1000.0f),
                                    std::lround(z * 1000.0f), std::lround(w * 1000.0f)});
            },
            .uniform_matrix_4fv =
                [](gl_int location, gl_sizei count, gl_boolean transpose, const gl_float* values)
            {
                add("glUniformMatrix4fv", {location, count, transpose});
                // This must follow add, because back() is the record just appended. There are 16
                // floats to a matrix, so a count of 2 copies 32 values. Widening float to double
                // is exact, and tests can compare with the original floats.
                s_current->calls.back().values.assign(values, values + 16 * count);
            },
            .draw_elements =
                [](gl_enum mode, gl_sizei count, gl_enum type, const void* offset)
            {
                // The last argument is the byte offset into the index buffer, not an index number.
                // Starting at the third 16-bit index is recorded as 4.
                add("glDrawElements",
                    {mode, count, type, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(offset))});
            },
            .draw_arrays =
                [](gl_enum mode, gl_int first, gl_sizei count) {
                    add("glDrawArrays", {mode, first, count});
                },
            .uniform_2f =
                [](gl_int location, gl_float x, gl_float y) {
                    add("glUniform2f", {location, std::lround(x * 1000.0f), std::lround(y * 1000.0f)});
                },
            .uniform_3f =
                [](gl_int location, gl_float x, gl_float y, gl_float z)
            {
                add("glUniform3f",
                    {location, std::lround(x * 1000.0f), std::lround(y * 1000.0f), std::lround(z * 1000.0f)});
            },
            .uniform_4fv =
                [](gl_int location, gl_sizei count, const gl_float* values)
            {
                add("glUniform4fv", {location, count});
                // Four floats per vector are copied unrounded, unlike the thousandths of
                // glUniform4f. A count of 3 gives 12 values.
                s_current->calls.back().values.assign(values, values + 4 * count);
            },
            .uniform_3fv =
                [](gl_int location, gl_sizei count, const gl_float* values)
            {
                add("glUniform3fv", {location, count});
                s_current->calls.back().values.assign(values, values + 3 * count);
            },
            .draw_elements_instanced =
                [](gl_enum mode, gl_sizei count, gl_enum type, const void* offset, gl_sizei instances)
            {
                // Same layout as glDrawElements with the instance count appended, so the first
                // four arguments can be checked in the same way.
                add("glDrawElementsInstanced",
                    {mode, count, type, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(offset)),
                     instances});
            },
            .get_uniform_block_index = [](gl_uint program, const gl_char* name) -> gl_uint
            {
                add("glGetUniformBlockIndex", {program}, name);
                // A fixed index for every block name. Tests can expect 7 as the block argument of
                // glUniformBlockBinding, but cannot tell two blocks apart by it.
                return 7;
            },
            .uniform_block_binding =
                [](gl_uint program, gl_uint block, gl_uint binding) {
                    add("glUniformBlockBinding", {program, block, binding});
                },
            .bind_buffer_range =
                [](gl_enum target, gl_uint index, gl_uint buffer, gl_intptr offset, gl_sizeiptr size) {
                    add("glBindBufferRange", {target, index, buffer, offset, size});
                },
            .bind_frag_data_location =
                [](gl_uint program, gl_uint colour, const gl_char* name) {
                    add("glBindFragDataLocation", {program, colour}, name);
                },
            .polygon_mode =
                [](gl_enum face, gl_enum mode) {
                    add("glPolygonMode", {face, mode});
                },
            .read_pixels =
                [](gl_int x, gl_int y, gl_sizei w, gl_sizei h, gl_enum format, gl_enum type, void*) {
                    // The target memory is left untouched, so whatever the caller put there before
                    // the call is what it reads afterwards.
                    add("glReadPixels", {x, y, w, h, format, type});
                },
            .get_string = [](gl_enum name) -> const std::uint8_t*
            {
                add("glGetString", {name});
                // Callers that read a GL string through this table get null and must cope with it
                // before treating it as text.
                return nullptr;
            },
            .get_uniformfv =
                [](gl_uint program, gl_int location, gl_float*) {
                    // Records the query and writes nothing to the output, here and in the integer
                    // form below; the caller sees the value its variable already had.
                    add("glGetUniformfv", {program, location});
                },
            .get_uniformiv =
                [](gl_uint program, gl_int location, gl_int*) {
                    add("glGetUniformiv", {program, location});
                },
            .get_frag_data_location = [](gl_uint program, const gl_char* name) -> gl_int
            {
                add("glGetFragDataLocation", {program}, name);
                // Reports the output as not found for any name, which is how GL answers for an
                // unknown one.
                return -1;
            },
            .matrix_mode = [](gl_enum mode) { add("glMatrixMode", {mode}); },
            .load_matrixf =
                [](const gl_float* values)
            {
                add("glLoadMatrixf", {});
                // The matrix goes into values in memory order, element 0 first, with no rounding.
                s_current->calls.back().values.assign(values, values + 16);
            },
            .line_width = [](gl_float width) { add("glLineWidth", {std::lround(width * 100.0f)}); },
            .color_4f =
                [](gl_float r, gl_float g, gl_float b, gl_float a)
            {
                add("glColor4f", {std::lround(r * 1000.0f), std::lround(g * 1000.0f), std::lround(b * 1000.0f),
                                  std::lround(a * 1000.0f)});
            },
            .begin = [](gl_enum mode) { add("glBegin", {mode}); },
            .vertex_3d =
                [](double x, double y, double z)
            {
                add("glVertex3d", {});
                // The coordinates arrive as doubles and are stored as such, so positions far from
                // the origin lose no precision and can be compared exactly.
                s_current->calls.back().values = {x, y, z};
            },
            .end = []() { add("glEnd", {}); },
        };
        return t;
    }

    // Static because the table entries are plain functions without an object. Being inline, it can
    // be defined in the header and is still one variable across the program.
    static inline gl_recorder* s_current = nullptr;
    gl_table_scope m_scope;
};
