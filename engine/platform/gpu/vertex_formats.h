/*
 * Defines the vertex structs that geometry code fills and GPU buffers hold, fixes their byte
 * layout at compile time, and names the set of them in a concept that constrains vertex templates.
 */
#pragma once
// Vertex formats: one GPU layout each, all floats 32-bit, colours one RGBA8 word with red in the
// lowest byte.

#include "engine/core/math/vx_vec_types.h"

#include <cstddef>
#include <cstdint>

struct vx_vf_pos
{
    vx_vec3 position;
};

struct vx_vf_pos_uv
{
    vx_vec3 position;
    vx_vec2 uv;
};

struct vx_vf_pos_clr
{
    vx_vec3 position;
    std::uint32_t colour = 0;
};

// Colour precedes uv so that it sits at offset 12, as in the other coloured formats.
struct vx_vf_pos_uv_clr
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    vx_vec2 uv;
};

struct vx_vf_pos_clr_normal
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    vx_vec3 normal;
};

// vx_geometry_data writes colours at byte 12 and uvs or normals at byte 16, so reordered or padded
// members must stop the build.
static_assert(sizeof(vx_vf_pos) == 12);
static_assert(sizeof(vx_vf_pos_uv) == 20 && offsetof(vx_vf_pos_uv, uv) == 12);
static_assert(sizeof(vx_vf_pos_clr) == 16 && offsetof(vx_vf_pos_clr, colour) == 12);
static_assert(sizeof(vx_vf_pos_uv_clr) == 24 && offsetof(vx_vf_pos_uv_clr, colour) == 12 &&
              offsetof(vx_vf_pos_uv_clr, uv) == 16);
static_assert(sizeof(vx_vf_pos_clr_normal) == 28 && offsetof(vx_vf_pos_clr_normal, colour) == 12 &&
              offsetof(vx_vf_pos_clr_normal, normal) == 16);

// Matches exact types; a new format must be added here before vx_drawable_geometry accepts it.
template <typename T>
concept vx_vertex_format =
    std::is_same_v<T, vx_vf_pos> || std::is_same_v<T, vx_vf_pos_uv> || std::is_same_v<T, vx_vf_pos_clr> ||
    std::is_same_v<T, vx_vf_pos_uv_clr> || std::is_same_v<T, vx_vf_pos_clr_normal>;
