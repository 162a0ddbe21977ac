#pragma once
// What the blended GL tests draw with: quads of any vertex layout made into geometries, an
// orthographic camera whose units are a target's pixels looking down -z from z = 200, and a square
// colour target of any side with its read-back.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "render/materials/gl_tests/materials_gl_context.h"

#include <array>
#include <cstdint>
#include <vector>

struct blended_vertex
{
    vx_vec3 position{0.0f, 0.0f, 0.0f};
    std::uint32_t colour = 0xFFFFFFFFu;
    vx_vec2 uv{0.0f, 0.0f};
    vx_vec3 normal{0.0f, 0.0f, 1.0f};
};

// Where a layout keeps its fields (0: not kept; the position is always at 0).
struct blended_layout
{
    std::uint32_t stride = 28;
    std::uint32_t colour = 12;
    std::uint32_t uv = 0;
    std::uint32_t normal = 16;
};

// Corners bottom-left, bottom-right, top-right, top-left; two counter-clockwise triangles each.
using blended_quad = std::array<blended_vertex, 4>;

// An axis-aligned quad at z 0 with one colour, uv 0 to 1 and the normal toward the camera.
[[nodiscard]] blended_quad blended_rectangle(float x0, float y0, float x1, float y1, std::uint32_t colour);

// Uploaded at once.
[[nodiscard]] vx_resource_geometry* blended_geometry(const std::vector<blended_quad>& quads,
                                                     const blended_layout& layout);

// Looking down -z at the square [0, side] x [0, side] of the plane z = 0 from z = 200.
[[nodiscard]] vx_camera_orthographic blended_camera(float side);

// Binds the target with the whole viewport, clears colour to the word and depth to 1; depth test off,
// culling off, blending on with the factors given.
void blended_begin(const vx_resource_target& target, std::uint32_t clear_colour, gl_enum source,
                   gl_enum destination);
[[nodiscard]] material_picture blended_read(const vx_resource_target& target);
