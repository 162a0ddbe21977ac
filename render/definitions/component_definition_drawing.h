#pragma once
// Drawing components from their definitions: a definition variant and a world transform become
// items of a render list, or vertices of a combined mesh. The meshes are always variant 0's,
// placed through the drawing variant's part matrix, with the winding reversed when the variant is
// mirrored on an odd number of axes. component_definition_render draws a whole component in its
// rest pose: the data mesh, the three part meshes placed by kind, and the block surfaces.
//
// The definitions lie below the renderer, so these are free functions taking the variant first.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "game/states/c_game_render_assets.h"
#include "render/queue/c_render_mesh_item.h"

#include <array>
#include <cstddef>
#include <cstdint>

class c_component_definition;
class c_component_mesh;

// The renderer's shared surface geometries by surface mesh id (1..66): plain, alternative and
// buoyancy surfaces.
using render_block_set = std::array<c_game_render_assets::render_object_set, 3>;
inline constexpr std::size_t block_set_plain = 0;
inline constexpr std::size_t block_set_alternative = 1;
inline constexpr std::size_t block_set_buoyancy = 2;

// A combined mesh of three layers (opaque, glass, additive), each a vertex and an index list.
struct component_mesh_builder
{
    std::array<vx_ring_array<vx_vf_pos_clr_normal>, 3> vertices;
    std::array<vx_ring_array<std::uint16_t>, 3> indices;
};

// Variant 0's mesh_0 (mesh_1, mesh_2) with all three layers at world x part matrix.
void component_definition_add_mesh_0(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged);
void component_definition_add_mesh_1(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged);
void component_definition_add_mesh_2(const c_component_definition& variant, render_list& list,
                                     const vx_mat4d& world, const vx_mat4d& world_prev,
                                     const render_override_colors& colors, bool is_preview, bool damaged);
// One layer (0..2) of variant 0's mesh_0 (mesh_1).
void component_definition_add_mesh_0_layer(const c_component_definition& variant, render_list& list,
                                           const vx_mat4d& world, const vx_mat4d& world_prev,
                                           std::size_t layer, const render_override_colors& colors,
                                           bool is_preview, float intensity, bool damaged);
void component_definition_add_mesh_1_layer(const c_component_definition& variant, render_list& list,
                                           const vx_mat4d& world, const vx_mat4d& world_prev,
                                           std::size_t layer, const render_override_colors& colors,
                                           bool is_preview, float intensity, bool damaged);
// Variant 0's editor-only mesh, uncoloured: at world x part matrix, shifted to "constraint_pos_parent"
// for an advanced wheel of a "wheel_type" other than 0; a camera mirrors only y.
void component_definition_add_editor_mesh(const c_component_definition& variant, render_list& list,
                                          const vx_mat4d& world);
// One item per block surface of variant 0 (its buoyancy surfaces with `buoyancy`) whose surface
// mesh id is 1..66, drawing the block set's shared geometry of that id.
void component_definition_add_mesh_item(const c_component_definition& variant, const render_block_set& blocks,
                                        render_list& list, const vx_mat4d& world, bool alternative,
                                        const render_override_colors& colors, bool buoyancy);
// Variant 0's data mesh (the alternative one for a block with `alternative`) into the builder.
void component_definition_draw_main_mesh_preview(const c_component_definition& variant,
                                                 component_mesh_builder& builder, const vx_mat4& transform,
                                                 const render_override_colors& colors, bool alternative);
// Each layer k of the mesh into the builder's k-th lists, key colours replaced by the three colours.
void mesh_append_recoloured_layers(component_mesh_builder& builder, const c_component_mesh& mesh,
                                   const vx_mat4& transform, bool reverse,
                                   const render_override_colors& colors);
// The whole component in its rest pose.
void component_definition_render(const c_component_definition& variant, render_list& list,
                                 const render_block_set& blocks, const vx_mat4d& world, bool alternative,
                                 const render_override_colors& colors);
// Blinking markers: true for 0, and below 301 when counter mod (counter / 20 + 1) is below 5.
[[nodiscard]] bool flash_pattern_on(std::uint32_t counter);
