#pragma once
// The draw procedures several material families share: the screen quad of the full-screen passes,
// the light meshes of the light passes and the 28-byte mesh range of the opaque family.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_program.h"

#include <cstdint>

// The screen quad (20-byte vertices): binds its vertex and index buffers, points the position (three
// floats at 0) and the first coordinate (two floats at 12), draws its whole index count from index 0,
// then unbinds the index buffer and then the vertex buffer. A quad without uploaded buffers or indices
// makes no GL call.
void material_draw_screen_quad(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                               const vx_program_binding* position, const vx_program_binding* coord0);

// A light mesh (the light sphere or the screen mesh, 28-byte vertices): binds its buffers, points the
// position (three floats at 0; the colour and normal are not read), draws the whole mesh, then unbinds
// the vertex buffer and then the index buffer. An empty geometry makes no GL call.
void material_draw_light_mesh(const vx_resource_geometry& mesh, const vx_program_binding* position);

// An index range of a 28-byte mesh (position at 0, colour at 12 as four normalised bytes, normal at
// 16); a count of 0 draws the geometry's whole index count, a range past the indices is cut. Binds,
// points the handles given (null handles are skipped), draws triangles of 16-bit indices from byte
// 2 x first and unbinds both buffers. An empty range makes no GL call.
void material_draw_pos_clr_normal(const vx_resource_geometry& geometry, std::uint32_t first,
                                  std::uint32_t count, const vx_program_binding* position,
                                  const vx_program_binding* colour, const vx_program_binding* normal);
