#pragma once
// c_material_opaque_solid_color: the vehicle editor's overlays and rotation labels, vertex colours
// times one colour, optionally lit from the camera and faded between two distances.
// "opaque_solid_color", drawn over the final image. Bound and drawn by the two functions below.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_opaque_solid_color : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_color_in"};
    // View-projection, world, colour, camera position, the fade's start and end distances, the switch
    // that turns the camera light off.
    static constexpr std::array<const char*, 7> uniform_names{
        "mat_view_proj", "mat_world", "solid_color", "camera_position", "fade_start", "fade_end", "is_unlit"};

    void init(vx_resource_manager& manager);

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 7> uniforms{};
};

// Begins the material: view-projection, camera position, "is_unlit" = 1 when the lit flag is clear,
// then the two distances.
void material_vertex_colour_bind(const c_material_opaque_solid_color& material, const vx_camera& camera,
                                 bool lit, float fade_start, float fade_end);
// The whole geometry (28-byte vertices, position and colour) with its world matrix and colour.
void material_vertex_colour_draw(const c_material_opaque_solid_color& material,
                                 const vx_resource_geometry& geometry, const vx_mat4& world,
                                 const vx_vec4& colour);
