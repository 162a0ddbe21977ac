#pragma once
// c_scene_object_static_mesh: a render mesh of a tile ("meshes"); it has no collision.

#include "engine/core/vx_shared_ptr.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_static_mesh final : public c_scene_object_keyed<c_scene_object_static_mesh>
{
public:
    c_scene_object_static_mesh* as_static_mesh() override { return this; }

    // The archive path takes 0.0 as the factor's default, the tile file 1.0.
    static std::span<const tile_key<c_scene_object_static_mesh>> tile_keys();

    vx_string file_name;
    bool is_volcanic_additive = false;
    float additive_factor = 1.0f;
    // The cached mesh of the file, when a resource manager loaded it; empty on the server.
    vx_shared_ptr<c_resource_mesh> mesh;

    // The base link, then the render mesh when a resource manager and the file lock are given.
    void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                        c_scene_object_container& container) override
    {
        c_scene_object::create_runtime(platform, resources, container);
        if (resources != nullptr && platform != nullptr && platform->file_lock != nullptr)
        {
            resources->get_mesh(*platform->file_lock, file_name, mesh);
        }
    }
    // Gives the mesh back to the manager that loaded it (at unload).
    void release_mesh(c_resource_manager_deferred* resources)
    {
        if (resources != nullptr)
        {
            resources->release_mesh(mesh);
        }
    }

    // State record: transform, then transform_local.
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override { sync_transforms(stream); }
};
