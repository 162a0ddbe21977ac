#pragma once
// c_resource_mesh: a ".mesh" model shared by file name through a deferred manager's mesh cache. One
// GPU geometry per sub-mesh, made through the manager's queue; the record is held by vx_shared_ptr
// handles (the cache's own among them) and its geometries are destroyed when the last outside
// holder releases it (c_resource_manager_deferred::release_mesh).

#include "engine/core/math/geometry.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

struct c_resource_mesh_part
{
    // Empty for a sub-mesh whose ranges leave the file's arrays.
    c_resource_handle geometry;
    vx_aabbd bounds;
    // 0, 1 or 2 in the files in use.
    std::uint16_t layer = 0;
    // Indices of the sub-mesh (0 without geometry).
    std::uint32_t index_count = 0;
};

class c_resource_mesh
{
public:
    explicit c_resource_mesh(vx_string name) : file_name(std::move(name)) {}
    // Render objects still held by parts (their manager went first) are deleted without giving back
    // their resources: those stay with the resource manager until its teardown.
    ~c_resource_mesh();
    c_resource_mesh(const c_resource_mesh&) = delete;
    c_resource_mesh& operator=(const c_resource_mesh&) = delete;

    // Deletes the parts (see the destructor).
    void free_parts();

    // True once the file was read; false when it cannot be and after the release.
    bool loaded = false;
    vx_array<c_resource_mesh_part> parts;
    // Union of the parts' bounds; min above max when there are no parts.
    vx_aabbd bounds;
    // The path below "rom/" it was requested with: the cache key.
    vx_string file_name;
};
