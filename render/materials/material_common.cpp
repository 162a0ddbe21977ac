/*
 * Carries the renderer materials from setup to draw: it creates programs and their g-buffer
 * outputs, sends uniform values, and draws index ranges with attributes pointed by a vertex
 * layout. The upload helpers end in a GL uniform call, which acts on the program in use, so the
 * material's program must be bound before them. The helpers that convert a value first (colour
 * words, booleans, double triples) pass it on to a plainer one, which makes the handle check.
 */
#include "render/materials/material_common.h"

#include "engine/core/random.h"
#include "engine/platform/ui/vx_material.h"

#include <cmath>
#include <string>

vx_resource_program* material_create_program(vx_resource_manager& manager, std::string_view name)
{
    std::string path(material_shader_folder);
    path.append(name);
    return manager.create_program(material_location_rom, vx_string(path.c_str()));
}

vx_resource_texture* material_get_texture(vx_resource_manager& manager, const char* path)
{
    return manager.get_texture(material_location_rom, vx_string(path), 1, 2, 0);
}

bool material_velocity_enabled(const c_persistent_data_graphics::data& settings)
{
    using data = c_persistent_data_graphics::data;
    return settings.antialiasing_mode == data::antialiasing_temporal ||
           (settings.graphics_flags & data::flag_motion_blur) != 0;
}

// The define and the outputs must follow the same answer: pass the returned value to
// material_add_gbuffer_outputs, so that output 2 is registered just when the shader is built with
// velocity on.
bool material_add_velocity_define(vx_resource_program& program,
                                  const c_persistent_data_graphics::data& settings)
{
    const bool velocity = material_velocity_enabled(settings);
    program.add_fragment_define("VELOCITY_ENABLED", velocity ? "1" : "0");
    return velocity;
}

void material_add_gbuffer_outputs(vx_resource_program& program, bool velocity)
{
    program.add_output(0, "gnormal_light_factor_out");
    program.add_output(1, "gcolor_out");
    if (velocity)
    {
        program.add_output(2, "gvelocity_out");
    }
}

namespace material_upload
{
namespace
{
// GL gives location -1 to a name the linker dropped, and 0 is a valid location, hence the >= 0.
bool usable(const vx_program_binding* handle)
{
    return handle != nullptr && handle->location >= 0;
}
} // namespace

void matrix(const vx_program_binding* handle, const vx_mat4& value)
{
    if (usable(handle))
    {
        gl().uniform_matrix_4fv(handle->location, 1, gl_const::false_value, value.m);
    }
}

void colour_word(const vx_program_binding* handle, std::uint32_t colour)
{
    // The shift binds tighter than the AND, so each byte is moved down and then masked. 0xFF2020E0
    // gives red 224 / 255 = 0.878, green and blue 32 / 255 = 0.125, and alpha 1.
    vec4(handle, static_cast<float>(colour & 0xFFu) / 255.0f,
         static_cast<float>(colour >> 8 & 0xFFu) / 255.0f, static_cast<float>(colour >> 16 & 0xFFu) / 255.0f,
         static_cast<float>(colour >> 24 & 0xFFu) / 255.0f);
}

void boolean(const vx_program_binding* handle, bool value)
{
    integer(handle, value ? 1 : 0);
}

void integer(const vx_program_binding* handle, std::int32_t value)
{
    if (usable(handle))
    {
        gl().uniform_1i(handle->location, value);
    }
}

void scalar(const vx_program_binding* handle, float value)
{
    if (usable(handle))
    {
        gl().uniform_1f(handle->location, value);
    }
}

void vec2(const vx_program_binding* handle, float x, float y)
{
    if (usable(handle))
    {
        gl().uniform_2f(handle->location, x, y);
    }
}

void vec3(const vx_program_binding* handle, const vx_vec3& value)
{
    if (usable(handle))
    {
        gl().uniform_3f(handle->location, value.x, value.y, value.z);
    }
}

void vec3d(const vx_program_binding* handle, const vx_vec3d& value)
{
    // A float holds 24 significant bits, so whole numbers beyond 16777216 start to be rounded
    // here.
    vec3(handle, {static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z)});
}

void vec4(const vx_program_binding* handle, float x, float y, float z, float w)
{
    if (usable(handle))
    {
        gl().uniform_4f(handle->location, x, y, z, w);
    }
}

void vec3_array(const vx_program_binding* handle, const float* values, std::int32_t count)
{
    if (usable(handle) && count > 0)
    {
        gl().uniform_3fv(handle->location, count, values);
    }
}

void rand_offset(const vx_program_binding* handle)
{
    // Drawn even when the program dropped the name, so the generator advances the same way.
    const float first = static_cast<float>(random_next() & 0x7FFFu) / 32767.0f;
    // Two statements fix which draw comes first; as arguments of one call their order would be
    // unspecified. The mask leaves 0 to 32767, so both ends of 0 to 1 can occur.
    const float second = static_cast<float>(random_next() & 0x7FFFu) / 32767.0f;
    vec2(handle, second, first);
}
} // namespace material_upload

