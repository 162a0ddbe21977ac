#pragma once
// c_material_editor: the vehicle and microcontroller editors' meshes: the vertex colour's red, green and
// blue weights mix colours A, B and C, or, with the flag, colour A alone. "editor"; 28-byte vertices.
// The editors construct it, initialise it and bind it themselves.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

// The three colours of an editor draw and its flag.
struct editor_colours
{
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::uint8_t flag = 0;
};

class c_material_editor : public vx_material
{
public:
    // Slots by position: position, colour, normal; view-projection, world, colours A, B, C, flag.
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 6> uniform_names{"mat_view_proj", "mat_world", "color_a",
                                                              "color_b",       "color_c",   "flag"};

    void init(vx_resource_manager& manager);
    // Begins the material and sets the view-projection.
    void bind(const vx_camera& camera) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const editor_colours& colours) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
