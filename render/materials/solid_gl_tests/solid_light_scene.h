#pragma once
// Hand-made scenes for the solid and light material tests: meshes of 28- and 52-byte vertices built
// on the CPU (boxes, floors, spheres, a bending strip), cameras from an eye and a forward axis, small
// matrix helpers and reading back targets of any size.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "render/materials/gl_tests/materials_gl_context.h"

#include <array>
#include <cstdint>
#include <vector>

struct scene_vertex_28
{
    std::array<float, 3> position;
    std::array<std::uint8_t, 4> colour;
    std::array<float, 3> normal;
};
static_assert(sizeof(scene_vertex_28) == 28);

struct scene_vertex_52
{
    std::array<float, 3> position;
    std::array<std::uint8_t, 4> colour;
    std::array<std::uint8_t, 8> unused;
    std::array<float, 3> normal;
    std::array<float, 4> weights;
};
static_assert(sizeof(scene_vertex_52) == 52);

struct scene_mesh_28
{
    std::vector<scene_vertex_28> vertices;
    std::vector<std::uint16_t> indices;

    // An axis-aligned box, every face wound counter-clockwise seen from outside; faces +x, -x, +y, -y,
    // +z, -z take the colours in that order.
    void add_box(const vx_vec3& centre, const vx_vec3& half,
                 const std::array<std::array<std::uint8_t, 4>, 6>& colours);
    // A horizontal rectangle at height y, facing up.
    void add_floor(float x0, float z0, float x1, float z1, float y,
                   const std::array<std::uint8_t, 4>& colour);
    // A sphere of that radius around the origin, facing outwards.
    void add_sphere(float radius, int rings, int segments);
    [[nodiscard]] vx_resource_geometry* upload() const;
};

[[nodiscard]] vx_resource_geometry* scene_upload_52(const std::vector<scene_vertex_52>& vertices,
                                                    const std::vector<std::uint16_t>& indices);

namespace scene_math
{
vx_mat4 multiply(const vx_mat4& a, const vx_mat4& b);
vx_mat4 translation(float x, float y, float z);
vx_mat4 scale(float s);
vx_mat4 rotation_x(float radians);
vx_mat4 rotation_y(float radians);
vx_mat4 rotation_z(float radians);
vx_vec3 transform_point(const vx_mat4& m, const vx_vec3& p);
vx_vec3 normalise(const vx_vec3& v);
} // namespace scene_math

// The camera's transform from an eye and a forward axis (up toward +y), then its matrices.
void scene_place_camera(vx_camera& camera, const vx_vec3& eye, const vx_vec3& forward, float aspect);
// Window pixel (x right, y up) of a world point seen by the camera, for a square target of `side`.
[[nodiscard]] std::array<int, 2> scene_pixel(const vx_camera& camera, const vx_vec3& point, int side);

// Colour attachment `index` of any target, `side` x `side`.
[[nodiscard]] material_picture scene_read_colour(const vx_resource_target_base& target, std::uint32_t index,
                                                 int side);
[[nodiscard]] std::vector<float> scene_read_depth(const vx_resource_target_base& target, int side);
// Rec. 709 luminance of a pixel, 0 to 255.
[[nodiscard]] double scene_luminance(const rgba_pixel& pixel);
