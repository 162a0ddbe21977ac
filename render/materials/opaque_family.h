#pragma once
// What the opaque family of materials shares: init in the framework's order (program, attributes,
// uniforms, "VELOCITY_ENABLED", the class's defines, the g-buffer outputs) and the bind that sets the
// three view-projections.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

#include <initializer_list>
#include <string_view>
#include <utility>

using material_define = std::pair<const char*, const char*>;

// Makes the program of "shaders/<name>" and registers everything; gives `velocity_enabled`.
template <std::size_t A, std::size_t U>
bool opaque_family_init(vx_material& material, vx_resource_manager& manager, std::string_view name,
                        const std::array<const char*, A>& attribute_names,
                        std::array<vx_program_binding*, A>& attributes,
                        const std::array<const char*, U>& uniform_names,
                        std::array<vx_program_binding*, U>& uniforms,
                        const c_persistent_data_graphics::data& settings,
                        std::initializer_list<material_define> defines)
{
    material.program = material_create_program(manager, name);
    material_register_attributes(*material.program, attribute_names, attributes);
    material_register_uniforms(*material.program, uniform_names, uniforms);
    const bool velocity = material_add_velocity_define(*material.program, settings);
    for (const material_define& define : defines)
    {
        material.program->add_fragment_define(define.first, define.second);
    }
    material_add_gbuffer_outputs(*material.program, velocity);
    return velocity;
}

// Begins the material and sets "mat_view_proj" (the camera's), "mat_view_proj_prev" and
// "mat_view_proj_next" from the first three uniform handles; false when the program is not usable.
template <std::size_t U>
bool opaque_family_bind(const vx_material& material, const std::array<vx_program_binding*, U>& uniforms,
                        const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next)
{
    if (!material.begin())
    {
        return false;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
    return true;
}

// "mat_world", "mat_world_prev" and "mat_world_next" from uniform handles 3 to 5.
template <std::size_t U>
void opaque_family_worlds(const std::array<vx_program_binding*, U>& uniforms, const vx_mat4& world,
                          const vx_mat4& world_previous, const vx_mat4& world_next)
{
    material_upload::matrix(uniforms[3], world);
    material_upload::matrix(uniforms[4], world_previous);
    material_upload::matrix(uniforms[5], world_next);
}
