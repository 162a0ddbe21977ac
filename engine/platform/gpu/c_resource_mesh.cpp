/*
 * Deletes the render objects that a mesh's parts still hold, without calling release_resource on
 * them.
 */
#include "engine/platform/gpu/c_resource_mesh.h"

#include <memory>

c_resource_mesh::~c_resource_mesh()
{
    free_parts();
}

void c_resource_mesh::free_parts()
{
    for (c_resource_mesh_part& part : parts)
    {
        std::unique_ptr<c_resource_object_base> orphan(part.geometry.object);
        part.geometry.clear();
    }
    parts.destroy();
}
