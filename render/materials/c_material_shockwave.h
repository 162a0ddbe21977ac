#pragma once
// c_material_shockwave: an explosion's shockwave sphere: a thin glowing shell, brightest at its rim as
// seen from the camera, times the intensity. "shockwave"; the mesh is drawn whole.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_shockwave : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    static constexpr std::array<const char*, 5> uniform_names{"mat_world", "mat_view", "mat_view_proj",
                                                              "camera_position", "intensity"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // A non-finite intensity goes as 0.
    void draw(const vx_resource_geometry& geometry, const vx_mat4& world, float intensity) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 5> uniforms{};
};
