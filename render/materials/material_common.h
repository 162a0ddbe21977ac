#pragma once
// What every renderer material shares: where its program lives, how values reach the shaders, the
// velocity rule with the g-buffer outputs, the vertex layouts the materials read and the range draw.
//
// Conventions of the uploads: matrices go as they are (column-major, not transposed); a colour word
// (red in the lowest byte) goes as four floats byte / 255; booleans as the integers 0 or 1; uploads
// through a null handle or a name the linked program dropped (-1) are skipped.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_program.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "settings/c_persistent_data_graphics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// The folder of the renderer's shader sources below "rom/".
inline constexpr std::string_view material_shader_folder = "shaders/";
// Location kind of the read-only data root.
inline constexpr std::uint8_t material_location_rom = 1;

// A new program (location kind 1) of "shaders/" + name.
[[nodiscard]] vx_resource_program* material_create_program(vx_resource_manager& manager,
                                                           std::string_view name);
// The texture of that path below "rom/", shared, with linear magnification, trilinear minification
// over mipmaps and repeating wrap.
[[nodiscard]] vx_resource_texture* material_get_texture(vx_resource_manager& manager, const char* path);

// Registers the names in order, one handle per name.
template <std::size_t N>
void material_register_attributes(vx_resource_program& program, const std::array<const char*, N>& names,
                                  std::array<vx_program_binding*, N>& handles)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        handles[i] = program.add_attribute(names[i]);
    }
}
template <std::size_t N>
void material_register_uniforms(vx_resource_program& program, const std::array<const char*, N>& names,
                                std::array<vx_program_binding*, N>& handles)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        handles[i] = program.add_uniform(names[i]);
    }
}

// The velocity rule: temporal antialiasing or motion blur.
[[nodiscard]] bool material_velocity_enabled(const c_persistent_data_graphics::data& settings);
// Adds the fragment define "VELOCITY_ENABLED" ("1" or "0") by the rule; returns the rule's answer.
bool material_add_velocity_define(vx_resource_program& program,
                                  const c_persistent_data_graphics::data& settings);
// "gnormal_light_factor_out" at 0, "gcolor_out" at 1 and, with velocity, "gvelocity_out" at 2.
void material_add_gbuffer_outputs(vx_resource_program& program, bool velocity);

namespace material_upload
{
void matrix(const vx_program_binding* handle, const vx_mat4& value);
void colour_word(const vx_program_binding* handle, std::uint32_t colour);
void boolean(const vx_program_binding* handle, bool value);
void integer(const vx_program_binding* handle, std::int32_t value);
void scalar(const vx_program_binding* handle, float value);
void vec2(const vx_program_binding* handle, float x, float y);
void vec3(const vx_program_binding* handle, const vx_vec3& value);
// A double triple narrowed to floats.
void vec3d(const vx_program_binding* handle, const vx_vec3d& value);
void vec4(const vx_program_binding* handle, float x, float y, float z, float w);
// `count` three-float vectors from `values` (3 x count floats) to an array uniform.
void vec3_array(const vx_program_binding* handle, const float* values, std::int32_t count);
// Two fresh values, each (r AND 0x7FFF) / 32767 of the calling thread's generator: the second draw
// goes first.
void rand_offset(const vx_program_binding* handle);
} // namespace material_upload

// The colour texture of a plain or mipmapped target (the depth chain), 0 for any other kind.
[[nodiscard]] gl_uint material_colour_texture(const vx_resource_target_base& target);

// "mat_view_proj" = the camera's view-projection, then the previous and next view-projections.
void material_upload_views(const vx_program_binding* current, const vx_program_binding* previous_handle,
                           const vx_program_binding* next_handle, const vx_mat4& view_projection,
                           const vx_mat4& previous, const vx_mat4& next);

// The wave uniforms shared by the sea's materials.
struct material_wave
{
    float timer = 0.0f;
    vx_vec3 origin{0.0f, 0.0f, 0.0f};
    float magnitude = 0.0f;
    float whirlpool_factor = 0.0f;
};
// 1 / 256000 as the nearest float: world metres to wave texture units.
inline constexpr float material_world_to_texture_scale = 1.0f / 256000.0f;

// The wave texture's three uniforms ("texture_wave_height_scale" on unit 0, "world_to_texture_scale",
// "world_offset"): set only when a texture is given; without one they keep their values.
void material_bind_wave_texture(const vx_program_binding* sampler, const vx_program_binding* scale,
                                const vx_program_binding* world_offset, const vx_resource_texture* texture,
                                const vx_vec3d& offset);
