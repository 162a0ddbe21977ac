#pragma once
// c_render_mesh_item: a mesh draw request that component code appends to a render list (a ring
// array of items the caller owns) instead of talking to the render queue. Items keep world
// transforms in double precision and a world box; the scene collector and the vehicle editor turn
// them into queue entries by layer. Items are plain values that own nothing.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "render/queue/render_queue_entries.h"

#include <cstddef>
#include <cstdint>

class c_component_mesh;
class c_resource_mesh;

struct c_render_mesh_item
{
    // The place that holds the drawable geometry: a layered mesh's handle or a mesh part's.
    const c_resource_handle* geometry_handle = nullptr;
    vx_mat4d transform;
    vx_mat4d transform_prev;
    std::uint16_t index_start = 0;
    std::uint16_t index_count = 0;
    // 0 opaque, 1 glass, 2 additive, 3 animated vertices.
    std::int32_t layer = 0;
    render_override_colors override_color = render_no_colors;
    // Lets the vehicle editor's force-colour mode recolour the item.
    std::uint8_t allow_force_color = 0;
    std::uint8_t is_preview = 0;
    // Drawn, and casting its shadow, with front faces culled.
    std::uint8_t cull_front = 0;
    // A whole block-shape geometry drawn with index range 0 and 0.
    std::uint8_t is_block_shape = 0;
    // The override switch of additive items.
    std::uint8_t force_color = 1;
    // The sub-mesh box in world space.
    vx_aabbd bounds;
    // Additive factor of additive items.
    float intensity = 0.0f;
    // Opaque items with a damage overlay.
    std::uint8_t damaged = 0;
};

using render_list = vx_ring_array<c_render_mesh_item>;

// One item per sub-mesh range of the mesh's list `layer` (0 opaque, 1 glass, 2 additive; any other
// value adds nothing), in list order, with the box of the range's eight transformed corners.
void mesh_add_render_layer(const c_component_mesh& mesh, render_list& list, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, bool cull_front, std::size_t layer,
                           const render_override_colors& colors, bool is_preview, float intensity,
                           bool damaged);
// The opaque, glass and additive lists in this order, each with intensity 5; only the opaque items
// take `damaged`.
void mesh_add_render_items(const c_component_mesh& mesh, render_list& list, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, bool cull_front,
                           const render_override_colors& colors, bool is_preview, bool damaged);
// One plain item per opaque range: both transforms the given one, no colours, no box.
void mesh_add_render_items_uncolored(const c_component_mesh& mesh, render_list& list,
                                     const vx_mat4d& transform, bool cull_front);
// One item per part of the mesh batch, layer = the part's kind, index range 0 and the part's index
// count (0, the whole geometry, while it is not known or past 16 bits). Nothing for a null batch or
// one without parts.
void render_list_add_item(render_list& list, const vx_mat4d& transform, const vx_mat4d& transform_prev,
                          const c_resource_mesh* batch, const render_override_colors& colors, bool cull_front,
                          bool is_preview, bool damaged);
