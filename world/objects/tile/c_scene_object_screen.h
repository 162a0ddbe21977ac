#pragma once
// c_scene_object_screen: a flat display of a tile ("screens"): a render target of its own
// resolution drawn on a quad. Its render objects are requested only when a resource manager is
// given (the dedicated server gives none) and given back when the screen goes.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/objects/tile/c_scene_object_keyed.h"

#include <array>
#include <cstdint>

class c_scene_object_screen final : public c_scene_object_keyed<c_scene_object_screen>
{
public:
    // Largest side of a requested target; larger resolutions from files are clamped to it.
    static constexpr std::uint32_t max_target_side = 4096;
    // Bytes of one quad vertex: position, colour, uv, normal.
    static constexpr std::uint32_t quad_vertex_size = 36;
    static constexpr std::array<std::uint16_t, 6> quad_indices{1, 0, 3, 3, 2, 1};

    c_scene_object_screen() = default;
    // Gives back what is still held, each through the manager that made it.
    ~c_scene_object_screen() override { release_gpu(nullptr); }

    c_scene_object_screen* as_screen() override { return this; }

    static std::span<const tile_key<c_scene_object_screen>> tile_keys();

    // Not in the file: the render target and the quad.
    c_resource_handle target;
    c_resource_handle quad;
    vx_vec4 background_color{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t resolution_x = 0;
    std::uint32_t resolution_y = 0;
    // Metres.
    float width = 0.0f;
    float height = 0.0f;
    // 0 "Map".
    std::uint32_t type = 0;

    // Width and height; z is ignored.
    void set_size(float x, float y, float) override
    {
        width = x;
        height = y;
    }
    // The parent link, then the render objects when a manager is given.
    void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                        c_scene_object_container& container) override
    {
        c_scene_object::create_runtime(platform, resources, container);
        if (resources != nullptr)
        {
            create_gpu_objects(*resources);
        }
    }
    // The target at the resolution (each side clamped to max_target_side; none when a side is 0),
    // then the quad's geometry and its upload. A filled handle is left as it is.
    void create_gpu_objects(c_resource_manager_deferred& resources);
    // Queues the destroy of the target and the quad on `resources` (each handle's own manager
    // when null) and empties the handles.
    void release_gpu(c_resource_manager_deferred* resources);

    // The quad's four vertices (36 bytes each) and six indices.
    [[nodiscard]] static vx_geometry_data<quad_vertex_size> build_quad();
};
