#pragma once
// What the blended, environment and editor materials share: their vertex layouts, the draw of a
// drawable 24-byte geometry, the clip plane's upload and the finite guard of their factors.

#include "engine/core/math/geometry.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "render/materials/material_common.h"

namespace blended_layouts
{
using namespace material_layouts;
// Stars: position, colour.
inline constexpr material_vertex_layout pos_clr_16{16, {f3(0), rgba8(12), none, none, none, none, none}};
// Textured additive meshes, monitor screens, the map environment and the microcontroller editor.
inline constexpr material_vertex_layout pos_clr_uv_24{24, {f3(0), rgba8(12), f2(16), none, none, none, none}};
// Wind lines: position, coordinate, normal and binormal.
inline constexpr material_vertex_layout pos_uv_normal_binormal_44{
    44, {f3(0), none, f2(12), f3(20), none, f3(32), none}};
} // namespace blended_layouts

// The value, or 0 when it is not finite.
[[nodiscard]] float blended_finite(float value);

// "clip_plane" = (normal x, y, z, distance narrowed to float).
void blended_upload_clip_plane(const vx_program_binding* handle, const vx_plane& plane);

// A drawable 24-byte geometry drawn whole: binds its buffers, points position, coordinate and colour
// (null handles skipped), draws every uploaded index and unbinds the index buffer first, or the vertex
// buffer first when `vertex_first` holds. A geometry without made buffers or indices makes no GL call.
void blended_draw_drawable_24(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                              const vx_program_binding* position, const vx_program_binding* coord0,
                              const vx_program_binding* colour, bool vertex_first);
