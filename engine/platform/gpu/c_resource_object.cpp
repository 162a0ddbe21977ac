/*
 * Gives each kind of render object's GPU resource back to the store of its kind, through one
 * shared helper that skips null and clears the pointer.
 */
#include "engine/platform/gpu/c_resource_object.h"

#include "engine/platform/gpu/vx_resource_manager.h"

namespace
{

template <typename T>
void release_on(vx_resource_manager& manager, e_resource_store store, T*& resource)
{
    if (resource != nullptr)
    {
        manager.release(store, resource);
        // The pointer is taken by reference, so the object's own field is cleared and a second
        // release does nothing.
        resource = nullptr;
    }
}

} // namespace

void c_resource_object_texture::release_resource(vx_resource_manager& manager)
{
    release_on(manager, e_resource_store::textures, resource);
}

void c_resource_object_atlas::release_resource(vx_resource_manager& manager)
{
    release_on(manager, e_resource_store::textures, atlas.texture);
}

void c_resource_object_instance_buffer::release_resource(vx_resource_manager& manager)
{
    release_on(manager, e_resource_store::buffers, resource);
}

void c_resource_object_geometry::release_resource(vx_resource_manager& manager)
{
    release_on(manager, e_resource_store::geometries, resource);
}

void c_resource_object_target::release_resource(vx_resource_manager& manager)
{
    release_on(manager, e_resource_store::targets, resource);
}
