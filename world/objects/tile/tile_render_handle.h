#pragma once
// Giving back a tile object's render object.

#include "engine/platform/gpu/c_resource_manager_deferred.h"

// Queues the destroy of the handle's object on `resources`, or on the manager that made it when
// null, and empties the handle; nothing for an empty handle.
inline void tile_release_render_handle(c_resource_handle& handle, c_resource_manager_deferred* resources)
{
    if (handle.empty())
    {
        return;
    }
    c_resource_manager_deferred* owner = resources != nullptr ? resources : handle.manager;
    if (owner != nullptr)
    {
        owner->queue_destroy_object(handle);
    }
}
