/*
 * Turns drawable meshes into draw requests appended to a render list that the caller owns. A
 * layered component mesh gives one item per index range, all pointing at the mesh's single
 * geometry handle, while a mesh batch gives one item per part, each pointing at that part's own
 * handle. The items keep those addresses and not copies of the handles, so the source mesh has to
 * stay in place until the list has been consumed. Nothing here clears the list, so calls
 * accumulate.
 */
#include "render/queue/c_render_mesh_item.h"

#include "definitions/c_component_mesh.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <limits>

namespace
{
// The geometry's index count when it is known and fits an item; else 0 (the whole geometry).
std::uint16_t part_index_count(const c_resource_handle& handle)
{
    // The cast gives null both for an empty handle and for an object of another kind, so the two
    // cases share the fallback to 0.
    const auto* object = dynamic_cast<const c_resource_object_geometry*>(handle.object);
    if (object == nullptr || object->resource == nullptr ||
        object->resource->index_count() > std::numeric_limits<std::uint16_t>::max())
    {
        // A count of 65535 still fits. Without this test 65537 would wrap to 1 in the cast below,
        // and the item would ask for a single index instead of the whole geometry.
        return 0;
    }
    return static_cast<std::uint16_t>(object->resource->index_count());
}
} // namespace

void mesh_add_render_layer(const c_component_mesh& mesh, render_list& list, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, bool cull_front, std::size_t layer,
                           const render_override_colors& colors, bool is_preview, float intensity,
                           bool damaged)
{
    if (layer >= component_mesh_layer_count)
    {
        return;
    }
    for (const component_sub_mesh& range : mesh.layers[layer])
    {
        c_render_mesh_item& item = list.emplace_back();
        item.geometry_handle = &mesh.geometry;
        item.transform = transform;
        item.transform_prev = transform_prev;
        item.index_start = range.first_index;
        item.index_count = range.index_count;
        item.is_preview = is_preview;
        item.cull_front = cull_front;
        item.damaged = damaged;
        item.intensity = intensity;
        item.override_color = colors;
        item.allow_force_color = 1;
        item.is_block_shape = 0;
        item.force_color = 1;
        // The box follows the current transform only; the previous one does not widen it.
        vx_aabbd_transform_into(item.bounds, transform, range.bounds);
        item.layer = static_cast<std::int32_t>(layer);
    }
}

// A mesh with two opaque ranges, one glass range and no additive range appends three items with
// layers 0, 0 and 1.
void mesh_add_render_items(const c_component_mesh& mesh, render_list& list, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, bool cull_front,
                           const render_override_colors& colors, bool is_preview, bool damaged)
{
    mesh_add_render_layer(mesh, list, transform, transform_prev, cull_front, 0, colors, is_preview, 5.0f,
                          damaged);
    mesh_add_render_layer(mesh, list, transform, transform_prev, cull_front, 1, colors, is_preview, 5.0f,
                          false);
    mesh_add_render_layer(mesh, list, transform, transform_prev, cull_front, 2, colors, is_preview, 5.0f,
                          false);
}

void mesh_add_render_items_uncolored(const c_component_mesh& mesh, render_list& list,
                                     const vx_mat4d& transform, bool cull_front)
{
    // The fields not set here keep their defaults: layer 0, intensity 0 and allow_force_color 0,
    // unlike the items of the other functions.
    for (const component_sub_mesh& range : mesh.layers[0])
    {
        c_render_mesh_item& item = list.emplace_back();
        item.geometry_handle = &mesh.geometry;
        item.transform = transform;
        // Equal transforms mean the item carries no movement between frames.
        item.transform_prev = transform;
        item.index_start = range.first_index;
        item.index_count = range.index_count;
        item.cull_front = cull_front;
    }
}

void render_list_add_item(render_list& list, const vx_mat4d& transform, const vx_mat4d& transform_prev,
                          const c_resource_mesh* batch, const render_override_colors& colors, bool cull_front,
                          bool is_preview, bool damaged)
{
    if (batch == nullptr)
    {
        return;
    }
    for (const c_resource_mesh_part& part : batch->parts)
    {
        c_render_mesh_item& item = list.emplace_back();
        item.geometry_handle = &part.geometry;
        item.transform = transform;
        item.transform_prev = transform_prev;
        item.index_start = 0;
        item.index_count = part_index_count(part.geometry);
        item.override_color = colors;
        item.cull_front = cull_front;
        item.is_preview = is_preview;
        item.damaged = damaged;
        item.allow_force_color = 1;
        item.is_block_shape = 0;
        // Parts get intensity 1, whereas mesh_add_render_items passes 5.
        item.intensity = 1.0f;
        item.force_color = 1;
        vx_aabbd_transform_into(item.bounds, transform, part.bounds);
        item.layer = static_cast<std::int32_t>(part.layer);
    }
}
