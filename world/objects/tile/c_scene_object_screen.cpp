/*
 * Requests, fills and gives back the two render handles of a screen: its target and its quad.
 * create_gpu_objects, called by create_runtime when there is a resource manager, asks for the
 * target and then queues the bytes from build_quad for upload. release_gpu lets go of both handles
 * and also runs from the destructor, there with a null manager.
 */
#include "world/objects/tile/c_scene_object_screen.h"

#include "world/objects/tile/tile_render_handle.h"

#include <algorithm>
#include <cstring>

void c_scene_object_screen::create_gpu_objects(c_resource_manager_deferred& resources)
{
    if (resolution_x != 0 && resolution_y != 0)
    {
        // Each side is clamped by itself, so 8192 by 1024 becomes 4096 by 1024 and the proportions
        // change.
        resources.create_target(static_cast<std::int32_t>(std::min(resolution_x, max_target_side)),
                                static_cast<std::int32_t>(std::min(resolution_y, max_target_side)), 4, 0,
                                target);
    }
    // A repeated call stops here, so the quad is not created and uploaded twice.
    if (!quad.empty())
    {
        return;
    }
    resources.create_geometry(quad);
    vx_geometry_data<quad_vertex_size> data = build_quad();
    resources.queue_update_geometry(quad, data);
}

void c_scene_object_screen::release_gpu(c_resource_manager_deferred* resources)
{
    tile_release_render_handle(target, resources);
    tile_release_render_handle(quad, resources);
}

vx_geometry_data<c_scene_object_screen::quad_vertex_size> c_scene_object_screen::build_quad()
{
    struct corner
    {
        float x, y, u, v;
    };
    static constexpr corner corners[4] = {{-1.0f, -1.0f, 0.0f, 0.0f},
                                          {-1.0f, 1.0f, 0.0f, 1.0f},
                                          {1.0f, 1.0f, 1.0f, 1.0f},
                                          {1.0f, -1.0f, 1.0f, 0.0f}};
    vx_geometry_data<quad_vertex_size> data(4, 6);
    std::uint8_t* out = data.vertex_bytes.data();
    for (const corner& c : corners)
    {
        const float position[3] = {c.x, c.y, 0.0f};
        const std::uint32_t colour = 0xffffffffu;
        const float uv[2] = {c.u, c.v};
        const float normal[3] = {0.0f, 0.0f, -1.0f};
        // The attributes are packed without gaps at offsets 0, 12, 16 and 24, and 24 + 12 gives
        // the 36 of quad_vertex_size; the constant must follow any change of layout.
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &colour, 4);
        std::memcpy(out + 16, uv, 8);
        std::memcpy(out + 24, normal, 12);
        out += quad_vertex_size;
    }
    // The triangles 1, 0, 3 and 3, 2, 1 share the diagonal between corners 1 and 3, so reordering
    // the corners means changing quad_indices.
    std::memcpy(data.index_bytes.data(), quad_indices.data(), sizeof(std::uint16_t) * quad_indices.size());
    return data;
}