void material_upload_views(const vx_program_binding* current, const vx_program_binding* previous_handle,
                           const vx_program_binding* next_handle, const vx_mat4& view_projection,
                           const vx_mat4& previous, const vx_mat4& next)
{
    material_upload::matrix(current, view_projection);
    material_upload::matrix(previous_handle, previous);
    material_upload::matrix(next_handle, next);
}

void material_bind_wave_texture(const vx_program_binding* sampler, const vx_program_binding* scale,
                                const vx_program_binding* world_offset, const vx_resource_texture* texture,
                                const vx_vec3d& offset)
{
    // Returning here leaves unit 0 as it was too, so whatever texture was bound there stays.
    if (texture == nullptr)
    {
        return;
    }
    vx_material::bind_sampler(sampler, 0, texture->name());
    material_upload::scalar(scale, material_world_to_texture_scale);
    material_upload::vec3d(world_offset, offset);
}

void material_upload_wave(const std::array<const vx_program_binding*, 4>& handles, const material_wave& wave)
{
    // The handles must come in this order: timer, origin, magnitude, whirlpool factor. Nothing
    // checks it, and a float sent to the three-float origin is a GL error that leaves the uniform
    // unchanged.
    material_upload::scalar(handles[0], wave.timer);
    material_upload::vec3(handles[1], wave.origin);
    material_upload::scalar(handles[2], wave.magnitude);
    material_upload::scalar(handles[3], wave.whirlpool_factor);
}

vx_mat4 material_inverse(const vx_mat4& m)
{
    const vx_mat4 inverse = m.inverse();
    // The result is tested, not the determinant, so an inverse that overflows also falls back to
    // the identity. One bad element is enough to discard the whole matrix.
    for (const float value : inverse.m)
    {
        if (!std::isfinite(value))
        {
            return vx_mat4();
        }
    }
    return inverse;
}

void material_point_attributes(const material_vertex_layout& layout,
                               std::initializer_list<material_attribute_use> uses)
{
    const vx_gl_table& g = gl();
    for (const material_attribute_use& use : uses)
    {
        const material_vertex_field& field = layout.field(use.role);
        // A skipped attribute keeps the pointer it had before. This function sets pointers and
        // neither enables nor disables the attribute arrays.
        if (!field.present || use.handle == nullptr || use.handle->location < 0)
        {
            continue;
        }
        // With a buffer bound, GL reads the last argument as a byte offset into it, which is why
        // an integer is cast to a pointer.
        g.vertex_attrib_pointer(static_cast<gl_uint>(use.handle->location), field.components, field.type,
                                field.normalised ? gl_const::true_value : gl_const::false_value,
                                static_cast<gl_sizei>(layout.stride),
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(field.offset)));
    }
}

std::uint32_t material_range_count(const vx_resource_geometry& geometry, std::uint32_t first,
                                   std::uint32_t count)
{
    const std::uint32_t total = geometry.uploaded_index_count();
    // Refusing a first index at or past the end also keeps the unsigned subtraction below from
    // wrapping to a huge count.
    if (geometry.vertex_buffer_name() == 0 || geometry.index_buffer_name() == 0 || first >= total)
    {
        return 0;
    }
    const std::uint32_t left = total - first;
    // With 36 indices and first at 30, 6 are left: a count of 12 or 0 gives 6, and a count of 3
    // stays 3.
    return count == 0 || count > left ? left : count;
}

void material_draw_range(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                         const material_vertex_layout& layout,
                         std::initializer_list<material_attribute_use> uses)
{
    const std::uint32_t n = material_range_count(geometry, first, count);
    if (n == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    // The vertex buffer must be bound before the attributes are pointed, because each pointer call
    // records the buffer bound at that moment. The index buffer has to stay bound until the draw
    // call has been made.
    g.bind_buffer(gl_const::array_buffer, geometry.vertex_buffer_name());
    g.bind_buffer(gl_const::element_array_buffer, geometry.index_buffer_name());
    material_point_attributes(layout, uses);
    // The offset is in bytes and each index takes two, so a range starting at index 6 begins at
    // byte 12.
    g.draw_elements(gl_const::triangles, static_cast<gl_sizei>(n), gl_const::unsigned_short,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 2u));
    g.bind_buffer(gl_const::array_buffer, 0);
    g.bind_buffer(gl_const::element_array_buffer, 0);
}

gl_uint material_colour_texture(const vx_resource_target_base& target)
{
    // The pointer form of dynamic_cast yields null on a mismatch, so a target of another kind
    // falls through to the next test and at last to 0.
    if (const auto* plain = dynamic_cast<const vx_resource_target*>(&target))
        return plain->colour().texture;
    if (const auto* chain = dynamic_cast<const vx_resource_target_mipmapped*>(&target))
        return chain->colour().texture;
    return 0;
}