// "wave_timer", "wave_origin", "wave_magnitude", "whirlpool_factor".
void material_upload_wave(const std::array<const vx_program_binding*, 4>& handles, const material_wave& wave);

// The general inverse; the identity for a matrix without one (singular or not finite), so no
// not-a-number reaches a shader.
[[nodiscard]] vx_mat4 material_inverse(const vx_mat4& m);

// Roles of vertex fields.
enum class e_vertex_role : std::uint8_t
{
    position,
    colour,
    uv,
    normal,
    velocity,
    binormal,
    bone_weights,
};
inline constexpr std::size_t vertex_role_count = 7;

struct material_vertex_field
{
    bool present = false;
    std::uint32_t offset = 0;
    std::int32_t components = 0;
    gl_enum type = gl_const::float_type;
    bool normalised = false;
};

// One tightly packed vertex layout: its stride and where each role sits.
struct material_vertex_layout
{
    std::uint32_t stride = 0;
    std::array<material_vertex_field, vertex_role_count> fields{};

    [[nodiscard]] constexpr const material_vertex_field& field(e_vertex_role role) const
    {
        return fields[static_cast<std::size_t>(role)];
    }
};

namespace material_layouts
{
constexpr material_vertex_field f3(std::uint32_t offset)
{
    return {true, offset, 3, gl_const::float_type, false};
}
constexpr material_vertex_field f2(std::uint32_t offset)
{
    return {true, offset, 2, gl_const::float_type, false};
}
constexpr material_vertex_field f4(std::uint32_t offset)
{
    return {true, offset, 4, gl_const::float_type, false};
}
constexpr material_vertex_field rgba8(std::uint32_t offset)
{
    return {true, offset, 4, gl_const::unsigned_byte, true};
}
constexpr material_vertex_field none{};

// Fields in role order: position, colour, uv, normal, velocity, binormal, bone weights.
inline constexpr material_vertex_layout pos_12{12, {f3(0), none, none, none, none, none, none}};
inline constexpr material_vertex_layout pos_normal_24{24, {f3(0), none, none, f3(12), none, none, none}};
inline constexpr material_vertex_layout pos_clr_normal_28{28,
                                                          {f3(0), rgba8(12), none, f3(16), none, none, none}};
inline constexpr material_vertex_layout pos_uv_normal_32{32, {f3(0), none, f2(12), f3(20), none, none, none}};
inline constexpr material_vertex_layout pos_clr_uv_normal_36{
    36, {f3(0), rgba8(12), f2(16), f3(24), none, none, none}};
inline constexpr material_vertex_layout pos_clr_normal_velocity_40{
    40, {f3(0), rgba8(12), none, f3(16), f3(28), none, none}};
inline constexpr material_vertex_layout pos_uv_binormal_44{44,
                                                           {f3(0), none, f2(12), none, none, f3(32), none}};
inline constexpr material_vertex_layout skinned_52{52, {f3(0), rgba8(12), none, f3(24), none, none, f4(36)}};

inline constexpr std::array<const material_vertex_layout*, 8> all{&pos_12,
                                                                  &pos_normal_24,
                                                                  &pos_clr_normal_28,
                                                                  &pos_uv_normal_32,
                                                                  &pos_clr_uv_normal_36,
                                                                  &pos_clr_normal_velocity_40,
                                                                  &pos_uv_binormal_44,
                                                                  &skinned_52};
} // namespace material_layouts

// An attribute a draw points, and the role it reads.
struct material_attribute_use
{
    const vx_program_binding* handle;
    e_vertex_role role;
};

// Points each attribute into the bound vertex buffer by the layout (roles the layout lacks are skipped).
void material_point_attributes(const material_vertex_layout& layout,
                               std::initializer_list<material_attribute_use> uses);

// The index range to draw: the geometry's whole count for 0, cut to the indices the geometry holds;
// 0 for an empty geometry (no buffers or no indices).
[[nodiscard]] std::uint32_t material_range_count(const vx_resource_geometry& geometry, std::uint32_t first,
                                                 std::uint32_t count);

// Steps 2 to 5 of a draw: binds the geometry's buffers, points the attributes, draws the range as
// triangles of 16-bit indices from byte 2 x first, and unbinds both buffers. An empty geometry or
// range draws nothing and makes no GL call.
void material_draw_range(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                         const material_vertex_layout& layout,
                         std::initializer_list<material_attribute_use> uses);
